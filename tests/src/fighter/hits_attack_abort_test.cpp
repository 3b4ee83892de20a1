// An enemy's attack stops while the battle is held or the game paused; the fighters a combo entry's
// conditions choose become the lock-on.
#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/fighter/fighter_input.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/hits_fixture.h"

namespace {
namespace hits_attack_abort_test {

using hits_test::HitsFighter;

class EnemyAttacker : public HitsFighter {
public:
    int32_t IsEnemy() const override { return 1; }
};

void AttackFrame(Fighter& f, uint16_t pressed) {
    f.inputRecord = FighterInputRecord{};
    f.inputRecord.pressed = pressed;
    f.inputRecord.held = pressed;
    fighter_test::Frame(f);
}

TEST(HitsAttackAbort, APausedGameStopsAnEnemysComboAndEndsItWithItsMotion) {
    SetMovesetResolver([](int32_t, int32_t code) { return 1000 + code; });
    CActionManager actions;
    CActionManager* saved = g_pActionManager;
    g_pActionManager = &actions;
    const auto running = actions.m_currentOrder;
    struct Case { bool paused; int32_t motion; int32_t table; };
    const Case cases[] = {
        {false, 1008, 219},  // running: the second swing of the chain follows
        {true, 1007, 0},     // paused: no new swing, the chain is gone
    };
    for (const Case& c : cases) {
        EnemyAttacker f;
        AttackFrame(f, kCmdBitAttack);
        ASSERT_EQ(f.GetState(), kStateAttack);
        ASSERT_EQ(f.fightMotion.motionId, 1007);
        f.fightMotion.SetPropertyOn(3);  // the combo window is open
        actions.m_currentOrder = c.paused ? &actions.m_passOrders[ePassOrderPaused] : running;
        AttackFrame(f, kCmdBitAttack);
        EXPECT_EQ(f.fightMotion.motionId, c.motion) << c.paused;
        EXPECT_EQ(f.GetComboTable(), c.table) << c.paused;
        EXPECT_EQ(f.GetState(), kStateAttack) << "the motion still plays";
        if (c.paused) {
            f.fightMotion.finished = 1;
            AttackFrame(f, 0);
            EXPECT_EQ(f.GetState(), kStateNeutral);
        }
        actions.m_currentOrder = running;
    }
    g_pActionManager = saved;
    SetMovesetResolver(nullptr);
}

TEST(HitsAttackConditions, TheTargetAConditionChoosesIsTheOneTheSwingIsFor) {
    zelk_test::TestFighterSlots slots;
    HitsFighter f{kRolePlayer};
    HitsFighter ahead{kRoleEnemy};
    slots.Place(0, &f, kRolePlayer);
    slots.Place(1, &ahead, kRoleEnemy);
    ahead.m_position.z = 2.0f;
    f.lockOnSlot = kNoSlot;
    // Without a lock-on, "a target ahead" asks the target choice, and the answer is kept for the entry.
    EXPECT_EQ(f.TestComboCondition(17, 0), 1);
    EXPECT_EQ(f.conditionTarget, 1);
    // "The chosen target is the lock-on": the choice is kept whatever the answer.
    f.conditionTarget = kNoSlot;
    EXPECT_EQ(f.TestComboCondition(20, 0), 0);
    EXPECT_EQ(f.conditionTarget, 1);
}

}  // namespace hits_attack_abort_test
}  // namespace
