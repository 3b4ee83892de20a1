// The player's frame start and its own effects: the heat aura of eleven particles, four timed effects, the
// overlay effect, the effect events, ripples on water and the motion-driven pad vibration.
#include <cmath>
#include <cstring>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_superstar.h"
#include "src/activity/if7.h"
#include "src/effect/effect_event_play.h"
#include "src/fighter/player.h"
#include "src/fighter/superstar_events.h"
#include "src/hact/hact_manager.h"
#include "src/menu/action_item.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/onigokko/chase_event.h"
#include "src/ptc/ptc_fighter_context.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/water.h"
#include "src/stage/stage_state.h"
#include "src/util/pad_vibration.h"

namespace {
namespace player_effects {

// Sets up the player's frame, then keeps the particles, effect events, ripples and pad feedback
// that belong to the player up to date. BeginFrame clears the damage totals and raises protection
// bits; UpdatePlayerEffects reads the requests gathered since its last run. Those requests are
// bits, the overlay's in stateFlags and those of the aura and timed effects in playerEffectFlags.
// The update consumes them, so an effect held this way ends unless it is asked for again before
// the next update. Particles sit on links that Release empties, and FollowBone places them on
// their bones.
constexpr uint32_t kAuraParticles[2] = {34080010, 34580002};
constexpr int32_t kAuraBones[kPlayerAuraEffects] = {11, 11, 2, 6, 3, 7, 50, 27, 13, 49, 26};
constexpr int32_t kAuraTurns[kPlayerAuraEffects] = {0, 0, 0, 0, 0, 0, -16384, 16384, 0, -16384, 16384};
constexpr float kAuraOffsets[kPlayerAuraEffects][3] = {
    {0.1f, 0, 0}, {-0.1f, 0, 0}, {0, -0.2f, 0}, {0, -0.2f, 0}, {0, -0.2f, 0}, {0, -0.2f, 0},
    {0.1f, 0, 0}, {-0.1f, 0, 0}, {0, 0, 0},     {0.1f, 0, 0},  {-0.1f, 0, 0},
};
// An effect may appear on one bone and then ride another: the second entry spawns on 25 and is
// moved to 51 by the next update. A fadeFrames of 0 means it is dropped without fading.
struct TimedEffect {
    int32_t spawnBone;
    uint32_t particle;
    int32_t fadeFrames;
    int32_t followBone;
};
constexpr TimedEffect kTimed[kPlayerTimedEffects] = {
    {11, 7020001, 0, 11}, {25, 7020006, 15, 51}, {48, 7020008, 5, 11}, {13, 35880005, 5, 11}};
constexpr uint32_t kOverlayParticle = 34080007;
constexpr int32_t kRippleBones[kPlayerRippleBones] = {11, 28, 8, 51, 4};
constexpr uint32_t kStageWaterFlag = 1u << 5;
constexpr int32_t kBattleEffectActionId = 209;

// Deletes the instance through the manager and then empties the link. An empty link returns at
// once, and the link is emptied even when there is no manager.
void Release(PtcLink& link) {
    CPtcInstance* p = link.get();
    if (p == nullptr) return;
    if (CActionPtcMan* m = GetPtcManager())
        m->DeleteInstance(p);
    link.reset(nullptr);
}

// An effect event the player plays still runs while its slot is in use and it has neither been cancelled nor
// played out; a cancelled one waits in the started state to be handed back.
bool EventRuns(const CActEffectEventPlay* events, int32_t n) {
    return events->IsActive(n) && !(events->IsStarted(n) && !events->IsPlaying(n));
}

}  // namespace player_effects
}  // namespace

