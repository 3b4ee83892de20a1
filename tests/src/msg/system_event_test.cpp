// System events: the range and the missing conversation action, the hostess and darts-card choices, the
// collection tally, the reward window without an open bit, one-time screens and the shop rows.
#include <gtest/gtest.h>

#include <cstring>

#include "src/action/action_sound_bgm_manager.h"
#include "src/camera/camera_free.h"
#include "src/mission/mission_flags.h"
#include "src/msg/msg_picture.h"
#include "src/msg/msg_shop.h"
#include "src/msg/msg_shop_windows.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_taxi.h"
#include "src/string_tbl/text_tables.h"
#include "src/entity/entity_registry.h"
#include "src/entity/translator.h"
#include "src/human.h"
#include "src/msg/talk_state.h"
#include "src/wanderer/ai_chip.h"
#include "src/msg/msg_choice.h"
#include "src/msg/system_event.h"
#include "src/action/action_explanation.h"
#include "src/action/action_survival_caption.h"
#include "src/save_data/game_records.h"
#include "src/save_data/system_data.h"
#include "src/action/action_common_popup.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_random_encount.h"
#include "src/activity/coin_locker_hunt.h"
#include "src/colosseum/arena_state.h"
#include "src/colosseum/fighter_training.h"
#include "src/save_data/farm_save_block.h"
#include "src/effect/entity_module.h"
#include "src/fighter/fighter.h"
#include "src/fighter/player.h"
#include "src/fighter/fighter_records.h"
#include "src/fighter/stalker_manager.h"
#include "src/human_draw.h"
#include "src/mission/mission.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/motion/motion_tables.h"
#include "src/motion/talk_module.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "src/camera/camera_manager.h"
#include "src/wanderer/chip_sight.h"
#include "src/camera/camera_stage.h"
#include "src/onigokko/chase_event.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/src/msg/msg_fixture.h"

