// Screen-space bounds and volume helpers of the effects: a box visibility test, box corners and face
// planes, projections of point sets to a normalised screen rectangle and its pixels, and the clipping and
// disc-area steps of the liquid simulation. Matrices are four rows applied to row vectors.
#pragma once

#include <cstdint>

namespace vqd {
struct cgs_model;
}
class CHumanDraw;

// A rectangle in screen space normalised to 0..1, origin top left, y downwards.
struct ScreenRect {
    float x0, y0, x1, y1;
};

using EffectMatrix = float[4][4];

// 1 when the box (centre, half extents, in model space) passes the view volume and occlusion tests.
int32_t IsBoxVisibleInView(float* depth, const float* centre, const float* halfExtents, const EffectMatrix& model,
                           const EffectMatrix& view);
// The 8 corners of the box through the matrix (corner bits: 1 = +x, 2 = +y, 4 = +z). Returns 4.
int32_t GetBoxCorners(float (*out)[4], const float* centre, const float* halfExtents, const EffectMatrix& matrix);
// GetBoxCorners on a model's bounding box: centre from its bounding sphere, its box half extents.
int32_t GetModelBoxCorners(float (*out)[4], const vqd::cgs_model* model, const EffectMatrix& matrix);
// The corners of the axis-aligned cube of half size r (sphere[3]) around the transformed centre.
const float* GetSphereBoxCorners(float (*out)[4], const float* sphere, const EffectMatrix& matrix);
// The six face planes of a hexahedron given by its 8 corners, normals into the box, w = -normal·corner.
void GetBoxFacePlanes(float (*planes)[4], const float (*corners)[4]);

int32_t ProjectBoxToScreenRect(ScreenRect* out, const float (*corners)[4], const EffectMatrix& clip);
int32_t ProjectPointsToScreenRect(ScreenRect* out, const float (*points)[4], int32_t n, const EffectMatrix& clip);
int32_t ProjectPointsToScreenRectMargin(ScreenRect* out, const float (*points)[4], int32_t n, float margin,
                                        const EffectMatrix& clip);
int32_t ProjectNodeOriginsToScreenRect(ScreenRect* out, const EffectMatrix* nodes, int32_t n, const EffectMatrix& clip);
int32_t ProjectNodeOriginsToScreenRectMargin(ScreenRect* out, const EffectMatrix* nodes, int32_t n, float margin,
                                             const EffectMatrix& clip);
// The human's bones 3, 5, 7, 9, 10, 11, 13, 25, 27, 28, 48, 50 and 51 (margin 0.4, 0.6 for bone 13); `nodes`
// holds at least 52 node matrices.
int32_t ProjectHumanBonesToScreenRect(ScreenRect* out, const EffectMatrix* nodes, const EffectMatrix& clip);
constexpr int32_t kHumanBoundsBoneCount = 52;
// ProjectHumanBonesToScreenRect on a human draw's node array; 0 while it holds fewer than
// kHumanBoundsBoneCount matrices.
int32_t ProjectHumanToScreenRect(ScreenRect* out, const CHumanDraw* draw, const EffectMatrix& clip);

// The rectangle in pixels of a render target, truncated towards zero; returns the last value.
int32_t ScreenRectToPixels(int32_t* out, int32_t target, const ScreenRect& rect);
// Moves the end point back onto the first plane it left while the start is inside: 1, else 6.
int32_t ClipPointToPlanes(float* end, const float* start, const float (*planes)[4]);

// A disc and a plane: the part of the disc on the plane's positive side.
struct DiscPlaneRecord {
    float radius;
    float centre[4];
    float normal[4];     // the disc's unit normal
    float plane[4];      // normal and distance
    float reference[4];  // the direction heights are measured along
};
// out = (area, weighted height).
void DiscAreaAbovePlane(float* out, const DiscPlaneRecord& disc);
