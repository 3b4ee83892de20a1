/*
 * Fits interface drawing into the picture area of a display whose aspect differs from the target,
 * and draws the two bars beside that area. The aspect ratio D drives both halves: the mapping
 * functions shrink points and sizes by it, and layout_bars sizes the bars from it. The im2d
 * functions map a primitive on local copies and hand it to the renderer. A bar drawing call runs
 * fade_ramp, which asks letterbox_needed and moves the ramp, then layout_bars, then submit_bars.
 * The state behind letterbox() carries the ramp, the request and the last bar sizes between these
 * steps.
 */
#include "port/letterbox.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gs/gs_immediate.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/texture.h"
#include "port/display_info_request.h"
#include "port/graphics_settings.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cse/sprite_manager.h"
#include "src/file/loading.h"
#include "src/minigame/04Darts/mini04_darts.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_manager.h"
#include "src/mission/scenario_state.h"
#include "src/msg/msg_picture.h"
#include "src/msg/talk_result.h"
#include "src/scene/render_target_table.h"

namespace Brix {

// Supplies the frame time to fade_ramp; while it is null the time counts as 0 and the ramp stands
// still.
uint64_t (*letterbox_frame_microseconds)() = nullptr;
uint32_t letterbox_textures[2] = {0, 0};

namespace {

// D = T / R: above 1 when the display is narrower than the target (bars above and below), below 1 when wider.
float aspect_ratio(bool pending = false) { return get_graphics_settings()->get_output_aspect(pending) / get_render_aspect(); }

// The floors of 800 and 600 also keep divisions by these sizes away from zero.
float display_width() { return float(std::max(int32_t(display_size.width), 800)); }
float display_height() { return float(std::max(int32_t(display_size.height), 600)); }

bool action_exists(int32_t id) { return GetActionById(id) != nullptr; }

// Two triangles over (x0, y0)-(x1, y1); uv gives the texture coordinates of a corner (0 left/top, 1 right/bottom).
letterbox_bar make_bar(float x0, float y0, float x1, float y1, uint32_t colour, uint32_t texture,
                       void (*uv)(int cx, int cy, float U, float* u, float* v), float U) {
    letterbox_bar bar{};
    bar.texture = texture;
    // The two triangles share the diagonal from the right top corner to the left bottom one.
    static constexpr int kCorners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; ++i) {
        bar_vertex& v = bar.vertices[i];
        const int cx = kCorners[i][0], cy = kCorners[i][1];
        v.x = cx != 0 ? x1 : x0;
        v.y = cy != 0 ? y1 : y0;
        v.z = 0.5f;
        v.colour = colour;
        // The callback gets corner flags rather than positions, so each bar can anchor and turn
        // its texture in its own way.
        uv(cx, cy, U, &v.u, &v.v);
    }
    return bar;
}

}  // namespace

letterbox_state& letterbox() {
    // One state for the whole program, built on first use, so callers share the same ramp and
    // request.
    static letterbox_state state;
    return state;
}

// ---- mappings

void graphics_settings::adjust_point_for_aspect(float* x, float* y) const {
    const float d = aspect_ratio();
    float sx_scale, sy_scale, ox, oy;
    get_ui_scale(&sx_scale, &sy_scale, false);
    get_ui_offset(&ox, &oy, false);
    // D squeezes one axis at most: below 1 it narrows x, above 1 it flattens y. With D = 0.75, UI
    // scales of 1 and no offset, x = 0 moves to 640 - 640 * 0.75 = 160 and x = 1280 to 1120, while
    // y stays.
    const float sx = std::min(d, 1.0f) * sx_scale, sy = sy_scale / std::max(d, 1.0f);
    *x = 640.0f + (*x - 640.0f) * sx + ox;
    *y = 360.0f + (*y - 360.0f) * sy + oy;
}

// A size takes the scale alone, without the centre or the offset. p reaches only the UI scale
// query; the aspect is read with pending false.
float graphics_settings::scale_ui_width(float width, bool p) const {
    float sx, sy;
    get_ui_scale(&sx, &sy, p);
    return width * sx * std::min(aspect_ratio(), 1.0f);
}

