// Developer aids of the bowling physics: a closed box of six faces in which bodies can be dropped and
// bounced (and which can be turned as a whole), and a store of recorded body transforms and shape sets.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_object.h"
#include "src/minigame/07Bowling/bowling_shapes.h"

namespace mng_bowling {

class CBowlingPin;

class CMiniatureGarden : public CObject {
public:
    static constexpr int32_t kFaces = 6;
    static constexpr int32_t kImmovableMaterial = 3;
    CMiniatureGarden();
    ~CMiniatureGarden() override = default;

    // Turns the box by three 16-bit angles about x, y and z, from its built corners.
    void Turn(int32_t ax, int32_t ay, int32_t az);

    // The box never moves.
    void ApplyImpulse(Float4, Float4) override {}
    float GetImpulseDenominator(Float4, Float4) override { return 0.0f; }
    void Integrate(float) override {}
    void ApplyGravity() override {}
    void ClearSavedState() override {}
    void SaveState() override {}
    void RestoreState() override {}

    CCollision::CQuad faces[kFaces];
};

struct CTestShapeSet {
    static constexpr int32_t kSpheres = 20;
    CCollision::CSphere spheres[kSpheres];
    Float4 bound[2];
    Float4 extra[6];
    int32_t count = 0;
};

class CTestCaptureBuffer {
public:
    static constexpr int32_t kEntries = 1000;
    static constexpr int32_t kNone = 1000;
    static constexpr int32_t kStopped = 2;
    static constexpr int32_t kRecording = 0;

    struct TransformRecord {
        int32_t inUse = 0;
        float matrix[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    };
    struct ShapeSetRecord {
        int32_t inUse = 0;
        CTestShapeSet set;
    };
    struct Entry {
        TransformRecord* transform = nullptr;
        ShapeSetRecord* shapeSet = nullptr;
        int32_t firstFrame = kNone;
        int32_t values[3] = {kNone, kNone, kNone};
        int32_t inUse = 0;
    };
    // A saved motion state: position, velocity, angular velocity, orientation.
    struct MotionRecord {
        Float4 position, velocity, angularVelocity, orientation;
    };

    CTestCaptureBuffer() { Init(); }
    ~CTestCaptureBuffer() { Release(); }
    CTestCaptureBuffer(const CTestCaptureBuffer&) = delete;
    CTestCaptureBuffer& operator=(const CTestCaptureBuffer&) = delete;

    void Init();
    int32_t Create();
    void Release();
    void Reset();
    void StartRecording() { state = kRecording; }
    void NextFrame() {
        if (state == kRecording) ++frame;
    }
    void AddTransform(const float* matrix);
    void AddShapeSet(const CTestShapeSet& source, int32_t a, int32_t b, int32_t c);
    void Stop();
    static void RestoreBody(CBowlingPin& pin, const MotionRecord& record);

    Entry* entries = nullptr;
    int32_t frame = 0;
    int32_t count = 0;
    int32_t state = kStopped;
    CObject* subject = nullptr;
    TransformRecord* transforms = nullptr;
    ShapeSetRecord* shapeSets = nullptr;

private:
    // The entry to fill: the next one when the current already holds a record; null once the buffer is full
    // (it then stops).
    Entry* EntryFor(bool full);
};

}  // namespace mng_bowling
