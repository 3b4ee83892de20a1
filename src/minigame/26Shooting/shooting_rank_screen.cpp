/*
 * Supplies the gallery-independent helpers of the ranking screen template, which calls them as it
 * updates and draws. The vertex struct stays private here, so the template asks for its size
 * before it opens a quad batch.
 */
#include "src/minigame/26Shooting/shooting_rank_screen_impl.h"

#include "src/minigame/26Shooting/shooting_draw_text.h"

namespace MGShooting {

namespace {
constexpr float kShootingRankEaseStep = 14.506667f;

struct ShootingRankVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
}  // namespace

// Places count from 0, so 10 to 19 (11th to 20th) must skip the last-digit rule: place 10 gives
// "th", place 20 gives 20 % 10 = 0, "21st".
int32_t ShootingOrdinalKind(int32_t place) {
    const int32_t k = place >= 20 ? place % 10 : place;
    return k >= 3 ? 3 : k;
}

float ShootingRankEase(float value, float target) {
    if (value < target) return value + kShootingRankEaseStep < target ? value + kShootingRankEaseStep : target;
    return value - kShootingRankEaseStep > target ? value - kShootingRankEaseStep : target;
}

size_t ShootingRankVertexSize() { return sizeof(ShootingRankVertex); }

void ShootingRankQuad(void* vertices, int32_t index, float x0, float y0, float x1, float y1, uint32_t colour) {
    // Each quad owns four consecutive vertices, so the index counts quads.
    ShootingRankVertex* v = static_cast<ShootingRankVertex*>(vertices) + 4 * index;
    v[0] = {x0, y0, 0.0f, colour, 0.0f, 0.0f};
    v[1] = {x1, y0, 0.0f, colour, 1.0f, 0.0f};
    v[2] = {x1, y1, 0.0f, colour, 1.0f, 1.0f};
    v[3] = {x0, y1, 0.0f, colour, 0.0f, 1.0f};
}

void ShootingRankTextAt(const char* text, float x, float y, uint32_t colour, float size, float height) {
    const float at[3] = {x, y, 0.0f};
    MGShootingDrawText(text, at, colour, size, height);
}

bool ShootingRankHeld(const PadButtonState* pad, uint32_t bit) {
    // Without a reader the mask is all ones and no button is filtered out.
    const uint32_t mask = static_cast<uint32_t>(pad->reader != nullptr ? pad->reader->buttons : -1);
    return (pad->held & mask & bit) != 0;
}

int32_t ShootingRankDecimalDigits(uint32_t v) {
    // Starts at 1 so that 0 still takes one digit.
    int32_t n = 1;
    while (v >= 10u) v /= 10u, ++n;
    return n;
}

}  // namespace MGShooting
