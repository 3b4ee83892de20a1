// The heat-action clock step (timeline frames per game frame, held on whole frames around camera cuts), the
// speed channels, the skip input and prompt, and the subtitles.
#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_scripted.h"
#include "src/hact/hact_set_camera.h"
#include "src/cse/sprite.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/menu/select_pause.h"
#include "src/msg/caption_lookup.h"
#include "src/effect/effect_play_subtitles.h"
#include "src/save_data/system_data.h"
#include "src/input_device_manager.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace {
namespace hact_clock {

bool IsWhole(float x) { return std::floor(x) == x; }

// StepClock does not sample the camera for cuts in this archive; its cut list still applies.
constexpr int32_t kNoCutTestArchive = 6420;
constexpr int32_t kHActSubtitleOption = 5;  // the system option that shows subtitles
constexpr int32_t kSkipGlyph = 15;
constexpr uint32_t kSkipPromptTexture = 47;  // the sprite manager's texture of the skip prompt
constexpr uint32_t kSkipButton = 1u << 8;
constexpr int32_t kSkipListenerRow = 7;

// The built-in subtitle lines: (start, end, lookup text). The first line of group 0 is fixed at 20-90; the
// windows of the others follow it at 80-frame steps.
struct SubtitleLine {
    // Both ends belong to the window, as FindSubtitle compares with <= on each side.
    uint32_t start;
    uint32_t end;
    const char* key;
};
struct SubtitleEntry {
    uint32_t archiveNo;
    uint16_t group;
    uint16_t lineCount;
    const SubtitleLine* lines;
};

#define HACT_SUB_LINE(g, n) {uint32_t(20 + 80 * (n)), uint32_t(90 + 80 * (n)), "HACT_SUB_" #g "_" #n}
const SubtitleLine kGroup0[] = {HACT_SUB_LINE(0, 0), HACT_SUB_LINE(0, 1)};
const SubtitleLine kGroup1[] = {HACT_SUB_LINE(1, 0), HACT_SUB_LINE(1, 1), HACT_SUB_LINE(1, 2), HACT_SUB_LINE(1, 3),
                                HACT_SUB_LINE(1, 4)};
const SubtitleLine kGroup2[] = {HACT_SUB_LINE(2, 0), HACT_SUB_LINE(2, 1), HACT_SUB_LINE(2, 2), HACT_SUB_LINE(2, 3),
                                HACT_SUB_LINE(2, 4), HACT_SUB_LINE(2, 5), HACT_SUB_LINE(2, 6), HACT_SUB_LINE(2, 7)};
const SubtitleLine kGroup3[] = {HACT_SUB_LINE(3, 0),  HACT_SUB_LINE(3, 1),  HACT_SUB_LINE(3, 2),  HACT_SUB_LINE(3, 3),
                                HACT_SUB_LINE(3, 4),  HACT_SUB_LINE(3, 5),  HACT_SUB_LINE(3, 6),  HACT_SUB_LINE(3, 7),
                                HACT_SUB_LINE(3, 8),  HACT_SUB_LINE(3, 9),  HACT_SUB_LINE(3, 10), HACT_SUB_LINE(3, 11),
                                HACT_SUB_LINE(3, 12), HACT_SUB_LINE(3, 13), HACT_SUB_LINE(3, 14), HACT_SUB_LINE(3, 15),
                                HACT_SUB_LINE(3, 16), HACT_SUB_LINE(3, 17)};
const SubtitleLine kGroup4[] = {HACT_SUB_LINE(4, 0), HACT_SUB_LINE(4, 1), HACT_SUB_LINE(4, 2),
                                HACT_SUB_LINE(4, 3), HACT_SUB_LINE(4, 4), HACT_SUB_LINE(4, 5),
                                HACT_SUB_LINE(4, 6), HACT_SUB_LINE(4, 7), HACT_SUB_LINE(4, 8)};
const SubtitleLine kGroup5[] = {HACT_SUB_LINE(5, 0), HACT_SUB_LINE(5, 1), HACT_SUB_LINE(5, 2),  HACT_SUB_LINE(5, 3),
                                HACT_SUB_LINE(5, 4), HACT_SUB_LINE(5, 5), HACT_SUB_LINE(5, 6),  HACT_SUB_LINE(5, 7),
                                HACT_SUB_LINE(5, 8), HACT_SUB_LINE(5, 9), HACT_SUB_LINE(5, 10), HACT_SUB_LINE(5, 11)};
const SubtitleLine kGroup6[] = {HACT_SUB_LINE(6, 0), HACT_SUB_LINE(6, 1), HACT_SUB_LINE(6, 2),
                                HACT_SUB_LINE(6, 3), HACT_SUB_LINE(6, 4), HACT_SUB_LINE(6, 5),
                                HACT_SUB_LINE(6, 6), HACT_SUB_LINE(6, 7), HACT_SUB_LINE(6, 8)};
const SubtitleLine kGroup7[] = {HACT_SUB_LINE(7, 0), HACT_SUB_LINE(7, 1), HACT_SUB_LINE(7, 2),
                                HACT_SUB_LINE(7, 3), HACT_SUB_LINE(7, 4), HACT_SUB_LINE(7, 5)};
#undef HACT_SUB_LINE

// Expands to three entries, for base, base + 1 and base + 2, that share one group and one set of
// lines; 9410, 9411 and 9412 all show group 0.
#define HACT_SUB_DECADE(base, g, lines)                                                         \
    {base, g, uint16_t(sizeof lines / sizeof lines[0]), lines},                                 \
        {base + 1, g, uint16_t(sizeof lines / sizeof lines[0]), lines}, {                      \
        base + 2, g, uint16_t(sizeof lines / sizeof lines[0]), lines                            \
    }
// Must stay in ascending archive order, because FindSubtitle does a binary search over it. The
// size of 24, eight groups of three archives, is repeated there as the upper bound, so both change
// together.
const SubtitleEntry kSubtitles[24] = {
    HACT_SUB_DECADE(9410, 0, kGroup0), HACT_SUB_DECADE(9420, 1, kGroup1), HACT_SUB_DECADE(9430, 2, kGroup2),
    HACT_SUB_DECADE(9440, 3, kGroup3), HACT_SUB_DECADE(9450, 4, kGroup4), HACT_SUB_DECADE(9460, 5, kGroup5),
    HACT_SUB_DECADE(9470, 6, kGroup6), HACT_SUB_DECADE(9480, 7, kGroup7),
};
#undef HACT_SUB_DECADE

}  // namespace hact_clock
}  // namespace