namespace {

// Scenario flags and the protagonist number are globals that outlive a single case, so this
// fixture clears the former before and after each case and puts the latter back. Other globals
// that a case changes, such as s_namedPairs, g_SystemBits or the taxi door, are not covered here;
// the case resets them itself.
class SystemEventTest : public msg_test::MsgWorld {
protected:
    void SetUp() override {
        MsgWorld::SetUp();
        // Cleared on entry as well as in TearDown, because a flag left set elsewhere would make a
        // later check for 1 pass without the event having done anything.
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        savedProtagonist = ProtagonistStandIn;
    }
    void TearDown() override {
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        ProtagonistStandIn = savedProtagonist;
        MsgWorld::TearDown();
    }
    int32_t savedProtagonist = 0;
};

// The answer 1 does not mean that an event did something: unused numbers give it too. In this case
// 0 comes back only once the conversation action is gone.
TEST_F(SystemEventTest, OutOfRangeAndEmptyEventsAnswerOneAndChangeNothing) {
    // 30 and 56 are holes between numbers that do have effects in this suite (24 and 33, 54 and
    // 68), so an empty row must behave like a number past either end.
    for (int32_t z : {137, -1, 30, 56, 200}) {
        EXPECT_EQ(RunSystemEvent(z), 1) << z;
        EXPECT_EQ(conversation->fadeBlock, 0);
        EXPECT_EQ(conversation->shopWindow, nullptr);
        EXPECT_EQ(conversation->m_choice, nullptr);
    }
    // Event 2 shows that fadeBlock can be changed by an event, which gives the zeros checked in
    // the loop their meaning.
    EXPECT_EQ(RunSystemEvent(2), 1);
    EXPECT_EQ(conversation->fadeBlock, 1);
    manager.DestroyAll();
    // DestroyAll took the conversation action with it, so the fixture's pointer is dropped before
    // anything can use it again.
    conversation = nullptr;
    EXPECT_EQ(RunSystemEvent(2), 0);
}

// The outcome depends on the options that were offered, not on the picked index alone: pick 0 sets
// flag 111 for protagonist 1 without flags, but 110 for protagonist 3 with flags 272 and 275.
// Opening the choice and answering it must therefore agree on the same list.
TEST_F(SystemEventTest, TheHostessChoiceOffersWhatTheFlagsAllowAndSetsTheOutcomeChosen) {
    struct Case {
        int32_t protagonist;
        std::vector<int32_t> flags;
        int32_t options;
        int32_t pick;
        int32_t outcome;
    } cases[] = {
        {1, {}, 2, 0, 111},
        {2, {}, 2, 1, 112},
        {0, {236, 254, 239}, 3, 2, 112},
        {0, {236}, 3, 1, 111},
        {3, {272, 275}, 2, 0, 110},
    };
    for (const Case& c : cases) {
        // Rows share outcomes (111 in the first and fourth, 112 in the second and third), so
        // without this reset a flag from an earlier row would satisfy a later check.
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        ProtagonistStandIn = c.protagonist;
        for (int32_t f : c.flags) CScenarioState::SetNamedFlag(f, 1);
        // Closes the previous row's choice, so that the options counted below belong to this row's
        // flags.
        conversation->CloseChoice();
        EXPECT_EQ(RunSystemEvent(90), 1);
        ASSERT_NE(conversation->m_choice, nullptr);
        EXPECT_EQ(conversation->m_choice->m_request.count, c.options) << c.protagonist;
        EXPECT_EQ(conversation->m_choice->m_request.cancelMode, 2);
        // Calls the answer handler directly in place of a player's confirmation; the null result
        // pointer shows that this choice reports through flags alone.
        OnHostessChoice(c.pick, 0, nullptr);
        EXPECT_EQ(CScenarioState::TestNamedFlag(c.outcome, 1), 1) << c.protagonist << " pick " << c.pick;
    }
}

TEST_F(SystemEventTest, TheDartsCardChoiceStartsOnTheLastCardClampedAndStoresTheChoice) {
    // There are 11 entries, so the valid cursors are 0 to 10: a remembered 25 starts on 10, -3
    // starts on 0, and 4 is kept.
    struct Case {
        int32_t last, cursor;
    } cases[] = {{25, 10}, {-3, 0}, {4, 4}};
    for (const Case& c : cases) {
        conversation->CloseChoice();
        g_LastDartsCardChoice = c.last;
        RunSystemEvent(68);
        ASSERT_NE(conversation->m_choice, nullptr);
        EXPECT_EQ(conversation->m_choice->m_request.initialCursor, c.cursor) << c.last;
        EXPECT_EQ(conversation->m_choice->m_request.count, 11);
        EXPECT_EQ(conversation->m_choice->m_request.cancelMode, 1);
        // The cards are shown as pictures; the choice lands in the remembered card.
        const auto* pictures = dynamic_cast<const CMsgChoicePicture*>(conversation->m_choice);
        // The cast yields null if event 68 opened a plain text choice, so this also checks the
        // kind of choice before its pictures are read.
        ASSERT_NE(pictures, nullptr);
        // Entry 0 is the choice of no card and entry 10 the last card, so the entry index and the
        // card number are the same and the stored result needs no conversion.
        EXPECT_STREQ(pictures->m_pictures[0], "2d_cf_picture_batsu.dds");
        EXPECT_STREQ(pictures->m_pictures[10], "dartscard10.dds");
        EXPECT_EQ(pictures->m_result, &g_LastDartsCardChoice);
    }
    uint8_t* darts = save.Section(19);
    ASSERT_NE(darts, nullptr);
    constexpr uint32_t kHistoryAt = 188;  // the newest game's kind
    // Seeds one game and a best of 500, so that both keeping and clearing the history leave a
    // visible difference.
    PushDartsGame(darts, 1);
    RaiseDartsBest(darts, 500);
    OnDartsCardChoice(0, 0, &g_LastDartsCardChoice);
    EXPECT_EQ(g_LastDartsCardChoice, 0);
    EXPECT_EQ(darts[kHistoryAt], 1) << "no card: the history stays";
    EXPECT_EQ(GetDartsBest(darts), 500);
    // Any trace of the seeded game must go here: the newest kind falls from 1 to 0 and the best
    // from 500 to -1, which stands for no best yet.
    OnDartsCardChoice(7, 0, &g_LastDartsCardChoice);
    EXPECT_EQ(g_LastDartsCardChoice, 7);
    EXPECT_EQ(darts[kHistoryAt], 0) << "a card starts a new darts history";
    EXPECT_EQ(GetDartsBest(darts), -1);
    // 68 and 90 are rows that open a choice in this suite. 69 opens a popup for entering a name,
    // yet it is not among the deferred ones.
    EXPECT_TRUE(IsDeferredSystemEvent(68) && IsDeferredSystemEvent(90) && IsDeferredSystemEvent(116));
    EXPECT_FALSE(IsDeferredSystemEvent(69));
}

// Walks the tally through three states with d as the number of set flags in the first list. The
// first slot is 2d when all ten prizes are held (d = 2 gives 4), and fits 2d + 1 otherwise: d = 0
// gives 1 and d = 1 gives 3.
TEST_F(SystemEventTest, TheCollectionTallyFillsTheResultSlots) {
    ProtagonistStandIn = 1;  // m = 0
    // Each pair sends a list number to a flag group and its first bit, so list 1298 is read from
    // group 30 at bit 0. Groups 30, 31 and 32 keep the three lists apart, and the SetFlag calls
    // below address them directly.
    CScenarioState::s_namedPairs[1298] = ScenarioFlagRef{30, 0};
    CScenarioState::s_namedPairs[1278] = ScenarioFlagRef{31, 0};
    CScenarioState::s_namedPairs[1299] = ScenarioFlagRef{32, 0};
    // All ten prizes held, two of the three flags set: (2d, 0, 0).
    for (int32_t j = 0; j < 10; ++j) CScenarioState::SetFlag(32, j, 1);
    CScenarioState::SetFlag(30, 0, 1);
    CScenarioState::SetFlag(30, 2, 1);
    RunSystemEvent(115);
    EXPECT_EQ(conversation->resultSlots[0], 4);
    EXPECT_EQ(conversation->resultSlots[1], 0);
    EXPECT_EQ(conversation->resultSlots[2], 0);
    // None held and d = 0: (1, 0, 0) and nothing queued.
    for (int32_t j = 0; j < 10; ++j) CScenarioState::SetFlag(32, j, 0);
    CScenarioState::SetFlag(30, 0, 0);
    CScenarioState::SetFlag(30, 2, 0);
    // The queue counter is not checked after the first run, so it is zeroed here to make the later
    // 0 and 1 speak for their own runs.
    CScenarioState::s_queued = 0;
    RunSystemEvent(115);
    EXPECT_EQ(conversation->resultSlots[0], 1);
    EXPECT_EQ(conversation->resultSlots[1], 0);
    EXPECT_EQ(conversation->resultSlots[2], 0);
    EXPECT_EQ(CScenarioState::s_queued, 0);
    // Three held, d = 1, the fresh one is the first named by list 1278 (i = 2): (3, 3, 2) and one queued.
    for (int32_t j : {0, 1, 5}) CScenarioState::SetFlag(32, j, 1);
    // The list holds two flags for each i and the second one is set: for i = 2 that is bit 1 + 2 *
    // 2 = 5. The third slot then reports this 2, while the second slot matches the three prizes
    // held.
    CScenarioState::SetFlag(31, 1 + 2 * 2, 1);
    CScenarioState::SetFlag(30, 1, 1);
    RunSystemEvent(115);
    EXPECT_EQ(conversation->resultSlots[0], 3);
    EXPECT_EQ(conversation->resultSlots[1], 3);
    EXPECT_EQ(conversation->resultSlots[2], 2);
    EXPECT_EQ(CScenarioState::s_queued, 1);
    // The pair table is static and the fixture does not reset it, so the three entries are emptied
    // by hand to keep later cases from reading these groups.
    for (int32_t n : {1298, 1278, 1299}) CScenarioState::s_namedPairs[n] = ScenarioFlagRef{};
}

// The shop phase must move on even when there is nothing to show: with no open bit the state goes
// from 2 to 3, so a conversation waiting on the window is not left in phase 2.
TEST_F(SystemEventTest, TheRewardWindowWithoutAnOpenBitOpensNothingAndEndsTheShopPhase) {
    CScenarioState::s_namedPairs[1075] = ScenarioFlagRef{33, 0};
    std::memset(g_SystemBits, 0, sizeof g_SystemBits);
    ProtagonistStandIn = 1;
    conversation->m_shopState = 2;
    RunSystemEvent(110);
    EXPECT_EQ(conversation->shopWindow, nullptr);
    EXPECT_EQ(conversation->m_shopState, 3);
    // Bits are counted from the top of the 32-bit word, so bit 28 is 1 shifted by 31 - 28 = 3.
    g_SystemBits[0] = 1u << 3;  // bit 28 of the group
    RunSystemEvent(110);
    EXPECT_NE(conversation->shopWindow, nullptr);
    EXPECT_EQ(conversation->shopKind, 11);
    std::memset(g_SystemBits, 0, sizeof g_SystemBits);
    CScenarioState::s_namedPairs[1075] = ScenarioFlagRef{};
}

// Two kinds of repeated request are covered: a screen that already exists is kept as the same
// object, and a shop request made while a window is open is dropped entirely, including its kind.
TEST_F(SystemEventTest, OneTimeScreensOpenOnceAndShopRowsKeepAnOpenWindow) {
    RunSystemEvent(43);
    CActionBase* first = GetActionById(200);
    ASSERT_NE(first, nullptr);
    RunSystemEvent(43);
    EXPECT_EQ(GetActionById(200), first);
    RunSystemEvent(16);
    EXPECT_EQ(conversation->shopKind, 7);
    EXPECT_EQ(conversation->shopNumber, 1);
    ASSERT_NE(conversation->shopWindow, nullptr);
    RunSystemEvent(20);  // a shop is open: the request changes nothing
    EXPECT_EQ(conversation->shopKind, 7);
    // The open window would block further shop requests, so it is closed before event 23 is run.
    conversation->CloseShop();
    // A nonzero total is planted so that the 0 after event 23 proves a write and not just the
    // starting value.
    conversation->lastTotal = 300;
    RunSystemEvent(23);
    EXPECT_EQ(conversation->lastTotal, 0);
    EXPECT_EQ(conversation->m_shopState, 0);
}

// KeepShopFile takes ownership of what it is given. Slots fill in order, and a file that finds
// both taken destroys the two old ones and starts again at slot 0, so a caller must not touch a
// file after a later call may have replaced it.
TEST_F(SystemEventTest, ParkedShopFilesFillTwoSlotsAndAThirdReplacesBoth) {
    auto file = [] { return new CFileBase("data/none.bin", 11, 0, 0); };
    CFileBase* a = file();
    CFileBase* b = file();
    conversation->KeepShopFile(a);
    conversation->KeepShopFile(b);
    EXPECT_EQ(conversation->shopFiles[0], a);
    EXPECT_EQ(conversation->shopFiles[1], b);
    CFileBase* c = file();
    conversation->KeepShopFile(c);  // a and b are destroyed
    EXPECT_EQ(conversation->shopFiles[0], c);
    EXPECT_EQ(conversation->shopFiles[1], nullptr);
    // One slot is free at this point, yet null is not parked in it: passing null empties the slots
    // instead.
    conversation->KeepShopFile(nullptr);
    EXPECT_EQ(conversation->shopFiles[0], nullptr);
}

// Event 125 clears the flag and notes the suspension in flagSuspended; event 126 sets the flag
// again and ends the suspension. The note is what keeps a repeated 125 from clearing the flag a
// second time.
TEST_F(SystemEventTest, TheStoryFlagSuspensionClearsAndRestoresFlag847Once) {
    CScenarioState::SetNamedFlag(847, 1);
    RunSystemEvent(125);
    EXPECT_EQ(CScenarioState::TestNamedFlag(847, 1), 0);
    EXPECT_EQ(conversation->flagSuspended, 1);
    CScenarioState::SetNamedFlag(847, 1);
    RunSystemEvent(125);  // already suspended: the flag stays as it is
    EXPECT_EQ(CScenarioState::TestNamedFlag(847, 1), 1);
    // Cleared by hand so that the 1 read after event 126 can only come from the restore.
    CScenarioState::SetNamedFlag(847, 0);
    RunSystemEvent(126);
    EXPECT_EQ(CScenarioState::TestNamedFlag(847, 1), 1);
    EXPECT_EQ(conversation->flagSuspended, 0);
}

}  // namespace

