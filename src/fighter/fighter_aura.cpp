// A fighter's auras (27 kinds, the highest one that is on shows) and its per-frame effects step.
#include <cmath>
#include <cstring>

#include "src/action/action_fighter_manager.h"
#include "src/effect/blood_manager.h"
#include "src/effect/human_aura_effect.h"
#include "src/effect/human_particle_aura.h"
#include "src/fighter/fighter.h"
#include "src/human_hands.h"
#include "src/fighter/fighter_sounds.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/ptc/ptc_fighter_context.h"
#include "src/ptc/ptc_manager.h"

namespace {
namespace fighter_aura {

// Each kind is a bit position in the 32-bit auraMask, so this count can't go past 32.
constexpr int32_t kAuraKinds = 27;
constexpr uint32_t kCueAuraOn = 131099;
constexpr uint32_t kCueAuraOff = 131098;
constexpr uint32_t kCueHeatFull = 65545;
constexpr int32_t kCueCategory = 18;
// The two hidden bits remember what UpdateEffects has already applied, so its show and hide calls
// run on a change and not every frame.
constexpr uint32_t kEffectAuraHidden = 1u << 0;
constexpr uint32_t kEffectHiddenFrozen = 1u << 4;
constexpr uint32_t kEffectHeatFullAura = 1u << 5;

constexpr uint32_t kTrailEffect = 157310005;
constexpr uint32_t kGuardSparkEffect = 19240005;
constexpr int32_t kTrailBones[2] = {50, 27};

// A matrix at `point` whose z axis runs along `direction` (the effects' forward axis).
void MatrixAlong(const float point[4], const float direction[4], float out[16]) {
    float z[3] = {direction[0], direction[1], direction[2]};
    const float length = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    // A hit point that coincides with the attacker's position gives a zero direction. Dividing by
    // that length would fill the matrix with NaN, so the world z axis stands in.
    if (length > 1e-6f) {
        for (float& v : z) v /= length;
    } else {
        z[0] = 0.0f;
        z[1] = 0.0f;
        z[2] = 1.0f;
    }
    // Any up vector not parallel to z gives the other two axes.
    const float up[3] = {std::fabs(z[1]) < 0.99f ? 0.0f : 1.0f, std::fabs(z[1]) < 0.99f ? 1.0f : 0.0f, 0.0f};
    // x is up cross z and y is z cross x, so y is already unit length and only x needs scaling. A
    // direction of (0, 0, 5) gives z (0, 0, 1), up (0, 1, 0), x (1, 0, 0) and y (0, 1, 0), which
    // is no turn at all.
    float x[3] = {up[1] * z[2] - up[2] * z[1], up[2] * z[0] - up[0] * z[2], up[0] * z[1] - up[1] * z[0]};
    const float xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (float& v : x) v /= xl;
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    const float m[16] = {x[0], x[1], x[2], 0, y[0], y[1], y[2], 0, z[0], z[1], z[2], 0, point[0], point[1], point[2], 1};
    std::memcpy(out, m, sizeof m);
}

// Must pass before KindBit gets a caller's kind, since shifting by a negative count or by 32 and
// more is undefined.
bool ValidKind(int32_t kind) { return kind >= 0 && kind < kAuraKinds; }
uint32_t KindBit(int32_t kind) { return 1u << kind; }
bool HasCue(int32_t kind) { return kind >= 5; }

// Auras exist in mission battles, and in escape and pursuit missions of adventure mode.
bool AurasAllowed() {
    if (IsMissionFlagBit30()) return true;
    return IsMissionFlagBit31() && (IsEscapeMissionActive() || IsPursuitMissionActive());
}

}  // namespace fighter_aura
}  // namespace

int32_t Fighter::GetVisibleAuraKind() const {
    // __builtin_clz is undefined for 0, so the empty mask is answered first. With kinds 0, 1 and 5
    // on, the mask is 0x23, which has 26 leading zeros, and 31 - 26 gives 5.
    if (auraMask == 0) return -1;
    return 31 - __builtin_clz(auraMask);
}

