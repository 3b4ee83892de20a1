/*
 * Runs the choice window of a conversation: it filters the request's options, optionally shuffles
 * them, and lets pad or mouse pick one before a time limit. CCCC::OpenChoice makes the plain, icon
 * or picture window and CCCC::CloseChoice stores the result and deletes it, often from inside the
 * window's own Update. Update reads input through MoveCursor, scrolls, calls Close on confirm,
 * cancel or timeout, and reports once the closing has ended. Cursor positions count shown options,
 * while results, icons and callbacks use request indices, with m_shownIndex mapping one to the
 * other. The icon and picture windows wait for their resources before they run the plain update.
 */
#include "src/msg/msg_choice.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap_category.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/file/file_archive.h"
#include "src/file/file_texture.h"
#include "src/menu/action_pic_sel.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/action/action_message.h"
#include "engine/input/input_mouse.h"
#include "src/wanderer/random15.h"

namespace {
namespace msg_choice {

constexpr float kRowPitch = 40.0f;
constexpr float kWindowPad = 36.0f;
// The select window and its arrows (0xFF00FFFF, opaque) stand at depth 0x7000.
constexpr uint32_t kArrowPriority = 0x7000;
constexpr uint32_t kArrowColour = 0xFF00FFFFu;

// Without an action manager the rate falls back to 60, so time limits and blinking still work.
float FramesPerSecond() { return g_pActionManager != nullptr ? float(g_pActionManager->m_framesPerSecond) : 60.0f; }

void SetPlayerActive(int32_t value) {
    if (CMsgPlay* p = GetCurrentMsgPlay()) p->active = value;
}

// A flagGroup of 65535 or a condition of -1 means no such test. An option with both tests must
// pass both, and both use the same expected value.
bool OptionPasses(const SMsgChoiceOption& o) {
    if (o.flagGroup != 65535 && CScenarioState::TestFlag(o.flagGroup, o.flagBit, o.expected) == 0) return false;
    if (o.condition != -1 && CScenarioState::GetCondition(o.condition) != o.expected) return false;
    return true;
}

}  // namespace msg_choice
}  // namespace

void InitChoiceRequest(SMsgChoiceRequest* r) {
    if (r == nullptr) return;
    std::memset(r, 0, sizeof *r);
    // Zero would be a real flag group and condition to OptionPasses, so the options get their
    // "unused" values after the memset.
    for (SMsgChoiceOption& o : r->options) o = SMsgChoiceOption{nullptr, nullptr, 65535, 65535, -1, -1, -1};
    r->bindToTalk = r->hidePlayer = r->closeOnResult = 1;
}

// Being noexcept, a null from the heap makes the new expression yield null without running the
// constructor, instead of constructing at address 0.
void* CMsgChoice::operator new(size_t size) noexcept { return MsgHeapAlloc(size); }
void CMsgChoice::operator delete(void* block) { MsgHeapFree(block); }

// The request is copied, but the texts and descriptions it points to are not, so they must outlive
// the window.
CMsgChoice::CMsgChoice(const SMsgChoiceRequest& request) : m_request(request) {
    using namespace msg_choice;
    g_MsgChoiceOpenCount.fetch_add(1);
    // A conversation that starts while the player chooses does not duck the music until the window is gone.
    if (CActionSoundBGMManager* bgm = GetBgmManager()) bgm->m_duckDeferral = 1;
    // The count is clamped first because it bounds the loops over fixed arrays of
    // kMsgChoiceOptions entries, here and in the icon window.
    if (m_request.count < 0) m_request.count = 0;
    if (m_request.count > kMsgChoiceOptions) m_request.count = kMsgChoiceOptions;
    // timeLimit is in sixtieths of a second and m_limit in frames: 120 at 30 frames per second
    // gives 60. Zero or less means no limit.
    m_limit = m_request.timeLimit / 60.0f * FramesPerSecond();
    int32_t passing[kMsgChoiceOptions];
    int32_t n = 0;
    for (int32_t i = 0; i < m_request.count; ++i)
        if (OptionPasses(m_request.options[i])) passing[n++] = i;
    if (m_request.shuffle != 0) {
        int32_t remaining = n;
        for (int32_t placed = 0; placed < n; ++placed, --remaining) {
            // Draws without repeats: the picked entry leaves the list and the later ones close the
            // gap. From {0, 2, 3}, a pick of 1 places option 2 and leaves {0, 3} for the next
            // draw.
            const int32_t pick = (Random15() / 3) % remaining;
            m_shownIndex[placed] = passing[pick];
            for (int32_t k = pick; k + 1 < remaining; ++k) passing[k] = passing[k + 1];
        }
    } else {
        for (int32_t i = 0; i < n; ++i) m_shownIndex[i] = passing[i];
    }
    m_shownCount = n;
    // These pointers lead into this window's own copy of the request, so they stay valid as long
    // as the window does, but would not survive copying it.
    for (int32_t i = 0; i < n; ++i) m_shown[i] = &m_request.options[m_shownIndex[i]];
    if (m_request.bindToTalk != 0) SetPlayerActive(0);
    m_isShown = 1;
    LayOutRows();
    COwnedSIXAXISListener::Attach(&m_listener, 0, 6);
}

