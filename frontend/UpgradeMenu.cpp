/*
 * Runs a vertical menu of upgrade bars that share one pool of unspent points. Input maps codes to
 * spending on the selected bar, moving the selection, or confirming or cancelling every bar, and
 * each change of UnSpentPoints is passed back to all bars through ReCalculateAvailablePoints.
 * Update steps each bar, lays the menu out and steps the arrow glow; the layout uses FirstLayout
 * once while FirstAlign is set and RegularLayout afterwards. Render draws the frame pieces,
 * arrows, selection highlight and bars in that order.
 */
#include "frontend/UpgradeMenu.h"

#include "frontend/UpgradeBar.h"

// A null bar is ignored.
void UpgradeMenu::AddBar(UpgradeBar* bar)
{
    if (bar)
        bars.push_back(bar);
}

UpgradeBar* UpgradeMenu::Selected() const
{
    // An out-of-range selection, including any selection in an empty menu, yields null so callers
    // can return early.
    if (CurrentlySelected < 0 || CurrentlySelected >= int32_t(bars.size()))
        return nullptr;
    return bars[size_t(CurrentlySelected)];
}

void UpgradeMenu::Input(int code)
{
    switch (code)
    {
    case kUpgradeDecrease:
        ChangeSelected(&UpgradeBar::DecreaseByOne);
        break;
    case kUpgradeIncrease:
        ChangeSelected(&UpgradeBar::IncreaseByOne);
        break;
    case kUpgradeMoveUp:
        MoveUp();
        break;
    case kUpgradeMoveDown:
        MoveDown();
        break;
    case kUpgradeConfirmAll:
        ConfirmAll();
        break;
    case kUpgradeCancelAll:
        CancelAll();
        break;
    default:
        break;
    }
}

// The purchase member takes the current unspent points and returns what remains; every bar is then
// told the new total.
void UpgradeMenu::ChangeSelected(int32_t (UpgradeBar::*purchase)(int32_t))
{
    UpgradeBar* bar = Selected();
    if (!bar)
        return;
    UnSpentPoints = (bar->*purchase)(UnSpentPoints);
    ReCalculateAvailablePoints(UnSpentPoints);
}

void UpgradeMenu::MoveUp()
{
    UpgradeBar* bar = Selected();
    // Nothing moves at the top, while the selected bar is still animating, or while mouse control
    // is on.
    if (!bar || CurrentlySelected == 0 || bar->animationState != kBarIdle || MouseOverRide)
        return;
    bar->animationState = kBarShrinking;
    // When moving up, the bar leaving the selection takes the row shift; moving down gives it to
    // the newly selected bar instead.
    bar->shiftRow = 1;
    bars[size_t(CurrentlySelected - 1)]->animationState = kBarGrowing;
    // The highlight steps by half a row, so a 64-high image moves 32.
    SelectedImage.y -= SelectedImage.height / 2;
    --CurrentlySelected;
    // After a move up, moving down is possible again; the up arrow dims once the first bar is
    // reached.
    DownArrow.Color.a = 255;
    if (CurrentlySelected == 0)
        UpArrow.Color.a = kUpgradeArrowDimmed;
}

void UpgradeMenu::MoveDown()
{
    UpgradeBar* bar = Selected();
    // With no bars, last is -1, and Selected already returns null.
    const int32_t last = int32_t(bars.size()) - 1;
    if (!bar || CurrentlySelected >= last || bar->animationState != kBarIdle || MouseOverRide)
        return;
    bar->animationState = kBarShrinking;
    UpgradeBar& next = *bars[size_t(CurrentlySelected + 1)];
    next.animationState = kBarGrowing;
    next.shiftRow = 1;
    SelectedImage.y += SelectedImage.height / 2;
    ++CurrentlySelected;
    UpArrow.Color.a = 255;
    if (CurrentlySelected == last)
        DownArrow.Color.a = kUpgradeArrowDimmed;
}

void UpgradeMenu::ConfirmAll()
{
    // The price was paid when the levels were chosen.
    for (UpgradeBar* bar : bars)
        bar->ConfirmPoints();
    ReCalculateAvailablePoints(UnSpentPoints);
}

