/*
 * Runs a pause page that lists stories in four tabs, with counts, completion badges and a text for
 * the story under the cursor. Step counts the opening frames, waits for the layout to set up, then
 * refreshes the layout and takes input; Draw writes the texts at nodes of the same objects.
 * m_cursor and m_top are indices into the whole list of the current tab, and visible row i shows
 * story m_top + i, so the cursor must stay within the kRows stories from m_top. Until the layout
 * is ready Obj gives null, which lets the page run and close without drawing.
 */
#include "src/pause/pause_substory.h"

#include <cstdio>

#include "src/action/action_pause.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/cse/layout.h"
#include "src/file/file_explanation_substory.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/pause/pause_layout.h"
#include "src/pause/pause_sound.h"
#include "src/pause/pause_texts.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace substory_page {
constexpr int32_t kListenerRow = 7;
constexpr int32_t kOpenFrames = 30;
constexpr uint32_t kRowNode = 44, kTitleNode = 3, kStatusNode = 4;
// Mouse rows are tested against these numbers and not against the layout's nodes, so moving the
// row nodes means changing them too. Rows start 37 + 3 = 40 apart: row 2 begins at 196 + 80 = 276.
constexpr int32_t kRowTop = 196, kRowLeft = 330, kRowWidth = 610, kRowHeight = 37, kRowGap = 3;
constexpr uint32_t kTabArrowNode = 43, kListArrowNode = 51, kTabBadgeNode = 57, kAllBadgeNode = 56;
constexpr uint32_t kBarFirst = 52, kBarSecond = 53;
constexpr uint16_t kPriority = 0xB000, kBarPriority = 0xA000;
// The frame nodes of tabs 0-3.
constexpr uint32_t kTabNodes[4] = {42, 41, 40, 39};
constexpr int32_t kRowObject = 2, kBadgeObject = 5;
// Puts an object at a node of the page's frame (object 0).
void PlaceAt(CSEObj* frame, CSEObj* o, uint32_t node) { PausePlaceAt(frame, 0, node, o); }

// Accepts null so that callers can pass the result of Obj straight in, even before the layout is
// ready.
void Play(CSEObj* o, int32_t anim, uint32_t options = 0) {
    if (o != nullptr) o->SetAnim(anim, options);
}

// The counts' text from the string table is used as a format only when its conversions are exactly two
// "%d" (a text from data must not decide what the arguments are read as).
const char* CountFormat() {
    const char* text = PauseText(PauseTextId::kSubstoryCounts);
    int32_t conversions = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '%') continue;
        if (p[1] == 'd') {
            ++conversions;
            ++p;
        } else {
            // Anything but a 'd' right after the percent sign rejects the whole text, so "%s",
            // "%5d" and even "%%" fall back to the built-in format. A percent sign at the very end
            // does too, as the next character is then the terminator.
            return "%d/%d";
        }
    }
    return conversions == 2 ? text : "%d/%d";
}
}  // namespace substory_page
}  // namespace

// The listener is held for the life of the page object and not per opening: Close leaves it
// attached, and the destructor releases it.
CPauseSubstory::CPauseSubstory() {
    COwnedSIXAXISListener::Attach(&m_listener, 0, substory_page::kListenerRow);
    if (CFileSubstory* t = Table()) t->BuildLists();
    ReadTabFlags();
}

CPauseSubstory::~CPauseSubstory() {
    Close();
    COwnedSIXAXISListener::Release(&m_listener);
}

// A table set on the page itself goes before the global one. Both may be null, so users of the
// result test it.
CFileSubstory* CPauseSubstory::Table() const { return m_table != nullptr ? m_table : g_pFileSubstory; }

void CPauseSubstory::ReadTabFlags() {
    bool any = false;
    for (int32_t t = 0; t < kTabs; ++t) {
        m_tabEnabled[t] = CScenarioState::TestNamedFlag(kTabFlag[t], 1) != 0 ? 1 : 0;
        any = any || m_tabEnabled[t] != 0;
    }
    // With no flag set, all tabs are enabled, so that the page still has a tab to show.
    if (!any)
        for (int32_t& e : m_tabEnabled) e = 1;
}

