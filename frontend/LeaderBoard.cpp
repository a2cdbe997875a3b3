/*
 * Runs the leaderboard screen as a polled state machine. SetUpMenu, or the find-player input,
 * starts a search through the service. Each Update while Waiting then polls StepSearch, which
 * locates the player and requests a block, and StepBlock, which reads the block in. Once neither
 * request is outstanding, TakeBlock turns the downloaded rows into text records and shows the
 * player's page, or shows a no-score message. MoveUp and MoveDown step through rows and pages of
 * the loaded block and request the neighbouring block past its ends. Counts that scripts can set
 * are clamped by PerPage, PagesInBlock and Page before any indexing.
 */
#include "frontend/LeaderBoard.h"

#include "core/StringKeeper.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Entries requested per block; this equals kRecords, so a full block fills the `downloaded` array
// exactly.
constexpr int kBlockSize = 100;

// Forwards each service call straight to the matching Leaderboards free function.
class Facade final : public LeaderboardService
{
public:
    void FindForLevel(int level) override { LeaderboardsFindForLevel(level); }
    int DownloadState() override { return LeaderboardsDownloadState(); }
    int EntryCount() override { return LeaderboardsEntryCount(); }
    int GetEntries(int level, int count, int* outCount, LeaderboardRow* rows, int mode, int start) override
    {
        return LeaderboardsGetEntries(level, count, outCount, rows, mode, start);
    }
    int WaitForAsync(int mode) override { return LeaderboardsWaitForAsync(mode); }
    int TotalScores() override { return LeaderboardsTotalScores(); }
};

int CeilingDivide(int value, int divisor)
{
    // Rounds up: 25 entries at 10 per page gives (25+9)/10 = 3 pages. Every caller passes
    // PerPage(), which is at least 1, so the divisor is never 0.
    return (value + divisor - 1) / divisor;
}

std::string Printed(const char* format, int a, int b = 0, int c = 0)
{
    char text[64];
    // Arguments the format does not use are ignored, and any output longer than 63 characters is
    // cut off.
    std::snprintf(text, sizeof(text), format, a, b, c);
    return text;
}
} // namespace

LeaderboardService& FacadeLeaderboardService()
{
    // Created on the first call and shared by every LeaderBoard built with the default argument.
    static Facade facade;
    return facade;
}

LeaderBoard::LeaderBoard(LeaderboardService& service) : m_service(service)
{
    for (int i = 0; i < kRows; ++i)
        rows[size_t(i)].rowIndex = i;
}

int LeaderBoard::PerPage() const
{
    // Clamps ButtonsPerPage to 1..kRows, so 0 gives 1 and 25 gives 10.
    return std::min(std::max(ButtonsPerPage, 1), kRows);
}

int LeaderBoard::PagesInBlock() const
{
    // Caps the page count at what kRecords can fill: at 10 per page that is 10 pages, and at 3 per
    // page it is 100/3 = 33.
    return std::min(std::max(MaxPage, 1), kRecords / PerPage());
}

int LeaderBoard::Page() const
{
    return std::min(std::max(CurrentPage, 0), PagesInBlock() - 1);
}

int LeaderBoard::CurrentRow() const
{
    // Any negative index from the menu is treated as the first row.
    return std::max(menu.IndexOf(menu.CurrentButton), 0);
}

void LeaderBoard::EmptyRecords(int count)
{
    for (int i = 0; i < std::min(count, kRecords); ++i)
    {
        placeholderRecords[size_t(i)] = LeaderBoardRecord();
        boardRecords[size_t(i)] = LeaderBoardRecord();
    }
}

void LeaderBoard::SetUpMenu(int32_t id, int32_t newTimeFormat)
{
    // Only the first page's records are cleared here; deeper records stay until a block overwrites
    // them.
    EmptyRecords(PerPage());
    leaderboardId = id;
    timeFormat = newTimeFormat;
    m_service.FindForLevel(id);
    Waiting = 1;
    // The block flag starts clear because StepSearch issues the block request itself once the
    // search completes.
    blockRequested = 0;
    searchRequested = 1;
    searchPending = 1;
    CurrentSection = 0;
    OnBoard = 0;
}

