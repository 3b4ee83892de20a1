#include "src/colosseum/arena_star_point.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_texture.h"
#include "src/file/file_tougijyo.h"
#include "tests/src/colosseum/arena_fixture.h"
#include "tests/support/csb_writer.h"
#include "tests/support/cse_projects.h"
#include "tests/support/tougijyo_writer.h"

namespace {

// The arena layout: object 8 is the card, with the ten stars 103-112, then the gauge's place 113 and the
// picture's 114 (node n at (10 n, 5 n)).
zelk_test::CsbProjectSpec ArenaLayout() {
    zelk_test::CsbProjectSpec p = zelk_test::simple_csb(32, 3, 4);
    std::vector<int> nodes;
    for (int n = 103; n <= 114; ++n) nodes.push_back(n);
    p.objects[8] = zelk_test::csb_tree(nodes, kCsbNodePicture, 4);
    return p;
}

class StarPoint : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        g_pActionManager = &manager;
        fighterBytes = zelk_test::write_tougijyo({});
        tournamentBytes = zelk_test::write_tougijyo_t({{2, 0, "Magnum"}}, false);
    }
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
        ArenaTest::TearDown();
    }
    CActionTougijyoStarPoint* Open() {
        auto* s = dynamic_cast<CActionTougijyoStarPoint*>(CreateAction(kTougijyoStarPointActionId, nullptr));
        EXPECT_NE(s, nullptr);
        zelk_test::CseProjects::Pump();
        DeliverArenaTable(*s->fighters, fighterBytes);
        DeliverArenaTable(*s->tournaments, tournamentBytes);
        s->picture->loaded = true;
        s->picture->result = 1;
        s->Step(false);  // the layout
        s->Step(false);  // the files
        return s;
    }
    CActionManager manager;
    std::string fighterBytes, tournamentBytes;
    zelk_test::CseProjects projects{{{"pjs_mg_tougijyou", ArenaLayout()}}};
};

TEST_F(StarPoint, TheCardShowsTheRecordRateAndTheFameStillNeeded) {
    struct Case {
        uint32_t fame;
        uint16_t wins, losses;
        const char* rate;
        const char* needed;
        float gauge;
    } cases[] = {
        {0, 0, 0, "0%", "10000pt", 0.0f},
        {17500, 3, 1, "75%", "7500pt", 50.0f},
        {300000, 2, 1, "66%", "0pt", 100.0f},
        {265000, 0, 0, "0%", "35000pt", 50.0f},  // level 8 still has a level above it
    };
    for (const Case& c : cases) {
        data->ResetGameData();
        SetArenaFame(c.fame);
        Record(1, kWinsAt, 1, 5, c.wins);
        Record(1, kLossesAt, 1, 5, c.losses);
        auto* s = Open();
        ASSERT_TRUE(s->drawable);
        EXPECT_EQ(s->RateText(), c.rate) << c.fame;
        EXPECT_EQ(s->PointsNeededText(), c.needed) << c.fame;
        EXPECT_FLOAT_EQ(s->GaugeValue(), c.gauge) << c.fame;
        s->DestroyNow();
    }
}

TEST_F(StarPoint, TenStarsLightAtTheTopLevel) {
    SetArenaFame(300000);
    auto* s = Open();
    ASSERT_NE(s->card, nullptr);
    s->Step(true);
    EXPECT_NE(s->GetFlags() & kActionFlagKilled, 0u);
    EXPECT_TRUE(s->card->IsHidden());
}

// One star lights for each fame level reached, the first at level 0: frame 1 lit, frame 0 dark.
TEST_F(StarPoint, TheStarsLightUpToTheFameLevel) {
    const struct {
        uint32_t fame;
        int32_t lit;
    } kCases[] = {{0, 1}, {20000, 2}, {50000, 4}, {300000, 10}};
    for (const auto& c : kCases) {
        data->ResetGameData();
        SetArenaFame(c.fame);
        auto* s = Open();
        ASSERT_NE(s->card, nullptr);
        for (int32_t i = 0; i < 10; ++i) {
            const CSENodeRecord* star = s->card->FindNode(uint32_t(0x80067 + i));
            ASSERT_NE(star, nullptr) << i;
            EXPECT_NE(star->flags & kCseNodeFrozen, 0u) << c.fame << " star " << i;
            EXPECT_FLOAT_EQ(star->frame, i < c.lit ? 1.0f : 0.0f) << c.fame << " star " << i;
        }
        s->DestroyNow();
    }
}

