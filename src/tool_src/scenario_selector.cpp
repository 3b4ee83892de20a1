/*
 * Runs a two-column menu, groups on the left and the scenarios of the highlighted group on the
 * right, and starts the chosen scenario. Update builds the list on its first unfrozen pass, then
 * calls UpdateGroups or UpdateEntries according to the state; both move a scroll and cursor pair
 * by mouse and pad. ChooseEntry resolves the entry through GetItemScenarioId, stores the positions
 * in g_SelectorMemory and closes the menu. That global outlives the selector, so the next one can
 * open at the same entry. Draw reads the same positions and counts without changing them.
 */
#include "src/tool_src/scenario_selector.h"

#include <cstdio>
#include <cstring>

#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_dispose_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_root.h"
#include "src/cse/font.h"
#include "src/file/file_manager.h"
#include "src/file/first_load.h"
#include "src/input_device_manager.h"
#include "src/minigame/01Cabaret/cabaret_records.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/scenario_manager/scenario_manager.h"
#include "src/scenario_type_select/scenario_type_select.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/story/mission_select.h"
#include "src/string_tbl/text_tables.h"
#include "src/tool_src/tool_listener.h"

// ChooseEntry fills this and sets restore; the next selector's constructor takes groupSetFlag from
// it, and its opening update takes the positions once. filterIndex is read and changed in place
// here, so the type filter carries over from one selector to the next.
SelectorMemory g_SelectorMemory;

// The code picks these by position, so the order must hold: filterIndex selects 0 to 3, text 5 is
// a printf format that takes one integer, and text 10 is searched for inside scenario texts.
const char* const CActionSelectorBase::kTexts[11] = {
    "[ ALL ]",
    "[ ADV ]",
    "[ BATTLE ]",
    "[ EVENT ]",
    "",
    "<Color:255,255,255,%d>(チュートリアル)<Color:Default>",
    "****二週目から始めます****",
    "L1 R1　プレイヤー切替",
    "",
    "△　プロファイルに書き込み",
    "□　プロファイルから消す",
};

