#include "src/chase/chase_screens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "src/cse/layout.h"
#include "src/mission/mission_flags.h"
#include "src/msg/msg_choice.h"
#include "src/save_data/game_records.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/support/cse_projects.h"

namespace {

// Seven text nodes, 21 to 27, as many as the texts one draw of the panel prints: a leading text,
// then three pairs of rank and time.
zelk_test::CsbProjectSpec RankingProject() {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0, 0, 1, 1}}};
    zelk_test::CsbObjectSpec panel = zelk_test::csb_tree({21, 22, 23, 24, 25, 26, 27}, kCsbNodeText, 10);
    for (uint8_t id : {1, 2}) {
        zelk_test::CsbAnimSpec a;
        a.id = id;
        a.end = 10;
        panel.anims.push_back(a);
    }
    p.objects.push_back(panel);
    return p;
}

class ChaseSelectPanel : public msg_test::MsgWorld {
protected:
    // The project has to exist before the panel is created, because the panel's layout is built
    // from it.
    void SetUp() override {
        MsgWorld::SetUp();
        projects = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{"pjs_chase_ranking", RankingProject()}});
        for (int i = 0; i < 4; ++i) saved[i] = ChaseFormationTexts[i];
        for (int i = 0; i < 3; ++i) savedTimed[i] = ChaseFormationShortTexts[i];
        // chase_a and chase_c stand in both tables, chase_b and chase_d only in this one and
        // chase_x only in the short one, which gives the ranked and timed mixtures the cases below
        // need.
        ChaseFormationTexts[0] = "chase_a";
        ChaseFormationTexts[1] = "chase_b";
        ChaseFormationTexts[2] = "chase_c";
        ChaseFormationTexts[3] = "chase_d";
        ChaseFormationShortTexts[0] = "chase_a";
        ChaseFormationShortTexts[1] = "chase_c";
        ChaseFormationShortTexts[2] = "chase_x";
        panel = dynamic_cast<CActionChaseSelect*>(CreateAction(kActionChaseSelectId, nullptr));
        ASSERT_NE(panel, nullptr);
    }
    // The name tables are global, so the old pointers go back for later tests. The panel is
    // destroyed before the project that its layout came from.
    void TearDown() override {
        for (int i = 0; i < 4; ++i) ChaseFormationTexts[i] = saved[i];
        for (int i = 0; i < 3; ++i) ChaseFormationShortTexts[i] = savedTimed[i];
        manager.DestroyAll();
        projects.reset();
        MsgWorld::TearDown();
    }
    // Opens a choice of chases with the cursor on the option.
    void Offer(const char* highlighted) {
        SMsgChoiceRequest r;
        InitChoiceRequest(&r);
        r.options[0].text = highlighted;
        r.count = 1;
        ASSERT_NE(conversation->OpenChoice(r), nullptr);
        conversation->m_choice->SetCursor(0, 0);
    }
    // One step is enough for a new panel to report itself set up, as the first test asserts.
    void Step() {
        zelk_test::CseProjects::Pump();
        panel->Update();
        zelk_test::CseProjects::Frames(1);
    }
    // The texts printed by one draw, in order.
    std::vector<std::string> Printed() {
        const int32_t before = font.m_prints;
        panel->Draw();
        std::vector<std::string> out;
        // The font keeps its recent prints in a ring of eight, indexed by the running count. With
        // 6 prints before the draw and 7 made by it, entries 6, 7, 0, 1, 2, 3 and 4 are read. A
        // draw of more than eight texts would overwrite its own first ones.
        for (int32_t n = before; n < font.m_prints; ++n) out.push_back(font.m_recent[n % 8].text);
        return out;
    }
    int32_t PanelAnim() { return panel->GetLayout()->GetObj(0)->m_animId; }

    std::unique_ptr<zelk_test::CseProjects> projects;
    CActionChaseSelect* panel = nullptr;
    const char* saved[4] = {};
    const char* savedTimed[3] = {};
};

