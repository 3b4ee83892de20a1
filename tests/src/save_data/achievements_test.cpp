/*
 * Drives the trophy code against the platform store, whose control() lets a test fail requests,
 * post callbacks and choose the folder that keeps the achievements. Answers arrive as callbacks
 * that run_callbacks delivers, so a test creates the trophy object, runs the callbacks and then
 * looks at its state. Unlocks go through UnlockTrophy to the store, and trophy 0 follows once
 * trophies 1 to 46 are held. The story-flag group functions grant their trophies when a group is
 * complete.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "engine/system/debug_output.h"
#include "engine/base/library_context.h"
#include "platform/store/store.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "tests/support/temp_dir.h"

namespace {

namespace ps = plat::store;

class AchievementsTest : public ::testing::Test {
protected:
    // The store is started in the order reset, folder, init. An existing trophy object is set
    // aside, not destroyed, and the call counter starts at 0 because tests compare it with
    // absolute numbers.
    void SetUp() override {
        ps::control().reset();
        ps::control().set_folder(dir.path());
        ps::init();
        saved = g_pSteamAchievements;
        g_pSteamAchievements = nullptr;
        g_UnlockedTrophies = 0;
        g_TrophyUnlockCalls = 0;
    }
    // The test's object goes while the store is still up, and before the saved pointer returns to
    // the global. The flags 955 to 968 cover all the groups used here; they are static state that
    // would otherwise complete a group in a later test.
    void TearDown() override {
        DestroySteamAchievements();
        g_pSteamAchievements = saved;
        for (int32_t n = 955; n <= 968; ++n) CScenarioState::SetNamedFlag(n, 0);
        ps::shutdown();
        ps::control().reset();
    }
    // Makes the object and delivers the stats it asked for.
    static Trophy::CSteamAchievements* Start() {
        CreateSteamAchievements();
        ps::run_callbacks();
        return g_pSteamAchievements;
    }
    // Asks the store itself, not the trophy object, so a true answer proves that the grant got
    // there. A failed query counts as not held.
    static bool Held(int32_t n) {
        bool achieved = false;
        char name[32];
        std::snprintf(name, sizeof name, "ACHIEVEMENT_%d", n);
        return ps::user_stats()->get_achievement(name, &achieved) && achieved;
    }
    // Stores trophies 1-46 (but `except`) on the store, as a user who earned them in an earlier run.
    static void HoldAllBut(int32_t except) {
        // With -1 nothing is skipped, as the loop starts at 1; trophy 0 is left out in every case.
        // The callers run this while no trophy object exists, so the callbacks it causes are used
        // up before one is created.
        ps::user_stats()->request_current_stats();
        for (int32_t n = 1; n < kAchievementCount; ++n) {
            if (n == except) continue;
            char name[32];
            std::snprintf(name, sizeof name, "ACHIEVEMENT_%d", n);
            ps::user_stats()->set_achievement(name);
        }
        ps::user_stats()->store_stats();
        ps::run_callbacks();
    }

    zelk_test::TempDir dir;
    Trophy::CSteamAchievements* saved = nullptr;
};

TEST_F(AchievementsTest, StatsArrivalNamesRecordsCopiesAttributesAndUnlocksReachTheStore) {
    ps::control().set_achievement_attribute("ACHIEVEMENT_17", "name", std::string(200, 'n'));
    ps::control().set_achievement_attribute("ACHIEVEMENT_17", "desc", "after hours");
    const uint32_t debugWas = vqd::g_library_context->debug_flag;
    vqd::debug_set_enabled(1);
    // Both counters keep running across tests, so only their differences are compared.
    const uint64_t textsBefore = vqd::debug_texts_written();
    const uint64_t confirmationsBefore = vqd::debug_confirmations_written();
    testing::internal::CaptureStderr();
    Trophy::CSteamAchievements* a = Start();
    const std::string printed = testing::internal::GetCapturedStderr();
    vqd::debug_set_enabled(debugWas);
    // The arrival is told as a confirmation, not as something that failed.
    EXPECT_EQ(vqd::debug_texts_written() - textsBefore, 0u);
    EXPECT_EQ(vqd::debug_confirmations_written() - confirmationsBefore, 1u);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsInitialised());
    EXPECT_STREQ(a->LastReport(), "Received stats and achievements from Steam\n");
    EXPECT_NE(printed.find("Received stats and achievements from Steam"), std::string::npos) << printed;
    EXPECT_STREQ(a->Record(0)->platformName, "ACHIEVEMENT_0");
    EXPECT_STREQ(a->Record(46)->platformName, "ACHIEVEMENT_46");
    EXPECT_EQ(std::strlen(a->Record(17)->displayName), 127u);  // cut to the field
    EXPECT_STREQ(a->Record(17)->description, "after hours");

    EXPECT_EQ(IsTrophyAchieved(Trophy::LETS_AFTER), 0);
    UnlockTrophy(Trophy::LETS_AFTER);
    EXPECT_EQ(IsTrophyAchieved(Trophy::LETS_AFTER), 1);
    EXPECT_TRUE(Held(17));
    // The grant is in the store at once, but the report about storing it changes only when this
    // callback is delivered.
    ps::run_callbacks();
    EXPECT_STREQ(a->LastReport(), "Stored Achievement for Steam\n");
    // Granting it again stores again and keeps it achieved; trophy 0 does not follow one trophy.
    UnlockTrophy(Trophy::LETS_AFTER);
    EXPECT_EQ(IsTrophyAchieved(Trophy::LETS_AFTER), 1);
    EXPECT_FALSE(Held(0));
}

TEST_F(AchievementsTest, WithoutStatsUnlocksAreDroppedAndQueriesAnswerZero) {
    ps::control().fail_stats_request(true);
    Trophy::CSteamAchievements* a = Start();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->IsInitialised());
    EXPECT_STREQ(a->LastReport(), "RequestStats - failed, 2\n");
    UnlockTrophy(Trophy::CASH_WALKER);
    EXPECT_EQ(IsTrophyAchieved(Trophy::CASH_WALKER), 0);
    EXPECT_FALSE(a->CheckPlatinum());

    // A user not logged on is never asked for stats.
    DestroySteamAchievements();
    // With the request working again, the missing log-on is the one reason left for an
    // uninitialised object.
    ps::control().fail_stats_request(false);
    ps::control().set_logged_on(false);
    EXPECT_FALSE(Start()->IsInitialised());
}

TEST_F(AchievementsTest, NoTrophyAndNumbersOutsideMakeNoGrant) {
    HoldAllBut(-1);
    ps::user_stats()->clear_achievement("ACHIEVEMENT_0");
    Start();
    // Cleared a second time because the stats arriving in Start find 1 to 46 held and grant trophy
    // 0. Any platinum check made below would now show up as trophy 0 held again.
    ps::user_stats()->clear_achievement("ACHIEVEMENT_0");
    // No grant and no platinum check: trophy 0 stays unheld although 1-46 are held.
    for (int32_t n : {kNoTrophy, -1, 47}) {
        UnlockTrophy(n);
        EXPECT_EQ(g_TrophyUnlockCalls, 0) << n;
        EXPECT_FALSE(Held(0)) << n;
    }
    EXPECT_EQ(IsTrophyAchieved(kNoTrophy), 0);
}

TEST_F(AchievementsTest, TrophyZeroFollowsTheLastOfTheOthers) {
    HoldAllBut(-1);
    DestroySteamAchievements();
    // Holding 1-46 when the stats arrive brings trophy 0 during their handling.
    Start();
    EXPECT_TRUE(Held(0));

    ps::control().reset();
    // A folder of its own keeps the trophies stored by the first half out of the second.
    ps::control().set_folder(dir.path() + "/second");
    ps::init();
    DestroySteamAchievements();
    HoldAllBut(Trophy::HODAN_PRIZE);
    Trophy::CSteamAchievements* a = Start();
    EXPECT_FALSE(Held(0));
    EXPECT_FALSE(a->CheckPlatinum());
    UnlockTrophy(Trophy::HODAN_PRIZE);
    // Trophy 0 is granted within the same UnlockTrophy call: no callbacks are run in between.
    EXPECT_TRUE(Held(0));
    EXPECT_EQ(IsTrophyAchieved(Trophy::PLATINUM), 1);
}

TEST_F(AchievementsTest, PlatinumNeedsEveryOtherTrophyFromTheFirstToTheLast) {
    // The two ends of the range catch a check that starts too late or stops too early.
    for (int32_t missing : {1, kAchievementCount - 1}) {
        ps::control().reset();
        // Each round needs its own folder: the first stores all but 1 and the second all but 46,
        // so together they would hold every one.
        ps::control().set_folder(dir.path() + "/" + std::to_string(missing));
        ps::init();
        DestroySteamAchievements();
        HoldAllBut(missing);
        Start();
        EXPECT_FALSE(Held(0)) << missing;
    }
}

TEST_F(AchievementsTest, AStatsRecordCutShortIsNotReadEvenForThisGame) {
    ps::control().fail_stats_request(true);
    Trophy::CSteamAchievements* a = Start();
    // Game id and result are both right, which leaves the short length as the only ground for
    // ignoring the record.
    ps::UserStatsReceived own{ps::utils()->app_id(), ps::kResultOk, 0};
    // Everything but the user id, which is the record's last field.
    ps::control().post_callback(ps::kUserStatsReceived, &own, offsetof(ps::UserStatsReceived, user_id));
    ps::run_callbacks();
    EXPECT_FALSE(a->IsInitialised());
}

TEST_F(AchievementsTest, ForeignGameCallbacksAreIgnored) {
    ps::control().fail_stats_request(true);
    Trophy::CSteamAchievements* a = Start();
    ps::UserStatsReceived other{ps::utils()->app_id() + 1, ps::kResultOk, 0};
    ps::control().post_callback(ps::kUserStatsReceived, &other, sizeof other);
    ps::run_callbacks();
    EXPECT_FALSE(a->IsInitialised());
    // A stored-stats failure for this game's own id is read and reported, so callbacks do reach
    // the object.
    ps::UserStatsStored failed{ps::utils()->app_id(), ps::kResultFail};
    ps::control().post_callback(ps::kUserStatsStored, &failed, sizeof failed);
    ps::run_callbacks();
    EXPECT_STREQ(a->LastReport(), "StatsStored - failed, 2\n");
    // A short callback record is not read.
    ps::control().post_callback(ps::kUserStatsReceived, &other, 4);
    ps::run_callbacks();
    EXPECT_FALSE(a->IsInitialised());
}

TEST_F(AchievementsTest, FlagGroupsGrantTheirTrophyWhenTheLastMemberIsSet) {
    Start();
    struct Case {
        void (*op)(int32_t);
        int32_t first, last;  // the member flags
        int32_t trophy;
    };
    const Case cases[] = {
        {SetGamblerGroupFlag, 963, 966, Trophy::PROBATIONARY_GAMBLER},
        {SetCasinoGroupFlag, 959, 962, Trophy::ROOKIE_GAMBLER},
        {SetOutdoorGroupFlag, 967, 968, Trophy::MR_OUT_DOOR},
    };
    for (const Case& c : cases) {
        // Stops one short of the last member, so the group is still incomplete when the trophy is
        // first queried.
        for (int32_t n = c.first; n < c.last; ++n) c.op(n);
        EXPECT_EQ(IsTrophyAchieved(c.trophy), 0) << c.trophy;
        c.op(c.last);
        EXPECT_EQ(CScenarioState::TestNamedFlag(c.last, 1), 1);
        EXPECT_EQ(IsTrophyAchieved(c.trophy), 1) << c.trophy;
    }
    // 956 is no member, yet setting it tests the group and grants trophy 33 once 955, 957, 958 are set.
    for (int32_t n : {955, 957, 958}) CScenarioState::SetNamedFlag(n, 1);
    SetStoryFlagWithGroup(956);
    EXPECT_EQ(CScenarioState::TestNamedFlag(956, 1), 1);
    EXPECT_EQ(IsTrophyAchieved(Trophy::WELCOME_TO_ORVO), 1);
    // A flag already set does not test the group again.
    const int32_t calls = g_TrophyUnlockCalls;
    SetStoryFlagWithGroup(956);
    EXPECT_EQ(g_TrophyUnlockCalls, calls);

    SetStoryFlagOnce(987);
    EXPECT_EQ(CScenarioState::TestNamedFlag(987, 1), 1);
    // Flag 987 lies outside the range that TearDown clears.
    CScenarioState::SetNamedFlag(987, 0);
}

}  // namespace
