#include "src/hud/enemy_gauge.h"

#include <gtest/gtest.h>

#include "src/menu/action_item.h"
#include "src/action/action_continue.h"
#include "tests/src/hud/hud_fixture.h"

namespace {

class HudEnemyGauge : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        gauge = Create<CActionEnemyGauge>(kEnemyGaugeActionId);
        ASSERT_NE(gauge, nullptr);
    }
    CActionEnemyGauge* gauge = nullptr;
};

TEST_F(HudEnemyGauge, APostUpdatesItsSlotInPlaceOrOpensAFreeOneForANonZeroValue) {
    struct Step {
        int32_t kind;
        uint32_t id;
        int32_t value;
        int32_t wantSlot;
        int32_t wantOpen;
    };
    const Step steps[] = {
        {kBattleGaugeNamedEnemy, 7, 0, -1, 0},    // a zero value opens nothing
        {kBattleGaugeNamedEnemy, 7, 300, 0, 1},
        {kBattleGaugeNamedEnemy, 7, 250, 0, 1},   // the same (kind, id): in place
        {kBattleGaugeAlly, 7, 80, 1, 2},          // another kind for the same id: its own slot
        {kBattleGaugeNamedEnemy, 7, 0, 0, 2},     // an open slot takes a zero
        {kBattleGaugeLockOn, 9, 40, 2, 3},
        {kBattleGaugeLockOn, 10, 40, 3, 4},
        {kBattleGaugeLockOn, 11, 40, -1, 4},      // the four are taken
    };
    for (const Step& s : steps) {
        EXPECT_EQ(gauge->Post(s.kind, s.id, "Boss", s.value, 400, 0), s.wantSlot) << s.kind << "/" << s.id;
        EXPECT_EQ(gauge->OpenSlotCount(), s.wantOpen) << s.kind << "/" << s.id;
    }
    EXPECT_EQ(gauge->Slot(0).value, 0);
    // Off closes every panel and lets none open; on again lets them.
    gauge->SetOn(0);
    EXPECT_EQ(gauge->OpenSlotCount(), 0);
    PostBattleGauge(kBattleGaugeNamedEnemy, 7, "Boss", 10, 400, 0);
    EXPECT_EQ(gauge->OpenSlotCount(), 0);
    gauge->SetOn(1);
    PostBattleGauge(kBattleGaugeNamedEnemy, 7, "Boss", 10, 400, 0);
    EXPECT_EQ(gauge->OpenSlotCount(), 1);
}

TEST_F(HudEnemyGauge, PanelsShowTheirTextUnlessTheGameOverScreenShows) {
    char text[64];
    EnemyGaugeSlot weapon;
    weapon.kind = kBattleGaugeWeapon;
    std::snprintf(weapon.name, sizeof weapon.name, "PIPE");
    weapon.value = 4;
    weapon.maximum = 5;
    CActionEnemyGauge::FormatSlot(weapon, text, sizeof text);
    EXPECT_STREQ(text, "PIPE 40/50");  // whole points shown ten to a point
    for (int frame = 0; frame < 2; ++frame) {  // the layout loads; the panel is posted every frame
        PostBattleGauge(kBattleGaugeNamedEnemy, 7, "Boss", 300, 400, 0);
        Frame(gauge);
    }
    EXPECT_FALSE(Drawn(gauge).empty());
    auto* gameOver = Create<CActionGameOver>(kGameOverActionId);
    ASSERT_NE(gameOver, nullptr);
    gameOver->started = 1;  // showing: started, and its layout has not played to its end
    EXPECT_TRUE(Drawn(gauge).empty());
}

TEST_F(HudTest, TheWeaponGaugeGoesToTheItemActionWhenItExists) {
    SetWeaponGauge("PIPE", 40, 3, 1, 2);  // no item action: nothing
    auto* item = Create<CActionItem>(kItemActionId);
    ASSERT_NE(item, nullptr);
    SetWeaponGauge("PIPE", 40, 3, 1, 2);
    EXPECT_STREQ(item->weaponName, "PIPE");
    EXPECT_EQ(item->weaponDurability, 40);
    SetWeaponGauge("", 0, 0, 0, 0);  // cleared
    EXPECT_STREQ(item->weaponName, "");
    EXPECT_EQ(item->weaponDurability, 0);
}

}  // namespace
