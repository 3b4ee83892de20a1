/*
 * Gives a human who talks the talk module of the activity in progress and takes it away
 * afterwards. Attaching builds the module, hangs it in the entity's module tree under
 * kTalkModuleName and starts it; detaching looks it up by that same name and undoes those steps.
 */
#include "src/msg/talk_module_factory.h"

#include <cstdint>
#include <new>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/effect/entity_module.h"
#include "src/entity/entity.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/minigame/02CabaIkusei/cab_talk_module.h"
#include "src/minigame/06Karaoke/karaoke_talk_module.h"
#include "src/motion/motion_module.h"
#include "src/motion/talk_module.h"

namespace {
constexpr int32_t kClubManagementActionId = 143;
// The heat-action manager's karaoke flag: raised for as long as the karaoke game exists.
bool KaraokeRuns() {
    const CActionHActManager* hact = GetHActManager();
    return hact != nullptr && hact->m_wholeFrame != 0;
}
// The club test comes first, so it wins if the karaoke flag is raised too. Returns null when the
// allocation fails.
TalkModule* MakeTalkModule(Human* human) {
    if (GetActionById(kClubManagementActionId) != nullptr) {
        auto* module = new (std::nothrow) CabTalkModule;
        if (module != nullptr) module->human = human;
        return module;
    }
    if (KaraokeRuns()) {
        auto* module = new (std::nothrow) KaraokeTalkModule;
        if (module != nullptr) module->human = human;
        return module;
    }
    // Only this module is bound to the motion; the two above just get their human.
    auto* module = new (std::nothrow) AdvTalkModule;
    if (module != nullptr)
        module->Attach(human, human->m_motion, FindEntityModule<MotionModule>(human, kHumanMotionModuleName));
    return module;
}
}  // namespace

void AttachTalkModule(Entity* entity) {
    auto* human = dynamic_cast<Human*>(entity);
    // A null entity fails the cast and stops here as well.
    if (human == nullptr || human->FindModuleByName(kTalkModuleName) != nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
    TalkModule* module = MakeTalkModule(human);
    // Popped before the null test, so a failed allocation still leaves the heap category stack
    // balanced.
    vqd::heap_pop_category();
    if (module == nullptr) return;
    uint8_t key[32];
    AttachEntityModule(human, key, kTalkModuleName, module);
    module->Start();
}

void DetachTalkModule(Entity* entity) {
    auto* module = FindEntityModule<TalkModule>(entity, kTalkModuleName);
    if (module == nullptr) return;
    // End runs while the module still hangs in the tree; the removal then hands back the pointer
    // to delete.
    module->End();
    delete entity->RemoveModuleByName(kTalkModuleName);
}
