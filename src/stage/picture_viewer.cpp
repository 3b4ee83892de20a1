/*
 * Shows one picture over the game, from load to kill, steered by a set of state bits.
 * OpenBigPicture creates the action and hands it a name; LoadPicture starts the file load and arms
 * the fade-in. Update and Draw both go through Ready, so the pad is not read and nothing moves or
 * appears until the texture is there. TakeInput sets bits or scrolls, and Update then plays the
 * fades and zooms those bits ask for, changing the alpha, scale and position that Draw reads.
 */
#include "src/stage/picture_viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/heap_category.h"
#include "engine/base/path.h"
#include "engine/gs/texture_handle.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/msg/talk_state.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_slot.h"

namespace {
namespace picture_viewer {

constexpr uint32_t kTextureKind = 7;
constexpr uint8_t kTextureFlag = 1;

// The action manager's game speed, 1 while paused.
uint32_t GameSpeed() {
    const uint32_t s = g_pActionManager != nullptr ? g_pActionManager->m_gameSpeed : 1;
    return s == 0 ? 1 : s;
}

// Frames a one-second step is cut into at the game speed (at least 1, so a speed above 60 cannot divide
// by zero).
uint32_t FramesPerHalfSecond(uint32_t speed) { return std::max<uint32_t>(60 / speed, 1); }

}  // namespace picture_viewer
}  // namespace

CActionDrawBigPicture::CActionDrawBigPicture(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_modeMask = kBigPictureModeMask;
    // The destructor writes the opposite values, 1 and 1, so a change to either pair has to be
    // made in both places.
    if (CMsgPlay* play = GetTalkState().msgPlay) {
        play->active = 0;
        play->SetSuspended(0);
    }
    // The action owns the listener and deletes it in its destructor.
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_listener, kBigPictureListenerRow);
}

CActionDrawBigPicture::~CActionDrawBigPicture() {
    delete m_loader;
    m_loader = nullptr;
    delete m_listener;
    m_listener = nullptr;
    if (CMsgPlay* play = GetTalkState().msgPlay) {
        play->active = 1;
        play->SetSuspended(1);
    }
}

void CActionDrawBigPicture::CreateDrawNode() { new CDrawBase(this, nullptr, kBigPicturePassMask, 1); }

void CActionDrawBigPicture::LoadPicture(const char* name) {
    if (m_loader != nullptr || name == nullptr) return;
    char path[vqd::kPathChars];
    const int n = std::snprintf(path, sizeof path, kBigPicturePathFormat, name);
    // A name too long for a path would name another file: it loads nothing (and so ends the viewer).
    if (n < 0 || size_t(n) >= sizeof path) path[0] = '\0';
    m_loader = new CFileTexture(path, vqd::eHEAP_CATEGORY_TEMP, picture_viewer::kTextureKind, true, 0, 0,
                                picture_viewer::kTextureFlag, false);
    // The bit is set before the file has loaded; Update returns early until Ready, so the fade
    // starts from alpha 0 on the first update with a texture.
    m_state |= kBigPictureFadingIn;
}

// False has two meanings: the load has not started or is still running, so the caller tries again
// next time, or it has ended without a usable texture, and then the action is killed here. Update
// and Draw both call this, hence the test of the killed flag before Kill.
bool CActionDrawBigPicture::Ready() {
    if (m_loader == nullptr || !m_loader->IsLoaded()) return false;
    if (m_loader->result == 1 && m_loader->texture >= 0) return true;
    // Waiting would leave the message display suspended for good.
    if ((m_flags & kActionFlagKilled) == 0) Kill();
    return false;
}

void CActionDrawBigPicture::TakeInput(float height, float scrollStep) {
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    if (pad == nullptr) return;
    // The stick scrolls at its own speed while this reader holds the left stick's Y axis (axis claim bit 1);
    // otherwise, and with the stick at rest, the directions scroll at the fixed step.
    const bool stickY = pad->reader != nullptr && (pad->reader->axes & kBigPictureStickYClaim) != 0;
    // The sign is dropped because the direction comes from the scroll bits below; a left_y of -0.5
    // gives a step of 5.
    if (stickY && pad->left_y != 0.0f) scrollStep = 10.0f * std::fabs(pad->left_y);
    // One branch runs per update: cancel wins over confirm, and confirm over scrolling. Cancel has
    // no effect during the fade-in, so the two fades do not run against each other.
    if (PadTestButtons(pad, 1u << CancelButtonIndex) != 0) {
        if ((m_state & kBigPictureFadingIn) == 0) m_state |= kBigPictureFadingOut;
    } else if (PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0) {
        // The zoomed bit changes only when a zoom has finished, so a second press halfway asks for
        // the zoom already running and does not reverse it.
        m_state |= (m_state & kBigPictureZoomed) != 0 ? kBigPictureZoomingOut : kBigPictureZoomingIn;
    } else if (pad->GetRepeat(kBigPictureScrollDown, kBigPictureRepeatDelay, kBigPictureRepeatInterval) != 0) {
        if ((m_state & kBigPictureZoomed) != 0) {
            m_y -= scrollStep;
            // Scrolling down moves the picture up until its lower edge meets the bound. With a
            // height of 1224 at scale 1.15 the picture is 1407.6 tall, so m_y stops at 666 -
            // 1407.6 = -741.6.
            if (height * m_scale + m_y < kBigPictureBottom) m_y = kBigPictureBottom - height * m_scale;
        }
    } else if (pad->GetRepeat(kBigPictureScrollUp, kBigPictureRepeatDelay, kBigPictureRepeatInterval) != 0) {
        if ((m_state & kBigPictureZoomed) != 0) m_y = std::min(m_y + scrollStep, kBigPictureTop);
    }
}

