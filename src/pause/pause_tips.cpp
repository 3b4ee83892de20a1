/*
 * Runs a page of three levels: a list of categories, the tips of the chosen one, and a window with
 * a tip's text, keeping a read flag per tip in the save data. Step is the frame: it waits for the
 * tips table and the layout, lets the handler of the current focus take the input, then brings row
 * animations, cursors and badges in line with the result. Going from one list to the next level
 * takes two stages, an animation started by the input and a change of focus once it has finished.
 * Draw prints from the same selection and scroll values, so it has to follow Step.
 */
#include "src/pause/pause_tips.h"

#include <cstring>
#include <utility>

#include "engine/input/input_mouse.h"
#include "src/action/action_pause.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/cse/layout.h"
#include "src/file/file_tips.h"
#include "src/msg/language_index.h"
#include "src/pause/pause_layout.h"
#include "src/pause/pause_sound.h"
#include "src/pause/pause_texts.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace {
namespace tips_page {

constexpr int32_t kListenerRow = 7;
constexpr int32_t kReadFlagSection = 10;
constexpr uint32_t kPriority = 0xB000, kRowPriority = 0xA000;
constexpr uint32_t kAnimFlag = 64, kStopFlag = 4;
// The layout object each of the four row sets is made from: category rows, tip rows, category
// badges, tip badges. The index is the set number used with m_rows.
constexpr int32_t kRowKinds[4] = {2, 4, 7, 8};
// The nodes of the first visible rows; row i stands at the node plus i. Eight rows take nodes 48
// to 55 and 59 to 66, directly before the bar nodes of each list.
constexpr uint32_t kCategoryNode = 48, kTipNode = 59;
constexpr uint32_t kDetailTitleNode = 13, kDetailTextNode = 14, kRowTextNode = 2;
constexpr int32_t kLineBytes = 260;

uint32_t NodeId(int32_t object, uint32_t node) { return PauseNodeId(object, node); }
constexpr uint32_t kCategoryBarA = 56, kCategoryBarB = 57, kTipBarA = 67, kTipBarB = 68;
constexpr int32_t kTextPriority = 0xA000, kDetailPriority = 0x9000;
constexpr int32_t kWrapWidth = 1000, kWrapBytes = 4096;
// The detail window's page squares (top, left, 30 x 30).
constexpr int32_t kPageTop = 280, kBackLeft = 280, kForwardLeft = 975, kPageSide = 30;
// The detail window's and the page arrows' closing animations.
constexpr int32_t kDetailObj = 5, kArrowsObj = 6, kDetailClosing = 2, kArrowsClosing = 4;

CSEObj* RootObj(int32_t n) { return PauseRootObj(n); }

void PlaceAt(CSEObj* frame, CSEObj* o, uint32_t node) { PausePlaceAt(frame, 0, node, o); }

// The two nodes give the ends of the box, and the 8 is the number of visible rows. An empty list
// or a node that cannot be found draws nothing.
void DrawBar(CSEObj* frame, uint32_t a, uint32_t b, int32_t top, int32_t total) {
    float p[2], q[2];
    if (total <= 0 || !PauseNodePosition(frame, NodeId(0, a), p) || !PauseNodePosition(frame, NodeId(0, b), q)) return;
    DrawSpriteBox(p[0], p[1], q[0], q[1], kTextPriority, top, 8, total);
}

// Looked up on each call and not kept, so the pointer follows the save data. Null when there is no
// save data or no such section, which the callers test.
uint8_t* ReadFlags() {
    if (g_pSaveData == nullptr) return nullptr;
    uint8_t* section = g_pSaveData->Section(kReadFlagSection);
    return section != nullptr ? section + small_state::kTipsAt : nullptr;
}

// A missing object counts as finished; otherwise the stages that wait for an animation would never
// end when the page runs without a layout.
bool Finished(const CSEObj* o) { return o == nullptr || o->IsFinished(); }

void Play(CSEObj* o, int32_t anim, uint32_t flags) {
    if (o != nullptr) o->SetAnim(anim, flags);
}

// Unlike Play, this also unhides the object, so it is the one to use for objects that start
// hidden.
void PlayThen(CSEObj* o, int32_t anim, int32_t next, uint32_t flags) {
    if (o == nullptr) return;
    o->SetHidden(0);
    o->SetAnim(anim, flags);
    o->SetNextAnim(next, flags);
}

// Prints a text at a node of an object, line by line at each "\n"; a line longer than the 259-byte line
// buffer is printed in pieces rather than overflowing it.
void PrintLines(CSEObj* o, uint32_t node, const char* text) {
    if (o == nullptr || g_pFont == nullptr || text == nullptr) return;
    o->SetupFontFromNode(node, 0);
    g_pFont->m_z = float(kDetailPriority);
    char line[kLineBytes];
    const char* p = text;
    while (*p != '\0') {
        // An empty line gives a length of 0 and still prints its line break, and the skip below
        // moves past the "\n", so the loop advances. A line of 300 bytes is printed as 259 and
        // then 41; its "\n" is skipped only after the second piece, when the rest of the line
        // fits.
        size_t n = std::strcspn(p, "\n");
        const size_t piece = n < size_t(kLineBytes - 1) ? n : size_t(kLineBytes - 1);
        std::memcpy(line, p, piece);
        line[piece] = '\0';
        g_pFont->Printf("%s\n", line);
        p += piece;
        if (piece == n && *p == '\n') ++p;
    }
}

}  // namespace tips_page
}  // namespace

