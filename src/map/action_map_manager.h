// The map screens' manager (action id 168). Minimal for now: the map screens are not built; the manager
// counts the refreshes it is asked for and keeps which icon groups are hidden.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kActionMapManagerId = 168;

class CActionMapManager final : public CActionBase {
public:
    using CActionBase::CActionBase;

    void Refresh(int32_t /*full*/) { ++m_refreshes; }
    int32_t GetRefreshCount() const { return m_refreshes; }
    // Hides (or shows again) the six icon groups the club minigames keep off the map: 35, 36, 0, 79, 84, 86.
    void HideIconGroups() { SetClubGroupsHidden(true); }
    void ShowIconGroups() { SetClubGroupsHidden(false); }
    bool IsIconGroupHidden(int32_t group) const {
        return group >= 0 && group < kIconGroups && (m_hiddenGroups[group / 32] >> (group % 32) & 1u) != 0;
    }
    static constexpr int32_t kIconGroups = 128;

private:
    void SetClubGroupsHidden(bool hidden) {
        for (int32_t group : {35, 36, 0, 79, 84, 86}) {
            const uint32_t bit = 1u << (group % 32);
            if (hidden) m_hiddenGroups[group / 32] |= bit;
            else m_hiddenGroups[group / 32] &= ~bit;
        }
    }
    int32_t m_refreshes = 0;
    uint32_t m_hiddenGroups[kIconGroups / 32] = {};
};

// Counts how many of the 22 completion categories are complete and records the total. Minimal for now
// (pause menu pages): the count of the times it ran.
inline int32_t g_completedCategoryCounts = 0;
inline void CountCompletedCategories() { ++g_completedCategoryCounts; }
