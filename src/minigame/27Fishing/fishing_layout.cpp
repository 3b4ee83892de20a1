/*
 * Runs the fishing HUD: it groups occupied fish slots into school indicators, sweeps the power
 * meter, and steps the tension gauge. BuildSchoolIndicators has to run before the Setup call that
 * succeeds, because Setup makes one clone per counted indicator; Arrange then measures the meter
 * frame and places the clones, and ShowBaitRange relies on that measured scale. Meter, distance
 * and tension are plain numbers that keep working when the layout's parts are missing. The Find
 * methods leave their hit in currentIndicator, which the next ShowPart of part 2 uses up.
 */
#include "src/minigame/27Fishing/fishing_layout.h"

#include <cmath>
#include <new>

#include "engine/gs/transform_state.h"
#include "engine/system/debug_output.h"
#include "src/action/action_frame_double_step.h"
#include "src/cse/csb_format.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/27Fishing/fishing_camera.h"
#include "src/minigame/27Fishing/fishing_fish_ctrl.h"
#include "src/minigame/27Fishing/fishing_line.h"
#include "src/minigame/27Fishing/fishing_manager.h"
#include "src/minigame/27Fishing/fishing_rod.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/pad_vibration.h"

namespace {

constexpr uint32_t kBandNode = 0x10001;
constexpr uint32_t kNeedleNode = 0x30001;
constexpr uint32_t kTensionNeedleNode = 0x60001;
// Ones, tens and hundreds of the distance readout on part 4, in that order.
constexpr uint32_t kDigitNodes[3] = {0x40005, 0x40006, 0x40007};
// Resting place of parts 5, 6 and 7 until FollowScreenPoint moves them; ResetGauges puts them
// back.
constexpr float kGaugeX = 1082.0f, kGaugeY = 639.0f;

// Values past the limit are dropped, so a crowded table loses its last indicators instead of
// overrunning the array.
void HudAddIndicator(int32_t* out, uint32_t& count, uint32_t limit, int32_t value) {
    if (count < limit) out[count++] = value;
}

}  // namespace

// Covers each cluster of nearby occupied slots with indicators 8 apart, centred on the cluster and
// kept between its first and last occupied slot. Slots 40, 47 and 52 span 12, which gives two
// indicators around centre 46, at 42 and 50; a lone fish at 30 gives one at 30. The output runs
// from the centre outward in pairs, not in rising order.
uint32_t FishingClusterIndicators(const int32_t* slots, int32_t slotCount, int32_t* out, uint32_t limit) {
    uint32_t count = 0;
    // a and b are the first and last occupied slot of the open cluster, with a at -1 while none is
    // open; g counts the slots passed since b.
    int32_t a = -1, b = -1, g = 0;
    for (int32_t i = 0; i < slotCount; ++i) {
        if (a < 0) {
            if (slots[i] != -1) a = b = i;
            continue;
        }
        ++g;
        if (g > 8 || i == slotCount - 1) {
            const int32_t span = b - a, n = span / 8 + 1, c = a + span / 2;
            if ((n & 1) != 0) {
                HudAddIndicator(out, count, limit, c);
                for (int32_t k = 1; k <= n / 2; ++k) {
                    HudAddIndicator(out, count, limit, c - 8 * k);
                    HudAddIndicator(out, count, limit, c + 8 * k);
                }
            } else {
                HudAddIndicator(out, count, limit, c - 4);
                HudAddIndicator(out, count, limit, c + 4);
                for (int32_t k = 1; k <= n / 2 - 1; ++k) {
                    HudAddIndicator(out, count, limit, c - 8 * k - 4);
                    HudAddIndicator(out, count, limit, c + 8 * k + 4);
                }
            }
            a = b = -1;
            g = 0;
        } else if (slots[i] != -1) {
            g = 0;
            b = i;
        }
    }
    return count;
}

CFishingLayout::CFishingLayout() { layout = new (std::nothrow) CCSEObjAll("pjs_mg_fishing", 0); }

// The clones are owned here and were built on the layout's slot, so they go before it; parts only
// point into the layout.
CFishingLayout::~CFishingLayout() {
    for (CSEObj*& clone : indicatorClones) {
        delete clone;
        clone = nullptr;
    }
    delete layout;
}

void CFishingLayout::Bind() {
    const CFishingManager* m = GetFishingManager();
    if (m == nullptr) return;
    tackle = m->tackle;
    fish = m->fishCtrl;
}

