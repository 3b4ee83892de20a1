// The store achievements object of the save layer. Minimal for now: the object only knows how many
// achievements the game has; nothing is unlocked or stored.
#pragma once

#include <cstdint>

#include "engine/base/heap.h"
#include "src/app_info.h"

constexpr int32_t kAchievementCount = 47;

struct CAchievements {
    int32_t count = kAchievementCount;
    // Unlocked achievements by number. Minimal for now: kept here, not passed to the store.
    uint64_t unlocked = 0;
};

inline CAchievements* g_pAchievements = nullptr;

// Unlocks an achievement by number (nothing without the achievements object or outside 0..count-1).
inline void UnlockAchievement(int32_t number) {
    if (g_pAchievements == nullptr || number < 0 || number >= g_pAchievements->count || number >= 64) return;
    g_pAchievements->unlocked |= uint64_t(1) << number;
}

// Unless the application information reports an edition of kind 2 or 3, creates the achievements object
// under heap category 2.
inline void AchievementsInit() {
    if (IsEditionKind2() || IsEditionKind3() || g_pAchievements != nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    g_pAchievements = new CAchievements();
    vqd::heap_pop_category();
}

inline void AchievementsEnd() {
    delete g_pAchievements;
    g_pAchievements = nullptr;
}
