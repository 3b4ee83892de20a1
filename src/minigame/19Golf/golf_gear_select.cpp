/*
 * Lets the player pick a club set and a ball, adds their modifiers to the protagonist's base
 * values, and shows the sums as grades and gauges. The constructor reads the inventory and starts
 * the layout; once that is built, Update steps the gauges, recomputes the values, refreshes the
 * layout and, after a short delay, takes mouse and then pad input. Input changes only the focused
 * row and the choices, so a new choice shows in the grades at the next Update. Closing plays the
 * end animations before the action is killed, and only confirming writes to the golf save block.
 */
#include "src/minigame/19Golf/golf_gear_select.h"

#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/item_inventory.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/minigame/19Golf/golf_screen_talk.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

const GolfGearStats kGolfProtagonistBase[4] = {{{3, 3, 3}}, {{3, 2, 2}}, {{4, 1, 2}}, {{2, 3, 2}}};
// Added to the base row together with the ball's row. Protagonist 0 with set 1 and ball 1 gets
// 3+1+1 = 5, 3-1-1 = 1 and 3+1+0 = 4.
const GolfGearStats kGolfClubSetMod[4] = {{{0, 0, 0}}, {{1, -1, 1}}, {{-1, 1, 1}}, {{2, 2, -2}}};
const GolfGearStats kGolfBallMod[2] = {{{0, 0, 0}}, {{1, -1, 0}}};

int32_t GolfStatToLevel(int32_t stat) {
    // Both limits are reached by the tables: protagonist 2 with set 1 and ball 1 has the sums 6,
    // -1 and 3, so -2 is raised to 0, 5 is lowered to 4, and the last gives 1.
    const int32_t level = 4 - stat;
    return level < 0 ? 0 : (level > 4 ? 4 : level);
}

float GolfGaugeTarget(int32_t level) {
    static constexpr float kTargets[5] = {100.0f, 80.0f, 60.0f, 40.0f, 20.0f};
    // A level outside the table gets the last target, 20.
    return kTargets[level >= 0 && level < 5 ? level : 4];
}

float GolfStepGauge(float value, float target) {
    constexpr float kStep = 3.0f, kDeadBand = 0.1f;
    // A step is taken only while the target is more than 3.1 away, so the gauge cannot pass it.
    // From 0 to 100 it climbs by 3 to 99 in 33 calls, and the 34th returns exactly 100.
    if (target - kStep - kDeadBand > value) return value + kStep;
    if (value > target + kStep + kDeadBand) return value - kStep;
    return target;
}

namespace {

constexpr uint32_t kGearCueCursor = 0x10001;
constexpr uint32_t kGearCueDecide = 0x10003;
constexpr uint32_t kGearCueCancel = 0x10000;
constexpr int32_t kGearCueChannel = 18;
constexpr int32_t kGearItemList = 3;
constexpr int32_t kGearDoublesFlag = 951;
constexpr int32_t kGearVersusFlag = 939;
constexpr uint16_t kGearPriority = 0xC000;
constexpr uint16_t kGearCopyPriority = 0xB000;
constexpr uint32_t kPadUp = 1u << 28, kPadDown = 1u << 29, kPadLeft = 1u << 30, kPadRight = 1u << 31;

// The object number takes the upper 16 bits and the node number the lower: GearNode(3, 40) is
// 0x00030028. A node above 0xFFFF would spill into the object number.
constexpr uint32_t GearNode(uint32_t object, uint32_t node) { return object << 16 | node; }

void GearCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kGearCueChannel); }

// Accepts a null object, so callers can pass GetObj results and copies untested. A negative next
// queues no following animation.
void GearAnim(CSEObj* o, int32_t anim, uint32_t options, int32_t next = -1) {
    if (o == nullptr) return;
    o->SetAnim(anim, options);
    if (next >= 0) o->SetNextAnim(next, 0);
}

// Places a play state at a node of another object as it was last evaluated.
void GearPlaceAt(CSEPlayState* target, CSEObj* from, uint32_t node) {
    if (target == nullptr || from == nullptr) return;
    float at[2] = {target->m_x, target->m_y};
    // The attached array is filled while the object is evaluated, so Evaluate has to run before
    // the position is read from it.
    from->AttachNodePosition(node, at, 1);
    from->Evaluate();
    target->SetPosition(at[0], at[1]);
}

