// The CPU customers' remark balloons.
// Minimal for now: fades are recorded; the balloons come with them.
#pragma once

#include <cstdint>

namespace mng_bakara {

class CCPUMessage {
public:
    void FadeIn(int32_t frames) { fade = frames; }
    void FadeOut(int32_t frames) { fade = -frames; }
    void Update() {}
    void Draw() { ++draws; }
    int32_t fade = 0;
    int32_t draws = 0;
};

}  // namespace mng_bakara
