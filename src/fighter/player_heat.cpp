// The player's heat gauge, heat stocks, heat mode, status meter, odometer and the order of its health step.
#include <algorithm>
#include <cmath>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter_sounds.h"
#include "src/fighter/player.h"
#include "src/effect/human_aura_effect.h"
#include "src/hact/hact_manager.h"
#include "src/hud/hud_misc.h"
#include "src/mission/battle_result.h"
#include "src/mission/mission_flags.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/save_data/protagonist_record.h"
#include "src/util/pad_vibration.h"

namespace {
namespace player_heat {

// Advances the player's heat, status meter and walked distance once per frame and turns heat into
// heat mode with its aura and sounds. RegenerateHealth drives the order: the meter first, then
// heat and heat mode in a mission battle, then the effects, and the base health step last. Hits
// reach the gauge through totals: OnDealtDamage adds to heatGainWeighted, UpdateHeat spends it,
// and BeginFrame clears it. The gauge itself lives in status, and without a status the getters
// return 0.
constexpr uint32_t kStateFrozen = 1u << 16;
constexpr uint32_t kStateHeatMode = 1u << 24;
constexpr uint32_t kStateRestartAura = 1u << 6;
constexpr uint32_t kCueHeatModeOn = 0x10009;
constexpr uint32_t kCueHeatModeOff = 0x2001A;
constexpr int32_t kCueCategory = 18;
constexpr int32_t kMeterHoldActionId = 143;

bool BattleHalted() { return IsFighterManagerLocked() || IsBattleEndReported(); }

}  // namespace player_heat
}  // namespace

float Player::GetHeat() const { return status != nullptr ? status->heat : 0.0f; }
float Player::GetMaxHeat() const { return status != nullptr ? status->maxHeat : 0.0f; }

// The margin is added to the heat before either end is tested. With heat 95 of 100 and margin 5 a
// gain is refused, while at heat 0 the same margin lets a loss through. A change of 0 is allowed
// in any case.
int32_t Player::CanChangeHeat(int32_t n, float margin) const {
    if (n > 0) return GetHeat() + margin >= GetMaxHeat() ? 0 : 1;
    if (n < 0) return GetHeat() + margin <= 0.0f ? 0 : 1;
    return 1;
}

// Returns 1 when the gauge was not already at the end n points to, even if n is larger than the
// room left: taking 50 from a heat of 30 leaves 0 and still succeeds. A change also restarts the
// wait before the idle drain.
int32_t Player::AddHeat(int32_t n) {
    if (status == nullptr || !CanChangeHeat(n, 0.0f)) return 0;
    // In double: a large n (the tutorial empties the gauge with -99,999,999) must not lose the heat's own part.
    const double h = std::clamp(double(status->heat) + double(n), 0.0, double(status->maxHeat));
    status->heat = float(h);
    heatDrainStep = 0.0f;
    heatIdleFrames = 0;
    return 1;
}

int32_t Player::GetHeatStock() const { return status != nullptr ? status->heatStocks : 0; }
void Player::SetHeatStock(int32_t n) {
    if (status != nullptr) status->heatStocks = uint16_t(std::clamp(n, 0, 255));
}

// The heat needed grows with the stocks missing. If the gauge has room for 3 segments above the
// threshold and 1 stock is held, 2 are missing, so the heat must reach the threshold plus 2 *
// kHeatPerStock. With 3 or more held, the threshold is enough. Ability 53 drops the heat condition
// but not the need for a stock.
int32_t Player::CanUseHeatStock() const {
    const int32_t held = GetHeatStock();
    if (held <= 0) return 0;
    if (HasAbility(53)) return 1;
    const int32_t segments = int32_t(std::floor((GetMaxHeat() - kHeatModeThreshold) / kHeatPerStock));
    const int32_t missing = std::max(0, segments - held);
    return GetHeat() >= kHeatModeThreshold + kHeatPerStock * float(missing) ? 1 : 0;
}

int32_t Player::OnDealtDamage(int32_t amount, int32_t type, int32_t victimSlot, float heatFactor) {
    Fighter::OnDealtDamage(amount, type, victimSlot, heatFactor);
    // The range check keeps SlotBit to real slots, and hitting oneself is not recorded.
    if (victimSlot >= 0 && victimSlot < kFighterSlots && victimSlot != slot) hitVictimMask |= SlotBit(victimSlot);
    // Adds up over the frame: hits of 10 at factor 1.0 and 20 at 0.5 give 20.
    heatGainWeighted += float(amount) * heatFactor;
    return amount;
}

float Player::GetOdometer() const { return GetWalkedDistance(); }

int32_t Player::GetHeatAuraKind() const {
    switch (manager != nullptr ? manager->protagonistIndex : 0) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 3;
    default: return 4;
    }
}

