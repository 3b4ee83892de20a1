// Talk modules: three-part gestures queue their start and loop (or end and "Idle"), a plain gesture is
// followed by "Idle" when the placed motion is the return motion, the 33rd gesture is dropped, end values are
// derived, the base module is always idle, and gestures are played through the motion module in turn.
#include "src/motion/talk_module.h"

#include <gtest/gtest.h>

#include "src/action/act_arms_dispose.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/effect/human_talk_emotion.h"
#include "src/human.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_module.h"
#include "src/motion/motion_tables.h"
#include "src/entity/translator.h"
#include "src/msg/placement_set.h"
#include "src/msg/talk_state.h"
#include "src/wanderer/ai_chip.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/motion_table_writer.h"
#include "tests/support/wanderer_placement_writer.h"
#include "tests/support/own_talk_emotion.h"

namespace {
namespace talk_module_test {

// Motions: 1 "Idle", 2 "Kosite_st", 3 "Kosite_lp" (endless), 4 "Kosite_ed", 5 "OK"; all play data 0.
class TalkModuleTest : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
        actions = new CActionManager();
        g_pActionManager = actions;
        manager = std::make_unique<MotionManager>(4, 15, 5, 315);
        zelk_test::motion_property_spec props;
        props.data_names = {"d0"};
        const char* names[6] = {"m0", "Idle", "Kosite_st", "Kosite_lp", "Kosite_ed", "OK"};
        for (int i = 0; i < 14; ++i)
            props.motions.push_back(zelk_test::motion_playing(i < 6 ? names[i] : "m" + std::to_string(i), 0));
        props.motions[3].attributes[0] = Motion::kAttrEndless;
        const std::string bytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
        manager->OnFirstFrame();
        zelk_test::gmt_spec spec;
        spec.name = "tdata";
        zelk_test::gmt_motion m;
        m.length = 30;
        m.key_times = {{0, 30}};
        m.nodes = {{"center_n", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 1, 1, 1})}}}};
        spec.motions = {m};
        std::vector<uint8_t> image = zelk_test::gmt_build(spec);
        manager->AdoptMotion(0, Motion::ResourceManager::MakeMotionObject(image.data(), uint32_t(image.size())), 1u << 8);

        zelk_test::action_set_spec sets;
        sets.sets = {"ADV/talk"};
        sets.keys.resize(Motion::kActionSetKeyCount);
        for (int32_t k = 0; k < Motion::kActionSetKeyCount; ++k) sets.keys[size_t(k)] = Motion::ActionSetKeyName(k);
        sets.entries = {{"Idle", uint16_t(Motion::kKeyIdle)},
                        {"Kosite_st", uint16_t(Motion::FindActionSetKey("Talk_Kosite_st"))},
                        {"Kosite_lp", uint16_t(Motion::FindActionSetKey("Talk_Kosite_lp"))},
                        {"Kosite_ed", uint16_t(Motion::FindActionSetKey("Talk_Kosite_ed"))},
                        {"OK", uint16_t(Motion::FindActionSetKey("Talk_OK"))},
                        {"Kosite_lp", uint16_t(Motion::FindActionSetKey("Talk_Phone_lp"))}};
        sets.ends = {6};
        const std::string setBytes = zelk_test::write_action_set(sets, false);
        ASSERT_TRUE(manager->GetActionSetFile()->Parse(setBytes.data(), setBytes.size()));

        human = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 0);
        human->actionSet = 0;
        module = std::make_unique<MotionModule>();
        module->Attach(nullptr, human);
        talk = std::make_unique<AdvTalkModule>();
        talk->Attach(nullptr, human, module.get());
        talk->actionSet = 0;
    }
    void TearDown() override {
        talk.reset();
        module.reset();
        delete human;
        manager.reset();
        actions->DestroyAll();  // the actions a test made (the props' owner) go with it
        g_pActionManager = nullptr;
        delete actions;
        vqd::file_system_stop();
        Graphics::TearDown();
    }
    std::vector<int32_t> QueuedMotions() const {
        std::vector<int32_t> out;
        for (uint32_t i = 0; i < talk->QueueCount(); ++i) out.push_back(talk->Queued(i).motion);
        return out;
    }
    CActionManager* actions = nullptr;
    std::unique_ptr<MotionManager> manager;
    Motion::HumanMotion* human = nullptr;
    std::unique_ptr<MotionModule> module;
    std::unique_ptr<AdvTalkModule> talk;
};