int32_t GetTipsReadFlagCount() { return tips_page::ReadFlags() != nullptr ? small_state::kTips : 0; }

// A row out of range, such as the -1 TipRow gives without a table, counts as read, as does every
// row when there is no save data. Such rows therefore never raise a badge.
bool IsTipRead(int32_t row) {
    const uint8_t* flags = tips_page::ReadFlags();
    if (flags == nullptr || row < 0 || row >= small_state::kTips) return true;
    return flags[row] != 0;
}

void SetTipRead(int32_t row) {
    uint8_t* flags = tips_page::ReadFlags();
    if (flags != nullptr && row >= 0 && row < small_state::kTips) flags[row] = 1;
}

CPauseTips::CPauseTips() : m_detailWrap(tips_page::kWrapBytes) { COwnedSIXAXISListener::Attach(&m_listener, 0, tips_page::kListenerRow); }

CPauseTips::~CPauseTips() {
    Close();
    COwnedSIXAXISListener::Release(&m_listener);
}

// Animation 2 is the one StartClosing gives every object; the page is finished when the frame has
// played it to its end.
int32_t CPauseTips::IsFinished() {
    using namespace tips_page;
    CSEObj* o = Obj(0);
    return o != nullptr && o->m_animId == 2 && o->HasReachedEnd() ? 1 : 0;
}

void CPauseTips::Open() {
    using namespace tips_page;
    m_closing = 0;
    m_focus = kCategories;
    m_forward = m_backward = 0;
    m_category = m_categoryTop = m_tip = m_tipTop = 0;
    if (m_layout == nullptr) m_layout = new CCSEObjAll("pjs_pause_tips", 1);
    // While this is false Obj returns null and Draw does nothing; Step sets the layout up in a
    // later frame.
    m_layoutReady = false;
    if (m_tips == nullptr) {
        // A table that is already present is kept. Only one created here is marked as owned, which
        // decides whether Close deletes it.
        m_tips = new CFileTips("data/pause/tips.bin");
        m_ownsTips = true;
    }
}

void CPauseTips::Close() {
    using namespace tips_page;
    for (auto& set : m_rows)
        for (CSEObj*& o : set) {
            // The row objects were made from the layout's slot, so they go before the layout does.
            delete o;
            o = nullptr;
        }
    delete m_layout;
    m_layout = nullptr;
    m_layoutReady = false;
    if (m_ownsTips) delete m_tips;
    m_tips = nullptr;
}

