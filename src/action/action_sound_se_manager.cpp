// The mission SE pack manager: slot tables by sound mode and story phase, the per-protagonist and stage
// SE sheets, and the set-up and release steps of missions and stages.
#include "src/action/action_sound_se_manager.h"

#include "src/action/action_manager.h"

#include <cstring>

#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/action/action_sound_talkpack_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/action/sound_area_managers.h"
#include "src/action/sound_helpers.h"
#include "src/mission/mission_costume.h"
#include "src/mission/mission_flags.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/snd_sys_port/sheet_table.h"
#include "src/sound/sound_story_phase.h"
#include "src/stage/stage_action.h"

namespace {
namespace se_manager {

constexpr int32_t kSphereManagerId = 167;

// One line of a reservation plan: Reserve turns it into count separate slots of blockSize each,
// not one slot of the summed size. In kMode1Rows, phase 0 thus gives 1 + 1 + 1 + 4 + 18 = 25
// slots.
struct SlotRow {
    int32_t group;
    int32_t count;
    uint32_t blockSize;
};

// Mode 1 (kind 3) by story phase; a row of count 0 ends a phase.
constexpr SlotRow kMode1Rows[7][7] = {
    {{6, 1, 1126400}, {7, 1, 409600}, {8, 1, 921600}, {9, 4, 512000}, {5, 18, 102400}, {0, 0, 0}},
    {{6, 1, 1126400}, {7, 1, 409600}, {8, 1, 921600}, {9, 3, 512000}, {5, 13, 102400}, {0, 0, 0}},
    {{6, 1, 1126400}, {7, 1, 409600}, {8, 1, 921600}, {9, 3, 512000}, {5, 23, 102400}, {0, 0, 0}},
    {{6, 1, 1126400}, {7, 1, 409600}, {8, 1, 921600}, {9, 3, 512000}, {5, 22, 102400}, {10, 1, 102400}, {0, 0, 0}},
    {{6, 1, 1126400}, {7, 2, 409600}, {8, 2, 921600}, {9, 2, 512000}, {5, 15, 102400}, {0, 0, 0}},
    {{6, 1, 1126400}, {7, 3, 409600}, {8, 3, 921600}, {5, 12, 102400}, {0, 0, 0}},
    {{6, 1, 1126400}, {7, 1, 409600}, {8, 1, 921600}, {9, 4, 512000}, {5, 8, 102400}, {0, 0, 0}},
};
constexpr SlotRow kMode2Rows[] = {{11, 1, 757760}, {12, 1, 256000}, {3, 4, 112640},  {14, 8, 256000}, {15, 3, 51200},
                                  {5, 6, 102400},  {13, 1, 358400}, {16, 1, 204800}, {17, 1, 266240}};
constexpr SlotRow kMode4Rows[] = {{1, 1, 614400}, {4, 1, 1024000}, {11, 1, 768000}};

// Indexed [protagonist][column], the reverse of GetProtagonistSeSheet's argument order. Columns 1
// and 2 go into the mission list, while SetupStage uses columns 0 and 3.
constexpr uint32_t kProtagonistSheets[4][4] = {
    {2322, 9, 1109, 1141},
    {2322, 1116, 1108, 1140},
    {2321, 1121, 1110, 1213},
    {2322, 1122, 1111, 1215},
};

struct StageSheet {
    int16_t stage;
    uint16_t sheet;
};
// Stages without a row have no sheet of their own. Stage 0 is a real entry, so absence is told by
// the sheet 0 that GetStageSeSheet returns, never by the stage number.
constexpr StageSheet kStageSheets[] = {
    {0, 1080},   {3, 2364},   {5, 1185},   {6, 1124},   {7, 1124},   {9, 1124},   {90, 1124},  {14, 1125},
    {25, 1184},  {61, 1184},  {84, 1184},  {86, 1184},  {28, 2334},  {35, 1642},  {36, 1642},  {43, 1126},
    {60, 2336},  {65, 1127},  {66, 1127},  {81, 2365},  {82, 1128},  {92, 1570},  {95, 1129},  {106, 2366},
    {107, 1130},
};

void Reserve(const SlotRow* rows, int32_t n, int32_t kind) {
    for (int32_t i = 0; i < n; ++i)
        for (int32_t k = 0; k < rows[i].count; ++k) snd_cue::ReserveSheetSlot(rows[i].group, kind, rows[i].blockSize);
}

bool IsType201To203(int32_t type) { return type >= 201 && type <= 203; }

// Null when action 167 does not exist or is of another class, so callers test the result before
// use.
CActionSoundSphereManager* SphereManager() {
    return dynamic_cast<CActionSoundSphereManager*>(GetActionById(kSphereManagerId));
}

}  // namespace se_manager
}  // namespace

