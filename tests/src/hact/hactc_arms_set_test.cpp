// The weapon node's set: taking, wearing, breaking, handing back and disposing of a real object.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_set_arms.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/save_data/equipment_durability.h"
#include "tests/support/loadout_save.h"

namespace {
namespace hactc_arms_test {

reactive_object* MakeWorldObject(const uint8_t key[16], const EntityVec4& position, const float rotation[4],
                                 int32_t mode, int32_t, int32_t, int32_t) {
    char name[17];
    ReadNameKey16(key, name);
    if (std::strcmp(name, "NOKIND") == 0) return nullptr;
    auto* o = new reactive_object();
    std::memcpy(o->params.key, key, 16);
    o->SetPosition(position);
    for (int i = 0; i < 4; ++i) o->rotation[i] = rotation[i];
    o->request_mode = mode;
    return o;
}

class HActcArmsSet : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &actions;
        g_pEntityManager = &registry;
        g_ReactiveObjectFactory = &MakeWorldObject;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        g_protagonistPoints = 0;
    }
    void TearDown() override {
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pEntityManager = nullptr;
        g_pActionManager = nullptr;
    }
    // The equipment slots live in the save data, which only the tests of the slots make (the others run
    // without save data): each slot wears its own bag entry (empty slots would share one), all at 5000.
    void EquipSlots() {
        save = std::make_unique<zelk_test::LoadoutSave>();
        for (int32_t s = 0; s < kEquipmentSlots; ++s) save->Equip(s, uint16_t(100 + s), 5000);
    }
    // The current protagonist's stored durability of an equipment slot (after EquipSlots).
    uint16_t& Stored(int32_t slot) { return GetProtagonistEquipEntry(slot, 4)->durability; }
    // The current protagonist's points: the save data's record once there is one.
    int64_t Points() const {
        if (g_pSaveData == nullptr) return g_protagonistPoints;
        return g_pSaveData->GetProtagonistRecord(kProtagonistCurrent)->GetExperience();
    }
    std::unique_ptr<zelk_test::LoadoutSave> save;
    // A world object of a held kind and variant, with a durability.
    reactive_object* Weapon(int32_t kind, uint32_t variant, int32_t durability) {
        uint32_t id = 0;
        reactive_object* o = arms->SpawnObjectByName("PIPE", 0, 0, 0, &id);
        o->params.kind = kind;
        o->weapon.kind = uint8_t(kind);
        o->weapon.type = variant;
        o->durability = durability;
        return o;
    }
    Fighter* PlacePlayer() {
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        FighterSpawnRecord r{};
        r.role = kRolePlayer;
        r.baseValueA = 100;
        auto* p = new Fighter(r, fighters);
        p->OnSetup();
        fighters->aliveMask |= SlotBit(0);
        fighters->activeMask |= SlotBit(0);
        fighters->roles[0] = kRolePlayer;
        fighters->playerSlot = 0;
        return p;
    }

    CActionManager actions;
    CActEntityManager registry;
    CActArmsDispose* arms = nullptr;
    CActionFighterManager* fighters = nullptr;
};

}  // namespace hactc_arms_test
}  // namespace

using hactc_arms_test::HActcArmsSet;

TEST_F(HActcArmsSet, WithoutAWeaponEveryOperationDoesNothing) {
    EquipSlots();
    CHActArmsSet set;
    EXPECT_EQ(set.m_mode, CHActArmsSet::kModeNone);
    EXPECT_EQ(set.m_equipmentSlot, 7);
    const float p[4] = {1, 2, 3, 1}, q[4] = {0, 0, 0, 1};
    set.PlaceWeapon(p, q);
    set.ChangeWeaponDurability(10, 0);
    set.BreakWeapon();
    set.ReturnWeapon(nullptr);
    set.DisposeWeapon();
    EXPECT_EQ(set.GetWeapon(), nullptr);
    for (int32_t slot = 0; slot < kEquipmentSlots; ++slot) EXPECT_EQ(Stored(slot), 5000);
}