// Null until the layout is set up, so callers test the result or pass it to helpers that accept
// null.
CSEObj* CPauseTips::Obj(int32_t n) const {
    using namespace tips_page;
    return m_layout != nullptr && m_layoutReady ? m_layout->GetObj(n) : nullptr;
}

int32_t CPauseTips::TipCount() const { return m_tips != nullptr ? m_tips->catalog.GetTipCount(m_category) : 0; }

int32_t CPauseTips::TipRow(int32_t tip) const {
    using namespace tips_page;
    return m_tips != nullptr ? m_tips->catalog.GetTipRow(m_category, tip) : -1;
}

bool CPauseTips::CategoryHasUnread(int32_t category) const {
    using namespace tips_page;
    if (m_tips == nullptr) return false;
    for (int32_t t = 0; t < m_tips->catalog.GetTipCount(category); ++t)
        if (!IsTipRead(m_tips->catalog.GetTipRow(category, t))) return true;
    return false;
}

void CPauseTips::SetupLayout() {
    using namespace tips_page;
    const int32_t common = CseGetCommonTextureId();
    for (int32_t n = 0; n < m_layout->GetObjCount(); ++n) {
        CSEObj* o = m_layout->GetObj(n);
        if (o == nullptr) continue;
        if (common >= 0) o->SetTextureOverride(common);
        // Objects 2 to 8 start hidden: 2, 4, 7 and 8 are only patterns for the rows made below, 3
        // is the tip cursor, and 5 and 6 are the detail window and its arrows, which appear when
        // their level is opened.
        if (n >= 2 && n <= 8) {
            o->m_priority = uint16_t(n == 5 || n == 6 ? kRowPriority : kPriority);
            o->SetHidden(1);
            continue;
        }
        o->m_priority = uint16_t(kPriority);
        PlayThen(o, 0, 1, kAnimFlag);
    }
    // Makes four sets of eight objects. The badge sets start visible like the others; UpdateBadges
    // then hides those with nothing unread.
    for (int32_t set = 0; set < 4; ++set)
        for (int32_t i = 0; i < kRows; ++i) {
            CSEObj* o = new CSEObj(m_layout->GetSlot(), kRowKinds[set], 1);
            o->m_priority = uint16_t(kPriority);
            if (common >= 0) o->SetTextureOverride(common);
            PlayThen(o, 0, 1, kAnimFlag);
            m_rows[set][i] = o;
        }
    for (int32_t n : {2, 0})
        if (CSEObj* o = RootObj(n)) {
            o->SetAnim(0, 0);
            o->SetHidden(0);
        }
    // Set last, because from here on Obj hands out the layout's objects and Step no longer calls
    // this method.
    m_layoutReady = true;
}

void CPauseTips::PlaceCursors() {
    using namespace tips_page;
    CSEObj* frame = Obj(0);
    // The cursor's node follows from the row on screen: category 10 with category 5 on top is row
    // 5, so node 53.
    PlaceAt(frame, Obj(1), kCategoryNode + uint32_t(m_category - m_categoryTop));
    // The tip cursor has no place while the categories have the focus; it is placed again from the
    // frame the focus moves to the tips.
    if (m_focus != kCategories) PlaceAt(frame, Obj(3), kTipNode + uint32_t(m_tip - m_tipTop));
}

