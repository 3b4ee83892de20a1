// A koi-koi player: the human (player 0) or the CPU (player 1), with the match score it has made.
#pragma once

#include <cstdint>

namespace mngHanafuda {

// minimal for now: only the match score; the human's input and the CPU's play come with the round play.
class CHanafudaAgent {
public:
    CHanafudaAgent(int32_t player, int32_t level, uint32_t ruleMask) : player(player), level(level), ruleMask(ruleMask) {}
    virtual ~CHanafudaAgent() = default;

    int32_t player;
    int32_t level;
    uint32_t ruleMask;
    int32_t score = 0;
};

}  // namespace mngHanafuda
