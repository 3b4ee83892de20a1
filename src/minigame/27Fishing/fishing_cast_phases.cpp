// The phases of a cast: aim on the bouncing meter, the cast scene, the lure's flight, the bite, the strike,
// the fight against the line tension and the landing scene; every failure ends in the result talk.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/hact/hact_manager.h"
#include "src/minigame/27Fishing/bc_sea_trail.h"
#include "src/minigame/32BoatChase/mgbc_sea.h"
#include "src/minigame/27Fishing/fishing_camera.h"
#include "src/minigame/27Fishing/fishing_fish_ctrl.h"
#include "src/minigame/27Fishing/fishing_layout.h"
#include "src/minigame/27Fishing/fishing_line.h"
#include "src/minigame/27Fishing/fishing_manager.h"
#include "src/minigame/27Fishing/fishing_rod.h"
#include "src/mission/mt_random.h"
#include "src/ptc/ptc_manager.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/pad_vibration.h"

namespace {

constexpr uint32_t kCastRodReadyCue = 0x10002;
constexpr uint32_t kCastInputCue = 0x10003;
constexpr uint32_t kCastIndicatorCue = 0x2C90008;
constexpr uint32_t kCastFlyingCue = 0x2C9000C;
constexpr uint32_t kCastLandedCue = 0x2C9000B;
constexpr uint32_t kCastBiteTickCue = 0x2C90007;
constexpr uint32_t kCastCatchCue = 0x2C90009;
constexpr uint32_t kCastJunkCue = 0x2C9000A;
constexpr uint32_t kCastSplashEffect = 112510002;
constexpr uint32_t kCastBiteEffect = 159780001;
// The sheet fills the upper 16 bits of a cue id and is picked by character; CastFailureFrame puts
// the cue number in the lower bits. Sheet 151 with cue 4 gives 0x970004.
constexpr uint32_t kCastVoiceSheets[4] = {151, 1347, 1370, 1348};
// Compared after the increment, so 300 idle steps in a row are allowed and the 301st loses the
// fish.
constexpr int32_t kCastIdleLimit = 300;

CActionHActManager* CastScenes() { return GetHActManager(); }

// The playing scene passed the frame in its last step; a scene that could not be asked for counts as
// having passed every frame, so the cast never waits for it.
bool CastScenePassed(const CFishingManager& m, float frame) {
    if (m.sceneMissing != 0) return true;
    const CActionHActManager* hact = CastScenes();
    return hact != nullptr && hact->ClockReachedOnce(frame);
}

// Returns a huge frame number when there is no scene, so waits of the form "frame < limit" end at
// once. In whole-frame mode the clock is rounded down after adding 0.25, so a clock just short of
// a frame counts as that frame: 38.8 becomes 39, while 38.7 stays 38.
float CastSceneFrame(const CFishingManager& m) {
    if (m.sceneMissing != 0) return 1.0e9f;
    const CActionHActManager* hact = CastScenes();
    if (hact == nullptr) return 1.0e9f;
    return hact->m_wholeFrame != 0 ? std::floor(hact->m_clockCurrent + 0.25f) : hact->m_clockCurrent;
}

// Answers false for a missing scene, the reverse of CastScenePassed, because its callers wait for
// the scene to end. Either answer lets the cast go on.
bool CastSceneActive(const CFishingManager& m) {
    if (m.sceneMissing != 0) return false;
    const CActionHActManager* hact = CastScenes();
    return hact != nullptr && hact->IsActive();
}

// The scene's player position becomes its next step's frame.
void CastSceneResync() {
    if (CActionHActManager* hact = CastScenes()) hact->RequestClockJump(hact->m_clockCurrent);
}

// A failed request is recorded, not returned: sceneMissing is what the three scene queries above
// test first. It is rewritten by each request, so one missing scene does not affect the next.
void CastRequestScene(CFishingManager& m, const char* name) {
    static constexpr float kZero[4] = {};
    CActionHActManager* hact = CastScenes();
    m.sceneMissing = hact == nullptr || hact->RequestByName(name, kZero, 0) == 0 ? 1 : 0;
}

void CastRequestSceneOfRow(CFishingManager& m, int32_t row) {
    // Sixteen bytes hold the longest 32-bit result: 4 characters of prefix, 11 of a negative
    // number and the terminator.
    char name[16];
    std::snprintf(name, sizeof name, "MGM_%d", FishingSceneArchive(row));
    CastRequestScene(m, name);
}

bool CastDecidePressed(const CFishingManager& m) {
    const PadButtonState* pad = m.listener != nullptr ? m.listener->GetInputState() : nullptr;
    // Masking the index keeps the shift below 32, the range in which shifting a 32-bit value is
    // defined.
    return pad != nullptr && PadTestButtons(pad, 1u << (ConfirmButtonIndex & 31)) != 0;
}

// True for as long as the button is held, so a caller that must react once has to move on to
// another step, as StepAim does.
bool CastMouseHeld() {
    if (!FishingMouseInUse()) return false;
    const InputMouse* mouse = g_pInputMouse.load();
    return mouse != nullptr && mouse->GetButtonHeld(0) != 0;
}

void CastCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 18); }

