/*
 * Finds combinations in a set of captured cards by counting its overlap with one mask per
 * combination. Completed reports what the set has made and OneAway the near misses, and both keep
 * their answer in the judge. OneAway reads the answer Completed stored last, so Completed has to
 * run first on the same set for the two to agree. YakuPoints keeps no state and prices a single
 * combination bit.
 */
#include "src/minigame/10Hanafuda/hanafuda_judge.h"

#include <bit>
#include <initializer_list>

#include "src/minigame/10Hanafuda/hanafuda_card.h"

namespace mngHanafuda {

namespace {

// These indices, kYakuBits and kYakuMasks share one order; a change to one must be made in all
// three.
enum : int32_t { kMaskFive, kMaskFour, kMaskRainy, kMaskThree, kMaskCherry, kMaskMoon, kMaskBoar, kMaskRed, kMaskBlue, kMaskAnimals, kMaskRibbons, kMaskChaff };

constexpr uint32_t kYakuBits[kYakuCount] = {kYakuFiveLights,        kYakuFourLights, kYakuRainyFourLights, kYakuThreeLights,
                                            kYakuCherrySake,        kYakuMoonSake,   kYakuBoarDeerButterfly,
                                            kYakuRedPoems,          kYakuBlueRibbons, kYakuAnimals,         kYakuRibbons,
                                            kYakuChaff};
constexpr uint64_t kAllCardBits = (uint64_t{1} << kCardCount) - 1;
constexpr uint64_t kRainBit = uint64_t{1} << kRainCard;

int32_t CountIn(uint64_t set, uint64_t mask) { return std::popcount(set & mask & kAllCardBits); }

}  // namespace

// Takes one bit: two bits together match no case and give 0. Animals, ribbons and chaff pay 1
// point at their threshold and 1 more per extra card, so 12 chaff give 12 - 9 = 3. Below the
// threshold the result is 0 or negative.
int32_t YakuPoints(uint32_t bit, int32_t animals, int32_t ribbons, int32_t chaff) {
    switch (bit) {
        case kYakuFiveLights: return 10;
        case kYakuFourLights: return 8;
        case kYakuRainyFourLights: return 7;
        case kYakuThreeLights: return 6;
        case kYakuCherrySake:
        case kYakuMoonSake:
        case kYakuBoarDeerButterfly:
        case kYakuRedPoems:
        case kYakuBlueRibbons: return 5;
        case kYakuAnimals: return animals - 4;
        case kYakuRibbons: return ribbons - 4;
        case kYakuChaff: return chaff - 9;
        case kYakuFourOfMonth:
        case kYakuFourPairs: return 6;
        default: return 0;
    }
}

CYakuJudge::CYakuJudge() {
    for (int32_t i = 0; i < kYakuCount; ++i) masks[i] = kYakuMasks[i];
}

// The light tests run in order and look at r, so at most one of the four is reported, while the
// other combinations add up. Cards 3, 11, 31 and 43 (rain) give kYakuRainyFourLights and not
// kYakuThreeLights as well.
uint32_t CYakuJudge::Completed(uint64_t set) {
    uint32_t r = 0;
    if (CountIn(set, masks[kMaskFive]) == 5) r |= kYakuFiveLights;
    if ((r & (kYakuFiveLights | kYakuRainyFourLights)) == 0 && CountIn(set, masks[kMaskFour]) == 4) r |= kYakuFourLights;
    if ((r & (kYakuFiveLights | kYakuFourLights)) == 0 && (set & kRainBit) != 0 &&
        CountIn(set, masks[kMaskRainy] & ~kRainBit) >= 3)
        r |= kYakuRainyFourLights;
    if ((r & (kYakuFiveLights | kYakuFourLights | kYakuRainyFourLights)) == 0 && CountIn(set, masks[kMaskThree]) >= 3)
        r |= kYakuThreeLights;
    if (sakeCombinations != 0) {
        if (CountIn(set, masks[kMaskCherry]) == 2) r |= kYakuCherrySake;
        if (CountIn(set, masks[kMaskMoon]) == 2) r |= kYakuMoonSake;
    }
    for (int32_t y : {kMaskBoar, kMaskRed, kMaskBlue})
        if (CountIn(set, masks[y]) == 3) r |= kYakuBits[y];
    if (CountAnimals(set) >= 5) r |= kYakuAnimals;
    if (CountRibbons(set) >= 5) r |= kYakuRibbons;
    if (CountChaff(set) >= 10) r |= kYakuChaff;
    completedResult = r;
    return r;
}

uint32_t CYakuJudge::OneAway(uint64_t set) {
    uint32_t r = 0;
    const uint32_t done = completedResult;
    // Completed four lights, rainy or not, do not block this: five lights can still be one card
    // away.
    if (CountIn(set, masks[kMaskFive]) == 4) r |= kYakuFiveLights;
    // Rain plus three other lights also counts 3 here, so the stored result is what keeps a
    // finished rainy four from being listed as a near four.
    if ((done & (kYakuFiveLights | kYakuRainyFourLights)) == 0 && CountIn(set, masks[kMaskFour]) == 3) r |= kYakuFourLights;
    if ((done & (kYakuFiveLights | kYakuFourLights)) == 0 && (set & kRainBit) != 0 &&
        CountIn(set, masks[kMaskRainy] & ~kRainBit) == 2)
        r |= kYakuRainyFourLights;
    if ((done & (kYakuFiveLights | kYakuFourLights | kYakuRainyFourLights)) == 0 && CountIn(set, masks[kMaskThree]) == 2)
        r |= kYakuThreeLights;
    if (sakeCombinations != 0) {
        if (CountIn(set, masks[kMaskCherry]) == 1) r |= kYakuCherrySake;
        if (CountIn(set, masks[kMaskMoon]) == 1) r |= kYakuMoonSake;
    }
    for (int32_t y : {kMaskBoar, kMaskRed, kMaskBlue})
        if (CountIn(set, masks[y]) == 2) r |= kYakuBits[y];
    if (CountAnimals(set) == 4) r |= kYakuAnimals;
    if (CountRibbons(set) == 4) r |= kYakuRibbons;
    if (CountChaff(set) == 9) r |= kYakuChaff;
    oneAwayResult = r;
    return r;
}

int32_t CYakuJudge::CountAnimals(uint64_t set) const { return CountIn(set, masks[kMaskAnimals]); }
int32_t CYakuJudge::CountRibbons(uint64_t set) const { return CountIn(set, masks[kMaskRibbons]); }
int32_t CYakuJudge::CountChaff(uint64_t set) const { return CountIn(set, masks[kMaskChaff]); }

}  // namespace mngHanafuda
