// What the save data tells the player's fighter: a level change raises its status-changed flag, and switching
// the held hand slot moves the item effects and puts the slot's weapon into the player's hands.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/fighter/player.h"
#include "src/file/file_item.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/effect/entity_module.h"
#include "src/effect/human_talk_emotion.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/scenario_tables_scope.h"

namespace {
namespace held_weapon_test {

using namespace game_data;

// Items 739 and 746 grant abilities 23 and 24 while their effect is on; item 20 grants none.
constexpr uint16_t kSword = 739;
constexpr uint16_t kPipe = 746;
constexpr uint16_t kPlain = 20;
constexpr int32_t kSwordAbility = 23;
constexpr int32_t kPipeAbility = 24;

reactive_object* MakeObject(const uint8_t key[16], const EntityVec4& position, const float*, int32_t mode, int32_t,
                            int32_t, int32_t) {
    auto* o = new reactive_object();
    std::memcpy(o->params.key, key, 16);
    o->SetPosition(position);
    o->request_mode = mode;
    return o;
}

class HeldWeapon : public ::testing::Test {
protected:
    // The story flag tables start empty, as in a fresh process, and are put back at the end.
    zelk_test::ScenarioTablesScope tables{true};
    void SetUp() override {
        savedData = g_pSaveData;
        savedItems = g_pFileItem;
        savedProtagonist = ProtagonistStandIn;
        ProtagonistStandIn = 0;
        data = std::make_unique<CSaveData>();
        g_pSaveData = data.get();
        data->ResetGameData();
        // Item-table column 28 names the model of a weapon.
        texts.assign(size_t(kPipe + 1) * CFileItem::kTextColumnsStandIn, nullptr);
        texts[size_t(kSword) * CFileItem::kTextColumnsStandIn + 28] = "wpsword01";
        texts[size_t(kPipe) * CFileItem::kTextColumnsStandIn + 28] = "wppipe02";
        CFileItem::TextsStandIn = texts.data();
        CFileItem::TextRowsStandIn = kPipe + 1;
        items = std::make_unique<CFileItem>("", 2, 0);
        g_pFileItem = items.get();
        g_pActionManager = &actions;
        g_ReactiveObjectFactory = &MakeObject;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        slots.SetPlayer(&player);
    }
    void TearDown() override {
        CScenarioState::Destroy();
        player.HoldObject(nullptr, 3, 1);
        slots.Reset();
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pActionManager = nullptr;
        g_pFileItem = savedItems;
        CFileItem::TextsStandIn = nullptr;
        CFileItem::TextRowsStandIn = 0;
        g_pSaveData = savedData;
        ProtagonistStandIn = savedProtagonist;
    }
    // Bag entry n of protagonist 0 holds the item and is equipped in slot n.
    InventoryEntry* Equip(int32_t n, uint16_t item, uint16_t durability, uint16_t value) {
        InventoryEntry* e = data->GetInventoryEntry(kInventoryBag, uint32_t(n), 0, 0);
        data->SetInventoryEntry(e, item, durability, value);
        data->SetEquipSlot(n, e, 0);
        return e;
    }
    reactive_object* Held() const {
        reactive_object* o = player.m_arms.GetObjectInHand(0);
        return o != nullptr ? o : player.m_arms.GetObjectInHand(1);
    }