// Tells whether the next whole frame above x is in the cut list, whose entries are tenths of a
// frame. An entry of 1234 rounds to 123, so x = 122.5 matches, while x = 123.0 is already whole
// and answers false.
bool CHActPlayData::IsCutFrame(float x) const {
    if (hact_clock::IsWhole(x) || cutList == nullptr) return false;
    const float target = std::ceil(x);
    for (uint32_t i = 0; i < cutCount; ++i)
        if (std::round(static_cast<float>(cutList[i]) * 0.1f) == target) return true;
    return false;
}

// Compares the camera now with the camera a little ahead and reports a cut if the look-at point,
// the view direction or the eye moves too far. Without a sampler, or when a sample fails, it
// answers false and the clock runs on.
bool CHActPlayData::IsCameraCut(float cur, float next) const {
    if (cameraSampler == nullptr) return false;
    float a0[3], a1[3], b0[3], b1[3], fovA = 0.0f, fovB = 0.0f;
    if (!cameraSampler(cameraSamplerContext, cur, a0, a1, &fovA)) return false;
    // The second sample lies one step beyond next: with cur 10.0, speed 0.5 and next 10.5 it is
    // taken at 11.0, so a cut on frame 11 is noticed before the clock stops at 10.5.
    if (!cameraSampler(cameraSamplerContext, next + speed, b0, b1, &fovB)) return false;
    auto len = [](const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
    float da[3], db[3], targets[3], eyes[3];
    for (int k = 0; k < 3; ++k) {
        da[k] = a1[k] - a0[k];
        db[k] = b1[k] - b0[k];
        targets[k] = a1[k] - b1[k];
        eyes[k] = a0[k] - b0[k];
    }
    // h is half the view's extent at the target's distance, with the angle in radians. The factors
    // 2 and 0.5 below cancel, so a field of view of 1.0 and a distance of 4 allow the target to
    // move about 2.19 units.
    const float h = std::tan(fovA * 0.5f) * len(da);
    if (len(targets) > 2.0f * h * 0.5f) return true;
    const float la = len(da), lb = len(db);
    if (la > 0.0f && lb > 0.0f) {
        float c = (da[0] * db[0] + da[1] * db[1] + da[2] * db[2]) / (la * lb);
        // Rounding can carry the cosine slightly past 1 or -1, where acos gives NaN and the
        // comparison below would miss the cut.
        c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
        if (std::acos(c) > fovA * 0.5f) return true;
    }
    return len(eyes) > 0.7f;
}

// Answers where the current camera would stand at the given timeline time. The context must be a
// CHActPlayData or null, since the cast checks nothing; with null no motion can be found and the
// camera's present pose is returned.
bool HActSampleCurrentCamera(void* context, float time, float eye[3], float target[3], float* fov) {
    const auto* play = static_cast<const CHActPlayData*>(context);
    CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    if (camera == nullptr) return false;
    CCameraHAct* hact = camera == g_pHeatActionCamera ? g_pHeatActionCamera : nullptr;
    const HActEventBase* cameras = play != nullptr ? play->GetSelectedCameraSet() : nullptr;
    const CHActCameraMotionSet* motion = nullptr;
    for (uint32_t i = 0; hact != nullptr && cameras != nullptr && i < cameras->GetElementCount(); ++i) {
        const auto* m = dynamic_cast<const CHActCameraMotionSet*>(cameras->GetElement(i));
        // The motion is recognised by its clip entry being the one the camera has as its source.
        // The loop does not stop at a match, so the last matching element wins.
        if (m != nullptr && m->GetClipEntry() != nullptr && m->GetClipEntry() == hact->m_source) motion = m;
    }
    if (motion == nullptr) {
        // Any other camera (or one whose motion is not known) stands where it stands.
        std::memcpy(eye, camera->GetEye(), 3 * sizeof(float));
        std::memcpy(target, camera->GetTarget(), 3 * sizeof(float));
        *fov = camera->GetFov();
        return true;
    }
    // The heat-action camera evaluated at the motion time of the frame, then put back as it was.
    float savedEye[4], savedTarget[4], savedUp[4];
    std::memcpy(savedEye, hact->m_eye, sizeof savedEye);
    std::memcpy(savedTarget, hact->m_target, sizeof savedTarget);
    std::memcpy(savedUp, hact->m_up, sizeof savedUp);
    const float savedFov = hact->GetFov();
    hact->EvaluateAt(motion->GetMotionTimeAt(time));
    std::memcpy(eye, hact->m_eye, 3 * sizeof(float));
    std::memcpy(target, hact->m_target, 3 * sizeof(float));
    *fov = hact->GetFov();
    // A return between EvaluateAt and the end of this restore would leave the pose of the sampled
    // time in the live camera.
    std::memcpy(hact->m_eye, savedEye, sizeof savedEye);
    std::memcpy(hact->m_target, savedTarget, sizeof savedTarget);
    std::memcpy(hact->m_up, savedUp, sizeof savedUp);
    hact->SetFov(savedFov);
    return true;
}

// Stores the speed and passes it on as a time scale to channels 0 to 3, and to channel 4 as well
// with allFive. At 60 frames per second a value of 0.5 gives 0.5 * 60 / 30 = 1.0, the normal
// speed, and 0.25 gives half speed.
void CHActPlayData::SetSpeed(float value, bool allFive) {
    // The channels are relative to the normal game speed; `speed` counts timeline frames per game frame.
    const float fps = framesPerSecond > 0.0f ? framesPerSecond : 60.0f;
    const float relative = value * fps / 30.0f;
    // Once a speed has been set in this step, a request for normal speed is dropped, so it cannot
    // undo an earlier slowdown. StepClock clears speedSet, so the first request of a step passes
    // whatever its value.
    if (std::fabs(relative - 1.0f) < kHActFrameEpsilon && speedSet != 0) return;
    speed = value;
    if (CActionManager* am = g_pActionManager) {
        const int32_t channels = allFive ? 5 : 4;
        for (int32_t ch = 0; ch < channels; ++ch) am->SetTimeScale(ch, relative);
    }
    speedSet = 1;
}

// Computes the next timeline frame and stores it through m_clock.next. It settles the speed first,
// then updates cameras and subtitle, and last decides whether to stop on a whole frame so that no
// in-between frame is shown across a camera cut. Nothing changes while the active flag is 0.
void CHActPlayData::StepClock() {
    if (m_clock.active != nullptr && *m_clock.active == 0) return;
    // Has to come before the speed is chosen anew below, or the old value would be lost.
    previousSpeed = speed;
    cameraIndex = chosenCameraIndex;
    subtitleText = nullptr;
    speedSet = 0;
    int32_t mode = frameRateMode;
    // A negative mode follows the action manager's game speed and frame rate; without a manager it
    // falls back to mode 1 at 60 frames per second.
    if (mode < 0) {
        CActionManager* am = g_pActionManager;
        mode = am != nullptr ? static_cast<int32_t>(am->m_gameSpeed) : 1;
        framesPerSecond = am != nullptr && am->m_framesPerSecondF > 0.0f ? am->m_framesPerSecondF : 60.0f;
    }
    const float fps = mode != 0 && framesPerSecond > 0.0f ? framesPerSecond : 60.0f;
    // The normal step is 30 timeline frames per second: 0.5 per game frame at 60, 1.0 at 30. The
    // battle finish runs at half of that and slows all five channels; the normal step leaves the
    // channels alone.
    if (finishBattlePresent) SetSpeed(15.0f / fps, true);
    else speed = 30.0f / fps;

    UpdateCameras();

    // When the clock shows whole frames, the added quarter absorbs a small shortfall: 99.8 becomes
    // 100, so a line starting at 100 is not a step late.
    const float subtitleFrame = (m_clock.wholeFrame != nullptr && *m_clock.wholeFrame != 0)
                                    ? std::floor(GetCurrentFrame() + 0.25f)
                                    : GetCurrentFrame();
    subtitleText = FindSubtitle(static_cast<uint32_t>(GetArchiveNo()), subtitleFrame);
    // Closes half of the remaining distance in each step, so a new line goes from 0 to 0.5, 0.75
    // and 0.875; with no line the value falls back in the same way.
    subtitleAlpha += ((subtitleText != nullptr ? 1.0f : 0.0f) - subtitleAlpha) * 0.5f;

    // The pending jump settles the next frame, so *m_clock.next is left untouched; speed, cameras
    // and subtitle have been brought up to date by now.
    if (IsJumpPending()) return;
    const float cur = m_clock.current != nullptr ? *m_clock.current : 0.0f;
    float next = cur + speed;
    // On its own this flag changes nothing: the rounding up at the end also needs releaseHold.
    bool release = false;  // step 11
    if (mode >= 2) {
        release = true;
    } else if (holdOnFrame != 0) {
        // Example with speed 0.5 and a cut on frame 11: at cur 10.0 the hold begins with carry 0.5
        // and next 10. One step later the carry reaches 1.0, the hold is released and 10.5 is
        // rounded up to 11, so 10.5 is not shown.
        holdCarry += speed;
        if (holdCarry + speed >= 1.0f) {
            releaseHold = 1;
            holdOnFrame = 0;
        } else {
            next = std::floor(next);
        }
        release = true;
    } else if (!hact_clock::IsWhole(next) && IsCutFrame(next)) {
        // A release that is already due wins over a new hold, and next is rounded up to the cut
        // frame.
        if (releaseHold != 0) {
            release = true;
        } else {
            // The carry keeps the fraction of a frame that flooring next drops; later steps add to
            // it until a whole frame is nearly filled.
            holdCarry = (cur - std::trunc(cur)) + speed;
            holdOnFrame = 1;
            next = std::floor(next);
            release = true;
        }
    } else if (releaseHold != 0) {
        release = true;
    } else if (!hact_clock::IsWhole(next) && GetArchiveNo() != hact_clock::kNoCutTestArchive &&
               cameraSampler != nullptr && IsCameraCut(cur, next)) {
        // Reached when the cut list names no cut here but the sampled camera shows one. The hold
        // is the same as for a listed cut.
        holdCarry = (cur - std::trunc(cur)) + speed;
        holdOnFrame = 1;
        next = std::floor(next);
        release = true;
    }
    // Ends a hold by going straight to the next whole frame. Both flags are cleared so that the
    // following step advances normally again.
    if (release && releaseHold != 0) {
        next = std::ceil(next);
        releaseHold = 0;
        holdOnFrame = 0;
    }
    if (m_clock.next != nullptr) *m_clock.next = next;
}

// The heat-action camera's per-frame step: the play data computes the next timeline frame and runs the
// selected camera node's camera effects.
void CActionHActManager::RunCameraStep() {
    ++m_cameraSteps;
    RunCameraEffects(g_pHeatActionCamera);
}

// UpdateSkip and Draw ask this on each call, while CreateSkipPrompt looks at the entry flag alone.
// The prompt therefore exists even while noSkip is set, and appears as soon as noSkip is cleared.
bool CHActPlayData::IsSkipAllowed() const {
    return noSkip == 0 && m_entry != nullptr && (m_entry->flags & kHActEntryPromptSprite) != 0;
}

void CHActPlayData::CreateListener_Skip() {
    delete skipListener;
    // The listener and the prompt's sprites live with the play data but come from the instance heap.
    const bool pushed = vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0) != vqd::kHeapFail;
    skipListener = new CSIXAXISListener("CHActPlayData::CreateListener_Skip");
    // Popped only if the push succeeded; otherwise the caller's own category would be taken off
    // the stack.
    if (pushed) vqd::heap_pop_category();
    // It reads every button and claims the eight axes.
    skipListener->m_claim.buttons = -1;
    skipListener->m_claim.axes = 0xFF;
    // The input slot is the manager's play option.
    const int32_t slot = m_manager != nullptr ? m_manager->m_playOption : 0;
    CActInputDeviceManager::AttachListener(slot, skipListener, hact_clock::kSkipListenerRow);
}