void CastVibrate(int32_t pattern, int32_t precedence) { RequestPadVibration(pattern, precedence, 1, 0, 0); }

bool CastBigFish(const CFishingManager& m) { return m.fishCtrl != nullptr && m.fishCtrl->IsBigFish(); }

int32_t CastDepth(CFishingManager& m) { return m.layout != nullptr ? m.layout->UpdateDepthDisplay() : 0; }

float CastCueVolume(float d) { return d <= 50.0f ? 1.0f - (d / 50.0f) * (d / 50.0f) * 0.7f : 0.3f; }

float CastClamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Builds an identity matrix with the position in elements 12 to 14; the fourth component of p is
// not used.
void CastMatrixAt(float matrix[16], const float p[4]) {
    std::memset(matrix, 0, sizeof(float) * 16);
    matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.0f;
    matrix[12] = p[0];
    matrix[13] = p[1];
    matrix[14] = p[2];
}

void CastMoveBiteEffect(CFishingManager& m, const float lure[4]) {
    if (CPtcInstance* effect = m.biteEffect.get()) {
        float matrix[16];
        CastMatrixAt(matrix, lure);
        effect->SetMatrix(matrix);
    }
}

// The particle is killed through its manager while the handle still names it, and the handle is
// cleared afterwards. With no live effect this does nothing but clear the handle.
void CastKillBiteEffect(CFishingManager& m) {
    if (CPtcInstance* effect = m.biteEffect.get()) {
        if (CActionPtcMan* particles = GetPtcManager()) particles->Kill(effect);
    }
    m.biteEffect.reset(nullptr);
}

// The wake trail follows the lure and leaves rings on the sea.
void CastEmitTrail(CFishingManager& m, const float lure[4]) {
    if (m.wakeTrail != nullptr) MGBCSea::EmitTrail(m.wakeTrail, lure);
}

void CastStopReel(CFishingManager& m) {
    if (m.tackle != nullptr && m.tackle->line != nullptr) m.tackle->line->StopReelCue();
}

void CastStepTensionZone(CFishingManager& m) {
    const int32_t zone = m.layout->StepTension();
    // The part is shown again only when the zone differs from the last one shown, so a steady zone
    // causes no ShowPart call.
    if (zone != m.tensionZoneShown) {
        m.tensionZoneShown = zone;
        m.layout->ShowPart(5, zone, 0);
    }
}

// Ends a cast without a fish while staying in the current phase, whose handler goes on calling
// step. StepNoCatch counts its frames from 0 and uses stepFlag for its one-time message, so both
// are cleared here. Callers set resultCode first, for the talk that follows.
void CastCommonExit(CFishingManager& m) {
    m.stepFlag = 0;
    m.step = &CFishingManager::StepNoCatch;
    m.frameCounter = 0;
}

// Reads the array in place as a FishingVec4, so it must hold four floats and outlive the
// reference.
const FishingVec4& CastVec(const float v[4]) { return *reinterpret_cast<const FishingVec4*>(v); }

