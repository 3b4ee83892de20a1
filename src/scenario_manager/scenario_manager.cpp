/*
 * Finds, starts and advances story scenarios from the tables in scenario.bin and its companion
 * files. A scenario id holds the group number in its upper 16 bits and the position in the group
 * in its lower 16. With the data loaded, m_override names the current scenario unless it is -1,
 * when the mission stack's id counts. Parameter and condition lists are walked item by item to set
 * story flags, change items, place the player and fill the mission stack before a mission is
 * requested. While m_applying is set, OnFlagSet ignores flag changes, so a replay cannot start
 * scenarios on its way.
 */
#include "src/scenario_manager/scenario_manager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/text_encoding.h"
#include "engine/base/utf8_check.h"
#include "engine/system/debug_output.h"
#include "src/file/file_caption.h"
#include "src/file/file_player_pos.h"
#include "src/file/file_random_encount.h"
#include "src/file/file_scenario_data.h"
#include "src/file/file_ultimate.h"
#include "src/mission/mission_callback.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission.h"
#include "src/mission/mission_globals.h"
#include "src/mission/mission_param.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/msg/language_index.h"
#include "src/msg/message_refresh.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/item_inventory.h"
#include "src/action/action_encount_preload.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

namespace {
namespace scenario_manager {

// The same item kind serves two purposes: in a condition list it is a test of (group, bit, value),
// in a parameter list it is an assignment of that value.
constexpr int32_t kFlagCondition = 16;
// The first argument tells how the next value joins the result so far: 1 is or, 2 is exclusive or,
// anything else is and.
constexpr int32_t kOperator = 51;
// Group 0x0200, positions 10 and 11. NextMissionType puts these on the mission stack during its
// detour before mission type 103.
constexpr uint32_t kSpecialScenarioA = 0x0200000A;
constexpr uint32_t kSpecialScenarioB = 0x0200000B;
// Named flags 15-18: the four periods of the story, exactly one of them set.
constexpr int32_t kFirstPeriodFlag = 15;
constexpr int32_t kPeriodFlags = 4;
// Section 10 of the game data: the period index at offset 76.
constexpr uint32_t kPeriodIndexAt = 76;
// The four named flags whose (group, bit), as a scenario's flag pair, starts mission type 401 while named
// flag 2 is set.
constexpr int32_t kEscapeStartFlags[4] = {3, 6, 7, 8};
// Mission types the start data treats apart: a battle whose stage is the scenario's, one whose stage the
// mission layer keeps, and the event replay's continue mission (no start data while it runs).
constexpr int32_t kBattleStageMissionType = 414;
constexpr int32_t kMissionLayerStageMissionType = 403;
constexpr int32_t kEventContinueMissionType = 127;

// For these two categories OnFlagSet leaves the return scenario alone, and GetEffectiveScenario
// answers with that return scenario instead.
bool IsSide(int32_t category) { return category == 4 || category == 11; }

// A flag condition item: group, bit, expected value, optionally a flag name (found by name then).
bool TestCondition(const ScenarioListItem& item) {
    if (item.count < 3) return false;
    if (const char* name = ScenarioItemText(item, 3)) return CScenarioState::IsFlagSetByName(name) == item.args[2];
    // An unnamed flag with a group or bit of -1 counts as met, so in an and-list it restricts
    // nothing.
    if (item.args[0] == -1 || item.args[1] == -1) return true;
    return CScenarioState::TestFlag(item.args[0], item.args[1], item.args[2]) != 0;
}

// The list with one condition, equal to (group, bit, value), counted as true; false when the list does not
// hold such a condition.
bool HoldsWithCondition(const int32_t* words, uint32_t count, int32_t group, int32_t bit, int32_t value) {
    // result starts true and op starts as and, so the first condition's own value becomes the
    // result.
    bool found = false, result = true, ok = count != 0;
    int32_t op = 0;
    bool pending = true;
    ScenarioListItem item;
    for (uint32_t pos = NextScenarioListItem(words, count, 0, &item); item.kind >= 0;
         pos = NextScenarioListItem(words, count, pos, &item)) {
        if (item.kind == kOperator) {
            op = item.count > 0 ? item.args[0] : 0;
            pending = true;
            continue;
        }
        if (item.kind != kFlagCondition || !pending) return false;
        bool v;
        int32_t g = item.count > 0 ? item.args[0] : -1, b = item.count > 1 ? item.args[1] : -1;
        if (const char* name = ScenarioItemText(item, 3)) CScenarioState::FindFlagByName(name, &g, &b);
        // The sought condition is taken as true without looking at the flag. The caller thereby
        // learns whether the list would hold once that flag has this value, even before it is set.
        if (g == group && b == bit && item.count > 2 && item.args[2] == value) {
            found = true;
            v = true;
        } else {
            v = TestCondition(item);
        }
        result = op == 1 ? (result || v) : op == 2 ? (result != v) : (result && v);
        pending = false;
    }
    // found rejects a list that is true anyway but does not mention the flag.
    return ok && found && result;
}

}  // namespace scenario_manager
}  // namespace

using namespace scenario_manager;

CScenarioManager::CScenarioManager() {
    // Whatever a mission broadcast reports (a switch, a start-sequence point), a scenario picked ahead of it
    // no longer stands over the mission stack's. Events 11 and 12 are this manager's own: 11 announces the
    // scenario it was sent to (the override stays, and an encounter scenario starts its preparations), 12
    // gives that scenario up (an encounter's preparations are undone and the stack's scenario is current).
    m_listener = new CMissionCallBackListener(0, true, "CScenarioManager::CScenarioManager");
    // The two Bind calls after this loop must stay after it; otherwise this handler, which drops
    // the override, would be the last one bound for events 11 and 12.
    for (int32_t event = 0; event < kMissionEventCount; ++event)
        m_listener->Bind(event, [this](const IMissionParam*) { m_override = -1; });
    m_listener->Bind(kAdvanceToOverrideEvent, [this](const IMissionParam*) { AdvanceToOverride(); });
    m_listener->Bind(kDropPreselectionEvent, [this](const IMissionParam*) { SetCurrentScenario(-1); });
    SetEncounterHooks(EncounterScenarioStartHook, EncounterScenarioEndHook);
}

// The listener's handlers capture this manager, so the listener goes first and no handler can run
// on a half-destroyed object.
CScenarioManager::~CScenarioManager() {
    delete m_listener;
    m_listener = nullptr;
    for (CFileBase*& f : files) {
        delete f;
        f = nullptr;
    }
}

// Slots that already hold a file are kept, so a repeated call requests just the missing ones. The
// override is dropped on each call all the same.
void CScenarioManager::RequestFiles() {
    char path[256];
    const char* suffix = GetLanguageSuffix();
    // Paired with the pop after the last request; a return in between would leave the category on
    // the heap's stack.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // Each call overwrites the one path buffer, so a returned path holds until the next call of
    // the lambda.
    auto at = [&](const char* name) {
        std::snprintf(path, sizeof(path), "data/scenario%s/%s", suffix, name);
        return path;
    };
    if (files[0] == nullptr) files[0] = new CFileScenarioData(at("scenario.bin"), vqd::eHEAP_CATEGORY_INSTANCE, kFileLoadAllocFlagged, 0);
    if (files[1] == nullptr) files[1] = new CFileRandomEncount(at("random_battle.bin"), vqd::eHEAP_CATEGORY_INSTANCE, kFileLoadAllocFlagged, 0);
    // The captions belong to the mission side of the story: their table lives under the mission category.
    if (files[2] == nullptr) files[2] = new CFileCaption(at("caption.bin"), vqd::eHEAP_CATEGORY_MISSION, kFileLoadAlloc, 0);
    if (files[3] == nullptr) files[3] = new CFilePlayerPos(at("player_pos.bin"), vqd::eHEAP_CATEGORY_INSTANCE, kFileLoadAllocFlagged, 0);
    if (files[4] == nullptr) files[4] = new CFileUltimate(at("ultimate.bin"), vqd::eHEAP_CATEGORY_INSTANCE, kFileLoadAllocFlagged, 0);
    vqd::heap_pop_category();
    m_override = -1;
}

// ---- files

CFileBase* CScenarioManager::GetLoadedFile(int n) {
    if (n < 0 || n >= kDataFiles) return nullptr;
    // An entry in ready_files wins over the requested file and is returned without a look at its
    // load state.
    if (ready_files[n] != nullptr) return ready_files[n];
    return IsFileLoaded(n) ? files[n] : nullptr;
}

bool CScenarioManager::IsFileLoaded(int n) const {
    // IsLoaded tells that loading has ended, and result 1 that it ended with data. Both are needed
    // before a table may be read.
    return n >= 0 && n < kFileSlots && files[n] != nullptr && files[n]->IsLoaded() && files[n]->result == 1;
}