TEST_F(TalkModuleTest, ThreePartGesturesQueueTheirLoopOrTheirReturnToIdle) {
    talk->PlayGesture(Motion::FindActionSetKey("Talk_Kosite_st"), 0);
    EXPECT_EQ(QueuedMotions(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(talk->Queued(0).kind, AdvTalkModule::kStartOrEnd);
    EXPECT_EQ(talk->Queued(1).kind, AdvTalkModule::kLoop);
    EXPECT_EQ(talk->Queued(1).endValue, 2) << "the loop is endless";
    EXPECT_EQ(talk->Queued(1).key, Motion::FindActionSetKey("Talk_Kosite_lp"));
    talk->ResetGestures();
    talk->PlayGesture(Motion::FindActionSetKey("Talk_Kosite_ed"), 0);
    EXPECT_EQ(QueuedMotions(), (std::vector<int32_t>{4, 1}));
    EXPECT_EQ(talk->Queued(1).kind, AdvTalkModule::kReturnToIdle);
}

// The placed motion is the motion that the placement record the human was made from names: a plain gesture
// is followed by "Idle" when that is the return motion, and the talk can go back to it.
TEST_F(TalkModuleTest, APlainGestureIsFollowedByIdleWhenThePlacedMotionIsTheReturnMotion) {
    const int32_t ok = Motion::FindActionSetKey("Talk_OK");
    struct Case {
        const char* placedName;  // null: a human not made from a placement record
        int32_t placed;
        std::vector<int32_t> queued;
    };
    const Case cases[] = {{nullptr, 0, {5}}, {"Idle", 1, {5, 1}}, {"OK", 5, {5}}, {"NoSuchMotion", 0, {5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placedName != nullptr ? c.placedName : "no record");
        Human person;
        std::vector<uint8_t> bytes;
        PlacementRecord record;
        if (c.placedName != nullptr) {
            test_support::WandererCommandRecordSpec spec;
            spec.data = c.placedName;
            bytes = test_support::WriteWandererPlacement(1, spec);
            record.header = bytes.data();
            record.extent = bytes.size();
            person.SetPlacementRecord(&record);
        }
        AdvTalkModule adv;
        adv.Attach(&person, human, module.get());
        adv.actionSet = 0;
        EXPECT_EQ(adv.placedMotion, c.placed);
        adv.ResetGestures();
        adv.PlayGesture(ok, 0);
        std::vector<int32_t> queued;
        for (uint32_t i = 0; i < adv.QueueCount(); ++i) queued.push_back(adv.Queued(i).motion);
        EXPECT_EQ(queued, c.queued);
        EXPECT_EQ(adv.Queued(0).endValue, 3);
        // Going back to the placed motion queues it as the loop to return to.
        adv.ResetGestures();
        adv.PlayPlacedMotion();
        EXPECT_EQ(adv.QueueCount(), c.placed != 0 ? 1u : 0u);
        if (c.placed != 0) {
            EXPECT_EQ(adv.Queued(0).kind, AdvTalkModule::kLoop);
            EXPECT_EQ(adv.Queued(0).motion, c.placed);
        }
        adv.ResetGestures();
        person.SetPlacementRecord(nullptr);
    }
}

TEST_F(TalkModuleTest, TheThirtyThirdGestureIsDroppedAndTheBaseIsAlwaysIdle) {
    for (int i = 0; i < 32; ++i) talk->PlayBankMotion(5, 0, 0);
    EXPECT_EQ(talk->QueueCount(), 32u);
    talk->PlayBankMotion(5, 0, 0);
    EXPECT_EQ(talk->QueueCount(), 32u);
    EXPECT_EQ(talk->Queued(0).kind, AdvTalkModule::kById);
    EXPECT_EQ(talk->Queued(0).endValue, 5);
    TalkModule base;
    EXPECT_EQ(base.IsIdle(), 1);
    struct Case {
        int32_t kind, motion, want;
    };
    const Case cases[] = {{0, 5, 5}, {1, 5, 3}, {2, 5, 3}, {5, 5, 3}, {8, 5, 3}, {3, 5, 1}, {4, 5, 1}, {7, 5, 1}, {0, 3, 2}};
    for (const Case& c : cases) EXPECT_EQ(AdvTalkModule::DeriveEndValue(c.kind, c.motion), c.want) << c.kind;
}

TEST_F(TalkModuleTest, GesturesPlayThroughTheMotionModuleOneAfterAnother) {
    talk->ResetGestures();
    talk->PlayBankMotion(2, 0, 0);  // "Kosite_st": its start, then the loop by name
    EXPECT_EQ(QueuedMotions(), (std::vector<int32_t>{2, 3}));
    talk->Update();
    EXPECT_EQ(talk->current.motion, 2);
    module->Update();
    EXPECT_EQ(human->pendingId, 2) << "the motion module asks for the gesture";
    EXPECT_TRUE(human->collision.IsBoxMode()) << "a gesture without the ground flag stands fixed";
    human->current.id = 2;
    human->pendingId = 0;
    talk->Update();  // playing, not ended
    EXPECT_EQ(talk->current.motion, 2);
    human->mainStatus = 0x8000;
    talk->Update();
    EXPECT_EQ(talk->current.motion, 3) << "the loop follows the ended start";
    EXPECT_EQ(talk->returnMotion, 3);
    EXPECT_EQ(talk->IsIdle(), 0);
}

TEST_F(TalkModuleTest, AFixedGestureKeepsWhereTheHumanStandsAndFaces) {
    const float where[4] = {3.0f, 0.5f, -2.0f, 0.0f};
    human->SetPositionDirect(where);
    human->displayHeading = 0x2345;
    human->storedHeading = 0;
    const float elsewhere[4] = {9.0f, 9.0f, 9.0f, 0.0f};
    human->collision.SetPosition(elsewhere);
    ASSERT_FALSE(human->IsFixedMode());
    talk->ResetGestures();
    talk->PlayBankMotion(5, 0, 0);  // "OK", no ground flag: it stands fixed
    talk->Update();
    ASSERT_EQ(talk->current.motion, 5);
    EXPECT_TRUE(human->IsFixedMode());
    EXPECT_EQ(human->storedHeading, 0x2345) << "the heading it faces is kept for the fixed stand";
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(human->storedPosition[i], where[i]) << i;
        EXPECT_FLOAT_EQ(human->collision.Position()[i], where[i]) << "the box stands where the human does " << i;
    }
}

TEST_F(TalkModuleTest, EventPartsSixAndFifteenPlayTheGesturesEmotion) {
    new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);  // the props go through it
    Human person;
    HumanTalkEmotion emotion;
    zelk_test::UseTalkEmotion(&person, &emotion);
    talk->Attach(&person, human, module.get());
    struct Case {
        int32_t key, motion;
        bool part6, part15;
        int32_t out;       // a prop kind already handed out before the gesture (0: none)
        int32_t argument;  // 0: nothing played
        int32_t gesture;
    };
    const Case cases[] = {
        {311, 0, true, false, 0, 3, 0},   // Talk_Tabako_ed with part 6
        {311, 0, false, true, 0, 3, 0},   // part 15, kind 2 not out
        {311, 0, false, true, 2, 2, 0},   // part 15, kind 2 out
        {314, 0, true, false, 3, 2, 0},   // Talk_Tabako_st with part 6 and kind 3 out
        {314, 0, true, false, 0, 3, 0},
        {314, 0, false, true, 3, 3, 0},   // kind 3 out counts only with part 6
        {130, 0, false, true, 0, 1, 0},   // Mail_ed
        {377, 6895, false, true, 0, 3, 1},  // by motion id
        {377, 6672, true, false, 0, 6, 0},
        {95, 0, true, true, 2, 0, 0},     // Idle gives no emotion
        {311, 0, false, false, 0, 0, 0},  // neither part active
    };
    static const Motion::ListEntry window{};
    for (const Case& c : cases) {
        for (int32_t kind = 1; kind <= 6; ++kind) emotion.Play(kind, 0, 0, 0);
        ASSERT_EQ(emotion.propMask, 0u);
        human->windows.Clear();
        if (c.part6) human->windows.AddActive(6, &window);
        if (c.part15) human->windows.AddActive(15, &window);
        if (c.out != 0) emotion.Play(c.out, 1, 0, 0);
        // A give sets its kind's prop bit and a take clears it, so a taken kind is handed out first.
        // A take of kind 3 with the swap flag hands out the other model instead.
        const bool give = c.argument != 0 && (c.part6 || (c.argument == 3 && c.gesture != 0));
        if (c.argument != 0 && !give) emotion.Play(c.argument, 1, 0, 0);
        const uint32_t before = emotion.propMask;
        talk->current.key = c.key;
        talk->current.motion = c.motion;
        talk->Update();
        uint32_t want = before;
        if (c.argument != 0) want = give ? before | HumanTalkEmotion::PropBit(c.argument) : before & ~HumanTalkEmotion::PropBit(c.argument);
        EXPECT_EQ(emotion.propMask, want) << c.key << "/" << c.motion << " out " << c.out;
    }
    person.DropHeldObjects();
    person.RemoveModuleByName(kHumanTalkEmotionName);
}

TEST_F(TalkModuleTest, OnThePhoneTheTalkReturnsToThePhoneLoop) {
    new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);  // the phone goes through it
    Human person;
    HumanTalkEmotion emotion;
    zelk_test::UseTalkEmotion(&person, &emotion);
    talk->Attach(&person, human, module.get());
    talk->ResetGestures();
    const int32_t idle = human->GetActionSetMotion(Motion::kKeyIdle);
    EXPECT_EQ(talk->returnMotion, idle);
    emotion.SetIdle(false);  // an emotion shown is not a phone in hand
    talk->ResetGestures();
    EXPECT_EQ(talk->returnMotion, idle);
    emotion.Play(1, 1, 0, 0);  // the phone handed out
    talk->ResetGestures();
    const int32_t phoneLoop = human->GetActionSetMotion(Motion::FindActionSetKey("Talk_Phone_lp"));
    ASSERT_NE(phoneLoop, 0);
    EXPECT_NE(phoneLoop, idle);
    EXPECT_EQ(talk->returnMotion, phoneLoop);
    emotion.Play(1, 0, 0, 0);  // and taken back
    talk->ResetGestures();
    EXPECT_EQ(talk->returnMotion, idle);
    person.DropHeldObjects();
    person.RemoveModuleByName(kHumanTalkEmotionName);
}