FishingVec4 CastLure(const CFishingManager& m) {
    FishingVec4 v;
    m.LurePosition(&v.x);
    return v;
}

}  // namespace

// Starts at full volume at any depth and settles within 60 frames to the curve of CastCueVolume.
// At 30 frames h is 0.5, so depth 50 gives 1 - 0.7 * 0.5 = 0.65, and the far branch gives the same
// 0.3 + 0.35. A negative age counts as fully settled.
float FishingBiteCueVolume(float depth, int64_t sinceBite) {
    const int64_t e = sinceBite < 0 || sinceBite > 60 ? 60 : sinceBite;
    const float h = CastClamp01((60.0f - float(e)) / 60.0f);
    return depth <= 50.0f ? 1.0f - (depth / 50.0f) * (depth / 50.0f) * 0.7f * (1.0f - h) : 0.3f + 0.7f * h;
}

// ---- aim and cast
void CFishingManager::PhaseReady() {
    camera->SnapToPreset(0);
    for (int32_t part : {6, 4, 7}) layout->ShowPart(part);
    SetPhase(16);
}

void CFishingManager::PhaseWaitRod() {
    layout->UpdateDepthDisplay();
    // Holds the phase until the tackle reports the aiming state. The step is set before the phase
    // changes, because PhaseAim runs nothing without one.
    if (tackle->state != kFishingTackleAiming) return;
    layout->ShowPart(5);
    layout->ShowPart(3);
    CastCue(kCastRodReadyCue);
    step = &CFishingManager::StepAim;
    SetPhase(17);
}

void CFishingManager::PhaseAim() {
    layout->UpdateDepthDisplay();
    if (tackle->state == kFishingTackleAiming) camera->FollowPoint(CastVec(tackle->rod->lineBend));
    if (step != nullptr) step(*this);
}

// Moves the meter first and then reads it, so a press takes the value of this very frame. The
// press branch returns early: once the power is fixed, the indicator check below must not show or
// sound anything more.
void CFishingManager::StepAim(CFishingManager& m) {
    CFishingLayout& hud = *m.layout;
    hud.StepMeter();
    if (CastDecidePressed(m) || CastMouseHeld()) {
        hud.HidePart(2);
        // The bait range is tried first, so an indicator inside it gets variant 4 even if the
        // meter is also on one; variant 3 is the fallback.
        if (hud.FindIndicatorInBaitRange(m.baitRangeLow, m.baitRangeHigh) != 0)
            hud.ShowPart(2, 4, 0);
        else if (hud.FindIndicatorAtMeter() != 0)
            hud.ShowPart(2, 3, 0);
        // The meter value is cut to a whole number, and a biter is chosen from it before the lure
        // has flown. StepWaitBite may choose again from the measured distance.
        m.tackle->castPower = int32_t(hud.meterValue);
        m.fishCtrl->ChooseBiter(uint32_t(m.tackle->castPower), uint32_t(m.baitRangeLow), uint32_t(m.baitRangeHigh),
                                m.baitKindFlags);
        CastCue(kCastInputCue);
        m.frameCounter = 0;
        m.step = &CFishingManager::StepCastScene;
        return;
    }
    const int32_t value = int32_t(hud.meterValue);
    // Forgetting the last indicator at either end of the meter lets the next sweep announce the
    // same one again. In between, staying on one indicator sounds the cue once.
    if (value == 0 || value == int32_t(hud.meterMax)) m.indicatorShown = -1;
    if (hud.FindIndicatorAtMeter() != 0 && hud.currentIndicator != m.indicatorShown) {
        const int32_t found = hud.currentIndicator;
        hud.ShowPart(2, 3, 0);
        CastCue(kCastIndicatorCue);
        m.indicatorShown = found;
    }
}

// Counts 61 calls, requests the scene on the 62nd and changes phase on the call after that, with
// stepFlag marking that the request was made. It needs stepFlag and frameCounter to be 0 on entry.
void CFishingManager::StepCastScene(CFishingManager& m) {
    if (m.stepFlag != 0) {
        m.SetPhase(18);
        m.step = nullptr;
        m.frameCounter = 0;
        m.stepFlag = 0;
        return;
    }
    if (++m.frameCounter <= 61) return;
    CastRequestScene(m, "MGM_28010");
    m.stepFlag = 1;
}

