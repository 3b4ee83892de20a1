// What the lesson screen needs of the club-training game's edit-screen menu controller and club camera.
// Minimal for now (the edit screen and the club camera of the club-training game are not built): the
// controller records the last call so the screen's flow can be followed, and the camera keeps its preset.
#pragma once

#include <cstdint>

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

class CCameraCabaiku {
public:
    void SetPreset(int32_t preset) { m_preset = preset; }
    int32_t m_preset = -1;
};

// The action manager's fade length in frames. Minimal for now (action framework): the value callers use.
inline int32_t g_CabaikuFadeLength = 30;