// Repeated every frame, also while closing, so that rows stay on the frame's nodes as the frame is
// animated. A row and its badge share a node: sets 0 and 2 use the category nodes, sets 1 and 3
// the tip nodes. The position is read only after Evaluate has run with it attached.
void CPauseTips::PlaceRows() {
    using namespace tips_page;
    CSEObj* frame = Obj(0);
    if (frame == nullptr) return;
    for (int32_t i = 0; i < kRows; ++i) {
        float pos[2] = {};
        frame->AttachNodePosition(NodeId(0, kCategoryNode + uint32_t(i)), pos, 1);
        frame->Evaluate();
        for (int32_t set : {0, 2})
            if (m_rows[set][i] != nullptr) m_rows[set][i]->SetPosition(pos[0], pos[1]);
        frame->AttachNodePosition(NodeId(0, kTipNode + uint32_t(i)), pos, 1);
        frame->Evaluate();
        for (int32_t set : {1, 3})
            if (m_rows[set][i] != nullptr) m_rows[set][i]->SetPosition(pos[0], pos[1]);
    }
}

void CPauseTips::HideClosedDetail() {
    using namespace tips_page;
    // The animation number is tested as well as its end, so a window that has merely finished
    // opening stays up. The arrows close with 4 and not 2 because TurnPage uses their animations 2
    // and 3.
    for (const auto& [object, closing] : {std::pair{kDetailObj, kDetailClosing}, std::pair{kArrowsObj, kArrowsClosing}})
        if (CSEObj* o = Obj(object); o != nullptr && !o->IsHidden() && o->m_animId == closing && o->IsFinished()) o->SetHidden(1);
}

void CPauseTips::UpdateBadges() {
    using namespace tips_page;
    bool any = false;
    auto show = [&](CSEObj* badge, bool visible) {
        if (badge == nullptr) return;
        badge->SetHidden(visible ? 0 : 1);
        if (!visible) return;
        // Every shown badge takes the time of the first one, so they blink together.
        if (!any) m_badgeTime = badge->m_time;
        else badge->m_time = m_badgeTime;
        any = true;
    };
    const int32_t listed = m_tips != nullptr ? m_tips->catalog.GetListedCount() : 0;
    // Rows past the end of the list fail the first test and are hidden without a look at the
    // catalog. Categories come before tips, so a visible category badge sets the time for the tip
    // badges too.
    for (int32_t i = 0; i < kRows; ++i) show(m_rows[2][i], m_categoryTop + i < listed && CategoryHasUnread(m_categoryTop + i));
    const int32_t n = TipCount();
    for (int32_t i = 0; i < kRows; ++i) show(m_rows[3][i], m_tipTop + i < n && !IsTipRead(TipRow(m_tipTop + i)));
    m_badgeTimeValid = any ? 1 : 0;
}

// The closing mark is set even without a layout, as it is what stops further input. Play leaves
// hidden objects hidden, so running the animation on all of them brings none into view.
void CPauseTips::StartClosing() {
    using namespace tips_page;
    m_closing = 1;
    if (m_layout == nullptr || !m_layoutReady) return;
    for (int32_t n = 0; n < m_layout->GetObjCount(); ++n) Play(m_layout->GetObj(n), 2, tips_page::kAnimFlag);
    for (auto& set : m_rows)
        for (CSEObj* o : set) Play(o, 2, tips_page::kAnimFlag);
    for (int32_t n : {2, 0}) Play(RootObj(n), 2, 0);
}

void CPauseTips::Update() { Step(ReadPauseInput(m_listener)); }

void CPauseTips::Step(const PauseInput& in) {
    using namespace tips_page;
    if (m_layout == nullptr || m_tips == nullptr || !m_tips->IsLoaded()) return;
    if (!m_layoutReady) {
        // A project that cannot be read never sets up: the page then runs without drawing, so that it can
        // still be left.
        if (m_layout->Setup(1) != 0) SetupLayout();
        else if (!m_layout->HasFailed()) return;
    }
    PlaceRows();
    // While closing, rows and cursors still follow the moving frame, but input, badges and row
    // animations stop; a later row animation would replace the closing one.
    if (m_closing != 0) {
        PlaceCursors();
        return;
    }
    SubmitGuide();
    HandleInput(in);
    HideClosedDetail();
    for (int32_t i = 0; i < kRows; ++i) {
        // Animation 2 marks the selected row and 1 the others. It is started only when the number
        // differs, since starting it each frame would hold it at its beginning. No tip row is
        // marked while the categories have the focus.
        const int32_t category = m_categoryTop + i == m_category ? 2 : 1;
        const int32_t tip = m_focus != kCategories && m_tipTop + i == m_tip ? 2 : 1;
        if (m_rows[0][i] != nullptr && m_rows[0][i]->m_animId != category) Play(m_rows[0][i], category, tips_page::kStopFlag);
        if (m_rows[1][i] != nullptr && m_rows[1][i]->m_animId != tip) Play(m_rows[1][i], tip, tips_page::kStopFlag);
    }
    PlaceCursors();
    UpdateBadges();
}

