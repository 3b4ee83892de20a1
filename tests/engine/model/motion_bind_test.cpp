/*
 * Exercises the chain from node names to playing layers: a node map pairs a model's nodes with a
 * motion's, a binding holds motions with their maps in slots, and a controller steps layers that
 * name those slots. Ownership is followed through reference counts, since each stage takes
 * references on what it uses. Node maps are shared through a cache whose root reads 0 once the
 * last map is gone. A model replaced in a controller is dropped through a queue or at once,
 * depending on whether frames run.
 */
#include "engine/model/motion_bind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/name_table.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_release_queue.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_ctrl.h"
#include "engine/model/motion_object.h"
#include "engine/model/motion_resource.h"
#include "engine/model/node_map.h"
#include "tests/engine/model/motion_test_util.h"
#include "tests/support/gmd_writer.h"

namespace {

using namespace vqd;

// A skeleton-only model whose bones carry the given names.
cgs_model* skeleton_model(const std::vector<std::string>& names, const char* model_name = "body") {
    // Nodes keep the order of the names, so a name's index is the model node index later passed to
    // the map's at(). The caller owns the returned reference and must release it.
    zelk_test::gmd_spec spec;
    spec.name = model_name;
    spec.meshes = 0;
    for (const std::string& n : names) {
        zelk_test::gmd_node node;
        node.name = n;
        spec.nodes.push_back(node);
    }
    spec.bones = uint32_t(names.size());
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
    return cgs_model_create(data.data(), data.size(), "", kModelNoTextures);
}

class NodeMapCache : public gs_test::Graphics {};

TEST_F(NodeMapCache, MapsModelNodesToMotionNodesByName) {
    cgs_model* model = skeleton_model({"tail", "arm", "root", "leg"});
    cgs_motion* motion = motion_test::create(motion_test::two_node_spec());
    ASSERT_NE(model, nullptr);
    ASSERT_NE(motion, nullptr);
    const int32_t model_refs = model->node_names->reference_count;
    const int32_t motion_refs = motion->node_names->reference_count;
    cgs_node_map* map = cgs_node_map_get(model->node_names, motion->node_names, 3);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->count, 3);
    EXPECT_EQ(map->at(0), kNodeMapNone);  // "tail" is no motion node
    EXPECT_EQ(map->at(1), 1);             // "arm"
    EXPECT_EQ(map->at(2), 0);             // "root"
    EXPECT_EQ(map->at(3), kNodeMapNone);  // past the map: "leg" is not a mapped node
    EXPECT_EQ(model->node_names->reference_count, model_refs + 1);
    EXPECT_EQ(motion->node_names->reference_count, motion_refs + 1);

    // A second user of the same pair shares the map; the last release gives both tables back once.
    cgs_node_map* again = cgs_node_map_get(model->node_names, motion->node_names, 3);
    EXPECT_EQ(again, map);
    EXPECT_EQ(map->reference_count, 2);
    EXPECT_EQ(cgs_node_map_release(again), 1);
    EXPECT_EQ(cgs_node_map_release(map), 0);
    // A root of 0 means the cache is empty, so the map was unlinked along with its last reference.
    EXPECT_EQ(g_gs_context->model_data3_root, 0u);
    EXPECT_EQ(model->node_names->reference_count, model_refs);
    EXPECT_EQ(motion->node_names->reference_count, motion_refs);
    cgs_motion_release(motion);
    cgs_model_release(model);
}

TEST_F(NodeMapCache, LaterMotionNodeOfTheSameNameWins) {
    zelk_test::gmt_spec spec = motion_test::two_node_spec();
    // The added node gets motion index 2 while the first "root" has index 0, so a result of 2
    // shows that the later one replaced it.
    spec.motions[0].nodes.push_back({"root", {}});
    cgs_motion* motion = motion_test::create(spec);
    cgs_model* model = skeleton_model({"root"});
    ASSERT_NE(motion, nullptr);
    ASSERT_NE(model, nullptr);
    cgs_node_map* map = cgs_node_map_get(model->node_names, motion->node_names, 1);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->at(0), 2);
    cgs_node_map_release(map);
    EXPECT_EQ(cgs_node_map_get(nullptr, motion->node_names, 1), nullptr);
    cgs_motion_release(motion);
    cgs_model_release(model);
}