CMsgChoice::~CMsgChoice() {
    COwnedSIXAXISListener::Release(&m_listener);
    // A hidden window has already given the player back in SetShown, so this is done just for one
    // still on screen.
    if (m_isShown != 0 && m_request.bindToTalk != 0) msg_choice::SetPlayerActive(1);
    g_MsgChoiceOpenCount.fetch_sub(1);
    if (CActionSoundBGMManager* bgm = GetBgmManager()) bgm->m_duckDeferral = 0;
}

// Must run again whenever m_firstRow, m_visibleRows or m_shownCount changes, since the drawing and
// the mouse test use its results.
void CMsgChoice::LayOutRows() {
    const int32_t rows = m_shownCount < m_visibleRows ? m_shownCount : m_visibleRows;
    m_windowH = float(rows) * msg_choice::kRowPitch + msg_choice::kWindowPad;
    // Row positions are offsets from the window's centre, one pitch apart and balanced around 0:
    // three rows give -40, 0 and 40, in a window 156 high.
    for (int32_t i = 0; i < rows; ++i) m_rowY[i] = (msg_choice::kRowPitch - float(rows) * msg_choice::kRowPitch) / 2.0f + msg_choice::kRowPitch * float(i);
    m_arrowAbove = m_firstRow > 0;
    m_arrowBelow = m_firstRow + rows < m_shownCount;
}

// Turns the cursor into an index into the caller's option list: with options 0, 2 and 3 shown,
// cursor 1 gives 2. Without a cursor the answer is -1.
int32_t CMsgChoice::CursorRequestIndex() const {
    return m_cursor >= 0 && m_cursor < m_shownCount ? m_shownIndex[m_cursor] : -1;
}

void CMsgChoice::SetShown(int32_t shown) {
    // Asking for the current state does nothing, so the player's active flag changes just on a
    // real switch.
    if ((shown != 0) == (m_isShown != 0)) return;
    m_isShown = shown != 0 ? 1 : 0;
    if (m_request.bindToTalk != 0) msg_choice::SetPlayerActive(m_isShown != 0 ? 0 : 1);
}

void CMsgChoice::SetCursor(int32_t cursor, int32_t firstRow) {
    if (m_isShown == 0) return;
    m_cursor = cursor < m_shownCount ? cursor : m_shownCount - 1;
    // A firstRow of -1 asks for the cursor's own row on top; the steps below then pull it back so
    // that no empty rows show. With 10 options and 5 visible rows, cursor 9 gives first row 9,
    // limited to 5.
    m_firstRow = firstRow == -1 ? m_cursor : firstRow;
    if (m_cursor >= 0 && m_cursor < m_firstRow) m_firstRow = m_cursor;
    if (m_cursor >= m_firstRow + m_visibleRows) m_firstRow = m_cursor - m_visibleRows + 1;
    const int32_t maxFirst = m_shownCount > m_visibleRows ? m_shownCount - m_visibleRows : 0;
    if (m_firstRow > maxFirst) m_firstRow = maxFirst;
    if (m_firstRow < 0) m_firstRow = 0;
    LayOutRows();
}