void LeaderBoard::SetElements(const Button& button)
{
    for (LeaderBoardElement& row : rows)
    {
        row.UpImage = button.UpImage;
        row.OverImage = button.OverImage;
    }
    menu.ClearButtons();
    // Only PerPage rows become buttons, although all kRows rows get the images.
    for (int i = 0; i < PerPage(); ++i)
        menu.AddButton(&rows[size_t(i)]);
    ShowPage(Page());
    SelectRow(0);
}

void LeaderBoard::ShowPage(int page)
{
    CurrentPage = page;
    // With no board set up (id -1), the placeholder records are shown instead.
    const auto& records = leaderboardId != -1 ? boardRecords : placeholderRecords;
    for (int k = 0; k < PerPage(); ++k)
    {
        LeaderBoardElement& row = rows[size_t(k)];
        // For example, page 2 at 10 per page puts row 3 on record 23. An index outside
        // 0..kRecords-1 shows empty strings.
        const int index = page * PerPage() + k;
        const LeaderBoardRecord empty;
        const LeaderBoardRecord& record = index >= 0 && index < kRecords ? records[size_t(index)] : empty;
        row.rank.text = record.rank;
        row.name.text = record.name;
        row.score.text = record.score;
    }
}

void LeaderBoard::SelectRow(int row)
{
    menu.ResetCurrentButton(row);
}

void LeaderBoard::RequestBlock(int start)
{
    // Only starts the request (mode 0, no count). StepBlock later reads the entries with mode 1.
    // Start positions in this file are 1-based, with the top of the board at 1.
    m_service.GetEntries(leaderboardId, kBlockSize, nullptr, downloaded.data(), 0, start);
    Waiting = 1;
    blockRequested = 1;
}

void LeaderBoard::Update(float dt)
{
    // The menu updates every frame, even when nothing is loading.
    menu.Update(dt);
    if (!Waiting)
        return;
    // The search step runs first, so a block it requests is polled in this same frame.
    if (searchRequested)
        StepSearch();
    if (blockRequested)
        StepBlock();
    if (blockRequested || searchRequested)
        return;
    TakeBlock();
}

void LeaderBoard::StepSearch()
{
    const int result = m_service.DownloadState();
    searchResult = result;
    // A result of 1 or more means the search is still running, so it is tried again next frame.
    if (result >= 1)
        return;
    searchRequested = 0;
    playerPosition = m_service.EntryCount();
    if (result == -1)
    {
        // A result of -1 loads the top block and clears OnBoard, which makes the find-player input
        // do nothing afterwards.
        RequestBlock(1);
        OnBoard = 0;
        return;
    }
    const int section = pagesPerSection * PerPage();
    // Finds the 1-based start of the player's section: at 10 pages of 10, position 250 gives
    // (249)/100 = section 2, so the request starts at 201.
    CurrentSection = section > 0 ? std::max(playerPosition - 1, 0) / section : 0;
    RequestBlock(CurrentSection * section + 1);
    OnBoard = 1;
}

void LeaderBoard::StepBlock()
{
    const int result = m_service.WaitForAsync(0);
    blockResult = result;
    if (result >= 1)
        return;
    blockRequested = 0;
    int count = 0;
    m_service.GetEntries(leaderboardId, kBlockSize, &count, downloaded.data(), 1, 0);
    // The count is clamped to 0..kRecords, so FillRecords never indexes past the arrays.
    downloadedCount = std::min(std::max(count, 0), kRecords);
    totalScores = m_service.TotalScores();
}

void LeaderBoard::TakeBlock()
{
    MaxPagesForwholeboard = std::max(CeilingDivide(std::max(totalScores, 0), PerPage()), 1);
    if (downloadedCount < 1 || blockResult == -1)
    {
        ShowNoScore();
        return;
    }
    Waiting = 0;
    m_MaxNumberOfRecords = downloadedCount;
    MaxPage = std::max(CeilingDivide(downloadedCount, PerPage()), 1);
    FillRecords(downloadedCount);
    ShowPage(0);
    const int block = PagesInBlock() * PerPage();
    // Shows the player's place in the block: with a block of 100, position 250 gives q = 49, which
    // is page 4, row 9. Setting searchResult to -1 stops later paging blocks from jumping back to
    // the player.
    if (searchResult == 0 && playerPosition >= 1)
    {
        const int q = (playerPosition - 1) % block;
        ShowPage(q / PerPage());
        SelectRow(q % PerPage());
        searchResult = -1;
        return;
    }
    SelectRow(0);
}

