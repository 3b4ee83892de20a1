// Fitting points and balls into the camera's picture: the tangent points of a circle seen from a point, the
// outline points of a ball seen from an eye, the distance along the viewing axis at which points touch the
// edges of the picture, and the field of view that shows them. The picture is the 1,280 x 720 screen (16:9);
// margins are pixel counts in the order left, top, right, bottom. Vectors are (x, y, z, w) with y up; a
// sphere carries its radius in w (0 for a point).
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_collision.h"

namespace mng_billiard {

struct ViewMargins {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The points T (offsets from C) where a line through P touches the circle of radius r about C; x and y of P
// and C are used. Returns 0 or 2 (a point on the circle gives its own point twice).
int32_t TangentPoints2D(BVec4 out[2], BVec4 p, BVec4 c, float r);
// The same in the table plane (x, z); the results are (u, 0, v).
int32_t TangentPointsXZ(BVec4 out[2], BVec4 p, BVec4 c, float r);
// The two distances s for which P, seen from the apex s * n on the axis n through the origin, lies at the
// angle theta (or pi - theta) from the axis. Returns 0 or 2.
int32_t ConeApexDistances(float out[2], BVec4 n, BVec4 p, float theta);
// The outline points of sphere s seen from eye e looking at t: up to two horizontal, then up to two
// vertical. None when the eye is at the target.
int32_t SphereSilhouettePoints(BVec4 out[4], BVec4 s, BVec4 e, BVec4 t);
// P in the view frame of e looking at t: along the axis, vertical, lateral.
BVec4 ToViewFrame(BVec4 p, BVec4 e, BVec4 t);
// How far the eye may move along its axis until P touches the picture's edge; 0 when no distance exists.
int32_t FitViewDistanceForPoint(float* distance, BVec4 p, BVec4 e, BVec4 t, float fov, const ViewMargins& m);
// The eye moved along its axis until the first ball touches the edge (unchanged for an empty list).
BVec4 FitViewDistance(const BVec4* spheres, int32_t count, BVec4 e, BVec4 t, float fov, const ViewMargins& m);
// The vertical fields of view that show a point given in view-frame coordinates (eye, target likewise).
float ViewAngleVertical(BVec4 point, BVec4 eye, BVec4 target, int32_t margin);
float ViewAngleHorizontal(BVec4 point, BVec4 eye, BVec4 target, int32_t margin);
float FitViewAngleForPoint(BVec4 p, BVec4 e, BVec4 t, const ViewMargins& m);
// The vertical field of view that shows every ball (its outline, or its centre when the radius is 0).
float FitViewAngle(const BVec4* spheres, int32_t count, BVec4 e, BVec4 t, const ViewMargins& m);
float FitViewAngleForPoints(const BVec4* points, int32_t count, BVec4 e, BVec4 t, const ViewMargins& m);
// P kept at least (at most) the limit away from C.
BVec4 ClampMinDistance(BVec4 p, BVec4 c, float limit);
BVec4 ClampMaxDistance(BVec4 p, BVec4 c, float limit);
BVec4 ClampDistance(BVec4 p, BVec4 c, float minLimit, float maxLimit);
// ConeApexDistances in the vertical (x, y) or the table (x, z) plane through P: the smaller distance, 0 when
// none exists.
float FitDistanceInXY(BVec4 n, BVec4 p, float theta);
float FitDistanceInXZ(BVec4 n, BVec4 p, float theta);

}  // namespace mng_billiard
