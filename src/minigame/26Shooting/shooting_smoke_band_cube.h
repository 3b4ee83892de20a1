// The smoke ribbon that trails from two corners of a soft cube while it follows it.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_explosion.h"

namespace MGShooting {

class MGShootingCube;

class MGShootingSmokeBandCube : public MGShootingSmokeBand {
public:
    struct SetUpArg {
        int32_t life = 0;
        MGShootingCube* cube = nullptr;
    };

    MGShootingSmokeBandCube() { m_bandLink.owner = this; }
    ~MGShootingSmokeBandCube() override { m_bandLink.Unlink(); }
    static int32_t Create(const SetUpArg& arg);
    void SetUp(const SetUpArg& arg);
    int32_t Update(const MGShootingUpdateContext& context) override;
    // Every band following the cube lets go of it; the cube is being cleared.
    static void ForgetCube(MGShootingCube* cube);

    uint32_t m_life = 0;
    MGShootingCube* m_cube = nullptr;
    ShootingObjRing<MGShootingSmokeBandCube> m_bandLink;

private:
    static inline ShootingObjRing<MGShootingSmokeBandCube> s_bands;
};

}  // namespace MGShooting
