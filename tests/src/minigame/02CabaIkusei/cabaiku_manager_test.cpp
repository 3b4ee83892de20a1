/*
 * Drives the club-training manager through its requests, its choice of a service event, the arming
 * of that event and the closing of the time panel. The fixture supplies the manager, the hostess's
 * saved values and the story flags; a test sets these, calls one manager method and compares the
 * members and flags it leaves. Requests come first in that chain: their total decides whether an
 * event is considered, and the newly met ones influence how good it is. The event choice also
 * draws from a global random generator, so tests that depend on a draw set its state to 0
 * beforehand.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "src/action/action_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_office_hooks.h"
#include "src/minigame/cabaret_selection.h"
#include "src/minigame/club_hostess.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/stage/stage_action.h"
#include "tests/src/minigame/02CabaIkusei/cabaiku_fixture.h"

namespace {

using cabaiku_test::CabaikuTest;
using namespace cabaiku_block;

class CabaikuManager : public CabaikuTest {
protected:
    // Writes the saved values that the event choice reads. One number serves looks, intelligence
    // and conversation, so the three skills always stand at the same level here.
    void Hostess(int16_t motivation, int16_t stress, int16_t skills, int16_t luck = 0) {
        Girl().Set(kMotivationAt, motivation);
        Girl().Set(kStressAt, stress);
        for (uint32_t at : {kLooksAt, kIntelligenceAt, kConversationAt}) Girl().Set(at, skills);
        Girl().Set(kLuckAt, luck);
    }
    // Sets the two counts directly, without going through CountMetRequests, so a test can choose a
    // total and a newly met number without raising request flags.
    void Met(uint8_t total, uint8_t now) {
        manager->m_requestsMet = total;
        manager->m_requestsMetNow = now;
    }
};

// The manager lives from the first load on: with it alone (no office opened yet) the human draw finds the
// raised hostesses' saved looks and the sound code the hostess being raised; when it goes they answer plainly.
TEST_F(CabaikuManager, TheManagerAloneLetsTheDrawAndTheSoundsReachTheRaisedHostesses) {
    // The fixture's manager and hooks are removed first, so whatever answers below was put in
    // place by the new manager's constructor.
    delete manager;
    RemoveCabaikuHooks();
    manager = new CActionCabaikuManager();
    for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(GetClubSavedDress(n), GetCabaikuGirlRecord(n).Bytes()) << n;
    GetCabaikuTrainingState().SetCurrentHostess(1);
    EXPECT_EQ(GetCabaretSelection(), 4) << "no time panel";
    manager->StartTimeDisplay();
    EXPECT_EQ(GetCabaretSelection(), 1);
    delete manager;
    // The fixture still holds this pointer, so it is cleared once the manager is gone.
    manager = nullptr;
    EXPECT_EQ(GetClubSavedDress(0), ClubSavedDress[0]);
    EXPECT_EQ(GetCabaretSelection(), CabaretSelectionStandIn);
}

// Each request owns one bit in m_metRequestBits, and the newly met number counts bits that were
// not set before the call. Bits follow the order of the requests, not the flag numbers: flag 667
// takes bit 0 and flag 726 takes bit 17, although the two are 59 apart.
TEST_F(CabaikuManager, CountsEachRequestFlagOnceAndWhatIsNewlyMet) {
    Flag(667);
    Flag(726);
    manager->CountMetRequests();
    EXPECT_EQ(manager->GetRequestsMet(), 2);
    EXPECT_EQ(manager->GetRequestsMetNow(), 2);
    EXPECT_EQ(manager->m_metRequestBits, 1u | 1u << 17);
    Flag(667, 0);  // a met request stays met
    Flag(702);
    // The first two requests keep their bits, even the one whose flag was cleared, so the total
    // rises from 2 to 3 while just one, flag 702, is new.
    manager->CountMetRequests();
    EXPECT_EQ(manager->GetRequestsMet(), 3);
    EXPECT_EQ(manager->GetRequestsMetNow(), 1);
    manager->ClearRequests();
    EXPECT_EQ(manager->GetRequestsMet(), 0);
    EXPECT_EQ(manager->m_metRequestBits, 0u);
}

TEST_F(CabaikuManager, NoMetRequestChoosesNothingButClearsTheOutcomeFlags) {
    // These values would lead to a bad event if a request had been met, so the empty result comes
    // from the request total of 0 alone.
    Hostess(10000, 9000, 10000);
    for (int32_t n : {751, 767, 769}) Flag(n);
    manager->m_flags = kCbmCustomerAngry | kCbmCustomerPleased | kCbmCloseWhenMissionEnds;
    g_Random15State = 0;
    EXPECT_EQ(manager->RollServiceEvent(0), 0);
    EXPECT_EQ(manager->GetServiceEvent(), kCabaikuNoServiceEvent);
    EXPECT_FALSE(IsSet(751) || IsSet(767) || IsSet(769));
    // The angry and pleased bits belong to the previous event and go, while the bit asking for the
    // panel to close with the mission is unrelated and must survive.
    EXPECT_EQ(manager->m_flags, kCbmCloseWhenMissionEnds);
    EXPECT_EQ(g_Random15State, 0u) << "nothing drawn";
}

// A non-zero mode asks what would happen without choosing anything. With the same hostess, mode 0
// answers 0 because high stress yields a bad event; the probe leaves that draw out and reports on
// the good one. It still draws, so later random results shift after a probe.
TEST_F(CabaikuManager, AProbeOnlyAdvancesTheGenerator) {
    Hostess(10000, 9000, 10000);
    Met(4, 4);
    for (int32_t n : {751, 767}) Flag(n);
    g_Random15State = 0;
    EXPECT_EQ(manager->RollServiceEvent(1), 1) << "the bad draw is skipped when probing, the good one answers";
    EXPECT_EQ(manager->GetServiceEvent(), kCabaikuNoServiceEvent);
    EXPECT_EQ(manager->GetGoodLevel(), 0);
    EXPECT_EQ(manager->GetBadLevel(), 0);
    EXPECT_TRUE(IsSet(751) && IsSet(767)) << "a probe clears nothing";
    EXPECT_NE(g_Random15State, 0u);
}

TEST_F(CabaikuManager, TheEventFollowsStressMotivationAndTheNewlyMetRequests) {
    // Each case gives the hostess's state and the newly met requests, then the expected answer,
    // the good and bad levels and the events that may be drawn for that level. The answer is 1 for
    // a good event alone; a bad event answers 0.
    struct Case {
        const char* what;
        int16_t motivation, stress;
        uint8_t now;
        int32_t wantAnswer;
        uint8_t wantGood, wantBad;
        std::vector<uint8_t> events;
    };
    // Stress is considered before motivation: at 9000 or 6000 a hostess with full motivation still
    // gets a bad event. Without stress, full motivation gives level 3 with four new requests and
    // level 2 with three, motivation 6000 gives level 1 and exactly 5000 gives nothing.
    const Case cases[] = {
        {"high stress: a bad event, no good branch", 10000, 9000, 4, 0, 0, 3, {19, 20, 21}},
        {"stress above 5000: a milder bad event", 10000, 6000, 4, 0, 0, 2, {24, 25, 26, 23}},
        {"tired and unmotivated", 1000, 3000, 0, 0, 0, 1, {17, 18, 22, 28}},
        {"full motivation and four new requests", 10000, 0, 4, 1, 3, 0, {12}},
        {"full motivation and three new requests", 10000, 0, 3, 1, 2, 0, {9, 10, 11, 13, 14, 15}},
        {"some motivation", 6000, 0, 0, 1, 1, 0, {4, 5, 6, 7, 8}},
        {"too little motivation", 5000, 0, 0, 0, 0, 0, {kCabaikuNoServiceEvent}},
    };
    for (const Case& c : cases) {
        Hostess(c.motivation, c.stress, 10000);
        Met(5, c.now);
        // m_serviceEvent is not reset between cases, so the last case also shows that a roll
        // without a result clears the event left by the case before it.
        manager->m_goodLevel = manager->m_badLevel = 0;
        ResetStory();
        g_Random15State = 0;  // the next draw is 127, which passes every chance here
        EXPECT_EQ(manager->RollServiceEvent(0), c.wantAnswer) << c.what;
        EXPECT_EQ(manager->GetGoodLevel(), c.wantGood) << c.what;
        EXPECT_EQ(manager->GetBadLevel(), c.wantBad) << c.what;
        bool listed = false;
        for (uint8_t e : c.events) listed = listed || e == manager->GetServiceEvent();
        EXPECT_TRUE(listed) << c.what << ": event " << int(manager->GetServiceEvent());
        // Flag 751 goes with a bad event, so it must be set exactly when a bad level was reached.
        EXPECT_EQ(IsSet(751), c.wantBad > 0) << c.what;
    }
}

// Motivation, stress and requests are all good enough for a top event, so the skill value of 4999,
// just under 5000, is what prevents it.
TEST_F(CabaikuManager, AHostessNotYetGoodLookingGetsNoGoodEvent) {
    Hostess(10000, 0, 4999);  // level 1
    Met(5, 5);
    g_Random15State = 0;
    EXPECT_EQ(manager->RollServiceEvent(0), 0);
    EXPECT_EQ(manager->GetServiceEvent(), kCabaikuNoServiceEvent);
}

// Two conditions are needed before Update arms an event: one must have been chosen and flag 734
// must be set. Arming sets the event bit and flag 770 and draws a countdown, which has to stay
// from 1 to 30.
TEST_F(CabaikuManager, AnEventIsArmedOnTheClubFloorWithACountdownWithinTheFade) {
    manager->SetTimeDisplayOn(1);
    manager->m_serviceEvent = 9;
    manager->Update();
    EXPECT_EQ(manager->m_flags & kCbmEventArmed, 0u) << "not before the floor flag";
    Flag(734);
    g_Random15State = 0;
    manager->Update();
    EXPECT_NE(manager->m_flags & kCbmEventArmed, 0u);
    EXPECT_TRUE(IsSet(770));
    EXPECT_GE(manager->m_countdown, 1);
    EXPECT_LE(manager->m_countdown, 30);
    // Close undoes the arming: flag 770 goes, the time display is switched off and every manager
    // flag returns to 0.
    manager->Close();
    EXPECT_FALSE(IsSet(770));
    EXPECT_FALSE(manager->IsTimeDisplayOn());
    EXPECT_EQ(manager->m_flags, 0u);
}

TEST_F(CabaikuManager, TablesAndTrainingFlags) {
    EXPECT_EQ(GetCabaikuEventNumber(0), 29120);
    EXPECT_EQ(GetCabaikuEventNumber(29), 24090);
    // An index past the end of a table gives 0 or an empty name instead of reading beyond it. The
    // customer names count from 1, so index 9 is man_10, while the colleague at index 4 is cava04.
    EXPECT_EQ(GetCabaikuEventNumber(30), 0);
    EXPECT_STREQ(GetCabaikuSceneName(4), "MGM_24120");
    EXPECT_STREQ(GetCabaikuSceneName(31), "");
    EXPECT_STREQ(GetCabaikuCustomerModelName(9), "c_em_kcb_man_10");
    EXPECT_STREQ(GetCabaikuColleagueModelName(4), "c_ew_cors_cava04");
    EXPECT_STREQ(GetCabaikuExtraModelName(2), "");
    SetCabaikuTrainingFlag(3);
    SetCabaikuTrainingFlag(31);
    // The flags fill one 32-bit word, so flag 32 has no place and is ignored. Flags 3 and 31 give
    // 0x80000008; had 32 wrapped round to bit 0, the word would end in 9.
    SetCabaikuTrainingFlag(32);
    EXPECT_TRUE(TestCabaikuTrainingFlag(3));
    EXPECT_EQ(GetCabaikuTrainingState().FlagWord(), 0x80000008u);
    ClearCabaikuTrainingFlags(3);
    EXPECT_FALSE(TestCabaikuTrainingFlag(3));
    // Without a time display the answer is 4, a value outside the hostesses 0 to 3; once it is on,
    // the hostess being trained is returned.
    EXPECT_EQ(GetCabaikuVoiceHostess(), 4);
    GetCabaikuTrainingState().SetCurrentHostess(2);
    manager->SetTimeDisplayOn(1);
    EXPECT_EQ(GetCabaikuVoiceHostess(), 2);
}


// The time panel closes by itself on the frame the game leaves the club-training story: after a quit through
// the select menu once the mission ends, when the mission no longer carries the story's attributes, or once
// a stage other than the club has loaded.
TEST_F(CabaikuManager, TheTimePanelClosesItselfWhenTheStoryLeavesTheClub) {
    constexpr uint32_t kAll = 0xFFFFFFFFu;
    // Any one of these three attributes keeps the panel open, so the panel closes only when all
    // three are absent.
    constexpr uint32_t kStoryBits = 1u << 31 | 1u << 27 | 1u << 28;
    struct Case {
        const char* what;
        bool quit;             // bit 24: the player quit through the select menu
        int32_t missionState;  // of the current mission
        uint32_t attributes;
        int32_t stage;  // -1: no stage action
        bool loaded;
        bool closes;
    };
    const Case cases[] = {
        {"quit, mission ending", true, eMissionStopping, kAll, -1, false, true},
        {"quit, mission still running", true, eMissionRunning, kAll, -1, false, false},
        {"mission ending without a quit", false, eMissionStopping, kAll, -1, false, false},
        {"none of attributes 31, 27, 28", false, eMissionRunning, kAll & ~kStoryBits, -1, false, true},
        {"attribute 31 alone", false, eMissionRunning, 1u << 31, -1, false, false},
        {"attribute 27 alone", false, eMissionRunning, 1u << 27, -1, false, false},
        {"attribute 28 alone", false, eMissionRunning, 1u << 28, -1, false, false},
        {"another stage, loaded", false, eMissionRunning, kAll, 5, true, true},
        {"the club, loaded", false, eMissionRunning, kAll, 2, true, false},
        {"another stage, still loading", false, eMissionRunning, kAll, 5, false, false},
    };
    // The manager reads the current stage through the global action manager, so a local one takes
    // its place and each case can decide whether a stage exists.
    CActionManager actions;
    CActionManager* const savedActions = g_pActionManager;
    g_pActionManager = &actions;
    CMission* const savedMission = CurrentMissionStandIn;
    const uint32_t savedAttributes = MissionAttributeStandIn;
    CMission mission;
    CurrentMissionStandIn = &mission;
    for (const Case& c : cases) {
        CActionStage* stage = nullptr;
        if (c.stage >= 0) {
            stage = new CActionStage(7, 12, 4, kActionNoParent);
            stage->m_stageId = c.stage;
            if (c.loaded) stage->stageStateFlags |= CActionStage::kStageLoaded;
        }
        mission.m_state = c.missionState;
        MissionAttributeStandIn = c.attributes;
        // The panel is opened again for each case, since a case that closes it leaves no layout
        // behind.
        manager->StartTimeDisplay();
        ASSERT_NE(manager->GetTimeLayout(), nullptr) << c.what;
        if (c.quit) manager->m_flags |= kCbmCloseWhenMissionEnds;
        manager->Update();
        EXPECT_EQ(manager->GetTimeLayout() == nullptr, c.closes) << c.what;
        EXPECT_EQ(manager->IsTimeDisplayOn(), !c.closes) << c.what;
        if (c.quit) {
            // The quit request is used up together with the panel and stays pending as long as the
            // mission is still running.
            EXPECT_EQ((manager->m_flags & kCbmCloseWhenMissionEnds) != 0, !c.closes) << c.what;
        }
        // Cases that leave the panel open would pass their flags, the pending quit included, on to
        // the next case without this.
        manager->Close();
        if (stage != nullptr) {
            // Destruction is queued, so the flush is needed for the stage to be gone before the
            // next case runs.
            actions.DestroyAction(stage);
            actions.FlushDestroyQueue();
        }
    }
    // The globals point at objects local to this test, so they are put back before those go out of
    // scope.
    CurrentMissionStandIn = savedMission;
    MissionAttributeStandIn = savedAttributes;
    g_pActionManager = savedActions;
}

}  // namespace
