/*
 * Runs the counter chance as a state machine stepped once per Update. StartCounter stores the
 * parameters, takes the pause and raises the flag that state 0 waits for. From there control goes
 * through the optional tutorial (1), a short lead-in (2, 3), the gauge prompts (4, 5) and the
 * final press (6, 8), with failure passing through 7 and both outcomes ending in 9. The button
 * input object judges each press, and its result drives the transitions.
 */
#include "src/hact/hact_counter.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hud/gauge.h"
#include "src/input_device_manager.h"
#include "src/sixaxis_listener.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/wanderer/random15.h"

namespace {
namespace hact_counter {

constexpr uint32_t kRawIndex = 4;

// Layout object n plays animation `anim` (raw index) and is shown.
void PlayObject(CCSEObjAll* layout, int32_t n, int32_t anim) {
    CSEObj* o = layout != nullptr ? layout->GetObj(n) : nullptr;
    if (o == nullptr) return;
    o->SetAnim(anim, kRawIndex);
    o->SetHidden(0);
}

}  // namespace hact_counter
}  // namespace

CActionHActCounter::CActionHActCounter(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // The allocation may give null, so later uses test the layout. It is set up in state 0, not
    // here.
    layout = new (std::nothrow) CCSEObjAll(kHActCounterLayout, 0);
}

// The listener and the layout belong to this action; a sound handle of 0 means there is nothing to
// stop.
CActionHActCounter::~CActionHActCounter() {
    delete listener;
    listener = nullptr;
    if (soundHandle != 0) snd_cue::Stop(soundHandle, 0);
    delete layout;
    layout = nullptr;
}

void CActionHActCounter::StartCounter(const void* definition, int32_t explain) {
    StartCounter(EffectDefFieldsOf(definition), explain);
}

void CActionHActCounter::StartCounter(const HActEffectDefFields& p, int32_t explain) {
    parameters = p;
    if (CActionHActManager* m = GetHActManager()) m->TakePause();
    // The explain flag outlives the tutorial, because RunGaugePrompt reads it again to double the
    // heat gained.
    if (explain != 0) flags |= kHActCounterExplain;
    flags |= kHActCounterStarted;
    CreateListener();
}

void CActionHActCounter::CreateListener() {
    // Dropping the old listener first lets a second StartCounter replace it without a leak.
    delete listener;
    listener = nullptr;
    // The category push applies to the allocation below and must be matched by the pop, whether or
    // not the allocation succeeds.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0);
    auto* l = new (std::nothrow) CSIXAXISListener();
    vqd::heap_pop_category();
    if (l != nullptr) {
        l->m_claim.axes = 0xFF;
        CActInputDeviceManager::AttachListener(0, l, 7);
    }
    listener = l;
}

// A missing player counts as a gauge that is not full.
bool CActionHActCounter::HeatIsFull() const {
    const Fighter* player = GetPlayerFighter();
    return player != nullptr && player->GetHeat() >= HeatModeLevel;
}

// Half a second in updates: 30 at 60 frames per second, 15 at 30. Without an action manager 60 is
// assumed.
int32_t CActionHActCounter::HalfSecond() const {
    const float fps = g_pActionManager != nullptr ? static_cast<float>(g_pActionManager->m_framesPerSecond) : 60.0f;
    return static_cast<int32_t>(fps * 0.5f);
}

// Only 0 is replaced here; a negative count passes through and is caught in RunGaugePrompt.
int32_t CActionHActCounter::Presses() const {
    const int32_t n = parameters.ParamInt(3);
    return n == 0 ? kHActCounterDefaultPresses : n;
}

// The timer takes parameter 4 as it is, while the input takes its times doubled: parameters 10 and
// 30 give a timer of 30, a lead-in of 20 and a window end of 60. The button is drawn from 0 to 3
// for each prompt.
void CActionHActCounter::StartPrompt() {
    timer = parameters.ParamInt(4);
    promptHandled = 0;
    input.button = Random15() & 3;
    input.leadIn = static_cast<uint32_t>(parameters.ParamInt(2)) * 2u;
    input.windowEnd = static_cast<uint32_t>(parameters.ParamInt(4)) * 2u;
    input.Start();
}

// Same timing as StartPrompt but with a fixed button. State 8 then waits for the input result
// alone.
void CActionHActCounter::StartFinalPress() {
    timer = parameters.ParamInt(4);
    promptHandled = 0;
    input.leadIn = static_cast<uint32_t>(parameters.ParamInt(2)) * 2u;
    input.windowEnd = static_cast<uint32_t>(parameters.ParamInt(4)) * 2u;
    input.button = kHActCounterFinalButton;
    input.Start();
    if (CSEObj* o = layout != nullptr ? layout->GetObj(0) : nullptr) o->SetAnim(2, hact_counter::kRawIndex);
}