namespace {

// Caption events do not create their action; they only steer one that exists. Event 91 differs in
// that it creates the explanation itself on first use and turns its page on the next.
TEST_F(SystemEventTest, TalkEventsCallUpSurvivalCaptionsAndTheEscapePlan) {
    struct Case {
        int32_t z;
        int32_t kind;
    };
    // The kinds do not follow the event order: 79 gives 3 and 80 gives 2, so the kind cannot be
    // computed as an offset from the event number.
    constexpr Case kCases[] = {{78, 1}, {79, 3}, {80, 2}};
    RunSystemEvent(78);  // no caption action: nothing
    auto* caption = dynamic_cast<CActionSurvivalCaption*>(CreateAction(kSurvivalCaptionActionId, nullptr));
    ASSERT_NE(caption, nullptr);
    for (const Case& c : kCases) {
        RunSystemEvent(c.z);
        EXPECT_EQ(caption->GetCaptionKind(), c.kind) << c.z;
        EXPECT_EQ(caption->GetHoldFrames(), 30) << c.z;
    }
    caption->DestroyNow();

    RunSystemEvent(91);
    auto* plan = dynamic_cast<CActionMissionExplanation*>(GetActionById(kMissionExplanationActionId));
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->GetPage(), 0);
    RunSystemEvent(91);
    EXPECT_EQ(plan->GetPage(), 1);
    // Event 92 only moves the explanation to its end state. The object stays alive, which is why
    // its state can still be read before DestroyNow removes it.
    RunSystemEvent(92);
    EXPECT_EQ(plan->GetState(), CActionMissionExplanation::kEnd);
    plan->DestroyNow();
}

}  // namespace