// The order of the tests is the priority: with bits 30 and 27 both set the mode is 1. The type
// only matters for the last two bits: bit 27 gives 4, or 2 for type 204, and bit 28 gives 0, or 5
// for type 104.
int32_t GetMissionSoundMode(uint32_t attributes, int32_t type) {
    if (attributes & (1u << 30)) return 1;
    if (attributes & (1u << 31)) return 2;
    if (attributes & (1u << 29)) return 3;
    if (attributes & (1u << 27)) return type == 204 ? 2 : 4;
    if (attributes & (1u << 28)) return type == 104 ? 5 : 0;
    return 0;
}

// An index out of range answers 0, which AddMissionSheet and AddStageSheet take as nothing to add.
// Example: column 3 of protagonist 2 is 1213.
uint32_t GetProtagonistSeSheet(int32_t column, int32_t protagonist) {
    if (column < 0 || column >= 4 || protagonist < 0 || protagonist >= 4) return 0;
    if (column == 0) {
        const char* model = GetMissionDescriptorName(0);
        // The model name counts only together with its own protagonist; the same model under
        // another protagonist keeps the table's sheet.
        const bool alternate = (protagonist == 1 && std::strcmp(model, "c_cm_sekimon_homeless") == 0) ||
                               (protagonist == 2 && std::strcmp(model, "c_cm_torigai_p") == 0) ||
                               (protagonist == 3 && (std::strcmp(model, "c_cm_minegawa_kungfua") == 0 ||
                                                     std::strcmp(model, "c_cm_minegawa_kungfub") == 0));
        if (alternate) return 2323;
    }
    return se_manager::kProtagonistSheets[protagonist][column];
}

uint32_t GetStageSeSheet(int32_t stage) {
    for (const se_manager::StageSheet& row : se_manager::kStageSheets)
        if (row.stage == stage) return row.sheet;
    return 0;
}

int32_t GetSeGroupForLevel(int32_t level) {
    switch (level) {
        case 1: return 10;
        case 2: return 11;
        case 3: return 12;
        default: return 9;
    }
}

CActionSoundSEManager::CActionSoundSEManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // It steps under a popup and the pause menu too: sheet loads finish while the world holds.
    m_modeMask |= 1u << 3 | 1u << 4;
}

CActionSoundSEManager::~CActionSoundSEManager() { ReleaseAll(); }

// A refused sheet leaves the list and its count untouched, so the release loops never run past the
// array. No check for duplicates is made.
bool CActionSoundSEManager::Append(uint32_t* list, int32_t* count, int32_t capacity, uint32_t sheet, const char* what) {
    if (*count >= capacity) {
        vqd::debug_print("SE manager: %s sheet list full (%d), sheet %u refused\n", what, capacity, sheet);
        return false;
    }
    list[(*count)++] = sheet;
    return true;
}

