/*
 * Packs plain points and radii into the four-lane float arrays that the graphics layer's debug
 * shapes take, drawn in whatever colour is current.
 */
#include "src/minigame/05Billiard/billiard_debug_draw.h"

#include "engine/gs/debug_shapes.h"

namespace mng_billiard {

void BilliardSetDrawColour(uint32_t colour) { vqd::gs_set_draw_color(colour); }

void BilliardDrawDebugSphere(const float position[3], float radius) {
    const float sphere[4] = {position[0], position[1], position[2], radius};
    vqd::gs_draw_debug_sphere(sphere);
}

void BilliardDrawDebugCapsule(const float a[3], const float b[3], float radius) {
    // Both end points carry the radius in their fourth lane.
    const float capsule[12] = {a[0], a[1], a[2], radius, b[0], b[1], b[2], radius, 0.0f, 0.0f, 0.0f, 0.0f};
    vqd::gs_draw_debug_capsule(capsule);
}

void BilliardDrawDebugArrow(const float start[3], const float vector[3], uint32_t colour) {
    // The setter hands back the colour it replaces, which the last call needs to restore it.
    const uint32_t previous = vqd::gs_set_draw_color(colour);
    // `vector` is an offset, not an end point: start (1, 0, 0) with vector (0, 2, 0) ends at (1,
    // 2, 0).
    const float segment[12] = {start[0], start[1], start[2], 1.0f, start[0] + vector[0], start[1] + vector[1],
                               start[2] + vector[2], 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    vqd::gs_draw_debug_segment(segment);
    vqd::gs_set_draw_color(previous);
}

}  // namespace mng_billiard