TEST_F(SystemEventTest, TalkRowsReleasePauseRequestsAndFillTheParameterText) {
    // One request is held and the other is not, so the count shows whether event 33 sends a clear
    // request per held request or sends them blindly.
    conversation->pauseRequestA = 1;
    conversation->pauseRequestB = 0;
    // Requests made during setup may already be counted, so the checks compare against this value
    // and not against zero.
    const int32_t before = manager.m_speedRequestCount;
    RunSystemEvent(33);
    EXPECT_EQ(manager.m_speedRequestCount, before + 1) << "one clear request for the one request held";
    EXPECT_EQ(conversation->pauseRequestA, 0);
    RunSystemEvent(33);
    EXPECT_EQ(manager.m_speedRequestCount, before + 1);

    ProtagonistStandIn = 2;
    RunSystemEvent(34);
    // A protagonist without a name text must give an empty string, since a null entry cannot be
    // copied or compared as text.
    EXPECT_STREQ(conversation->paramTexts[0], ProtagonistNameTexts[2] != nullptr ? ProtagonistNameTexts[2] : "");

    conversation->talkDbDirty = 0;
    RunSystemEvent(95);
    EXPECT_NE(conversation->talkDbDirty, 0u) << "the random gift refreshes the talk lists";
}

// Unlike the plain shop rows, a row with a text hook still acts on an open window: event 135
// leaves the number 0x480001 in place but swaps the hook, so texts set when the window has loaded
// follow the latest request.
TEST_F(SystemEventTest, ItemUseAndPlacementRowsInstallTheirTextHooksAlsoOnAnOpenWindow) {
    RunSystemEvent(109);
    ASSERT_NE(conversation->shopWindow, nullptr);
    EXPECT_EQ(conversation->shopKind, 4);
    EXPECT_EQ(conversation->shopNumber, 0x480001);
    EXPECT_EQ(conversation->shopWindow->onLoaded, &SetItemUseTexts);
    RunSystemEvent(135);
    EXPECT_EQ(conversation->shopNumber, 0x480001) << "the open window stays";
    EXPECT_EQ(conversation->shopWindow->onLoaded, &SetItemPlacementTexts);
}

