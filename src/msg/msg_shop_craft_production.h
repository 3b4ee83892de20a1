// The crafting presentation: after the blacksmith has made an item, or the arms recovery has repaired or
// reloaded a weapon, the window closes through a short scene: a fade to black, a camera of its own flown
// along a fixed path while a sound plays, the item-get window announcing the result, and a second flight.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"
#include "src/menu/item_get_window.h"
#include "src/sixaxis_listener.h"

enum : int32_t {
    kProductionCraftedGoods = 0,
    kProductionCraftedWeapon = 1,
    kProductionRepaired = 2,
    kProductionReloaded = 3,
};
constexpr int32_t kProductionFinished = 3;
constexpr uint32_t kProductionCue = 0x4A00000;

// A point of a flight: eye and target at a fraction of the flight (clamped to 0-1, so a flight's end pose
// holds once its time is up).
struct CraftFlightPose {
    float eye[4];
    float target[4];
};
CraftFlightPose CraftFlight(int32_t flight, float fraction);

class CMsgBlacksmithCamera final : public CCameraBase {
public:
    CMsgBlacksmithCamera();
    void Update() override;
    void ApplyToRender() override {}

    float storedEye[4];
    float storedTarget[4];
};

class CMsgBlacksmithProduction {
public:
    CMsgBlacksmithProduction(int32_t kind, uint16_t item, uint16_t product);
    virtual ~CMsgBlacksmithProduction();
    CMsgBlacksmithProduction(const CMsgBlacksmithProduction&) = delete;
    CMsgBlacksmithProduction& operator=(const CMsgBlacksmithProduction&) = delete;

    void Update();

    int32_t kind = 0;
    uint16_t item = 0;
    uint16_t product = 0;
    int32_t state = 0;
    float timer = 0.0f;
    int32_t cameraId = -1;
    int32_t sound = -1;
    int32_t soundStarted = 0;

private:
    void SetState(int32_t s) {
        state = s;
        timer = 0.0f;
    }
    void PlaceCamera(int32_t flight, float seconds);
    void OpenResultWindow();
    CSIXAXISListener* m_listener = nullptr;
    uint32_t m_soundHandle = 0;
};

// The item-get window's requests of the blacksmith and eating scenes: the item it was last opened for and the
// caption format ("%s" = the item name; empty for the plain window), and how many were made.
struct ItemGetWindowRequest {
    uint16_t item;
    const char* caption;
};
inline ItemGetWindowRequest g_LastItemGetWindowRequest = {};
inline int32_t g_ItemGetWindowRequests = 0;
// Opens the item-get window (made when absent) on the item: the plain window for a null or empty caption,
// else the caption with the item's name in its "%s".
void OpenItemGetWindow(uint16_t item, const char* caption);