// A chip that counts how often it was ended.
struct CountedChip : AIChip {
    void Exit() override { ++exits; }
    static inline int exits = 0;
};

AIChip* MakeChip(Human* owner, uint16_t kind) {
    AIChipRunner::SetCurrentOwner(owner);
    return CreateAIChipOfKind<CountedChip>(kind);
}

TEST_F(TalkModuleTest, TheTalkSetsTheRunningChipAsideAndHandsItBack) {
    Human person;
    AIChip* walking = MakeChip(&person, 20);
    ASSERT_NE(walking, nullptr);
    person.StartAIChip(walking);
    person.SetFlags(person.GetFlags() | 0x80000u | 0x20000000u);
    const uint32_t freeBefore = AIChipPool::FreeCount();
    talk->Attach(&person, human, module.get());
    human->current.id = 5;  // not its placed motion: the talk begins with "Idle"
    talk->Start();
    AIChip* root = GetRootAIChip(&person);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_kind, AdvTalkModule::kTalkChipKind) << "the queued gesture puts the human in the talk chip";
    EXPECT_TRUE(talk->IsInTalkChip());
    EXPECT_NE(root->m_flags & AdvTalkModule::kChipTalkFlag, 0u);
    EXPECT_EQ(talk->savedChip, walking);
    EXPECT_NE(walking->m_flags & AdvTalkModule::kChipSuspendedFlag, 0u) << "the chip set aside is suspended";
    EXPECT_EQ(person.GetFlags() & (0x80000u | 0x20000000u), 0u);
    // Gestures queued later keep the talk chip.
    talk->PlayGesture(Motion::FindActionSetKey("Talk_OK"), 0);
    EXPECT_EQ(GetRootAIChip(&person), root);
    talk->Start();  // started again: the chip set aside stays the one to hand back
    EXPECT_EQ(talk->savedChip, walking);
    CountedChip::exits = 0;
    talk->Stop();
    EXPECT_EQ(GetRootAIChip(&person), walking);
    EXPECT_EQ(walking->m_flags & AdvTalkModule::kChipSuspendedFlag, 0u) << "resumed";
    EXPECT_EQ(CountedChip::exits, 0) << "the chip handed back was not ended";
    EXPECT_EQ(AIChipPool::FreeCount(), freeBefore) << "the talk chip went back to the pool";
    EXPECT_EQ(talk->savedChip, nullptr);
    talk->Attach(nullptr, human, module.get());
}