TEST_F(SystemEventTest, ManagerRowsSetTheWordsOfTheirActions) {
    auto* picture = dynamic_cast<CActionMsgPicture*>(CreateAction(kMsgPictureActionId, nullptr));
    ASSERT_NE(picture, nullptr);
    struct Case {
        // The order matters: 121 writes 2 first, so the 0 expected from 122 has to be written and
        // cannot be a starting value.
        int32_t z, page;
    } cases[] = {{121, 2}, {122, 0}, {123, 1}};
    for (const Case& c : cases) {
        RunSystemEvent(c.z);
        EXPECT_EQ(picture->pageValue, c.page) << c.z;
    }
    auto* bgm = dynamic_cast<CActionSoundBGMManager*>(CreateAction(kBgmManagerActionId, nullptr));
    ASSERT_NE(bgm, nullptr);
    RunSystemEvent(9);
    EXPECT_EQ(bgm->bgmHold, 1);
    RunSystemEvent(10);
    EXPECT_EQ(bgm->bgmHold, 0);
}

// Stage number 0 is the street. Opening acts on a closed door and closing on an open or opening
// one; the remaining rows listed must leave the state alone, so a repeated talk event does not
// restart a swing.
TEST_F(SystemEventTest, TheTalksOpenAndCloseTheTaxiDoorOnlyOnTheStreet) {
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
    ASSERT_NE(stage, nullptr);
    struct Case {
        int32_t stageId, before, z, after;
    } cases[] = {
        {0, kTaxiDoorClosed, 40, kTaxiDoorOpening},                                    // opens a closed door
        {0, kTaxiDoorOpening, 40, kTaxiDoorOpening}, {0, kTaxiDoorOpen, 40, kTaxiDoorOpen},
        {0, kTaxiDoorOpening, 41, kTaxiDoorClosing}, {0, kTaxiDoorOpen, 41, kTaxiDoorClosing},  // closes
        {0, kTaxiDoorClosed, 41, kTaxiDoorClosed},   {0, kTaxiDoorClosing, 41, kTaxiDoorClosing},
        {5, kTaxiDoorClosed, 40, kTaxiDoorClosed},   {5, kTaxiDoorOpen, 41, kTaxiDoorOpen},  // another stage
    };
    for (const Case& c : cases) {
        stage->m_stageId = c.stageId;
        // The door is one shared state reached by reference. Resetting it whole also clears the
        // angle, so a row starts with nothing but its own state value.
        TaxiDoor() = TaxiDoorState{};
        TaxiDoor().state = c.before;
        RunSystemEvent(c.z);
        EXPECT_EQ(TaxiDoor().state, c.after) << c.stageId << " " << c.before << " " << c.z;
    }
    // The door the taxis draw swings: open from the talk, then shut again.
    stage->m_stageId = 0;
    TaxiDoor() = TaxiDoorState{};
    RunSystemEvent(40);
    // The steps stand for frames. 70 are enough to reach the full angle and turn opening into
    // open, and the 11 below are enough to bring the angle back to 0; the door must stop at both
    // ends however many steps remain.
    for (int frame = 0; frame < 70; ++frame) TaxiDoorStep();
    EXPECT_EQ(TaxiDoor().angle, kTaxiDoorOpenAngle);
    EXPECT_EQ(TaxiDoor().state, kTaxiDoorOpen);
    RunSystemEvent(41);
    for (int frame = 0; frame < 11; ++frame) TaxiDoorStep();
    EXPECT_EQ(TaxiDoor().angle, 0);
    EXPECT_EQ(TaxiDoor().state, kTaxiDoorClosed);
    TaxiDoor() = TaxiDoorState{};
}

namespace wall_return_event {
// The lookup is installed as a plain function pointer and cannot carry data of its own, so the
// player is handed to it through this variable.
Human* g_player = nullptr;
// Id 0 stands for the player, who is not registered; other ids go to the entity registry, and
// without a registry the answer is null.
Entity* Lookup(int32_t id) {
    if (id == 0) return g_player;
    return g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(id)) : nullptr;
}
}  // namespace wall_return_event