    CSaveData* savedData = nullptr;
    CFileItem* savedItems = nullptr;
    int32_t savedProtagonist = 0;
    std::unique_ptr<CSaveData> data;
    std::vector<const char*> texts;
    std::unique_ptr<CFileItem> items;
    CActionManager actions;
    CActArmsDispose* arms = nullptr;
    Hodan player;
    zelk_test::TestFighterSlots slots;
};

TEST_F(HeldWeapon, ALevelChangeRaisesThePlayersStatusChangedFlag) {
    ASSERT_EQ(player.statusChangeFlags & kPlayerStatusChanged, 0u);
    data->GetProtagonistRecord(0)->SetLevel(3);
    EXPECT_NE(player.statusChangeFlags & kPlayerStatusChanged, 0u);
    // Without a player fighter the level still changes.
    slots.Reset();
    data->GetProtagonistRecord(0)->SetLevel(5);
    EXPECT_EQ(data->GetProtagonistRecord(0)->GetLevel(0), 5);
}

TEST_F(HeldWeapon, SwitchingMovesTheItemEffectsFromTheOldHeldItemToTheNewOne) {
    Equip(0, kSword, 500, 3);
    Equip(1, kPipe, 800, 0xFFFE);
    data->SwitchHeld(kHeldSlot0);
    EXPECT_EQ(player.HasAbility(kSwordAbility), 1);
    EXPECT_EQ(player.HasAbility(kPipeAbility), 0);
    data->SwitchHeld(kHeldSlot1);
    EXPECT_EQ(player.HasAbility(kSwordAbility), 0) << "the old held item's effect goes off";
    EXPECT_EQ(player.HasAbility(kPipeAbility), 1);
    data->SwitchHeld(kHeldEmpty);
    EXPECT_EQ(player.HasAbility(kPipeAbility), 0);
    EXPECT_EQ(data->GetHeldMask(), kHeldEmpty);
}

TEST_F(HeldWeapon, TheHeldSlotsWeaponIsCreatedInTheHandsAndEmptyHandsHoldNothing) {
    Equip(0, kSword, 500, 3);
    Equip(1, kPipe, 800, 0xFFFE);
    data->SwitchHeld(kHeldSlot0);
    reactive_object* sword = Held();
    ASSERT_NE(sword, nullptr);
    uint8_t key[16];
    MakeUpperNameKey16("wpsword01", key);
    EXPECT_EQ(std::memcmp(sword->params.key, key, 16), 0);
    EXPECT_EQ(sword->request_mode, 4);
    EXPECT_EQ(sword->equip_slot, 0);
    EXPECT_EQ(sword->durability, 500);
    EXPECT_EQ(sword->uses, 3);

    data->SwitchHeld(kHeldSlot1);
    reactive_object* pipe = Held();
    ASSERT_NE(pipe, nullptr);
    EXPECT_NE(pipe, sword);
    EXPECT_EQ(pipe->equip_slot, 1);
    EXPECT_EQ(pipe->uses, -1) << "a fixed second value never runs out";

    data->SwitchHeld(kHeldEmpty);
    EXPECT_EQ(Held(), nullptr);
}

TEST_F(HeldWeapon, NoWeaponIsCreatedForARefusedSwitchOrAnItemWithoutModel) {
    Equip(0, kSword, 0, 3);  // broken: the switch is refused
    Equip(1, kPlain, 100, 1);
    data->SwitchHeld(kHeldSlot0);
    EXPECT_EQ(data->GetHeldMask(), kHeldEmpty);
    EXPECT_EQ(Held(), nullptr);
    data->SwitchHeld(kHeldSlot1);
    EXPECT_EQ(data->GetHeldMask(), kHeldSlot1);
    EXPECT_EQ(Held(), nullptr) << "an item without a model name gives no object";
}

// The player's style change is where the game switches the held slot: at the change motion's draw frame the
// slot's weapon comes into the hands, and going back to the bare style empties them.
TEST_F(HeldWeapon, TheStyleChangeStatePutsTheSlotsWeaponInTheHands) {
    Equip(0, kSword, 500, 3);
    player.ChangeBattleStyle(kHeldEmpty, kHeldSlot0);
    player.StyleChangeEnter();
    player.bodyMotion.part[6] = 1;  // the draw frame of the change motion
    player.StyleChangeUpdate();
    EXPECT_EQ(data->GetHeldMask(), kHeldSlot0);
    EXPECT_EQ(player.HasAbility(kSwordAbility), 1);
    ASSERT_NE(Held(), nullptr);
    EXPECT_EQ(Held()->equip_slot, 0);
    EXPECT_EQ(Held()->durability, 500);

    player.ChangeBattleStyle(kHeldSlot0, kHeldEmpty);
    player.StyleChangeEnter();
    player.bodyMotion.part[15] = 1;  // the put-away frame
    player.StyleChangeUpdate();
    EXPECT_EQ(data->GetHeldMask(), kHeldEmpty);
    EXPECT_EQ(Held(), nullptr);
}

// Named flag 847 of the story state gives the player its talk prop of emotion 4 when set and takes it back
// when cleared.
TEST_F(HeldWeapon, NamedFlag847GivesAndTakesThePlayersTalkProp) {
    zelk_test::ScenarioStateDesc d;
    d.groups.push_back({"MAIN", {"START", "PROP"}});
    d.namedFlags.assign(848, {0, 0});
    d.namedFlags[847] = {0, 1};
    std::vector<uint8_t> image = zelk_test::write_scenario_state(d);
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    auto* emotion = EnsureEntityModule<HumanTalkEmotion>(&player, kHumanTalkEmotionName);
    ASSERT_NE(emotion, nullptr);
    CScenarioState::SetFlag(0, 1, 1);
    EXPECT_NE(emotion->propMask & HumanTalkEmotion::PropBit(4), 0u);
    CScenarioState::SetFlag(0, 1, 0);
    EXPECT_EQ(emotion->propMask & HumanTalkEmotion::PropBit(4), 0u) << "a cleared flag takes the prop back";
    RemoveEntityModule(&player, kHumanTalkEmotionName);
}

}  // namespace held_weapon_test
}  // namespace
