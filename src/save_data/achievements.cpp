/*
 * Records trophy grants for the run and passes them to Steam's user stats. UnlockTrophy marks the
 * grant in a global mask first and then forwards it to the achievements object, if one exists; the
 * story-flag groups end in the same call. The object can use the store only after OnStatsReceived
 * has accepted the user's stats: until then Unlock sends nothing and IsAchieved answers false.
 * Store replies come back through three registered callbacks, and those for another game id are
 * dropped.
 */
#include "src/save_data/achievements.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/system/debug_output.h"
#include "src/app_info.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/system_data.h"

namespace ps = plat::store;

Trophy::STrophyRecord g_TrophyRecords[kAchievementCount] = {};

namespace {

// Longer text is cut to size - 1 characters and always terminated, and a null text becomes an
// empty string, so a missing store attribute clears the field.
void CopyCut(char* out, size_t size, const char* text) {
    if (size == 0) return;
    std::snprintf(out, size, "%s", text != nullptr ? text : "");
}

// The story-flag groups: the named flags whose setting completes the group and the trophy it grants.
struct TrophyGroup {
    const int32_t* members;
    // Must match the length of the array that members points to; the callers at the end of the
    // file write it by hand.
    int32_t count;
    int32_t trophy;
};
constexpr int32_t kArcadeMembers[] = {955, 957, 958};
constexpr int32_t kGamblerMembers[] = {963, 964, 965, 966};
constexpr int32_t kCasinoMembers[] = {959, 960, 961, 962};
constexpr int32_t kOutdoorMembers[] = {967, 968};

// The group is examined only when n goes from clear to set, so a repeated call cannot grant the
// trophy again. With 955 and 957 already set, a call with 958 finds all three set and grants
// trophy 33.
void SetGroupFlag(int32_t n, const TrophyGroup& group) {
    if (CScenarioState::TestNamedFlag(n, 1) != 0) return;
    // Set before the loop, because n is normally a member itself and would otherwise fail its own
    // test.
    CScenarioState::SetNamedFlag(n, 1);
    for (int32_t i = 0; i < group.count; ++i)
        if (CScenarioState::TestNamedFlag(group.members[i], 1) == 0) return;
    UnlockTrophy(group.trophy);
}

}  // namespace

namespace Trophy {

void CStoreCallback::run(const void* data, size_t size) { (m_owner->*m_handler)(data, size); }

CSteamAchievements::CSteamAchievements(STrophyRecord* records, int32_t count) {
    if (const ps::Utils* utils = ps::utils()) m_appId = utils->app_id();
    m_records = records;
    // Null records or a count below 1 give 0, which makes every later index check refuse.
    m_count = records != nullptr && count > 0 ? count : 0;
    ps::register_callback(&m_statsReceived, ps::kUserStatsReceived);
    ps::register_callback(&m_statsStored, ps::kUserStatsStored);
    ps::register_callback(&m_achievementStored, ps::kUserAchievementStored);
    // The names are filled in before the stats are requested, since OnStatsReceived looks each
    // trophy up by its name.
    for (int32_t i = 0; i < m_count; ++i)
        std::snprintf(m_records[i].platformName, sizeof m_records[i].platformName, "ACHIEVEMENT_%d", i);
    ps::UserStats* stats = ps::user_stats();
    const ps::User* user = ps::user();
    // A user who is not logged on gets no request here, and the object then stays uninitialised
    // unless stats arrive some other way.
    if (stats != nullptr && user != nullptr && user->logged_on()) stats->request_current_stats();
}

// The callbacks are members of this object, so the store must let go of them before their memory
// goes.
CSteamAchievements::~CSteamAchievements() {
    ps::unregister_callback(&m_statsReceived);
    ps::unregister_callback(&m_statsStored);
    ps::unregister_callback(&m_achievementStored);
}

void CSteamAchievements::Report(const char* line, bool failure) {
    CopyCut(m_report, sizeof m_report, line);
    // The debug output carries the store's confirmations as well as what could not be done; a confirmation
    // is marked as one so that the run's summary does not count it as something that failed.
    const uint32_t flags = vqd::debug_set_thread_flags(0);
    vqd::debug_set_thread_flags(failure ? flags : flags | vqd::kDebugThreadConfirming);
    vqd::debug_print("%s", m_report);
    vqd::debug_set_thread_flags(flags);
}

bool CSteamAchievements::IsAchieved(int32_t n) const {
    const ps::UserStats* stats = ps::user_stats();
    if (!m_initialised || stats == nullptr || n < 0 || n >= m_count) return false;
    bool achieved = false;
    // A failed call counts as not achieved, whatever it left in the flag.
    return stats->get_achievement(m_records[n].platformName, &achieved) && achieved;
}

void CSteamAchievements::Unlock(int32_t n) {
    if (n < 0 || n >= m_count) return;
    if (ps::UserStats* stats = ps::user_stats(); m_initialised && stats != nullptr) {
        stats->set_achievement(m_records[n].platformName);
        // set_achievement alone changes the local state; store_stats sends it to the store.
        stats->store_stats();
    }
    CheckPlatinum();
}

bool CSteamAchievements::CheckPlatinum() {
    ps::UserStats* stats = ps::user_stats();
    if (!m_initialised || stats == nullptr || m_count < kAchievementCount) return false;
    // Starts at 1 because trophy 0 is the one being granted. One missing trophy ends the check.
    for (int32_t n = 1; n < kAchievementCount; ++n)
        if (!IsAchieved(n)) return false;
    stats->set_achievement(m_records[0].platformName);
    stats->store_stats();
    return true;
}

void CSteamAchievements::OnStatsReceived(const void* data, size_t size) {
    if (data == nullptr || size < sizeof(ps::UserStatsReceived)) return;
    ps::UserStatsReceived received;
    // Copied out after the size check, so the handler does not depend on the alignment of the
    // store's buffer.
    std::memcpy(&received, data, sizeof received);
    if (received.game_id != m_appId) return;
    if (received.result != ps::kResultOk) {
        char line[64];
        std::snprintf(line, sizeof line, "RequestStats - failed, %d\n", received.result);
        Report(line, true);
        return;
    }
    Report("Received stats and achievements from Steam\n");
    // Must come before CheckPlatinum below, since IsAchieved answers false while this is unset.
    m_initialised = true;
    const ps::UserStats* stats = ps::user_stats();
    for (int32_t i = 0; i < m_count && stats != nullptr; ++i) {
        STrophyRecord& r = m_records[i];
        bool achieved = false;
        r.achieved = stats->get_achievement(r.platformName, &achieved) && achieved;
        CopyCut(r.displayName, sizeof r.displayName, stats->achievement_display_attribute(r.platformName, "name"));
        CopyCut(r.description, sizeof r.description, stats->achievement_display_attribute(r.platformName, "desc"));
    }
    // Covers a user who already holds 1-46 when the stats arrive.
    CheckPlatinum();
}

// Only reports the outcome; a failed store is not tried again from here.
void CSteamAchievements::OnStatsStored(const void* data, size_t size) {
    if (data == nullptr || size < sizeof(ps::UserStatsStored)) return;
    ps::UserStatsStored stored;
    std::memcpy(&stored, data, sizeof stored);
    if (stored.game_id != m_appId) return;
    if (stored.result == ps::kResultOk) {
        Report("Stored stats for Steam\n");
        return;
    }
    char line[64];
    std::snprintf(line, sizeof line, "StatsStored - failed, %d\n", stored.result);
    Report(line, true);
}

void CSteamAchievements::OnAchievementStored(const void* data, size_t size) {
    if (data == nullptr || size < sizeof(ps::UserAchievementStored)) return;
    ps::UserAchievementStored stored;
    std::memcpy(&stored, data, sizeof stored);
    if (stored.game_id == m_appId) Report("Stored Achievement for Steam\n");
}

}  // namespace Trophy

