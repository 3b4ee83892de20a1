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

// Action ids whose presence asks for the bars.
constexpr int32_t kBarActionIds[13] = {104, 78, 243, 63, 80, 209, 77, 135, 132, 133, 292, 175, 203};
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
constexpr uint32_t kIm2dRaw = 0x20, kIm2dTwoVertices = 0x40, kIm2dFourVertices = 0x80, kIm2dKeepX = 0x200,
                   kIm2dKeepY = 0x400;

// One vertex of a bar: position, colour, texture coordinates.
struct bar_vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// A bar as two triangles with the texture it is drawn with (a sprite id, or 0 for the renderer's plain one).
struct letterbox_bar {
    bar_vertex vertices[6];
    uint32_t sprite;
};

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

// The adjusted 2-D drawing: the primitive mapped onto the display's aspect unless it is raw (0x20) or has two
// vertices (0x40), then drawn at once or queued for the 2-D pass.
void im2d_draw_now(const im2d_descriptor* descriptor, const float* vertices, float depth, uint32_t flags);
void im2d_draw_now_raw(const im2d_descriptor* descriptor, const float* vertices, float depth, uint32_t flags);
void im2d_queue(int32_t layer, const im2d_descriptor* descriptor, const float* vertices, int32_t sort,
                uint32_t flags);

// Bar sizes in display pixels, or in layout units with the flag.
void get_letterbox_size(float* x, float* y, bool in_layout);
bool letterbox_needed();
uint8_t is_letterbox_active();
void set_letterbox_request();
void clear_letterbox_request();
// Fades the ramp by the frame's time and draws the bars over the screen rectangle.
void draw_letterbox_bars(float x, float y, float w, float h);

// Installed by the 2-D layer and the renderer: whether a sprite texture exists, the bars' drawing, the frame's
// elapsed time in microseconds and the 16:9 picture's top and bottom edges. Without them nothing is drawn,
// no time passes and the picture fills the rectangle.
extern bool (*letterbox_sprite_exists)(uint32_t sprite);
extern void (*letterbox_draw_bars)(const letterbox_bar* bars, uint32_t count);
extern uint64_t (*letterbox_frame_microseconds)();
extern void (*letterbox_picture_edges)(float* top, float* bottom);

}  // namespace Brix