// Event 8 works on both parties: the player is the one who gets the new behaviour and the speaker
// the one it refers to, so without a speaker the player must keep no root chip.
TEST_F(SystemEventTest, EventEightSendsThePlayerBackFromTheSpeakerAndNeedsBoth) {
    CActEntityManager registry;
    g_pEntityManager = &registry;
    Human player, speaker;
    speaker.SetIdFromValue(0x00000501);
    registry.RegisterId(&speaker);
    wall_return_event::g_player = &player;
    auto* saved = TalkEntityLookupStandIn;
    TalkEntityLookupStandIn = &wall_return_event::Lookup;
    // Without a speaker nothing starts.
    EXPECT_EQ(RunSystemEvent(8), 1);
    auto* t = dynamic_cast<WandererTranslator*>(player.GetTranslator());
    // Both outcomes count as nothing started: no translator was ever made, or there is one without
    // a root.
    EXPECT_TRUE(t == nullptr || t->Root() == nullptr);
    conversation->talkSpeaker = 0x501;
    EXPECT_EQ(RunSystemEvent(8), 1);
    // Fetched again because the event may have been what created the translator, in which case the
    // earlier pointer is null.
    t = dynamic_cast<WandererTranslator*>(player.GetTranslator());
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->Root(), nullptr);
    EXPECT_EQ(t->Root()->m_kind, 44);
    // Drops the installed behaviour while the player and speaker, both locals of this case, still
    // exist.
    t->Release();
    conversation->talkSpeaker = 0;
    TalkEntityLookupStandIn = saved;
    // The registry is a local too, so the global pointer must not outlive it.
    g_pEntityManager = nullptr;
}

namespace talk_stance_event {
// A talk module that keeps the stance it was given.
class StanceRecorder : public TalkModule {
public:
    void SetActionSet(int32_t set) override { stance = set; }
    // -1 means that no stance has been given yet.
    int32_t stance = -1;
};
}  // namespace talk_stance_event

// The stance is taken from the kind's row: column 2 when the player is free to converse, column 1
// otherwise. The talk state is entered afterwards, and with no player neither step happens
// although the answer is still 1.
TEST_F(SystemEventTest, TheTalkStanceIsTheKindRowsFreeOrOrdinaryColumnThenTheTalkState) {
    EXPECT_EQ(RunSystemEvent(24), 1);  // no player: nothing, not even the talk state
    auto* fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    auto* player = new Player(fighter_test::Record(kRolePlayer), fighters);
    // GetPlayerFighter finds the player through the alive mask and the player slot, so both are
    // filled in by hand here.
    fighters->aliveMask |= SlotBit(0);
    fighters->playerSlot = 0;
    ASSERT_EQ(GetPlayerFighter(), player);
    CHumanDraw draw;  // no human information: the kind row of class 10
    // The player's own draw is kept aside and put back at the end, because the replacement is a
    // local and must not be released along with the player.
    CHumanDraw* own = player->m_humanDraw;
    player->m_humanDraw = &draw;
    talk_stance_event::StanceRecorder talk;
    uint8_t key[32];
    AttachEntityModule(player, key, kTalkModuleName, &talk);
    struct Case {
        int32_t free, stance;
    } cases[] = {{1, GetHumanKindMotionSet(10, 2)}, {0, GetHumanKindMotionSet(10, 1)}};
    for (const Case& c : cases) {
        player->freeToConverse = c.free;
        // Leaves the state entered by the previous row, so that being in it afterwards proves that
        // this run of the event entered it.
        player->LeaveTalkState(0);
        EXPECT_EQ(RunSystemEvent(24), 1);
        EXPECT_EQ(talk.stance, c.stance) << c.free;
        EXPECT_TRUE(player->IsInTalkState());
        EXPECT_EQ(player->talkPoseValue, 1);
    }
    // The module and its key buffer are locals while the player lives on after this function, so
    // the module is unhooked from the player's list before they vanish.
    player->Modules().erase(&talk.m_node);
    player->m_humanDraw = own;  // the player's own draw goes with him
}

// No stage action is created here, so the event has to settle on one hunt without asking a stage:
// one action appears and the other must not.
TEST_F(SystemEventTest, TheCoinLockerHuntOfTheStreetBankOpensWithoutAStage) {
    EXPECT_EQ(RunSystemEvent(37), 1);
    EXPECT_NE(GetActionById(kCoinLockerHazuroActionId), nullptr);
    EXPECT_EQ(GetActionById(kCoinLockerPellunActionId), nullptr);
}