TEST_F(StarPoint, AModePushedAtOpeningIsPoppedAndNoneInPause) {
    for (uint32_t mode : {0u, 3u}) {
        manager.m_gameMode = mode;
        const int32_t before = manager.m_modeRequestCount;
        auto* s = dynamic_cast<CActionTougijyoStarPoint*>(CreateAction(kTougijyoStarPointActionId, nullptr));
        EXPECT_EQ(s->modePushed, mode != 3) << mode;
        EXPECT_EQ(manager.m_modeRequestCount - before, mode != 3 ? 1 : 0);
        s->DestroyNow();
        EXPECT_EQ(manager.m_modeRequestCount - before, mode != 3 ? 2 : 0);
        manager.m_modeRequestCount = 0;
    }
}

// The card's second node draws nothing: one frame prints the card's texts once.
TEST_F(StarPoint, OneFrameDrawsTheCardOnce) {
    CFont font;
    g_pFont = &font;
    auto* s = Open();
    ASSERT_TRUE(s->drawable);
    s->CreateDrawNode();
    int32_t nodes = 0, mannequins = 0;
    for (otl::link<CDrawBase>* l = s->DrawList().next_link(); l != nullptr && l->owner() != nullptr; l = l->next_link()) {
        ++nodes;
        if (auto* m = dynamic_cast<CDrawTougijyoStarPointMannequin*>(l->owner())) {
            ++mannequins;
            EXPECT_EQ(m->m_sortKey2D, 3);
        }
    }
    EXPECT_EQ(nodes, 2);
    EXPECT_EQ(mannequins, 1);
    font.m_prints = 0;
    s->Draw();
    const int32_t once = font.m_prints;
    ASSERT_GT(once, 0);
    font.m_prints = 0;
    for (otl::link<CDrawBase>* l = s->DrawList().next_link(); l != nullptr && l->owner() != nullptr; l = l->next_link())
        l->owner()->Draw();
    EXPECT_EQ(font.m_prints, once);
    g_pFont = nullptr;
}

// The titles block has its heading and lists each kind won with its count; the points still needed print
// in their own colour.
TEST_F(StarPoint, TheTitlesBlockListsTheKindsWonAndThePointsNeededStandOut) {
    CFont font;
    g_pFont = &font;
    ArenaRecordWrite(1, kChampionshipsAt + 2 * 2, 2, 1);  // kind 2 won once
    auto* s = Open();
    ASSERT_TRUE(s->drawable);
    font.m_prints = 0;
    s->Draw();
    ASSERT_EQ(font.m_prints, 7);
    std::vector<std::string> printed;
    for (int32_t i = 0; i < 7; ++i) printed.emplace_back(font.m_recent[i].text);
    EXPECT_EQ(printed[3], "獲得タイトル");
    EXPECT_EQ(printed[4], "Magnum");
    EXPECT_EQ(printed[5], "1");
    EXPECT_EQ(printed[6], "10000pt");
    EXPECT_EQ(font.m_recent[6].colour, 0xFFDDDD3Du);
    g_pFont = nullptr;
}

// The points still needed keep their colour to themselves: the next frame's title, at a node the card does
// not have, prints in the colour it printed in before.
TEST_F(StarPoint, ThePointsNeededColourDoesNotCarryIntoTheNextFrame) {
    CFont font;
    g_pFont = &font;
    auto* s = Open();
    ASSERT_TRUE(s->drawable);
    font.m_prints = 0;
    s->Draw();
    ASSERT_GE(font.m_prints, 2);
    const uint32_t titleColour = font.m_recent[0].colour;
    ASSERT_NE(titleColour, 0xFFDDDD3Du);
    EXPECT_EQ(font.m_recent[font.m_prints - 1].colour, 0xFFDDDD3Du);  // the points still needed, last
    font.m_prints = 0;
    s->Draw();
    EXPECT_EQ(font.m_recent[0].colour, titleColour);
    EXPECT_NE(font.m_colour, 0xFFDDDD3Du);
    g_pFont = nullptr;
}

}  // namespace
