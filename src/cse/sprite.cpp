/*
 * Builds textured quads for sprites and scroll bars, keeps the list of prompt commands, and works
 * out UI colours. A sprite collects state through its setters; GetRect then applies anchor and
 * scale, Corners turns the rectangle, and Draw hands the quad to the shared batch while DrawDirect
 * sends it to the graphics layer at once. Scroll-bar boxes go through the same batch as plain or
 * textured rectangles. Submitted commands gather in one shared list until they are handed to the
 * registered handler or cleared.
 */
#include "src/cse/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gs/gs_render.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/sprite_list.h"
#include "engine/gs/texture_handle.h"
#include "port/display_info_request.h"
#include "port/input_guide/glyph_requests.h"
#include "port/letterbox.h"
#include "src/cse/cse_resident.h"
#include "src/cse/layout_internal.h"
#include "src/cse/sprite_manager.h"
#include "src/render_target/render_target.h"

namespace {
namespace sprite_draw {

constexpr float kAngleToRadians = 6.283185307179586f / 65536.0f;
constexpr float kLayoutWidth = 1280.0f, kLayoutHeight = 720.0f;

// The batch's blend selector of a blend mode (the list knows four modes; others draw as mode 1).
uint32_t BlendSelector(int32_t mode) {
    // Gives the index into the list, not the mode itself: the batch takes the index, while
    // DrawDirect passes the mode straight on.
    for (uint32_t i = 0; i < 4; ++i)
        if (vqd::kSpriteBlendModes[i] == static_cast<uint32_t>(mode)) return i;
    return 0;
}

// Corners top-left, bottom-left, bottom-right, top-right of a rectangle turned about (ax, ay).
void Corners(const float* rect, float ax, float ay, int32_t angle, float* out) {
    const float xs[4] = {rect[0], rect[0], rect[2], rect[2]}, ys[4] = {rect[1], rect[3], rect[3], rect[1]};
    const float a = static_cast<float>(angle & 0xFFFF) * kAngleToRadians;
    const float c = std::cos(a), s = std::sin(a);
    for (int i = 0; i < 4; ++i) {
        const float dx = xs[i] - ax, dy = ys[i] - ay;
        // Angle 0 bypasses the arithmetic and keeps the coordinates exact. With y pointing down, a
        // quarter turn (16384) moves a point 10 right of the pivot to 10 below it.
        out[2 * i] = angle != 0 ? ax + dx * c - dy * s : xs[i];
        out[2 * i + 1] = angle != 0 ? ay + dy * c + dx * s : ys[i];
    }
}

// A quad of one colour in the batch, plain or with a texture over its whole face.
void Box(float left, float top, float right, float bottom, uint32_t colour, uint16_t priority, int32_t texture = -1) {
    const float rect[4] = {left, top, right, bottom};
    float corners[8];
    Corners(rect, left, top, 0, corners);
    const uint32_t colours[4] = {colour, colour, colour, colour};
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    cse_system::BatchQuad(corners, colours, texture, uv, priority, 0, true);
}

uint32_t WithAlpha(uint32_t argb, float alpha) {
    // Scales the colour's own alpha instead of replacing it: 0x80 at alpha 0.5 gives 0x40.
    const float a = static_cast<float>(argb >> 24) * std::clamp(alpha, 0.0f, 1.0f);
    return (argb & 0x00FFFFFFu) | static_cast<uint32_t>(a + 0.5f) << 24;
}

// The thumb of a scroll bar along [top, bottom): at least the minimum length, never past the track.
void Thumb(float top, float bottom, int32_t first, int32_t visible, int32_t total, float* thumbTop, float* thumbBottom) {
    const float track = std::max(bottom - top, 0.0f);
    float length = track;
    float at = 0.0f;
    // When all rows fit, the thumb fills the track. Otherwise its length is the visible share, and
    // its offset the scrolled share of the free space: a 200 pixel track with first 10, visible 20
    // and total 100 gives length 40 and offset (200 - 40) * 10 / 80 = 20. Total exceeds visible
    // here, so the range is not zero.
    if (total > visible && total > 0 && visible > 0) {
        length = std::clamp(track * static_cast<float>(visible) / static_cast<float>(total), kSpriteBoxMinThumb, track);
        const int32_t range = total - visible;
        at = (track - length) * static_cast<float>(std::clamp(first, 0, range)) / static_cast<float>(range);
    }
    *thumbTop = top + at;
    *thumbBottom = top + at + length;
}

std::vector<SpriteCommandRecord>& Commands() {
    static std::vector<SpriteCommandRecord> commands;
    return commands;
}

}  // namespace sprite_draw
}  // namespace