class MotionBinding : public gs_test::Graphics {};

TEST_F(MotionBinding, SlotsHoldMotionsWithTheirNodeMaps) {
    cgs_model* model = skeleton_model({"root", "arm"});
    cgs_motion* motion = motion_test::create(motion_test::two_node_spec());
    ASSERT_NE(model, nullptr);
    ASSERT_NE(motion, nullptr);
    cgs_motion_bind* a = cgs_motion_bind_create(model, 3);
    cgs_motion_bind* b = cgs_motion_bind_create(model, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(model->reference_count, 3);
    EXPECT_EQ(cgs_motion_bind_set(a, 1, motion), 0);
    EXPECT_EQ(cgs_motion_bind_set(b, 0, motion), 0);
    // One reference from creation plus one for each of the two filled slots.
    EXPECT_EQ(motion->reference_count, 3);
    // Two instances of one model playing one motion share one node map.
    ASSERT_NE(a->slots()[1].node_map, nullptr);
    EXPECT_EQ(a->slots()[1].node_map, b->slots()[0].node_map);
    EXPECT_EQ(a->slots()[1].node_map->at(1), 1);
    EXPECT_EQ(a->slots()[0].motion, nullptr);

    // Refused slots change nothing.
    EXPECT_EQ(cgs_motion_bind_set(a, 3, motion), kGsFail);
    EXPECT_EQ(cgs_motion_bind_clear(a, 3), kGsFail);
    EXPECT_EQ(motion->reference_count, 3);

    // Setting an occupied slot gives back what it held; clearing an empty slot does nothing.
    EXPECT_EQ(cgs_motion_bind_set(a, 1, motion), 0);
    // The slot already held this motion, so the reference taken and the one given back cancel out.
    EXPECT_EQ(motion->reference_count, 3);
    EXPECT_EQ(cgs_motion_bind_clear(a, 0), 0);
    EXPECT_EQ(cgs_motion_bind_clear(a, 1), 0);
    EXPECT_EQ(a->slots()[1].motion, nullptr);
    EXPECT_EQ(a->slots()[1].node_map, nullptr);
    // The references left are the test's own and the one in b's slot, which is now the shared
    // map's only user too.
    EXPECT_EQ(motion->reference_count, 2);
    EXPECT_EQ(b->slots()[0].node_map->reference_count, 1);

    EXPECT_EQ(cgs_motion_bind_addref(b), 2);
    EXPECT_EQ(cgs_motion_bind_release(b), 1u);
    // Only the last release empties the slots: the motion falls back to the test's reference and
    // its node map leaves the cache.
    EXPECT_EQ(cgs_motion_bind_release(b), 0u);
    EXPECT_EQ(motion->reference_count, 1);
    EXPECT_EQ(g_gs_context->model_data3_root, 0u);
    EXPECT_EQ(cgs_motion_bind_release(a), 0u);
    EXPECT_EQ(model->reference_count, 1);
    cgs_motion_release(motion);
    cgs_model_release(model);
}

TEST_F(MotionBinding, ClearingALayerEntryReleasesItsNodeMapToo) {
    cgs_model* model = skeleton_model({"root", "arm"});
    cgs_motion* motion = motion_test::create(motion_test::two_node_spec());
    cgs_motion_bind* b = cgs_motion_bind_create(model, 2);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(cgs_motion_bind_set(b, 0, motion), 0);
    ASSERT_NE(g_gs_context->model_data3_root, 0u);
    // table() returns a controller by value, yet clearing entry 0 through it empties the binding's
    // own slot, so both refer to the same entries.
    cgs_motion_controller table = b->table();
    cgs_motion_layer_clear(&table, 0);
    EXPECT_EQ(b->slots()[0].motion, nullptr);
    EXPECT_EQ(b->slots()[0].node_map, nullptr);
    EXPECT_EQ(g_gs_context->model_data3_root, 0u);
    EXPECT_EQ(motion->reference_count, 1);
    cgs_motion_bind_release(b);
    cgs_motion_release(motion);
    cgs_model_release(model);
}

TEST_F(MotionBinding, ResourceFillsConsecutiveSlots) {
    zelk_test::gmt_spec spec = motion_test::two_node_spec();
    spec.motions.push_back(spec.motions[0]);
    spec.motions[1].name = "run";
    spec.motions[1].length = 30;
    std::vector<uint8_t> file = zelk_test::gmt_build(spec);
    cgs_gmt_resource* r = cgs_gmt_resource_acquire(file.data(), file.size());
    cgs_model* model = skeleton_model({"root", "arm"});
    cgs_motion_bind* b = cgs_motion_bind_create(model, 3);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(b, nullptr);
    // Two motions from slot 2 would need slots 2 and 3 of a 3-slot binding. The whole range is
    // refused, so slot 2 stays empty rather than half the resource being bound.
    EXPECT_EQ(cgs_motion_bind_set_range(b, 2, r), kGsFail);
    EXPECT_EQ(b->slots()[2].motion, nullptr);
    EXPECT_EQ(cgs_motion_bind_set_range(b, 1, r), 0);
    EXPECT_EQ(b->slots()[1].motion, r->motions[0]);
    EXPECT_EQ(b->slots()[2].motion->length, 30);
    EXPECT_EQ(cgs_gmt_resource_release(r), 0u);  // the binding keeps the motions
    // The remaining reference is the slot's; the test took none on the motions themselves.
    EXPECT_EQ(b->slots()[2].motion->reference_count, 1);
    cgs_motion_bind_release(b);
    cgs_model_release(model);
}

class MotionController : public gs_test::Graphics {
protected:
    void SetUp() override {
        gs_test::Graphics::SetUp();
        model_ = skeleton_model({"root", "arm"});
        zelk_test::gmt_spec spec = motion_test::two_node_spec();
        // Slot 0 loops, 1 does not and plays at half rate, 2 loops at double rate, 3 loops over 0 frames.
        spec.motions[0].length = 100;
        // The length is set on motion 0 before the resize so that the three copies start from 100
        // frames; each is then changed in the field that sets it apart.
        spec.motions.resize(4, spec.motions[0]);
        spec.motions[1].loop = 0;
        spec.motions[1].rate = 0.5f;
        spec.motions[2].rate = 2.0f;
        spec.motions[3].length = 0;
        std::vector<uint8_t> file = zelk_test::gmt_build(spec);
        resource_ = cgs_gmt_resource_acquire(file.data(), file.size());
        binding_ = cgs_motion_bind_create(model_, 4);
        ASSERT_NE(resource_, nullptr);
        ASSERT_EQ(cgs_motion_bind_set_range(binding_, 0, resource_), 0);
    }
    void TearDown() override {
        // The binding goes first, giving back its references on the motions and the model, and the
        // base TearDown runs last so that the releases still have the graphics context.
        cgs_motion_bind_release(binding_);
        cgs_gmt_resource_release(resource_);
        cgs_model_release(model_);
        gs_test::Graphics::TearDown();
    }
    cgs_model* model_ = nullptr;
    cgs_gmt_resource* resource_ = nullptr;
    cgs_motion_bind* binding_ = nullptr;
};

TEST_F(MotionController, InitialLayers) {
    ::cgs_motion_ctrl* c = cgs_motion_ctrl_create(binding_, 3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(binding_->reference_count, 2);
    ASSERT_EQ(c->layer_count, 3u);
    // Layer 0 starts on slot 0 at full weight and the others with no slot and no weight, so only
    // the first layer has a motion until set_layer is called.
    EXPECT_EQ(c->layers[0].slot, 0);
    EXPECT_EQ(c->layers[0].weight, 1.0f);
    for (uint32_t i = 1; i < 3; ++i) {
        EXPECT_EQ(c->layers[i].slot, -1);
        EXPECT_EQ(c->layers[i].weight, 0.0f);
    }
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(c->layers[i].flags, 0);
        EXPECT_EQ(c->layers[i].time, 0.0f);
        EXPECT_EQ(c->layers[i].speed, 1.0f);
    }
    cgs_motion_ctrl_delete(c);
    EXPECT_EQ(binding_->reference_count, 1);
    cgs_motion_ctrl_delete(nullptr);
    EXPECT_EQ(cgs_motion_ctrl_create(nullptr, 2), nullptr);
}

// One step of one layer: the time moves by step x speed x the motion's rate, and want_flags is
// both the returned and the stored value. In the flags 0x1 is looping, 0x4000 wrapped, 0x1000
// wraps on the next step, 0x8000 at the end and 0x2000 reaches the end on the next step.
struct advance_case {
    int16_t slot;  // 0 loops by default, 1 does not
    float time;
    float step;
    float speed;
    float want_time;
    uint16_t want_flags;
};

TEST_F(MotionController, AdvanceTable) {
    // Slots 0 to 2 have 100 frames. In the third case 10 + 250 = 260, less one length, gives 160;
    // another such step would pass the end too, yet 0x1000 isn't expected, as a step that wraps
    // reports no look-ahead. In the sixth 1 - 4 x 0.5 = -1 is clamped to 0.
    const advance_case cases[] = {
        {0, 99.5f, 1.0f, 1.0f, 0.5f, 0x1 | 0x4000},    // wrapped now
        {0, 98.5f, 1.0f, 1.0f, 99.5f, 0x1 | 0x1000},   // wraps on the next step
        {0, 10.0f, 250.0f, 1.0f, 160.0f, 0x1 | 0x4000},  // one correction per step only
        {1, 99.0f, 2.0f, 1.0f, 100.0f, 0x8000 | 0x2000},
        {1, 100.0f, 0.0f, 1.0f, 100.0f, 0x8000 | 0x2000},  // a step of 0 at the end
        {1, 1.0f, 4.0f, -1.0f, 0.0f, 0x8000 | 0x2000},    // backward: the start is the end
        {1, 50.0f, 1.0f, 2.0f, 51.0f, 0},                 // rate 0.5 x speed 2
        {1, 97.0f, 4.0f, 1.0f, 99.0f, 0x2000},            // the look-ahead steps by the scaled step too
        {2, 99.0f, 1.0f, 1.0f, 1.0f, 0x1 | 0x4000},       // rate 2: 99 + 2 wraps to 1
        {2, 97.0f, 1.0f, 1.0f, 99.0f, 0x1 | 0x1000},
        {3, 0.0f, 1.0f, 1.0f, 1.0f, 0x1 | 0x1000},        // length 0: never wraps, always about to
    };
    ::cgs_motion_ctrl* c = cgs_motion_ctrl_create(binding_, 1);
    ASSERT_NE(c, nullptr);
    for (const advance_case& k : cases) {
        // set_layer resets the time and flags, so it must come before the case's own values are
        // written.
        c->set_layer(k.slot, 0, 0);
        c->layers[0].time = k.time;
        c->layers[0].speed = k.speed;
        // Plants 0x1000, 0x2000 and 0x4000 as if left by an earlier step; the advance must clear
        // them and set just those that apply.
        c->layers[0].flags |= 0x7000;
        EXPECT_EQ(c->advance_layer(k.step, 0), k.want_flags) << k.slot << " " << k.time;
        EXPECT_EQ(c->layers[0].flags, k.want_flags);
        EXPECT_FLOAT_EQ(c->layers[0].time, k.want_time) << k.slot << " " << k.time;
    }
    cgs_motion_ctrl_delete(c);
}

TEST_F(MotionController, SetLayerChoosesTheLoopAndRefusesBadLayers) {
    ::cgs_motion_ctrl* c = cgs_motion_ctrl_create(binding_, 2);
    c->layers[1].time = 5.0f;
    c->set_layer(0, 0, 1);  // the motion's default: loops
    EXPECT_EQ(c->layers[1].flags, 1);
    EXPECT_EQ(c->layers[1].time, 0.0f);
    // The middle argument picks the loop mode: 0 takes the motion's own setting, 1 forces looping
    // and 2 forces it off, here against slot 0's default.
    c->set_layer(0, 2, 1);
    EXPECT_EQ(c->layers[1].flags, 0);
    c->set_layer(1, 1, 1);
    EXPECT_EQ(c->layers[1].flags, 1);
    c->set_layer(-1, 0, 1);
    EXPECT_EQ(c->layers[1].flags, 0);
    // Stale flags are planted so the check shows that advancing a layer without a motion clears
    // them as well as returning 0.
    c->layers[1].flags = 0x8001;
    EXPECT_EQ(c->advance_layer(1.0f, 1), 0u);
    EXPECT_EQ(c->layers[1].flags, 0);
    // A slot the binding lacks plays nothing; layers past the controller are refused.
    c->set_layer(7, 1, 1);
    EXPECT_EQ(c->advance_layer(1.0f, 1), 0u);
    c->set_layer(0, 1, 2);
    EXPECT_EQ(c->advance_layer(1.0f, 2), 0u);
    cgs_motion_ctrl_delete(c);
}

TEST_F(MotionController, ModelChangesGoThroughTheRenderReleaseQueue) {
    ::cgs_motion_ctrl* c = cgs_motion_ctrl_create(binding_, 1);
    cgs_model* other = skeleton_model({"root"}, "other");
    EXPECT_EQ(c->set_model(other), 0);
    EXPECT_EQ(other->reference_count, 2);
    // The old model's reference goes to the render side, which drops it after the frame: here the test
    // marks frames as running (no render thread is started) and drops the entry in the render side's place.
    const bool wasStarted = g_render.started;
    g_render.started = true;
    // Entries may already be queued, so this count serves as the base and as the index of the new
    // entry.
    const uint32_t queued = render_release_queue_count();
    EXPECT_EQ(c->set_model(nullptr), 1);
    // Restored right after the call, before a failing ASSERT can end the test and leave the global
    // flag set for others.
    g_render.started = wasStarted;
    // The count stays at 2 because the queued entry now owns the controller's former reference.
    EXPECT_EQ(other->reference_count, 2);
    EXPECT_EQ(c->model, nullptr);
    ASSERT_EQ(render_release_queue_count(), queued + 1);
    // An entry packs its kind into the top 16 bits and the low 48 bits of the pointer below it.
    EXPECT_EQ(render_release_queue_entry(queued),
              uint64_t(kRenderReleaseModel) << 48 | (reinterpret_cast<uintptr_t>(other) & 0xFFFFFFFFFFFFull));
    // Resetting discards the entry, and the release after it gives back that reference by hand;
    // the last release is the test's own.
    render_release_queue_reset();
    cgs_model_release(other);
    cgs_motion_ctrl_delete(c);
    cgs_model_release(other);
}

// Without running frames nothing would ever process a queued entry: the controller drops the old model's
// reference at once, on a model change and when it is deleted.
TEST_F(MotionController, WithoutRunningFramesTheOldModelIsDroppedAtOnce) {
    // The direct drop applies only while rendering hasn't started, so the test stops here if that
    // isn't the case.
    ASSERT_FALSE(gs_render_started());
    ::cgs_motion_ctrl* c = cgs_motion_ctrl_create(binding_, 1);
    cgs_model* first = skeleton_model({"root"}, "first");
    cgs_model* second = skeleton_model({"root"}, "second");
    const uint32_t queued = render_release_queue_count();
    EXPECT_EQ(c->set_model(first), 0);
    EXPECT_EQ(first->reference_count, 2);
    EXPECT_EQ(c->set_model(second), 0);
    EXPECT_EQ(first->reference_count, 1);
    EXPECT_EQ(second->reference_count, 2);
    cgs_motion_ctrl_delete(c);
    EXPECT_EQ(second->reference_count, 1);
    EXPECT_EQ(render_release_queue_count(), queued);
    cgs_model_release(first);
    cgs_model_release(second);
}

}  // namespace