// Places an instance on a bone: rows 0 to 2 of the matrix are the axes and elements 12 to 14 the
// position. The offset runs along the axes after the turn, so the turn must come first. A null
// instance is accepted, which lets callers pass a failed spawn straight in.
void Player::FollowBone(CPtcInstance* instance, int32_t bone, int32_t turn, const float* offset) const {
    if (instance == nullptr) return;
    float m[16];
    GetBoneMatrix(bone, m);
    if (turn != 0) {
        // Turn the bone's frame about the vertical axis (16-bit angle), then move by the local offset.
        const float a = float(turn) * (6.28318530718f / 65536.0f);
        const float c = std::cos(a), s = std::sin(a);
        float r[16];
        std::memcpy(r, m, sizeof r);
        // Only the three axis rows turn, so the position stays put. With turn 16384 the angle is a
        // quarter circle, and an axis (1, 0, 0) becomes (0, 0, 1); an offset of -0.1 on that axis
        // then moves the effect by -0.1 in z.
        for (int32_t row = 0; row < 3; ++row) {
            r[row * 4 + 0] = c * m[row * 4 + 0] - s * m[row * 4 + 2];
            r[row * 4 + 2] = s * m[row * 4 + 0] + c * m[row * 4 + 2];
        }
        std::memcpy(m, r, sizeof m);
    }
    if (offset != nullptr)
        for (int32_t k = 0; k < 3; ++k) m[12 + k] += offset[0] * m[k] + offset[1] * m[4 + k] + offset[2] * m[8 + k];
    instance->SetMatrix(m);
}

void Player::BeginFrame() {
    Fighter::BeginFrame();
    UpdateTutorial();
    if (CActionBase* battle = CScenarioState::TestNamedFlag(627, 1) ? nullptr : GetActionById(player_effects::kBattleEffectActionId)) {
        // Sets bits 2, 21 and 26. While this action runs, the heat is also zeroed every frame
        // below.
        protectFlags |= 0x4200004u;
        // The timed boss battle leans its camera in by the player's attack motion and its frame.
        if (auto* if7 = dynamic_cast<CActionIF7*>(battle)) if7->ReactToAttack(motionId, int32_t(aiMotion.motionTime));
        if (status != nullptr) status->heat = 0.0f;
    }
    // A running chase may hold the runner's own inputs: its flag keeps the runner's controls to the chase's,
    // and while the chase itself is held the runner cannot be killed.
    if (IsChasing())
        if (CActionChase* chase = GetChaseAction(); chase != nullptr) {
            if (chase->IsHoldMode()) protectFlags |= 1u << 1;
            if (chase->stateByte & 1u) protectFlags |= (chaseFlags & (1u << 28)) ? 1u << 16 : 1u << 15;
        }
    // Raises bits 15 and 16 together, the two that the chase above picks between.
    if (manager != nullptr && manager->battleEventIndex == 14) protectFlags |= 0x18000u;
    if (moveset == GetIdleMoveset(1)) protectFlags |= 0x3F000u;
    stateFlags &= ~(1u << 13);
    // These totals cover one frame. UpdateHeat reads the damage and weighted heat sums, so
    // clearing them later in the frame would lose the gains, and not clearing them would pay the
    // same hit again.
    damageDealt = 0;
    receivedDamage = 0;
    heatGainWeighted = 0.0f;
    frameEventCount = 0;
    battleHudItemShown = IsMissionFlagBit30() && state == 24 ? 0 : 1;
    SetBattleHudItemShown(battleHudItemShown);
}

void Player::StartOverlayEffect() {
    player_effects::Release(overlayEffect);
    if (CActionPtcMan* m = GetPtcManager()) overlayEffect.reset(PlayForFighter(m, player_effects::kOverlayParticle, this));
    // Bit 8 is the overlay's request for one update. The next UpdatePlayerEffects clears it and
    // keeps the effect; the one after that releases the effect if nobody has set the bit again.
    stateFlags |= 1u << 8;
    if (CPtcInstance* p = overlayEffect.get()) {
        stateFlags &= ~(1u << 8);
        FollowBone(p, 0, 0, nullptr);
        stateFlags |= 1u << 8;
    }
}

void Player::SetOverlayEffect(int32_t on) {
    if (on)
        StartOverlayEffect();
    else
        player_effects::Release(overlayEffect);
}

// Does no range check: callers must pass an index below kPlayerTimedEffects.
void Player::ReleaseTimedEffect(int32_t n) { player_effects::Release(timedEffects[n]); }