float graphics_settings::scale_ui_height(float height, bool p) const {
    float sx, sy;
    get_ui_scale(&sx, &sy, p);
    return height * sy / std::max(aspect_ratio(), 1.0f);
}

void adjust_point(float* x, float* y) { get_graphics_settings()->adjust_point_for_aspect(x, y); }

void adjust_points(float* pairs, uint32_t count, bool skip) {
    if (skip) return;
    for (uint32_t i = 0; i < count; ++i) adjust_point(&pairs[2 * i], &pairs[2 * i + 1]);
}

void adjust_vertices(float* vertices, uint32_t count, bool keep_x, bool keep_y) {
    for (uint32_t i = 0; i < count; ++i) {
        // Both coordinates are mapped on copies because adjust_point handles them together; a kept
        // axis is then not written back. The third float of a vertex is left alone.
        float x = vertices[3 * i], y = vertices[3 * i + 1];
        adjust_point(&x, &y);
        if (!keep_x) vertices[3 * i] = x;
        if (!keep_y) vertices[3 * i + 1] = y;
    }
}

void adjust_xy(float* width, float* height) {
    const graphics_settings* s = get_graphics_settings();
    *width = s->scale_ui_width(*width, false);
    *height = s->scale_ui_height(*height, false);
}

void adjust_rect_size(im2d_descriptor* d) { adjust_xy(&d->width, &d->height); }

void adjust_point_vector(float* v) { adjust_point(&v[0], &v[1]); }

// The four-vertex flag wins when both are set. The largest answer, 4, is what the local buffers of
// the submit functions are sized for.
uint32_t im2d_vertex_count(uint32_t flags) {
    if ((flags & kIm2dFourVertices) != 0) return 4;
    return (flags & kIm2dTwoVertices) != 0 ? 2 : 1;
}
bool im2d_is_raw(uint32_t flags) { return (flags & kIm2dRaw) != 0; }
bool im2d_keeps_x(uint32_t flags) { return (flags & kIm2dKeepX) != 0; }
bool im2d_keeps_y(uint32_t flags) { return (flags & kIm2dKeepY) != 0; }

// Copies three floats a vertex, so the target needs room for 12 when the four-vertex flag is set.
uint32_t im2d_copy_vertices(float* to, const float* from, uint32_t flags) {
    const uint32_t count = im2d_vertex_count(flags);
    std::memcpy(to, from, sizeof(float) * 3 * count);
    return count;
}

void im2d_copy_vertices16(im2d_vertex16* to, const float* from, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) to[i] = {from[3 * i], from[3 * i + 1], from[3 * i + 2], 0.0f};
}

namespace {

// Raw and two-vertex primitives are drawn as given, with the raw flag cleared.
bool drawn_as_given(uint32_t flags, uint32_t* out_flags) {
    // out_flags is written only when the answer is true; on the other path the callers set it
    // themselves.
    if (!im2d_is_raw(flags) && (flags & kIm2dTwoVertices) == 0) return false;
    *out_flags = flags & ~kIm2dRaw;
    return true;
}

}  // namespace

bool adjust_im2d(const im2d_descriptor& in, const float* vertices, uint32_t flags, im2d_descriptor* out,
                 float* out_vertices, uint32_t* out_flags) {
    // On false only out_flags has been written, so the caller has to submit its own descriptor and
    // vertices.
    if (drawn_as_given(flags, out_flags)) return false;
    *out = in;
    const uint32_t count = im2d_copy_vertices(out_vertices, vertices, flags);
    adjust_vertices(out_vertices, count, im2d_keeps_x(flags), im2d_keeps_y(flags));
    // The size is scaled on both axes, even where a keep flag held a position.
    adjust_rect_size(out);
    *out_flags = flags & ~(kIm2dRaw | kIm2dKeepX | kIm2dKeepY);
    return true;
}

