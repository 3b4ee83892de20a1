// The test camera (kind 2): a developer fly camera. The manager keeps it among its permanent cameras; when
// it is current the developer flies eye and look-at with pad 0, changes field of view and roll, warps the
// player to the look-at point and writes the view into a camera dump file. Its pad listener hides the
// flying buttons from the game while the camera is flown.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"
#include "src/camera/camera_dump.h"
#include "src/sixaxis_listener.h"

// Mode flag bits.
constexpr uint32_t kCameraTestFlyingOff = 0x80000000u;
constexpr uint32_t kCameraTestDumpMenu = 0x40000000u;
constexpr uint32_t kCameraTestRollMode = 0x20000000u;
// The buttons the listener hides from lower listeners while flying (and in roll mode).
constexpr int32_t kCameraTestHiddenButtons = 0x0CF0;
constexpr int32_t kCameraTestHiddenButtonsRoll = 0xFCF0;

class CCameraTestPadListener : public CSIXAXISListener {
public:
    void SetupMasks() override;
    uint8_t m_active = 0;
    uint8_t m_roll = 0;
};

class CCameraTest : public CCameraBase {
public:
    CCameraTest();
    ~CCameraTest() override;

    void Enter() override;
    void Update() override;
    void ApplyToRender() override {}
    void SetEye(const float*) override {}
    void SetTarget(const float*) override {}
    virtual void Reserved() {}
    // Rotates the point around the pivot by a yaw and a pitch, keeping its distance; refused (false, the
    // point unchanged) when the result would look within one degree of straight up or down.
    virtual bool OrbitPoint(float* point, const float* pivot, int32_t yaw, int32_t pitch);

    // The dump menu's overlay.
    void DrawDumpMenu();
    // Copies "eye x,y,z,look-at x,y,z,fov degrees" to the clipboard; false when nothing was copied.
    bool CopyViewToClipboard();
    // Follows an entity (eye and look-at move with it) until it is gone; null stops following.
    void Follow(Entity* entity);
    // Clears the pad bytes the manager's test hook resets.
    void ResetPadState() {
        if (m_listener != nullptr) m_listener->m_active = m_listener->m_roll = 0;
    }

    CCameraTestPadListener* m_listener = nullptr;
    uint32_t m_modeFlags = kCameraTestFlyingOff;
    char m_dumpPath[kCameraDumpPathSize] = {};
    int32_t m_fileNumber = 0;
    CameraDumpRecord m_dump;
    int32_t m_roll = 0;
    // The followed entity by its registry id (a weak reference: a destroyed entity ends the following).
    uint32_t m_followedId = 0;
    uint8_t m_following = 0;
    float m_followPoint[4] = {};
    int32_t m_dumpsWritten = 0;

private:
    void DumpMenuStep(const struct CameraPadView& pad);
    void WarpPlayer();
};
