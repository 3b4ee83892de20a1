/*
 * Ties a slash-trail module to the weapons a human holds. UpdateHumanSlashEffect attaches or
 * removes it by the weapon flags; AddTrail then works out the weapon's tip and files a slash with
 * the module's tracker, combo and generator list.
 */
#include "src/effect/human_slash_effect.h"

#include "src/human.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"

HumanSlashEffect::~HumanSlashEffect() {
    // A slash not yet turned into a trail goes with the module (its manager link unlinks on deletion).
    while (EffectSlashGenerator* g = generators.next_owner()) delete g;
}

bool HumanSlashEffect::Register(Human* human) { return tracker.Attach(human); }

bool HumanSlashEffect::AddTrail(int32_t textureSelector, int32_t hand, const reactive_object* weapon,
                                const float anchor[4]) {
    if (hand != 0 && hand != 1) return false;
    if (weapon == nullptr) return false;
    float tip[4];
    EffectSlashWeaponTip(weapon->kind, hand, tip);
    return EffectSlashFile(tracker, combo, int32_t(weapon->weapon.slashKind), hand, tip, textureSelector, anchor,
                           &generators);
}

bool HasSlashWeapon(const HumanArmsSlots* hands) {
    if (hands == nullptr) return false;
    for (int32_t hand : {0, 1}) {
        const WeaponParamRecord* p = HumanArmsSlots::GetHeldParam(hands, hand);
        if (p != nullptr && IsSlashWeaponFlag(p->flags)) return true;
    }
    return false;
}

HumanSlashEffect* GetHumanSlashEffect(Human* human) {
    return FindEntityModule<HumanSlashEffect>(human, kHumanSlashEffectName);
}

bool AttachHumanSlashEffect(Human* human) {
    if (human == nullptr) return false;
    // An existing module counts as attached, which holds because a failed Register below removes
    // it.
    if (GetHumanSlashEffect(human) != nullptr) return true;
    HumanSlashEffect* module = EnsureEntityModule<HumanSlashEffect>(human, kHumanSlashEffectName);
    if (module == nullptr) return false;
    if (!module->Register(human)) {
        RemoveEntityModule(human, kHumanSlashEffectName);
        return false;
    }
    return true;
}

void UpdateHumanSlashEffect(Human* human, const HumanArmsSlots* hands) {
    if (human == nullptr) return;
    // Repeated calls are harmless: while a trail weapon stays in either hand the same module, and
    // so its combo, is kept. Once neither hand has one, the module goes together with its
    // unclaimed slashes.
    if (HasSlashWeapon(hands)) AttachHumanSlashEffect(human);
    else RemoveEntityModule(human, kHumanSlashEffectName);
}
