/*
 * Runs a timed button prompt for a heat action and turns its outcome into condition flags. Setup
 * copies the definition's parameters into the input object, which OnFrame then starts, advances
 * and reads. A decided attempt may apply one of two mask pairs; when the effect ends with nothing
 * applied and attempts left, OnFrame moves the clock and starts the prompt again.
 */
#include "src/hact/hact_button_effect.h"

#include <cstring>

#include "src/action/action_fighter_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/hact/hact_template_effects.h"
#include "src/hact/hact_template_effects_defs.h"
#include "src/hud/press_notice.h"
#include "src/wanderer/random15.h"

int32_t HActButtonForParam(int32_t p1) {
    switch (p1) {
    case 1:
    case 5: return 0;
    case 2:
    case 6: return 2;
    case 3:
    case 7: return 3;
    // The mask keeps the low two bits, so a draw of 6 gives button 2.
    case 8: return Random15() & 3;
    default: return 1;
    }
}

void HActButtonEffect::Setup() {
    const HActEffectDefFields d = HActDefOf(this);
    const int32_t p1 = d.ParamInt(1);
    input.button = HActButtonForParam(p1);
    int32_t window = 0;
    if (m_record != nullptr) std::memcpy(&window, m_record + kHActButtonWindowOffset, 4);
    // Timeline values count heat-action frames; the input counts game frames, two per heat-action frame.
    input.leadIn = static_cast<uint32_t>(d.ParamInt(2)) * 2u;
    input.windowEnd = static_cast<uint32_t>(window) * 2u;
    // Parameters 4 to 7 select mash mode. Outside it attempt and seriesLength stay 0, so OnFrame
    // takes the single attempt as the last and does not retry.
    if (p1 >= 4 && p1 <= 7) {
        seriesLength = d.ParamInt(3);
        anySuccess = d.anySuccess != 0 ? 1 : 0;
        input.mashSuccessSound = d.type == 6 ? 1 : 0;
        input.mash = 1;
        input.requiredPresses = static_cast<uint32_t>(d.ParamInt(5));
        attempt = 1;
    }
    const CHActPlayData* pd = GetPlayData();
    const HActEntry* entry = pd != nullptr ? pd->GetEntry() : nullptr;
    if (entry != nullptr && entry->kind == 6) {
        const CActionFighterManager* fm = GetFighterManager();
        const int32_t mode = fm != nullptr ? fm->GetModeValue() : 0;
        input.successCue = mode == 2 || mode == 3 ? kHActCueButtonSuccess : kHActCueButtonSuccessKind6;
    }
}

void HActButtonEffect::OnFrame() {
    if (HasStarted() && IsEnabled()) input.Start();
    input.Update();
    const HActEffectDefFields d = HActDefOf(this);
    const bool last = static_cast<int64_t>(attempt) >= seriesLength;
    // The input stays in kDecided until its next Start, so this latch keeps the masks from being
    // applied again on later frames.
    if (input.state == HActButtonInput::kDecided && decided == 0) {
        decided = 1;
        if (input.result == HActButtonInput::kSuccess) {
            if (last || anySuccess != 0) {
                HActApplyConditionMasks(GetPlayData(), d.set1, d.clear1);
                applied = 1;
            }
        } else if (input.result == HActButtonInput::kFailure) {
            // Without anySuccess the first failure settles the series; with it, a failure counts
            // only on the last attempt.
            if (anySuccess == 0 || last) {
                HActApplyConditionMasks(GetPlayData(), d.set2, d.clear2);
                applied = 1;
            }
        }
    }
    if (!HasEndedLate()) return;
    if (applied == 0 && static_cast<int64_t>(attempt) < seriesLength) {
        ++attempt;
        decided = 0;
        if (CHActPlayData* pd = GetPlayData()) pd->RequestClockJump(GetStartFrame() + static_cast<float>(d.ParamInt(2)));
        input.Start();
        return;
    }
    if (input.mash != 0) {
        AddPressRequest(kPressNoticeMashEnd, 0.0f, input.button);
        input.noticeShown = 0;
    } else {
        AddPressRequest(kPressNoticeFailure, 0.0f, input.button);
    }
}
