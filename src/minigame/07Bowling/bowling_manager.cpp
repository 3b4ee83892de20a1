/*
 * Runs one bowling game from Setup through a per-frame Update to Shutdown. Each frame reads the
 * pad, lets the sequence step only when no fade is running, then moves the resources, the
 * collision world, the held ball, the deck machines and the scenery lanes, in that order. The free
 * functions work on whatever state they are handed, and the manager's methods of similar name pass
 * them its own. The current ball and bowler, the throw index and the two fade flags are the state
 * that ties the steps together.
 */
#include "src/minigame/07Bowling/bowling_manager.h"

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/input/input_keyboard.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/hact/hact_manager.h"
#include "src/input_device_manager.h"
#include "src/render_target/render_target.h"
#include "src/save_data/save_data.h"
#include "src/minigame/07Bowling/bowling_sound.h"
#include "src/minigame/minigame_pads.h"
#include "src/scene/shadow_map.h"
#include "port/button_assignment.h"
#include "port/letterbox.h"
#include "src/cse/sprite.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace mng_bowling {

namespace {

constexpr int32_t kFadePriority = -1;
constexpr uint32_t kOverlayColour = 0xC0000000u;
constexpr int32_t kOverlayPriority = 0xC000;
constexpr int32_t kFinalTarget = 2;
// The input slot of the second player's pad (the first player's is slot 0).
constexpr uint32_t kSecondPlayerSlot = 8;
// Prompt numbers of the action-button prompt handler: the gauge confirm, the extra one of the direction
// gauge, and the one of the result screens.
constexpr int32_t kPromptConfirm = 41, kPromptDirection = 40, kPromptResult = 39;

void PushActionRequest() {
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
}

void PushActionClearRequest() {
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
}

}  // namespace

// The cast gives null when no such action is running or the id belongs to another type, and both
// count as not holding.
bool BowlingSelectPauseHolds() {
    const auto* pause = dynamic_cast<const CActionSelectPause*>(GetActionById(kSelectPauseActionId));
    return pause != nullptr && (pause->m_state == 1 || pause->m_state == 2);
}

// Returns the direction pressed, not the difference in value. With a range of 0 to 4, left at 0
// with wrap gives 4 and returns -1; without wrap the value becomes -1, is clamped back to 0, and
// the call returns 0 without a sound. Left wins when both directions repeat at once.
int32_t StepBowlingCursor(const PadButtonState* input, int32_t& value, int32_t min, int32_t max, bool wrap) {
    constexpr uint32_t kLeft = 0x4000, kRight = 0x8000;
    const uint32_t repeat = input != nullptr ? input->GetRepeat(kLeft | kRight, 10, 5) : 0;
    const int32_t old = value;
    int32_t moved = 0;
    if (repeat & kLeft) {
        value = wrap && value <= min ? max : value - 1;
        moved = -1;
    } else if (repeat & kRight) {
        value = wrap && value >= max ? min : value + 1;
        moved = 1;
    }
    value = value < min ? min : value > max ? max : value;
    if (value == old) return 0;
    if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) snd->PlaySe(1);
    return moved;
}

// Without a pad state the three outputs keep their former values, so the caller has to initialise
// them.
void ReadBowlingInput(CBowlingResourceMng* resources, const PadButtonState*& input, int32_t& decide, int32_t& cancel) {
    const PadButtonState* pad =
        resources != nullptr && resources->listener != nullptr ? resources->listener->GetInputState() : nullptr;
    if (pad == nullptr) return;
    input = pad;
    // The mask with 31 keeps the shift inside the 32-bit word whatever the assigned index is.
    decide = PadTestButtons(pad, 1u << (ConfirmButtonIndex & 31)) != 0 ? 1 : 0;
    cancel = PadTestButtons(pad, 1u << (CancelButtonIndex & 31)) != 0 ? 1 : 0;
}