uint32_t CMsgChoice::Pressed(uint32_t mask) const {
    return m_listener != nullptr ? PadTestButtons(m_listener->GetInputState(), mask) : 0u;
}

uint32_t CMsgChoice::Repeated(uint32_t mask) const {
    const PadButtonState* s = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    return s != nullptr ? s->GetRepeat(mask, 30, 2) : 0u;
}

// A fresh press wraps from the first row, or from no cursor, to the last. In the latter case
// Update then replaces the row with the initial option.
int32_t CMsgChoice::PressedPrev() {
    if (Pressed(kMsgChoiceUp) == 0 || m_shownCount == 0) return 0;
    m_cursor = m_cursor <= 0 ? m_shownCount - 1 : m_cursor - 1;
    return 1;
}
int32_t CMsgChoice::PressedNext() {
    if (Pressed(kMsgChoiceDown) == 0 || m_shownCount == 0) return 0;
    m_cursor = m_cursor < 0 || m_cursor >= m_shownCount - 1 ? 0 : m_cursor + 1;
    return 1;
}
// Unlike a fresh press, a held button stops at the end of the list instead of wrapping.
int32_t CMsgChoice::HeldPrev() {
    if (Repeated(kMsgChoiceUp) == 0 || m_cursor <= 0) return 0;
    --m_cursor;
    return 1;
}
int32_t CMsgChoice::HeldNext() {
    if (Repeated(kMsgChoiceDown) == 0 || m_cursor >= m_shownCount - 1) return 0;
    ++m_cursor;
    return 1;
}

bool CMsgChoice::TakeCancel() {
    // An index outside 0 to 31 cannot be used as a shift count, so it falls back to button 1.
    const int32_t cancel = CancelButtonIndex >= 0 && CancelButtonIndex < 32 ? CancelButtonIndex : 1;
    if (Pressed(1u << cancel) == 0) return false;
    // Mode 1 sends the cursor to the first option and mode 2 to the last. Update cancels when the
    // cursor did not move, so the first press jumps there and a second one closes the window;
    // other nonzero modes cancel at once.
    if (m_request.cancelMode == 1) m_cursor = 0;
    else if (m_request.cancelMode == 2) m_cursor = m_shownCount - 1;
    return true;
}

// Scrolls the list by n rows within its ends and drags the cursor along. With 5 visible rows and
// the cursor on row 0, scrolling by 1 puts both first row and cursor at 1.
void CMsgChoice::ScrollBy(int32_t n) {
    const int32_t rows = m_shownCount < m_visibleRows ? m_shownCount : m_visibleRows;
    const int32_t maxFirst = m_shownCount > rows ? m_shownCount - rows : 0;
    int32_t first = m_firstRow + n;
    first = first < 0 ? 0 : first > maxFirst ? maxFirst : first;
    if (first == m_firstRow) return;
    m_firstRow = first;
    // The cursor stays on a row that is shown.
    if (m_cursor >= 0 && m_cursor < m_firstRow) m_cursor = m_firstRow;
    if (m_cursor >= m_firstRow + rows) m_cursor = m_firstRow + rows - 1;
    LayOutRows();
}

