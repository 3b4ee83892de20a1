// Shots of firearm-type weapons: which hands shoot, what a shot aims at, how it strikes, and what stops it.
#include <gtest/gtest.h>

#include "src/action/action_fighter_manager.h"
#include "src/fighter/enemy_manager.h"
#include "src/fighter/fighter_hits.h"
#include "src/fighter/fighter_lines.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/random15.h"
#include "tests/src/fighter/hits_fixture.h"

namespace {
namespace hits_shooting_test {

using hits_test::HitsFighter;

// A fighter holding a gun of a kind and grip in a hand; it may be the protagonist.
class Gunner : public HitsFighter {
public:
    using HitsFighter::HitsFighter;
    int32_t gunHand = 1;
    int32_t gunKind = 16;
    int32_t gunGrip = 0;
    int32_t protagonist = 0;
    int32_t IsProtagonist() const override { return protagonist; }
    int32_t GetHeldObjectView(int32_t hand, HitObjectView* out) const override {
        if (hand != gunHand) return 0;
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
        fightMotion.hasShotRecord = 1;
        fightMotion.shotHand = hand;
        fightMotion.shotStrength = strength;
        fightMotion.shotWord = 0x0111;
    }
};

bool g_blocked = false;
float g_wallZ = 0.0f;  // with g_blocked: the line is blocked beyond this z
bool ScriptedLine(const float from[4], const float to[4], uint32_t collisionClass) {
    if (collisionClass != 6 || !g_blocked) return false;
    return (from[2] > g_wallZ) != (to[2] > g_wallZ) || to[2] > g_wallZ;
}

struct ShootingScene {
    zelk_test::TestFighterSlots slots;
    Gunner shooter{kRoleEnemy};
    HitsFighter victim{kRolePlayer};
    explicit ShootingScene(float victimZ) {
        slots.Place(0, &shooter, kRoleEnemy);
        slots.Place(1, &victim, kRolePlayer);
        victim.m_position.z = victimZ;
        g_blocked = false;
        SetFighterLineQuery(&ScriptedLine);
        GetFighterBattleGlobals().battleRecord = 0;
    }
    ~ShootingScene() { SetFighterLineQuery(nullptr); }
};

TEST(HitsShooting, AShotStrikesTheNearestTargetInTheConeAsAHeldContact) {
    struct Case {
        uint8_t strength;
        uint32_t victimAttributes;
        uint16_t wantStrength;
    };
    const Case cases[] = {{0, 0, 16}, {2, 0, 32}, {3, 0, 48}, {3, 1u << 11, 16}};
    for (const Case& c : cases) {
        ShootingScene s(5.0f);
        s.victim.attributeFlags = c.victimAttributes;
        s.shooter.Arm(100, 0, c.strength);
        s.shooter.UpdateShooting();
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
    group->pendingEvents = 0;
    s.shooter.Arm(100);
    s.shooter.UpdateShooting();
    EXPECT_EQ(group->pendingEvents, kEnemyEventShot);
    EXPECT_EQ(s.shooter.perAttackCounter, 1);
}

TEST(HitsShooting, WithoutATargetInTheConeTheMuzzleLineHitsTheWorld) {
    ShootingScene s(-5.0f);  // behind the shooter
    s.shooter.Arm(100);
    s.shooter.UpdateShooting();
    EXPECT_EQ(s.victim.hitMaskWeapon | s.victim.hitMaskAttack | s.victim.hitMaskObject, 0u);
    EXPECT_EQ(s.shooter.shotImpacts, 0) << "nothing ahead";
    g_blocked = true;
    g_wallZ = 7.0f;
    s.shooter.UpdateShooting();
    ASSERT_EQ(s.shooter.shotImpacts, 1);
    EXPECT_NEAR(s.shooter.lastShotImpact[2], 7.0f, 0.05f) << "the impact is where the line meets the wall";
}

TEST(HitsShooting, ABlockedLineToTheTargetEndsInAnImpactInsteadOfAHit) {
    ShootingScene s(5.0f);
    g_blocked = true;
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
    s.shooter.lockOnSlot = 1;
    s.shooter.Arm(6066);
    s.shooter.UpdateShooting();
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
    ASSERT_TRUE(g.m_arms.Take(&gun, &params, 77, 1, 0, 1));
    g.protagonist = 1;
    g.Arm(100);
    g.UpdateShooting();
    EXPECT_EQ(gun.durability, 99);
    g.protagonist = 0;
    g.UpdateShooting();
    EXPECT_EQ(gun.durability, 99) << "other fighters' guns do not wear";
    g.m_arms.Drop(4, 1);
}

// The protagonist's weapon flagged silent neither fires nor wears; other fighters' silent guns still fire.
TEST(HitsShooting, TheProtagonistsSilentWeaponDoesNotShoot) {
    struct Case {
        int32_t protagonist, silent;
        bool shoots;
        int32_t durability;
    };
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

}  // namespace hits_shooting_test
}  // namespace
