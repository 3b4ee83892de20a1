/*
 * Shows message pictures in two slots so that a new one can cross-fade with the one before it, and
 * draws caption text. Show loads a texture into a free slot and makes it current; the setters for
 * fade, placement, hold and name act on the current slot, so they belong after Show. Update moves
 * each slot's alpha and frees a slot once it has faded out, and Draw reads the same alpha and
 * placement. After HideAll has faded both slots out and their loaders are gone, the action kills
 * itself.
 */
#include "src/msg/msg_picture.h"

#include <cstdio>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/file/file_texture.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"

namespace {
namespace msg_picture {

constexpr uint32_t kUiPassMask = 0x400000;
constexpr int32_t kTextureFlags = 7;
constexpr int32_t kFilterEntry = 1;
constexpr int32_t kUvCentred = 5;
constexpr int32_t kUvTopRight = 2;
constexpr int32_t kUvTopLeft = 0;
constexpr int32_t kNameEdgeColour = 27;
constexpr int32_t kNameSize = 44;
constexpr int32_t kCentred = 18;
constexpr int32_t kTopRight = 12;
constexpr float kFullAlpha = 255.0f;
constexpr float kDefaultFadeFrames = 60.0f;
constexpr float kLayoutWidth = 1280.0f;
constexpr float kLayoutHeight = 720.0f;

// Where a placement puts the picture: fixed layout coordinates, or fractions of the current 2-D screen.
struct Placement {
    // As a fraction, 0.85 and 0.4 on a 1280 by 720 screen give the point 1088, 288.
    float x, y;
    bool fraction;  // x and y are shares of the screen's width and height
    float sx, sy;
    bool noHeightLimit;
    int32_t uvMode;
};
// The extra last entry is the fallback that DrawSlot takes for a placement number outside the
// table.
constexpr Placement kPlacements[kMsgPicturePlacements + 1] = {
    {640.0f, 360.0f, false, 1.0f, 1.0f, false, kUvCentred},
    {640.0f, 300.0f, false, 0.5f, 0.5f, false, kUvCentred},
    {0.85f, 0.4f, true, 0.5f, 1.0f, false, kUvCentred},
    {640.0f, 294.0f, false, 0.75f, 0.75f, true, kUvCentred},
    {640.0f, 360.0f, false, 0.5f, 1.0f, false, kUvCentred},
    {0.85f, 0.4f, true, 0.33f, 1.0f, false, kUvCentred},
    {640.0f, 360.0f, false, 0.0f, 0.0f, true, kUvCentred},  // scales from the texture size
    {1184.0f, 54.000004f, false, 1.0f, 1.0f, false, kUvTopRight},
    {0.5f, 0.5f, true, 1.0f, 1.0f, false, kUvCentred},  // any other value
};

// The width and height of the current 2-D screen rectangle (the layout page without a render context).
void ScreenSize(float* w, float* h) {
    *w = kLayoutWidth;
    *h = kLayoutHeight;
    if (const vqd::render_context* c = vqd::gs_current_render_context()) {
        const int32_t* r = c->transform.screen_rect;
        // An empty or inverted rectangle is ignored and the layout size stays, so fractional
        // placements never collapse to one point.
        if (r[2] > r[0] && r[3] > r[1]) {
            *w = float(r[2] - r[0]);
            *h = float(r[3] - r[1]);
        }
    }
}

struct TelopPlace {
    int32_t x, y, align;
};
// The fourth place, the middle of the layout, serves any position other than 0, 1 or 2.
constexpr TelopPlace kTelopPlaces[4] = {
    {640, 648, kCentred}, {640, 432, kCentred}, {1200, 64, kTopRight}, {640, 360, kCentred}};

}  // namespace msg_picture
}  // namespace

CActionMsgPicture::CActionMsgPicture(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // Show leaves the flags alone when it fills slot 0 with slot 1 empty, so without this the
    // first picture would never start to fade in.
    m_fadeFlags[0] = kMsgPictureFadingIn;  // the first picture fades in
}