// Returns true just when the pointer put the cursor on a row. A click or a wheel step alone
// returns false, so MoveCursor goes on to read the pad in the same frame.
bool CMsgChoice::TakeMouse() {
    InputMouse* mouse = g_pInputMouse.load();
    if (mouse == nullptr || mouse->m_changed == 0 || m_shownCount == 0) return false;
    const int32_t rows = m_shownCount < m_visibleRows ? m_shownCount : m_visibleRows;
    const int32_t pitch = int32_t(msg_choice::kRowPitch);
    const int32_t left = int32_t(m_windowX - m_windowW / 2.0f), width = int32_t(m_windowW);
    // m_rowY holds row centres, so half a pitch is taken off to get the top edge of the first row.
    const int32_t top = int32_t(m_windowY + m_rowY[0]) - pitch / 2;
    bool moved = false;
    // The hit test works in visible rows, so the cursor is converted by m_firstRow on the way in
    // and back again on the way out.
    int32_t hovered = m_cursor >= 0 ? m_cursor - m_firstRow : -1;
    if (mouse->HitTestList(top, left, width, pitch, 0, rows, &hovered) && hovered >= 0) {
        m_cursor = m_firstRow + hovered;
        moved = true;
    }
    if (mouse->GetButtonTrigger(0) != 0) {
        if (mouse->IsCursorInRect(top, left, width, rows * pitch)) {
            // Update acts on this flag right after MoveCursor returns, with the cursor already on
            // the hovered row.
            if (m_cursor >= 0) m_mouseConfirm = 1;
        } else if (m_shownCount - rows > 4) {
            // The strips one row high above and below the list act as scroll buttons, while more
            // than four options are hidden: with 5 visible rows, from 10 options on.
            if (mouse->IsCursorInRect(top - pitch, left, width, pitch)) ScrollBy(-1);
            else if (mouse->IsCursorInRect(top + rows * pitch, left, width, pitch)) ScrollBy(1);
        }
    }
    if (mouse->WheelUp() > 0.0f) ScrollBy(-1);
    else if (mouse->WheelDown() > 0.0f) ScrollBy(1);
    return moved;
}

// Returns 0 just for a cancel press, which Update tells apart from an idle frame by that value.
int32_t CMsgChoice::MoveCursor() {
    if (TakeMouse()) {
        m_movedByInput = m_movedByMouse = 1;
        return 1;
    }
    if (TakeCancel()) return 0;
    // The chain stops at the first test that moves the cursor, so a fresh press that also counts
    // as a repeat moves one row, not two.
    if (PressedPrev() != 0 || PressedNext() != 0 || HeldPrev() != 0 || HeldNext() != 0) {
        m_movedByInput = 1;
        return 1;
    }
    // With no input for half a second the cursor appears by itself. Update sees it leave -1 and
    // replaces the 0 with the request's initial option.
    if (m_cursor == -1 && m_elapsed > msg_choice::FramesPerSecond() / 2.0f) m_cursor = 0;
    return 1;
}

void CMsgChoice::Update() {
    CCCC* c = GetMsgConversation();
    if (m_shownCount == 0) {
        // CloseChoice may delete this window, so nothing may touch a member after it; the same
        // holds for the close on a result below.
        if (c != nullptr) c->CloseChoice();
        return;
    }
    // While hidden, the time limit stands still and a finished choice does not report its result.
    if (m_isShown == 0) return;
    if (m_done != 0) {
        if (IsClosing() != 0) return;
        // The callback runs before the window is closed, because the cursor, the request and the
        // user value are members. m_request is read again after it, so the window must still exist
        // then.
        if (m_request.callback != nullptr) m_request.callback(CursorRequestIndex(), m_timedOut, m_request.user);
        if (m_request.closeOnResult != 0 && c != nullptr) c->CloseChoice();
        return;
    }
    m_elapsed += m_timeStep;
    // The limit is reached when the elapsed time comes to it: 120 at 60 frames per second closes on the
    // 120th update.
    if (m_limit > 0.0f && m_elapsed >= m_limit) {
        // A timeout keeps whatever the cursor is on as the result, or -1 when there is no cursor
        // yet.
        Close();
        m_timedOut = 1;
        m_done = 1;
        m_lastCue = int32_t(kMsgChoiceCueConfirm);
        snd_cue::Play(kMsgChoiceCueConfirm, nullptr, 0, 0);
        return;
    }
    const int32_t before = m_cursor;
    m_movedByInput = m_movedByMouse = 0;
    const int32_t result = MoveCursor();
    if (m_cursor != before) {
        // The first pad move lands on the initial option; the pointer keeps the row it is on.
        if (before == -1 && m_movedByMouse == 0) m_cursor = m_request.initialCursor >= 0 && m_request.initialCursor < m_shownCount ? m_request.initialCursor : 0;
        // Scrolls by the least that shows the cursor: with 5 visible rows and the top at 0, cursor
        // 5 gives first row 1, and wrapping to row 7 of 8 gives 3. A nonzero ResetScroll puts the
        // top back to 0.
        int32_t first = m_firstRow;
        if (m_cursor < first) first = m_cursor;
        if (m_cursor >= first + m_visibleRows) first = m_cursor - m_visibleRows + 1;
        if (ResetScroll() != 0) first = 0;
        if (first != m_firstRow) {
            m_firstRow = first;
            LayOutRows();
        }
        // The move cue answers the player's own moves; a cursor that appears by itself, or is
        // moved by cancel or scrolling, plays the other one.
        const uint32_t cue = m_movedByInput != 0 ? kMsgChoiceCueMove : kMsgChoiceCueSet;
        m_lastCue = int32_t(cue);
        snd_cue::Play(cue, nullptr, 0, 0);
    }
    const int32_t confirm = ConfirmButtonIndex >= 0 && ConfirmButtonIndex < 32 ? ConfirmButtonIndex : 0;
    // Tested after the move, so a press in the same frame confirms the new row. It also comes
    // before cancel and wins over it.
    if ((Pressed(1u << confirm) != 0 || m_mouseConfirm != 0) && m_cursor >= 0) {
        Close();
        m_done = 1;
        m_lastCue = int32_t(kMsgChoiceCueConfirm);
        snd_cue::Play(kMsgChoiceCueConfirm, nullptr, 0, 0);
        return;
    }
    if (m_request.cancelMode != 0 && result == 0 && m_cursor == before) {
        Close();
        m_done = 1;
        m_cancelled = 1;
        m_lastCue = int32_t(kMsgChoiceCueSet);
        snd_cue::Play(kMsgChoiceCueSet, nullptr, 0, 0);
    }
}