int32_t CPauseSubstory::EnabledTabs() const {
    int32_t n = 0;
    for (int32_t e : m_tabEnabled) n += e != 0 ? 1 : 0;
    return n;
}

void CPauseSubstory::Open() {
    // Protagonist 0 starts on tab 3, and 1 to 3 start on tabs 0 to 2; a value outside that range
    // starts on tab 0. If the tab is disabled, the search below moves right, wrapping, for at most
    // one full round.
    static constexpr int32_t kFirstTab[4] = {3, 0, 1, 2};
    const int32_t p = GetCurrentProtagonist();
    m_tab = p >= 0 && p < 4 ? kFirstTab[p] : 0;
    // The first tab shown is an enabled one.
    for (int32_t i = 0; i < kTabs && m_tabEnabled[m_tab] == 0; ++i) m_tab = (m_tab + 1) % kTabs;
    m_cursor = m_top = 0;
    m_closing = m_finished = 0;
    m_frames = 0;
    if (m_layout == nullptr) m_layout = new CCSEObjAll("pjs_pause_substory", 1);
    m_layoutReady = false;
    // The root stays marked busy until Step has got past the opening frames and the layout setup.
    SetPauseRootBusy(1);
}

void CPauseSubstory::Close() {
    // Badges and rows were made from the layout's slot, so they are deleted before the layout.
    // Every pointer is set to null, which lets the destructor call Close again after the page was
    // already closed.
    for (CSEObj*& b : m_badges) {
        delete b;
        b = nullptr;
    }
    for (CSEObj*& r : m_rows) {
        delete r;
        r = nullptr;
    }
    delete m_layout;
    m_layout = nullptr;
    m_layoutReady = false;
}

// Tests m_layoutReady and not m_layout, because the layout object exists for some frames before
// SetupLayout has made the rows and badges.
CSEObj* CPauseSubstory::Obj(int32_t n) const { return m_layoutReady ? m_layout->GetObj(n) : nullptr; }

int32_t CPauseSubstory::ListCount() const {
    const CFileSubstory* t = Table();
    return t != nullptr ? int32_t(t->GetListCount(uint32_t(kTabGroup[m_tab]))) : 0;
}

bool CPauseSubstory::IsTabComplete(int32_t tab) const {
    const CFileSubstory* t = Table();
    if (t == nullptr || tab < 0 || tab >= kTabs) return false;
    const uint32_t g = uint32_t(kTabGroup[tab]);
    // Group 0 needs one story fewer than its total: with a total of 20, 19 completed are enough.
    // The signed 64-bit arithmetic makes a total of 0 come out as -1 there instead of wrapping to
    // a huge number.
    const int64_t total = int64_t(t->GetTotalCount(g)) - (g == 0 ? 1 : 0);
    return int64_t(t->GetCompletedCount(g)) >= total;
}

bool CPauseSubstory::IsAllComplete() const {
    const CFileSubstory* t = Table();
    return t != nullptr && t->GetCompletedCount(kSubstoryAllCategories) == t->GetTotalCount(kSubstoryAllCategories);
}

void CPauseSubstory::FormatTabCount(char* out, uint32_t size) const {
    const CFileSubstory* t = Table();
    const uint32_t g = uint32_t(kTabGroup[m_tab]);
    // The second number is the count of listed stories, while IsTabComplete compares with the
    // total count, so the text alone does not tell whether the tab's badge is shown. CountFormat
    // guarantees a format that takes exactly these two ints.
    std::snprintf(out, size, substory_page::CountFormat(), t != nullptr ? int(t->GetCompletedCount(g)) : 0,
                  t != nullptr ? int(t->GetListCount(g)) : 0);
}

void CPauseSubstory::FormatAllCount(char* out, uint32_t size) const {
    const CFileSubstory* t = Table();
    std::snprintf(out, size, substory_page::CountFormat(),
                  t != nullptr ? int(t->GetCompletedCount(kSubstoryAllCategories)) : 0,
                  t != nullptr ? int(t->GetListCount(kSubstoryAllCategories)) : 0);
}

