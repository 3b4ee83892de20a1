// Feeds arbitrary bytes to the scenario table "scenario.bin": the image is checked and converted (or refused),
// and when accepted the scenario manager walks it: every group and entry, their parameter and condition lists,
// the flag triggers, the mission chain, the replays and the type selection. The bytes sit in an allocation of
// exactly their size: a read or write outside it is a finding.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/file/file_scenario_data.h"
#include "src/mission/mission_stack.h"
#include "src/mission/scenario_manager.h"
#include "src/scenario_type_select/scenario_type_select.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    CScenarioManager manager;
    g_pScenarioManager = &manager;
    auto* file = new CFileScenarioData("scenario.bin", 2u, 1u, 0);
    manager.files[0] = file;
    if (file->Convert(bytes.get(), uint32_t(size))) {
        file->result = 1;
        for (uint32_t n = 0; n < file->GetGroupCount() && n < 64; ++n) {
            const ScenarioGroup* g = file->GetGroup(n);
            (void)g->Name();
            for (uint32_t e = 0; e < g->entryCount && e < 64; ++e) {
                const uint32_t id = ((g->number & 0xFFFFu) << 16) | (g->first + e);
                ScenarioParamItem items[8];
                for (int32_t kind : {0, 1, 12, 16, 17, 22, 24, 28, 36, 47, 56}) {
                    manager.GetScenarioParam(items, 8, id, kind);
                    (void)manager.GetScenarioParamText(id, kind, 0);
                    (void)manager.GetScenarioParamArg(id, kind, 1);
                }
                (void)manager.IsScenarioAvailable(id);
                (void)manager.FindTriggeredScenario(id);
                (void)manager.IsLastOfGroup(id);
                manager.ApplyFlagParams(id, 17, false);
                manager.RetriggerConditions(id);
            }
        }
        for (int32_t bit = 0; bit < 8; ++bit) (void)manager.FindScenarioByFlag(int32_t(size % 16), bit, 1);
        CMissionStack::SetScenarioId(file->GetGroupCount() != 0 ? (file->GetGroup(0)->number & 0xFFFFu) << 16 : 0);
        for (int i = 0; i < 4; ++i) (void)manager.NextMissionType();
        manager.ApplyScenarioStart(CMissionStack::GetScenarioId() + 3);
        (void)manager.JumpToScenario("A", "B");
        CScenarioTypeSelect select(0xFFFFFFFFu, 0xFFFFFFFFu, 0);
        for (uint32_t g = 0; g < select.GroupItemCount(); ++g)
            for (uint32_t n = 0; n < select.GetScenarioCount(g); ++n) (void)select.GetScenarioTitle(g, n);
    }
    g_pScenarioManager = nullptr;
    g_ScenarioSpecialStart = 0;
    CMissionStack::SetScenarioId(0xFFFFFFFFu);
    return 0;
}
