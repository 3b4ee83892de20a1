// The binary area-boundary file: its boundary sets, the current one, and the edges of its set table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/file/file_stage_area.h"
#include "tests/support/stage_area_writer.h"

namespace {
namespace stage_area_sets_test {

using zelk_test::AreaRecordSpec;
using zelk_test::AreaSetSpec;

bool ParseBytes(CFileStageArea& f, const std::string& image, size_t bytes) {
    return f.Parse(reinterpret_cast<const uint8_t*>(image.data()), bytes);
}

void PutLe32(std::string& image, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + size_t(i)] = char(v >> (8 * i));
}

TEST(StageAreaSets, SixteenSetsLoadAndTheHeadersCurrentSetIsTheOneRead) {
    std::vector<AreaSetSpec> sets;
    for (int32_t s = 0; s < int32_t(kStageAreaMaxSets); ++s)
        sets.push_back(AreaSetSpec{{AreaRecordSpec::Box(100 + s, 0, 1, 0, 1)}});
    for (uint32_t current : {0u, 9u, 15u}) {
        const std::string image = zelk_test::StageAreaFile(sets, current);
        CFileStageArea f(nullptr, 2, 0, 0);
        ASSERT_TRUE(ParseBytes(f, image, image.size())) << current;
        EXPECT_EQ(f.CurrentSet(), current);
        EXPECT_EQ(f.RecordCount(), 1u);
        EXPECT_NE(f.FindArea(int32_t(100 + current)), nullptr) << current;
        EXPECT_EQ(f.FindArea(current == 0 ? 101 : 100), nullptr) << current;  // another set's area
    }
}

// Lists are numbered 0-7; a number past them names no list, whatever the record's bytes hold.
TEST(StageAreaSets, ListNumbersPastTheLastHoldNothing) {
    AreaRecordSpec a = AreaRecordSpec::Box(1, 0, 1, 0, 1);
    a.ids = {1, 5, 9};
    const std::string image = zelk_test::StageAreaFile({AreaSetSpec{{a}}});
    CFileStageArea f(nullptr, 2, 0, 0);
    ASSERT_TRUE(ParseBytes(f, image, image.size()));
    const StageAreaRecord* r = f.FindArea(1);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->ListHas(kStageAreaLists - 1, 9));  // the last list runs to the adjacency count
    for (uint32_t list : {kStageAreaLists, kStageAreaLists + 1, 0xFFFFFFFFu}) {
        EXPECT_FALSE(r->ListHas(list, 5)) << list;
        EXPECT_FALSE(r->ListHas(list, 9)) << list;
    }
}

// The bytes past the given size stay in the buffer, so a read past the file would not fail by itself.
TEST(StageAreaSets, RefusesSetTablesAndSetsThatEndPastTheFile) {
    const AreaRecordSpec a = AreaRecordSpec::Box(1, 0, 1, 0, 1);
    const std::string one = zelk_test::StageAreaFile({AreaSetSpec{{a}}});
    // The set's offset names the header's current-set word, whose first byte (0) reads as no records.
    std::string headerSet = one;
    PutLe32(headerSet, 8, 4);
    CFileStageArea whole(nullptr, 2, 0, 0);
    EXPECT_TRUE(ParseBytes(whole, headerSet, headerSet.size()));
    for (size_t cut = 8; cut < 12; ++cut) {
        CFileStageArea f(nullptr, 2, 0, 0);
        EXPECT_FALSE(ParseBytes(f, headerSet, cut)) << "set table cut to " << cut;
        EXPECT_EQ(f.RecordCount(), 0u);
    }
    // A set whose count byte is the file's last byte, 0, with no room for the rest of its word.
    const std::string padded = one + std::string(4, '\0');
    for (uint32_t room : {1u, 2u, 3u}) {
        std::string image = padded;
        PutLe32(image, 8, uint32_t(one.size()));
        CFileStageArea f(nullptr, 2, 0, 0);
        EXPECT_FALSE(ParseBytes(f, image, one.size() + room)) << room;
        EXPECT_EQ(f.FindArea(1), nullptr);
        EXPECT_TRUE(ParseBytes(f, image, one.size() + 4)) << room;
    }
}

}  // namespace stage_area_sets_test
}  // namespace
