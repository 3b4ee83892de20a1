/*
 * Keeps the table of render textures behind the target ids and turns each id, plain or special,
 * into the record to bind, resolve, sample or measure. SetScreenSize derives the sizes from the
 * window and calls Rebuild, which deletes the old table, constructs a new one from the descriptor
 * rows and remakes the post-processing targets. Within a frame, BeginFrame settles which image is
 * the main target; Select, ResolveMain and the texture setters then work on that choice. The
 * static operations share g_pRenderTarget, the sizes in g_ScreenSizes, and the pair m_pingPong and
 * m_flip that decides what the special ids mean. Sizes must be written before a table is
 * constructed, since creation reads them from the rows.
 */
#include "src/render_target/render_target.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/post_process.h"
#include "engine/gs/release_queue.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "port/display_info_request.h"
#include "port/graphics_settings.h"
#include "src/scene/render_target_table.h"
#include "src/scene/scene_frame.h"

// Start values that stand until SetScreenSize computes the real ones; the zeros are the byte
// flags, so no on-demand target is wanted at first.
ScreenSizesRecord g_ScreenSizes = {{1920.0f, 1080.0f}, {1920.0f, 1080.0f}, {1920.0f, 1080.0f}, 16.0f / 9.0f,
                                   16.0f / 9.0f, 0, 0, 0, 0, 0, 0, 0};
float g_RenderTargetWindowSize[2] = {1920.0f, 1080.0f};
// Assigned after the constructor has returned, so the static operations see no table while one is
// being built or deleted.
CRenderTarget* g_pRenderTarget = nullptr;