CActionMsgPicture::~CActionMsgPicture() {
    // The id slot is cleared here rather than through Kill: a destructor must not queue its own deletion.
    if (g_pActionManager != nullptr && m_id >= 0 && m_id < kActionIdTableSize && g_pActionManager->m_idTable[m_id] == this)
        g_pActionManager->m_idTable[m_id] = nullptr;
    for (int32_t s = 0; s < kSlots; ++s) {
        delete m_loader[s];
        m_loader[s] = nullptr;
    }
}

void CActionMsgPicture::CreateDrawNode() { new CDrawBase(this, nullptr, msg_picture::kUiPassMask, 1); }

bool CActionMsgPicture::Ready(const CFileTexture* loader) {
    // A load that finished with another result counts as not ready: such a picture is neither
    // faded in nor drawn, but it can still be faded out and released.
    return loader != nullptr && loader->IsLoaded() && loader->result == 1;
}

void CActionMsgPicture::Show(const char* name) {
    int32_t slot = -1;
    if (m_loader[0] == nullptr) slot = 0;
    else if (m_loader[1] == nullptr) slot = 1;
    // With both slots taken, the request is dropped and the current slot stays as it was.
    if (slot < 0) return;
    char path[260];
    // A name too long for the path buffer loads nothing rather than a cut-off file name.
    const int32_t n = std::snprintf(path, sizeof path, "data/2d/picture/%s.dds", name != nullptr ? name : "");
    if (n < 0 || size_t(n) >= sizeof path) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    m_loader[slot] = new CFileTexture(path, vqd::eHEAP_CATEGORY_2D, msg_picture::kTextureFlags, true, 0, 0, 0, false);
    vqd::heap_pop_category();
    const int32_t other = 1 - slot;
    if (slot == 0) {
        if (m_loader[other] != nullptr) {
            // Both direction bits are cleared before one is set, so a slot never fades both ways
            // at once.
            m_fadeFlags[0] = (m_fadeFlags[0] & ~(kMsgPictureFadingIn | kMsgPictureFadingOut)) | kMsgPictureFadingIn;
            m_fadeFlags[1] = (m_fadeFlags[1] & ~(kMsgPictureFadingIn | kMsgPictureFadingOut)) | kMsgPictureFadingOut;
        }
    } else {
        // Slot 1 is chosen only while slot 0 holds a loader, so there is always a picture to fade
        // out and no test is needed.
        m_fadeFlags[0] = (m_fadeFlags[0] & ~(kMsgPictureFadingIn | kMsgPictureFadingOut)) | kMsgPictureFadingOut;
        m_fadeFlags[1] = (m_fadeFlags[1] & ~(kMsgPictureFadingIn | kMsgPictureFadingOut)) | kMsgPictureFadingIn;
    }
    m_current = slot;
}

// Turns a length in frames into an alpha step per update: 30 frames give 255 / 30 = 8.5, a
// negative length gives the default 255 / 60 = 4.25, and zero or less than one frame gives 255, a
// change in a single update. Only the current slot is set, so the outgoing picture keeps its own
// speed.
void CActionMsgPicture::SetFadeFrames(float frames) {
    float step;
    if (frames < 0.0f) step = msg_picture::kFullAlpha / msg_picture::kDefaultFadeFrames;
    else if (frames == 0.0f || msg_picture::kFullAlpha / frames > msg_picture::kFullAlpha) step = msg_picture::kFullAlpha;
    else step = msg_picture::kFullAlpha / frames;
    m_fadeStep[m_current] = step;
}

void CActionMsgPicture::SetPlacement(int32_t kind) {
    if (kind >= 0 && kind < kMsgPicturePlacements) m_placement[m_current] = kind;
}
void CActionMsgPicture::SetHold(int32_t flag) { m_hold[m_current] = flag; }
void CActionMsgPicture::SetNameIndex(int32_t index) { m_nameIndex[m_current] = index; }

void CActionMsgPicture::HideAll() {
    for (int32_t s = 0; s < kSlots; ++s) {
        // Both slots get the fade-out flag, even an empty one, because Update ends the action only
        // when both carry it.
        m_fadeFlags[s] = (m_fadeFlags[s] & ~kMsgPictureFadeBits) | kMsgPictureFadingOut;
        m_nameIndex[s] = -1;
    }
}

