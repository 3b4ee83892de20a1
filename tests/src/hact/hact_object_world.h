// The heat-action world with world objects: an entity registry, the arms-dispose action and a factory that
// makes bare keyed objects; and a one-shot run of a template effect on a node of a play data.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/entity/entity_registry.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_play_data.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/hact/hacta_fixture.h"
#include "tests/support/hact_effect_def_writer.h"
#include "tests/support/keyed_object_factory.h"

namespace hacta_test {

class HActObjectWorld : public HActWorld {
protected:
    void SetUp() override {
        HActWorld::SetUp();
        g_pEntityManager = &registry;
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObject;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    }
    void TearDown() override {
        HActWorld::TearDown();  // the arms-dispose action goes with the action tree
        g_ReactiveObjectFactory = nullptr;
        g_pEntityManager = nullptr;
    }

    CActEntityManager registry;
    CActArmsDispose* arms = nullptr;
};

// Makes an effect of the type with p1, p2 and s1, binds it to the node of the play data, starts it once and
// lets it go.
inline void RunEffectOnce(CHActPlayData* play, uint8_t* node, int32_t type, int32_t p1, int32_t p2, const char* s1) {
    zelk_test::HactEffectDefSpec spec;
    spec.name = "fx";
    spec.type = type;
    spec.params[0] = uint32_t(p1);
    spec.params[1] = uint32_t(p2);
    spec.s1 = s1;
    std::vector<uint8_t> def = zelk_test::WriteHactEffectDefs({spec}, false);
    std::vector<uint8_t> record(kHActElementRecordBytes, 0);
    HActTevEffectBase* effect = CreateHActEffectOfType(type, reinterpret_cast<const HActEffectDef*>(def.data()));
    ASSERT_NE(effect, nullptr);
    HActEventBase::Bind(effect, play, node, record.data());
    effect->OnStart();
    delete effect;
}

}  // namespace hacta_test
