/*
 * Runs a repeating throw loop on the player's lane: load once, then aim, roll, pin action, result
 * and back to aim. CBowlingCapturingManager owns the resources, collision world, throw control and
 * sequence machine, and its Update drives them in a fixed order. The sequence machine chooses
 * which enter and update handlers run. Its aim state steps the throw control until that releases
 * the ball, and the later states wait on the ball's position, a timer or the deck. What must
 * outlive a state, such as throwIndex and knocked, is kept on the manager.
 */
#include "src/minigame/07Bowling/bowling_capturing.h"

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/minigame/07Bowling/bowling_manager.h"
#include "src/minigame/07Bowling/bowling_marks.h"
#include "src/render_target/render_target.h"
#include "src/scene/shadow_map.h"

namespace mng_bowling {

namespace {

// The states of the capturing sequence machine.
enum ECapturingState : int32_t {
    // Numbering starts at 1 because Step reads a requested value of 0 as no change waiting.
    kCaptureLoad = 1,
    kCaptureAim = 2,
    kCaptureRoll = 3,
    kCapturePinAction = 4,
    kCaptureResult = 5,
};

// The three frame counts are lengths at a frame step of 1; each goes through CaptureFrames before
// it reaches the timer.
constexpr int32_t kCapturePinFrames = 380;
constexpr int32_t kCaptureSettleFrames = 100;
constexpr int32_t kCaptureResultFrames = 260;
constexpr float kCaptureRollToPinsX = 16.5f;

// Frames scaled by the action manager's frame step (1 when the step is 0).
int32_t CaptureFrames(int32_t frames) {
    const int32_t step = int32_t(g_FrameRateRatioInverse + 0.5f);
    // Integer division drops the remainder: a ratio of 2.0 gives step 2 and turns 380 frames into
    // 190, while 3.0 turns 100 into 33. The test for 0 keeps a ratio below 0.5 from dividing by
    // zero.
    return frames / (step != 0 ? step : 1);
}

// Does nothing when the camera or the mark is absent, so callers pass Camera() unchecked.
void AimCaptureCamera(CBowlingCamera* camera, int32_t mark) {
    const CCameraMark* m = GetCameraMark(mark);
    if (camera != nullptr && m != nullptr) camera->AimFromMark(*m, 0.03125f, 0.5f);
}

}  // namespace

// ---- the manager

CBowlingCapturingManager::~CBowlingCapturingManager() { Teardown(); }

CBowlingCapturingManager* CBowlingCapturingManager::Get() {
    return static_cast<CBowlingCapturingManager*>(UnifySlot(kUnifyCapturingManager));
}

CBowlingCapturingManager* CBowlingCapturingManager::Enter() {
    if (Get() != nullptr) return Get();
    auto* manager = new CBowlingCapturingManager;
    // The slot is filled before Setup runs, so a Get made during setup already finds this manager.
    UnifySlot(kUnifyCapturingManager) = manager;
    manager->Setup();
    return manager;
}

void CBowlingCapturingManager::Release() {
    CBowlingCapturingManager* manager = Get();
    if (manager == nullptr) return;
    // The slot is emptied before the delete, so Get returns null while the destructor tears the
    // mode down.
    UnifySlot(kUnifyCapturingManager) = nullptr;
    delete manager;
}

void CBowlingCapturingManager::Setup() {
    // The flag turns a repeated call into a no-op. Teardown clears it, and Update does no work
    // while it is 0.
    if (setUp != 0) return;
    setUp = 1;
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    CRenderTarget::SetPingPong(1);
    CShadowMap::SetMode(0);
    sequences = new CBowlingCapturingSeqMng(this);
    resources = new CBowlingResourceMng;
    resources->Initialize();
    world = new CCollision_Object;
    // The world only borrows the stage, pins, rake, setter and balls. They live in the resources
    // or their player lane, so the resources have to be created first.
    world->stage = &resources->stage;
    CLane* lane = PlayerLane();
    if (lane != nullptr) {
        world->pins = &lane->pinSet;
        world->rake = &lane->rake;
        world->setter = &lane->setter;
        world->balls = &lane->ballSet;
    }
    throwControl = new CBACapturingThrowParamControl(this);
    ball = lane != nullptr ? lane->ballSet.GetBall(0) : nullptr;
    // The search has no break, so the last bowler with character 0 wins: matches in slots 1 and 3
    // give 3. With no match the slot stays -1 and a bowler is added.
    bowlerSlot = -1;
    for (uint32_t i = 0; i < resources->bowlers.Count(); ++i)
        if (CBowlingHuman* b = resources->bowlers.Get(int32_t(i)); b != nullptr && b->character == 0) bowlerSlot = int32_t(i);
    if (bowlerSlot < 0) bowlerSlot = resources->bowlers.AddBowler(0);
    bowler = resources->GetBowler(bowlerSlot);
    for (int32_t i = 0; i < CBowlingResourceMng::kLanes; ++i)
        if (CLane* l = resources->GetLane(i)) l->ShowDeck(1, 0);
    startWord = 0;
    resources->score.Reset();
    // This only queues the load state; its entry runs at the first sequence step inside Update.
    sequences->ChangeTo(kCaptureLoad);
}

void CBowlingCapturingManager::Teardown() {
    // A direct call and the destructor can both come here, and the flag lets only the first do the
    // work.
    if (setUp == 0) return;
    setUp = 0;
    recorder.reset();
    captureFiles.reset();
    delete sequences;
    sequences = nullptr;
    if (resources != nullptr) resources->Release();
    delete resources;
    resources = nullptr;
    delete world;
    world = nullptr;
    delete throwControl;
    throwControl = nullptr;
    // The bowler and ball were obtained from the resources deleted above, so the pointers are
    // cleared, not deleted.
    bowler = nullptr;
    ball = nullptr;
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    // The ping-pong request stays as the mode left it.
    CShadowMap::SetMode(1);
}

void CBowlingCapturingManager::Update() {
    if (setUp == 0) return;
    ReadBowlingInput(resources, input, decidePressed, cancelPressed);
    CLane* lane = PlayerLane();
    const bool deckIdle = lane != nullptr && !lane->setter.IsBusy() && !lane->rake.IsBusy();
    // Only the sequence and the aim prompts wait for the fade and pause checks; the resources,
    // collision world and lane below keep updating.
    if (StepBowlingFades(fadeInRunning, fadeOutRunning) && !BowlingSelectPauseHolds()) {
        sequences->Step();
        if (bowler != nullptr && bowler->routine->padControlled != 0) {
            const bool aiming = sequences->GetCurrent() == kCaptureAim;
            const int32_t s = throwControl->GetState();
            using C = CBACapturingThrowParamControl;
            // At most one of the first three flags is true. If the step above has just queued the
            // roll, GetCurrent returns kNone and all three are false.
            SubmitAimPrompts(aiming && s == C::kPosition, aiming && s == C::kDirection, aiming && s == C::kPower,
                             deckIdle);
        }
    }
    resources->UpdateAll();
    world->Step(kCollisionSubsteps);
    // Until release the ball is carried: its orientation and position are set after the collision
    // step, so that step's result does not replace them. The push and pop keep the hold matrix
    // from disturbing the stack's previous top. If the push fails, the ball is not moved here.
    if (bowler != nullptr && ball != nullptr && bowler->IsBeforeRelease()) {
        vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
        if (stack != nullptr && stack->push()) {
            stack->load_identity();
            bowler->ApplyHoldMatrix();
            ball->FollowHandOrientation();
            ball->FollowHandPosition();
            stack->pop();
        }
    }
    if (lane != nullptr) {
        lane->setter.Update();
        lane->rake.Update();
    }
    if (ball != nullptr) ball->aimGuide.AimGuideStep();
    resources->UpdateOtherLanes();
    // Read after the sequence step, so a state queued in this frame still shows as kNone and its
    // sounds begin a frame later.
    const int32_t state = sequences->GetCurrent();
    if (state == kCaptureRoll || state == kCapturePinAction) resources->stage.UpdateRollingSound();
    if (state == kCapturePinAction && lane != nullptr) lane->pinSet.PlayPinHitCue(ball);
    resources->AnimateLanes();
    if (ball != nullptr) ball->aimGuide.AimGuideStep();
    if (CBowlingCamera* camera = Camera(); camera != nullptr && resources->cameraId < 0) camera->Update();
}

void CBowlingCapturingManager::DrawPass(int32_t scenePass) {
    if (scenePass == 12 && ball != nullptr) ball->aimGuide.AimGuideDraw(Camera() != nullptr ? Camera()->ViewAxis() : Float4{});
}

void CBowlingCapturingManager::FadeIn(int32_t frames) { StartBowlingFade(fadeInRunning, frames, 0.0f); }
void CBowlingCapturingManager::FadeOut(int32_t frames) { StartBowlingFade(fadeOutRunning, frames, 1.0f); }
bool CBowlingCapturingManager::IsFadeInDone() { return BowlingFadeInDone(fadeInRunning); }
bool CBowlingCapturingManager::IsFadeOutDone() { return BowlingFadeOutDone(fadeOutRunning); }

void CBowlingCapturingManager::SetPins(uint32_t mask, int32_t how) {
    SetLanePins(PlayerLane(), Hud(), mask, how);
    if (bowler != nullptr) bowler->routine->AimFor(mask);
}

void CBowlingCapturingManager::PrepareNextThrow() {
    // Clears the count of one throw but leaves throwIndex alone, since UpdateResult moves that on.
    knocked = 0;
    if (bowler != nullptr) bowler->PlaySlot(0);
    if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) snd->StopAllSe();
}

