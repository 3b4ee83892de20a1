/*
 * Drives the bowling HUD by playing, placing and hiding the objects of one layout project. Create
 * starts the load, Setup is called until it settles, and TakeObjects then fills the object table
 * and makes the copies; until then object lookups give null and the operations on them do nothing.
 * The score sheet is first turned into plain cells, then its texts are printed at panel nodes and
 * its marks are shown with copies from a fixed pool. Visibility rests on two pieces of state, the
 * hidden state and the mark flag, and the helpers below differ in which of them they change.
 */
#include "src/minigame/07Bowling/bowling_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/cse/csb_format.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/07Bowling/bowling_score.h"
#include "src/string_tbl/text_tables.h"

namespace mng_bowling {

namespace {

constexpr int32_t kAnimIn = 0;
constexpr int32_t kAnimOut = 2;
constexpr int32_t kAnimReveal = 6;
constexpr uint32_t kScreenMark = kCseHeld;  // "marked": held out of sight while hidden
constexpr float kScreenTextPriority = 45056.0f;
// Copies that are not in use wait at this x and y until they are placed at a node.
constexpr float kParked = -1000.0f;
constexpr int32_t kSheetTemplate = 12;
constexpr int32_t kItemTemplate = 21;
constexpr int32_t kHighlightTemplate = 22;
constexpr int32_t kMarkTemplate = 23;
constexpr int32_t kToggleObjects[] = {38, 24, 25, 26, 37, 31, 10, 9};
// The animations during which an object counts as playing (2 only until its last frame).
constexpr int32_t kPlayingAnims[] = {0, 1, 3, 4, 7, 8, 9, 10, 11, 15, 14};

std::string SheetNumber(int32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    return text;
}

bool TwoPlayerPanel(int32_t panel) { return panel == 2 || panel == 6 || panel == 7 || panel == 8; }

// A text of the string table, or the screen's own wording while the table has none.
const char* TableText(const char* table, const char* fallback) {
    return BoundOrBuiltIn(table, fallback);
}

// A missing object or record gives 0, so IsPlaying takes an out animation at time 0 as finished.
float AnimEnd(const CSEObj* o) {
    return o != nullptr && o->m_record != nullptr ? float(o->m_record->GetAnimEnd(o->m_animIndex)) : 0.0f;
}

bool IsMarked(const CSEObj* o) { return (o->m_flags & kScreenMark) != 0; }

// Sets both the mark and the hidden state, which is the pair PlayOn looks for when it brings an
// object back. An unmarked object hidden by SetHidden alone stays hidden through PlayOn. The
// object must not be null, here and in IsMarked and Reveal.
void MarkHidden(CSEObj* o) {
    o->m_flags |= kScreenMark;
    o->SetHidden(1);
}

void Reveal(CSEObj* o) {
    o->m_flags &= ~kScreenMark;
    o->SetHidden(0);
}

// Plays an animation from frame 0; an object kept out of sight by its mark comes back with it.
void PlayOn(CSEObj* o, int32_t a) {
    if (o == nullptr) return;
    if (IsMarked(o) && o->IsHidden()) Reveal(o);
    o->SetAnim(a, 0);
}

// Plays an animation unless the object is in it already (for the calls made every frame).
void KeepPlaying(CSEObj* o, int32_t a) {
    if (o != nullptr && o->m_animId != a) PlayOn(o, a);
}

// The screen position of a node of an object; false when the object or node is missing.
bool NodePosition(CSEObj* o, uint32_t node, float* xy) {
    if (o == nullptr || o->FindNode(node) == nullptr) return false;
    o->AttachNodePosition(node, xy, 1);
    o->Evaluate();
    return true;
}

void PlaceAtNode(CSEObj* target, CSEObj* anchor, uint32_t node) {
    float at[2] = {0.0f, 0.0f};
    if (target != nullptr && NodePosition(anchor, node, at)) target->SetPosition(at[0], at[1]);
}

// Every text of the screen: the object's text node places and colours the shared font.
void PrintAt(CSEObj* o, uint32_t node, const char* text) {
    if (o == nullptr || g_pFont == nullptr || text == nullptr) return;
    o->SetupFontFromNode(node, 0);
    // Set after the node setup, so this priority is the one in force when the text is printed.
    g_pFont->m_z = kScreenTextPriority;
    // The text goes through "%s" so that a percent sign in a name or caption is not read as a
    // format.
    g_pFont->Printf("%s", text);
}

// Each digit node uses its animation time as the digit to show. Two digits are kept: 7 gives 0 and
// 7, 123 gives 2 and 3, and a negative value gives 0 and 0.
void ShowDigits(CSEObj* o, uint32_t tensNode, uint32_t unitsNode, int32_t value) {
    if (o == nullptr) return;
    const int32_t v = std::max(0, value);
    o->SetNodeTime(tensNode, float((v / 10) % 10));
    o->SetNodeTime(unitsNode, float(v % 10));
}

// Bit j drives node firstNode + j: a set bit selects frame 0, a clear bit frame 1. A mask of 1023
// puts all ten nodes at frame 0.
void ShowPins(CSEObj* o, uint32_t firstNode, uint32_t mask) {
    if (o == nullptr) return;
    for (uint32_t j = 0; j < 10; ++j) o->SetNodeTime(firstNode + j, (mask & (1u << j)) != 0 ? 0.0f : 1.0f);
}

CSEObj* CopyOf(const CCSEObjAll* layout, int32_t object) { return new CSEObj(layout->GetSlot(), object, 0); }

}  // namespace

// Panels 4, 5 and 3 share their kinds with 7, 8 and 6, the panels that BuildScoreSheet fills with
// two rows. Kind 2 is the one that lists the game from its first frame.
int32_t ScoreSheetKind(int32_t panel) {
    switch (panel) {
        case 4:
        case 7:
            return 0;
        case 5:
        case 8:
            return 1;
        case 3:
        case 6:
            return 2;
        default:
            return 3;
    }
}

uint32_t ScoreSheetNode(int32_t /*kind*/, int32_t player, int32_t cell) {
    return CseNodeId(0, uint32_t(player + 1), uint32_t(cell));
}

// Builds data and draws nothing, so the layout of the sheet can be worked out without any object
// loaded. ShowScoreSheet walks the returned cells in order.
std::vector<ScoreSheetCell> BuildScoreSheet(const CBowlingScore& score, int32_t panel) {
    std::vector<ScoreSheetCell> cells;
    // Clamped because the score object stores the frame unchecked.
    const int32_t f = std::clamp(score.GetCurrentFrame(), 0, kScoreFrames - 1);
    // Outside kind 2 a window of three frames ends at the current one: f = 5 shows frames 3, 4 and
    // 5, while f = 1 shows 0 and 1.
    const int32_t first = ScoreSheetKind(panel) == 2 ? 0 : std::max(0, f - 2);
    const int32_t players = TwoPlayerPanel(panel) ? 2 : 1;
    for (int32_t p = 0; p < players; ++p) {
        for (int32_t j = first; j <= f; ++j) {
            const CFrameState* frame = score.GetFrame(p, j);
            if (frame == nullptr) continue;
            const int32_t base = 3 * (j - first);
            int32_t previous = kScoreNotThrown;
            for (int32_t k = 0; k < 3; ++k) {
                const int32_t code = frame->code[k];
                // The first empty throw ends the frame, so its later throws are not looked at.
                if (code == kScoreNotThrown) break;
                ScoreSheetCell c;
                c.player = p;
                c.frame = j;
                c.cell = base + 1 + k;
                if (code == 0) {
                    // A miss reads "G" (gutter) on a fresh rack, "-" after pins have fallen.
                    c.text = k == 0 || previous == kScoreSpare || previous == kScoreStrike ? "G" : "-";
                } else if (code == kScoreSpare) {
                    c.mark = 1;
                } else if (code == kScoreStrike) {
                    c.mark = 0;
                } else {
                    c.text = SheetNumber(code);
                    // A split takes two cells at the same place: the pin count as text, then the
                    // mark over it. Only the first ball can leave a split here, so k must be 0.
                    if (k == 0 && CBowlingScore::IsSplit(*frame)) {
                        cells.push_back(c);
                        c.text.clear();
                        c.mark = 2;
                    }
                }
                cells.push_back(c);
                previous = code;
            }
            const int32_t total = score.GetFrameTotal(p, j);
            if (total != kScoreNotThrown) {
                ScoreSheetCell c;
                c.player = p;
                c.frame = j;
                // Ball cells are base + 1 to base + 3, so the total of the current frame moves one
                // further and leaves room for a third ball. With f = 9 on a kind 2 panel, base is
                // 27, the balls use 28 to 30 and the total 31. An earlier frame has its total at
                // base + 3.
                c.cell = base + 3 + (j == f ? 1 : 0);
                c.text = SheetNumber(total);
                cells.push_back(c);
            }
        }
    }
    return cells;
}

// ---- creation and teardown

int32_t CBowlingScreen::Create() {
    // Makes a second Create start from an empty screen instead of leaking the earlier layout and
    // copies.
    Destroy();
    layout = new CCSEObjAll(kBowlingLayout, 0);
    ranking.Create();
    return 1;
}

int32_t CBowlingScreen::Setup() {
    // Tried before the early return below, because the ranking board may settle later than the
    // layout. Setup can therefore return 1 while IsLoaded is still false, and it has to be called
    // until IsLoaded holds.
    if (rankingReady == 0 && (ranking.Bind() || ranking.HasFailed())) rankingReady = 1;
    if (loaded != 0) return 1;
    if (layout == nullptr) return 0;
    if (layout->Setup(0) == 1) {
        loaded = 1;
        TakeObjects();
        return 1;
    }
    if (!layout->HasFailed()) return 0;
    // Counting a failed read as loaded ends the wait; the object table stays null, which the
    // operations accept.
    loaded = 1;
    failed = 1;
    vqd::debug_print("bowling: the layout \"%s\" could not be read; the game runs without its screen\n",
                     kBowlingLayout);
    return 1;
}

bool CBowlingScreen::IsLoaded() const { return loaded != 0 && rankingReady != 0; }

void CBowlingScreen::TakeObjects() {
    for (int32_t i = 0; i < layout->GetObjCount() && i < kObjects; ++i) {
        CSEObj* o = layout->GetObj(i);
        objects[i] = o;
        if (o == nullptr) continue;
        // Every object waits at the end of its "out" animation.
        o->SetAnim(kAnimOut, 0);
        // With the time at its end, IsPlaying reports false for a waiting object although its
        // animation is the out one.
        o->m_time = AnimEnd(o);
        o->SetHidden(0);
        o->Stop();
        o->m_flags &= ~kCseRunPaused;
    }
    // Has to follow the loop above, which unhides each object. The templates are there to be
    // copied and are kept out of sight themselves.
    for (int32_t t : {kSheetTemplate, kItemTemplate, kMarkTemplate, kHighlightTemplate})
        if (CSEObj* o = GetObject(t)) MarkHidden(o);
    // Copies are made only when the layout has the template; otherwise the pool entries stay null
    // and their users skip them.
    if (GetObject(kSheetTemplate) != nullptr)
        for (CSEObj*& c : sheetCells) {
            c = CopyOf(layout, kSheetTemplate);
            c->SetPosition(kParked, kParked);
        }
    // Parks a copy at rest, marked and hidden, so the next PlayOn or Reveal brings it into sight.
    const auto parkedCopy = [this](int32_t t) {
        CSEObj* c = CopyOf(layout, t);
        c->SetAnim(kAnimOut, 0);
        c->Stop();
        c->SetPosition(kParked, kParked);
        MarkHidden(c);
        return c;
    };
    for (int32_t i = 0; i < kSelectorSize; ++i) {
        if (GetObject(kItemTemplate) != nullptr) {
            CSEObj* c = CopyOf(layout, kItemTemplate);
            c->SetAnim(kAnimOut, 0);
            c->Stop();
            // Unlike the marks and highlights, the items start revealed; ShowFrameSelector hides
            // those outside its window.
            Reveal(c);
            selectorItems[i] = c;
        }
        if (GetObject(kMarkTemplate) != nullptr) selectorMarks[i] = parkedCopy(kMarkTemplate);
        if (GetObject(kHighlightTemplate) != nullptr) selectorHighlights[i] = parkedCopy(kHighlightTemplate);
    }
    toggleList.clear();
    for (int32_t n : kToggleObjects)
        if (CSEObj* o = GetObject(n)) toggleList.push_back(o);
}

void CBowlingScreen::Destroy() {
    // The copies are owned here and are deleted before the layout whose slot they were built from.
    for (CSEObj** group : {selectorItems, selectorMarks, selectorHighlights})
        for (int32_t i = 0; i < kSelectorSize; ++i) {
            delete group[i];
            group[i] = nullptr;
        }
    for (CSEObj*& c : sheetCells) {
        delete c;
        c = nullptr;
    }
    ranking.Release();
    delete layout;
    layout = nullptr;
    // The layout's own objects are not deleted one by one; these pointers, like those in
    // toggleList, are merely dropped.
    for (CSEObj*& o : objects) o = nullptr;
    toggleList.clear();
    loaded = failed = rankingReady = 0;
    currentPanel = subPanel = kNone;
    spinIconAngle = 0;
    sheetCellsUsed = 0;
}

// ---- queries

bool CBowlingScreen::IsPlaying(int32_t n) const {
    const CSEObj* o = GetObject(n);
    if (o == nullptr) return false;
    if (std::find(std::begin(kPlayingAnims), std::end(kPlayingAnims), o->m_animId) != std::end(kPlayingAnims))
        return true;
    // The out animation counts as playing up to its last frame, so callers can wait for it to
    // finish.
    return o->m_animId == kAnimOut && o->m_time < AnimEnd(o);
}

// Only an object put out of sight by a mark (held and hidden) counts as gone; one merely hidden still
// answers by its animation.
bool CBowlingScreen::IsShowing(int32_t n) const {
    const CSEObj* o = GetObject(n);
    if (o == nullptr) return false;
    if (IsMarked(o) && o->IsHidden()) return false;
    return IsPlaying(n);
}

bool CBowlingScreen::IsInAnimation(int32_t n, int32_t a) const {
    const CSEObj* o = GetObject(n);
    if (o == nullptr) return false;
    // An object with no record or no animation matches -1 alone, so a caller can ask for "no
    // animation" by that number.
    return o->m_record == nullptr || o->m_animId < 0 ? a == -1 : o->m_animId == a;
}

bool CBowlingScreen::CheckAnimation(int32_t n, int32_t which) const {
    const CSEObj* o = GetObject(n);
    if (o == nullptr) return false;
    if (which == 0) return o->m_animId == kAnimOut || o->m_animId == 5 || o->m_animId == 12;
    if (which == 1) return o->m_time <= AnimEnd(o) - 1.0f;
    return false;
}

bool CBowlingScreen::TestFlag4(int32_t n) const {
    const CSEObj* o = GetObject(n);
    return o != nullptr && (o->m_flags & kCseAtEnd) != 0;
}

// ---- display operations

void CBowlingScreen::Show(int32_t n, int32_t mode) {
    CSEObj* o = GetObject(n);
    if (o == nullptr) return;
    if (mode == 0) {
        // Brings back an object hidden together with its mark, but not one put away by Hide. Mode
        // 1 reveals in either case.
        PlayOn(o, kAnimIn);
    } else if (mode == 1) {
        Reveal(o);
        o->SetAnim(kAnimReveal, 0);
    }
}

void CBowlingScreen::Hide(int32_t n) {
    // Leaves the mark alone, so an unmarked object needs Unhide or Show mode 1 to be seen again.
    if (CSEObj* o = GetObject(n)) o->SetHidden(1);
}

void CBowlingScreen::Unhide(int32_t n) {
    if (CSEObj* o = GetObject(n)) Reveal(o);
}

void CBowlingScreen::Play(int32_t n, int32_t a) { PlayOn(GetObject(n), a); }

void CBowlingScreen::Stop(int32_t n, int32_t mode) {
    CSEObj* o = GetObject(n);
    if (o == nullptr) return;
    if (mode == 0) {
        // An object already resting at the end of its out animation is left as it is, so it does
        // not play its exit again.
        if (IsPlaying(n)) PlayOn(o, kAnimOut);
    } else if (mode == 1) {
        o->Stop();
        o->SetHidden(1);
    }
}

void CBowlingScreen::HideAll() {
    // Marks as well as hides, so a later Show in mode 0 or Play brings the object back. Object 11
    // and the selector objects 20, 31 and 32 are outside these ranges and keep their state.
    const auto hide = [this](int32_t from, int32_t to) {
        for (int32_t n = from; n <= to; ++n)
            if (CSEObj* o = GetObject(n)) MarkHidden(o);
    };
    hide(1, 10);
    hide(24, 30);
    hide(33, 35);
    hide(37, 38);
}

int32_t CBowlingScreen::PanelObject(int32_t type, int32_t index) {
    static const int32_t kType3[3] = {4, 5, 3};
    static const int32_t kType4[3] = {7, 8, 6};
    switch (type) {
        case 0:
            return 11;
        case 1:
            return 1;
        case 2:
            return 2;
        case 3:
            // An index outside 0 to 2 gives kNone, a number GetObject answers with null, so
            // callers need no check of their own.
            return index >= 0 && index < 3 ? kType3[index] : kNone;
        case 4:
            return index >= 0 && index < 3 ? kType4[index] : kNone;
        default:
            return kNone;
    }
}

void CBowlingScreen::SetPanel(int32_t type, int32_t index, int32_t a) {
    // Objects 1 to 11 cover every panel PanelObject can name and both sub panels, 9 and 10, so no
    // part of the previous panel remains.
    for (int32_t n = 1; n <= 11; ++n) Hide(n);
    const int32_t panel = PanelObject(type, index);
    if (type == 5) {
        // The ranking board: both panels placed at the anchor, the first shown with the panel's animation.
        ranking.Hide(0);
        ranking.Hide(1);
        ranking.PlaceAt(0);
        ranking.Unhide(0);
        // The remainder folds the panel's animation number into 0 to 2: 3 becomes 0 and 5 becomes
        // 2.
        if (a >= 0) ranking.SetAnim(0, a % 3);
    }
    // For the ranking board panel is kNone, so this block is skipped and currentPanel becomes
    // kNone, which also keeps ShowScoreSheet from printing.
    if (CSEObj* o = GetObject(panel)) {
        Reveal(o);
        o->SetAnim(a, 0);
    }
    currentPanel = panel;
    subPanel = panel == 7 ? 9 : panel == 2 || panel == 5 || panel == 8 ? 10 : kNone;
    if (CSEObj* sub = GetObject(subPanel)) {
        Reveal(sub);
        // Animations 3 to 5 are not passed on; the sub panel is revealed and keeps the animation
        // it had.
        if (a < 3 || a > 5) sub->SetAnim(a, 0);
    }
}

void CBowlingScreen::ShowScoreSheet(const CBowlingScore& score) {
    // Every mark copy is put away first, since the new sheet may need fewer marks than the last
    // one and the rest would linger.
    for (CSEObj* c : sheetCells) {
        if (c == nullptr) continue;
        c->SetPosition(kParked, kParked);
        c->SetHidden(1);
    }
    sheetCellsUsed = 0;
    if (currentPanel == 11) {
        ShowSplitMake();
        return;
    }
    CSEObj* panel = GetObject(currentPanel);
    // The sheet goes with its panel: nothing is printed once the panel has gone out.
    if (panel == nullptr || !IsShowing(currentPanel)) return;
    const int32_t kind = ScoreSheetKind(currentPanel);
    for (const ScoreSheetCell& c : BuildScoreSheet(score, currentPanel)) {
        const uint32_t node = ScoreSheetNode(kind, c.player, c.cell);
        if (c.mark < 0) {
            PrintAt(panel, node, c.text.c_str());
            continue;
        }
        // When the pool is used up further marks are dropped, but the loop goes on because text
        // cells need no copy.
        if (sheetCellsUsed >= kSheetCells) continue;
        CSEObj* cell = sheetCells[sheetCellsUsed];
        if (cell == nullptr) continue;
        ++sheetCellsUsed;
        PlaceAtNode(cell, panel, node);
        cell->SetNodeTime(kSheetMarkNode, float(c.mark));
        // The copy was hidden by the reset above, so it has to be revealed after it has been
        // placed and given its frame.
        Reveal(cell);
    }
}

void CBowlingScreen::ShowSheetWithSelection(const CBowlingScore& score, const int32_t* selected, int32_t current,
                                            int32_t cursor) {
    ShowScoreSheet(score);
    // The mark at current is left as it is, so it survives even when selected does not list it.
    for (int32_t i = 0; i < kSelectorSize; ++i)
        if (i != current && selectorMarks[i] != nullptr) selectorMarks[i]->SetHidden(1);
    // Done before the panel check, so the cursor disappears together with its panel.
    Hide(39);
    if (!IsShowing(currentPanel)) return;
    if (CSEObj* cursorObject = GetObject(39)) {
        // Cursor and selector marks use the same nodes of object 11, starting at 47: cursor 3 goes
        // to node 50, where ShowSelectorMark also puts mark 3.
        PlaceAtNode(cursorObject, GetObject(11), uint32_t(47 + cursor));
        Reveal(cursorObject);
        // Restarting the animation on each call would hold the cursor at its first frame.
        if (!IsInAnimation(39, 1)) cursorObject->SetAnim(1, 0);
    }
    if (selected == nullptr) return;
    for (int32_t i = 0; i < kSelectorSize; ++i)
        if (selected[i] != 0) ShowSelectorMark(i, 1);
}

void CBowlingScreen::ShowScoreMessage(const char* text, int32_t ball) {
    // ball picks the sheet row, 0 or 1, and cell 0 of that row takes the text.
    if (ball < 0 || ball > 1 || !IsShowing(currentPanel)) return;
    PrintAt(GetObject(currentPanel), ScoreSheetNode(ScoreSheetKind(currentPanel), ball, 0), text);
}

void CBowlingScreen::ShowPinIndicator(uint32_t mask) {
    CSEObj* o = GetObject(0);
    if (o == nullptr) return;
    ShowPins(o, 3, mask);
    // Puts the second row of nodes, 13 to 22, back to frame 0, which removes a pin picked out by
    // ShowPinIndicatorFor. Call that one after this, or its change is overwritten.
    for (uint32_t i = 0; i < 10; ++i) o->SetNodeTime(13 + i, 0.0f);
}

void CBowlingScreen::ShowPinIndicatorFor(int32_t pin) {
    CSEObj* o = GetObject(0);
    if (o == nullptr || pin < 0 || pin > 9) return;
    // Frame 2 is a third state beside the two ShowPins uses. Pin 4 changes nodes 7 and 17.
    o->SetNodeTime(uint32_t(pin + 3), 2.0f);
    o->SetNodeTime(uint32_t(pin + 13), 2.0f);
}

void CBowlingScreen::ShowPower(float x) {
    // Half a percent is added so that the cut to an integer below rounds to the nearest percent:
    // 0.29 becomes 0.295 and shows 29.
    const float p = x + 0.005f;
    if (CSEObj* gauge = GetObject(13)) {
        gauge->SetNodeScale(0xd0005, 1.0f, p);
        // All lamps are cleared first, then the groups are lit cumulatively: a power of 0.6 lights
        // the first two groups and leaves the third dark.
        for (uint32_t node = 0xd0006; node <= 0xd000e; ++node) gauge->SetNodeTime(node, 0.0f);
        const auto light = [gauge](std::initializer_list<uint32_t> nodes) {
            for (uint32_t node : nodes) gauge->SetNodeTime(node, 1.0f);
        };
        if (p >= 0.0f) light({0xd0008, 0xd0009});
        if (p >= 0.5f) light({0xd0007, 0xd000a, 0xd000b});
        if (p >= 1.0f) light({0xd0006, 0xd000c, 0xd000d, 0xd000e});
        float at[2] = {0.0f, 0.0f};
        // The three objects ride along the gauge: at x = 0.5, p is 0.505 and they sit 202 units in
        // y from the node.
        if (NodePosition(gauge, 0xd000f, at))
            for (int32_t n : {16, 14, 17})
                if (CSEObj* o = GetObject(n)) o->SetPosition(at[0], at[1] - p * 400.0f);
    }
    if (CSEObj* digits = GetObject(15)) {
        const int32_t percent = int32_t(p * 100.0f);
        digits->SetNodeTime(0xf0004, float(percent % 10));
        digits->SetNodeTime(0xf0003, float((percent / 10) % 10));
        // The hundreds digit is the whole part of p, so full power shows 1, 0, 0.
        digits->SetNodeTime(0xf0002, float(int32_t(p)));
    }
}

void CBowlingScreen::ShowSpin(float s) {
    const float magnitude = std::fabs(s);
    // Degrees to 16-bit angle units: the icon turns faster with more spin.
    spinIconAngle += int32_t(magnitude * -120.0f * s * 182.04445f);
    // The angle adds up over calls and is masked to 16 bits, one full turn. Multiplying s by its
    // own magnitude keeps the direction but squares the rate: 0.5 turns 30 degrees per call, 1.0
    // turns 120.
    if (CSEObj* icon = GetObject(16)) icon->SetNodeRotation(0, uint16_t(spinIconAngle & 0xFFFF));
    // Spin is measured in fifths. For s = 0.5, d is 2.5: nodes 1 and 2 go to frame 2 and node 3 to
    // frame 1, the half step. For s = -0.5 the same happens on nodes 6, 7 and 8.
    const float d = magnitude * 5.0f;
    if (CSEObj* row = GetObject(14)) {
        for (uint32_t node = 1; node <= 10; ++node) row->SetNodeTime(node, 0.0f);
        const uint32_t first = s >= 0.0f ? 1 : 6;
        const int32_t whole = std::min(5, int32_t(d));
        for (int32_t k = 0; k < whole; ++k) row->SetNodeTime(first + uint32_t(k), 2.0f);
        // The check on whole keeps a full row from running into the node after its fifth.
        if (whole < 5 && d - float(whole) >= 0.5f) row->SetNodeTime(first + uint32_t(whole), 1.0f);
    }
    if (CSEObj* ends = GetObject(17)) {
        ends->SetNodeHidden(1, 0);
        ends->SetNodeHidden(2, 0);
        if (d == 5.0f) ends->SetNodeHidden(s >= 0.0f ? 1 : 2, 1);
    }
}

void CBowlingScreen::ShowPlayerTurn(int32_t a, int32_t b) {
    CSEObj* o = GetObject(18);
    if (o == nullptr) return;
    o->SetNodeHidden(2, 0);
    o->SetNodeHidden(3, 0);
    // Tested first, so 0 and 0 take this branch and not the one for a zero sum. For pairs matching
    // neither test both nodes keep the state set above.
    if (a == b) {
        o->SetNodeHidden(3, 1);
    } else if (a + b == 0) {
        o->SetNodeHidden(2, 1);
    }
}

void CBowlingScreen::ShowStrikeCount(int32_t n) {
    CSEObj* o = GetObject(37);
    // A run of one is not announced. Frames start at a run of two, so n = 2 selects frame 1 and n
    // = 11 frame 10.
    if (o == nullptr || n < 2 || n > 11) return;
    for (uint32_t node = 1; node <= 3; ++node) o->SetNodeTime(node, float(n - 1));
    Show(37, 1);
}

void CBowlingScreen::ShowBallStock(int32_t count) {
    // Nothing is printed once object 31 has gone out, so the text does not outlive its object; the
    // other captions follow the same rule.
    if (!IsShowing(31)) return;
    CSEObj* o = GetObject(31);
    PrintAt(o, 12, TableText(BowlingBallStockText, "BALL STOCK"));
    ShowDigits(o, 10, 11, count);
}

void CBowlingScreen::ShowSplitMake() {
    if (IsShowing(11)) PrintAt(GetObject(11), 46, TableText(BowlingSplitMakeText, "スプリットメイク"));
}

void CBowlingScreen::ShowChooseFrame() {
    if (IsShowing(20)) PrintAt(GetObject(20), 42, TableText(BowlingFrameSelectText, "挑戦するフレームを選んで下さい"));
}

void CBowlingScreen::ShowCaption(const char* text) {
    if (text != nullptr && IsShowing(36)) PrintAt(GetObject(36), 6, text);
}

void CBowlingScreen::ResetChallengeSelector() {
    PlaceAtNode(GetObject(31), GetObject(32), 256);
    // Played after being placed, so the object enters at its new position.
    PlayOn(GetObject(31), kAnimIn);
    PlayOn(GetObject(20), kAnimIn);
    for (int32_t i = 0; i < kSelectorSize; ++i) {
        PlayOn(selectorItems[i], kAnimIn);
        PlayOn(selectorHighlights[i], kAnimIn);
    }
}

void CBowlingScreen::CloseChallengeSelector() {
    // The check keeps an object that is already out from playing its exit a second time.
    for (int32_t n : {20, 31})
        if (IsPlaying(n)) PlayOn(GetObject(n), kAnimOut);
    for (int32_t i = 0; i < kSelectorSize; ++i) {
        PlayOn(selectorItems[i], kAnimOut);
        PlayOn(selectorHighlights[i], kAnimOut);
    }
}

void CBowlingScreen::PlaceChallengeCursor(int32_t flag) {
    // Object 32 serves as the anchor: a nonzero flag selects its node 256, zero its node 0.
    PlaceAtNode(GetObject(31), GetObject(32), flag != 0 ? 256u : 0u);
}

void CBowlingScreen::ShowChallengeList(int32_t count, const uint32_t* masks) {
    if (masks == nullptr) return;
    // The shown numbers start at 1 while items and masks start at 0. masks must hold at least
    // min(count, 10) entries.
    for (int32_t i = 1; i <= std::min(count, kSelectorSize); ++i) {
        CSEObj* item = selectorItems[i - 1];
        ShowDigits(item, 25, 26, i);
        ShowPins(item, 3, masks[i - 1]);
    }
}

template <typename F>
void CBowlingScreen::ForSelectorWindow(int32_t current, int32_t count, F&& f) const {
    if (count <= 0) return;
    const int32_t n = std::min(count, kSelectorSize);
    for (int32_t k = 0; k < 5; ++k) {
        // Wraps around both ends, adding n because the remainder of a negative number is negative.
        // With current = 0 and n = 10 the indexes are 8, 9, 0, 1, 2, with the current item in the
        // middle at node 29. With n below 5 an index comes up more than once and its last
        // placement stands.
        const int32_t index = ((current + k - 2) % n + n) % n;
        f(k, index, uint32_t(27 + k));
    }
}

void CBowlingScreen::ShowFrameSelector(int32_t current, int32_t count, const int32_t* states) {
    // Hidden without a mark, so a PlayOn on an unmarked item outside the window does not bring it
    // into sight.
    for (int32_t i = 0; i < kSelectorSize; ++i) {
        if (selectorItems[i] != nullptr) selectorItems[i]->SetHidden(1);
        if (selectorHighlights[i] != nullptr) selectorHighlights[i]->SetHidden(1);
    }
    if (!IsShowing(20)) return;
    CSEObj* frame = GetObject(20);
    const bool moving = IsInAnimation(20, 1) || IsInAnimation(20, 7) || IsInAnimation(20, 8) || IsInAnimation(20, 9);
    ForSelectorWindow(current, count, [&](int32_t k, int32_t index, uint32_t node) {
        CSEObj* item = selectorItems[index];
        if (item == nullptr) return;
        PlaceAtNode(item, frame, node);
        Reveal(item);
        // The middle slot plays animation 4 and its neighbours 1. KeepPlaying starts an animation
        // only when it changes, so repeated calls let it run on.
        if (moving) KeepPlaying(item, k == 2 ? 4 : 1);
        if (states != nullptr && states[index] == 1)
            if (CSEObj* h = selectorHighlights[index]) {
                // Taken from the item after it was placed, so the highlight lies exactly on it.
                h->SetPosition(item->m_x, item->m_y);
                Reveal(h);
            }
    });
}

// Changes positions only; which items are visible, and in which animation, stays as
// ShowFrameSelector left it.
void CBowlingScreen::MoveFrameSelector(int32_t current, int32_t count, const int32_t* states) {
    if (!IsShowing(20)) return;
    CSEObj* frame = GetObject(20);
    ForSelectorWindow(current, count, [&](int32_t, int32_t index, uint32_t node) {
        PlaceAtNode(selectorItems[index], frame, node);
        if (states != nullptr && states[index] == 1) PlaceAtNode(selectorHighlights[index], frame, node);
    });
}

void CBowlingScreen::ShowSelectorMark(int32_t i, int32_t a) {
    if (i < 0 || i >= kSelectorSize || selectorMarks[i] == nullptr) return;
    CSEObj* mark = selectorMarks[i];
    PlaceAtNode(mark, GetObject(11), uint32_t(47 + i));
    Reveal(mark);
    KeepPlaying(mark, a);
}

void CBowlingScreen::ShowChallengeResult(int32_t made, int32_t total) {
    // Object 30 stands for a complete result and has no count to fill in. 3 of 10 uses object 29
    // with the number on two nodes, 10 of 10 uses object 30.
    const int32_t n = made < total ? 29 : 30;
    CSEObj* o = GetObject(n);
    if (o == nullptr) return;
    if (n == 29) {
        o->SetNodeTime(3, float(made));
        o->SetNodeTime(6, float(made));
    }
    Reveal(o);
    o->SetAnim(kAnimReveal, 0);
}

void CBowlingScreen::SetRankingValue(int32_t v) {
    // Stored before ShowValue is called, as that call takes no argument.
    ranking.value = v;
    ranking.ShowValue();
}

// While the action manager's frame state is 3 or 4 the listed objects hold still; in any other state
// every listed object in sight loses its mark, whoever set it. A listed object that is marked and hidden
// keeps the mark: it is a banner HideAll put out of sight, and the mark is what brings it back on its next
// Show (Show plays animation 0 without unhiding). Clearing it there would leave every later strike, spare
// or split banner hidden after the first HideAll.
void CBowlingScreen::UpdateToggleList() {
    const int32_t state = g_pActionManager != nullptr ? g_pActionManager->m_frameState : 0;
    if (state == 3 || state == 4) {
        // Only the mark is set here, not the hidden state, so objects in sight stay in sight while
        // they are held.
        for (CSEObj* o : toggleList) o->m_flags |= kScreenMark;
        return;
    }
    for (CSEObj* o : toggleList)
        if (IsMarked(o) && !o->IsHidden()) o->m_flags &= ~kScreenMark;
}

}  // namespace mng_bowling