// A look solver that keeps the last target it was given.
struct RecordingLook : Motion::ILookSolver {
    void SetTarget(const float* p) override {
        for (int k = 0; k < 4; ++k) last[k] = p[k];
        ++calls;
    }
    float last[4] = {};
    int calls = 0;
};

TEST_F(TalkModuleTest, AHumanTakenFromAKindTenChipLooksAtWhereItStands) {
    for (uint16_t kind : {uint16_t(10), uint16_t(20)}) {
        Human person;
        person.SetPosition(EntityVec4{3.0f, 0.5f, -2.0f, 1.0f});
        person.StartAIChip(MakeChip(&person, kind));
        auto* look = new RecordingLook;
        delete human->lookSolvers[1];
        human->lookSolvers[1] = look;
        talk->Attach(&person, human, module.get());
        human->current.id = 5;
        talk->Start();
        EXPECT_EQ(look->calls, kind == 10 ? 1 : 0) << kind;
        if (kind == 10) {
            EXPECT_FLOAT_EQ(look->last[0], 3.0f);
            EXPECT_FLOAT_EQ(look->last[2], -2.0f);
        }
        talk->Stop();
        talk->Attach(nullptr, human, module.get());
    }
}

TEST_F(TalkModuleTest, TheStopHandsTheChipBackOnlyWhenNothingElseTookOver) {
    enum Current { kNone, kTalk, kOther };
    struct Case {
        uint8_t enabled;
        Current current;
        uint8_t resume;
        uint16_t savedKind;
        bool handedBack;  // else the chip that took over (or the talk chip) stays and the saved one ends
    };
    const Case cases[] = {
        {1, kTalk, 0, 20, true},   {1, kOther, 0, 6, true},   {1, kOther, 0, 35, true}, {1, kOther, 0, 20, false},
        {1, kOther, 1, 6, false},  {0, kTalk, 0, 20, false},  {1, kNone, 0, 20, true},
    };
    for (const Case& c : cases) {
        Human person;
        AIChip* saved = MakeChip(&person, c.savedKind);
        ASSERT_NE(saved, nullptr);
        person.StartAIChip(saved);
        talk->Attach(&person, human, module.get());
        talk->enabled = 1;
        talk->resume = 0;
        human->current.id = 5;
        talk->Start();
        AIChip* other = nullptr;
        if (c.current == kOther) {
            other = MakeChip(&person, 30);
            person.PushAIChip(other);
        } else if (c.current == kNone) {
            AIChip* t = GetRootAIChip(&person);
            AIChipRunner::SetCurrentOwner(&person);
            AIChipRunner::ReleaseTree(&t);
            dynamic_cast<WandererTranslator*>(person.GetTranslator())->Root() = nullptr;
        }
        AIChip* before = GetRootAIChip(&person);
        talk->enabled = c.enabled;
        talk->resume = c.resume;
        CountedChip::exits = 0;
        talk->Stop();
        AIChip* after = GetRootAIChip(&person);
        if (c.handedBack) {
            EXPECT_EQ(after, saved) << c.savedKind << "/" << int(c.current);
            EXPECT_EQ(CountedChip::exits, c.current == kOther ? 1 : 0) << "the chip that took over ends";
        } else {
            EXPECT_EQ(after, before) << c.savedKind << "/" << int(c.current);
            EXPECT_EQ(CountedChip::exits, 1) << "the saved chip ends";
        }
        talk->Attach(nullptr, human, module.get());
    }
}

