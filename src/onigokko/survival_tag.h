// What the hunters of the survival tag game use of the game: the tag action (212) with its game state (the
// flag word and 15 hunter entries), the search-point manager (213, kept with the story state) that hands out
// hunter indices with their patrol targets and search points, and the alert action (218). Minimal for now:
// the tag game itself is not built; these objects keep what the hunters and a test write into them.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_management_method.h"
#include "src/msg/search_point.h"

class Entity;

constexpr int32_t kSurvivalTagActionId = 212;
constexpr int32_t kSearchPointManagerActionId = 213;
constexpr int32_t kTagAlertActionId = 218;
constexpr uint32_t kSurvivalTagHunters = 15;
// Flag word of the game state.
constexpr uint32_t kSurvivalTagPlayerHidden = 0x1;
constexpr uint32_t kSurvivalTagHuntersFrozen = 0x2;

struct SurvivalTagHunterEntry {
    int32_t shownOnMap = 0;
    int32_t caught = 0;
    Entity* walker = nullptr;
};

struct SurvivalTagState {
    uint32_t flags = 0;
    SurvivalTagHunterEntry hunters[kSurvivalTagHunters];
    // The entry of an index, null outside 0-14.
    SurvivalTagHunterEntry* Entry(int32_t index) {
        return index >= 0 && index < int32_t(kSurvivalTagHunters) ? &hunters[index] : nullptr;
    }
};

namespace survival_tag {
class CSurvivalTagManager {
public:
    SurvivalTagState state;
};
}  // namespace survival_tag

class CActionSurvivalTagManager final : public CActionBase {
public:
    using CActionBase::CActionBase;
    void Update() override {}
    survival_tag::CSurvivalTagManager manager;
    // 37 x the second progress value plus the first; the search points compare a random number mod 18 with
    // it. Minimal for now (fishing, boat chase and survival tag): the progress record is what its owner stores.
    int32_t progress[2] = {};
    int32_t GetPursuitValue() const { return 37 * progress[1] + progress[0]; }
    // The tag game has set itself up, and its result once it has ended (1 the player got away).
    bool IsReady() const { return ready != 0; }
    int32_t GetResult() const { return result; }
    int32_t ready = 1;
    int32_t result = 0;
};

// The hunters' alert action (218).
class CActionSurvivalTagHodan final : public CActionBase {
public:
    using CActionBase::CActionBase;
    void Update() override {}
    int32_t alertWord = 0;
};

inline CActionSurvivalTagManager* GetSurvivalTagAction() {
    return dynamic_cast<CActionSurvivalTagManager*>(GetActionById(kSurvivalTagActionId));
}
inline SurvivalTagState* GetSurvivalTagState() {
    CActionSurvivalTagManager* a = GetSurvivalTagAction();
    return a != nullptr ? &a->manager.state : nullptr;
}
using TagAlertAction = CActionSurvivalTagHodan;
inline TagAlertAction* GetTagAlertAction() { return dynamic_cast<TagAlertAction*>(GetActionById(kTagAlertActionId)); }