TEST_F(SystemEventTest, ThePlacementAtThePendingScenarioNeedsTheStageAndTheEncounterAction) {
    CScenarioManager scenarios;
    g_pScenarioManager = &scenarios;
    CMission mission;
    CMission* saved = CurrentMissionStandIn;
    CurrentMissionStandIn = &mission;
    auto* stalkers = dynamic_cast<CActStalkerManager*>(CreateAction(kStalkerManagerActionId, nullptr));
    ASSERT_NE(stalkers, nullptr);
    // The stage action is there from the start, so the first run of event 39 is stopped by the
    // missing encounter action alone.
    CreateAction(7, nullptr);
    mission.m_state = eMissionRunning;
    RunSystemEvent(39);  // no encounter action: nothing
    EXPECT_EQ(mission.m_state, eMissionRunning);
    EXPECT_EQ(stalkers->startRequest, 0);
    CreateAction(kRandomEncountActionId, nullptr);
    // The scenario number is set only after the first run, and cleared again below because it
    // lives in globals that other cases share.
    MissionGlobals().pendingScenario = 7;
    RunSystemEvent(39);
    EXPECT_EQ(mission.m_state, 5) << "the mission starts again at the placement";
    EXPECT_EQ(stalkers->startRequest, 1);
    // startRequest is a one-shot: the event raises it and the manager's next Update takes it back
    // to 0, so the followers are not placed again in later frames.
    stalkers->Update();
    EXPECT_EQ(stalkers->startRequest, 0) << "the followers are placed once";
    MissionGlobals().pendingScenario = 0;
    CurrentMissionStandIn = saved;
    g_pScenarioManager = nullptr;
}

TEST_F(SystemEventTest, TheArenaStartSetsTheKindsFlagsAndTheDartsNameEntryWritesTheProtagonistsEntry) {
    const int32_t savedMode = ArenaModeActive, savedKind = ArenaTournamentKind;
    ArenaModeActive = 0;
    ArenaTournamentKind = 3;
    RunSystemEvent(54);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1090, 1), 1);
    // The second flag is chosen by the tournament kind: with kind 3 it is 1224 + 3 = 1227.
    EXPECT_EQ(CScenarioState::TestNamedFlag(1224 + 3, 1), 1);
    ArenaModeActive = savedMode;
    ArenaTournamentKind = savedKind;

    ProtagonistStandIn = 2;
    uint8_t* darts = save.Section(19);
    ASSERT_NE(darts, nullptr);
    RunSystemEvent(69);
    uint32_t shown = 0;
    // Copied byte by byte because the section is a plain byte buffer, so the word is read without
    // relying on its alignment.
    std::memcpy(&shown, darts + 240, sizeof shown);
    EXPECT_EQ(shown, 1u);
    auto* popup = dynamic_cast<CActionCommonPopup*>(GetActionById(kCommonPopupId));
    ASSERT_NE(popup, nullptr);
    // 16 characters are entered and the accepted answer keeps A to L, the first 12. The entry for
    // protagonist 2 receives them while entry 0 stays empty, which shows that the protagonist
    // number selects the entry.
    popup->SetEnteredText("ABCDEFGHIJKLMNOP");
    popup->Answer(1);
    EXPECT_STREQ(reinterpret_cast<const char*>(GetDartsEntry(darts, 2)), "ABCDEFGHIJKL") << "12 characters at most";
    EXPECT_EQ(GetDartsEntry(darts, 0)[0], 0);
}

TEST_F(SystemEventTest, TheDistrictTextIsHereOnTheStreetAndTheDistrictsNameElsewhere) {
    RunSystemEvent(85);
    EXPECT_STREQ(conversation->paramTexts[0], TownNameTexts[0]) << "no stage action: the district's name";
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
    ASSERT_NE(stage, nullptr);
    stage->m_stageId = 0;
    RunSystemEvent(85);
    EXPECT_STREQ(conversation->paramTexts[0], "\xE3\x81\x93\xE3\x81\x93");
    // The same action with another stage number brings the district's name back, so the number
    // decides and not the mere presence of a stage action.
    stage->m_stageId = 4;
    RunSystemEvent(85);
    EXPECT_STREQ(conversation->paramTexts[0], TownNameTexts[0]);
}

