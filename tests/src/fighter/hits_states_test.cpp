// Hit reaction, down, get-up and stun states, and the neutral state's second wind.
#include <gtest/gtest.h>

#include <vector>

#include "src/fighter/fighter_hit_states.h"
#include "src/fighter/fighter_hits.h"
#include "src/fighter/fighter_input.h"
#include "src/fighter/stage_part_hit_listener.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/fighter/fighter_world_fixture.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

using hits_test::HitsFighter;

// A fighter whose motion has its armour window on: it takes hits in place.
class HitsBlocker : public HitsFighter {
public:
    HitsBlocker() { fightMotion.SetPropertyOn(30); }
};

void HitsStatesFrame(Fighter& f, uint16_t pressed = 0) {
    f.inputRecord = FighterInputRecord{};
    f.inputRecord.pressed = pressed;
    fighter_test::Frame(f);
}

// Enters the down state with a reaction word, the attacker placed at a heading-relative position.
void HitsStatesKnockDown(HitsFighter& f, uint16_t word, float ax = 0.0f, float az = 1.0f, int32_t frames = 60) {
    f.reactionWord = word;
    const float pos[4] = {ax, 0.0f, az, 0.0f};
    f.RequestDown(kNoSlot, frames, pos, 0);
    f.UpdateStateChange();
}

TEST(HitsStates, LightHitPlaysTheReactionBySideStrengthAndHeight) {
    struct Case { uint16_t word; float ax, az; int32_t motion; };
    const Case cases[] = {
        {0x0010, 0.0f, 1.0f, 81},    // light middle from the front
        {0x0020, 0.0f, 1.0f, 82},    // medium middle
        {0x0014, 0.0f, 1.0f, 61},    // light upper
        {0x0028, 0.0f, 1.0f, 4825},  // medium lower
        {0x0010, 0.0f, -1.0f, 76},   // from behind: side 2
        {0x0010, 1.0f, -0.17f, 86},  // a little behind the side: still the side's quadrant
        {0x3010, 0.0f, -1.0f, 5096},
        {0xC010, 0.0f, 1.0f, 454},
        {0xD010, 0.0f, -1.0f, 138},
        {0xA000, 0.0f, 1.0f, 6601},
    };
    for (const Case& c : cases) {
        HitsFighter f;
        f.reactionWord = c.word;
        const float pos[4] = {c.ax, 0.0f, c.az, 0.0f};
        f.SetAttacker(kNoSlot, pos);
        f.UpdateStateChange();
        EXPECT_EQ(f.GetState(), kStateDamage) << std::hex << c.word;
        EXPECT_EQ(f.fightMotion.motionId, c.motion) << std::hex << c.word;
    }
}