// The id tells who looks after the camera. With an id of 0 or more the camera manager holds it;
// with -1 the caller does, and must update it each frame and delete it through
// DestroyBowlingCamera.
CBowlingCamera* CreateBowlingCamera(int32_t& id, CCameraBase*& entry) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* camera = new CBowlingCamera;
    vqd::heap_pop_category();
    ++g_EntityChangeCounter;
    camera->SetFlags(camera->GetFlags() | kEntityFlagActive);
    camera->SetNameAndRegister("mng_bowling::CBowlingCamera");
    id = -1;
    entry = nullptr;
    if (g_pActionCameraManager != nullptr) {
        const uint32_t added = g_pActionCameraManager->AddCamera(camera);
        if (added != kCameraIdFailure) {
            id = int32_t(added);
            entry = g_pActionCameraManager->FindCamera(id);
            g_pActionCameraManager->SetCurrentCamera(id, 1);
            return camera;
        }
    }
    // Reached when there is no camera manager or it refused the camera, so the camera is entered
    // directly here.
    camera->Enter();
    return camera;
}

void DestroyBowlingCamera(CBowlingCamera*& camera, int32_t& id, CCameraBase*& entry) {
    if (camera == nullptr) return;
    if (id >= 0 && g_pActionCameraManager != nullptr) {
        // The camera manager takes it off the registry and deletes it when it runs the request.
        g_pActionCameraManager->RequestRemove(id, 0, 0);
    } else {
        // A camera outside the manager has to leave the entity registry before it is deleted, or
        // the registry would keep a dangling pointer.
        if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(camera);
        delete camera;
    }
    // Cleared on both paths: a camera handed to RequestRemove may still exist for a while, but it
    // is no longer the caller's to use.
    camera = nullptr;
    entry = nullptr;
    id = -1;
}

// how picks the deck mode for both machines: 0 gives mode 2, 1 gives mode 1 and 2 gives mode 3.
// Any other value leaves the machines alone and only updates the indicator.
void SetLanePins(CLane* lane, CBowlingScreen* hud, uint32_t mask, int32_t how) {
    static constexpr int32_t kDeckModes[3] = {2, 1, 3};
    if (lane != nullptr && how >= 0 && how <= 2) {
        lane->setter.SetDeckMode(kDeckModes[how], mask);
        lane->rake.SetDeckMode(kDeckModes[how]);
    }
    if (hud != nullptr) hud->ShowPinIndicator(mask);
}

void ShowBowlingBall(CBowlingBowl* ball, CBowlingHuman* bowler, bool visible) {
    if (ball != nullptr) {
        ball->SetGeometryEnabled(visible ? 1 : 0);
        ball->SetGeometryShown(visible ? 1 : 0);
    }
    // The bowler's idle flag is the opposite of the ball's visibility, so hiding the ball also
    // marks its bowler idle.
    if (bowler != nullptr) bowler->idle = visible ? 0 : 1;
}

// Hands out a reference so callers can both read and set a slot. An index out of range gets a
// shared spare that is nulled on each such call, so nothing written there lasts.
void*& UnifySlot(int32_t slot) {
    static void* slots[kUnifySlots] = {};
    static void* none = nullptr;
    if (slot < 0 || slot >= kUnifySlots) {
        none = nullptr;
        return none;
    }
    return slots[slot];
}

CBowlingManager::~CBowlingManager() { Shutdown(); }

void CBowlingManager::Setup() {
    PushActionRequest();
    // The previous setting is kept because Shutdown puts it back; the shadow map mode is not saved
    // and Shutdown sets it to 1.
    savedPingPong = CRenderTarget::SetPingPong(1);
    CShadowMap::SetMode(0);
    heatActionsRequested = 0;
    sequences = new CBowlingSeqMng(this);
    effectCameras = new CBowlingEffectCameraMng(this);
    resources = new CBowlingResourceMng;
    resources->Initialize();
    world = new CCollision_Object;
    throwControl = new CBAThrowParamControl(this);
    // The world gets addresses of members of the lane, so they hold only as long as the lane
    // itself exists.
    if (CLane* lane = PlayerLane()) {
        world->rake = &lane->rake;
        world->pins = &lane->pinSet;
        world->setter = &lane->setter;
        world->balls = &lane->ballSet;
    }
    // The stage's collision shapes stand at the player's lane.
    resources->stage.Build(GetLanePosition(CBowlingResourceMng::kPlayerLane));
    world->stage = &resources->stage;
    // Started last, when the resources, the collision world and the throw control already exist.
    sequences->Start();
    if (g_pSaveData != nullptr) g_pSaveData->CountBowlingGame();
}