namespace {

constexpr int32_t kLeaveToMissionSelect = 104;  // the mission parameter and scenario index that leave the menu
constexpr uint32_t kFrozenGameMode = 19;
constexpr int32_t kTutorialWord2 = 404;
constexpr uint32_t kReplayWord2 = 412;
constexpr uint32_t kCursorCue = 0x00010001u;
constexpr int32_t kCueCategory = 18;
// Height plus gap, 23 + 1, equals the 24 between rows in Draw. Change both together, or the mouse
// will pick a row other than the one under it.
constexpr int32_t kRowHeight = 23, kRowGap = 1, kRowTop = 130;
constexpr int32_t kGroupListX = 130, kGroupListWidth = 220, kEntryListX = 390, kEntryListWidth = 550;
constexpr uint32_t kSquare = 1u << 2, kL2 = 1u << 4, kR2 = 1u << 5, kL1 = 1u << 6, kR1 = 1u << 7, kBack = 1u << 9,
                   kR3 = 1u << 11;
constexpr size_t kTextBuffer = 260;

// The current mission's type; false when there is no mission (the calls that need it are skipped).
bool CurrentMissionType(int32_t* type) {
    const CMission* mission = GetCurrentMission();
    if (mission == nullptr) return false;
    *type = mission->m_kind;
    return true;
}

// The constructor stores kLeaveToMissionSelect and ChooseEntry replaces it with the current
// mission's type.
void SetResetReturnType(int32_t type) {
    if (CMissionVal* val = GetMissionVal()) val->afterResetType = type;
}

// While this holds, Update and Draw both return at once, so the menu neither reacts nor shows. A
// missing manager does not count as frozen.
bool Frozen() {
    if (g_pActionManager != nullptr && g_pActionManager->m_gameMode == kFrozenGameMode) return true;
    return g_pMissionManager != nullptr && !g_pMissionManager->IsIdle();
}

// Only the buttons that the listeners above left to this one count.
uint32_t SelectorButtons(const PadButtonState* pad) {
    // With no reader the -1 turns into all bits set, so no button is masked out.
    return static_cast<uint32_t>(pad->reader != nullptr ? pad->reader->buttons : -1);
}
// One of the given bits is enough here, while Held needs all of them. These helpers answer false
// for a null pad, so a selector without a listener still runs, with the mouse alone.
bool Pressed(const PadButtonState* pad, uint32_t bits) {
    return pad != nullptr && (pad->pressed & SelectorButtons(pad) & bits) != 0;
}
bool Held(const PadButtonState* pad, uint32_t bits) {
    return pad != nullptr && (pad->held & SelectorButtons(pad) & bits) == bits;
}
bool Repeat(const PadButtonState* pad, uint32_t bits) { return pad != nullptr && pad->GetRepeat(bits, 30, 2) != 0; }
bool Button(const PadButtonState* pad, uint32_t bits) { return pad != nullptr && PadTestButtons(pad, bits) != 0; }
// The & 31 keeps the shift within the 32 bits of the mask whatever the assigned index is.
bool Confirm(const PadButtonState* pad) { return Button(pad, 1u << (uint32_t(ConfirmButtonIndex) & 31)); }
bool Cancel(const PadButtonState* pad) { return Button(pad, 1u << (uint32_t(CancelButtonIndex) & 31)); }

// The three held together: the debug start of a scenario.
bool DebugStartHeld(const PadButtonState* pad) { return Held(pad, kL2 | kR2 | kBack); }

// Selector text 5 with its alpha filled in.
void TutorialTag(char* out, int32_t alpha) { std::snprintf(out, kTextBuffer, CActionSelectorBase::kTexts[5], alpha); }

void PrintAt(int32_t x, int32_t y, int32_t align, int32_t size, uint32_t colour, int32_t alpha, const char* text) {
    CFont* font = g_pFont;
    if (font == nullptr) return;
    // The font object is shared, so each setting is written again before printing instead of
    // relying on what the last caller left.
    font->m_x = x;
    font->m_y = y;
    font->m_align = align;
    font->SetSize(size);
    font->m_colour = colour;
    font->m_alpha = alpha;
    // The text goes in as an argument, so a percent sign in a scenario name is printed and not
    // read as a format.
    font->Printf("%s", text);
}

// The help lines: left-aligned at the top, padded to ten characters.
void PrintPadded(int32_t x, int32_t y, int32_t size, uint32_t colour, const char* text) {
    char line[kTextBuffer];
    std::snprintf(line, sizeof line, "%-10s", text);
    PrintAt(x, y, 9, size, colour, -1, line);
}

}  // namespace

CActionSelectorBase::CActionSelectorBase(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    int32_t type = 0;
    // Without a current mission the last recorded type stays as it was.
    if (CurrentMissionType(&type)) CActionMissionSelect::SetLastMissionType(type);
    SetResetReturnType(kLeaveToMissionSelect);
    listener = NewToolListener("CActionSelectorBase::CActionSelectorBase", kListenerRow);
    if (listener != nullptr) listener->SetPriority(int32_t(kListenerMenuRow));
    if (auto* dispose = dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId)))
        dispose->ReleaseEncounterData();
    // Taken before the opening update, which builds the list from this flag; the restored
    // positions were saved against that same group set.
    groupSetFlag = g_SelectorMemory.groupSetFlag;
}

CActionSelectorBase::~CActionSelectorBase() {
    delete list;
    DeleteToolListener(&listener);
}

// A negative group answers 0 here, since the cast would turn it into a huge unsigned index.
int32_t CActionSelectorBase::GetItemCount(int32_t group) const {
    return list != nullptr && group >= 0 ? int32_t(list->GetScenarioCount(uint32_t(group))) : 0;
}

// scroll is the first row shown and cursor the row within the window, so their sum is the selected
// entry. The cursor moves first, then the window. At the very top a list longer than the window
// wraps on a fresh press alone, so holding the button stops there; a shorter list wraps on a
// repeat too. With kVisibleRows + 3 entries the wrap gives scroll 3 and cursor kVisibleRows - 1,
// the last entry.
void CActionSelectorBase::ListCursorUp(int32_t* scroll, int32_t* cursor, int32_t count, bool fresh) {
    if (count <= 0) return;  // an empty list has no row to move to
    if (*cursor > 0) {
        *cursor -= 1;
    } else if (*scroll > 0) {
        *scroll -= 1;
    } else if (count > kVisibleRows) {
        if (fresh) {
            *scroll = count - kVisibleRows;
            *cursor = kVisibleRows - 1;
        }
    } else {
        *cursor = count - 1;
    }
}

