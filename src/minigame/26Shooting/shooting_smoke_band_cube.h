// The smoke bands that trail from soft cubes.
#pragma once

namespace MGShooting {

class MGShootingCube;

// Minimal for now: the bands do not exist yet, so no band holds a cube and there is nothing to forget.
class MGShootingSmokeBandCube {
public:
    static void ForgetCube(MGShootingCube* cube) { (void)cube; }
};

}  // namespace MGShooting
