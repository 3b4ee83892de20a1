/*
 * Runs the cursors, decisions and save traffic of the dojo's planning windows: the weekly
 * schedule, its two nine-entry menus, the equipment picker and the totals panel. Update turns the
 * listener's state into an FtInput and hands it to Step, which moves a cursor, plays cues, raises
 * m_decided or m_cancelled and sends help text to the message window found through the parent main
 * action. The menus read the schedule as a sibling but do not write to it; a chosen entry enters
 * it through SetSlotMenu or SetSpecialMenu. Schedule edits stay in the window until the week is
 * started, while equipment changes reach the disciple's record at once.
 */
#include "src/colosseum/ft_dojo_screens.h"

#include <algorithm>

#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_message_window.h"
#include "src/colosseum/ikusei_tables.h"
#include "src/cse/layout.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "src/cse/cse_services.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/farm_save_block.h"

namespace {
// Direction bits, tested against both FtInput::pressed and FtInput::repeat. In the schedule and
// the menus a press wraps around the ends and a repeat stops there.
constexpr uint32_t kFdsRight = 0x80000000u;
constexpr uint32_t kFdsLeft = 0x40000000u;
constexpr int32_t kFdsStartButton = 5;
constexpr int32_t kFdsSpecialSlot = 4;
// The threshold is inclusive: a condition of exactly 20 counts as healthy in both Refusal methods.
constexpr int32_t kFdsHealthyCondition = 20;
constexpr int32_t kFdsFinalStage = 49;

// Yields null when the window is null, has no parent or hangs under another kind of action, so
// callers have to test the result.
const CActionFighterTrainingMain* FdsMain(const CActionBase* window) {
    return window != nullptr ? dynamic_cast<const CActionFighterTrainingMain*>(window->GetParent()) : nullptr;
}
// Without a main action the start counts as unscripted.
bool FdsScripted(const CActionBase* window) {
    const auto* main = FdsMain(window);
    return main != nullptr && main->m_scriptedStart != 0;
}
// The text is dropped silently when the main action or its message window does not exist.
void FdsMessage(const CActionBase* window, int32_t type, int32_t kind, int32_t row) {
    const auto* main = FdsMain(window);
    if (auto* message = main != nullptr ? main->Child<CActionFT_MessageWindow>(kFtMessageWindowActionId) : nullptr)
        message->SetMessage(type, kind, row);
}
int32_t FdsCondition() { return GetFarmSaveBlock().GetWord(farm_block::kCurrent, kFdCondition); }
constexpr uint32_t kFdsDown = 0x20000000u;
constexpr uint32_t kFdsUp = 0x10000000u;
constexpr int32_t kFdsLastEntry = 8;
}  // namespace

// The values 0-8, 10 and 11 pass unchanged; 9, 12 or -1 become 10, the empty code.
int32_t FtSanitizeSlot(int32_t value) {
    return (value >= 0 && value <= 8) || value == kFtSlotContinuation ? value : kFtSlotEmpty;
}
// Unlike a regular slot, the special slot cannot hold a continuation, so 11 also becomes empty
// here.
int32_t FtSanitizeSpecial(int32_t value) { return value >= 0 && value <= 8 ? value : kFtSlotEmpty; }

// --- the weekly schedule -------------------------------------------------------------------------------------

