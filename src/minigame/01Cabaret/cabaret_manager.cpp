/*
 * Runs a club visit as a state machine that RunPhase steps from PostUpdate once IsReady has set
 * kCabaretReady. A scene starts either under a black screen (phase 0, then 2 to settle) or by a
 * cut (phase 1), after which it plays its talk (4, 5) or the gaze test (6, 7). DecideNextScene
 * then chooses the next scene or the way out (8, 9). The start functions return false until all
 * their steps have succeeded and are called again on the next frame, so nextScene is cleared only
 * at their end. The heart gauge and the gaze test are separate actions, looked up by id whenever
 * they are needed.
 */
#include "src/minigame/01Cabaret/cabaret_manager.h"

#include <cmath>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/cse/layout.h"
#include "src/entity/entity.h"
#include "src/entity/entity_management_method.h"
#include "src/entity/entity_registry.h"
#include "src/file/file_archive_kinds.h"
#include "src/file/file_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/01Cabaret/cabaret_heart.h"
#include "src/minigame/01Cabaret/club_presentation.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/motion/motion_manager.h"
#include "src/msg/ccc.h"
#include "src/ptc/ptc_manager.h"
#include "src/msg/scenario_state.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"
#include "src/sixaxis_listener.h"

namespace {

constexpr int32_t kSceneFadeFrames = 40;
constexpr int32_t kClubMotionArchive = 9;
constexpr int32_t kClubWandererManagerId = 40;
constexpr int32_t kClubEntityManagerId = 31;
constexpr int32_t kClubParticleArchive = 10;
constexpr const char* kManagerReceiptLayout = "pjs_kyaba_receipt";
constexpr int32_t kManagerCameraHeap = 2;
// The pad listener: input slot 0, row 7 of its listener order.
constexpr uint32_t kClubPadSlot = 0;
constexpr uint32_t kClubPadRow = 7;
// Bits 4 and 5 give 0x30, bit 10 gives 0x400, bit 12 gives 0x1000 and bit 22 gives 0x400000. Draw
// tests for these same passes, so the mask and Draw have to change together.
constexpr uint32_t kManagerPassMask = 0x401430;  // scene passes 4, 5, 10, 12 and 22
constexpr int32_t kLeaveFadeDelay = 60;
constexpr uint16_t kEntryTalk = 111;
constexpr int32_t kTalkVariantHostess = 16;
constexpr int32_t kTalkVariantCast = 17;
// Named flags cleared when a visit ends.
constexpr int32_t kClearedOnLeave[] = {kClubFlagDiscount, kClubFlagStoryPending, 108, 109, 110, 111, 112};
// The visit counters of clubs 0, 1, 2.
constexpr int32_t kClubVisitCounter[kCabaretClubs] = {23, 22, 24};

// The hostess's stance for the four see-out talks 99-102 (0xFF none) and the offsets (along the player
// anchor's local X and Z) each stance puts her at.
constexpr uint8_t kLeaveStance[kCabaretHostesses][4] = {
    {0, 4, 2, 0xFF}, {3, 0, 1, 0xFF}, {3, 0, 2, 0xFF}, {0, 4, 2, 0xFF}, {3, 4, 2, 0xFF},
    {0, 4, 1, 0xFF}, {3, 0, 1, 0xFF}, {3, 4, 2, 0xFF}, {0, 1, 4, 0xFF}, {0, 4, 2, 0xFF}};
constexpr float kStanceOffset[5][2] = {{0.0f, 1.2f}, {0.0f, 1.5f}, {-0.07f, 1.6f}, {-0.12f, 1.45f}, {0.0f, 1.35f}};
// Shift along each actor's own local Z in the gaze scene, indexed by club; a negative value moves
// the actor backwards.
constexpr float kGazeShift[kCabaretClubs] = {-0.16f, -0.02f, -0.03f};

// The screen fade's alpha runs 0 (clear) to 1 (covered); a fade is running until it reaches its target.
bool FadeRunning() { return g_ScreenFade.mode != 0 && g_ScreenFade.alpha != g_ScreenFade.target; }
// Alpha alone is not enough: just after a fade from black to clear is requested, alpha is still 1
// but the target is 0, so the fade counts as running and the screen no longer as black. This keeps
// callers from requesting the same fade again.
bool FadeAtBlack() { return g_ScreenFade.alpha >= 1.0f && !FadeRunning(); }
bool FadeAtClear() { return g_ScreenFade.alpha <= 0.0f && !FadeRunning(); }
void FadeTo(float alpha, int32_t frames) { ScreenFadeStart(frames, alpha, kScreenFadeDefaultPriority); }

// The range also bounds the column index into kLeaveStance, which is the talk number minus 99.
bool IsSeeOutTalk(uint16_t talk) { return talk >= 99 && talk <= 102; }

CCCC* Talk() { return GetCCCC(); }
bool TalkOpen() {
    CCCC* talk = Talk();
    return talk != nullptr && talk->IsTalkBusy();
}

// Id 0 stands for no entity, and a missing entity manager gives null as well, so callers test only
// the result.
Entity* FindEntity(int32_t id) {
    return id != 0 && g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(id)) : nullptr;
}