void CBowlingCapturingManager::ShowBall(bool visible) { ShowBowlingBall(ball, bowler, visible); }

CLane* CBowlingCapturingManager::PlayerLane() {
    return resources != nullptr ? resources->GetLane(CBowlingResourceMng::kPlayerLane) : nullptr;
}

CBowlingScreen* CBowlingCapturingManager::Hud() { return resources != nullptr ? &resources->screen : nullptr; }

CBowlingScore* CBowlingCapturingManager::Score() { return resources != nullptr ? &resources->score : nullptr; }

int32_t CBowlingCapturingManager::MoveCursor(int32_t& v, int32_t min, int32_t max, bool wrap) {
    return StepBowlingCursor(input, v, min, max, wrap);
}

// ---- the sequence machine

CBowlingCapturingSeqMng::CBowlingCapturingSeqMng(CBowlingCapturingManager* manager)
    : CUnifyType<CBowlingCapturingManager>(manager) {
    // Entries 0 and 6 keep Nothing, so each table entry can be called and Step needs no null test.
    for (int32_t i = 0; i < kStates; ++i) enter[i] = update[i] = &Nothing;
    enter[kCaptureLoad] = &Call<&CBowlingCapturingSeqMng::EnterLoad>;
    update[kCaptureLoad] = &Call<&CBowlingCapturingSeqMng::UpdateLoad>;
    enter[kCaptureAim] = &Call<&CBowlingCapturingSeqMng::EnterAim>;
    update[kCaptureAim] = &Call<&CBowlingCapturingSeqMng::UpdateAim>;
    enter[kCaptureRoll] = &Call<&CBowlingCapturingSeqMng::EnterRoll>;
    update[kCaptureRoll] = &Call<&CBowlingCapturingSeqMng::UpdateRoll>;
    enter[kCapturePinAction] = &Call<&CBowlingCapturingSeqMng::EnterPinAction>;
    update[kCapturePinAction] = &Call<&CBowlingCapturingSeqMng::UpdatePinAction>;
    enter[kCaptureResult] = &Call<&CBowlingCapturingSeqMng::EnterResult>;
    update[kCaptureResult] = &Call<&CBowlingCapturingSeqMng::UpdateResult>;
}