// The bit is stored even while a higher kind shows, so that RemoveAura can bring this kind up
// later. In a mission battle, adding the visible kind again restarts it and repeats its cue.
void Fighter::AddAura(int32_t kind, int32_t option) {
    if (!fighter_aura::ValidKind(kind)) return;
    if (!IsMissionFlagBit30()) {
        // Outside mission battles only escape and pursuit missions add auras, and only new ones.
        if (!fighter_aura::AurasAllowed() || (auraMask & fighter_aura::KindBit(kind))) return;
    }
    if (kind == 1) effectFlags |= fighter_aura::kEffectHeatFullAura;
    auraMask |= fighter_aura::KindBit(kind);
    if (GetVisibleAuraKind() != kind) return;  // a higher kind shows
    HumanAuraStart(this, kind, option);
    HumanAuraRefresh(this);
    if (fighter_aura::HasCue(kind)) PlayFighterSound(fighter_aura::kCueAuraOn, fighter_aura::kCueCategory);
}

void Fighter::RemoveAura(int32_t kind, int32_t option) {
    if (!fighter_aura::ValidKind(kind)) return;
    if (kind == 1) effectFlags &= ~fighter_aura::kEffectHeatFullAura;
    if (!(auraMask & fighter_aura::KindBit(kind))) return;
    // Kind 1 can't outlive kind 0. With both on, the inner call ends 1 and starts 0 again, leaving
    // mask 1. The outer call then finds 0 visible and ends it, which is why wasVisible is worked
    // out only after this.
    if (kind == 0) RemoveAura(1, option);
    const bool wasVisible = GetVisibleAuraKind() == kind;
    auraMask &= ~fighter_aura::KindBit(kind);
    if (wasVisible) {
        HumanAuraEnd(this, kind);
        if (fighter_aura::HasCue(kind)) PlayFighterSound(fighter_aura::kCueAuraOff, fighter_aura::kCueCategory);
        const int32_t next = GetVisibleAuraKind();
        if (next >= 0) {
            // Shown again by removing and adding it back.
            auraMask &= ~fighter_aura::KindBit(next);
            // The bit was cleared because AddAura refuses a kind that is already on outside
            // mission battles, and because the kind must count as the highest again to start.
            AddAura(next, option);
            // AddAura returns early where auras are no longer allowed. Setting the bit here keeps
            // the kind recorded either way.
            auraMask |= fighter_aura::KindBit(next);
        }
    }
    HumanAuraRefresh(this);
}

void Fighter::RemoveAllAuras() {
    // Going down from the top, kind 1 is gone before kind 0 is reached, so the nested removal in
    // RemoveAura stops at its mask test.
    for (int32_t kind = fighter_aura::kAuraKinds - 1; kind >= 0; --kind) RemoveAura(kind, 0);
}

void Fighter::ShowAuraColored(int32_t kind, int32_t color, int32_t option) {
    if (!fighter_aura::AurasAllowed()) return;
    // Only colors 0 and 2 give way to a skill's color, and the first skill held in the order 21,
    // 20, 28 decides. StartAura passes 4, so its color stays.
    if (color == 0 || color == 2) {
        if (HasSkill(21))
            color = 5;
        else if (HasSkill(20))
            color = 4;
        else if (HasSkill(28))
            color = 6;
    }
    auraColor = color;
    AddAura(kind, option);
}

void Fighter::StartAura(int32_t kind, int32_t option) { ShowAuraColored(kind, 4, option); }

void Fighter::StopAura(int32_t kind, int32_t option) {
    // The fighting aura goes first (it fades out in the aura manager), then the particle aura kind.
    StopHumanAura2(this);
    RemoveAura(kind, option);
}

// Leaves auraMask and the hidden bit alone, so UpdateEffects doesn't count this as its own hiding
// and won't undo it by itself.
void Fighter::HideAura() { HumanAuraShow(this, 0); }

