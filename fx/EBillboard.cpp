/*
 * Drives one textured quad through its lifetime. Start binds seven curve cursors to the element
 * definition and sets the first size, stretch, colour and angle. Update samples those curves again
 * at the element's age on each step. Render turns the stored values into four corner vertices in
 * the shared draw batch. Size, stretch, colour and angle are the state that Update writes and
 * Render reads, so Start must run before either. EBillboardInstallPool registers one static
 * fixed-size pool for the billboard kind.
 */
#include "fx/EBillboard.h"

#include "fx/FXDefinitions.h"
#include "fx/FXDrawBatch.h"
#include "fx/FXElementPool.h"
#include "fx/FXInstance.h"
#include "fx/FXRenderPass.h"

namespace
{
constexpr float kTwoPi = 6.2831854820251465f;

enum FXBillboardMode : int32_t
{
    kFXBillboardNone = 0,
    kFXBillboardNormal = 1,
    kFXBillboardPseudo = 2,
};

// The texcoord is set first and the vertex is added after it, so each corner is paired with its
// own UV from the corner set.
void AddCornerVertex(FXDrawBatch& batch, const FXCornerSet& corners, int corner, const Vec3& at)
{
    batch.SetTexcoord(corners.uv[corner][0], corners.uv[corner][1]);
    batch.AddVertex(at.x, at.y, at.z);
}
} // namespace

void EBillboard::Start()
{
    sizeCursor.SetDef(&def->sizeCurve);
    stretchCursor.SetDef(&def->stretchCurve);
    redCursor.SetDef(&def->redCurve);
    greenCursor.SetDef(&def->greenCurve);
    blueCursor.SetDef(&def->blueCurve);
    alphaCursor.SetDef(&def->alphaCurve);
    spinCursor.SetDef(&def->spinSpeedCurve);
    // The random offset is drawn once per start, as a random fraction of sizeRandomAddMax, and is
    // added to every later size sample.
    sizeAdd = FXRandomUnit() * def->sizeRandomAddMax;
    size = sizeCursor.GetVatT(0.0f) + sizeAdd;
    stretch = stretchCursor.GetVatT(0.0f);
    colour[0] = FXColourByte(redCursor.GetVatT(0.0f) * 255.0f);
    colour[1] = FXColourByte(greenCursor.GetVatT(0.0f) * 255.0f);
    colour[2] = FXColourByte(blueCursor.GetVatT(0.0f) * 255.0f);
    // Alpha starts at 0 and is first set by Update, from the owner's fade and the alpha curve.
    colour[3] = 0;
    angle = 0.0f;
    if (def->randomStartRotation)
        angle = FXRandomUnit() * kTwoPi;
}

void EBillboard::Update(float dt)
{
    const float age = Age();
    size = sizeAdd + sizeCursor.GetVatT(age);
    stretch = stretchCursor.GetVatT(age);
    colour[0] = FXColourByte(redCursor.GetVatT(age) * 255.0f);
    colour[1] = FXColourByte(greenCursor.GetVatT(age) * 255.0f);
    colour[2] = FXColourByte(blueCursor.GetVatT(age) * 255.0f);
    // Alpha includes the owner's fade, so a fading instance dims the quad. For example, fade 0.5
    // and alpha curve 1.0 give 0.5 * 255 * 1 = 127.5 before FXColourByte.
    colour[3] = FXColourByte(owner->GetFade() * 255.0f * alphaCursor.GetVatT(age));
    // The spin curve gives an angular speed rather than an angle, so the angle grows by speed
    // times dt on each step.
    angle += spinCursor.GetVatT(age) * dt;
}

void EBillboard::SetParamScalar(float value, int32_t kind)
{
    // The value is added to the offset rather than replacing it, so repeated calls accumulate.
    if (kind == kFXParamSizeAdd)
        sizeAdd += value;
}

void EBillboard::Render(const Mat4& instanceMatrix)
{
    FXDrawBatch* batch = FXGetDrawBatch();
    if (batch == nullptr)
        return;
    const Vec3 p = Mat4GetTranslation(instanceMatrix);
    batch->BeginItem(def->texture, def->blend);
    batch->SetColour(colour[0], colour[1], colour[2], colour[3]);
    batch->SetStrip(true);
    const float s = size * FXDistanceScale(*def, p);
    const FXCornerSet& corners = FXGetCorners();
    // Pseudo mode takes elements 8, 9 and 10 of the instance matrix as its axis and computes
    // corner positions directly. The other modes fill the shared corner set with unit offsets,
    // which are scaled by s and added to p.
    if (def->billboardMode == kFXBillboardPseudo)
    {
        Vec3 at[4];
        FXCornersPseudo(p, Vec3(instanceMatrix[8], instanceMatrix[9], instanceMatrix[10]), angle, stretch, s,
                        at);
        for (int i = 0; i < 4; ++i)
            AddCornerVertex(*batch, corners, i, at[i]);
    }
    else
    {
        // Mode None orients the quad by the instance matrix. Any other non-pseudo mode uses
        // FXCornersFacing.
        if (def->billboardMode == kFXBillboardNone)
            FXCornersOriented(instanceMatrix, angle, stretch);
        else
            FXCornersFacing(angle, stretch);
        for (int i = 0; i < 4; ++i)
            AddCornerVertex(*batch, corners, i, p + corners.corners[i] * s);
    }
    batch->EndItem();
}

void EBillboardInstallPool()
{
    // The pool is a function-local static, so repeated installs register the same pool.
    static FXElementPoolOf<EBillboard, kFXMaxBillboards> pool;
    FXSetElementPool(kFXBillboard, &pool);
}
