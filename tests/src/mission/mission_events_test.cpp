/*
 * Checks how missions share actions, pass events and decide when to go on. Requests through a
 * mission or straight to the shared action manager count references, and the action with that id
 * exists until the last one is released. Events are posted to a bounded queue, then dispatched to
 * listeners in an order set by priority and event. The compare tests answer wait conditions by
 * looking up live actions and global state, so many tests first create or destroy the action
 * concerned. A few conditions also change what they read, which makes the order of the checks
 * matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/mission/mission_action_manager.h"
#include "src/mission/mission_compare.h"
#include "src/mission/mission_requests.h"
#include "src/mission/scenario_manager.h"
#include "src/action/action_visible_manager.h"
#include "src/msg/action_cellular.h"
#include "src/msg/ccc.h"
#include "src/ptc/ptc_manager.h"
#include "src/action/action_continue.h"
#include "src/file/file_archive_kinds.h"
#include "src/action/action_event.h"
#include "src/action/action_movie.h"
#include "src/action/action_tutorial.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/hud/start_caption.h"
#include "src/menu/action_ability.h"
#include "src/sound/sound_cue.h"
#include "src/stage/battle_finish.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "tests/src/mission/mission_fixture.h"
#include "tests/support/caption_record_writer.h"

namespace {

// Serves as the action id that most of the sharing tests request; 69 is used where a second,
// different id is needed.
constexpr int32_t kContinue = 62;

TEST_F(MissionGame, ASharedActionLivesUntilItsLastHolderReleasesIt) {
    // A size argument of 0 does not give an empty array: the manager still has 128 records.
    CMissionActionManager shared(0);
    EXPECT_EQ(shared.Count(), 128);
    shared.Request(kContinue, kNoActionId);
    CActionBase* action = GetActionById(kContinue);
    ASSERT_NE(action, nullptr);
    shared.Request(kContinue, kNoActionId);
    EXPECT_EQ(GetActionById(kContinue), action);  // no second action
    shared.Release(kContinue);
    EXPECT_EQ(GetActionById(kContinue), action);
    // FindLive gives the record's index, or kNone when the id has no live record, so it has to be
    // called while a reference is still held. The count runs 1, 2, 1, 0 through this test.
    EXPECT_EQ(shared.GetRecord(shared.FindLive(kContinue))->refs, 1);
    shared.Release(kContinue);
    EXPECT_EQ(GetActionById(kContinue), nullptr);
    EXPECT_EQ(shared.FindLive(kContinue), CMissionActionManager::kNone);
    // The record given back is free again, so the search returns slot 0, the one just used.
    EXPECT_EQ(shared.FindFree(), 0);
}

TEST_F(MissionGame, ARetainedActionIsTakenOverByTheNextRequestWithoutASecondCount) {
    CMissionActionManager shared;
    shared.Request(kContinue, kNoActionId);
    shared.Retain(kContinue);
    shared.Request(kContinue, kNoActionId);
    const auto* record = shared.GetRecord(shared.FindLive(kContinue));
    // Request, Retain, Request ends at 2 references, not 3, and the retained mark is used up. One
    // Release therefore still leaves the action alive.
    EXPECT_EQ(record->refs, 2);
    EXPECT_EQ(record->retained, 0);
    shared.Release(kContinue);
    EXPECT_NE(GetActionById(kContinue), nullptr);
}

TEST_F(MissionGame, AFullRecordArrayCreatesNothing) {
    // With room for one record, the first request fills the array. The second must not create its
    // action, since there would be no record to count its references or to end it by.
    CMissionActionManager shared(1);
    shared.Request(kContinue, kNoActionId);
    shared.Request(69, kNoActionId);
    EXPECT_EQ(GetActionById(69), nullptr);
}

TEST_F(MissionGame, AMissionReleasesEachOwnedEntryOnceAndRefusesRequestsWithItsListFull) {
    CMission& mission = *Manager().m_mainMission;
    mission.RequestAction(kContinue, kNoActionId);
    mission.RequestAction(kContinue, kNoActionId);
    mission.RequestAction(69, kNoActionId);
    mission.ReleaseAllActions();
    EXPECT_EQ(GetActionById(kContinue), nullptr);  // both references given back: no leak
    EXPECT_EQ(GetActionById(69), nullptr);
    // Entries are reset as they are released, so a second ReleaseAllActions would find nothing to
    // give back twice.
    for (int32_t i = 0; i < kMissionOwnedActions; ++i) EXPECT_EQ(mission.m_ownedActions[i], kNoActionId);

    // Fills the list with distinct ids that are not kNoActionId, leaving no free entry for the
    // next request.
    for (int32_t i = 0; i < kMissionOwnedActions; ++i) mission.m_ownedActions[i] = 500 + i;
    mission.RequestAction(kContinue, kNoActionId);
    EXPECT_EQ(GetActionById(kContinue), nullptr);  // nobody would ever release it
    // The filler ids were never requested, so they are wiped by hand instead of released, which
    // also makes room for the request below.
    for (int32_t i = 0; i < kMissionOwnedActions; ++i) mission.m_ownedActions[i] = kNoActionId;

    mission.RequestAction(kContinue, kNoActionId);
    CMissionActionManager& shared = *Manager().m_actions;
    // This second reference belongs to nobody's list. The count is now 2: the first ReleaseAction
    // clears the mission's entry and takes it to 1, the second finds no entry but still takes it
    // to 0.
    shared.Request(kContinue, kNoActionId);
    mission.ReleaseAction(kContinue);
    mission.ReleaseAction(kContinue);  // not in the list any more: still released in the shared manager
    EXPECT_EQ(GetActionById(kContinue), nullptr);
}

TEST_F(MissionGame, CommandsAndRequestsOfOtherSubsystemsAreQueuedAsMissionEvents) {
    CMissionCallBack& queue = *Manager().m_callbacks;
    // The count is compared with its starting value, so events already waiting in the queue do not
    // upset the test.
    const int32_t before = queue.Count();
    // Both side lists are emptied first, so finding them empty afterwards proves that these two
    // requests did not land there.
    g_MissionCommandRequests.clear();
    ActiveMissionRequestsStandIn().clear();
    RequestMissionCommand(11);
    PostActiveMissionRequest(12);
    EXPECT_EQ(queue.Count(), before + 2);
    EXPECT_TRUE(g_MissionCommandRequests.empty()) << "with a manager nothing is kept aside";
    EXPECT_TRUE(ActiveMissionRequestsStandIn().empty());
    std::vector<int32_t> heard;
    CMissionCallBackListener listener(0, "test");
    // The event number is captured by value because the loop variable is gone by the time of the
    // dispatch, while heard is captured by reference and is declared before the listener so that
    // it outlives it.
    for (int32_t e : {11, 12}) listener.Bind(e, std::function<void()>([&heard, e] { heard.push_back(e); }));
    queue.Dispatch(nullptr);
    EXPECT_EQ(heard, (std::vector<int32_t>{11, 12}));
}

TEST(MissionEvents, ThirtyThreeEventsInAFrameDispatchTheFirstThirtyTwo) {
    CMissionCallBack queue;
    std::vector<int32_t> heard;
    CMissionCallBackListener listener(0, "test");
    for (int32_t e = 0; e < kMissionEventCount; ++e) listener.Bind(e, std::function<void()>([&, e] { heard.push_back(e); }));
    // Posts 0 to 12 over and over. The 32nd post is 31 % 13 = 5 and is the last one kept; the
    // 33rd, 32 % 13 = 6, finds the queue full and is dropped without displacing an earlier event.
    for (int32_t i = 0; i < 33; ++i) queue.Post(i % 13);
    EXPECT_EQ(queue.Count(), 32);
    queue.Dispatch(nullptr);
    ASSERT_EQ(heard.size(), 32u);
    EXPECT_EQ(heard[31], 31 % 13);
    EXPECT_EQ(queue.Count(), 0);
    // A dispatch empties the queue back to its first slot, so every later frame has the whole room again.
    heard.clear();
    // Three rounds of 20 make 60 events, more than the 32 slots. If a dispatch did not return to
    // the first slot, the second round would already run out of room at 40.
    for (int32_t round = 0; round < 3; ++round) {
        for (int32_t i = 0; i < 20; ++i) queue.Post(4);
        queue.Dispatch(nullptr);
    }
    EXPECT_EQ(heard.size(), 60u);
}

// Listeners stand in ascending priority, and equal priorities in order of creation. Events 2 and 4
// walk that list forward, giving -5, 10, 11, 30; events 0, 5, 6 and 7 walk it backward, which also
// reverses the two listeners of equal priority.
TEST(MissionEvents, BackwardEventsReachTheHighestPriorityFirstAndOthersTheLowest) {
    std::vector<int32_t> order;
    CMissionCallBackListener high(30, "high");
    CMissionCallBackListener low(-5, "low");
    CMissionCallBackListener mid(10, "mid");
    CMissionCallBackListener midSecond(10, "mid2");
    // Binding callbacks does not register a listener. Made with false, this one is never called,
    // although its priority of 99 would put it at one end of each expected order.
    CMissionCallBackListener silent(99, false, "not registered");
    for (CMissionCallBackListener* l : {&high, &low, &mid, &midSecond, &silent})
        for (int32_t e : {0, 2, 4, 5, 6, 7})
            l->Bind(e, std::function<void()>([&order, l, &mid, &midSecond] {
                // The two middle listeners share priority 10, so the second is logged as 11 to
                // tell them apart; 11 is a label here, not a priority.
                order.push_back(l == &mid ? 10 : l == &midSecond ? 11 : l->GetPriority());
            }));
    CMissionCallBack queue;
    struct Case {
        int32_t event;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {{0, {30, 11, 10, -5}}, {5, {30, 11, 10, -5}}, {6, {30, 11, 10, -5}},
                          {7, {30, 11, 10, -5}}, {2, {-5, 10, 11, 30}}, {4, {-5, 10, 11, 30}}};
    for (const Case& c : cases) {
        order.clear();
        queue.Notify(c.event, nullptr);
        EXPECT_EQ(order, c.expected) << c.event;
    }
    EXPECT_FALSE(silent.IsRegistered());
    // Taking one listener out leaves its neighbour of equal priority in place and the order of the
    // rest unchanged.
    mid.Unregister();
    order.clear();
    queue.Notify(2, nullptr);
    EXPECT_EQ(order, (std::vector<int32_t>{-5, 11, 30}));
}

TEST_F(MissionGame, CompareConditionsReadTheFightModeAndTheFalseEntries) {
    CMissionVal* val = GetMissionVal();
    for (int32_t mode : {0, 1, 2}) {
        // Condition 7 matches mode 1 and condition 8 matches mode 2, so mode 0 satisfies neither.
        // The ids in the inner loop answer false in all three modes, including the out-of-range
        // -1.
        val->fightMode = mode;
        EXPECT_EQ(EvaluateCompareCondition(7), mode == 1);
        EXPECT_EQ(EvaluateCompareCondition(8), mode == 2);
        for (int32_t never : {1, 2, 4, 12, -1}) EXPECT_FALSE(EvaluateCompareCondition(never));
        EXPECT_FALSE(EvaluateCompareCondition(5)) << "no tutorial window";
        EXPECT_FALSE(EvaluateCompareCondition(6)) << "no tutorial window";
    }
    // Condition 0 is not a plain read: any evaluation that finds the value set also clears it, so
    // asking twice does not give two independent answers.
    val->heatActionActive = 5;
    EXPECT_TRUE(EvaluateCompareCondition(0));
    EXPECT_EQ(val->heatActionActive, 0);
}

TEST_F(MissionGame, CompareTestsAnswerWithoutTheirActions) {
    CMissionCompare& compare = *Manager().m_mainMission->m_compare;
    EXPECT_TRUE(compare.IsActionAbsent(kContinue));
    EXPECT_TRUE(compare.IsBgmReady());
    // The talk action may or may not exist at this point. If it does, its states are tried first
    // and it is then destroyed, so that the check after this block really runs without it.
    if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) {
        for (int32_t state : {6, 7, 8, 0}) {
            talk->state = state;
            EXPECT_EQ(compare.IsTalkDataLoaded(), state == 6 || state == 7) << state;
        }
        talk->DestroyNow();
    }
    EXPECT_FALSE(compare.IsTalkDataLoaded());
    // Absence does not always mean ready: missing talk data and missing stage areas hold the wait,
    // while a missing caption or music lets it pass.
    EXPECT_FALSE(compare.AreAllStageAreasReady());
    EXPECT_TRUE(compare.IsStartCaptionDone());
    EXPECT_TRUE(compare.WaitBgmChange(0, 0));
    EXPECT_FALSE(compare.TestScenarioCondition(-1, 5));
    CScenarioManager::Scenario s;
    s.conditions[5] = true;
    scenarios->m_groups.push_back(CScenarioManager::Group{1, 0, {s}});
    // The argument packs two numbers: 1 << 16 has 1 in its upper half, matching the group just
    // added, and 0 in its lower half for that group's single scenario. Its flag 5 is set and flag
    // 6 is not, hence the opposite answers.
    EXPECT_TRUE(compare.TestScenarioCondition5(1 << 16));
    EXPECT_FALSE(compare.TestScenarioCondition6(1 << 16));
}

}  // namespace

namespace {

TEST_F(MissionGame, TheStartWaitsAnswerAsTheirTableSaysWithoutTheirActions) {
    const CMissionCompare& compare = *Manager().m_mainMission->m_compare;
    if (CActionBase* music = GetActionById(kBgmManagerActionId)) music->DestroyNow();
    struct Case {
        const char* what;
        bool answer;
        bool expected;
    };
    // The answers are computed while this table is being built, so the music action has to be gone
    // before this point. The caption entry is the odd one out: it asks whether something is on
    // show, so absence answers false.
    const Case cases[] = {
        {"finish effect", compare.IsFinishEffectDone(), true},
        {"placement", compare.IsPlacementReady(), true},
        {"event or movie idle", compare.IsEventOrMovieIdle(), true},
        {"event and movie done", compare.IsEventAndMovieDone(), true},
        {"caption shown", compare.IsCaptionShown(0), false},
        {"action ready", compare.IsActionReady(200), true},
        {"music idle", compare.IsBgmIdle(), true},
        {"stage inner object", compare.IsStageSubReady(), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;
}

// The field's start waits for the phone only while it plays a call or is kept busy; an idle phone, which
// the field itself requests, lets it go on.
TEST_F(MissionGame, ThePhoneWaitHoldsOnlyWhileThePhoneIsBusy) {
    const CMissionCompare& compare = *Manager().m_mainMission->m_compare;
    EXPECT_TRUE(compare.IsPhoneIdle()) << "no phone";
    auto* phone = dynamic_cast<CActionCellular*>(CreateAction(kCellularActionId, GetActionById(0)));
    ASSERT_NE(phone, nullptr);
    EXPECT_TRUE(compare.IsPhoneIdle());
    // Each cause is switched off again before the next is tried, so either one alone is shown to
    // hold the wait.
    phone->m_messagePlayerRunning = true;
    EXPECT_FALSE(compare.IsPhoneIdle()) << "a call plays";
    phone->m_messagePlayerRunning = false;
    phone->m_busy = 1;
    EXPECT_FALSE(compare.IsPhoneIdle()) << "busy";
    phone->m_busy = 0;
    EXPECT_TRUE(compare.IsPhoneIdle());
}

TEST_F(MissionGame, TheFinishEffectWaitsForItsVariantsLengthButNotWhileTheAbilityScreenIsUp) {
    const CMissionCompare& compare = *Manager().m_mainMission->m_compare;
    auto* finish = dynamic_cast<CActionEffectFinishBattle*>(CreateAction(118, GetActionById(0)));
    ASSERT_NE(finish, nullptr);
    finish->StartFinish();
    // The counter has to go past 240, not just reach it: after 240 updates the wait still holds,
    // and the 241st ends it.
    for (int32_t i = 0; i < 240; ++i) finish->Update();
    EXPECT_FALSE(compare.IsFinishEffectDone()) << "240 frames are not yet past the first variant";
    finish->Update();
    EXPECT_TRUE(compare.IsFinishEffectDone());
    auto* ability = dynamic_cast<CActionAbility*>(CreateAction(kAbilityActionId, GetActionById(0)));
    ASSERT_NE(ability, nullptr);
    // With the ability screen showing, asking the question also rewinds the effect: its counter
    // falls from 241 to 5 or less, so the wait has nearly its whole length ahead of it again.
    ability->m_showing = 1;
    EXPECT_FALSE(compare.IsFinishEffectDone());
    EXPECT_LE(finish->GetCounter(), 5u) << "the screen holds the effect near its start";
}

TEST_F(MissionGame, TheCutSceneDecidesTheEventWaitsAndAMovieMustBeReleasedOrPrepared) {
    const CMissionCompare& compare = *Manager().m_mainMission->m_compare;
    auto* movie = dynamic_cast<CActionMovie*>(CreateAction(kMovieActionId, GetActionById(0)));
    ASSERT_NE(movie, nullptr);
    // A movie without its player has been released but is not prepared.
    EXPECT_TRUE(compare.IsEventOrMovieIdle());
    EXPECT_FALSE(compare.IsEventAndMovieDone());
    // The movie is removed so that the cut scene alone decides the answers below.
    movie->DestroyNow();
    auto* event = dynamic_cast<CActionEvent*>(CreateAction(kActionIdEvent, GetActionById(0)));
    ASSERT_NE(event, nullptr);
    // The status is read from the event instead of being assumed, so the test holds whichever
    // state a new event starts in, provided both waits agree with it.
    const bool ended = event->GetStatus() == kEventStatusFinished;
    EXPECT_EQ(compare.IsEventOrMovieIdle(), ended);
    EXPECT_EQ(compare.IsEventAndMovieDone(), ended);
}

TEST_F(MissionGame, TheCaptionWaitNamesTheCaptionRecordOnShow) {
    const CMissionCompare& compare = *Manager().m_mainMission->m_compare;
    auto* caption = dynamic_cast<CActionStartCaption*>(CreateAction(kStartCaptionActionId, GetActionById(0)));
    ASSERT_NE(caption, nullptr);
    const std::string file = zelk_test::write_caption_records({BattleCaptionRecord{4, 0, "c4", "text", "tex"}});
    ASSERT_TRUE(caption->LoadRecords(file.data(), file.size()));
    // Loading the records is not enough; the wait turns true once record 4 is put on show.
    EXPECT_FALSE(compare.IsCaptionShown(4));
    ASSERT_TRUE(caption->ShowById(4, 0));
    EXPECT_TRUE(compare.IsCaptionShown(4));
    EXPECT_FALSE(compare.IsCaptionShown(5));
    caption->Hide();
    EXPECT_FALSE(compare.IsCaptionShown(4)) << "a finished caption is no longer shown";
    // Shown after record 4, this text must not be taken for it through an id left over from the
    // earlier caption.
    caption->ShowByName("free text", "tex", 0);
    EXPECT_FALSE(compare.IsCaptionShown(4)) << "a text by name is no caption record";
}

TEST_F(MissionGame, TheMusicIdleWaitReadsTheStreamSystemsStateOnlyWithTheMusicManager) {
    const CMissionCompare& compare = *Manager().m_mainMission->m_compare;
    const int32_t saved = snd_stream::State().state;
    // State 1 holds the wait when the music manager exists, so the true answer just below shows
    // that the state is ignored without it.
    snd_stream::State().state = 1;
    if (CActionBase* music = GetActionById(kBgmManagerActionId)) music->DestroyNow();
    EXPECT_TRUE(compare.IsBgmIdle()) << "no music manager";
    ASSERT_NE(CreateAction(kBgmManagerActionId, GetActionById(0)), nullptr);
    EXPECT_FALSE(compare.IsBgmIdle());
    snd_stream::State().state = 2;
    EXPECT_TRUE(compare.IsBgmIdle());
    snd_stream::State().state = saved;
}

TEST_F(MissionGame, TheBattleWaitHoldsUntilTheWorldThePeopleTheMeshesAndTheAreaParticlesAreIn) {
    CMissionCompare& compare = *Manager().m_mainMission->m_compare;
    Manager().m_mainMission->m_desc.attributes = MISSION_ATTR_ADVENTURE;
    g_worldReady = 0;
    // The world is marked not ready, yet the wait passes, because none of the loading checks apply
    // to a mission without the battle attribute.
    EXPECT_TRUE(compare.IsBattleReady());  // not a battle
    Manager().m_mainMission->m_desc.attributes = MISSION_ATTR_BATTLE;
    EXPECT_FALSE(compare.IsBattleReady()) << "the world has not been culled yet";
    g_worldReady = 1;
    EXPECT_TRUE(compare.IsBattleReady());
    g_RObjMeshesLoading = 1;
    EXPECT_FALSE(compare.IsBattleReady()) << "a reactive-object mesh is still loading";
    g_RObjMeshesLoading = 0;

    if (GetPtcManager() == nullptr) CreateAction(kActionIdPtcMan, GetActionById(0));
    CActionPtcMan* particles = GetPtcManager();
    ASSERT_NE(particles, nullptr);
    particles->LoadAreaArchives("ab1");
    CFileArchivePtc* area = particles->m_archives[CActionPtcMan::kAreaArchiveFirst];
    ASSERT_NE(area, nullptr);
    // Marking the archive as not loaded leaves it as the one thing still missing, since the world
    // and the meshes are already in.
    area->loaded = false;  // its file still on its way
    EXPECT_FALSE(compare.IsBattleReady());
    area->loaded = true;
    // The check also cleans up: on finding the archive loaded it empties the manager's slot, so
    // area should not be used after this call.
    EXPECT_TRUE(compare.IsBattleReady());
    EXPECT_EQ(particles->m_archives[CActionPtcMan::kAreaArchiveFirst], nullptr) << "the finished archive is let go";
    g_worldReady = 0;
}

// Releasing an id the mission requested twice gives back one of its two references: the action lives on until
// the mission lets go of the other entry.
TEST_F(MissionGame, ReleasingATwiceRequestedActionGivesBackOneReference) {
    CMission& mission = *Manager().m_mainMission;
    mission.RequestAction(kContinue, kNoActionId);
    mission.RequestAction(kContinue, kNoActionId);
    mission.ReleaseAction(kContinue);
    EXPECT_NE(GetActionById(kContinue), nullptr);
    // The second entry still holds a reference, and releasing the whole list gives that one back
    // and ends the action.
    mission.ReleaseAllActions();
    EXPECT_EQ(GetActionById(kContinue), nullptr);
}

// Conditions 5 and 6 ask the tutorial window whether its record was done (5) or cancelled (6).
TEST_F(MissionGame, CompareConditionsFiveAndSixTellADoneTutorialFromACancelledOne) {
    auto* tutorial = dynamic_cast<CActionTutorial*>(CreateAction(kTutorialActionId, nullptr));
    ASSERT_NE(tutorial, nullptr);
    // An open window whose record is neither done nor cancelled answers false to both conditions,
    // just as having no window does.
    EXPECT_FALSE(EvaluateCompareCondition(5));
    EXPECT_FALSE(EvaluateCompareCondition(6));
    tutorial->Cancel();
    EXPECT_FALSE(EvaluateCompareCondition(5));
    EXPECT_TRUE(EvaluateCompareCondition(6));
}

}  // namespace