void Fighter::UpdateEffects() {
    const bool frozen = (stateFlags & kStateFlagFrozen) != 0;
    // A frozen fighter is not drawn: switched off once as the freeze starts, on again as it ends.
    if (frozen && !(effectFlags & fighter_aura::kEffectHiddenFrozen)) {
        effectFlags |= fighter_aura::kEffectHiddenFrozen;
        // The argument is the drawn state: 0 switches drawing off, 1 switches it on.
        SetHidden(0);
    } else if (!frozen && (effectFlags & fighter_aura::kEffectHiddenFrozen)) {
        effectFlags &= ~fighter_aura::kEffectHiddenFrozen;
        SetHidden(1);
    }
    if (!IsDead()) {
        // One bit serves both causes, so the aura returns only when the HAct and the freeze are
        // both over.
        const bool hide = IsHActActive() || frozen;
        if (hide && !(effectFlags & fighter_aura::kEffectAuraHidden)) {
            effectFlags |= fighter_aura::kEffectAuraHidden;
            HumanAuraShow(this, 0);
        } else if (!hide && (effectFlags & fighter_aura::kEffectAuraHidden)) {
            effectFlags &= ~fighter_aura::kEffectAuraHidden;
            HumanAuraShow(this, 1);
            HumanAuraRefresh(this);
        }
    } else if (auraMask != 0) {
        RemoveAllAuras();
    }
    // Kind 1 rides on kind 0: it is added while the heat stock can be used and removed once either
    // condition fails.
    if ((auraMask & fighter_aura::KindBit(0)) && CanUseHeatStock()) {
        if (!(auraMask & fighter_aura::KindBit(1))) {
            AddAura(1, 1);
            // AddAura may have refused, so the mask is read again before the cue. Kinds below 5
            // have no cue in AddAura, hence the sound here.
            if ((auraMask & fighter_aura::KindBit(1)) && !IsHActActive())
                PlayFighterSound(fighter_aura::kCueHeatFull, fighter_aura::kCueCategory);
        }
    } else if (auraMask & fighter_aura::KindBit(1)) {
        RemoveAura(1, 0);
    }
    // The HUD's health value moves only by steps of 5 percent; a fighter without maximum health shows 0.
    const int32_t maxHp = GetMaxHealth();
    const float percent = maxHp > 0 ? float(GetHealth()) * 100.0f / float(maxHp) : 0.0f;
    // Measured from the last stored value, so small losses add up. From 100, a drop to 96 changes
    // nothing, while 95 is a move of -5 and is stored.
    const float moved = percent - hudHealthPercent;
    if (moved >= 5.0f || moved <= -5.0f) hudHealthPercent = percent;
    UpdateWeaponTrails();
    // The particle aura follows the bones with the fighter's draw alpha every frame.
    if (HumanAuraEffect* aura = FindHumanParticleAura(this)) aura->Update();
}

void Fighter::GetBoneMatrix(int32_t bone, float out[16]) const {
    float m[4][4];
    if (HumanBoneWorldMatrix(m_motion, bone, m)) {
        std::memcpy(out, m, sizeof m);
        return;
    }
    // Without a posed skeleton every bone answers the root position.
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(out, kIdentity, sizeof kIdentity);
    // Elements 12 to 14 are the translation row. This fallback has no rotation, so the fighter's
    // heading is not in it.
    out[12] = m_position.x;
    out[13] = m_position.y;
    out[14] = m_position.z;
}

