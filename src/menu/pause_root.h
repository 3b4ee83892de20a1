// The pause root (id 104). Minimal for now: only the state that the pause query reads.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CActionPauseRoot : public CActionBase {
public:
    using CActionBase::CActionBase;
    int32_t GetState() const { return m_state; }
    int32_t m_state = 0;
    // An option popup's answer for the options page. Minimal for now: the pause pages are not built; the
    // last answer and its popup kind are kept.
    void ForwardOptionAnswer(int32_t kind, int32_t answer) {
        m_forwardedKind = kind;
        m_forwardedAnswer = answer;
    }
    int32_t m_forwardedKind = -1;
    int32_t m_forwardedAnswer = -1;
};
