// The water of a stage: the reflection plane that pass 6 mirrors the world in, the water level, the wave
// scroll, and the ripple manager that keeps the disturbances objects make when they touch the water.
#pragma once

#include <cstdint>

class CRippleManager;

// One ripple, in insertion order.
struct RippleRecord {
    float position[4];
    float radius;
    float strength;
    int32_t age;
    int32_t oneShot;
    RippleRecord* next;
};

class WaterState {
public:
    static void EnableReflection(int32_t requester);
    static void DisableReflection(int32_t requester);
    static bool HasReflection();
    // The mirror matrix of the plane n . p + d = 0 (row vectors); no effect without a reflection.
    static void SetReflectionPlane(float nx, float ny, float nz, float d);
    static int32_t GetReflectionMatrix(float* out16);
    static void SetWaterLevel(float y);
    static float GetWaterLevel();
    // Speeds per second; stored per frame (divided by 60).
    static void SetWaveScroll(float xPerSecond, float zPerSecond);
    static const float* GetWaveScroll();
    static int32_t IsWaveScrollOn();
    static void SetRippleAreaSize(float size);
    static float GetRippleAreaSize();
    // Forgets everything (stage unload).
    static void Reset();
};

class CRippleManager {
public:
    virtual ~CRippleManager();
    static void Create();
    static void Destroy();
    static CRippleManager* Get();
    // 1 when added; refused when the point is above the water level.
    static int32_t AddRipple(const float* position, float radius, float strength, int32_t oneShot);
    // Where the segment crosses the level; refused when both ends are on one side.
    static int32_t AddRippleCrossing(const float* from, const float* to, float radius, float strength, int32_t oneShot);
    // The circle in which the sphere cuts the water plane; refused when it does not reach it.
    static int32_t AddRippleSphere(const float* centre, float radius, float strength, int32_t oneShot);
    // One simulation step: ripples age (new ones are drawn first); aged and one-shot ripples leave.
    static void Step();
    static void ClearRipples();
    static uint32_t RippleCount();
    static const RippleRecord* FirstRipple();

    uint32_t m_current = 0;
    float m_centres[3][4] = {};
    float m_forwardOffset = 0.0f;
    RippleRecord* m_first = nullptr;
    RippleRecord* m_last = nullptr;
};