// Headings count 0x8000 units to a half turn, so 0x4000 is a quarter turn.
constexpr float kAngleToRadians = 3.14159265358979f / 32768.0f;

// A point at (x, z) in the local frame of an anchor with the given heading.
EntityVec4 Local(const EntityVec4& origin, int32_t heading, float x, float z) {
    // With heading 0x4000, x 0 and z 1.2, the angle is a quarter turn, so the point moves by 1.2
    // along world X and not along world Z. The height of the origin is kept.
    const float a = float(heading) * kAngleToRadians;
    EntityVec4 p = origin;
    p.x += x * std::cos(a) + z * std::sin(a);
    p.z += -x * std::sin(a) + z * std::cos(a);
    return p;
}

}  // namespace

bool CabaretStageParticlesReady() {
    CActionPtcMan* particles = GetPtcManager();
    if (particles == nullptr) return true;
    const CFileArchivePtc* archive = particles->m_archives[CActionPtcMan::kStageArchiveSlot];
    // An archive that is neither loaded nor requested would never arrive, so it counts as ready;
    // otherwise IsReady would wait for it without end.
    if (archive != nullptr && !archive->IsLoaded() && archive->requestIndex == kFileRequestNone) return true;
    return particles->ReleaseStageArchive() != 0;
}

// Null when no action has this id or when the action is of another class, so callers must check
// the result.
CActCabaretManager* GetCabaretManager() {
    return dynamic_cast<CActCabaretManager*>(GetActionById(kCabaretManagerActionId));
}

CActCabaretManager::CActCabaretManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    CabaretBuildMotionTable(*this);
    if (Motion::ResourceManager* motions = MotionManager::Get()) motions->RequestArchive(kClubMotionArchive, false, false);
    if (CActionPtcMan* particles = GetPtcManager()) particles->LoadStageArchive(kClubParticleArchive);
    // The receipt's layout loads with the visit, so that it is built by the time the waiter brings the bill.
    presentation.receipt = new CCSEObjAll(kManagerReceiptLayout, 0);
    COwnedSIXAXISListener::Attach(&listener, kClubPadSlot, kClubPadRow);
    LoadPlayerVoiceSheet();
    CabaretRequestPropResources();
    StartAmbience();
    // The bill is a global and outlives the manager, so its totals must start from zero here or
    // the previous visit's charges would carry over. The running money starts from what
    // CabaretMoney returns now.
    g_CabaretVisitBill.talkCounter = 0;
    g_CabaretVisitBill.nominationFee = 0;
    g_CabaretVisitBill.foodAndDrink = 0;
    g_CabaretVisitBill.food = 0;
    g_CabaretVisitBill.runningMoney = CabaretMoney();
    // A hostess who came along with the player is already chosen: the visit opens with the sit
    // greeting, and the gauge is made here instead of waiting for PostUpdate to find the screen
    // clear.
    if (FindAccompanyingHostess() >= 0) {
        const int32_t h = FindAccompanyingHostess();
        nextScene = kSceneSitGreeting;
        SetHostessStory(h, kStoryCurrent, 1);
        SelectCurrentHostess();
        CreateAction(kCabaretHeartActionId, nullptr);
    }
    StartClubScreenEffect();
    // The pushed heap category applies only while the camera is registered. Push and pop must stay
    // paired, or later allocations would fall into the camera's category.
    vqd::heap_push_category(kManagerCameraHeap, 0);
    CabaretRegisterCamera(*this);
    vqd::heap_pop_category();
    DressRaisedHostesses();
    // The club's flag of a pending story event: the first hostess of this club and of the protagonist's type.
    for (int32_t h = 0; h < kCabaretHostesses; ++h) {
        // One match is enough, because the flag belongs to the club and not to a hostess. Phase 8
        // clears it again with the other flags in kClearedOnLeave.
        const CabaretHostessParam& p = param.hostesses[h];
        if (p.club == param.club && p.type == GetCurrentProtagonist() && HostessStoryHolds(h, kStoryEventPending)) {
            CScenarioState::SetNamedFlag(kClubFlagStoryPending, 1);
            break;
        }
    }
}

