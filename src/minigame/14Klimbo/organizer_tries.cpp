// One try at a machine: the first and second moves while the button is held, the grab, the drop over the
// chute and the win; a quit request sends the claw home and returns to waiting at the machine.
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/hud/money_board.h"
#include "src/minigame/14Klimbo/crane_sound.h"
#include "src/minigame/14Klimbo/organizer.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"

namespace mg_ufo {

namespace {
// The result is null when there is no action manager and also when the action under that id is of
// another type, so a caller must test it before writing to it.
CActionSelectPause* CraneTrySelectPause() {
    return g_pActionManager != nullptr ? dynamic_cast<CActionSelectPause*>(g_pActionManager->GetById(kSelectPauseActionId))
                                       : nullptr;
}
}  // namespace

// Despite its name this sets the stream to volume 100, and only while the stream plays without
// counting as started and the booth loop has dropped below the threshold. The second move passes
// 0.2 instead of 0.1, so there the music may come up while the loop is a little louder.
void organizer::FadeMusicIfWaiting(float below) {
    crane_sound& sound = CraneSound();
    if (!sound.IsStreamStarted(bgmStream) && sound.IsStreamPlaying(bgmStream) && boothLoopVolume < below)
        sound.SetStreamVolume(bgmStream, 100, 0);
}

// Each caller returns straight after this, because the phase has already changed. A credit taken
// at the first move is not given back here. The restart flag is read by PhaseFirstMove, which
// brings the music and the booth loop back once the claw is home.
void organizer::Abort() {
    SetPhase(kPhaseAtMachine);
    promptTimer = 3.0f;
    claws[machine].ChangeState(ClawState::ReturnHome);
    CameraMode(2);
    flags |= kUfoBoothLoopRestart;
    RecountPrizesLeft();
}

// A new try needs both a credit and a prize left in the machine; with either one missing the game
// falls back to waiting and restartMusic has no effect. The regrouping and playFinished at the end
// apply to both outcomes.
void organizer::NextPlay(bool restartMusic) {
    if (HasCredits() && HasPrizes()) {
        FadeCountedPrizes();
        // Left set, this flag would make PhaseWin skip the award when the next win is cut short by
        // a button before its eight seconds are up.
        flags &= ~kUfoPrizesAwarded;
        if (restartMusic) RestartMusic();
        SetPhase(kPhaseFirstMove);
        CameraMode(4);
        AudienceLook(true);
        if (!ElementVisible(kHudCredits)) ShowElement(kHudCredits);
    } else {
        SetPhase(kPhaseAtMachine);
        CameraMode(2);
    }
    RegroupChutePrizes();
    // PhaseFirstMove consumes this once the claw is home, sets the story flag and clears it again.
    playFinished = 1;
}

void organizer::PhaseFirstMove(float step) {
    object_catcher& claw = claws[machine];
    // On the entry frame the prizes get one long settle. A special layout then settles again on
    // the next frame, as the countdown is zero, and after that every half second. For other
    // layouts the && stops before the subtraction, so their countdown stays put.
    if (previousPhase != kPhaseFirstMove) {
        Settle(30);
        settleCountdown = 0;
    } else if (IsSpecialLayout() && (settleCountdown -= step) <= 0) {
        Settle(10);
        settleCountdown = 0.5f;
    }
    if (QuitRequested()) {
        Abort();
        return;
    }
    AudienceLook(false);
    cam.AddSway((input.analog[0] + input.analog[1]) * 0.01f);
    HideElement(kHudLeave);
    HideElement(kHudPlay);
    if (ElementVisible(kHudPay)) {
        HideElement(kHudPay);
        ShowMoneyBoard(0, 0);
        flags &= ~kUfoMoneyBoard;
    }
    // Prompt, win check and button are handled only with the claw home, so a new move cannot start
    // while it is still travelling back from the last try.
    if (ClawHome()) {
        if ((flags & kUfoBoothLoopRestart) != 0 && (flags & kUfoBoothLoopOn) == 0) {
            RestartMusic();
            StartBoothLoop(0.7f);
        }
        RegroupChutePrizes();
        // A prize that drops into the chute between tries still wins. This is tested before the
        // button, so no credit is spent on it.
        if (HasPrizes() && FallenPrizeOfMachine()) {
            EnterWin();
            HideElement(kHudCredits);
            HideElement(kHudMovePrompt0 + machine);
            if ((flags & kUfoBoothLoopOn) != 0) {
                boothLoopVolumeTarget = 0;
                flags &= ~kUfoBoothLoopOn;
            }
            SetActionPauseMenu(CraneTrySelectPause(), 0);
            return;
        }
        // The flag keeps the voice and the prompt from being triggered again every frame; it is
        // cleared when the move is released or ends.
        if (phaseTime > 3.0f && (flags & kUfoMovePrompt) == 0) {
            PlayVoice(Voice::MovePrompt);
            ShowElement(kHudMovePrompt0 + machine);
            flags |= kUfoMovePrompt;
        }
        if (input.confirmPressed) {
            claw.ChangeState(ClawState::MoveSideways);
            // From here on timer measures how long the move has run, which the release test below
            // relies on.
            timer = 0;
            SetMusicLevel(0.5f, 30);
            PlayMachineCue(kCueFirstMove);
            PlayVoice(Voice::FirstMove);
            FadeMusicIfWaiting(0.1f);
            if ((flags & kUfoBoothLoopOn) != 0) {
                // Volume and target are zeroed together so that the loop is cut at once instead of
                // ramping down. The restart flag goes too, otherwise the loop could be started
                // again on a later frame.
                boothLoopVolume = boothLoopVolumeTarget = 0;
                CraneSound().SetCueVolume(boothLoopCue, 0);
                flags &= ~(kUfoBoothLoopOn | kUfoBoothLoopRestart);
            }
            winNoticeTimer = 0;
            // The credit is taken by the press itself, so waiting in this phase costs nothing.
            AddCredits(-1);
        }
        if (playFinished != 0) {
            SetStoryFlagWithGroup(kFlagPlayed);
            playFinished = 0;
        }
    }
    // A move started above is already under way this frame.
    if (claw.GetState() == ClawState::MoveSideways) {
        FadeMusicIfWaiting(0.1f);
        if (claw.IsArrived()) {
            // The claw rests for more than a second before the second move. Time spent held
            // against the right limit counts as well: after 1.5 seconds there, letting go marks
            // the claw arrived and the next frame moves on without a further wait.
            if (holdTime > 1.0f) {
                StopMachineCue();
                Settle(30);
                HideElement(kHudCredits);
                HideElement(kHudMovePrompt0 + machine);
                flags &= ~kUfoMovePrompt;
                SetPhase(kPhaseSecondMove);
                timer = 0;
                CameraMode(6);
                lampOn[1] = 1;
                claw.ChangeState(ClawState::Idle);
            }
        } else if (timer > 0.1f && !input.confirmHeld) {
            // The first tenth of a second always moves the claw, so a tap is never a wasted credit.
            StopMachineCue();
            PlayVoice(Voice::FirstMoveReleased);
            claw.SetArrived();
            HideElement(kHudMovePrompt0 + machine);
            flags &= ~kUfoMovePrompt;
        }
        if (claw.IsArrived() || claw.IsAtRightLimit()) holdTime += step;
        if (phaseTime > 1.0f) HideElement(kHudCredits);
    }
    // Added after the release test, so with a step of 0.04 the test reads 0, 0.04, 0.08 and 0.12,
    // and a quick tap stops the claw on the fourth frame.
    timer += step;
}

void organizer::PhaseSecondMove(float step) {
    object_catcher& claw = claws[machine];
    FadeMusicIfWaiting(0.2f);
    if (QuitRequested()) {
        Abort();
        return;
    }
    if (previousPhase != kPhaseSecondMove) settleCountdown = 0;
    else if (IsSpecialLayout() && (settleCountdown -= step) <= 0) {
        Settle(30);
        settleCountdown = 1.0f;
    }
    AudienceLook(false);
    cam.AddSway((input.analog[0] + input.analog[1]) * 0.01f);
    if (phaseTime > 3.0f && (flags & kUfoMovePrompt) == 0) {
        ShowElement(kHudSecondMove);
        flags |= kUfoMovePrompt;
    }
    // The state test stops a second press from restarting a move that is already running and
    // replaying its sounds.
    if (input.confirmPressed && claw.GetState() != ClawState::MoveDepth) {
        claw.ChangeState(ClawState::MoveDepth);
        timer = 0;
        PlayMachineCue(kCueSecondMove);
        PlayVoice(Voice::SecondMove);
    }
    if (claw.GetState() == ClawState::MoveDepth) {
        // The second move runs at least a second, however short the press.
        if (!((phaseTime <= 1.0f || input.confirmHeld) && !claw.IsArrived())) {
            // Reached when the claw has arrived by itself, or when phaseTime is past one second
            // and the button is up.
            StopMachineCue();
            claw.SetArrived();
        }
        if (claw.IsArrived() || claw.IsAtBackLimit()) holdTime += step;
    }
    if (claw.IsArrived() && holdTime > 1.0f) {
        PlayMachineCue(kCueSecondMoveEnded);
        PlayVoice(Voice::SecondMoveEnded);
        HideElement(kHudSecondMove);
        flags &= ~kUfoMovePrompt;
        SetPhase(kPhaseGrab);
        // The addition at the end of this method still runs, so the grab phase begins with one
        // step on the timer.
        timer = 0;
        cam.SetFocus(0, 0, -claw.GetPosition().x, 0);
        CameraMode(cam.GetMode() == 4 ? 8 : 7);
        claw.ChangeState(ClawState::Open);
    }
    timer += step;
}

// Steps the claw through open, lower, close and raise. The early return for a claw that has not
// arrived comes before the timer, so the limits of 1.0, 1.5, 2.0 and 1.0 seconds are pauses after
// each motion and leave out the motion itself. Each change of state returns at once, so the next
// pause starts from exactly zero.
void organizer::PhaseGrab(float step) {
    object_catcher& claw = claws[machine];
    if (QuitRequested()) {
        Abort();
        return;
    }
    if (cam.GetMode() == 4) CameraMode(8);
    if (phaseTime > 1.0f && audience != nullptr && audience->GetState() != 1) task::SendMessage(audience, 6, 0, 0);
    if (phaseTime > 5.0f && claw.GetState() == ClawState::Raise && cam.GetMode() != 9) CameraMode(9);
    if (!claw.IsArrived()) return;
    switch (claw.GetState()) {
    case ClawState::Open:
        if (timer > 1.0f) {
            Settle(3, 1.0f / 60.0f);
            claw.ChangeState(ClawState::Lower);
            timer = 0;
            return;
        }
        break;
    case ClawState::Lower:
        if (claw.HasContactImpulse()) StopMachineCue();
        if (timer > 1.5f) {
            PlayMachineCue(kCueClose);
            PlayVoice(Voice::ClawCloses);
            Settle(3);
            claw.ChangeState(ClawState::Close);
            timer = 0;
            return;
        }
        break;
    case ClawState::Close:
        if (timer > 2.0f) {
            PlayMachineCue(kCueRaise);
            Settle(3);
            claw.ChangeState(ClawState::Raise);
            timer = 0;
            return;
        }
        break;
    case ClawState::Raise:
        if (timer > 1.0f) {
            // Special prizes are released before the claw starts for the chute, while it is still
            // raised over the machine.
            if (IsSpecialLayout()) ReleaseSpecialPrizes();
            SetPhase(kPhaseDrop);
            timer = 0;
            claw.ChangeState(ClawState::CarryToChute);
            // PhaseDrop reads this flag to stop the music stream a single time after the release.
            flags |= kUfoStopBgmAfterDrop;
            return;
        }
        break;
    default: break;
    }
    timer += step;
}

// The timer arrives here as zero and advances only while the claw reports arrival. On that one
// count the claw opens after 1.0 second, the chute is checked from 1.5 and the try ends after 3.0.
void organizer::PhaseDrop(float step) {
    object_catcher& claw = claws[machine];
    crane_sound& sound = CraneSound();
    if (previousPhase != kPhaseDrop) settleCountdown = 0;
    if (claw.GetState() == ClawState::CarryToChute && IsSpecialLayout() && (settleCountdown -= step) <= 0) {
        Settle(5);
        settleCountdown = 0.5f;
    }
    if (QuitRequested()) {
        Abort();
        return;
    }
    if (phaseTime > 1.0f && !claw.IsTouchingPrize() && !FallenPrizeOfMachine() && input.cancelPressed) {
        // Nothing is held and nothing fell: the player may skip the rest of the drop.
        StopMachineCue();
        SetMusicLevel(1.0f, 120);
        sound.StopStream(bgmStream, 60);
        bgmStream = kNoSound;
        timer = 0;
        promptTimer = 3.0f;
        claw.ChangeState(ClawState::ReturnHome);
        flags |= kUfoBoothLoopRestart;
        RecountPrizesLeft();
        // No music restart is asked for, because the flag set above makes PhaseFirstMove do it
        // when the claw is home.
        NextPlay(false);
        return;
    }
    if (claw.IsArrived()) {
        // A zero timer marks the first arrived frame, so the carrying sound is stopped once.
        if (timer == 0) StopMachineCue();
        timer += step;
        // The state test keeps the release and its sound from being repeated on the following
        // frames.
        if (timer > 1.0f && claw.GetState() != ClawState::Release) {
            PlayMachineCue(kCueRelease);
            claw.ChangeState(ClawState::Release);
        }
    }
    if (timer > 1.5f) {
        if ((flags & kUfoStopBgmAfterDrop) != 0) {
            sound.StopStream(bgmStream, 60);
            bgmStream = kNoSound;
            flags &= ~kUfoStopBgmAfterDrop;
        }
        // Checked on every frame until the try ends, so a prize that slides into the chute late
        // still counts.
        if (FallenPrizeOfMachine()) {
            EnterWin();
            return;
        }
    }
    if (timer > 3.0f) {
        if ((flags & kUfoBoothLoopOn) == 0) {
            sound.StopStream(bgmStream, 30);
            bgmStream = kNoSound;
            StartBoothLoop(0.9f);
        }
        timer = 0;
        promptTimer = 3.0f;
        claw.ChangeState(ClawState::ReturnHome);
        RecountPrizesLeft();
        NextPlay(true);
    }
}

// Runs on phaseTime: the flap opens after 0.5 seconds, the banner and jingle come after 2, and the
// award after 8. From 2 seconds on, either button ends the phase early.
void organizer::PhaseWin(float step) {
    object_catcher& claw = claws[machine];
    if (previousPhase != kPhaseWin) {
        Settle(3, 0.05f);
        settleCountdown = 0;
    } else if (IsSpecialLayout() && (settleCountdown -= step) <= 0) {
        Settle(5, 1.0f / 60.0f);
        settleCountdown = 1.0f;
    }
    CActionSelectPause* pause = CraneTrySelectPause();
    SetActionPauseMenu(pause, 0);
    if (QuitRequested()) {
        Abort();
        return;
    }
    if (phaseTime > 0.5f) {
        RegroupChutePrizes();
        flapOpen = 1;
    }
    if (phaseTime > 2.0f) {
        if ((flags & kUfoWinBanner) == 0 && !ElementVisible(kHudWinBanner)) {
            crane_sound& sound = CraneSound();
            if (voice != kNoSound) sound.StopCue(voice);
            // Forgetting the handle keeps a later stop from acting on a cue that has already
            // ended.
            voice = kNoSound;
            jingleCue = sound.PlayCue(kVoiceCues[int32_t(Voice::Win)][machine], nullptr);
            if (IsSpecialLayout()) Settle(3, 0.05f);
            if (hudElements[kHudWinBanner] != nullptr) hudElements[kHudWinBanner]->Show(0);
            flags |= kUfoWinBanner | kUfoJingleOn;
            jingleVolumeTarget = jingleVolume = 1.0f;
        }
        if (claw.GetState() != ClawState::Idle) {
            if (IsSpecialLayout()) Settle(3, 0.05f);
            claw.ChangeState(ClawState::Idle);
        }
    }
    if (phaseTime > 8.0f) {
        AwardFallenPrizes();
        flags |= kUfoPrizesAwarded;
        HideElement(kHudWinBanner);
    }
    if (phaseTime > 2.0f && (input.confirmPressed || input.cancelPressed)) {
        Settle(10);
        // A press at 5 seconds comes before the timed award, so the prizes are awarded here. A
        // press at 9 seconds finds the flag set and does not award them again. This must precede
        // NextPlay, which clears the flag when another try starts.
        if ((flags & kUfoPrizesAwarded) == 0) {
            RegroupChutePrizes();
            AwardFallenPrizes();
            flags |= kUfoPrizesAwarded;
        }
        timer = 0;
        promptTimer = 3.0f;
        claw.ChangeState(ClawState::ReturnHome);
        HideElement(kHudWinBanner);
        SetMusicLevel(1.0f, 120);
        RecountPrizesLeft();
        FadeCountedPrizes();
        NextPlay(true);
        // Undoes the menu setting of 0 that this phase applies on every frame; the pause action
        // may be absent.
        if (pause != nullptr) pause->m_menuKind = pause->m_menuFlag = 1;
    }
}

}  // namespace mg_ufo