// The colour and opacity a node of an object has now.
bool GearNodeColour(CSEObj* from, uint32_t node, CSENodeState* out) {
    // On false, out is left as it was; RefreshLayout then leaves the tints alone.
    if (from == nullptr || from->FindNode(node) == nullptr) return false;
    from->AttachNodeState(node, out, 1);
    from->Evaluate();
    return true;
}

void GearTint(CSEPlayState* o, const CSENodeState& c) {
    if (o == nullptr) return;
    // Red 255, green 128 and blue 0 pack to 0xFF8000; an alpha of 51 becomes an opacity of 0.2.
    o->SetTintRgb(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
    o->SetAlpha(float(c.alpha) / 255.0f);
}

// The caller owns the copy. It is made from the layout's slot, so it is requested only from
// SetupLayout, and the destructor deletes the copies before the layout.
CSEObj* GearCopy(CCSEObjAll* layout, int32_t object) {
    auto* o = new CSEObj(layout->GetSlot(), object, 1);
    o->m_priority = kGearCopyPriority;
    o->SetAnim(0, 0);
    return o;
}

const char* GearRentalName() { return GolfRentalText != nullptr ? GolfRentalText : ""; }

const char* GearItemName(uint16_t item) {
    // Item id 0 stands for the rental gear. Both paths replace a null text by an empty one, so
    // Draw can pass the result to a %s format.
    if (item == 0) return GearRentalName();
    const char* name = GetItemName(item);
    return name != nullptr ? name : "";
}

}  // namespace

CActionGolfGearSelect::CActionGolfGearSelect(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_protagonist = GetCurrentProtagonist();
    // Paired with the call in the destructor that passes 1.
    mng_golf::GolfScreenHoldTalk(0);
    COwnedSIXAXISListener::Attach(&m_listener, 0, mng_golf::kGolfScreenListenerRow);
    for (int32_t i = 0; i < 4; ++i) {
        m_base[i] = kGolfProtagonistBase[i];
        m_setMod[i] = kGolfClubSetMod[i];
    }
    m_ballMod[0] = kGolfBallMod[0];
    m_ballMod[1] = kGolfBallMod[1];
    // Entry 0, the rental gear, needs no inventory test and is already counted, as both counts
    // start at 1. Owning sets 1 and 3 gives m_setAvailable {1, 1, 0, 1} and m_setCount 3.
    m_setAvailable[0] = m_ballAvailable[0] = 1;
    for (int32_t n = 1; n < 4; ++n) {
        m_setAvailable[n] = HasInventoryItem(kGearItemList, kGolfClubSetItems[n]) != 0 ? 1 : 0;
        m_setCount += m_setAvailable[n];
    }
    m_ballAvailable[1] = HasInventoryItem(kGearItemList, kGolfBallItems[1]) != 0 ? 1 : 0;
    m_ballCount += m_ballAvailable[1];
    // Needs the protagonist and the copied tables, so it comes after them; from here on Level
    // gives valid results.
    ComputeStats();
    m_layout = new CCSEObjAll(kGolfGearSelectLayout, 0);
}

CActionGolfGearSelect::~CActionGolfGearSelect() {
    for (CSEObj** copies : {m_leftArrows, m_rightArrows})
        for (int32_t i = 0; i < 2; ++i) {
            delete copies[i];
            copies[i] = nullptr;
        }
    for (CSEObj** copies : {m_gradeIcons, m_gaugeBars})
        for (int32_t i = 0; i < 3; ++i) {
            delete copies[i];
            copies[i] = nullptr;
        }
    delete m_layout;
    m_layout = nullptr;
    COwnedSIXAXISListener::Release(&m_listener);
    mng_golf::GolfScreenHoldTalk(1);
    // The result slot is set to 1 unless the gear was chosen and neither of the other two flags is
    // on. As it sits in the destructor, this runs however the action ends. With no action manager
    // or no such action, nothing is written.
    if (CScenarioState::TestNamedFlag(kGolfGearChosenFlag, 1) == 0 || CScenarioState::TestNamedFlag(kGearDoublesFlag, 1) != 0 ||
        CScenarioState::TestNamedFlag(kGearVersusFlag, 1) != 0)
        if (CCCC* ccc = g_pActionManager != nullptr ? dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)) : nullptr)
            ccc->resultSlots[0] = 1;
}

void CActionGolfGearSelect::CreateDrawNode() { new CDrawBase(this, nullptr, mng_golf::kGolfScreenPassMask, 1); }