// Searched rather than indexed because the numbers have gaps, such as 12 to 14.
const PadGlyphCell* FindPadGlyphCell(int32_t number) {
    for (const PadGlyphCell& c : kPadGlyphCells)
        if (c.number == number) return &c;
    return nullptr;
}

// Asks for the input device's glyph at the sprite's height, so the size must be set first. A found
// glyph sets the width from its shape. The fallback cell changes texture and UVs but not the
// width, and m_glyphShown is false for it.
void CSprite::SetGlyph(int32_t number) {
    uint32_t texture = 0;
    float u = 0.0f, v = 0.0f, du = 1.0f, dv = 1.0f;
    int32_t pixels = GlyphPixelSize(m_height);
    constexpr int32_t kCurrentContext = 4;
    // The whole texture (an unbound key or button) is no atlas glyph either.
    if (!FindGlyphCell(static_cast<uint32_t>(number), &texture, &u, &v, &du, &dv, &pixels, kCurrentContext) || dv <= 0.0f ||
        du > 0.99f) {
        m_glyphShown = false;
        // The fixed pad glyph of the number; without it (or before the common texture is there) the sprite
        // keeps its own picture.
        const PadGlyphCell* cell = FindPadGlyphCell(number);
        const int32_t common = CseGetCommonTextureId();
        if (cell == nullptr || common < 0) return;
        constexpr float kCellU = 1.0f / kPadGlyphColumns, kCellV = 1.0f / kPadGlyphRows;
        m_texture = common;
        // Number 17 sits at column 1, row 2, so u runs from 0.125 to 0.25 and v from 0.5 to 0.75.
        SetUv(kCellU * static_cast<float>(cell->column), kCellV * static_cast<float>(cell->row),
              kCellU * static_cast<float>(cell->column + 1), kCellV * static_cast<float>(cell->row + 1));
        return;
    }
    m_texture = static_cast<int32_t>(texture);
    SetUv(u, v, u + du, v + dv);
    m_width = m_height * du / dv;
    m_glyphShown = true;
}

// A virtual call from a constructor runs CSprite's own Reset, not an override in a derived class.
CSprite::CSprite(CSpriteManager* manager) : m_manager(manager != nullptr ? manager : GetSpriteManager()) { Reset(); }

CSprite::~CSprite() = default;

// Zeroing m_adjustBits matters because SetAdjustBits can only add bits. m_manager is left alone.
void CSprite::Reset() {
    m_x = m_y = 0.0f;
    m_priority = 0xFFFF;
    m_width = m_height = 16.0f;
    m_scaleX = m_scaleY = 1.0f;
    for (uint32_t& c : m_colours) c = 0xFFFFFFFFu;
    m_texture = -1;
    m_uv[0] = m_uv[1] = 0.0f;
    m_uv[2] = m_uv[3] = 1.0f;
    m_uvMode = kSpriteUvCentred;
    m_blend = 1;
    m_drawOption = 0;
    m_adjustOff = m_adjustX = m_adjustY = 0;
    m_adjustBits = 0;
    m_glyphShown = false;
}

void CSprite::SetPosition(float x, float y, uint32_t priority) {
    m_x = x;
    m_y = y;
    m_priority = static_cast<uint16_t>(priority);
}

