// Template effect 46: the range of a human set's actor takes the weapon of the effect's arms node as its linked
// object; the object linked before leaves the arms-dispose lists.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/entity/entity_registry.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_range.h"
#include "src/hact/hact_set_arms.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/hact/hacta_fixture.h"
#include "tests/support/hact_effect_def_writer.h"

namespace {
namespace template_link_test {

reactive_object* MakeLinkProp(const uint8_t key[16], const EntityVec4& position, const float*, int32_t, int32_t, int32_t,
                              int32_t) {
    auto* o = new reactive_object();
    std::memcpy(o->params.key, key, 16);
    o->SetPosition(position);
    return o;
}

class RangeLinkEffect : public hacta_test::HActWorld {
protected:
    void SetUp() override {
        HActWorld::SetUp();
        g_pEntityManager = &registry;
        g_ReactiveObjectFactory = &MakeLinkProp;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        play = new CHActPlayData(0, slots, manager);
        std::memset(node, 0, sizeof node);
        const uint32_t id = 7;
        std::memcpy(node, &id, 4);
        HActRangeBody body{};
        body.kindMask = 0x80000000u;
        range = new CHActRange(nullptr, &body);
        slots[0].range = range;
        human = new HActEventBase();
        human->BindActorSlot(&slots[0]);
        play->sets[static_cast<int>(HActSetKind::kHuman)].push_back(human);
        armsSet = new CHActArmsSet();
        armsSet->m_node = node;
        play->sets[static_cast<int>(HActSetKind::kArms)].push_back(armsSet);
    }
    void TearDown() override {
        for (auto kind : {HActSetKind::kHuman, HActSetKind::kArms}) play->sets[static_cast<int>(kind)].clear();
        delete human;
        delete armsSet;
        delete play;
        delete range;
        HActWorld::TearDown();
        g_ReactiveObjectFactory = nullptr;
        g_pEntityManager = nullptr;
    }
    reactive_object* Prop(float x) {
        uint8_t key[16];
        MakeUpperNameKey16("PROP", key);
        const float identity[4] = {0, 0, 0, 1};
        return arms->SpawnObjectAt(key, EntityVec4{x, 0, 0, 0}, identity, 0, 1, 1, nullptr);
    }
    // Runs a type-46 effect with p1 on the arms node.
    void Run(int32_t p1) {
        zelk_test::HactEffectDefSpec spec;
        spec.name = "link";
        spec.type = 46;
        spec.params[0] = uint32_t(p1);
        std::vector<uint8_t> def = zelk_test::WriteHactEffectDefs({spec}, false);
        std::vector<uint8_t> record(kHActElementRecordBytes, 0);
        HActTevEffectBase* effect = CreateHActEffectOfType(46, reinterpret_cast<const HActEffectDef*>(def.data()));
        ASSERT_NE(effect, nullptr);
        HActEventBase::Bind(effect, play, node, record.data());
        effect->OnStart();
        delete effect;
    }

    CActEntityManager registry;
    CActArmsDispose* arms = nullptr;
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
    for (const Case& c : cases) {
        range->linkedObjectId = 0;
        slots[0].range = c.range ? range : nullptr;
        armsSet->m_weaponId = c.weapon ? weapon->GetId() : 0;
        armsSet->m_weaponLinked = c.weapon;
        Run(c.p1);
        EXPECT_EQ(range->GetLinkedObjectId(), 0u) << c.what;
    }
}

}  // namespace template_link_test
}  // namespace
