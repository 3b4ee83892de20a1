// The home (hideout) menu: five windows made as its children (save and load, item exchange, movies,
// results, costumes), opened one at a time from its cursor, and the hideout camera that sways between the
// two views of the stage's entry of the return-position table while the menu is up.
#pragma once

#include <cstdint>

#include "src/cse/cse_reload_base.h"
#include "src/menu/home_menu_base.h"

class CSIXAXISListener;
class CCameraCoinLocker;
struct HideoutReturnPosition;

constexpr int32_t kHomeWindowActionId = 78;
// Bit 28 of the state word: the home window lets a mission's start sequence go on.
constexpr uint32_t kHomeWindowSettledBit = 0x10000000u;
// The home menu's camera sways over this many frames.
constexpr int32_t kHideoutCameraCycle = 3000;

class CActionHomeWindow final : public CActionCseReloadBase {
public:
    static constexpr int32_t kWindowCount = 5;
    static constexpr int32_t kWindowIds[kWindowCount] = {79, 80, 81, 82, 198};
    // The value each window's Setup gets when it is chosen.
    static constexpr int32_t kSetupValues[kWindowCount] = {1, 0, 0, 0, 0};
    // Where the rows stand and how they are lit.
    static constexpr int32_t kRowX = 140, kRowY = 220, kRowPitch = 44;
    static constexpr uint32_t kRowColour = 0xFF808080u, kCursorRowColour = 0xFFFFFFFFu;

    CActionHomeWindow(int32_t id, int32_t priority, int32_t heap, int32_t parent);
    ~CActionHomeWindow() override;

    int32_t GetKind() override { return 2; }
    void OnFirstFrame() override;
    void Update() override;
    // The menu's rows in a frame box (the row under the cursor lit) while no window is open.
    void Draw() override;

    // Opens window i (0-4): its Setup with the table value; false when that window does not exist.
    bool OpenWindow(int32_t i);
    CActionHomeMenuBase* Window(int32_t i) const;
    int32_t OpenWindowIndex() const { return m_open; }
    // Back to the hideout camera (after a window used its own).
    void RestoreCamera();
    uint32_t GetAttributes() const { return m_attributes; }

    uint32_t m_attributes = 0;
    int32_t m_cursor = 0;
    int32_t m_open = -1;
    int32_t m_frame = 0;
    // The stage's entry of the return-position table, or null on a stage without one.
    const HideoutReturnPosition* m_entry = nullptr;
    int32_t m_cameraId = -1;
    // The children, in window order (null where a window could not be made).
    CActionHomeMenuBase* m_windows[kWindowCount] = {};

private:
    void StepCamera();
    void Close();
    CCameraCoinLocker* m_camera = nullptr;
    CSIXAXISListener* m_listener = nullptr;
};

// The sway of the hideout camera at frame f of its cycle: up by 1/1200 a frame to 1 at 1,200, held to
// 1,500, down to 0 at 2,700, then 0.
float HideoutCameraBlend(int32_t frame);
// The first entry of the return-position table for the stage, or null.
const HideoutReturnPosition* FindHideoutEntry(int32_t stageId);
// The entry of the stage whose labelled player position lies nearest the point horizontally (the later one
// on ties), or entry 0 when none lies within 100,000; `positionOf` gives a label's position or null.
int32_t ChooseHideoutReturnEntry(int32_t stageId, const float point[3], const float* (*positionOf)(const char* label));

// Makes the home menu under the root action when there is none.
void OpenHomeWindow();