void CActionGolfGearSelect::ComputeStats() {
    // An unexpected protagonist number uses row 0. m_set and m_ball are used as they are, so the
    // input methods must keep them within their tables.
    const int32_t p = m_protagonist >= 0 && m_protagonist < 4 ? m_protagonist : 0;
    for (int32_t k = 0; k < 3; ++k)
        m_stat[k] = int8_t(m_base[p].stat[k] + m_setMod[m_set].stat[k] + m_ballMod[m_ball].stat[k]);
}

// Has to run once per layout: it overwrites the copy pointers without deleting earlier ones.
// Update calls it when Setup returns 1.
void CActionGolfGearSelect::SetupLayout() {
    for (int32_t i = 0; i < m_layout->GetObjCount(); ++i)
        if (CSEObj* o = m_layout->GetObj(i)) o->m_priority = kGearPriority;
    GearAnim(m_layout->GetObj(0), 0, 0);
    // Object 1 is the club row, which has the focus at the start; it goes on to animation 4, the
    // same one FocusRow queues for a newly focused row.
    GearAnim(m_layout->GetObj(1), 1, 0, 4);
    for (int32_t i : {2, 3, 6, 7, 8}) GearAnim(m_layout->GetObj(i), 0, 0);
    for (int32_t i : {4, 5, 9, 10})
        if (CSEObj* o = m_layout->GetObj(i)) {
            // These four objects serve as patterns for the copies below, so they are held and
            // hidden themselves.
            o->m_flags |= kCseHeld;
            o->SetHidden(1);
        }
    for (int32_t k = 0; k < 3; ++k) {
        m_gradeIcons[k] = GearCopy(m_layout, 4);
        m_gaugeBars[k] = GearCopy(m_layout, 5);
    }
    for (int32_t r = 0; r < 2; ++r) {
        m_leftArrows[r] = GearCopy(m_layout, 9);
        m_rightArrows[r] = GearCopy(m_layout, 10);
    }
}

// Runs each frame once the layout is built, during closing too, so that the separate copies keep
// following the panel and rows they belong to.
void CActionGolfGearSelect::RefreshLayout() {
    CSEObj* window = m_layout->GetObj(0);
    CSEObj* clubRow = m_layout->GetObj(1);
    CSEObj* ballRow = m_layout->GetObj(2);
    CSEObj* panel = m_layout->GetObj(3);
    if (window != nullptr) {
        // Exactly one of nodes 15 and 16 is visible, according to the focused row.
        window->SetNodeHidden(GearNode(0, 15), m_row == 0 ? 0 : 1);
        window->SetNodeHidden(GearNode(0, 16), m_row == 0 ? 1 : 0);
    }
    if (clubRow != nullptr) {
        clubRow->SetNodePattern(GearNode(1, 43), float(m_set));
        clubRow->SetNodeTime(GearNode(1, 44), 1.0f);
        // Nodes 45 to 47 stand for sets 1 to 3: time 1 when owned, 0 when not. Node 44 is the
        // rental set and always gets 1.
        for (int32_t n = 1; n < 4; ++n) clubRow->SetNodeTime(GearNode(1, uint32_t(44 + n)), m_setAvailable[n] != 0 ? 1.0f : 0.0f);
    }
    if (ballRow != nullptr) {
        ballRow->SetNodePattern(GearNode(2, 41), float(m_ball));
        ballRow->SetNodeTime(GearNode(2, 43), 1.0f);
        ballRow->SetNodeTime(GearNode(2, 44), m_ballAvailable[1] != 0 ? 1.0f : 0.0f);
    }
    // Set 2 gives node 51 of the club row, and ball 1 gives node 47 of the ball row.
    const uint32_t clubIcon = GearNode(1, uint32_t(49 + m_set));
    const uint32_t ballIcon = GearNode(2, uint32_t(46 + m_ball));
    // Object 7 goes to the chosen icon of the focused row and object 8 to that of the other row,
    // so they change places with the focus.
    GearPlaceAt(m_layout->GetObj(7), m_row == 0 ? clubRow : ballRow, m_row == 0 ? clubIcon : ballIcon);
    GearPlaceAt(m_layout->GetObj(8), m_row == 0 ? ballRow : clubRow, m_row == 0 ? ballIcon : clubIcon);
    CSENodeState colour{};
    // The copies are objects of their own and do not take the panel's colour by themselves;
    // passing it on each frame keeps them matched while the panel fades.
    if (GearNodeColour(panel, GearNode(3, 0), &colour))
        for (int32_t k = 0; k < 3; ++k) {
            GearTint(m_gradeIcons[k], colour);
            GearTint(m_gaugeBars[k], colour);
        }
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t level = Level(k);
        if (CSEObj* icon = m_gradeIcons[k]) {
            GearPlaceAt(icon, panel, GearNode(3, uint32_t(40 + k)));
            // All five grades are hidden before one is shown, or the previous grade would stay
            // visible. Level 0 shows node 1 and level 4 shows node 5.
            for (uint32_t n = 1; n <= 5; ++n) icon->SetNodeHidden(GearNode(4, n), 1);
            icon->SetNodeHidden(GearNode(4, uint32_t(1 + level)), 0);
        }
        // Update steps the gauges before this call, so a new target first moves them in the next
        // frame.
        m_gaugeTarget[k] = GolfGaugeTarget(level);
        if (CSEObj* bar = m_gaugeBars[k]) {
            GearPlaceAt(bar, panel, GearNode(3, uint32_t(43 + k)));
            // The gauge value serves directly as the bar's animation time, from 0 up to 100.
            bar->m_time = m_gauge[k];
        }
    }
    static constexpr uint32_t kArrowNodes[2][2] = {{54, 55}, {48, 49}};
    for (int32_t r = 0; r < 2; ++r) {
        CSEObj* row = r == 0 ? clubRow : ballRow;
        const uint32_t object = uint32_t(1 + r);
        // With nothing but the rental gear in a row there is nothing to switch to, so its arrows
        // are hidden.
        const bool hidden = (r == 0 ? m_setCount : m_ballCount) <= 1;
        CSENodeState c{};
        const bool coloured = GearNodeColour(row, GearNode(object, 0), &c);
        CSEObj* arrows[2] = {m_leftArrows[r], m_rightArrows[r]};
        for (int32_t side = 0; side < 2; ++side) {
            if (arrows[side] == nullptr) continue;
            GearPlaceAt(arrows[side], row, GearNode(object, kArrowNodes[r][side]));
            if (coloured) GearTint(arrows[side], c);
            arrows[side]->SetHidden(hidden ? 1 : 0);
        }
    }
}