void CMsgChoice::DrawArrow(float baseY, float tipY) {
    // Strips narrowing from the base (points 624 and 656) to the tip (640).
    constexpr int32_t kStrips = 8;
    // The step is signed and so gives the direction: a base at -28 and a tip at -44 give -2, an
    // arrow pointing up. The strip height needs its absolute value.
    const float step = (tipY - baseY) / float(kStrips);
    CSprite strip;
    for (int32_t k = 0; k < kStrips; ++k) {
        strip.Reset();
        strip.SetPosition(640.0f, baseY + step * (float(k) + 0.5f), msg_choice::kArrowPriority);
        // Takes the width at the strip's middle, from 30 at the base down to 2 at the tip.
        strip.SetSize(32.0f * (1.0f - (float(k) + 0.5f) / float(kStrips)), std::fabs(step));
        strip.SetColor(msg_choice::kArrowColour);
        strip.Draw();
    }
}

void CMsgChoice::DrawList() {
    if (m_isShown == 0 || g_pFont == nullptr) return;
    const int32_t rows = m_shownCount < m_visibleRows ? m_shownCount : m_visibleRows;
    m_frame.SetPosition(m_windowX, m_windowY, msg_choice::kArrowPriority);
    m_frame.SetSize(m_windowW, m_windowH);
    m_frame.Draw();
    for (int32_t i = 0; i < rows; ++i) {
        // m_firstRow never exceeds the shown count less the rows, which keeps this index inside
        // the list. An option without text leaves its row blank.
        const SMsgChoiceOption* o = m_shown[m_firstRow + i];
        if (o == nullptr || o->text == nullptr) continue;
        g_pFont->ResetDrawState();
        g_pFont->m_x = int32_t(m_windowX - m_windowW / 2.0f + 16.0f);
        g_pFont->m_y = int32_t(m_windowY + m_rowY[i]);
        g_pFont->m_colour = o->colour >= 0 ? GetUiColor(o->colour) : 0xFFFFFFFFu;
        g_pFont->DrawText(o->text);
    }
    // The arrows blink: shown in the first half of every second while rows are hidden on their side.
    const float fps = msg_choice::FramesPerSecond();
    // A frame rate of 0 is ruled out first, as fmod by zero gives no number.
    const bool blinkOn = fps > 0.0f && std::fmod(m_elapsed, fps) < fps / 2.0f;
    if (blinkOn && rows > 0) {
        const float firstY = m_windowY + m_rowY[0], lastY = m_windowY + m_rowY[rows - 1];
        if (m_arrowAbove != 0) DrawArrow(firstY - 28.0f, firstY - 44.0f);
        if (m_arrowBelow != 0) DrawArrow(lastY + 28.0f, lastY + 44.0f);
    }
    const SMsgChoiceOption* under = m_cursor >= 0 && m_cursor < m_shownCount ? m_shown[m_cursor] : nullptr;
    if (under != nullptr && under->description != nullptr) {
        g_pFont->ResetDrawState();
        // The message window sets the font up for its own text area, so the description of the
        // option under the cursor appears there rather than in the list.
        if (auto* window = dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId))) window->SetupTextFont(0xFFFFFFFFu);
        g_pFont->DrawText(under->description);
    }
}

