// Shots of firearm-type weapons: which hands shoot, what a shot aims at, how it strikes, and what stops it.
#include <gtest/gtest.h>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/enemy_manager.h"
#include "src/fighter/fighter_hits.h"
#include "src/fighter/fighter_lines.h"
#include "src/human_draw.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_object.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/wanderer/random15.h"
#include "tests/src/fighter/hits_fixture.h"

namespace {
namespace hits_shooting_test {

using hits_test::HitsFighter;

// A fighter holding a gun of a kind and grip in a hand; it may be the protagonist.
class Gunner : public HitsFighter {
public:
    using HitsFighter::HitsFighter;
    // The defaults describe a gun that shoots: kind 16, grip 0, in hand 1. Tests change only the
    // field they examine, so a shot that fails to appear can be put down to that one change.
    int32_t gunHand = 1;
    int32_t gunKind = 16;
    int32_t gunGrip = 0;
    int32_t protagonist = 0;
    int32_t IsProtagonist() const override { return protagonist; }
    bool realHands = false;  // the view of what the hands really hold
    // Unless realHands is set, the view is scripted: only gunHand reports an object, and what
    // m_arms holds has no say. This lets a test pick kind and grip without building a weapon.
    int32_t GetHeldObjectView(int32_t hand, HitObjectView* out) const override {
        if (realHands) return Fighter::GetHeldObjectView(hand, out);
        if (hand != gunHand) return 0;
        // A caller may pass null to ask only whether the hand holds something, so the fields are
        // filled in only when there is somewhere to put them.
        if (out != nullptr) {
            *out = HitObjectView{};
            out->kind = gunKind;
            out->grip = gunGrip;
        }
        return 1;
    }
    // Arms a shot record for this frame (hand byte, strength selector, reaction word).
    void Arm(int32_t motion, uint8_t hand = 0, uint8_t strength = 0) {
        fightMotion.Play(motion);
        // This flag is what lets UpdateShooting act. Playing the same motion without it produces
        // no hit and leaves the attack counter at 0.
        fightMotion.hasShotRecord = 1;
        fightMotion.shotHand = hand;
        fightMotion.shotStrength = strength;
        // The word has bit 8 set (0x0100), which lies outside the low six bits an ordinary shot
        // may leave in frameAttackWord. A shot that copied the record's word whole would therefore
        // be noticed.
        fightMotion.shotWord = 0x0111;
    }
};

bool g_blocked = false;
// The scene's constructor clears g_blocked but leaves this value alone, so a test that turns
// blocking on must set the wall as well.
float g_wallZ = 0.0f;  // with g_blocked: the line is blocked beyond this z
bool ScriptedLine(const float from[4], const float to[4], uint32_t collisionClass) {
    if (collisionClass != 6 || !g_blocked) return false;
    // The line counts as blocked when either end lies beyond the wall. With the wall at 7, a line
    // from 0 to 6.9 is clear and one from 0 to 7.1 is blocked. The answer is a plain yes or no
    // without a contact point, so tests compare impact positions with a tolerance.
    return (from[2] > g_wallZ) != (to[2] > g_wallZ) || to[2] > g_wallZ;
}

struct ShootingScene {
    // Declared before the fighters, so it is destroyed after them and the slots outlast both.
    zelk_test::TestFighterSlots slots;
    Gunner shooter{kRoleEnemy};
    HitsFighter victim{kRolePlayer};
    explicit ShootingScene(float victimZ) {
        slots.Place(0, &shooter, kRoleEnemy);
        slots.Place(1, &victim, kRolePlayer);
        // Positive z is ahead of the shooter: a victim at 5 is in the cone, one at -5 is behind.
        victim.m_position.z = victimZ;
        g_blocked = false;
        SetFighterLineQuery(&ScriptedLine);
        // The battle globals outlive a scene, so the record is zeroed here to keep a mark left by
        // one case out of the next.
        GetFighterBattleGlobals().battleRecord = 0;
    }
    // Removes the query for whichever scene is alive, so scenes must follow one another and not
    // overlap.
    ~ShootingScene() { SetFighterLineQuery(nullptr); }
};

TEST(HitsShooting, AShotStrikesTheNearestTargetInTheConeAsAHeldContact) {
    struct Case {
        uint8_t strength;
        uint32_t victimAttributes;
        uint16_t wantStrength;
    };
    // Selectors 0, 2 and 3 give 0x10, 0x20 and 0x30 in bits 4 and 5 of the attack word. In the
    // last row the victim's attribute bit 11 brings selector 3 down from 48 to 16.
    const Case cases[] = {{0, 0, 16}, {2, 0, 32}, {3, 0, 48}, {3, 1u << 11, 16}};
    for (const Case& c : cases) {
        ShootingScene s(5.0f);
        s.victim.attributeFlags = c.victimAttributes;
        s.shooter.Arm(100, 0, c.strength);
        s.shooter.UpdateShooting();
        // The three masks are combined because the test only asks whether the victim was struck,
        // not which mask recorded it.
        EXPECT_NE(s.victim.hitMaskWeapon | s.victim.hitMaskAttack | s.victim.hitMaskObject, 0u) << int(c.strength);
        EXPECT_EQ(s.shooter.frameAttackWord & 0x30, c.wantStrength & 0x30) << int(c.strength);
        EXPECT_EQ(s.shooter.frameAttackWord & 0xFFC0, 0) << "height, strength and variant only";
        EXPECT_EQ(s.shooter.shotImpacts, 0);
    }
}

TEST(HitsShooting, AShotPostsTheGroupEventAndCountsForTheAttack) {
    ShootingScene s(5.0f);
    EnemyManager* group = s.slots.Manager()->enemyManager;
    ASSERT_NE(group, nullptr);
    // Cleared first so that the equality check below proves the shot posted this event and no
    // other.
    group->pendingEvents = 0;
    s.shooter.Arm(100);
    s.shooter.UpdateShooting();
    EXPECT_EQ(group->pendingEvents, kEnemyEventShot);
    EXPECT_EQ(s.shooter.perAttackCounter, 1);
}

// The frame's object step fires no shot while the game is paused or before the shooter's model has loaded.
TEST(HitsShooting, NoShotWhilePausedOrBeforeTheShooterIsDrawn) {
    struct Case {
        const char* what;
        bool paused, unloaded;
        bool shot;
    };
    const Case cases[] = {
        {"a plain shot", false, false, true},
        {"the game is paused", true, false, false},
        {"the shooter's draw is not ready", false, true, false},
    };
    for (const Case& c : cases) {
        ShootingScene s(5.0f);
        CActionManager actions;
        CActionManager* saved = g_pActionManager;
        // The manager is a local object, so the global must be put back before the loop body ends.
        // The checks in between are EXPECT, which do not return early, so the restore is reached.
        g_pActionManager = &actions;
        if (c.paused) actions.m_currentOrder = &actions.m_passOrders[ePassOrderPaused];
        // One below kReady is enough to count as not loaded.
        if (c.unloaded && s.shooter.m_humanDraw != nullptr) s.shooter.m_humanDraw->m_state = CHumanDraw::kReady - 1;
        s.shooter.Arm(100);
        s.shooter.UpdateObjectInteraction();
        EXPECT_EQ((s.victim.hitMaskWeapon | s.victim.hitMaskAttack | s.victim.hitMaskObject) != 0, c.shot) << c.what;
        EXPECT_EQ(s.shooter.perAttackCounter, c.shot ? 1 : 0) << c.what;
        g_pActionManager = saved;
    }
}

TEST(HitsShooting, WithoutATargetInTheConeTheMuzzleLineHitsTheWorld) {
    ShootingScene s(-5.0f);  // behind the shooter
    s.shooter.Arm(100);
    s.shooter.UpdateShooting();
    EXPECT_EQ(s.victim.hitMaskWeapon | s.victim.hitMaskAttack | s.victim.hitMaskObject, 0u);
    EXPECT_EQ(s.shooter.shotImpacts, 0) << "nothing ahead";
    g_blocked = true;
    g_wallZ = 7.0f;
    // Arm was called only once, yet this second call fires again: UpdateShooting does not use up
    // the shot record. The first call left the impact count at 0, so the 1 below comes from this
    // shot alone.
    s.shooter.UpdateShooting();
    ASSERT_EQ(s.shooter.shotImpacts, 1);
    EXPECT_NEAR(s.shooter.lastShotImpact[2], 7.0f, 0.05f) << "the impact is where the line meets the wall";
}

TEST(HitsShooting, ABlockedLineToTheTargetEndsInAnImpactInsteadOfAHit) {
    ShootingScene s(5.0f);
    g_blocked = true;
    // The wall stands between the shooter and the victim at 5, so the line to the target ends
    // beyond it and is blocked.
    g_wallZ = 2.0f;
    s.shooter.Arm(100);
    s.shooter.UpdateShooting();
    EXPECT_EQ(s.victim.hitMaskWeapon | s.victim.hitMaskAttack | s.victim.hitMaskObject, 0u);
    ASSERT_EQ(s.shooter.shotImpacts, 1);
    EXPECT_NEAR(s.shooter.lastShotImpact[2], 2.0f, 0.05f);
}

TEST(HitsShooting, HandsKindsAndSpeedsThatDoNotShoot) {
    struct Case {
        const char* what;
        uint8_t handByte;
        int32_t gunHand, kind, grip, motion;
        float speed;
        bool shoots;
        uint32_t record;
    };
    // Every row keeps the victim in the cone, so whether it is struck depends on the weapon, hand
    // and motion alone. The mark 0x2000000 is bit 25, and only the kind 25 row sets it. Motion
    // 2953 is held back at speed 1.0 and fires at 2.0.
    const Case cases[] = {
        {"hand byte 2 keeps hand 0 only", 2, 1, 16, 0, 100, 1.0f, false, 0},
        {"hand byte 1 keeps hand 1", 1, 1, 16, 0, 100, 1.0f, true, 0},
        {"hand byte 1 drops hand 0", 1, 0, 16, 0, 100, 1.0f, false, 0},
        {"a launcher", 0, 1, 10, 1, 100, 1.0f, false, 0},
        {"kind 25 grip 1 marks the record", 0, 1, 25, 1, 100, 1.0f, false, 0x2000000u},
        {"rapid fire at plain speed", 0, 1, 16, 0, 2953, 1.0f, false, 0},
        {"rapid fire sped up", 0, 1, 16, 0, 2953, 2.0f, true, 0},
    };
    for (const Case& c : cases) {
        ShootingScene s(5.0f);
        s.shooter.gunHand = c.gunHand;
        s.shooter.gunKind = c.kind;
        s.shooter.gunGrip = c.grip;
        s.shooter.Arm(c.motion, c.handByte);
        s.shooter.fightMotion.speed = c.speed;
        s.shooter.UpdateShooting();
        const bool struck = (s.victim.hitMaskWeapon | s.victim.hitMaskAttack | s.victim.hitMaskObject) != 0;
        EXPECT_EQ(struck, c.shoots) << c.what;
        EXPECT_EQ(GetFighterBattleGlobals().battleRecord, c.record) << c.what;
    }
    // No shot record: nothing at all.
    ShootingScene s(5.0f);
    s.shooter.fightMotion.Play(100);
    s.shooter.UpdateShooting();
    EXPECT_EQ(s.victim.hitMaskWeapon | s.victim.hitMaskAttack | s.victim.hitMaskObject, 0u);
    EXPECT_EQ(s.shooter.perAttackCounter, 0);
}

TEST(HitsShooting, AMeleeShotAtTheLockedOnTargetKnocksItDownAtOnce) {
    ShootingScene s(2.0f);
    // Slot 1 is where the scene placed the victim.
    s.shooter.lockOnSlot = 1;
    s.shooter.Arm(6066);
    s.shooter.UpdateShooting();
    // Unlike the ordinary shot, this one takes the record's word whole, bit 8 included.
    EXPECT_EQ(s.shooter.frameAttackWord, 0x0111) << "the record's word";
    EXPECT_EQ(s.victim.requestedState, kStateDown) << "the down-hit reaction";
    EXPECT_EQ(s.victim.attackerSlot, 0);
}

TEST(HitsShooting, TheProtagonistsWeaponWearsByEachShot) {
    ShootingScene s(5.0f);
    Gunner& g = s.shooter;
    reactive_object gun;
    gun.durability = 100;
    WeaponParamRecord params;
    params.kind = 16;
    // The scripted view still decides that the gun can fire, while the wear lands on the object
    // held in m_arms. Both are needed here.
    ASSERT_TRUE(g.m_arms.Take(&gun, &params, 77, 1, 0, 1));
    g.protagonist = 1;
    g.Arm(100);
    g.UpdateShooting();
    EXPECT_EQ(gun.durability, 99);
    g.protagonist = 0;
    g.UpdateShooting();
    EXPECT_EQ(gun.durability, 99) << "other fighters' guns do not wear";
    // The gun is destroyed before the scene, so it is dropped while it still exists.
    g.m_arms.Drop(4, 1);
}

// The protagonist's weapon flagged silent neither fires nor wears; other fighters' silent guns still fire.
TEST(HitsShooting, TheProtagonistsSilentWeaponDoesNotShoot) {
    struct Case {
        int32_t protagonist, silent;
        bool shoots;
        int32_t durability;
    };
    // The last row fires yet stays at 100, because wear applies to the protagonist alone.
    const Case cases[] = {{1, 1, false, 100}, {1, 0, true, 99}, {0, 1, true, 100}};
    for (const Case& c : cases) {
        ShootingScene s(5.0f);
        Gunner& g = s.shooter;
        reactive_object gun;
        gun.durability = 100;
        gun.silent = c.silent;
        WeaponParamRecord params;
        params.kind = 16;
        ASSERT_TRUE(g.m_arms.Take(&gun, &params, 77, 1, 0, 1));
        g.protagonist = c.protagonist;
        g.Arm(100);
        g.UpdateShooting();
        const bool struck = (s.victim.hitMaskWeapon | s.victim.hitMaskAttack | s.victim.hitMaskObject) != 0;
        EXPECT_EQ(struck, c.shoots) << c.protagonist << c.silent;
        EXPECT_EQ(gun.durability, c.durability) << c.protagonist << c.silent;
        EXPECT_EQ(g.perAttackCounter, c.shoots ? 1 : 0) << c.protagonist << c.silent;
        g.m_arms.Drop(4, 1);
    }
}

// What the hands really hold decides: a launcher or a kind-25 weapon gripped aimed (grip 1 of its kind row)
// is no firearm of this step, the kind-25 one marking the battle record; the same kinds held otherwise shoot.
TEST(HitsShooting, TheHeldObjectsOwnGripHoldsLaunchersBack) {
    struct Case {
        uint8_t weaponClass;
        int32_t grip;
        bool shoots;
        uint32_t record;
    };
    const Case cases[] = {
        {10, 1, false, 0}, {10, 0, true, 0}, {25, 1, false, 0x2000000u}, {25, 0, true, 0}, {16, 0, true, 0},
    };
    for (const Case& c : cases) {
        ShootingScene s(5.0f);
        ArmsParameter row{};
        row.weapon_class = c.weaponClass;
        row.grip_kind = c.grip;
        reactive_object gun;
        gun.param = &row;
        // Switches to the base class view, so kind and grip come from the held object's parameter
        // row instead of gunKind and gunGrip.
        s.shooter.realHands = true;
        s.shooter.HoldObject(&gun, 1, 1);
        s.shooter.Arm(100);
        s.shooter.UpdateShooting();
        const bool struck = (s.victim.hitMaskWeapon | s.victim.hitMaskAttack | s.victim.hitMaskObject) != 0;
        EXPECT_EQ(struck, c.shoots) << int(c.weaponClass) << " " << c.grip;
        EXPECT_EQ(GetFighterBattleGlobals().battleRecord, c.record) << int(c.weaponClass) << " " << c.grip;
        s.shooter.m_arms.Drop(4, 0);
        // Cleared so that the gun does not reach its destructor still pointing at the local row.
        gun.param = nullptr;
    }
}

uint32_t g_lineClass = 0;
float g_lineFrom[4] = {};
// Each query overwrites the last, so the globals describe the final line asked about. Returning
// false leaves every line clear.
bool RecordLine(const float from[4], const float /*to*/[4], uint32_t collisionClass) {
    g_lineClass = collisionClass;
    for (int32_t k = 0; k < 4; ++k) g_lineFrom[k] = from[k];
    return false;
}

// Shots meet the collision of class 6 (mask 64), and of class 11 (mask 2048) on the prison stage.
TEST(HitsShooting, ShotLinesMeetThePrisonStagesOwnCollision) {
    struct Case {
        int32_t stage;  // -1: no stage
        uint32_t shotClass;
    };
    const Case cases[] = {{-1, 6}, {12, 6}, {74, 11}};
    for (const Case& c : cases) {
        CActionManager* saved = g_pActionManager;
        auto* actions = new CActionManager();
        g_pActionManager = actions;
        if (c.stage >= 0) {
            auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
            stage->m_stageId = c.stage;
        }
        {
            ShootingScene s(-5.0f);  // nothing in the cone: the muzzle line meets the world
            // Must follow the scene's construction, which installs ScriptedLine.
            SetFighterLineQuery(&RecordLine);
            // Reset for each case, so that a shot which asks about no line fails instead of
            // passing on the class left by the previous case.
            g_lineClass = 0;
            s.shooter.Arm(100);
            s.shooter.UpdateShooting();
            EXPECT_EQ(g_lineClass, c.shotClass) << c.stage;
        }
        // The scene's block has closed by now, so the fighters are gone before the manager. The
        // global still points at this manager while its actions are destroyed.
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
    }
}

// A gunner whose chest bone (12) stands above and behind its hands.
class ChestGunner : public Gunner {
public:
    using Gunner::Gunner;
    void GetBodyBoneMatrix(int32_t bone, float out[4][4]) override {
        Gunner::GetBodyBoneMatrix(bone, out);
        // Row 3 holds the bone's position. Moving the chest up by 0.45 and the hand bones forward
        // by 0.4 keeps the points apart, so the test can tell which one the line starts from.
        if (bone == 12) out[3][1] += 0.45f;
        else if (bone == 45 || bone == 68) out[3][2] += 0.4f;
    }
};

// The line that decides whether an aimed shot is clear starts at the shooter's chest bone, not at the hand.
TEST(HitsShooting, TheAimedLineStartsAtTheShootersChestBone) {
    zelk_test::TestFighterSlots slots;
    ChestGunner shooter{kRoleEnemy};
    HitsFighter victim{kRolePlayer};
    slots.Place(0, &shooter, kRoleEnemy);
    slots.Place(1, &victim, kRolePlayer);
    victim.m_position.z = 5.0f;
    // This test builds its own fighters instead of a ShootingScene, so it has to install the query
    // and remove it at the end by itself.
    SetFighterLineQuery(&RecordLine);
    float chest[4][4];
    shooter.GetBodyBoneMatrix(12, chest);
    // A height no bone here has, so the comparison fails if no line is queried.
    g_lineFrom[1] = -100.0f;
    shooter.Arm(100);
    shooter.UpdateShooting();
    EXPECT_NE(victim.hitMaskWeapon | victim.hitMaskAttack | victim.hitMaskObject, 0u);
    EXPECT_FLOAT_EQ(g_lineFrom[0], chest[3][0]);
    EXPECT_FLOAT_EQ(g_lineFrom[1], chest[3][1]);
    EXPECT_FLOAT_EQ(g_lineFrom[2], chest[3][2]);
    SetFighterLineQuery(nullptr);
}

}  // namespace hits_shooting_test
}  // namespace
