/*
 * Drives the prize screen against a fake layout and a recording font. The fixture puts its own
 * action manager, font, item names and reward text in place of the globals, and Ready then pumps
 * the layout until the screen can be used. The tests compare what DrawLabels sent to the font, and
 * when it must send nothing.
 */
#include "src/minigame/04Darts/darts_cse_roulette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/string_tbl/text_tables.h"
#include "tests/support/cse_projects.h"
#include "tests/support/item_table_texts.h"

using namespace MGDarts;

namespace {

// Object 0 of the prize layout: the five label nodes, node n at (10 n, 5 n).
std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> RouletteProjects() {
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(0);
    spec.objects.push_back(zelk_test::csb_tree({0x26, 0x27, 0x28, 0x29, 0x2A}));
    return {{"pjs_mg_darts_gohoubi", spec}};
}

class DartsRouletteScreen : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pFont = &font;
        // The reward text is a global pointer, so the old value is kept and put back in TearDown;
        // otherwise later tests would print this one.
        savedReward = DartsRewardText;
        DartsRewardText = "TOP PRIZE";
        items.Item(80, "Gold Plate");
        items.Item(4, "Cola");
        items.Item(12, "Stamina");
        items.Item(463, "Cap");
    }
    void TearDown() override {
        DartsRewardText = savedReward;
        g_pFont = nullptr;
        g_pActionManager = nullptr;
    }
    // Loading takes several rounds of pumping and updating, and the limit of five turns a layout
    // that never arrives into a failure instead of an endless loop. A failed assertion here leaves
    // this helper, not the calling test.
    void Ready(MGDartsCseRoulette& screen) {
        for (int32_t i = 0; i < 5 && !screen.IsReady(); ++i) {
            zelk_test::CseProjects::Pump();
            screen.Update();
        }
        ASSERT_TRUE(screen.IsReady());
    }
    std::vector<CFont::PrintRecord> PrintedSince(int32_t from) const {
        std::vector<CFont::PrintRecord> out;
        // The font keeps its last 8 prints in a ring, so print 9 sits in slot 1. The range asked
        // for must not reach back more than 8 prints.
        for (int32_t i = from; i < font.m_prints; ++i) out.push_back(font.m_recent[i % 8]);
        return out;
    }
    CActionManager manager;
    CFont font;
    zelk_test::ItemTableTexts items;
    zelk_test::CseProjects projects{RouletteProjects()};
    const char* savedReward = nullptr;
};

}  // namespace

TEST_F(DartsRouletteScreen, TheShownScreenPrintsTheTopPrizeAndTheFourItemNamesAtTheirNodes) {
    MGDartsCseRoulette screen;
    Ready(screen);
    screen.Show();
    // Colour and size are set to other values first, so the checks below prove that DrawLabels
    // sets its own.
    font.m_colour = 0x12345678u;
    font.SetSize(40);
    screen.DrawLabels();
    const std::vector<CFont::PrintRecord> printed = PrintedSince(0);
    ASSERT_EQ(printed.size(), 5u);
    const char* const texts[5] = {"TOP PRIZE", "Gold Plate", "Cola", "Stamina", "Cap"};
    for (int32_t i = 0; i < 5; ++i) {
        // The fake layout places a node by its number, so a label at the wrong node shows in its
        // position: node 0x26 is 38 and lies at (380, 190).
        const int32_t node = int32_t(kRouletteLabelNodes[i]);
        EXPECT_STREQ(printed[size_t(i)].text, texts[i]) << i;
        EXPECT_EQ(printed[size_t(i)].x, 10 * node) << i;
        EXPECT_EQ(printed[size_t(i)].y, 5 * node) << i;
        EXPECT_EQ(printed[size_t(i)].colour, GetUiColor(1)) << i;
    }
    // These three are read from the font after the last print, so they tell the state the drawing
    // leaves behind, not that of each label.
    EXPECT_EQ(font.m_size, 28);
    EXPECT_FLOAT_EQ(font.m_z, 32768.0f);
    EXPECT_EQ(font.m_align, 18);
}

TEST_F(DartsRouletteScreen, NothingPrintsBeforeTheLayoutIsBuiltOrWhileTheScreenIsHidden) {
    MGDartsCseRoulette screen;
    screen.Show();  // no layout yet: neither shows nor prints
    screen.DrawLabels();
    EXPECT_EQ(font.m_prints, 0);
    EXPECT_FALSE(screen.IsShown());
    // The Show made before loading is not remembered: the screen is still hidden once it is ready,
    // and a second Show is needed.
    Ready(screen);
    // The built layout starts hidden until the game shows it.
    EXPECT_FALSE(screen.IsShown());
    screen.DrawLabels();
    EXPECT_EQ(font.m_prints, 0);
    screen.Show();
    EXPECT_TRUE(screen.IsShown());
    screen.DrawLabels();
    EXPECT_EQ(font.m_prints, 5);
    screen.Hide();
    screen.DrawLabels();
    EXPECT_EQ(font.m_prints, 5);
}
