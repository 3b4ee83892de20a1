// The number picker.
#include "src/minigame/11Roulette/roulette_picker.h"

#include "src/action/action_manager.h"
#include "src/minigame/11Roulette/roulette_scene.h"
#include "src/minigame/11Roulette/roulette_task_wheel.h"

namespace mng_roulette {

namespace {
namespace roulette_picker {

// ChangePattern walks this table by index, so the order here is the order of play and its length
// must match kPatterns.
constexpr CRouletteNumberPicker::Pattern kOrder[CRouletteNumberPicker::kPatterns] = {
    &CRouletteNumberPicker::PickUniform, &CRouletteNumberPicker::PickNearLast,
    &CRouletteNumberPicker::PickAwayFromLast, &CRouletteNumberPicker::PickZeroHeavy,
    &CRouletteNumberPicker::PickDoubleZeroHeavy};
// Of 380: the share of the pattern's main case, and of the favoured zero.
constexpr uint32_t kMainCase = 247;
constexpr uint32_t kZeroCase = 13;
// Ten cases for each of the 38 pockets, so shares compare directly with even odds: 247 against 190
// for half the wheel, 13 against 10 for a single pocket.
constexpr uint32_t kCases = 380;

// The option bytes of the live scene; without a scene, patterns on and nothing forced.
uint8_t* Options() {
    // Static and writable because Pick clears the forced outcome through the returned pointer.
    static uint8_t fallback[kRouletteOptionCount] = {0, 0, 0, 1, 0, 0, 0, 0};
    CRouletteScene* scene = CRouletteScene::Instance();
    return scene != nullptr ? scene->options : fallback;
}

}  // namespace roulette_picker
}  // namespace

using namespace roulette_picker;

CRouletteNumberPicker::CRouletteNumberPicker() {
    Seed(1);
    // Every visit draws a different sequence.
    Seed(g_pActionManager != nullptr ? g_pActionManager->m_frameCounter : 0u);
    // Must follow the seeding, as it draws a number, and must precede the first Pick, which calls
    // through pattern.
    ChangePattern();
}

void CRouletteNumberPicker::ChangePattern() {
    runsLeft = int32_t((Next() >> 6) % 3) + 4;
    pattern = kOrder[patternIndex % kPatterns];
    patternIndex = (patternIndex + 1) % kPatterns;
}

int32_t CRouletteNumberPicker::Pick() {
    uint8_t* options = Options();
    const uint8_t forced = options[kRouletteOptionForcedOutcome];
    if (forced != 0) {
        // Cleared before the switch, so a request lasts one pick even when its value is unknown.
        // Forced results return without touching runsLeft or lastNumber: the patterns go on as if
        // that round had not been.
        options[kRouletteOptionForcedOutcome] = 0;
        switch (forced) {
            case kRouletteForceBlack: return BlackNumberAt(int32_t((Next() >> 6) % uint32_t(BlackNumberCount())));
            case kRouletteForceRed: return RedNumberAt(int32_t((Next() >> 6) % uint32_t(RedNumberCount())));
            // 0x40 is the lowest bit left after the usual shift by 6, an even choice between 0 and
            // 00.
            case kRouletteForceZero: return (Next() & 0x40u) != 0 ? 37 : 0;
            default: break;  // anything else is dropped
        }
    }
    if (options[kRouletteOptionUsePatterns] == 0) return int32_t((Next() >> 6) % kRoulettePockets);
    const int32_t result = (this->*pattern)();
    if (--runsLeft <= 0) ChangePattern();
    lastNumber = result;
    return result;
}

int32_t CRouletteNumberPicker::PickUniform() { return int32_t((Next() >> 6) % kRoulettePockets); }

// Offsets count pockets round the wheel, not numbers. With step 0 to 18 the near case covers -9 to
// 9, the last pocket included, and the far case 10 to 28, so together they reach each of the 38
// pockets once.
int32_t CRouletteNumberPicker::PickOffset(bool nearFirst) {
    const int32_t pocket = WheelNumberToPocket[PocketMod(lastNumber)];
    const bool mainCase = Next() % kCases < kMainCase;
    const int32_t step = int32_t((Next() >> 6) % 19);
    // The main case is near for PickNearLast and far for PickAwayFromLast; the remaining 133 of
    // 380 go to the other half.
    const bool nearCase = mainCase == nearFirst;
    const int32_t offset = nearCase ? step - 9 : step + 10;
    return WheelPocketToNumber[PocketMod(int64_t(pocket) + offset)];
}

int32_t CRouletteNumberPicker::PickNearLast() { return PickOffset(true); }
int32_t CRouletteNumberPicker::PickAwayFromLast() { return PickOffset(false); }

int32_t CRouletteNumberPicker::PickZeroHeavy() {
    if (Next() % kCases < kZeroCase) return 0;
    return int32_t((Next() >> 6) % 37) + 1;
}

int32_t CRouletteNumberPicker::PickDoubleZeroHeavy() {
    const int32_t h = PickZeroHeavy();
    // Swapping 0 and 37 hands the favoured share to 00 and leaves 1 to 36 as they were.
    return h == 0 ? 37 : h == 37 ? 0 : h;
}

}  // namespace mng_roulette