namespace {
namespace render_target_table {

constexpr uint32_t F = kRenderTargetFormat;
constexpr uint32_t R = kRenderTargetFloatFormat;

// Sizes of 0 come from the screen when the table is built.
RenderTargetDescriptor g_rows[kRenderTargetCount] = {
    {0, 0, F, 0, 0, "eRT_INDEX_MAIN_A"},
    {0, 0, F, 0, 1, "eRT_INDEX_MAIN_B"},
    {0, 0, F, 0, 1, "eRT_INDEX_MAIN_2D"},
    {0, 0, F, 0, 1, "eRT_INDEX_SHADOW"},
    {0, 0, F, 0, 1, "eRT_INDEX_WORK_3D"},
    {0, 0, F, 0, 1, "eRT_INDEX_MAIN_BRIX_3D_UNSCALED"},
    {0, 0, F, 0, 1, "eRT_INDEX_MAIN_BRIX_3D_BEFORE_SSAO"},
    {0, 0, F, 0, 0, "eRT_INDEX_MSAA_MAIN"},
    {0, 0, F, 0, 1, "eRT_INDEX_MSAA_WORK"},
    {512, 256, F, 0, 1, "eRT_INDEX_REFLECTION"},
    {1024, 1024, F, 0, 1, "eRT_INDEX_WORK_LL"},
    {512, 512, F, 0, 1, "eRT_INDEX_WORK_L"},
    {512, 256, F, 0, 0, "eRT_INDEX_WORK_LS"},
    {256, 256, F, 0, 0, "eRT_INDEX_WORK_S"},
    {512, 256, F, 0, 1, "eRT_INDEX_WORK_EFFECT1_0"},
    {256, 128, F, 0, 1, "eRT_INDEX_WORK_EFFECT1_1"},
    {128, 64, F, 0, 1, "eRT_INDEX_WORK_EFFECT1_2"},
    {64, 32, F, 0, 1, "eRT_INDEX_WORK_EFFECT1_3"},
    {32, 16, F, 0, 1, "eRT_INDEX_WORK_EFFECT1_4"},
    {256, 256, F, 0, 1, "eRT_INDEX_WORK_EFFECT2_0"},
    {128, 128, F, 0, 1, "eRT_INDEX_WORK_EFFECT2_1"},
    {64, 64, F, 0, 1, "eRT_INDEX_WORK_EFFECT2_2"},
    {32, 32, F, 0, 1, "eRT_INDEX_WORK_EFFECT2_3"},
    {16, 16, F, 0, 1, "eRT_INDEX_WORK_EFFECT2_4"},
    {8, 8, F, 0, 1, "eRT_INDEX_WORK_EFFECT2_5"},
    {4, 4, F, 0, 1, "eRT_INDEX_WORK_EFFECT2_6"},
    {1, 1, F, 0, 1, "eRT_INDEX_WORK_EFFECT2_7"},
    {16, 16, F, 0, 1, "eRT_INDEX_HUMAN_LUMINANCE_0"},
    {16, 16, F, 0, 1, "eRT_INDEX_HUMAN_LUMINANCE_1"},
    {0, 0, R, 0, 0, "eRT_INDEX_TOOL_A"},
    {0, 0, F, 0, 0, "eRT_INDEX_TOOL_B"},
    {0, 0, F, 0, 0, "eRT_INDEX_TOOL_C"},
    {64, 64, R, 0, 1, "eRT_INDEX_SEA_A"},
    {0, 0, F, 0, 0, "eRT_INDEX_TOOL_PTC_VIEWER"},
    {0, 0, F, 0, 1, "eRT_INDEX_CAPTURE_SMALL"},
    {0, 0, F, 0, 1, "eRT_INDEX_MAHJONG"},
    {0, 0, F, 0, 1, "eRT_INDEX_MAHJONG2"},
    {512, 512, F, 0, 0, "eRT_INDEX_GOLF"},
};

// The higher ids stay null after construction. 32, 35, 36 and 37 are made on demand by the
// Create...Target functions.
constexpr int32_t kBuiltCount = 29;  // ids 0-28 are made with the table
// Without a table the 2-D size the frame code falls back on.
constexpr float kFallbackWidth = 1280.0f, kFallbackHeight = 720.0f;
// Stands in for m_currentId while there is no table, so that Select and GetCurrent still remember
// an id.
int32_t g_current_without_table = kRenderTargetNone;
uint32_t g_last_clear = 0;

// Must run before CreateEntry reads the rows. The main images and the mahjong pair take the scaled
// render size, row 2 the 2-D size, and row 5 the window size without the render scale.
void write_screen_rows() {
    const ScreenSizesRecord& s = g_ScreenSizes;
    for (int32_t id : {0, 1, 3, 4, 6, 7, 8, 35, 36}) g_rows[id].width = s.renderSize[0], g_rows[id].height = s.renderSize[1];
    g_rows[2].width = s.size2D[0], g_rows[2].height = s.size2D[1];
    g_rows[5].width = std::max(g_RenderTargetWindowSize[0], 800.0f);
    g_rows[5].height = std::max(g_RenderTargetWindowSize[1], 600.0f);
}

// The letterbox rows of a 16:9 picture in the window: top 0 when below 1.
void letterbox_rows(float* top, float* bottom) {
    const float h = std::max(g_RenderTargetWindowSize[1], 600.0f);
    // A window height of 0 would divide by zero, so 16:9 is assumed then.
    const float aspect = g_RenderTargetWindowSize[1] > 0.0f ? g_RenderTargetWindowSize[0] / g_RenderTargetWindowSize[1] : 16.0f / 9.0f;
    // Height times aspect is the window width, and 0.5625 is 9/16. A 1920 x 1200 window gives a
    // picture 1080 high, so top is 60 and bottom 1140.
    const float picture = h * aspect * 0.5625f;
    float t = (h - picture) / 2.0f;
    // Also catches the negative value of a window wider than 16:9, where the 16:9 picture would be
    // taller than the window.
    if (t < 1.0f) t = 0.0f;
    *top = t;
    *bottom = t + picture;
}

// Without a render context the key is all ones, which is_bound must not mistake for a texture.
uint64_t bound_key() {
    vqd::render_context* c = vqd::gs_current_render_context();
    return c != nullptr ? c->bound_target_key : ~uint64_t{0};
}
// Asks the render context instead of m_current, so the answer follows what is really bound. The
// colour id sits in the key's upper 32 bits. The sign test matters: a failed texture's -1 would
// otherwise equal the upper half of the all-ones key.
bool is_bound(const CRenderTexture* r) {
    return r != nullptr && r->m_colourId >= 0 && uint32_t(bound_key() >> 32) == uint32_t(r->m_colourId);
}

}  // namespace render_target_table
}  // namespace