// Polled until every slot is ready. A slot that has passed once keeps its bit in m_readyMask and
// is not tested again: mask 5 means slots 0 and 2 are done. A slot without a file counts as ready,
// while a file that ended without data keeps the answer false.
bool CScenarioManager::AreFilesReady() const {
    // A file that has finished without its data (missing or unreadable) is told once in the log.
    for (int n = 0; n < kFileSlots; ++n) {
        if (files[n] == nullptr || !files[n]->IsLoaded() || files[n]->result == 1 || ((m_reportedMask >> n) & 1u) != 0) continue;
        // Remembering the slot keeps repeated polling from writing the same log line again.
        m_reportedMask |= 1u << n;
        vqd::debug_print("scenario manager: %s could not be read\n", files[n]->path);
    }
    for (int n = 0; n < kFileSlots; ++n) {
        if ((m_readyMask >> n) & 1u) continue;
        if (files[n] != nullptr && !IsFileLoaded(n)) return false;
        m_readyMask |= 1u << n;
    }
    return true;
}

const CFileScenarioData* CScenarioManager::ScenarioData() const {
    if (!IsFileLoaded(0)) return nullptr;
    const auto* data = dynamic_cast<const CFileScenarioData*>(files[0]);
    // Loaded is not enough: the entries are usable after conversion, so until then callers get
    // null just as they do without a file.
    return data != nullptr && data->IsConverted() ? data : nullptr;
}
const CFileCaption* CScenarioManager::Captions() const {
    return IsFileLoaded(2) ? dynamic_cast<const CFileCaption*>(files[2]) : nullptr;
}
const CFilePlayerPos* CScenarioManager::PlayerPositions() const {
    return IsFileLoaded(3) ? dynamic_cast<const CFilePlayerPos*>(files[3]) : nullptr;
}

// ---- queries

bool CScenarioManager::GetCurrentRecord(int n, ScenarioRecordView* out) const {
    // No other file keeps a current record. The view also carries the bounds of the whole loaded
    // buffer, within which the record lies.
    constexpr int kUltimateFile = 4;
    if (n != kUltimateFile || out == nullptr || !IsFileLoaded(n)) return false;
    const auto* table = dynamic_cast<const CFileUltimate*>(files[n]);
    if (table == nullptr || !table->IsReady()) return false;
    const auto* begin = static_cast<const uint8_t*>(table->buffer);
    out->record = reinterpret_cast<const uint8_t*>(&table->GetCurrentRecord());
    out->fileBegin = begin;
    out->fileEnd = begin + table->size;
    return true;
}

uint32_t CScenarioManager::GetCurrentScenario() const {
    // Without loaded tables the in-memory model is in charge and m_currentScenario is the answer;
    // the override and the stack are not consulted.
    if (!HasScenarioData()) return m_currentScenario;
    return m_override != -1 ? uint32_t(m_override) : CMissionStack::GetScenarioId();
}

const ScenarioEntry* CScenarioManager::FindScenario(uint32_t id) const {
    const CFileScenarioData* data = ScenarioData();
    return data != nullptr ? data->FindEntry(id) : nullptr;
}

// An unknown id also gives 0, so 0 does not prove that the scenario exists.
int32_t CScenarioManager::GetScenarioKind(uint32_t id) const {
    if (!HasScenarioData()) {
        const Scenario* s = FindModelScenario(id);
        return s != nullptr ? s->kind : 0;
    }
    const ScenarioEntry* e = FindScenario(id);
    return e != nullptr ? e->kind : 0;
}

int32_t CScenarioManager::GetMissionType(uint32_t id) const {
    const ScenarioEntry* e = FindScenario(id);
    return e != nullptr ? e->missionType : 0;
}

const char* CScenarioManager::GetTriggerFlagName(uint32_t id) const {
    const ScenarioEntry* e = FindScenario(id);
    return e != nullptr ? e->TriggerName() : nullptr;
}

int32_t CScenarioManager::IsLastOfGroup(uint32_t id) const {
    const CFileScenarioData* data = ScenarioData();
    const ScenarioGroup* g = data != nullptr && id != kNoScenario ? data->FindGroup(id >> 16) : nullptr;
    // end is one past the last position: in a group whose end is 12, the id with low half 11 is
    // the last.
    return g != nullptr && (id & 0xFFFFu) + 1 == g->end ? 1 : 0;
}

// A second scenario id of 0 means that there is nothing to return to.
int32_t CScenarioManager::IsAtGroupEndWithReturn() const {
    return IsLastOfGroup(CMissionStack::GetScenarioId()) != 0 && CMissionStack::GetSecondScenarioId() != 0 ? 1 : 0;
}

// During a side scenario the story's own place is the remembered return scenario. Without one, the
// side scenario itself is answered.
uint32_t CScenarioManager::GetEffectiveScenario() const {
    const uint32_t stack = CMissionStack::GetScenarioId();
    const int32_t back = CMissionStack::GetSecondScenarioId();
    return IsSideCategory(stack) != 0 && back != 0 ? uint32_t(back) : stack;
}

int32_t CScenarioManager::IsSideCategory(uint32_t id) const {
    const ScenarioEntry* e = FindScenario(id);
    return e != nullptr && IsSide(e->category) ? 1 : 0;
}

const CaptionRecord* CScenarioManager::GetCaption(int32_t index) const {
    const CFileCaption* c = Captions();
    return c != nullptr && index >= 0 ? c->GetRecord(uint32_t(index)) : nullptr;
}

int32_t CScenarioManager::FindPlayerPos(const char* name) const {
    const CFilePlayerPos* p = PlayerPositions();
    return p != nullptr ? p->FindByName(name) : -1;
}

const PlayerPosEntry* CScenarioManager::GetPlayerPos(int32_t index) const {
    const CFilePlayerPos* p = PlayerPositions();
    return p != nullptr ? p->GetEntry(index) : nullptr;
}

const PlayerPosEntry* CScenarioManager::GetPlayerPosByName(const char* name) const { return GetPlayerPos(FindPlayerPos(name)); }

const float* CScenarioManager::FindPlayerPositionByLabel(const char* label) const {
    const PlayerPosEntry* e = label != nullptr ? GetPlayerPosByName(label) : nullptr;
    return e != nullptr ? e->position : nullptr;
}

// Collects the items of one kind in list order. With a null out it counts all of them; with a
// buffer it stops when that is full, so the result is at most capacity. Each item carries a
// pointer to its arguments, not a copy.
int32_t CScenarioManager::GetScenarioParam(ScenarioParamItem* out, int32_t capacity, uint32_t id, int32_t kind) const {
    const ScenarioEntry* e = FindScenario(id);
    if (e == nullptr) return 0;
    int32_t n = 0;
    ScenarioListItem item;
    for (uint32_t pos = NextScenarioListItem(e->Params(), e->paramCount, 0, &item); item.kind >= 0;
         pos = NextScenarioListItem(e->Params(), e->paramCount, pos, &item)) {
        if (item.kind != kind) continue;
        if (out != nullptr && n < capacity) out[n] = ScenarioParamItem{item.kind, item.args, item.count};
        if (out != nullptr && n >= capacity) break;
        ++n;
    }
    return n;
}

// Looks at the first item of the kind. The answer -1 means an unknown scenario, a missing item or
// a missing argument, but it can equally be the stored value; callers that must tell these apart
// count the items with GetScenarioParam first.
int32_t CScenarioManager::GetScenarioParamArg(uint32_t id, int32_t kind, int32_t n) const {
    if (!HasScenarioData()) {
        const Scenario* s = FindModelScenario(id);
        if (s == nullptr || n != 0) return -1;
        const auto it = s->ints.find(kind);
        return it != s->ints.end() ? it->second : -1;
    }
    ScenarioParamItem item;
    if (n < 0 || GetScenarioParam(&item, 1, id, kind) == 0 || uint32_t(n) >= item.count) return -1;
    return item.args[n];
}

const char* CScenarioManager::GetScenarioParamText(uint32_t id, int32_t kind, int32_t n) const {
    if (!HasScenarioData()) {
        const Scenario* s = FindModelScenario(id);
        if (s == nullptr || n != 0) return nullptr;
        const auto it = s->texts.find(kind);
        return it != s->texts.end() ? it->second.c_str() : nullptr;
    }
    ScenarioParamItem p;
    if (n < 0 || GetScenarioParam(&p, 1, id, kind) == 0) return nullptr;
    // Only the arguments the table converts as strings (by kind and argument count) are texts.
    return ScenarioItemText(ScenarioListItem{p.kind, p.args, p.count}, uint32_t(n));
}

int32_t CScenarioManager::GetStackParam22() const { return GetScenarioParamArg(CMissionStack::GetScenarioId(), 22, 0); }

bool CScenarioManager::IsCurrentParam28(int32_t value) const {
    const int32_t v = GetCurrentParamArg(28, 0);
    // A missing parameter counts as 0, so asking for value 0 is true for a scenario without it.
    return (v == -1 ? 0 : v) == value;
}

