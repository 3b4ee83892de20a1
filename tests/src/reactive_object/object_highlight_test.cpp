// A world object's outline asked for by group id: the object and its kind's model are the target, request
// 2 takes preset 0 and any other request is the group id of a preset-1 outline.
#include <gtest/gtest.h>

#include <climits>

#include "src/effect/entity_highlight.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"

namespace {
namespace object_highlight_test {

constexpr float kIdentityQ[4] = {0, 0, 0, 1};

class ObjectHighlight : public robj_test::World {
protected:
    void SetUp() override {
        World::SetUp();
        zelk_test::RopSpec spec;
        spec.rows = {zelk_test::rop_row("WEBAT", 0)};
        spec.models = {robj_test::NamedModel("bat")};
        Start(spec, false, {"bat"});
    }
};

TEST_F(ObjectHighlight, ARequestHighlightsTheObjectWithItsModelUnderTheRequestAsGroup) {
    const ArmsParameter* row = GetReactiveObjectRow(0);
    ASSERT_NE(row, nullptr);
    reactive_object without(EntityVec4{0, 0, 0, 1}, kIdentityQ, row->name_key, row, -1, 0, 0, 0);
    without.kind = 0;
    EXPECT_EQ(without.GetHitTarget(7), 1);
    EXPECT_EQ(FindEntityHighlight(&without), nullptr) << "nothing before the kind's model is loaded";
    struct Case {
        int32_t request;
        int32_t preset;
        bool ownGroup;  // preset 0's request keeps a group of its own
    };
    for (const Case& c : {Case{7, 1, false}, Case{2, 0, true}}) {
        RequestReactiveObjectKind(0, 1);  // the kind's files: its model (an object lets them go with it)
        Settle();
        ASSERT_NE(GetReactiveObjectMesh(0), nullptr);
        reactive_object object(EntityVec4{0, 0, 0, 1}, kIdentityQ, row->name_key, row, -1, 0, 0, 0);
        object.kind = 0;
        EXPECT_EQ(object.GetHitTarget(c.request), 1);
        EntityHighlight* module = FindEntityHighlight(&object);
        ASSERT_NE(module, nullptr) << c.request;
        EXPECT_EQ(module->m_preset, c.preset) << c.request;
        EXPECT_EQ(module->m_mode, 1) << c.request;
        EXPECT_NE(module->holder.Current(), nullptr) << c.request;
        if (c.ownGroup)
            EXPECT_NE(module->holder.requestId, c.request);
        else
            EXPECT_EQ(module->holder.requestId, c.request);
        EXPECT_EQ(object.GetHitTarget(INT_MAX), 1);
        EXPECT_EQ(module->m_mode, 0) << "switched off";
        object.ReleaseAttachments();
    }
}

}  // namespace object_highlight_test
}  // namespace
