// Kind 74: the choice of the wanted world weapon (nearer to the enemy than to the player), re-chosen every 120
// frames and at once when the chosen one is taken or destroyed (kept by id, never by pointer).
#include <gtest/gtest.h>

#include <bit>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/entity/entity_registry.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/enemy/kinds_test_support.h"
#include "tests/support/keyed_object_factory.h"

namespace {

using kinds_test::KindBench;

class EkindsHunter : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &actions;
        g_pEntityManager = &registry;
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObject;
        ekinds::ResetKindFighterExtras();
    }
    void TearDown() override {
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pEntityManager = nullptr;
        g_pActionManager = nullptr;
    }
    void MakeArms() { arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent); }
    reactive_object* Spawn(const char* name, float x, float z) {
        uint8_t key[16];
        MakeUpperNameKey16(name, key);
        const float identity[4] = {0, 0, 0, 1};
        return arms->SpawnObjectAt(key, EntityVec4{x, 0, z, 0}, identity, 0, 1, 1, nullptr);
    }
    void PlacePlayer(float x, float z) {
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        FighterSpawnRecord r{};
        r.role = kRolePlayer;
        r.baseValueA = 100;
        player = new Fighter(r, fighters);
        player->OnSetup();
        player->SetPosition(EntityVec4{x, 0, z, 0});
        fighters->aliveMask |= SlotBit(0);
        fighters->activeMask |= SlotBit(0);
        fighters->roles[0] = kRolePlayer;
        fighters->playerSlot = 0;
    }
    CActionManager actions;
    CActEntityManager registry;
    CActArmsDispose* arms = nullptr;
    CActionFighterManager* fighters = nullptr;
    Fighter* player = nullptr;
};

}  // namespace

TEST_F(EkindsHunter, WithoutTheWorldWeaponsActionTheInputStaysEmpty) {
    KindBench b(74);
    EXPECT_EQ(b.C().think, &ekinds::ThinkKind74);
    kinds_test::KindRecordingMotion* m = b.AttachMotion();
    FighterInputRecord in;
    EXPECT_EQ(b.Think(&in), 1);
    EXPECT_FLOAT_EQ(in.stickMagnitude, 0.0f);
    EXPECT_EQ(m->collision.QueryMask(), 0xE000u);  // set on its motion every frame
}

TEST_F(EkindsHunter, TheInstallerLimitsTheHeadLookToTwentyDegrees) {
    KindBench b(74);
    kinds_test::KindRecordingMotion* m = b.AttachMotion();
    ekinds::InstallKind74(b.C());
    EXPECT_FLOAT_EQ(m->Head().GetMinYaw(), -0.3490658f);
    EXPECT_FLOAT_EQ(m->Head().GetMaxYaw(), 0.3490658f);
}

TEST_F(EkindsHunter, ChoosesTheWantedModelItIsNearerToThanThePlayerAndWalksThere) {
    MakeArms();
    PlacePlayer(10.0f, 0.0f);
    reactive_object* near = Spawn("ZADOD4100", 2.0f, 0.0f);    // 4 - 64 = -60
    reactive_object* far = Spawn("ZADOD4100", -3.0f, 0.0f);    // 9 - 169 = -160: the best
    Spawn("WEQEB1008", 0.5f, 0.0f);                             // another model: never chosen
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    KindBench b(74);
    b.C().kindTimers[0] = -1;
    FighterInputRecord in;
    EXPECT_EQ(b.Think(&in), 1);
    EXPECT_EQ(b.C().kindScratch[17], int32_t(far->GetId()));
    EXPECT_FLOAT_EQ(std::bit_cast<float>(b.C().kindScratch[16]), -160.0f);
    EXPECT_EQ(b.C().kindTimers[0], 120);
    EXPECT_GT(in.stickMagnitude, 0.0f);
}

TEST_F(EkindsHunter, RechoosesEvery120FramesAndAtOnceWhenTheChosenOneIsTakenOrGone) {
    MakeArms();
    PlacePlayer(10.0f, 0.0f);
    reactive_object* a = Spawn("ZADOD4100", 2.0f, 0.0f);
    reactive_object* b2 = Spawn("ZADOD4100", -3.0f, 0.0f);
    KindBench b(74);
    b.C().kindTimers[0] = -1;
    b.Think();
    ASSERT_EQ(b.C().kindScratch[17], int32_t(b2->GetId()));
    // Moving the objects does not change the choice while timer 0 runs...
    a->SetPosition(EntityVec4{-8.0f, 0, 0, 0});
    for (int32_t i = 0; i < 119; ++i) {
        b.Tick();
        b.Think();
        ASSERT_EQ(b.C().kindScratch[17], int32_t(b2->GetId())) << i;
    }
    // ... until it has run out.
    b.Tick();
    b.Tick();
    b.Think();
    EXPECT_EQ(b.C().kindScratch[17], int32_t(a->GetId()));
    // Taken by someone else (flag 2): the other one at once.
    a->state |= 0x2;
    b.Think();
    EXPECT_EQ(b.C().kindScratch[17], int32_t(b2->GetId()));
    // Destroyed: the id no longer resolves, nothing is read through a stale pointer, and nothing is left.
    arms->DeleteEntity(b2);
    FighterInputRecord in;
    EXPECT_EQ(b.Think(&in), 1);
    EXPECT_EQ(b.C().kindScratch[17], 0);
    EXPECT_FLOAT_EQ(in.stickMagnitude, 0.0f);
}

