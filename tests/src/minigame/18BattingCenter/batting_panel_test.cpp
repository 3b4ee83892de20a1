/*
 * Drives the batting game's on-screen panels over layouts built from small generated projects, and
 * reads the outcome from the layout nodes: the picture frame that stands for a digit, the
 * forced-hidden flag and the object's animation number. The fixture builds the projects first,
 * then the resource that owns the layouts, then the sound with its recorder, and the panels last;
 * teardown runs the other way. A test asks a panel to show something, steps it with Frames, one
 * Update per frame, and checks the nodes. Animation 0 means shown and 2 means on its way out.
 */
#include "src/minigame/18BattingCenter/batting_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "port/letterbox.h"
#include "src/cse/layout.h"
#include "src/minigame/18BattingCenter/batting_camera.h"
#include "src/minigame/18BattingCenter/mg_camera_base.h"
#include "tests/src/minigame/18BattingCenter/mg_camera_fixture.h"
#include "src/cse/sprite.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_resource.h"
#include "src/minigame/18BattingCenter/batting_sound.h"
#include "tests/support/cse_projects.h"

namespace {

// Records the sound's cues.
class PanelCueRecorder final : public MGBattingSoundOut {
public:
    // Both ways of playing a cue go into one list, so a test can check the order of cues without
    // caring whether a position was given.
    uint32_t PlayCue(uint32_t cue) override {
        cues.push_back(cue);
        return 1;
    }
    uint32_t PlayCueAt(uint32_t cue, const MGBattingVec&, int32_t*) override {
        cues.push_back(cue);
        return 1;
    }
    std::vector<uint32_t> cues;
};

// An object whose nodes are numbered in top-level sibling 0, with animations 0-2 of 10 frames.
zelk_test::CsbObjectSpec PanelObject(const std::vector<int>& numbers) {
    zelk_test::CsbObjectSpec o = zelk_test::csb_tree(numbers, kCsbNodePicture, 10);
    // The panels play animation 0 to show an object and 2 to take it away, so an object needs at
    // least three.
    o.anims = zelk_test::simple_csb(1, 3, 10).objects[0].anims;
    return o;
}

zelk_test::CsbProjectSpec MainProject() {
    std::vector<int> ballsLeft;
    for (int n = 5; n <= 32; ++n) ballsLeft.push_back(n);
    // Objects that are not replaced below, such as the record (4) and the aiming cursor (5), keep
    // the plain content: the tests look at their position, visibility and animation, not at
    // numbered nodes.
    zelk_test::CsbProjectSpec p = zelk_test::simple_csb(9, 3, 10);
    p.objects[0] = PanelObject({1, 2, 3, 4});
    p.objects[1] = PanelObject(ballsLeft);
    p.objects[2] = PanelObject({5, 6, 7, 11, 12, 13});
    p.objects[3] = PanelObject({4, 5, 6, 7, 10, 11, 12, 13, 16, 17, 18, 19});
    p.objects[8] = PanelObject({3});
    return p;
}

// The ranking layout: the counter (its font node 11) and, in object 2, the anchor node 1024 (sibling 4,
// number 0) at (300, 40).
zelk_test::CsbProjectSpec RankingProject() {
    zelk_test::CsbProjectSpec p = zelk_test::simple_csb(3, 3, 10);
    p.objects[0] = PanelObject({11});
    zelk_test::CsbObjectSpec& anchor = p.objects[2];
    anchor.nodes.clear();
    // A node is addressed as sibling * 256 + number, so sibling 4 with number 0 is 4 * 256 = 1024,
    // or 0x400. The four nodes before it are there to bring the anchor to that place, which
    // PanelObject cannot do, as it puts its nodes in sibling 0.
    for (int s = 0; s < 5; ++s) {
        zelk_test::CsbNodeSpec n;
        n.number = 0;
        n.x = s == 4 ? 300.0f : 0.0f;
        n.y = s == 4 ? 40.0f : 0.0f;
        anchor.nodes.push_back(n);
    }
    anchor.anims = zelk_test::simple_csb(1, 3, 10).objects[0].anims;
    return p;
}

class BattingPanelLayouts : public ::testing::Test {
protected:
    void SetUp() override {
        // The globals are shared by the whole test program. Each test starts from fresh ones, and
        // TearDown puts the saved ones back after the panels, sound and resource are gone.
        saved = g_Batting;
        g_Batting = MGBattingGlobals{};
        projects = std::make_unique<zelk_test::CseProjects>(std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{
            {"pjs_mg_batting", MainProject()}, {"pjs_mg_net_ranking", RankingProject()}});
        resource = std::make_unique<MGBattingResource>();
        for (int32_t slot : {34, 35}) {
            // The name must match one of the projects registered above, since the layout is built
            // from it.
            auto* layout = new CCSEObjAll(slot == 34 ? "pjs_mg_batting" : "pjs_mg_net_ranking", 0);
            ASSERT_TRUE(zelk_test::CseProjects::Build(*layout)) << slot;
            // The array starts at slot 17, so slot 34 goes to index 17 and is read back as
            // Layout(34).
            resource->layouts[slot - 17] = layout;  // the resource destroys its layouts
        }
        sound = std::make_unique<MGBattingSound>();
        // The recorder is a plain member of the fixture, so it outlives the sound that points to
        // it.
        sound->out = &cues;
        panels = std::make_unique<MGBattingPanels>();
    }
    void TearDown() override {
        // Reverse order of SetUp: the panels go while the layouts they show still exist, and the
        // resource destroys its layouts before the projects go.
        panels.reset();
        sound.reset();
        resource.reset();
        projects.reset();
        g_Batting = saved;
    }
    CSEObj* Main(int32_t n) const { return resource->Layout(34)->GetObj(n); }
    CSEObj* Ranking(int32_t n) const { return resource->Layout(35)->GetObj(n); }
    static bool Hidden(CSEObj* obj, uint32_t node) { return (obj->FindNode(node)->flags & kCseNodeForcedHidden) != 0; }
    static int32_t Digit(CSEObj* obj, uint32_t node) { return static_cast<int32_t>(obj->FindNode(node)->frame); }
    // The digits shown on the nodes, -1 for a hidden one.
    static std::vector<int32_t> Shown(CSEObj* obj, const std::vector<uint32_t>& nodes) {
        std::vector<int32_t> out;
        // A hidden node may still hold the frame of an earlier digit, so the flag is asked first
        // and the frame is read for visible nodes alone.
        for (uint32_t n : nodes) out.push_back(Hidden(obj, n) ? -1 : Digit(obj, n));
        return out;
    }
    void Frames(int n, float step = 1.0f) {
        for (int i = 0; i < n; ++i) panels->Update(step);
    }