// current becomes kNone at once, which equals kStates and so lies outside the tables. The handler
// that called this still runs to its end. The timer is not reset, so a state that counts has to
// set it in its entry.
void CBowlingCapturingSeqMng::ChangeTo(int32_t n) {
    seq.current = kNone;
    seq.requested = n;
    seq.enterPending = 1;
    seq.firstUpdate = 1;
}

void CBowlingCapturingSeqMng::Step() {
    if (seq.requested != 0) {
        seq.current = seq.requested;
        seq.requested = 0;
    }
    // The local copy keeps the index steady even if an entry handler queues another state. Values
    // outside 1 to 6, kNone among them, are dropped here.
    const int32_t current = seq.current;
    if (current <= 0 || current >= kStates) return;
    if (seq.enterPending != 0) {
        // Entry and first update share one call, so a timer set to 380 on entry is already 379
        // when that call ends.
        seq.enterPending = 0;
        enter[current](*this);
    }
    update[current](*this);
}

void CBowlingCapturingSeqMng::EnterLoad() { m_manager->ShowBall(false); }

// Polls a row of gates and returns at the first that is not met: screen loaded, bowler ready to
// draw, archives loaded, fade-out done. A missing bowler passes its gate, while a missing
// heat-action manager holds the load here.
void CBowlingCapturingSeqMng::UpdateLoad() {
    CBowlingCapturingManager* m = m_manager;
    CBowlingScreen* hud = m->Hud();
    if (!hud->IsLoaded()) {
        hud->Setup();
        return;
    }
    if (m->bowler != nullptr && !m->bowler->IsDrawReady()) return;
    if (m->heatActionsRequested == 0) {
        CBowlingHActManager* h = m->HeatActions();
        if (h == nullptr || h->LoadArchives() != 1) return;
        m->heatActionsRequested = 1;
    }
    if (!m->IsFadeOutDone()) return;
    m->FadeIn(60);
    m->SetPins(kFullRack, 0);
    m->PrepareNextThrow();
    if (CBowlingHuman* b = m->bowler) {
        b->PlaySlot(0);
        b->hold = 0;
        // With pad control on, Update submits the aim prompts and the spin state reads the stick
        // instead of the bowler's routine.
        b->routine->padControlled = 1;
    }
    ChangeTo(kCaptureAim);
}