namespace rtt = render_target_table;

const RenderTargetDescriptor& RenderTargetDescriptorOf(int32_t id) {
    // Out-of-range ids are clamped, not resolved: 40 (the main target) yields row 37, and -1
    // yields row 0.
    return rtt::g_rows[std::clamp(id, 0, kRenderTargetCount - 1)];
}

// ---- CRenderTexture

CRenderTexture::CRenderTexture(float width, float height, uint32_t format, uint32_t, uint32_t noDepth, const char* name)
    : m_width(int32_t(width)), m_height(int32_t(height)) {
    // The texture is at least 1 x 1, but m_width and m_height keep the unclamped values, so a row
    // still at 0 reports a size of 0.
    const uint32_t w = uint32_t(std::max(m_width, 1)), h = uint32_t(std::max(m_height, 1));
    // Such a record starts with no depth at all; ShareDepth may lend it another record's surface
    // later.
    if (noDepth != 0) {
        m_colourId = vqd::gs_create_render_texture(w, h, nullptr, format, 1, name);
        return;
    }
    // The suffix adds 30 characters, so the longest row name (34) needs 64 plus the terminator.
    // The surface name appends 23 more to at most 79, which fits its 112.
    char depthName[80];
    std::snprintf(depthName, sizeof depthName, "%s_CRenderTexture_m_depth_tex_id", name);
    m_depthId = vqd::gs_create_depth_texture(w, h, 0, 0, depthName);
    m_ownsDepth = m_depthId >= 0 ? 1 : 0;
    char surfaceName[112];
    std::snprintf(surfaceName, sizeof surfaceName, "%s_CRenderTexture_m_depth", depthName);
    // If the depth texture failed, the surface stays null and the colour texture is created
    // without depth. The surface has to exist before the colour texture, which receives it at
    // creation.
    m_depthSurface = m_depthId >= 0 ? vqd::gs_create_depth_surface_for_texture(m_depthId, surfaceName) : nullptr;
    m_colourId = vqd::gs_create_render_texture(w, h, m_depthSurface, format, 1, name);
    // The attachment keeps the surface alive.
    if (m_depthSurface != nullptr) vqd::gs_depth_surface_release(m_depthSurface);
}

CRenderTexture::~CRenderTexture() {
    if (m_colourId != -1) vqd::gs_release_texture(m_colourId);
    // A shared depth id is skipped here; releasing it would take away a reference that belongs to
    // the lending record.
    if (m_depthId != -1 && m_ownsDepth != 0) vqd::gs_release_texture(m_depthId);
}

// ---- the table

CRenderTarget::CRenderTarget() {
    // Comes first because CreateEntry below takes its sizes from these rows.
    rtt::write_screen_rows();
    g_ScreenSizes.renderSizeCopy[0] = g_ScreenSizes.renderSize[0];
    g_ScreenSizes.renderSizeCopy[1] = g_ScreenSizes.renderSize[1];
    for (int32_t id = 0; id < rtt::kBuiltCount; ++id) CreateEntry(id);
    m_screenWidth = std::max(g_RenderTargetWindowSize[0], 800.0f);
    m_screenHeight = std::max(g_RenderTargetWindowSize[1], 600.0f);
    rtt::letterbox_rows(&RenderTargetPictureEdges[0], &RenderTargetPictureEdges[1]);
    // Shared depth: 1, 3 and 4 draw with 0's, 8 with 7's, 9 with 12's.
    for (int32_t id : {1, 3, 4}) ShareDepth(id, 0);
    // The lenders 0, 7 and 12 are rows with noDepth 0, so they made a surface of their own.
    // Borrower and lender have equal sizes (9 and 12 are both 512 x 256); change the size of one
    // and its partner must follow. Sharing runs after the creation loop because ShareDepth ignores
    // missing entries.
    ShareDepth(8, 7);
    ShareDepth(9, 12);
}