// Mirrors ListCursorUp, except that the wrap back to the first entry needs a fresh press whatever
// the list's length.
void CActionSelectorBase::ListCursorDown(int32_t* scroll, int32_t* cursor, int32_t count, bool fresh) {
    if (count <= 0) return;
    const int32_t rows = count < kVisibleRows ? count : kVisibleRows;
    const int32_t lastScroll = count - kVisibleRows > 0 ? count - kVisibleRows : 0;
    if (*cursor + 1 < rows) {
        *cursor += 1;
    } else if (*scroll + 1 <= lastScroll) {
        *scroll += 1;
    } else if (fresh) {
        *scroll = 0;
        *cursor = 0;
    }
}

void CActionSelectorBase::MouseOnList(int32_t* scroll, int32_t* cursor, int32_t count, int32_t x, int32_t width) {
    InputMouse* mouse = ActiveMouse();
    // An unchanged mouse is ignored, so a pointer resting on a row does not pull the cursor back
    // from where the pad moved it.
    if (mouse == nullptr || mouse->m_changed == 0 || count <= 0) return;
    const int32_t lastScroll = count - kVisibleRows > 0 ? count - kVisibleRows : 0;
    if (mouse->WheelUp() != 0.0f) {
        // The wheel moves the window and leaves the cursor on its row; past either end it jumps to
        // the other end of the list, cursor included.
        if (*scroll > 0) {
            *scroll -= 1;
        } else if (count > kVisibleRows) {
            *scroll = count - kVisibleRows;
            *cursor = kVisibleRows - 1;
        } else {
            *cursor = count - 1;
        }
        return;
    }
    if (mouse->WheelDown() != 0.0f) {
        if (*scroll + 1 <= lastScroll) {
            *scroll += 1;
        } else {
            *scroll = 0;
            *cursor = 0;
        }
        return;
    }
    // The hit test gets the filled rows alone, so the space below a short list selects nothing. It
    // writes the row straight into the cursor.
    const int32_t rows = count < kVisibleRows ? count : kVisibleRows;
    if (mouse->HitTestList(kRowTop, x, width, kRowHeight, kRowGap, rows, cursor))
        snd_cue::Play(kCursorCue, nullptr, 0, kCueCategory);
    mouse->ReportClick(0);
}

void CActionSelectorBase::Update() {
    if (Frozen()) return;
    switch (state) {
        case kOpening: {
            // Set first, because the restore below may replace it with kEntries.
            state = kGroups;
            list = CreateList(groupSetFlag);
            CScenarioState::ResetAll();
            SelectorMemory& m = g_SelectorMemory;
            if (m.restore == 1) {
                state = kEntries;
                // Cleared as it is used: a selector opened later without a new choice starts in
                // the groups.
                m.restore = 0;
                groupScroll = m.groupScroll;
                groupCursor = m.groupCursor;
                entryScroll = m.entryScroll;
                entryCursor = m.entryCursor;
                protagonist = m.protagonist;
            }
            groupCount = list != nullptr ? int32_t(list->GroupItemCount()) : 0;
            // Must follow the restore, as CurrentGroup depends on the group position.
            entryCount = GetItemCount(CurrentGroup());
            break;
        }
        case kGroups: UpdateGroups(); break;
        case kEntries: UpdateEntries(); break;
        default: break;
    }
}