void CFishingManager::PhaseHideHud() {
    for (int32_t part : {0, 1, 2, 3}) layout->HidePart(part);
    SetPhase(19);
}

void CFishingManager::PhaseCastScene() {
    if (sceneMissing != 0 || IsHActPlaying()) {
        // The comparisons rely on the order of the tackle states. They also split the two moments
        // over separate calls: with a missing scene both frames count as passed, and the first
        // call still only starts the cast while the next one goes on to the flight.
        if (tackle->state < kFishingTackleCasting && CastScenePassed(*this, 75.0f)) {
            tackle->state = kFishingTackleCasting;
            tackleOverride = 1;
        } else if (tackle->state >= kFishingTackleCasting && CastScenePassed(*this, 125.0f)) {
            CastSceneResync();
            camera->SnapToPreset(1);
            camera->StartEyeSpring(0, 0.1f, 0.3f);
            cameraSide = int32_t((g_pMtRandom != nullptr ? g_pMtRandom->Next() : 0u) & 1u);
            // Puts the smoothed look-at point on the lure at once, so PhaseLureOut does not start
            // by easing over from an older target.
            camera->ResetTarget(CastLure(*this));
            step = &CFishingManager::StepLureFlight;
            stepFlag = 0;
            SetPhase(20);
            tackleOverride = 0;
        }
    }
    if (tackleOverride != 0) layout->UpdateDepthDisplay();
}

// ---- lure out and bite
void CFishingManager::PhaseLureOut() {
    static constexpr FishingVec4 kZero{};
    camera->TrackTarget(CastLure(*this), 0, kZero);
    if (tackle->rod->swingLate != 0) camera->StepEyeSpring();
    if (tackle->state > kFishingTackleCasting) camera->FollowPoint(CastVec(tackle->rod->lineBend));
    layout->UpdateDepthDisplay();
    if (step != nullptr) step(*this);
}

// Runs until the line reports that the lure has landed. From a meter value of 75 up the camera
// looks from the side drawn in PhaseCastScene; stepFlag keeps the flying cue to a single play.
void CFishingManager::StepLureFlight(CFishingManager& m) {
    const FishingVec4 lure = CastLure(m);
    if (m.layout->meterValue >= 75.0f) m.camera->LookFromSide(m.cameraSide, lure);
    m.camera->ZoomIn();
    if (m.stepFlag == 0) {
        CastCue(kCastFlyingCue);
        m.stepFlag = 1;
    }
    if (m.tackle->line->landed == 0) return;
    m.tackle->lineActive = 1;
    if (CActionPtcMan* particles = GetPtcManager()) {
        float matrix[16];
        CastMatrixAt(matrix, &lure.x);
        particles->PlayWithMatrix(kCastSplashEffect, matrix);
    }
    CastCue(kCastLandedCue);
    // StepWaitBite uses stepFlag for its one-time prompt and frameCounter as the clock of the
    // bite, so both must start from 0.
    m.stepFlag = 0;
    m.frameCounter = 0;
    m.step = &CFishingManager::StepWaitBite;
}

