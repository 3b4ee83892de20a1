// The quiz camera: the shots of the round start, the questions, the round result and the final.
// Minimal for now: it is not registered with the camera manager yet and keeps the last shot asked for.
#pragma once

#include <cstdint>

namespace mng_quelbo {

class CQuelboCamera {
public:
    bool IsReady() const { return true; }
    void Shot(int32_t shot) { LastShot = shot; }
    int32_t LastShot = -1;
};

}  // namespace mng_quelbo