// ---- the icon choice

namespace {
namespace msg_choice {

constexpr float kIconSize = 40.0f;
constexpr float kIconOffsetX = 32.0f;
constexpr float kIconOffsetY = -20.0f;
constexpr uint32_t kIconPriority = 0x7000;
constexpr uint32_t kIconRegistry = 2;

// The folder a pack is mounted at: its path without the extension.
void MountNameOf(const char* path, char (&out)[kMsgChoicePathBytes]) {
    std::snprintf(out, sizeof out, "%s", path);
    char* dot = std::strrchr(out, '.');
    char* slash = std::strrchr(out, '/');
    // A dot before the last slash belongs to a folder name and stays: "a.b/pack" is kept whole,
    // while "a.b/pack.x" becomes "a.b/pack".
    if (dot != nullptr && (slash == nullptr || dot > slash)) *dot = '\0';
}

}  // namespace msg_choice
}  // namespace

CMsgChoiceIcon::CMsgChoiceIcon(const SMsgChoiceRequest& request, const SMsgChoiceIconPaths* paths) : CMsgChoice(request) {
    if (paths != nullptr) {
        std::snprintf(m_paths[0], sizeof m_paths[0], "%s", paths->archive);
        // Slot 0 holds the archive, so the icon of request option i is in slot i + 1.
        for (int32_t i = 0; i < kMsgChoiceOptions; ++i)
            std::snprintf(m_paths[i + 1], sizeof m_paths[i + 1], "%s", paths->options[i]);
    }
    if (m_paths[0][0] != '\0') {
        char mount[kMsgChoicePathBytes];
        msg_choice::MountNameOf(m_paths[0], mount);
        m_archive = new CFileArchiveBase(m_paths[0], vqd::eHEAP_CATEGORY_MSG, mount, kFileLoadAlloc);
    }
}

CMsgChoiceIcon::~CMsgChoiceIcon() {
    for (CFileTexture*& icon : m_icons) {
        delete icon;  // releases its texture
        icon = nullptr;
    }
    delete m_archive;
    m_archive = nullptr;
}

// Takes a request index, not a row. The -1 for a missing icon makes DrawList skip it.
int32_t CMsgChoiceIcon::IconTexture(int32_t requestIndex) const {
    if (requestIndex < 0 || requestIndex >= kMsgChoiceOptions || m_icons[requestIndex] == nullptr) return -1;
    return m_icons[requestIndex]->texture;
}

void CMsgChoiceIcon::Update() {
    // Until the archive is loaded the plain update does not run either, so no input is taken and
    // the time limit has not begun.
    if (m_archive != nullptr && !m_archive->IsLoaded()) return;
    if (m_loadersMade == 0) {
        m_loadersMade = 1;
        // Loaders are made for the whole request, including options that failed their test, so
        // that m_icons can be indexed by request index.
        for (int32_t i = 0; i < m_request.count; ++i)
            if (m_paths[i + 1][0] != '\0')
                m_icons[i] = new CFileTexture(m_paths[i + 1], vqd::eHEAP_CATEGORY_MSG, msg_choice::kIconRegistry, true, 0,
                                              0, 0, false);
    }
    if (m_loaded == 0) {
        bool all = true;
        for (const CFileTexture* icon : m_icons)
            if (icon != nullptr && !icon->IsLoaded()) all = false;
        m_loaded = all ? 1 : 0;
    }
    // Runs even while icons are still loading, so the player can choose before they appear. It
    // must stay last, because it may delete this window.
    CMsgChoice::Update();
}

