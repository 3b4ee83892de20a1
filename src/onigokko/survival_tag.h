// What the hunters of the survival tag game use of the game: the tag action (212) with its game state (the
// flag word and 15 hunter entries), the search-point manager (213) that hands out hunter indices with their
// patrol targets and search points, and the alert action (218). Minimal for now: the tag game itself is not
// built; these objects keep what the hunters and a test write into them.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_management_method.h"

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
};

class CSearchPointManager final : public EntityManagementMethod {
public:
    using EntityManagementMethod::EntityManagementMethod;
    void Update() override {}
    // A free hunter index, -1 when all are taken.
    int32_t TakeHunterIndex() {
        for (int32_t i = 0; i < int32_t(kSurvivalTagHunters); ++i)
            if (!taken[i]) {
                taken[i] = true;
                return i;
            }
        return -1;
    }
    void GiveBackHunterIndex(int32_t index) {
        if (index >= 0 && index < int32_t(kSurvivalTagHunters)) taken[index] = false;
    }
    Entity* GetPatrolTarget(int32_t index) const {
        return index >= 0 && index < int32_t(kSurvivalTagHunters) ? patrolTargets[index] : nullptr;
    }
    Entity* GetSearchPoint(int32_t index) const {
        return index >= 0 && index < int32_t(kSurvivalTagHunters) ? searchPoints[index] : nullptr;
    }
    bool taken[kSurvivalTagHunters] = {};
    Entity* patrolTargets[kSurvivalTagHunters] = {};
    Entity* searchPoints[kSurvivalTagHunters] = {};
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
inline CSearchPointManager* GetSearchPointManager() {
    return dynamic_cast<CSearchPointManager*>(GetActionById(kSearchPointManagerActionId));
}
using TagAlertAction = CActionSurvivalTagHodan;
inline TagAlertAction* GetTagAlertAction() { return dynamic_cast<TagAlertAction*>(GetActionById(kTagAlertActionId)); }
