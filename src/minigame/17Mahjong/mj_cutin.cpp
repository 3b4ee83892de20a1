/*
 * Turns a win or riichi banner into a cut-in played over a frozen frame. MjStartWinCutIn picks and
 * requests a heat action, resets the pictures and the cut-in layer, and raises captureRequest, but
 * freezes nothing itself. MjFrozenScreenCapture answers that request by copying the frame and
 * setting frozen. From then on MjFrozenScreenStep moves the pictures and ends the freeze once the
 * heat action is over, while MjFrozenScreenDraw fills the layer and puts the still on the screen.
 * They share g_MjFrozen and g_MjVisit.pictures.
 */
#include "src/minigame/17Mahjong/mj_cutin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/gs/gs_immediate.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/transform_state.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/minigame/17Mahjong/mj_hud.h"
#include "src/file/file_texture.h"
#include "src/hact/hact_manager.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/render_target/render_target.h"
#include "src/wanderer/random15.h"

// Mask 0xD0000000 admits bits 0x80000000, 0x40000000 and 0x10000000, so the protagonist with
// 0x20000000 cannot get that row. Each category has four rows, which is also the size of the
// candidate array in MjPickCutIn; a fifth matching row would be ignored there.
const MjCutInRow MjCutInTable[kMjCutInRows] = {
    {30200, 0xD0000000u, 0, 0}, {30210, 0xF0000000u, 1, 2}, {30211, 0xF0000000u, 2, 2}, {30230, 0x10000000u, 3, 3},
    {30240, 0xF0000000u, 0, 0}, {30250, 0x80000000u, 1, 0}, {30251, 0x80000000u, 2, 0}, {30260, 0xF0000000u, 3, 3},
    {30270, 0xD0000000u, 0, 0}, {30280, 0xF0000000u, 1, 1}, {30281, 0xF0000000u, 2, 1}, {30290, 0x60000000u, 3, 2},
    {30300, 0xF0000000u, 0, 1}, {30310, 0xF0000000u, 1, 0}, {30311, 0xF0000000u, 2, 0}, {30320, 0xF0000000u, 3, 3},
};

namespace {
constexpr int32_t kCiCapturedTarget = 35, kCiLayerTarget = 36, kCiFrameTarget = 2;
// Picture positions and velocities are in these pixels, and the still is drawn at the same size.
constexpr float kCiLayerWidth = 1280.0f, kCiLayerHeight = 720.0f;
struct CiProtagonist {
    const char* model;
    uint32_t bit;
};
// Indexed by the character number minus 29, so the order matters. The bits do not follow it: 29
// has 0x10000000, 30 has 0x80000000.
constexpr CiProtagonist kCiProtagonists[4] = {
    {"c_cm_hodan", 0x10000000u}, {"c_cm_sekimon", 0x80000000u}, {"c_cm_torigai", 0x40000000u}, {"c_cm_minegawa", 0x20000000u},
};
}  // namespace

