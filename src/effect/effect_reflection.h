// The reflection effect's plane list: reflective planes (a mesh and its matrix) that stage gimmicks enter
// and take out; entering one turns the effect's plane mode on.
// Minimal for now: the list only keeps the entered planes (up to 64) and the plane-mode switch; nothing
// is reflected or drawn.
#pragma once

#include <cstdint>

class EffectReflection {
public:
    struct Plane {
        const void* mesh = nullptr;
        float matrix[4][4] = {};
    };
    static constexpr int32_t kMaxPlanes = 64;

    // Enters a plane into the list and turns plane mode on; false when the list is full.
    static bool EnterPlane(Plane* plane) {
        State& s = Get();
        if (plane == nullptr || s.count >= kMaxPlanes) return false;
        s.planes[s.count++] = plane;
        s.planeMode = 1;
        return true;
    }
    static void LeavePlane(Plane* plane) {
        State& s = Get();
        for (int32_t i = 0; i < s.count; ++i) {
            if (s.planes[i] != plane) continue;
            for (int32_t j = i + 1; j < s.count; ++j) s.planes[j - 1] = s.planes[j];
            --s.count;
            return;
        }
    }
    static int32_t PlaneCount() { return Get().count; }
    static int32_t PlaneMode() { return Get().planeMode; }
    static void Reset() { Get() = State{}; }

private:
    struct State {
        Plane* planes[kMaxPlanes] = {};
        int32_t count = 0;
        int32_t planeMode = 0;
    };
    static State& Get() {
        static State s;
        return s;
    }
};
