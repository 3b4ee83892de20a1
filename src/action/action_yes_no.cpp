/*
 * A question runs through three states: Ask opens it, Decide answers it and starts the closing,
 * and Update counts the closing frames and then kills the action. Update is also what reads the
 * pad and calls Decide. The answer is written at the moment of the decision, well before the
 * action ends, so the address given to Ask must stay valid until then. Draw shows text only while
 * the question is open.
 */
#include "src/action/action_yes_no.h"

#include <cstdio>

#include "port/button_assignment.h"
#include "src/action/action_common_popup.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace {

constexpr int32_t kYesNoListenerRow = 7;
constexpr int32_t kYesNoSoundCategory = 0;

}  // namespace

CActionPauseItemYesNo::CActionPauseItemYesNo(int32_t id, int32_t priority, int32_t heap, int32_t parent)
    : CActionPauseBase(id, priority, heap, parent) {}

CActionPauseItemYesNo::~CActionPauseItemYesNo() { COwnedSIXAXISListener::Release(&m_listener); }

void CActionPauseItemYesNo::EnsureListener() { COwnedSIXAXISListener::Attach(&m_listener, 0, kYesNoListenerRow); }

// Kind 5 lies between the two ranges and can be cancelled. Kind 7, which the survival finish
// question uses, needs a confirm.
bool CActionPauseItemYesNo::CancelAnswers(int32_t kind) {
    return !((kind >= 2 && kind <= 4) || (kind >= 6 && kind <= 8));
}

void CActionPauseItemYesNo::Ask(int32_t kind, int32_t* answer) {
    m_kind = kind;
    m_answer = answer;
    m_state = kStateAsking;
    m_cursorYes = 1;
    m_closeFrames = 0;
    EnsureListener();
}

void CActionPauseItemYesNo::Decide(int32_t yes) {
    // Only an open question can be decided, so a second call can't overwrite the answer or play
    // another cue.
    if (m_state != kStateAsking) return;
    if (m_answer != nullptr) *m_answer = yes != 0 ? 1 : 0;
    m_lastCue = yes != 0 ? kYesNoCueYes : kYesNoCueNo;
    snd_cue::Play(m_lastCue, nullptr, 0, kYesNoSoundCategory);
    m_state = kStateClosing;
    m_closeFrames = 0;
}

void CActionPauseItemYesNo::Update() {
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    const bool confirm = pad != nullptr && PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0;
    const bool cancel = pad != nullptr && PadTestButtons(pad, 1u << CancelButtonIndex) != 0;
    if (m_state == kStateAsking) {
        // Confirm wins when both buttons are pressed. A cancel that the kind ignores still uses up
        // the frame, so the cursor doesn't move. Up and down both flip the choice, and together
        // they flip it once.
        if (confirm) {
            Decide(m_cursorYes);
        } else if (cancel) {
            if (CancelAnswers(m_kind)) Decide(0);
        } else if (pad != nullptr && (pad->pressed & (kYesNoPadUp | kYesNoPadDown)) != 0) {
            m_cursorYes = m_cursorYes != 0 ? 0 : 1;
        }
        return;
    }
    if (m_state != kStateClosing) return;
    ++m_closeFrames;
    // The count is raised before the test, so presses are ignored on closing frames 1 to 60 and
    // count from frame 61. Without a listener the dialog still ends at frame 180.
    const bool pressed = m_closeFrames > kYesNoCloseDeafFrames && (confirm || cancel);
    if (pressed || m_closeFrames >= kYesNoCloseFrames) {
        m_state = kStateIdle;
        Kill();
    }
}

const char* CActionPauseItemYesNo::QuestionText(int32_t kind) {
    constexpr int32_t n = int32_t(sizeof ItemActionConfirmTexts / sizeof ItemActionConfirmTexts[0]);
    return kind >= 0 && kind < n && ItemActionConfirmTexts[kind] != nullptr ? ItemActionConfirmTexts[kind] : "";
}

void CActionPauseItemYesNo::Draw() {
    if (m_state != kStateAsking) return;
    char choice[128];
    // The unmarked choice gets two spaces in place of the mark, so the line keeps its length when
    // the cursor moves.
    std::snprintf(choice, sizeof choice, "%s%s   %s%s", m_cursorYes != 0 ? "> " : "  ", PauseYesNoTexts[0],
                  m_cursorYes != 0 ? "  " : "> ", PauseYesNoTexts[1]);
    DrawCentredMessage(QuestionText(m_kind), choice);
}