namespace mng_mahjong {
MjPictureSet::MjPictureSet() {
    static constexpr const char* kNames[3] = {"data/minigame/mahjong/2d_mn_mg_mahjong_01.dds", "data/minigame/mahjong/2d_mn_mg_mahjong_02.dds",
                                              "data/minigame/mahjong/2d_mn_mg_mahjong_03.dds"};
    constexpr uint32_t kPictureHeap = 2;
    // The set owns these textures; the destructor deletes them, which is why copying the set is
    // disabled.
    for (int32_t i = 0; i < 3; ++i) pictures[i] = new CFileTexture(kNames[i], kPictureHeap, 0, true, 0, 0, 0, false);
}

MjPictureSet::~MjPictureSet() {
    for (CFileTexture*& p : pictures) {
        delete p;
        p = nullptr;
    }
}

bool MjPictureSet::Ready() const {
    for (const CFileTexture* p : pictures)
        if (p == nullptr || !MjLoaderReady(p)) return false;
    return true;
}

// The centre starts on an edge of the layer, at one pixel a step. The y axis runs downward, so
// slide 2 starts at y 720 with a negative velocity. A slide outside 0 to 2 is treated as 3.
void MjPictureSet::Start(int32_t slide) {
    angle = 0;
    for (int32_t i = 0; i < 4; ++i) position[i] = velocity[i] = 0.0f;
    const float w = kCiLayerWidth, h = kCiLayerHeight;
    switch (slide) {
        case 0: position[0] = w, position[1] = h / 2, velocity[0] = -1.0f; break;
        case 1: position[0] = 0, position[1] = h / 2, velocity[0] = 1.0f; break;
        case 2: position[0] = w / 2, position[1] = h, velocity[1] = -1.0f; break;
        default: position[0] = w / 2, position[1] = 0, velocity[1] = 1.0f; break;
    }
    scale = 1.0f;
}

void MjPictureSet::Step() {
    // 364 units are about two degrees. The turn goes from 0 to -16380 in 45 steps, and the 46th is
    // held at -0x4000.
    angle = std::max(angle - 364, -0x4000);
    for (int32_t i = 0; i < 4; ++i) {
        // The move comes before the speed-up, so slide 0 goes from x 1280 to 1279 and then to
        // 1277.9.
        position[i] += velocity[i];
        velocity[i] *= 1.1f;
    }
}
void MjPictureSet::Draw() {
    constexpr float kEyeZ = 1.25f, kPlaneZ = -1.25f;
    constexpr int32_t kFov = 4096;  // 22.5 degrees
    const float aspect = kCiLayerWidth / kCiLayerHeight;
    const float eye[3] = {0.0f, 0.0f, kEyeZ}, look[3] = {0.0f, 0.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
    vqd::gs_set_view_look_at(eye, look, up);
    vqd::gs_set_perspective(kFov, 0.01f, 100.0f, aspect);
    vqd::gs_set_world_default();
    // The set's position in the layer's pixels, on the plane the pictures lie in.
    const float halfHeight = (kEyeZ - kPlaneZ) * std::tan(float(kFov) * 3.14159265f / 65536.0f);
    // Maps pixels to the picture plane, 2.5 units from the eye, where half the view is about 0.497
    // high and 0.884 wide. Pixel x 1280 becomes about +0.884 and x 640 becomes 0; y is flipped
    // because up is positive there.
    const float ox = (position[0] / kCiLayerWidth * 2.0f - 1.0f) * halfHeight * aspect;
    const float oy = (1.0f - position[1] / kCiLayerHeight * 2.0f) * halfHeight;
    Quad& first = lastQuads[0];
    first = Quad{pictures[0] != nullptr ? pictures[0]->texture : -1, ox, oy, kPlaneZ, 0.375f, 0.1875f, 1.0f, angle};
    Quad& second = lastQuads[1];
    // The choice reads the generator's low bit without drawing a number, and the call after it
    // discards one. With the three draws below, a Draw makes four calls to the shared generator,
    // whether or not the pictures have textures.
    const int32_t pick = (g_Random15State & 1u) != 0 ? 1 : 2;
    Random15();
    const float x1 = float(Random15()), x2 = float(Random15());
    const int32_t r = Random15();
    // Lies 0.01 farther from the eye than the first quad. The half-width runs from 0.375 for a
    // draw of 0 to 0.5625 for 32767, and the half-height from 0.1875 to 0.375, both before the
    // 1.25 scale.
    second = Quad{pictures[pick] != nullptr ? pictures[pick]->texture : -1, ox, oy, kPlaneZ - 0.01f,
                  0.375f + 0.1875f * x2 / 32767.0f, 0.1875f + 0.1875f * x1 / 32767.0f, 1.25f, (r + angle) & 0xFFFF};
    for (const Quad& q : lastQuads) {
        if (q.texture < 0) continue;
        struct PictureVertex {
            float x, y, z, u, v;
        };
        // The cast to a signed 16-bit value accepts both negative angles and masked ones: -0x4000
        // and 0xC000 both give minus a quarter turn.
        const float t = float(int16_t(uint16_t(q.angle))) * (6.28318531f / 65536.0f);
        const float c = std::cos(t) * q.scale, s = std::sin(t) * q.scale;
        const float corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}, {-1, -1, 0, 1}};
        vqd::gs_set_texture(uint32_t(q.texture));
        auto* v = static_cast<PictureVertex*>(vqd::gs_begin_quads(4, sizeof(PictureVertex)));
        // Without vertex memory this quad is dropped, and gs_end_quads is not called for it.
        if (v == nullptr) continue;
        for (int32_t k = 0; k < 4; ++k) {
            // The corner gets its half sizes before the rotation, so the rectangle turns without
            // shearing.
            const float px = corners[k][0] * q.halfWidth, py = corners[k][1] * q.halfHeight;
            v[k] = {q.x + px * c - py * s, q.y + px * s + py * c, q.z, corners[k][2], corners[k][3]};
        }
        vqd::gs_end_quads();
    }
    ++draws;
}

}  // namespace mng_mahjong