void CPauseSubstory::StepTab(int32_t step) {
    // The search below ends only on an enabled tab, so without one it would never return.
    if (EnabledTabs() == 0) return;
    int32_t tab = m_tab;
    // Adding kTabs keeps the remainder from going negative: a step of -1 from tab 0 gives (0 - 1 +
    // 4) % 4 = 3.
    do tab = (tab + step + kTabs) % kTabs;
    while (m_tabEnabled[tab] == 0);
    // With a single enabled tab the search comes back to it; the list position is then kept and no
    // cue plays.
    if (tab == m_tab) return;
    m_tab = tab;
    m_cursor = m_top = 0;
    PlayPauseCue(kPauseCueCursor);
    if (CSEObj* arrows = Obj(3)) {
        arrows->SetAnim(step < 0 ? 2 : 3, 0);
        arrows->SetNextAnim(1, 0);
    }
    m_changed = 1;
}

// The mouse is handled first, then cancel, then at most one direction, with up tested before down,
// left and right. A wheel turn or hover and a pad step can therefore both move the cursor in one
// frame, while cancel drops the direction.
void CPauseSubstory::HandleInput(const PauseInput& in) {
    const int32_t count = ListCount();
    if (in.mouse) {
        // The wheel scrolls only a list longer than the page, wrapping at both ends; the cursor keeps its row.
        if (in.wheel != 0 && count > kRows) {
            // The cursor's row on screen is saved and added back to the new top. With count -
            // kRows at 20, a turn up from top 0 gives top 20, and a cursor on story 4 goes to
            // story 24.
            const int32_t row = m_cursor - m_top;
            if (in.wheel < 0) m_top = m_top > 0 ? m_top - 1 : count - kRows;
            else m_top = m_top < count - kRows ? m_top + 1 : 0;
            m_cursor = m_top + row;
            PlayPauseCue(kPauseCueCursor);
            m_changed = 1;
        }
        // The hover test starts from the cursor's present row and reports only a change. It covers
        // all kRows rows, so a row below the end of a short list has to be refused here: with 3
        // stories, row 5 does nothing.
        int32_t hovered = m_cursor - m_top;
        if (PauseHoverRow(substory_page::kRowTop, substory_page::kRowLeft, substory_page::kRowWidth, substory_page::kRowHeight,
                          substory_page::kRowGap, kRows, &hovered) &&
            m_top + hovered < count) {
            m_cursor = m_top + hovered;
            PlayPauseCue(kPauseCueCursor);
            m_changed = 1;
        }
    }
    if (in.cancel) {
        PlayPauseCue(kPauseCueCancel);
        StartClosing();
        return;
    }
    if (count > 0 && (in.Pressed(kPadMenuUp) || in.Repeated(kPadMenuUp))) {
        if (m_cursor == 0) {
            if (!in.Pressed(kPadMenuUp)) return;  // a held repeat stops on the first row
            m_cursor = count - 1;
            // A list that fits on one page keeps top 0, as count - kRows would be zero or
            // negative.
            m_top = count - kRows > 0 ? count - kRows : 0;
        } else {
            --m_cursor;
            if (m_cursor < m_top) m_top = m_cursor;
        }
        PlayPauseCue(kPauseCueCursor);
        m_changed = 1;
    } else if (count > 0 && (in.Pressed(kPadMenuDown) || in.Repeated(kPadMenuDown))) {
        if (m_cursor >= count - 1) {
            // A held repeat stops on the last row as well; only a fresh press wraps to the first.
            if (!in.Pressed(kPadMenuDown)) return;
            m_cursor = m_top = 0;
        } else {
            ++m_cursor;
            if (m_cursor >= m_top + kRows) m_top = m_cursor - (kRows - 1);
        }
        PlayPauseCue(kPauseCueCursor);
        m_changed = 1;
    } else if (in.Pressed(kPadMenuLeft) || (in.Repeated(kPadMenuLeft) && m_tab != 0)) {
        // A held left is ignored on tab 0, and a held right on the last tab; from there only a
        // fresh press goes round.
        StepTab(-1);
    } else if (in.Pressed(kPadMenuRight) || (in.Repeated(kPadMenuRight) && m_tab != kTabs - 1)) {
        StepTab(1);
    }
}