bool CScenarioManager::HasCurrentParam38() const {
    // As an unsigned number -1 becomes 0xFFFFFFFF and falls outside the range. So 5 answers true,
    // while 0 and a missing parameter answer false.
    const uint32_t v = uint32_t(GetCurrentParamArg(38, 0));
    return v >= 1 && v <= 0xFFFFFFFEu;
}
bool CScenarioManager::HasCurrentParam41() const {
    const uint32_t v = uint32_t(GetCurrentParamArg(41, 0));
    return v >= 1 && v <= 0xFFFFFFFEu;
}

bool CScenarioManager::TestCurrentParam49(int32_t flagValue) const {
    const int32_t bits = GetCurrentParamArg(49, 0);
    if (bits == -1) return false;
    int32_t bit;
    // The bit order does not follow the size of the flag values. With parameter 49 equal to 5,
    // bits 0 and 2 are set and the values 0x4000 and 0x8000 answer true.
    switch (flagValue) {
    case 0x4000: bit = 0; break;
    case 0x1000: bit = 1; break;
    case 0x8000: bit = 2; break;
    case 0x2000: bit = 3; break;
    default: return false;
    }
    return ((uint32_t(bits) >> bit) & 1u) != 0;
}

// Joins mission values from left to right as bit patterns. Values 6 and 3 give 7 with operator 1,
// 5 with operator 2 and 2 with any other. Items before the first value of the kind are skipped;
// after it, the first item out of turn ends the walk and the result so far stands.
int32_t CScenarioManager::CombineMissionValues(uint32_t id, int32_t kind) const {
    const ScenarioEntry* e = FindScenario(id);
    int32_t result = 0, op = -1;
    bool any = false;
    ScenarioListItem item;
    // item is filled in only when the entry exists, so e is tested before item.kind.
    for (uint32_t pos = e != nullptr ? NextScenarioListItem(e->Params(), e->paramCount, 0, &item) : 0; e != nullptr && item.kind >= 0;
         pos = NextScenarioListItem(e->Params(), e->paramCount, pos, &item)) {
        if (!any) {
            if (item.kind != kind) continue;
            result = GetMissionValue(item.count > 0 ? item.args[0] : -1);
            any = true;
            continue;
        }
        // After the first value: an operator, then a value of the kind, in turn.
        if (op == -1) {
            if (item.kind != kOperator) break;
            op = item.count > 0 ? item.args[0] : 0;
            continue;
        }
        if (item.kind != kind) break;
        const int32_t v = GetMissionValue(item.count > 0 ? item.args[0] : -1);
        result = op == 1 ? (result | v) : op == 2 ? (result ^ v) : (result & v);
        op = -1;
    }
    // Without a value of the kind the answer is still a mission value: number 2 for kind 5, number
    // 4 for the others.
    if (!any) return GetMissionValue(kind == 5 ? 2 : 4);
    return result;
}

// Takes the first match in table order. The id is built from the group number and the group's
// first position: number 0x0201, first 3 and index 2 give 0x02010005.
int32_t CScenarioManager::FindScenarioByMissionType(int32_t type) const {
    const CFileScenarioData* data = ScenarioData();
    for (uint32_t n = 0; data != nullptr && n < data->GetGroupCount(); ++n) {
        const ScenarioGroup* g = data->GetGroup(n);
        for (uint32_t e = 0; e < g->entryCount; ++e)
            if (g->Entries()[e].missionType == type) return int32_t(((g->number & 0xFFFFu) << 16) | (g->first + e));
    }
    return -1;
}

int32_t CScenarioManager::FindScenarioByFlag(int32_t group, int32_t bit, int32_t value) const {
    const CFileScenarioData* data = ScenarioData();
    if (data == nullptr && !HasScenarioData()) {
        // The in-memory model knows flags that are set and nothing else, so any value but 1 finds
        // no scenario.
        const auto it = m_flagScenarios.find({group, bit});
        return value == 1 && it != m_flagScenarios.end() ? it->second : -1;
    }
    // Flag groups that start no scenario are turned away before the walk over every scenario's
    // conditions.
    if (data == nullptr || group < 0 || !data->IsTriggerGroup(uint32_t(group))) return -1;
    int32_t found = -1, matches = 0;
    for (uint32_t n = 0; n < data->GetGroupCount(); ++n) {
        const ScenarioGroup* g = data->GetGroup(n);
        for (uint32_t e = 0; e < g->entryCount; ++e) {
            const ScenarioEntry& s = g->Entries()[e];
            if (!HoldsWithCondition(s.Conditions(), s.conditionCount, group, bit, value)) continue;
            found = int32_t(((g->number & 0xFFFFu) << 16) | (g->first + e));
            ++matches;
        }
    }
    // The flag has to lead to exactly one scenario. If two condition lists would hold with it, the
    // choice is open and the answer is -1.
    return matches == 1 ? found : -1;
}

// Goes through the flags in group and bit order and returns the scenario of the first set flag
// that leads to a single one. Each set flag costs a walk over all scenarios, so this is not meant
// for every frame.
int32_t CScenarioManager::FindStartedScenario() const {
    const CFileScenarioData* data = ScenarioData();
    const CScenarioState* state = CScenarioState::Get();
    if (data == nullptr || state == nullptr || state->data == nullptr) return -1;
    for (uint32_t g = 0; g < state->Header()->groupCount; ++g) {
        if (!data->IsTriggerGroup(g)) continue;
        // The flag count is the low half of the word; the upper half must be masked off or the
        // loop would run far past the group's flags.
        const uint32_t flags = state->Group(g)->flagCount & 0xFFFFu;
        for (uint32_t bit = 0; bit < flags; ++bit) {
            if (CScenarioState::TestFlag(int32_t(g), int32_t(bit), 1) == 0) continue;
            const int32_t id = FindScenarioByFlag(int32_t(g), int32_t(bit), 1);
            if (id != -1) return id;
        }
    }
    return -1;
}

int32_t CScenarioManager::FindScenarioByFlagName(const char* name) const {
    if (!HasScenarioData()) {
        if (name == nullptr) return -1;
        for (const Group& g : m_groups)
            for (size_t k = 0; k < g.scenarios.size(); ++k)
                if (g.scenarios[k].flagName == name) return static_cast<int32_t>(g.number << 16 | k);
        return -1;
    }
    int32_t group = -1, bit = -1;
    if (name == nullptr || !CScenarioState::FindFlagByName(name, &group, &bit)) return -1;
    return FindScenarioByFlag(group, bit, 1);
}

int32_t CScenarioManager::FindTriggeredScenario(uint32_t id) const { return FindScenarioByFlagName(GetTriggerFlagName(id)); }

int32_t CScenarioManager::GetMissionTypeByFlagName(const char* name) const {
    const int32_t id = FindScenarioByFlagName(name);
    return id != -1 ? GetMissionType(uint32_t(id)) : 0;
}

int32_t CScenarioManager::IsScenarioAvailable(uint32_t id) const {
    const ScenarioEntry* e = FindScenario(id);
    // A scenario without a trigger flag waits for nothing and counts as available, and so does an
    // unknown id.
    if (e == nullptr || e->TriggerName() == nullptr) return 1;
    // Parameter 47 overrules the conditions: 2 closes the scenario, 1 opens it, and anything else,
    // including a missing parameter, lets the conditions decide.
    const int32_t over = GetScenarioParamArg(id, 47, 0);
    if (over == 2) return 0;
    if (over == 1) return 1;
    return EvaluateConditionList(e->Conditions(), e->conditionCount) ? 1 : 0;
}

// Works strictly from left to right without precedence: A or B and C is read as (A or B) and C. An
// empty list is false, and of two operators in a row the later one counts.
bool CScenarioManager::EvaluateConditionList(const int32_t* words, uint32_t count) {
    if (words == nullptr || count == 0) return false;
    bool result = true, pending = true;
    int32_t op = 0;
    bool any = false;
    ScenarioListItem item;
    for (uint32_t pos = NextScenarioListItem(words, count, 0, &item); item.kind >= 0;
         pos = NextScenarioListItem(words, count, pos, &item)) {
        if (item.kind == kOperator) {
            op = item.count > 0 ? item.args[0] : 0;
            pending = true;
            continue;
        }
        // A condition must follow an operator (or open the list); anything else breaks the list.
        if (item.kind != kFlagCondition || !pending) return false;
        const bool v = TestCondition(item);
        result = op == 1 ? (result || v) : op == 2 ? (result != v) : (result && v);
        pending = false;
        any = true;
    }
    // Without any, a list of nothing but operators would keep the initial true.
    return any && result;
}

// The first caption whose condition holds wins, so the order of the table is its priority.
int32_t CScenarioManager::FindCaption() const {
    const CFileCaption* c = Captions();
    for (uint32_t n = 0; c != nullptr && n < c->GetCount(); ++n) {
        const CaptionRecord* r = c->GetRecord(n);
        if (EvaluateConditionList(reinterpret_cast<const int32_t*>(r->Condition()), r->condition_count)) return int32_t(n);
    }
    return -1;
}