// The mouse is handled first, then at most one button action per update, the earliest match in the
// chain winning.
void CActionSelectorBase::UpdateGroups() {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    MouseOnList(&groupScroll, &groupCursor, groupCount, kGroupListX, kGroupListWidth);
    SelectorMemory& m = g_SelectorMemory;
    if (Pressed(pad, kPadMenuLeft)) {
        SetMissionParam(kLeaveToMissionSelect);
        state = kClosed;
    } else if (Repeat(pad, kPadMenuUp)) {
        ListCursorUp(&groupScroll, &groupCursor, groupCount, Pressed(pad, kPadMenuUp));
    } else if (Repeat(pad, kPadMenuDown)) {
        ListCursorDown(&groupScroll, &groupCursor, groupCount, Pressed(pad, kPadMenuDown));
    } else if (Confirm(pad)) {
        // The entry column opens for a group without entries too; UpdateEntries then refuses the
        // confirm.
        if (groupCount > 0) state = kEntries;
    } else if (Button(pad, kSquare)) {
        // nothing further
    } else if (Button(pad, kL1) || Button(pad, kR1)) {
        // The & 3 wraps both ways within the four filters: 0 - 1 gives 3, and 3 + 1 gives 0. L1
        // wins when both are pressed.
        m.filterIndex = (m.filterIndex + (Button(pad, kL1) ? -1 : 1)) & 3;
        if (list != nullptr) list->SetTypeFilter(kFilterMasks[m.filterIndex]);
    } else if (Button(pad, kR3)) {
        groupSetFlag = groupSetFlag != 0 ? 0 : 1;
        // The group set is fixed when the list is made, so switching it means a new list, and the
        // old positions no longer apply.
        delete list;
        list = CreateList(groupSetFlag);
        groupScroll = groupCursor = 0;
        groupCount = list != nullptr ? int32_t(list->GroupItemCount()) : 0;
    }
    // Runs on every update in this state, whichever button was pressed, so the right column
    // follows the highlighted group and opens at its first entry.
    entryScroll = entryCursor = 0;
    entryCount = GetItemCount(CurrentGroup());
}

void CActionSelectorBase::UpdateEntries() {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    MouseOnList(&entryScroll, &entryCursor, entryCount, kEntryListX, kEntryListWidth);
    if (Pressed(pad, kPadMenuLeft)) {
        if (g_pScenarioManager != nullptr) {
            // Leaving from here goes through the scenario manager, while UpdateGroups sets the
            // mission parameter to the same value.
            g_pScenarioManager->SetCurrentScenarioByIndex(kLeaveToMissionSelect);
            g_pScenarioManager->SelectScenarioByKind(kLeaveToMissionSelect);
        }
        state = kClosed;
    } else if (Repeat(pad, kPadMenuUp)) {
        ListCursorUp(&entryScroll, &entryCursor, entryCount, Pressed(pad, kPadMenuUp));
    } else if (Repeat(pad, kPadMenuDown)) {
        ListCursorDown(&entryScroll, &entryCursor, entryCount, Pressed(pad, kPadMenuDown));
    } else if (Confirm(pad)) {
        if (entryCount > 0) ChooseEntry();
    } else if (Cancel(pad)) {
        // The group position is untouched, so the cursor returns to the group it left.
        state = kGroups;
    } else if (Button(pad, kL1)) {
        // Wraps among four values, 0 going back to 3; Draw shows the name for this index.
        protagonist = (protagonist - 1) & 3;
    } else if (Button(pad, kR1)) {
        protagonist = (protagonist + 1) & 3;
    }
}

void CActionSelectorBase::ChooseEntry() {
    // Pending file requests and the first load are finished before anything about the scenario is
    // set up.
    if (g_pFileManager != nullptr) g_pFileManager->WaitAll();
    CActionFirstLoad::FinishLoading(dynamic_cast<CActionFirstLoad*>(GetActionById(kFirstLoadActionId)));
    int32_t type = 0;
    const bool haveMission = CurrentMissionType(&type);
    // Comes before the checks below, so the return type is replaced even when the entry is then
    // refused.
    if (haveMission) SetResetReturnType(type);
    if (!IsItemSelectable(CurrentGroup(), CurrentEntry())) return;
    const int32_t id = GetItemScenarioId(CurrentGroup(), CurrentEntry());
    CScenarioManager* scenarios = g_pScenarioManager;
    const int32_t u = scenarios != nullptr ? scenarios->GetScenarioParamValue(uint32_t(id), 28, 0) : -1;
    const uint32_t w = scenarios != nullptr ? scenarios->GetScenarioWord2(uint32_t(id)) : 0;
    if (id == -1 || scenarios == nullptr) return;
    SyncCabaretStoryFlags();
    // Three cases replay the flags: word 2 equal to kReplayWord2, parameter 28 present and not 0,
    // or scenario kind 4. A parameter value of -1 counts as absent.
    if (w == kReplayWord2 || (u != -1 && u != 0) || scenarios->GetScenarioKind(uint32_t(id)) == 4) {
        scenarios->ReplayScenarioFlags(CMissionStack::GetScenarioId());
        CMissionStack::SetStageId(-1);
        if (haveMission) CMissionStack::SetMissionType(type);
    }
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    // Read at the moment of confirming, so the three buttons must still be down then.
    if (DebugStartHeld(pad)) {
        CScenarioState::SetNamedFlag(1, 1);
        CScenarioState::SetNamedFlag(2, 1);
    }
    SelectorMemory& m = g_SelectorMemory;
    // Stored before SelectScenario, and only for an entry that passed the checks, so a refused
    // choice leaves the memory as it was.
    m.protagonist = protagonist;
    m.groupScroll = groupScroll;
    m.groupCursor = groupCursor;
    m.entryScroll = entryScroll;
    m.entryCursor = entryCursor;
    m.groupSetFlag = groupSetFlag;
    m.restore = 1;
    scenarios->SelectScenario(id);
    state = kClosed;
}