void CBowlingManager::Shutdown() {
    // Makes a second call harmless, such as the destructor's after an explicit Shutdown.
    if (sequences == nullptr && resources == nullptr) return;
    // An extra clear request goes out only if the heat action sequence is fully under way: it is
    // current, its entry is no longer pending and no other sequence is queued.
    if (sequences != nullptr && sequences->seq.current == Seq_HeatAction && sequences->seq.next == 0 &&
        sequences->seq.enterPending == 0)
        PushActionClearRequest();
    PushActionClearRequest();
    CRenderTarget::SetPingPong(savedPingPong);
    CShadowMap::SetMode(1);
    delete sequences;
    sequences = nullptr;
    delete effectCameras;
    effectCameras = nullptr;
    if (resources != nullptr) resources->Release();
    delete resources;
    resources = nullptr;
    delete world;
    world = nullptr;
    delete throwControl;
    throwControl = nullptr;
    // These are borrowed pointers to a ball and bowlers held elsewhere, so they are dropped and
    // not deleted.
    currentBall = nullptr;
    currentBowler = waitingBowler = nullptr;
    ClearTwoPlayerPadState();
}

// Meant to be polled: each call checks the conditions in order and returns false at the first one
// not met. An absent bowler does not hold the scene back.
bool CBowlingManager::IsSceneReady() {
    CBowlingScreen* hud = Hud();
    if (hud == nullptr) return false;
    if (!hud->IsLoaded()) {
        // Returns false even if the set-up finishes at once, so the loaded state is looked at
        // again on the next call.
        hud->Setup();
        return false;
    }
    CBowlingHuman* player = resources->GetBowler(playerBowlerSlot);
    CBowlingHuman* opponent = resources->GetBowler(opponentBowlerSlot);
    if ((player != nullptr && !player->IsDrawReady()) || (opponent != nullptr && !opponent->IsDrawReady()))
        return false;
    // A capture pack whose load has ended without the full set still lets the game start: only the
    // neighbour lanes stay idle.
    CCaptureThrowActionFileManager* captures = resources->Captures();
    if (captures != nullptr && !captures->AllowsScene()) return false;
    // The heat actions are asked for once; until that succeeds the scene is not ready.
    if (heatActionsRequested == 0) {
        CBowlingHActManager* h = HeatActions();
        if (h == nullptr || h->LoadArchives() != 1) return false;
        heatActionsRequested = 1;
    }
    return true;
}

// While the flag is set a further request is ignored, and the fade already running keeps its own
// length and target.
void StartBowlingFade(int32_t& running, int32_t frames, float target) {
    if (running != 0) return;
    ScreenFadeStart(frames, target, kFadePriority);
    running = 1;
}

// Answers true when no fade was started, so a caller waiting on it cannot get stuck. Each call
// while one runs also advances the screen fade by a step.
bool BowlingFadeInDone(int32_t& running) {
    if (running == 0) return true;
    ScreenFadeUpdate();
    if (ScreenFadeIsActive()) return false;
    running = 0;
    return true;
}

// Waits for the fade to report done, whereas the fade-in waits for it to stop being active.
bool BowlingFadeOutDone(int32_t& running) {
    if (running == 0) return true;
    ScreenFadeUpdate();
    if (!ScreenFadeIsDone()) return false;
    running = 0;
    return true;
}

