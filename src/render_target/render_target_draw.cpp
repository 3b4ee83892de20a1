// The render-target table's drawing operations: target copies, rectangles of the bound texture, the
// whole-target draws, the post-effect copy and the final composition onto the display.
#include <algorithm>
#include <cstring>

#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "port/letterbox.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/screen_effect_manager.h"
#include "src/mission/mission_flags.h"
#include "src/render_target/render_target.h"
#include "src/save_data/system_data.h"
#include "src/scene/render_target_table.h"
#include "src/shader_set/shader_set.h"

namespace {
namespace render_target_draw {

// The option is stored in hundredths: DisplayBrightness divides it by 100 before clamping.
constexpr uint32_t kBrightnessOption = 7;
constexpr int32_t kQuizMission = 217;  // the quiz mission's type code
constexpr int32_t kColourLookupRow = 9;  // effect-file row of the colour-correction look-up texture

vqd::render_context* ctx() { return vqd::gs_current_render_context(); }

// An unchanged word returns early, so the draw parameters are marked dirty only when the value
// really differs. The word then stays in the context for later draws; nothing here puts the old
// one back.
void set_mesh_param(uint32_t word) {
    vqd::render_context* c = ctx();
    if (c == nullptr || c->draw_params[2] == word) return;
    c->draw_params[2] = word;
    c->dirty |= 1u << vqd::kDirtyDrawParams;
}

// Cull-mode index 2: no culling (raster key bits 2-3).
void set_no_culling() {
    vqd::render_context* c = ctx();
    if (c == nullptr) return;
    // Both bits of the field are cleared before bit 2 is set, so an earlier value with bit 3 set
    // cannot survive into the new key.
    c->raster_key = (c->raster_key & ~uint64_t{0xC}) | (uint64_t{1} << 2);
    c->dirty |= 1u << vqd::kDirtyRaster;
}

// The 2-D vertex stage and a pixel-shader handle of the shader set (0 keeps none).
void set_2d_shaders(int32_t pixel) {
    vqd::render_context* c = ctx();
    if (c == nullptr) return;
    c->vs_index = vqd::kSys2dVertexShader;
    // A handle may carry its index in either half: the upper 16 bits win when they are not zero,
    // else the lower 16 are used. So 0x00120000 and 0x00000012 both give index 0x12.
    c->ps_index = static_cast<uint16_t>(uint32_t(pixel) >> 16 != 0 ? uint32_t(pixel) >> 16 : uint32_t(pixel) & 0xFFFF);
    c->vertex_format = nullptr;
    c->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader) | (1u << vqd::kDirtyVertexFormat);
}

// Without a shader set the handle is 0, which set_2d_shaders stores as index 0.
int32_t shader_set_pixel(uint32_t slot) { return g_pShaderSet != nullptr ? g_pShaderSet->PixelShader(slot) : 0; }

void bind_ps_texture(uint32_t slot, int32_t id) {
    vqd::render_context* c = ctx();
    if (c == nullptr || slot >= 16) return;
    // The render state keeps texture ids (-1 none); the draw packets turn them into handles.
    c->ps_textures[slot] = uint32_t(id >= 0 ? id : -1);
    // The sampler word is read here, at bind time, so address or filter changes meant for a draw
    // belong before the bind. An empty slot takes the word of texture 0.
    c->ps_sampler_words[slot] = vqd::gs_texture_sampler_word(id >= 0 ? id : 0);
    // The shift is 64 bits wide because the base plus a slot of up to 15 may pass bit 31.
    c->dirty |= 1ull << (vqd::kDirtyPixelTexture0 + slot);
}

float current_width() { return CRenderTarget::GetCurrentWidth(); }
float current_height() { return CRenderTarget::GetCurrentHeight(); }

struct vertex_colour {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
struct vertex_plain {
    float x, y, z;
    float u, v;
};
// The sizes double as the strides given to the gs_begin calls, and put tells the two layouts apart
// by size alone, so they must stay different.
static_assert(sizeof(vertex_colour) == 24 && sizeof(vertex_plain) == 20);

template <typename V>
void put(V& v, float x, float y, float z, uint32_t colour, float u, float w) {
    v.x = x, v.y = y, v.z = z, v.u = u, v.v = w;
    // The test is made at compile time because vertex_plain has no colour member to assign to; for
    // that layout the colour is dropped.
    if constexpr (sizeof(V) == sizeof(vertex_colour)) v.colour = colour;
    else (void)colour;
}

// The rectangle of the bound texture: one oversized triangle when it covers the whole target, else a quad.
template <typename V>
void draw_rect(float top, float left, float width, float height, uint32_t colour, float u0, float v0, float u1,
               float v1, float offset) {
    vqd::render_context* c = ctx();
    // With reversed depth the near end of the range is 1 instead of 0, so the rectangle lies at
    // the near end in both conventions.
    const float z = c != nullptr && c->reversed_depth != 0 ? 1.0f : 0.0f;
    const float x = left + offset;
    // The size alone picks the triangle path, by exact comparison with the current target. At
    // 1280x720 from the origin the corners are (0,0), (0,1440) and (2560,0); the long edge passes
    // through (1280,720), so the whole target is covered without an inner diagonal.
    if (width == current_width() && height == current_height()) {
        auto* v = static_cast<V*>(vqd::gs_begin_triangles(3, sizeof(V)));
        if (v == nullptr) return;
        put(v[0], x, top, z, colour, u0, v0);
        // Texture coordinates are extended by the same factor of two, so they reach v1 exactly at
        // the real bottom edge: v0 = 0.25 and v1 = 0.75 give 1.25 at twice the height and 0.75
        // halfway.
        put(v[1], x, top + 2.0f * height, z, colour, u0, 2.0f * v1 - v0);
        put(v[2], x + 2.0f * width, top, z, colour, 2.0f * u1 - u0, v0);
        vqd::gs_end_triangles();
        return;
    }
    // The corners run top left, bottom left, bottom right, top right. When no vertex memory is
    // given, the function leaves without the matching end call, as the triangle path does.
    auto* v = static_cast<V*>(vqd::gs_begin_quads(4, sizeof(V)));
    if (v == nullptr) return;
    put(v[0], x, top, z, colour, u0, v0);
    put(v[1], x, top + height, z, colour, u0, v1);
    put(v[2], x + width, top + height, z, colour, u1, v1);
    put(v[3], x + width, top, z, colour, u1, v0);
    vqd::gs_end_quads();
}

}  // namespace render_target_draw
}  // namespace