bool CActionSelectorBase::IsItemSelectable(int32_t group, int32_t entry) const {
    // Negative positions are turned away before the casts below would make them large unsigned
    // indices.
    if (list == nullptr || group < 0 || entry < 0) return false;
    const uint32_t id = list->GetScenarioId(uint32_t(group), uint32_t(entry));
    const char* text = CScenarioTypeSelect::GetScenarioText(id);
    // GetItemColor greys out entries by this same text, so what is drawn grey cannot be chosen.
    if (text != nullptr && std::strstr(text, kTexts[10]) != nullptr) return false;
    return CScenarioTypeSelect::GetScenarioKind(id) != -1;
}

uint32_t CActionSelectorBase::GetItemColor(uint32_t id) {
    uint32_t colour = 0xFFFFFFFFu;
    switch (CScenarioTypeSelect::GetScenarioKind(id)) {
        case 0: colour = 0xFF4040FFu; break;
        case 1: colour = 0xFFFF8080u; break;
        case 2: {
            // Kind 2 has two colours, depending on whether parameter 27 has a text.
            const bool text = g_pScenarioManager != nullptr && g_pScenarioManager->GetScenarioParamText(id, 27, 0) != nullptr;
            colour = text ? 0xFF4480FFu : 0xFF40FF40u;
            break;
        }
        default: break;
    }
    const char* text = CScenarioTypeSelect::GetScenarioText(id);
    // Tested last so that grey replaces the colour of the kind.
    if (text != nullptr && std::strstr(text, kTexts[10]) != nullptr) colour = 0xFF808080u;
    return colour;
}