TEST_F(ChaseSelectPanel, WithoutAChoiceThePanelNeitherMovesNorDraws) {
    Step();
    ASSERT_TRUE(panel->IsSetUp());
    EXPECT_EQ(PanelAnim(), 2);  // set up on its out animation, stopped
    // The second step shows that a panel already set up stays on its out animation while no choice
    // is open.
    Step();
    EXPECT_EQ(PanelAnim(), 2);
    EXPECT_TRUE(Printed().empty());
}

TEST_F(ChaseSelectPanel, TimedChasesShowTheirBestTimesAndOtherRankedChasesDashes) {
    struct Case {
        const char* prefix;
        const char* choice;
        bool ranked;
        const char* times[3];
    };
    // The three timed chases are the built-in records 0-2 of a new game (difficulty 1); chase_a has a new best
    // on top of its built-in times, chase_c keeps them; chase_b and chase_d are ranked without a time column.
    save.ResetGameData();
    // Times are in seconds and the result is a place counted from 0. 1801 (30:01) lands behind the
    // built-in 25:00 and 30:00, at place 2. 1201 (20:01) then takes place 0 and pushes 30:01 off
    // the list of three.
    ASSERT_EQ(save.RecordChaseTime("chase_a", 1801), 2);
    ASSERT_EQ(save.RecordChaseTime("chase_a", 1201), 0);
    // The name looked up is the prefix followed by the choice: "chase_" and "a" find chase_a,
    // while "other_" and "a" make a name in neither table. Ranking and times are looked up
    // separately, so either can be there without the other.
    const Case cases[] = {
        {"chase_", "a", true, {" 00:20:01 ", " 00:25:00 ", " 00:30:00 "}},
        {"chase_", "c", true, {" 00:40:00 ", " 00:45:00 ", " 00:50:00 "}},
        {"", "chase_b", true, {"--:--:--", "--:--:--", "--:--:--"}},
        {"", "chase_x", false, {" 00:40:00 ", " 00:45:00 ", " 00:50:00 "}},  // timed but not ranked
        {"other_", "a", false, {"--:--:--", "--:--:--", "--:--:--"}},
    };
    for (const Case& c : cases) {
        panel->SetNamePrefix(c.prefix);
        Offer(c.choice);
        Step();
        EXPECT_EQ(panel->IsRanked(), c.ranked) << c.prefix << c.choice;
        const std::vector<std::string> texts = Printed();
        ASSERT_EQ(texts.size(), 7u);
        for (int i = 0; i < 3; ++i) {
            // Ranks are texts 1, 3 and 5, and times 2, 4 and 6. Text 0 is not checked.
            EXPECT_EQ(texts[size_t(1 + 2 * i)], std::to_string(i + 1));
            EXPECT_EQ(texts[size_t(2 + 2 * i)], c.times[i]) << c.prefix << c.choice << " rank " << i;
        }
        conversation->CloseChoice();
    }
}

// Animation 0 brings the panel in, 1 is its shown state and 2 takes it out.
TEST_F(ChaseSelectPanel, ARankedChaseBringsThePanelInAndAnotherTakesItOut) {
    Offer("chase_d");
    Step();
    EXPECT_EQ(PanelAnim(), 0);
    panel->GetLayout()->GetObj(0)->SetAnim(1, 0x40);  // the entrance has ended: shown
    // The option's text changes while the same choice stays open, so the panel must read the
    // highlighted name again on each update to notice it.
    conversation->m_choice->m_request.options[0].text = "nothing";
    Step();
    EXPECT_EQ(PanelAnim(), 2);
}

// Forty letters are cut to the prefix buffer's size less the terminator. A full name that does not
// fit is refused and leaves an empty string, not a shortened name.
TEST_F(ChaseSelectPanel, ThePrefixAndTheRankingNameAreBounded) {
    panel->SetNamePrefix(std::string(40, 'p').c_str());
    EXPECT_EQ(std::strlen(panel->GetNamePrefix()), kChaseNamePrefixBytes - 1);
    const std::string longChoice(300, 'c');
    Offer(longChoice.c_str());
    char name[kChaseRankingNameBytes];
    EXPECT_FALSE(panel->BuildRankingName(name, sizeof name));  // cut short: no chase
    EXPECT_STREQ(name, "");
}