// Starts the closing animations and sets m_closing, after which Step goes on refreshing the layout
// but takes no more input. Both cancel and a root that leaves state 0 end up here.
void CPauseSubstory::StartClosing() {
    m_closing = 1;
    CSEObj* frame = Obj(0);
    substory_page::Play(frame, 2);
    if (CSEObj* cursor = Obj(1)) {
        // The mouse may have moved the cursor in the same frame as cancel, after RefreshLayout had
        // placed it, so it is placed again before its animation starts.
        substory_page::PlaceAt(frame, cursor, substory_page::kRowNode + uint32_t(m_cursor - m_top));
        substory_page::Play(cursor, 2);
    }
    substory_page::Play(Obj(3), 4, 4);
    substory_page::Play(Obj(4), 2, 4);
    for (int32_t i = 0; i < kRows; ++i) {
        substory_page::PlaceAt(frame, m_rows[i], substory_page::kRowNode + uint32_t(i));
        // RefreshLayout recognises animation 3 as closing and does not replace it with a normal
        // row state.
        substory_page::Play(m_rows[i], 3, 4);
    }
    substory_page::Play(PauseRootObj(0), 2);
    substory_page::Play(PauseRootObj(2), 2);
}

// Runs once the layout's Setup has succeeded: makes the row and badge instances, then starts the
// opening animations. Every object gets the page's priority and, if there is a common texture (an
// id of 0 or more), that texture as its override.
void CPauseSubstory::SetupLayout() {
    const int32_t common = CseGetCommonTextureId();
    auto prepare = [common](CSEObj* o) {
        o->m_priority = substory_page::kPriority;
        if (common >= 0) o->SetTextureOverride(common);
    };
    for (int32_t n = 0; n < m_layout->GetObjCount(); ++n)
        if (CSEObj* o = m_layout->GetObj(n)) prepare(o);
    for (CSEObj*& r : m_rows) {
        // Each visible row is an instance of its own, so that it can have its own node and
        // animation.
        r = new CSEObj(m_layout->GetSlot(), substory_page::kRowObject, 1);
        prepare(r);
    }
    for (CSEObj*& b : m_badges) {
        b = new CSEObj(m_layout->GetSlot(), substory_page::kBadgeObject, 1);
        prepare(b);
        // Badges start hidden; RefreshLayout shows them once it has checked the completion counts.
        b->SetHidden(1);
    }
    // Must come before the calls below, since Obj returns null for every object while this is
    // unset.
    m_layoutReady = true;
    // The row and badge objects themselves stay out of sight: the page shows its instances.
    if (CSEObj* o = Obj(substory_page::kBadgeObject)) o->SetHidden(1);
    CSEObj* frame = Obj(0);
    substory_page::Play(frame, 0);
    // Step takes no input before setup, so m_top is still 0 and the cursor index is also its row.
    substory_page::PlaceAt(frame, Obj(1), substory_page::kRowNode + uint32_t(m_cursor));
    if (CSEObj* o = Obj(substory_page::kRowObject)) o->SetHidden(1);
    substory_page::PlaceAt(frame, Obj(3), substory_page::kTabArrowNode);
    substory_page::PlaceAt(frame, Obj(4), substory_page::kListArrowNode);
    for (int32_t i = 0; i < kRows; ++i) {
        substory_page::PlaceAt(frame, m_rows[i], substory_page::kRowNode + uint32_t(i));
        substory_page::Play(m_rows[i], 0);
    }
    if (GetPauseRoot() != nullptr)
        for (int32_t n : {0, 2})
            if (CSEObj* o = PauseRootObj(n)) {
                o->SetAnim(0, 0);
                o->SetHidden(0);
            }
}

