// A koi-koi player: the human (player 0) or the CPU (player 1), with the match score it has made.
#pragma once

#include <cstdint>

namespace mngHanafuda {

// The CPU's voice lines lie on sheet 326 + its level.
constexpr uint32_t kAgentVoiceSheet = 326;
constexpr uint32_t kAgentRoundStartCue = 1;

// minimal for now: the match score and the round-start line; the CPU's play comes with the CPU opponent.
class CHanafudaAgent {
public:
    CHanafudaAgent(int32_t player, int32_t level, uint32_t ruleMask) : player(player), level(level), ruleMask(ruleMask) {}
    virtual ~CHanafudaAgent() = default;

    // Hands the round-start line to the game's delayed cue.
    void RoundStartCue();

    int32_t player;
    int32_t level;
    uint32_t ruleMask;
    int32_t score = 0;
};

}  // namespace mngHanafuda
