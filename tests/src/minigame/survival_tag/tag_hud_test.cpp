/*
 * Checks the HUD class by itself, without a running game: how frame counts become timer digits,
 * how digits and the gauge are set as frames on layout nodes, and when an order picture may be
 * loaded or replaced. The fixture creates the HUD and pumps the made-up layouts until it is ready,
 * as the node checks need loaded objects.
 */
#include "src/minigame/survival_tag/tag_hud.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/cse/layout.h"
#include "src/file/file_texture.h"
#include "tests/support/cse_projects.h"

namespace {

using namespace survival_tag;

// The HUD's layouts: three elements with the counter digits (5, 6) and the gauge node (13); the timer's
// six digit nodes (7-12); the ranking counter's one object.
std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> TagLayouts() {
    zelk_test::CsbProjectSpec hud;
    hud.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    for (int i = 0; i < 3; ++i) hud.objects.push_back(zelk_test::csb_tree({5, 6, 13}));
    zelk_test::CsbProjectSpec timer;
    timer.textures = hud.textures;
    timer.objects.push_back(zelk_test::csb_tree({7, 8, 9, 10, 11, 12}));
    zelk_test::CsbProjectSpec ranking;
    ranking.textures = hud.textures;
    ranking.objects.push_back(zelk_test::csb_tree({1, 2, 3, 4}));
    return {{"pjs_onigokko", hud}, {"pjs_timer", timer}, {"pjs_mg_net_ranking", ranking}};
}

// A missing object or node gives -1, since 0 would pass for the digit zero.
float Frame(CSEObj* o, uint32_t node) {
    CSENodeRecord* r = o != nullptr ? o->FindNode(node) : nullptr;
    return r != nullptr ? r->frame : -1.0f;
}

TEST(TagHudDigits, TheTimerShowsMinutesSecondsAndHundredthsTensFirst) {
    const struct {
        // Sixty frames make a second: 10800 is 180 seconds, or 3 minutes. Hundredths are rounded
        // down, so 59 frames give 59 * 100 / 60 = 98, and a negative count shows as zero.
        int32_t frames;
        std::vector<int32_t> digits;
    } cases[] = {{10800, {0, 3, 0, 0, 0, 0}}, {1800, {0, 0, 3, 0, 0, 0}}, {0, {0, 0, 0, 0, 0, 0}},
                 {59, {0, 0, 0, 0, 9, 8}},    {3599, {0, 0, 5, 9, 9, 8}}, {-5, {0, 0, 0, 0, 0, 0}}};
    for (const auto& c : cases) {
        int32_t d[6];
        TimerDigits(c.frames, d);
        EXPECT_EQ(std::vector<int32_t>(d, d + 6), c.digits) << c.frames;
    }
}

class TagHud : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(hud.Create(), 1);
        for (int i = 0; i < 5 && hud.IsReady() == 0; ++i) zelk_test::CseProjects::Pump();
        ASSERT_EQ(hud.IsReady(), 1);
    }
    // Declared before the HUD, so the layouts are built first and outlive it.
    zelk_test::CseProjects projects{TagLayouts()};
    CHud hud;
};

TEST_F(TagHud, TheDigitsAndTheGaugeAreFixedOnTheirNodes) {
    hud.SetTimer(1800);
    CSEObj* t = hud.TimerObject();
    std::vector<float> shown;
    // Nodes 7 to 12 hold the six digits in order; 1800 frames are 30 seconds, which puts the 3 on
    // node 9.
    for (uint32_t n = 7; n <= 12; ++n) shown.push_back(Frame(t, n));
    EXPECT_EQ(shown, (std::vector<float>{0, 0, 3, 0, 0, 0}));
    hud.SetHunterCount(15);
    EXPECT_EQ(Frame(hud.Element(0), 5), 1.0f);
    EXPECT_EQ(Frame(hud.Element(0), 6), 5.0f);
    // The gauge frame is the value as a percentage of the maximum and is not capped: 450 of 300
    // gives frame 150.
    for (const auto& c : {std::pair<uint32_t, float>{0, 0.0f}, {300, 100.0f}, {450, 150.0f}}) {
        hud.SetGauge(c.first, 300);
        EXPECT_FLOAT_EQ(Frame(hud.Element(2), 13), c.second) << c.first;
    }
}

TEST_F(TagHud, APictureNameThatIsMissingOrTooLongLoadsNothing) {
    EXPECT_EQ(hud.LoadOrderPicture(nullptr), 0);
    // A name of 300 characters is refused just as null is, and neither leaves a picture object
    // behind.
    EXPECT_EQ(hud.LoadOrderPicture(std::string(300, 'a').c_str()), 0);
    EXPECT_EQ(hud.orderPicture, nullptr);
    EXPECT_EQ(hud.LoadOrderPicture("mail_pic_01"), 1);
    ASSERT_NE(hud.orderPicture, nullptr);
}

// While a picture is still loading a new one is refused; once it has loaded it is let go and the new one
// takes its place.
TEST_F(TagHud, APictureIsReplacedOnlyOnceItHasLoaded) {
    ASSERT_EQ(hud.LoadOrderPicture("mail_pic_01"), 1);
    ASSERT_NE(hud.orderPicture, nullptr);
    // Copied as a string, because the picture object it comes from is replaced later in the test.
    const std::string first = hud.orderPicture->path;
    EXPECT_NE(first.find("mail_pic_01"), std::string::npos) << first;
    ASSERT_FALSE(hud.orderPicture->IsLoaded()) << "the load waits for the file manager's step";
    EXPECT_EQ(hud.LoadOrderPicture("mail_pic_02"), 0);
    ASSERT_NE(hud.orderPicture, nullptr);
    EXPECT_EQ(std::string(hud.orderPicture->path), first);
    zelk_test::CseProjects::Pump();  // the load finishes (the mail folder has no such picture here)
    // Loaded means that the request has finished, not that a picture was found; a failed load can
    // be replaced too.
    ASSERT_TRUE(hud.orderPicture->IsLoaded());
    EXPECT_EQ(hud.LoadOrderPicture("mail_pic_02"), 1);
    ASSERT_NE(hud.orderPicture, nullptr);
    const std::string second = hud.orderPicture->path;
    EXPECT_NE(second.find("mail_pic_02"), std::string::npos) << second;
    // Not loaded again, so this is a fresh request and not the finished one under a new name.
    EXPECT_FALSE(hud.orderPicture->IsLoaded());
}

}  // namespace