CActCabaretManager::~CActCabaretManager() {
    CabaretFreeMotionTable(*this);
    // The motion archive is released only when none of the actors of roles 0 to 2 exists any more,
    // since a living one may still be using its motions.
    bool actorsLeft = false;
    for (int32_t role = 0; role < 3; ++role) actorsLeft = actorsLeft || FindEntity(param.GetActorEntityId(role)) != nullptr;
    if (!actorsLeft)
        if (Motion::ResourceManager* motions = MotionManager::Get()) motions->ReleaseArchive(kClubMotionArchive);
    if (CActionPtcMan* particles = GetPtcManager()) {
        particles->ReleaseStageArchive();
        particles->KillAll();
        particles->UnloadStageParticles();
    }
    CabaretReleaseVoices(*this);
    // The gauge and the gaze test are actions of their own and can outlast the manager, so they
    // are destroyed here. Either may already be gone, hence the null tests.
    if (CActionBase* heart = GetActionById(kCabaretHeartActionId)) heart->DestroyNow();
    if (CActionBase* gaze = GetActionById(kCabaretHeatEyesActionId)) gaze->DestroyNow();
    COwnedSIXAXISListener::Release(&listener);
    CabaretRemoveHandProps(*this);
    CabaretReleasePropResources();
    CabaretDestroyGlassEffects(*this);
    CabaretStopAmbience(*this, 30);
    CabaretStopScreenEffect(*this);
    if (CActLightManager* lights = GetLightManager()) lights->DisableCharaOverrideLight();
    for (uint32_t& link : presentation.propLinks) link = 0;
    CabaretRemoveCamera(*this);
    // The manager owns the receipt layout it allocated in the constructor.
    delete presentation.receipt;
}

// Looked up afresh on each call instead of being stored, because the gauge is killed and made
// again during a visit. Null is a normal result.
CActCabaretHeart* CActCabaretManager::Heart() const {
    return dynamic_cast<CActCabaretHeart*>(GetActionById(kCabaretHeartActionId));
}

bool CActCabaretManager::IsFreeVisit() const { return CScenarioState::TestNamedFlag(kClubFlagFreeVisit, 1) != 0; }

// Polled until it returns true. Each of the two stages sets its own flag when done, so a finished
// stage is not run again. The first stage also starts the opening scene through StartSceneFaded,
// which needs the loaded parameters; the second waits for that scene to settle.
bool CActCabaretManager::IsReady() {
    if ((flags & kCabaretReadyStep1) == 0) {
        if (const Motion::ResourceManager* motions = MotionManager::Get(); motions != nullptr && !motions->IsIdle())
            return false;
        if (!CabaretStageParticlesReady()) return false;
        if (!param.IsLoaded() || !StartSceneFaded()) return false;
        // A club without an ambience stream has nothing to wait for.
        if (ambience >= 0 && !CabaretIsAmbiencePlaying(*this)) return false;
        flags |= kCabaretReadyStep1;
    }
    if ((flags & kCabaretReady) == 0) {
        if (!IsSceneSettled()) return false;
        flags |= kCabaretReady;
    }
    return true;
}

uint32_t CActCabaretManager::Query(uint32_t*) { return 1; }

void CActCabaretManager::CreateDrawNode() { new CDrawBase(this, new CVisibleBase(this, 1), kManagerPassMask, 1); }

void CActCabaretManager::Draw() {
    if ((flags & kCabaretReady) == 0) return;
    const int32_t pass = SceneCameras.currentPass;
    if (pass == 4 || pass == 5 || pass == 10 || pass == 12) DrawTableProps(pass);
    if (pass == 22) DrawReceipt();
}

