// The fixed numbers of the billiard table and the pure helpers that compute with them: pockets, placement
// areas, corner zones, stroke speeds, the cushion paths of bank shots and their mirror images, ghost-ball
// and tangent positions, line, circle and segment tests, yaw angles and the stock camera placements.
// Metres, y up, long axis x; the yaw t points along (cos t, 0, -sin t).
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_collision.h"
#include "src/minigame/05Billiard/billiard_model.h"

namespace mng_billiard {

constexpr float kBallRadius = 0.029f;
constexpr float kBallDiameter = 0.058f;
constexpr float kBedHeight = 0.74f;  // the plane of the bed
constexpr float kRestingY = 0.769f;
constexpr float kBedHalfLength = 1.2640982f;
constexpr float kBedHalfWidth = 0.6130308f;
constexpr float kHeadString = -0.6820337f;
constexpr float kPlacementMargin = 0.116f;
constexpr uint32_t kCushionPathCount = 105;  // the iterators' mirror patterns

// Normalises (zero for a zero or infinite length).
BVec4 Unit(BVec4 v);
BVec4 Dir(float yaw);

BVec4 GetPocketCenter(int32_t i);
BVec4 GetPocketMouth(int32_t i);
float GetPocketRadius(int32_t i);
bool IsCornerPocket(int32_t i);
bool IsNotCornerPocket(int32_t i);
BVec4 GetPocketDropPoint(int32_t i);
// kind 0 the centre, 1 and 2 the two jaws; in four-ball the rail sight of region i.
BVec4 GetPocketAimPoint(int32_t i, BVec4 from, int32_t kind, bool fourBall = false);
bool IsSidePocketOpen(int32_t i, BVec4 ball, int32_t kind, bool fourBall = false);

struct BilliardRect {
    float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
};
// Area 0 the bed, 1 the kitchen, others empty; shrink moves min x, min z and max z inwards by the margin.
BilliardRect GetPlacementArea(int32_t area, bool shrink);
bool IsInPlacementArea(BVec4 point, int32_t area);
struct BilliardZoneBox {
    BVec4 centre;
    float halfSize = 0.0f;
    float rotation = 0.0f;
};
BilliardZoneBox GetCornerZoneBox(int32_t i);
// 0-3, 255 for none.
uint8_t GetCornerZone(BVec4 point);

float GetStrokeSpeedMin(int32_t kind);
float GetStrokeSpeedMax(int32_t kind);
float GetStrokeSpeed(int32_t kind, float power);
float GetStrokePower(int32_t kind, float speed);

uint32_t GetCushionPathCount();
const char* GetCushionPath(uint32_t i);
BVec4 MirrorByPath(BVec4 point, const char* path, uint32_t length);
BVec4 MirrorByPathReversed(BVec4 point, const char* path, uint32_t length);
BVec4 MirrorAboutPoint(BVec4 p, BVec4 q);
BVec4 MirrorAboutX(BVec4 p, float c);
BVec4 MirrorAboutZ(BVec4 p, float c);

BVec4 GetGhostBall(BVec4 target, BVec4 ball);
BVec4 GetGhostBallForPocket(int32_t i, BVec4 ball, int32_t kind, bool fourBall = false);
bool IsForwardCut(BVec4 a, BVec4 b, BVec4 c);
bool CanCutToPocket(int32_t i, BVec4 ball, BVec4 cue);
bool GetTangentPoints(BVec4 out[2], BVec4 from, BVec4 ball);
bool GetTangentPointsCopy(BVec4 out[2], BVec4 from, BVec4 ball);
bool GetSidePoints(BVec4 out[2], BVec4 a, BVec4 b);
BVec4 GetDeflection(BVec4 p, BVec4 q, BVec4 r);
BVec4 GetDeflectionFrom(BVec4 p, BVec4 q, BVec4 r);
float GetCosAngle(BVec4 u, BVec4 v);
float GetYaw(BVec4 v);
float GetYawOfDifference(BVec4 p, BVec4 q);
void GetGuideLimits(int32_t out[4], int32_t gameType, bool flag);

// a carries a radius in w, point too.
bool SegmentHitsBall(float* outT, BVec4 a, BVec4 b, BVec4 point);
bool SegmentNearSphere(float* outT, BVec4 a, BVec4 b, const CBilliardCollision::CSphere& sphere);
bool SegmentNearPoint(float* outT, BVec4 a, BVec4 b, BVec4 point);
bool LineNearSphere(float* outT, BVec4 origin, BVec4 direction, float extra, const CBilliardCollision::CSphere& s);
int32_t IntersectLineCircle(float outX[2], float outY[2], float px, float py, float dx, float dy, float cx, float cy,
                            float r);
int32_t IntersectRayCircle(float outT[2], float px, float py, float dx, float dy, float cx, float cy, float r);
// Lines through a0-a1 and b0-b1 in the x-z plane.
bool IntersectLines2D(float* outRatio, BVec4* outPoint, BVec4 a0, BVec4 a1, BVec4 b0, BVec4 b1);
inline bool IntersectSegments2D(float* outRatio, BVec4* outPoint, BVec4 a0, BVec4 a1, BVec4 b0, BVec4 b1) {
    return IntersectLines2D(outRatio, outPoint, a0, a1, b0, b1);
}
template <uint32_t N>
const CBilliardCollision::CShape* FindNearestShape(const BilliardShapeList<N>& shapes, BVec4 point) {
    const CBilliardCollision::CShape* best = nullptr;
    float bestDistance = 0.0f;
    for (const CBilliardCollision::CShape* s : shapes) {
        const float d = s->kind <= 8 ? s->Distance(point).x : 0.0f;
        if (best == nullptr || d < bestDistance) {
            best = s;
            bestDistance = d;
        }
    }
    return best;
}

struct BilliardCameraRecord {
    BVec4 eye, lookAt;
    float up[3] = {0.0f, 1.0f, 0.0f};
    float fov = 0.0f;
};
void MakeBehindCamera(BilliardCameraRecord& out, BVec4 position, float yaw, bool far);
void MakeLowCamera(BilliardCameraRecord& out, BVec4 position, float yaw);
void MakeTopCamera(BilliardCameraRecord& out);
BVec4 GetOrbitCameraPosition(BVec4 from, float yaw, float elevation);
// A camera `distance` from `position`, raised by `pitch` and turned to the heading yaw + turn, looking
// through the position down to the plane y = 0 (at the position itself when the line never meets it).
void MakeViewFromAngles(BilliardCameraRecord& out, BVec4 position, float distance, float pitch, float yaw, float turn);

// Turns v about the vertical axis: (1, 0, 0) by a gives the direction of yaw a.
BVec4 RotateAroundY(BVec4 v, float a);

}  // namespace mng_billiard
