// The achievements (trophies 0-46): the one object that talks to the store's user stats, the grant by
// number, the platinum trophy that follows the other forty-six, and the story-flag groups that grant a
// trophy when their last member flag is set.
#pragma once

#include <cstdint>

#include "platform/store/store.h"

constexpr int32_t kAchievementCount = 47;
// Stands for "no trophy" wherever a trophy number is passed on.
constexpr int32_t kNoTrophy = 0x7FFFFFFF;

namespace Trophy {

enum : int32_t {
    PLATINUM = 0,
    STORY1_CLEAR = 1,
    STORY2_CLEAR = 2,
    STORY3_CLEAR = 3,
    STORY4_CLEAR = 4,
    GAME_CLEAR = 5,
    RESPECTED_LEGEND = 6,
    RESPECTED_ULTIMATE = 7,
    RESPECTED_STRONG = 8,
    FORTITUDE_MAN = 9,
    SUBSTORY_4 = 10,
    SUBSTORY_20 = 11,
    SUBSTORY_40 = 12,
    DEFEAT_TOVREK = 13,
    ORDERED_ALL_FOODS = 14,
    ROAD_TO_KEY_MASTER = 15,
    PRESENTED_PLEASURE = 16,
    LETS_AFTER = 17,
    MR_DRESS_UP = 18,
    BUSINESS_CARD_HUNTER = 19,
    EMBLEM_COLLECTOR = 20,
    STAR_OF_ARENA = 21,
    PROBATIONARY_MASTER = 22,
    CONQUER_ALL_ARMS = 23,
    SEEKER_OF_INSPIRED = 24,
    VIPPER = 25,
    KING_OF_PING_PONG = 26,
    KARAOKE_KING = 27,
    HAT_TRICK = 28,
    CAROM_FIRST_POINT = 29,
    BOILD_TURKEY = 30,
    PROBATIONARY_GAMBLER = 31,
    ROOKIE_GAMBLER = 32,
    WELCOME_TO_ORVO = 33,
    ACHIEVE_UPSTART = 34,
    TWO_PIECE_SEVEN_PAIRS = 35,
    MR_KILL_TWO_BIRDS = 36,
    MR_OUT_DOOR = 37,
    CASH_WALKER = 38,
    KING_OF_RUNNER = 39,
    KING_OF_RUN_AWAY = 40,
    SEKIMON_PRIZE = 41,
    TORIGAI_PRIZE = 42,
    MINEGAWA_PRIZE = 43,
    HODAN_PRIZE = 44,
    ECO_MASTER_OF_HAZURO = 45,
    MR_TIGER_ROLL = 46,
};

// One trophy: the name the store knows it by ("ACHIEVEMENT_<n>") and what the store said of it when the
// stats arrived. Only the name is used afterwards; the achieved state is always asked of the store.
struct STrophyRecord {
    char platformName[64];
    char displayName[128];
    char description[256];
    bool achieved;
};

class CSteamAchievements;

// Binds one store callback id to a handler of the achievements object.
class CStoreCallback final : public plat::store::Callback {
public:
    using Handler = void (CSteamAchievements::*)(const void* data, size_t size);
    CStoreCallback(CSteamAchievements* owner, Handler handler) : m_owner(owner), m_handler(handler) {}
    void run(const void* data, size_t size) override;

private:
    CSteamAchievements* m_owner;
    Handler m_handler;
};

class CSteamAchievements {
public:
    // Registers the three callbacks, names the records and asks for the user's stats when the user is
    // logged on.
    CSteamAchievements(STrophyRecord* records, int32_t count);
    virtual ~CSteamAchievements();
    CSteamAchievements(const CSteamAchievements&) = delete;
    CSteamAchievements& operator=(const CSteamAchievements&) = delete;

    // Sets trophy n on the store (once the stats arrived), then runs the platinum check.
    void Unlock(int32_t n);
    // The store's achieved state of trophy n; false until the stats arrived or when the store's call fails.
    bool IsAchieved(int32_t n) const;
    // Grants trophy 0 when 1-46 are all held: true when it was granted now.
    bool CheckPlatinum();

    void OnStatsReceived(const void* data, size_t size);
    void OnStatsStored(const void* data, size_t size);
    void OnAchievementStored(const void* data, size_t size);

    bool IsInitialised() const { return m_initialised; }
    const STrophyRecord* Record(int32_t n) const { return n >= 0 && n < m_count ? &m_records[n] : nullptr; }
    // The last report: a failure also goes to the debug output.
    const char* LastReport() const { return m_report; }

private:
    void Report(const char* line, bool failure = false);

    uint64_t m_appId = 0;
    STrophyRecord* m_records = nullptr;
    int32_t m_count = 0;
    bool m_initialised = false;
    CStoreCallback m_statsReceived{this, &CSteamAchievements::OnStatsReceived};
    CStoreCallback m_statsStored{this, &CSteamAchievements::OnStatsStored};
    CStoreCallback m_achievementStored{this, &CSteamAchievements::OnAchievementStored};
    char m_report[96] = {};
};

}  // namespace Trophy

// The trophy records, indexed by trophy number.
extern Trophy::STrophyRecord g_TrophyRecords[kAchievementCount];
inline Trophy::CSteamAchievements* g_pSteamAchievements = nullptr;

// Makes the achievements object at application start (nothing when it exists) and removes it at the end.
void CreateSteamAchievements();
void DestroySteamAchievements();
// The application start's form: no achievements object in editions of kind 2 or 3.
void AchievementsInit();
void AchievementsEnd();

// The trophies granted since start-up, one bit per number, with the number of grants (every grant of 0-46
// counts, whether or not the store has its stats yet).
inline uint64_t g_UnlockedTrophies = 0;
inline int32_t g_TrophyUnlockCalls = 0;
// Grants trophy n (0-46); kNoTrophy and other numbers do nothing.
void UnlockTrophy(int32_t n);
// 0 while the achievements object has no stats; else the store's achieved state of trophy n.
int32_t IsTrophyAchieved(int32_t n);

// Set named flag n at once; when it was clear, the group's trophy follows once every member is set.
void SetStoryFlagWithGroup(int32_t n);  // members 955, 957, 958: trophy 33
void SetGamblerGroupFlag(int32_t n);    // members 963-966: trophy 31
void SetCasinoGroupFlag(int32_t n);     // members 959-962: trophy 32
void SetOutdoorGroupFlag(int32_t n);    // members 967, 968: trophy 37
// Sets named flag n at once when it is clear.
void SetStoryFlagOnce(int32_t n);
// The system data's minigame completion bit of id 969-978.
void SetMinigameCompletionBit(int32_t id);