// Lets the fish controller advance the bite and then acts on the state it reports. frameCounter is
// passed by reference and is counted up inside UpdateBite, not here, so this step must not
// increment it as well.
void CFishingManager::StepWaitBite(CFishingManager& m) {
    if (m.frameCounter > 60) m.camera->ZoomOut();
    CFishingFishCtrl& fish = *m.fishCtrl;
    fish.UpdateBite(m.frameCounter);
    float lure[4];
    m.LurePosition(lure);
    switch (fish.biteState) {
        case kFishingBiteNone:
        case kFishingBiteWaiting: {
            const int32_t distance = m.layout->MeasureLureDistance();
            // ChooseBiter draws at random and discards the earlier choice, so it runs again only
            // when the distance has changed. Calling it on each frame would keep swapping the
            // fish. From the nibble on, the choice stands.
            if (distance != m.lureDistanceUsed) {
                fish.ChooseBiter(uint32_t(distance), uint32_t(m.baitRangeLow), uint32_t(m.baitRangeHigh), m.baitKindFlags);
                m.lureDistanceUsed = distance;
            }
            break;
        }
        case kFishingBiteNibble:
            // Pulling during the nibble is too early and costs the fish; it shares result 5 with
            // pulling too late, in the escaped case below. Result 4 is for no bite at all.
            if (CastDecidePressed(m)) {
                m.resultCode = 5;
                CastCommonExit(m);
            }
            break;
        case kFishingBiteBiting: {
            // The first biting frame creates the effect, trail, cue and stream; later frames move
            // the effect and trail with the lure and set the cue volume by depth and age of the
            // bite.
            if (m.biteStarted == 0) {
                if (CActionPtcMan* particles = GetPtcManager()) {
                    float matrix[16];
                    CastMatrixAt(matrix, lure);
                    m.biteEffect.reset(particles->PlayWithMatrix(kCastBiteEffect, matrix));
                }
                if (m.wakeTrail == nullptr) {
                    m.wakeTrail = new (std::nothrow) BcSeaTrail;
                    // The allocation may fail without stopping the cast: the trail is set up only
                    // if it exists, and CastEmitTrail skips a null one.
                    if (m.wakeTrail != nullptr) MGBCSea::InitTrail(m.wakeTrail, lure);
                }
                m.biteStarted = 1;
                snd_cue::Play(kFishingBiteCue, &m.biteCue, 0, 18);
                m.hitStream = snd_stream::PlayAdxFade(CastBigFish(m) ? "data/sound/stream/fishing_bighit.adx"
                                                                     : "data/sound/stream/fishing_hit.adx",
                                                      0, 100, 0, 0);
            } else {
                const float d = float(CastDepth(m));
                CastMoveBiteEffect(m, lure);
                snd_cue::SetVolume(m.biteCue, FishingBiteCueVolume(d, int64_t(m.frameCounter) - int64_t(fish.biteStart)));
                CastEmitTrail(m, lure);
            }
            m.tackle->state = kFishingTackleBite;
            m.tackle->lineActive = 0;
            if (m.stepFlag == 0 && fish.bitFlag != 0) {
                m.layout->ShowPart(11);
                CastVibrate(CastBigFish(m) ? 6 : 3, 1);
                m.stepFlag = 1;
            }
            if (m.frameCounter % 20 == 0) CastCue(kCastBiteTickCue);
            if (CastDecidePressed(m)) {
                // The struck state makes UpdateHookedFish switch from the run-off to the swim
                // patterns. Leaving this step also ends the UpdateBite calls, so the bite window
                // can no longer expire.
                fish.biteState = kFishingBiteStruck;
                CastStopReel(m);
                CastRequestScene(m, "MGM_28020");
                m.step = &CFishingManager::StepStruck;
                m.frameCounter = 0;
            }
            break;
        }
        case kFishingBiteEscaped:
            m.layout->HidePart(11);
            m.tackle->state = kFishingTackleNoCatch;
            m.tackle->line->straight = 0;
            m.resultCode = 5;
            snd_stream::Stop(m.hitStream, 0);
            CastCommonExit(m);
            break;
        case kFishingBiteNothing:
            m.tackle->state = kFishingTackleNoCatch;
            m.resultCode = 4;
            CastCommonExit(m);
            break;
        default: break;
    }
}

// ---- strike and fight
void CFishingManager::StepStruck(CFishingManager& m) {
    // Takes one call to hand over from waiting to striking. stepFlag is cleared because
    // PhaseStrike reuses it for the stream volume, and biteStarted so that the next bite creates
    // its effects again.
    m.SetPhase(21);
    m.step = &CFishingManager::StepStrike;
    m.stepFlag = 0;
    m.biteStarted = 0;
    m.frameCounter = 0;
}

void CFishingManager::PhaseStrike() {
    layout->RaiseTensionFloor();
    CastStepTensionZone(*this);
    // Tried again on each frame until the stream reports that it is playing; stepFlag then stops
    // further volume calls.
    if (stepFlag == 0 && snd_stream::IsPlaying(hitStream)) {
        snd_stream::SetVolume(hitStream, 100, 0);
        stepFlag = 1;
    }
    if (step != nullptr) step(*this);
}