void UpgradeMenu::CancelAll()
{
    // Each bar returns the points it refunds.
    for (UpgradeBar* bar : bars)
        UnSpentPoints += bar->CancelPoints();
    ReCalculateAvailablePoints(UnSpentPoints);
}

void UpgradeMenu::ReCalculateAvailablePoints(int32_t points)
{
    // Each bar gets the same total, and then the menu keeps it.
    for (UpgradeBar* bar : bars)
        bar->ReCalculateAvailablePoints(points);
    UnSpentPoints = points;
}

// Returns 1 while any bar has a pending choice that differs from its confirmed level, else 0.
int32_t UpgradeMenu::CheckIfThereAreAnyPoints() const
{
    for (const UpgradeBar* bar : bars)
        if (bar->TempSelected != bar->CurrentlySelected)
            return 1;
    return 0;
}

void UpgradeMenu::IncreaseAllByOne()
{
    for (UpgradeBar* bar : bars)
        bar->AwardPoint();
}

void UpgradeMenu::Update(float dt)
{
    for (UpgradeBar* bar : bars)
        bar->Update(dt);
    AutoAlignMenu();
    StepUpgradeGlow(glow, glowDirection, 60.0f, 0.015f);
}

bool UpgradeMenu::RowY(size_t i, int32_t& rowY) const
{
    // A script may write the spacing: no placement from a division by it.
    if (!(SpacingBasedOnHeight > 0.0f))
        return false;
    // Row i sits at H, plus (i - 1) rows divided by the spacing, plus YOffset: H 64, spacing 2 and
    // YOffset 10 give 42 for row 0 and 138 for row 3. When the result is false, rowY is left
    // unchanged.
    const int32_t H = SelectedImage.height;
    rowY = int32_t(float(H) + float((int32_t(i) - 1) * H) / SpacingBasedOnHeight + float(YOffset));
    return true;
}

void UpgradeMenu::AutoAlignMenu()
{
    if (bars.empty())
        return;
    if (FirstAlign)
        FirstLayout();
    else
        RegularLayout();
}

void UpgradeMenu::FirstLayout()
{
    const int32_t n = int32_t(bars.size());
    const int32_t H = SelectedImage.height;
    for (size_t i = 0; i < bars.size(); ++i)
    {
        UpgradeBar& bar = *bars[i];
        bar.hideArrows = MouseOverRide;
        bar.x = x;
        if (i == 0)
            bar.y = YOffset;
        else
        {
            // Bars after the first are marked for their first alignment; the first bar is placed
            // at YOffset.
            bar.firstAlignment = 1;
            RowY(i, bar.y);
        }
        bar.rowOrigin = y;
        bar.spacing = H;
        bar.margin = YOffset;
        bar.AutoAlignBar();
        // One step at the animation's end leaves the bar grown or shrunk at once.
        bar.timer = bar.duration;
        // The first bar starts as the selected, grown one; the others start in StartingState.
        bar.animationState = i == 0 ? kBarGrowing : StartingState;
        bar.Update(0.0f);
    }
    // Widths follow the first bar's length, scaled by FrameScaleX for the frame.
    const float L = float(bars.front()->LenthOfBar);
    SelectedImage.x = x;
    SelectedImage.y = y;
    SelectedImage.width = int32_t(L);
    for (Sprite* piece : {&TopBackGroundImage, &BottomBackGroundImage, &MiddleBackGroundImage})
        piece->width = int32_t(L * FrameScaleX);
    // The middle piece spans all rows: 4 bars of 64 at a scale of 1.5 give 384.
    MiddleBackGroundImage.height = int32_t(float(n * H) * FrameScaleY);
    // PlaceBackgrounds needs the middle height set above in order to stack the bottom piece.
    PlaceBackgrounds(x, y);
    Callout.x = x;
    Callout.y = int32_t(float(n * H) * FrameScaleY + float(y));
    const float h = float(UpArrow.height);
    const float w = float(UpArrow.width);
    // Centres the arrow over the frame at half the scaled bar length minus half the arrow width.
    UpArrow.x = int32_t(float(x) + 0.5f * L * FrameScaleX - 0.5f * w);
    UpArrow.y = int32_t(float(y) - 0.8f * h + 0.5f * h * glow);
    DownArrow.x = UpArrow.x;
    // DownArrow.y is left unchanged when the spacing is not positive, as in RowY.
    if (SpacingBasedOnHeight > 0.0f)
        DownArrow.y = int32_t(float(y) + 0.8f * h - 0.5f * h * glow +
                              float((n - 1) * H) / SpacingBasedOnHeight + float(H + YOffset));
    DownArrow.width = UpArrow.width;
    DownArrow.height = UpArrow.height;
    // Cleared so that later updates use RegularLayout.
    FirstAlign = 0;
    for (UpgradeBar* bar : bars)
    {
        // A level that costs nothing starts bought.
        bar->IncreaseByOne(0);
        bar->ConfirmPoints();
    }
    // The selection starts at the first bar, so the up arrow starts dimmed.
    UpArrow.Color.a = kUpgradeArrowDimmed;
}

