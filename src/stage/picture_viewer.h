// The picture viewer (action 234): one full-screen picture ("data/2d/picture/<name>.dds") over the game and
// a dimmed backdrop. It fades in once loaded, zooms in and out with the confirm button, scrolls the zoomed
// picture with the pad and fades out and ends on cancel. The message display is suspended while it lives.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CFileTexture;
class CSIXAXISListener;

constexpr int32_t kDrawBigPictureActionId = 234;
constexpr char kBigPicturePathFormat[] = "data/2d/picture/%s.dds";
constexpr uint32_t kBigPictureModeMask = 0x1FD7EF;
constexpr uint32_t kBigPicturePassMask = 0x400000;  // pass 22
constexpr int32_t kBigPictureListenerRow = 7;

// State bits.
constexpr uint32_t kBigPictureFadingIn = 1u << 31;
constexpr uint32_t kBigPictureFadingOut = 1u << 30;
constexpr uint32_t kBigPictureZoomingIn = 1u << 29;
constexpr uint32_t kBigPictureZoomed = 1u << 28;
constexpr uint32_t kBigPictureZoomingOut = 1u << 27;

// Pad bits of the scroll (the combined direction of the direction pad and the left stick).
constexpr uint32_t kBigPictureScrollDown = 0x20000000;
constexpr uint32_t kBigPictureScrollUp = 0x10000000;
constexpr int32_t kBigPictureRepeatDelay = 30;
constexpr int32_t kBigPictureRepeatInterval = 2;
constexpr uint32_t kBigPictureStickYClaim = 1u << 1;  // the reader's claim on the left stick's Y axis

constexpr float kBigPictureX = 640.0f;
constexpr float kBigPictureTop = 54.000004f;   // the scroll's upper bound
constexpr float kBigPictureBottom = 666.0f;    // the zoomed picture's lower edge stays at or below it
constexpr float kBigPictureFitHeight = 612.0f;
constexpr float kBigPictureZoomScale = 1.15f;
constexpr float kBigPictureFirstScale = 0.5f;
constexpr uint32_t kBigPictureBackdropPriority = 0x3000;
constexpr uint32_t kBigPicturePriority = 0x2F9C;

class CActionDrawBigPicture : public CActionBase {
public:
    CActionDrawBigPicture(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionDrawBigPicture() override;

    // Starts loading the named picture (nothing when a load was started already).
    void LoadPicture(const char* name);

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    CFileTexture* GetLoader() const { return m_loader; }
    CSIXAXISListener* GetListener() const { return m_listener; }

    uint32_t m_state = 0;
    uint8_t m_alpha = 0;
    float m_scale = kBigPictureFirstScale;
    float m_x = kBigPictureX;
    float m_y = kBigPictureTop;

private:
    // Loaded with a texture; a failed load kills the action (so the message display comes back).
    bool Ready();
    void TakeInput(float height, float scrollStep);

    CSIXAXISListener* m_listener = nullptr;
    CFileTexture* m_loader = nullptr;
};

// Opens the picture viewer on the named picture, unless one is open already (only one shows at a time).
void OpenBigPicture(const char* name);