bool CActionMsgPicture::IsCurrentLoaded() const { return Ready(m_loader[m_current]); }

bool CActionMsgPicture::IsFullScreen() const {
    // Looks at the placements alone, whether or not a slot holds a picture.
    return m_placement[0] == kMsgPictureFullScreen || m_placement[1] == kMsgPictureFullScreen;
}

void CActionMsgPicture::ReleaseSlot(int32_t slot) {
    CFileTexture* loader = m_loader[slot];
    if (loader == nullptr) return;
    // The load is cancelled and then waited for, so that the loader is no longer at work when it
    // is deleted.
    loader->CancelLoad();
    loader->WaitLoaded();
    delete loader;
    m_loader[slot] = nullptr;
}

void CActionMsgPicture::Update() {
    for (int32_t s = 0; s < kSlots; ++s) {
        const float step = m_fadeStep[s];
        // The fade-in starts only once the texture is ready, so loading time does not use up its
        // frames. The other slot's fade-out does not wait for it.
        if ((m_fadeFlags[s] & kMsgPictureFadingIn) != 0 && Ready(m_loader[s])) {
            // The last step snaps to full alpha instead of overshooting: with a step of 4.25,
            // alpha climbs from 0 to 250.75 in 59 updates and the 60th sets 255. Hold stops the
            // steps before that, but not the snap.
            if (m_alpha[s] < msg_picture::kFullAlpha - step) {
                if (m_hold[s] == 0) m_alpha[s] += step;
            } else {
                m_fadeFlags[s] &= ~kMsgPictureFadingIn;
                m_alpha[s] = msg_picture::kFullAlpha;
            }
        }
        if ((m_fadeFlags[s] & kMsgPictureFadingOut) != 0) {
            if (m_alpha[s] > step) {
                if (m_hold[s] == 0) m_alpha[s] -= step;
            } else {
                m_alpha[s] = 0.0f;
                // The fade-out flag stays set, so this is reached again on later updates;
                // ReleaseSlot returns at once for an empty slot.
                ReleaseSlot(s);
            }
        }
    }
    const bool bothOut = (m_fadeFlags[0] & kMsgPictureFadingOut) != 0 && (m_fadeFlags[1] & kMsgPictureFadingOut) != 0;
    if (bothOut && m_alpha[0] <= 0.0f && m_alpha[1] <= 0.0f && m_loader[0] == nullptr && m_loader[1] == nullptr) Kill();
}

