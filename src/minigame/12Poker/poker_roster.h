// The CPU opponents' profiles and the roster that seats them: twelve profiles in two halves by stake level.
#pragma once

#include <cstdint>

namespace mng_poker {

constexpr int32_t kPokerProfiles = 12;
constexpr uint32_t kProfileStartChips = 1000;

struct PokerProfile {
    int32_t index = 0;
    int32_t inUse = 0;
    uint32_t chips = kProfileStartChips;
};

}  // namespace mng_poker

// minimal for now: every profile counts as loaded and the halves are taken in order; the profile files and
// their choice come with the CPU profiles.
class PokerOpponentRoster {
public:
    void CreateProfiles();
    int32_t AllLoaded() const { return 1; }
    void ChooseHalf(int32_t half) { this->half = half; }
    mng_poker::PokerProfile* TakeOpponent(int32_t i);
    // The next free profile of the half, marked in use; null when all six are seated.
    mng_poker::PokerProfile* NextOpponent();
    void Release() {}

    mng_poker::PokerProfile profiles[mng_poker::kPokerProfiles];
    int32_t half = 0;
};