TEST_F(TalkModuleTest, AnActionSetChangeWaitsItsTurnInTheTalkChip) {
    Human person;
    talk->Attach(&person, human, module.get());
    talk->noChipSwitch = 1;
    talk->SetActionSet(3);
    EXPECT_EQ(human->actionSet, 3) << "outside a talk chip the set applies at once";
    EXPECT_EQ(talk->QueueCount(), 0u);
    talk->noChipSwitch = 0;
    human->SetActionSet(0);
    talk->actionSet = 0;
    talk->PlayBankMotion(5, 0, 0);
    ASSERT_TRUE(talk->IsInTalkChip());
    talk->SetActionSet(3);
    EXPECT_EQ(human->actionSet, 0);
    ASSERT_EQ(talk->QueueCount(), 2u);
    EXPECT_EQ(talk->Queued(1).kind, AdvTalkModule::kActionSet);
    EXPECT_EQ(talk->Queued(1).key, 3);
    EXPECT_EQ(talk->actionSet, 3);
    talk->Stop();
    talk->Attach(nullptr, human, module.get());
}

struct RecordingPlayer : CMsgPlay {
    void NotifyFirst(int32_t v) override { calls.push_back(10 + v); }
    void NotifySecond(int32_t v) override { calls.push_back(20 + v); }
    std::vector<int32_t> calls;
};