// The rows are objects 1 and 2, so 1 + row is the focused one and 2 - row the other.
void CActionGolfGearSelect::FocusRow(int32_t row) {
    m_row = row;
    GearAnim(m_layout->GetObj(1 + row), 3, 0, 4);
    GearAnim(m_layout->GetObj(2 - row), 5, 0, 2);
}

void CActionGolfGearSelect::Close(bool confirmed) {
    GearCue(confirmed ? kGearCueDecide : kGearCueCancel);
    // From now on Update returns before the input methods, and kills the action when the window
    // object's animation has finished.
    m_closing = 1;
    if (confirmed) CScenarioState::SetNamedFlag(kGolfGearChosenFlag, 1);
    for (int32_t i : {0, 3, 6, 7, 8}) GearAnim(m_layout->GetObj(i), 2, kCseAnimStopAtEnd);
    GearAnim(m_layout->GetObj(1 + m_row), 7, kCseAnimStopAtEnd);
    GearAnim(m_layout->GetObj(2 - m_row), 2, kCseAnimStopAtEnd);
    // Cancelling ends here and leaves the saved levels and items untouched.
    if (!confirmed) return;
    mng_golf::GolfSaveBlock save = mng_golf::GetGolfSaveBlock();
    save.SetGearLevels(Level(0), Level(1), Level(2));
    save.SetGearItems(kGolfClubSetItems[m_set], kGolfBallItems[m_ball]);
}

void CActionGolfGearSelect::MoveChoice(int32_t direction, bool wrap) {
    int32_t* choice = RowChoice();
    const int32_t* available = RowAvailable();
    const int32_t entries = RowEntries();
    int32_t next = -1;
    // Walks away from the current entry until one is available, without returning to the start.
    // With only sets 0 and 3 owned, a press to the right at 0 tries 1 and 2 and lands on 3.
    for (int32_t step = 1; step < entries && next < 0; ++step) {
        const int32_t i = *choice + direction * step;
        if (!wrap && (i < 0 || i >= entries)) break;
        // Adding entries keeps the remainder from going negative: one step left from set 0 is (-1
        // + 4) % 4 = 3.
        const int32_t e = (i + entries) % entries;
        if (available[e] != 0) next = e;
    }
    if (!wrap && next < 0) return;  // held at the end: nothing happens
    CSEObj* arrow = direction > 0 ? m_rightArrows[m_row] : m_leftArrows[m_row];
    GearAnim(arrow, 3, 0, 1);
    if (RowCount() > 1) GearCue(kGearCueCursor);
    if (next >= 0) *choice = next;
}