// ---- changes

void CScenarioManager::SetCurrentScenario(int32_t id) {
    // Both values are stored before the encounter check, which reads the current scenario back
    // through GetCurrentScenario. An id of -1 hands the choice back to the mission stack.
    m_override = id;
    m_currentScenario = uint32_t(id);
    FollowEncounterScenario(id);
}

bool CScenarioManager::IsCurrentEncounterScenario() const {
    if (!IsCurrentScenarioKind1() || GetCurrentScenarioParamInt(35, 0) != 1) return false;
    const int32_t p28 = GetCurrentScenarioParamInt(28, 0);
    return p28 == 1 || p28 == 0 || p28 == 2;
}

void CScenarioManager::FollowEncounterScenario(int32_t id) {
    // The hooks work on the game's manager, and what a hook itself makes current is neither a start nor an end.
    if (m_inEncounterHook || g_pScenarioManager != this) return;
    m_inEncounterHook = true;
    // For id -1 the stack's scenario is the one compared. If that is the started encounter itself,
    // the encounter goes on and no end hook runs.
    if (m_startedEncounter != -1 && int32_t(GetCurrentScenario()) != m_startedEncounter) {
        // The end hook undoes what the encounter scenario set up, so it runs while that scenario is still
        // current; it hands the scenario back to the mission stack, and then the one asked for is made current.
        const int32_t ended = m_startedEncounter;
        m_startedEncounter = -1;
        m_override = ended;
        m_currentScenario = uint32_t(ended);
        if (m_encounterEndHook != nullptr) m_encounterEndHook();
        m_override = id;
        m_currentScenario = uint32_t(id);
    }
    // The block above has reset m_startedEncounter, so going straight from one encounter to
    // another runs the end hook and then the start hook within this one call.
    if (id != -1 && m_startedEncounter == -1 && IsCurrentEncounterScenario()) {
        m_startedEncounter = int32_t(GetCurrentScenario());
        if (m_encounterStartHook != nullptr) m_encounterStartHook();
    }
    m_inEncounterHook = false;
}

void CScenarioManager::StartSelected(uint32_t id) {
    // Stored before the lookup, so the override changes even for an id that has no entry.
    m_override = int32_t(id);
    // Not yet: while the escape or pursuit mission runs, the street caption follows the override here once the
    // game has a caption window.
    const ScenarioEntry* e = FindScenario(id);
    if (e == nullptr) return;
    int32_t type = e->missionType;
    if (CScenarioState::TestNamedFlag(2, 1) != 0)
        for (int32_t n : kEscapeStartFlags) {
            // Without the test for a group of 0 or more, a named flag that is not defined could
            // match an entry whose own flag pair is negative.
            const ScenarioFlagRef f = CScenarioState::GetNamedFlag(n);
            if (f.group >= 0 && f.group == e->flagGroup && f.bit == e->flagBit) type = 401;
        }
    // The mission stack takes the scenario's start place, stage and mission type before the mission is asked for.
    SetMissionParamsFromScenario(id);
    SetMissionParam(type);
}

void CScenarioManager::SetCurrentScenarioByIndex(int32_t index) {
    // The request is recorded before any check, so the list also holds indices that led to no
    // scenario. The index is compared with mission types, not with positions in a table.
    m_indexSelections.push_back(index);
    if (!HasScenarioData()) return;
    const int32_t id = FindScenarioByMissionType(index);
    if (id == -1) return;
    SetCurrentScenario(id);
    CMissionStack::SetScenarioId(uint32_t(id));
}

void CScenarioManager::SelectScenarioByKind(int32_t kind) {
    m_kindSelections.push_back(kind);
    if (!HasScenarioData()) return;
    const int32_t id = FindScenarioByMissionType(kind);
    const ScenarioEntry* e = id != -1 ? FindScenario(uint32_t(id)) : nullptr;
    if (e == nullptr) return;
    // The reset leaves the stack without a scenario, so it has to come before SetScenarioId.
    // Unlike SetCurrentScenarioByIndex, this method goes on to ask for the mission.
    if (g_missionStack != nullptr) g_missionStack->Reset();
    SetCurrentScenario(id);
    CMissionStack::SetScenarioId(uint32_t(id));
    SetMissionParam(e->missionType);
}

void CScenarioManager::ApplyStackedPlace() {
    ++m_stackedPlaceApplied;
    // A game just loaded from a save starts where it was saved: the resume point has put that place on the
    // mission stack, and the scenario's own start would send the player back to the scenario's beginning.
    if (g_resumedFromSave != 0) return;
    if (HasScenarioData()) ApplyPlayerStartParam(CMissionStack::GetScenarioId(), 0);
}

void CScenarioManager::ReenterStackedScenario() {
    ++m_stackedReentries;
    if (HasScenarioData()) EnterScenario(CMissionStack::GetScenarioId());
}

void CScenarioManager::ApplyEntryData(int32_t scenario) {
    m_entryDataApplied.push_back(scenario);
    // m_applying is left alone here, so OnFlagSet may answer these flags and move the stack.
    // ApplyScenarioFlags sets the same flags without that reaction.
    if (HasScenarioData() && scenario != -1) ApplyFlagItems(uint32_t(scenario), kFlagCondition, true);
}

void CScenarioManager::ApplyScenarioFlags(int32_t scenario) {
    m_flagsApplied.push_back(scenario);
    if (!HasScenarioData() || scenario == -1) return;
    // The former value is put back rather than 0, so a call from within a replay does not end the
    // replay's silence early.
    const int32_t applying = m_applying;
    m_applying = 1;
    ApplyFlagItems(uint32_t(scenario), kFlagCondition, true);
    m_applying = applying;
}

void CScenarioManager::PrepareReplayFlags(int32_t scenario) {
    m_replayFlagsPrepared.push_back(scenario);
    if (!HasScenarioData() || scenario == -1) return;
    CScenarioState* state = CScenarioState::Get();
    // The story state's hooks are off for the whole replay and then get back the value they had,
    // which may itself have been 0.
    const uint32_t hooks = state != nullptr ? state->hooksEnabled : 0;
    if (state != nullptr) state->hooksEnabled = 0;
    ApplyScenarioStart(uint32_t(scenario));
    if (state != nullptr) state->hooksEnabled = hooks;
}

bool CScenarioManager::EvaluateConditions(int32_t scenario, int32_t kind) const {
    if (!HasScenarioData()) {
        const Scenario* s = FindModelScenario(static_cast<uint32_t>(scenario));
        if (s == nullptr) return false;
        const auto it = s->conditions.find(kind);
        return it != s->conditions.end() && it->second;
    }
    // The scenario must be checked first, because CombineMissionValues falls back to a general
    // mission value even for an unknown id.
    if (FindScenario(uint32_t(scenario)) == nullptr) return false;
    return CombineMissionValues(uint32_t(scenario), kind) != 0;
}

const std::vector<CScenarioManager::Scenario::FlagRule>* CScenarioManager::GetRules(int32_t scenario, int32_t kind) const {
    if (!HasScenarioData()) {
        const Scenario* s = FindModelScenario(static_cast<uint32_t>(scenario));
        if (s == nullptr) return nullptr;
        const auto it = s->rules.find(kind);
        return it != s->rules.end() ? &it->second : nullptr;
    }
    const ScenarioEntry* e = FindScenario(uint32_t(scenario));
    if (e == nullptr) return nullptr;
    // The result points at this one shared list, which the next call clears. A caller that needs
    // two rule sets at once has to copy the first.
    m_rules.clear();
    ScenarioListItem item;
    for (uint32_t pos = NextScenarioListItem(e->Params(), e->paramCount, 0, &item); item.kind >= 0;
         pos = NextScenarioListItem(e->Params(), e->paramCount, pos, &item)) {
        if (item.kind != kind || item.count < 3) continue;
        Scenario::FlagRule rule{item.args[0], {}, item.args[1], item.args[2]};
        // A named flag is found by its name; one that is not found gives no rule.
        if (const char* name = ScenarioItemText(item, 3))
            if (!CScenarioState::FindFlagByName(name, &rule.group, &rule.bit)) continue;
        m_rules.push_back(rule);
    }
    return &m_rules;
}

// Goes through the name of the scenario's trigger flag to the scenario which that flag starts.
// GetFollowUpScenario reads the entry's nextId instead, so the two can give different answers.
int32_t CScenarioManager::GetContinuationScenario(int32_t scenario) const {
    if (!HasScenarioData()) {
        const auto it = m_continuations.find(uint32_t(scenario));
        return it != m_continuations.end() ? it->second : -1;
    }
    return scenario != -1 ? FindTriggeredScenario(uint32_t(scenario)) : -1;
}

