// Letterbox and pillarbox: when the display's aspect differs from the 16:9 target, bars beside or above and
// below the picture, faded in and out, and the mapping of the 1280 x 720 2-D layout onto the display with the
// 2-D offset and scale settings.
#pragma once

#include <cstdint>

namespace Brix {

constexpr float kLayoutWidth = 1280.0f;
constexpr float kLayoutHeight = 720.0f;
constexpr float kBarTextureAspect = 1.3333334f;
constexpr const char* kLetterboxSprites[2] = {"data/2d/sprite/2d_cf_Brix_letterbox01.dds",
                                              "data/2d/sprite/2d_cf_Brix_letterbox02.dds"};
constexpr uint32_t kLetterboxSpriteIds[2] = {125, 126};

// Action ids whose presence asks for the bars (and the open pause menu, whose root lives on between openings).
constexpr int32_t kBarActionIds[12] = {78, 243, 63, 80, 209, 77, 135, 132, 133, 292, 175, 203};
constexpr int32_t kActionPauseRootMinigame = 105;
constexpr int32_t kActionMini14Klimbo = 264;
constexpr int32_t kActionMini04Darts = 254;

struct letterbox_state {
    float ramp = 0.0f;       // 0..2; the bars are drawn with alpha 255 * min(ramp, 1)
    uint8_t enabled = 1;
    uint8_t request = 0;     // forced bars
    uint8_t active = 0;      // last decision after the mission check
    float last_pillar_width = 0.0f;
    float last_bar_height = 0.0f;
};
letterbox_state& letterbox();

// A 2-D primitive descriptor: two integers, then six floats whose first two are a width and a height.
struct im2d_descriptor {
    int32_t a, b;
    float width, height;
    float rest[4];
};
static_assert(sizeof(im2d_descriptor) == 32);
constexpr uint32_t kIm2dRaw = 0x20, kIm2dTwoVertices = 0x40, kIm2dFourVertices = 0x80, kIm2dKeepX = 0x200,
                   kIm2dKeepY = 0x400;

// One vertex of a bar: position, colour, texture coordinates.
struct bar_vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// A bar as two triangles with the texture it is drawn with.
struct letterbox_bar {
    bar_vertex vertices[6];
    uint32_t texture;
};

// Blend mode of the 2-D state and of the bars.
constexpr int32_t kBlendMode2D = 3;
// The layer of the 2-D pass that the default queue variant uses.
constexpr int32_t kIm2dDefaultLayer = 0;
// Sides of the bars beside a picture drawn by the render-target layer.
constexpr int32_t kBarsNone = 0, kBarsLeftRight = 1, kBarsAboveBelow = 2;
// The flags-word bit of the loading screen under which a mission's attribute bit 30 asks for the bars.
constexpr uint32_t kLoadingBarsFlag = 0x20000000;
constexpr int32_t kActionMsgPicture = 137;
constexpr int32_t kActionShowPubManager = 121;
constexpr int32_t kActionLoading = 65;

// Point and size mapping on the 1280 x 720 page.
void adjust_points(float* pairs, uint32_t count, bool skip);
void adjust_point(float* x, float* y);
void adjust_vertices(float* vertices, uint32_t count, bool keep_x, bool keep_y);
void adjust_xy(float* width, float* height);
void adjust_rect_size(im2d_descriptor* descriptor);
void adjust_point_vector(float* vector);
// The mapped copy that the adjusted 2-D drawing hands on: false when the primitive is drawn as given.
bool adjust_im2d(const im2d_descriptor& in, const float* vertices, uint32_t flags, im2d_descriptor* out,
                 float* out_vertices, uint32_t* out_flags);

// Flag tests of a 2-D primitive: its vertex count (4 with 0x80, 2 with 0x40, else 1), raw, keep x, keep y.
uint32_t im2d_vertex_count(uint32_t flags);
bool im2d_is_raw(uint32_t flags);
bool im2d_keeps_x(uint32_t flags);
bool im2d_keeps_y(uint32_t flags);
// Copies the primitive's vertices (three floats each) as its flags count them; the count copied.
uint32_t im2d_copy_vertices(float* to, const float* from, uint32_t flags);

// A vertex widened to a 16-byte slot (w is 0).
struct im2d_vertex16 {
    float x, y, z, w;
};
void im2d_copy_vertices16(im2d_vertex16* to, const float* from, uint32_t count);
// The copy that the 16-byte twins hand on: vertices widened but kept where they are, only the size scaled;
// false when the primitive is drawn as given (raw or two vertices).
bool size_im2d16(const im2d_descriptor& in, const float* vertices, uint32_t flags, im2d_descriptor* out,
                 im2d_vertex16* out_vertices, uint32_t* out_flags);

// The adjusted 2-D drawing: the primitive mapped onto the display's aspect unless it is raw (0x20) or has two
// vertices (0x40), then drawn at once (im2d_draw_now sets the 2-D blend state first, the raw variant draws
// with the state as it is) or queued for the 2-D pass, on a given layer or the default one.
void im2d_draw_now(const im2d_descriptor* descriptor, const float* vertices, float depth, uint32_t flags);
void im2d_draw_now_raw(const im2d_descriptor* descriptor, const float* vertices, float depth, uint32_t flags);
void im2d_queue(int32_t layer, const im2d_descriptor* descriptor, const float* vertices, int32_t sort,
                uint32_t flags);
void im2d_queue(const im2d_descriptor* descriptor, const float* vertices, int32_t sort, uint32_t flags);
// Twins of the four above over 16-byte vertex slots, with only the size scaled (size_im2d16).
void im2d_draw_now16(const im2d_descriptor* descriptor, const float* vertices, float depth, uint32_t flags);
void im2d_draw_now_raw16(const im2d_descriptor* descriptor, const float* vertices, float depth, uint32_t flags);
void im2d_queue16(int32_t layer, const im2d_descriptor* descriptor, const float* vertices, int32_t sort,
                  uint32_t flags);
void im2d_queue16(const im2d_descriptor* descriptor, const float* vertices, int32_t sort, uint32_t flags);

// Bar sizes in display pixels, or in layout units with the flag.
void get_letterbox_size(float* x, float* y, bool in_layout);
bool letterbox_needed();
uint8_t is_letterbox_active();
void set_letterbox_request();
void clear_letterbox_request();
// Fades the ramp by the frame's time and draws the bars over the screen rectangle.
void draw_letterbox_bars(float x, float y, float w, float h);
// Fades the ramp likewise, has the render-target layer draw the scene picture (rect x, y, w, h and its
// texture coordinates) into the rectangle the bars leave, and draws the bars beside it.
void draw_picture_with_bars(const float* rect, const float* uv);

// The two bar pictures as textures of their own; the bars themselves take them from the sprite manager.
extern uint32_t letterbox_textures[2];
void load_letterbox_sprites();
void release_letterbox_sprites();

// Installed by the shell: the frame's elapsed time in microseconds. Without it no time passes.
extern uint64_t (*letterbox_frame_microseconds)();

}  // namespace Brix