void LeaderBoard::FillRecords(int count)
{
    for (int i = 0; i < count; ++i)
    {
        const LeaderboardRow& row = downloaded[size_t(i)];
        LeaderBoardRecord& record = boardRecords[size_t(i)];
        record.rank = Printed("%d", row.rank);
        // Copies at most the size of the name field, so a name without a terminator stays in
        // bounds.
        record.name.assign(row.name, strnlen(row.name, sizeof(row.name)));
        // With timeFormat set, a score of 125 prints as "02:05:00"; the last field is always 0.
        record.score = timeFormat
                           ? Printed("%02d:%02d:%02d", row.score / 60, row.score - 60 * (row.score / 60), 0)
                           : Printed("%d", row.score);
        LeaderBoardRecord& placeholder = placeholderRecords[size_t(i)];
        placeholder.rank = Printed("%d", i);
        placeholder.name = "Name";
        placeholder.score = Printed("%d", i * 500);
    }
}

void LeaderBoard::ShowNoScore()
{
    Waiting = 0;
    m_MaxNumberOfRecords = 0;
    MaxPage = 1;
    ShowPage(0);
    const char* noScore = "sid_fe_lb_screen_noscore";
    // Without the game strings loaded the identifier itself shows.
    const char* text = StringKeeperGetString(noScore);
    // The message goes into the first row's name, over the page that ShowPage just cleared.
    rows[0].name.text = text ? text : noScore;
    SelectRow(0);
}

int LeaderBoard::Input(int code)
{
    switch (code)
    {
    case kLeaderBoardRefresh:
        RequestBlock(1);
        CurrentSection = 0;
        return 0;
    case kLeaderBoardFindPlayer:
        // Find-player is ignored unless the last search placed the player on the board.
        if (!OnBoard)
            return 0;
        EmptyRecords(kRecords);
        m_service.FindForLevel(leaderboardId);
        Waiting = 1;
        searchRequested = 1;
        searchPending = 1;
        CurrentSection = 0;
        return 0;
    case kLeaderBoardUp:
        return MoveUp();
    case kLeaderBoardDown:
        return MoveDown();
    default:
        return 0;
    }
}

int LeaderBoard::MoveUp()
{
    const int row = CurrentRow();
    if (row > 0)
    {
        SelectRow(row - 1);
        return 1;
    }
    if (Page() > 0)
    {
        ShowPage(Page() - 1);
        SelectRow(PerPage() - 1);
        return 1;
    }
    if (CurrentSection > 0)
    {
        --CurrentSection;
        EmptyRecords(kRecords);
        // Requests the previous block from its 1-based start: at 10 pages of 10, section 1 starts
        // at 101. A return of 0 means the selection did not move.
        RequestBlock(PagesInBlock() * CurrentSection * PerPage() + 1);
    }
    return 0;
}

int LeaderBoard::MoveDown()
{
    const int row = CurrentRow();
    const int index = Page() * PerPage() + row;
    const int entry = CurrentSection * PagesInBlock() * PerPage() + index;
    // The move stops past the last loaded record, except from the final slot of a full block
    // (index 99 of 100), where it goes on to fetch the next section.
    if (index + 1 >= m_MaxNumberOfRecords && !(index + 1 == PagesInBlock() * PerPage()))
        return 0;
    // The move also stops at the last entry of the whole board, counted across sections.
    if (entry >= totalScores - 1)
        return 0;
    if (row < PerPage() - 1)
    {
        SelectRow(row + 1);
        return 1;
    }
    if (Page() < PagesInBlock() - 1)
    {
        ShowPage(Page() + 1);
        SelectRow(0);
        return 1;
    }
    ++CurrentSection;
    EmptyRecords(kRecords);
    // Past the last row of the last page, the next section is requested, and TakeBlock later
    // selects its first row.
    RequestBlock(PagesInBlock() * CurrentSection * PerPage() + 1);
    return 0;
}