TEST_F(HActcArmsSet, KeepFlagNeverBreaksTheWeapon) {
    EquipSlots();
    struct Case {
        int32_t amount, keep, durability;
        int32_t wantDurability;
        bool stillLinked;
        uint16_t wantSlot;
    };
    const Case cases[] = {
        {30, 1, 30, 30, true, 5000},   // amount equal to the durability: untouched
        {40, 1, 30, 30, true, 5000},   // more than the durability: untouched
        {10, 1, 30, 20, true, 4990},   // less: worn, and the slot with it
        {10, 0, 30, 20, true, 4990},
        {30, 0, 30, 0, false, 4970},   // without the flag it breaks; the slot still follows
    };
    for (const Case& c : cases) {
        reactive_object* w = Weapon(5, 0, c.durability);
        Stored(3) = 5000;
        CHActArmsSet set;
        set.SetWeapon(w, CHActArmsSet::kModeTaken, CHActArmsSet::kSubDrop, nullptr, 3, 0);
        set.ChangeWeaponDurability(c.amount, c.keep);
        EXPECT_EQ(w->durability, c.wantDurability) << c.amount << " " << c.keep;
        EXPECT_EQ(set.GetWeapon() != nullptr, c.stillLinked) << c.amount << " " << c.keep;
        EXPECT_EQ(Stored(3), c.wantSlot) << c.amount << " " << c.keep;
        if (!c.stillLinked) {
            EXPECT_EQ(set.m_mode, CHActArmsSet::kModeNone);
            EXPECT_NE(w->state & kObjBroken, 0u);
        }
    }
}

TEST_F(HActcArmsSet, BreakingAWeaponFromEquipmentSlotEmptiesThatSlot) {
    EquipSlots();
    Fighter* player = PlacePlayer();
    reactive_object* w = Weapon(5, 0, 300);
    w->params.breakPoints = 25;
    Stored(3) = 4200;
    Stored(4) = kEquipmentUnbreakable;
    CHActArmsSet set;
    set.SetWeapon(w, CHActArmsSet::kModeTaken, CHActArmsSet::kSubDrop, player, 3, 0);
    set.BreakWeapon();
    EXPECT_EQ(Stored(3), 0);
    EXPECT_EQ(Stored(4), kEquipmentUnbreakable);
    EXPECT_EQ(w->releases, 1);
    EXPECT_EQ(w->lastRelease[0], 1);
    EXPECT_EQ(Points(), 25);  // the player broke it
    EXPECT_EQ(set.GetWeapon(), nullptr);
    EXPECT_EQ(set.m_equipmentSlot, 7);

    // An unbreakable slot keeps its value.
    reactive_object* w2 = Weapon(5, 0, 300);
    CHActArmsSet set2;
    set2.SetWeapon(w2, CHActArmsSet::kModeTaken, CHActArmsSet::kSubDrop, nullptr, 4, 0);
    set2.BreakWeapon();
    EXPECT_EQ(Stored(4), kEquipmentUnbreakable);
    EXPECT_EQ(Points(), 25);  // no owner: no points
}

TEST_F(HActcArmsSet, TakenWeaponWithHandBackReturnsToTheFighterWithItsRestrictBit) {
    Fighter* player = PlacePlayer();
    reactive_object* w = Weapon(7, 312, 100);
    w->state |= 0x8000;
    w->equip_slot = 2;
    ASSERT_TRUE(player->m_arms.Take(w, &w->weapon, int32_t(w->GetId()), 1, 0, 0));
    {
        CHActArmsSet set;
        set.TakeFighterWeapon(player, 63, -1, 0, 1, player);
        ASSERT_EQ(set.GetWeapon(), w);
        EXPECT_EQ(set.m_mode, CHActArmsSet::kModeTaken);
        EXPECT_EQ(set.m_subMode, CHActArmsSet::kSubHandBack);
        EXPECT_EQ(set.m_equipmentSlot, 2);
        EXPECT_EQ(set.m_restrict, 1);
        EXPECT_EQ(player->m_arms.GetHeldMask(), 0u);
        w->state &= ~0x8000u;
        w->equip_slot = 7;
    }  // the set ends the weapon's use
    EXPECT_EQ(player->m_arms.GetObjectInHand(0), w) << "back into either hand: hand 0 for a kind without the hand-1 grip";
    EXPECT_NE(w->state & 0x8000u, 0u);
    EXPECT_EQ(w->equip_slot, 2);
}

