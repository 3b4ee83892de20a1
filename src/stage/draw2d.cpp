/*
 * Queues 2-D layouts and draws them in two scene passes, with text and a dimming quad on top.
 * CreateDrawNode hangs the nodes on the action; the background node queues and flushes one set of
 * layouts, the action's own Draw the other. Both go through one shared batch list, which
 * FlushBatches empties so that no primitive is drawn twice. The screen-saver counter lives in the
 * action but moves only when the saver's node is drawn.
 */
#include "src/stage/draw2d.h"

#include <algorithm>

#include "engine/gs/immediate_draw.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/app/app_display.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/main/system_state.h"
#include "src/mission/mission_flags.h"
#include "src/render_target/render_target.h"

namespace {
namespace draw2d {

// 510 is 0x1FE, so bits 1 to 8 hold the debug text back and bit 0 does not.
constexpr uint32_t kPauseBits = 510;

// Draws the frame's batched 2-D primitives on the 1280 x 720 screen and empties the list.
void FlushBatches() {
    vqd::gs_set_2d_screen_size(kDraw2DScreenWidth, kDraw2DScreenHeight);
    vqd::gs_draw_batch_list();
    vqd::gs_reset_batch_list();
}

bool IsExemptMissionType(int32_t type) {
    for (int32_t t : kScreenSaverExemptMissionTypes)
        if (t == type) return true;
    return false;
}

// Something on screen or in the story keeps the screen lit.
bool ScreenSaverHeldOff() {
    if (AppDisplayFlags != 0) return true;
    const CMission* mission = GetCurrentMission();
    if (mission == nullptr) return false;
    // An exempt kind holds the saver off even while its mission is finishing.
    return IsMissionNotFinishing(mission) != 0 || IsExemptMissionType(mission->m_kind);
}

}  // namespace draw2d
}  // namespace

int32_t ScreenSaverAlpha(uint32_t counter) {
    if (counter <= kScreenSaverFrames) return -1;
    // In 64 bits: counter x 255 leaves 32 bits after about 78 hours.
    const uint64_t rise = (uint64_t{counter} * 255u - 13770000u) / 300u;
    // 13770000 is 54000 x 255, so the rise starts at 0: counter 54100 gives 25500 / 300 = 85, and
    // from 54208 on the ceiling of 176 holds.
    return static_cast<int32_t>(std::min<uint64_t>(rise, kScreenSaverAlphaCeiling));
}

CActionDraw2D::CActionDraw2D(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

CActionDraw2D::~CActionDraw2D() = default;

void CActionDraw2D::CreateDrawNode() {
    auto* sort = new CDrawSort(this, nullptr, kDraw2DSortPassMask, 1);
    sort->m_sortKey2D = 0;
    auto* background = new CDrawBGFlush2D(this, nullptr, kDraw2DBackgroundPassMask, 1);
    background->m_sortKey2D = 2;
    auto* foreground = new CDrawBase(this, nullptr, kDraw2DForegroundPassMask, 1);
    // The keys 2, 3 and 6 of the three nodes in pass 22 put the layouts first, the debug text next
    // and the saver's quad last, so it dims both.
    foreground->m_sortKey2D = 2;
    auto* debugText = new CDrawAfter2D(this, nullptr, kDraw2DForegroundPassMask, 1);
    debugText->m_sortKey2D = 3;
    auto* saver = new CDrawScreenSaver(this, nullptr, kDraw2DForegroundPassMask, 1);
    saver->m_sortKey2D = 6;
}

void CActionDraw2D::Draw() {
    ScreenFadeDraw();
    CRenderTarget::Select(2);
    CSEQueueLayouts(0);
    draw2d::FlushBatches();
    DrawSystemOverlay();
    CRenderTarget::FlushPendingBlit();
}

void CActionDraw2D::StepScreenSaver() {
    if (draw2d::ScreenSaverHeldOff()) {
        m_screenSaverCounter = 0;
    } else {
        // A run that stands for two frames adds 2, which keeps the 15 minutes the same at either
        // rate; a speed of 0 still counts 1.
        uint32_t step = g_pActionManager != nullptr ? g_pActionManager->m_gameSpeed : 1;
        if (step == 0) step = 1;
        // Saturates: a wrapped counter would light the screen again after enough days.
        m_screenSaverCounter = m_screenSaverCounter > UINT32_MAX - step ? UINT32_MAX : m_screenSaverCounter + step;
    }
    const int32_t alpha = ScreenSaverAlpha(m_screenSaverCounter);
    if (alpha < 0) return;
    CSprite sprite;
    sprite.Reset();
    sprite.SetPosition(0.0f, 0.0f, kScreenSaverPriority);
    sprite.SetSize(CRenderTarget::GetWidth(2), CRenderTarget::GetHeight(2));
    sprite.SetUvMode(0);
    // Only the top byte is set, so the quad is black: alpha 176 gives 0xB0000000.
    sprite.SetColor(static_cast<uint32_t>(alpha) << 24);
    sprite.SetScreenAdjust(1, 0, 0);
    sprite.SetBlendMode(3);
    sprite.DrawDirect(0);
}

void CDrawBGFlush2D::Draw() {
    if (GetOwner() == nullptr) return;
    // The target selected before is put back at the end, so this node does not change it for later
    // ones.
    const int32_t previous = CRenderTarget::SelectMain();
    CSEQueueLayouts(1);
    draw2d::FlushBatches();
    CRenderTarget::Select(previous);
}

void CDrawAfter2D::Draw() {
    if (GetOwner() == nullptr) return;
    // While paused the lines stay queued for the frame that draws them.
    if (TestSystemStateFlags(draw2d::kPauseBits) != 0 || g_pFont == nullptr) return;
    g_pFont->DrawDebugLines();
    g_pFont->ClearDebugLines();
}

void CDrawScreenSaver::Draw() {
    if (auto* owner = dynamic_cast<CActionDraw2D*>(GetOwner())) owner->StepScreenSaver();
}

CActionDraw2dDepth::~CActionDraw2dDepth() = default;

void CActionDraw2dDepth::CreateDrawNode() { new CDrawBase(this, nullptr, kDraw2dDepthPassMask, 1); }