void CPauseTips::SubmitGuide() const { SubmitPauseGuide(m_focus != kDetail ? 22 : 0, 15); }

void CPauseTips::HandleInput(const PauseInput& in) {
    using namespace tips_page;
    switch (m_focus) {
    case kCategories: CategoryInput(in); break;
    case kTips: TipInput(in); break;
    default: DetailInput(in); break;
    }
}

void CPauseTips::CategoryInput(const PauseInput& in) {
    using namespace tips_page;
    // Second stage of a confirm: input is ignored until the cursor's animation 3 has finished,
    // then the tip cursor appears and the tips start at the top.
    if (m_forward != 0) {
        if (!Finished(Obj(1))) return;
        m_forward = 0;
        PlayThen(Obj(3), 0, 1, tips_page::kStopFlag);
        m_focus = kTips;
        m_tip = m_tipTop = 0;
        return;
    }
    const int32_t listed = m_tips != nullptr ? m_tips->catalog.GetListedCount() : 0;
    if (in.mouse) {
        int32_t row = m_category - m_categoryTop;
        // The hovered row is a screen row, so the scroll is added before comparing with the count;
        // rows below a short list are not selectable.
        if (PauseHoverRow(120, 214, 256, 40, 4, kRows, &row) && m_categoryTop + row < listed) {
            m_category = m_categoryTop + row;
            PlayPauseCue(kPauseCueCursor);
        }
    }
    if (in.cancel) {
        PlayPauseCue(kPauseCueCancel);
        StartClosing();
        return;
    }
    if (in.confirm) {
        // A category without tips cannot be entered, so the tip level can rely on at least one
        // tip.
        if (TipCount() > 0) {
            Play(Obj(1), 3, tips_page::kStopFlag);
            m_forward = 1;
            PlayPauseCue(kPauseCueDecide);
        }
        return;
    }
    // A fresh press is handed on even at the first entry, while a held button stops there: with
    // the cursor on 0, only a new press reaches the step function. Down works the same way at the
    // last entry.
    if (in.Pressed(kPadMenuUp) || (in.Repeated(kPadMenuUp) && m_category > 0)) {
        PauseListStepUp(&m_category, &m_categoryTop, listed, kRows);
        PlayPauseCue(kPauseCueCursor);
    } else if (in.Pressed(kPadMenuDown) || (in.Repeated(kPadMenuDown) && m_category < listed - 1)) {
        PauseListStepDown(&m_category, &m_categoryTop, listed, kRows);
        PlayPauseCue(kPauseCueCursor);
    }
}

