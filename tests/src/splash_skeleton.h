// A skeleton with the twelve bones a water splash follows, for the tests of humans that get a splash
// generator: the generator is only made for a model whose skeleton has them.
#pragma once

#include "src/effect/effect_ground_dust.h"
#include "tests/src/named_skeleton.h"

class SplashSkeleton : public NamedSkeleton {
public:
    SplashSkeleton()
        : NamedSkeleton("c_splash",
                        std::vector<std::string>(kGroundDustBoneNames, kGroundDustBoneNames + kGroundDustBones)) {}
};