bool size_im2d16(const im2d_descriptor& in, const float* vertices, uint32_t flags, im2d_descriptor* out,
                 im2d_vertex16* out_vertices, uint32_t* out_flags) {
    if (drawn_as_given(flags, out_flags)) return false;
    *out = in;
    // Positions are widened here but not mapped: only the descriptor's size is scaled, and the
    // vertices stay where the caller put them.
    im2d_copy_vertices16(out_vertices, vertices, im2d_vertex_count(flags));
    adjust_rect_size(out);
    *out_flags = flags & ~(kIm2dRaw | kIm2dKeepX | kIm2dKeepY);
    return true;
}

namespace {

// The 2-D blend state that the adjusted drawing and the bars draw with.
void set_2d_render_state() { vqd::gs_set_blend_mode(kBlendMode2D); }

// Hands the primitive on mapped, or as given with the raw flag cleared.
template <typename Submit>
void submit_adjusted(const im2d_descriptor* d, const float* vertices, uint32_t flags, Submit submit) {
    // Both copies live on this stack frame, so submit must be done with the pointers when it
    // returns. Twelve floats hold four vertices of three.
    im2d_descriptor copy;
    float mapped[12];
    uint32_t out_flags = 0;
    if (adjust_im2d(*d, vertices, flags, &copy, mapped, &out_flags))
        submit(&copy, mapped, out_flags);
    else
        submit(d, vertices, out_flags);
}

// The same over 16-byte vertex slots with only the size scaled.
template <typename Submit>
void submit_sized16(const im2d_descriptor* d, const float* vertices, uint32_t flags, Submit submit) {
    im2d_descriptor copy;
    im2d_vertex16 widened[4];
    uint32_t out_flags = 0;
    if (size_im2d16(*d, vertices, flags, &copy, widened, &out_flags))
        submit(&copy, &widened[0].x, out_flags);
    else
        submit(d, vertices, out_flags);
}

}  // namespace

void im2d_draw_now(const im2d_descriptor* d, const float* vertices, float depth, uint32_t flags) {
    set_2d_render_state();
    im2d_draw_now_raw(d, vertices, depth, flags);
}

// Raw in this name means only that the blend state is left as it is; the mapping still takes place
// unless the flags hold kIm2dRaw or kIm2dTwoVertices.
void im2d_draw_now_raw(const im2d_descriptor* d, const float* vertices, float depth, uint32_t flags) {
    submit_adjusted(d, vertices, flags, [depth](const im2d_descriptor* dd, const float* v, uint32_t f) {
        vqd::gs_draw_2d_now(dd, v, depth, f);
    });
}

// Sets no blend state, unlike im2d_draw_now.
void im2d_queue(int32_t layer, const im2d_descriptor* d, const float* vertices, int32_t sort, uint32_t flags) {
    submit_adjusted(d, vertices, flags, [layer, sort](const im2d_descriptor* dd, const float* v, uint32_t f) {
        vqd::gs_queue_2d(layer, dd, v, sort, f);
    });
}

void im2d_queue(const im2d_descriptor* d, const float* vertices, int32_t sort, uint32_t flags) {
    im2d_queue(kIm2dDefaultLayer, d, vertices, sort, flags);
}

void im2d_draw_now16(const im2d_descriptor* d, const float* vertices, float depth, uint32_t flags) {
    set_2d_render_state();
    im2d_draw_now_raw16(d, vertices, depth, flags);
}

// Leaves the blend state alone as im2d_draw_now_raw does, but takes the path that scales only the
// size.
void im2d_draw_now_raw16(const im2d_descriptor* d, const float* vertices, float depth, uint32_t flags) {
    submit_sized16(d, vertices, flags, [depth](const im2d_descriptor* dd, const float* v, uint32_t f) {
        vqd::gs_draw_2d_now(dd, v, depth, f);
    });
}