void CPauseTips::TipInput(const PauseInput& in) {
    using namespace tips_page;
    const int32_t n = TipCount();
    // Second stage of a confirm: the window opens, and the arrows with it only if there is another
    // tip to turn to. The tip is marked read here, when its text comes up, and not when the button
    // is pressed.
    if (m_forward != 0) {
        if (!Finished(Obj(3))) return;
        m_forward = 0;
        PlayThen(Obj(5), 0, 1, tips_page::kStopFlag);
        if (n > 1) PlayThen(Obj(6), 0, 1, tips_page::kStopFlag);
        SetTipRead(TipRow(m_tip));
        m_focus = kDetail;
        return;
    }
    // Second stage of a cancel, after the tip cursor's animation 2. The selection is cleared so
    // that the next category starts at its first tip.
    if (m_backward != 0) {
        if (!Finished(Obj(3))) return;
        m_backward = 0;
        Play(Obj(1), 1, tips_page::kStopFlag);
        m_tip = m_tipTop = 0;
        m_focus = kCategories;
        return;
    }
    if (in.mouse) {
        int32_t row = m_tip - m_tipTop;
        if (PauseHoverRow(120, 505, 585, 40, 4, kRows, &row) && m_tipTop + row < n) {
            m_tip = m_tipTop + row;
            PlayPauseCue(kPauseCueCursor);
        }
        // The wheel scrolls the list by one row, the cursor with it.
        if ((in.wheel > 0 && m_tipTop + kRows < n) || (in.wheel < 0 && m_tipTop > 0)) {
            m_tipTop += in.wheel;
            m_tip += in.wheel;
            PlayPauseCue(kPauseCueCursor);
        }
    }
    if (in.cancel) {
        Play(Obj(3), 2, tips_page::kStopFlag);
        m_backward = 1;
        PlayPauseCue(kPauseCueCancel);
        return;
    }
    if (in.confirm) {
        Play(Obj(3), 3, tips_page::kStopFlag);
        m_forward = 1;
        PlayPauseCue(kPauseCueDecide);
        return;
    }
    bool moved = false;
    if (in.Pressed(kPadMenuUp) || (in.Repeated(kPadMenuUp) && m_tip > 0)) {
        PauseListStepUp(&m_tip, &m_tipTop, n, kRows);
        moved = true;
    } else if (in.Pressed(kPadMenuDown) || (in.Repeated(kPadMenuDown) && m_tip < n - 1)) {
        PauseListStepDown(&m_tip, &m_tipTop, n, kRows);
        moved = true;
    }
    // With a single tip a fresh press still calls the step function, but the cursor has nowhere to
    // go, so no sound is played.
    if (moved && n > 1) PlayPauseCue(kPauseCueCursor);
}

// Turning a page only moves the tip selection, which Draw uses for the window's title and text.
// The tip list behind it moves along, so a cancel returns to the tip last shown.
void CPauseTips::TurnPage(int32_t step) {
    using namespace tips_page;
    const int32_t n = TipCount();
    if (n <= 0) return;
    // The list steps keep the first visible tip with the cursor, so it stays within the eight rows.
    if (step < 0) PauseListStepUp(&m_tip, &m_tipTop, n, kRows);
    else PauseListStepDown(&m_tip, &m_tipTop, n, kRows);
    // Confirming marked only the tip the window opened with; each one turned to is marked here.
    SetTipRead(TipRow(m_tip));
    if (CSEObj* arrows = Obj(6)) {
        // The arrows play 2 for back or 3 for forward, then return to their resting animation 1.
        arrows->SetAnim(step < 0 ? 2 : 3, tips_page::kStopFlag);
        arrows->SetNextAnim(1, tips_page::kStopFlag);
    }
    if (n > 1) PlayPauseCue(kPauseCueCursor);
}