// Taken out of the hands, the weapon no longer stands for its equipment slot itself: the set wears the
// stored durability, once.
TEST_F(HActcArmsSet, AWeaponTakenFromTheHandsWearsItsStoredSlotOnce) {
    EquipSlots();
    Fighter* player = PlacePlayer();
    reactive_object* w = Weapon(7, 12, 100);
    w->SetEquipSlot(3);
    ASSERT_TRUE(player->m_arms.Take(w, &w->weapon, int32_t(w->GetId()), 0, 0, 0));
    CHActArmsSet set;
    set.TakeFighterWeapon(player, 7, 12, 0, 0, player);
    ASSERT_EQ(set.GetWeapon(), w);
    EXPECT_EQ(set.m_equipmentSlot, 3);
    EXPECT_EQ(w->equip_slot, kEquipmentSlotNone);
    set.ChangeWeaponDurability(10, 1);
    EXPECT_EQ(w->durability, 90);
    EXPECT_EQ(Stored(3), 4990);
}

TEST_F(HActcArmsSet, TakenWeaponWithoutHandBackIsDropped) {
    Fighter* player = PlacePlayer();
    reactive_object* w = Weapon(7, 12, 100);
    ASSERT_TRUE(player->m_arms.Take(w, &w->weapon, int32_t(w->GetId()), 0, 0, 0));
    {
        CHActArmsSet set;
        set.TakeFighterWeapon(player, 7, 12, 0, 0, player);
        ASSERT_EQ(set.GetWeapon(), w);
    }
    EXPECT_EQ(player->m_arms.GetHeldMask(), 0u);
    EXPECT_EQ(w->releases, 1);
    EXPECT_EQ(w->state & kObjHeld, 0u);  // taken out of the hands, it lies in the world for the heat action
    EXPECT_EQ(w->holder_slot, 255);
    EXPECT_EQ(w->HolderFighterSlot(), -1);
}

TEST_F(HActcArmsSet, TakeFiltersByKindAndVariant) {
    struct Case {
        int32_t heldKind;
        uint32_t variant;
        int32_t kindFilter, variantFilter, hundreds;
        bool taken;
    };
    const Case cases[] = {
        {7, 312, 63, -1, 0, true},   // any kind, any variant
        {7, 312, 7, 12, 0, true},    // variant 312 mod 100
        {7, 312, 7, 3, 1, true},     // hundreds: 312 / 100 = 3
        {7, 312, 8, -1, 0, false},   // another kind
        {7, 312, 7, 13, 0, false},   // another variant
        {70, 5, 0, -1, 0, true},     // kinds above 62 count as category 0
        {70, 5, 70, -1, 0, false},
    };
    for (const Case& c : cases) {
        Fighter* player = PlacePlayer();
        reactive_object* w = Weapon(c.heldKind, c.variant, 100);
        ASSERT_TRUE(player->m_arms.Take(w, &w->weapon, int32_t(w->GetId()), 1, 0, 0));
        CHActArmsSet set;
        set.TakeFighterWeapon(player, c.kindFilter, c.variantFilter, c.hundreds, 1, player);
        EXPECT_EQ(set.GetWeapon() != nullptr, c.taken) << c.heldKind << " " << c.kindFilter << " " << c.variantFilter;
        EXPECT_EQ(player->m_arms.GetHeldMask() == 0, c.taken);
        actions.DestroyAll();
        SetUp();
    }
}

// A weapon taken with its own record goes with the world-objects action while still held: the hand reads empty
// and nothing reads the record that went with it, neither the queries nor the fighter's letting go when its
// manager goes.
TEST_F(HActcArmsSet, AWeaponDeletedWhileHeldLeavesAnEmptyHand) {
    Fighter* player = PlacePlayer();
    reactive_object* w = Weapon(7, 312, 100);
    ASSERT_TRUE(player->m_arms.Take(w, &w->weapon, int32_t(w->GetId()), 1, 0, 0));
    ASSERT_EQ(player->m_arms.GetHeldKind(), 7);
    arms->DestroyNow();
    arms = nullptr;
    EXPECT_EQ(player->m_arms.GetObjectInHand(1), nullptr);
    EXPECT_EQ(player->m_arms.GetHeldKind(), 0);
    EXPECT_EQ(HumanArmsSlots::GetHeldParam(&player->m_arms, 1), nullptr);
    EXPECT_EQ(HumanArmsSlots::GetHeldParam(&player->m_arms, 3), nullptr);
    EXPECT_EQ(player->m_arms.GetHeldMask(), 0u);
    fighters->DestroyNow();
}