void CActionSelectorBase::Draw() {
    // The list exists only after the opening update, so nothing is drawn before it.
    if (Frozen() || list == nullptr) return;
    CFont* font = g_pFont;
    if (font == nullptr) return;
    const SelectorMemory& m = g_SelectorMemory;
    font->ResetDrawState();
    PrintAt(1152, 128, 20, 16, 0xFFFFFFFFu, -1, kTexts[m.filterIndex]);
    font->ResetDrawState();
    const char* name = ProtagonistNameTexts[protagonist & 3];
    PrintAt(1152, 160, 20, 32, 0xFF8000FFu, -1, name != nullptr ? name : "");

    // Replaces the top byte, which is the alpha: 0xFFFFFF00 with 128 becomes 0x80FFFF00.
    const auto withAlpha = [](uint32_t colour, int32_t a) { return (colour & 0x00FFFFFFu) | (uint32_t(a) << 24); };
    // The column without the cursor is drawn at half strength; entryAlpha is the reverse.
    const int32_t groupAlpha = state == kEntries ? 128 : 255;
    const int32_t groupRows = groupCount < kVisibleRows ? groupCount : kVisibleRows;
    for (int32_t i = 0; i < groupRows; ++i) {
        // groupCursor counts from the top of the window, so it is compared with i and not with
        // groupScroll + i.
        const uint32_t colour = i == groupCursor ? 0xFFFFFF00u : 0xFFFFFFFFu;
        const char* group = list->GetGroupName(uint32_t(groupScroll + i));
        PrintAt(128, 128 + 24 * i, 9, 24, withAlpha(colour, groupAlpha), groupAlpha, group != nullptr ? group : "");
    }

    const int32_t entryAlpha = state == kEntries ? 255 : 128;
    const int32_t entryRows = entryCount < kVisibleRows ? entryCount : kVisibleRows;
    const uint32_t g = uint32_t(CurrentGroup());
    for (int32_t i = 0; i < entryRows; ++i) {
        const uint32_t e = uint32_t(entryScroll + i);
        const uint32_t id = list->GetScenarioId(g, e);
        // The highlight replaces the kind's colour only while the cursor is in this column.
        const uint32_t colour = i == entryCursor && state == kEntries ? 0xFFFFFF00u : GetItemColor(id);
        const char* label = CScenarioTypeSelect::GetKindLabel(id);
        const char* item = list->GetListedName(g, e);
        label = label != nullptr ? label : "";
        item = item != nullptr ? item : "";
        const uint32_t drawn = withAlpha(colour, entryAlpha);
        const int32_t y = 128 + 24 * i;
        if (CScenarioTypeSelect::GetScenarioKind(id) == 2) {
            const char* note = list->GetItemNote(g, e);
            char line[kTextBuffer];
            // The label is padded on the left to five characters, which lines up the names after
            // shorter labels.
            if (note != nullptr) std::snprintf(line, sizeof line, "%5s%s(%s)", label, item, note);
            else std::snprintf(line, sizeof line, "%5s%s", label, item);
            PrintAt(384, y, 9, 24, drawn, entryAlpha, line);
        } else {
            char suffix[kTextBuffer] = "";
            // The tag's colour code carries its own alpha, so it needs the row's value to fade
            // with the rest of the line.
            if (CScenarioTypeSelect::GetScenarioKind(id) == 1 && CScenarioTypeSelect::GetScenarioWord2(id) == kTutorialWord2)
                TutorialTag(suffix, entryAlpha);
            char line[kTextBuffer];
            std::snprintf(line, sizeof line, "%5s%s%s", label, item, suffix);
            PrintAt(384, y, 9, 24, drawn, entryAlpha, line);
        }
    }

    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (state == kEntries) {
        // Shows while the three buttons are down that the next confirm will set the two named
        // flags.
        if (DebugStartHeld(pad)) {
            char tag[kTextBuffer];
            TutorialTag(tag, 255);
            PrintPadded(384, 96, 32, 0xFF0080FFu, tag);
        }
        PrintPadded(1024, 528, 16, 0xFFFFFFFFu, kTexts[6]);
    }
    char groupSet[kTextBuffer];
    // Tests for 1 just as CreateScenarioTypeSelect does, so the label matches the set that was
    // built.
    std::snprintf(groupSet, sizeof groupSet, "R3 %s", groupSetFlag == 1 ? "VOSK" : "Grue3");
    PrintPadded(1024, 592, 16, 0xFFFFFFFFu, groupSet);
    PrintPadded(1024, 576, 16, 0xFFFFFFFFu, kTexts[7]);
    PrintPadded(1024, 544, 16, 0xFFFFFFFFu, kTexts[9]);
}

void CActionSelectorBase::CreateDrawNode() { new CDrawBase(this, nullptr, kPassMask, 1); }

CScenarioTypeSelect* CreateScenarioTypeSelect(int32_t groupSetFlag) {
    // Any flag other than 1 selects the second mask. The caller owns the new list; the selector
    // deletes it in its destructor or when R3 replaces it.
    const uint32_t groups = groupSetFlag == 1 ? 0x06800000u : 0xBE900000u;
    return new CScenarioTypeSelect(groups, CActionSelectorBase::kFilterMasks[g_SelectorMemory.filterIndex], 0);
}

int32_t ResolveScenarioItem(CActionSelectorBase* selector, int32_t group, int32_t entry) {
    // Done before the checks, so the reset happens even when the lookup then gives -1.
    if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) talk->ResetHudHide();
    if (selector == nullptr || selector->list == nullptr || g_pScenarioManager == nullptr) return -1;
    const char* groupName = selector->list->GetGroupName(uint32_t(group));
    const char* entryName = selector->list->GetListedName(uint32_t(group), uint32_t(entry));
    if (groupName == nullptr || entryName == nullptr) return -1;
    // The scenario is found by its group and entry names, not by the id that the list reports for
    // the row.
    return g_pScenarioManager->JumpToScenario(groupName, entryName);
}

// ChooseEntry calls this after IsItemSelectable, which reads the list's own id and so does not go
// through JumpToScenario.
int32_t CActionScenarioSelector::GetItemScenarioId(int32_t group, int32_t entry) {
    return ResolveScenarioItem(this, group, entry);
}

CScenarioTypeSelect* CActionScenarioSelector::CreateList(int32_t flag) { return CreateScenarioTypeSelect(flag); }
