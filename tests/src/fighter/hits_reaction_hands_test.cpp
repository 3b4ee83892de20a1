// What a hit does to a fighter's hands and to the strength of its reaction: a flinch lets go of what is held
// loosely, a knock-out leaves the fixed prop in both hands, and a heat-mode fighter with skill 21 softens only
// medium hits.
#include <gtest/gtest.h>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/support/keyed_object_factory.h"

namespace {
namespace hits_reaction_hands_test {

using hits_test::HitsFighter;

class HandsWorld : public ::testing::Test {
protected:
    void SetUp() override {
        savedActions = g_pActionManager;
        g_pActionManager = &actions;
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectWithMode;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    }
    void TearDown() override {
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pActionManager = savedActions;
    }
    static std::string NameOf(const reactive_object* o) {
        char name[17];
        ReadNameKey16(o->params.key, name);
        return name;
    }

    CActionManager actions;
    CActionManager* savedActions = nullptr;
    CActArmsDispose* arms = nullptr;
    CActionFighterManager* fighters = nullptr;
};

TEST_F(HandsWorld, AKnockOutLeavesTheFixedPropInBothHands) {
    HitsFighter f;
    f.RequestKnockOutDown();
    f.UpdateStateChange();
    EXPECT_EQ(f.GetState(), kStateDown);
    for (int32_t hand = 0; hand < 2; ++hand) {
        reactive_object* prop = f.m_arms.GetObjectInHand(hand);
        ASSERT_NE(prop, nullptr) << hand;
        EXPECT_EQ(NameOf(prop), "WEWOJ0007") << hand;
    }
    EXPECT_NE(f.m_arms.GetObjectInHand(0), f.m_arms.GetObjectInHand(1));
}

TEST_F(HandsWorld, AFlinchLetsGoOfWhatIsHeldLooselyAndKeepsAWeaponInHand) {
    struct Case { int32_t kind; bool dropped; };
    const Case cases[] = {{3, true}, {6, true}, {5, false}};  // bottles and such go; a bat with no drop rule stays
    for (const Case& c : cases) {
        HitsFighter f;
        uint32_t id = kEntityNoId;
        reactive_object* held = arms->SpawnObjectByName("WEBOT", 0, 1, 1, &id);
        ASSERT_NE(held, nullptr);
        held->params.kind = c.kind;
        held->params.dropRule = 2;
        f.HoldObject(held, 0, 1);
        ASSERT_EQ(f.m_arms.GetObjectInHand(0), held) << c.kind;
        f.reactionWord = 0x0010;
        const float from[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        f.SetAttacker(kNoSlot, from);
        f.UpdateStateChange();
        ASSERT_EQ(f.GetState(), kStateDamage);
        EXPECT_EQ(f.m_arms.GetObjectInHand(0) == nullptr, c.dropped) << c.kind;
        f.m_arms.Drop(HumanArmsSlots::kBothHands, 1);
    }
}

// A fighter in heat mode.
class HeatedFighter : public HitsFighter {
public:
    int32_t IsInHeatMode() const override { return 1; }
};

TEST(HitsReactionStrength, Skill21SoftensOnlyAMediumHit) {
    struct Case { uint16_t word; int32_t skill; int32_t motion; };
    const Case cases[] = {
        {0x0020, 21, 81},  // medium middle from the front: light
        {0x0030, 21, 82},  // a knock-down strength stays heavy
        {0x0020, -1, 82},  // without the skill nothing softens
        {0x0210, 21, 81},  // the spin is dropped: the plain light reaction
    };
    for (const Case& c : cases) {
        HeatedFighter f;
        f.skills[0] = c.skill;
        f.reactionWord = c.word;
        const float from[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        f.SetAttacker(kNoSlot, from);
        f.UpdateStateChange();
        EXPECT_EQ(f.fightMotion.motionId, c.motion) << std::hex << c.word << std::dec << " " << c.skill;
    }
}

}  // namespace hits_reaction_hands_test
}  // namespace