void CreateSteamAchievements() {
    if (g_pSteamAchievements != nullptr) return;
    // The category applies to the allocation that follows and is popped straight after it.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    g_pSteamAchievements = new Trophy::CSteamAchievements(g_TrophyRecords, kAchievementCount);
    vqd::heap_pop_category();
}

void DestroySteamAchievements() {
    delete g_pSteamAchievements;
    // Cleared so that later grants skip the store and the object can be made again.
    g_pSteamAchievements = nullptr;
}

void AchievementsInit() {
    // Grants are still counted in the mask in these editions, but IsTrophyAchieved stays 0.
    if (IsEditionKind2() || IsEditionKind3()) return;
    CreateSteamAchievements();
}

void AchievementsEnd() { DestroySteamAchievements(); }

void UnlockTrophy(int32_t n) {
    if (n < 0 || n >= kAchievementCount) return;
    // The one is widened first because trophy numbers go up to 46, past a 32-bit shift. A repeated
    // grant leaves the mask alone but raises the call count again.
    g_UnlockedTrophies |= uint64_t(1) << n;
    ++g_TrophyUnlockCalls;
    if (g_pSteamAchievements != nullptr) g_pSteamAchievements->Unlock(n);
}

int32_t IsTrophyAchieved(int32_t n) {
    return g_pSteamAchievements != nullptr && g_pSteamAchievements->IsAchieved(n) ? 1 : 0;
}

void SetStoryFlagWithGroup(int32_t n) { SetGroupFlag(n, {kArcadeMembers, 3, Trophy::WELCOME_TO_ORVO}); }
void SetGamblerGroupFlag(int32_t n) { SetGroupFlag(n, {kGamblerMembers, 4, Trophy::PROBATIONARY_GAMBLER}); }
void SetCasinoGroupFlag(int32_t n) { SetGroupFlag(n, {kCasinoMembers, 4, Trophy::ROOKIE_GAMBLER}); }
void SetOutdoorGroupFlag(int32_t n) { SetGroupFlag(n, {kOutdoorMembers, 2, Trophy::MR_OUT_DOOR}); }

void SetStoryFlagOnce(int32_t n) {
    if (CScenarioState::TestNamedFlag(n, 1) == 0) CScenarioState::SetNamedFlag(n, 1);
}

void SetMinigameCompletionBit(int32_t id) {
    // Without system data the call does nothing and the bit is not remembered.
    if (g_pSystemData != nullptr) g_pSystemData->SetMinigameCompletionBit(id);
}
