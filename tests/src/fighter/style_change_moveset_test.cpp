// The battle-style change plays the switch motion of the new style's moveset: the weapon in the style's
// equipment slot names, through its item's weapon record, the held kind whose moveset that is.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "src/action/player_loadout.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_motion_view.h"
#include "src/item_inventory.h"
#include "src/reactive_object/reactive_object.h"
#include "src/save_data/save_data.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/item_table_texts.h"

namespace {
namespace style_change_moveset_test {

constexpr uint16_t kBat = 40, kKnife = 41, kBread = 42;
constexpr int32_t kBatClass = 3, kKnifeClass = 5;
constexpr int32_t kCurrentMoveset = 600;

// Movesets 500 + held kind; a moveset answers moveset x 1000 + code for the codes it has.
class StyleFighter : public Fighter {
public:
    int32_t GetMovesetForHeld(int32_t heldKind) const override { return 500 + heldKind; }
};

class StyleProtagonist : public StyleFighter {
public:
    int32_t IsProtagonist() const override { return 1; }
};

int32_t StyleMovesets(int32_t moveset, int32_t code) {
    const bool has = (moveset == 500 + kBatClass && code == 355) || (moveset == 500 + kKnifeClass && code == 355) ||
                     (moveset == kCurrentMoveset && (code == 356 || code == 220));
    return has ? moveset * 1000 + code : 0;
}

class StyleChangeMoveset : public robj_test::World {
protected:
    void SetUp() override {
        robj_test::World::SetUp();
        zelk_test::RopSpec spec;
        ArmsParameter bat = zelk_test::rop_row("WEBAT");
        bat.weapon_class = kBatClass;
        ArmsParameter knife = zelk_test::rop_row("WEKNIFE");
        knife.weapon_class = kKnifeClass;
        spec.rows = {bat, knife};
        Start(spec);
        items = std::make_unique<zelk_test::ItemTableTexts>();
        items->Item(kBat, "bat", "手", "webat");
        items->Item(kKnife, "knife", "手", "weknife");
        items->Item(kBread, "bread", "");
        SetMovesetResolver(&StyleMovesets);
    }
    void TearDown() override {
        SetMovesetResolver(nullptr);
        items.reset();
        robj_test::World::TearDown();
    }
    void Equip(int32_t slot, uint16_t item) {
        CSaveData* save = items->Save();
        InventoryEntry* e = save->GetInventoryEntry(kInventoryBag, uint32_t(slot), 0, 4);
        *e = InventoryEntry{item, 0xFFFF, 0xFFFF, 1};
        save->SetEquipSlot(slot, e, 4);
    }
    // Requests the change and lets the state loop enter it.
    static void Change(StyleFighter& f, uint32_t from, uint32_t to) {
        f.ChangeBattleStyle(from, to);
        f.UpdateStateChange();
        ASSERT_EQ(f.GetState(), kStateStyleChange);
    }
    std::unique_ptr<zelk_test::ItemTableTexts> items;
};

TEST_F(StyleChangeMoveset, TheWeaponOfTheStylesSlotChoosesTheSwitchMotion) {
    Equip(0, kKnife);  // slot 0: style 0x4000
    Equip(1, kBat);    // slot 1: style 0x1000
    Equip(2, kBread);  // slot 2: no weapon record
    struct Case {
        uint32_t to;
        int32_t motion;
    } const cases[] = {
        {0x1000, (500 + kBatClass) * 1000 + 355},
        {0x4000, (500 + kKnifeClass) * 1000 + 355},
        {0x8000, 490},  // the bread names no weapon: moveset 241, which has no switch motion
    };
    for (const Case& c : cases) {
        StyleFighter f;
        f.moveset = kCurrentMoveset;
        Change(f, 0x2000, c.to);
        EXPECT_EQ(f.bodyMotion.code, c.motion) << std::hex << c.to;
        EXPECT_EQ(f.newStyle, c.to);
    }
    EXPECT_EQ(StyleFighter().GetStyleMoveset(0x8000), 241);
}

// Whatever the hands hold (a weapon style's own weapon, or an object picked up in the bare style), the style
// drops to the bare style at once and the change goes on to the style asked for: its draw motion plays and
// the style is taken up, with its weapon, at the motion's switch point.
TEST_F(StyleChangeMoveset, SomethingInTheHandsDropsToTheBareStyleFirstAndTheNewStyleIsTakenUpAtItsSwitchPoint) {
    Equip(0, kKnife);  // style 0x4000
    Equip(1, kBat);    // style 0x1000
    uint8_t batKey[16];
    MakeUpperNameKey16("webat", batKey);
    struct Case {
        const char* what;
        uint32_t from;
        bool pickUp;
    } const cases[] = {
        {"from the knife style", 0x4000, false},
        {"an object picked up in the bare style", 0x2000, true},
    };
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        StyleProtagonist p;
        p.moveset = kCurrentMoveset;
        slots.SetPlayer(&p);
        SetPlayerBattleStyle(0x2000);
        SwitchPlayerBattleStyle(c.from);
        if (c.pickUp) {
            uint32_t id = kEntityNoId;
            p.HoldObject(arms->SpawnObjectByName("WEKNIFE", 0, 1, 1, &id), 1, 1);
        }
        ASSERT_NE(p.m_arms.GetHeldMask(), 0u) << c.what;
        ASSERT_EQ(GetPlayerBattleStyle(), c.from) << c.what;
        Change(p, c.from, 0x1000);
        EXPECT_EQ(GetPlayerBattleStyle(), 0x2000u) << c.what;
        EXPECT_EQ(p.newStyle, 0x1000u) << c.what;
        EXPECT_EQ(p.bodyMotion.code, (500 + kBatClass) * 1000 + 355) << c.what;
        EXPECT_EQ(p.stylesApplied, 0) << c.what;

        p.bodyMotion.part[6] = 1;  // the draw motion reaches its switch point
        p.UpdateStateChange();
        EXPECT_EQ(p.stylesApplied, 1) << c.what;
        EXPECT_EQ(GetPlayerBattleStyle(), 0x1000u) << c.what;
        const reactive_object* held = p.m_arms.GetObjectInHand(0) != nullptr ? p.m_arms.GetObjectInHand(0)
                                                                              : p.m_arms.GetObjectInHand(1);
        ASSERT_NE(held, nullptr) << c.what;
        EXPECT_EQ(std::memcmp(held->params.key, batKey, 16), 0) << c.what << ": the new style's weapon is in the hands";
        p.bodyMotion.done = 1;
        p.UpdateState();
        p.UpdateStateChange();
        EXPECT_EQ(p.GetState(), kStateNeutral) << c.what;
        p.HoldObject(nullptr, 3, 1);
    }
}

TEST_F(StyleChangeMoveset, TheBareStyleTakesItsMotionFromTheCurrentMovesetOrStartsOverAtOnce) {
    StyleFighter f;
    f.moveset = kCurrentMoveset;
    Change(f, 0x1000, 0x2000);
    EXPECT_EQ(f.bodyMotion.code, kCurrentMoveset * 1000 + 356);
    StyleFighter other;
    other.moveset = 700;  // no code 356
    Change(other, 0x1000, 0x2000);
    EXPECT_EQ(other.bodyMotion.code, 527);

    // From the bare style to itself: applied at once, the motion starts over from the moveset's idle.
    StyleFighter same;
    same.moveset = kCurrentMoveset;
    same.neutralMode = 5;
    same.ChangeBattleStyle(0x2000, 0x2000);
    same.UpdateStateChange();
    EXPECT_EQ(same.stylesApplied, 1);
    EXPECT_EQ(same.fightMotion.motionId, kCurrentMoveset * 1000 + 220);
    EXPECT_EQ(same.GetState(), kStateNeutral);
}

TEST_F(StyleChangeMoveset, TheBareStyleToItselfKeepsWhatTheProtagonistHolds) {
    zelk_test::TestFighterSlots slots;
    StyleProtagonist p;
    slots.SetPlayer(&p);
    uint32_t id = kEntityNoId;
    reactive_object* bat = arms->SpawnObjectByName("WEBAT", 0, 1, 1, &id);
    ASSERT_NE(bat, nullptr);
    p.HoldObject(bat, 1, 1);
    ASSERT_NE(p.m_arms.GetHeldMask(), 0u);
    p.ChangeBattleStyle(0x2000, 0x2000);
    p.UpdateStateChange();
    EXPECT_EQ(p.stylesApplied, 1);
    EXPECT_EQ(GetPlayerBattleStyle(), 0x2000u);
    EXPECT_NE(p.m_arms.GetHeldMask(), 0u) << "applied at once, the hands keep the object";
    p.HoldObject(nullptr, 3, 1);
}

}  // namespace style_change_moveset_test
}  // namespace
