// The boot logo: a 128 x 64 BGRA image kept inside the program with its 32-bit words byte-swapped, made
// into a texture once and drawn in the lower-right corner of the 16:9 picture while the first data loads.
#include <cstring>
#include <vector>

#include "engine/base/heap.h"
#include "engine/gs/builtin_shader.h"
#include "engine/gs/display_manager.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_immediate.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture.h"
#include "engine/system/time.h"
#include "port/display_info_request.h"
#include "port/letterbox.h"
#include "src/app/startup.h"
#include "src/main/system_state.h"

namespace {

constexpr uint32_t kLogoWidth = 128;
constexpr uint32_t kLogoHeight = 64;
constexpr uint32_t kDdsHeaderBytes = 128;
constexpr uint32_t kDrawCounterStart = 60;
constexpr float kLogoSide = 256.0f;
constexpr float kCornerFraction = 0.925f;
constexpr int32_t kBlendMode2D = 3;
constexpr int32_t kQuadFloats = 6;  // x, y, z, u, v and a spare lane
constexpr uint32_t kFail = 0x80004005;
constexpr uint32_t kClearAll = 7;

int32_t s_texture = -1;
int64_t s_lastDraw = 0;
int64_t s_startTime = 0;
uint32_t s_drawCounter = 0;

void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The stored image: a DDS header for 128 x 64 A8R8G8B8 and a plain picture, every word byte-swapped as
// the program keeps it.
std::vector<uint8_t> StoredLogo() {
    std::vector<uint8_t> dds(kBootLogoBytes, 0);
    uint8_t* h = dds.data();
    Put32(h + 0, 0x20534444);  // "DDS "
    Put32(h + 4, 124);
    Put32(h + 8, 0x100F);      // caps, height, width, pitch, pixel format
    Put32(h + 12, kLogoHeight);
    Put32(h + 16, kLogoWidth);
    Put32(h + 20, kLogoWidth * 4);
    Put32(h + 76, 32);         // pixel format size
    Put32(h + 80, 0x41);       // RGB with alpha
    Put32(h + 88, 32);
    Put32(h + 92, 0x00FF0000);
    Put32(h + 96, 0x0000FF00);
    Put32(h + 100, 0x000000FF);
    Put32(h + 104, 0xFF000000);
    Put32(h + 108, 0x1000);    // texture
    for (uint32_t i = kDdsHeaderBytes; i < kBootLogoBytes; i += 4) Put32(h + i, 0xFFFFFFFF);
    for (uint32_t i = 0; i < kBootLogoBytes; i += 4) std::swap(h[i], h[i + 3]), std::swap(h[i + 1], h[i + 2]);
    return dds;
}

void SwapWords(uint8_t* data, uint32_t size) {
    for (uint32_t i = 0; i + 3 < size; i += 4) {
        std::swap(data[i], data[i + 3]);
        std::swap(data[i + 1], data[i + 2]);
    }
}

void RedrawWithoutPresent() { BootLogoDraw(false); }

// The 2-D drawing state of the logo's quad: the built-in stages for vertices of a position and a texture
// coordinate, drawing the texture as it is. Set on every draw: the logo is drawn over the first frames,
// after whatever the frame drew last, and at start-up before any other drawing chose stages.
void SelectLogoStages() {
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    c->vs_index = vqd::kBuiltinVertex2dNoColor;
    c->ps_index = vqd::kBuiltinPixelDecal;
    c->vertex_format = nullptr;
    c->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader) | (1u << vqd::kDirtyVertexFormat);
}

}  // namespace