void CFishingManager::StepStrike(CFishingManager& m) {
    m.layout->HidePart(11);
    m.layout->ShowPart(8);
    CastVibrate(CastBigFish(m) ? 8 : 4, 2);
    // Ambience and sea are turned down for the fight; StepLandEnd sets them to 80 and 25 after a
    // catch.
    snd_stream::SetVolume(m.ambienceStream, 60, 0);
    snd_stream::SetVolume(m.seaStream, 10, 0);
    m.step = &CFishingManager::StepStrikeScene;
}

void CFishingManager::StepStrikeScene(CFishingManager& m) {
    if (!CastScenePassed(m, 49.0f)) return;
    CastSceneResync();
    m.step = &CFishingManager::StepFightStart;
}

void CFishingManager::StepFightStart(CFishingManager& m) {
    // Waits for the strike scene to end before the fight state is set; with a missing scene the
    // fight starts at once.
    if (CastSceneActive(m)) return;
    m.tackle->state = kFishingTackleFight;
    m.tackle->lineActive = 1;
    const FishingVec4 lure = CastLure(m);
    // The reset comes before tracking, so the look-at point starts on the lure and is not eased
    // there from the last position.
    m.camera->ResetTarget(lure);
    m.camera->TrackTarget(lure, 1, CastVec(m.tackle->rod->lineBend));
    m.camera->SetRollReference(CastVec(m.tackle->rod->tipPoint));
    m.layout->SetScreenPoint(&lure.x);
    m.layout->FollowScreenPoint(&lure.x);
    m.idleFrames = 0;
    m.SetPhase(22);
    m.step = &CFishingManager::StepFight;
    m.stepFlag = 0;
}

void CFishingManager::PhaseFight() {
    const FishingVec4 lure = CastLure(*this);
    camera->TrackTarget(lure, 1, CastVec(tackle->rod->lineBend));
    camera->SetRollReference(CastVec(tackle->rod->angles));
    // Each zoom call covers 5% of the gap that is left. From 50 toward 40 the field of view goes
    // to 49.5, then 49.025, so switching direction never makes it jump.
    if (tackle->line->reelSound == 2)
        camera->ZoomIn();
    else
        camera->ZoomOut();
    layout->FollowScreenPoint(&lure.x);
    if (step != nullptr) step(*this);
}

// Checks the ends of the fight in a fixed order: landed, too deep, tension, idling. The first two
// return, so a fish that reaches depth 0 is caught even if the tension would have broken the line
// on the same frame.
void CFishingManager::StepFight(CFishingManager& m) {
    float lure[4];
    m.LurePosition(lure);
    const int32_t depth = CastDepth(m);
    if (m.biteEffect.get() != nullptr) {
        CastMoveBiteEffect(m, lure);
        snd_cue::SetVolume(m.biteCue, CastCueVolume(float(depth)));
    }
    CastEmitTrail(m, lure);
    if (depth == 0) {
        CastStopReel(m);
        snd_stream::Stop(m.hitStream, 90);
        CastRequestSceneOfRow(m, m.fishCtrl->chosen + 2);
        m.step = &CFishingManager::StepLanded;
        return;
    }
    if (CastDepth(m) >= 160) {
        m.resultCode = 7;
        m.step = &CFishingManager::StepLineLost;
        return;
    }
    CastStepTensionZone(m);
    m.tackle->tension = m.layout->tension;
    // Both ends of the tension range lose the fish: 100 or more gives result 6, 0 or less gives 7.
    // There is no return here, so the idle check below still runs and can replace the 6 with a 7.
    if (m.layout->tension >= 100.0f) {
        m.resultCode = 6;
        m.step = &CFishingManager::StepLineLost;
    } else if (m.layout->tension <= 0.0f) {
        m.resultCode = 7;
        m.step = &CFishingManager::StepLineLost;
    }
    if (m.tackle->rod->idle != 0) {
        if (++m.idleFrames > kCastIdleLimit) {
            m.resultCode = 7;
            m.step = &CFishingManager::StepLineLost;
        }
    } else {
        // One step without idling starts the count over, so only an unbroken run reaches the
        // limit.
        m.idleFrames = 0;
    }
}

