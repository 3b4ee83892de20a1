// Marks: the small scripted steps the pin-deck machines run one after another (move a body to a target,
// wait some frames, set a flag), the first-in first-out queue of requests that drives them, and the fixed
// camera placements the bowling cameras pick by index. Marks are bodies only to carry a position; they
// take no part in the physics.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_object.h"
#include "src/minigame/07Bowling/shtl_list.h"

namespace mng_bowling {

class CMark : public CObject {
public:
    CMark() : CObject(kBowlingMaterialMarks) {}
    virtual void Begin() {}
    // 1 when the step is done.
    virtual int32_t Update() { return 1; }
    virtual void End() {}
};

// Moves its mover to the target in `frames` frames: the velocity is a displacement per frame. Done once
// the mover lies within the tolerance (plus 0.01) of the target; the end snaps it there at rest.
class CMoveMark : public CMark, public CCollision::CSphere {
public:
    CMoveMark();
    void Setup(float tolerance, int32_t frameCount, Float4 target, CObject* moverObject);
    void Begin() override;
    int32_t Update() override;
    void End() override;
    Float4 Target() const { return CCollision::CSphere::position; }

    int32_t frames = 1;
    CObject* mover = nullptr;
};

class CWaitMark : public CMark {
public:
    void Setup(int32_t frameCount) { frames = frameCount; }
    int32_t Update() override;
    void End() override { frames = 0; }

    int32_t frames = 0;
};

class CSwitchFlgMarck : public CMark {
public:
    void Setup(int32_t* flag, int32_t flagValue) {
        target = flag;
        value = flagValue;
    }
    int32_t Update() override;
    void End() override {
        target = nullptr;
        value = 0;
    }

    int32_t* target = nullptr;
    int32_t value = 0;
};

// A fixed camera placement: the position is the eye.
class CCameraMark : public CMark {
public:
    void Set(Float4 eye, Float4 target, float fov) {
        position = eye;
        look = target - eye;
        fieldOfView = fov;
    }
    Float4 Eye() const { return position; }
    Float4 Target() const { return position + look; }

    Float4 look;
    float fieldOfView = 0.0f;
};

class CObjectMark : public CMark {
public:
    void Deactivate() override {
        CMark::Deactivate();
        object = nullptr;
        word = 0;
    }
    void* object = nullptr;
    uint64_t word = 0;
};

// A fixed-capacity first-in first-out queue over a pool of N containers.
template <typename T, uint32_t N>
class CQueue {
public:
    uint32_t Count() const { return m_list.Count(); }
    int32_t Push(T* value) { return m_list.PushBack(value); }
    // The oldest value, unlinked; null when the queue is empty.
    T* Pop() {
        T* value = m_list.At(0);
        if (value != nullptr) m_list.Remove(value);
        return value;
    }
    void Clear() { m_list.Clear(); }

private:
    shtl::List<T, N> m_list;
};

// The requests a machine runs in order: a kind (0 move, 1 switch flag, 2 wait) and the preset index.
class CRequestMarkQueue {
public:
    static constexpr int32_t kCapacity = 50;
    enum : int32_t { kMove = 0, kSwitch = 1, kWait = 2, kNone = 5 };
    struct CParam {
        int32_t inUse = 0;
        int32_t kind = kNone;
        int32_t index = 0;
        void Reset() {
            inUse = 0;
            kind = kNone;
            index = 0;
        }
    };

    CRequestMarkQueue() = default;
    ~CRequestMarkQueue() { Destroy(); }
    CRequestMarkQueue(const CRequestMarkQueue&) = delete;
    CRequestMarkQueue& operator=(const CRequestMarkQueue&) = delete;

    int32_t Create();
    // 0 when all params are in use (or the queue was never created): nothing is queued.
    int32_t Request(int32_t kind, int32_t index);
    // The oldest request, or null; the caller resets the param after use.
    CParam* Pop();
    void Clear();
    void Destroy();
    uint32_t Count() const { return m_queue != nullptr ? m_queue->Count() : 0; }

private:
    CParam* m_params = nullptr;
    CQueue<CParam, kCapacity>* m_queue = nullptr;
};

// The bowling cameras' fixed placements.
constexpr int32_t kCameraMarks = 9;
void CreateCameraMarks();
void DestroyCameraMarks();
// Mark i (0-8); null outside the range or before the marks are created.
CCameraMark* GetCameraMark(int32_t i);

}  // namespace mng_bowling
