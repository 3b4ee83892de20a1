/*
 * Builds a two-level list of story scenarios, groups and then their entries, filtered by kind, for
 * a caller that browses by position. The constructor sizes two flat arrays from the loaded
 * scenario table and fills them through Build; a filter change refills the same arrays. Each
 * listed group keeps a range into the scenario array, and the positional getters go through that
 * range. The lookups by id bypass the lists and ask the global scenario manager.
 */
#include "src/scenario_type_select/scenario_type_select.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/file/file_scenario_data.h"
#include "src/mission/scenario_manager.h"

namespace {
namespace scenario_type_select {

// Bit (31 - k) of a kind mask, the bit number taken modulo 32.
bool MaskHas(uint32_t mask, int32_t kind) { return ((mask >> (31 - (uint32_t(kind) & 31u))) & 1u) != 0; }

// Null until slot 0 has finished loading with result 1, so callers need no separate check for a
// missing manager.
const CFileScenarioData* LoadedTable() {
    if (g_pScenarioManager == nullptr || g_pScenarioManager->GetLoadedFile(0) == nullptr) return nullptr;
    return g_pScenarioManager->ScenarioData();
}

}  // namespace scenario_type_select
}  // namespace

using namespace scenario_type_select;

CScenarioTypeSelect::CScenarioTypeSelect(uint32_t groupKindMask, uint32_t scenarioKindFilter, int32_t excludeUnset)
    : m_groupKindMask(groupKindMask), m_filter(scenarioKindFilter), m_excludeUnset(excludeUnset) {
    const CFileScenarioData* data = LoadedTable();
    if (data == nullptr) return;
    // Both arrays are allocated under the instance category; the pop below must stay paired with
    // this push.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    m_groupCapacity = data->GetGroupCount();
    // Room for the header's scenario count, but never more than the file's entries could fill.
    m_scenarioCapacity = data->GetScenarioCount() < data->GetEntryTotal() ? data->GetScenarioCount() : data->GetEntryTotal();
    m_groups = m_groupCapacity != 0 ? new (std::nothrow) GroupItem[m_groupCapacity]() : nullptr;
    m_scenarios = m_scenarioCapacity != 0 ? new (std::nothrow) ScenarioItem[m_scenarioCapacity]() : nullptr;
    vqd::heap_pop_category();
    // A failed allocation becomes capacity 0, which keeps Build from writing through a null array.
    if (m_groups == nullptr) m_groupCapacity = 0;
    if (m_scenarios == nullptr) m_scenarioCapacity = 0;
    Build(m_groupKindMask, m_filter);
}

CScenarioTypeSelect::~CScenarioTypeSelect() {
    delete[] m_groups;
    delete[] m_scenarios;
}

// Without a loaded table the new filter is stored but the lists keep their previous contents.
void CScenarioTypeSelect::SetTypeFilter(uint32_t filter) {
    m_filter = filter;
    Build(m_groupKindMask, filter);
}

void CScenarioTypeSelect::Build(uint32_t groupKindMask, uint32_t filter) {
    const CFileScenarioData* data = LoadedTable();
    if (data == nullptr) return;
    uint32_t s = 0, g = 0;
    // A table whose listed scenarios would pass the header's scenario count stops filling at the list's end.
    for (uint32_t j = 0; j < data->GetGroupCount() && g < m_groupCapacity; ++j) {
        const ScenarioGroup* group = data->GetGroup(j);
        if (!MaskHas(groupKindMask, group->kind)) continue;
        const uint32_t first = s;
        for (uint32_t i = 0; i < group->entryCount; ++i) {
            // Group number 3, entry 5 gives 0x00030005.
            const uint32_t id = ((group->number & 0xFFFFu) << 16) | i;
            const ScenarioEntry* e = g_pScenarioManager->FindScenario(id);
            if (e == nullptr) continue;
            if (m_excludeUnset != 0 && e->kind == -1) continue;
            // Kind 0 is the top bit, so filter 0x80000000 lists kinds 0 and -1, while 0x40000000
            // lists kind 1. Kind -1 also wraps to bit 0 in MaskHas.
            const bool listed = (e->kind == -1 && (filter & 0x80000000u) != 0) || MaskHas(filter, e->kind);
            if (!listed || s >= m_scenarioCapacity) continue;
            m_scenarios[s++] = ScenarioItem{uint32_t(group->kind), j, id, e->Name()};
        }
        // A group with no listed scenario is still added, with first equal to end. Positions
        // therefore count the groups that pass the mask, and j preserves the table's own index.
        m_groups[g++] = GroupItem{j, group->Name(), first, s};
    }
    m_groupCount = g;
    m_scenarioCount = s;
}

