// Template effects that move weapons between the actors, the arms nodes and the ranges: 46 links the weapon
// of the effect's arms node to the range of a human set's actor (the object linked before leaves the
// arms-dispose lists); 22 gives the actor of the effect's human node a new weapon.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/entity/entity_registry.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_range.h"
#include "src/hact/hact_set_arms.h"
#include "src/hact/hact_set_human.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/hact/hact_object_world.h"
#include "tests/src/hact/hacta_fixture.h"
#include "tests/support/hact_effect_def_writer.h"

namespace {
namespace template_link_test {

// A small heat action built by hand: a human set bound to slots[0], whose range is the link
// target, and an arms set that carries the effect's node. The play data lists both sets as raw
// pointers while the fixture owns them. A test alters the slot, the range or the arms set, calls
// Run, and then reads the range or the actor's hands.
class RangeLinkEffect : public hacta_test::HActObjectWorld {
protected:
    void SetUp() override {
        HActObjectWorld::SetUp();
        play = new CHActPlayData(0, slots, manager);
        // Apart from the id in its first four bytes the node stays zero.
        std::memset(node, 0, sizeof node);
        const uint32_t id = 7;
        std::memcpy(node, &id, 4);
        HActRangeBody body{};
        body.kindMask = 0x80000000u;
        range = new CHActRange(nullptr, &body);
        slots[0].range = range;
        human = new HActEventBase();
        // This set is never given a node, unlike the arms set: effect 46 picks it by p1, its index
        // among the human sets.
        human->BindActorSlot(&slots[0]);
        play->sets[static_cast<int>(HActSetKind::kHuman)].push_back(human);
        armsSet = new CHActArmsSet();
        armsSet->m_node = node;
        play->sets[static_cast<int>(HActSetKind::kArms)].push_back(armsSet);
    }
    void TearDown() override {
        // The lists are emptied first, so the play data holds no pointer to a set that is already
        // deleted.
        for (auto kind : {HActSetKind::kHuman, HActSetKind::kArms}) play->sets[static_cast<int>(kind)].clear();
        delete human;
        delete armsSet;
        delete play;
        delete range;
        HActObjectWorld::TearDown();
    }
    reactive_object* Prop(float x) {
        uint8_t key[16];
        MakeUpperNameKey16("PROP", key);
        const float identity[4] = {0, 0, 0, 1};
        return arms->SpawnObjectAt(key, EntityVec4{x, 0, 0, 0}, identity, 0, 1, 1, nullptr);
    }
    // Runs an effect of the type with p1, p2 and s1 on the node.
    void Run(int32_t p1, int32_t type = 46, int32_t p2 = 0, const char* s1 = "") {
        // Run takes p1 before the type: Run(0) is effect 46 with p1 0, while Run(0, 22, 1, "BAT")
        // is effect 22 with p1 0, p2 1 and s1 BAT.
        hacta_test::RunEffectOnce(play, node, type, p1, p2, s1);
    }