void CSprite::SetSize(float width, float height) {
    m_width = width;
    m_height = height;
}

// Bit i selects m_colours[i], in the order TL, TR, BL, BR: mask 3 colours the top edge and mask 5
// the left one.
void CSprite::SetCornerColor(uint32_t argb, uint32_t cornerMask) {
    for (int i = 0; i < 4; ++i)
        if ((cornerMask & (1u << i)) != 0) m_colours[i] = argb;
}

void CSprite::SetAlpha(uint8_t alpha) {
    for (uint32_t& c : m_colours) c = (c & 0x00FFFFFFu) | uint32_t{alpha} << 24;
}

void CSprite::SetUv(float left, float top, float right, float bottom) {
    m_uv[0] = left;
    m_uv[1] = top;
    m_uv[2] = right;
    m_uv[3] = bottom;
}

// The id is resolved at this moment; a texture the manager gets later needs another call.
void CSprite::SetTexture(uint32_t id, int32_t) {
    m_texture = m_manager != nullptr ? m_manager->GetTextureById(id) : CSpriteManager::kNoTexture;
}

void CSprite::SetRenderTexture(int32_t target) { m_texture = CRenderTarget::GetTextureId(target); }

// The default mode 85 has 1 in both two-bit fields, so it centres both ways. At x 100 and width
// 40, horizontal anchors 0, 1 and 2 give left edges 100, 80 and 60. Field value 3 acts as 2.
void CSprite::GetRect(float* out) const {
    static constexpr float kAnchor[3] = {0.0f, 0.5f, 1.0f};
    const float w = m_width * m_scaleX, h = m_height * m_scaleY;
    const float left = m_x - w * kAnchor[std::min(m_uvMode & 3, 2)];
    const float top = m_y - h * kAnchor[std::min((m_uvMode >> 2) & 3, 2)];
    out[0] = left;
    out[1] = top;
    out[2] = left + w;
    out[3] = top + h;
}

void CSprite::Draw() {
    float rect[4], corners[8];
    GetRect(rect);
    // m_drawOption is the angle, and the pivot is the anchor point: a centred sprite spins in
    // place, a left-anchored one swings round its edge.
    sprite_draw::Corners(rect, m_x, m_y, m_drawOption, corners);
    // Colours are stored TL, TR, BL, BR but the corners run TL, BL, BR, TR, hence the indices 0,
    // 2, 3, 1.
    const uint32_t colours[4] = {m_colours[0], m_colours[2], m_colours[3], m_colours[1]};
    cse_system::BatchQuad(corners, colours, m_texture, m_uv, m_priority, sprite_draw::BlendSelector(m_blend), Adjusted());
}

void CSprite::DrawDirect(int32_t flag) {
    using namespace sprite_draw;
    float rect[4], corners[8];
    GetRect(rect);
    if (flag == 1) {
        // On a display smaller than the layout page the quad shrinks with it.
        const float sx = std::min(Brix::display_size.width > 0 ? Brix::display_size.width / kLayoutWidth : 1.0f, 1.0f);
        const float sy = std::min(Brix::display_size.height > 0 ? Brix::display_size.height / kLayoutHeight : 1.0f, 1.0f);
        for (int i = 0; i < 4; i += 2) {
            rect[i] *= sx;
            rect[i + 1] *= sy;
        }
    }
    Corners(rect, m_x, m_y, m_drawOption, corners);
    Brix::adjust_points(corners, 4, !Adjusted());
    const uint32_t colours[4] = {m_colours[0], m_colours[2], m_colours[3], m_colours[1]};
    vqd::gs_sprite_corner c[4];
    for (int i = 0; i < 4; ++i) c[i] = vqd::gs_sprite_corner{corners[2 * i], corners[2 * i + 1], colours[i]};
    vqd::gs_sprite_desc d{};
    d.texture = static_cast<uint32_t>(m_texture);
    d.width = rect[2] - rect[0];
    d.height = rect[3] - rect[1];
    std::memcpy(d.uv, m_uv, sizeof d.uv);
    // The mode is not restored after the draw, and m_priority plays no part on this path.
    vqd::gs_set_blend_mode(m_blend);
    vqd::gs_draw_quad_immediate(&d, c, 0.0f, vqd::kSpriteFourCorners);
}