void CMsgChoiceIcon::DrawList() {
    CMsgChoice::DrawList();
    // Icons appear together once the last one is loaded; until then the rows show their text
    // alone.
    if (m_isShown == 0 || m_loaded == 0) return;
    const int32_t rows = m_shownCount < m_visibleRows ? m_shownCount : m_visibleRows;
    for (int32_t i = 0; i < rows && m_firstRow + i < m_shownCount; ++i) {
        // Going through m_shownIndex keeps an icon with its option after filtering and shuffling.
        const int32_t texture = IconTexture(m_shownIndex[m_firstRow + i]);
        if (texture < 0) continue;
        CSprite icon;
        icon.SetPosition(m_windowX - m_windowW / 2.0f + msg_choice::kIconOffsetX,
                         m_windowY + m_rowY[i] + msg_choice::kIconOffsetY, msg_choice::kIconPriority);
        icon.SetSize(msg_choice::kIconSize, msg_choice::kIconSize);
        icon.SetTextureHandle(texture);
        icon.Draw();
    }
}

// ---- the picture choice

CMsgChoicePicture::CMsgChoicePicture(const SMsgChoiceRequest& request, const SMsgChoicePictureSet* pictures, int32_t columns)
    : CMsgChoice(request), m_columns(columns) {
    // The base constructor has already laid the rows out with the default row count, hence the
    // second LayOutRows below.
    m_visibleRows = kMsgChoicePictureRows;
    if (pictures != nullptr) {
        // Close writes the result through this pointer, so its target must outlive the window.
        m_result = pictures->result;
        for (int32_t i = 0; i < kMsgChoiceOptions; ++i) m_pictures[i] = pictures->pictures[i];
    }
    for (int32_t i = 0; i < m_shownCount; ++i) {
        m_texts[i] = m_shown[i]->text;
        // Pictures are put in shown order, read from the caller's set because m_pictures is
        // overwritten on the way. With options {2, 0} shown, slot 0 already holds picture 2 when
        // slot 1 asks for picture 0.
        if (i != m_shownIndex[i]) m_pictures[i] = pictures != nullptr ? pictures->pictures[m_shownIndex[i]] : nullptr;
    }
    LayOutRows();
    m_screen = dynamic_cast<CActionPicSel*>(CreateAction(kPictureSelectActionId, nullptr));
    if (m_screen != nullptr) m_screen->SetEntries(m_shownCount, m_texts, m_pictures, m_columns);
}

CMsgChoicePicture::~CMsgChoicePicture() {
    if (CActionPicSel* screen = Screen()) screen->Kill();
    m_screen = nullptr;
}

CActionPicSel* CMsgChoicePicture::Screen() const {
    // The screen may have gone with the action tree before the window: it is asked for by id each time.
    CActionBase* live = m_screen != nullptr ? GetActionById(kPictureSelectActionId) : nullptr;
    // m_screen may point to a screen that is gone, so it is compared with the live action before
    // use. Other methods should reach the screen through here.
    return live != nullptr && live == m_screen ? m_screen : nullptr;
}

void CMsgChoicePicture::SetShown(int32_t shown) {
    CMsgChoice::SetShown(shown);
    if (CActionPicSel* screen = Screen()) screen->SetShown(m_isShown);
}

void CMsgChoicePicture::Update() {
    CActionPicSel* screen = Screen();
    if (m_started == 0) {
        // Waiting here also holds back the input and the time limit. If the screen no longer
        // exists, the choice runs without it.
        if (screen != nullptr && !screen->IsReady()) return;
        if (screen != nullptr) screen->Start();
        m_started = 1;
    }
    // The plain update may close the window on its result, which destroys it.
    CCCC* c = GetMsgConversation();
    const bool owned = c != nullptr && c->m_choice == this;
    CMsgChoice::Update();
    // The conversation no longer holding this window means it was deleted in the update, so the
    // test reads just locals and the this pointer, not a member.
    if (owned && c->m_choice != this) return;
    // The screen is looked up again because the update may have run a callback that removed it.
    if (screen != nullptr && Screen() == screen) screen->SetCursor(m_cursor, m_firstRow);
}