// A zero from the layout leaves ready unset, so a later call tries again. Once ready is set the
// call does nothing, and an indicator count that grows afterwards gets no new clones.
void CFishingLayout::Setup() {
    if (ready != 0) return;
    if (layout == nullptr || layout->HasFailed()) {
        // Without its project the HUD shows nothing, but the game must not wait for it for ever.
        vqd::debug_print("fishing: the HUD layout could not be read; the game runs without it\n");
        ready = 1;
        return;
    }
    if (layout->Setup(0) == 0) return;
    ready = 1;
    for (int32_t i = 0; i < kParts; ++i) parts[i] = layout->GetObj(i);
    for (uint32_t i = 0; i < indicatorCount; ++i) {
        if (parts[2] != nullptr) {
            // The clones stand in for the original of part 2, so it stays hidden.
            parts[2]->m_flags |= kCseHeld;
            parts[2]->SetHidden(1);
        }
        CSEObj* clone = new (std::nothrow) CSEObj(layout->GetSlot(), 2, 1);
        if (clone != nullptr) {
            clone->m_flags |= kCseHeld;
            clone->SetHidden(1);
        }
        delete indicatorClones[i];
        indicatorClones[i] = clone;
    }
}

// Reads the fish control's slots, so the fish must have been placed first. Before Bind it asks the
// manager for the fish control; without either there are no indicators.
void CFishingLayout::BuildSchoolIndicators(const CFishingFishFile*) {
    const CFishingFishCtrl* f = fish;
    if (f == nullptr) {
        const CFishingManager* m = GetFishingManager();
        f = m != nullptr ? m->fishCtrl : nullptr;
    }
    indicatorCount = f != nullptr ? FishingClusterIndicators(f->slots, kFishingSlotCount, indicatorPositions,
                                                            kFishingIndicatorLimit)
                                  : 0;
}

void CFishingLayout::SetNodeFrame(int32_t part, uint32_t node, float frame) {
    if (parts[part] != nullptr) parts[part]->SetNodeTime(node, frame);
}

void CFishingLayout::PlacePart(int32_t part, float x, float y) {
    if (parts[part] != nullptr) parts[part]->SetPosition(x, y);
}

void CFishingLayout::Arrange() {
    if (ready == 0) return;
    if (CSEObj* needle = parts[3]; needle != nullptr && needle->m_record != nullptr) {
        const float end = float(needle->m_record->GetAnimEnd(needle->m_animIndex));
        // meterMax is a divisor below and in ShowBaitRange, so an empty animation must not turn it
        // into zero.
        if (end > 0.0f) meterMax = end;
    }
    float ends[2][2] = {};
    if (CSEObj* frame = parts[0]) {
        frame->AttachNodePosition(36, ends[0], 1);
        frame->AttachNodePosition(37, ends[1], 1);
        frame->Evaluate();
        frame->SetPosition(0.0f, -40.0f);
    }
    meterSpan = ends[1][0] - ends[0][0];
    for (uint32_t i = 0; i < indicatorCount; ++i) {
        CSEObj* clone = indicatorClones[i];
        if (clone == nullptr) continue;
        clone->m_flags = (clone->m_flags | kCseHeld) & ~kCseRunPaused;
        clone->SetHidden(1);
        // The frame's ends were measured before it was shifted by -40, so the clones add that
        // offset themselves. With ends at x 100 and 400 and a meterMax of 150, an indicator at 42
        // lands at 100 + 42 * 300 / 150 = 184.
        clone->SetPosition(ends[0][0] + float(indicatorPositions[i]) * meterSpan / meterMax, ends[0][1] - 40.0f);
    }
    SetNodeFrame(3, kNeedleNode, 0.0f);
    PlacePart(3, 0.0f, -40.0f);
    for (int32_t p : {5, 6, 7}) PlacePart(p, kGaugeX, kGaugeY);
    SetNodeFrame(6, kTensionNeedleNode, 0.0f);
    for (CSEObj* part : parts) {
        if (part != nullptr) part->m_flags &= ~kCseRunPaused;
    }
}

// Starts the next sweep upward from zero and empties the gauge. The indicators and
// currentIndicator are kept.
void CFishingLayout::ResetGauges() {
    SetNodeFrame(3, kNeedleNode, 0.0f);
    SetNodeFrame(1, kBandNode, 0.0f);
    PlacePart(1, 0.0f, 0.0f);
    for (int32_t p : {5, 6, 7}) PlacePart(p, kGaugeX, kGaugeY);
    SetNodeFrame(6, kTensionNeedleNode, 0.0f);
    meterValue = 0.0f;
    meterFalling = 0;
    tension = 0.0f;
    overloadCounter = 0;
}

void CFishingLayout::StepMeter() {
    const float step = FrameDoubleStep != 0 ? 3.0f : 1.5f;
    meterValue += meterFalling != 0 ? -step : step;
    SetNodeFrame(3, kNeedleNode, meterValue);
    // The overshoot is folded back rather than cut off: with a meterMax of 150, 149 plus 1.5 gives
    // 150.5, which becomes 149.5 on the way down.
    if (meterValue < 0.0f) {
        meterValue = -meterValue;
        meterFalling = 0;
    } else if (meterValue > meterMax) {
        meterValue = 2.0f * meterMax - meterValue;
        meterFalling = 1;
    }
}