uint32_t CScenarioTypeSelect::GetScenarioCount(uint32_t g) const {
    return g < m_groupCount ? m_groups[g].end - m_groups[g].first : 0;
}

const char* CScenarioTypeSelect::GetGroupName(uint32_t g) const { return g < m_groupCount ? m_groups[g].name : nullptr; }

uint32_t CScenarioTypeSelect::GetScenarioId(uint32_t g, uint32_t n) const {
    // The range check comes first because n is relative to the group, and a larger n would read
    // into the next group's scenarios.
    if (g >= m_groupCount || n >= GetScenarioCount(g)) return kNoScenario;
    return m_scenarios[m_groups[g].first + n].id;
}

const char* CScenarioTypeSelect::GetListedName(uint32_t g, uint32_t n) const {
    if (g >= m_groupCount || n >= GetScenarioCount(g)) return nullptr;
    return m_scenarios[m_groups[g].first + n].name;
}

const char* CScenarioTypeSelect::GetNameById(uint32_t id) {
    if (LoadedTable() == nullptr) return nullptr;
    const ScenarioEntry* e = g_pScenarioManager->FindScenario(id);
    return e != nullptr ? e->Name() : nullptr;
}

int32_t CScenarioTypeSelect::GetMissionType(uint32_t id) {
    return g_pScenarioManager != nullptr ? g_pScenarioManager->GetMissionType(id) : 0;
}

int32_t CScenarioTypeSelect::GetScenarioKind(uint32_t id) {
    return g_pScenarioManager != nullptr ? g_pScenarioManager->GetScenarioKind(id) : 0;
}

// There is no table check here: before the file loads, the manager answers from its model.
uint32_t CScenarioTypeSelect::GetScenarioWord2(uint32_t id) {
    return g_pScenarioManager != nullptr ? g_pScenarioManager->GetScenarioWord2(id) : 0;
}

const char* CScenarioTypeSelect::KindLabel(int32_t kind) {
    static const char* const kLabels[] = {"(---) ", "(ADV) ", "(BTL) ", "(AUTH)", "(NONE)", "(MINI)", "(---) "};
    // Kind -1 sits at index 0, so kind 2 reads index 3, "(AUTH)".
    return kind >= -1 && kind <= 5 ? kLabels[kind + 1] : nullptr;
}

const char* CScenarioTypeSelect::GetKindLabel(uint32_t id) {
    if (LoadedTable() == nullptr) return nullptr;
    const ScenarioEntry* e = g_pScenarioManager->FindScenario(id);
    return e != nullptr ? KindLabel(e->kind) : nullptr;
}

const char* CScenarioTypeSelect::GetScenarioTitle(uint32_t g, uint32_t n) const {
    const uint32_t id = GetScenarioId(g, n);
    if (g_pScenarioManager == nullptr || LoadedTable() == nullptr) return nullptr;
    // The first text found wins: parameter kind 36, then 12, then 27.
    const char* text = id != kNoScenario ? g_pScenarioManager->GetScenarioParamText(id, 36, 0) : nullptr;
    if (text == nullptr) text = g_pScenarioManager->GetScenarioParamText(id, 12, 0);
    if (text == nullptr) text = g_pScenarioManager->GetScenarioParamText(id, 27, 0);
    return text;
}