int32_t CScenarioManager::GetFollowUpScenario(int32_t scenario) const {
    if (!HasScenarioData()) {
        const auto it = m_followUps.find(uint32_t(scenario));
        return it != m_followUps.end() ? it->second : -1;
    }
    const ScenarioEntry* e = scenario != -1 ? FindScenario(uint32_t(scenario)) : nullptr;
    return e != nullptr ? e->nextId : -1;
}

void CScenarioManager::SelectScenario(int32_t id) {
    m_selections.push_back(id);
    if (!HasScenarioData()) {
        if (id != -1) m_currentScenario = uint32_t(id);
        return;
    }
    // An unknown id stops here, before StartSelected could store it as the override.
    if (FindScenario(uint32_t(id)) != nullptr) StartSelected(uint32_t(id));
}

void CScenarioManager::StartCurrentScenario(int32_t kind) {
    const uint32_t current = GetCurrentScenario();
    // The kind must match, so a request meant for one kind cannot start a current scenario of
    // another.
    if (current == 0xFFFFFFFFu || GetScenarioKind(current) != kind) return;
    SelectScenario(int32_t(current));
}

void CScenarioManager::SelectScenarioByNamedFlag(int32_t n) {
    const ScenarioFlagRef f = CScenarioState::GetNamedFlag(n);
    if (f.group >= 0) SelectScenarioByFlag(f.group, f.bit);
}

void CScenarioManager::SelectScenarioByFlag(int32_t group, int32_t bit) {
    const int32_t id = FindScenarioByFlag(group, bit, 1);
    if (id != -1) SelectScenario(id);
}

void CScenarioManager::SetCurrentScenarioByMissionType(int32_t type) {
    // Changes the mission stack alone; an override that is still set goes on deciding what
    // GetCurrentScenario returns.
    CMissionStack::SetScenarioId(uint32_t(FindScenarioByMissionType(type)));
}

// Puts the stack on the scenario with the first mission type, looking in groups of kind 0 and 2,
// while value is the mission actually asked for. If there is no such scenario, nothing changes.
void CScenarioManager::StartFromFirstScenario(int32_t value) {
    const CFileScenarioData* data = ScenarioData();
    for (uint32_t n = 0; data != nullptr && n < data->GetGroupCount(); ++n) {
        const ScenarioGroup* g = data->GetGroup(n);
        if (g->kind != 0 && g->kind != 2) continue;
        for (uint32_t e = 0; e < g->entryCount; ++e) {
            if (g->Entries()[e].missionType != kFirstMissionType) continue;
            // The stack is emptied before its mission type and scenario are written, as a later
            // reset would discard them.
            if (g_missionStack != nullptr) g_missionStack->Reset();
            if (g_missionVal != nullptr) g_missionVal->afterResetType = kFirstMissionType;
            CMissionStack::SetMissionType(kFirstMissionType);
            CMissionStack::SetScenarioId(((g->number & 0xFFFFu) << 16) | (g->first + e));
            SetMissionParam(value);
            m_override = -1;
            return;
        }
    }
}

bool CScenarioManager::ResolveFlagItem(const int32_t* args, uint32_t count, int32_t* group, int32_t* bit) {
    if (count < 3) return false;
    *group = args[0];
    *bit = args[1];
    // Which arguments are texts depends on kind and argument count. The bare arguments are
    // therefore wrapped as a kind 17 item, whichever list they came from.
    const ScenarioListItem item{17, args, count};
    if (const char* name = ScenarioItemText(item, 3)) {
        if (!CScenarioState::FindFlagByName(name, group, bit)) return false;
    }
    return *group != -1 && *bit != -1;
}

void CScenarioManager::ApplyFlagItem(const int32_t* args, uint32_t count, bool immediate, int32_t valueOverride) const {
    int32_t group = -1, bit = -1;
    if (!ResolveFlagItem(args, count, &group, &bit)) return;
    // -2 stands for the item's own value, since 0 and 1 are overrides that callers really pass.
    const int32_t value = valueOverride != -2 ? valueOverride : args[2];
    if (immediate) CScenarioState::SetFlag(group, bit, value);
    else CScenarioState::QueueFlag(group, bit, value);
}

void CScenarioManager::ApplyFlagItems(uint32_t id, int32_t kind, bool immediate, int32_t valueOverride) const {
    const ScenarioEntry* e = FindScenario(id);
    if (e == nullptr) return;
    ScenarioListItem item;
    for (uint32_t pos = NextScenarioListItem(e->Params(), e->paramCount, 0, &item); item.kind >= 0;
         pos = NextScenarioListItem(e->Params(), e->paramCount, pos, &item))
        if (item.kind == kind) ApplyFlagItem(item.args, item.count, immediate, valueOverride);
}

void CScenarioManager::ApplyFlagParams(uint32_t id, int32_t kind, bool immediate) { ApplyFlagItems(id, kind, immediate); }

void CScenarioManager::ApplyCurrentFlagParams(int32_t kind, bool immediate) {
    // Other kinds are ignored. The scenario is the mission stack's, even when an override names
    // another.
    if (kind == 17 || kind == 18 || kind == 19) ApplyFlagItems(CMissionStack::GetScenarioId(), kind, immediate);
}

void CScenarioManager::SetKind23Flags(uint32_t id, int32_t value) {
    // Each kind 23 item gets the given value and its own third argument goes unused, so 0 clears
    // the whole set and 1 sets it.
    ApplyFlagItems(id, 23, true, value);
    // The talks on offer depend on these flags: the conversation action looks at its lists again.
    MarkMsgWindowDirty();
}

// Each story-flag record (kind 16) of the list: the flag at once to the opposite of its value, then the value
// queued, so that the change is seen again.
void CScenarioManager::ReplayFlagRecords(const int32_t* list, uint32_t count) const {
    ScenarioListItem item;
    for (uint32_t pos = NextScenarioListItem(list, count, 0, &item); item.kind >= 0;
         pos = NextScenarioListItem(list, count, pos, &item)) {
        if (item.kind != kFlagCondition || item.count < 3) continue;
        // For a record with value 1 the flag becomes 0 now and 1 is queued; for value 0 it becomes
        // 1 now and 0 is queued.
        ApplyFlagItem(item.args, item.count, true, item.args[2] != 0 ? 0 : 1);
        ApplyFlagItem(item.args, item.count, false, item.args[2]);
    }
}

void CScenarioManager::RetriggerConditions(uint32_t id) {
    if (const ScenarioEntry* e = FindScenario(id)) ReplayFlagRecords(e->Conditions(), e->conditionCount);
}

void CScenarioManager::ReplayScenarioFlags(uint32_t id) {
    // Replays the flags among the scenario's parameters, where RetriggerConditions replays those
    // of its start conditions.
    if (const ScenarioEntry* e = FindScenario(id)) ReplayFlagRecords(e->Params(), e->paramCount);
}

void CScenarioManager::ApplyItemParams(uint32_t id) {
    const ScenarioEntry* e = FindScenario(id);
    if (e == nullptr || g_pSaveData == nullptr) return;
    ScenarioListItem item;
    for (uint32_t pos = NextScenarioListItem(e->Params(), e->paramCount, 0, &item); item.kind >= 0;
         pos = NextScenarioListItem(e->Params(), e->paramCount, pos, &item)) {
        // The arguments are item id, give or take, and whose inventory, with an optional name in
        // fourth place. Anything shorter than three is skipped.
        if ((item.kind != 15 && item.kind != 57) || item.count < 3) continue;
        // A fourth argument names the item; its id in the file is then only a placeholder.
        uint16_t itemId = uint16_t(item.args[0]);
        if (const char* name = item.count == 4 ? ScenarioItemText(item, 3) : nullptr) itemId = GetItemIdByName(name);
        if (itemId == 0 || itemId == kItemIdNone) continue;
        const bool give = item.args[1] != 0;
        const int32_t who = item.args[2];
        if (who < 0 || who > 4) continue;
        // Valuables live in the item-kind list, everything else in the bag.
        const int32_t list = ItemHasAttr16(itemId) != 0 ? kInventoryKindList : kInventoryBag;
        // 4 means each of the four protagonists here, not the one being played; the item-kind list is one list
        // for all four, so it is changed once.
        const int32_t first = who == 4 ? 0 : who;
        // For who 4 the bag runs over protagonists 0 to 3 and the item-kind list over 0 alone; for
        // who 2 either list is changed for protagonist 2.
        const int32_t last = who == 4 && list == kInventoryBag ? 3 : first;
        for (int32_t p = first; p <= last; ++p) {
            if (give) {
                const int32_t slot = FindEmptyInventorySlot(list, p);
                // One piece goes into an empty slot. A protagonist whose list has none gets
                // nothing, and the loop goes on with the next.
                if (slot >= 0) AddInventoryItem(list, slot, itemId, 0, 0, 1, p);
                continue;
            }
            InventoryEntry* entry = FindInventoryItem(list, itemId, p);
            if (entry == nullptr) continue;
            // The removal unequips the protagonist being played; the others' equipment must not keep pointing
            // at the emptied entry either, or the next item put there would be worn unasked.
            if (list == kInventoryBag && p != GetCurrentProtagonist())
                for (int32_t s = 0; s < 6; ++s)
                    if (g_pSaveData->GetProtagonistEquip(s, p) == entry) g_pSaveData->ClearEquipSlot(s, p);
            RemoveInventoryItem(entry, 1, 0);
        }
    }
}