// The sheet is listed before it is requested, and a refused one is not requested at all, so
// whatever is loaded here is also found by ReleaseStage. A sheet that is already ready is listed
// without a new load.
void CActionSoundSEManager::AddStageSheet(uint32_t sheet) {
    if (sheet == 0 || !Append(m_stageSheets, &m_stageCount, kMaxStageSheets, sheet, "stage")) return;
    if (snd_cue::IsSheetReady(sheet) == 0) snd_cue::LoadSheet(sheet, nullptr, 1, 0);
}

// Mirror of ReserveForNewMode: mode 2 reserves kind 1, mode 1 kind 3, mode 4 kind 4 plus 5 or 6 by
// type. A kind added there needs its counterpart here. It reads the old m_soundMode and
// m_missionType, so it must run before SetupMission overwrites them.
void CActionSoundSEManager::UnreserveForOldMode() {
    switch (m_soundMode) {
        case 2:
            snd_cue::UnreserveSlotsOfKind(1);
            break;
        case 1:
            snd_cue::UnreserveSlotsOfKind(3);
            break;
        case 4:
            if (se_manager::IsType201To203(m_missionType)) snd_cue::UnreserveSlotsOfKind(5);
            else if (m_missionType == 205) snd_cue::UnreserveSlotsOfKind(6);
            snd_cue::UnreserveSlotsOfKind(4);
            snd_cue::UnreserveSlotsOfKind(8);
            // Mode 4 was entered through UnreserveAllSlots, which spares no kind, unlike modes 1
            // and 2, which keep kind 0. Leaving it therefore reserves the system slots again
            // before sheet 1 is requested.
            ReserveSystemSeSlots();
            snd_cue::LoadSheet(1, nullptr, 1, 0);
            break;
        case 0:
        case 5:
            snd_cue::UnreserveSlotsOfKind(8);
            break;
        default:
            break;
    }
}

// Reserves the slots and fills the mission list, but leaves loading that list to SetupMission,
// which does it once everything is reserved. Modes 0, 3 and 5 reserve and list nothing.
void CActionSoundSEManager::ReserveForNewMode(int32_t mode, int32_t type, int32_t phase, int32_t p) {
    using namespace se_manager;
    switch (mode) {
        case 1: {
            snd_cue::UnreserveSlotsExceptKind(0);
            if (phase >= 0 && phase < 7) {
                // Counts the rows up to the terminator; n < 7 also bounds a phase that would fill
                // the whole array. Phase 3, the longest, has six rows.
                int32_t n = 0;
                while (n < 7 && kMode1Rows[phase][n].count != 0) ++n;
                Reserve(kMode1Rows[phase], n, 3);
            }
            if (phase == 4) {
                // Each branch adds columns 1 and 2 of one protagonist's row in kProtagonistSheets,
                // and the first window that holds wins. With protagonist 0 in window 1290 the list
                // becomes 1116, 1108, 2, 9, 1109, so the sheets of both are present. An edit to
                // that table has to be repeated here.
                if (IsStoryWindow1452To1440() || IsStoryWindow1296() || IsStoryWindow1652() || IsStoryWindow1665()) {
                    AddMissionSheet(9);
                    AddMissionSheet(1109);
                } else if (IsStoryWindow1290() || IsStoryFlag1632()) {
                    AddMissionSheet(1116);
                    AddMissionSheet(1108);
                } else if (IsStoryWindow1292()) {
                    AddMissionSheet(1121);
                    AddMissionSheet(1110);
                } else if (IsStoryWindow1294()) {
                    AddMissionSheet(1122);
                    AddMissionSheet(1111);
                }
            } else if (phase == 5) {
                // Phase 5 takes the pairs of protagonists 1 and 3 together, not one of them.
                if (IsStoryWindow1453To1446() || IsStoryFlag1631())
                    for (uint32_t sheet : {1116u, 1108u, 1122u, 1111u}) AddMissionSheet(sheet);
            } else if (phase == 6) {
                AddMissionSheet(1577);
            }
            AddMissionSheet(2);
            AddMissionSheet(GetProtagonistSeSheet(1, p));
            AddMissionSheet(GetProtagonistSeSheet(2, p));
            break;
        }
        case 2:
            snd_cue::UnreserveSlotsExceptKind(0);
            Reserve(kMode2Rows, static_cast<int32_t>(sizeof kMode2Rows / sizeof kMode2Rows[0]), 1);
            // Undoes the SetPaused(1) that EndMission gives when it tears down mode 2.
            if (CActionSoundSphereManager* spheres = SphereManager()) spheres->SetPaused(0);
            AddMissionSheet(3);
            AddMissionSheet(11);
            break;
        case 4:
            snd_cue::UnreserveAllSlots();
            Reserve(kMode4Rows, static_cast<int32_t>(sizeof kMode4Rows / sizeof kMode4Rows[0]), 4);
            // The type chooses kind 5, kind 6 or neither. The later release repeats this choice
            // from m_missionType, so both type tests have to stay the same.
            if (IsType201To203(type)) {
                snd_cue::ReserveSheetSlot(21, 5, 2560000);
                snd_cue::ReserveSheetSlot(21, 5, 2560000);
            } else if (type == 205) {
                snd_cue::ReserveSheetSlot(22, 6, 3584000);
            }
            // Sheet 1 went with UnreserveAllSlots above. It is requested directly and not listed,
            // so the release loops over the mission list do not touch it.
            snd_cue::LoadSheet(1, nullptr, 1, 0);
            AddMissionSheet(3);
            break;
        default:
            break;
    }
}