namespace rtd = render_target_draw;

void CRenderTarget::DrawQuadEx(float top, float left, float width, float height, uint32_t colour, float u0, float v0,
                               float u1, float v1, float xOffset) {
    rtd::draw_rect<rtd::vertex_colour>(top, left, width, height, colour, u0, v0, u1, v1, xOffset);
}

// The colour of 0 passed on is only a filler, since the plain layout has no place for it.
void CRenderTarget::DrawQuadPlain(float top, float left, float width, float height, float u0, float v0, float u1,
                                  float v1, float xOffset) {
    rtd::draw_rect<rtd::vertex_plain>(top, left, width, height, 0, u0, v0, u1, v1, xOffset);
}

// Blend mode, depth mode, shaders and texture slot 0 stay as set here after the draw, so a caller
// that needs other state must set it again.
void CRenderTarget::DrawQuad(float top, float left, float width, float height, int32_t id) {
    vqd::gs_set_blend_mode(1);
    vqd::gs_set_depth_mode(3);
    rtd::set_2d_shaders(rtd::shader_set_pixel(kPsTexture));
    SetTexture(id, 0);
    rtd::bind_ps_texture(0, GetTextureId(id));
    DrawQuadEx(top, left, width, height, 0xFFFFFFFF, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
}

void CRenderTarget::DrawTextureRect(int32_t source, float top, float left, float width, float height, uint32_t colour,
                                    float u0, float v0, float u1, float v1) {
    // The test comes before any state change, so a rejected source leaves the context untouched.
    if (source == kRenderTargetNone || IsValid(source) == 0) return;
    vqd::gs_set_blend_mode(1);
    vqd::gs_set_depth_mode(3);
    rtd::set_2d_shaders(rtd::shader_set_pixel(kPsTexture));
    rtd::bind_ps_texture(0, GetTextureId(source));
    DrawQuadEx(top, left, width, height, colour, u0, v0, u1, v1, 0.0f);
}

void CRenderTarget::BindPixelTexture(int32_t id, uint32_t slot) {
    // A rejected id returns without binding, so the slot keeps the texture it had; it is not
    // emptied.
    if (id == kRenderTargetNone || IsValid(id) == 0) return;
    rtd::bind_ps_texture(slot, GetTextureId(id));
}

// The size is that of the target selected at the time of the call, so the destination must be
// selected first. As it equals the current size, draw_rect takes its single-triangle path.
void CRenderTarget::DrawFull(uint32_t colour, float u0, float v0, float u1, float v1, float xOffset) {
    DrawQuadEx(0.0f, 0.0f, rtd::current_width(), rtd::current_height(), colour, u0, v0, u1, v1, xOffset);
}

void CRenderTarget::DrawFullPlain(float u0, float v0, float u1, float v1, float xOffset) {
    DrawQuadPlain(0.0f, 0.0f, rtd::current_width(), rtd::current_height(), u0, v0, u1, v1, xOffset);
}

void CRenderTarget::DrawFull(uint32_t colour) { DrawFull(colour, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f); }

void CRenderTarget::Copy(int32_t source, int32_t destination, int32_t mode, uint32_t xOffset) {
    if (IsValid(source) == 0 || IsValid(destination) == 0) return;
    // The destination is selected before the draw because DrawFullPlain takes its size from the
    // current target; the source, mapped 0 to 1, is thereby stretched or shrunk to fit.
    const int32_t previous = Select(destination);
    vqd::gs_set_blend_mode(0);
    rtd::set_no_culling();
    vqd::gs_set_depth_mode(3);
    rtd::set_mesh_param(mode == 1 ? 0u : 7u);
    // The choice goes by the source's width, not the destination's, and a width of exactly 1024
    // already takes kPsTextureReg24.
    rtd::set_2d_shaders(rtd::shader_set_pixel(GetWidth(source) >= 1024.0f ? kPsTextureReg24 : kPsTexture));
    SetTexture(source, 0);
    rtd::bind_ps_texture(0, GetTextureId(source));
    SetTextureFilter(source, 1);
    SetTextureFilter(destination, 1);
    DrawFullPlain(0.0f, 0.0f, 1.0f, 1.0f, float(xOffset));
    // Only the target selection is put back. Blend, depth, culling, the mesh parameter, shaders
    // and slot 0 keep the values of the copy.
    Select(previous);
}

void CRenderTarget::DrawPostEffect() {
    // With the colour-correction look-up texture loaded the screen effects grade the picture themselves;
    // otherwise the main image is copied as it is.
    CScreenEffectManager* effects = GetScreenEffectManager();
    const CEffectFileManager* files = GetEffectFileManager();
    if (effects != nullptr && files != nullptr && files->IsLoaded(rtd::kColourLookupRow, 0)) {
        effects->DrawColorGrading();
        return;
    }
    // The plain copy needs the render-target object, as it records there which texture is bound.
    // Unlike Copy it selects no target, so it draws into the one the caller has current.
    if (g_pRenderTarget == nullptr) return;
    rtd::bind_ps_texture(0, GetTextureId(kRenderTargetMain));
    g_pRenderTarget->m_textureId = kRenderTargetMain;
    vqd::gs_reset_raster_blend_state();
    vqd::gs_set_blend_mode(0);
    vqd::gs_set_depth_mode(3);
    SetTextureFilter(kRenderTargetMain, 1);
    SetTextureFilter(2, 1);
    rtd::set_2d_shaders(rtd::shader_set_pixel(kPsTexture));
    DrawFull(0xFFFFFFFF);
}

float CRenderTarget::DisplayBrightness() {
    // Option 100 gives a factor of 1.0, 50 gives 0.625 and 0 still gives 0.25, so the picture
    // never goes fully dark. Values above 200 are held at 1.75.
    const float b = std::clamp(float(CSystemData::GetOption(g_pSystemData, rtd::kBrightnessOption)) / 100.0f, 0.0f, 2.0f);
    return 0.25f + 0.75f * b;
}

// rect holds x, y, width, height and uv holds u0, v0, u1, v1. The bar is taken off both sides
// while the uv stays whole, so the picture is squeezed, not cropped: a width of 1920 with bars of
// 240 starts 240 further right and is 1440 wide.
void RenderTargetsDrawPicture(const float* rect, const float* uv, float bar, int32_t side) {
    float x = rect[0], y = rect[1], w = rect[2], h = rect[3];
    if (side == Brix::kBarsLeftRight) {
        x += bar;
        w -= 2.0f * bar;
    } else if (side == Brix::kBarsAboveBelow) {
        y += bar;
        h -= 2.0f * bar;
    }
    // Written as a negated test so that a NaN size is refused as well as a zero or negative one.
    if (!(w > 0.0f && h > 0.0f)) return;
    // The picture keeps the composition's plain vertices; its shader and texture are the caller's.
    CRenderTarget::DrawQuadPlain(y, x, w, h, uv[0], uv[1], uv[2], uv[3], 0.0f);
}

void CRenderTarget::DrawToDisplay(int32_t id) {
    vqd::render_context* c = rtd::ctx();
    if (c != nullptr) vqd::gs_reload_cull_mode(c);
    vqd::gs_set_depth_mode(3);
    vqd::gs_set_blend_mode(0);
    // The slot is emptied while the texture's address and filter change, and bound again
    // afterwards so that the sampler word is read with the new settings.
    rtd::bind_ps_texture(0, -1);
    const int32_t source = GetTextureId(id);
    if (source >= 0) {
        vqd::gs_set_texture_address(source, 2, 2, 0);  // w as the table made it
        vqd::gs_set_texture_filter(source, 1);
    }
    vqd::gs_set_sampler_border_color(0, 0xFF000000);
    rtd::bind_ps_texture(0, source);
    // The same floors, 800 by 600, are used by RenderTargetsResize for the table's size.
    const float windowWidth = std::max(g_RenderTargetWindowSize[0], 800.0f);
    const float windowHeight = std::max(g_RenderTargetWindowSize[1], 600.0f);
    // The picture is drawn between the letterbox rows only while the record asks for it; otherwise it is
    // made at the window's own shape and covers the whole window.
    float top = 0.0f, rows = windowHeight;
    if (g_ScreenSizes.letterbox != 0) {
        top = RenderTargetPictureEdges[0];
        rows = RenderTargetPictureEdges[1] - RenderTargetPictureEdges[0];
    }
    const float brightness = DisplayBrightness();
    // Three equal components scale alike; the register has to be written before the triangle is
    // issued.
    const float reg[4] = {brightness, brightness, brightness, 0.0f};
    if (c != nullptr) vqd::gs_write_ps_registers(c, 208, reg, 1);
    rtd::set_2d_shaders(rtd::shader_set_pixel(kPsRenderFb));
    const CMission* mission = GetCurrentMission();
    auto* v = static_cast<rtd::vertex_plain*>(vqd::gs_begin_triangles(3, sizeof(rtd::vertex_plain)));
    if (v != nullptr) {
        // This view needs a top edge other than 0, the quiz mission and the quiz flag together;
        // the mission and the table object may both be null.
        if (RenderTargetPictureEdges[0] != 0.0f && mission != nullptr && mission->m_kind == rtd::kQuizMission && g_pRenderTarget != nullptr &&
            g_pRenderTarget->m_quizView != 0) {
            // The quiz shows the middle three quarters of the picture over the whole display.
            rtd::put(v[0], 0.0f, 0.0f, 0.5f, 0, 0.125f, 0.0f);
            rtd::put(v[1], 0.0f, 2.0f * windowHeight, 0.5f, 0, 0.125f, 2.0f);
            // u runs from 0.125 to 1.625 over twice the width, so it is 0.875 at the right edge of
            // the window.
            rtd::put(v[2], 2.0f * windowWidth, 0.0f, 0.5f, 0, 1.625f, 0.0f);
        } else {
            rtd::put(v[0], 0.0f, top, 0.5f, 0, 0.0f, 0.0f);
            // With top = 100 and rows = 880 this corner lies at y = 1860 with v = 2, so v = 1
            // falls at y = 980, the picture's last edge.
            rtd::put(v[1], 0.0f, top + 2.0f * rows, 0.5f, 0, 0.0f, 2.0f);
            rtd::put(v[2], 2.0f * windowWidth, top, 0.5f, 0, 2.0f, 0.0f);
        }
        vqd::gs_end_triangles();
    }
    vqd::gs_set_screen_rect(nullptr, 1);
    // The shell's bars (letterbox or pillarbox) fade in over the composed picture when its shape needs them.
    Brix::draw_letterbox_bars(0.0f, top, windowWidth, rows);
    vqd::gs_set_screen_rect(nullptr, 11);
    // The bit is cleared, and the parameters marked dirty, only if it was set.
    if (c != nullptr && (c->draw_params[1] & 8u) != 0) {
        c->draw_params[1] &= ~8u;
        c->dirty |= 1u << vqd::kDirtyDrawParams;
    }
    // Puts the first address mode to 0 again for later users of this texture; the filter set above
    // stays.
    if (source >= 0) vqd::gs_set_texture_address(source, 0, 2, 0);
}