// Undoes what the last throw left on the ball, lane and throw control. It does not rack pins:
// UpdateLoad or UpdateResult has called SetPins by then.
void CBowlingCapturingSeqMng::EnterAim() {
    CBowlingCapturingManager* m = m_manager;
    m->throwControl->Reset();
    m->resources->stage.ResetRolling();
    CLane* lane = m->PlayerLane();
    if (lane != nullptr) lane->pinSet.ResetCueFlag();
    if (m->ball != nullptr) m->ball->Deactivate();
    if (lane != nullptr) {
        lane->ballSet.ClearInPlay();
        lane->pinSet.ClearInPlay();
    }
    if (const CCameraMark* mark = GetCameraMark(0); mark != nullptr && m->Camera() != nullptr)
        m->Camera()->PlaceAtMark(*mark);
    if (m->bowler != nullptr) m->bowler->PlaceAtStance(0);
    m->ShowBall(false);
}

void CBowlingCapturingSeqMng::UpdateAim() {
    CBowlingCapturingManager* m = m_manager;
    CLane* lane = m->PlayerLane();
    // The throw control is not stepped while the setter or rake is busy, so no aim input is taken
    // during deck work.
    if (lane != nullptr && (lane->setter.IsBusy() || lane->rake.IsBusy())) return;
    if (m->throwControl->Step()) ChangeTo(kCaptureRoll);
}

void CBowlingCapturingSeqMng::EnterRoll() {
    CBowlingCapturingManager* m = m_manager;
    m->Hud()->Stop(0, 0);
    // The ball joins the in-play set that EnterAim emptied.
    if (CLane* lane = m->PlayerLane()) lane->ballSet.PutInPlay(m->ball);
    if (m->Camera() != nullptr) m->Camera()->Follow(m->ball, 0.125f, 0.5f);
}

void CBowlingCapturingSeqMng::UpdateRoll() {
    CBowlingCapturingManager* m = m_manager;
    m->Hud()->ShowPower(m->throwControl->powerValue);
    if (m->ball == nullptr) return;
    const Float4 p = m->ball->GetPosition();
    // The eye's anchor (the camera's second) runs down the lane with the ball; the camera looks at the ball.
    if (m->Camera() != nullptr) {
        const Float4 anchor = m->Camera()->eyeMark.GetPosition();
        m->Camera()->eyeMark.SetPosition(FollowPointAlong(anchor, Float4{1.0f, 0.0f, 0.0f, 0.0f}, p, 0.0f, 0.0f));
    }
    // The test is strict: at x = 16.5 the ball is still rolling, at 16.6 the pin action is queued.
    if (p.x > kCaptureRollToPinsX) ChangeTo(kCapturePinAction);
}

void CBowlingCapturingSeqMng::EnterPinAction() {
    CBowlingCapturingManager* m = m_manager;
    seq.timer = CaptureFrames(kCapturePinFrames);
    // Standing pins are activated here, once the ball has come near, and not when the roll begins.
    if (CLane* lane = m->PlayerLane()) lane->pinSet.ActivateStandingPins();
    AimCaptureCamera(m->Camera(), 4);
}