// May be called again: the old listener and both sprites are deleted before new ones are made.
// Entries without the prompt flag get neither a prompt nor a listener.
void CHActPlayData::CreateSkipPrompt() {
    if (m_entry == nullptr || (m_entry->flags & kHActEntryPromptSprite) == 0) return;
    CreateListener_Skip();
    delete skipPromptSprite;
    delete skipButtonSprite;
    const bool pushed = vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0) != vqd::kHeapFail;
    skipPromptSprite = new CSprite();
    skipButtonSprite = new CSprite();
    if (pushed) vqd::heap_pop_category();
    skipPromptSprite->SetPosition(1172.0f, 698.0f, 8192);
    skipPromptSprite->SetSize(128.0f, 64.0f);
    skipPromptSprite->SetTexture(hact_clock::kSkipPromptTexture);
    skipPromptSprite->SetUvMode(10);
    skipButtonSprite->SetPosition(1108.0f, 698.0f, 8192);
    skipButtonSprite->SetSize(28.0f, 28.0f);
    skipButtonSprite->SetGlyph(hact_clock::kSkipGlyph);
    skipButtonSprite->SetUvMode(10);
}

void CHActPlayData::UpdateSkip() {
    if (!IsSkipAllowed()) return;
    if (skipListener != nullptr && PadTestButtons(skipListener->GetInputState(), hact_clock::kSkipButton) != 0)
        skipPressed = true;
    if (skipPressed) {
        // Cleared before the jump is requested, so one press gives one jump. A press flag set
        // while skipping is not allowed waits, because the early return above leaves it alone.
        skipPressed = false;
        RequestClockJump(GetCurrentStepValue());
    }
    // The glyph follows the input device in use.
    if (skipButtonSprite != nullptr) skipButtonSprite->SetGlyph(hact_clock::kSkipGlyph);
}

