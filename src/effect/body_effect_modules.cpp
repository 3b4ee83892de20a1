/*
 * Attaches body damage, oil, wet skin and flash effects to a human as named entity modules, and
 * finds them again by the same names. The damage, oil and wet modules each hold one element and
 * are kept only once that element exists, so a failed creation takes the module off again. The
 * flash module instead keeps a list of flashes, which end together or die with the module. Damage
 * entries return true when there is nothing to do and false only when a creation fails, and blood
 * suppression is checked before they touch any module.
 */
#include "src/effect/body_effect_modules.h"

#include <new>

#include "engine/base/heap.h"
#include "src/effect/blood_manager.h"
#include "src/effect/effect_body_damage.h"
#include "src/effect/effect_body_oil.h"
#include "src/effect/effect_body_wet.h"
#include "src/effect/effect_human_event_play.h"
#include "src/entity/entity.h"
#include "src/file/file_stage_flag.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

namespace {
namespace body_effect_modules {

template <class M>
M* Find(Entity* e, const char* name) {
    // Null comes back for a null entity, for a name that is not attached and for a module of
    // another type under that name, so callers need a single test.
    return e != nullptr ? dynamic_cast<M*>(e->FindModuleByName(name)) : nullptr;
}

// The module of that kind, made and attached when missing; created is set when it was made here.
template <class M>
M* Ensure(Human* human, const char* name, bool* created) {
    return EnsureEntityModule<M>(human, name, created);
}

// Removing only detaches the module; the delete runs its destructor, which also releases the
// element or the flashes it holds.
void Drop(Human* human, const char* name) {
    if (EntityModule* m = human->RemoveModuleByName(name)) delete m;
}

// A human that is not a Fighter fails the cast and gets style 0, the same as a fighter for whom
// IsType4 is false.
int32_t StyleOf(Human* human) {
    const Fighter* f = dynamic_cast<Fighter*>(human);
    return f != nullptr && f->IsType4() ? 1 : 0;
}

// The damage module with its state; null when either cannot be had (a module made here is removed).
HumanBodyDamage* EnsureDamage(Human* human, int32_t style) {
    // The style counts only when the element is created here. If a pattern call made it with style
    // 0, a later hit that asks for style 1 gets the existing element unchanged.
    bool created = false;
    HumanBodyDamage* m = Ensure<HumanBodyDamage>(human, kHumanBodyDamageName, &created);
    if (m == nullptr) return nullptr;
    if (m->element == nullptr) m->element = EffectBodyDamage::Create(style, human, human->GetDraw());
    // A damage module must not stay attached without an element, because callers use m->element
    // unchecked after a non-null result.
    if (m->element == nullptr) {
        Drop(human, kHumanBodyDamageName);
        return nullptr;
    }
    return m;
}

}  // namespace body_effect_modules
}  // namespace

// The element can still be null here, when its creation failed and the module is being dropped.
// Damage is released through its own Destroy, unlike the oil and wet elements.
HumanBodyDamage::~HumanBodyDamage() {
    if (element != nullptr) element->Destroy();
}
HumanBodyOil::~HumanBodyOil() { delete element; }
HumanBodyWet::~HumanBodyWet() { delete element; }

// The loop ends because each flash unlinks itself in its destructor, so next_owner gives a
// different flash on each turn.
HumanFlash::~HumanFlash() {
    while (Effect* e = effects.next_owner()) delete e;
}

void HumanFlash::EndAll(float fadeFrames) {
    while (Effect* e = effects.next_owner()) {
        // Unlinking comes before End because End may delete the flash at once. It also moves the
        // loop on, and a flash that is still fading no longer belongs to the module, so deleting
        // the module does not cut it short.
        e->moduleLink.unlink();
        e->End(0.0f, fadeFrames);
    }
}

HumanFlash::Effect* HumanFlash::Add(Human* human, const HumanFlashData& data, int32_t autoMode) {
    HumanFlashRequest r;
    InitHumanFlashRequest(&r);
    r.autoMode = autoMode;
    r.human = human;
    r.draw = human != nullptr ? human->GetDraw() : nullptr;
    r.data = &data;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* e = new (std::nothrow) Effect;
    vqd::heap_pop_category();
    if (e == nullptr) return nullptr;
    // The flash is listed only after Init succeeds, so the list never holds a half-made one. The
    // effect heap category covers the allocation alone; Init runs under the caller's category.
    if (!e->Init(r)) {
        delete e;
        return nullptr;
    }
    e->moduleLink.insert_after(effects);
    return e;
}

// State that already exists takes a hit of any strength above the HasStrength test, while a first
// hit must be strong to create it. A weak hit on a human without state therefore changes nothing
// and still returns true.
bool AddHumanBodyDamageHit(Human* human, const BodyHitInfo& hit) {
    using namespace body_effect_modules;
    if (human == nullptr || !hit.HasStrength() || IsBloodSuppressed()) return true;
    EffectBodyDamage* s = GetHumanBodyDamage(human);
    if (s == nullptr) {
        if (!hit.IsStrong()) return true;
        HumanBodyDamage* m = EnsureDamage(human, StyleOf(human));
        if (m == nullptr) return false;
        s = m->element;
    }
    s->ApplyHit(hit);
    return true;
}

