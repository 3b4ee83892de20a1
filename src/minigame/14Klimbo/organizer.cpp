// The organizer's set-up and teardown and the frame around the play phases.
#include "src/minigame/14Klimbo/organizer.h"

#include <algorithm>
#include <cmath>

#include "src/file/file_archive.h"

#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/hud/press_notice.h"
#include "src/input_device_manager.h"
#include "src/minigame/14Klimbo/crane_player.h"
#include "src/minigame/14Klimbo/crane_sound.h"
#include "src/minigame/14Klimbo/mini14_klimbo.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/render_target/render_target.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

namespace mg_ufo {

namespace {
constexpr uint32_t kListenerRow = 7;
constexpr float kEntryX = -0.34f;
constexpr float kEntryY = 1.017f;
constexpr float kEntryDepth[2] = {1.00195f, 2.5075f};
constexpr float kEntryScaleZ = 0.75f;
constexpr float kCreditStep = 0.05f;
constexpr int32_t kPrizeOutFlap0 = 33;  // the two prize-out windows, by machine

// The inverse of "translate to t, then scale by (1, 1, sz)", row-major with the translation in the last
// column: p' = S^-1 (p - t).
void CraneEntryInverse(float* m, float tx, float ty, float tz, float sz) {
    // Scaling z by 1 / sz makes the box test a plain comparison with -1 and 1: a point sz away
    // from tz along z maps to exactly 1 or -1.
    std::fill(m, m + 16, 0.0f);
    m[0] = 1.0f;
    m[5] = 1.0f;
    m[10] = 1.0f / sz;
    m[15] = 1.0f;
    m[3] = -tx;
    m[7] = -ty;
    m[11] = -tz / sz;
}

// Moves `value` one step a time toward `target` with the rate per frame; clamped into [0, 1].
float StepCraneLevel(float value, bool on, float up, float down) {
    value += on ? up : -down;
    return std::clamp(value, 0.0f, 1.0f);
}
}  // namespace

// The entry boxes are placeholders around the origin until OnStart places them.
organizer::organizer(CActionMini14Klimbo* action) : owner(action) {
    bystanderFade = bystanderFadeTarget = 1.0f;
    for (int m = 0; m < 2; ++m) CraneEntryInverse(entryBox[m], 0, 0, 0, 1.0f);
}

// Render objects and the audience may already be gone through OnEnd, which leaves the audience
// pointer null so that deleting it again does nothing. The archive is freed here and not in OnEnd.
organizer::~organizer() {
    ReleaseRenderObjects();
    delete audience;
    delete archive;
}

// A point is inside when its three transformed coordinates lie within -1 to 1, borders included.
// With the values from OnStart, machine 0's box spans x -1.34 to 0.66, y 0.017 to 2.017 and z
// about -1.752 to -0.252; machine 1's spans z -3.2575 to -1.7575, so the two never overlap.
bool organizer::IsInEntryVolume(int32_t m, const float* p) const {
    const float* e = entryBox[m];
    for (int row = 0; row < 3; ++row) {
        const float v = e[row * 4] * p[0] + e[row * 4 + 1] * p[1] + e[row * 4 + 2] * p[2] + e[row * 4 + 3];
        if (v < -1.0f || v > 1.0f) return false;
    }
    return true;
}

// Compares addresses only and never reads through t, so a pointer to a task that has since been
// destroyed can still be asked about.
bool organizer::HasTask(const task* t) const {
    for (uint32_t i = 0; i < ChildCount(); ++i)
        if (ChildAt(i) == t) return true;
    return false;
}

void organizer::OnStart() {
    const mg_ufo_allocator_scope scope;
    CScenarioState::SetNamedFlag(kFlagEntryRequest, 0);
    ShowActionButton(0, 30);
    COwnedSIXAXISListener::Attach(&listener, 0, kListenerRow);
    // Assigned rather than merged, which drops every flag of an earlier run. It has to come before
    // the stand-alone checks below.
    flags = kUfoLoadRequested | (IsMissionFlagBit27() != 0 ? kUfoStandAlone : 0u);
    // Works only because the action has already entered the organizer into the loading queue;
    // without a queue the HUD would silently never load.
    EnqueueSibling(&hud);
    AddChild(&hud);
    AddChild(&cam);
    cam.SetOrganizer(this);
    if ((flags & kUfoStandAlone) != 0) cam.CreateQuadCamera();
    CameraMode(1);
    for (int32_t i = 0; i < 2; ++i) {
        claws[i].Reset();
        claws[i].SetMachine(i, this);
    }
    // Played alone, the booth supplies its own ambience stream. Otherwise the handle stays empty
    // and SetMusicLevel goes to the music manager instead.
    ambienceStream = (flags & kUfoStandAlone) != 0 ? CraneSound().PlayAmbience(kBoothAmbience, 30, 100, 1) : kNoSound;
    bgmStream = boothLoopCue = jingleCue = machineCue = voice = kNoSound;
    boothLoopVolume = boothLoopVolumeTarget = jingleVolume = jingleVolumeTarget = 0;
    for (int i = 0; i < 3; ++i) {
        lampOn[i] = 0;
        lampLevel[i] = 0;
    }
    flapOpen = 0;
    flapLevel = 0;
    showerCount = 0;
    showerTimer = 0.5f;
    savedLightDir[0] = savedLightDir[1] = vec4{0, 1, 0, 0};
    framesWithPlayer = 0;
    wonByKind.release();
    wonByKind.grow(kPrizeKinds, 0);
    for (int m = 0; m < 2; ++m) {
        credits[m] = shownCredits[m] = 0;
        creditStepTimer[m] = 0;
    }
    winNoticeTimer = 0;
    bystanderFadeOn = 0;
    bystanderFade = 1.0f;
    bystanderFadeTarget = 2.0f;
    quitFade = 0;
    quitFadeLevel = 0;
    cameraOverrideFrames = 0;
    for (int m = 0; m < 2; ++m) CraneEntryInverse(entryBox[m], kEntryX, kEntryY, -kEntryDepth[m], kEntryScaleZ);
    for (int m = 0; m < 2; ++m) prizeSet[m] = variant[m] = 0;
    // Read once at the start; the story layout check later relies on this value and not on the
    // current character.
    protagonist = GetCurrentProtagonist();
    for (ufo2d_element*& e : hudElements) e = nullptr;
}

// Undoes what the run took from the rest of the game: flags, camera, sound streams, pad listener
// and render target setting. The stand-alone flag must still be intact here, because it decides
// whether there is a quad camera to remove.
void organizer::OnEnd() {
    CScenarioState::SetNamedFlag(kFlagMachine1Empty, 0);
    CScenarioState::SetNamedFlag(kFlagMachine0Empty, 0);
    if ((flags & kUfoStandAlone) != 0) cam.RemoveQuadCamera();
    delete audience;
    audience = nullptr;
    ReleaseRenderObjects();
    for (ufo2d_element*& e : hudElements) e = nullptr;
    CraneSound().StopAllStreams(30);
    for (object_catcher& c : claws) c.End();
    if (listener != nullptr) COwnedSIXAXISListener::Release(&listener);
    if (CActionFighterManager* fm = GetFighterManager()) fm->FlagPlayerRefresh();
    // INT_MAX marks that nothing was saved. Putting it back afterwards keeps a second call from
    // restoring an old value.
    if (savedPingPong != INT_MAX) CRenderTarget::SetPingPong(uint32_t(savedPingPong));
    savedPingPong = INT_MAX;
    if ((flags & kUfoManagerRequest) != 0) {
        if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
        flags &= ~kUfoManagerRequest;
    }
    ShowActionButton(0, 30);
}

// The stream takes whole numbers scaled by 10000, so a level of 0.5 becomes 5000.
void organizer::SetMusicLevel(float level, int32_t frames) {
    if ((flags & kUfoStandAlone) != 0) CraneSound().SetStreamVolume(ambienceStream, int32_t(level * 10000.0f), frames);
    else CraneSound().SetMusicManagerLevel(level, frames);
}

// Applies to the machine being played. A negative n spends credits, and the total stops at 0 and
// at kMaxCredits. The displayed number catches up later in PostPhase.
void organizer::AddCredits(int32_t n) { credits[machine] = std::clamp(credits[machine] + n, 0, kMaxCredits); }

// Looks the pause action up anew at each call, so no pointer outlives it. Without that action, or
// with one of another type under its id, there is no request.
bool organizer::QuitRequested() const {
    const auto* pause = g_pActionManager != nullptr
                            ? dynamic_cast<const CActionSelectPause*>(g_pActionManager->GetById(kSelectPauseActionId))
                            : nullptr;
    return pause != nullptr && pause->m_quitRequest != 0;
}

void organizer::ReadInput() {
    // Clearing first means that a frame without a pad reads as no buttons and centred sticks, not
    // as the last input repeated.
    input = frame_input{};
    input.pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (input.pad == nullptr) return;
    const uint32_t confirm = 1u << (ConfirmButtonIndex & 31);
    input.confirmPressed = PadTestButtons(input.pad, confirm) != 0;
    input.cancelPressed = PadTestButtons(input.pad, 1u << (CancelButtonIndex & 31)) != 0;
    // Held buttons count only where this listener may read them; the stick values only while their axis
    // bits (0 and 2 of its claim) are its own, so a screen above that took them leaves the view still.
    const uint32_t enabled = static_cast<uint32_t>(input.pad->reader != nullptr ? input.pad->reader->buttons : -1);
    const uint32_t axes = input.pad->reader != nullptr ? input.pad->reader->axes : 0xFFu;
    input.confirmHeld = (input.pad->held & enabled & confirm) != 0;
    input.payPressed = (input.pad->pressed & vqd::ePadSquare) != 0;
    input.analog[0] = (axes & 1u) != 0 ? input.pad->left_x : 0.0f;
    input.analog[1] = (axes & 4u) != 0 ? input.pad->left_y : 0.0f;
}

// The frame runs in a fixed order: flag requests and the audience, then dt, input and lamps, then
// one phase handler, and last the shared work in PostPhase. Until loading is finished only
// LoadStep runs.
void organizer::OnPostUpdate() {
    if ((flags & kUfoLoaded) == 0) {
        LoadStep();
        return;
    }
    // The increment sits last in the test, so only frames in which the player exists are counted
    // and the camera is taken on the 31st. The count is not restarted if the player disappears in
    // between.
    if ((flags & kUfoCameraTaken) == 0 && CranePlayer().Exists() && ++framesWithPlayer > 30) {
        cam.TakeCamera();
        flags |= kUfoCameraTaken;
    }
    // One refill a frame: a second machine's request waits for the next frame.
    if (CScenarioState::TestNamedFlag(kFlagRefill0, 1) != 0) {
        DrawLayout(0);
        CScenarioState::SetNamedFlag(kFlagRefill0, 0);
    } else if (CScenarioState::TestNamedFlag(kFlagRefill1, 1) != 0) {
        DrawLayout(1);
        CScenarioState::SetNamedFlag(kFlagRefill1, 0);
    }
    CheckStoryLayout();
    UpdateTargetAndAudience();
    CreateAudience();
    if (audience != nullptr) audience->ClearEvents();

    // A fixed step chosen from the frame rate mode, not a measured time.
    dt = g_pActionManager != nullptr && g_pActionManager->IsFrameRateHalved() ? 1.0f / 30.0f : 1.0f / 60.0f;
    // Lamps and flap are requests for one frame: whatever wants them on has to set them again
    // every frame, and the levels in PostPhase smooth out the switching.
    for (int32_t& l : lampOn) l = 0;
    flapOpen = 0;
    const uint32_t phaseAtStart = phase;
    phaseChanged = false;
    if (phase >= kPhaseAtMachine) {
        ReadInput();
        if (phase == kPhaseFirstMove && Claw() == ClawState::MoveSideways && !claws[machine].IsArrived())
            lampOn[0] = input.confirmHeld ? 1 : 0;
        if (phase == kPhaseSecondMove) lampOn[1] = input.confirmHeld ? 1 : 0;
        if (audience != nullptr) {
            const int32_t mode = cam.GetMode();
            const float target = mode == 5 || mode == 6 ? 1.0f : 0.0f;
            // The onlooker fades in fast and out slowly. From 0 the alpha goes 0.3, 0.51 and so on
            // towards 1; from 1 it goes 0.95, 0.9025 towards 0.
            const float rate = target > 0 ? 0.3f : 0.05f;
            audience->SetAlpha(audience->GetAlpha() + (target - audience->GetAlpha()) * rate);
        }
    } else {
        ReadInput();
    }
    // The phase is read once, so a handler that calls SetPhase hands over to the new phase in the
    // next frame.
    switch (phase) {
    case kPhaseOutside: PhaseOutside(); break;
    case kPhaseEntering: PhaseEntering(); break;
    case kPhaseAtMachine: PhaseAtMachine(dt); break;
    case kPhaseFirstMove: PhaseFirstMove(dt); break;
    case kPhaseSecondMove: PhaseSecondMove(dt); break;
    case kPhaseGrab: PhaseGrab(dt); break;
    case kPhaseDrop: PhaseDrop(dt); break;
    case kPhaseWin: PhaseWin(dt); break;
    default: break;
    }
    PostPhase(dt, phaseAtStart);
}

void organizer::CheckStoryLayout() {
    // Set only once one of the two outcomes below has been carried out. The early returns leave it
    // clear, so the conditions are looked at again each frame until they hold.
    if (storyLayoutChecked != 0) return;
    if (CScenarioState::TestNamedFlag(kFlagStoryLayoutAsked, 1) == 0 ||
        CScenarioState::TestNamedFlag(kFlagStoryLayoutDone, 1) != 0 || protagonist != kStoryLayoutProtagonist)
        return;
    if (StageAreaNumber() != kStoryLayoutArea) return;
    // The end flag wins when both flags are set.
    if (CScenarioState::TestNamedFlag(kFlagStoryLayoutEnd, 1) != 0) {
        PlaceStoryLayout22();
        storyLayoutChecked = 1;
    } else if (CScenarioState::TestNamedFlag(kFlagStoryLayoutRestore, 1) != 0) {
        RefillBothMachines();
        storyLayoutChecked = 1;
    }
}

// The claws and the physics come near the end, after the phase handler has set this frame's
// states, and the phase clock comes after them because it counts the physics steps. Moving the
// clock ahead would make it use the previous frame's count.
void organizer::PostPhase(float step, uint32_t phaseAtStart) {
    crane_sound& sound = CraneSound();
    // Booth loop and win jingle follow their target volumes while they play.
    if (boothLoopVolume > 0.05f) {
        // The loop is followed only while its volume is above 0.05, so whoever starts it must
        // raise boothLoopVolume itself; raising the target alone would have no effect. A fade
        // towards 0 also stops being followed at that mark.
        const int32_t status = sound.CueStatus(boothLoopCue);
        if (status == 1 || status == 2) {
            sound.SetCueVolume(boothLoopCue, boothLoopVolume);
            boothLoopVolume += (boothLoopVolumeTarget - boothLoopVolume) * 0.05f;
        } else {
            boothLoopVolume = boothLoopVolumeTarget = 0;
            flags &= ~kUfoBoothLoopOn;
            // With the booth loop over, the music comes back to full across 120 frames, but only
            // in these early phases of a play.
            if (phase == kPhaseAtMachine || (phase == kPhaseFirstMove && sound.IsStreamStarted(bgmStream)))
                SetMusicLevel(1.0f, 120);
        }
    }
    if (jingleVolume > 0.05f) {
        const int32_t status = sound.CueStatus(jingleCue);
        if (status == 1 || status == 2) {
            sound.SetCueVolume(jingleCue, jingleVolume);
            jingleVolume += (jingleVolumeTarget - jingleVolume) * 0.05f;
        } else {
            jingleVolume = jingleVolumeTarget = 0;
            flags &= ~kUfoJingleOn;
        }
    }
    // A lamp needs four frames to light fully and five to go dark.
    for (int i = 0; i < 3; ++i) lampLevel[i] = StepCraneLevel(lampLevel[i], lampOn[i] != 0, 0.25f, 0.2f);
    // Opening takes about 50 frames and closing about 34.
    flapLevel = StepCraneLevel(flapLevel, flapOpen != 0, 0.02f, 0.03f);
    constexpr float kPi = 3.14159265358979f;
    // The cosine makes the swing start and stop gently. Level 0.25 gives about 10.5 degrees, 0.5
    // gives 36 and 1 gives the full 72.
    flapAngle = (0.5f - 0.5f * std::cos(kPi * flapLevel)) * 0.4f * kPi;
    // The prize flaps hang in their windows; the played machine's swings up about its hinge line (x).
    static constexpr float kFlapPlace[2][3] = {{-0.67722f, 0.56518f, 0.60036f}, {0.19275f, 0.56518f, 0.60036f}};
    for (int32_t m = 0; m < 2; ++m) {
        mesh* flap = meshes[kPrizeOutFlap0 + m];
        if (flap == nullptr) continue;
        flap->position = bux::vec4{kFlapPlace[m][0], kFlapPlace[m][1], kFlapPlace[m][2], 0.0f};
        // A rotation quaternion takes half the angle. The machine not in play gets 0, the
        // identity, so its flap hangs closed.
        const float half = m == machine ? 0.5f * flapAngle : 0.0f;
        flap->rotation = bux::vec4{std::sin(half), 0.0f, 0.0f, std::cos(half)};
    }
    if ((flags & kUfoPlayerFollowsFade) != 0) {
        CranePlayer().HideForFrame();
        HideTargetForFrame();
    }

    // The credit counter walks one credit every 0.05 s toward the machine's credits.
    if (shownCredits[machine] != credits[machine]) {
        creditStepTimer[machine] += step;
        // At 30 frames a second the timer reads 0.033, then 0.067, which moves one credit and
        // leaves 0.017; the next frame reaches 0.05 and moves another. The small tolerance keeps
        // rounding from delaying that second one by a frame.
        if (creditStepTimer[machine] >= kCreditStep - 1e-6f) {
            // Keep the remainder so the counter walks at the same pace at 30 frames a second.
            creditStepTimer[machine] -= kCreditStep;
            shownCredits[machine] += shownCredits[machine] < credits[machine] ? 1 : -1;
        }
    } else {
        creditStepTimer[machine] = 0;
    }
    // There is room for one digit, so a count of 10 would show as 0.
    if (hudElements[kHudCredits] != nullptr) hudElements[kHudCredits]->ShowDigit(shownCredits[machine] % 10);

    PlaceElement(kHudPlay, 0, 0);
    PlaceElement(kHudPay, 0, 72);
    if (hudElements[kHudLeave] != nullptr) {
        if (phase >= kPhaseEntering) {
            // The leave prompt makes way for whatever is shown, with the pay prompt first, then
            // the money board, then the play prompt.
            if (ElementVisible(kHudPay)) hudOffsetTarget = 84.0f;
            else if ((flags & kUfoMoneyBoard) != 0) hudOffsetTarget = 0;
            else if (ElementVisible(kHudPlay)) hudOffsetTarget = 12.0f;
            else hudOffsetTarget = -64.0f;
        }
        // Covers 40 percent of the remaining way each frame: from 0 towards 84 it goes 33.6, then
        // 53.76.
        hudOffset += (hudOffsetTarget - hudOffset) * 0.4f;
        PlaceElement(kHudLeave, 0, hudOffset);
    }
    if ((flags & kUfoWinNotice) != 0) {
        winNoticeTimer -= step;
        if (winNoticeTimer < 0) {
            if (CCCC* talk = GetCCCC()) talk->StartClosingNotices();
            flags &= ~kUfoWinNotice;
        }
    }
    if (bystanderFadeOn != 0) {
        // Easing alone never reaches its target, so the way back aims at 2 and is cut off at 1.
        // From 0 that takes 11 frames; a target of 1 would leave the fade running on.
        bystanderFade += (bystanderFadeTarget - bystanderFade) / 16.0f;
        if (bystanderFade > 1.0f) {
            bystanderFade = 1.0f;
            bystanderFadeOn = 0;
        } else if (bystanderFade < 0) {
            bystanderFade = 0;
        }
        // Its last step (back to full) is written too, so nobody is left half faded.
        FadeBystanders();
    }
    if (quitFade != 0) {
        // Heads for -1 so that it really crosses 0, about 45 frames after starting at 1.
        quitFadeLevel -= (quitFadeLevel + 1.0f) / 64.0f;
        if (quitFadeLevel < 0) quitFade = 0;
    } else if (QuitRequested()) {
        quitFade = 1;
        quitFadeLevel = 1.0f;
    }
    // Both claws move before the physics step, so the bodies chase this frame's point. The
    // contacts they read here come from the previous frame's step.
    for (object_catcher& c : claws) c.Update(step);
    StepPhysics(step);
    // The extra flag catches a SetPhase call that names the phase already running, which restarts
    // its clock too.
    if (phaseChanged || phase != phaseAtStart) {
        phaseTime = 0;
    } else {
        // The 60 Hz frames this frame covers, as the physics step counted them: the action manager's game
        // speed, and two at half rate.
        phaseTime += float(physicsSteps) / 60.0f;
    }
    // Holds the phase this frame began with, even when the handler has since moved on.
    previousPhase = phaseAtStart;
}

void organizer::HideTargetForFrame() {
    // Both 0 and kEntityNoId stand for no target. The lookup by id in each frame gives nothing to
    // hide once the entity is gone, instead of leaving a dangling pointer.
    if (targetEntity == 0 || targetEntity == kEntityNoId || g_pEntityManager == nullptr) return;
    if (auto* target = dynamic_cast<Human*>(g_pEntityManager->FindById(targetEntity))) target->RequestDrawSkip();
}

// Must run every frame while the level is below full, because the alpha and the draw skip it hands
// out are requests for one update.
void organizer::FadeBystanders() {
    CActEntityManager* entities = g_pEntityManager;
    if (entities == nullptr) return;
    for (Entity** slot = entities->ActiveBegin(); slot != entities->ActiveEnd(); slot = entities->ActiveNext(slot)) {
        auto* human = dynamic_cast<Human*>(*slot);
        // The onlooker is left out because its alpha is eased separately during play.
        if (human == nullptr || (audience != nullptr && audience->IsOwnCharacter(human))) continue;
        if (bystanderFade > 1.0f / 65536.0f) {
            // Held as the character's alpha for its next visibility update: its own distance fade would
            // otherwise pull the level back towards full before it is drawn.
            human->m_oneShotAlphaFlag = 1;
            human->m_oneShotAlpha = bystanderFade;
        } else {
            human->RequestDrawSkip();
        }
    }
}

// Phases should change through here: the flag is what restarts the phase clock when the same phase
// is entered again.
void organizer::SetPhase(uint32_t p) {
    phase = p;
    phaseChanged = true;
}

void organizer::CameraMode(int32_t mode) { task::SendMessage(&cam, 1, mode, 0); }

}  // namespace mg_ufo
