// The bowling heat actions: which characters open their first turn with one, preloading their archives
// while the scene loads, starting a bowler's and reporting while one runs.
#pragma once

#include <cstdint>

namespace mng_bowling {

constexpr int32_t kBowlingHActKinds = 6;
constexpr int32_t kBowlingHActNone = 6;

struct CBowlingHActRow {
    int32_t kind;  // 6 = none
    int32_t nameSlot;
    const char* modelName;  // null: none
};

class CBowlingHActManager {
public:
    virtual ~CBowlingHActManager() = default;

    static int32_t HActNumber(int32_t kind);
    static const char* HActName(int32_t kind);
    // Character c's row; the none row outside 0-18.
    static const CBowlingHActRow& Row(int32_t character);

    bool HasHeatAction(int32_t character) const;
    bool IsBusy() const;
    // 1 once the archives were asked for, 0 without the game's heat-action manager.
    int32_t LoadArchives();
    // The heat-action manager's answer, 0 when nothing can start.
    int32_t Request(int32_t character, int32_t useBowlerName);

    const char* bowlerName = nullptr;
};

}  // namespace mng_bowling
