#include "src/msg/talk_module_factory.h"

#include <cstdint>
#include <new>

#include "src/entity/entity.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/minigame/06Karaoke/karaoke_talk_module.h"

namespace {
// The heat-action manager's karaoke flag: raised for as long as the karaoke game exists.
bool KaraokeRuns() {
    const CActionHActManager* hact = GetHActManager();
    return hact != nullptr && hact->m_wholeFrame != 0;
}
}  // namespace

void AttachTalkModule(Entity* entity) {
    auto* human = dynamic_cast<Human*>(entity);
    if (human == nullptr || human->FindModuleByName(kTalkModuleName) != nullptr) return;
    if (!KaraokeRuns()) return;
    auto* module = new (std::nothrow) KaraokeTalkModule;
    if (module == nullptr) return;
    module->human = human;
    uint8_t key[32];
    AttachEntityModule(human, key, kTalkModuleName, module);
}
