// What the end of a game shows on the layout screens: the result window of the result task and the prize
// board of the reward task, checked through the screens' layout objects and the shared font's record.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_screens.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"
#include "tests/support/billiard_layouts.h"
#include "tests/support/cse_projects.h"

namespace {

using namespace mng_billiard;

// A hall whose three layout projects are loaded and built, with a font that records what it prints.
class BilliardEndScreens : public BilliardHallTest {
protected:
    void SetUp() override {
        BilliardHallTest::SetUp();
        savedFont = g_pFont;
        font = std::make_unique<CFont>();
        g_pFont = font.get();
        savedFormats[0] = BilliardsResultFormatText2;
        savedFormats[1] = BilliardsResultFormatText3;
        BilliardsResultFormatText2 =
            "%s%-10s%s|%s%10s\n%s%-5s%s|%s%5s\n%s%-5s%s|%s%5s\n%s%-5s%s|%s%5s\n%s%-5s%s|%s%5s\n%s%-5s%s|%s%5s\n";
        BilliardsResultFormatText3 = "%s%-10s%s|%s%10s\n%s%-5s%s|%s%5s\n";
        layouts = std::make_unique<zelk_test::CseProjects>(zelk_test::billiard_screen_projects());
        scene = std::make_unique<CBilliardScene>(0);
        zelk_test::CseProjects::Pump();
        ASSERT_TRUE(scene->m_screens->AreProjectsReady());
        scene->m_screens->SetupScreens();
    }
    void TearDown() override {
        scene.reset();
        layouts.reset();
        BilliardsResultFormatText2 = savedFormats[0];
        BilliardsResultFormatText3 = savedFormats[1];
        g_pFont = savedFont;
        BilliardHallTest::TearDown();
    }

    std::unique_ptr<CFont> font;
    CFont* savedFont = nullptr;
    const char* savedFormats[2] = {};  // the two-player statistics formats, bound for the test
    std::unique_ptr<zelk_test::CseProjects> layouts;
    std::unique_ptr<CBilliardScene> scene;
};

// A four-ball game against the CPU has ended with the two sides' points still on the match: the statistics
// window shows them beside the text, the higher in colour; the other games show none.
TEST_F(BilliardEndScreens, TheResultShowsTheFourBallPointsTheMatchEndedWith) {
    auto* match = new CBilliardTaskMatch(nullptr, nullptr);
    ASSERT_TRUE(scene->m_tasks->Add(match));
    auto* result = new CBilliardTaskResult;
    ASSERT_TRUE(scene->m_tasks->Add(result));
    scene->m_matchSettings.versus = 1;
    scene->m_matchSettings.isCpu[1] = 1;
    scene->m_matchSettings.character[1] = 15;  // a CPU without a number: no pose at the table end
    constexpr uint32_t kWhite = 0xFFFFFFFFu, kHigher = 0xFF00FFFFu;
    struct Case {
        uint32_t ruleSet;
        int32_t points[2];
        int32_t scoresShown;  // 0: the text alone
        uint32_t colours[2];
    };
    const Case cases[] = {
        {3, {15, 7}, 2, {kHigher, kWhite}},
        {3, {9, 15}, 2, {kWhite, kHigher}},
        {3, {4, 4}, 2, {kWhite, kWhite}},
        {0, {15, 7}, 0, {}},  // nine-ball keeps no points to show
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ruleSet);
        SCOPED_TRACE(c.points[0]);
        scene->m_matchSettings.ruleSet = uint8_t(c.ruleSet);
        match->m_rules.NewGame(c.ruleSet, true, false, true);
        match->m_rules.scores[0] = c.points[0];
        match->m_rules.scores[1] = c.points[1];
        BilliardResultStart start{};
        start.shownPlayer = 1;
        start.outcome.noWinner = 0;
        start.outcome.winner = c.points[1] > c.points[0] ? 1 : 0;
        result->Start(start);
        for (int f = 0; f < 10 && !result->IsInState(&CBilliardTaskResult::WaitStatistics); ++f) result->Update();
        ASSERT_TRUE(result->IsInState(&CBilliardTaskResult::WaitStatistics));

        const CBilliardCSEManager::CResult& window = scene->m_screens->m_result;
        ASSERT_NE(window.m_text[0], '\0');
        const int32_t before = g_pFont->m_prints;
        window.Draw();
        ASSERT_EQ(g_pFont->m_prints, before + 1 + c.scoresShown);
        for (int32_t i = 0; i < c.scoresShown; ++i) {
            const CFont::PrintRecord& r = g_pFont->m_recent[(before + 1 + i) % 8];
            EXPECT_EQ(std::string(r.text), std::to_string(c.points[i])) << i;
            EXPECT_EQ(r.x, i == 0 ? 528 : 752) << i;
            EXPECT_EQ(r.colour, c.colours[i]) << i;
        }
        result->ResetHandlers();
    }
}

// After the prize shot has been shown again the board plays its leave animation instead of vanishing.
TEST_F(BilliardEndScreens, ThePrizeBoardLeavesWithItsAnimationAfterTheReplay) {
    auto* reward = new CBilliardTaskReward(nullptr);
    ASSERT_TRUE(scene->m_tasks->Add(reward));
    reward->Start(0.0f);
    for (int32_t k = 0; k < 30 && !reward->IsInState(&CBilliardTaskReward::WaitShot); ++k) reward->Update();
    ASSERT_TRUE(reward->IsInState(&CBilliardTaskReward::WaitShot));
    const CBilliardCSEManager::CReward& board = scene->m_screens->m_reward;
    CSEObj* obj = board.GetObj();
    ASSERT_NE(obj, nullptr);
    EXPECT_FALSE(obj->IsHidden()) << "the board is up for the shot";
    for (int32_t k = 0; k < 10 && !reward->IsInState(&CBilliardTaskReward::ReadZone); ++k) reward->Update();
    ASSERT_TRUE(reward->IsInState(&CBilliardTaskReward::ReadZone));
    EXPECT_EQ(board.CurrentAnim(), 2) << "the leave animation plays";
    EXPECT_FALSE(obj->IsHidden()) << "and the board is seen leaving";
}

}  // namespace