// The AI's reachable-weapon query: the enemy's pick-up candidate counts only with kind bit 1 (an enemy may
// pick it up); a scripted answer of the neighbour view wins.
TEST_F(EkindsHunter, TheReachableWeaponQueryNeedsAKindAnEnemyMayPickUp) {
    KindBench b(50);
    b.enemy.slot = 3;
    EXPECT_FALSE(IsEnemyWeaponReachable(b.enemy));  // no world-weapons action
    MakeArms();
    reactive_object* o = Spawn("WEQEB1008", 0.5f, 0.0f);
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(IsEnemyWeaponReachable(b.enemy));  // nothing in the fighter's table
    arms->pickupTables[3][0] = {int32_t(o->GetId()), 2};
    arms->pickupTables[3][1] = {-1, 0};
    struct Case {
        uint32_t kind;
        bool reachable;
    } const cases[] = {{0x2, true}, {0x3, true}, {0x1, false}, {0x0, false}};
    for (const Case& k : cases) {
        o->params.kind = decltype(o->params.kind)(k.kind);
        EXPECT_EQ(IsEnemyWeaponReachable(b.enemy), k.reachable) << k.kind;
    }
    b.enemy.slot = 4;  // another fighter's table is empty
    EXPECT_FALSE(IsEnemyWeaponReachable(b.enemy));
    GetEnemyNeighbourView().weaponNearby = [](const Fighter&) { return true; };
    EXPECT_TRUE(IsEnemyWeaponReachable(b.enemy));
    GetEnemyNeighbourView() = EnemyNeighbourView{};
}

// The hidden boss's weapon requests spawn the named world weapon and put it into its hands (hidden when the
// request says so); dropping the held objects lets go of it.
TEST_F(EkindsHunter, TheHiddenBossTakesItsRequestedWeaponIntoItsHands) {
    MakeArms();
    KindBench b(72);
    b.enemy.status->maxHp = 100;
    b.enemy.status->hp = 40;  // below half: the weapon comes
    b.At(5.0f);
    b.Think();
    ASSERT_EQ(arms->GetObjectCount(), 1u);
    reactive_object* weapon = arms->GetObject(0);
    uint8_t key[16];
    MakeUpperNameKey16("WEJUQ0006", key);
    EXPECT_EQ(std::memcmp(weapon->params.key, key, 16), 0);
    EXPECT_NE(b.enemy.m_arms.GetHeldMask(), 0u);
    EXPECT_EQ(weapon->HolderFighterSlot(), b.enemy.GetSlot());
    EXPECT_TRUE(weapon->IsVisible());
    b.enemy.DropHeldObjects();
    EXPECT_EQ(b.enemy.m_arms.GetHeldMask(), 0u);
}

// Bosses (but kind 74, which hunts weapons) and enemies that start with an object in their hands leave the
// weapons lying about: their neutral pick-up search finds nothing, while an ordinary enemy takes the same one.
TEST_F(EkindsHunter, BossesAndHoldersLeaveLyingWeaponsToOthers) {
    MakeArms();
    reactive_object* o = Spawn("WEQEB1008", 0.5f, 0.0f);
    ASSERT_NE(o, nullptr);
    o->params.kind = decltype(o->params.kind)(0x2);
    arms->pickupTables[3][0] = {int32_t(o->GetId()), 2};
    arms->pickupTables[3][1] = {-1, 0};
    struct Case {
        uint8_t kind, role;
        bool holding, picks;
    } const cases[] = {
        {50, kRoleEnemy, false, true},
        {50, kRoleNamedEnemy, false, false},
        {74, kRoleNamedEnemy, false, true},
        {50, kRoleEnemy, true, false},
    };
    for (const Case& k : cases) {
        WeaponParamRecord held{0, 0};
        held.kind = 3;
        Enemy e(kinds_test::KindRecord(k.kind, k.role));
        if (k.holding) e.m_arms.m_held[1] = &held;
        e.OnSetup();
        e.slot = 3;
        EXPECT_EQ(e.FindNeutralPickUp(), k.picks) << int(k.kind) << " role " << int(k.role) << " " << k.holding;
        e.m_arms.m_held[1] = nullptr;
    }
}
