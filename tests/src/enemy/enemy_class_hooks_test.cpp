// The enemy's answers that the shared fighter steps ask for: the grab kind its kind's table gives, the weapon
// attack its hook requests, and the motion collision group the group step hands out.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/action/action_fighter_manager.h"
#include "src/enemy/enemy_control.h"
#include "src/fighter/enemy.h"
#include "src/fighter/enemy_manager.h"
#include "src/fighter/fighter_input.h"
#include "src/motion/human_motion.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/enemy_fixture.h"
#include "tests/src/fighter/fighter_world_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {
namespace enemy_hooks_test {

class EnemyGrabAttempt : public fighter_test::FighterWorld {};

}  // namespace enemy_hooks_test
}  // namespace

using enemy_hooks_test::EnemyGrabAttempt;

// The grab-attempt state asks the grabber for the kind of its grab: an enemy answers from its kind's table,
// by whether the target's body shows towards it.
TEST_F(EnemyGrabAttempt, TheReachGrabComesFromTheEnemyKindsTable) {
    struct Case {
        uint8_t kind;
        int32_t targetHeading;  // the enemy stands at -z of the target: 0x8000 faces it
        int32_t grabKind, motion;
    } const cases[] = {
        {7, 0x8000, 16, 3489},  // facing: kind 7 grabs with 16
        {7, 0, 17, 3485},       // from behind: 17
        {8, 0x8000, 56, 3489},
        {8, 0, 57, 3485},
    };
    for (const Case& c : cases) {
        Enemy* e = PlaceFighter<Enemy>(1, kRoleEnemy, 0.0f, 0.0f);
        e->kind = c.kind;
        Fighter* t = PlaceFighter<Fighter>(0, kRolePlayer, 0.0f, 1.5f);
        t->SetAngle(uint16_t(c.targetHeading));
        e->SetAngle(0);
        e->lockOnSlot = 0;
        EXPECT_EQ(e->ChooseGrabKind(0), c.grabKind) << int(c.kind) << " " << c.targetHeading;
        e->RequestState(kStateGrabAttempt);
        e->GrabAttemptEnter();
        EXPECT_EQ(e->grabAttemptKind, c.grabKind) << int(c.kind) << " " << c.targetHeading;
        EXPECT_EQ(e->bodyMotion.code, c.motion) << int(c.kind) << " " << c.targetHeading;
    }
}

// "Facing" is the way the target's body shows (its motion's display heading), not its facing word.
TEST_F(EnemyGrabAttempt, FacingFollowsTheTargetsDisplayHeading) {
    struct Case {
        int32_t angle, displayHeading, grabKind;
    } const cases[] = {{0, 0x8000, 16}, {0x8000, 0, 17}};
    for (const Case& c : cases) {
        Enemy* e = PlaceFighter<Enemy>(1, kRoleEnemy, 0.0f, 0.0f);
        e->kind = 7;
        Fighter* t = PlaceFighter<Fighter>(0, kRolePlayer, 0.0f, 1.5f);
        Motion::HumanMotion motion{t, -1};
        Motion::HumanMotion* own = t->m_motion;
        t->m_motion = &motion;
        t->SetAngle(uint16_t(c.angle));
        motion.displayHeading = c.displayHeading;
        EXPECT_EQ(e->ChooseGrabKind(0), c.grabKind) << c.angle << " " << c.displayHeading;
        t->m_motion = own;
    }
}

// A target whose motion has attribute 17 (one answered with counters) cannot be grabbed by an enemy.
TEST_F(EnemyGrabAttempt, ATargetInACounterMotionGivesNoGrabKind) {
    Enemy* e = PlaceFighter<Enemy>(1, kRoleEnemy, 0.0f, 0.0f);
    e->kind = 7;
    Fighter* t = PlaceFighter<Fighter>(0, kRolePlayer, 0.0f, 1.5f);
    t->SetAngle(0x8000);
    t->aiMotion.attribute17 = 1;
    EXPECT_EQ(e->ChooseGrabKind(0), 0);
    EXPECT_EQ(e->ChooseGrabKind(5), 0);  // nobody in that slot
}