// Either keeps the present slots and list and requests what is not ready, or tears down and
// rebuilds them. Named sheets are handled the same way after both paths, and loading is then
// followed by Update.
void CActionSoundSEManager::SetupMission(const char* names, uint32_t attributes, int32_t type, int32_t /*unused1*/,
                                         int32_t /*unused2*/, int32_t phase) {
    const int32_t p = GetCurrentProtagonist();
    const int32_t m = GetMissionSoundMode(attributes, type);
    // Mode 4 is always rebuilt, so the kept path may leave m_missionType stale: it is read only
    // for mode 4. m_stageReload is 1 after SetupStage reserved extra slots, which also forces a
    // rebuild.
    if (m == m_soundMode && p == m_protagonist && m != 4 && m_stageReload != 1 && !IsMissionType409()) {
        for (int32_t i = 0; i < m_missionCount; ++i)
            if (m_missionSheets[i] != 0 && snd_cue::IsSheetReady(m_missionSheets[i]) == 0)
                snd_cue::LoadSheet(m_missionSheets[i], nullptr, 1, 0);
    } else {
        m_stageReload = 0;
        // The order matters: sheets are released while their list still exists, the old slots go
        // next, then new slots are reserved, and only then are the new sheets requested.
        for (int32_t i = 0; i < m_missionCount; ++i) snd_cue::ReleaseSheet(m_missionSheets[i], 0, 1);
        m_missionCount = 0;
        UnreserveForOldMode();
        ReserveForNewMode(m, type, phase, p);
        for (int32_t i = 0; i < m_missionCount; ++i)
            if (m_missionSheets[i] != 0) snd_cue::LoadSheet(m_missionSheets[i], nullptr, 1, 0);
        m_protagonist = p;
        m_soundMode = m;
        m_missionType = type;
    }
    if (names != nullptr) {
        char buffer[256];
        // strncpy writes no terminator when the source fills the limit, hence the explicit one.
        // Names beyond 255 characters are cut off.
        std::strncpy(buffer, names, sizeof buffer - 1);
        buffer[sizeof buffer - 1] = '\0';
        char* part = buffer;
        // Splits in place at spaces and commas. With "a, b" the comma ends "a", the space ends an
        // empty part that is skipped, and the terminator ends "b". The end test is stored first
        // because the separator is then overwritten with a terminator.
        for (char* c = buffer;; ++c) {
            const bool end = *c == '\0';
            if (end || *c == ' ' || *c == ',') {
                *c = '\0';
                if (*part != '\0') {
                    const uint32_t id = snd_cue::FindSheetIdByName(part, 0);
                    // Id 0 means the name was not found. Found ids are added behind those already
                    // listed; EndMission empties the list.
                    if (id != 0) Append(m_namedSheets, &m_namedCount, kMaxNamedSheets, id, "named");
                }
                if (end) break;
                part = c + 1;
            }
        }
    }
    for (int32_t i = 0; i < m_namedCount; ++i) snd_cue::LoadSheet(m_namedSheets[i], nullptr, 1, 0);
    m_state = 1;
    m_loadTimer = kLoadFrames;
}

