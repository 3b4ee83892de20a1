// A fighter's auras (27 kinds, the highest one that is on shows) and its per-frame effects step.
#include "src/effect/human_aura_effect.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_sounds.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"

namespace {
namespace fighter_aura {

constexpr int32_t kAuraKinds = 27;
constexpr uint32_t kCueAuraOn = 131099;
constexpr uint32_t kCueAuraOff = 131098;
constexpr uint32_t kCueHeatFull = 65545;
constexpr int32_t kCueCategory = 18;
constexpr uint32_t kEffectAuraHidden = 1u << 0;
constexpr uint32_t kEffectHeatFullAura = 1u << 5;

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
    if (auraMask == 0) return -1;
    return 31 - __builtin_clz(auraMask);
}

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
    if (fighter_aura::HasCue(kind)) PlayFighterCue(fighter_aura::kCueAuraOn, fighter_aura::kCueCategory);
}

void Fighter::RemoveAura(int32_t kind, int32_t option) {
    if (!fighter_aura::ValidKind(kind)) return;
    if (kind == 1) effectFlags &= ~fighter_aura::kEffectHeatFullAura;
    if (!(auraMask & fighter_aura::KindBit(kind))) return;
    if (kind == 0) RemoveAura(1, option);
    const bool wasVisible = GetVisibleAuraKind() == kind;
    auraMask &= ~fighter_aura::KindBit(kind);
    if (wasVisible) {
        HumanAuraEnd(this, kind);
        if (fighter_aura::HasCue(kind)) PlayFighterCue(fighter_aura::kCueAuraOff, fighter_aura::kCueCategory);
        const int32_t next = GetVisibleAuraKind();
        if (next >= 0) {
            // Shown again by removing and adding it back.
            auraMask &= ~fighter_aura::KindBit(next);
            AddAura(next, option);
            auraMask |= fighter_aura::KindBit(next);
        }
    }
    HumanAuraRefresh(this);
}

void Fighter::RemoveAllAuras() {
    for (int32_t kind = fighter_aura::kAuraKinds - 1; kind >= 0; --kind) RemoveAura(kind, 0);
}

void Fighter::ShowAuraColored(int32_t kind, int32_t color, int32_t option) {
    if (!fighter_aura::AurasAllowed()) return;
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

void Fighter::HideAura() { HumanAuraShow(this, 0); }

void Fighter::UpdateEffects() {
    const bool frozen = (stateFlags & kStateFlagFrozen) != 0;
    visibilityOff = frozen ? 1 : 0;
    if (!IsDead()) {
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
    if ((auraMask & fighter_aura::KindBit(0)) && CanUseHeatStock()) {
        if (!(auraMask & fighter_aura::KindBit(1))) {
            AddAura(1, 1);
            if ((auraMask & fighter_aura::KindBit(1)) && !IsHActActive())
                PlayFighterCue(fighter_aura::kCueHeatFull, fighter_aura::kCueCategory);
        }
    } else if (auraMask & fighter_aura::KindBit(1)) {
        RemoveAura(1, 0);
    }
    // The HUD's health value moves only by steps of 5 percent; a fighter without maximum health shows 0.
    const int32_t maxHp = GetMaxHealth();
    const float percent = maxHp > 0 ? float(GetHealth()) * 100.0f / float(maxHp) : 0.0f;
    const float moved = percent - hudHealthPercent;
    if (moved >= 5.0f || moved <= -5.0f) hudHealthPercent = percent;
}
