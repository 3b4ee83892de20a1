/*
 * Feeds CFileStageArea images built in memory and checks lookup, containment, adjacency lists and
 * the choice of area set. Parse must accept the image before records can be found; from then on
 * FindArea and RecordCount answer for the selected set, which is the first one until SelectSet
 * changes it. A refused image has to leave the object empty, with no partly read records.
 */
#include "src/file/file_stage_area.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/stage_area_writer.h"

namespace {

using zelk_test::AreaRecordSpec;
using zelk_test::AreaSetSpec;

bool ParseImage(CFileStageArea& f, const std::string& image) {
    return f.Parse(reinterpret_cast<const uint8_t*>(image.data()), image.size());
}

TEST(StageAreaFile, FindsRecordsAndTestsContainmentAndLists) {
    AreaRecordSpec a = AreaRecordSpec::Box(3, 0, 10, 0, 10);
    a.ids = {9, 10, 11, 12};
    a.nearCount = 2;
    // Each entry is where a list begins in ids, and the next entry is where it ends. Lists 0, 1
    // and 2 are therefore {9}, {10, 11} and {12}, and list 3, from 4 to 4, is empty.
    const uint8_t starts[8] = {0, 1, 3, 4, 4, 4, 4, 4};
    std::copy(starts, starts + 8, a.listStarts);
    a.top = 5.0f;
    a.bottom = -1.0f;
    AreaRecordSpec b = AreaRecordSpec::Box(9, 10, 20, 0, 10);
    AreaRecordSpec c = AreaRecordSpec::Box(10, 20, 30, 0, 10);
    CFileStageArea f(nullptr, 2, 0, 0);
    ASSERT_TRUE(ParseImage(f, zelk_test::StageAreaFile({AreaSetSpec{{a, b, c}}, AreaSetSpec{{b}}})));
    EXPECT_EQ(f.RecordCount(), 3u);
    ASSERT_NE(f.FindArea(10), nullptr);
    EXPECT_EQ(f.FindArea(10)->id, 10);
    EXPECT_EQ(f.FindArea(4), nullptr);
    const StageAreaRecord* r = f.FindArea(3);
    ASSERT_NE(r, nullptr);
    // Box 3 spans 0 to 10 in x and z and -1 to 5 in height, so y = 6 fails on height alone and x =
    // 15 on the sides alone.
    const float inside[3] = {5, 0, 5}, above[3] = {5, 6, 5}, onEdge[3] = {0, 0, 5}, outside[3] = {15, 0, 5};
    EXPECT_TRUE(r->Contains(inside));
    EXPECT_FALSE(r->Contains(above));
    EXPECT_FALSE(r->Contains(onEdge));  // n.p + d must be strictly positive
    EXPECT_FALSE(r->Contains(outside));
    EXPECT_TRUE(r->ListHas(0, 9));
    EXPECT_FALSE(r->ListHas(0, 10));
    EXPECT_TRUE(r->ListHas(1, 11));
    EXPECT_TRUE(r->ListHas(2, 12));
    EXPECT_FALSE(r->ListHas(3, 12));
    // Eight starts make lists 0 to 7; index 8 must answer false instead of reading beyond them.
    EXPECT_FALSE(r->ListHas(8, 9));

    uint8_t changed = 0;
    // A successful switch sets the changed flag and replaces the records in use, so area 3 is no
    // longer found. The file has two sets, which makes index 2 invalid.
    EXPECT_TRUE(f.SelectSet(1, &changed));
    EXPECT_EQ(changed, 1u);
    EXPECT_EQ(f.RecordCount(), 1u);
    EXPECT_EQ(f.FindArea(3), nullptr);
    EXPECT_FALSE(f.SelectSet(2, &changed));
}

TEST(StageAreaFile, MalformedFilesAreRefusedWhole) {
    AreaRecordSpec a = AreaRecordSpec::Box(1, 0, 1, 0, 1);
    AreaRecordSpec b = AreaRecordSpec::Box(2, 0, 1, 0, 1);
    AreaRecordSpec tooMany = a;
    tooMany.adjacencyCountOverride = 65;
    AreaRecordSpec nearAbove = a;
    // One id is stored but two are declared near, so the near count exceeds the list it counts
    // into.
    nearAbove.ids = {4};
    nearAbove.nearCount = 2;
    AreaRecordSpec startPast = a;
    startPast.ids = {4};
    // With a single id, a list may start at 0 or 1 at most; 2 lies past the end.
    startPast.listStarts[3] = 2;
    AreaSetSpec countPast{{a}};
    countPast.countOverride = 2;
    AreaSetSpec offsetPast{{a}};
    offsetPast.offsetOverride = 100000;
    const std::string full = zelk_test::StageAreaFile({AreaSetSpec{{a}}});
    const std::string cases[] = {
        "",
        full.substr(0, 7),
        full.substr(0, full.size() - 1),
        zelk_test::StageAreaFile({}, 0),
        zelk_test::StageAreaFile({AreaSetSpec{{a}}}, 1),
        zelk_test::StageAreaFile({AreaSetSpec{{a}}}, 0, 17),
        full.substr(0, 11),  // set table cut short
        zelk_test::StageAreaFile({countPast}),
        zelk_test::StageAreaFile({offsetPast}),
        zelk_test::StageAreaFile({AreaSetSpec{{tooMany}}}),
        zelk_test::StageAreaFile({AreaSetSpec{{nearAbove}}}),
        zelk_test::StageAreaFile({AreaSetSpec{{startPast}}}),
        zelk_test::StageAreaFile({AreaSetSpec{{b, a}}}),  // not sorted
    };
    int n = 0;
    for (const std::string& image : cases) {
        CFileStageArea f(nullptr, 2, 0, 0);
        EXPECT_FALSE(ParseImage(f, image)) << "case " << n;
        EXPECT_EQ(f.RecordCount(), 0u) << "case " << n;
        // Area 1 is present and well formed in several of these images, so finding it would show
        // that records survived a refusal.
        EXPECT_EQ(f.FindArea(1), nullptr) << "case " << n;
        ++n;
    }
}

}  // namespace