// A fade-in is finished before a fade-out is looked at. If it ends in this call and a fade-out is
// flagged too, the fade-out is advanced in the same call.
bool StepBowlingFades(int32_t& fadeIn, int32_t& fadeOut) {
    if (fadeIn != 0) {
        ScreenFadeUpdate();
        if (ScreenFadeIsActive()) return false;
        fadeIn = 0;
    }
    if (fadeOut != 0) {
        ScreenFadeUpdate();
        if (!ScreenFadeIsDone()) return false;
        fadeOut = 0;
    }
    return true;
}

void CBowlingManager::FadeIn(int32_t frames) { StartBowlingFade(fadeInRunning, frames, 0.0f); }

void CBowlingManager::FadeOut(int32_t frames) { StartBowlingFade(fadeOutRunning, frames, 1.0f); }

bool CBowlingManager::IsFadeInDone() { return BowlingFadeInDone(fadeInRunning); }

bool CBowlingManager::IsFadeOutDone() { return BowlingFadeOutDone(fadeOutRunning); }

void CBowlingManager::SetPins(uint32_t mask, int32_t how) { SetLanePins(PlayerLane(), Hud(), mask, how); }

void CBowlingManager::ShowBall(bool visible) { ShowBowlingBall(currentBall, currentBowler, visible); }

void CBowlingManager::ResetBowlerPose() {
    if (currentBowler != nullptr) currentBowler->PlaySlot(0);
    if (currentBall != nullptr) currentBall->Deactivate();
}

// The kind depends on mode and game length: mode 0 with 10 frames gives 3, mode 1 with 3 frames
// gives 2. In modes 0, 1 and 3 a length other than 3 or 10 keeps the previous kind.
void CBowlingManager::ShowScorePanel(int32_t animation, bool forced) {
    int32_t kind = scorePanelKind;
    switch (gameMode) {
    case 0:
        if (framesPerGame == 3) kind = 1;
        if (framesPerGame == 10) kind = 3;
        break;
    case 1:
    case 3:
        if (framesPerGame == 3) kind = 2;
        if (framesPerGame == 10) kind = 4;
        break;
    case 2: kind = 0; break;
    case 4: kind = 5; break;
    default: break;
    }
    // Forcing always gives variant 2. Otherwise a current frame of 8 gives 0 and one of 9 gives 1.
    const int32_t variant = forced ? 2 : (resources != nullptr && Score().GetCurrentFrame() > 8 ? 1 : 0);
    scorePanelKind = kind;
    scorePanelVariant = variant;
    if (CBowlingScreen* hud = Hud()) hud->SetPanel(kind, variant, animation);
}

// The length is held both here and in the score, so change it through this method to keep the two
// equal.
void CBowlingManager::SetFrameCount(int32_t n) {
    framesPerGame = n;
    if (resources != nullptr) Score().SetFramesPerGame(n);
}

int32_t CBowlingManager::MoveCursor(int32_t& value, int32_t min, int32_t max, bool wrap) {
    return StepBowlingCursor(input, value, min, max, wrap);
}

void CBowlingManager::UpdateScorePanelHalf() {
    if (framesPerGame != 10) return;
    // Reads the held buttons, so the whole view lasts as long as the button is down and the first
    // call after its release returns to variant 0 or 1.
    const bool whole = input != nullptr && (input->held & kScorePanelWholeButton) != 0;
    // The button that shows the whole game is used up here: the slot's shared claim loses every button and
    // both sticks, so the listeners that read the slot after this one do not act on it too.
    if (whole && input->claim != nullptr) {
        input->claim->buttons = 0;
        input->claim->axes &= ~0xFu;
    }
    ShowScorePanel(1, whole);
}

void CBowlingManager::PickNextBowler() {
    if (resources != nullptr) waitingBowler = resources->NextBowler(currentBowler);
}