CRenderTarget::~CRenderTarget() {
    if (g_pRenderTarget == this) g_pRenderTarget = nullptr;
    for (int32_t id = 0; id < kRenderTargetCount; ++id) DeleteEntry(id);
}

// Replaces whatever the id held, so calling it again does not leak the earlier record. The record
// exists even when its texture could not be created; m_colourId is then -1.
void CRenderTarget::CreateEntry(int32_t id) {
    DeleteEntry(id);
    const RenderTargetDescriptor& d = rtt::g_rows[id];
    m_entries[id] = new CRenderTexture(d.width, d.height, d.format, d.flags, d.noDepth, d.name);
    if (m_entries[id]->m_colourId >= 0) {
        vqd::gs_set_texture_filter(m_entries[id]->m_colourId, 1);
        vqd::gs_set_texture_address(m_entries[id]->m_colourId, 0, 0, 0);
    }
}

void CRenderTarget::DeleteEntry(int32_t id) {
    // Otherwise GetCurrentWidth and GetCurrentHeight would read a deleted record. m_currentId
    // keeps its value.
    if (m_entries[id] == m_current) m_current = nullptr;
    delete m_entries[id];
    m_entries[id] = nullptr;
}

// Lends the surface of one entry to another without taking ownership. Nothing happens when either
// entry is missing, the lender has no depth, or both already use the same surface.
void CRenderTarget::ShareDepth(int32_t id, int32_t from) {
    CRenderTexture* to = m_entries[id];
    const CRenderTexture* source = m_entries[from];
    if (to == nullptr || source == nullptr || source->m_depthSurface == nullptr) return;
    if (to->m_depthSurface == source->m_depthSurface) return;
    to->m_depthSurface = source->m_depthSurface;
    // The record keeps the shared depth texture's id for the depth resolves into it (the main pair's
    // second half resolves its depth there), without owning a reference.
    if (to->m_ownsDepth == 0) to->m_depthId = source->m_depthId;
    if (to->m_colourId >= 0) vqd::gs_attach_depth_surface(to->m_colourId, source->m_depthSurface);
}

// Plain ids index the table directly; the special ids depend on the frame state, so the same id
// can give a different record after BeginFrame or ResolveMain.
CRenderTexture* CRenderTarget::GetTargetRecord(int32_t id) const {
    if (id >= 0 && id < kRenderTargetCount) return m_entries[id];
    switch (id) {
        // With m_pingPong set, m_flip picks the half: 0 gives entry 0, 1 gives entry 1. With it
        // clear, the main target is entry 7 whatever m_flip is.
        case kRenderTargetMain: return m_pingPong != 0 ? m_entries[m_flip == 1 ? 1 : 0] : m_entries[7];
        // Picks the half opposite to m_flip, and does so even when m_pingPong is clear and the
        // main target is entry 7.
        case kRenderTargetOtherMain: return m_entries[m_flip == 1 ? 0 : 1];
        // Follows the main target so that both use one depth surface: 4 shares depth with 0 and 1,
        // and 8 shares it with 7.
        case kRenderTargetWork3D: return m_entries[m_pingPong != 0 ? 4 : 8];
        default: return nullptr;
    }
}

bool CRenderTarget::Exists() { return g_pRenderTarget != nullptr; }

CRenderTexture* CRenderTarget::GetTarget(int32_t id) {
    return g_pRenderTarget != nullptr ? g_pRenderTarget->GetTargetRecord(id) : nullptr;
}

int32_t CRenderTarget::IsValid(int32_t id) {
    // The "none" id counts as valid although GetTarget returns null for it, so a result of 1 does
    // not promise a record.
    if (id == kRenderTargetNone) return 1;
    return GetTarget(id) != nullptr ? 1 : 0;
}

int32_t CRenderTarget::GetCurrent() {
    return g_pRenderTarget != nullptr ? g_pRenderTarget->m_currentId : rtt::g_current_without_table;
}