void CScenarioManager::ApplyStartParams(uint32_t id) {
    CProtagonistRecord* r = g_pSaveData != nullptr ? g_pSaveData->GetProtagonistRecord(4) : nullptr;
    if (r == nullptr || FindScenario(id) == nullptr) return;
    const int32_t factor = GetScenarioParamArg(id, 24, 0);
    if (factor != -1) {
        // Factor 1 on 300 of 1000 health gives 1300, which is cut to 1000; factor 0 leaves 300,
        // and -2 ends at 0. The sum is taken in 64 bits because a large factor would overflow 32,
        // and it is clamped before it goes back into 16.
        const int64_t health = int64_t{r->health} + int64_t{r->maxHealth} * factor;
        r->health = uint16_t(health < 0 ? 0 : health > r->maxHealth ? r->maxHealth : health);
    }
    if (GetScenarioParam(nullptr, 0, id, 25) != 0 && GetScenarioParamArg(id, 25, 0) != -1) r->heat = 0.0f;
    if (GetScenarioParam(nullptr, 0, id, 26) != 0 && GetScenarioParamArg(id, 26, 0) != -1) r->meter = 0;
}

void CScenarioManager::EnterScenario(uint32_t id) {
    CMissionStack::SetScenarioId(id);
    // These flags may move the stack to another scenario through OnFlagSet. The kind 17 items are
    // therefore taken from whatever scenario the stack holds afterwards, not from id.
    ApplyFlagItems(id, kFlagCondition, true);
    ApplyFlagItems(CMissionStack::GetScenarioId(), 17, true);
}

// Passes a scenario as if it had been played: its entry flags, the kind 56 flags, its items and
// last the kind 18 flags. Kind 18 has to stay last, since these are the flags that can lead on to
// a following scenario.
void CScenarioManager::ReplayScenario(uint32_t id) {
    EnterScenario(id);
    ApplyFlagItems(id, 56, true);
    ApplyItemParams(id);
    ApplyFlagItems(CMissionStack::GetScenarioId(), 18, true);
}

// Brings the story to the point just before id by replaying every earlier scenario of the same
// kind, and then puts the stack on id without applying any of id's own flags.
void CScenarioManager::ApplyScenarioStart(uint32_t id) {
    const CFileScenarioData* data = ScenarioData();
    if (data == nullptr || id == kNoScenario) return;
    m_applying = 1;
    for (uint32_t n = 0; n < data->GetGroupCount(); ++n) {
        const ScenarioGroup* g = data->GetGroup(n);
        const uint32_t base = (g->number & 0xFFFFu) << 16;
        // The top byte of an id is compared with the group's kind: for 0x02010002 the groups of
        // kind 2 up to number 0x0201 are walked, and within 0x0201 positions 0 and 1 are replayed.
        if (base > id || uint32_t(g->kind) != (id >> 24)) continue;
        for (uint32_t e = 0; e < g->entryCount; ++e) {
            const uint32_t c = base | (g->first + e);
            if (c < id) ReplayScenario(c);
        }
    }
    m_applying = 0;
    // The replays moved the stack along with them, so the wanted scenario is set after the last
    // one.
    CMissionStack::SetScenarioId(id);
}

// Stays inside the group of from. Going from position 3 to 5 replays 3 and 4 and enters 5. If to
// lies in a later group, the rest of this group is replayed and no scenario is entered.
void CScenarioManager::AdvanceTo(uint32_t from, uint32_t to) {
    const CFileScenarioData* data = ScenarioData();
    const ScenarioGroup* g = data != nullptr && from != kNoScenario ? data->FindGroup(from >> 16) : nullptr;
    if (g == nullptr) return;
    const uint32_t base = (g->number & 0xFFFFu) << 16;
    for (uint32_t e = 0; e < g->entryCount; ++e) {
        const uint32_t c = base | (g->first + e);
        if (c < from) continue;
        if (c == to) {
            EnterScenario(to);
            return;
        }
        if (c < to) ReplayScenario(c);
    }
}

namespace scenario_manager_names {
// The name as scenario.bin spells it: a UTF-8 name (the callers' literals) converted to Shift-JIS into `out`;
// a name that is already Shift-JIS is used as it is.
const char* ScenarioFileSpelling(const char* name, char (&out)[256]) {
    if (name == nullptr || !IsValidUtf8(name)) return name;
    out[0] = '\0';
    vqd::utf8_to_sjis(out, int(sizeof(out) - 1), name);
    // A terminator in the last byte ends the name within the buffer, however long the converted
    // text is.
    out[sizeof(out) - 1] = '\0';
    return out;
}

// The index among `count` names of the first one equal to `name` as given, else of the first equal to its
// Shift-JIS conversion; `count` when none (or no name). The given spelling goes first because the names also
// come straight from scenario.bin, and a Shift-JIS name can be valid UTF-8 by chance.
template <class NameAt>
uint32_t FindScenarioName(const char* name, uint32_t count, NameAt nameAt) {
    if (name == nullptr) return count;
    char spelling[256];
    const char* converted = ScenarioFileSpelling(name, spelling);
    for (const char* sought : {name, converted}) {
        for (uint32_t n = 0; n < count; ++n) {
            const char* candidate = nameAt(n);
            if (candidate != nullptr && std::strcmp(candidate, sought) == 0) return n;
        }
        // When the conversion changes nothing, a second pass would compare the same spelling
        // again.
        if (std::strcmp(converted, name) == 0) break;
    }
    return count;
}
}  // namespace scenario_manager_names

// Finds the scenario by name and rebuilds the story state up to it. On success the result is the
// scenario id; without data, a group name or a matching group it is the title's mission type.
int32_t CScenarioManager::JumpToScenario(const char* groupNameIn, const char* scenarioNameIn) {
    const CFileScenarioData* data = ScenarioData();
    if (data == nullptr || groupNameIn == nullptr) return kTitleMissionType;
    const uint32_t found = scenario_manager_names::FindScenarioName(
        groupNameIn, data->GetGroupCount(), [data](uint32_t n) { return data->GetGroup(n)->Name(); });
    if (found == data->GetGroupCount()) return kTitleMissionType;
    const ScenarioGroup* target = data->GetGroup(found);
    uint32_t b = 0;
    const uint32_t e = scenario_manager_names::FindScenarioName(
        scenarioNameIn, target->entryCount, [target](uint32_t n) { return target->Entries()[n].Name(); });
    if (e < target->entryCount) b = ((target->number & 0xFFFFu) << 16) | (target->first + e);
    const ScenarioEntry* be = FindScenario(b);
    const int32_t category = be != nullptr ? be->category : -1;
    for (uint32_t n = 0; n <= found; ++n) {
        const ScenarioGroup* g = data->GetGroup(n);
        // The groups that take part are those whose kind equals the target scenario's category, up
        // to and including the target's own group.
        if (g->kind != category) continue;
        const uint32_t base = (g->number & 0xFFFFu) << 16;
        // In these two kinds the scenarios do not build on each other, so the target is entered
        // and the ones before it are not replayed.
        if (g->kind == 5 || g->kind == 6) {
            for (uint32_t e = 0; e < g->entryCount; ++e)
                if ((base | (g->first + e)) == b) EnterScenario(b);
            continue;
        }
        m_applying = 1;
        for (uint32_t e = 0; e < g->entryCount; ++e) {
            const uint32_t c = base | (g->first + e);
            // A group before the target has nothing but smaller ids and is replayed whole. In the
            // target's group the loop replays up to b, enters b and stops.
            if (c < b) {
                ReplayScenario(c);
                continue;
            }
            EnterScenario(c);
            // This is reached when the group has no entry equal to b: its first later scenario is
            // entered instead and gets its kind 56 flags and items too.
            if (c > b) {
                ApplyFlagItems(c, 56, true);
                ApplyItemParams(c);
            }
            break;
        }
        m_applying = 0;
    }
    // Entering and replaying have moved the stack, so both the override and the stack are set to
    // the target at the end.
    m_override = int32_t(b);
    CMissionStack::SetScenarioId(b);
    // Not yet: the chapter caption shows the new chapter here once the game has a caption window.
    return int32_t(b);
}

int32_t CScenarioManager::ModelNextMissionType() const {
    const auto it = m_nextTypes.find(m_currentScenario);
    return it != m_nextTypes.end() ? it->second : kTitleMissionType;
}