void CPauseTips::DetailInput(const PauseInput& in) {
    using namespace tips_page;
    const int32_t n = TipCount();
    if (in.cancel) {
        // Both stay up while they close; HideClosedDetail takes them down at the end.
        Play(Obj(kDetailObj), kDetailClosing, tips_page::kStopFlag);
        Play(Obj(kArrowsObj), kArrowsClosing, tips_page::kStopFlag);
        Play(Obj(3), 1, tips_page::kStopFlag);
        // The focus changes at once here, without waiting for an animation as the lists do, so the
        // tip list takes input while the window is still closing.
        m_focus = kTips;
        PlayPauseCue(kPauseCueCancel);
        return;
    }
    bool back = false, forward = false;
    if (in.mouse && in.click) {
        // The right and bottom edges are excluded: the back square from 280 accepts x values 280
        // to 309.
        auto inside = [&](int32_t left) {
            return in.cursorX >= left && in.cursorX < left + kPageSide && in.cursorY >= kPageTop &&
                   in.cursorY < kPageTop + kPageSide;
        };
        back = inside(kBackLeft);
        forward = inside(kForwardLeft);
    }
    // A click counts like a fresh press, so it is also passed on at the first or last tip. Back is
    // tested first, so at most one page is turned per frame.
    if (back || in.Pressed(kPadMenuLeft) || (in.Repeated(kPadMenuLeft) && m_tip > 0)) TurnPage(-1);
    else if (forward || in.Pressed(kPadMenuRight) || (in.Repeated(kPadMenuRight) && m_tip < n - 1)) TurnPage(1);
}

void CPauseTips::Draw() {
    using namespace tips_page;
    if (!m_layoutReady || m_tips == nullptr || !m_tips->IsLoaded() || g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    const TipsCatalog& c = m_tips->catalog;
    const int32_t n = TipCount();
    // Only rows backed by an entry get a text; row objects past the end of a short list stay
    // without one.
    for (int32_t i = 0; i < kRows; ++i) {
        if (m_categoryTop + i < c.GetListedCount() && m_rows[0][i] != nullptr) {
            m_rows[0][i]->SetupFontFromNode(NodeId(kRowKinds[0], kRowTextNode), 0);
            g_pFont->m_z = float(kTextPriority);
            g_pFont->Printf("%s", c.GetCategoryName(m_categoryTop + i));
        }
        if (m_tipTop + i < n && m_rows[1][i] != nullptr) {
            m_rows[1][i]->SetupFontFromNode(NodeId(kRowKinds[1], kRowTextNode), 0);
            g_pFont->m_z = float(kTextPriority);
            g_pFont->Printf("%s", c.GetTipTitle(m_category, m_tipTop + i));
        }
    }
    CSEObj* frame = Obj(0);
    DrawBar(frame, kCategoryBarA, kCategoryBarB, m_categoryTop, c.GetListedCount());
    DrawBar(frame, kTipBarA, kTipBarB, m_tipTop, n);
    // This area belongs to the root page's layout, not this one, and may be missing. Its text
    // follows the focus: the category's description, the prompt for the tip list, or the help for
    // the window.
    if (CSEObj* area = RootObj(2)) {
        const char* text = m_focus == kCategories ? c.GetCategoryDescription(m_category)
                           : m_focus == kTips      ? PauseText(PauseTextId::kTipsDetailPrompt)
                                                   : PauseText(PauseTextId::kTipsDetailHelp);
        area->SetupFontFromNode(NodeId(2, 4), 0);
        g_pFont->m_z = float(kTextPriority);
        g_pFont->Printf("%s", text != nullptr ? text : "");
    }
    // The text is printed only while the window has the focus, so it disappears as soon as a
    // cancel starts the closing animation.
    if (m_focus == kDetail) {
        CSEObj* detail = Obj(5);
        if (detail != nullptr) {
            detail->SetupFontFromNode(NodeId(5, kDetailTitleNode), 0);
            g_pFont->m_z = float(kDetailPriority);
            g_pFont->Printf("%s", c.GetTipTitle(m_category, m_tip));
            const char* text = c.GetTipDetail(m_category, m_tip);
            // For language index 3 the text is first wrapped to a width of 1000; for the others it
            // is printed with just the line breaks it contains. A null text takes the second path,
            // where PrintLines ignores it.
            if (GetLanguageIndex() == 3 && text != nullptr) {
                detail->SetupFontFromNode(NodeId(5, kDetailTextNode), 0);
                PrintLines(detail, NodeId(5, kDetailTextNode), m_detailWrap.Get(text, kWrapWidth));
            } else {
                PrintLines(detail, NodeId(5, kDetailTextNode), text);
            }
        }
    }
}