void CActionGolfGearSelect::HandleMouse() {
    InputMouse* mouse = ActiveMouse();
    if (mouse == nullptr) return;
    int32_t row = m_row;
    // The hit test writes to a local copy; m_row changes through FocusRow, which also starts the
    // rows' animations.
    if (mouse->HitTestList(187, 100, 684, 165, 11, 2, &row)) {
        FocusRow(row);
        GearCue(kGearCueCursor);
    }
    if (mouse->m_buttons[0] == 0) return;
    static constexpr struct {
        int32_t left, top, cells;
    } kRows[2] = {{439, 265, 4}, {441, 446, 2}};
    for (int32_t r = 0; r < 2; ++r) {
        // Clicks go by the row under the pointer, whichever row has the focus.
        int32_t* choice = r == 0 ? &m_set : &m_ball;
        const int32_t* available = r == 0 ? m_setAvailable : m_ballAvailable;
        // One line of 58-pixel cells, one every 68 to the right.
        int32_t line = 0, cell = *choice;
        if (mouse->HitTestGrid(1, kRows[r].cells, 0, 0, kRows[r].top, kRows[r].left, 58, 58, 10, 0, &line, &cell, false, 0, 0, 0) &&
            cell >= 0 && cell < kRows[r].cells && available[cell] != 0) {
            *choice = cell;
            // The cell was checked for range and ownership first, because m_set and m_ball index
            // the tables without another check.
            GearCue(kGearCueCursor);
        }
    }
}

void CActionGolfGearSelect::HandlePad() {
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    if (pad == nullptr) return;
    const uint32_t pressed = pad->pressed;
    // One branch runs per frame, with movement ahead of confirm and cancel. Up and down both
    // switch to the other of the two rows.
    if ((pressed & (kPadUp | kPadDown)) != 0) {
        GearCue(kGearCueCursor);
        FocusRow(1 - m_row);
    } else if ((pressed & kPadRight) != 0) {
        MoveChoice(1, true);
    } else if (pad->GetRepeat(kPadRight, 30, 2) != 0) {
        MoveChoice(1, false);
    } else if ((pressed & kPadLeft) != 0) {
        MoveChoice(-1, true);
    } else if (pad->GetRepeat(kPadLeft, 30, 2) != 0) {
        MoveChoice(-1, false);
    } else if (PadTestButtons(pad, 1u << (uint32_t(ConfirmButtonIndex) & 31)) != 0) {
        Close(true);
    } else if (PadTestButtons(pad, 1u << (uint32_t(CancelButtonIndex) & 31)) != 0) {
        Close(false);
    }
}

void CActionGolfGearSelect::Update() {
    if (m_layout == nullptr) return;
    if (m_layout->Setup(1) == 1) SetupLayout();
    if (!m_layout->IsBuilt()) return;
    // Comes before the new targets are set, so the first built frame still steps toward the
    // initial 0.
    for (int32_t k = 0; k < 3; ++k) m_gauge[k] = GolfStepGauge(m_gauge[k], m_gaugeTarget[k]);
    ComputeStats();
    RefreshLayout();
    if (m_closing != 0) {
        CSEObj* window = m_layout->GetObj(0);
        // A layout without its window object closes at once instead of waiting for an animation.
        if (window == nullptr || window->IsFinished()) Kill();
        return;
    }
    // The first 20 frames after the layout is built take no input; the 21st is the first to reach
    // the handlers.
    if (m_inputDelay < kInputDelay) {
        ++m_inputDelay;
        return;
    }
    HandleMouse();
    HandlePad();
}

void CActionGolfGearSelect::Draw() {
    if (m_layout == nullptr || !m_layout->IsBuilt() || g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    const struct {
        int32_t object;
        uint32_t node;
        const char* text;
    } texts[] = {
        {1, 48, GearItemName(kGolfClubSetItems[m_set])},
        {2, 45, GearItemName(kGolfBallItems[m_ball])},
        {6, 2, "<Action:Button_Circle,UI>"},
        {6, 4, "<Action:Button_Cross,UI>"},
    };
    for (const auto& t : texts)
        if (CSEObj* o = m_layout->GetObj(t.object)) {
            // Sets the font up from the node before each text, so every text takes its own node's
            // settings.
            o->SetupFontFromNode(GearNode(uint32_t(t.object), t.node), 0);
            // The text is passed as an argument, not as the format, so a percent sign in an item
            // name is printed as it is.
            g_pFont->Printf("%s", t.text);
        }
}