// Heat is updated before heat mode so that the threshold is tested on this frame's value, and the
// effects come later because they ask whether heat mode is on.
void Player::RegenerateHealth() {
    UpdateMeter();
    if (IsMissionFlagBit30()) {
        UpdateHeat();
        UpdateHeatMode();
    }
    if (!player_heat::BattleHalted()) UpdateLockOn();
    UpdateRipples();
    UpdatePadFeedback();
    UpdatePlayerEffects();
    UpdateOdometer();
    Fighter::RegenerateHealth();
}

void Player::UpdateHeat() {
    if (status == nullptr) return;
    if ((stateFlags & player_heat::kStateFrozen) || IsDead() || player_heat::BattleHalted()) {
        // Damage taken while heat is held is dropped here; otherwise it would be charged once the
        // gauge runs again.
        rawDamage = 0;
        return;
    }
    if (IsHActActive()) {
        rawDamage = 0;
        return;
    }
    const bool boosted = IsMeterAboveTen() != 0;
    float h = status->heat;
    float d = heatDrainStep;
    uint16_t c = heatIdleFrames;

    // The abilities multiply together, while of skills 58 to 60 only the highest counts. Boosted
    // with abilities 35, 36 and 37 and skill 60 gives 2 * 2 * 2 * 1.2 * 1.4 = 13.44. The flat
    // gains below ignore this factor.
    float m = boosted ? 2.0f : 1.0f;
    if (HasAbility(35)) m *= 2.0f;
    if (HasAbility(36)) m *= 2.0f;
    if (HasAbility(37)) m *= 1.2f;
    if (HasSkill(60))
        m *= 1.4f;
    else if (HasSkill(59))
        m *= 1.2f;
    else if (HasSkill(58))
        m *= 1.1f;
    const float f = TestStateBit3() ? 1.1f : 1.0f;

    auto gained = [&](float amount) {
        h += amount;
        d = 0.0f;
        c = 0;
    };
    // The gauge is pinned at its maximum, so neither damage nor drain is applied.
    if ((protectFlags & (1u << 3)) || HasAbility(52)) {
        h = status->maxHeat;
        d = 0.0f;
        c = 0;
    } else {
        // Plain damage counts only when no weighted heat came in, so one hit is not paid twice.
        if (heatGainWeighted > 0.0f) {
            gained(kHeatGainFactor * heatGainWeighted * m * f);
        } else if (damageDealt > 0 && !(dealtHitFlags & (1u << 4))) {
            const float motionFactor = GetMotionHeatFactor();
            gained(kHeatGainFactor * float(damageDealt) * motionFactor * m * f);
        }
        if (HasSkill(15) && receivedDamage > 0) gained(kHeatGainFactor * float(receivedDamage) * m * 1.5f * f);
        if (motionId == 652) gained(10.0f);

        if (!player_heat::BattleHalted()) {
            if (rawDamage > 0) {
                // Abilities 56 and 54 add up to a cut of 0.75: damage 40 costs as much as 10, or 5
                // when boosted, before kHeatGainFactor. The loss leaves the idle count and drain
                // step as they were.
                float r = HasAbility(56) ? 0.5f : 0.0f;
                if (HasAbility(54)) r += 0.25f;
                float loss = float(rawDamage) * (1.0f - r);
                if (boosted) loss *= 0.5f;
                if (loss > 0.0f) h -= kHeatGainFactor * loss;
            } else if (GetHealthPercent() <= kLowHealthPercent) {
                // A player close to defeat never loses heat to the idle drain; the two low-health gifts fill
                // the gauge as well.
                if (HasAbility(51))
                    gained(8.0f);
                else if (HasSkill(14))
                    gained(4.0f);
            } else if (controlFlags & (1u << 28)) {
                d = 0.0f;
                c = 0;
            } else if (h > 0.0f) {
                // The count stops at the limit and stays there, so once the wait is over the drain
                // runs every frame until something resets it.
                if (c != kHeatIdleFramesBeforeDrain) ++c;
                if (c == kHeatIdleFramesBeforeDrain) {
                    d = std::min(kHeatDrainCeiling, d + 1.0f);
                    // v is this frame's loss, kept apart from d so that the factors of state and
                    // skill do not feed into the step's growth. In state 10 with d at 4 it is 40,
                    // then 20 when boosted, then 12 with skill 62.
                    float v = d;
                    if (state == 4 && phase == 3 && phaseB <= 60)
                        v = 10.0f * d;
                    else if (state == 9)
                        v = std::max(1.0f, 0.5f * d);
                    else if (state == 10)
                        v = 10.0f * d;
                    if (boosted) v *= 0.5f;
                    if (HasSkill(62))
                        v *= 0.6f;
                    else if (HasSkill(61))
                        v *= 0.8f;
                    switch (GetGameDifficulty()) {
                    case 0: d = std::max(1.0f, 0.5f * d); break;
                    case 2: d *= 1.5f; break;
                    case 3: d *= 2.0f; break;
                    default: break;
                    }
                    h -= v;
                }
            }
        }
    }
    h = std::clamp(h, 0.0f, status->maxHeat);
    // Below 0.001 the gauge counts as empty, and the drain has to wait out the idle frames again.
    if (h < 0.001f && d > 0.0f) {
        d = 0.0f;
        c = 0;
    }
    status->heat = h;
    heatDrainStep = d;
    heatIdleFrames = c;
    rawDamage = 0;
}