// The reach of 4 is half the spacing, ends included, so neighbours leave no gap. At 46 both 42 and
// 50 match, and the one stored first wins. A miss leaves currentIndicator as it was.
int32_t CFishingLayout::FindIndicatorAtMeter() {
    for (uint32_t i = 0; i < indicatorCount; ++i) {
        const float p = float(indicatorPositions[i]);
        if (p - 4.0f <= meterValue && meterValue <= p + 4.0f) {
            currentIndicator = int32_t(i);
            return 1;
        }
    }
    return 0;
}

// The bait range limits the meter value, not the indicator, so an indicator centred just outside
// the range can still be hit.
int32_t CFishingLayout::FindIndicatorInBaitRange(int32_t low, int32_t high) {
    for (uint32_t i = 0; i < indicatorCount; ++i) {
        const float p = float(indicatorPositions[i]);
        if (p - 4.0f <= meterValue && meterValue <= p + 4.0f && float(low) <= meterValue && meterValue <= float(high)) {
            currentIndicator = int32_t(i);
            return 1;
        }
    }
    return 0;
}

// The width in meter units is also the band's frame number. With a scale of 2 pixels per unit, the
// range 30 to 80 gives frame 50 and x = -2 * (50 - 30) = -40.
void CFishingLayout::ShowBaitRange(int32_t low, int32_t high) {
    const float width = float(high - low);
    SetNodeFrame(1, kBandNode, width);
    PlacePart(1, -(meterSpan / meterMax) * (width - float(low)), -40.0f);
}

// Drops the sign of the distance and moves the meter there, so the Find methods then test where
// the lure is instead of the aimed power.
int32_t CFishingLayout::MeasureLureDistance() {
    const CFishingLine* line = tackle != nullptr ? tackle->line : nullptr;
    float d = line != nullptr ? std::fabs(line->LureDistance()) : 0.0f;
    d = d < 0.0f ? 0.0f : (d > meterMax ? meterMax : d);
    const int32_t whole = int32_t(d);
    meterValue = float(whole);
    return whole;
}

// Unlike MeasureLureDistance, this counts a negative distance as 0 and leaves meterValue alone. A
// distance of 87.6 sets the digit frames 7, 8 and 0.
int32_t CFishingLayout::UpdateDepthDisplay() {
    const CFishingLine* line = tackle != nullptr ? tackle->line : nullptr;
    float d = line != nullptr ? line->LureDistance() : 0.0f;
    if (d < 0.0f) d = 0.0f;
    if (d > kFishingDepthLimit) d = kFishingDepthLimit;
    const int32_t whole = int32_t(d);
    SetNodeFrame(4, kDigitNodes[0], float(whole % 10));
    SetNodeFrame(4, kDigitNodes[1], float(whole / 10 % 10));
    SetNodeFrame(4, kDigitNodes[2], float(whole / 100 % 10));
    depthShown = whole;
    return whole;
}

// Creeps up by 1 per call to the cap, and pulls a higher tension down to it. The needle follows at
// the next StepTension.
void CFishingLayout::RaiseTensionFloor() {
    const float cap = fish != nullptr && fish->chosen == 2 ? 50.0f : 33.3f;
    tension += 1.0f;
    tension = tension < 0.0f ? 0.0f : (tension > cap ? cap : tension);
}

// The rod's pending change is cleared as it is read, so it counts once. The zone returned belongs
// to the tension before the change.
int32_t CFishingLayout::StepTension() {
    CFishingRod* rod = tackle != nullptr ? tackle->rod : nullptr;
    const float a = rod != nullptr ? rod->tensionDelta : 0.0f;
    if (rod != nullptr) rod->tensionDelta = 0.0f;
    const float b = tension;
    int32_t zone = 0;
    float next = b;
    if (b >= 0.0f && b < 20.0f) {
        next = b + a;
    } else if (b >= 20.0f && b < 40.0f) {
        next = b + a;
        zone = 1;
    } else if (b >= 40.0f && b < 60.0f) {
        next = b + a;
        zone = 2;
    } else if (b >= 60.0f && b < 80.0f) {
        // Rises are damped from here on: the factor falls from 1 at 60 to 0.75 at 80, so a change
        // of 4 at 70 adds 4 * 0.875 = 3.5. Falls act in full.
        next = a < 0.0f ? b + a : b + a * (1.0f - (b - 60.0f) * 0.05f * 0.25f);
        zone = 3;
    } else if (b >= 80.0f && b <= 100.0f) {
        // The damping carries on from 0.75 at 80 to 0.5 at 100.
        next = a < 0.0f ? b + a : b + a * (0.75f - (b - 80.0f) * 0.05f * 0.25f);
        zone = 4;
    } else {
        return 0;
    }
    tension = next < 0.0f ? 0.0f : (next > 100.0f ? 100.0f : next);
    SetNodeFrame(6, kTensionNeedleNode, tension);
    if (zone == 4) {
        ++overloadCounter;
        // The warning comes faster towards 100: at 80 the limit is 11, so it fires on the twelfth
        // call, and at 100 it is 1, so on every second call. Leaving the zone does not clear the
        // counter.
        if (overloadCounter > 15 - int32_t((tension - 80.0f) / 20.0f * 10.0f + 4.0f)) {
            snd_cue::Play(kFishingOverloadCue, nullptr, 0, 18);
            overloadCounter = 0;
            RequestPadVibration(fish != nullptr && fish->IsBigFish() ? 3 : 1, 0, 1, 0, 0);
        }
    }
    return zone;
}