// Unlike the generic hit, a face strike creates the state whatever its strength class, so IsStrong
// is not asked here.
bool AddHumanBodyDamageHitFlagged(Human* human, const BodyHitInfo& hit) {
    using namespace body_effect_modules;
    if (human == nullptr || !hit.IsFaceStrike() || IsBloodSuppressed()) return true;
    HumanBodyDamage* m = EnsureDamage(human, StyleOf(human));
    if (m == nullptr) return false;
    m->element->ApplyStrike(hit);
    return true;
}

// Style 0 is passed even for a fighter whose hits would ask for style 1; it takes effect only if
// this call creates the element.
bool AddHumanBodyDamagePart(Human* human, int32_t pattern, float strength) {
    using namespace body_effect_modules;
    if (human == nullptr || IsBloodSuppressed()) return true;
    HumanBodyDamage* m = EnsureDamage(human, 0);
    if (m == nullptr) return false;
    m->element->ApplyIndexedPattern(pattern, strength);
    return true;
}

// Despite the name, nothing is drawn at random in this function: it applies the element's fixed
// pattern.
bool AddHumanBodyDamageRandom(Human* human) {
    using namespace body_effect_modules;
    if (human == nullptr || IsBloodSuppressed()) return true;
    HumanBodyDamage* m = EnsureDamage(human, 0);
    if (m == nullptr) return false;
    m->element->ApplyFixedPattern();
    return true;
}

EffectBodyDamage* GetHumanBodyDamage(Entity* entity) {
    HumanBodyDamage* m = body_effect_modules::Find<HumanBodyDamage>(entity, kHumanBodyDamageName);
    return m != nullptr ? m->element : nullptr;
}

// Calling this again is harmless: an element already present is kept, and only a missing one is
// created.
bool AttachHumanBodyOil(Human* human) {
    using namespace body_effect_modules;
    bool created = false;
    HumanBodyOil* m = Ensure<HumanBodyOil>(human, kHumanBodyOilName, &created);
    if (m == nullptr) return false;
    if (m->element == nullptr) m->element = EffectBodyOil::Create(human, human->GetDraw());
    if (m->element == nullptr) Drop(human, kHumanBodyOilName);
    // The result is looked up afresh because the module may just have been dropped, which leaves m
    // dangling.
    return GetHumanBodyOil(human) != nullptr;
}

bool AttachHumanBodyWet(Human* human) {
    using namespace body_effect_modules;
    bool created = false;
    HumanBodyWet* m = Ensure<HumanBodyWet>(human, kHumanBodyWetName, &created);
    if (m == nullptr) return false;
    if (m->element == nullptr) m->element = EffectBodyWet::Create(human, human->GetDraw());
    if (m->element == nullptr) Drop(human, kHumanBodyWetName);
    return GetHumanBodyWet(human) != nullptr;
}

EffectBodyOil* GetHumanBodyOil(Entity* entity) {
    HumanBodyOil* m = body_effect_modules::Find<HumanBodyOil>(entity, kHumanBodyOilName);
    return m != nullptr ? m->element : nullptr;
}

EffectBodyWet* GetHumanBodyWet(Entity* entity) {
    HumanBodyWet* m = body_effect_modules::Find<HumanBodyWet>(entity, kHumanBodyWetName);
    return m != nullptr ? m->element : nullptr;
}

// Weather 1 alone is not enough: the stage's flag record must exist and carry the rain bit too.
// Without a stage action the answer is false.
bool IsRainingOnStage() {
    const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(kStageActionId));
    if (stage == nullptr || stage->weather != 1) return false;
    const StageFlagRecord* profile = stage->CurrentFlagRecord();
    return profile != nullptr && (profile->stageBits & kStageProfileRainBit) != 0;
}

bool IsFishingStage() { return GetCurrentStageId() == kFishingStageId; }

namespace {
namespace body_effect_modules {
// A failed flash removes the module only if this call made it, since an older module may still
// hold running flashes that its deletion would end.
EffectHumanFlash* StartFlash(Human* human, const HumanFlashData& data, int32_t autoMode) {
    bool created = false;
    HumanFlash* m = Ensure<HumanFlash>(human, kHumanFlashName, &created);
    if (m == nullptr) return nullptr;
    HumanFlash::Effect* e = autoMode != 0 ? m->AddById(human, data) : m->AddByData(human, data);
    if (e == nullptr && created) Drop(human, kHumanFlashName);
    return e;
}
}  // namespace body_effect_modules
}  // namespace

EffectHumanFlash* StartHumanFlashById(Human* human, const HumanFlashData& data) {
    return body_effect_modules::StartFlash(human, data, 1);
}

EffectHumanFlash* StartHumanFlashByData(Human* human, const HumanFlashData& data) {
    return body_effect_modules::StartFlash(human, data, 0);
}

// The caller receives the only pointer handed out here. EndHumanFlash cannot reach this flash,
// because it is in no module's list.
EffectHumanFlash* CreateHumanFlashEffect(const HumanFlashRequest& request) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* e = new (std::nothrow) EffectHumanFlash;
    vqd::heap_pop_category();
    if (e == nullptr) return nullptr;
    if (!e->Init(request)) {
        delete e;
        return nullptr;
    }
    return e;
}

// The emptied module stays attached, and the next StartFlash on the entity uses it again.
void EndHumanFlash(Entity* entity, float fadeFrames) {
    if (HumanFlash* m = body_effect_modules::Find<HumanFlash>(entity, kHumanFlashName)) m->EndAll(fadeFrames);
}