const char* CHActPlayData::FindSubtitle(uint32_t archiveNo, float frame) {
    uint32_t low = 0, high = 24;
    const hact_clock::SubtitleEntry* found = nullptr;
    while (low < high) {
        const uint32_t mid = (low + high) / 2;
        const auto& e = hact_clock::kSubtitles[mid];
        if (e.archiveNo == archiveNo) {
            found = &e;
            break;
        }
        // mid has been ruled out, so low moves past it, while high is exclusive and may stop on
        // it; the range shrinks each time and the loop ends.
        if (e.archiveNo < archiveNo) low = mid + 1;
        else high = mid;
    }
    if (found == nullptr || found->lineCount == 0 || found->lines == nullptr) return nullptr;
    for (uint16_t i = 0; i < found->lineCount; ++i) {
        const auto& line = found->lines[i];
        if (static_cast<float>(line.start) <= frame && frame <= static_cast<float>(line.end))
            return FindStrTbl4Text(found->group + 187, line.key, 0);
    }
    return nullptr;
}

// Pass 4 draws the players of the timeline items and pass 10 the screen overlay, prompt before
// subtitle.
void CHActPlayData::Draw(int32_t pass) {
    if (pass == 4) {
        for (uint32_t t = 0; t < m_timelineCount; ++t)
            for (uint64_t i = 0; i < timelines[t].list.count; ++i)
                if (timelines[t].list.items[i].player != nullptr) timelines[t].list.items[i].player->Draw();
    }
    if (pass == 10) {
        // The skip prompt shows unless the pause selection covers the screen.
        const auto* pause = dynamic_cast<const CActionSelectPause*>(GetActionById(kSelectPauseActionId));
        if (skipPromptSprite != nullptr && skipButtonSprite != nullptr && IsSkipAllowed() &&
            (pause == nullptr || !pause->IsBusy())) {
            skipPromptSprite->SetColor(0xFFFFFFFFu);
            skipButtonSprite->SetColor(0xFFFFFFFFu);
            skipPromptSprite->Draw();
            skipButtonSprite->Draw();
        }
        // With the subtitle option on, the line is drawn by the subtitle drawer of the effect playback.
        if (subtitleText != nullptr && CSystemData::GetOption(g_pSystemData, hact_clock::kHActSubtitleOption) != 0)
            DrawSubtitleText(subtitleText, subtitleAlpha);
    }
    // These two kinds of set are handed every pass, not just 4 and 10; sets without a node are
    // left out.
    for (int k : {static_cast<int>(HActSetKind::kCustomObj), static_cast<int>(HActSetKind::kCustomArms)})
        for (HActEventBase* set : sets[k])
            if (set != nullptr && set->GetNode() != nullptr) set->Draw(pass);
}