// Chooses the scenario that follows the stack's and returns its mission type, or the title's when
// the chain ends. The choice goes into m_override, and into the stack too unless the scenario
// waits for a trigger flag.
int32_t CScenarioManager::NextMissionType() {
    const uint32_t a = CMissionStack::GetScenarioId();
    if (a == kNoScenario || !HasScenarioData()) return kTitleMissionType;
    const ScenarioEntry* ae = FindScenario(a);
    uint32_t b = ae != nullptr ? uint32_t(ae->nextId) : kNoScenario;
    const ScenarioEntry* be = FindScenario(b);
    // When there is no next entry, or the next one has to be triggered, a trigger already queued
    // in the story state decides where to go.
    if (be == nullptr || be->TriggerName() != nullptr) b = uint32_t(CScenarioState::FindQueuedScenarioTrigger());
    // Every step moves along the chain; a chain that loops back on itself ends after as many steps as there
    // are scenarios.
    for (uint64_t steps = 0; steps <= uint64_t{ScenarioData()->GetEntryTotal()}; ++steps) {
        be = FindScenario(b);
        if (be == nullptr) return kTitleMissionType;
        m_override = int32_t(b);
        if (be->TriggerName() != nullptr) return be->missionType;
        const int32_t e = be->missionType;
        // Reaching type 103 is spread over several calls: the first returns 150 and the second
        // 151, both on scenario A, and the third returns 103 on scenario B. g_ScenarioSpecialStart
        // remembers the step between the calls, going 0, 150, 151, 103.
        if (g_ScenarioSpecialStart == 150) {
            g_ScenarioSpecialStart = 151;
            m_override = int32_t(kSpecialScenarioA);
            CMissionStack::SetScenarioId(kSpecialScenarioA);
            return 151;
        }
        if (g_ScenarioSpecialStart == 151) {
            g_ScenarioSpecialStart = 103;
            m_override = int32_t(kSpecialScenarioB);
            CMissionStack::SetScenarioId(kSpecialScenarioB);
            return 103;
        }
        // The detour is over and the chain goes on normally. As the test for type 103 is in the
        // else branch, the detour cannot begin again in this same step.
        if (g_ScenarioSpecialStart == 103) {
            g_ScenarioSpecialStart = 0;
        } else if (e == 103) {
            g_ScenarioSpecialStart = 150;
            m_override = int32_t(kSpecialScenarioA);
            CMissionStack::SetScenarioId(kSpecialScenarioA);
            return 150;
        }
        const int language = GetLanguageIndex();
        // Types 145 and 146 are passed over in every language but index 0, and 147 only in
        // language 3. The walk then moves on to the skipped entry's successor.
        if (((e == 145 || e == 146) && language != 0) || (e == 147 && language == 3)) {
            b = uint32_t(be->nextId);
            continue;
        }
        CMissionStack::SetScenarioId(b);
        return e;
    }
    return kTitleMissionType;
}

void CScenarioManager::SetPlayerStart(int32_t n) {
    // The mission start is the mission stack's saved place: position, the two values (heading and stage) and
    // the second point, kept as its saved camera place.
    if (n == 1) {
        float p[4] = {0, 0, 0, 0};
        GetPlayerPosition(p);
        // If the stage action is missing or of another type, the cast gives null and the stage
        // already on the mission stack is used.
        const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(kStageActionId));
        CMissionStack::SetSavedPlace(p, GetPlayerFacing(), stage != nullptr ? stage->GetStageId() : CMissionStack::GetStageId());
        return;
    }
    const PlayerPosEntry* e = GetPlayerPos(n);
    if (e == nullptr) return;
    const float position[4] = {e->position[0], e->position[1], e->position[2], 0.0f};
    CMissionStack::SetSavedPlace(position, int32_t(e->valueA), int32_t(e->valueB));
    // Without a second point the camera place saved earlier stays as it is.
    if (e->useSecond != 0) {
        const float second[4] = {e->second[0], e->second[1], e->second[2], 0.0f};
        CMissionStack::SetSavedCameraPlace(second);
    }
}

void CScenarioManager::PlacePlayerStart(int32_t n) {
    SetPlayerStart(n);
    // Where the player stands the world stays up: the start sequence takes its in-place path.
    if (n == 1)
        if (CMissionVal* val = GetMissionVal()) val->restartInPlace = 1;
    // The restart reads what was prepared above, so it is requested after the place and the
    // in-place mark are set.
    RequestMissionRestart();
}

// These three kinds hold an index into the player positions. The result 1 means that the scenario
// has the parameter, even if the table has no entry for that index.
int32_t CScenarioManager::ApplyPlayerStartParam(uint32_t id, int32_t kind) {
    if (kind != 0 && kind != 42 && kind != 43) return 0;
    const int32_t n = GetScenarioParamArg(id, kind, 0);
    if (n == -1) return 0;
    SetPlayerStart(n);
    return 1;
}

void CScenarioManager::SetPeriodFlags(int32_t n) {
    if (!CScenarioState::IsReady()) return;
    for (int32_t i = 0; i < kPeriodFlags; ++i) {
        const ScenarioFlagRef f = CScenarioState::GetNamedFlag(kFirstPeriodFlag + i);
        // TestFlag returns 0 when the flag does not have the wanted value, so only flags that
        // differ are written and a repeated call changes nothing. For n = 2, named flag 17 becomes
        // 1 and 15, 16 and 18 become 0.
        if (f.group >= 0 && CScenarioState::TestFlag(f.group, f.bit, i == n ? 1 : 0) == 0)
            CScenarioState::SetFlag(f.group, f.bit, i == n ? 1 : 0);
    }
}

// The flag's new value is not passed in: whichever period the flag belongs to becomes the current
// one, in the save data and then in the other three flags.
void CScenarioManager::OnPeriodFlagChanged(int32_t group, int32_t bit) {
    for (int32_t i = 0; i < kPeriodFlags; ++i) {
        const ScenarioFlagRef f = CScenarioState::GetNamedFlag(kFirstPeriodFlag + i);
        if (f.group < 0 || f.group != group || f.bit != bit) continue;
        if (uint8_t* section = g_pSaveData != nullptr ? g_pSaveData->Section(10) : nullptr) {
            const uint32_t index = uint32_t(i);
            std::memcpy(section + kPeriodIndexAt, &index, 4);
        }
        SetPeriodFlags(i);
        return;
    }
}

// Moves the story when a flag starts a scenario: the stack takes that scenario and the override is
// dropped. Replays hold m_applying at a non-zero value, because the flags they set would otherwise
// pull the stack away from the scenario being replayed.
void CScenarioManager::OnFlagSet(int32_t group, int32_t bit) {
    if (m_applying != 0 || !HasScenarioData()) return;
    // Read before the stack is changed below, since this is the scenario that may become the one
    // to return to.
    const uint32_t previous = CMissionStack::GetScenarioId();
    const int32_t a = FindScenarioByFlag(group, bit, 1);
    if (a != -1) {
        CMissionStack::SetScenarioId(uint32_t(a));
        m_override = -1;
    }
    const ScenarioEntry* e = a != -1 ? FindScenario(uint32_t(a)) : nullptr;
    if (e == nullptr || !IsSide(e->category)) {
        if (GetMissionSpecialFlag() != 0) CMissionStack::SetSecondScenarioId(0);
        // A stack that held no scenario (just reset, as the title leaves it) gives no scenario to return to:
        // taken as one, the end of the story's group would send the stack to no scenario at all.
        else if (CMissionStack::GetSecondScenarioId() == 0 && previous != kNoScenario && (e != nullptr ? e->missionType : 0) != 108)
            CMissionStack::SetSecondScenarioId(int32_t(previous));
    }
    // Not yet: the street caption follows the new scenario here once the game has a caption window.
}

void CScenarioManager::GoToNextScenario() {
    // While mission flag bit 29 is set and a mission exists, the request is ignored and the
    // override keeps its value.
    if (IsMissionFlagBit29() != 0 && GetCurrentMission() != nullptr) return;
    const ScenarioEntry* e = FindScenario(CMissionStack::GetScenarioId());
    m_override = e != nullptr ? e->nextId : -1;
    // This is only a request. The override already makes the next scenario current, but the
    // encounter hooks run when the event arrives and AdvanceToOverride calls SetCurrentScenario.
    RequestMissionCommand(kAdvanceToOverrideEvent);
}

void CScenarioManager::AdvanceToOverride() {
    // Another broadcast may have dropped the override between the request and this event; in that
    // case the stack's scenario stays current.
    if (m_override != -1) SetCurrentScenario(m_override);
}

void CScenarioManager::GoToScenario(uint32_t id) {
    if (IsMissionFlagBit29() != 0 && GetCurrentMission() != nullptr) return;
    m_override = int32_t(id);
    RequestMissionCommand(kAdvanceToOverrideEvent);
}

// The matching handler calls SetCurrentScenario(-1), so the scenario picked ahead is dropped when
// the event arrives, not in this call.
void CScenarioManager::RequestMissionCommand12() { RequestMissionCommand(kDropPreselectionEvent); }