// Binds the target and returns the id to restore later. The return value depends on the path
// taken, as noted below.
int32_t CRenderTarget::Select(int32_t id) {
    CRenderTarget* t = g_pRenderTarget;
    if (t == nullptr) {
        const int32_t previous = rtt::g_current_without_table;
        rtt::g_current_without_table = id;
        return previous;
    }
    CRenderTexture* r = t->GetTargetRecord(id);
    // An id without a record leaves the binding alone and reports the current id, so restoring the
    // result is harmless.
    if (r == nullptr) return t->m_currentId;
    // Returns the requested id and leaves m_currentId as it was. If 40 is bound and stands for
    // entry 0, Select(0) returns 0 while GetCurrent still says 40.
    if (rtt::is_bound(r)) return id;
    const int32_t previous = t->m_currentId;
    vqd::gs_bind_render_target(r->m_colourId, 0);
    t->m_current = r;
    t->m_currentId = id;
    return previous;
}

float CRenderTarget::GetWidth(int32_t id) {
    if (const CRenderTexture* r = GetTarget(id)) return float(r->m_width);
    // An id without a record reports the window width (at least 800) taken at the last build, or
    // 1280 when there is no table.
    return g_pRenderTarget != nullptr ? g_pRenderTarget->m_screenWidth : rtt::kFallbackWidth;
}

float CRenderTarget::GetHeight(int32_t id) {
    if (const CRenderTexture* r = GetTarget(id)) return float(r->m_height);
    return g_pRenderTarget != nullptr ? g_pRenderTarget->m_screenHeight : rtt::kFallbackHeight;
}

float CRenderTarget::GetCurrentWidth() {
    const CRenderTarget* t = g_pRenderTarget;
    // Uses the record that was bound, not m_currentId: a special id could resolve to another
    // record by now.
    if (t != nullptr && t->m_current != nullptr) return float(t->m_current->m_width);
    return t != nullptr ? t->m_screenWidth : rtt::kFallbackWidth;
}

float CRenderTarget::GetCurrentHeight() {
    const CRenderTarget* t = g_pRenderTarget;
    if (t != nullptr && t->m_current != nullptr) return float(t->m_current->m_height);
    return t != nullptr ? t->m_screenHeight : rtt::kFallbackHeight;
}

// -1 means either that there is no record or that its texture could not be created.
int32_t CRenderTarget::GetTextureId(int32_t id) {
    const CRenderTexture* r = GetTarget(id);
    return r != nullptr ? r->m_colourId : -1;
}

vqd::gs_depth_surface* CRenderTarget::GetDepthSurface(int32_t id) {
    const CRenderTexture* r = GetTarget(id);
    return r != nullptr ? r->m_depthSurface : nullptr;
}

void CRenderTarget::SetTexture(int32_t id, int32_t slot) {
    CRenderTarget* t = g_pRenderTarget;
    if (t == nullptr) return;
    // 39 names no texture: it takes pixel slot 0 off whatever slot was asked for (an empty slot records
    // nothing). Any other id without a record changes nothing.
    if (id == kRenderTargetNone) {
        vqd::gs_set_texture_unit(0, -1);
        return;
    }
    if (GetTarget(id) == nullptr) return;
    // The engine's texture units cover slots 0-7; the higher pixel slots (reflection 12, screen shadow
    // 13 ...) are set on the render state directly.
    if (slot >= 0 && slot < 8)
        vqd::gs_set_texture_unit(uint32_t(slot), GetTextureId(id));
    else if (slot >= 8 && slot < 16)
        BindPixelTexture(id, uint32_t(slot));
    // Recorded for an id that has a record, even if the slot lies outside 0-15 and nothing was
    // bound. The "none" path returns earlier and leaves the last id in place.
    t->m_textureId = id;
}

void CRenderTarget::SetTextureFilter(int32_t id, int32_t filter) {
    const int32_t texture = GetTextureId(id);
    if (texture >= 0) vqd::gs_set_texture_filter(texture, filter);
}

void CRenderTarget::SetTextureAddress(int32_t id, int32_t u, int32_t v, int32_t w) {
    const int32_t texture = GetTextureId(id);
    if (texture >= 0) vqd::gs_set_texture_address(texture, u, v, w);
}

