/*
 * Decides when a scripted step is finished, pools the requests that name the steps, and holds one
 * shared array of camera placements. A step is set up, begun, updated until Update returns 1 and
 * then ended, where End drops the mover, flag or count it worked on. The queue links pointers into
 * a fixed pool, so a popped request keeps its slot until it is reset. Camera placements can be
 * fetched only between CreateCameraMarks and DestroyCameraMarks, and pointers to them end with the
 * array.
 */
#include "src/minigame/07Bowling/bowling_marks.h"

#include <new>

namespace mng_bowling {

CMoveMark::CMoveMark() { CCollision::InitSphere(*this, kShapeSphere, 0.0f, Float4{}); }

void CMoveMark::Setup(float tolerance, int32_t frameCount, Float4 target, CObject* moverObject) {
    radius = Float4{tolerance, tolerance, tolerance, tolerance};
    // Both bases carry a position and Target() reads the sphere's, so the two are written
    // together.
    CObject::position = target;
    CCollision::CSphere::position = target;
    frames = frameCount;
    mover = moverObject;
}

void CMoveMark::Begin() {
    if (mover == nullptr || frames == 0) return;
    // With 30 frames and a target 1.5 units away the velocity becomes 0.05 per frame.
    mover->SetVelocity((Target() - mover->GetPosition()) * (1.0f / float(frames)));
}

int32_t CMoveMark::Update() {
    // Without a mover the step counts as done, so whoever waits for it is not held up.
    if (mover == nullptr) return 1;
    // A sphere of radius 0.01 around the mover touches the target sphere.
    return Length3(Target() - mover->GetPosition()) <= Radius() + 0.01f ? 1 : 0;
}

void CMoveMark::End() {
    if (mover != nullptr) {
        mover->SetPosition(Target());
        mover->SetVelocity(Float4{});
    }
    mover = nullptr;
    frames = 1;
    CObject::position = Float4{};
    CCollision::CSphere::position = Float4{};
}

int32_t CWaitMark::Update() {
    // A count of 2 returns 0, 0 and then 1: done is reported on the call after the last counted
    // frame.
    if (frames == 0) return 1;
    --frames;
    return 0;
}

int32_t CSwitchFlgMarck::Update() {
    if (target != nullptr) *target = value;
    return 1;
}

int32_t CRequestMarkQueue::Create() {
    Destroy();
    m_queue = new (std::nothrow) CQueue<CParam, kCapacity>;
    m_params = new (std::nothrow) CParam[kCapacity];
    return m_queue != nullptr && m_params != nullptr ? 1 : 0;
}

int32_t CRequestMarkQueue::Request(int32_t kind, int32_t index) {
    if (m_params == nullptr || m_queue == nullptr) return 0;
    for (int32_t i = 0; i < kCapacity; ++i) {
        CParam& p = m_params[i];
        if (p.inUse != 0) continue;
        p.inUse = 1;
        p.kind = kind;
        p.index = index;
        if (m_queue->Push(&p) == 0) {
            // Nothing is queued when the push fails, so the slot is given back here; otherwise it
            // would stay taken until Clear.
            p.Reset();
            return 0;
        }
        return 1;
    }
    return 0;
}

CRequestMarkQueue::CParam* CRequestMarkQueue::Pop() { return m_queue != nullptr ? m_queue->Pop() : nullptr; }

void CRequestMarkQueue::Clear() {
    if (m_queue != nullptr)
        while (m_queue->Pop() != nullptr) {
        }
    // Params already popped but not yet reset are no longer in the queue, so the pool is swept as
    // well.
    if (m_params != nullptr)
        for (int32_t i = 0; i < kCapacity; ++i)
            if (m_params[i].inUse != 0) m_params[i].Reset();
}

void CRequestMarkQueue::Destroy() {
    delete m_queue;
    m_queue = nullptr;
    delete[] m_params;
    m_params = nullptr;
}

namespace {

CCameraMark*& CameraMarkArray() {
    static CCameraMark* marks = nullptr;
    return marks;
}

}  // namespace

void CreateCameraMarks() {
    struct Preset {
        Float4 eye, target;
        float fov;
    };
    // Mark 1 is left as constructed.
    static const Preset kPresets[kCameraMarks] = {
        {{-1.596f, 0.458f, -13.437f, 0}, {16.025f, -0.968f, -13.437f, 0}, 0.42596507f},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, 0.0f},
        {{-5.037f, 1.329f, -13.437f, 0}, {-0.336f, 0.681f, -13.437f, 0}, 0.34906584f},
        {{-4.896f, 1.641f, -12.961f, 0}, {-0.405f, 0.759f, -12.961f, 0}, 0.5235988f},
        {{16.017f, 0.464f, -13.426f, 0}, {19.268f, 0.104f, -13.436f, 0}, 0.4886922f},
        {{-4.662f, 1.756f, -14.816f, 0}, {-0.811f, 0.898f, -14.162f, 0}, 0.5274036f},
        {{-0.413f, 2.143f, -15.502f, 0}, {-7.990f, 0.840f, -13.310f, 0}, 0.5258328f},
        {{-10.699f, 2.619f, -11.811f, 0}, {-13.917f, 1.837f, -12.812f, 0}, 0.61158085f},
        {{-10.699f, 2.619f, -11.811f, 0}, {-13.917f, 1.837f, -12.812f, 0}, 0.61158085f},
    };
    CCameraMark*& marks = CameraMarkArray();
    // A repeated call keeps the existing array, and with it the pointers already handed out, and
    // only writes the presets again.
    if (marks == nullptr) marks = new CCameraMark[kCameraMarks];
    for (int32_t i = 0; i < kCameraMarks; ++i)
        if (i != 1) marks[i].Set(kPresets[i].eye, kPresets[i].target, kPresets[i].fov);
}

void DestroyCameraMarks() {
    delete[] CameraMarkArray();
    CameraMarkArray() = nullptr;
}

CCameraMark* GetCameraMark(int32_t i) {
    CCameraMark* marks = CameraMarkArray();
    return marks != nullptr && i >= 0 && i < kCameraMarks ? &marks[i] : nullptr;
}

}  // namespace mng_bowling