void im2d_queue16(int32_t layer, const im2d_descriptor* d, const float* vertices, int32_t sort, uint32_t flags) {
    submit_sized16(d, vertices, flags, [layer, sort](const im2d_descriptor* dd, const float* v, uint32_t f) {
        vqd::gs_queue_2d(layer, dd, v, sort, f);
    });
}

void im2d_queue16(const im2d_descriptor* d, const float* vertices, int32_t sort, uint32_t flags) {
    im2d_queue16(kIm2dDefaultLayer, d, vertices, sort, flags);
}

// ---- bars

void get_letterbox_size(float* x, float* y, bool in_layout) {
    const float d = aspect_ratio(), w = display_width(), h = display_height();
    *x = *y = 0.0f;
    // At 2560 x 1080 with D = 0.75, x becomes 2560 * 0.25 * 0.5 = 320 pixels for each side bar and
    // y stays 0.
    if (d < 1.0f)
        *x = w * (1.0f - d) * 0.5f;
    else if (d > 1.0f)
        *y = h * (1.0f - 1.0f / d) * 0.5f;
    if (!in_layout) return;
    // 0.5625 is 9 / 16: on a display wider than 16:9 x is converted by the height, otherwise y by
    // the width.
    if (h / w < 0.5625f)
        *x = *x * kLayoutHeight / h;
    else
        *y = *y * kLayoutWidth / w;
}

// Decides in order, later checks overriding earlier ones: the mission flags give a first answer,
// the minigame checks may change it either way, and from the request test on a check can only turn
// the bars on. A call is more than a question, since it also writes active and, in some minigame
// pauses, the ramp.
bool letterbox_needed() {
    letterbox_state& st = letterbox();
    const float r = get_render_aspect(), t = get_graphics_settings()->get_output_aspect(false);
    // Aspects equal to within float precision leave no area for bars, so not even a request
    // matters here.
    if (std::fabs(r - t) < 1.1920929e-7f) return false;
    // This flag settles the answer before all the mission checks, the bit 27 test included.
    if (RenderTargetsBarsFlag != 0) {
        st.active = 1;
        return true;
    }
    bool answer = IsMissionFlagBit31() == 0 && IsMissionFlagBit30() == 0;
    // Asked for its side effects only: the pause query refreshes the shell's gamepad text-input state.
    if (g_pActionManager != nullptr)
        g_pActionManager->GetPauseMode(g_pMissionManager != nullptr ? g_pMissionManager->GetPauseType()
                                                                    : kPauseNoOpinion);
    const CMission* mission = GetCurrentMission();
    const int32_t type = mission != nullptr ? mission->m_kind : -1;
    if (type == 229 || type == 237) {
        // For these two kinds the pause action only lets the earlier answer stand; it does not
        // turn the bars on, as the check after this one does.
        if (action_exists(kActionPauseRootMinigame))
            st.ramp = 1.0f;
        else
            answer = false;
    }
    if (action_exists(kActionMini14Klimbo) && action_exists(kActionPauseRootMinigame)) {
        st.ramp = 1.0f;
        answer = true;
    }
    // Darts can only withdraw the answer: a state other than 0 turns it off.
    if (auto* darts = static_cast<CActionMini04Darts*>(GetActionById(kActionMini04Darts)))
        answer = answer && darts->GetState() == 0;
    if (st.request != 0 || GetTalkResultFlagA() || GetTalkResultFlagB()) answer = true;
    if (action_exists(kActionShowPubManager) &&
        CScenarioState::TestFlag(ScenarioPubShowFlag.group, ScenarioPubShowFlag.bit, 1) != 0)
        answer = true;
    // A set bit 30 made the first answer false, so this brings the bars back for a loading action
    // that carries kLoadingBarsFlag.
    if (const auto* loading = static_cast<const CActionLoading*>(GetActionById(kActionLoading));
        loading != nullptr && (loading->GetLoadingFlags() & kLoadingBarsFlag) != 0 && IsMissionFlagBit30() != 0)
        answer = true;
    for (int32_t id : kBarActionIds) answer = answer || action_exists(id);
    answer = answer || IsPauseMenuOpen();
    if (auto* picture = static_cast<CActionMsgPicture*>(GetActionById(kActionMsgPicture)))
        answer = answer || picture->IsFullScreen();
    // Bit 27 clears active alone. The returned answer still drives the ramp, so bars can be drawn
    // while is_letterbox_active reports 0.
    st.active = IsMissionFlagBit27() != 0 ? 0 : uint8_t(answer);
    return answer;
}