TEST_F(TalkModuleTest, PhoneEventsReachTheMessagePlayerInItsCallStates) {
    struct Case {
        int32_t state;
        uint32_t value;
        std::vector<int32_t> want;
    };
    const Case cases[] = {
        {4, 0x30000, {10}}, {5, 0x30023, {10}}, {4, 0x30001, {20}}, {5, 0x30024, {21}},
        {4, 0x30002, {}},   {3, 0x30000, {}},   {6, 0x30024, {}},
    };
    for (const Case& c : cases) {
        RecordingPlayer player;
        player.state = c.state;
        AdvTalkModule::PassPhoneEvent(&player, c.value);
        EXPECT_EQ(player.calls, c.want) << c.state << " " << std::hex << c.value;
    }
    AdvTalkModule::PassPhoneEvent(nullptr, 0x30000);

    // Through the motion's windows: part 2 while the talk emotion has the phone out.
    new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);  // the phone goes through it
    Human person;
    HumanTalkEmotion emotion;
    zelk_test::UseTalkEmotion(&person, &emotion);
    talk->Attach(&person, human, module.get());
    talk->noChipSwitch = 1;
    RecordingPlayer player;
    player.state = 4;
    GetTalkState().msgPlay = &player;
    Motion::ListEntry window{};
    window.has_payload = true;
    window.payload[0] = 0x30024;
    human->windows.AddActive(2, &window);
    talk->Update();
    EXPECT_TRUE(player.calls.empty()) << "off the phone nothing is passed";
    emotion.Play(1, 1, 0, 0);  // the phone handed out
    talk->Update();
    EXPECT_EQ(player.calls, (std::vector<int32_t>{21}));
    GetTalkState().msgPlay = nullptr;
    person.DropHeldObjects();
    person.RemoveModuleByName(kHumanTalkEmotionName);
    talk->Attach(nullptr, human, module.get());
}