class ChaseExplanation : public msg_test::MsgWorld {
protected:
    void TearDown() override {
        MissionAttributeStandIn = 0xFFFFFFFFu;
        EscapeMissionStandIn = 0;
        MsgWorld::TearDown();
    }
};

// State 0 waits for permission, 1 means the talk is requested, 2 that its record has been seen,
// and 3 that the record has gone and the action is marked killed.
TEST_F(ChaseExplanation, TheTalkIsRequestedOnlyWhenTheMissionAllowsAndEndsTheAction) {
    MissionAttributeStandIn = 0;  // no battle bit, no chase mission
    const int32_t modes = manager.m_modeRequestCount;
    auto* e = dynamic_cast<CActionChaseExplanation*>(CreateAction(kActionChaseExplanationId, nullptr));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(manager.m_modeRequestCount, modes + 1);
    EXPECT_NE(e->GetModeMask() & (1u << kChaseExplanationGameMode), 0u);
    e->SetTalkId(77);
    const int32_t requests = conversation->m_talkRequests;
    e->Update();
    EXPECT_EQ(e->GetState(), 0u);
    EscapeMissionStandIn = 1;
    // The mission now allows the talk, so the block count alone keeps the state at 0 here.
    conversation->talkBlockCount = 1;  // talks blocked
    e->Update();
    EXPECT_EQ(e->GetState(), 0u);
    EXPECT_EQ(conversation->m_talkRequests, requests);
    conversation->talkBlockCount = 0;
    e->Update();
    EXPECT_EQ(e->GetState(), 1u);
    EXPECT_EQ(conversation->m_talkRequests, requests + 1);
    EXPECT_EQ(conversation->m_lastTalk.speaker, 77);
    // A non-null record stands for a talk in progress. It must be seen once before its absence
    // counts as the end.
    SMsgTalk talk{};
    conversation->talkRecord = &talk;
    e->Update();
    EXPECT_EQ(e->GetState(), 2u);
    conversation->talkRecord = nullptr;
    e->Update();
    EXPECT_EQ(e->GetState(), 3u);
    EXPECT_NE(e->GetFlags() & kActionFlagKilled, 0u);
}

TEST_F(ChaseExplanation, TheFramesStepItInTheModeItHoldsTillItsTalkIsAsked) {
    MissionAttributeStandIn = 0;
    EscapeMissionStandIn = 1;
    auto* e = dynamic_cast<CActionChaseExplanation*>(CreateAction(kActionChaseExplanationId, nullptr));
    ASSERT_NE(e, nullptr);
    e->SetTalkId(77);
    const int32_t requests = conversation->m_talkRequests;
    // Here the manager steps the action, so the checks below use lower bounds: three frames are
    // enough for the request, whichever of them makes it.
    for (int i = 0; i < 3; ++i) manager.RunFrame();
    EXPECT_EQ(manager.m_gameMode, uint32_t(kChaseExplanationGameMode)) << "the explanation holds its mode";
    EXPECT_GE(e->GetState(), 1u) << "and takes its steps in it";
    EXPECT_GT(conversation->m_talkRequests, requests);
    EXPECT_EQ(conversation->m_lastTalk.speaker, 77) << "its talk asked";
}

// With bit 30 set, one update reaches state 1 under the same block count that held the action at
// state 0 in the first test.
TEST_F(ChaseExplanation, MissionBitThirtyRequestsTheTalkEvenWhileTalksAreBlocked) {
    MissionAttributeStandIn = 1u << 30;
    conversation->talkBlockCount = 1;
    auto* e = dynamic_cast<CActionChaseExplanation*>(CreateAction(kActionChaseExplanationId, nullptr));
    ASSERT_NE(e, nullptr);
    e->Update();
    EXPECT_EQ(e->GetState(), 1u);
}

}  // namespace