CActionFT_Schedule::CActionFT_Schedule(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CFtBackOutWindow(id, priority, heapCategory, parentId, 0x3C400000, 0x10000000) {
    LoadSchedule();
}

// Replaces the window's copy with the saved one, so edits that were not stored are lost.
void CActionFT_Schedule::LoadSchedule() {
    FarmSaveBlock block = GetFarmSaveBlock();
    for (int32_t i = 0; i < 4; ++i) m_slots[i] = FtSanitizeSlot(block.GetRegularSlot(i));
    // Restore the road-work pairing a damaged save may have broken: a continuation only follows road work and
    // road work never stands last.
    for (int32_t i = 0; i < 4; ++i) {
        // The pass runs upward, so slot i - 1 is already repaired when slot i looks back at it. A
        // saved 11, 4, 0, 4 becomes 10, 10, 0, 10: the first has nothing before it, the second has
        // no continuation and the last has no room for one. The tests on i come first and keep the
        // index inside the array.
        if (m_slots[i] == kFtSlotContinuation && (i == 0 || m_slots[i - 1] != kFtMenuRoadWork)) m_slots[i] = kFtSlotEmpty;
        if (m_slots[i] == kFtMenuRoadWork && (i == 3 || m_slots[i + 1] != kFtSlotContinuation)) m_slots[i] = kFtSlotEmpty;
    }
    m_special = FtSanitizeSpecial(block.GetSpecialScheduleKind());
    RebuildSlotIcons(-1);
}

// The setters change just the window's copy; Step calls this when the week is accepted on the
// start position.
void CActionFT_Schedule::StoreSchedule() const {
    FarmSaveBlock block = GetFarmSaveBlock();
    for (int32_t i = 0; i < 4; ++i) block.SetRegularSlot(i, m_slots[i]);
    block.SetSpecialScheduleKind(m_special);
}

// Puts a menu into the slot under the cursor while keeping road work a pair: code 4 followed by
// code 11 in the next slot. Whatever pair the new entry cuts into loses its other half too. A
// cursor outside 0-3, an invalid code or a bare continuation leaves the slots alone, though
// m_lastSlotMenu is still recorded.
void CActionFT_Schedule::SetSlotMenu(int32_t menu) {
    m_lastSlotMenu = menu;
    const int32_t c = m_choice;
    if (c < 0 || c > 3 || FtSanitizeSlot(menu) != menu || menu == kFtSlotContinuation) return;
    if (menu == kFtMenuRoadWork) {
        // Road work needs two slots, so choosing it on the last one moves the cursor and the pair
        // back to 2 and 3. If slot 2 was the tail of a pair starting at 1, that head is cleared:
        // 8, 4, 11, 0 becomes 8, 10, 4, 11.
        if (c == 3) {
            m_choice = 2;
            if (m_slots[2] == kFtSlotContinuation) {
                m_slots[1] = kFtSlotEmpty;
                RebuildSlotIcons(1);
            }
            m_slots[2] = kFtMenuRoadWork;
        } else {
            m_slots[c] = kFtMenuRoadWork;
            // The new continuation will overwrite the head of a pair starting in the next slot, so
            // that pair's tail is cleared first. With the cursor on 0, the slots 10, 4, 11, 8
            // become 4, 11, 10, 8.
            if (c + 2 <= 3 && m_slots[c + 1] == kFtMenuRoadWork) {
                m_slots[c + 2] = kFtSlotEmpty;
                RebuildSlotIcons(c + 2);
            }
        }
        // Uses m_choice rather than c, because the branch for the last slot may have moved the
        // cursor to 2.
        m_slots[m_choice + 1] = kFtSlotContinuation;
        RebuildSlotIcons(m_choice);
        RebuildSlotIcons(m_choice + 1);
        return;
    }
    // Another menu replacing road work frees the second slot as well; otherwise a continuation
    // would stand without its head.
    if (m_slots[c] == kFtMenuRoadWork && c < 3) {
        m_slots[c + 1] = kFtSlotEmpty;
        RebuildSlotIcons(c + 1);
    }
    m_slots[c] = menu;
    RebuildSlotIcons(c);
}

// Records the raw item, but keeps an out-of-range one as an empty special slot.
void CActionFT_Schedule::SetSpecialMenu(int32_t item) {
    m_lastSpecialMenu = item;
    m_special = FtSanitizeSpecial(item);
    RebuildSlotIcons(kFdsSpecialSlot);
}

// The tail of a pair is not a cursor position of its own, so a request for slot 3 lands on its
// road work in slot 2. Other values are clamped to 0-5.
void CActionFT_Schedule::SetCursor(int32_t cursor) {
    m_choice = cursor == 3 && m_slots[3] == kFtSlotContinuation ? 2 : std::clamp(cursor, 0, kFdsStartButton);
}

// A continuation counts as filled, so one road work satisfies two of the four slots.
bool CActionFT_Schedule::IsComplete() const {
    for (int32_t v : m_slots)
        if (v == kFtSlotEmpty) return false;
    return m_special != kFtSlotEmpty;
}

bool CActionFT_Schedule::CanStart() const {
    const int32_t turns = GetFarmSaveBlock().GetWord(farm_block::kCurrent, kFdTurnsUsed);
    return GetWeekStage(turns) != kFdsFinalStage || m_special == kFarmSpecialTournament;
}

bool CActionFT_Schedule::ScriptedStart() const { return FdsScripted(this); }

// Steps over a continuation: from road work in slot 1 the cursor goes to 3, and from road work in
// slot 2 to the special slot, 4. There is no upper bound here; Step calls it with the cursor below
// the start position.
void CActionFT_Schedule::MoveRight() {
    m_choice += 1;
    if (m_choice <= 3 && m_slots[m_choice] == kFtSlotContinuation) m_choice += 1;
}
// The mirror of MoveRight: from 4, with a continuation in slot 3, the cursor lands on 2. Step
// calls it with the cursor above 0, and a continuation is not kept in slot 0, so the result does
// not go negative.
void CActionFT_Schedule::MoveLeft() {
    m_choice -= 1;
    if (m_choice >= 0 && m_choice <= 3 && m_slots[m_choice] == kFtSlotContinuation) m_choice -= 1;
}

void CActionFT_Schedule::Update() { Step(ReadFtInput(m_listener)); }

void CActionFT_Schedule::Step(const FtInput& in) {
    if (m_inactive != 0) return;
    m_choice = std::clamp(m_choice, 0, kFdsStartButton);
    // Taken before StepMouse, so the comparison that plays the move cue covers a hover as well as
    // the pad.
    const int32_t before = m_choice;
    StepMouse();
    // A fresh press is tested before the repeat, so wrapping needs a new press and a held
    // direction stops at the end. Moving also releases a held refusal text.
    if ((in.pressed & kFdsRight) != 0) {
        if (m_choice == kFdsStartButton) m_choice = 0;
        else MoveRight();
        m_messageHeld = 0;
    } else if ((in.repeat & kFdsRight) != 0 && m_choice < kFdsStartButton) {
        MoveRight();
        m_messageHeld = 0;
    } else if ((in.pressed & kFdsLeft) != 0) {
        if (m_choice == 0) m_choice = kFdsStartButton;
        else MoveLeft();
        m_messageHeld = 0;
    } else if ((in.repeat & kFdsLeft) != 0 && m_choice > 0) {
        MoveLeft();
        m_messageHeld = 0;
    }
    if (m_choice != before) PlayCue(0x10001);
    if (in.decide) {
        if (m_choice == kFdsStartButton) {
            // The week starts only from a full schedule that passes CanStart. This is also the
            // point where the plan is written to the save block.
            if (IsComplete() && CanStart()) {
                m_decided = 1;
                PlayCue(0x10003);
                StoreSchedule();
            } else {
                PlayCue(0x10000);
            }
        } else if (m_choice == kFdsSpecialSlot) {
            // A scripted start does not let the special slot be opened. m_messageHeld keeps
            // refusal text 19 on display, since the help code below would otherwise replace it in
            // the same frame.
            if (ScriptedStart()) {
                PlayCue(0x10000);
                m_messageHeld = 1;
                m_helpType = 19;
                FdsMessage(this, 19, 0, 0);
            } else {
                m_decided = 1;
                PlayCue(0x10003);
            }
        } else {
            m_decided = 1;
            PlayCue(0x10003);
        }
    }
    if (in.cancel) {
        m_cancelled = 1;
        PlayCue(0x10000);
    }
    // The help text of the position under the cursor.
    if (m_choice <= 3) {
        const int32_t v = m_slots[m_choice];
        // Empty and continuation codes are no facility index, so they skip the level lookup and
        // send 9 as the menu argument.
        const bool menu = v >= 0 && v <= 8;
        m_helpType = 24;
        m_helpArgs[0] = menu ? GetFarmSaveBlock().GetFacilityLevel(v) : 0;
        m_helpArgs[1] = menu ? v : 9;
    } else if (m_choice == kFdsSpecialSlot) {
        if (m_messageHeld == 0) {
            m_helpType = 25;
            m_helpArgs[0] = m_special == kFtSlotEmpty ? 9 : m_special;
            m_helpArgs[1] = -1;
        }
    } else {
        // Type 10 stands for an incomplete plan, 17 for a full one that CanStart rejects and 9 for
        // one ready to run.
        m_helpType = !IsComplete() ? 10 : CanStart() ? 9 : 17;
        m_helpArgs[0] = m_helpArgs[1] = 0;
    }
    // The help text is sent again every active frame, except while the refusal on the special slot
    // is held.
    if (m_choice != kFdsSpecialSlot || m_messageHeld == 0) FdsMessage(this, m_helpType, m_helpArgs[0], m_helpArgs[1]);
    UpdatePictures();
}

// --- the two menu lists --------------------------------------------------------------------------------------

void CFtMenuList::ShowMessage(int32_t type, int32_t kind, int32_t row) {
    m_helpType = type;
    m_helpArgs[0] = kind;
    m_helpArgs[1] = row;
    FdsMessage(this, type, kind, row);
}

// Keeps seven rows in view, with m_end equal to m_top + 6. Entry 8 gives the window 2-8; entry 1
// with the window at 2-8 moves it to 1-7. An entry up to 6 cannot lie below the window, because
// m_end is at least 6, so just the upper edge needs a test. Anything outside 0-8 resets to entry 0
// and rows 0-6.
void CFtMenuList::OpenAt(int32_t e) {
    m_choice = e >= 0 && e <= kFdsLastEntry ? e : 0;
    if (m_choice > 6) {
        m_end = m_choice;
        m_top = m_choice - 6;
    } else if (m_choice < m_top) {
        m_top = m_choice;
        m_end = m_choice + 6;
    }
    if (e < 0 || e > kFdsLastEntry) {
        m_top = 0;
        m_end = 6;
    }
}

// Acts on showing only. OpenAt has to run before PlaceRows, which positions the cursor and rows
// for the window just chosen.
void CFtMenuList::OnVisibilityChanged(uint32_t /*mask*/, int32_t hidden) {
    if (hidden == 0) {
        m_refusalHeld = 0;
        for (CSEObj* obj : {m_frame, m_cursorObj})
            if (obj != nullptr) obj->Restart(0);
        for (CSEObj* row : m_rows)
            if (row != nullptr) row->Restart(0);
        RefreshIconLooks();
        OpenAt(OpeningEntry());
        PlaceRows();
    }
}

void CFtMenuList::Step(const FtInput& in) {
    if (m_inactive != 0) return;
    const int32_t before = m_choice;
    // A mouse move takes precedence: the pad's directions are ignored in that frame.
    if (StepMouse()) {
        // The wheel or the hover moved the cursor this frame.
    } else if ((in.pressed & kFdsDown) != 0) {
        // Wrapping sets the window directly, because the scroll code further down shifts it by
        // just one row per frame and could not follow a jump from 8 to 0.
        if (m_choice >= kFdsLastEntry) {
            m_choice = 0;
            m_top = 0;
            m_end = 6;
        } else {
            m_choice += 1;
        }
    } else if ((in.repeat & kFdsDown) != 0 && m_choice < kFdsLastEntry) {
        m_choice += 1;
    } else if ((in.pressed & kFdsUp) != 0) {
        if (m_choice <= 0) {
            m_choice = kFdsLastEntry;
            m_top = 2;
            m_end = kFdsLastEntry;
        } else {
            m_choice -= 1;
        }
    } else if ((in.repeat & kFdsUp) != 0 && m_choice > 0) {
        m_choice -= 1;
    }
    if (m_choice != before) {
        m_refusalHeld = 0;
        PlayCue(0x10001);
    }
    if (in.decide) {
        // A refused decide leaves m_decided alone and holds its message until the cursor moves or
        // the list is shown again; without the hold, ShowHelp would overwrite it at the end of
        // this Step.
        if (const int32_t refusal = Refusal()) {
            PlayCue(0x10000);
            ShowMessage(refusal, 0, 0);
            m_refusalHeld = 1;
        } else {
            m_decided = 1;
            PlayCue(0x10006);
        }
    }
    if (in.cancel) {
        m_cancelled = 1;
        PlayCue(0x10000);
    }
    // The window follows after the cursor has moved. A pad step is one entry, so one row is
    // enough: going from 6 to 7 turns rows 0-6 into 1-7.
    if (m_choice > m_end) {
        m_top += 1;
        m_end += 1;
    } else if (m_choice < m_top) {
        m_top -= 1;
        m_end -= 1;
    }
    if (m_refusalHeld == 0) ShowHelp();
    PlaceRows();
}

// Opens on the menu already in the schedule slot under the cursor, so that slot's choice is
// preselected.
int32_t CActionFT_RegularMenu::OpeningEntry() const {
    const auto* main = FdsMain(this);
    const auto* schedule = main != nullptr ? main->Child<CActionFT_Schedule>(300) : nullptr;
    if (schedule == nullptr || schedule->m_choice < 0 || schedule->m_choice > 3) return 0;
    const int32_t v = schedule->m_slots[schedule->m_choice];
    // An empty slot opens the list at its head.
    return v >= 0 && v <= kFdsLastEntry ? v : -1;
}
// A disciple below the healthy condition may only take a break.
int32_t CActionFT_RegularMenu::Refusal() const {
    // The result doubles as the message type: 15 for a refusal, 0 for acceptance.
    return FdsCondition() >= kFdsHealthyCondition || m_choice == kFtMenuBreak ? 0 : 15;
}
void CActionFT_RegularMenu::ShowHelp() {
    const int32_t menu = std::clamp(m_choice, 0, kFdsLastEntry);
    ShowMessage(24, GetFarmSaveBlock().GetFacilityLevel(menu), menu);
}

CActionFT_SpecialMenu::CActionFT_SpecialMenu(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CFtMenuList(id, priority, heapCategory, parentId, 0x4000000, 0x4000000) {
    const int32_t turns = GetFarmSaveBlock().GetWord(farm_block::kCurrent, kFdTurnsUsed);
    auto word = [](int32_t w) { return GetFarmSaveBlock().GetWord(farm_block::kCurrent, w); };
    // The three opponents are worked out once, from the current disciple's record at construction.
    // Later changes to the record do not alter them here.
    m_matchKinds[0] = GetMatchKindA(turns);
    m_matchKinds[1] = GetMatchKindB(turns, word(kFdLosses));
    m_matchKinds[2] = GetMatchKindC(turns, word(kFdStatA), word(kFdStatB), word(kFdStatC));
}
int32_t CActionFT_SpecialMenu::OpeningEntry() const {
    const auto* main = FdsMain(this);
    const auto* schedule = main != nullptr ? main->Child<CActionFT_Schedule>(300) : nullptr;
    return schedule != nullptr ? FtSanitizeSpecial(schedule->m_special) : kFtSlotEmpty;
}
int32_t CActionFT_SpecialMenu::Refusal() const {
    // The order sets the priority: poor condition leaves just the rest entry, whatever the week. A
    // healthy disciple at stage 49 may take only the tournament, and teaching is checked last,
    // needing the main action's unlock flag. The values 15, 16 and 20 are the message types shown.
    if (FdsCondition() < kFdsHealthyCondition) return m_choice == kFarmSpecialRest ? 0 : 15;
    const int32_t turns = GetFarmSaveBlock().GetWord(farm_block::kCurrent, kFdTurnsUsed);
    if (GetWeekStage(turns) == kFdsFinalStage) return m_choice == kFarmSpecialTournament ? 0 : 16;
    if (m_choice == kFarmSpecialTeaching) {
        const auto* main = FdsMain(this);
        return main != nullptr && main->m_specialUnlock != 0 ? 0 : 20;
    }
    return 0;
}
void CActionFT_SpecialMenu::ShowHelp() {
    const int32_t e = std::clamp(m_choice, 0, kFdsLastEntry);
    // Match entries pass their opponent kind counted from 13, so kind 18 is sent as 5. The other
    // entries send -1.
    ShowMessage(25, e, e >= kFarmSpecialMatchA && e <= kFarmSpecialMatchC ? m_matchKinds[e - kFarmSpecialMatchA] - 13 : -1);
}

// --- the skill and special-move equipment --------------------------------------------------------------------

namespace {
constexpr int32_t kFdsSwitchFrames = 4;
constexpr int32_t kFdsEntryFrames = 6;
constexpr uint32_t kFdsRemoveButton = 8;
}  // namespace

CActionFT_SkillWindow::CActionFT_SkillWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CFtBackOutWindow(id, priority, heapCategory, parentId, 0x2000000, 0x2000000) {
    LoadSlots();
}

// Follows the disciple the main action started with, falling back to the current one without a
// main action. The result can be negative, and callers then neither read nor write a record.
int32_t CActionFT_SkillWindow::Disciple() const {
    const auto* main = FdsMain(this);
    return GetFarmSaveBlock().ResolveDisciple(main != nullptr ? main->m_startDisciple : farm_block::kCurrent);
}

// With no valid disciple the slots are empty and both masks are zero, so nothing counts as
// learned.
void CActionFT_SkillWindow::LoadSlots() {
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t d = Disciple();
    for (int32_t i = 0; i < 3; ++i) m_skills[i] = d < 0 ? kFarmEmptySlot : block.GetEquippedSkill(d, i);
    m_move = d < 0 ? kFarmEmptySlot : block.GetEquippedSpecialMove(d);
    m_skillMask = d < 0 ? 0 : uint32_t(block.GetWord(d, kFdSkillMask));
    m_moveMask = d < 0 ? 0 : uint32_t(block.GetWord(d, kFdSpecialMoveMask));
}

void CActionFT_SkillWindow::OnVisibilityChanged(uint32_t /*mask*/, int32_t hidden) {
    // The record may have changed since the window was made (a lesson, a new disciple): show what it holds.
    if (hidden == 0) {
        LoadSlots();
        for (CSEObj* obj : {m_skillPanel, m_movePanel, m_listPanel, m_skillHighlight, m_moveHighlight})
            if (obj != nullptr) obj->Restart(0);
        // Restart has just set the move highlight going, so it is hidden afterwards. The list
        // cursor waits until a list is opened.
        for (CSEObj* obj : {m_moveHighlight, m_listCursor})
            if (obj != nullptr) obj->SetHidden(1);
        return;
    }
    for (CSEObj* obj : {m_skillPanel, m_movePanel, m_listPanel})
        if (obj != nullptr) obj->SetAnim(2, 0);
    for (CSEObj* obj : {m_skillHighlight, m_moveHighlight})
        if (obj != nullptr) obj->SetAnim(5, 0);
    if (m_listCursor != nullptr) m_listCursor->SetAnim(3, 0);
}

// The masks count from the top bit: entry 0 is bit 31 and entry 9 is bit 22. A mask of 0xA0000000
// therefore means entries 0 and 2 are learned. The range test also keeps the shift amount valid.
bool CActionFT_SkillWindow::IsLearned(int32_t mode, int32_t entry) const {
    if (entry < 0 || entry > 9) return false;
    return (((mode == 2 ? m_moveMask : m_skillMask) >> (31 - entry)) & 1u) != 0;
}

void CActionFT_SkillWindow::Update() {
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    Step(ReadFtInput(m_listener), pad != nullptr && PadTestButtons(pad, kFdsRemoveButton) != 0);
}

// Opens on the equipped entry within a window of eight rows, so m_listEnd is m_listTop + 7. Entry
// 9 gives rows 2-9; an empty slot opens at the head with rows 0-7.
void CActionFT_SkillWindow::OpenList(int32_t equipped) {
    m_list = equipped >= 0 && equipped <= 9 ? equipped : 0;
    if (equipped < 0 || equipped > 9) {
        m_listTop = 0;
        m_listEnd = 7;
    } else if (m_list > 7) {
        m_listEnd = m_list;
        m_listTop = m_list - 7;
    } else if (m_list < m_listTop) {
        m_listTop = m_list;
        m_listEnd = m_list + 7;
    }
    m_entryDelay = kFdsEntryFrames;
}

// Mode 0 handles the four slots and returns early; modes 1 and 2 handle the list. The frame that
// opens a list still finishes as a slot frame, so list input begins with the next one.
void CActionFT_SkillWindow::Step(const FtInput& in, bool remove) {
    m_refused = 0;
    if (m_inactive != 0) return;
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t d = Disciple();
    if (m_mode == 0) {
        const int32_t before = m_slot;
        StepMouse();
        if ((in.pressed & kFdsDown) != 0) m_slot = m_slot >= 3 ? 0 : m_slot + 1;
        else if ((in.repeat & kFdsDown) != 0 && m_slot < 3) m_slot += 1;
        else if ((in.pressed & kFdsUp) != 0) m_slot = m_slot <= 0 ? 3 : m_slot - 1;
        else if ((in.repeat & kFdsUp) != 0 && m_slot > 0) m_slot -= 1;
        if (m_slot != before) PlayCue(0x10001);
        // Slots 2 and 3 draw on different lists, so the list panel plays out and restarts when the
        // delay ends. Decide is ignored in the crossing frame and while the delay runs. The count
        // drops in the same frame it is set, so the panel restarts three frames after the
        // crossing.
        if ((before == 2 && m_slot == 3) || (before == 3 && m_slot == 2)) {
            m_switchDelay = kFdsSwitchFrames;
            if (m_listPanel != nullptr) m_listPanel->SetAnim(2, 0);
        } else if (in.decide && m_switchDelay == 0) {
            m_mode = m_slot == 3 ? 2 : 1;
            OpenList(m_slot == 3 ? m_move : m_skills[m_slot]);
            if (CSEObj* highlight = m_slot == 3 ? m_moveHighlight : m_skillHighlight) highlight->SetAnim(2, 0);
            if (m_slot == 3 && m_skillHighlight != nullptr) m_skillHighlight->SetHidden(1);
            if (m_listCursor != nullptr) m_listCursor->Restart(0);
            PlayCue(0x10003);
            ShowListPrompt(true);
        }
        const int32_t held = m_slot == 3 ? m_move : m_skills[m_slot];
        // Types 11 and 12 describe an empty skill or move slot, 26 and 27 a filled one.
        m_helpType = m_slot == 3 ? (held == kFarmEmptySlot ? 12 : 27) : (held == kFarmEmptySlot ? 11 : 26);
        FdsMessage(this, m_helpType, held == kFarmEmptySlot ? 0 : held, 0);
        if (in.cancel) {
            m_cancelled = 1;
            PlayCue(0x10000);
        }
        if (m_switchDelay > 0) {
            m_switchDelay -= 1;
            if (m_switchDelay == 0 && m_listPanel != nullptr) m_listPanel->Restart(0);
        }
        PlaceHighlights();
        return;
    }
    const int32_t listBefore = m_list;
    StepMouse();
    if ((in.repeat & kFdsDown) != 0 && m_list < 9) m_list += 1;
    else if ((in.repeat & kFdsUp) != 0 && m_list > 0) m_list -= 1;
    if (m_list != listBefore) PlayCue(0x10001);
    if (m_list > m_listEnd) {
        m_listTop += 1;
        m_listEnd += 1;
    } else if (m_list < m_listTop) {
        m_listTop -= 1;
        m_listEnd -= 1;
    }
    const bool learned = IsLearned(m_mode, m_list);
    m_helpType = m_mode == 1 ? (learned ? 26 : 13) : (learned ? 27 : 14);
    FdsMessage(this, m_helpType, m_list, 0);
    // Cancel outranks decide, and decide outranks remove, when several arrive in one frame.
    if (in.cancel) {
        m_mode = 0;
        if (m_listCursor != nullptr) m_listCursor->SetAnim(3, 0);
        PlayCue(0x10000);
        ShowListPrompt(false);
    } else if (in.decide) {
        bool accepted = false;
        // A skill may occupy one slot at a time, so an entry found in any of the three, including
        // the slot being edited, is refused. So is an entry that is not learned.
        if (m_mode == 1 && learned && m_skills[0] != m_list && m_skills[1] != m_list && m_skills[2] != m_list) {
            m_skills[m_slot] = m_list;
            // The three skill words lie next to each other in the record, so the slot number is
            // the offset. Without a valid disciple just the window's copy changes.
            if (d >= 0) block.SetWord(d, kFdEquippedSkill0 + m_slot, m_list);
            accepted = true;
        } else if (m_mode == 2 && learned && m_move != m_list) {
            m_move = m_list;
            if (d >= 0) block.SetWord(d, kFdEquippedSpecialMove, m_list);
            accepted = true;
        }
        if (accepted) {
            m_mode = 0;
            if (m_listCursor != nullptr) m_listCursor->SetAnim(2, 0);
            PlayCue(0x10006);
            ShowListPrompt(false);
        } else {
            m_refused = 1;
            PlayCue(0x10000);
        }
    } else if (remove) {
        // Binds to the slot being edited, so the assignment below empties the member itself,
        // whichever entry the list cursor is on. An empty slot, or an unlearned entry under that
        // cursor, refuses the removal.
        int32_t& held = m_mode == 2 ? m_move : m_skills[std::clamp(m_slot, 0, 2)];
        if (held != kFarmEmptySlot && learned) {
            held = kFarmEmptySlot;
            if (d >= 0) block.SetWord(d, m_mode == 2 ? kFdEquippedSpecialMove : kFdEquippedSkill0 + m_slot, kFarmEmptySlot);
            m_mode = 0;
            ShowListPrompt(false);
        } else {
            m_refused = 1;
        }
        PlayCue(0x10000);
    }
    // Moves the slot highlight on from its opening animation after six list frames. Closing the
    // list sooner stops the count, and the next OpenList sets it to six again.
    if (m_entryDelay > 0) {
        m_entryDelay -= 1;
        if (m_entryDelay == 0)
            if (CSEObj* highlight = m_slot == 3 ? m_moveHighlight : m_skillHighlight) highlight->SetAnim(3, 0);
    }
    PlaceHighlights();
}

// --- the dojo's standing -------------------------------------------------------------------------------------

CActionFT_FarmStateWindow::CActionFT_FarmStateWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionFT_WindowBase(id, priority, heapCategory, parentId) {
    m_visibleMask = 0x200000;  // state 10
    ComputeTotals();
}

// Clears the sums first, so it can be called again without doubling them.
void CActionFT_FarmStateWindow::ComputeTotals() {
    FarmSaveBlock block = GetFarmSaveBlock();
    uint32_t beaten = 0;
    m_totalPrize = m_totalWins = m_totalLosses = m_totalTurns = 0;
    for (int32_t d = 0; d < farm_block::kDisciples; ++d) {
        m_totalPrize += uint32_t(block.GetWord(d, kFdPrizeMoney));
        m_totalWins += uint32_t(block.GetWord(d, kFdWins));
        m_totalLosses += uint32_t(block.GetWord(d, kFdLosses));
        m_totalTurns += uint32_t(block.GetWord(d, kFdTurnsUsed));
        for (int32_t j = 0; j < 15; ++j)
            if (block.GetWord(d, kFdOpponentWins0 + j) != 0) beaten |= 1u << j;
    }
    // The bits are merged over the disciples, so a kind beaten by several counts once: wins over
    // kinds 0 and 3 by one disciple and over 3 by another give binary 1001, hence 2.
    m_conquered = uint32_t(__builtin_popcount(beaten));
    m_trained = 0;
    // Five consecutive scenario flags each add one, which gives m_trained its range of 0-5.
    for (int32_t flag = 1149; flag <= 1153; ++flag)
        if (CScenarioState::TestNamedFlag(flag, 1) != 0) m_trained += 1;
}