// Makes sure the protagonist's column 0 sheet is loaded, then replaces the stage sheets and any
// extra slots of kind 2.
void CActionSoundSEManager::SetupStage(uint32_t attributes, int32_t /*unused1*/, int32_t /*unused2*/, int32_t force) {
    // An exact comparison, not a bit test: bit 27 alone skips the stage set-up, bit 27 with any
    // other bit does not.
    if (attributes == 0x8000000u) return;
    const int32_t p = GetCurrentProtagonist();
    const uint32_t s0 = GetProtagonistSeSheet(0, p);
    if (force != 0 || snd_cue::IsSheetReady(s0) == 0) {
        snd_cue::UnloadSheetsOfGroup(2);
        snd_cue::LoadSheet(s0, nullptr, 1, 0);
    }
    int32_t stage = CMissionStack::GetStageId();
    // From 132 upwards the id is taken from the stage action instead, if action 7 is one;
    // otherwise the mission stack's id stays.
    if (stage >= 132)
        if (auto* action = dynamic_cast<CActionStage*>(GetActionById(7))) stage = action->GetStageId();
    // Here the stage gets no sheets: the old ones are released, 152 is recorded as the stage and
    // m_state is left as it was.
    if (IsMissionFlagBit30() != 0 || CheckCharaGameDataFlags() != 0) {
        ReleaseStage();
        m_stage = 152;
        return;
    }
    // Wherever kind 2 slots are reserved below, a sheet is listed too (599 or 739), so a count of
    // 0 means there are no such slots to give back.
    if (m_stageCount != 0) ReleaseStage();
    AddStageSheet(GetStageSeSheet(stage));
    m_stageReload = 0;
    if (IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0) {
        snd_cue::ReserveSheetSlot(24, 2, 358400);
        snd_cue::ReserveSheetSlot(25, 2, 307200);
        // Both branches reserve the same total for group 26: 2 × 76800 = 153600, as two slots or
        // as one.
        if (IsStoryWindow1058()) {
            snd_cue::ReserveSheetSlot(26, 2, 76800);
            snd_cue::ReserveSheetSlot(26, 2, 76800);
        } else {
            snd_cue::ReserveSheetSlot(26, 2, 153600);
        }
        m_stageReload = 1;
        AddStageSheet(599);
        AddStageSheet(GetProtagonistSeSheet(3, p));
    }
    if (stage == 19 || stage == 20) {
        snd_cue::ReserveSheetSlot(23, 2, 921600);
        AddStageSheet(739);
        m_stageReload = 1;
    }
    // At most five sheets are listed in one pass (the stage's own, 599, the protagonist's, 739 and
    // 1081), which fits kMaxStageSheets.
    if (g_WorldCondition.first == 1 && GetSoundSysManager() != nullptr && IsStageWithoutWeather(stage) == 0)
        AddStageSheet(1081);
    m_stage = stage;
    m_state = 1;
    m_loadTimer = kLoadFrames;
}

