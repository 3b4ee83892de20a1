// The club-training game's edit-screen menu controller as the lesson screen and the dress-up editor drive it.
// Minimal for now (cabaret minigames: the editor's layout panels, lists and texts are not drawn yet): the
// controller keeps what it was last asked to show, so the screens' flow can be followed and tested.
#pragma once

#include <algorithm>
#include <cstdint>

#include "src/action/action_fade_length.h"
#include "src/minigame/02CabaIkusei/cabaiku_camera.h"
#include "src/minigame/02CabaIkusei/cabaiku_editor.h"

class CCSEObjAll;

class CCabaikuEditCse {
public:
    explicit CCabaikuEditCse(CCSEObjAll* layout) : m_layout(layout) {}
    virtual ~CCabaikuEditCse() = default;
    virtual void Update() {}
    virtual void Draw() {}
    void OpenPanel() { m_panelOpen = true; }
    void OpenMenu(int32_t cursor, int32_t, int32_t, int32_t, int32_t items) {
        m_cursor = cursor;
        m_items = items;
        m_menuOpen = true;
    }
    void MoveCursor(int32_t cursor) { m_cursor = cursor; }
    void ConfirmItem() { m_confirmed = true; }
    void CloseMenu() { m_menuOpen = false; }
    void ClosePanel() { m_panelOpen = false; }

    // The editor's panels.
    bool IsBackgroundReady() const { return true; }
    void OpenTopMenu(int32_t cursor, int32_t disabledRow, uint32_t badges) {
        m_topCursor = cursor;
        m_disabledRow = disabledRow;
        m_badges = badges;
        m_topOpen = true;
    }
    void MoveTopMenu(int32_t cursor) { m_topCursor = cursor; }
    void CloseOtherRows(int32_t) { m_topOpen = false; }
    void ShowCostPanel(int32_t place, const int32_t* cost) {
        m_costPlace = place;
        m_cost = cost;
    }
    void ShowPrompt(int32_t answer, const char* text) {
        m_answer = answer;
        m_prompt = text;
        m_promptOpen = true;
    }
    void MovePrompt(int32_t answer) { m_answer = answer; }
    void ClosePrompt() { m_promptOpen = false; }
    bool IsPromptClosed() const { return !m_promptOpen; }
    void OpenDressList(int32_t cursor, int32_t length) {
        m_listCursor = cursor;
        m_listLength = length;
        m_listOpen = true;
        m_first = 0;
        Scroll();
    }
    void MoveListCursor(int32_t cursor) {
        m_listCursor = cursor;
        Scroll();
    }
    void CloseList() { m_listOpen = false; }
    void ShowDescriptionHint(bool shown) { m_hint = shown; }
    void HidePanels(bool hidden) { m_panelsHidden = hidden; }
    void StartCloseTimer(int32_t frames) { m_closeTimer = frames; }
    void SetFirstDressUp(bool on) { m_firstDressUp = on; }

    CCSEObjAll* m_layout;
    int32_t m_first = 0;  // first visible row of a list
    bool m_arrowTop = false, m_arrowBottom = false;
    int32_t m_topCursor = 0, m_disabledRow = -1, m_costPlace = -1, m_answer = 0, m_listCursor = 0,
            m_listLength = 0, m_closeTimer = 0;
    uint32_t m_badges = 0;
    const int32_t* m_cost = nullptr;
    const char* m_prompt = nullptr;
    bool m_topOpen = false, m_promptOpen = false, m_listOpen = false, m_hint = false, m_panelsHidden = false,
         m_firstDressUp = false;
    int32_t m_cursor = 0;
    int32_t m_items = 0;
    bool m_panelOpen = false;
    bool m_menuOpen = false;
    bool m_confirmed = false;

private:
    // Keeps the cursor's row among the seven visible ones and shows the arrows where rows are hidden.
    void Scroll() {
        const int32_t row = std::max(m_listCursor, 0);
        m_first = m_listLength > 7 ? std::max(std::min(m_first, row), row - 6) : 0;
        CabaikuScrollArrows(m_listLength, m_first, &m_arrowTop, &m_arrowBottom);
    }
};

