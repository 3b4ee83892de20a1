/*
 * Gives a human a module that owns one water-surface generator and deletes it when the module
 * goes. Both attach calls share one routine, which finds or makes the module and then builds the
 * generator. If building fails the module is removed again, so a later plain attach starts over
 * instead of finding an empty module.
 */
#include "src/effect/human_particle_generators.h"

#include <new>

#include "engine/base/heap.h"
#include "src/effect/effect_manager.h"
#include "src/human.h"

HumanWaterfacePtcGen::~HumanWaterfacePtcGen() {
    delete generator;
    generator = nullptr;
}

bool HumanWaterfacePtcGen::CreateGen(Human* human) {
    generator = CreateWaterfacePtcGen(human);
    return generator != nullptr;
}

HumanWaterfacePtcGen* FindHumanWaterfacePtcGen(Entity* entity) {
    return FindEntityModule<HumanWaterfacePtcGen>(entity, kHumanWaterfacePtcGenName);
}

void ResetHumanWaterfacePtcGen(Human* human) {
    if (HumanWaterfacePtcGen* m = FindHumanWaterfacePtcGen(human); m != nullptr && m->generator != nullptr)
        m->generator->primed = 0;
}

namespace {
namespace waterface_module {

bool Attach(Human* human, bool always) {
    if (human == nullptr) return false;
    HumanWaterfacePtcGen* m = FindHumanWaterfacePtcGen(human);
    if (m != nullptr && !always) return true;
    if (m == nullptr) m = EnsureEntityModule<HumanWaterfacePtcGen>(human, kHumanWaterfacePtcGenName);
    if (m == nullptr) return false;
    delete m->generator;
    // Cleared before the new one is built, so nothing can reach the deleted generator through the
    // module meanwhile.
    m->generator = nullptr;
    if (!m->CreateGen(human)) {
        RemoveEntityModule(human, kHumanWaterfacePtcGenName);
        return false;
    }
    return true;
}

}  // namespace waterface_module
}  // namespace

bool AttachHumanWaterfacePtcGen(Human* human) { return waterface_module::Attach(human, false); }
bool AttachHumanWaterfacePtcGenNew(Human* human) { return waterface_module::Attach(human, true); }