// Only stores the request; BeginFrame copies it to m_pingPong, so the meaning of the main id does
// not change in mid-frame through this call.
uint32_t CRenderTarget::SetPingPong(uint32_t flag) {
    CRenderTarget* t = g_pRenderTarget;
    if (t == nullptr) return 0;
    const uint32_t previous = t->m_pingPongRequest;
    t->m_pingPongRequest = flag;
    return previous;
}

void CRenderTarget::ResolveTo(int32_t id) {
    const CRenderTexture* r = GetTarget(id);
    // A target that is itself bound is skipped, since it is already the image being drawn to.
    if (r == nullptr || r->m_colourId < 0 || rtt::is_bound(r)) return;
    vqd::gs_resolve_render_target(uint32_t(r->m_colourId), 0);
}

// Resolves colour and depth into the chosen main image and then makes that image the main target:
// 1 takes the half given by m_flip, other values take entry 7.
void CRenderTarget::ResolveMain(uint32_t mainHalf) {
    CRenderTarget* t = g_pRenderTarget;
    if (t == nullptr) return;
    const CRenderTexture* r = mainHalf == 1 ? t->m_entries[t->m_flip == 1 ? 1 : 0] : t->m_entries[7];
    if (r != nullptr && r->m_colourId >= 0 && !rtt::is_bound(r)) {
        vqd::gs_resolve_render_target(uint32_t(r->m_colourId), 0);
        // For entry 1 this is the depth texture of entry 0, whose id ShareDepth copied into the
        // record.
        if (r->m_depthId >= 0) vqd::gs_resolve_depth(r->m_depthId, 0);
    }
    // Set even when the resolve was skipped. Nothing is bound here; the next Select of the main id
    // resolves through the new value.
    t->m_pingPong = mainHalf;
}

void CRenderTarget::ClearColour(uint32_t argb) {
    // Kept even without a table, so GetLastClearColour reports the last colour asked for, not
    // necessarily one that was drawn.
    rtt::g_last_clear = argb;
    if (g_pRenderTarget != nullptr) vqd::gs_clear(1, argb);
}

uint32_t CRenderTarget::GetLastClearColour() { return rtt::g_last_clear; }

// Holds for one frame: BeginFrame clears the main target with it and then returns it to opaque
// black.
void CRenderTarget::SetClearColour(uint32_t colour) {
    if (g_pRenderTarget != nullptr) g_pRenderTarget->m_clearColour = colour;
}

void CRenderTarget::BeginFrame(bool clearToolTargets, bool flip) {
    CRenderTarget* t = g_pRenderTarget;
    if (t == nullptr) return;
    if (clearToolTargets) {
        for (int32_t id : {29, 30, 31}) {
            // These ids are not built with the table, so absent ones are passed over.
            if (IsValid(id) == 0) continue;
            Select(id);
            vqd::gs_clear(7, 0);
        }
    }
    // Alternates between 0 and 1. This and the next line must precede the lookup of the main
    // target below, which depends on both values.
    if (flip) t->m_flip = 1 - t->m_flip;
    t->m_pingPong = t->m_pingPongRequest;
    // The reflection target is cleared each frame before the main target is bound, so that drawing
    // continues on the main one.
    if (CRenderTexture* r = t->m_entries[9]) {
        if (!rtt::is_bound(r)) {
            vqd::gs_bind_render_target(r->m_colourId, 0);
            t->m_current = r;
            t->m_currentId = 9;
        }
        vqd::gs_clear(7, 0);
    }
    // Looked up once, after the flip, so both calls of bind_main use the same record.
    CRenderTexture* main = t->GetTargetRecord(kRenderTargetMain);
    // Called twice because the shadow map's frame start may leave another target bound. When the
    // main target is still bound, the second call does nothing.
    auto bind_main = [&]() {
        if (main == nullptr || rtt::is_bound(main)) return;
        vqd::gs_bind_render_target(main->m_colourId, 0);
        t->m_current = main;
        t->m_currentId = kRenderTargetMain;
    };
    bind_main();
    if (main != nullptr) vqd::gs_clear(7, t->m_clearColour);
    if (CShadowMap::Exists()) CShadowMap::BeginFrame();
    // The colour set through SetClearColour has been used by now; without this reset it would
    // carry over to later frames.
    t->m_clearColour = 0xFF000000;
    bind_main();
}