// Sets the kind 17 flags of the caption's action list at once. This list is separate from the
// condition list that FindCaption evaluates.
void CScenarioManager::ApplyCaptionFlags(int32_t index) {
    const CaptionRecord* r = GetCaption(index);
    if (r == nullptr) return;
    const auto* words = reinterpret_cast<const int32_t*>(r->Action());
    ScenarioListItem item;
    for (uint32_t pos = NextScenarioListItem(words, r->action_count, 0, &item); item.kind >= 0;
         pos = NextScenarioListItem(words, r->action_count, pos, &item))
        if (item.kind == 17) ApplyFlagItem(item.args, item.count, true, -2);
}

// The file is tested for null and not read: the count comes from the global manager, from its
// loaded tables or, without them, from its model.
uint32_t ScenarioDataGroupCount(const CFileBase* file) {
    const CScenarioManager* m = g_pScenarioManager;
    if (file == nullptr || m == nullptr) return 0;
    if (const CFileScenarioData* data = m->ScenarioData()) return data->GetGroupCount();
    return uint32_t(m->m_groups.size());
}

bool ScenarioDataGroup(const CFileBase* file, uint32_t n, uint32_t* count, int32_t* kind, uint32_t* number) {
    // The count is 0 without a file or a manager, so passing this test also guarantees that
    // g_pScenarioManager can be used below.
    if (n >= ScenarioDataGroupCount(file)) return false;
    uint32_t c = 0, num = 0;
    int32_t k = 0;
    if (const CFileScenarioData* data = g_pScenarioManager->ScenarioData()) {
        const ScenarioGroup* g = data->GetGroup(n);
        c = g->entryCount;
        k = g->kind;
        num = g->number & 0xFFFFu;
    } else {
        const CScenarioManager::Group& g = g_pScenarioManager->m_groups[n];
        c = uint32_t(g.scenarios.size());
        k = g.kind;
        num = g.number;
    }
    if (count != nullptr) *count = c;
    if (kind != nullptr) *kind = k;
    if (number != nullptr) *number = num;
    return true;
}

// ---- the mission stack's start data and the environment a scenario leads to

namespace {
namespace scenario_manager {

// The mission switch record's switch flag: on from the switch comparison until the switch is committed.
bool MissionLayoutSwitchOn() {
    const CMissionManager* m = g_pMissionManager;
    // Each pointer on the way may still be null, and then no switch is taken to be under way.
    return m != nullptr && m->m_param != nullptr && m->m_param->TestChange(kChangeSwitch);
}

// A mission change under way: a next mission made while the switch is on, a requested switch, or the event
// replay's continue mission.
bool MissionLayerBusy() {
    const CMission* active = GetCurrentMission();
    if (active != nullptr && active->m_desc.type == kEventContinueMissionType) return true;
    const CMissionManager* m = g_pMissionManager;
    if (m == nullptr) return false;
    if (m->m_nextMission != nullptr && MissionLayoutSwitchOn()) return true;
    return m->m_switchState != 0;
}

}  // namespace scenario_manager
}  // namespace

// Returns the first scenario that one of this scenario's kind 18 flags would start. Flags that
// start none, or more than one, are passed over. group and bit are written only when a scenario is
// found, and either may be null.
int32_t CScenarioManager::FindKind18TriggeredScenario(uint32_t id, int32_t* group, int32_t* bit) const {
    const ScenarioEntry* e = FindScenario(id);
    if (e == nullptr) return -1;
    ScenarioListItem item;
    for (uint32_t pos = NextScenarioListItem(e->Params(), e->paramCount, 0, &item); item.kind >= 0;
         pos = NextScenarioListItem(e->Params(), e->paramCount, pos, &item)) {
        int32_t g = -1, b = -1;
        if (item.kind != 18 || !ResolveFlagItem(item.args, item.count, &g, &b)) continue;
        const int32_t triggered = FindScenarioByFlag(g, b, 1);
        if (triggered == -1) continue;
        if (group != nullptr) *group = g;
        if (bit != nullptr) *bit = b;
        return triggered;
    }
    return -1;
}

// Fills the mission stack's place, stage and mission type from the scenario. During a mission
// change it stops early, so that it does not disturb the change; a kind 2 scenario still hands
// over its place and stage while the switch is on.
void CScenarioManager::SetMissionParamsFromScenario(uint32_t id) {
    const ScenarioEntry* e = FindScenario(id);
    if (e == nullptr) return;
    const int32_t k = e->kind;
    const bool hasFileText = GetScenarioParamText(id, 27, 0) != nullptr;
    const int32_t stage = GetScenarioParamArg(id, 11, 0);
    // This stands before the busy test because that test is true during a switch with a next
    // mission, and the place and stage would then be lost.
    if (k == 2 && MissionLayoutSwitchOn()) {
        ApplyPlayerStartParam(id, 0);
        if (!hasFileText) CMissionStack::SetStageId(stage);
    }
    if (MissionLayerBusy()) return;
    const int32_t f = ApplyPlayerStartParam(id, 0);
    // The stage as the start place left it, read before parameter 11 can overwrite it further
    // down.
    const int32_t g = CMissionStack::GetStageId();
    // The items are counted first so that a missing parameter gives 0; GetScenarioParamArg alone
    // would give -1, which would pass the test for non-zero below.
    const int32_t kind28 = GetScenarioParam(nullptr, 0, id, 28) != 0 ? GetScenarioParamArg(id, 28, 0) : 0;
    // A kind 0 scenario with a start place keeps the stage of that place, and parameter 11 is not
    // used.
    if (k != 0 || f == 0) {
        if (k == 0 || k == 2 || (k == 1 && (kind28 != 0 || e->missionType == kBattleStageMissionType)))
            CMissionStack::SetStageId(stage);
        if (k == 1) {
            // A battle that continues where the player stands keeps the stage the start place gave.
            if (kind28 == 2 && f != 0 && g != -1) CMissionStack::SetStageId(g);
        } else if (k == 2 && hasFileText) {
            // For a kind 2 scenario with a text in parameter 27, a 1 in parameter 39 takes the
            // start place of the scenario that its kind 18 flags lead to. Otherwise the stage is
            // cleared to -1.
            if (GetScenarioParamArg(id, 39, 0) == 1) {
                const int32_t next = FindKind18TriggeredScenario(id, nullptr, nullptr);
                if (next != -1) ApplyPlayerStartParam(uint32_t(next), 0);
            } else {
                CMissionStack::SetStageId(-1);
            }
        }
    }
    if (e->missionType == kMissionLayerStageMissionType) {
        if (const CMission* mission = GetCurrentMission()) CMissionStack::SetStageId(mission->m_desc.stageId);
    }
    CMissionStack::SetMissionType(e->missionType);
    if (CMissionStack::GetSecondScenarioId() != 0) {
        // A story scenario of category 2 or 3 on the stack needs no return point, so the
        // remembered one is dropped.
        const ScenarioEntry* stacked = FindScenario(CMissionStack::GetScenarioId());
        if (stacked != nullptr && (stacked->category == 2 || stacked->category == 3)) CMissionStack::SetSecondScenarioId(0);
    }
}

// Answers which time of day the next scenario would bring: it sets the flag that starts it,
// applies the environment file, notes the result and undoes both. Without an environment, a story
// state or such a flag, the present time of day is returned.
int32_t CScenarioManager::ProbeEnvironment() {
    EnvironmentIndices* env = g_pEnvironmentIndices;
    const int32_t present = env != nullptr ? int32_t(env->timeOfDay) : int32_t(eTimeDay);
    CScenarioState* state = CScenarioState::Get();
    if (env == nullptr || state == nullptr) return present;
    const uint32_t stacked = CMissionStack::GetScenarioId();
    int32_t group = -1, bit = -1;
    if (FindKind18TriggeredScenario(stacked, &group, &bit) == -1) return present;
    // The flag is set only for the probe, with the story state's reactions off, and put back afterwards.
    const uint32_t hooks = state->hooksEnabled, notify = state->notifyEnabled;
    state->hooksEnabled = 0;
    state->notifyEnabled = 0;
    // Remembered as 0 or 1 so that it can be handed straight back to SetFlag.
    const int32_t was = CScenarioState::TestFlag(group, bit, 1) != 0 ? 1 : 0;
    CScenarioState::SetFlag(group, bit, 1);
    ApplyEnvironmentFile(env);
    const int32_t probed = int32_t(env->timeOfDay);
    CScenarioState::SetFlag(group, bit, was);
    // Applied a second time with the flag back at its old value, because the first pass has
    // overwritten the live environment indices.
    ApplyEnvironmentFile(env);
    // The reactions come back on only after the flag is restored; earlier, the restoring write
    // would itself be noticed.
    state->hooksEnabled = hooks;
    state->notifyEnabled = notify;
    // Setting the flag can have changed the stack's scenario, so the one from before the probe is
    // put back.
    CMissionStack::SetScenarioId(stacked);
    return probed;
}