// Collects the rows that match both category and bit, then takes one by remainder. Bit 0x80000000
// with category 3 leaves 30260 and 30320, so a draw of 5 gives index 1, 30320. With no match it
// returns before drawing a number and leaves slide untouched.
int32_t MjPickCutIn(uint32_t bit, int32_t category, int32_t* slide) {
    const MjCutInRow* rows[4];
    int32_t n = 0;
    for (const MjCutInRow& row : MjCutInTable)
        if (row.category == category && (row.mask & bit) != 0 && n < 4) rows[n++] = &row;
    if (n == 0) return 0;
    const MjCutInRow* row = rows[Random15() % n];
    if (slide != nullptr) *slide = row->slide;
    return row->number;
}

void MjStartWinCutIn(int32_t kind, int32_t seat) {
    g_MjCutInRequest.kind = kind;
    g_MjCutInRequest.seat = seat;
    // The request is recorded before any test, so it counts banners that lead to no cut-in as
    // well.
    g_MjCutInRequest.count += 1;
    const int32_t character = g_MjVisit.protagonistCharacter;
    // Keeps the index into kCiProtagonists within 0 to 3.
    if (character < 29 || character > 32) return;
    const CiProtagonist& who = kCiProtagonists[character - 29];
    // The seat that discarded the tile of the last ron (0 is the player).
    const int32_t discarder = g_MjTable.discarderSeat;
    int32_t category = -1;
    float at[4] = {100.0f, 0.0f, 0.0f, 0.0f};
    switch (kind) {
        case 9: category = seat == 0 ? 0 : -1; break;
        case 10:
            // When seat 2 wins on a tile from seat 0 the category is 3; when the tile came from
            // seat 1 there is no cut-in.
            if (seat == 0) category = discarder != 0 ? 0 : 3;
            else category = discarder != 0 ? -1 : 3;
            break;
        case 11: category = seat == 0 ? 1 : -1; break;
        case 12: category = seat == 0 ? 2 : -1; break;
        default: break;
    }
    if (category < 0) return;
    if (category == 3) at[0] = 0.0f;
    int32_t slide = 0;
    const int32_t number = MjPickCutIn(who.bit, category, &slide);
    // Returning here leaves captureRequest alone, so a category without a row does not freeze the
    // screen.
    if (number == 0) return;
    // Without a manager the capture is still requested below, but MjFrozenScreenStep counts a
    // missing manager as finished and ends the freeze at its first step.
    if (CActionHActManager* manager = GetHActManager()) {
        manager->SetNameSlot(who.model, 0);
        char name[24];
        std::snprintf(name, sizeof name, "HACT_%d", number);
        manager->RequestByName(name, at);
    }
    // The third layout's cut-in object starts again from its first frame.
    if (g_MjTable.hud != nullptr)
        if (CSEObj* o = g_MjTable.hud->LayoutObject(2, 0)) o->Restart(0);
    if (g_MjVisit.pictures != nullptr) g_MjVisit.pictures->Start(slide);
    // The cut-in layer starts empty: colour, depth and stencil cleared, white.
    if (CRenderTarget::IsValid(kCiLayerTarget) != 0) {
        // The target that was bound is put back afterwards, because this runs in the middle of
        // other work.
        const int32_t previous = CRenderTarget::Select(kCiLayerTarget);
        vqd::gs_clear(7, 0xFFFFFFFFu);
        CRenderTarget::Select(previous);
    }
    g_MjFrozen.cutInKind = kind;
    // Only a request: the copy waits for MjFrozenScreenCapture, when the 3-D picture of the frame
    // is complete.
    g_MjFrozen.captureRequest = 1;
    g_MjFrozen.number = number;
}