// The player that comes out of its fighting stance ("KamaeEnd" of the fighter's own set, not of the talk set
// its motion plays in) starts the talk from where it stands: the current gesture keeps the motion it plays
// and "Idle" follows with end value 1. Anybody else starts with a plain "Idle".
TEST_F(TalkModuleTest, ThePlayerLeavingItsStanceStartsTheTalkFromTheStancesEnd) {
    constexpr int32_t kStanceSet = 1, kStanceEnd = 5;
    zelk_test::action_set_spec sets;
    sets.sets = {"ADV/talk", "fighter"};
    sets.keys.resize(Motion::kActionSetKeyCount);
    for (int32_t k = 0; k < Motion::kActionSetKeyCount; ++k) sets.keys[size_t(k)] = Motion::ActionSetKeyName(k);
    sets.entries = {{"Idle", uint16_t(Motion::kKeyIdle)}, {"OK", uint16_t(Motion::FindActionSetKey("KamaeEnd"))}};
    sets.ends = {1, 2};
    const std::string setBytes = zelk_test::write_action_set(sets, false);
    ASSERT_TRUE(manager->GetActionSetFile()->Parse(setBytes.data(), setBytes.size()));
    struct Case {
        const char* who;
        bool isPlayer;
        int32_t fighterSet, wantCurrent, wantEnd;
    };
    const Case kCases[] = {{"the player in its stance set", true, kStanceSet, kStanceEnd, 1},
                           {"the player in another set", true, 0, 0, 3},
                           {"not the player", false, kStanceSet, 0, 3}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.who);
        CActionManager* saved = g_pActionManager;
        g_pActionManager = nullptr;  // a fighter manager of its own, outside any action tree
        auto fighters = std::make_unique<CActionFighterManager>(kFighterManagerActionId, 14, 2, kActionNoParent);
        g_pActionManager = saved;
        FighterSpawnRecord r = fighter_test::Record(c.isPlayer ? kRolePlayer : kRoleEnemy, 100);
        r.slot = 0;
        auto* fighter = new fighter_test::Probe(r, fighters.get());
        fighters->aliveMask |= SlotBit(0);
        fighters->playerSlot = c.isPlayer ? 0 : -1;
        fighter->moveset = c.fighterSet;
        human->actionSet = 0;
        human->ChangeMotion(kStanceEnd);
        human->UpdateMotion();
        ASSERT_EQ(human->current.id, kStanceEnd);
        AdvTalkModule start;
        start.Attach(fighter, human, module.get());
        start.Start();
        EXPECT_EQ(start.current.motion, c.wantCurrent);
        ASSERT_GE(start.QueueCount(), 1u);
        EXPECT_EQ(start.Queued(0).motion, 1) << "Idle";
        EXPECT_EQ(start.Queued(0).endValue, c.wantEnd);
        start.Stop();
        fighters.reset();
    }
}