// RunPhase comes last, so the steps before it work with the phase and scene left by the previous
// frame, and a scene started now is first seen by them on the next one.
void CActCabaretManager::PostUpdate() {
    if ((flags & kCabaretReady) == 0 || halt != 0) return;
    UpdateActorLooks();
    UpdateCamera();
    if (auto* gaze = dynamic_cast<CActCabaretHeatEyes*>(GetActionById(kCabaretHeatEyesActionId)))
        gaze->UpdateHostessLook();
    // Counterpart of StoreTalkEmotions below, which runs while a talk is open: the emotions are
    // put back when a faded scene change or the way out begins.
    if (phase == 0 || phase == 8) RestoreTalkEmotions();
    // The actors hold still while a scene settles, during the gaze test and on the way out.
    if (phase != 2 && phase != 6 && phase != 8) {
        ChainActorMotions();
        TrackMotionEvents();
        ReapplyMotionLooks();
        if (TalkOpen()) StoreTalkEmotions();
        PlaceHandProps();
        FollowHandProps();
        MoveHostessToPlayer();
    }
    // A missing gauge is made only once the screen is clear, so it does not fade in unseen behind
    // a black screen. The payment talk kills the gauge and is also one of the scenes that make
    // none; otherwise it would come straight back. The leave scene makes none either but keeps one
    // that exists.
    if (FadeAtClear()) {
        if (currentScene != kSceneSelectHostess && currentScene != kScenePaymentTalk &&
            currentScene != kSceneLeaveShop && Heart() == nullptr)
            CreateAction(kCabaretHeartActionId, nullptr);
        if (currentScene == kScenePaymentTalk)
            if (CActCabaretHeart* heart = Heart()) heart->Kill();
    }
    RunPhase();
}

void CActCabaretManager::RunPhase() {
    // DecideNextScene is evaluated as the argument, so nextScene already holds its choice when it
    // is read here. A result of true means a cut and goes to phase 1 whatever the scene; false
    // goes to phase 8 for kSceneNull and to phase 0 for other scenes.
    auto afterDecision = [this](bool cut) { phase = cut ? 1 : nextScene == kSceneNull ? 8 : 0; };
    switch (phase) {
    case 0:
        if (StartSceneFaded()) phase = 2;
        break;
    case 1:
        // A cut goes directly to phase 4: it neither waits for the actors to settle nor resets the
        // cloth, and it does not lead to the gaze test, which only phase 2 opens.
        if (StartSceneCut()) phase = 4;
        break;
    case 2:
        if (!IsSceneSettled()) break;
        CabaretResetHostessCloth(*this);
        phase = currentScene == kSceneGaze ? 6 : 4;
        break;
    case 4:
        // A scene without a talk has nothing to wait for: it goes straight on to the next.
        if (talkNumber == kCabaretNoTalk) {
            afterDecision(DecideNextScene());
            break;
        }
        // The phase stays here while the screen fades in, new heart containers appear or the talk
        // system refuses, and asks again on the next frame.
        if (StartSceneTalk()) phase = 5;
        break;
    case 5:
        if (currentScene == kSceneLeaveShop && IsSeeOutTalk(talkNumber)) {
            // The timer stops at 60. On the sixtieth frame of the talk the black screen starts to
            // clear; from then on FadeAtBlack is false, so the fade is not started twice.
            if (leaveTimer < kLeaveFadeDelay) ++leaveTimer;
            if (leaveTimer == kLeaveFadeDelay && FadeAtBlack()) FadeTo(0.0f, kSceneFadeFrames);
        }
        if (TalkOpen()) break;
        leaveTimer = 0;
        afterDecision(DecideNextScene());
        break;
    case 6: {
        auto* gaze = dynamic_cast<CActCabaretHeatEyes*>(GetActionById(kCabaretHeatEyesActionId));
        // Created on the first frame in this phase and found by its id on the following ones,
        // while it gets ready.
        if (gaze == nullptr) gaze = dynamic_cast<CActCabaretHeatEyes*>(CreateAction(kCabaretHeatEyesActionId, this));
        if (gaze != nullptr && gaze->IsReady()) phase = 7;
        break;
    }
    case 7: {
        auto* gaze = dynamic_cast<CActCabaretHeatEyes*>(GetActionById(kCabaretHeatEyesActionId));
        // A gaze test that no longer exists counts as finished, so the visit goes on instead of
        // waiting for it.
        if (gaze != nullptr && !gaze->IsFinished()) break;
        if (gaze != nullptr) gaze->Kill();
        // A cut starts the decided scene at once, as after any other scene (phase 2 only waits for a scene
        // already started, and would start none).
        afterDecision(DecideNextScene());
        break;
    }
    case 8:
        // Nothing is recorded until the screen is fully black. A fade already under way is left to
        // finish first, then the fade to black is requested.
        if (!FadeAtBlack()) {
            if (!FadeRunning()) FadeTo(1.0f, kSceneFadeFrames);
            break;
        }
        // A visit that ends without a hostess leaves keys, records, story and the club's visit
        // counter alone. The flags below are cleared in both cases.
        if (param.currentHostess != kCabaretNoHostess) {
            AwardHostessKeys();
            RecordVisitOnLeave();
            UpdateStoryOnLeave();
            // HasClub guards the table index. A visit to club 1, for example, adds one to counter
            // 22.
            if (param.HasClub()) CScenarioState::AddNamedCounter(kClubVisitCounter[param.club], 1);
        }
        for (int32_t slot : kClearedOnLeave) CScenarioState::SetNamedFlag(slot, 0);
        if (CMission* mission = GetCurrentMission()) mission->Finish(true);
        // Phase 9 has no case, so the machine stops here and neither the counter nor the mission's
        // end is repeated.
        phase = 9;
        break;
    default: break;
    }
}

