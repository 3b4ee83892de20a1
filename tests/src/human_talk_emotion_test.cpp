// The talk emotion's props: which model each prop kind is, the hand it goes into and the prop mask, taking
// them back, the swap and keep flags, and the talk prop the module spawns and removes itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/effect/human_talk_emotion.h"
#include "src/human.h"
#include "src/human_hands.h"
#include "src/human_info.h"
#include "src/mission/scenario_state.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/support/keyed_object_factory.h"
#include "tests/support/own_talk_emotion.h"

namespace {
namespace human_talk_emotion_test {

std::string PropName(const reactive_object* o) {
    if (o == nullptr) return "";
    char name[17];
    ReadNameKey16(o->params.key, name);
    return name;
}

class HumanTalkEmotionProps : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &actions;
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectWithMode;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        zelk_test::UseTalkEmotion(&human, &talk);
    }
    void TearDown() override {
        human.RemoveModuleByName(kHumanTalkEmotionName);
        human.DropHeldObjects();
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pActionManager = nullptr;
    }
    reactive_object* InHand(int32_t hand) const { return human.GetHands()->GetObjectInHand(hand); }

    CActionManager actions;
    CActArmsDispose* arms = nullptr;
    Human human;
    HumanTalkEmotion talk;
};

// Each kind's model goes into its hand, hidden until the talk motion shows it, and its mask bit is set.
TEST_F(HumanTalkEmotionProps, EachKindHandsItsModelIntoItsHand) {
    struct Case {
        int32_t kind;
        int32_t infoKind;  // -1: no info record
        int32_t swap;
        const char* model;
        int32_t hand;
    };
    const Case kCases[] = {
        {1, 0, 0, "ACYAM0000", 0},   {1, 3, 0, "ACSAI0008", 0}, {1, 5, 0, "ACSAI0028", 0},
        {1, 137, 0, "ACYAM0100", 0}, {1, 4, 0, "ACQEB0101", 0}, {1, -1, 0, "ACQEB0101", 0},
        {2, -1, 0, "ACQEB0001", 1},  {3, -1, 0, "ACYAM0103", 0}, {4, -1, 0, "WEMAT0009", 1},
        {5, -1, 0, "WEMAT0009", 1},  {6, -1, 0, "ACYAM0500", 0}, {2, -1, 1, "ACQEB0001", 0},  // swapped hands
    };
    human_draw::CHumanInfo info;
    for (const Case& c : kCases) {
        info.m_kind = c.infoKind;
        human.GetDraw()->m_info = c.infoKind >= 0 ? &info : nullptr;
        talk.propMask = 0;
        talk.Play(c.kind, 1, c.swap, 0);
        reactive_object* o = InHand(c.hand);
        ASSERT_NE(o, nullptr) << c.kind << " " << c.infoKind;
        EXPECT_EQ(PropName(o), c.model) << c.kind << " " << c.infoKind;
        EXPECT_NE(o->state & kObjHeldLook, 0u);
        EXPECT_NE(o->state & kHumanHeldObjectFlag, 0u);
        EXPECT_FALSE(o->IsVisible()) << "hidden until the talk motion shows it";
        EXPECT_NE(o->GetFlags() & kEntityFlagHidden, 0u);
        EXPECT_EQ(talk.propMask, 1u << (31 - c.kind));
        human.DropHeldObjects();
    }
    human.GetDraw()->m_info = nullptr;
}

// A human that answers both talk-prop questions gets the first model for kind 1 when its info kind has
// none of its own; one answer alone is not enough.
class QueryingHuman : public Human {
public:
    bool a = false, b = false;
    bool IsTalkPropQueryA() const override { return a; }
    bool IsTalkPropQueryB() const override { return b; }
};

TEST_F(HumanTalkEmotionProps, BothTalkPropQueriesChooseTheFirstKindOneModel) {
    QueryingHuman asker;
    HumanTalkEmotion module;
    zelk_test::UseTalkEmotion(&asker, &module);
    human_draw::CHumanInfo info;
    info.m_kind = 4;  // no model of its own
    asker.GetDraw()->m_info = &info;
    struct Case {
        bool a, b;
        const char* model;
    };
    for (const Case& c : {Case{false, false, "ACQEB0101"}, Case{true, false, "ACQEB0101"},
                          Case{false, true, "ACQEB0101"}, Case{true, true, "ACYAM0000"}}) {
        asker.a = c.a;
        asker.b = c.b;
        module.Play(1, 1, 0, 0);
        EXPECT_EQ(PropName(asker.GetHands()->GetObjectInHand(0)), c.model) << c.a << c.b;
        asker.DropHeldObjects();
    }
    info.m_kind = 3;
    asker.a = asker.b = true;
    module.Play(1, 1, 0, 0);
    EXPECT_EQ(PropName(asker.GetHands()->GetObjectInHand(0)), "ACSAI0008") << "the info kind comes first";
    asker.DropHeldObjects();
    asker.GetDraw()->m_info = nullptr;
    asker.RemoveModuleByName(kHumanTalkEmotionName);
}