// When a gesture ends, the gestures that waited more than 60 frames behind it are passed over up to a fresh
// one; the start part of a three-part gesture is never passed over.
TEST_F(TalkModuleTest, GesturesQueuedLongAgoAreSkippedWhenTheGestureBeforeThemEnds) {
    struct Case {
        const char* what;
        uint32_t staleFrame;  // when the waiting gesture was queued (the fresh one at 100)
        int32_t staleMotion;  // 6 a plain motion (by id), 2 "Kosite_st" (a start part)
        int32_t want;
    };
    const Case cases[] = {{"waited 100 frames", 0, 6, 1}, {"waited 60 frames", 40, 6, 6}, {"a start part", 0, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        talk->noChipSwitch = 1;
        talk->ResetGestures();
        actions->m_frameCounter = 0;
        talk->PlayBankMotion(5, 0, 0);  // plays first
        actions->m_frameCounter = c.staleFrame;
        talk->PlayBankMotion(c.staleMotion, 0, 0);  // a start part is followed by its loop
        actions->m_frameCounter = 100;
        talk->PlayBankMotion(1, 0, 0);  // "Idle", fresh
        human->mainStatus = 0;
        talk->Update();
        ASSERT_EQ(talk->current.motion, 5);
        human->current.id = 5;
        human->mainStatus = 0x8000;  // it plays and has ended
        talk->Update();
        EXPECT_EQ(talk->current.motion, c.want);
        human->mainStatus = 0;
        human->current.id = 0;
    }
    talk->noChipSwitch = 0;
}

// The player takes part in a talk in his own state machine, not in the scripted state that runs chips: his
// frame runs the talk chip his queued gesture put him in, and his motion module plays what it pushed.
TEST_F(TalkModuleTest, ThePlayersQueuedGesturePlaysInHisOwnFrame) {
    CActionManager* saved = g_pActionManager;
    g_pActionManager = nullptr;  // a fighter manager of its own, outside any action tree
    auto fighters = std::make_unique<CActionFighterManager>(kFighterManagerActionId, 14, 2, kActionNoParent);
    g_pActionManager = saved;
    FighterSpawnRecord r = fighter_test::Record(kRolePlayer, 100);
    r.slot = 0;
    auto* player = new fighter_test::Probe(r, fighters.get());
    fighters->aliveMask |= SlotBit(0);
    fighters->playerSlot = 0;
    ASSERT_EQ(GetPlayerFighter(), player);
    uint8_t key[32];
    AttachEntityModule(player, key, kHumanMotionModuleName, module.get());
    AdvTalkModule adv;
    adv.Attach(player, human, module.get());
    adv.actionSet = 0;
    AttachEntityModule(player, key, kTalkModuleName, &adv);
    adv.ResetGestures();
    adv.PlayBankMotion(5, 0, 0);  // "OK"
    const AIChip* root = GetRootAIChip(player);
    ASSERT_NE(root, nullptr) << "the gesture puts the player in the talk chip";
    EXPECT_EQ(root->m_kind, AdvTalkModule::kTalkChipKind);
    EXPECT_EQ(human->pendingId, 0);
    fighter_test::Frame(*player);
    EXPECT_EQ(adv.current.motion, 5);
    EXPECT_EQ(human->pendingId, 5) << "the motion module asks for the player's gesture";
    EXPECT_EQ(module->GetCurrentCommand() != nullptr ? module->GetCurrentCommand()->kind : -1, MotionModule::kMotion);
    adv.Stop();
    player->RemoveModuleByName(kTalkModuleName);
    player->RemoveModuleByName(kHumanMotionModuleName);
    fighters.reset();
}

TEST_F(TalkModuleTest, PlayerSyncPairsSyncSendAndScalesTheEffectByBodySize) {
    struct KeyCase {
        int32_t key, partner;
    };
    for (const KeyCase& c : {KeyCase{256, 256}, KeyCase{95, 377}, KeyCase{377, 377}})
        EXPECT_EQ(AdvTalkModule::SyncPartnerKey(c.key), c.partner) << c.key;
    struct ScaleCase {
        float scale, ratio;
    };
    for (const ScaleCase& c : {ScaleCase{0.89f, 1.0f}, ScaleCase{1.0f, 0.0f}, ScaleCase{0.945f, 0.5f}, ScaleCase{0.5f, 1.0f},
                               ScaleCase{1.3f, 0.0f}})
        EXPECT_NEAR(AdvTalkModule::SyncEffectRatio(c.scale), c.ratio, 1e-5f) << c.scale;
}

}  // namespace talk_module_test
}  // namespace