    HActActorSlot slots[18] = {};
    CHActPlayData* play = nullptr;
    uint8_t node[384];
    CHActRange* range = nullptr;
    HActEventBase* human = nullptr;
    CHActArmsSet* armsSet = nullptr;
};

TEST_F(RangeLinkEffect, TheActorsRangeLinksTheNodesWeaponAndDropsTheOldOne) {
    reactive_object* old = Prop(1.0f);
    reactive_object* weapon = Prop(2.0f);
    // The old object is put both in the placed list and on the range, so the test can see that the
    // new link also clears the list entry.
    arms->placedObjects.push_back(old);
    range->linkedObjectId = old->GetId();
    armsSet->m_weaponId = weapon->GetId();
    armsSet->m_weaponLinked = true;
    Run(0);
    EXPECT_EQ(range->GetLinkedObjectId(), weapon->GetId());
    for (reactive_object* o : arms->placedObjects) EXPECT_NE(o, old);
}

TEST_F(RangeLinkEffect, NothingChangesWithoutTheSetTheRangeOrTheWeapon) {
    reactive_object* weapon = Prop(2.0f);
    struct Case {
        const char* what;
        int32_t p1;
        bool range, weapon;
    };
    const Case cases[] = {
        {"human set index past the sets", 1, true, true},
        {"negative index", -1, true, true},
        {"actor without a range", 0, false, true},
        {"arms set without a weapon", 0, true, false},
    };
    // Each case takes away one thing only. The first two keep the range and the weapon, so the
    // index alone has to stop the link.
    for (const Case& c : cases) {
        // The link is cleared for each case, so an id found afterwards can only come from that
        // case's run.
        range->linkedObjectId = 0;
        slots[0].range = c.range ? range : nullptr;
        armsSet->m_weaponId = c.weapon ? weapon->GetId() : 0;
        armsSet->m_weaponLinked = c.weapon;
        Run(c.p1);
        EXPECT_EQ(range->GetLinkedObjectId(), 0u) << c.what;
    }
}

TEST_F(RangeLinkEffect, GivenWeaponsGoToTheFighterActorOfTheNodesHumanSet) {
    Fighter* f = Spawn(0, 0.0f, 0.0f, 0.0f);
    HActActorSlot slot;
    slot.fighterSlot = 0;
    auto* set = new CHActHumanSet();
    // The added set shares the effect's node, and that is how effect 22 reaches its actor; the
    // fixture's own human set has no part in it.
    set->m_node = node;
    set->BindActorSlot(&slot);
    play->sets[static_cast<int>(HActSetKind::kHuman)].push_back(set);
    Run(0, 22, 1, "BAT");
    // The weapon may land in either hand: hand 0 is looked at first, then hand 1.
    const reactive_object* held = f->m_arms.GetObjectInHand(0) != nullptr ? f->m_arms.GetObjectInHand(0) : f->m_arms.GetObjectInHand(1);
    ASSERT_NE(held, nullptr);
    uint8_t key[16];
    MakeUpperNameKey16("BAT", key);
    EXPECT_EQ(std::memcmp(held->params.key, key, 16), 0);
    EXPECT_EQ(set->m_givenWeapon, 1);
    // No name, or a node whose set has no actor: nothing is spawned.
    const uint64_t count = arms->GetObjectCount();
    Run(0, 22, 1, "");
    // The set was bound to the slot by address, so writing -1 here takes its actor away without
    // binding it again.
    slot.fighterSlot = -1;
    Run(0, 22, 1, "BAT");
    EXPECT_EQ(arms->GetObjectCount(), count);
    auto& humans = play->sets[static_cast<int>(HActSetKind::kHuman)];
    // The added set is the last entry; erasing it leaves the fixture's human set in place for
    // TearDown.
    humans.erase(humans.end() - 1);
    // A set lets go of a weapon it was given when it ends; with the flag cleared, this deletion
    // has nothing to drop.
    set->m_givenWeapon = 0;
    delete set;
}

TEST_F(RangeLinkEffect, AFighterActorTakesTheObjectOfTheGivenId) {
    Fighter* f = Spawn(0, 0.0f, 0.0f, 0.0f);
    HActActorSlot slot;
    slot.fighterSlot = 0;
    auto* set = new CHActHumanSet();
    set->m_node = node;
    set->BindActorSlot(&slot);
    play->sets[static_cast<int>(HActSetKind::kHuman)].push_back(set);
    reactive_object* prop = Prop(3.0f);
    Run(int32_t(prop->GetId() + 1), 21);  // no such entity: nothing
    EXPECT_EQ(f->m_arms.GetObjectInHand(0), nullptr);
    EXPECT_EQ(f->m_arms.GetObjectInHand(1), nullptr);
    // Here p1 is the entity id of an object that already exists, not the index of a human set as
    // with effect 46.
    Run(int32_t(prop->GetId()), 21);
    EXPECT_TRUE(f->m_arms.GetObjectInHand(0) == prop || f->m_arms.GetObjectInHand(1) == prop);
    auto& humans = play->sets[static_cast<int>(HActSetKind::kHuman)];
    // The slot is local to this test, so the set bound to it has to leave the list and be deleted
    // before the test returns.
    humans.erase(humans.end() - 1);
    delete set;
}

}  // namespace template_link_test
}  // namespace