void Fighter::PlayWeaponTrail() {
    // The index picks both the trail slot and its bone in kTrailBones: 0 goes with bone 50, 1 with
    // bone 27. Any other motion plays nothing.
    int32_t which = -1;
    switch (trailMotion) {
    case 618:
    case 620:
    case 2851: which = 0; break;
    case 619:
    case 631:
    case 632:
    case 633:
    case 2853: which = 1; break;
    default: return;
    }
    CActionPtcMan* ptc = GetPtcManager();
    if (ptc == nullptr) return;
    // Each slot holds one trail, so the running one is deleted before its handle is overwritten.
    if (CPtcInstance* running = weaponTrails[which].get()) ptc->DeleteInstance(running);
    weaponTrails[which].reset(PlayForFighter(ptc, fighter_aura::kTrailEffect, this));
    // Places the new trail on its bone at once instead of at the next UpdateEffects.
    UpdateWeaponTrails();
}

void Fighter::UpdateWeaponTrails() {
    for (int32_t i = 0; i < 2; ++i) {
        CPtcInstance* p = weaponTrails[i].get();
        if (p == nullptr) continue;
        float m[16];
        GetBoneMatrix(fighter_aura::kTrailBones[i], m);
        // Negating the x and z rows while keeping y and the translation is a rotation, not a
        // mirror: x (1, 0, 0) becomes (-1, 0, 0) and z (0, 0, 1) becomes (0, 0, -1).
        if (i == 1)  // turned half a turn about the bone's vertical axis
            for (int32_t k : {0, 1, 2, 8, 9, 10}) m[k] = -m[k];
        p->SetMatrix(m);
    }
}

// Runs on the fighter that was hit. A nonzero force overrides only the weapon strike test; without
// an attacker nothing plays, since the direction is taken from its position.
void Fighter::PlayHitSpark(int32_t motion, int32_t force) {
    Fighter* attacker = manager != nullptr && attackerSlot != kNoSlot ? manager->GetFighter(attackerSlot) : nullptr;
    if (attacker == nullptr || (WasHitByWeaponStrike() && !force)) return;
    const bool weaponContact = (damageFlags & 4u) != 0;
    // Bit 2 of damageFlags marks a weapon contact, and reactionWord then splits the effect: 0x6FFF
    // still takes 157300008, 0x7000 takes 47320010.
    const uint32_t effect = weaponContact ? (reactionWord < 0x7000 ? 157300008u : 47320010u) : 157310001u;
    if (CActionPtcMan* ptc = GetPtcManager()) {
        const float direction[4] = {hitPointWorld[0] - attacker->m_position.x, hitPointWorld[1] - attacker->m_position.y,
                                    hitPointWorld[2] - attacker->m_position.z, 0.0f};
        if (CPtcInstance* p = PlayForFighter(ptc, effect, this)) {
            float m[16];
            fighter_aura::MatrixAlong(hitPointWorld, direction, m);
            p->SetMatrix(m);
        }
    }
    // Motions 84, 85, 89 and 90 lie between the ranges and don't count. The argument only opens
    // the way: PlayWeaponTrail chooses the trail from the attacker's own trailMotion.
    const bool swing = (motion >= 81 && motion <= 83) || (motion >= 86 && motion <= 88) || (motion >= 91 && motion <= 93);
    if (!weaponContact && swing) attacker->PlayWeaponTrail();
    // A weapon's contact leaves blood at the hit point, thrown along the hit.
    if (weaponContact)
        SpawnBloodFromHit({hitPointWorld[0], hitPointWorld[1], hitPointWorld[2], 0.0f},
                          {hitPointWorld[0] - attacker->m_position.x, hitPointWorld[1] - attacker->m_position.y,
                           hitPointWorld[2] - attacker->m_position.z, 0.0f});
}

void Fighter::PlayGuardSpark(const float point[4], const float direction[4]) {
    CActionPtcMan* ptc = GetPtcManager();
    // MatrixAlong reads both arrays without a null test, so they are checked here, before an
    // effect is started that could not be placed.
    if (ptc == nullptr || point == nullptr || direction == nullptr) return;
    if (CPtcInstance* p = PlayForFighter(ptc, fighter_aura::kGuardSparkEffect, this)) {
        float m[16];
        fighter_aura::MatrixAlong(point, direction, m);
        p->SetMatrix(m);
    }
}
