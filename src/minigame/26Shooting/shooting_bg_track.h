// The sea's wake generators that follow the soft cubes.
#pragma once

#include <cstdint>

namespace MGShooting {

class MGShootingCube;

// Minimal for now: only the cube world's two calls exist; the wakes themselves and their drawing come
// with the sea. No manager is made yet, so the world finds none and skips the calls.
class MGShootingBGTrack {
public:
    static MGShootingBGTrack* Instance() { return s_instance; }
    int32_t AddCubeGen(MGShootingCube* cube) {
        (void)cube;
        return 0;
    }
    void RemoveCubeGen(MGShootingCube* cube) { (void)cube; }

    static inline MGShootingBGTrack* s_instance = nullptr;
};

}  // namespace MGShooting