// Copies the words, so the command object may be changed, reused or destroyed right after.
void CSpriteCommand::Submit() {
    SpriteCommandRecord r;
    std::memcpy(r.words, m_words, sizeof r.words);
    sprite_draw::Commands().push_back(r);
}

const std::vector<SpriteCommandRecord>& GetSubmittedSpriteCommands() { return sprite_draw::Commands(); }
void ClearSubmittedSpriteCommands() { sprite_draw::Commands().clear(); }

namespace {
SpriteCommandHandler g_spriteCommandHandler = nullptr;
}  // namespace

void SetSpriteCommandHandler(SpriteCommandHandler handler) { g_spriteCommandHandler = handler; }
SpriteCommandHandler GetSpriteCommandHandler() { return g_spriteCommandHandler; }

void HandSubmittedSpriteCommands() {
    // The handler reads the live list, so it must not submit commands itself: growth could move
    // the records, and the clear below would drop the new ones. With no handler the commands are
    // discarded, so the list does not grow from frame to frame.
    if (g_spriteCommandHandler != nullptr) g_spriteCommandHandler(sprite_draw::Commands());
    sprite_draw::Commands().clear();
}

namespace {
namespace sprite_draw {

// The six parts of a scroll-bar box (track, thumb, top, bottom, left and right edges), each drawn with its
// texture when it has one (white, so the picture shows as it is), else in its plain colour.
void SpriteBoxParts(float x1, float y1, float x2, float y2, uint32_t priority, int32_t first, int32_t visible,
                    int32_t total, float alpha, int32_t parts, const int32_t* textures) {
    constexpr float kEdge = 2.0f;
    constexpr uint32_t kTrack = 0x80000000u, kThumb = 0xFFC0C0C0u, kFrame = 0xFFFFFFFFu;
    const float left = std::min(x1, x2), right = std::max(x1, x2), top = std::min(y1, y2), bottom = std::max(y1, y2);
    const uint16_t back = static_cast<uint16_t>(std::min<uint32_t>(priority, 0xFFFF));
    // Smaller values draw in front, so thumb and frame take one less than the track; at 0 there is
    // nothing smaller and they share it.
    const uint16_t front = back > 0 ? static_cast<uint16_t>(back - 1) : back;
    float thumbTop, thumbBottom;
    // The thumb runs inside the top and bottom edges: a box 204 high leaves it a 200 pixel track.
    Thumb(top + kEdge, bottom - kEdge, first, visible, total, &thumbTop, &thumbBottom);
    // Track, thumb, then the frame's four edges.
    const float boxes[6][4] = {{left, top, right, bottom},
                               {left + kEdge, thumbTop, right - kEdge, thumbBottom},
                               {left, top, right, top + kEdge},
                               {left, bottom - kEdge, right, bottom},
                               {left, top, left + kEdge, bottom},
                               {right - kEdge, top, right, bottom}};
    const uint32_t colours[6] = {kTrack, kThumb, kFrame, kFrame, kFrame, kFrame};
    const uint16_t priorities[6] = {back, front, front, front, front, front};
    // A lower count cuts from the end of the list: 2 draws track and thumb without a frame.
    for (int32_t i = 0; i < std::min(parts, 6); ++i) {
        const int32_t texture = textures != nullptr ? textures[i] : -1;
        const uint32_t colour = texture >= 0 ? 0xFFFFFFFFu : colours[i];
        Box(boxes[i][0], boxes[i][1], boxes[i][2], boxes[i][3], WithAlpha(colour, alpha), priorities[i], texture);
    }
}

}  // namespace sprite_draw
}  // namespace