void Player::StartTimedEffect(int32_t n) {
    if (n < 0 || n >= kPlayerTimedEffects) return;
    ReleaseTimedEffect(n);
    if (CActionPtcMan* m = GetPtcManager()) {
        CPtcInstance* p = PlayForFighter(m, player_effects::kTimed[n].particle, this);
        timedEffects[n].reset(p);
        FollowBone(p, player_effects::kTimed[n].spawnBone, 0, nullptr);
    }
    // -1 means no countdown is running, so starting an effect again in the middle of its fade
    // cancels that fade.
    timedEffectFrames[n] = -1;
}

// Meant to be called every frame the effect is wanted. The first call starts it; later ones only
// renew the request bit, and the first update without a request begins the fade.
void Player::KeepTimedEffect(int32_t n) {
    if (n < 0 || n >= kPlayerTimedEffects) return;
    if (!(playerEffectFlags & (kPlayerFxTimedOn0 << n))) StartTimedEffect(n);
    playerEffectFlags |= (kPlayerFxTimedOn0 << n) | (kPlayerFxTimedRequested0 << n);
}

// Switches an effect without touching the request bits, so one started here stays until it is
// switched off. Switching off only sets the countdown; the release happens in UpdatePlayerEffects.
void Player::SetTimedEffect(int32_t n, int32_t on) {
    if (n < 0 || n >= kPlayerTimedEffects) return;
    if (on)
        StartTimedEffect(n);
    else
        timedEffectFrames[n] = player_effects::kTimed[n].fadeFrames;
}

void Player::ShowTimedEffects(int32_t on) {
    for (PtcLink& l : timedEffects)
        if (CPtcInstance* p = l.get()) p->SetVisible(on);
}

void Player::SpawnAuraEffects() {
    CActionPtcMan* m = GetPtcManager();
    if (m == nullptr || auraKind >= 2) return;  // only the two aura sets exist
    for (int32_t i = 0; i < kPlayerAuraEffects; ++i) auraEffects[i].reset(PlayForFighter(m, player_effects::kAuraParticles[auraKind], this));
}

void Player::ReleaseAuraEffects() {
    for (PtcLink& l : auraEffects) player_effects::Release(l);
}

void Player::ReleaseAllPlayerEffects() {
    for (PtcLink& l : limbEffects) player_effects::Release(l);
    player_effects::Release(overlayEffect);
    ReleaseAuraEffects();
    for (int32_t n = 0; n < kPlayerTimedEffects; ++n) ReleaseTimedEffect(n);
    if (effectEventId >= 0) {
        if (CActEffectEventPlay* e = GetEffectEventPlay()) e->Release(effectEventId);
        effectEventId = -1;
    }
}

// Unlike ReleaseAllPlayerEffects, this empties the limb, overlay and aura links without asking the
// manager to delete anything, and forgets the effect event without handing it back. Timed effects
// still go through Release.
void Player::ClearPlayerEffects() {
    for (PtcLink& l : limbEffects) l.reset(nullptr);
    overlayEffect.reset(nullptr);
    for (PtcLink& l : auraEffects) l.reset(nullptr);
    for (int32_t n = 0; n < kPlayerTimedEffects; ++n) {
        ReleaseTimedEffect(n);
        timedEffectFrames[n] = -1;
    }
    effectEventId = -1;
    effectEventStop = 0;
}

