/*
 * Drives the dress-up editor's screen by steering the objects of a shared CSE layout. The open,
 * move and close methods record what is on screen and start animations, Update then counts the
 * close timer and re-places the parts that follow moving rows, and Draw prints names, prices and
 * icons from the same recorded state. Item entries, ownership sets, the hair colour mask and the
 * running cost are kept as pointers and read while drawing, so their owners must keep them alive
 * while they are shown. Several layout objects and the new-badge instances serve more than one
 * menu or list, so a view should be closed before another that borrows its parts opens. The
 * compact menu of the lesson screen uses the same class with a non-zero flag and needs no
 * background.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "src/action/action_frame_double_step.h"
#include "src/app_info.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/minigame/02CabaIkusei/cabaiku_dress.h"
#include "src/minigame/02CabaIkusei/cabaiku_editor.h"
#include "src/minigame/02CabaIkusei/cabaiku_game_menu.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/msg/language_index.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/util/number_text.h"

namespace ecse = cabaiku_edit_cse;

namespace {
namespace cabaiku_edit_cse_impl {

uint32_t Node(uint32_t n) { return CseNodeId(0, 0, n); }
bool Shown(const CSEObj* o) { return o != nullptr && o->m_active && !o->IsHidden(); }
// Shows and plays an object from the start of its opening animation.
void Open(CSEObj* o) {
    if (o == nullptr) return;
    o->Restart(0);
    o->SetHidden(0);
}
// Plays the closing animation to its end, unless it already runs.
void Close(CSEObj* o) {
    if (o == nullptr || !o->m_active) return;
    // Closing methods overlap on shared objects, so the same object can be closed twice in one
    // pass. This test keeps the second call from setting the animation again.
    if (o->m_animId == ecse::kAnimClose && o->IsPlaying()) return;
    o->SetAnim(ecse::kAnimClose, kCseAnimStopAtEnd);
}
void Hide(CSEObj* o) {
    if (o != nullptr) o->SetHidden(1);
}
// A node's position as the layout evaluates it now.
bool NodeAt(CSEObj* o, uint32_t node, float (&out)[2]) {
    if (o == nullptr) return false;
    // The impossible coordinate marks "not delivered": Evaluate writes the attached position into
    // `out`, and if the node does not exist the marker is still there and the result is false.
    out[0] = out[1] = -1.0e9f;
    o->AttachNodePosition(node, out, 1);
    o->Evaluate();
    return out[0] != -1.0e9f;
}
// Works like NodeAt, with 2 as the marker. A true result means the state was delivered, not that
// the node is visible, so callers test `visible` themselves.
bool NodeStateOf(CSEObj* o, uint32_t node, CSENodeState* out) {
    if (o == nullptr) return false;
    out->visible = 2;  // marks "not delivered"
    o->AttachNodeState(node, out, 1);
    o->Evaluate();
    return out->visible != 2;
}
// Leaves the object where it stands when the source is missing or its node delivers no position,
// so a failed lookup does not throw a part to a marker coordinate.
void PlaceAt(CSEObj* o, CSEObj* from, uint32_t node, float dx = 0.0f, float dy = 0.0f) {
    float at[2];
    if (o != nullptr && NodeAt(from, node, at)) o->SetPosition(at[0] + dx, at[1] + dy);
}
// Sets the shared font from a node of a shown object; false when there is nothing to print on.
bool FontAt(CSEObj* o, uint32_t node, float order) {
    // The reset comes first because the font is shared: the red of an uncovered cost or the
    // narrowed hint text would otherwise carry over into the next print. The order is set last so
    // that it holds whatever the node setup writes. Callers change position, size or scale after
    // this call.
    if (g_pFont == nullptr || !Shown(o)) return false;
    g_pFont->ResetDrawState();
    o->SetupFontFromNode(node, 0);
    g_pFont->m_z = order;
    return true;
}
bool Named(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }
// An item icon on a row's icon node: the node's centre, size and alpha.
void DrawIcon(CSEObj* panel, uint32_t node, int32_t icon) {
    CSENodeState st{};
    if (icon < 0 || !NodeStateOf(panel, node, &st) || st.visible != 1) return;
    CSprite sprite;
    sprite.SetTextureHandle(icon);
    sprite.SetPosition(st.x, st.y, ecse::kIconOrder);
    sprite.SetSize(st.width, st.height);
    sprite.SetAlpha(st.alpha);
    sprite.Draw();
}

}  // namespace cabaiku_edit_cse_impl
}  // namespace

// Row 1 is shifted by one and ignores the count: options 0, 1, 2 give patterns 5, 0, 1. On other
// rows -1 gives 5, and option 0 of a two-option row gives 6 while its option 1 gives 1. With three
// options, 0 to 2 pass through unchanged.
int32_t CabaikuOptionPattern(int32_t row, int32_t option, int32_t optionCount) {
    if (row == 1) return option <= 0 ? 5 : option - 1;
    if (option == -1) return 5;
    if (optionCount == 2 && option == 0) return 6;
    return option;
}

// Moves the window as little as possible to keep the cursor in it. Taking seven visible rows,
// length 11, first 0 and cursor 8: min(0, 8) is 0, max(0, 8 - 6) is 2, and the limit 0 to 4 leaves
// 2. Moving the cursor back to 5 keeps 2, and moving it to 1 pulls the window to 1.
int32_t CabaikuFirstVisibleRow(int32_t first, int32_t cursor, int32_t length) {
    // Besides the short list this covers the empty one, for which the clamp below would get the
    // bounds 0 and -1, which std::clamp does not allow.
    if (length <= ecse::kVisibleRows) return 0;
    const int32_t row = std::clamp(cursor, 0, length - 1);
    return std::clamp(std::max(std::min(first, row), row - (ecse::kVisibleRows - 1)), 0, length - ecse::kVisibleRows);
}

// `nameBlock` is kept and read again on each placement and draw of the hostess panel, so it must
// outlive this object. A null one leaves that panel's values untouched.
CCabaikuEditCse::CCabaikuEditCse(CCSEObjAll* layout, const uint8_t* nameBlock, int32_t flag)
    : m_layout(layout), m_nameBlock(nameBlock), m_flag(flag) {
    using namespace cabaiku_edit_cse_impl;
    // Flag 0 only starts the background here. Badges and side panels wait until Update finds it
    // built and calls SetupBackground, and IsBackgroundReady stays false until then.
    if (flag == 0) {
        m_back = new CCSEObjAll(ecse::kBackgroundName, 0);
        return;
    }
    // Without a layout the slot is -1 and no badges are created. The helpers accept null objects,
    // so the remaining methods still run.
    const int32_t slot = layout != nullptr ? layout->GetSlot() : -1;
    if (slot >= 0)
        for (CSEObj*& b : m_levelBadges) b = new CSEObj(slot, ecse::kLevelBadgeTemplate, 0);
    PlaceAt(Obj(ecse::kSidePanelB), Obj(ecse::kReferenceNodes), Node(0));
    m_backReady = true;
}

// The layout is not deleted here, so its side panels are hidden rather than freed. The badges and
// the background were created by this object and are deleted with it.
CCabaikuEditCse::~CCabaikuEditCse() {
    cabaiku_edit_cse_impl::Hide(Obj(ecse::kSidePanelA));
    cabaiku_edit_cse_impl::Hide(Obj(ecse::kSidePanelB));
    for (CSEObj*& b : m_newBadges) {
        delete b;
        b = nullptr;
    }
    for (CSEObj*& b : m_levelBadges) {
        delete b;
        b = nullptr;
    }
    delete m_back;
}

CSEObj* CCabaikuEditCse::Obj(int32_t n) const { return m_layout != nullptr ? m_layout->GetObj(n) : nullptr; }

bool CCabaikuEditCse::IsBackgroundReady() const { return m_backReady; }

// Must run once, since it creates the badge instances with new. Update ensures that by testing
// m_backReady, which is set below. It needs m_back to be non-null.
void CCabaikuEditCse::SetupBackground() {
    using namespace cabaiku_edit_cse_impl;
    for (int32_t i = 0; i < m_back->GetObjCount(); ++i)
        if (CSEObj* o = m_back->GetObj(i)) o->m_flags &= ~kCseRunPaused;
    Open(m_back->GetObj(0));
    PlaceAt(Obj(ecse::kSidePanelA), Obj(ecse::kReferenceNodes), Node(0));
    Open(Obj(ecse::kSidePanelA));
    // The hostess panel stands beside the edit all the time; its level badges go with the close timer.
    Open(Obj(ecse::kHostessPanel));
    const int32_t slot = m_layout != nullptr ? m_layout->GetSlot() : -1;
    if (slot >= 0) {
        for (CSEObj*& b : m_levelBadges) b = new CSEObj(slot, ecse::kLevelBadgeTemplate, 0);
        for (CSEObj*& b : m_newBadges) b = new CSEObj(slot, ecse::kNewBadgeTemplate, 0);
    }
    m_backReady = true;
    // Gives the level badges their pattern and position before they are opened, so that they do
    // not start at the template's place.
    PlaceHostessPanel();
    for (CSEObj* b : m_levelBadges) Open(b);
    // The language-3 layout shows the button glyph the application's confirm assignment asks for.
    if (GetLanguageIndex() == 3)
        if (CSEObj* glyph = Obj(ecse::kLanguageGlyph))
            glyph->SetNodeValue(Node(1), !IsAppInfoMissing() && IsConfirmButtonSwapped() ? 1 : 0);
}

void CCabaikuEditCse::Update() {
    using namespace cabaiku_edit_cse_impl;
    // Setup is polled once per update until it reports 1. After that m_backReady stops the
    // polling.
    if (!m_backReady && m_back != nullptr && (m_back->IsBuilt() || m_back->Setup(1) == 1)) SetupBackground();
    if (m_closeTimer > 0) {
        // A double step counts two frames, and the lower limit of 0 keeps odd counts working: from
        // 1 the timer goes to 0, not -1, so the test below still sees the end and closes the
        // screen once.
        m_closeTimer = std::max(0, m_closeTimer - (FrameDoubleStep != 0 ? 2 : 1));
        if (m_closeTimer == 0) CloseEverything();
    }
    PlaceMovingParts();
}

// Ends every menu, list and panel of the edit, but leaves the side panels and the hostess panel to
// HidePanels. The new badges vanish at once, while the level badges play their closing animation.
void CCabaikuEditCse::CloseEverything() {
    using namespace cabaiku_edit_cse_impl;
    ClosePrompt();
    CloseList();
    Close(Obj(ecse::kHairColours));
    Close(Obj(ecse::kColourCursor));
    CloseMakeupPanel();
    CloseColourGrid();
    for (int32_t o : ecse::kTopRowObjects) Close(Obj(o));
    Close(Obj(ecse::kMenuCursor));
    CloseSlotMenu();
    ClosePresetPanel();
    for (CSEObj* b : m_newBadges) Hide(b);
    for (CSEObj* b : m_levelBadges) Close(b);
    Close(Obj(ecse::kCostPanel));
    m_topOpen = false;
}

// ---- the lesson screen's compact menu

void CCabaikuEditCse::OpenPanel() {
    m_panelOpen = true;
    cabaiku_edit_cse_impl::Open(Obj(ecse::kSidePanelB));
}

// Only the start cursor and the row count are used. Rows from `items` up to the seventh are
// hidden, as an earlier menu may have left them shown. m_items must be set before MoveCursor,
// which limits the cursor with it.
void CCabaikuEditCse::OpenMenu(int32_t cursor, int32_t, int32_t, int32_t, int32_t items) {
    m_cursor = cursor;
    m_items = items;
    m_menuOpen = true;
    m_confirmed = false;
    for (int32_t i = 0; i < 7; ++i) {
        CSEObj* row = Obj(ecse::kCompactRowFirst + i);
        if (i < items) cabaiku_edit_cse_impl::Open(row);
        else cabaiku_edit_cse_impl::Hide(row);
    }
    MoveCursor(cursor);
}

void CCabaikuEditCse::MoveCursor(int32_t cursor) {
    m_cursor = cursor;
    CSEObj* c = Obj(ecse::kMenuCursor);
    // With no items the clamp below would get an upper bound of -1, so the cursor object is left
    // alone. Otherwise an out-of-range cursor is stored as given but drawn on the nearest row.
    if (c == nullptr || m_items <= 0) return;
    cabaiku_edit_cse_impl::PlaceAt(c, Obj(ecse::kCompactRowFirst + std::clamp(cursor, 0, m_items - 1)),
                                   cabaiku_edit_cse_impl::Node(0));
    c->SetHidden(0);
    c->SetAnim(ecse::kAnimMenuCursor, 0);
}

// Withdraws all open rows, the chosen one included, unlike CloseOtherRows, which leaves the chosen
// row standing.
void CCabaikuEditCse::ConfirmItem() {
    m_confirmed = true;
    for (int32_t i = 0; i < m_items && i < 7; ++i)
        if (CSEObj* row = Obj(ecse::kCompactRowFirst + i)) row->SetAnim(ecse::kAnimWithdrawn, kCseAnimStopAtEnd);
}

void CCabaikuEditCse::CloseMenu() {
    m_menuOpen = false;
    for (int32_t i = 0; i < 7; ++i) cabaiku_edit_cse_impl::Close(Obj(ecse::kCompactRowFirst + i));
    cabaiku_edit_cse_impl::Close(Obj(ecse::kMenuCursor));
}

void CCabaikuEditCse::ClosePanel() {
    m_panelOpen = false;
    cabaiku_edit_cse_impl::Close(Obj(ecse::kSidePanelB));
}

// ---- top menu and slot menu

void CCabaikuEditCse::OpenTopMenu(int32_t cursor, int32_t disabledRow, uint32_t badges) {
    using namespace cabaiku_edit_cse_impl;
    m_topCursor = cursor;
    m_disabledRow = disabledRow;
    m_badges = badges;
    m_topOpen = true;
    // Instances are handed out in row order, not by row number: with badges 0x12 row 1 takes the
    // first and row 4 the second. Marked rows beyond the supply get none. PlaceMenuParts repeats
    // this counting every frame, so the two loops must stay in step.
    int32_t badge = ecse::kVisibleRows;  // the last three instances mark the top-menu rows
    for (int32_t c = 0; c < 7; ++c) {
        CSEObj* row = Obj(ecse::kTopRowObjects[c]);
        Open(row);
        // The white tint is written too, because the row objects keep the grey of an earlier
        // opening. A disabledRow outside 0-6 greys nothing.
        if (row != nullptr) row->SetTintRgb(c == disabledRow ? 0x808080u : 0xFFFFFFu);
        if ((badges >> c & 1u) != 0 && badge < ecse::kNewBadges) {
            CSEObj* b = m_newBadges[badge++];
            PlaceAt(b, row, Node(0), 100.0f, 0.0f);
            Open(b);
        }
    }
    // Instances left over may still be shown from an earlier opening with more marks.
    for (; badge < ecse::kNewBadges; ++badge) Hide(m_newBadges[badge]);
    Open(Obj(ecse::kMenuCursor));
    MoveTopMenu(cursor);
}

void CCabaikuEditCse::MoveTopMenu(int32_t cursor) {
    m_topCursor = cursor;
    CSEObj* c = Obj(ecse::kMenuCursor);
    if (c == nullptr || cursor < 0 || cursor >= 7) return;
    cabaiku_edit_cse_impl::PlaceAt(c, Obj(ecse::kTopRowObjects[cursor]), cabaiku_edit_cse_impl::Node(0));
    c->SetAnim(ecse::kAnimMenuCursor, 0);
}

// The row of the chosen category stays as it is. Clearing m_topOpen also stops PlaceMenuParts from
// pulling the menu cursor back to the top rows, which frees it for the slot menu.
void CCabaikuEditCse::CloseOtherRows(int32_t category) {
    m_topOpen = false;
    for (int32_t c = 0; c < 7; ++c)
        if (c != category)
            if (CSEObj* row = Obj(ecse::kTopRowObjects[c])) row->SetAnim(ecse::kAnimWithdrawn, kCseAnimStopAtEnd);
    for (int32_t b = ecse::kVisibleRows; b < ecse::kNewBadges; ++b) cabaiku_edit_cse_impl::Hide(m_newBadges[b]);
}

void CCabaikuEditCse::OpenSlotMenu(int32_t slot, uint32_t badges, uint32_t disabled) {
    using namespace cabaiku_edit_cse_impl;
    m_slotsOpen = true;
    // The mask is shared with the top menu and replaces that menu's marks, so returning there
    // needs OpenTopMenu with its mask given again. `disabled` is a bit mask here, whereas the top
    // menu takes a single row number.
    m_badges = badges;
    for (int32_t r = 0; r < 9; ++r) {
        CSEObj* row = Obj(ecse::kSlotRowObjects[r]);
        Open(row);
        if (row != nullptr) row->SetTintRgb((disabled >> r & 1u) != 0 ? 0x808080u : 0xFFFFFFu);
        // Here row r uses instance r, up to kVisibleRows, and later rows show no badge even with
        // their bit set. Instance kVisibleRows is also the first one the top menu hands out, so
        // the two menus cannot show their badges side by side.
        CSEObj* b = r < ecse::kVisibleRows + 1 ? m_newBadges[r] : nullptr;
        if ((badges >> r & 1u) != 0 && b != nullptr) {
            PlaceAt(b, row, Node(0), 100.0f, 0.0f);
            Open(b);
        } else {
            Hide(b);
        }
    }
    MoveSlotCursor(slot);
}

void CCabaikuEditCse::MoveSlotCursor(int32_t slot) {
    m_slotCursor = slot;
    CSEObj* c = Obj(ecse::kMenuCursor);
    if (c == nullptr || slot < 0 || slot >= 9) return;
    cabaiku_edit_cse_impl::PlaceAt(c, Obj(ecse::kSlotRowObjects[slot]), cabaiku_edit_cse_impl::Node(0));
    c->SetHidden(0);
    c->SetAnim(ecse::kAnimMenuCursor, 0);
}

void CCabaikuEditCse::CloseSlotMenu() {
    // The badges hidden below are shared with the item lists and the top menu. Without this return
    // a call with the slot menu closed would take theirs away.
    if (!m_slotsOpen) return;
    m_slotsOpen = false;
    for (int32_t o : ecse::kSlotRowObjects) cabaiku_edit_cse_impl::Close(Obj(o));
    for (int32_t b = 0; b < ecse::kVisibleRows + 1; ++b) cabaiku_edit_cse_impl::Hide(m_newBadges[b]);
}

// The cost is read through the pointer on each draw, so the panel follows the running cost without
// another call. A null pointer shows 0.
void CCabaikuEditCse::ShowCostPanel(int32_t place, const int32_t* cost) {
    using namespace cabaiku_edit_cse_impl;
    m_costPlace = place;
    m_cost = cost;
    CSEObj* panel = Obj(ecse::kCostPanel);
    if (panel == nullptr) return;
    const uint32_t node = place == ecse::kCostAtTop ? 3328u : 3072u;
    // The accessory place uses the same node as the other non-top places, moved by 32 in y.
    PlaceAt(panel, Obj(ecse::kReferenceNodes), node, 0.0f, place == ecse::kCostAtAccessories ? 32.0f : 0.0f);
    // Going from one place to another only moves a panel that is already shown. The opening
    // animation plays again only if the panel was gone or closing.
    if (!Shown(panel) || panel->m_animId == ecse::kAnimClose) Open(panel);
}

// ---- prompt

void CCabaikuEditCse::ShowPrompt(int32_t answer, const char* text) {
    // The idle animation is queued behind the opening one, so Open has to come first. MovePrompt
    // then marks the preselected answer.
    m_prompt = text;
    m_promptOpen = true;
    CSEObj* p = Obj(ecse::kPrompt);
    cabaiku_edit_cse_impl::Open(p);
    if (p != nullptr) p->SetNextAnim(ecse::kAnimPromptIdle, 0);
    MovePrompt(answer);
}

// Answer 0 leaves nodes 1 and 4 visible, any other value nodes 2 and 3.
void CCabaikuEditCse::MovePrompt(int32_t answer) {
    m_answer = answer;
    CSEObj* p = Obj(ecse::kPrompt);
    if (p == nullptr) return;
    // Nodes 1 and 2 are "yes" chosen and not, 3 and 4 "no" chosen and not.
    p->SetNodeHidden(cabaiku_edit_cse_impl::Node(1), answer != 0);
    p->SetNodeHidden(cabaiku_edit_cse_impl::Node(2), answer == 0);
    p->SetNodeHidden(cabaiku_edit_cse_impl::Node(3), answer == 0);
    p->SetNodeHidden(cabaiku_edit_cse_impl::Node(4), answer != 0);
}

void CCabaikuEditCse::ClosePrompt() {
    m_promptOpen = false;
    cabaiku_edit_cse_impl::Close(Obj(ecse::kPrompt));
}

// ClosePrompt clears m_promptOpen at once, but this stays false until the closing animation has
// finished. A missing or inactive prompt object counts as closed, so a caller waiting for it is
// not held up.
bool CCabaikuEditCse::IsPromptClosed() const {
    if (m_promptOpen) return false;
    const CSEObj* p = Obj(ecse::kPrompt);
    return p == nullptr || !p->m_active || p->IsHidden() || p->IsFinished();
}

// ---- lists

void CCabaikuEditCse::OpenDressList(int32_t cursor, int32_t colourBit, int32_t length, const CabaikuItemEntry* entries,
                                    const CabaikuBits128* owned, const CabaikuBits128* colours) {
    // A negative m_listKind together with category 0 marks the dress list. `length` counts list
    // rows, the everyday-clothes row included when it leads, while `cursor` is an entry index with
    // -1 for that row.
    m_listKind = -1;
    m_category = 0;
    m_entries = entries;
    m_owned = owned;
    m_ownedColours = colours;
    m_colourBit = colourBit;
    m_listLength = length;
    m_listOpen = true;
    // 254 stands for "no window yet": ScrollTo replaces it with 0, so a new list does not start
    // from the scroll position of the last one.
    m_first = 254;
    // The accessory list uses the same panel moved by 33 in y, so the position has to be put back
    // here.
    if (CSEObj* panel = Obj(ecse::kItemList)) panel->SetPosition(0.0f, 0.0f);
    cabaiku_edit_cse_impl::Open(Obj(ecse::kItemList));
    cabaiku_edit_cse_impl::Open(Obj(ecse::kListFrameA));
    cabaiku_edit_cse_impl::Open(Obj(ecse::kItemCursor));
    ScrollTo(cursor);
}

// Hair has no leading row, so the cursor is both entry index and list row. It uses its own panel
// and cursor object, which the preset list borrows.
void CCabaikuEditCse::OpenHairList(int32_t cursor, int32_t length, const CabaikuItemEntry* entries,
                                   const CabaikuBits128* owned) {
    m_listKind = -1;
    m_category = 1;
    m_entries = entries;
    m_owned = owned;
    m_ownedColours = nullptr;
    m_listLength = length;
    m_listOpen = true;
    m_first = 254;
    cabaiku_edit_cse_impl::Open(Obj(ecse::kHairList));
    cabaiku_edit_cse_impl::Open(Obj(ecse::kListFrameA));
    cabaiku_edit_cse_impl::Open(Obj(ecse::kHairCursor));
    ScrollTo(cursor);
}

void CCabaikuEditCse::OpenAccessoryList(int32_t cursor, int32_t length, int32_t slot, const CabaikuItemEntry* entries,
                                        const CabaikuBits128* owned) {
    // A slot of 0 or more in m_listKind is what marks an accessory list, and category 3 alone is
    // not tested for it. `length` counts entries only: with 4 entries the list has 5 rows, cursor
    // -1 is the "none" row and cursor 2 stands on row 3.
    m_listKind = slot;
    m_category = 3;
    m_entries = entries;
    m_owned = owned;
    m_ownedColours = nullptr;
    m_accessoryLength = length;
    m_listLength = length + 1;  // the "none" row leads
    m_listOpen = true;
    m_first = 254;
    // The list's rows take the row badges over: the slot menu stays shown beside the list, its badges step
    // aside until the slot menu has the focus again and opens them anew.
    if (m_slotsOpen)
        for (int32_t b = 0; b < ecse::kVisibleRows + 1; ++b) cabaiku_edit_cse_impl::Hide(m_newBadges[b]);
    if (CSEObj* panel = Obj(ecse::kItemList)) panel->SetPosition(0.0f, 33.0f);
    cabaiku_edit_cse_impl::Open(Obj(ecse::kItemList));
    cabaiku_edit_cse_impl::Open(Obj(ecse::kListFrameA));
    cabaiku_edit_cse_impl::Open(Obj(ecse::kItemCursor));
    ScrollTo(cursor);
}

// The row of the list a cursor stands on: lists led by the everyday-clothes or the "none" row count it first.
static int32_t CabaikuListRowOf(const CCabaikuEditCse& c, int32_t cursor) {
    // Flag 650 removes the everyday-clothes row. DrawItemRows works out the same lead for itself,
    // and m_listLength must have been counted with it, or names, cursor and price drift one row
    // apart.
    const bool lead = c.m_listKind >= 0 || (c.m_category == 0 && !cabaiku_edit_cse_impl::Named(650));
    return cursor + (lead ? 1 : 0);
}

void CCabaikuEditCse::ScrollTo(int32_t cursor) {
    m_listCursor = cursor;
    const int32_t row = CabaikuListRowOf(*this, cursor);
    // Scrolling works on list rows, so the leading row is counted before the window is chosen. The
    // arrows and the cursor position below depend on the new m_first.
    m_first = CabaikuFirstVisibleRow(m_first == 254 ? 0 : m_first, row, m_listLength);
    CabaikuScrollArrows(m_listLength, m_first, &m_arrowTop, &m_arrowBottom);
    PlaceListParts();
}

void CCabaikuEditCse::SetFirstVisible(int32_t row) {
    // Moves the window without the cursor. If the cursor's row falls outside, PlaceListParts
    // leaves the cursor object at its last place, and the next ScrollTo brings the window back to
    // it. The make-up panel has a fixed 11 rows.
    const int32_t length = m_makeupOpen && m_category == 2 ? 11 : m_listLength;
    m_first = std::clamp(row, 0, std::max(0, length - ecse::kVisibleRows));
    CabaikuScrollArrows(length, m_first, &m_arrowTop, &m_arrowBottom);
    PlaceListParts();
}

void CCabaikuEditCse::MoveListCursor(int32_t cursor, int32_t colourBit) {
    // A negative bit keeps the colour set before, so hair and accessory lists can pass -1.
    if (colourBit >= 0) m_colourBit = colourBit;
    ScrollTo(cursor);
    CSEObj* c = Obj(m_listKind < 0 && m_category == 1 ? ecse::kHairCursor : ecse::kItemCursor);
    if (c != nullptr) c->SetAnim(ecse::kAnimCursorJump, 0);
}

// There is no test for an open list, so this also closes the hair list, hair cursor, list frame
// and scroll arrows while presets or make-up are using them. Call it before opening those, not
// after.
void CCabaikuEditCse::CloseList() {
    using namespace cabaiku_edit_cse_impl;
    m_listOpen = false;
    // Cleared together with closing the hint object. ShowDescriptionHint returns early when the
    // state is unchanged, so a leftover true would keep the hint from opening for the next list.
    m_hint = false;
    for (int32_t o : {ecse::kItemList, ecse::kItemCursor, ecse::kListFrameA, ecse::kScrollArrows, ecse::kHairList, ecse::kHairCursor}) Close(Obj(o));
    Close(Obj(ecse::kHint));
    for (int32_t b = 0; b < ecse::kVisibleRows; ++b) Hide(m_newBadges[b]);
}

// ---- make-up and colour grids

void CCabaikuEditCse::OpenMakeupPanel(int32_t row, bool closeUp) {
    (void)closeUp;
    // An item list must already be closed: PlaceListParts tests m_listOpen before m_makeupOpen and
    // would place the list's cursor instead of this panel's.
    m_makeupOpen = true;
    m_listLength = 11;
    m_listKind = -1;
    m_category = 2;
    m_first = 254;
    cabaiku_edit_cse_impl::Open(Obj(ecse::kMakeupPanel));
    cabaiku_edit_cse_impl::Open(Obj(ecse::kHairCursor));
    cabaiku_edit_cse_impl::Open(Obj(ecse::kOptionIndicator));
    MoveMakeupCursor(row);
}

void CCabaikuEditCse::MoveMakeupCursor(int32_t row) {
    m_makeupRow = row;
    m_first = CabaikuFirstVisibleRow(m_first == 254 ? 0 : m_first, row, 11);
    // The make-up rows have no leading row, so the row number serves directly as list cursor in
    // PlaceListParts.
    m_listCursor = row;
    CabaikuScrollArrows(11, m_first, &m_arrowTop, &m_arrowBottom);
    // Rows 9 and 10 hide nodes 9 and 27 and the option indicator. Rows 0-8 bring them back.
    const bool command = row >= 9;
    if (CSEObj* panel = Obj(ecse::kMakeupPanel)) {
        panel->SetNodeHidden(cabaiku_edit_cse_impl::Node(9), command);
        panel->SetNodeHidden(cabaiku_edit_cse_impl::Node(27), command);
    }
    if (CSEObj* ind = Obj(ecse::kOptionIndicator)) ind->SetHidden(command ? 1 : 0);
    PlaceListParts();
}

void CCabaikuEditCse::ShowMakeupOption(int32_t row, int32_t option, int32_t optionCount) {
    if (CSEObj* ind = Obj(ecse::kOptionIndicator))
        ind->SetNodePattern(cabaiku_edit_cse_impl::Node(1), float(CabaikuOptionPattern(row, option, optionCount)));
}

void CCabaikuEditCse::SetMakeupRowOpen(bool open) {
    // Set before PlaceListParts, which hides the scroll arrows while a make-up row is open and
    // shows them again afterwards.
    m_makeupRowOpen = open;
    PlaceListParts();
    if (CSEObj* panel = Obj(ecse::kMakeupPanel))
        for (uint32_t n = 28; n <= 29; ++n) panel->SetNodeHidden(cabaiku_edit_cse_impl::Node(n), open ? 0 : 1);
    if (open) cabaiku_edit_cse_impl::Open(Obj(ecse::kOptionArrows));
    else cabaiku_edit_cse_impl::Close(Obj(ecse::kOptionArrows));
}

void CCabaikuEditCse::CloseMakeupPanel() {
    // The hair cursor and scroll arrows also belong to other lists, so a call without an open
    // make-up panel must not close them.
    if (!m_makeupOpen) return;
    m_makeupOpen = false;
    for (int32_t o : {ecse::kMakeupPanel, ecse::kHairCursor, ecse::kOptionIndicator, ecse::kOptionArrows, ecse::kScrollArrows})
        cabaiku_edit_cse_impl::Close(Obj(o));
}

void CCabaikuEditCse::OpenColourGrid(int32_t row, const uint32_t* hairColourMask) {
    // Rows outside 0-10 become -1, meaning no grid. A valid row without a grid object is still
    // remembered, but opens nothing, and GridOrigin answers false for it.
    m_gridRow = row >= 0 && row < 11 ? row : -1;
    m_hairMask = hairColourMask;
    if (m_gridRow < 0 || ecse::kGridObject[m_gridRow] < 0) return;
    cabaiku_edit_cse_impl::Open(Obj(ecse::kGridObject[m_gridRow]));
    cabaiku_edit_cse_impl::Open(Obj(ecse::kColourCursor));
    if (m_gridRow == 10) cabaiku_edit_cse_impl::Open(Obj(ecse::kHairColours));
}

void CCabaikuEditCse::MoveColourCursor(int32_t index, int32_t rows) {
    // Stored before the early return, so that PlaceMenuParts can place the cursor in a later frame
    // if the grid is not shown yet.
    m_colourIndex = index;
    m_gridRows = rows;
    float x = 0, y = 0, a = 0;
    CSEObj* c = Obj(ecse::kColourCursor);
    if (c == nullptr || rows <= 0 || !GridOrigin(&x, &y, &a)) return;
    c->SetPosition(x + float(index / rows) * 64.0f, y + float(index % rows) * 64.0f);
    c->SetAnim(ecse::kAnimCursorJump, 0);
}

void CCabaikuEditCse::CloseColourGrid() {
    // The grid row decides which objects to close, so it is reset only at the end. With -1 a
    // second call closes nothing.
    if (m_gridRow >= 0 && ecse::kGridObject[m_gridRow] >= 0) cabaiku_edit_cse_impl::Close(Obj(ecse::kGridObject[m_gridRow]));
    if (m_gridRow == 10) cabaiku_edit_cse_impl::Close(Obj(ecse::kHairColours));
    if (m_gridRow >= 0) cabaiku_edit_cse_impl::Close(Obj(ecse::kColourCursor));
    m_gridRow = -1;
    m_hairMask = nullptr;
}

// Gives the position of colour index 0 and the grid's alpha scaled from 0-255 to 0-1. The outputs
// are written only when the result is true.
bool CCabaikuEditCse::GridOrigin(float* x, float* y, float* alpha) const {
    if (m_gridRow < 0 || ecse::kGridObject[m_gridRow] < 0) return false;
    CSEObj* grid = Obj(ecse::kGridObject[m_gridRow]);
    if (!cabaiku_edit_cse_impl::Shown(grid)) return false;
    // The node of the first cell depends on the layout object, not directly on the make-up row:
    // objects 64, 65 and 66 have their own, and the others use 9.
    uint32_t node = 9;
    switch (ecse::kGridObject[m_gridRow]) {
    case 64: node = 3; break;
    case 66: node = 5; break;
    case 65: node = 4; break;
    default: break;
    }
    CSENodeState s{};
    if (!cabaiku_edit_cse_impl::NodeStateOf(grid, cabaiku_edit_cse_impl::Node(node), &s) || s.visible == 0)
        return false;
    *x = s.x;
    *y = s.y;
    *alpha = float(s.alpha) / 255.0f;
    return true;
}

// ---- presets

bool CCabaikuEditCse::OpenPresetPanel() {
    // True the first time only, since closing the panel does not clear m_presetOpened.
    const bool first = !m_presetOpened;
    m_presetOpened = true;
    // The states are 0 closed, 1 list open, 2 command row open, and 3 command row closed again
    // with the list still shown.
    m_presetState = 1;
    m_category = 5;
    cabaiku_edit_cse_impl::Open(Obj(ecse::kHairList));
    cabaiku_edit_cse_impl::Open(Obj(ecse::kHairCursor));
    cabaiku_edit_cse_impl::Open(Obj(ecse::kListFrameA));
    return first;
}

void CCabaikuEditCse::MovePresetCursor(int32_t slot) {
    m_presetCursor = slot;
    m_listCursor = slot;
    // The seven presets are treated as a list that does not scroll. These fields are shared with
    // the item lists, whose open methods set them anew.
    m_first = 0;
    m_listLength = 7;
    PlaceListParts();
}

void CCabaikuEditCse::OpenPresetCommands(int32_t command) {
    m_presetState = 2;
    cabaiku_edit_cse_impl::Open(Obj(ecse::kOptionArrows));
    cabaiku_edit_cse_impl::Open(Obj(ecse::kPresetCursor));
    MovePresetCommand(command);
}

void CCabaikuEditCse::MovePresetCommand(int32_t command) {
    // Only the jump animation starts here. PlaceListParts keeps this cursor on the preset's row,
    // and the chosen command shows as the text DrawPresetRows prints.
    m_presetCommand = command;
    if (CSEObj* c = Obj(ecse::kPresetCursor)) c->SetAnim(ecse::kAnimCursorJump, 0);
}

void CCabaikuEditCse::ClosePresetCommands() {
    if (m_presetState != 2) return;
    // State 3 rather than 1, because PlaceListParts places the command cursor from state 2 on and
    // so keeps it on its row while it closes. The command text stops at once, as it needs state 2.
    m_presetState = 3;
    cabaiku_edit_cse_impl::Close(Obj(ecse::kOptionArrows));
    cabaiku_edit_cse_impl::Close(Obj(ecse::kPresetCursor));
}

void CCabaikuEditCse::ClosePresetPanel() {
    if (m_presetState == 0) return;
    // Must come before the state is cleared, as ClosePresetCommands acts only in state 2.
    ClosePresetCommands();
    m_presetState = 0;
    for (int32_t o : {ecse::kHairList, ecse::kHairCursor, ecse::kListFrameA}) cabaiku_edit_cse_impl::Close(Obj(o));
}

// ---- hint, description, side panels

void CCabaikuEditCse::ShowDescriptionHint(bool shown) {
    // Lets a caller repeat the same state without restarting the hint's animation.
    if (shown == m_hint) return;
    m_hint = shown;
    if (shown) cabaiku_edit_cse_impl::Open(Obj(ecse::kHint));
    else cabaiku_edit_cse_impl::Close(Obj(ecse::kHint));
}

void CCabaikuEditCse::OpenDescription(const CabaikuItemEntry* entry) {
    // The entry is read on each draw until the panel has gone, its closing animation included, so
    // the list it belongs to must not be rebuilt before then.
    m_describing = entry;
    cabaiku_edit_cse_impl::Open(Obj(ecse::kDescription));
}

// m_describing is kept on purpose of the fade-out: the text stays on the closing panel until Draw
// forgets the entry.
void CCabaikuEditCse::CloseDescription() { cabaiku_edit_cse_impl::Close(Obj(ecse::kDescription)); }

void CCabaikuEditCse::HidePanels(bool hidden) {
    m_panelsHidden = hidden;
    // Passing false only records the state. The panels closed below are not opened again by it.
    if (!hidden) return;
    cabaiku_edit_cse_impl::Close(Obj(ecse::kSidePanelA));
    cabaiku_edit_cse_impl::Close(Obj(ecse::kSidePanelB));
    cabaiku_edit_cse_impl::Close(Obj(ecse::kHostessPanel));
    for (CSEObj* b : m_levelBadges) cabaiku_edit_cse_impl::Hide(b);
    CloseEverything();
    ShowDescriptionHint(false);
}

// Update closes everything when the count runs out: 30 frames take 30 updates, or 15 with double
// steps. A count of 0 or less does not trigger the closing.
void CCabaikuEditCse::StartCloseTimer(int32_t frames) { m_closeTimer = frames; }

void CCabaikuEditCse::SetFirstDressUp(bool on) { m_firstDressUp = on; }

// ---- placement every frame

void CCabaikuEditCse::PlaceListParts() {
    using namespace cabaiku_edit_cse_impl;
    CSEObj* arrows = Obj(ecse::kScrollArrows);
    // The make-up rows show their arrows only while no row is open.
    const bool anyList = m_listOpen || (m_makeupOpen && !m_makeupRowOpen);
    if (arrows != nullptr) {
        // Presets set neither m_listOpen nor m_makeupOpen, so they get no scroll arrows.
        if (anyList && m_listLength > ecse::kVisibleRows) {
            if (!Shown(arrows)) Open(arrows);
            arrows->SetNodeHidden(Node(1), m_arrowTop ? 0 : 1);
            arrows->SetNodeHidden(Node(2), m_arrowBottom ? 0 : 1);
        } else if (Shown(arrows)) {
            Hide(arrows);
        }
    }
    // For an open list the cursor is an entry index and needs the leading row added. Make-up and
    // presets store the row itself.
    const int32_t visible = (m_listOpen ? CabaikuListRowOf(*this, m_listCursor) : m_listCursor) - m_first;
    if (visible < 0 || visible >= ecse::kVisibleRows) return;
    // Dresses and accessories share the item list, while hair and presets share the hair list in
    // the next branch. An open list is tested first, so it wins over presets and make-up.
    if (m_listOpen && m_category != 1) {
        PlaceAt(Obj(ecse::kItemCursor), Obj(ecse::kItemList), Node(9 + uint32_t(visible)));
    } else if (m_listOpen || m_presetState != 0) {
        PlaceAt(Obj(ecse::kHairCursor), Obj(ecse::kHairList), Node(9 + uint32_t(visible)));
        // The command row's cursor stands on the preset's row.
        if (m_presetState >= 2) PlaceAt(Obj(ecse::kPresetCursor), Obj(ecse::kHairList), Node(9 + uint32_t(visible)));
    } else if (m_makeupOpen) {
        PlaceAt(Obj(ecse::kHairCursor), Obj(ecse::kMakeupPanel), Node(10 + uint32_t(visible)));
        PlaceAt(Obj(ecse::kOptionIndicator), Obj(ecse::kMakeupPanel), Node(10 + uint32_t(visible)));
    }
}

void CCabaikuEditCse::PlaceMenuParts() {
    using namespace cabaiku_edit_cse_impl;
    // Rows slide in and out with their animations: their badges and the menu cursor follow them.
    if (m_topOpen) {
        int32_t badge = ecse::kVisibleRows;  // as OpenTopMenu hands them out
        for (int32_t c = 0; c < 7 && badge < ecse::kNewBadges; ++c)
            if ((m_badges >> c & 1u) != 0)
                PlaceAt(m_newBadges[badge++], Obj(ecse::kTopRowObjects[c]), Node(0), 100.0f, 0.0f);
        if (m_topCursor >= 0 && m_topCursor < 7)
            PlaceAt(Obj(ecse::kMenuCursor), Obj(ecse::kTopRowObjects[m_topCursor]), Node(0));
    }
    if (m_slotsOpen) {
        // While an accessory list is open its rows own the badges.
        for (int32_t r = 0; r < ecse::kVisibleRows + 1 && !m_listOpen; ++r)
            if ((m_badges >> r & 1u) != 0) PlaceAt(m_newBadges[r], Obj(ecse::kSlotRowObjects[r]), Node(0), 100.0f, 0.0f);
        // The slot menu uses the same cursor object as the top menu. Placed second, its position
        // wins should both be open.
        if (m_slotCursor >= 0 && m_slotCursor < 9)
            PlaceAt(Obj(ecse::kMenuCursor), Obj(ecse::kSlotRowObjects[m_slotCursor]), Node(0));
    }
    float x = 0.0f, y = 0.0f, alpha = 0.0f;
    // Placed again each frame because the grid moves with its own animation.
    if (m_gridRows > 0 && GridOrigin(&x, &y, &alpha))
        if (CSEObj* c = Obj(ecse::kColourCursor))
            c->SetPosition(x + float(m_colourIndex / m_gridRows) * 64.0f, y + float(m_colourIndex % m_gridRows) * 64.0f);
}

void CCabaikuEditCse::PlaceHostessPanel() {
    CSEObj* panel = Obj(ecse::kHostessPanel);
    if (panel == nullptr || m_nameBlock == nullptr) return;
    const CabaikuValues v(const_cast<uint8_t*>(m_nameBlock));
    for (uint32_t k = 0; k < 3; ++k) {
        // The value becomes a time on a 0-100 scale, with 10000 as the full bar: a motivation of
        // 2500 gives 25.
        panel->SetNodeTime(cabaiku_edit_cse_impl::Node(60 + k), float(v.Motivation()) / 10000.0f * 100.0f);
        panel->SetNodeTime(cabaiku_edit_cse_impl::Node(64 + k), float(v.Stress()) / 10000.0f * 100.0f);
    }
    const int32_t levels[3] = {v.Looks(), v.Intelligence(), v.Conversation()};
    for (int32_t i = 0; i < 3; ++i) {
        CSEObj* b = m_levelBadges[i];
        if (b == nullptr) continue;
        // Five steps, cut downwards: 7400 gives 2.96 and so pattern 2, and pattern 4 needs the
        // full 10000. The minimum keeps larger values at 4.
        const float pattern = std::trunc(std::min(float(levels[i]) / 10000.0f * 4.0f, 4.0f));
        b->SetNodePattern(cabaiku_edit_cse_impl::Node(2), pattern);
        b->SetNodePattern(cabaiku_edit_cse_impl::Node(4), pattern);
        cabaiku_edit_cse_impl::PlaceAt(b, panel, cabaiku_edit_cse_impl::Node(68 + uint32_t(i)));
    }
}

void CCabaikuEditCse::PlaceMovingParts() {
    PlaceMenuParts();
    PlaceListParts();
    PlaceHostessPanel();
}

// ---- drawing

void CCabaikuEditCse::PriceText(char* out, size_t size) const {
    // Writes the text for the entry under the cursor: a label when it counts as owned, else its
    // price. The leading row, an empty list or a cursor past the end gives a formatted 0.
    out[0] = '\0';
    const bool hair = m_category == 1 && m_listKind < 0;
    // Takes the leading row, if there is one, off the row count. An accessory list of 5 rows has 4
    // entries, so cursor 4 is refused before m_entries is indexed with it.
    const int32_t entries = m_listLength - (CabaikuListRowOf(*this, 0) - 0);
    if (m_listCursor < 0 || m_entries == nullptr || m_listCursor >= entries) {
        FormatLargeNumber(out, size, 0, 0, false);
        return;
    }
    const CabaikuItemEntry& e = m_entries[m_listCursor];
    bool owned = m_owned != nullptr && m_owned->Test(e.tableRow);
    // A dress also needs its colour to be owned, so an owned dress in a colour not yet bought
    // shows its price. Without a colour set the dress alone decides.
    if (owned && m_category == 0 && m_listKind < 0) owned = m_ownedColours == nullptr || m_ownedColours->Test(e.colourBit);
    if (hair) {
        if (owned && m_gridRow == 10) {
            // In the colour grid the style counts as the start one only in a colour of the hair colour mask.
            const uint8_t* girl = GetCurrentCabaikuGirl().Bytes();
            // The colour byte is signed, with negative values for none. The range test comes
            // before the shift, which is undefined for negative counts or 32 and more. With mask
            // 0x8, colour 3 keeps the label and colour 2 shows the price.
            const int32_t colour = girl != nullptr ? int8_t(girl[cabaiku_block::kSelectionsAt + 1]) : -1;
            owned = m_hairMask != nullptr && colour >= 0 && colour < 32 && (*m_hairMask >> colour & 1u) != 0;
        }
        if (owned) {
            std::snprintf(out, size, "%s", ecse::kStartHair);
            return;
        }
    } else if (owned) {
        std::snprintf(out, size, "%s", ecse::kOwned);
        return;
    }
    FormatLargeNumber(out, size, e.price, 0, false);
}

void CCabaikuEditCse::DrawItemRows() const {
    using namespace cabaiku_edit_cse_impl;
    CSEObj* panel = Obj(ecse::kItemList);
    if (!m_listOpen || m_category == 1 || !Shown(panel)) return;
    const bool accessory = m_listKind >= 0;
    const bool everyday = !accessory && !Named(650);
    const int32_t lead = accessory || everyday ? 1 : 0;
    for (int32_t r = 0; r < ecse::kVisibleRows; ++r) {
        const int32_t row = m_first + r;
        CSEObj* badge = r < ecse::kNewBadges ? m_newBadges[r] : nullptr;
        // Badge instances keep their state between frames, so a row without an entry must hide its
        // own badge.
        if (row >= m_listLength) {
            Hide(badge);
            continue;
        }
        // -1 is the leading row, which has a fixed name and neither icon nor badge.
        const int32_t index = row - lead;
        const char* name = index < 0 ? (accessory ? ecse::kNoAccessory : ecse::kEverydayClothes) : m_entries != nullptr ? m_entries[index].name : "";
        if (FontAt(panel, Node(23 + uint32_t(r)), ecse::kTextOrder)) g_pFont->Printf("%s", name);
        if (index >= 0 && m_entries != nullptr) DrawIcon(panel, Node(9 + uint32_t(r)), m_entries[index].icon);
        if (index >= 0 && m_entries != nullptr && m_entries[index].newBadge != 0 && badge != nullptr) {
            PlaceAt(badge, panel, Node(23 + uint32_t(r)), 300.0f, 0.0f);
            // The badge is moved to its row every frame but opened only if it is not shown,
            // otherwise its opening animation would restart on each draw.
            if (!Shown(badge)) Open(badge);
        } else {
            Hide(badge);
        }
    }
    char price[64];
    PriceText(price, sizeof price);
    if (FontAt(panel, Node(30), ecse::kTextOrder)) g_pFont->Printf("%s", price);
}

void CCabaikuEditCse::DrawHairRows() const {
    using namespace cabaiku_edit_cse_impl;
    CSEObj* panel = Obj(ecse::kHairList);
    // Presets use the same panel, but without m_listOpen, which keeps hair names and prices off
    // their rows.
    if (!m_listOpen || m_category != 1 || !Shown(panel)) return;
    for (int32_t r = 0; r < ecse::kVisibleRows; ++r) {
        const int32_t row = m_first + r;
        if (row >= m_listLength || m_entries == nullptr) break;
        if (FontAt(panel, 0x10009u + uint32_t(r), ecse::kTextOrder)) g_pFont->Printf("%s", m_entries[row].name);
    }
    char price[64];
    PriceText(price, sizeof price);
    if (FontAt(panel, Node(16), ecse::kTextOrder)) g_pFont->Printf("%s", price);
}

// No state is tested here. FontAt prints nothing while the colour panel is hidden, so the names
// come and go with that object.
void CCabaikuEditCse::DrawHairColourNames() const {
    CSEObj* colours = Obj(ecse::kHairColours);
    for (uint32_t i = 0; i < 3; ++i)
        if (cabaiku_edit_cse_impl::FontAt(colours, 0x30007u + i, ecse::kColourNameOrder)) g_pFont->Printf("%s", ecse::kHairColourNames[i]);
}

void CCabaikuEditCse::DrawMakeupRows() const {
    CSEObj* panel = Obj(ecse::kMakeupPanel);
    if (!m_makeupOpen) return;
    // The second bound keeps the caption index within the 11 make-up rows.
    for (int32_t r = 0; r < ecse::kVisibleRows && m_first + r < 11; ++r)
        if (cabaiku_edit_cse_impl::FontAt(panel, 0x2000Au + uint32_t(r), ecse::kTextOrder))
            g_pFont->Printf("%s", ecse::kMakeupCaptions[m_first + r]);
}

void CCabaikuEditCse::DrawPresetRows() const {
    using namespace cabaiku_edit_cse_impl;
    CSEObj* panel = Obj(ecse::kHairList);
    if (m_presetState == 0 || !Shown(panel)) return;
    for (int32_t s = 0; s < 7; ++s) {
        const uint8_t* preset = GetCabaikuPreset(s);
        // The stored name may fill its field without a terminator, so the buffer has one zeroed
        // byte more. An empty name or a missing preset block prints the table's text 111 instead.
        char name[cabaiku_block::kPresetAppearanceAt + 1] = {};
        if (preset != nullptr) std::memcpy(name, preset, cabaiku_block::kPresetAppearanceAt);
        if (FontAt(panel, 0x10009u + uint32_t(s), ecse::kTextOrder)) g_pFont->Printf("%s", name[0] != '\0' ? name : GetStrTbl14Text(1, 111));
    }
    if (m_presetState == 2 && FontAt(panel, Node(16), ecse::kTextOrder)) {
        // Position and size are set after FontAt, which would otherwise overwrite them from the
        // node.
        g_pFont->m_x = 300;
        g_pFont->SetSize(18);
        g_pFont->Printf("%s", GetStrTbl14Text(1, 112 + std::clamp(m_presetCommand, 0, 2)));
    }
}

void CCabaikuEditCse::DrawHostessPanel() const {
    using namespace cabaiku_edit_cse_impl;
    CSEObj* panel = Obj(ecse::kHostessPanel);
    if (m_nameBlock == nullptr || !Shown(panel)) return;
    const CabaikuValues v(const_cast<uint8_t*>(m_nameBlock));
    char name[cabaiku_block::kNameBytes + 1] = {};
    std::memcpy(name, m_nameBlock + cabaiku_block::kNameAt, cabaiku_block::kNameBytes);
    if (FontAt(panel, Node(54), ecse::kTextOrder)) g_pFont->Printf("%s", name);
    if (FontAt(panel, Node(57), ecse::kTextOrder)) g_pFont->Printf("No.%d", v.Rank());
    char sales[64];
    // The stored figure counts thousands, so 1250 prints as 1250000 before grouping. The product
    // fits int32_t up to a stored 2147483.
    FormatLargeNumber(sales, sizeof sales, int32_t(v.Sales()) * 1000, 0, true);
    if (FontAt(panel, Node(56), ecse::kTextOrder)) g_pFont->Printf("%s", sales);
}

void CCabaikuEditCse::DrawFundsAndCost() const {
    using namespace cabaiku_edit_cse_impl;
    CSEObj* panel = Obj(ecse::kCostPanel);
    if (!Shown(panel)) return;
    // Without save data the funds count as 0, so any positive cost is drawn in red.
    const int32_t funds = g_pSaveData != nullptr ? g_pSaveData->GetCounter(5) : 0;
    const int32_t cost = m_cost != nullptr ? *m_cost : 0;
    char text[64];
    FormatLargeNumber(text, sizeof text, funds, 5, true);
    if (FontAt(panel, Node(2), ecse::kTextOrder)) g_pFont->Printf("%10s", text);
    FormatLargeNumber(text, sizeof text, cost, 5, true);
    // Equal amounts count as covered: 5000 against a cost of 5000 keeps the node's colour, and
    // 5001 turns red.
    if (FontAt(panel, Node(3), ecse::kTextOrder)) {
        // Red (alpha kept) while the funds do not cover the cost.
        if (funds < cost) g_pFont->m_colour = (g_pFont->m_colour & 0xFF000000u) | 0x00FF0000u;
        g_pFont->Printf("%10s", text);
    }
}

void CCabaikuEditCse::DrawHints() const {
    using namespace cabaiku_edit_cse_impl;
    CSEObj* hint = Obj(ecse::kHint);
    if (m_hint && FontAt(hint, Node(2), ecse::kPanelTextOrder)) {
        // The scale is set after FontAt, since its reset would undo it, and it lasts only until
        // the next FontAt.
        if (GetLanguageIndex() == 0) {
            g_pFont->m_scaleX = 0.95f;
            g_pFont->m_scaleY = 1.0f;
        }
        g_pFont->Printf("%s", ecse::kHintText);
    }
    CSEObj* panel = Obj(ecse::kDescription);
    if (m_describing != nullptr && FontAt(panel, Node(3), ecse::kPanelTextOrder)) g_pFont->Printf("%s", m_describing->description);
}

void CCabaikuEditCse::Draw() {
    if (m_layout == nullptr || !m_layout->IsBuilt()) return;
    // The description entry is forgotten once its panel has gone.
    const CSEObj* panel = Obj(ecse::kDescription);
    // Done before the font test, so that the entry is dropped even when nothing can be printed,
    // and before DrawHints, which would read it.
    if (m_describing != nullptr &&
        (!cabaiku_edit_cse_impl::Shown(panel) || (panel->m_animId == ecse::kAnimClose && panel->IsFinished())))
        m_describing = nullptr;
    if (g_pFont == nullptr) return;
    // Each of these checks its own state and panel, so all can be called whichever view is open.
    DrawItemRows();
    DrawHairRows();
    DrawHairColourNames();
    DrawMakeupRows();
    DrawPresetRows();
    DrawHostessPanel();
    DrawFundsAndCost();
    DrawHints();
}
