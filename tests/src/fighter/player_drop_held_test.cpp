// Letting go of a kind-26 object through the fighter steps that drop it: an enemy's hands are emptied, while
// the player keeps what it holds and takes the weapon style instead (the style before it is remembered).
#include <gtest/gtest.h>

#include <functional>

#include "src/fighter/fighter_classes.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/fighter/player_fixture.h"

namespace {
namespace player_drop_held_test {

using PlayerDropHeld = player_test::PlayerTest;

struct Caller {
    const char* what;
    std::function<void(Fighter&)> run;
};

// The fighter-side steps that drop a kind-26 object, each run on the fighter as a Fighter.
const Caller kCallers[] = {
    {"neutral think", [](Fighter& f) { f.NeutralThink(); }},
    {"state step", [](Fighter& f) { f.UpdateState(); }},
    {"reaction drop", [](Fighter& f) { f.DropForReaction(0); }},
};

TEST_F(PlayerDropHeld, AKind26ObjectIsLetGoByAnEnemyButThePlayerKeepsItAndTakesTheWeaponStyle) {
    EquipUnbreakableWeapons();
    Hodan* p = MakePlayer();
    Enemy* e = Place(1, 3.0f, 0.0f);
    if (e->m_humanDraw != nullptr) e->m_humanDraw->m_state = CHumanDraw::kReady;  // its model has loaded
    player_test::PlayerFrame(*p);
    e->UpdateStateChange();
    ASSERT_EQ(p->GetState(), kStateNeutral);
    ASSERT_EQ(e->GetState(), kStateNeutral);
    WeaponParamRecord params;
    params.kind = 26;
    for (const Caller& c : kCallers) {
        reactive_object playerCrate, enemyCrate;
        Save().SetStyle(0x1000);
        ASSERT_TRUE(p->m_arms.Take(&playerCrate, &params, 9, 3, p->GetSlot(), 1)) << c.what;
        ASSERT_TRUE(e->m_arms.Take(&enemyCrate, &params, 10, 3, e->GetSlot(), 1)) << c.what;
        ASSERT_EQ(p->GetHeldKind(), 26) << c.what;

        c.run(*p);
        c.run(*e);

        EXPECT_TRUE(p->m_arms.GetObjectInHand(0) != nullptr || p->m_arms.GetObjectInHand(1) != nullptr)
            << c.what << ": the player keeps its object";
        EXPECT_EQ(GetPlayerBattleStyle(), 0x2000u) << c.what;
        EXPECT_EQ(p->previousBattleStyle, 0x1000u) << c.what;
        EXPECT_EQ(e->m_arms.GetHeldMask(), 0u) << c.what << ": the enemy's hands are emptied";

        // The crates end with the case: nothing may still hold them.
        p->m_arms.Drop(HumanArmsSlots::kBothHands, 1);
        e->m_arms.Drop(HumanArmsSlots::kBothHands, 1);
    }
}

}  // namespace player_drop_held_test
}  // namespace