void DrawSpriteBox(float x1, float y1, float x2, float y2, uint32_t priority, int32_t first, int32_t visible,
                   int32_t total, float alpha, int32_t pieces) {
    sprite_draw::SpriteBoxParts(x1, y1, x2, y2, priority, first, visible, total, alpha, pieces, nullptr);
}

void DrawSpriteBox(float x1, float y1, float x2, float y2, uint32_t priority, int32_t first, int32_t visible,
                   int32_t total, float alpha, const SpriteBoxPieces& pieces) {
    const CSpriteManager* manager = GetSpriteManager();
    int32_t textures[6];
    // Looked up on each call, so a piece shows its texture from the first draw after the manager
    // has it.
    for (int32_t i = 0; i < 6; ++i) textures[i] = manager != nullptr ? manager->GetTextureById(pieces.ids[i]) : CSpriteManager::kNoTexture;
    sprite_draw::SpriteBoxParts(x1, y1, x2, y2, priority, first, visible, total, alpha, 6, textures);
}

void DrawSpriteBoxFilled(float x, float y, uint32_t priority, float width, float height, int32_t first,
                         int32_t count, int32_t total, int32_t, uint32_t fill, uint32_t border) {
    using namespace sprite_draw;
    const uint16_t back = static_cast<uint16_t>(std::min<uint32_t>(priority, 0xFFFF));
    const uint16_t front = back > 0 ? static_cast<uint16_t>(back - 1) : back;
    Box(x, y, x + width, y + height, fill, back);
    float thumbTop, thumbBottom;
    Thumb(y, y + height, first, count, total, &thumbTop, &thumbBottom);
    Box(x, thumbTop, x + width, thumbBottom, border, front);
}

void DrawWipedTexture(float x, float y, float scaleX, float scaleY, int32_t handle, uint32_t colour, float wipe, float) {
    CSprite sprite;
    sprite.SetTextureHandle(handle);
    sprite.SetSize(static_cast<float>(vqd::gs_get_texture_width(handle)), static_cast<float>(vqd::gs_get_texture_height(handle)));
    sprite.SetScale(scaleX, scaleY);
    sprite.SetUvMode(0);
    sprite.SetPosition(x, y, 0xFFFF);
    sprite.SetColor(colour);
    // Without a wipe shader the revealed part is the left `wipe` of the texture.
    const float w = std::clamp(wipe, 0.0f, 1.0f);
    // Width and right UV shrink together, so the picture is cut, not squeezed: wipe 0.25 on a
    // texture 400 wide gives width 100, before scale, with u from 0 to 0.25.
    sprite.SetSize(sprite.m_width * w, sprite.m_height);
    sprite.SetUv(0.0f, 0.0f, w, 1.0f);
    sprite.SetBlendMode(3);
    sprite.DrawDirect(0);
}

uint32_t LerpColor(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    // Works byte by byte, so the channel order does not matter. Halfway from 0 to 255 is 127.5,
    // which rounds to 128. A t outside 0 to 1 extrapolates before the clamp, and a non-finite
    // result gives 0.
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
        const float v = std::round(ca + (cb - ca) * t);
        const uint32_t c = std::isfinite(v) ? static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f)) : 0;
        out |= c << shift;
    }
    return out;
}

uint32_t GetUiColor(int32_t n) {
    // Entries 1, 2 and 6 are the known ones; the rest of the palette is opaque white until its data exists.
    static constexpr uint32_t kPalette[kUiPaletteSize] = {
        0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF808080u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFDCD2u,
        0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
        0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
        0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
        0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // Animated numbers are split off before the range test, which would turn them white. Negative
    // numbers and 34 to 999 give white.
    if (n >= kAnimatedUiColorBase) return GetAnimatedUiColor(n);
    return n >= 0 && n < kUiPaletteSize ? kPalette[n] : 0xFFFFFFFFu;
}