// Called once per frame until it returns true. The first calls only bring the screen to black;
// after that each attempt runs from the top, and nextScene keeps its value until the end so that a
// failed attempt can be repeated.
bool CActCabaretManager::StartSceneFaded() {
    if (!FadeAtBlack()) {
        if (!FadeRunning()) FadeTo(1.0f, kSceneFadeFrames);
        return false;
    }
    currentScene = nextScene;
    ApplyPendingHostessChange();
    if (!SceneActorsExist() || !SetUpSceneActors()) {
        // Ask the wanderer manager and the entity manager to bring back the actors they dropped; the next
        // frame tries again.
        for (int32_t owner : {kClubWandererManagerId, kClubEntityManagerId})
            if (auto* m = dynamic_cast<EntityManagementMethod*>(GetActionById(owner))) m->OnRecordedDelete(1);
        return false;
    }
    ChooseSceneTalkOnce();
    if (!PlaceSceneActors()) return false;
    if (!SetSceneCamera()) return false;
    // Looks, emotions and settling start afresh, so nothing the actors did in the previous scene
    // carries over. A cut leaves these values as they are.
    for (CabaretActorRecord& a : actors) {
        a.eyeYaw = a.eyePitch = a.headYaw = a.headPitch = 0;
        a.talkStartEmotion = a.currentEmotion = 5;
        a.flags = 0;
        a.settleCounter = 0;
    }
    flags &= ~kCabaretMotionsB;
    StartSceneMotions();
    LoadHostessVoiceSheet();
    PlaceTableProps();
    ApplyTalkEmotions();
    SelectSceneLights();
    // Behind the black screen the gauge jumps to its target, so the rest of a quarter-by-quarter
    // change is not played out in the new scene.
    if (CActCabaretHeart* heart = Heart()) heart->gauge.display = heart->gauge.target;
    flags &= ~(kCabaretTalkCamera | kCabaretOrderRolled);
    // The flag is set only when the talk was found, so a speaker without it leaves the request
    // open for the next faded scene.
    if ((flags & kCabaretEntryTalkAsked) == 0 && currentScene != kSceneSelectHostess) {
        CCCC* talk = Talk();
        const int32_t speaker = param.GetActorEntityId(1), player = param.GetActorEntityId(0);
        // The talk system takes the talk number, then the talk list of the variant.
        if (talk != nullptr && talk->HasTalk(speaker, kEntryTalk, kTalkVariantHostess, player)) {
            talk->RequestTalk(speaker, kEntryTalk, kTalkVariantHostess, player, 1);
            flags |= kCabaretEntryTalkAsked;
        }
    }
    // Marks the request as used up; it must come after the last step that can fail.
    nextScene = kCabaretSceneNone;
    return true;
}

void CActCabaretManager::ChooseSceneTalkOnce() {
    // A start that fails after the choice is tried again next frame: the talk's charges, counters and seen
    // bits must not be taken twice. The choice comes before the placement, which the see-out talks steer.
    if ((flags & kCabaretTalkChosen) == 0) ChooseSceneTalk();
}