BootLogoQuad BootLogoGeometry(float width, float height, float aspect, float dx, float dy) {
    const float w = width < 800.0f ? 800.0f : width;
    const float h = height < 600.0f ? 600.0f : height;
    const float side = kLogoSide * h / 720.0f;
    const float quadWidth = kLogoSide * w / (720.0f * aspect);
    float right = kCornerFraction * w;
    float bottom = kCornerFraction * h;
    const int32_t wide = static_cast<int32_t>(w * 9.0f / 16.0f);
    const int32_t tall = static_cast<int32_t>(h);
    if (wide < tall)
        bottom = kCornerFraction * h * aspect / (16.0f / 9.0f) + dy;
    else if (wide > tall)
        right = kCornerFraction * w * (16.0f / 9.0f) / aspect + dx;
    return BootLogoQuad{right - quadWidth, bottom - side, right, bottom};
}

BootLogoQuad BootLogoPlacement() {
    // The display size recorded at the last mode change; the window's size until there was one.
    const float width = Brix::display_size.width, height = Brix::display_size.height;
    if (!(width > 0.0f && height > 0.0f)) {
        const float w = static_cast<float>(g_WindowWidth), h = static_cast<float>(g_WindowHeight);
        return BootLogoGeometry(w, h, w / h, 0.0f, 0.0f);
    }
    float dx = 0.0f, dy = 0.0f;
    Brix::get_letterbox_size(&dx, &dy, false);
    return BootLogoGeometry(width, height, Brix::display_aspect, dx, dy);
}

void BootLogoCreate() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0);
    std::vector<uint8_t> image = StoredLogo();
    SwapWords(image.data(), static_cast<uint32_t>(image.size()));
    if (vqd::g_gs_context != nullptr) {
        const uint32_t id = vqd::cgs_texture_create_from_memory(vqd::cgs_texture_path_key("boot_logo.dds"),
                                                               image.data(), image.size(), 0);
        s_texture = id != 0 ? static_cast<int32_t>(id) : -1;
    }
    vqd::heap_pop_category();
    s_lastDraw = 0;
    s_drawCounter = kDrawCounterStart;
    s_startTime = vqd::time_counter();
    g_BootLogoLive = 1;
    g_BootLogoRedrawFunction = RedrawWithoutPresent;
    BootLogoDraw(true);
}

int32_t BootLogoDraw(bool present) {
    const int64_t now = vqd::time_counter();
    if (present && s_lastDraw != 0 && vqd::time_ticks_to_msec(static_cast<uint64_t>(now - s_lastDraw)) <= kBootLogoMinIntervalMs)
        return 0;
    ++s_drawCounter;
    s_lastDraw = now;
    if (present) {
        vqd::gs_bind_render_target(0, 0);
        vqd::gs_clear(kClearAll, 0);
    }
    vqd::gs_set_blend_mode(kBlendMode2D);
    SelectLogoStages();
    if (s_texture > 0) vqd::gs_set_texture(static_cast<uint32_t>(s_texture));

    const BootLogoQuad q = BootLogoPlacement();
    if (auto* v = static_cast<float*>(vqd::gs_begin_quads(4, kQuadFloats * sizeof(float)))) {
        const float corners[4][5] = {{q.left, q.top, 0, 0, 0},
                                     {q.left, q.bottom, 0, 0, 1},
                                     {q.right, q.bottom, 0, 1, 1},
                                     {q.right, q.top, 0, 1, 0}};
        for (int i = 0; i < 4; ++i) {
            std::memcpy(v + i * kQuadFloats, corners[i], sizeof corners[i]);
            v[i * kQuadFloats + 5] = 0.0f;
        }
        vqd::gs_end_quads();
    }
    if (!present) return 0;
    vqd::gs_flip(0);
    return IsQuitRequested() ? static_cast<int32_t>(kFail) : 0;
}

void BootLogoDrawAndPresent() { BootLogoDraw(true); }

void BootLogoRelease() {
    if (g_BootLogoLive == 0) return;
    if (s_texture > 0 && vqd::g_gs_context != nullptr) vqd::cgs_texture_release(static_cast<uint32_t>(s_texture));
    s_texture = -1;
    g_BootLogoLive = 0;
}

uint32_t BootLogoDrawCount() { return s_drawCounter; }
