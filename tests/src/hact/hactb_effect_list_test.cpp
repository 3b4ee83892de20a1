// Timeline blocks into fixed-capacity effect lists: building, dispatching in the time window, disabling
// with a fade-out, the type filter, and blocks that lie about their records.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/hact/hact_effect_list.h"
#include "src/hact/hact_timeline.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/effect_play_recorder.h"

namespace {
namespace hactb_effect_list_test {

// A native timeline block (as it is after loading): common-family records of (start, end, type) with
// payload extra bytes, the attach bone and mode; size_override makes a record lie about its block.
struct Rec {
    int32_t start, end, type;
    uint32_t payload = 0;
    int32_t bone = 0, mode = 0;
    int64_t size_override = -1;
};
std::vector<uint8_t> Block(const std::vector<Rec>& recs, bool end = true) {
    std::vector<zelk_test::effect_element> elements;
    for (const Rec& r : recs) {
        zelk_test::effect_element e = zelk_test::effect_cmn_element(r.type, float(r.start), float(r.end), {},
                                                                    std::vector<uint32_t>(r.payload / 4, 0));
        e.bone = r.bone;
        e.flags = uint32_t(r.mode);
        e.size_override = r.size_override;
        elements.push_back(e);
    }
    return zelk_test::write_effect_elements(elements, end);
}
zelk_test::RecordingEffectPlay* Rec0(CEffectPlayBase* p) { return zelk_test::AsRecorder(p); }

struct Owner {
    int binds = 0;
    void Bind(EffectListEntry&) { ++binds; }
};
using List = TVEffectListCustom<Owner, 100>;

class HActEffectList : public ::testing::Test {
protected:
    zelk_test::ScopedEffectPlayRecorder recorders_{1, 2, 3, 1002, 1003, 1061};
};

TEST_F(HActEffectList, BuildsEntriesWithBoneModeAndFlags) {
    auto b = Block({{0, 10, 1002, 4, 5, 0xB}, {2, 8, 1061, 0, -2, 0x3}});
    List list;
    EXPECT_TRUE(list.AddElements(b.data(), uint32_t(b.size()), 0));
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.items[0].bone, 5);
    EXPECT_EQ(list.items[0].mode, 3u);
    EXPECT_EQ(list.items[0].flags, kEffectEntryEnabled | kEffectEntryFlag3);
    EXPECT_EQ(list.items[1].bone, -2);
    EXPECT_EQ(list.items[1].flags, kEffectEntryEnabled);
}

TEST_F(HActEffectList, EndRecordFirstLeavesItEmpty) {
    auto b = Block({});
    List list;
    list.AddElements(b.data(), uint32_t(b.size()), 0);
    EXPECT_EQ(list.count, 0u);
}

TEST_F(HActEffectList, KeepsTheFirstHundredRecords) {
    std::vector<Rec> recs(101, Rec{0, 5, 1002});
    auto b = Block(recs);
    List list;
    list.AddElements(b.data(), uint32_t(b.size()), 0);
    EXPECT_EQ(list.count, 100u);
}

TEST_F(HActEffectList, RecordsThatLeaveTheBlockStopTheBuild) {
    // Second record claims a block past the end of the buffer; a third would never be reached.
    auto b = Block({{0, 5, 1002}, {0, 5, 1002, 0, 0, 0, 0x7FFFFFF0}}, false);
    List list;
    EXPECT_FALSE(list.AddElements(b.data(), uint32_t(b.size()), 0));
    EXPECT_EQ(list.count, 1u);
    // A negative block size is as bad.
    auto c = Block({{0, 5, 1002, 0, 0, 0, int64_t(uint32_t(-64))}});
    List other;
    EXPECT_FALSE(other.AddElements(c.data(), uint32_t(c.size()), 0));
    EXPECT_EQ(other.count, 0u);
    // A block cut in its header.
    List third;
    EXPECT_FALSE(third.AddElements(c.data(), 20, 0));
    EXPECT_EQ(third.count, 0u);
}

TEST_F(HActEffectList, DispatchesInsideTheWindowAndBindsFirst) {
    auto b = Block({{5, 10, 1002}, {0, 3, 1002}});
    Owner owner;
    List list;
    list.owner = &owner;
    list.binder = &PlaceByMember<Owner, &Owner::Bind>;
    list.AddElements(b.data(), uint32_t(b.size()), 0);
    EXPECT_EQ(list.Update(2.0f, nullptr, nullptr, 1, 0, 1), 1);
    EXPECT_EQ(Rec0(list.items[0].player)->updates, 0);
    EXPECT_EQ(Rec0(list.items[1].player)->updates, 1);
    EXPECT_EQ(owner.binds, 1);
}

TEST_F(HActEffectList, TypeFilterDispatchesOnlyThatType) {
    auto b = Block({{0, 10, 1002}, {0, 10, 1061}, {0, 10, 1003}});
    List list;
    list.AddElements(b.data(), uint32_t(b.size()), 0);
    list.typeFilter = kHActCameraEffectKind;
    list.Update(1.0f, nullptr, nullptr, 1, 0, 1);
    EXPECT_EQ(Rec0(list.items[0].player)->updates, 0);
    EXPECT_EQ(Rec0(list.items[1].player)->updates, 1);
    EXPECT_EQ(Rec0(list.items[2].player)->updates, 0);
}

TEST_F(HActEffectList, DisabledEntriesFadeOutThenLeaveKeepingOrder) {
    auto b = Block({{0, 10, 1}, {0, 10, 2}, {0, 10, 3}});
    List list;
    list.AddElements(b.data(), uint32_t(b.size()), 0);
    list.Update(4.0f, nullptr, nullptr, 1, 0, 1);  // all three running
    Rec0(list.items[1].player)->finished = true;        // the middle one reports finished at once
    list.Disable(0);
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.items[0].player->GetTypeId(), 1);
    EXPECT_EQ(list.items[1].player->GetTypeId(), 3);
    // Disabled, unfinished players are fed -1 (the recorder then runs out) and removed once finished.
    list.Update(5.0f, nullptr, nullptr, 1, 0, 1);
    EXPECT_EQ(list.count, 2u);
    EXPECT_TRUE(list.items[0].player->IsFinished());
    list.Update(6.0f, nullptr, nullptr, 1, 0, 1);
    EXPECT_EQ(list.count, 0u);
}

}  // namespace hactb_effect_list_test
}  // namespace