    MGBattingGlobals saved;
    std::unique_ptr<zelk_test::CseProjects> projects;
    std::unique_ptr<MGBattingResource> resource;
    PanelCueRecorder cues;
    std::unique_ptr<MGBattingSound> sound;
    std::unique_ptr<MGBattingPanels> panels;
};

TEST_F(BattingPanelLayouts, DigitDisplaysShowTheirNumberWithTheNeededDigitsOnly) {
    CSEObj* obj = Main(0);
    const uint32_t nodes[4] = {1, 2, 3, 4};
    struct Case {
        const char* what;
        int32_t kind;  // 0-3 the digit rules, 4 fitted
        int32_t n, maximum;
        std::vector<int32_t> shown;  // nodes 1-4 (ones first for the rules, left first when fitted)
    };
    // The rules take the ones node first: 305 gives 5, 0, 3 and a blank. The fitted display takes
    // the leftmost node first and uses as many nodes as the maximum has digits: 42 fitted to 250
    // gives blank, 4, 2, while 25 fitted to 9 keeps just its last digit, 5.
    const Case cases[] = {
        {"two digits keep the leading zero", 0, 7, 0, {7, 0}},
        {"two digits, leading blank", 1, 7, 0, {7, -1}},
        {"two digits past 99 wrap", 0, 123, 0, {3, 2}},
        {"three digits", 2, 45, 0, {5, 4, -1}},
        {"three digits at 100", 2, 100, 0, {0, 0, 1}},
        {"four digits", 3, 305, 0, {5, 0, 3, -1}},
        {"four digits at 0", 3, 0, 0, {0, -1, -1, -1}},
        {"fitted to 9 shows one digit even for 25", 4, 25, 9, {5, -1, -1, -1}},
        {"fitted to 99", 4, 7, 99, {-1, 7, -1, -1}},
        {"fitted to 250", 4, 42, 250, {-1, 4, 2, -1}},
        {"fitted to 9999", 4, 1234, 9999, {1, 2, 3, 4}},
    };
    const MGBattingDigits rules[4] = {MGBattingDigits::kTwo, MGBattingDigits::kTwoBlank, MGBattingDigits::kThree,
                                      MGBattingDigits::kFour};
    for (const Case& c : cases) {
        // Starting from hidden nodes means a digit can be seen only if the call itself uncovers
        // its node; nothing is left over from the case before.
        for (uint32_t n : nodes) obj->SetNodeHidden(n, 1);
        if (c.kind < 4) BattingShowDigits(obj, nodes, rules[c.kind], c.n);
        else BattingShowFitted(obj, nodes, c.n, c.maximum);
        EXPECT_EQ(Shown(obj, std::vector<uint32_t>(nodes, nodes + c.shown.size())), c.shown) << c.what;
        // Node 1 is frozen even where it ends up as the blank, as with 7 fitted to 99.
        EXPECT_NE(obj->FindNode(1)->flags & kCseNodeFrozen, 0u) << c.what;
    }
}

TEST(BattingPanelCount, ANumberCountsUpByAnEighthOfWhatIsLeftAtLeastOne) {
    struct Case {
        int32_t from, to;
        std::vector<int32_t> steps;
    };
    // From 0 to 100: 100 / 8 = 12, then 88 / 8 = 11 gives 23, then 77 / 8 = 9 gives 32, with the
    // fraction dropped. With 3 left the eighth is 0, so the step becomes 1. Once the target is
    // reached the number stays put.
    const Case cases[] = {
        {0, 100, {12, 23, 32, 40, 47}},
        {100, 0, {88, 77, 68, 60, 53}},
        {0, 3, {1, 2, 3, 3}},
        {5, 5, {5}},
    };
    for (const Case& c : cases) {
        int32_t s = c.from;
        for (int32_t expected : c.steps) {
            BattingCountUp(s, c.to);
            EXPECT_EQ(s, expected) << c.from << " -> " << c.to;
        }
    }
}

TEST_F(BattingPanelLayouts, PointsAddedWithinTheHoldTimeAddUpInTheTotalUpTo9999) {
    CSEObj* total = Main(MGBattingGetPointInfo::kObject);
    // With a multiplier of 1 the points go straight to the total, without the popup.
    panels->ShowPoints(300, 1);
    EXPECT_TRUE(panels->getPointInfo.shown);
    EXPECT_EQ(total->m_animId, 0) << "shown with its in animation";
    EXPECT_FLOAT_EQ(total->m_x, 480.0f);
    EXPECT_FALSE(total->IsHidden());
    Frames(30);
    panels->ShowPoints(9800, 1);
    // 300 + 9800 = 10100 is cut to 9999, the largest number the four digit nodes can show.
    EXPECT_EQ(panels->getPointInfo.target, 9999) << "capped";
    for (int i = 0; i < 200 && panels->getPointInfo.value != 9999; ++i) {
        Frames(1);
        ASSERT_TRUE(panels->getPointInfo.shown) << "shown while it counts";
    }
    EXPECT_EQ(panels->getPointInfo.value, 9999);
    EXPECT_EQ(Shown(total, {1, 2, 3, 4}), (std::vector<int32_t>{9, 9, 9, 9}));
    // 60 frames after it has arrived, the total goes.
    int frames = 0;
    while (panels->getPointInfo.shown && frames < 100) Frames(1), ++frames;
    // The 60 frames run from the moment the count arrives, so a long count does not shorten the
    // time the final total can be read.
    EXPECT_EQ(frames, 60);
    EXPECT_EQ(total->m_animId, 2);
}

TEST_F(BattingPanelLayouts, MultipliedPointsPopUpThenJoinTheTotal) {
    CSEObj* popup = Main(8);
    panels->ShowPoints(200, 3);
    EXPECT_TRUE(panels->popupShown);
    EXPECT_FLOAT_EQ(popup->m_x, 640.0f);
    // Frame 0 of the node stands for a multiplier of 2, so 3 is frame 1.
    EXPECT_EQ(Digit(popup, 3), 1) << "the multiplier's node at 3 - 2";
    EXPECT_FALSE(panels->getPointInfo.shown);
    panels->ShowPoints(100, 2);
    // 200 + 100 = 300: the points are added as passed in, and the multiplier does not change the
    // sum.
    EXPECT_EQ(panels->popupPoints, 300) << "added while it is up";
    Frames(29);
    EXPECT_TRUE(panels->popupShown);
    // The 30th frame closes the popup and hands its points to the total in the same step, so they
    // are not shown twice.
    Frames(1);
    EXPECT_FALSE(panels->popupShown);
    EXPECT_EQ(popup->m_animId, 2);
    EXPECT_TRUE(panels->getPointInfo.shown);
    EXPECT_EQ(panels->getPointInfo.target, 300);
}

TEST_F(BattingPanelLayouts, TheBallsLeftCountDownOneAFrameWithTheirPips) {
    CSEObj* obj = Main(MGBattingBackLInfo::kObject);
    panels->ShowThrown(20);
    // Node 27 holds the ones and 26 the tens. The pips start at node 5, one for each ball, so 20
    // balls light nodes 5 to 24.
    EXPECT_EQ(Shown(obj, {27, 26}), (std::vector<int32_t>{0, 2}));
    for (uint32_t pip = 5; pip <= 24; ++pip) EXPECT_FALSE(Hidden(obj, pip)) << pip;
    EXPECT_TRUE(panels->IsThrownIdle());
    panels->ShowBallsLeft(17);
    EXPECT_FALSE(panels->IsThrownIdle());
    Frames(1);
    // After one frame the count is 19: the 20th ball's pip, node 24, is gone and node 23 still
    // shows. Two more frames reach 17, where nodes from 5 + 17 = 22 on are hidden.
    EXPECT_EQ(Shown(obj, {27, 26}), (std::vector<int32_t>{9, 1}));
    EXPECT_TRUE(Hidden(obj, 24));
    EXPECT_FALSE(Hidden(obj, 23));
    Frames(2);
    EXPECT_TRUE(panels->IsThrownIdle());
    for (uint32_t pip = 5; pip <= 24; ++pip) EXPECT_EQ(Hidden(obj, pip), pip >= 5 + 17) << pip;
    panels->HideThrown();
    EXPECT_EQ(obj->m_animId, 2);
}

TEST_F(BattingPanelLayouts, TheResultPanelCountsToTheScoreThenShowsTheRecordAndTheRank) {
    CSEObj* result = Main(3);
    CSEObj* record = Main(4);
    // Hidden beforehand, so that the refused OpenResult below can be seen to leave the record
    // alone.
    record->SetHidden(1);
    EXPECT_FALSE(panels->OpenResult(4, 500, true, 1)) << "kind 4 has no result panel";
    EXPECT_FALSE(panels->resultOpen);
    EXPECT_TRUE(cues.cues.empty());
    EXPECT_TRUE(record->IsHidden());

    ASSERT_TRUE(panels->OpenResult(1, 40, true, 2));
    // The 1 passed to BattingCueId is not the course kind: the same cue is expected below for kind
    // 0.
    EXPECT_EQ(cues.cues, (std::vector<uint32_t>{BattingCueId(1, 12)}));
    EXPECT_EQ(Shown(result, {4, 5, 6, 7}), (std::vector<int32_t>{-1, 0, -1, -1})) << "the kind's node";
    // The rank stays hidden while the score counts and appears on arrival, together with the
    // record.
    for (uint32_t rank : {16u, 17u, 18u, 19u}) EXPECT_TRUE(Hidden(result, rank));
    EXPECT_FALSE(result->IsHidden());
    int frames = 0;
    while (!panels->resultArrived && frames < 100) Frames(1), ++frames;
    EXPECT_GT(frames, 3) << "counted up";
    EXPECT_EQ(Shown(result, {13, 12, 11, 10}), (std::vector<int32_t>{0, 4, -1, -1}));
    EXPECT_FALSE(record->IsHidden()) << "the new record";
    EXPECT_EQ(cues.cues.back(), BattingCueId(1, 17));
    EXPECT_FALSE(Hidden(result, 17)) << "rank 2's node";
    // False means no page follows; the same call starts the closing animation of both the result
    // and the record.
    EXPECT_FALSE(panels->NextResultPage());
    EXPECT_EQ(result->m_animId, 2);
    EXPECT_EQ(record->m_animId, 2);

    // Without a record, the decide jumps to the score; no rank node for index 4.
    cues.cues.clear();
    ASSERT_TRUE(panels->OpenResult(0, 3000, false, 4));
    // No frame is stepped after the jump, so the digits must be in place when the call returns.
    panels->JumpResultToTarget();
    EXPECT_EQ(Shown(result, {13, 12, 11, 10}), (std::vector<int32_t>{0, 0, 0, 3}));
    // The panel is reused, so node 17, lit for the first result, has to be hidden again. With no
    // record and no rank, the arrival cue stays silent too.
    for (uint32_t rank : {16u, 17u, 18u, 19u}) EXPECT_TRUE(Hidden(result, rank));
    EXPECT_EQ(cues.cues, (std::vector<uint32_t>{BattingCueId(1, 12)}));
}

TEST_F(BattingPanelLayouts, ThePitchInformationShowsTheTypesKindAndSpeedFor180Frames) {
    resource->pitchTypes.count = 2;
    resource->pitchTypes.rows[1].displayType = 2;
    // Equal low and high values leave one possible speed. The fraction is dropped, so 138.6 shows
    // as 138.
    resource->pitchTypes.rows[1].shownLow = resource->pitchTypes.rows[1].shownHigh = 138.6f;
    CSEObj* info = Main(2);
    panels->ShowPitchInfo(1);
    // Display types 0, 1 and 2 belong to nodes 13, 12 and 11, so type 2 shows node 11.
    EXPECT_EQ(Shown(info, {13, 12, 11}), (std::vector<int32_t>{-1, -1, 0})) << "display type 2";
    EXPECT_EQ(panels->pitchSpeedTarget, 138);
    Frames(60);
    EXPECT_EQ(Shown(info, {7, 6, 5}), (std::vector<int32_t>{8, 3, 1}));
    EXPECT_TRUE(panels->pitchInfoShown);
    // 60 + 120 = 180 frames since ShowPitchInfo. Unlike the points total, the time spent counting
    // up is included.
    Frames(120);
    EXPECT_FALSE(panels->pitchInfoShown) << "its display time is over";
    EXPECT_EQ(info->m_animId, 2);
    // A display type out of range counts as 0.
    resource->pitchTypes.rows[1].displayType = 7;
    panels->ShowPitchInfo(1);
    EXPECT_EQ(Shown(info, {13, 12, 11}), (std::vector<int32_t>{0, -1, -1}));
    panels->HidePitchInfo();
    EXPECT_FALSE(panels->pitchInfoShown);
}

TEST_F(BattingPanelLayouts, TheRankingCounterStandsAtItsAnchorAndTheSwingHintAsksForItsSprite) {
    CSEObj* anchor = Ranking(2);
    // Evaluate writes the anchor's position through this pointer. A screen position is not
    // negative here, so a leftover -1 would show that nothing was written.
    float at[2] = {-1.0f, -1.0f};
    anchor->AttachNodePosition(0x400, at, 1);
    anchor->Evaluate();
    ASSERT_GE(at[0], 0.0f);
    panels->ShowRanking();
    EXPECT_FLOAT_EQ(Ranking(0)->m_x, at[0]);
    EXPECT_FLOAT_EQ(Ranking(0)->m_y, at[1]);
    EXPECT_EQ(Ranking(0)->m_animId, 0);
    panels->SetRankingText(1234);
    EXPECT_STREQ(panels->rankingText, "1234");
    panels->HideRanking();
    EXPECT_EQ(Ranking(0)->m_animId, 2);

    // The list of submitted sprites is shared beyond this test, so it is cleared before the check
    // and again at the end.
    ClearSubmittedSpriteCommands();
    panels->Draw();
    EXPECT_TRUE(GetSubmittedSpriteCommands().empty());
    panels->swingHint = true;
    panels->Draw();
    ASSERT_EQ(GetSubmittedSpriteCommands().size(), 1u);
    EXPECT_EQ(GetSubmittedSpriteCommands()[0].words[0], 69);
    ClearSubmittedSpriteCommands();
}

TEST_F(BattingPanelLayouts, TheAimingCursorFollowsTheTargetingCamerasAimOnlyWhileItIsCurrent) {
    mg_camera_test::CameraWorld world;
    CSEObj* cursor = Main(5);
    panels->Bind();
    panels->UpdateAimCursor(nullptr, 0.0f, 0.0f);
    EXPECT_TRUE(cursor->IsHidden()) << "no targeting camera";
    MGBattingCamTargeting* camera = MGBattingCamTargeting::Create();
    ASSERT_NE(camera, nullptr);
    panels->UpdateAimCursor(camera, 0.1f, 0.05f);
    EXPECT_TRUE(cursor->IsHidden()) << "made but not the current camera";
    world.cameras->SetCurrentCamera(camera->camId);
    // The choice of camera is followed by an Update before the camera is expected to report itself
    // as current.
    world.cameras->Update();
    ASSERT_EQ(camera->IsCurrent(), 1);
    // A projection that scales x by 2 and y by 4 and divides by -z.
    const float projection[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, -1, 0, 0, 0, 0};
    // Written after the Update above, so that the cursor is computed from exactly these numbers.
    std::copy(projection, projection + 16, camera->m_projection);
    panels->UpdateAimCursor(camera, 0.1f, 0.05f);
    float bx = 0.0f, by = 0.0f;
    Brix::get_letterbox_size(&bx, &by, true);
    EXPECT_FALSE(cursor->IsHidden());
    // Aim (0.1, 0.05) is scaled to 0.1 * 2 = 0.2 and 0.05 * 4 = 0.2. With no letterbox that lands
    // at 640 + 128 = 768 across and 360 - 72 = 288 down; y is subtracted because the screen counts
    // downward. A letterbox widens the half-size that the 0.2 is taken of.
    EXPECT_FLOAT_EQ(cursor->m_x, 640.0f + 0.2f * (640.0f + bx));
    EXPECT_FLOAT_EQ(cursor->m_y, 360.0f - 0.2f * (360.0f + by));
    EXPECT_EQ(panels->aimShown, 1);
    // Released while the camera world still exists, followed by one more Update of its cameras.
    MGReleaseCamera(camera);
    world.cameras->Update();
}

}  // namespace