void CActionDrawBigPicture::Update() {
    if (!Ready()) return;
    const uint32_t speed = picture_viewer::GameSpeed();
    const uint32_t frames = picture_viewer::FramesPerHalfSecond(speed);
    const float height = static_cast<float>(vqd::gs_get_texture_height(m_loader->texture));
    // Doubling the step makes the fade last about half of the frame count. At speed 1 there are 60
    // frames, 255 / 60 gives 4 and the step is 8, so alpha reaches 255 on the 32nd update.
    const uint8_t fadeStep = static_cast<uint8_t>(2 * (255 / frames));
    // The scale at which the picture is 612 high: 0.5 for a height of 1224. A height of 0 takes
    // the fixed first scale instead of dividing by zero.
    const float fit = height > 0.0f ? kBigPictureFitHeight / height : kBigPictureFirstScale;
    const float zoomStep = 2.0f * fit / static_cast<float>(frames);
    const float scrollStep = 2.0f * height / static_cast<float>(frames);

    TakeInput(height, scrollStep);

    if ((m_state & kBigPictureFadingIn) != 0) {
        // Comparing with 255 minus the step before adding keeps the 8-bit alpha from wrapping past
        // 255.
        if (m_alpha < 255 - fadeStep) {
            m_alpha = static_cast<uint8_t>(m_alpha + fadeStep);
        } else {
            m_alpha = 255;
            m_state &= ~kBigPictureFadingIn;
        }
    }
    if ((m_state & kBigPictureFadingOut) != 0) {
        if (m_alpha > fadeStep) {
            m_alpha = static_cast<uint8_t>(m_alpha - fadeStep);
        } else {
            m_alpha = 0;
            m_state &= ~kBigPictureFadingOut;
            Kill();
            // The action has just been killed, so a zoom still in progress is left where it is.
            return;
        }
    }
    if ((m_state & kBigPictureZoomingIn) != 0) {
        if (m_scale < kBigPictureZoomScale - zoomStep) {
            m_scale += zoomStep;
        } else {
            m_scale = kBigPictureZoomScale;
            m_state = (m_state & ~kBigPictureZoomingIn) | kBigPictureZoomed;
        }
    } else if ((m_state & kBigPictureZoomingOut) != 0) {
        // A full step is taken only if the scale stays at or above the fitted one; the last,
        // shorter step snaps to it.
        if (m_scale >= zoomStep + fit) {
            m_scale -= zoomStep;
            // The scroll offset runs back to the top along with the shrinking, so a picture zoomed
            // out from its lower end does not jump at the end.
            m_y = std::min(m_y + scrollStep, kBigPictureTop);
        } else {
            m_scale = fit;
            m_y = kBigPictureTop;
            m_state &= ~(kBigPictureZoomingOut | kBigPictureZoomed);
        }
    }
}

void CActionDrawBigPicture::Draw() {
    if (!Ready()) return;
    CSprite backdrop;
    backdrop.Reset();
    backdrop.SetAdjustBits(0x20 | 0x40);
    float width = CRenderTarget::GetWidth(2);
    float height = CRenderTarget::GetHeight(2);
    // Small displays: the backdrop is enlarged so it still covers the screen.
    const float displayHeight = std::max(g_RenderTargetWindowSize[1], 600.0f);
    const float displayWidth = std::max(g_RenderTargetWindowSize[0], 800.0f);
    if (displayHeight < 720.0f) width *= 720.0f / displayHeight;
    if (displayWidth < 1280.0f) height *= 1280.0f / displayWidth;
    backdrop.SetSize(width, height);
    backdrop.SetPosition(0.0f, 0.0f, kBigPictureBackdropPriority);
    backdrop.SetUvMode(0);
    // Black at half the picture's alpha: 127 of 255 when fully faded in, so the game stays visible
    // behind the picture.
    backdrop.SetColor(static_cast<uint32_t>(m_alpha / 2) << 24);
    backdrop.Draw();

    const int32_t texture = m_loader->texture;
    if (texture == -1) return;
    CSprite picture;
    picture.Reset();
    picture.SetTextureHandle(texture);
    picture.SetAlpha(m_alpha);
    picture.SetSize(static_cast<float>(vqd::gs_get_texture_width(texture)),
                    static_cast<float>(vqd::gs_get_texture_height(texture)));
    picture.SetUvMode(1);
    picture.SetPosition(m_x, m_y, kBigPicturePriority);
    picture.SetScale(m_scale, m_scale);
    vqd::gs_set_texture_address(texture, 0, 0, -1);
    vqd::gs_set_texture_filter(texture, 1);
    picture.Draw();
}

void OpenBigPicture(const char* name) {
    // The name is ignored while a viewer exists, even one that is still loading or fading out.
    if (GetActionById(kDrawBigPictureActionId) != nullptr) return;
    CreateAction(kDrawBigPictureActionId, GetActionById(1));
    if (auto* viewer = dynamic_cast<CActionDrawBigPicture*>(GetActionById(kDrawBigPictureActionId)))
        viewer->LoadPicture(name);
}