void UpgradeMenu::RegularLayout()
{
    const int32_t n = int32_t(bars.size());
    const int32_t H = SelectedImage.height;
    for (size_t i = 0; i < bars.size(); ++i)
    {
        UpgradeBar& bar = *bars[i];
        bar.x = x;
        RowY(i, bar.y);
        bar.rowOrigin = y;
        bar.AutoAlignBar();
    }
    const int32_t L = bars.front()->LenthOfBar;
    SelectedImage.x = x;
    // Matches the half-row steps of MoveUp and MoveDown and is recomputed on every update from
    // CurrentlySelected.
    SelectedImage.y = y + (H / 2) * CurrentlySelected;
    PlaceBackgrounds(x - FrameOffsetX, y - FrameOffsetY);
    Callout.x = SingleBackgroundImage.x + SingleBackgroundImage.width / 2 - Callout.width / 2;
    // Under mouse control the callout goes below all rows; otherwise it goes below the down arrow.
    Callout.y = MouseOverRide ? n * H + y : (n - 1) * (H / 2) + DownArrow.height + y + H;
    const float h = float(UpArrow.height);
    const float sway = 0.5f * h * glow;
    // A dimmed arrow stays still, while a lit one sways with the glow.
    const float upSway = UpArrow.Color.a == kUpgradeArrowDimmed ? 0.0f : sway;
    const float downSway = DownArrow.Color.a == kUpgradeArrowDimmed ? 0.0f : sway;
    UpArrow.x = L / 2 + x;
    UpArrow.y = int32_t(float(y) - 0.8f * h + upSway);
    DownArrow.x = L / 2 + x;
    DownArrow.y = int32_t(float(y) + 0.8f * h - downSway + float(2 * H + YOffset));
}

void UpgradeMenu::PlaceBackgrounds(int32_t left, int32_t top)
{
    const int32_t n = int32_t(bars.size());
    const int32_t H = SelectedImage.height;
    // All pieces share the left edge; the top, middle and bottom pieces stack, and the single
    // piece spans all rows.
    for (Sprite* piece :
         {&SingleBackgroundImage, &TopBackGroundImage, &BottomBackGroundImage, &MiddleBackGroundImage})
        piece->x = left;
    TopBackGroundImage.y = top;
    SingleBackgroundImage.y = top;
    MiddleBackGroundImage.y = top + TopBackGroundImage.height;
    BottomBackGroundImage.y = MiddleBackGroundImage.y + MiddleBackGroundImage.height;
    SingleBackgroundImage.height = int32_t(float(n * H) * FrameScaleY);
    SingleBackgroundImage.width = int32_t(float(bars.front()->LenthOfBar) * FrameScaleX);
}

void UpgradeMenu::Render()
{
    for (Sprite* image : {&SingleBackgroundImage, &TopBackGroundImage, &BottomBackGroundImage,
                          &MiddleBackGroundImage, &Callout})
        image->Render();
    // Arrows are hidden under mouse control, as the bars' hideArrows flag also follows
    // MouseOverRide.
    if (!MouseOverRide)
    {
        UpArrow.Render();
        DownArrow.Render();
    }
    SelectedImage.Render();
    for (UpgradeBar* bar : bars)
        bar->Render();
}