// Named sheets go in any case; the rest only if the mode worked out from the arguments differs
// from the current one. Sheets are unloaded here but their slots stay reserved. m_soundMode is
// kept, so the next SetupMission with another mode still knows which kinds to unreserve.
void CActionSoundSEManager::EndMission(uint32_t attributes, int32_t type) {
    for (int32_t i = 0; i < m_namedCount; ++i) snd_cue::ReleaseSheet(m_namedSheets[i], 1, 1);
    m_namedCount = 0;
    if (GetMissionSoundMode(attributes, type) == m_soundMode) return;
    for (int32_t i = 0; i < m_missionCount; ++i) snd_cue::ReleaseSheet(m_missionSheets[i], 1, 1);
    switch (m_soundMode) {
        case 2:
            // The talk packs and sphere sounds are released through their own managers before the
            // rest of kind 1 is unloaded.
            if (auto* talk = dynamic_cast<CActionSoundTalkPackManager*>(GetActionById(kTalkPackManagerActionId)))
                talk->ReleaseAll();
            if (CActionSoundSphereManager* spheres = se_manager::SphereManager()) {
                spheres->ReleaseAllSounds();
                spheres->SetPaused(1);
            }
            snd_cue::UnloadSheetsOfKind(1);
            break;
        case 1:
            snd_cue::UnloadSheetsOfKind(3);
            break;
        case 4:
            // The kinds of the mission that was set up, whatever type the caller passes.
            if (se_manager::IsType201To203(m_missionType)) snd_cue::UnloadSheetsOfKind(5);
            else if (m_missionType == 205) snd_cue::UnloadSheetsOfKind(6);
            snd_cue::UnloadSheetsOfKind(4);
            snd_cue::UnloadSheetsOfKind(8);
            break;
        case 0:
        case 5:
            snd_cue::UnloadSheetsOfKind(8);
            break;
        default:
            break;
    }
    for (int32_t i = 0; i < m_missionCount; ++i) snd_cue::ReleaseSheet(m_missionSheets[i], 0, 1);
    m_missionCount = 0;
}

// Sheets are released before their kind 2 slots are unreserved. With the count at 0, a second call
// releases no sheet again.
void CActionSoundSEManager::ReleaseStage() {
    for (int32_t i = 0; i < m_stageCount; ++i) snd_cue::ReleaseSheet(m_stageSheets[i], 1, 1);
    m_stageCount = 0;
    snd_cue::UnreserveSlotsOfKind(2);
}

// Only slots of kind 0 survive. The mode returns to 0, so a later SetupMission does not try to
// take down the mode that was cleared here.
void CActionSoundSEManager::ReleaseAll() {
    ReleaseStage();
    for (int32_t i = 0; i < m_missionCount; ++i) snd_cue::ReleaseSheet(m_missionSheets[i], 0, 1);
    m_missionCount = 0;
    snd_cue::UnreserveSlotsExceptKind(0);
    m_state = 0;
    m_soundMode = 0;
}

// Only state 1 looks at the lists; idle and never set up answer true at once, and an empty list
// does not hold the answer back.
bool CActionSoundSEManager::IsReady() const {
    if (m_state != 1) return true;
    auto waiting = [](const uint32_t* list, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            if (snd_cue::IsSheetQueued(list[i]) == 0 && snd_cue::IsSheetReady(list[i]) == 0) return false;
        return true;
    };
    return waiting(m_missionSheets, m_missionCount) && waiting(m_stageSheets, m_stageCount) &&
           waiting(m_namedSheets, m_namedCount);
}

void CActionSoundSEManager::Update() {
    if (m_state != 1) return;
    if (m_loadTimer >= 0) --m_loadTimer;
    // Only the mission list decides when loading ends; stage and named sheets are not waited for.
    // With an empty list the state turns idle on the first update.
    for (int32_t i = 0; i < m_missionCount; ++i)
        if (snd_cue::IsSheetReady(m_missionSheets[i]) == 0) return;
    m_state = 0;
    m_loadTimer = -1;
}

void CActionSoundSEManager::StopAllSounds() { snd_cue::StopAll(0, 1); }