void CActionHActCounter::ApplyFailure() {
    if (CActionHActManager* m = GetHActManager()) {
        // The flags are set before the pause is released, so the outcome is in place when the heat
        // action resumes.
        m->SetConditionFlags(parameters.set2, parameters.clear2);
        m->ReleasePause();
    }
}

void CActionHActCounter::RunGaugePrompt() {
    input.Update();
    // A successful press adds heat once, though its result remains readable while the timer runs
    // down. A failure leaves at once without waiting.
    if (promptHandled == 0) {
        if (input.result == HActButtonInput::kSuccess) {
            promptHandled = 1;
            if (Fighter* player = GetPlayerFighter()) {
                // A hostile press count below 0 is taken as the default; the level is never divided by 0.
                const int32_t presses = Presses() > 0 ? Presses() : kHActCounterDefaultPresses;
                // The added 1 makes up for the truncation, so the full number of presses reaches
                // the level: a level of 1000 with 3 presses would give 334 each, 1002 in total.
                int32_t heat = static_cast<int32_t>(HeatModeLevel / static_cast<float>(presses)) + 1;
                if ((flags & kHActCounterExplain) != 0 || GetGameDifficulty() == 0) heat *= 2;
                player->AddHeat(heat);
            }
        } else if (input.result == HActButtonInput::kFailure) {
            requestedState = 7;
            return;
        }
    }
    if (timer != 0) {
        --timer;
        return;
    }
    // The timer can run out before the input has a result; the prompt then simply goes on.
    if (input.result == HActButtonInput::kNone) return;
    if (!HeatIsFull()) {
        StartPrompt();
        return;
    }
    timer = HalfSecond();
    requestedState = 6;
}

void CActionHActCounter::Update() {
    // The request is taken over only here, so a state chosen below starts on the next Update.
    currentState = requestedState;
    switch (currentState) {
    case 0:
        if ((flags & kHActCounterStarted) == 0 || layout == nullptr) return;
        // Setup is repeated on each update until it answers 1, and is skipped for a layout already
        // built.
        if (!layout->IsBuilt() && layout->Setup(0) != 1) return;
        flags &= ~kHActCounterStarted;
        if ((flags & kHActCounterExplain) != 0) {
            if (CActionHActManager* m = GetHActManager())
                m->OpenTutorial(GetStrTbl127Text(kHActCounterTutorialTitle), GetStrTbl127Text(kHActCounterTutorialText));
            requestedState = 1;
        } else {
            requestedState = 2;
        }
        return;
    case 1: {
        const CActionHActManager* m = GetHActManager();
        // Without a manager there is no tutorial to wait for, so the state moves on.
        if (m == nullptr || !m->IsTutorialShown()) requestedState = 2;
        return;
    }
    case 2:
        hact_counter::PlayObject(layout, 0, 0);
        timer = HalfSecond();
        requestedState = 3;
        return;
    case 3:
        // A timer of 30 leaves this state on its 30th update; a timer of 0 leaves on the first.
        if (timer > 0) --timer;
        if (timer <= 0) requestedState = 4;
        return;
    case 4:
        // A gauge that is already full skips the prompts and goes straight to the final press.
        if (HeatIsFull()) {
            requestedState = 6;
        } else {
            StartPrompt();
            requestedState = 5;
        }
        return;
    case 5:
        RunGaugePrompt();
        return;
    case 6:
        StartFinalPress();
        requestedState = 8;
        return;
    case 7:
        ApplyFailure();
        requestedState = 9;
        return;
    case 8:
        input.Update();
        if (input.result == HActButtonInput::kSuccess) {
            hact_counter::PlayObject(layout, 1, 0);
            // Success uses the first set and clear masks, failure the second pair in ApplyFailure.
            if (CActionHActManager* m = GetHActManager()) m->SetConditionFlags(parameters.set1, parameters.clear1);
            requestedState = 9;
        } else if (input.result == HActButtonInput::kFailure) {
            requestedState = 7;
        }
        return;
    case 9: {
        CSEObj* o = layout != nullptr ? layout->GetObj(0) : nullptr;
        // The test keeps the closing animation from being set again on every update, since no case
        // leaves this state.
        if (o != nullptr && o->m_animIndex != 3) o->SetAnim(3, hact_counter::kRawIndex);
        // On success this is where the pause taken in StartCounter is released, as state 8 does
        // not do it.
        if (CActionHActManager* m = GetHActManager()) m->ReleasePause();
        return;
    }
    default:
        return;
    }
}
