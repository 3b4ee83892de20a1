// Template effects 21 and 22 put objects into the hands of any actor: a fighter or a human the heat action
// spawned for its slot.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/entity/entity_registry.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_set_arms.h"
#include "src/hact/hact_set_human.h"
#include "src/human.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/hact/hact_object_world.h"
#include "tests/src/hact/hacta_fixture.h"
#include "tests/support/hact_effect_def_writer.h"

namespace {
namespace template_hold_test {

class TemplateHold : public hacta_test::HActObjectWorld {
protected:
    void SetUp() override {
        HActObjectWorld::SetUp();
        play = new CHActPlayData(0, nullptr, manager);
        std::memset(node, 0, sizeof node);
        const uint32_t id = 7;
        std::memcpy(node, &id, 4);
        set = new CHActHumanSet();
        set->m_node = node;
        set->BindActorSlot(&slot);
        play->sets[static_cast<int>(HActSetKind::kHuman)].push_back(set);
    }
    void TearDown() override {
        play->sets[static_cast<int>(HActSetKind::kHuman)].clear();
        set->m_givenWeapon = 0;
        slot.spawnedHuman = nullptr;  // the test's own human is already gone
        delete set;
        delete play;
        HActObjectWorld::TearDown();
    }
    // Runs an effect of the type with p1, p2 and s1 on the node.
    void Run(int32_t type, int32_t p1, int32_t p2 = 0, const char* s1 = "") {
        hacta_test::RunEffectOnce(play, node, type, p1, p2, s1);
    }

    Human actor;  // outlives the set, which asks for its actor when it goes
    HActActorSlot slot;
    CHActPlayData* play = nullptr;
    uint8_t node[384];
    CHActHumanSet* set = nullptr;
};

TEST_F(TemplateHold, ASpawnedHumanTakesTheObjectOfTheGivenId) {
    slot.spawnedHuman = &actor;
    const float identity[4] = {0, 0, 0, 1};
    uint8_t key[16];
    MakeUpperNameKey16("PROP", key);
    reactive_object* prop = arms->SpawnObjectAt(key, EntityVec4{}, identity, 0, 1, 1, nullptr);
    ASSERT_NE(prop, nullptr);
    Run(21, int32_t(prop->GetId() + 1));  // no such entity: nothing
    EXPECT_EQ(actor.GetHands()->GetHeldMask(), 0u);
    Run(21, int32_t(prop->GetId()));
    EXPECT_EQ(actor.GetHands()->GetObjectInHand(0), prop) << "either hand: hand 0 for a kind without the hand-1 grip";
    EXPECT_EQ(HActActorHands(&actor), &actor.m_hands);
    actor.DropHeldObjects();
}

TEST_F(TemplateHold, ASpawnedHumanHoldsTheWeaponItIsGivenAndDropsItWithTheSet) {
    slot.spawnedHuman = &actor;
    Run(22, 0, 1, "BAT");
    const reactive_object* held = actor.GetHands()->GetObjectInHand(0);  // no hand-1 grip mode: hand 0
    ASSERT_NE(held, nullptr);
    uint8_t key[16];
    MakeUpperNameKey16("BAT", key);
    EXPECT_EQ(std::memcmp(held->params.key, key, 16), 0);
    EXPECT_EQ(set->m_givenWeapon, 1);
    // The set's end lets the given weapon go.
    play->sets[static_cast<int>(HActSetKind::kHuman)].clear();
    delete set;
    set = new CHActHumanSet();
    EXPECT_EQ(actor.GetHands()->GetHeldMask(), 0u);
}

}  // namespace template_hold_test
}  // namespace