// While named scenario flag 1067 is set the kind-1 prop is always the one model.
TEST_F(HumanTalkEmotionProps, TheScenarioFlagFixesTheKindOneModel) {
    CScenarioState::SetNamedFlag(1067, 1);
    talk.Play(1, 1, 0, 0);
    CScenarioState::SetNamedFlag(1067, 0);
    EXPECT_EQ(PropName(InHand(0)), "ACSAI0028");
}

// Taking back lets go of the prop's hand (both for an unknown kind) unless keep is set; the mask bit goes.
// A take of kind 3 with the swap flag hands out the other model in hand 1 instead.
TEST_F(HumanTalkEmotionProps, TakingBackDropsTheHandUnlessKeptAndSwapTurnsKindThreeIntoAGive) {
    talk.Play(3, 1, 0, 0);
    talk.Play(2, 1, 0, 0);
    ASSERT_NE(InHand(0), nullptr);
    ASSERT_NE(InHand(1), nullptr);
    talk.Play(2, 0, 0, 1);  // kept: the hand still holds it
    EXPECT_NE(InHand(1), nullptr);
    EXPECT_EQ(talk.propMask, 1u << 28);
    talk.Play(2, 0, 0, 0);
    EXPECT_EQ(InHand(1), nullptr);
    EXPECT_NE(InHand(0), nullptr);
    talk.propMask |= 1u << 24;
    talk.Play(7, 0, 0, 0);  // no model: both hands
    EXPECT_EQ(human.GetHands()->GetHeldMask(), 0u);
    EXPECT_EQ(talk.propMask & (1u << 24), 0u);
    talk.Play(3, 0, 1, 0);
    EXPECT_EQ(PropName(InHand(1)), "ACYAM7009");
    EXPECT_NE(talk.propMask & (1u << 28), 0u);
}

// The talk prop is spawned once into hand 1 and removed again with the hands emptied.
TEST_F(HumanTalkEmotionProps, TheTalkPropIsSpawnedOnceAndRemovedAgain) {
    talk.SetTalkProp(1);
    reactive_object* prop = InHand(1);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(PropName(prop), HumanTalkEmotion::kTalkPropModel);
    EXPECT_FALSE(prop->IsVisible());
    talk.SetTalkProp(1);
    EXPECT_EQ(InHand(1), prop);
    EXPECT_EQ(InHand(0), nullptr) << "one object only";
    EXPECT_TRUE(talk.HoldsTalkProp());
    talk.SetTalkProp(0);
    EXPECT_FALSE(talk.HoldsTalkProp());
    EXPECT_EQ(human.GetHands()->GetHeldMask(), 0u);
    talk.SetTalkProp(0);  // nothing held: nothing happens
}

// Without the world objects' action no prop moves and the mask stays as it is.
TEST_F(HumanTalkEmotionProps, WithoutTheWorldObjectsActionNothingHappens) {
    actions.DestroyAll();
    talk.Play(1, 1, 0, 0);
    talk.SetTalkProp(1);
    EXPECT_EQ(human.GetHands()->GetHeldMask(), 0u);
    EXPECT_EQ(talk.propMask, 0u);
    EXPECT_FALSE(talk.HoldsTalkProp());
}

// The switch operations each own one bit of the word the face update reads; the idle switch is inverted.
TEST(HumanTalkEmotionSwitches, EachOperationSetsAndClearsItsOwnBit) {
    HumanTalkEmotion talk;
    EXPECT_EQ(talk.emotion, 5);
    struct Case {
        void (HumanTalkEmotion::*set)(bool);
        bool on;
        uint32_t bit;
    };
    const Case cases[] = {{&HumanTalkEmotion::SetEffect11, true, 0x1}, {&HumanTalkEmotion::SetIdle, false, 0x2},
                          {&HumanTalkEmotion::SetHold, true, 0x4}, {&HumanTalkEmotion::SetNoChannel5, true, 0x8}};
    for (const Case& c : cases) {
        talk.flags = 0xF0;
        (talk.*c.set)(c.on);
        EXPECT_EQ(talk.flags, 0xF0u | c.bit);
        (talk.*c.set)(!c.on);
        EXPECT_EQ(talk.flags, 0xF0u);
    }
    talk.SetIdle(false);
    EXPECT_TRUE(talk.IsPlaying());
    talk.SetEmotion(1234);
    EXPECT_EQ(talk.emotion, 1234);
    // Kinds outside 0-31 have no mask bit: taking one back leaves the mask alone.
    EXPECT_EQ(HumanTalkEmotion::PropBit(32), 0u);
    EXPECT_EQ(HumanTalkEmotion::PropBit(-1), 0u);
    EXPECT_EQ(HumanTalkEmotion::PropBit(7), 1u << 24);
}

}  // namespace human_talk_emotion_test
}  // namespace
