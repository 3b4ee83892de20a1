/*
 * Once a frame PostUpdate turns the camera, heat action, mission and stage into one set of view
 * flags, then walks the live human list three times. The first walk offers each model for loading
 * by distance, the second prepares the draws in a batch shared with the job workers, and the third
 * submits them and counts who is ready. Motion evaluation and the cloth frame sit between the
 * second and third walks. The counts and the player's own state end up in g_HumansReady. The two
 * Compute functions work on their arguments alone, so the rules can be checked without a scene.
 */
#include "src/action/action_visible_manager.h"

#include <initializer_list>

#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/cloth_action.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/human_draw_registry.h"
#include "src/mission/mission_flags.h"
#include "src/motion/motion_manager.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_frame.h"
#include "src/stage/stage_action.h"

uint8_t g_HumansReady = 0;

namespace {

constexpr int32_t kVisibleClothId = 5;
constexpr int32_t kStageId = 7;
constexpr int32_t kHActManagerId = 112;
constexpr int32_t kVisibleCameraManagerId = 116;
constexpr uint32_t kReadyCrowd = 8;  // this many ready humans are enough to show a scene

// Heat actions during which the humans draw with no view flags at all.
constexpr int32_t kBareArchives[] = {28010, 28020, 28110, 28120, 28130, 28140, 28150, 28160, 28170, 28180};

bool IsOneOf(int32_t v, std::initializer_list<int32_t> set) {
    for (int32_t x : set)
        if (x == v) return true;
    return false;
}

// A null camera answers false, so a caller may dereference the camera behind this test in the same
// condition.
bool IsFreeCamera(const CCameraBase* c) { return c != nullptr && c->GetKind() == 5 && c->m_flagWord == 0; }

}  // namespace

void CActionVisibleManager::Update() {}
void CActionVisibleManager::Draw() {}

// The third argument is a pass mask with one bit per pass, here pass 1.
void CActionVisibleManager::CreateDrawNode() { new CDrawBase(this, nullptr, 1u << 1, 1); }

// The steps build on each other, so their order matters. With no heat action and no mission bits,
// 23 (0x17) becomes 5 on stage 12, 7 on stage 58 and 15 on stage 93, which gains 0x8 first. With
// no stage it stays 23.
uint32_t CActionVisibleManager::ComputeViewFlags(int32_t playingArchive, bool missionBits, int32_t missionKind,
                                                 int32_t stageId) {
    uint32_t v = 23;
    if (playingArchive >= 0) {
        v = 4;
        for (int32_t archive : kBareArchives)
            if (archive == playingArchive) v = 0;
    }
    // Clearing 0x2 here also switches off the last stage rule below, so 0x10 survives: 23 becomes
    // 20 for an ordinary mission kind and 16 for 230 or 231, and a stage can then only add 0x8.
    if (missionBits) v &= (missionKind == 230 || missionKind == 231) ? ~7u : ~3u;
    if (stageId >= 0) {
        if (IsOneOf(stageId, {53, 93, 68})) v |= 0x8;
        if (v & 0x2) v &= IsOneOf(stageId, {0, 58, 93, 11, 69}) ? ~0x10u : ~0x12u;
    }
    return v;
}

// An unready player blocks the scene whatever the crowd does. Otherwise 8 ready and 3 unready
// humans give 1, or 0 when strict, while 7 ready and 1 unready give 0 either way. An empty list
// counts as ready.
uint8_t CActionVisibleManager::ComputeHumansReady(bool playerExists, bool playerReady, bool strict, uint32_t ready,
                                                  uint32_t unready) {
    if (playerExists && !playerReady) return 0;
    if (strict) return unready == 0 ? 1 : 0;
    if (unready == 0) return 1;
    return ready >= kReadyCrowd ? 1 : 0;
}