// The weapon hook runs in the think step: with the kind's weapon moveset and command 19 in the input window,
// the enemy asks for its weapon attack (mode 6) and stays in it while the attack runs.
TEST(EnemyWeaponHook, TheThinkStepRequestsTheWeaponAttack) {
    struct Case {
        int32_t heldKind, moveset;
        bool pressed;
        int32_t state;
        bool attacks;
    } const cases[] = {
        {20, 252, true, 0, true},  {22, 253, true, 1, true},   {24, 254, true, 19, true},
        {20, 253, true, 0, false},  // the wrong moveset for the object
        {20, 252, false, 0, false}, // no command in the window
        {20, 252, true, 4, false},  // a state the hook leaves alone
    };
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        Enemy e(enemy_fixture::Rec(4));
        slots.Place(1, &e);
        e.OnSetup();
        reactive_object object;
        WeaponParamRecord params;
        params.kind = uint8_t(c.heldKind);
        object.SetObjectId(0x37000021u);
        ASSERT_TRUE(e.m_arms.Take(&object, &params, int32_t(object.GetId()), 0, e.slot, 1));
        e.stateFlags &= ~kStateFlagNew;  // past its first frame
        e.moveset = c.moveset;
        e.state = c.state;
        e.requestedState = c.state;
        if (c.pressed) {
            e.inputRecord = FighterInputRecord{};
            e.inputRecord.pressed = kCmdBitGrab;
            e.Fighter::PushInputHistory();
        }
        e.UpdateThink();
        const bool requested = e.GetRequestedState() == kStateAttack && e.attackMode == 6;
        EXPECT_EQ(requested, c.attacks) << c.heldKind << " " << c.moveset << " " << c.state;
        EXPECT_EQ((e.attackFlags & (1u << 26)) != 0, c.attacks) << c.heldKind << " " << c.moveset;
        if (!c.attacks) continue;
        EXPECT_EQ(e.GetComboTable(), e.GetEntryComboTable(6));
        // Out of the attack the running mark is dropped.
        e.state = 0;
        e.requestedState = 0;
        e.stateFlags &= ~kStateFlagReenter;
        e.UpdateHeldWeaponAttack();
        EXPECT_EQ(e.attackFlags & (1u << 26), 0u);
    }
}

// The group step orders the bodies: each listed enemy's motion collision takes group 0x8000 + the number of
// ready enemies handled before it.
TEST(EnemyGroupCollision, TheOrderedEnemiesTakeConsecutiveCollisionGroups) {
    zelk_test::TestFighterSlots slots;
    CActionFighterManager* m = slots.Manager();
    Fighter player{enemy_fixture::Rec(0, kRolePlayer, 1000)};
    player.OnSetup();
    slots.SetPlayer(&player, 0);
    EnemyManager group(m);
    std::vector<std::unique_ptr<Enemy>> enemies;
    std::vector<std::unique_ptr<Motion::HumanMotion>> motions;
    for (int32_t i = 0; i < 3; ++i) {
        auto e = std::make_unique<Enemy>(enemy_fixture::Rec(4));
        slots.Place(1 + i, e.get());
        enemy_fixture::PlaceAt(*e, 6.0f + 3.0f * float(i), 0.0f);
        e->OnSetup();
        motions.push_back(std::make_unique<Motion::HumanMotion>(e.get(), -1));
        e->m_motion = motions.back().get();
        e->m_motion->collision.SetGroup(0x4000);
        m->activeOpponentMask |= SlotBit(1 + i);
        enemies.push_back(std::move(e));
    }
    group.UpdateGroupCombat();
    // Nearest first: slot 1, 2, 3, all ready on the first frame.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(enemies[size_t(i)]->m_motion->collision.Group(), 0x8000 + i) << "enemy " << i;
    for (auto& e : enemies) e->m_motion = nullptr;
    slots.Reset();
}
