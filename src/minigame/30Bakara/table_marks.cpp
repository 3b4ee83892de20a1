/*
 * Builds the table's place, open and camera marks from constant rows and gives each kind its own
 * finishing step. A place mark pairs an arrival test with a Finish that snaps the object onto the
 * exact pose and clears its velocity. Its position is either absolute or an offset from the
 * object's own place, and the Relative variants take that start point from the caller.
 */
#include "src/minigame/30Bakara/table_marks.h"

#include <new>

namespace mng_bakara {

namespace {

BkVec4 MarkSum(const BkVec4& a, const BkVec4& b) { return BkVec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

// The single-precision cosine of 90 degrees: the w of the half turns about the depth axis.
constexpr float kHalfTurnW = -4.3711e-8f;

struct PlaceRow {
    BkVec4 position;
    int32_t turned;  // the first stop leans 40 degrees about the vertical axis
    int32_t frames;
    int32_t relative;
};
// The deal's base point is (0, 0, -0.41); the first stop of every card is 0.314, 0.02, 0.253 from it.
const PlaceRow kPlaceRows[kPlaceMarks] = {
    {{0.314f, 0.02f, -0.41f + 0.253f, 0.0f}, 1, 10, 0},
    {{-0.11f, 0.001f, -0.15f, 0.0f}, 0, 20, 0},
    {{-0.08f, 0.001f, -0.15f, 0.0f}, 0, 30, 0},
    {{0.02f, 0.001f, -0.15f, 0.0f}, 0, 30, 0},
    {{-0.03f, 0.001f, 0.0f, 0.0f}, 0, 30, 0},
    {{0.13f, 0.001f, 0.0f, 0.0f}, 0, 30, 0},
    {{0.23f, 0.001f, 0.0f, 0.0f}, 0, 20, 0},
    {{0.0f, 0.0f, 0.045f, 0.0f}, 0, 30, 1},
};

// z is the sign of the half turn: with w almost 0 the quaternion (0, 0, z, w) turns 180 degrees
// about the z axis, one way or the other. x is stored as the mark's position.
struct OpenRow {
    float z;
    float x;
    int32_t lift;
};
const OpenRow kOpenRows[kOpenMarks] = {{-1.0f, 0.031f, 1}, {1.0f, -0.031f, 1}, {-1.0f, 0.031f, 0}, {1.0f, -0.031f, 0}};

struct CameraRow {
    BkVec4 eye;
    BkVec4 lookAt;
};
const CameraRow kCameraRows[kCameraMarks] = {
    {{0.0f, 1.229f, 0.574f, 0.0f}, {0.0f, 0.0f, -0.044f, 0.0f}},
    {{-0.383f, 0.282f, 1.004f, 0.0f}, {-0.031f, 0.005f, 0.53f, 0.0f}},
    {{0.0f, 1.859f, 2.195f, 0.0f}, {0.0f, -0.009f, 0.152f, 0.0f}},
};

constexpr int32_t kFirstStopAngle = 3640;
constexpr int32_t kOpenFrames = 40;

}  // namespace

void CMoveMark::Set(float radius, int32_t f, const BkVec4& p, const BkVec4& q, int32_t rel) {
    arrival = CCollision::MakeSphere(p, radius);
    position = p;
    rotation = q;
    frames = f;
    relative = rel;
}

// Create gives the place marks the probe's own radius, 0.0001, so arrival means centres within
// about 0.0002. The relative flag is not looked at here: an offset mark needs HasArrivedRelative.
bool CMoveMark::HasArrived(const BkVec4& objectPosition) const {
    return CCollision::SpheresOverlap(CCollision::MakeSphere(objectPosition, kMarkProbeRadius), arrival);
}

bool CMoveMark::HasArrivedRelative(const BkVec4& objectPosition, const BkVec4& start) const {
    const CCollision::CSphere moved = CCollision::MakeSphere(MarkSum(position, start), arrival.radius.x);
    return CCollision::SpheresOverlap(CCollision::MakeSphere(objectPosition, kMarkProbeRadius), moved);
}

// A relative mark adds its offset to where the object is at this moment: from z 0.1 the last row's
// 0.045 gives 0.145, and a second call 0.19. FinishRelative adds to the given start, so repeating
// it changes nothing.
void CMoveMark::Finish(CObject& object) const {
    object.SetPosition(relative != 0 ? MarkSum(arrival.centre, object.GetPosition()) : arrival.centre);
    object.SetVelocity(BkVec4{});
    object.SetRotation(rotation);
}

void CMoveMark::FinishRelative(CObject& object, const BkVec4& start) const {
    object.SetPosition(MarkSum(arrival.centre, start));
    object.SetVelocity(BkVec4{});
    object.SetRotation(rotation);
}

void COpenMark::Set(const BkVec4& q, const BkVec4& vector, int32_t f, int32_t l) {
    rotation = q;
    position = vector;
    frames = f;
    lift = l;
}

void COpenMark::Finish(CObject& object) const {
    object.SetVelocity(BkVec4{});
    object.SetRotation(rotation);
}

// direction keeps its full length so that LookAt can add it back to the eye; the first camera row
// gives (0, -1.229, -0.618).
void CCameraMark::Set(const BkVec4& eye, const BkVec4& lookAt) {
    position = eye;
    direction = BkVec4{lookAt.x - eye.x, lookAt.y - eye.y, lookAt.z - eye.z, 0.0f};
}

BkVec4 CCameraMark::LookAt() const { return MarkSum(position, direction); }

void CObjectMark::ClearTag() {
    tag = 0;
    target = BkVec4{};
}

void CObjectMark::Set(const BkVec4& point) {
    position = point;
    target = point;
}

// Release comes first so that a repeated Create does not leak the old arrays; mark pointers handed
// out earlier become invalid. An array that cannot be allocated stays null, and the result is 1
// either way.
int32_t CTableMarks::Create() {
    Release();
    place = new (std::nothrow) CMoveMark[kPlaceMarks];
    open = new (std::nothrow) COpenMark[kOpenMarks];
    camera = new (std::nothrow) CCameraMark[kCameraMarks];
    if (place != nullptr) {
        for (int32_t i = 0; i < kPlaceMarks; ++i) {
            const PlaceRow& row = kPlaceRows[i];
            const BkVec4 q = row.turned != 0 ? BkQuatFromTableY(kFirstStopAngle) : kBkQuatIdentity;
            place[i].Set(kMarkProbeRadius, row.frames, row.position, q, row.relative);
            place[i].number = i;
        }
    }
    if (open != nullptr) {
        for (int32_t i = 0; i < kOpenMarks; ++i) {
            const OpenRow& row = kOpenRows[i];
            open[i].Set(BkVec4{0.0f, 0.0f, row.z, kHalfTurnW}, BkVec4{row.x, 0.0f, 0.0f, 0.0f}, kOpenFrames, row.lift);
            open[i].number = i;
        }
    }
    if (camera != nullptr)
        for (int32_t i = 0; i < kCameraMarks; ++i) camera[i].Set(kCameraRows[i].eye, kCameraRows[i].lookAt);
    return 1;
}

void CTableMarks::Release() {
    delete[] place;
    place = nullptr;
    delete[] open;
    open = nullptr;
    delete[] camera;
    camera = nullptr;
}

}  // namespace mng_bakara