// ---- landing
void CFishingManager::StepLanded(CFishingManager& m) {
    CastStopReel(m);
    m.SetPhase(23);
    m.step = &CFishingManager::StepLandStart;
    m.stepFlag = 0;
    m.releaseRequested = 0;
}

void CFishingManager::PhaseLandScene() {
    // Fades the bite cue by 0.05 a frame, about twenty frames from 1.0, and then leaves it alone
    // because the level has gone below 0. StepLandEnd sets the level back to 1.0 for the next
    // cast.
    if (fadeLevel >= 0.0f) {
        snd_cue::SetVolume(biteCue, fadeLevel);
        fadeLevel -= 0.05f;
    }
    if (step != nullptr) step(*this);
}

void CFishingManager::StepLandStart(CFishingManager& m) {
    CastKillBiteEffect(m);
    // Deleting a null trail is harmless, so no check is needed; clearing the pointer lets the next
    // bite allocate a new one.
    delete m.wakeTrail;
    m.wakeTrail = nullptr;
    for (int32_t part : {4, 5, 6, 7}) m.layout->HidePart(part);
    m.step = &CFishingManager::StepLandFrame30;
}

void CFishingManager::StepLandFrame30(CFishingManager& m) {
    // This test is true as the scene passes the frame, not for good afterwards, so the steps for
    // 30 and 37 must already be waiting in that order.
    if (!CastScenePassed(m, 30.0f)) return;
    CastVibrate(CastBigFish(m) ? 9 : 5, 1);
    CastVibrate(5, 1);
    m.step = &CFishingManager::StepLandFrame37;
}

void CFishingManager::StepLandFrame37(CFishingManager& m) {
    if (!CastScenePassed(m, 37.0f)) return;
    const int32_t kind = m.fishCtrl->chosen;
    // These two kinds get another cue and no catch banner.
    if (kind == 11 || kind == 13) {
        CastCue(kCastJunkCue);
    } else {
        m.layout->ShowPart(10);
        CastCue(kCastCatchCue);
    }
    m.step = &CFishingManager::StepLandBanner;
}

// Both landing windows are lower bounds: a scene stepping whole frames goes from 39 straight to 40 and
// must still hold the banner and release the scene.
void CFishingManager::StepLandBanner(CFishingManager& m) {
    if (CastSceneFrame(m) < 38.5f) return;
    m.layout->HoldPart(10);
    m.step = &CFishingManager::StepLandRelease;
}

void CFishingManager::StepLandRelease(CFishingManager& m) {
    if (CastSceneFrame(m) < 38.9f) return;
    // A missing scene has nothing to release. The flag is cleared in StepLanded, which allows one
    // request per landing.
    if (m.releaseRequested == 0 && m.sceneMissing == 0) {
        // The scene lets go of the game once: one release request on the action manager's list.
        if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
        m.releaseRequested = 1;
    }
    m.frameCounter = 0;
    m.step = &CFishingManager::StepLandHold;
}

void CFishingManager::StepLandHold(CFishingManager& m) {
    // Holds the catch for 121 calls and goes on at the 122nd.
    if (++m.frameCounter <= 121) return;
    CastSceneResync();
    m.camera->SnapToPreset(0);
    // The fight leaves the field of view somewhere between 40 and 50; it is set outright here,
    // together with the snapped eye, so no zoom is seen.
    m.camera->fieldOfView = 50.0f;
    m.step = &CFishingManager::StepLandEnd;
}

void CFishingManager::StepLandEnd(CFishingManager& m) {
    if (CastSceneActive(m)) return;
    m.layout->HidePart(10);
    snd_cue::Stop(m.biteCue, 1);
    snd_stream::SetVolume(m.ambienceStream, 80, 0);
    snd_stream::SetVolume(m.seaStream, 25, 0);
    m.SetPhase(24);
    m.step = nullptr;
    m.frameCounter = 0;
    m.fadeLevel = 1.0f;
}