void CActionVisibleManager::PostUpdate() {
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kVisibleCameraManagerId));
    CCameraBase* c = cameras != nullptr ? cameras->GetCurrentCamera(0) : nullptr;
    CCameraBase* e = cameras != nullptr ? cameras->GetSecondCamera() : nullptr;

    auto* hact = dynamic_cast<CActionHActManager*>(GetActionById(kHActManagerId));
    // -1 stands for no heat action, because ComputeViewFlags takes 0 and up as a playing archive.
    const int32_t archive = hact != nullptr && hact->IsPlaying() ? hact->GetPlayingArchiveNo() : -1;
    const bool missionBits = IsMissionFlagBit29() == 1 || IsMissionFlagBit27() == 1;
    const CMission* mission = GetCurrentMission();
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageId));
    const uint32_t v = ComputeViewFlags(archive, missionBits, mission != nullptr ? mission->m_kind : 0,
                                        stage != nullptr ? stage->GetStageId() : -1);

    Fighter* f = GetPlayerFighter();
    float p[4];
    GetPlayerPosition(p);

    CHumanDraw::BeginLoadSelection();
    ResetFrameJobCounters();
    BeginParallelHumanSection();

    for (Human* h = LiveHumanList.first; h != nullptr; h = h->m_nextLive) {
        float q[4];
        h->GetRootPosition(q);
        const float dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
        // The squared distance is enough to rank the models and saves a square root per human.
        CHumanDraw::OfferForLoad(h->GetDraw(), dx * dx + dy * dy + dz * dz);
    }

    bool forced = false;
    uint8_t savedOverride = 0;
    if (f != nullptr) {
        // The two cases exclude each other. A free current camera forces the override when its
        // second view test fails; a free second camera does so only when the current camera passes
        // both tests.
        const bool byCurrent = IsFreeCamera(c) && !c->IsSecondViewTestPassed();
        const bool bySecond = !byCurrent && IsFreeCamera(e) && c != nullptr && c->IsViewTestPassed() &&
                              c->IsSecondViewTestPassed();
        if (byCurrent || bySecond) {
            savedOverride = f->m_drawOverride;
            f->m_drawOverride = 1;
            forced = true;
        }
    }
    // The draw registry lists afresh who is drawn near enough for the screen average.
    if (HumanDrawRegistry* registry = HumanDrawRegistry::Get()) registry->BeginFrame();
    // The people's own preparation work runs on the job workers; what they share is done here in list order.
    // Each person done here goes to the workers at once, so that their part overlaps the rest of the walk.
    CHumanDraw::BeginPrepareBatch();
    for (Human* h = LiveHumanList.first; h != nullptr; h = h->m_nextLive) {
        h->PrepareDraw(c, v);
        h->UpdateHeldObjects();
        CHumanDraw::ReleasePrepared();
    }
    CHumanDraw::FinishPrepareBatch();
    // The old value returns only after the batch has finished, because work already released to
    // the job workers may still be running until then. forced is set only with a player, so f is
    // not null here.
    if (forced) f->m_drawOverride = savedOverride;

    if (auto* motion = dynamic_cast<MotionManager*>(GetActionById(kMotionManagerActionId))) motion->EvaluateAndFinish();
    if (g_pActionManager != nullptr && g_pActionManager->m_gameMode != 19)
        if (auto* cloth = dynamic_cast<CActionCloth*>(GetActionById(kVisibleClothId))) cloth->StartClothFrame();
    ResetHumanRenderPassFlags();

    uint32_t ready = 0, unready = 0;
    for (Human* h = LiveHumanList.first; h != nullptr; h = h->m_nextLive) {
        h->SubmitDraw();
        if (h->GetDraw()->m_state == CHumanDraw::kReady)
            ++ready;
        else
            ++unready;
    }

    EndParallelHumanSection();
    // The counts above were taken before this call, so a model loaded here can add to them next
    // frame at the earliest.
    CHumanDraw::LoadSelected();

    const bool playerReady = f != nullptr && f->GetDraw() != nullptr && f->GetDraw()->m_state == CHumanDraw::kReady;
    // The flag is written on every pass, to 0 as well as to 1, so a value set elsewhere lasts only
    // until the next PostUpdate.
    g_HumansReady = ComputeHumansReady(f != nullptr, playerReady, HumanStrictReadiness != 0, ready, unready);
}