void Player::UpdateHeatMode() {
    const bool was = (stateFlags & player_heat::kStateHeatMode) != 0;
    // While the battle is halted the mode bit stays as it is, so no edge arises and neither aura
    // nor sound changes.
    if (!player_heat::BattleHalted()) {
        const float heat = GetHeat();
        if (heat >= kHeatModeThreshold && !was) {
            stateFlags |= player_heat::kStateHeatMode;
            ReportTutorialEvent(8);
        } else if (heat < kHeatModeThreshold && was) {
            stateFlags &= ~player_heat::kStateHeatMode;
        }
    }
    const bool now = (stateFlags & player_heat::kStateHeatMode) != 0;
    const bool heatAction = IsHActActive();
    // The heat aura is the protagonist's aura kind among the fighter's auras (so the highest kind on shows,
    // and the heat-full aura rides on the first protagonist's), with the fighting aura beside it.
    const int32_t kind = GetHeatAuraKind();
    auto start = [this, kind] {
        AddAura(kind, 0);
        StartFighterAura2(this, GetAura2StyleIndex(GetStyleValue()), kind);
    };
    auto stop = [this, kind] {
        RemoveAura(kind, 0);
        StopHumanAura2(this);
    };
    if (now && !was) {
        start();
        // During a heat action the aura still changes but the sound is left out.
        if (!heatAction) PlayFighterSound(player_heat::kCueHeatModeOn, player_heat::kCueCategory);
    } else if (was && !now) {
        stop();
        if (!heatAction) PlayFighterSound(player_heat::kCueHeatModeOff, player_heat::kCueCategory);
    } else if (now && (stateFlags & player_heat::kStateRestartAura)) {
        stop();
        start();
    }
    // Cleared even when the mode is off, so an old restart request cannot act later.
    stateFlags &= ~player_heat::kStateRestartAura;
}

void Player::UpdateMeter() {
    if (status == nullptr || (stateFlags & player_heat::kStateFrozen) || IsDead() || player_heat::BattleHalted() ||
        GetActionById(player_heat::kMeterHoldActionId) != nullptr)
        return;
    // The meter loses a point every `period` frames: the countdown reloads to period - 1 because the frame
    // that takes the point counts as one of them.
    const uint16_t period = IsMissionFlagBit30() ? 1200 : 60;
    const int32_t pad = inputMode == 2 ? 0 : (inputMode == 3 ? 1 : -1);
    if (status->meter > lastMeter) {
        if (status->meter > 10 && pad >= 0) RequestPadVibration(12, 2, 5, 0, pad);
        // The full period is loaded because this same call already counts one down. With 60, the
        // rise leaves 59 and the first point goes 60 frames after it.
        meterTimer = period;
    }
    lastMeter = status->meter;
    if (status->meter == 0) return;
    if (meterTimer != 0) {
        --meterTimer;
        return;
    }
    // The protagonist's record is used only if it is the very object this player's status points
    // to. The zero check above keeps the meter from going below 0.
    if (CProtagonistRecord* record = CProtagonistRecord::Get(kProtagonistCurrent); record == status)
        record->AddMeter(-1);
    else
        --status->meter;  // a player without a protagonist record keeps its own
    // Without this, a point regained before the next call would look like no rise, and the timer
    // would not reload.
    lastMeter = status->meter;
    meterTimer = uint16_t(period - 1);
    // The pad pulses as the meter runs down: the higher the alcohol gauge's level, the more often.
    const bool plainMission =
        GetCurrentMission() != nullptr && IsMissionFlagBit31() && !IsEscapeMissionActive() && !IsPursuitMissionActive();
    const auto* gauge = dynamic_cast<const CActionAlcoholGauge*>(GetActionById(kAlcoholGaugeActionId));
    if (plainMission && pad >= 0 && gauge != nullptr) {
        // Reached only on frames that take a point. Level 7 gives n = 3, a pulse whenever the
        // meter is divisible by 3; from level 9 up every point pulses.
        const int32_t n = std::clamp(10 - int32_t(gauge->m_level), 1, 10);
        if (status->meter % n == 0) RequestPadVibration(0, 2, 1, 0, pad);
    }
}

void Player::UpdateOdometer() {
    if (!(IsNeutralMode5() || IsNeutralMode7())) return;
    float odometer = GetWalkedDistance();
    // Once the cap is stored this return keeps the trophy from being unlocked again.
    if (odometer >= kOdometerCap) return;
    const float dx = motionRoot[0] - motionPreviousRoot[0];
    const float dz = motionRoot[2] - motionPreviousRoot[2];
    // Only ground movement counts: 3 along x and 4 along z add 5, and height is ignored.
    odometer += std::sqrt(dx * dx + dz * dz);
    if (odometer >= kOdometerCap) {
        odometer = kOdometerCap;
        UnlockTrophy(kOdometerTrophy);
    }
    SetWalkedDistance(odometer);
}
