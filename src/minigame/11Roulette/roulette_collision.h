// The collision world of the wheel and the bowl, which the ball physics runs against.
#pragma once

namespace mng_roulette {

// Minimal for now: the wheel and bowl shapes come with the roulette physics.
class CRouletteCollision {
public:
    CRouletteCollision() = default;
    virtual ~CRouletteCollision() = default;
    CRouletteCollision(const CRouletteCollision&) = delete;
    CRouletteCollision& operator=(const CRouletteCollision&) = delete;
};

}  // namespace mng_roulette