// For part 2, a hit left by a Find method is played alone and used up. Otherwise all clones
// restart, or the original part when there are no clones.
void CFishingLayout::ShowPart(int32_t part, int32_t animation, uint32_t flags) {
    if (part < 0 || part >= kParts) return;
    partShown[part] = 1;
    auto restart = [](CSEObj* obj, int32_t anim, uint32_t options) {
        if (obj == nullptr) return;
        obj->Restart(0);
        if (anim != 0) obj->SetAnim(anim, options);
        obj->m_flags &= ~kCseRunPaused;
    };
    if (part == 2) {
        if (animation != 0 || flags != 0) lastIndicatorAnimation = animation;
        if (currentIndicator >= 0 && currentIndicator < int32_t(indicatorCount)) {
            restart(indicatorClones[currentIndicator], animation, 0);
            currentIndicator = -1;
            return;
        }
        bool any = false;
        for (uint32_t i = 0; i < indicatorCount; ++i) {
            if (indicatorClones[i] == nullptr) continue;
            any = true;
            // Without flags the clones restart but do not switch to the requested animation.
            restart(indicatorClones[i], flags != 0 ? animation : 0, flags);
        }
        if (!any) restart(parts[2], animation, flags);
        return;
    }
    if (part == 5) {
        // Part 5 takes its animation as a raw index, whatever flags the caller passed.
        restart(parts[5], animation, kCseAnimRawIndex);
        return;
    }
    restart(parts[part], animation, flags);
}

void CFishingLayout::HidePart(int32_t part) {
    if (part < 0 || part >= kParts) return;
    partShown[part] = 0;
    auto hide = [](CSEObj* obj) {
        if (obj == nullptr) return;
        obj->m_flags |= kCseHeld;
        obj->SetHidden(1);
    };
    if (part == 2) {
        bool any = false;
        for (uint32_t i = 0; i < indicatorCount; ++i) {
            if (indicatorClones[i] != nullptr) {
                hide(indicatorClones[i]);
                any = true;
            }
        }
        if (!any) hide(parts[2]);
        return;
    }
    hide(parts[part]);
}

void CFishingLayout::HoldPart(int32_t part) {
    if (part < 0 || part >= kParts) return;
    if (parts[part] != nullptr) parts[part]->m_flags |= kCseHeld;
}

void CFishingLayout::ObeyPauseOnBand() {
    if (parts[1] != nullptr) parts[1]->m_flags &= ~kCseRunPaused;
}

// Jumps straight to the point. Call it before FollowScreenPoint, or the gauge slides in from
// wherever it was last.
void CFishingLayout::SetScreenPoint(const float point[4]) {
    float projected[4] = {}, screen[4] = {};
    vqd::gs_project_to_screen(point, projected);
    vqd::gs_unit_to_screen(projected, screen);
    for (int i = 0; i < 4; ++i) smoothed[i] = screen[i];
}

// Covers half of the remaining way per call: from 400 towards 600, x goes 500, 550, 575. Only x is
// followed; the height stays at 250.
void CFishingLayout::FollowScreenPoint(const float point[4]) {
    float projected[4] = {}, screen[4] = {};
    vqd::gs_project_to_screen(point, projected);
    vqd::gs_unit_to_screen(projected, screen);
    for (int i = 0; i < 4; ++i) smoothed[i] += (screen[i] - smoothed[i]) * 0.5f;
    for (int32_t p : {5, 6, 7}) PlacePart(p, smoothed[0], 250.0f);
}

// The call is counted even when nothing can be drawn. The font has to be set up from the prompt's
// node before printing.
void CFishingLayout::DrawPrompt() {
    ++promptDraws;
    CSEObj* prompt = parts[11];
    if (prompt == nullptr || !prompt->IsPlaying() || prompt->IsHidden() || g_pFont == nullptr) return;
    prompt->SetupFontFromNode(6, 0);
    g_pFont->Printf("<Action:Button_Cross,Fishing>");
}
