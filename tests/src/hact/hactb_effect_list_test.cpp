// Timeline blocks into fixed-capacity effect lists: building, dispatching in the time window, disabling
// with a fade-out, the type filter, and blocks that lie about their records.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/hact/hact_effect_list.h"
#include "src/hact/hact_timeline.h"

namespace {
namespace hactb_effect_list_test {

// A native timeline block (as it is after loading): records of (start, end, type, payload).
struct Rec {
    int32_t start, end, type;
    uint32_t payload = 0;
    int32_t bone = 0, mode = 0;
};
std::vector<uint8_t> Block(const std::vector<Rec>& recs, bool end = true) {
    std::vector<uint8_t> b;
    for (const Rec& r : recs) {
        int32_t w[8] = {r.start, r.end, 0, 0, r.type, int32_t(r.payload), r.bone, r.mode};
        const size_t at = b.size();
        b.resize(at + 32 + r.payload, 0);
        std::memcpy(&b[at], w, 32);
    }
    if (end) {
        const size_t at = b.size();
        b.resize(at + 32, 0xFF);
    }
    return b;
}

struct Owner {
    int binds = 0;
    void Bind(TVEffectEntry&) { ++binds; }
};
using List = TVEffectListCustom<Owner, 100>;

TEST(HActEffectList, BuildsEntriesWithBoneModeAndFlags) {
    auto b = Block({{0, 10, 1002, 4, 5, 0xB}, {2, 8, 1061, 0, -2, 0x3}});
    List list;
    EXPECT_TRUE(list.Build(b.data(), uint32_t(b.size()), 0));
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.items[0].bone, 5);
    EXPECT_EQ(list.items[0].mode, 3u);
    EXPECT_EQ(list.items[0].flags, kEffectEntryEnabled | kEffectEntryFlag3);
    EXPECT_EQ(list.items[1].bone, -2);
    EXPECT_EQ(list.items[1].flags, kEffectEntryEnabled);
}

TEST(HActEffectList, EndRecordFirstLeavesItEmpty) {
    auto b = Block({});
    List list;
    list.Build(b.data(), uint32_t(b.size()), 0);
    EXPECT_EQ(list.count, 0u);
}

TEST(HActEffectList, KeepsTheFirstHundredRecords) {
    std::vector<Rec> recs(101, Rec{0, 5, 1002});
    auto b = Block(recs);
    List list;
    list.Build(b.data(), uint32_t(b.size()), 0);
    EXPECT_EQ(list.count, 100u);
}

TEST(HActEffectList, RecordsThatLeaveTheBlockStopTheBuild) {
    // Second record claims a payload past the end of the buffer; a third would never be reached.
    auto b = Block({{0, 5, 1002}, {0, 5, 1002, 0}}, false);
    int32_t huge = 0x7FFFFFF0;
    std::memcpy(&b[32 + 20], &huge, 4);
    List list;
    EXPECT_FALSE(list.Build(b.data(), uint32_t(b.size()), 0));
    EXPECT_EQ(list.count, 1u);
    // A negative payload size is as bad.
    auto c = Block({{0, 5, 1002}});
    int32_t negative = -64;
    std::memcpy(&c[20], &negative, 4);
    List other;
    EXPECT_FALSE(other.Build(c.data(), uint32_t(c.size()), 0));
    EXPECT_EQ(other.count, 0u);
    // A block cut in its header.
    List third;
    EXPECT_FALSE(third.Build(c.data(), 20, 0));
    EXPECT_EQ(third.count, 0u);
}

TEST(HActEffectList, DispatchesInsideTheWindowAndBindsFirst) {
    auto b = Block({{5, 10, 1002}, {0, 3, 1002}});
    Owner owner;
    List list;
    list.owner = &owner;
    list.binder = &Owner::Bind;
    list.Build(b.data(), uint32_t(b.size()), 0);
    EXPECT_EQ(list.UpdateAll(2.0f, nullptr, nullptr, 1, 0, 1), 1);
    EXPECT_EQ(list.items[0].player->m_updates, 0);
    EXPECT_EQ(list.items[1].player->m_updates, 1);
    EXPECT_EQ(owner.binds, 1);
}

TEST(HActEffectList, TypeFilterDispatchesOnlyThatType) {
    auto b = Block({{0, 10, 1002}, {0, 10, 1061}, {0, 10, 1003}});
    List list;
    list.Build(b.data(), uint32_t(b.size()), 0);
    list.typeFilter = kHActCameraEffectKind;
    list.UpdateAll(1.0f, nullptr, nullptr, 1, 0, 1);
    EXPECT_EQ(list.items[0].player->m_updates, 0);
    EXPECT_EQ(list.items[1].player->m_updates, 1);
    EXPECT_EQ(list.items[2].player->m_updates, 0);
}

TEST(HActEffectList, DisabledEntriesFadeOutThenLeaveKeepingOrder) {
    auto b = Block({{0, 10, 1}, {0, 10, 2}, {0, 10, 3}});
    List list;
    list.Build(b.data(), uint32_t(b.size()), 0);
    list.UpdateAll(4.0f, nullptr, nullptr, 1, 0, 1);  // all three running
    list.items[1].player->m_end = -100.0f;              // the middle one will report finished at once
    list.Disable(0);
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.items[0].player->m_type, 1);
    EXPECT_EQ(list.items[1].player->m_type, 3);
    // Disabled, unfinished players are fed -1 (the stand-in then runs out) and removed once finished.
    list.UpdateAll(5.0f, nullptr, nullptr, 1, 0, 1);
    EXPECT_EQ(list.count, 2u);
    EXPECT_NE(list.items[0].player->IsFinished(), 0);
    list.UpdateAll(6.0f, nullptr, nullptr, 1, 0, 1);
    EXPECT_EQ(list.count, 0u);
}

}  // namespace hactb_effect_list_test
}  // namespace