void Player::UpdatePlayerEffects() {
    const bool heatAction = IsHActActive();
    const bool missionBattle = IsMissionFlagBit30() != 0;
    // 1. Heat-action edges.
    playerEffectFlags = missionBattle ? playerEffectFlags | kPlayerFxMissionBattle : playerEffectFlags & ~kPlayerFxMissionBattle;
    // The two edge bits last for one update, so they are cleared before the new state is compared
    // with the old.
    playerEffectFlags &= ~(kPlayerFxHeatActionStarted | kPlayerFxHeatActionEnded);
    if (heatAction) {
        if (!(playerEffectFlags & kPlayerFxHeatAction)) playerEffectFlags |= kPlayerFxHeatActionStarted;
        playerEffectFlags |= kPlayerFxHeatAction;
    } else {
        if (playerEffectFlags & kPlayerFxHeatAction) playerEffectFlags |= kPlayerFxHeatActionEnded;
        playerEffectFlags &= ~kPlayerFxHeatAction;
    }
    // 2. Overlay: kept for the frames it is asked for.
    if (CPtcInstance* p = overlayEffect.get()) {
        if (stateFlags & (1u << 8)) {
            stateFlags &= ~(1u << 8);
            FollowBone(p, 0, 0, nullptr);
        } else {
            player_effects::Release(overlayEffect);
        }
    }
    // 3. Aura: on while requested, then a ten-frame fade.
    auto followAura = [this](float factor, bool fade) {
        for (int32_t i = 0; i < kPlayerAuraEffects; ++i) {
            CPtcInstance* p = auraEffects[i].get();
            if (p == nullptr) continue;
            FollowBone(p, player_effects::kAuraBones[i], player_effects::kAuraTurns[i], player_effects::kAuraOffsets[i]);
            if (fade) p->SetFactor(factor);
        }
    };
    if (playerEffectFlags & kPlayerFxAuraRequested) {
        if (!(playerEffectFlags & kPlayerFxAuraOn)) {
            SpawnAuraEffects();
            playerEffectFlags = (playerEffectFlags | kPlayerFxAuraOn) & ~kPlayerFxAuraFading;
            auraFade = 1.0f;
        }
        followAura(1.0f, false);
        playerEffectFlags &= ~kPlayerFxAuraRequested;
    } else {
        if (playerEffectFlags & kPlayerFxAuraOn) playerEffectFlags = (playerEffectFlags & ~kPlayerFxAuraOn) | kPlayerFxAuraFading;
        if (playerEffectFlags & kPlayerFxAuraFading) {
            // The factor is applied before it is lowered, so the first fading frame still shows
            // 1.0 and the next 0.9. The particles keep following their bones while they fade.
            followAura(auraFade, true);
            auraFade -= 0.1f;
            if (auraFade < 0.0f) {
                ReleaseAuraEffects();
                playerEffectFlags &= ~kPlayerFxAuraFading;
            }
        }
    }
    // 4. Timed effects.
    ShowTimedEffects(heatAction || (stateFlags & (1u << 16)) || !missionBattle ? 0 : 1);
    // Timed effects are hidden during a heat action, so they play from the start again when it
    // ends.
    if (playerEffectFlags & kPlayerFxHeatActionEnded)
        for (PtcLink& l : timedEffects)
            if (CPtcInstance* p = l.get()) p->Restart();
    // Counts down the fades. With fadeFrames 5 the factors are 5/5, 4/5 and so on to 0/5, and the
    // sixth update releases the effect. With fadeFrames 0 the count drops from 0 to -1 and the
    // effect goes in a single update; the zero check avoids the division.
    for (int32_t n = 0; n < kPlayerTimedEffects; ++n) {
        if (timedEffectFrames[n] < 0) continue;
        const int32_t fade = player_effects::kTimed[n].fadeFrames;
        if (CPtcInstance* p = timedEffects[n].get(); p != nullptr && fade != 0)
            p->SetFactor(float(timedEffectFrames[n]) / float(fade));
        if (--timedEffectFrames[n] < 0) ReleaseTimedEffect(n);
    }
    for (int32_t n = 0; n < kPlayerTimedEffects; ++n)
        if (CPtcInstance* p = timedEffects[n].get()) FollowBone(p, player_effects::kTimed[n].followBone, 0, nullptr);
    // Runs after the countdown loop, so a fade that begins here shows its first step on the next
    // update. The request bit is cleared either way, which forces callers to renew it.
    for (int32_t n = 0; n < kPlayerTimedEffects; ++n) {
        if ((playerEffectFlags & (kPlayerFxTimedOn0 << n)) && !(playerEffectFlags & (kPlayerFxTimedRequested0 << n))) {
            timedEffectFrames[n] = player_effects::kTimed[n].fadeFrames;
            playerEffectFlags &= ~(kPlayerFxTimedOn0 << n);
        }
        playerEffectFlags &= ~(kPlayerFxTimedRequested0 << n);
    }
    // 5-7. Effect events.
    CActEffectEventPlay* events = GetEffectEventPlay();
    // Everything below needs the event player, so steps that do not must stay above this return.
    if (events == nullptr) return;
    if (effectEventId >= 0) {
        // A running event is asked to stop once a step below has marked it; a stopped or stopping one is
        // handed back.
        if (player_effects::EventRuns(events, effectEventId)) {
            if (effectEventStop != 0) events->Cancel(effectEventId);
        } else {
            events->Release(effectEventId);
            effectEventId = -1;
            effectEventStop = 0;
        }
    }
    const bool lastStand = IsInHeatMode() && GetHealth() == 1 && HasSkill(16);
    const bool playing19 = effectEventId == 19 && events->IsActive(19);
    const bool noOpponent = manager == nullptr || manager->CountOpponents() == 0;
    if (!heatAction) {
        // Event 19 plays while the player is in heat mode on 1 health with skill 16 and has an
        // opponent left. Another event is handed back first because only one id is remembered. If
        // 19 has played out, the block above has reset the id and it starts again here.
        if (lastStand && !noOpponent) {
            if (effectEventId != 19) {
                if (effectEventId >= 0) events->Release(effectEventId);
                events->Play(19, true);
                effectEventId = 19;
                effectEventStop = 0;
            }
        } else if (playing19) {
            // The mark is acted on at the next update, since the cancel step has already passed.
            effectEventStop = 1;
        }
    } else if (playing19) {
        events->Release(19);
        effectEventId = -1;
        effectEventStop = 0;
    }
    // A heat action ends these two at once; otherwise they are marked as soon as they are seen
    // active and cancelled on the next update.
    if ((effectEventId == 21 || effectEventId == 22) && events->IsActive(effectEventId)) {
        if (heatAction) {
            events->Release(effectEventId);
            effectEventId = -1;
        } else {
            effectEventStop = 1;
        }
    }
}