TEST_F(HActcArmsSet, GeneratedWeaponIsLeftInTheWorldOrDeleted) {
    {
        CHActArmsSet set;
        set.GenerateWeapon("NOKIND", 1);  // a failed spawn leaves the set unchanged
        EXPECT_EQ(set.m_mode, CHActArmsSet::kModeNone);
    }
    reactive_object* kept = nullptr;
    uint32_t keptId = 0, deletedId = 0;
    {
        CHActArmsSet leave, remove;
        leave.GenerateWeapon("BAT", 1);
        remove.GenerateWeapon("BAT", 0);
        kept = leave.GetWeapon();
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(remove.GetWeapon(), nullptr);
        keptId = kept->GetId();
        deletedId = remove.GetWeapon()->GetId();
        EXPECT_EQ(leave.m_mode, CHActArmsSet::kModeGenerated);
        EXPECT_EQ(leave.m_subMode, CHActArmsSet::kSubLeave);
        EXPECT_EQ(remove.m_subMode, CHActArmsSet::kSubDelete);
    }
    EXPECT_EQ(registry.FindById(keptId), kept);
    EXPECT_EQ(kept->releases, 1);
    EXPECT_NE(kept->state & kObjWantsUpdates, 0u);  // placed in the world when it was generated: woken
    EXPECT_EQ(kept->state & (kObjHeld | kObjDormant), 0u);
    EXPECT_EQ(registry.FindById(deletedId), nullptr);
}

TEST_F(HActcArmsSet, ABrokenWeaponGivesWayToItsBrokenFormAndIsCountedByItsFlag) {
    struct Case {
        const char* what;
        bool breakWeapon;  // BreakWeapon, else worn out by ChangeWeaponDurability
        bool brokenForm;
        uint32_t flags;
        int32_t wantCounted;
    };
    const Case cases[] = {
        {"broken with a broken form", true, true, 0x10, 1},
        {"broken without one", true, false, 0, 0},
        {"worn out with a broken form", false, true, 0, 0},
        {"worn out without one, counted", false, false, 0x10, 1},
    };
    for (const Case& c : cases) {
        ReactiveObjectBreakCounters::counted = 0;
        reactive_object* w = Weapon(5, 0, 30);
        w->state2 |= c.flags;
        w->centre_offset[1] = 0.5f;
        reactive_object* remains = c.brokenForm ? Weapon(5, 0, 0) : nullptr;
        w->brokenForm = remains;
        CHActArmsSet set;
        set.SetWeapon(w, CHActArmsSet::kModeTaken, CHActArmsSet::kSubDrop, nullptr, 7, 0);
        if (c.breakWeapon) set.BreakWeapon();
        else set.ChangeWeaponDurability(30, 0);
        EXPECT_NE(w->state & kObjBroken, 0u) << c.what;
        EXPECT_EQ(set.GetWeapon(), remains) << c.what;
        EXPECT_EQ(set.m_mode, c.brokenForm ? CHActArmsSet::kModeTaken : CHActArmsSet::kModeNone) << c.what;
        EXPECT_EQ(ReactiveObjectBreakCounters::counted, c.wantCounted) << c.what;
        // Only a break (not wear) plays the break effect, at the grip point.
        EXPECT_EQ(w->breaksPlayed, c.breakWeapon ? 1 : 0) << c.what;
        if (c.breakWeapon) {
            EXPECT_FLOAT_EQ(w->breakPoint[1], 0.5f) << c.what;
        }
    }
    ReactiveObjectBreakCounters::counted = 0;
}

TEST_F(HActcArmsSet, PlacingMovesAndTurnsTheWeapon) {
    reactive_object* w = Weapon(5, 0, 100);
    CHActArmsSet set;
    set.SetWeapon(w, CHActArmsSet::kModeTaken, CHActArmsSet::kSubDrop, nullptr, 7, 0);
    const float p[4] = {1, 2, 3, 1}, q[4] = {0, 0.7071068f, 0, 0.7071068f};
    set.PlaceWeapon(p, q);
    EntityVec4 at;
    w->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_FLOAT_EQ(at.z, 3.0f);
    EXPECT_FLOAT_EQ(w->rotation[1], 0.7071068f);
}
