// The options page of the pause menu, made by the pause root (top menu as entry page) and by the minigame
// pause root (controls page, in-minigame flag set). Minimal for now (pause menu pages and map): the page
// keeps what it is given (entry page, in-minigame flag, key-binding context, the popup answers and
// display-mode notices forwarded to it) and finishes when told to.
#pragma once

#include <cstdint>

#include "src/pause/pause_base.h"

class CPauseOption : public CPauseBase {
public:
    CPauseOption(int32_t entryPage, int32_t inMinigame) : m_entryPage(entryPage), m_inMinigame(inMinigame) {}
    void Open() override { m_open = 1; }
    void Close() override { m_open = 0; }
    int32_t IsFinished() override { return m_finished; }
    void SetBindingContext(int32_t gameMode) { m_bindingContext = gameMode; }
    void OnDisplayModeChanged() { ++m_displayModeNotices; }
    void ForwardPopupAnswer(int32_t kind, int32_t answer) {
        m_lastPopupKind = kind;
        m_lastPopupAnswer = answer;
    }

    int32_t m_entryPage;
    int32_t m_inMinigame;
    int32_t m_open = 0;
    int32_t m_finished = 0;
    int32_t m_bindingContext = -1;
    int32_t m_displayModeNotices = 0;
    int32_t m_lastPopupKind = -1;
    int32_t m_lastPopupAnswer = -1;
};