uint8_t is_letterbox_active() { return letterbox().active; }
// The request holds until clear_letterbox_request is called.
void set_letterbox_request() { letterbox().request = 1; }
void clear_letterbox_request() { letterbox().request = 0; }

namespace {

// Steps 1 and 2 of the bar drawing: zeroes the last sizes and fades the ramp by the frame's time. False when
// no bars are to be drawn.
bool fade_ramp() {
    letterbox_state& st = letterbox();
    // Zeroed before the early returns, so a frame without bars leaves no old size behind.
    st.last_pillar_width = st.last_bar_height = 0.0f;
    // With enabled at 0 letterbox_needed is not asked, and the ramp keeps its value.
    if (st.enabled == 0) return false;
    const float dt = letterbox_frame_microseconds != nullptr ? float(letterbox_frame_microseconds()) / 1000000.0f : 0;
    // The ramp moves by 5 a second up to 2, while layout_bars caps the opacity at 1. Bars thus
    // fade in over 0.2 s, and from a full ramp they stay opaque for 0.2 s before fading out over
    // another 0.2 s.
    st.ramp = std::clamp(st.ramp + (letterbox_needed() ? 5.0f * dt : -5.0f * dt), 0.0f, 2.0f);
    return st.ramp != 0.0f;
}

// The texture of bar i: its sprite picture when tattoos are on and the 2-D system has it, else the plain one.
uint32_t bar_texture(int i) {
    const CSpriteManager* sprites = GetSpriteManager();
    const int32_t sprite = sprites != nullptr ? sprites->GetTextureById(kLetterboxSpriteIds[i]) : -1;
    return get_graphics_settings()->is_tattoos_enabled(false) && sprite >= 0 ? static_cast<uint32_t>(sprite) : DefaultTextures[1];
}

// Lays out the bars over the rectangle and records their size; the side they are on (none when the display
// has the target's aspect).
int32_t layout_bars(float x, float y, float w, float h, letterbox_bar* bars) {
    letterbox_state& st = letterbox();
    // A ramp of 0.5 gives alpha 127 and the colour 0x7FFFFFFF: white, with the alpha in the top
    // byte.
    const uint32_t alpha = uint32_t(255.0f * std::min(st.ramp, 1.0f));
    const uint32_t colour = alpha << 24 | 0xFFFFFFu;
    const uint32_t texture[2] = {bar_texture(0), bar_texture(1)};
    const float d = aspect_ratio();
    if (std::min(d, 1.0f) < 1.0f) {
        // The same split as in get_letterbox_size, but over the given rectangle and so in its
        // units.
        const float L = (1.0f - d) * w * 0.5f;
        st.last_pillar_width = L;
        // U is the share of the texture that fits the bar's width. The left bar shows 1 - U to 1
        // and the right bar 0 to U, so both textures are anchored at the picture and cropped on
        // the outer side.
        const float U = kBarTextureAspect * L / h * 0.5f;
        bars[0] = make_bar(x, y, x + L, y + h, colour, texture[0],
                           [](int cx, int cy, float u, float* ou, float* ov) {
                               *ou = cx != 0 ? 1.0f : 1.0f - u;
                               *ov = float(cy);
                           }, U);
        bars[1] = make_bar(x + w - L, y, x + w, y + h, colour, texture[1],
                           [](int cx, int cy, float u, float* ou, float* ov) {
                               *ou = cx != 0 ? u : 0.0f;
                               *ov = float(cy);
                           }, U);
        return kBarsLeftRight;
    }
    if (1.0f / std::max(d, 1.0f) < 1.0f) {
        const float hb = (1.0f - 1.0f / d) * h * 0.5f;
        // With D = 1.25 and h = 1000 the recorded height is 0.2 * 1000 * 0.5 = 100.
        st.last_bar_height = hb;
        const float U = kBarTextureAspect * hb / w * 0.5f * get_graphics_settings()->get_output_aspect(false) /
                        get_render_aspect();
        // The quads take their inner edges from RenderTargetPictureEdges; hb gives only the
        // recorded height and the share U.
        const float top = RenderTargetPictureEdges[0], bottom = RenderTargetPictureEdges[1];
        // The texture is turned a quarter: v runs 1 to 0 along the bar, u across it.
        bars[0] = make_bar(x, y - top, x + w, top, colour, texture[0],
                           [](int cx, int cy, float u, float* ou, float* ov) {
                               *ov = cx != 0 ? 0.0f : 1.0f;
                               *ou = cy != 0 ? 1.0f : 1.0f - u;
                           }, U);
        bars[1] = make_bar(x, bottom, x + w, y + h + top, colour, texture[1],
                           [](int cx, int cy, float u, float* ou, float* ov) {
                               *ov = cx != 0 ? 0.0f : 1.0f;
                               *ou = cy != 0 ? u : 0.0f;
                           }, U);
        return kBarsAboveBelow;
    }
    // The bars have not been filled on this path, so a caller must not submit them.
    return kBarsNone;
}

// Each bar as one immediate triangle batch with its texture, in the 2-D state and blend mode 3.
void submit_bars(const letterbox_bar* bars) {
    set_2d_render_state();
    for (int i = 0; i < 2; ++i) {
        vqd::gs_set_texture(bars[i].texture);
        void* space = vqd::gs_begin_triangles(6, sizeof(bar_vertex));
        // Without vertex space this bar is skipped and no batch is closed; the other bar is still
        // tried.
        if (space == nullptr) continue;
        std::memcpy(space, bars[i].vertices, sizeof bars[i].vertices);
        vqd::gs_end_triangles();
    }
}

}  // namespace

