#include "src/onigokko/survival_tag_result.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/msg/language_index.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/onigokko/survival_tag.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/text_tables.h"
#include "tests/support/cse_projects.h"

namespace {

constexpr const char kChaseWon[] = "COMMON_\x83\x60\x83\x46\x83\x43\x83\x58\x90\xAC\x8C\xF7";
constexpr const char kGameOver[] = "COMMON_\x83\x51\x81\x5B\x83\x80\x83\x49\x81\x5B\x83\x6F\x81\x5B";
constexpr const char kTimeOver[] = "ONIGOKKO_\x83\x5E\x83\x43\x83\x80\x83\x49\x81\x5B\x83\x6F\x81\x5B";

// Object 2 of the result layout holds the tag rows' text nodes (group 2, numbers 0x11-0x33).
zelk_test::CsbProjectSpec TagResultLayout() {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    p.objects.push_back(zelk_test::csb_tree({1}));
    p.objects.push_back(zelk_test::csb_tree({1}));
    std::vector<int> nodes;
    for (int n = 0x11; n <= 0x33; ++n) nodes.push_back(n);
    p.objects.push_back(zelk_test::csb_tree(nodes, kCsbNodeText));
    return p;
}

class SurvivalTagResult : public ::testing::Test {
protected:
    void SetUp() override {
        savedManager = g_pActionManager;
        savedData = g_pSaveData;
        g_pActionManager = &manager;
        g_pSaveData = &save;
        save.ResetGameData();
        g_pFont = &font;
        savedLanguage = g_LanguageIndex;
        g_LanguageIndex = 0;
    }
    void TearDown() override {
        manager.DestroyAll();
        manager.FlushDestroyQueue();
        g_pFont = nullptr;
        g_pSaveData = savedData;
        g_pActionManager = savedManager;
        g_LanguageIndex = savedLanguage;
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        SetScenarioFlagByName(kChaseWon, 0);
    }
    // A result screen with its layout built (the layout's project must be registered).
    CActionSurvivalOnigokkoResult* Screen() {
        auto* r = dynamic_cast<CActionSurvivalOnigokkoResult*>(CreateAction(kSurvivalTagResultActionId, nullptr));
        if (r == nullptr) return nullptr;
        zelk_test::CseProjects::Pump();
        for (int i = 0; i < 3 && (r->GetLayoutProject() == nullptr || !r->GetLayoutProject()->IsBuilt()); ++i) r->Update();
        return r->GetLayout() != nullptr ? r : nullptr;
    }
    std::vector<std::string> Printed(int32_t from) const {
        std::vector<std::string> out;
        for (int32_t i = std::max(from, font.m_prints - 8); i < font.m_prints; ++i) out.emplace_back(font.m_recent[i % 8].text);
        return out;
    }
    CActionManager manager;
    CActionManager* savedManager = nullptr;
    CSaveData save;
    CSaveData* savedData = nullptr;
    CFont font;
    int savedLanguage = 0;
};

TEST_F(SurvivalTagResult, ThePrizePaidIsTheTotalsTarget) {
    auto* r = dynamic_cast<CActionSurvivalOnigokkoResult*>(CreateAction(kSurvivalTagResultActionId, nullptr));
    ASSERT_NE(r, nullptr);
    r->SetRowValue(CActionSurvivalOnigokkoResult::kTotalPrize, 123456.75);
    r->SetRowValue(9, 5.0);  // no such row
    const int32_t before = save.GetCounter(0);
    r->ApplyResult();
    EXPECT_EQ(save.GetCounter(0) - before, 123456);
    EXPECT_EQ(r->GetRowCount(), 6);
    EXPECT_EQ(r->GetRowLabel(6), 0x2002Du);
    EXPECT_EQ(r->GetRowLabel(7), 0u);
    EXPECT_EQ(r->GetRowValue(3), 0x2002Eu);
    EXPECT_EQ(r->GetRowPart(4), 0x20029u);
}

TEST_F(SurvivalTagResult, TheRowsAreDrawnWhileTheTagGameRuns) {
    zelk_test::CseProjects projects({{kSurvivalResultLayout, TagResultLayout()}});
    auto* r = Screen();
    ASSERT_NE(r, nullptr);
    font.m_prints = 0;
    r->BuildTexts();
    EXPECT_EQ(font.m_prints, 0);  // no tag game, no rows
    CreateAction(kSurvivalTagActionId, nullptr);
    font.m_prints = 0;
    r->BuildTexts();
    EXPECT_EQ(font.m_prints, 16);  // seven labels, five parts, four money values
    const std::vector<std::string> tail = Printed(0);
    EXPECT_EQ(tail.back(), "0円");  // the total, counted up from 0
}

// The penalty frame (its two nodes) shows on a game over, the penalty label unless the chase was won, and the
// "0.5" always; the story flags are read as each frame draws.
TEST_F(SurvivalTagResult, ThePenaltyFrameAndLabelFollowTheirStoryFlags) {
    zelk_test::CseProjects projects({{kSurvivalResultLayout, TagResultLayout()}});
    CreateAction(kSurvivalTagActionId, nullptr);
    auto* r = Screen();
    ASSERT_NE(r, nullptr);
    const struct {
        int32_t gameOver, timeOver, chaseWon;
        bool frame, label;
    } cases[] = {{0, 0, 0, false, true}, {0, 0, 1, false, false}, {1, 0, 0, true, true},
                 {1, 0, 1, true, false}, {0, 1, 0, false, true}, {0, 1, 1, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "game over " << c.gameOver << ", time over " << c.timeOver << ", chase won "
                                        << c.chaseWon);
        SetScenarioFlagByName(kGameOver, c.gameOver);
        SetScenarioFlagByName(kTimeOver, c.timeOver);
        SetScenarioFlagByName(kChaseWon, c.chaseWon);
        font.m_prints = 0;
        r->Draw();
        // The title, six labels, five parts and four money values, and the penalty label when it shows.
        EXPECT_EQ(font.m_prints, c.label ? 17 : 16);
        for (uint32_t node : {0x20013u, 0x20031u}) {
            const CSENodeRecord* n = r->GetLayout()->FindNode(node);
            ASSERT_NE(n, nullptr);
            EXPECT_EQ((n->flags & kCseNodeForcedHidden) == 0, c.frame) << std::hex << node;
        }
    }
    SetScenarioFlagByName(kGameOver, 0);
    SetScenarioFlagByName(kTimeOver, 0);
}

// The screen's draw puts the title at its own text node of object 2 (at the layout's top corner it would sit
// over nothing).
TEST_F(SurvivalTagResult, TheTitleIsDrawnAtItsNode) {
    zelk_test::CseProjects projects({{kSurvivalResultLayout, TagResultLayout()}});
    auto* r = dynamic_cast<CActionSurvivalOnigokkoResult*>(CreateAction(kSurvivalTagResultActionId, nullptr));
    ASSERT_NE(r, nullptr);
    zelk_test::CseProjects::Pump();
    for (int i = 0; i < 3 && (r->GetLayoutProject() == nullptr || !r->GetLayoutProject()->IsBuilt()); ++i) r->Update();
    ASSERT_NE(r->GetLayout(), nullptr);
    r->GetLayout()->SetupFontFromNode(0x2001E, 0);
    const int32_t x = font.m_x, y = font.m_y;
    ASSERT_FALSE(x == 0 && y == 0) << "the fixture's title node sits away from the corner";
    const char* savedTitle = SurvivalResultTitleText;
    SurvivalResultTitleText = "Tester title";
    font.m_prints = 0;
    r->Draw();  // no tag game: the title alone
    SurvivalResultTitleText = savedTitle;
    ASSERT_EQ(font.m_prints, 1);
    EXPECT_STREQ(font.m_recent[0].text, "Tester title");
    EXPECT_EQ(font.m_recent[0].x, x);
    EXPECT_EQ(font.m_recent[0].y, y);
}

// The prize is paid as earned money (the money counter's earnings flag): with the second protagonist playing it
// also counts into the earnings record.
TEST_F(SurvivalTagResult, ThePrizeIsPaidAsEarnedMoney) {
    const int32_t savedProtagonist = ProtagonistStandIn;
    ProtagonistStandIn = 1;
    auto* r = dynamic_cast<CActionSurvivalOnigokkoResult*>(CreateAction(kSurvivalTagResultActionId, nullptr));
    ASSERT_NE(r, nullptr);
    r->SetRowValue(CActionSurvivalOnigokkoResult::kTotalPrize, 5000.0);
    const int32_t money = save.GetCounter(0), earned = save.GetCounter(8);
    r->ApplyResult();
    EXPECT_EQ(save.GetCounter(0) - money, 5000);
    EXPECT_EQ(save.GetCounter(8) - earned, 5000);
    ProtagonistStandIn = savedProtagonist;
}

// The panel's fixed nodes are shown or hidden as the screen lays them out when no game over marks the penalty.
TEST_F(SurvivalTagResult, ThePanelShowsItsFixedNodes) {
    zelk_test::CseProjects projects({{kSurvivalResultLayout, TagResultLayout()}});
    CreateAction(kSurvivalTagActionId, nullptr);
    auto* r = Screen();
    ASSERT_NE(r, nullptr);
    r->BuildTexts();
    const struct {
        uint32_t node;
        bool shown;
    } nodes[] = {{0x20011, true},  {0x2002F, false}, {0x20012, true},  {0x20030, true}, {0x20013, false},
                 {0x20031, false}, {0x20014, true},  {0x20032, false}, {0x20015, true}, {0x20033, true}};
    for (const auto& n : nodes) {
        const CSENodeRecord* record = r->GetLayout()->FindNode(n.node);
        ASSERT_NE(record, nullptr) << std::hex << n.node;
        EXPECT_EQ((record->flags & kCseNodeForcedHidden) == 0, n.shown) << std::hex << n.node;
    }
}

// In the western language (index 3) the money amounts carry thousands separators.
TEST_F(SurvivalTagResult, TheWesternLanguageWritesTheMoneyWithThousandsSeparators) {
    zelk_test::CseProjects projects({{kSurvivalResultLayout, TagResultLayout()}});
    CreateAction(kSurvivalTagActionId, nullptr);
    auto* r = Screen();
    ASSERT_NE(r, nullptr);
    r->SetRowValue(CActionSurvivalOnigokkoResult::kTotalPrize, 2370000.0);
    // The rows count up once the screen has faded in.
    ScreenFadeReset();
    ScreenFadeStart(1, 1.0f, -1);
    ScreenFadeUpdate();
    for (int i = 0; i < 400; ++i) r->Update();
    ScreenFadeReset();
    for (const auto& c : {std::pair<int, std::string>{3, "2,370,000円"}, std::pair<int, std::string>{0, "2370000円"}}) {
        g_LanguageIndex = c.first;
        font.m_prints = 0;
        r->BuildTexts();
        EXPECT_EQ(Printed(0).back(), c.second) << c.first;
    }
}

}  // namespace
