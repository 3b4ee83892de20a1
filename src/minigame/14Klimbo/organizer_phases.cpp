// A visit's phases around the tries: the approach to a machine, seating, paying and waiting, and leaving;
// with the pieces the tries share (starting a play, the music, the voice lines, the booth loop).
#include <algorithm>
#include <cmath>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cse/sprite.h"
#include "src/hud/money_board.h"
#include "src/light_manager/light_manager.h"
#include "src/map/action_map_manager.h"
#include "src/minigame/14Klimbo/crane_player.h"
#include "src/minigame/14Klimbo/crane_sound.h"
#include "src/minigame/14Klimbo/mini14_klimbo.h"
#include "src/minigame/14Klimbo/organizer.h"
#include "src/mission/mt_random.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_state.h"
#include "src/render_target/render_target.h"
#include "src/save_data/save_data.h"
#include "src/scene/shadow_map.h"

namespace mg_ufo {

namespace {
constexpr float kCranePi = 3.14159265358979f;
constexpr float kEntryPoint[2][3] = {{-0.34f, 1.017f, -1.00195f}, {-0.34f, 1.017f, -2.5075f}};
constexpr float kSeat[2][3] = {{0.066f, 0.238f, -0.805f}, {0.064f, 0.238f, -2.634f}};
constexpr uint32_t kSeatAngle[2] = {0xFFC09BE8u, 0xFFE2EAA0u};
// 0.4 of pi is 72 degrees, so the player may be turned up to that far to either side of the entry
// point and still get the prompt.
constexpr float kFacingLimit = 0.4f * kCranePi;
constexpr float kBoothLight[4] = {0.393f, -0.294f, 0.83f, 0.0f};
constexpr int32_t kActionPromptKind = 3;

CActionSelectPause* CraneSelectPause() {
    return g_pActionManager != nullptr ? dynamic_cast<CActionSelectPause*>(g_pActionManager->GetById(kSelectPauseActionId))
                                       : nullptr;
}

// The select-button menu may open and move its cursor again.
void EnableCraneSelectMenu() {
    if (CActionSelectPause* pause = CraneSelectPause()) pause->m_menuKind = pause->m_menuFlag = 1;
}

// Brings an angle into the range from -pi up to but not including pi. Headings on both sides of
// the seam then compare correctly: 3.0 against -3.0 differs by 6.0, which wraps to about -0.28.
float CraneWrapAngle(float a) {
    while (a >= kCranePi) a -= 2.0f * kCranePi;
    while (a < -kCranePi) a += 2.0f * kCranePi;
    return a;
}
}  // namespace

// Without save data this answers 0, so the payment test in PhaseAtMachine can't pass and nothing
// is charged.
int32_t organizer::Money() const { return g_pSaveData != nullptr ? g_pSaveData->GetCounter(0) : 0; }

// The payment and leaving lines need a finished play; when they are refused, the line already
// sounding is left alone. Otherwise the new line cuts off the previous one, so at most one handle
// is kept. LeaveMachine clears playFinished, so the leaving line has to be asked for before that
// call.
void organizer::PlayVoice(Voice v) {
    if ((v == Voice::Payment || v == Voice::Leave) && playFinished == 0) return;
    crane_sound& sound = CraneSound();
    if (voice != kNoSound) sound.StopCue(voice);
    voice = sound.PlayCue(kVoiceCues[int32_t(v)][machine], nullptr);
}

// Forgetting the handle makes a second call do nothing, so callers need not check whether a cue is
// running.
void organizer::StopMachineCue() {
    if (machineCue != kNoSound) CraneSound().StopCue(machineCue);
    machineCue = kNoSound;
}

void organizer::PlayMachineCue(uint32_t cue) {
    StopMachineCue();
    machineCue = CraneSound().PlayCue(cue, nullptr);
}

// A call either stops or starts, never both: a stream that has started is stopped and its handle
// dropped, and an inactive one is replaced by one of three tracks. A stream that is active but not
// yet started is left as it is. Without the random generator the first track is used.
void organizer::RestartMusic() {
    crane_sound& sound = CraneSound();
    if (sound.IsStreamStarted(bgmStream)) {
        sound.StopStream(bgmStream, 0);
        bgmStream = kNoSound;
    } else if (!sound.IsStreamActive(bgmStream)) {
        const uint32_t pick = g_pMtRandom != nullptr ? g_pMtRandom->Next() % 3 : 0;
        bgmStream = sound.PlayMusic(kPrizeMusic[pick], 0);
    }
}

// The translation is taken from the transform's fourth row and added with w 0, so it doesn't
// change the w of the result.
bux::vec4 organizer::SceneToWorld(const bux::vec4& p) const {
    const bux::mat44& m = scene.transform;
    return bux::apply(m, p) + bux::vec4{m.r[3].x, m.r[3].y, m.r[3].z, 0.0f};
}

void organizer::StartBoothLoop(float volume) {
    // The loop sounds from the claw where it stands in the room.
    const bux::vec4 p = SceneToWorld(claws[machine].GetPosition());
    const float at[4] = {p.x, p.y, p.z, 1.0f};
    boothLoopCue = CraneSound().PlayCue(kCueBoothLoop, at);
    // Level and target start out equal, so the loop begins at the given volume with no change
    // pending.
    boothLoopVolume = boothLoopVolumeTarget = volume;
    flags |= kUfoBoothLoopOn;
    flags &= ~kUfoBoothLoopRestart;
}

void organizer::AudienceLook(bool startMessage) {
    if (audience == nullptr) return;
    // The onlookers stand in the room: they look a little below the claw as it stands there.
    const bux::vec4 p = SceneToWorld(claws[machine].GetPosition());
    const float target[4] = {p.x, p.y - 0.3f, p.z, 0.0f};
    float eye[4];
    cam.GetEye(eye);
    audience->SetLookTarget(target);
    audience->SetLookPoint(eye);
    if (startMessage) task::SendMessage(audience, 7, 0, 0);
}

// Does not spend a credit or check for one; PhaseAtMachine has done the checks. FadeCountedPrizes
// only marks the prizes already dealt with, and StepPhysics takes the bodies away over the
// following steps. SeatPlayer repeats most of this sequence for a player who sits down with
// credits, so a change here usually belongs there too.
void organizer::StartPlay() {
    Settle(30);
    FadeCountedPrizes();
    flags &= ~kUfoPrizesAwarded;
    RestartMusic();
    SetPhase(kPhaseFirstMove);
    timer = 0;
    claws[machine].ChangeState(ClawState::ReturnHome);
    CameraMode(4);
    HideElement(kHudMovePrompt0 + machine);
    flags &= ~kUfoMovePrompt;
    AudienceLook(true);
}

void organizer::TakeEntry(int32_t candidate) {
    crane_player& player = CranePlayer();
    machine = candidate;
    // SetPingPong hands back the setting it replaces; LeaveMachine puts that value back.
    savedPingPong = int32_t(CRenderTarget::SetPingPong(1));
    blendFrames = blendLeft = 0;
    // The fade starts from the player's present value, so it doesn't jump when the entry takes it
    // over.
    bystanderFade = player.GetFade();
    if (bystanderFadeTarget < 0.99998474f) bystanderFadeOn = 1;
}

void organizer::PhaseOutside() {
    // With nobody at a machine, a prize that drops is marked as counted and faded out without
    // being awarded, so the next visitor can't win it.
    if (HasFallenPrize()) DiscardFallenPrizes();
    Settle(10, 1.0f / 60.0f);
    crane_player& player = CranePlayer();
    if (!player.Exists()) return;
    float p[4];
    player.GetPosition(p);
    // A stand-alone visit begins when the player stands in an entry volume, faces the entry point
    // and confirms. Otherwise the visit begins from a scenario flag, below, with no position or
    // facing test.
    if ((flags & kUfoStandAlone) != 0) {
        int32_t candidate = -1;
        if (IsInEntryVolume(0, p)) candidate = 0;
        else if (IsInEntryVolume(1, p)) candidate = 1;
        if (candidate < 0) return;
        const float dx = kEntryPoint[candidate][0] - p[0];
        const float dz = kEntryPoint[candidate][2] - p[2];
        // The heading is a 16-bit angle with 65536 units to a full turn. The signed cast makes the
        // upper half negative: 0xC000 becomes -16384, which is -pi/2.
        const float heading = float(int16_t(player.GetHeading() & 0xFFFF)) * (2.0f * kCranePi / 65536.0f);
        if (std::fabs(CraneWrapAngle(heading - std::atan2(dx, dz))) >= kFacingLimit) return;
        CSpriteCommand prompt;
        prompt.SetParam(0, kActionPromptKind);
        prompt.Submit();
        if (!input.confirmPressed) return;
        TakeEntry(candidate);
        SetPhase(kPhaseEntering);
        CameraMode(2);
        flags |= kUfoEntryLocked;
        SetFighterManagerLocked(1);
        return;
    }
    if (CScenarioState::TestNamedFlag(kFlagEntryRequest, 1) == 0) return;
    // This returns before the request flag is cleared, so a request made while the HUD is hidden
    // stays pending and is taken on a later frame.
    if (g_pActionManager != nullptr && g_pActionManager->m_hudHideCount >= 1) return;
    blendFrames = blendLeft = 0;
    bystanderFade = player.GetFade();
    if (bystanderFadeTarget < 0.99998474f) bystanderFadeOn = 1;
    CScenarioState::SetNamedFlag(kFlagEntryRequest, 0);
    CScenarioState::SetNamedFlag(kFlagAtCrane, 1);
    flags |= kUfoEntryLocked;
    AddTalkBlock(0);
    if (g_pActionManager != nullptr) g_pActionManager->AddHudHide(1);
    SetPhase(kPhaseEntering);
    CameraMode(2);
    SetActionPauseMenu(CraneSelectPause(), 0);
    savedPingPong = int32_t(CRenderTarget::SetPingPong(1));
    // The machines stand either side of the scene's origin along z: the second one on the far side.
    machine = p[2] <= scene.transform.r[3].z ? 1 : 0;
}

// The entry runs on phaseTime: the fade falls from 1 to 0 along a cosine between 0.5 and 1.5, the
// lighting changes just past the halfway point, and the player is seated after 2.5. At 1.0, for
// example, the cosine is 0 and the fade is 0.5.
void organizer::PhaseEntering() {
    const float t = phaseTime;
    if (t > 0.5f) {
        const float v = 1.0f - (0.5f - 0.5f * std::cos(kCranePi * std::min(t - 0.5f, 1.0f)));
        bystanderFadeOn = 1;
        bystanderFade = bystanderFadeTarget = v;
        if (v < 0.5f && (flags & kUfoEntryHalfFaded) == 0 && CranePlayer().Exists()) {
            // The flag lets this block run once per entry. A second pass would save the booth's
            // own lighting over the room's, and LeaveMachine would then restore the wrong values.
            flags |= kUfoEntryHalfFaded;
            CShadowMap::SetMode(0);
            if (CActLightManager* lights = GetLightManager()) {
                // The slots are crossed: savedLightDir[0] holds light 1 and savedLightDir[1] holds
                // light 0. LeaveMachine reads them back in the same order, so both places must
                // change together.
                lights->GetDirLightDir(1, 0, &savedLightDir[0].x, nullptr);
                lights->GetDirLightDir(0, 0, &savedLightDir[1].x, nullptr);
                savedLightIntensity = lights->GetDirLightIntensity(0, 0);
                lights->SetDirLightDir(0, 0, kBoothLight);
                lights->SetDirLightIntensity(0, 0, 0.8f * savedLightIntensity);
            }
        }
    }
    if (t > 2.5f) {
        EnableCraneSelectMenu();
        // The fade has been at 0 since 1.5, so the move to the seat comes well after it has
        // finished.
        CranePlayer().Place(kSeat[machine], int32_t(kSeatAngle[machine]));
        bystanderFadeOn = 1;
        bystanderFadeTarget = -1.0f;
        // AwardFallenPrizes treats only the first target prize as the story's while this is 0, so
        // it is reset for each visit.
        targetWon = 0;
        SeatPlayer();
    }
}

void organizer::SeatPlayer() {
    // Refreshed first because awarding prizes and the result flags set on leaving both depend on
    // targetMode.
    UpdateTargetMode();
    if (HasCredits() && HasPrizes()) {
        Settle(30);
        FadeCountedPrizes();
        flags &= ~kUfoPrizesAwarded;
        RestartMusic();
        SetPhase(kPhaseFirstMove);
        timer = holdTime = 0;
        claws[machine].ChangeState(ClawState::ReturnHome);
        HideElement(kHudMovePrompt0 + machine);
        flags &= ~kUfoMovePrompt;
        CameraMode(4);
        AudienceLook(true);
    } else {
        SetPhase(kPhaseAtMachine);
        bgmStream = kNoSound;
    }
    flags |= kUfoAtMachine | kUfoPlayerFollowsFade;
    previousPhase = 0;
    timer = 0;
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    flags |= kUfoManagerRequest;
    // Arms the countdown in PhaseAtMachine that brings up the prompts or starts a play.
    promptTimer = 0.5f;
    hudOffsetTarget = hudOffset = 0;
    // The tally begins again at zero for every kind, so LeaveMachine judges the target by this
    // visit's prizes alone.
    wonByKind.release();
    wonByKind.grow(kPrizeKinds, 0);
    flags &= ~kUfoMoneyBoard;
    ShowElement(kHudCredits);
    savedEye = vec4{0, 0, 0, 0};
    savedLookAt = vec4{0, 0, 1, 0};
    // This is 50 degrees in radians.
    savedFov = 0.87266463f;
    blendFrames = blendLeft = 0;
    if (audience != nullptr) audience->SetHome(machine);
}

// Nothing is paid here: the fallen prizes are still uncounted when the win phase begins.
void organizer::EnterWin() {
    SetPhase(kPhaseWin);
    flags &= ~(kUfoPrizesAwarded | kUfoWinBanner);
    timer = 0;
    CameraMode(10);
}

void organizer::PhaseAtMachine(float step) {
    // Coming from another phase, the countdown is zeroed so that the bodies are settled on the
    // first frame, then again each time 1.0 has run down.
    if (previousPhase != kPhaseAtMachine) settleCountdown = 0;
    settleCountdown -= step;
    if (settleCountdown <= 0) {
        Settle(30, 1.0f / 60.0f);
        settleCountdown = 1.0f;
    }
    // Handled before the payment, so no money is taken on a frame in which the player quits.
    if (QuitRequested()) {
        LeaveMachine();
        return;
    }
    if (CScenarioState::TestNamedFlag(kFlagPauseTaught, 0) != 0) {
        SetActionPauseFlags(GetActionById(kPauseManagerId), 2);
        CScenarioState::SetNamedFlag(kFlagPauseTaught, 1);
    }
    if (audience != nullptr && audience->GetState() != 1) task::SendMessage(audience, 6, 0, 0);

    bool playStarts = false;
    // The prize test keeps an empty machine from taking money, and the credit test keeps a second
    // payment from being taken while tries remain.
    if (!HasCredits() && input.payPressed && Money() >= kCranePrice && HasPrizes()) {
        PlayVoice(Voice::Payment);
        CraneSound().PlayCue(kCueCoin, nullptr);
        if (g_pSaveData != nullptr) g_pSaveData->AddCounter(0, -kCranePrice, 0x80000000u, 0, 4);
        AddCredits(kCreditsPerPay);
        playStarts = true;
    }
    if (!ElementVisible(kHudCredits)) ShowElement(kHudCredits);
    // Works as a one-shot: the inner block runs on the frame the timer drops below 0, and then
    // nothing happens until something sets it to 0 or more again.
    if (promptTimer >= 0) {
        promptTimer -= step;
        if (promptTimer < 0) {
            if (HasCredits()) {
                if (ClawHome() && HasPrizes()) playStarts = true;
            } else if (HasPrizes()) {
                if (Money() >= kCranePrice) {
                    ShowElement(kHudPay);
                    ShowElement(kHudLeave);
                }
                if ((flags & kUfoMoneyBoard) == 0) ShowMoneyBoard(1, 0);
                flags |= kUfoMoneyBoard;
            }
            if (!ElementVisible(kHudLeave) && !(HasCredits() && HasPrizes())) ShowElement(kHudLeave);
        }
    }
    // While the claw is still travelling with a try left, the timer is held at 3.0 or more. The
    // countdown to the next automatic play therefore really begins once the claw is home.
    if (!ElementVisible(kHudPlay) && !ElementVisible(kHudLeave) && HasPrizes() && HasCredits() &&
        !ClawHome())
        promptTimer = std::max(promptTimer, 3.0f);
    if (HasCredits() && ElementVisible(kHudPay)) {
        HideElement(kHudPay);
        ShowMoneyBoard(0, 0);
        flags &= ~kUfoMoneyBoard;
        HideElement(kHudLeave);
        promptTimer = 3.0f;
    }
    if ((flags & kUfoWinNotice) != 0) winNoticeTimer -= 4.0f * step;
    // A win is looked for only with the claw home, and before playStarts is acted on. If a win and
    // a payment fall on the same frame, the win goes first; the credits have already been added.
    if (ClawHome()) {
        RegroupChutePrizes();
        if (HasPrizes() && FallenPrizeOfMachine()) {
            EnterWin();
            for (int32_t e : {kHudCredits, kHudPlay, kHudLeave, kHudPay}) HideElement(e);
            if ((flags & kUfoBoothLoopOn) != 0) {
                boothLoopVolumeTarget = 0;
                flags &= ~kUfoBoothLoopOn;
            }
            SetActionPauseMenu(CraneSelectPause(), 0);
            return;
        }
    }
    if ((flags & kUfoBoothLoopRestart) != 0 && (flags & kUfoBoothLoopOn) == 0 && ClawHome()) {
        CraneSound().StopStream(bgmStream, 15);
        StartBoothLoop(0.7f);
    }
    if (playStarts) {
        StartPlay();
        return;
    }
    // Cancel is ignored until phaseTime passes 1.0 and while a playable try remains. If the claw
    // is still moving and the leave prompt isn't up, pressing it only shortens the wait for that
    // prompt to 0.5 at most.
    if (phaseTime > 1.0f && input.cancelPressed && !(HasCredits() && HasPrizes())) {
        if (ElementVisible(kHudLeave) || ClawHome()) {
            PlayVoice(Voice::Leave);
            LeaveMachine();
        } else {
            promptTimer = std::min(promptTimer, 0.5f);
        }
    }
}

void organizer::LeaveMachine() {
    CActionSelectPause* pause = CraneSelectPause();
    // Read now because the request is cleared near the end, while the choice between quitting and
    // leaving normally is needed in between.
    const bool quit = pause != nullptr && pause->m_quitRequest != 0;
    if (pause != nullptr) pause->m_inputDelay = 30;
    // Unused tries at this machine are forfeited.
    credits[machine] = 0;
    playFinished = 0;
    if (CActLightManager* lights = GetLightManager()) {
        lights->SetDirLightDir(1, 0, &savedLightDir[0].x);
        lights->SetDirLightDir(0, 0, &savedLightDir[1].x);
        lights->SetDirLightIntensity(0, 0, savedLightIntensity);
    }
    Settle(10, 1.0f / 60.0f);
    RegroupChutePrizes();
    auto won = [this](int32_t kind) { return kind < int32_t(wonByKind.count) && wonByKind.data[kind] > 0; };
    // In a target mode exactly one of the two result flags is set: mode 1 looks for kind 5, mode 2
    // for any of kinds 9 to 11.
    if (targetMode == 1) CScenarioState::SetNamedFlag(won(5) ? kFlagTargetWon : kFlagTargetMissed, 1);
    if (targetMode == 2) CScenarioState::SetNamedFlag(won(9) || won(10) || won(11) ? kFlagTargetWon : kFlagTargetMissed, 1);
    if (prizesLeft[0] == 0) CScenarioState::SetNamedFlag(kFlagMachine0Empty, 1);
    else if (prizesLeft[1] == 0) CScenarioState::SetNamedFlag(kFlagMachine1Empty, 1);

    crane_sound& sound = CraneSound();
    int32_t fadeFrames = 15;
    float fadeLevel = 1.0f;
    // Quitting cuts the visit short: the fade is set straight to 1 and the HUD goes in 4 frames
    // from level 0.2. A normal departure fades from 0, blends the camera over 30 frames and hides
    // the HUD in 15.
    if (quit) {
        sound.SetStreamVolume(bgmStream, 50, 0);
        quitFade = 1;
        quitFadeLevel = 1.0f;
        SetMusicLevel(0.5f, 0);
        flags |= kUfoQuitOverride;
        boothLoopVolume *= 0.5f;
        jingleVolumeTarget *= 0.5f;
        bystanderFadeOn = 1;
        bystanderFade = 1.0f;
        cameraOverrideFrames = 1;
        CameraMode(1);
        fadeFrames = 4;
        fadeLevel = 0.2f;
    } else {
        bystanderFadeOn = 1;
        bystanderFade = 0;
        blendFrames = blendLeft = 30;
        CameraMode(11);
    }
    bystanderFadeTarget = 2.0f;
    if (audience != nullptr) task::SendMessage(audience, 6, 0, 0);
    SetMusicLevel(1.0f, 120);
    sound.StopStream(bgmStream, 60);
    bgmStream = kNoSound;
    flags &= ~(kUfoBoothLoopOn | kUfoJingleOn);
    boothLoopVolumeTarget = jingleVolumeTarget = 0;
    StopMachineCue();

    for (int32_t e : {kHudWinBanner, kHudCredits, kHudMovePrompt0 + machine, kHudSecondMove, kHudPay, kHudPlay, kHudLeave})
        if (hudElements[e] != nullptr) hudElements[e]->HideFrom(fadeFrames, fadeLevel);
    ShowMoneyBoard(0, 0);
    flags &= ~kUfoMoneyBoard;
    FadeCountedPrizes();
    claws[0].ChangeState(ClawState::ReturnHome);
    claws[1].ChangeState(ClawState::ReturnHome);
    SetPhase(kPhaseOutside);

    // Each kind of visit undoes its own entry: the scenario one lifts the talk block and the HUD
    // hiding, the stand-alone one releases the fighter manager if this visit locked it.
    if ((flags & kUfoStandAlone) == 0) {
        AddTalkBlock(1);
        if (g_pActionManager != nullptr) {
            g_pActionManager->AddHudHide(0);
            if (quit || targetMode == 0) g_pActionManager->m_hudStateValues[0] = g_pActionManager->m_hudStateValues[1] = 30;
        }
        CScenarioState::SetNamedFlag(kFlagEntryRequest, 0);
    } else if ((flags & kUfoEntryLocked) != 0 && IsFighterManagerLocked()) {
        SetFighterManagerLocked(0);
    }
    flags &= ~kUfoEntryLocked;
    // Lets the next entry save the room's lighting afresh.
    if (CranePlayer().Exists()) flags &= ~kUfoEntryHalfFaded;
    boothLoopVolumeTarget = 0;
    flags &= ~(kUfoAtMachine | kUfoPlayerFollowsFade | kUfoBoothLoopRestart);

    CShadowMap::SetMode(1);
    if (pause != nullptr) {
        pause->m_menuKind = pause->m_menuFlag = 1;
        pause->m_quitRequest = 0;
    }
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    flags &= ~kUfoManagerRequest;
    CountCompletedCategories();
    // INT_MAX stands for nothing saved, so a setting is put back once and never twice.
    if (savedPingPong != INT_MAX) CRenderTarget::SetPingPong(uint32_t(savedPingPong));
    savedPingPong = INT_MAX;
}

}  // namespace mg_ufo