void CActionMsgPicture::DrawSlot(int32_t s) {
    using namespace msg_picture;
    const CFileTexture* loader = m_loader[s];
    if (!Ready(loader)) return;
    const int32_t kind = m_placement[s] >= 0 && m_placement[s] < kMsgPicturePlacements ? m_placement[s] : kMsgPicturePlacements;
    const Placement& p = kPlacements[kind];
    CSprite& sprite = m_sprite[s];
    sprite.Reset();
    sprite.SetUvMode(p.uvMode);
    // The alpha is cut to a whole number and put in the top byte: 127.5 becomes 127, giving the
    // colour 0x7FFFFFFF.
    sprite.SetColor(0x00FFFFFFu | uint32_t(uint8_t(int32_t(m_alpha[s]))) << 24);
    float w = 0.0f, h = 0.0f;
    ScreenSize(&w, &h);
    const float x = p.fraction ? p.x * w : p.x;
    const float y = p.fraction ? p.y * h : p.y;
    sprite.SetPosition(x, y, kMsgPicturePriority);
    const float tw = float(vqd::gs_get_texture_width(loader->texture));
    const float th = float(vqd::gs_get_texture_height(loader->texture));
    float sx = p.sx, sy = p.sy;
    // A 640 by 360 texture gets a scale of 2 both ways and so fills the 1280 by 720 layout.
    if (kind == kMsgPictureFullScreen) {
        // A texture of no size cannot be stretched to the screen: draw it at its own (empty) size.
        sx = tw > 0.0f ? kLayoutWidth / tw : 1.0f;
        sy = th > 0.0f ? kLayoutHeight / th : 1.0f;
    }
    // A texture above the height limit is first shrunk in proportion, then scaled by the
    // placement: one twice as high as the limit has its width and height halved before sx and sy
    // apply.
    if (th > kMsgPictureMaxHeight && !p.noHeightLimit) sprite.SetSize(tw * kMsgPictureMaxHeight / th * sx, kMsgPictureMaxHeight * sy);
    else sprite.SetSize(tw * sx, th * sy);
    vqd::gs_set_texture_filter(loader->texture, kFilterEntry);
    sprite.SetTextureHandle(loader->texture);
    sprite.Draw();

    // Names of indices below -1 are no names either.
    if (m_nameIndex[s] < 0 || g_pFont == nullptr) return;
    const char* name = GetCabaikuGirlName(uint32_t(m_nameIndex[s]));
    if (name == nullptr) return;
    CFont& font = *g_pFont;
    font.ResetDrawState();
    font.m_style = kFontStyleEdge;
    font.m_edgeColour = GetUiColor(kNameEdgeColour);
    // The offset from the centre follows the picture's horizontal scale: 554 at a scale of 1, 597
    // at 0.5.
    font.m_x = int32_t(640.0f - 86.0f * sx);
    font.m_y = 360;
    font.m_align = kCentred;
    // The name takes the picture's alpha, so the two fade together.
    const uint8_t alpha = uint8_t(int32_t(m_alpha[s]));
    font.m_colour = (font.m_colour & 0x00FFFFFFu) | uint32_t(alpha) << 24;
    font.m_alpha = alpha;
    font.SetSize(kNameSize);
    font.Printf("%s", name);
}

void CActionMsgPicture::Draw() {
    for (int32_t s = 0; s < kSlots; ++s) DrawSlot(s);
    const bool anyLoader = m_loader[0] != nullptr || m_loader[1] != nullptr;
    const bool crossFading = ((m_fadeFlags[0] & kMsgPictureFadingIn) != 0 && (m_fadeFlags[1] & kMsgPictureFadingOut) != 0) ||
                             ((m_fadeFlags[1] & kMsgPictureFadingIn) != 0 && (m_fadeFlags[0] & kMsgPictureFadingOut) != 0);
    // Two pictures at half alpha cover only 1 - 0.5 * 0.5 = 75% of what lies behind them, hence
    // the black sheet. It is needed only when both fill the screen, since a smaller picture leaves
    // the scene visible anyway.
    if (anyLoader && crossFading && m_placement[0] == kMsgPictureFullScreen && m_placement[1] == kMsgPictureFullScreen) {
        // Behind two full-screen pictures crossing: the scene never shows through the fade.
        CSprite backdrop;
        backdrop.Reset();
        backdrop.SetUvMode(msg_picture::kUvTopLeft);
        backdrop.SetPosition(0.0f, 0.0f, kMsgPictureBackdropPriority);
        backdrop.SetSize(CRenderTarget::GetWidth(kMsgPictureBackdropTarget), CRenderTarget::GetHeight(kMsgPictureBackdropTarget));
        backdrop.SetColor(0xFF000000u);
        backdrop.Draw();
    }
}

void CActionMsgTelop::CreateDrawNode() { new CDrawBase(this, nullptr, msg_picture::kUiPassMask, 1); }

void CActionMsgTelop::Draw() {
    const char* text = GetText();
    if (text == nullptr || g_pFont == nullptr) return;
    const msg_picture::TelopPlace& p = msg_picture::kTelopPlaces[position >= 0 && position <= 2 ? position : 3];
    CFont& font = *g_pFont;
    font.ResetDrawState();
    font.m_style = kFontStyleEdge;
    font.m_z = 45055.0f;
    font.SetSize(36);
    font.m_x = p.x;
    font.m_y = p.y;
    font.m_align = p.align;
    font.m_colour = 0xFFFFFFFFu;
    font.m_alpha = -1;
    font.Printf("%s", text);
    // The font object is shared, so the state is reset again to keep this caption's style and
    // alignment out of the next text.
    font.ResetDrawState();
}