// PickNextBowler has to have set the waiting bowler beforehand. Outside modes 1 and 3 the same
// bowler and ball stay, and only the throw count starts again.
void CBowlingManager::SwitchBowler() {
    throwIndex = 0;
    if ((gameMode == 1 || gameMode == 3) && waitingBowler != nullptr) {
        currentBowler = waitingBowler;
        // The outgoing ball is deactivated before the pointer moves on, since the next bowler may
        // bowl another kind.
        if (currentBall != nullptr) currentBall->Deactivate();
        if (CLane* lane = PlayerLane()) currentBall = lane->ballSet.GetBall(currentBowler->GetBallKind());
    }
    if (resources != nullptr && currentBowler != nullptr) {
        Score().SetCurrentPlayer(currentBowler->playerIndex);
        Score().SetCurrentThrow(throwIndex);
    }
    if (gameMode == 3 && playerCount > 1 && currentBowler != nullptr) HandInputTo(currentBowler->playerIndex & 1);
}

// Moves the one listener between pads: player 0 uses slot 0 and player 1 uses slot 8. If that
// player's pad state is negative nothing changes and the listener stays where it was.
void CBowlingManager::HandInputTo(int32_t player) {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    if (keyboard == nullptr || keyboard->m_playerPadState[player] < 0) return;
    const uint32_t slot = kSecondPlayerSlot * uint32_t(player);
    if (resources != nullptr && resources->listener != nullptr) {
        // Detached first so that the listener is moved to the new slot and not merely added to it.
        CActInputDeviceManager::DetachListener(resources->listener);
        CActInputDeviceManager::AttachListener(slot, resources->listener, kBowlingListenerRow);
    }
    if (CActionHActManager* hact = GetHActManager()) hact->SetPlayOption(int32_t(slot));
    SetBothPauseModes(slot == 0 ? 1 : 0, player);
}

// The position and power steps show the confirm prompt alone; the direction step adds the second
// one. While the deck is busy the command is submitted with neither.
void SubmitAimPrompts(bool position, bool direction, bool power, bool deckIdle) {
    CSpriteCommand prompts;
    if (deckIdle && (position || direction || power)) prompts.SetParam(0, kPromptConfirm);
    if (deckIdle && direction) prompts.SetParam(1, kPromptDirection);
    prompts.Submit();
}

void CBowlingManager::SubmitButtonPrompts() {
    const int32_t seq = sequences != nullptr ? sequences->GetCurrent() : Seq_None;
    if (seq == Seq_Aim && throwControl != nullptr) {
        CLane* lane = PlayerLane();
        const int32_t s = throwControl->GetState();
        using C = CBAThrowParamControl;
        SubmitAimPrompts(s == C::kPosition, s == C::kDirection, s == C::kPower,
                         lane != nullptr && !lane->setter.IsBusy() && !lane->rake.IsBusy());
        return;
    }
    CSpriteCommand prompts;
    if (seq == Seq_MatchResult || seq == Seq_ScoreResult) prompts.SetParam(0, kPromptResult);
    prompts.Submit();
}

void CBowlingManager::ReadInput() { ReadBowlingInput(resources, input, decidePressed, cancelPressed); }

void CBowlingManager::Update() {
    ReadInput();
    // By the time the sequence steps, both fade flags are clear, so the sequence does not advance
    // a fade that began in an earlier frame a second time.
    if (StepBowlingFades(fadeInRunning, fadeOutRunning)) {
        // The select pause stops only the sequence; the resources, the collision world and the
        // lanes below keep moving.
        if (!BowlingSelectPauseHolds() && sequences != nullptr) sequences->Step();
        if (currentBowler != nullptr) {
            if (currentBowler->routine->padControlled != 0 || (sequences != nullptr && sequences->GetCurrent() == Seq_GameOver))
                SubmitButtonPrompts();
        }
    }
    if (resources == nullptr || world == nullptr) return;
    resources->UpdateAll();
    world->Step(kCollisionSubsteps);
    // Read after the sequence has stepped, so a change made in this frame already decides which of
    // the following steps run.
    const int32_t seq = sequences != nullptr ? sequences->GetCurrent() : Seq_None;
    // The ball stays in the hand only in sequences numbered below Seq_Roll and before the throw
    // reaches its release frame, so the order of the sequence ids matters here.
    if (seq < Seq_Roll && currentBowler != nullptr && currentBall != nullptr && currentBowler->IsBeforeRelease()) {
        vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
        if (stack != nullptr && stack->push()) {
            // Starting from identity keeps whatever was on the stack out of the hold matrix. The
            // pop belongs to the successful push and must stay inside this block.
            stack->load_identity();
            currentBowler->ApplyHoldMatrix();
            currentBall->FollowHandOrientation();
            currentBall->FollowHandPosition();
            stack->pop();
        }
    }
    // The player's deck machines are worked here because CLane::Update returns at once for that
    // lane.
    if (CLane* lane = PlayerLane()) {
        lane->setter.Update();
        lane->rake.Update();
    }
    if (currentBall != nullptr) currentBall->aimGuide.AimGuideStep();
    resources->UpdateOtherLanes();
    if (seq == Seq_Roll || seq == Seq_PinAction) resources->stage.UpdateRollingSound();
    if (seq == Seq_PinAction)
        if (CLane* lane = PlayerLane()) lane->pinSet.PlayPinHitCue(currentBall);
    resources->AnimateLanes();
    if (gameMode == 2) DrawSplitHud();
    // Only a camera with no manager id is updated here; one with an id is left to the camera
    // manager.
    if (CBowlingCamera* camera = Camera(); camera != nullptr && resources->cameraId < 0) camera->Update();
}