TEST(HitsStates, HitReactionReturnsToNeutralWhenItsMotionEnds) {
    HitsFighter f;
    f.reactionWord = 0x0010;
    const float pos[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    f.SetAttacker(3, pos);
    f.UpdateStateChange();
    HitsStatesFrame(f);
    EXPECT_EQ(f.GetState(), kStateDamage);
    f.fightMotion.finished = 1;
    HitsStatesFrame(f);
    EXPECT_EQ(f.GetRequestedState(), kStateNeutral);
    EXPECT_EQ(f.attackerSlot, kNoSlot);
}

TEST(HitsStates, KnockDownWhileBlockingOnlyReactsInPlaceUnlessForced) {
    HitsBlocker f;
    f.reactionWord = 0x0030;
    f.RequestDown(kNoSlot, 60, nullptr, 0);
    f.UpdateStateChange();
    EXPECT_EQ(f.GetState(), kStateNeutral);
    EXPECT_NE(f.fightMotion.layerMotion, 0);
    f.RequestDown(kNoSlot, 60, nullptr, 1);
    f.UpdateStateChange();
    EXPECT_EQ(f.GetState(), kStateDown);
}

// A blocked hit plays its own word's reaction and keeps its attacker; a flinch asked for from outside is a
// light middle hit from nobody.
TEST(HitsStates, ABlockedHitReactsWithItsOwnWordAndAnOutsideFlinchWithALightMiddleHitFromNobody) {
    HitsBlocker f;
    f.reactionWord = 0x0014;  // light upper
    const float ahead[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    f.SetAttacker(2, ahead);
    f.UpdateStateChange();
    EXPECT_EQ(f.GetState(), kStateNeutral);
    EXPECT_EQ(f.reactionWord, 0x0014);
    EXPECT_EQ(f.attackerSlot, 2);
    EXPECT_EQ(f.fightMotion.layerMotion, 61);

    f.ReactToHitInPlace();
    f.UpdateStateChange();
    EXPECT_EQ(f.GetState(), kStateNeutral);
    EXPECT_EQ(f.reactionWord, 0xC010);
    EXPECT_EQ(f.attackerSlot, kNoSlot);
    EXPECT_EQ(f.fightMotion.layerMotion, 81);
}

// A blocked hit takes its reaction's side from where this hit came from (its quadrant; only well behind, the
// back's), not from the last hit that reached the hit-reaction state.
TEST(HitsStates, ABlockedHitReactsToTheSideItCameFrom) {
    struct Case {
        float ax, az;
        int32_t motion;
    };
    const Case cases[] = {{0.0f, 1.0f, 81}, {0.0f, -1.0f, 76}, {1.0f, -0.17f, 86}, {-1.0f, -0.17f, 91}};
    for (const Case& c : cases) {
        HitsBlocker f;
        f.reactionWord = 0x0010;  // light middle
        const float at[4] = {c.ax, 0.0f, c.az, 0.0f};
        f.SetAttacker(kNoSlot, at);
        f.UpdateStateChange();
        EXPECT_EQ(f.GetState(), kStateNeutral) << c.az;
        EXPECT_EQ(f.fightMotion.layerMotion, c.motion) << c.az;
    }
}

// A fighter whose class may be the protagonist's.
class HitsBlockCandidate : public HitsFighter {
public:
    using HitsFighter::HitsFighter;
    int32_t protagonist = 0;
    int32_t IsProtagonist() const override { return protagonist; }
};

// Struck by another fighter, the frame's hit resolution lets a fighter take the hit in place while its motion's
// armour window is on, with a block skill in the right moment, or with an ability through its attack, shot or
// prop window; otherwise the hit reaction runs.
TEST(HitsStates, AStruckFighterBlocksByMotionSkillOrAbility) {
    struct Case {
        const char* name;
        int32_t property;     // a window of the motion that is on (-1 none)
        int32_t skill;        // a skill the fighter owns (-1 none)
        uint8_t attackPhase;  // the phase of the attack window
        int32_t neutralMode;
        std::vector<int32_t> abilities;  // abilities the fighter takes (owning 4, 5 and 6 grants 7)
        int32_t protagonist;
        uint32_t chaseFlags;
        bool blocks;
        int32_t state = 0;  // the state the fighter is in when struck
    };
    const Case cases[] = {
        {"armour window", 30, -1, 0, 1, {}, 0, 0, true},
        {"no reason", -1, -1, 0, 1, {}, 0, 0, false},
        {"skill 28 ahead of the swing", -1, 28, 1, 1, {}, 0, 0, true},
        {"skill 28 in the swing", -1, 28, 2, 1, {}, 0, 0, true},
        {"skill 28 after the swing", -1, 28, 3, 1, {}, 0, 0, false},
        {"skill 22 running", -1, 22, 0, 5, {}, 0, 0, true},
        {"skill 22 dashing", -1, 22, 0, 7, {}, 0, 0, true},
        {"skill 22 standing", -1, 22, 0, 1, {}, 0, 0, false},
        // The run's mode outlives the run: an attack or a step started from it is no longer running.
        {"skill 22 attacking out of a run", -1, 22, 0, 5, {}, 0, 0, false, kStateAttack},
        {"skill 22 stepping out of a dash", -1, 22, 0, 7, {}, 0, 0, false, kStateStep},
        {"ability 7, protagonist attacking", 5, -1, 0, 1, {4, 5, 6}, 1, 0, true},
        {"ability 7, not the protagonist", 5, -1, 0, 1, {4, 5, 6}, 0, 0, false},
        {"ability 27 shooting", 14, -1, 0, 1, {27}, 0, 0, true},
        {"ability 27 with a prop window", 31, -1, 0, 1, {27}, 0, 0, true},
        {"ability 27 while chasing", 31, -1, 0, 1, {27}, 0, 1u << 31, false},
        {"ability 27 without the window", -1, -1, 0, 1, {27}, 0, 0, false},
    };
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        HitsBlockCandidate victim(kRoleEnemy);
        HitsFighter striker(kRoleNpc);
        slots.Place(0, &victim, kRoleEnemy);
        slots.Place(1, &striker, kRoleNpc);
        victim.protagonist = c.protagonist;
        victim.chaseFlags = c.chaseFlags;
        victim.skills[0] = c.skill;
        for (int32_t a : c.abilities) victim.SetAbility(a, 1);
        victim.neutralMode = c.neutralMode;
        victim.state = c.state;
        victim.fightMotion.Play(300);
        if (c.property >= 0) victim.fightMotion.SetPropertyOn(c.property);
        victim.fightMotion.phases[5] = c.attackPhase;
        striker.Strike(0x0010, 20);
        victim.RegisterHit(&striker, 3, 3, nullptr, nullptr, 0);
        victim.UpdateState();
        EXPECT_EQ(victim.GetRequestedState() == kStateDamage, !c.blocks) << c.name;
        EXPECT_EQ(victim.fightMotion.layerMotion != 0, c.blocks) << c.name;
    }
}

// A fighter that may be the protagonist or an enemy, for the manager's frames.
class HitsBlockingVictim : public HitsBlockCandidate {
public:
    using HitsBlockCandidate::HitsBlockCandidate;
    int32_t enemy = 0;
    int32_t IsEnemy() const override { return enemy; }
};

// A victim in slot 0 and its opponent in slot 1, both in the battle of the manager whose frames they run in.
struct HitsBlockedFight {
    zelk_test::TestFighterSlots slots;
    CActionFighterManager* m = slots.Manager();
    HitsBlockingVictim victim;
    HitsFighter striker;
    explicit HitsBlockedFight(int32_t protagonist)
        : victim(protagonist ? kRolePlayer : kRoleEnemy, 50), striker(protagonist ? kRoleEnemy : kRolePlayer) {
        slots.Place(0, &victim, protagonist ? kRolePlayer : kRoleEnemy);
        slots.Place(1, &striker, protagonist ? kRoleEnemy : kRolePlayer);
        victim.manager = m;
        striker.manager = m;
        m->JoinBattle(0);
        m->JoinBattle(1);
        victim.protagonist = protagonist;
        victim.enemy = protagonist ? 0 : 1;
        striker.SetPosition(EntityVec4{0.0f, 0.0f, 1.0f, 0.0f});
    }
    ~HitsBlockedFight() { m->removeMask = 0; }
    // The struck frame: the motion pass leaves the victim in its swing (the attack window's phase 2, with
    // the given window on), the strike lands, the state step.
    void StruckInTheSwing(int32_t property) {
        m->Update();
        victim.fightMotion.Play(300);
        if (property >= 0) victim.fightMotion.SetPropertyOn(property);
        victim.fightMotion.phases[5] = 2;
        striker.Strike(0x0010, 200);
        victim.RegisterHit(&striker, 3, 3, nullptr, nullptr, 0);
        m->PostUpdate();
    }
    // Later frames, every motion running to its end at once, until the victim is to be removed.
    void RunFrames(int32_t frames) {
        for (int32_t frame = 0; frame < frames && !(m->removeMask & SlotBit(0)); ++frame) {
            m->Update();
            victim.fightMotion.finished = 1;
            m->PostUpdate();
        }
    }
};

// A lethal hit on a fighter that takes hits in place (a block skill in its swing, an ability through its
// attack window) still knocks it out: it goes down, lies and leaves (an enemy is counted out and removed)
// rather than standing dead where it was struck.
TEST(HitsStates, ALethalHitOnABlockingFighterKnocksItDownAndItLeaves) {
    struct Case {
        const char* name;
        int32_t protagonist;
        int32_t skill;     // a skill the fighter owns (-1 none)
        int32_t ability;   // an ability it owns (-1 none)
        int32_t property;  // the motion window that is on (-1 none)
    };
    const Case cases[] = {
        {"protagonist, skill 28 in the swing", 1, 28, -1, -1},
        {"enemy, ability 27 in the attack window", 0, -1, 27, 5},
    };
    for (const Case& c : cases) {
        HitsBlockedFight fight(c.protagonist);
        HitsBlockingVictim& victim = fight.victim;
        victim.skills[0] = c.skill;
        if (c.ability >= 0) victim.SetAbility(c.ability, 1);
        fight.StruckInTheSwing(c.property);
        EXPECT_TRUE(victim.IsDead()) << c.name;
        EXPECT_EQ(victim.GetHealth(), 0) << c.name;
        fight.RunFrames(400);
        EXPECT_EQ(victim.GetState(), kStateDown) << c.name;
        EXPECT_TRUE(victim.IsLeaving()) << c.name;
        // The enemy's leave runs out and the manager is asked to remove it; the protagonist stays lying.
        EXPECT_EQ((fight.m->removeMask & SlotBit(0)) != 0, c.protagonist == 0) << c.name;
    }
}

// A second wind keeps a blocking enemy alive through a lethal hit, which it takes in place, still standing.
TEST(HitsStates, ABlockingEnemysSecondWindTakesTheLethalHitInPlace) {
    HitsBlockedFight fight(0);
    HitsBlockingVictim& victim = fight.victim;
    victim.SetAbility(27, 1);
    victim.SetAbility(75, 1);
    fight.StruckInTheSwing(5);
    EXPECT_FALSE(victim.IsDead());
    EXPECT_EQ(victim.GetHealth(), 1);
    EXPECT_NE(victim.fightMotion.layerMotion, 0);
    EXPECT_EQ(victim.HasAbility(75), 0);
    fight.RunFrames(5);
    EXPECT_EQ(victim.GetState(), kStateNeutral);
}

TEST(HitsStates, DownKindFollowsTheWordWithTheSpecialCategoriesFirst) {
    struct Case { uint16_t word; float ax, az; int32_t kind; };
    const Case cases[] = {
        {0x0020, 0.0f, 1.0f, 4},    // not a knock-down strength
        {0x0220, 0.0f, 1.0f, 5},    // spin
        {0xE030, 1.0f, 0.0f, 1},    // side 1
        {0xE030, 0.0f, 1.0f, 8},    // side 0
        {0xF030, 0.0f, 1.0f, 10},   // a trip outside a run
        {0x9030, 0.0f, 1.0f, 20},
        {0x6030, 0.0f, 1.0f, 19},
        {0x2030, 0.0f, 1.0f, 3},
        {0x4030, 0.0f, 1.0f, 18},
        {0x5030, 0.0f, 1.0f, 15},
        {0x0230, 0.0f, 1.0f, 7},
        {0x0830, 0.0f, 1.0f, 9},
        {0x0034, 0.0f, 1.0f, 1},    // upper
        {0x0038, 0.0f, 1.0f, 2},    // lower
        {0x0030, 0.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        HitsFighter f;
        HitsStatesKnockDown(f, c.word, c.ax, c.az);
        EXPECT_EQ(f.GetState(), kStateDown);
        EXPECT_EQ(f.downKind, c.kind) << std::hex << c.word;
    }
    // From a dash in neutral the trip is kind 11.
    HitsFighter dashing;
    dashing.neutralMode = 7;
    HitsStatesKnockDown(dashing, 0xF030);
    EXPECT_EQ(dashing.downKind, 11);
}

TEST(HitsStates, FourthWallBounceInARowUsesKind25) {
    HitsFighter f;
    const int32_t want[5] = {23, 23, 23, 25, 25};
    for (int32_t i = 0; i < 5; ++i) {
        f.RequestWallBounce(0, 0);
        f.UpdateStateChange();
        EXPECT_EQ(f.downKind, want[i]) << i;
        EXPECT_EQ(f.fightMotion.motionId, want[i] == 25 ? 3818 : 736) << i;
    }
    f.ReturnToNeutral(1);
    f.UpdateStateChange();
    EXPECT_EQ(f.bounceCount, 0);  // neutral clears the count
}

// Bounce-type downs count with the wall bounces: the fourth in a row leaves the fighter lying (kind 6), and
// neutral starts the count again.
TEST(HitsStates, TheFourthBounceDownInARowLeavesTheFighterLying) {
    HitsFighter f;
    const int32_t want[5] = {9, 9, 9, 6, 6};
    for (int32_t i = 0; i < 5; ++i) {
        HitsStatesKnockDown(f, 0x0830);
        EXPECT_EQ(f.downKind, want[i]) << i;
    }
    f.ReturnToNeutral(1);
    f.UpdateStateChange();
    HitsStatesKnockDown(f, 0x0830);
    EXPECT_EQ(f.downKind, 9);
}

// A hit or a knock-down ends the fighter's memory of whom it last held, so nothing later grabs that
// fighter again by it.
TEST(HitsStates, AHitOrADownForgetsTheLastGrabPartner) {
    for (const bool down : {false, true}) {
        HitsFighter f;
        f.lastGrabPartner = 5;
        f.reactionWord = down ? 0x0030 : 0x0010;
        const float pos[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        if (down)
            f.RequestDown(kNoSlot, 60, pos, 0);
        else
            f.SetAttacker(kNoSlot, pos);
        f.UpdateStateChange();
        EXPECT_EQ(f.GetState(), down ? kStateDown : kStateDamage);
        EXPECT_EQ(f.lastGrabPartner, kNoSlot) << down;
    }
}

// The stage part hears of the first three wall bounces in a row, with the hard flag for the near throw only;
// the fourth and later (kind 25) no longer reach it.
TEST(HitsStates, TheFirstThreeWallBouncesReachTheStagePart) {
    struct Listener : IStagePartHitListener {
        std::vector<int32_t> bounces;
        int32_t reactions = 0;
        float last[3] = {};
        void OnHitReaction(const float*) override { ++reactions; }
        void OnWallBounce(const float p[4], int32_t bounce) override {
            bounces.push_back(bounce);
            last[0] = p[0], last[1] = p[1], last[2] = p[2];
        }
    } listener;
    SetStagePartHitListener(&listener);
    HitsFighter f;
    f.SetPosition(EntityVec4{1.5f, 0.0f, -2.0f, 0.0f});
    const int32_t far[5] = {0, 1, 0, 0, 1};
    for (int32_t i = 0; i < 5; ++i) {
        f.RequestWallBounce(0, far[i]);
        f.UpdateStateChange();
    }
    ClearStagePartHitListener(&listener);
    // Kinds 23, 24, 23 (hard, soft, hard), then 25 twice: nothing more.
    EXPECT_EQ(listener.bounces, (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(listener.reactions, 0);
    EXPECT_FLOAT_EQ(listener.last[0], 1.5f);
    EXPECT_FLOAT_EQ(listener.last[2], -2.0f);
}

TEST(HitsStates, ZeroFrameDownGetsUpOnTheFirstLyingFrame) {
    HitsFighter f;
    HitsStatesKnockDown(f, 0x0020, 0.0f, 1.0f, 0);  // kind 4: falls straight to lying
    ASSERT_EQ(f.downKind, 4);
    f.fightMotion.finished = 1;
    HitsStatesFrame(f);  // fall ends: lying
    EXPECT_EQ(f.phase, 3);
    EXPECT_EQ(f.fightMotion.motionId, 144);
    HitsStatesFrame(f);
    EXPECT_EQ(f.GetRequestedState(), kStateGetUp);
}

TEST(HitsStates, MashingShortensTheLyingTimerNeverBelowZero) {
    struct Case { int32_t skill48; int32_t frames; int32_t mashFrames; int32_t left; };
    const Case cases[] = {
        {0, 20, 3, 20 - 3 * 2},  // a press and the lying frame each take one
        {1, 20, 3, 20 - 3 * 4},  // three a press with skill 48
        {1, 5, 3, 0},            // held at 0, no wrap
    };
    for (const Case& c : cases) {
        HitsFighter f;
        if (c.skill48) f.skills[0] = 48;
        f.RequestDownAt(kNoSlot, c.frames, 0);  // lying at once
        f.UpdateStateChange();
        f.fightMotion.finished = 0;
        f.fightMotion.playing = 1;
        for (int32_t i = 0; i < c.mashFrames && f.GetState() == kStateDown; ++i) HitsStatesFrame(f, kCmdBitAttack);
        if (c.left > 0) {
            EXPECT_EQ(f.phaseB, c.left) << c.skill48 << " " << c.frames;
        } else {
            EXPECT_EQ(f.GetRequestedState(), kStateGetUp);
        }
    }
}

TEST(HitsStates, Ability73RollsOutAtACostOfAtMostFiveHealthNeverTheLast) {
    struct Case { uint16_t hp; int32_t after; };
    const Case cases[] = {{100, 95}, {4, 1}, {1, 1}};
    for (const Case& c : cases) {
        HitsFighter f(kRoleEnemy, 100);
        f.status->hp = c.hp;
        f.SetAbility(73, 1);
        HitsStatesKnockDown(f, 0x0030);  // kind 0
        f.fightMotion.finished = 1;
        HitsStatesFrame(f);  // fall ends: land
        ASSERT_EQ(f.phase, 1);
        f.fightMotion.finished = 1;
        HitsStatesFrame(f);  // land ends: the roll happens without input
        EXPECT_EQ(f.GetHealth(), c.after) << c.hp;
        EXPECT_EQ(f.phase, 8) << c.hp;
        f.UpdateStateChange();
        EXPECT_EQ(f.downKind, 22);
        EXPECT_EQ(f.fightMotion.motionId, 3333) << c.hp;  // kind 0's side 0 rolls out on side 2
    }
}

TEST(HitsStates, StunRunsItsThreePhasesAndTheStepButtonShortensIt) {
    HitsFighter f;
    f.RequestStun(2, 30, 0);
    f.UpdateStateChange();
    EXPECT_EQ(f.GetState(), 20);
    EXPECT_EQ(f.fightMotion.motionId, 62);
    f.fightMotion.frame = 11.0f;
    HitsStatesFrame(f);
    EXPECT_EQ(f.fightMotion.motionId, 659);
    int32_t frames = 0;
    while (f.fightMotion.motionId == 659 && frames < 100) {
        HitsStatesFrame(f, kCmdBitStep);
        ++frames;
    }
    EXPECT_LT(frames, 15);  // about three frames off each frame
    EXPECT_EQ(f.fightMotion.motionId, 660);
    f.fightMotion.finished = 1;
    HitsStatesFrame(f);
    EXPECT_EQ(f.GetRequestedState(), kStateNeutral);
}

TEST(HitsNeutral, SecondWindFiresAtNineteenPercentNotTwenty) {
    struct HeatFighter : HitsFighter {
        int32_t IsInHeatMode() const override { return 1; }
        float GetMaxHeat() const override { return 100.0f; }
        int32_t effects = 0;
        void StartBattleEffect() override { ++effects; }
    };
    struct Case { uint16_t hp; bool fires; };
    const Case cases[] = {{190, true}, {200, false}};
    for (const Case& c : cases) {
        HeatFighter f;
        f.skills[0] = 19;
        f.status->hp = c.hp;
        CSIXAXISSlot slot;
        f.SetInputMode(2);
        ASSERT_NE(f.GetInputListener(), nullptr);
        f.GetInputListener()->m_slot = &slot;
        slot.m_state.held = 0x0400 | 0x0800;
        f.heat = 0;
        HitsStatesFrame(f);
        EXPECT_EQ(f.secondWinds, c.fires ? 1u : 0u) << c.hp;
        EXPECT_EQ(f.GetHealth(), c.fires ? c.hp + 100 : c.hp);
        EXPECT_EQ(f.heat, c.fires ? -101 : 0);
        EXPECT_EQ(f.effects, c.fires ? 1 : 0);
        f.GetInputListener()->m_slot = nullptr;
    }
}

}  // namespace

namespace {

TEST(HitsStates, AFighterThrownAgainstAWallBouncesOffItOnce) {
    struct Case { float attackerZ; int32_t attribute1, wall, ability43; int32_t kind; bool restricted = false; };
    const Case cases[] = {
        {1.0f, 1, 1, 0, 23},   // near attacker
        {5.0f, 1, 1, 0, 24},   // farther than 2 units
        {1.0f, 0, 1, 0, 0},    // neither part 28 nor attribute bit 1
        {1.0f, 1, 0, 0, 0},    // no wall contact
        {1.0f, 1, 1, 1, 0},    // ability 43
        {1.0f, 1, 1, 0, 0, true},  // the heat-action list leaves the bounce out
    };
    for (const Case& c : cases) {
        HitsFighter f;
        if (c.restricted) GetHActInterfaceFighter(&f)->SetEntryList(1, 0);
        if (c.attribute1) f.attributeFlags |= 1u << 1;
        if (c.ability43) f.SetAbility(43, 1);
        HitsStatesKnockDown(f, 0x0030, 0.0f, c.attackerZ);  // kind 0
        f.fightMotion.playing = 1;
        if (c.wall) f.obstacleHistory |= 1u;
        HitsStatesFrame(f);
        f.UpdateStateChange();
        EXPECT_EQ(f.downKind, c.kind) << c.attackerZ << " " << c.attribute1 << c.wall << c.ability43;
    }
}

}  // namespace

namespace {
namespace hits_states_leave_test {

// Counts the motion-collision resets.
class HitsLeaver : public HitsFighter {
public:
    explicit HitsLeaver(uint8_t role) : HitsFighter(role) {}
    int32_t protagonist = 0;
    int32_t IsProtagonist() const override { return protagonist; }
    int32_t resets = 0;
    void ResetMotionCollision() override { ++resets; }
};

TEST(HitsStates, ABeatenFighterStartsLeavingOnceAndOnlyTheProtagonistKeepsItsCollision) {
    struct Case { uint8_t role; int32_t protagonist; int32_t phase; int32_t resets; };
    const Case cases[] = {
        {kRoleEnemy, 0, 3, 1},   // lying
        {kRoleEnemy, 0, 10, 1},  // knocked out
        {kRolePlayer, 1, 3, 0},  // the protagonist keeps his
    };
    for (const Case& c : cases) {
        HitsLeaver f(c.role);
        f.protagonist = c.protagonist;
        f.auraMask = 1u << 5;
        f.Kill();
        f.phase = uint8_t(c.phase);
        f.DownLateUpdate();
        EXPECT_TRUE(f.IsLeaving()) << c.phase;
        EXPECT_EQ(f.leaveCountdown, 255) << c.phase;
        EXPECT_EQ(f.resets, c.resets) << c.phase << " " << c.protagonist;
        EXPECT_EQ(f.auraMask, 0u) << c.phase;
        f.leaveCountdown = 200;
        f.DownLateUpdate();  // only once
        EXPECT_EQ(f.resets, c.resets);
        EXPECT_EQ(f.leaveCountdown, 200);
    }
}

// Counts the quick recovery's overlay effect.
class HitsOverlay : public HitsFighter {
public:
    int32_t starts = 0, keeps = 0;
    void StartOverlayEffect() override { ++starts; }
    void KeepOverlayEffect() override { ++keeps; }
};

TEST(HitsStates, TheQuickRecoverysOverlayStartsWithTheDownAndIsKeptThroughItsWindow) {
    HitsOverlay down;
    down.skills[0] = 8;
    HitsStatesKnockDown(down, 0x0030);  // kind 0
    EXPECT_EQ(down.starts, 1);
    HitsOverlay plain;
    HitsStatesKnockDown(plain, 0x0030);  // no skill
    HitsOverlay weak;
    weak.skills[0] = 9;
    HitsStatesKnockDown(weak, 0x0020);  // kind 4
    EXPECT_EQ(plain.starts + weak.starts, 0);

    struct Case { int32_t skill; int32_t kind; int32_t phase; bool part3; int32_t keeps; };
    const Case cases[] = {
        {9, 0, 0, false, 1}, {8, 3, 1, false, 1},  // kinds 0-3 falling and landing
        {9, 2, 2, true, 0},                       // ... but no longer once lying
        {8, 16, 2, true, 1}, {9, 8, 2, false, 0},  // kinds 8, 16, 17 in their part-3 window
        {-1, 0, 0, false, 0}, {9, 4, 0, false, 0},
    };
    for (const Case& c : cases) {
        HitsOverlay f;
        f.skills[0] = c.skill;
        f.downKind = uint8_t(c.kind);
        f.phase = uint8_t(c.phase);
        if (c.part3) f.fightMotion.parts |= 1u << 3;
        f.DownUpdate();
        EXPECT_EQ(f.keeps, c.keeps) << c.skill << " " << c.kind << " " << c.phase;
    }
}

TEST(HitsStates, ADownsSlideMovesTheFighterBackAlongItsHeadingAndDiesAway) {
    struct Case { int32_t angle; float slide; float dx, dz; };
    const Case cases[] = {
        {0, 0.8f, 0.0f, -0.8f},        // facing +z: back is -z
        {0x4000, 0.8f, -0.8f, 0.0f},   // facing +x
        {0, -0.8f, 0.0f, 0.8f},        // mirrored: hit from behind, pushed forward
    };
    for (const Case& c : cases) {
        HitsFighter f;
        f.SetPosition(EntityVec4{1.0f, 0.0f, 2.0f, 0.0f});
        f.SetAngle(c.angle);
        f.slideSpeed = c.slide;
        f.DownUpdate();
        EntityVec4 p;
        f.GetPosition(&p);
        EXPECT_NEAR(p.x, 1.0f + c.dx, 1e-4f) << c.angle;
        EXPECT_NEAR(p.z, 2.0f + c.dz, 1e-4f) << c.angle;
        EXPECT_NEAR(f.slideSpeed, c.slide * 0.8f, 1e-6f);
        f.DownUpdate();  // the second frame goes 0.8 as far
        f.GetPosition(&p);
        EXPECT_NEAR(p.x, 1.0f + c.dx * 1.8f, 1e-4f) << c.angle;
        EXPECT_NEAR(p.z, 2.0f + c.dz * 1.8f, 1e-4f) << c.angle;
    }
    HitsFighter still;
    still.slideSpeed = 0.0001f;
    still.DownUpdate();
    EXPECT_EQ(still.slideSpeed, 0.0f);
}

}  // namespace hits_states_leave_test
}  // namespace

namespace {
namespace hits_states_held_test {

using HeldBattle = fighter_test::FighterWorld;

TEST_F(HeldBattle, ALockedManagerKeepsTheLyingFighterDown) {
    Fighter* f = PlaceFighter(4, kRoleEnemy);
    f->reactionWord = 0x0020;
    const float pos[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    f->RequestDown(kNoSlot, 0, pos, 0);
    f->UpdateStateChange();
    f->phase = 3;  // lying, the timer run out
    f->phaseB = 0;
    fighters->SetLocked(1);
    f->DownLateUpdate();
    EXPECT_NE(f->GetRequestedState(), kStateGetUp);
    fighters->SetLocked(0);
    f->DownLateUpdate();
    EXPECT_EQ(f->GetRequestedState(), kStateGetUp);
}

}  // namespace hits_states_held_test
}  // namespace

namespace {
namespace hits_stance_block_test {

TEST(HitsGuard, TheStanceBlocksHitsFromTheFrontThatItCanStop) {
    struct Case {
        const char* what;
        bool stance;
        float z;  // the attacker stands at (0, 0, z): ahead when positive
        int32_t state;
        uint16_t word;
        uint32_t props;
        uint32_t protect;
        int32_t ability;
        bool lying;
        int32_t blocked;
    } const cases[] = {
        {"stance, from the front", true, 1.0f, kStateStance, 0x0010, 0, 0, -1, false, 1},
        {"in the hit reaction", true, 1.0f, kStateDamage, 0x0010, 0, 0, -1, false, 1},
        {"neutral", true, 1.0f, kStateNeutral, 0x0010, 0, 0, -1, false, 0},
        {"no stance button", false, 1.0f, kStateStance, 0x0010, 0, 0, -1, false, 0},
        {"from behind", true, -1.0f, kStateStance, 0x0010, 0, 0, -1, false, 0},
        {"a low hit", true, 1.0f, kStateStance, 0x0018, 0, 0, -1, false, 0},
        {"form 1", true, 1.0f, kStateStance, 0x0050, 0, 0, -1, false, 0},
        {"protection bit 28", true, 1.0f, kStateStance, 0x0010, 0, 1u << 28, -1, false, 0},
        {"lying", true, 1.0f, kStateStance, 0x0010, 0, 0, -1, true, 0},
        {"a hit it cannot stop", true, 1.0f, kStateStance, 0x0010, 0x02, 0, -1, false, 0},
        {"stopped with ability 46", true, 1.0f, kStateStance, 0x0010, 0x02, 0, 46, false, 1},
        {"protection bit 4, any side", true, -1.0f, kStateNeutral, 0x0010, 0, 1u << 4, -1, false, 1},
        {"ability 15 against contacts", false, -1.0f, kStateNeutral, 0x0010, 0x100, 0, 15, false, 1},
    };
    for (const Case& c : cases) {
        HitsFighter f;
        f.state = c.state;
        f.reactionWord = c.word;
        f.protectFlags = c.protect;
        // Ability 15 comes with abilities 12, 13 and 14 together.
        if (c.ability == 15)
            for (const int32_t n : {12, 13, 14}) f.SetAbility(n, 1);
        else if (c.ability >= 0)
            f.SetAbility(c.ability, 1);
        if (c.stance) f.inputRecord.held |= 1u << 4;
        if (c.lying) f.fightMotion.parts |= uint64_t(1) << 17;
        const float at[4] = {0.0f, 0.0f, c.z, 0.0f};
        EXPECT_EQ(f.CanBlockWithStance(kNoSlot, c.props, at), c.blocked) << c.what;
    }
}

}  // namespace hits_stance_block_test
}  // namespace

namespace {
namespace hits_guard_state_block_test {

// The guard state holds against what comes from ahead while its button stays down; its guard attacks, a
// released button, a blow from behind or below, and the neutral state do not.
TEST(HitsGuard, TheGuardStateBlocksHitsFromAheadWhileItsButtonIsHeld) {
    constexpr uint32_t kGuardHeld = 1u << 6;
    struct Case {
        const char* what;
        int32_t state;
        int32_t phase;
        uint32_t held;
        float z;  // the attacker stands at (0, 0, z): ahead when positive
        uint16_t word;
        int32_t blocked;
    } const cases[] = {
        {"guard loop, from ahead", 19, 1, kGuardHeld, 1.0f, 0x0010, 1},
        {"guard start", 19, 0, kGuardHeld, 1.0f, 0x0010, 1},
        {"guard walk", 19, 5, kGuardHeld, 1.0f, 0x0010, 1},
        {"from behind", 19, 1, kGuardHeld, -1.0f, 0x0010, 0},
        {"button let go", 19, 1, 0, 1.0f, 0x0010, 0},
        {"the guard's attack", 19, 3, kGuardHeld, 1.0f, 0x0010, 0},
        {"the guard's heavy attack", 19, 4, kGuardHeld, 1.0f, 0x0010, 0},
        {"a low hit", 19, 1, kGuardHeld, 1.0f, 0x0018, 0},
        {"button held outside the guard", kStateNeutral, 0, kGuardHeld, 1.0f, 0x0010, 0},
    };
    for (const Case& c : cases) {
        HitsFighter f;
        f.state = c.state;
        f.phase = uint8_t(c.phase);
        f.reactionWord = c.word;
        f.inputRecord.held = c.held;
        const float at[4] = {0.0f, 0.0f, c.z, 0.0f};
        EXPECT_EQ(f.Fighter::TestGuard(kNoSlot, 0, at), c.blocked) << c.what;
    }
}

}  // namespace hits_guard_state_block_test
}  // namespace

namespace {
namespace hits_chase_reaction_test {

TEST(HitsStates, ARunnerHitInAChaseStaggersHarderFromAThrownObject) {
    HitsFighter f;
    f.chaseFlags |= 1u << 31;
    EXPECT_EQ(f.ChooseHitReactionMotion(0), 4023);
    f.damageFlags = 8u;  // an object hit
    EXPECT_EQ(f.ChooseHitReactionMotion(0), 6474);
}

}  // namespace hits_chase_reaction_test
}  // namespace

namespace {
namespace hits_states_remembered_test {

using hits_test::HitsFighter;

// A hit without an attacker (an ownerless object, a kill request) keeps the remembered attacker position:
// the reaction's side still points where the hit came from, not at the world origin.
TEST(HitsStates, AHitWithoutAnAttackerTakesItsSideFromTheRememberedPosition) {
    struct Case { bool heavy; uint16_t word; int32_t expectMotion; };
    const Case cases[] = {
        {false, 0x0010, 76},  // light middle from behind
        {true, 0x0030, 80},   // knock-down middle from behind: kind 0, side 2
    };
    for (const Case& c : cases) {
        HitsFighter f;
        f.SetPosition(EntityVec4{0.0f, 0.0f, -3.0f, 0.0f});  // the world origin lies ahead
        f.SetAngle(0);
        const float behind[4] = {0.0f, 0.0f, -5.0f, 0.0f};
        for (int32_t i = 0; i < 4; ++i) f.attackerPosition[i] = behind[i];
        f.reactionWord = c.word;
        if (c.heavy) f.RunHeavyHitReaction(kNoSlot, 10.0f);
        else f.RunLightHitReaction(kNoSlot, 10.0f);
        f.UpdateStateChange();
        EXPECT_EQ(f.GetState(), c.heavy ? kStateDown : kStateDamage) << c.heavy;
        EXPECT_EQ(f.hitSide, 2) << c.heavy;
        EXPECT_EQ(f.fightMotion.motionId, c.expectMotion) << c.heavy;
        EXPECT_FLOAT_EQ(f.attackerPosition[2], -5.0f);
    }
}

TEST(HitsStates, AKillRequestKnocksTheFighterDownAwayFromTheRememberedAttacker) {
    HitsFighter f;
    f.SetPosition(EntityVec4{0.0f, 0.0f, -3.0f, 0.0f});  // the world origin lies ahead
    f.SetAngle(0);
    const float behind[4] = {0.0f, 0.0f, -5.0f, 0.0f};
    for (int32_t i = 0; i < 4; ++i) f.attackerPosition[i] = behind[i];
    f.RequestKill();
    fighter_test::Frame(f);  // the damage step knocks it out and asks for the down
    EXPECT_TRUE(f.IsDead());
    f.UpdateStateChange();
    EXPECT_EQ(f.GetState(), kStateDown);
    EXPECT_EQ(f.downSide, 2);
}

class HitsSlowFighter : public HitsFighter {
public:
    float scale = 0.5f;
    float GetTimeScale() const override { return scale; }
};

// A launched fighter of attribute bit 1 slides back at 0.8 of its own time scale, mirrored from behind.
TEST(HitsStates, TheLaunchSlideFollowsTheFightersTimeScale) {
    struct Case { uint16_t word; float az; float scale; float slide; };
    const Case cases[] = {
        {0x2030, 1.0f, 0.5f, 0.4f},    // launch from the front
        {0x2030, -1.0f, 0.5f, -0.4f},  // from behind: mirrored
        {0xE030, 1.0f, 0.25f, 0.2f},   // kind 8
        {0x2030, 1.0f, 1.0f, 0.8f},
    };
    for (const Case& c : cases) {
        HitsSlowFighter f;
        f.scale = c.scale;
        f.attributeFlags |= 1u << 1;
        f.reactionWord = c.word;
        const float pos[4] = {0.0f, 0.0f, c.az, 0.0f};
        f.RequestDown(kNoSlot, 60, pos, 0);
        f.UpdateStateChange();
        ASSERT_EQ(f.GetState(), kStateDown) << std::hex << c.word;
        // The entry's own frame already decays the slide once.
        EXPECT_NEAR(f.slideSpeed, c.slide * 0.8f, 1e-6f) << std::hex << c.word << " " << c.scale;
    }
}

}  // namespace hits_states_remembered_test
}  // namespace

namespace {
namespace hits_stance_more_test {

using hits_test::HitsFighter;

struct StanceFighter : HitsFighter {
    using HitsFighter::HitsFighter;
    bool protagonist = false;
    int32_t IsProtagonist() const override { return protagonist ? 1 : 0; }
};

// The stance's reach to the sides, and what a held weapon lets it stop. The attacker stands at (x, 0, z).
TEST(HitsGuard, TheStancesReachAndTheHitsAWeaponLetsItStop) {
    struct Case {
        const char* what;
        bool protagonist;
        uint8_t stanceByte;
        float x, z;
        uint32_t props;
        bool holding;
        uint32_t weaponFlags;
        int32_t blocked;
    } const cases[] = {
        {"the protagonist's wide stance reaches behind the side", true, 1, 1.0f, -0.4f, 0, false, 0, 1},
        {"an enemy's stance does not", false, 1, 1.0f, -0.4f, 0, false, 0, 0},
        {"nor the protagonist's narrow one", true, 0, 1.0f, -0.4f, 0, false, 0, 0},
        {"the wide stance still not from behind", true, 1, 0.2f, -1.0f, 0, false, 0, 0},
        {"a weapon hit on the bare stance", false, 0, 0.0f, 1.0f, 0x01, false, 0, 1},
        {"a contact, bare", false, 0, 0.0f, 1.0f, 0x100, false, 0, 0},
        {"a contact, holding a weapon of the wide mask", false, 0, 0.0f, 1.0f, 0x100, true, 0x400000u, 1},
        {"a contact, holding a weapon of the narrow mask", false, 0, 0.0f, 1.0f, 0x100, true, 0, 0},
        {"a weapon hit, holding a weapon", false, 0, 0.0f, 1.0f, 0x01, true, 0, 1},
        {"property 2, holding a weapon of that mask", false, 0, 0.0f, 1.0f, 0x02, true, 0x800000u, 1},
        {"property 2, holding another", false, 0, 0.0f, 1.0f, 0x02, true, 0, 0},
    };
    for (const Case& c : cases) {
        StanceFighter f;
        f.protagonist = c.protagonist;
        f.stanceByte = c.stanceByte;
        f.state = kStateStance;
        f.reactionWord = 0x0010;
        f.inputRecord.held |= 1u << 4;
        reactive_object weapon;
        WeaponParamRecord params;
        params.kind = 3;
        params.flags = c.weaponFlags;
        if (c.holding) {
            ASSERT_TRUE(f.m_arms.Take(&weapon, &params, 9, 0, 1, 1)) << c.what;
        }
        const float at[4] = {c.x, 0.0f, c.z, 0.0f};
        EXPECT_EQ(f.CanBlockWithStance(kNoSlot, c.props, at), c.blocked) << c.what;
        if (c.holding) f.m_arms.Drop(4, 0);
    }
}

// A lying fighter is no target in its first lying phase while its word is of class 0, nor ever for classes 2 and 0xE.
TEST(HitsTarget, ALyingFighterIsATargetOnlyOutsideItsFirstPhaseAndItsUntouchableClasses) {
    struct Case {
        uint16_t word;
        uint8_t phase;
        int32_t target;
    };
    const Case cases[] = {
        {0x0014, 1, 0}, {0x0014, 2, 1}, {0x3014, 1, 1}, {0x2014, 2, 0}, {0xE014, 2, 0}, {0x4014, 2, 1},
    };
    for (const Case& c : cases) {
        HitsFighter f;
        f.state = kStateDown;
        f.reactionWord = c.word;
        f.phase = c.phase;
        EXPECT_EQ(f.IsStrikeTarget(), c.target) << std::hex << c.word << " " << int(c.phase);
    }
}

// The object list a world service gives is held within the caller's capacity, and a failure lists nothing.
TEST(HitsObjects, TheListedObjectsStayWithinTheCallersCapacity) {
    static int32_t answer = 0;
    HitObjectServices s;
    s.list = [](uint32_t* ids, int32_t capacity) -> int32_t {
        for (int32_t i = 0; i < capacity; ++i) ids[i] = uint32_t(100 + i);
        return answer;
    };
    SetHitObjectServices(s);
    uint32_t ids[4] = {};
    struct Case {
        int32_t answer, listed;
    };
    for (const Case& c : {Case{10, 4}, Case{3, 3}, Case{-1, 0}, Case{4, 4}}) {
        answer = c.answer;
        EXPECT_EQ(ListHitObjects(ids, 4), c.listed) << c.answer;
    }
    SetHitObjectServices(HitObjectServices{});
}

}  // namespace hits_stance_more_test
}  // namespace
