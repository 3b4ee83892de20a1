#include "src/msg/msg_choice.h"

#include <cmath>
#include <cstring>
#include <new>

#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/action/action_message.h"
#include "src/wanderer/random15.h"

namespace {
namespace msg_choice {

constexpr float kRowPitch = 40.0f;
constexpr float kWindowPad = 36.0f;

float FramesPerSecond() { return g_pActionManager != nullptr ? float(g_pActionManager->m_framesPerSecond) : 60.0f; }

void SetPlayerActive(int32_t value) {
    if (CMsgPlay* p = GetCurrentMsgPlay()) p->active = value;
}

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
    for (SMsgChoiceOption& o : r->options) o = SMsgChoiceOption{nullptr, nullptr, 65535, 65535, -1, -1, -1};
    r->bindToTalk = r->hidePlayer = r->closeOnResult = 1;
}

void* CMsgChoice::operator new(size_t size) noexcept { return MsgHeapAlloc(size); }
void CMsgChoice::operator delete(void* block) { MsgHeapFree(block); }

CMsgChoice::CMsgChoice(const SMsgChoiceRequest& request) : m_request(request) {
    using namespace msg_choice;
    g_MsgChoiceOpenCount.fetch_add(1);
    if (m_request.count < 0) m_request.count = 0;
    if (m_request.count > kMsgChoiceOptions) m_request.count = kMsgChoiceOptions;
    m_limit = m_request.timeLimit / 60.0f * FramesPerSecond();
    int32_t passing[kMsgChoiceOptions];
    int32_t n = 0;
    for (int32_t i = 0; i < m_request.count; ++i)
        if (OptionPasses(m_request.options[i])) passing[n++] = i;
    if (m_request.shuffle != 0) {
        int32_t remaining = n;
        for (int32_t placed = 0; placed < n; ++placed, --remaining) {
            const int32_t pick = (Random15() / 3) % remaining;
            m_shownIndex[placed] = passing[pick];
            for (int32_t k = pick; k + 1 < remaining; ++k) passing[k] = passing[k + 1];
        }
    } else {
        for (int32_t i = 0; i < n; ++i) m_shownIndex[i] = passing[i];
    }
    m_shownCount = n;
    for (int32_t i = 0; i < n; ++i) m_shown[i] = &m_request.options[m_shownIndex[i]];
    if (m_request.bindToTalk != 0) SetPlayerActive(0);
    m_isShown = 1;
    LayOutRows();
    COwnedSIXAXISListener::Attach(&m_listener, 0, 6);
}

CMsgChoice::~CMsgChoice() {
    COwnedSIXAXISListener::Release(&m_listener);
    if (m_isShown != 0 && m_request.bindToTalk != 0) msg_choice::SetPlayerActive(1);
    g_MsgChoiceOpenCount.fetch_sub(1);
}

void CMsgChoice::LayOutRows() {
    const int32_t rows = m_shownCount < m_visibleRows ? m_shownCount : m_visibleRows;
    m_windowH = float(rows) * msg_choice::kRowPitch + msg_choice::kWindowPad;
    for (int32_t i = 0; i < rows; ++i) m_rowY[i] = (msg_choice::kRowPitch - float(rows) * msg_choice::kRowPitch) / 2.0f + msg_choice::kRowPitch * float(i);
    m_arrowAbove = m_firstRow > 0;
    m_arrowBelow = m_firstRow + rows < m_shownCount;
}

int32_t CMsgChoice::CursorRequestIndex() const {
    return m_cursor >= 0 && m_cursor < m_shownCount ? m_shownIndex[m_cursor] : -1;
}

void CMsgChoice::SetShown(int32_t shown) {
    if ((shown != 0) == (m_isShown != 0)) return;
    m_isShown = shown != 0 ? 1 : 0;
    if (m_request.bindToTalk != 0) msg_choice::SetPlayerActive(m_isShown != 0 ? 0 : 1);
}

void CMsgChoice::SetCursor(int32_t cursor, int32_t firstRow) {
    if (m_isShown == 0) return;
    m_cursor = cursor < m_shownCount ? cursor : m_shownCount - 1;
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

int32_t CMsgChoice::MoveCursor() {
    const int32_t cancel = CancelButtonIndex >= 0 && CancelButtonIndex < 32 ? CancelButtonIndex : 1;
    if (Pressed(1u << cancel) != 0) {
        if (m_request.cancelMode == 1) m_cursor = 0;
        else if (m_request.cancelMode == 2) m_cursor = m_shownCount - 1;
        return 0;
    }
    if (PressedPrev() != 0 || PressedNext() != 0 || HeldPrev() != 0 || HeldNext() != 0) {
        m_movedByInput = 1;
        return 1;
    }
    if (m_cursor == -1 && m_elapsed > msg_choice::FramesPerSecond() / 2.0f) m_cursor = 0;
    return 1;
}

void CMsgChoice::Update() {
    CCCC* c = GetMsgConversation();
    if (m_shownCount == 0) {
        if (c != nullptr) c->CloseChoice();
        return;
    }
    if (m_isShown == 0) return;
    if (m_done != 0) {
        if (IsClosing() != 0) return;
        if (m_request.callback != nullptr) m_request.callback(CursorRequestIndex(), m_timedOut, m_request.user);
        if (m_request.closeOnResult != 0 && c != nullptr) c->CloseChoice();
        return;
    }
    m_elapsed += m_timeStep;
    // The limit is reached when the elapsed time comes to it: 120 at 60 frames per second closes on the
    // 120th update.
    if (m_limit > 0.0f && m_elapsed >= m_limit) {
        Close();
        m_timedOut = 1;
        m_done = 1;
        m_lastCue = int32_t(kMsgChoiceCueConfirm);
        snd_cue::Play(kMsgChoiceCueConfirm, nullptr, 0, 0);
        return;
    }
    const int32_t before = m_cursor;
    m_movedByInput = 0;
    const int32_t result = MoveCursor();
    if (m_cursor != before) {
        if (before == -1) m_cursor = m_request.initialCursor >= 0 && m_request.initialCursor < m_shownCount ? m_request.initialCursor : 0;
        int32_t first = m_firstRow;
        if (m_cursor < first) first = m_cursor;
        if (m_cursor >= first + m_visibleRows) first = m_cursor - m_visibleRows + 1;
        if (ResetScroll() != 0) first = 0;
        if (first != m_firstRow) {
            m_firstRow = first;
            LayOutRows();
        }
        const uint32_t cue = m_movedByInput != 0 ? kMsgChoiceCueMove : kMsgChoiceCueSet;
        m_lastCue = int32_t(cue);
        snd_cue::Play(cue, nullptr, 0, 0);
    }
    const int32_t confirm = ConfirmButtonIndex >= 0 && ConfirmButtonIndex < 32 ? ConfirmButtonIndex : 0;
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

void CMsgChoice::DrawList() {
    if (m_isShown == 0 || g_pFont == nullptr) return;
    const int32_t rows = m_shownCount < m_visibleRows ? m_shownCount : m_visibleRows;
    for (int32_t i = 0; i < rows; ++i) {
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
    const bool blinkOn = fps > 0.0f && std::fmod(m_elapsed, fps) < fps / 2.0f;
    (void)blinkOn;
    const SMsgChoiceOption* under = m_cursor >= 0 && m_cursor < m_shownCount ? m_shown[m_cursor] : nullptr;
    if (under != nullptr && under->description != nullptr) {
        g_pFont->ResetDrawState();
        if (auto* window = dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId))) window->SetupTextFont(0xFFFFFFFFu);
        g_pFont->DrawText(under->description);
    }
}

void SetMsgChoiceShown(CMsgChoice* choice, int32_t shown) {
    if (choice != nullptr) choice->SetShown(shown);
}

CMsgChoice* CCCC::OpenChoice(const SMsgChoiceRequest& request) {
    if (m_choice != nullptr) CloseChoice();
    m_choice = new CMsgChoice(request);
    choiceResult = -1;
    return m_choice;
}

void CCCC::CloseChoice() {
    if (m_choice == nullptr) return;
    choiceResult = m_choice->CursorRequestIndex();
    CMsgChoice* c = m_choice;
    m_choice = nullptr;
    delete c;
}
