// The koi-koi combination judge: one card mask per combination and the tests over a set of captured cards
// (bit i of a set stands for card i).
#pragma once

#include <cstdint>

namespace mngHanafuda {

constexpr int32_t kYakuCount = 12;
constexpr uint32_t kYakuFourOfMonth = 0x00040000;  // awarded by the round, never by the judge
constexpr uint32_t kYakuFourPairs = 0x00020000;
constexpr int32_t kRainCard = 43;
constexpr uint32_t kYakuSakeBits = 0x06000000;

// Card masks in combination order: five lights down to chaff.
inline constexpr uint64_t kYakuMasks[kYakuCount] = {
    0x880080000808ull, 0x800080000808ull, 0x880080000808ull, 0x800080000808ull, 0x800000800ull,   0x880000000ull,
    0x8008800000ull,   0x444ull,          0x4400400000ull,   0x48848888080ull,  0x24404444444ull, 0x713333333333ull,
};

// The points of a combination bit (animals, ribbons and chaff by their card counts); 0 for no combination.
int32_t YakuPoints(uint32_t bit, int32_t animals, int32_t ribbons, int32_t chaff);

class CYakuJudge {
public:
    CYakuJudge();
    virtual ~CYakuJudge() = default;

    // The completed combination bits of the set; also kept as the completed result.
    uint32_t Completed(uint64_t set);
    // The combinations the set lacks exactly one card for; also kept as the one-away result. The light
    // combinations read the completed result of the last Completed call, whoever's set that was.
    uint32_t OneAway(uint64_t set);
    int32_t CountAnimals(uint64_t set) const;
    int32_t CountRibbons(uint64_t set) const;
    int32_t CountChaff(uint64_t set) const;

    int32_t sakeCombinations = 0;  // when 0 the two sake combinations neither complete nor count as one away
    uint32_t oneAwayResult = 0;
    uint32_t completedResult = 0;
    uint64_t masks[kYakuCount] = {};
};

}  // namespace mngHanafuda