void CBowlingCapturingSeqMng::UpdatePinAction() {
    CBowlingCapturingManager* m = m_manager;
    CLane* lane = m->PlayerLane();
    --seq.timer;
    // firstUpdate is a one-shot latch for shortening the wait, tested again each frame until it
    // fires. Once the ball is inactive, a gutter ball, no fallen pin or all of them fallen leaves
    // nothing to wait for. With three bits set in standingMask, 0 or 3 fallen fires it, while 1 or
    // 2 lets the full time run. The timer is replaced, not capped: at a frame step of 1, a
    // remaining 40 becomes 100.
    if (seq.firstUpdate != 0 && m->ball != nullptr && m->ball->IsActive() == 0 && lane != nullptr) {
        const int32_t fallen = lane->pinSet.CountFallen();
        const int32_t standing = __builtin_popcount(lane->pinSet.standingMask);
        if ((m->ball->flags & kBallFlagGutter) != 0 || fallen == 0 || fallen == standing) {
            seq.firstUpdate = 0;
            seq.timer = CaptureFrames(kCaptureSettleFrames);
        }
    }
    if (seq.timer > 0) {
        if (lane != nullptr) {
            lane->pinSet.PruneInactive();
            lane->ballSet.PruneInactive();
        }
        return;
    }
    if (lane != nullptr) {
        // The result is taken once, after the wait. standingMask is passed to the score only after
        // UpdateFallenMask has run, and SetCurrentThrow first selects throw 0 or 1.
        m->knocked = lane->pinSet.UpdateFallenMask(m->resources->stage.GetShape(kStageShapeDeck)->quad);
        CBowlingScore* score = m->Score();
        score->SetCurrentThrow(m->throwIndex);
        score->RecordThrow(m->knocked, lane->pinSet.standingMask);
    }
    AimCaptureCamera(m->Camera(), 5);
    ChangeTo(kCaptureResult);
}

void CBowlingCapturingSeqMng::EnterResult() {
    m_manager->Hud()->Show(0, 0);
    seq.timer = CaptureFrames(kCaptureResultFrames);
}

void CBowlingCapturingSeqMng::UpdateResult() {
    CBowlingCapturingManager* m = m_manager;
    CLane* lane = m->PlayerLane();
    if (seq.firstUpdate != 0) {
        seq.firstUpdate = 0;
        // Read before throwIndex moves on. After a first ball that leaves pins, the index goes
        // from 0 to 1 and this mask is racked. After a second ball the index reaches 2, the mask
        // is 0 and goes unused because a full rack follows.
        const uint32_t mask = m->throwIndex == 0 ? m->Score()->GetCurrentStandingMask() : 0;
        ++m->throwIndex;
        const bool allDown = lane != nullptr && lane->pinSet.standingMask == 0;
        if (m->throwIndex > 1 || allDown) {
            // A strike, or the second ball: a fresh rack and a first throw again.
            m->throwIndex = 0;
            m->SetPins(kFullRack, 2);
        } else {
            m->SetPins(mask, 0);
        }
    }
    // A press cuts the wait short, but the busy test below still applies, so the state holds on if
    // the setter or rake is not done.
    if (m->DecidePressed()) {
        seq.timer = 0;
        if (lane != nullptr) {
            if (lane->setter.IsBusy()) lane->setter.Finish();
            if (lane->rake.IsBusy()) lane->rake.Finish();
            lane->pinSet.HideFallenPins();
        }
    }
    if (seq.timer > 0) --seq.timer;
    // Both the timer and the deck have to be done, so slow racking can outlast the 260 frames.
    if (seq.timer > 0 || (lane != nullptr && (lane->setter.IsBusy() || lane->rake.IsBusy()))) return;
    m->Hud()->HideAll();
    // This tail can run on several steps until the fade-out is done; the timer stays at 0 because
    // it is only decremented above 0.
    m->FadeOut(30);
    if (!m->IsFadeOutDone()) return;
    m->PrepareNextThrow();
    // The loop goes back to aim, not load. The change is only queued, so the fade-in below still
    // starts in this call.
    ChangeTo(kCaptureAim);
    m->FadeIn(30);
}

}  // namespace mng_bowling