void CMsgChoicePicture::StepGrid(int32_t dx, int32_t dy) {
    if (m_shownCount <= 0) return;
    if (m_cursor < 0) {
        m_cursor = 0;  // the first press only puts the cursor on the grid
        return;
    }
    // Two rows: the first half of the options, then the rest.
    const int32_t half = m_shownCount / 2 > 0 ? m_shownCount / 2 : m_shownCount;
    const int32_t row = m_cursor < half ? 0 : 1;
    const int32_t start = row == 0 ? 0 : half;
    const int32_t length = row == 0 ? half : m_shownCount - half;
    if (dx != 0) {
        // Wraps within the row. The added length is needed because % keeps a negative sign: left
        // from 0 in a row of three gives -1, then 2.
        m_cursor = start + ((m_cursor - start + dx) % length + length) % length;
        return;
    }
    // With two rows, up and down both lead to the other one. A column it lacks becomes its last:
    // from option 6 of seven, column 3, the cursor goes to 2.
    if (dy != 0 && half < m_shownCount) {
        const int32_t column = m_cursor - start;
        const int32_t otherStart = row == 0 ? half : 0;
        const int32_t otherLength = row == 0 ? m_shownCount - half : half;
        m_cursor = otherStart + (column < otherLength ? column : otherLength - 1);
    }
}

// Handles one direction a frame, with left and right before up and down, and repeats just the
// sideways ones. The mouse is not read here.
int32_t CMsgChoicePicture::MoveCursor() {
    if (TakeCancel()) return 0;
    const int32_t before = m_cursor;
    if (Pressed(kMsgChoiceLeft) != 0 || Repeated(kMsgChoiceLeft) != 0) StepGrid(-1, 0);
    else if (Pressed(kMsgChoiceRight) != 0 || Repeated(kMsgChoiceRight) != 0) StepGrid(1, 0);
    else if (Pressed(kMsgChoiceUp) != 0) StepGrid(0, -1);
    else if (Pressed(kMsgChoiceDown) != 0) StepGrid(0, 1);
    if (m_cursor != before) {
        m_movedByInput = 1;
        return 1;
    }
    if (m_cursor == -1 && m_elapsed > msg_choice::FramesPerSecond() / 2.0f) m_cursor = 0;
    return 1;
}

void CMsgChoicePicture::Close() {
    CMsgChoice::Close();
    const int32_t chosen = CursorRequestIndex();
    // The result is stored as the closing starts, before the callback runs. No choice, -1, becomes
    // 65535 in the 16-bit slot.
    if (CCCC* c = GetMsgConversation()) c->resultSlots[0] = uint16_t(chosen);
    if (m_result != nullptr) *m_result = chosen;
    if (CActionPicSel* screen = Screen(); screen != nullptr && screen->IsStarted()) screen->SetShown(0);
}

void SetMsgChoiceShown(CMsgChoice* choice, int32_t shown) {
    if (choice != nullptr) choice->SetShown(shown);
}

CMsgChoice* CCCC::OpenChoice(const SMsgChoiceRequest& request, int32_t kind, const void* extra, int32_t pictureArg) {
    // One window at a time: while one is open, the new request is ignored and the open window is
    // returned.
    if (m_choice != nullptr) return m_choice;
    switch (kind) {
        case kMsgChoicePlain:
            m_choice = new CMsgChoice(request);
            break;
        case kMsgChoiceWithIcons:
            // The kind decides how extra is read, so the caller must pass the matching structure
            // or null.
            m_choice = new CMsgChoiceIcon(request, static_cast<const SMsgChoiceIconPaths*>(extra));
            break;
        case kMsgChoiceWithPictures:
            m_choice = new CMsgChoicePicture(request, static_cast<const SMsgChoicePictureSet*>(extra), pictureArg);
            break;
        default:
            return nullptr;
    }
    choiceResult = -1;
    return m_choice;
}

void CCCC::CloseChoice() {
    if (m_choice == nullptr) return;
    // The result must be read before the window is deleted.
    choiceResult = m_choice->CursorRequestIndex();
    CMsgChoice* c = m_choice;
    // Cleared before the delete, so that code reached from the destructor finds no window, and
    // CMsgChoicePicture::Update can tell that its window is gone.
    m_choice = nullptr;
    delete c;
}
