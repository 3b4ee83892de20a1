// A swung weapon's ribbon track: started by the start request while held, fed the kind's trail points each
// frame, finished on a new request and ended when the object lets go of its attachments.
#include <gtest/gtest.h>

#include "src/effect/effect_file_manager.h"
#include "src/effect/track_manager.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"
#include "tests/support/track_data_writer.h"

namespace {
namespace object_track_test {

using zelk_test::rop_row;

constexpr float kIdentityQ[4] = {0, 0, 0, 1};

class ObjectTrack : public robj_test::World {
protected:
    void SetUp() override {
        World::SetUp();
        tracks = dynamic_cast<CActTrackManager*>(CreateAction(kTrackManagerActionId, nullptr));
        ASSERT_NE(tracks, nullptr);
        CreateEffectFileManager();
        const std::vector<uint8_t> file = zelk_test::track_data_file({zelk_test::track_style{}}, {});
        GetEffectFileManager()->StoreData(kTrackDataRow, 0, file.data(), uint32_t(file.size()), "track_data", false);
        // A kind whose model has two trail points.
        zelk_test::RopModel model = robj_test::NamedModel("bat");
        zelk_test::RopPoint a, b;
        a.position = {0, 0, 0, 1};
        b.position = {0, 1, 0, 1};
        model.lists[2] = {a, b};
        zelk_test::RopSpec spec;
        row = rop_row("WEBAT", 0);
        spec.rows = {row};
        spec.models = {model};
        Start(spec, false, {"bat"});
    }
    void TearDown() override {
        DestroyEffectFileManager();
        World::TearDown();
    }
    CActTrackManager* tracks = nullptr;
    ArmsParameter row{};
};

TEST_F(ObjectTrack, TheStartRequestMakesARibbonThatFollowsThenFinishesAndEnds) {
    const ArmsParameter* kindRow = GetReactiveObjectRow(0);
    ASSERT_NE(kindRow, nullptr);
    ASSERT_EQ(GetReactiveObjectPointCount(0), 2u);
    auto* o = new reactive_object(EntityVec4{0, 0, 0, 1}, kIdentityQ, kindRow->name_key, kindRow, -1, 0, 0, 0);
    o->kind = 0;
    // No request and no ribbon: nothing.
    o->UpdateTrack();
    EXPECT_EQ(o->track_handle, -2);
    // A request without a holder waits.
    o->state |= kObjStartTrack;
    o->UpdateTrack();
    EXPECT_EQ(o->track_handle, -2);
    EXPECT_NE(o->state & kObjStartTrack, 0u);
    // Held: the ribbon starts and is fed every frame.
    o->holder_slot = 3;
    o->UpdateTrack();
    EXPECT_EQ(o->state & kObjStartTrack, 0u);
    const int32_t handle = o->track_handle;
    ASSERT_GE(handle, 0);
    EXPECT_FALSE(tracks->IsTrackFree(handle));
    o->UpdateTrack();
    EXPECT_EQ(o->track_handle, handle);
    // A new request finishes it: it fades out by itself and the object forgets it once it is gone.
    o->state |= kObjStartTrack;
    o->UpdateTrack();
    for (int i = 0; i < 600 && !tracks->IsTrackFree(handle); ++i) tracks->PostUpdate();
    ASSERT_TRUE(tracks->IsTrackFree(handle));
    o->UpdateTrack();
    EXPECT_EQ(o->track_handle, -2);
    // A ribbon still following when the object lets go of its attachments ends with it.
    o->state |= kObjStartTrack;
    o->UpdateTrack();
    const int32_t second = o->track_handle;
    ASSERT_GE(second, 0);
    o->ReleaseAttachments();
    EXPECT_EQ(o->track_handle, -2);
    for (int i = 0; i < 600 && !tracks->IsTrackFree(second); ++i) tracks->PostUpdate();
    EXPECT_TRUE(tracks->IsTrackFree(second));
    delete o;
}

// A break ends the ribbon that follows the object: it fades out by itself though the object forgets it.
TEST_F(ObjectTrack, ABreakEndsTheRibbonThatFollowsTheObject) {
    ArmsParameter breakable = row;
    breakable.durability = 1;
    auto* o = new reactive_object(EntityVec4{0, 0, 0, 1}, kIdentityQ, breakable.name_key, &breakable, -1, 0, 0, 0);
    o->kind = 0;
    o->holder_slot = 3;
    o->state |= kObjStartTrack;
    o->UpdateTrack();
    const int32_t handle = o->track_handle;
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(o->ChangeDurability(-10, nullptr, nullptr));
    EXPECT_EQ(o->track_handle, -2);
    for (int i = 0; i < 600 && !tracks->IsTrackFree(handle); ++i) tracks->PostUpdate();
    EXPECT_TRUE(tracks->IsTrackFree(handle)) << "an ended ribbon fades out; one left running never frees its slot";
    o->ReleaseAttachments();
    delete o;
}

}  // namespace object_track_test
}  // namespace
