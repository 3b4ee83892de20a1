// What the lesson screen needs of the club-training game's edit-screen menu controller. Minimal for now (the
// edit screen of the club-training game is not built): the controller records the last call so the screen's
// flow can be followed.
#pragma once

#include <cstdint>

#include "src/minigame/02CabaIkusei/cabaiku_camera.h"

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

    CCSEObjAll* m_layout;
    int32_t m_cursor = 0;
    int32_t m_items = 0;
    bool m_panelOpen = false;
    bool m_menuOpen = false;
    bool m_confirmed = false;
};

// The action manager's fade length in frames. Minimal for now (action framework): the value callers use.
inline int32_t g_CabaikuFadeLength = 30;