void MjFrozenScreenReset() { g_MjFrozen = MjFrozenState{}; }

void MjFrozenScreenCapture() {
    if (g_MjFrozen.captureRequest == 0) return;
    CRenderTarget::Copy(kCiFrameTarget, kCiCapturedTarget, 1, 0);
    g_MjFrozen.frozen = 1;
    g_MjFrozen.captureRequest = 0;
    // Makes the next MjFrozenScreenDraw count as the first frozen one, which hides the layer.
    g_MjFrozen.frozenFrameShown = 0;
}

void MjFrozenScreenStep() {
    if (g_MjFrozen.frozen == 0) return;
    const CActionHActManager* manager = GetHActManager();
    // A reserved heat action counts as running, so the freeze survives the time between the
    // request and its start. number and layerShown keep their values after the end.
    if (manager == nullptr || !manager->IsActiveOrReserved()) {
        g_MjFrozen.cutInKind = 0;
        g_MjFrozen.frozen = 0;
    }
    if (g_MjVisit.pictures != nullptr) g_MjVisit.pictures->Step();
}

void MjFrozenScreenDraw() {
    bool showLayer = IsHActPlaying();
    if (g_MjFrozen.frozenFrameShown == 0) {
        // The first frozen frame shows only what was captured: the cut-in layer has nothing in it yet.
        showLayer = false;
        g_MjFrozen.frozenFrameShown = 1;
    }
    g_MjFrozen.layerShown = showLayer ? 1 : 0;
    // The pictures go into the cut-in layer; the frame's own target comes back for the still.
    if (g_MjVisit.pictures != nullptr && CRenderTarget::IsValid(kCiLayerTarget) != 0) {
        const int32_t previous = CRenderTarget::Select(kCiLayerTarget);
        // Runs even on a frame that does not show the layer. The layer is not cleared here but in
        // MjStartWinCutIn, so the pictures of successive frames pile up in it.
        g_MjVisit.pictures->Draw();
        CRenderTarget::Select(previous);
    }
    // The still frame over the whole screen; while the heat action plays, the cut-in layer is combined with
    // it through the sprite's render texture.
    CSprite sprite;
    sprite.Reset();
    sprite.SetBlendMode(0);
    sprite.SetUvMode(0);
    sprite.SetPosition(0.0f, 0.0f, 0xFFFF);
    sprite.SetSize(kCiLayerWidth, kCiLayerHeight);
    sprite.SetTexture(uint32_t(CRenderTarget::GetTextureId(kCiCapturedTarget)));
    if (showLayer) {
        CRenderTarget::SetTexture(kCiLayerTarget, 1);
        sprite.SetRenderTexture(kCiLayerTarget);
    }
    sprite.SetScreenAdjust(1, 0, 0);
    sprite.DrawDirect();
}

// The captured frame (35) and the cut-in layer (36) live for the visit.
void MjCreateRenderTargets() { CRenderTarget::CreateMahjongTargets(); }
void MjReleaseRenderTargets() { CRenderTarget::ReleaseMahjongTargets(); }