// Forgets the selection without unbinding anything. Until the next bind, GetCurrentWidth and
// GetCurrentHeight report the window size; Select still checks the real binding.
void CRenderTarget::ResetFrameSelectors() {
    CRenderTarget* t = g_pRenderTarget;
    if (t == nullptr) {
        rtt::g_current_without_table = kRenderTargetNone;
        return;
    }
    t->m_current = nullptr;
    t->m_currentId = kRenderTargetNone;
}


int32_t CRenderTarget::CreateMahjongTargets() {
    CRenderTarget* t = g_pRenderTarget;
    if (t == nullptr) return 0;
    // The push needs its matching pop on every path, so the test for a missing table returns
    // before it.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    t->CreateEntry(35);
    t->CreateEntry(36);
    vqd::heap_pop_category();
    // Makes Rebuild create the pair again after a size change. Calling this function while the
    // pair exists replaces both textures.
    g_ScreenSizes.mahjongWanted = 1;
    return t->m_entries[35] != nullptr && t->m_entries[36] != nullptr ? 1 : 0;
}

int32_t CRenderTarget::CreateSeaTarget() {
    CRenderTarget* t = g_pRenderTarget;
    if (t == nullptr) return 0;
    // An existing sea texture is kept with its contents, unlike the mahjong and golf targets,
    // which are made anew on each call.
    if (t->m_entries[32] == nullptr) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
        t->CreateEntry(32);
        vqd::heap_pop_category();
    }
    g_ScreenSizes.seaWanted = 1;
    return t->m_entries[32] != nullptr ? 1 : 0;
}

int32_t CRenderTarget::CreateGolfTarget() {
    CRenderTarget* t = g_pRenderTarget;
    if (t == nullptr) return 0;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    t->CreateEntry(37);
    vqd::heap_pop_category();
    g_ScreenSizes.golfWanted = 1;
    // 1 says that the record exists; a texture that failed to be created shows only in its
    // m_colourId.
    return t->m_entries[37] != nullptr ? 1 : 0;
}

void CRenderTarget::ReleaseMahjongTargets() {
    // Cleared even without a table, so that a later build does not bring the pair back.
    g_ScreenSizes.mahjongWanted = 0;
    if (g_pRenderTarget != nullptr) g_pRenderTarget->DeleteEntry(35), g_pRenderTarget->DeleteEntry(36);
}

void CRenderTarget::ReleaseSeaTarget() {
    g_ScreenSizes.seaWanted = 0;
    if (g_pRenderTarget != nullptr) g_pRenderTarget->DeleteEntry(32);
}

void CRenderTarget::ReleaseGolfTarget() {
    g_ScreenSizes.golfWanted = 0;
    if (g_pRenderTarget != nullptr) g_pRenderTarget->DeleteEntry(37);
}