void CBowlingManager::DrawOverlay() {
    const int32_t seq = sequences != nullptr ? sequences->GetCurrent() : Seq_None;
    if (seq != Seq_SplitSelect && seq != Seq_SplitSet) return;
    // Dims the lane behind the split selector: one raw quad from the top-left corner over the final image,
    // its colour in the first word.
    const Brix::im2d_descriptor quad{static_cast<int32_t>(kOverlayColour), 0, CRenderTarget::GetWidth(kFinalTarget),
                                     CRenderTarget::GetHeight(kFinalTarget), {}};
    const float corner[3] = {0.0f, 0.0f, 0.0f};
    Brix::im2d_queue(&quad, corner, kOverlayPriority, Brix::kIm2dRaw);
}

void CBowlingManager::DrawSplitHud() {
    CBowlingScreen* hud = Hud();
    if (hud != nullptr && hud->IsLoaded()) hud->MoveFrameSelector(splitCursor, kSplitLayoutCount, splitResults);
}

void CBowlingManager::DrawAimGuide() {
    // With no camera the guide is still drawn, using a zero view axis.
    if (currentBall != nullptr) currentBall->aimGuide.AimGuideDraw(Camera() != nullptr ? Camera()->ViewAxis() : Float4{});
}

void CBowlingManager::DrawHud() {
    if (resources == nullptr) return;
    CBowlingScreen* hud = Hud();
    if (hud->IsLoaded()) {
        hud->UpdateToggleList();
        CBowlingHuman* player = resources->GetBowler(playerBowlerSlot);
        CBowlingHuman* opponent = resources->GetBowler(opponentBowlerSlot);
        // Modes 0, 1 and 3 share the score sheet, but mode 0 names the player alone. Mode 2 shows
        // the split selection and remaining attempts, and mode 4 the ranking value.
        switch (gameMode) {
            case 0:
            case 1:
            case 3:
                hud->ShowScoreSheet(Score());
                if (player != nullptr) hud->ShowScoreMessage(player->GetDisplayName(), player->playerIndex);
                if (gameMode != 0 && opponent != nullptr)
                    hud->ShowScoreMessage(opponent->GetDisplayName(), opponent->playerIndex);
                break;
            case 2:
                hud->ShowChooseFrame();
                hud->ShowBallStock(splitAttemptsLeft);
                hud->ShowSheetWithSelection(Score(), splitResults, splitLayoutInPlay, splitCursor);
                break;
            case 4:
                hud->SetRankingValue(rankingRun);
                break;
            default:
                break;
        }
        if (currentBowler != nullptr) hud->ShowCaption(currentBowler->GetDisplayName());
    }
    // The developer menu draws over the 2-D pass while one of its pages is up.
    resources->menu.Draw();
}

}  // namespace mng_bowling