bool CActCabaretManager::SceneActorsExist() const {
    const CabaretSceneSetting* s = param.Scene(currentScene);
    // An unknown scene counts as having no usable actors, which makes both start functions fail
    // before they touch anybody.
    if (s == nullptr) return false;
    for (int32_t i = 0; i < s->actorCount && i < kCabaretSceneActors; ++i)
        if (FindEntity(param.GetActorEntityId(s->actors[i].role)) == nullptr) return false;
    return true;
}

// The short way into a scene: no fade, and the camera, lights, looks and gauge level stay as the
// previous scene left them. On failure nextScene is kept and phase 1 tries again.
bool CActCabaretManager::StartSceneCut() {
    currentScene = nextScene;
    ApplyPendingHostessChange();
    if (!SceneActorsExist() || !SetUpSceneActors()) return false;
    ChooseSceneTalkOnce();
    if (!PlaceSceneActors()) return false;
    flags &= ~kCabaretMotionsB;
    LoadHostessVoiceSheet();
    PlaceTableProps();
    ApplyTalkEmotions();
    nextScene = kCabaretSceneNone;
    return true;
}

bool CActCabaretManager::PlaceSceneActors() {
    const CabaretSceneSetting* s = param.Scene(currentScene);
    if (s == nullptr) return false;
    // Clamping to 0 up to kCabaretSceneActors keeps the loops inside the actor array; a negative
    // count places nobody.
    const int32_t count = s->actorCount < 0 ? 0 : s->actorCount > kCabaretSceneActors ? kCabaretSceneActors : s->actorCount;
    Entity* playerAnchor = nullptr;
    for (int32_t i = 0; i < count && playerAnchor == nullptr; ++i)
        if (s->actors[i].role == 0) playerAnchor = FindEntity(param.GetPositionAnchorEntityId(s->actors[i].position));
    const bool seeOut = currentScene == kSceneLeaveShop && IsSeeOutTalk(talkNumber);
    // The toast and the see-out talks place the hostess relative to the player's anchor, so they
    // cannot go on without it. Other scenes use each actor's own anchor.
    if (playerAnchor == nullptr && (currentScene == kSceneToastA || seeOut)) return false;
    for (int32_t i = 0; i < count; ++i) {
        const CabaretSceneActor& e = s->actors[i];
        if (e.role < 0 || e.role >= kCabaretRoles || e.position < 0 || e.position >= kCabaretPositions) return false;
        Entity* actor = FindEntity(param.GetActorEntityId(e.role));
        Entity* anchor = FindEntity(param.GetPositionAnchorEntityId(e.position));
        if (actor == nullptr || anchor == nullptr) return false;
        EntityVec4 at, want;
        actor->GetPosition(&at);
        anchor->GetPosition(&want);
        const float dx = at.x - want.x, dz = at.z - want.z;
        // The limit is a squared distance, so actors within 0.1 units on the ground plane and at
        // the same angle are not moved. An offset of 0.05 on both axes gives 0.005 and stays; 0.2
        // on one axis gives 0.04 and is corrected. Height is not compared.
        if (dx * dx + dz * dz > 0.01f || actor->GetAngle() != anchor->GetAngle()) {
            actor->SetPosition(want);
            actor->SetAngle(anchor->GetAngle());
        }
        if (e.role != 1 || playerAnchor == nullptr) continue;
        EntityVec4 base;
        playerAnchor->GetPosition(&base);
        const int32_t heading = playerAnchor->GetAngle();
        if (currentScene == kSceneToastA) {
            // Puts her 0.7 units along the negative local X of the player's anchor, while she
            // keeps the angle of her own anchor.
            actor->SetPosition(Local(base, heading, -0.7f, 0.0f));
        } else if (seeOut && param.currentHostess >= 0 && param.currentHostess < kCabaretHostesses) {
            // Hostess 1 in talk 100 reads column 1 of her row, stance 0, and so stands 1.2 units
            // in front of the player's anchor. The value 0xFF fails the test below and leaves her
            // on her own anchor.
            const uint8_t stance = kLeaveStance[param.currentHostess][talkNumber - 99];
            if (stance < 5) {
                float x = kStanceOffset[stance][0], z = kStanceOffset[stance][1];
                // Only hostess 5 in stance 4 is adjusted: her offset becomes -0.11 and 1.40
                // instead of 0 and 1.35.
                if (param.currentHostess == 5 && stance == 4) {
                    x -= 0.11f;
                    z += 0.05f;
                }
                actor->SetPosition(Local(base, heading, x, z));
                // Half a turn from the player's heading, so she faces back towards the player she
                // stands in front of.
                actor->SetAngle(heading + 0x8000);
            }
        }
    }
    // Runs after the placement because it moves each actor from where they now stand, along their
    // own heading. HasClub guards the index into kGazeShift.
    if (currentScene == kSceneGaze && param.HasClub()) {
        for (int32_t i = 0; i < count; ++i) {
            Entity* actor = FindEntity(param.GetActorEntityId(s->actors[i].role));
            if (actor == nullptr) continue;
            EntityVec4 p;
            actor->GetPosition(&p);
            actor->SetPosition(Local(p, actor->GetAngle(), 0.0f, kGazeShift[param.club]));
        }
    }
    return true;
}