void Player::UpdateRipples() {
    if (!(GetStageFlags() & player_effects::kStageWaterFlag)) return;
    for (int32_t i = 0; i < kPlayerRippleBones; ++i) {
        float m[16];
        GetBoneMatrix(player_effects::kRippleBones[i], m);
        float* last = ripplePoints[i];
        // Each axis is tested alone against the point of the last ripple, not of the last frame.
        // Slow motion therefore adds up: 0.04 a frame along x gives a ripple on the third frame,
        // at 0.12.
        const bool moved = std::fabs(m[12] - last[0]) > 0.1f || std::fabs(m[13] - last[1]) > 0.1f ||
                           std::fabs(m[14] - last[2]) > 0.1f;
        if (!moved) continue;
        last[0] = m[12];
        last[1] = m[13];
        last[2] = m[14];
        const float point[4] = {m[12], m[13], m[14], 1.0f};
        if (i == 0)
            CRippleManager::AddRipple(point, 0.25f, 0.9f, 0);
        else
            CRippleManager::AddRipple(point, 0.2f, 0.5f, 0);
    }
}

void Player::UpdatePadFeedback() {
    if (inputMode != 2 && inputMode != 3) return;
    // Input modes 2 and 3 map to pads 0 and 1.
    if (motionPartState[20] == 2) RequestPadVibration(motionVibrationPattern, 2, 1, 0, inputMode - 2);
}

// Does nothing when the superstar action is not running. Mind the order: the code comes first here
// but third in ReportHit.
void ReportSuperstarEvent(int32_t code, Fighter* attacker, Fighter* fighter, int32_t value) {
    auto* rating = dynamic_cast<CActionSuperstar*>(GetActionById(kSuperstarActionId));
    if (rating != nullptr) rating->ReportHit(attacker, fighter, code, value);
}