void draw_letterbox_bars(float x, float y, float w, float h) {
    // Each call moves the ramp by a whole frame time, so a second call in the same frame, here or
    // through draw_picture_with_bars, would fade twice as fast.
    if (!fade_ramp()) return;
    letterbox_bar bars[2];
    if (layout_bars(x, y, w, h, bars) != kBarsNone) submit_bars(bars);
}

void draw_picture_with_bars(const float* rect, const float* uv) {
    letterbox_bar bars[2];
    // The ramp is moved first, and the layout runs only when it is above 0. Either way the picture
    // itself gets drawn.
    const int32_t side = fade_ramp() ? layout_bars(rect[0], rect[1], rect[2], rect[3], bars) : kBarsNone;
    if (side == kBarsNone) {
        RenderTargetsDrawPicture(rect, uv, 0.0f, kBarsNone);
        return;
    }
    const letterbox_state& st = letterbox();
    // The size passed on is the one layout_bars has just recorded. The bars follow the picture so
    // that half-faded ones blend over it.
    RenderTargetsDrawPicture(rect, uv, side == kBarsLeftRight ? st.last_pillar_width : st.last_bar_height, side);
    submit_bars(bars);
}

// Only slots holding 0 are loaded, so a repeated call keeps the textures it has and tries again
// for one that came back as 0.
void load_letterbox_sprites() {
    for (int i = 0; i < 2; ++i)
        if (letterbox_textures[i] == 0) letterbox_textures[i] = vqd::cgs_texture_load(kLetterboxSprites[i], 0, 0);
}

void release_letterbox_sprites() {
    for (uint32_t& t : letterbox_textures) {
        if (t != 0) vqd::cgs_texture_release(t);
        // Clearing the handle keeps a second call from releasing the texture twice and lets a
        // later load fetch it again.
        t = 0;
    }
}

}  // namespace Brix