// The new table starts from its defaults: flip, ping-pong request and current id are not carried
// over. On-demand targets return only through their wanted flags.
void CRenderTarget::Rebuild() {
    g_ScreenSizes.forceRedraw = 1;
    // The device may still be drawing with the textures about to be deleted.
    vqd::gs_wait_gpu_idle();
    CRenderTarget* old = g_pRenderTarget;
    // Hidden before deletion, so the static operations find no table instead of one half
    // destroyed. The old textures go before the new ones are created, so the two sets do not
    // occupy memory together.
    g_pRenderTarget = nullptr;
    delete old;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* t = new CRenderTarget();
    g_pRenderTarget = t;
    vqd::g_render.screen_2d_size[0] = uint32_t(g_ScreenSizes.renderSize[0]);
    vqd::g_render.screen_2d_size[1] = uint32_t(g_ScreenSizes.renderSize[1]);
    vqd::g_render.post_size[0] = uint32_t(rtt::g_rows[5].width);
    vqd::g_render.post_size[1] = uint32_t(rtt::g_rows[5].height);
    // These need g_pRenderTarget to be set already, since they return 0 without a table.
    if (g_ScreenSizes.mahjongWanted != 0) CreateMahjongTargets();
    if (g_ScreenSizes.seaWanted != 0) CreateSeaTarget();
    if (g_ScreenSizes.golfWanted != 0) CreateGolfTarget();
    // The post-processing resources follow the new size and the applied settings.
    const Brix::graphics_settings& s = Brix::graphics_settings::instance();
    vqd::gs_postfx_settings p;
    p.anti_aliasing_type = s.get_anti_aliasing_type(false);
    p.ssao_quality = s.get_ssao_quality(false);
    p.cas_type = s.get_cas_type(false);
    p.cas_sharpness = s.get_cas_sharpness(false);
    p.render_scale = s.get_render_scale(false);
    p.temp_render_scale = s.get_temp_render_scale();
    vqd::gs_postfx_set_settings(p);
    // Before rendering has started only the settings are handed over and no targets are made.
    if (vqd::gs_render_started()) vqd::gs_create_postfx_targets();
    // Closes the category pushed before the table was constructed; the on-demand creators push and
    // pop their own inside it.
    vqd::heap_pop_category();
}

void CRenderTarget::SetScreenSize(ScreenSizesRecord* sizes, int32_t defer) {
    // The deferred form leaves the sizes and the table untouched; only the request is queued.
    if (defer != 0) {
        Brix::queue_display_mode_request(Brix::kRequestApplySettings);
        return;
    }
    ScreenSizesRecord& r = sizes != nullptr ? *sizes : g_ScreenSizes;
    // The constructor reads this raw window size for row 5, the fallback size and the letterbox
    // rows, so it has to be current before Rebuild.
    g_RenderTargetWindowSize[0] = Brix::display_size.width;
    g_RenderTargetWindowSize[1] = Brix::display_size.height;
    const float w = std::max(Brix::display_size.width, 800.0f), h = std::max(Brix::display_size.height, 600.0f);
    const float scale = Brix::get_graphics_settings()->get_render_scale_factor(false);
    r.smallWindow = w < 1280.0f || h < 720.0f ? 1 : 0;
    // The cast drops fractions so targets have whole pixels: a 1366 wide window at scale 0.75
    // gives 1024.5, stored as 1024.
    r.renderSize[0] = float(uint32_t(w * scale));
    r.renderSize[1] = float(uint32_t(h * scale));
    // The 2-D size ignores the render scale and has a floor of its own: an 800 x 600 window still
    // gets 1280 x 720.
    r.size2D[0] = std::max(w, 1280.0f);
    r.size2D[1] = std::max(h, 720.0f);
    r.aspect = r.renderSize[1] > 0.0f ? r.renderSize[0] / r.renderSize[1] : 16.0f / 9.0f;
    r.letterbox = 0;
    // Compares height to width: 800 x 1200 gives 1.5 and sets the flag, 1920 x 1080 gives about
    // 0.56 and does not.
    r.tallWindow = h / w > 1.35f ? 1 : 0;
    // Rebuild reads the global record, so a caller's record is copied first. The copy is whole:
    // its wanted flags also decide which on-demand targets are rebuilt.
    if (&r != &g_ScreenSizes) g_ScreenSizes = r;
    Rebuild();
}

void RenderTargetCreate() {
    // A second call keeps the existing table, even if the window size has changed since.
    if (g_pRenderTarget != nullptr) return;
    g_RenderTargetWindowSize[0] = Brix::display_size.width;
    g_RenderTargetWindowSize[1] = Brix::display_size.height;
    CRenderTarget::SetScreenSize(&g_ScreenSizes, 0);
}

// Clears the pointer before deleting, so the static operations already see no table. The wanted
// flags remain, and a later RenderTargetCreate makes those targets again.
void RenderTargetDestroy() {
    CRenderTarget* t = g_pRenderTarget;
    g_pRenderTarget = nullptr;
    delete t;
}