// The chase start at the talk partner's placement: from the partner (49) at the half turn, or judged by the
// free camera's view of the player against the placement's heading (47, 48; 48 leaves the talk mode when the
// view is more than a quarter turn off). Leaving the talk mode hands the free camera the chase flag for the
// chase's next frame off the district stage.
TEST_F(SystemEventTest, TheChaseStartIsOfferedAtThePartnersPlacementWithTheViewAgainstItsHeading) {
    CActEntityManager registry;
    g_pEntityManager = &registry;
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    // The free camera is placed five units behind the player on the z axis, so its view of him has
    // heading 0 and the angle differences below depend on the placement's heading alone.
    auto* free = new CCameraFree();
    ASSERT_NE(cameras->AddCamera(free), kCameraIdFailure);
    const float eye[4] = {0.0f, 1.0f, -5.0f, 0.0f};
    free->SetEye(eye);
    auto* fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    auto* player = new Player(fighter_test::Record(kRolePlayer), fighters);
    fighters->aliveMask |= SlotBit(0);
    fighters->playerSlot = 0;
    player->SetPosition(EntityVec4{0.0f, 0.0f, 0.0f, 0.0f});  // seen from the eye: heading 0
    auto* chase = new CActionChase(kChaseActionId, 22, 2, kActionNoParent);
    chase->talkMode = 1;
    PayloadWriter w;
    w.place(1.0f, 0.0f, 2.0f, int16_t(0x1000));  // a sixteenth of a turn
    TestRecord rec(0x00000601, w.bytes);
    Entity partner;
    partner.SetIdFromValue(0x00000601);
    partner.SetPlacementRecord(&rec.record);
    registry.RegisterId(&partner);
    conversation->talkSpeaker = 0x601;

    RunSystemEvent(49);
    // Despite its name the field carries an angle here: a full turn is 0x10000, so 0x8000 is the
    // half turn.
    EXPECT_EQ(chase->nearestId, 0x8000);
    EXPECT_FLOAT_EQ(chase->nearestDistance[0], 5.0f);
    EXPECT_EQ(chase->reportedValue[0], 1);
    EXPECT_EQ(chase->talkMode, 1);
    chase->Update();
    EXPECT_EQ(free->m_chaseFlag, 0) << "the talk mode stays: no chase flag";
    // Raised far above the 5.0 left by event 49, so that the earlier offer does not stand in the
    // way of the next one.
    chase->nearestDistance[0] = 10000.0f;  // a new talk's offers
    RunSystemEvent(48);
    EXPECT_EQ(chase->nearestId, AngleDiff16(0, 0x1000));
    EXPECT_EQ(chase->talkMode, 1) << "within an eighth of a turn the talk mode stays";
    // Rewrites the heading inside the partner's record: 16 bytes lead up to the payload and 12
    // more hold the three position floats. The record stays attached, so the next event reads the
    // new value. A difference of exactly 0x4000 is already enough to leave the talk mode.
    const uint16_t quarter = 0x4000;
    std::memcpy(rec.data.data() + 16 + 12, &quarter, sizeof quarter);
    chase->nearestDistance[0] = 10000.0f;
    RunSystemEvent(48);
    EXPECT_EQ(chase->nearestId, AngleDiff16(0, 0x4000));
    EXPECT_EQ(chase->talkMode, 0);
    chase->Update();
    EXPECT_EQ(free->m_chaseFlag, 1);
    EXPECT_EQ(chase->talkMode, 1) << "the chase's frame asks again";
    // The chase flag lasts one frame: the previous Update passed it on and returned to talk mode,
    // so this one hands over 0.
    chase->Update();
    EXPECT_EQ(free->m_chaseFlag, 0);
    // Event 50 leaves the talk mode without looking at the view or offering a placement.
    RunSystemEvent(50);
    EXPECT_EQ(chase->talkMode, 0);
    chase->Update();
    EXPECT_EQ(free->m_chaseFlag, 1);
    conversation->talkSpeaker = 0;
    g_pEntityManager = nullptr;
}

namespace {

// The disciples' decline between visits: the save block's current disciple declines, and the trained-fighter
// records that the arena's fighters are built from follow it.
TEST_F(SystemEventTest, TheDeclineEventLowersTheCurrentDiscipleAndTheArenaRecordsFollow) {
    // Restores the shared training state from a destructor, so it also happens when a failed
    // ASSERT returns early.
    struct Restore {
        FighterTrainingState saved = GetFighterTrainingState();
        ~Restore() { GetFighterTrainingState() = saved; }
    } restore;
    save.ResetGameData();
    FarmSaveBlock block = GetFarmSaveBlock();
    ASSERT_TRUE(block.IsValid());
    block.SetCurrentDisciple(1);
    block.SetWord(1, kFdStatA, 100);
    block.SetWord(1, kFdStatB, 50);
    // Copies the save block's words into the training records. It is called only before the event,
    // so the 90 and 45 found in the record later show that event 118 brings the records up to date
    // itself.
    SyncTrainingRecords();
    ASSERT_EQ(GetTrainingRecord(1)->a, 100);
    EXPECT_EQ(RunSystemEvent(118), 1);
    // Both words lose a tenth: 100 becomes 90 and 50 becomes 45.
    EXPECT_EQ(block.GetWord(1, kFdStatA), 90);
    EXPECT_EQ(block.GetWord(1, kFdStatB), 45);
    EXPECT_EQ(GetTrainingRecord(1)->a, 90);
    EXPECT_EQ(GetTrainingRecord(1)->b, 45);
    // Compares pointers, not contents: index 5 leads to the very record of the current disciple,
    // here 1, so a change to one is seen through the other.
    EXPECT_EQ(GetTrainingRecord(5), GetTrainingRecord(1));  // the current one
}

}  // namespace