// Brings every object in line with the current tab, cursor and completion state. Step calls it
// each frame after setup, also while closing, and it does nothing when the layout failed and there
// is no frame object.
void CPauseSubstory::RefreshLayout() {
    const CFileSubstory* t = Table();
    CSEObj* frame = Obj(0);
    if (t == nullptr || frame == nullptr) return;
    for (int32_t tab = 0; tab < kTabs; ++tab) {
        const uint32_t node = PauseNodeId(0, substory_page::kTabNodes[tab]);
        frame->SetNodeHidden(node, m_tabEnabled[tab] == 0 ? 1 : 0);
        const float chosen = tab == m_tab ? 1.0f : 0.0f;
        // The node's time picks the tab's look: 0 plain, 1 chosen, 2 complete, 3 complete and
        // chosen.
        frame->SetNodeTime(node, IsTabComplete(tab) ? chosen + 2.0f : chosen);
    }
    const int32_t count = ListCount();
    substory_page::PlaceAt(frame, Obj(1), substory_page::kRowNode + uint32_t(m_cursor - m_top));
    if (CSEObj* o = Obj(substory_page::kRowObject)) o->SetHidden(1);
    if (CSEObj* arrows = Obj(3)) {
        substory_page::PlaceAt(frame, arrows, substory_page::kTabArrowNode);
        // With one enabled tab there is nothing to step to, so both tab arrows are hidden.
        const int32_t one = EnabledTabs() <= 1 ? 1 : 0;
        arrows->SetNodeHidden(PauseNodeId(3, 1), one);
        arrows->SetNodeHidden(PauseNodeId(3, 2), one);
    }
    if (CSEObj* arrows = Obj(4)) {
        substory_page::PlaceAt(frame, arrows, substory_page::kListArrowNode);
        // The list arrows disappear at the ends of the list although a fresh press still wraps
        // there.
        arrows->SetNodeHidden(PauseNodeId(4, 1), m_cursor == 0 ? 1 : 0);
        arrows->SetNodeHidden(PauseNodeId(4, 2), count == 0 || m_cursor >= count - 1 ? 1 : 0);
    }
    for (int32_t i = 0; i < kRows; ++i) {
        CSEObj* r = m_rows[i];
        if (r == nullptr) continue;
        // Placed before the animation test, so that a row still opening or closing keeps following
        // the frame's node.
        substory_page::PlaceAt(frame, r, substory_page::kRowNode + uint32_t(i));
        // A row in its closing animation, or still coming in, is left to finish it.
        if (r->m_animId == 3 || (r->m_animId == 0 && !r->IsFinished())) continue;
        const int32_t story = m_top + i;
        const bool under = story == m_cursor;
        int32_t anim = 1;
        // Animations 1 and 2 are an open story without and with the cursor, 4 and 5 the same for a
        // completed one. A slot past the end of the list gets 1, and the table is not asked about
        // it.
        if (story < count) anim = t->IsEntryCompleted(uint32_t(story), uint32_t(kTabGroup[m_tab])) != 0 ? (under ? 5 : 4) : (under ? 2 : 1);
        // Set only on a change, so the state a row already shows is not set anew each frame.
        if (r->m_animId != anim) r->SetAnim(anim, 4);
    }
    if (m_badges[0] != nullptr) {
        substory_page::PlaceAt(frame, m_badges[0], substory_page::kTabBadgeNode);
        m_badges[0]->SetHidden(IsTabComplete(m_tab) ? 0 : 1);
    }
    if (m_badges[1] != nullptr) {
        substory_page::PlaceAt(frame, m_badges[1], substory_page::kAllBadgeNode);
        m_badges[1]->SetHidden(IsAllComplete() ? 0 : 1);
    }
}

void CPauseSubstory::Update() { Step(ReadPauseInput(m_listener)); }