// Not a pure query: when it succeeds with no fade running it also kills all particles, so calling
// it in the middle of a scene would remove effects that are still wanted.
bool CActCabaretManager::IsSceneSettled() {
    if (!AreActorsSettled() || !CabaretAreCueSheetsLoaded(*this)) return false;
    // The new scene starts without what the previous one left playing.
    if (!FadeRunning())
        if (CActionPtcMan* particles = GetPtcManager()) particles->KillAll();
    return true;
}

bool CActCabaretManager::StartSceneTalk() {
    const bool seeOut = currentScene == kSceneLeaveShop && IsSeeOutTalk(talkNumber);
    if (!seeOut) {
        // Under a black screen the first call starts the fade in, the next ones wait for it, and
        // the talk is requested once it has ended. After a cut the screen is already clear and
        // both tests pass at once.
        if (FadeAtBlack()) {
            FadeTo(0.0f, kSceneFadeFrames);
            return false;
        }
        if (FadeRunning()) return false;
    }
    if (!IsFreeVisit()) {
        if (IsAffectionCapDue()) RaiseAffectionCap();
        // New heart containers are shown before the talk opens. Without a gauge there is nothing
        // to wait for.
        if (CActCabaretHeart* heart = Heart(); heart != nullptr && heart->gauge.addedHearts != 0) return false;
    }
    const int32_t h = param.currentHostess;
    // Speaker id 0 is ruled out first, so that it cannot match a cast entry that is also 0. A
    // speaker found in one of these cast entries uses talk list 17, anyone else list 16.
    const bool castSpeaker = speakerId != 0 && (speakerId == param.CastA(2, h) || speakerId == param.CastB(0, h) ||
                                                speakerId == param.CastB(1, h) ||
                                                speakerId == param.CastB(0, param.helpHostess));
    const int32_t variant = castSpeaker ? kTalkVariantCast : kTalkVariantHostess;
    CCCC* talk = Talk();
    if (talk == nullptr || !talk->HasTalk(speakerId, talkNumber, variant, listenerId)) return false;
    // The camera and emotion changes below happen only after the request is accepted, so refused
    // attempts leave them alone.
    if (talk->RequestTalk(speakerId, talkNumber, variant, listenerId, 1) == 0) return false;
    CabaretHandViewToTalkCamera(*this);
    ApplyTalkEmotions();
    // The hostess sees the player out under the black screen that the leave timer lifts while she talks:
    // the talk neither waits for that fade nor fades the screen itself.
    if (seeOut) talk->fadeBlock = 1;
    return true;
}

int32_t CActCabaretManager::GetSpeakerRole() const {
    const int32_t h = param.currentHostess;
    // An id can belong to more than one role, and the loop below returns the lowest match. These
    // two cases are therefore settled first: a speaker who is in both cast entries counts as role
    // 1, the helping hostess's entry as role 3.
    if (speakerId != 0 && speakerId == param.CastA(2, h) && speakerId == param.CastB(0, h)) return 1;
    if (speakerId != 0 && speakerId == param.CastB(0, param.helpHostess)) return 3;
    for (int32_t role = 0; role < kCabaretRoles; ++role)
        if (param.GetActorEntityId(role) == speakerId) return role;
    // A speaker who matches no role is treated as role 1.
    return 1;
}
