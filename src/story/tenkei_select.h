// The answer-select screen of the story screens (action id 176): a question, three answers under a cursor
// and a timer. Minimal for now: the screen draws nothing and reads no input; it keeps what it was given,
// and its state, timer and cursor are set by the story screens (or a test).
#pragma once

#include <cstdint>
#include <string>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"

constexpr int32_t kTenkeiSelectActionId = 176;
constexpr int32_t kTenkeiSelectAnsweredState = 5;

class CActionTenkeiSelect final : public CActionBase {
public:
    using CActionBase::CActionBase;

    void Reset() {
        m_question.clear();
        for (std::string& a : m_answers) a.clear();
        m_state = 0;
        m_timer = 0;
        m_timedOut = false;
        ++m_resets;
    }
    void SetQuestion(const char* text) { m_question = text != nullptr ? text : ""; }
    void SetAnswer(int32_t index, const char* text) {
        if (index >= 0 && index < 3) m_answers[index] = text != nullptr ? text : "";
    }
    // Starts the timer (at least one frame) with the cursor on the first answer.
    void StartTimer(int32_t frames) {
        m_timer = frames < 1 ? 1 : frames;
        m_answer = 0;
        m_timedOut = false;
    }
    bool IsAnswered() const { return m_state == kTenkeiSelectAnsweredState; }
    bool IsTimedOut() const { return m_timedOut; }
    int32_t GetAnswer() const { return m_answer; }

    std::string m_question;
    std::string m_answers[3];
    int32_t m_state = 0;
    int32_t m_timer = 0;
    int32_t m_answer = 0;
    bool m_timedOut = false;
    int32_t m_resets = 0;
};

// The screen's operations as the heat actions use them: each does nothing without the screen; without it
// the timer counts as run out and the answer reads 0.
inline CActionTenkeiSelect* FindTenkeiSelect() {
    return dynamic_cast<CActionTenkeiSelect*>(GetActionById(kTenkeiSelectActionId));
}
inline void TenkeiSelectReset() {
    if (CActionTenkeiSelect* s = FindTenkeiSelect()) s->Reset();
}
inline void TenkeiSelectSetQuestion(const char* text) {
    if (CActionTenkeiSelect* s = FindTenkeiSelect()) s->SetQuestion(text);
}
inline void TenkeiSelectSetAnswer(int32_t index, const char* text) {
    if (CActionTenkeiSelect* s = FindTenkeiSelect()) s->SetAnswer(index, text);
}
inline void TenkeiSelectStartTimer(int32_t frames) {
    if (CActionTenkeiSelect* s = FindTenkeiSelect()) s->StartTimer(frames);
}
inline bool TenkeiSelectIsAnswered() {
    const CActionTenkeiSelect* s = FindTenkeiSelect();
    return s != nullptr && s->IsAnswered();
}
inline bool TenkeiSelectIsTimedOut() {
    const CActionTenkeiSelect* s = FindTenkeiSelect();
    return s == nullptr || s->IsTimedOut();
}
inline int32_t TenkeiSelectGetAnswer() {
    const CActionTenkeiSelect* s = FindTenkeiSelect();
    return s != nullptr ? s->GetAnswer() : 0;
}