// ---- failures
void CFishingManager::StepLineLost(CFishingManager& m) {
    // The steps that lead here have set resultCode already. The phase does not change yet: its
    // handler goes on calling step, which plays out the loss in StepLostFish with frameCounter and
    // stepFlag starting from 0.
    m.fishCtrl->hooked = 0;
    m.fishCtrl->ResetReelRow();
    m.tackle->state = kFishingTackleReelLost;
    m.tackle->line->straight = 0;
    m.tackle->lineActive = 0;
    CastStopReel(m);
    snd_stream::Stop(m.hitStream, 90);
    m.stepFlag = 0;
    m.step = &CFishingManager::StepLostFish;
    m.frameCounter = 0;
}

namespace {

// Shared by both failures, over 181 calls: the cue and effect fade out first, the message and
// voice come at 61, and at 181 everything is cleaned up and the result talk begins. Needs
// frameCounter and stepFlag at 0 on entry.
void CastFailureFrame(CFishingManager& m, bool noCatch) {
    ++m.frameCounter;
    if (m.fadeLevel >= 0.0f) {
        snd_cue::SetVolume(m.biteCue, m.fadeLevel * CastCueVolume(float(CastDepth(m))));
        m.fadeLevel -= 0.05f;
    }
    if (CPtcInstance* effect = m.biteEffect.get()) {
        // Runs from 1 down to 0 over 60 frames, so frame 30 gives 0.5, and stays 0 after that.
        // Without a catch the effect shrinks by the same factor.
        const float f = CastClamp01((60.0f - float(m.frameCounter < 60 ? m.frameCounter : 60)) / 60.0f);
        effect->SetFactor(f);
        if (noCatch) effect->SetScale(f, f, f);
    }
    if (m.frameCounter >= 61 && m.frameCounter <= 180 && m.stepFlag == 0) {
        m.layout->ShowPart(9);
        // A character outside the table falls back to the first voice sheet, which keeps the index
        // in range.
        const int32_t who = m.character >= 0 && m.character < 4 ? m.character : 0;
        CastCue((kCastVoiceSheets[who] << 16) | (noCatch ? 4u : 5u));
        m.stepFlag = 1;
    }
    if (m.frameCounter <= 180) return;
    for (int32_t part : {9, 4, 5, 6, 7}) m.layout->HidePart(part);
    CastKillBiteEffect(m);
    if (noCatch) {
        delete m.wakeTrail;
        m.wakeTrail = nullptr;
    }
    snd_cue::Stop(m.biteCue, 1);
    m.SetPhase(27);
    m.step = &CFishingManager::StepResultTalk;
    m.frameCounter = 0;
    m.stepFlag = 0;
    m.hasFished = 1;
    // The fade has used this level up; the next cast needs it at 1.0 again.
    m.fadeLevel = 1.0f;
}

}  // namespace

void CFishingManager::StepLostFish(CFishingManager& m) { CastFailureFrame(m, false); }
void CFishingManager::StepNoCatch(CFishingManager& m) { CastFailureFrame(m, true); }

void CFishingManager::PhaseMissed() {
    layout->ObeyPauseOnBand();
    camera->FollowPoint(CastVec(tackle->rod->lineBend));
    camera->ZoomOut();
    if (step != nullptr) step(*this);
}

void CFishingManager::StepResultTalk(CFishingManager& m) {
    // Without the talk system there is nothing to wait for: the cast goes on to the closing question.
    if (FishingTalkSystemPresent() && RequestFishingTalk(m.fishingTalkId, m.resultCode) == 0) return;
    m.step = &CFishingManager::StepWaitResultTalk;
}

void CFishingManager::StepWaitResultTalk(CFishingManager& m) {
    // The closing question waits until the talk is over. Its step is set before the phase changes,
    // so the new phase finds it in place.
    if (FishingTalkRunning()) return;
    m.layout->ShowPart(0);
    m.layout->ShowPart(2);
    m.step = &CFishingManager::StepAskContinue;
    m.castFinished = 1;
    m.SetPhase(28);
}