void CPauseSubstory::Step(const PauseInput& in) {
    // Cleared before any early return, so the flag tells only about this step.
    m_changed = 0;
    const CFileSubstory* t = Table();
    if (t == nullptr || !t->IsLoaded()) return;
    // The counter runs from 0 to 30 inclusive, so 31 steps with a loaded table pass before setup
    // begins. Steps without a loaded table return above and are not counted.
    if (m_frames <= substory_page::kOpenFrames) {
        ++m_frames;
        return;
    }
    if (!m_layoutReady) {
        if (m_layout == nullptr) return;
        // A project that cannot be read never sets up: the page then runs without drawing, so that it can
        // still be left.
        if (m_layout->Setup(1) != 0) SetupLayout();
        else if (!m_layout->HasFailed()) return;
    }
    // Comes before the closing test because rows, cursor and arrows must stay on their nodes while
    // the closing animations run.
    RefreshLayout();
    if (m_closing != 0) return;
    // The guide holds for one frame and is submitted again each time; it is gone as soon as the
    // page is closing.
    SubmitPauseGuide(0, 15);
    SetPauseRootBusy(0);
    if (CActionPauseRoot* root = GetPauseRoot(); root != nullptr && root->GetState() != 0) {
        // When the root leaves state 0 the page closes without the cancel cue, and this frame's
        // input is dropped.
        m_finished = 1;
        StartClosing();
        return;
    }
    HandleInput(in);
}

// Each text needs its own SetupFontFromNode just before its Printf, as that call sets the font up
// for the node. Drawing does not test m_closing, so the texts stay while the page closes.
void CPauseSubstory::Draw() {
    const CFileSubstory* t = Table();
    CSEObj* frame = Obj(0);
    if (t == nullptr || !t->IsLoaded() || frame == nullptr || g_pFont == nullptr || GetPauseRoot() == nullptr) return;
    g_pFont->ResetDrawState();
    frame->SetupFontFromNode(PauseNodeId(0, 54), 0);
    g_pFont->Printf("%s", PauseText(PauseTextId::kSubstoryHeading));
    // The tab's group number serves both as the index of the protagonist's name and as the
    // category passed to the table.
    const int32_t protagonist = kTabGroup[m_tab];
    frame->SetupFontFromNode(PauseNodeId(0, 55), 0);
    g_pFont->Printf("%s", ProtagonistNameTexts[protagonist] != nullptr ? ProtagonistNameTexts[protagonist] : "");
    char text[32];
    FormatAllCount(text, sizeof text);
    frame->SetupFontFromNode(PauseNodeId(0, 56), 0);
    g_pFont->Printf("%s", text);
    FormatTabCount(text, sizeof text);
    frame->SetupFontFromNode(PauseNodeId(0, 57), 0);
    g_pFont->Printf("%s", text);
    const uint32_t g = uint32_t(protagonist);
    const int32_t count = ListCount();
    for (int32_t i = 0; i < kRows; ++i) {
        if (m_rows[i] == nullptr || m_top + i >= count) continue;
        // Node ids are built with the row object's number and not the row index, because all rows
        // are instances of that one object.
        m_rows[i]->SetupFontFromNode(PauseNodeId(substory_page::kRowObject, substory_page::kTitleNode), 0);
        // A story listed before any row of the table names a title has none: its row stays empty.
        const char* title = t->GetEntryTitle(uint32_t(m_top + i), g);
        g_pFont->Printf("%s", title != nullptr ? title : "");
        m_rows[i]->SetupFontFromNode(PauseNodeId(substory_page::kRowObject, substory_page::kStatusNode), 0);
        g_pFont->Printf("%s", t->GetEntryStatus(uint32_t(m_top + i), g));
    }
    // The description is drawn on an object of the pause root and not of this page's layout. An
    // empty list fails the cursor test, so no entry 0 is asked for.
    if (CSEObj* description = PauseRootObj(2); description != nullptr && m_cursor < count) {
        description->SetupFontFromNode(PauseNodeId(2, 4), 0);
        g_pFont->Printf("%s", t->GetEntryText(uint32_t(m_cursor), g));
    }
    float a[2], b[2];
    // The bar needs a story to show and both corner nodes; when the first lookup fails the second
    // is not made, and neither array is read.
    if (count > 0 && PauseNodePosition(frame, PauseNodeId(0, substory_page::kBarFirst), a) &&
        PauseNodePosition(frame, PauseNodeId(0, substory_page::kBarSecond), b))
        DrawSpriteBox(a[0], a[1], b[0], b[1], substory_page::kBarPriority, m_top, kRows, count);
}
