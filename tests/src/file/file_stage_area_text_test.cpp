/*
 * Checks the text form of the stage area file from its smallest steps up to a whole load. Edge
 * planes, adjacency lists and set name keys are first tested through static functions that need no
 * file. The later tests join them: areas are parsed and sorted by number, and special sets then
 * replace some of their adjacency lists. Lookups answer from the set selected last, so the order
 * of SelectAreaSet and FindAreaRecord calls matters. Refused texts, cut lines and full tables mark
 * the limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "src/file/file_stage_area.h"
#include "tests/src/file/file_fixture.h"

namespace {

// Heights and fourth components come from the caller, so tests can vary them while the outline in
// x and z stays the same. The corner order decides which side of each plane is positive.
StageAreaTextRecord Square(const float y[4], const float w[4]) {
    // (x, z) = (0, 0), (0, 1), (1, 1), (1, 0): every plane's positive side is the inside.
    const float xz[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    StageAreaTextRecord r;
    for (int k = 0; k < 4; ++k) {
        r.corners[k][0] = xz[k][0];
        r.corners[k][1] = y[k];
        r.corners[k][2] = xz[k][1];
        r.corners[k][3] = w[k];
    }
    return r;
}

TEST(StageAreaEdgePlanes, TheFourEdgesGiveHorizontalPlanesFacingInAndTheCentre) {
    const float flat[4] = {0, 0, 0, 0};
    const float hilly[4] = {0.0f, 3.0f, -2.0f, 7.5f};
    // Edge k runs from corner k to the next, and its normal is (dz, 0, -dx) scaled to length 1.
    // Edge 1 goes from (0, 1) to (1, 1), so dx = 1 and dz = 0, the normal is (0, 0, -1), and the
    // last term is 1 because z = 1 lies on the plane.
    const float planes[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 1}, {-1, 0, 0, 1}, {0, 0, 1, 0}};
    // Both height sets must give the same planes, as heights count only for the centre: the hilly
    // corners average 8.5 / 4 = 2.125.
    for (const float* heights : {flat, hilly}) {
        StageAreaTextRecord r = Square(heights, flat);
        r.number = 9;
        r.entryCount = 3;
        CFileStageArea::ComputeEdgePlanes(&r);
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(r.planes[k][c], planes[k][c], 1e-5f) << k << "," << c;
        EXPECT_FLOAT_EQ(r.centre[0], 0.5f);
        EXPECT_FLOAT_EQ(r.centre[1], (heights[0] + heights[1] + heights[2] + heights[3]) / 4.0f);
        EXPECT_FLOAT_EQ(r.centre[2], 0.5f);
        EXPECT_FLOAT_EQ(r.centre[3], 0.0f);
        EXPECT_EQ(r.number, 9);  // nothing else of the record moves
        EXPECT_EQ(r.entryCount, 3);
    }
    // The corners' fourth components go into the centre too.
    const float w[4] = {1, 2, 3, 6};
    StageAreaTextRecord r = Square(flat, w);
    CFileStageArea::ComputeEdgePlanes(&r);
    EXPECT_FLOAT_EQ(r.centre[3], 3.0f);
    // A rotated, scaled quadrilateral: unit normals, and the corners lie on their edges' planes.
    StageAreaTextRecord q;
    // The corners differ in height and the edges in length, so a normal that kept its y part or
    // was not scaled would show. Which side is positive is not checked here.
    const float c[4][3] = {{10, 0, 0}, {0, 1, 20}, {-30, 2, 0}, {0, 0, -40}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) q.corners[k][i] = c[k][i];
    CFileStageArea::ComputeEdgePlanes(&q);
    for (int k = 0; k < 4; ++k) {
        const float* p = q.planes[k];
        EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0f, 1e-5f);
        EXPECT_NEAR(p[1], 0.0f, 1e-6f);
        // Both ends of edge k must satisfy its plane equation; the remainder joins edge 3 back to
        // corner 0.
        for (const int at : {k, (k + 1) % 4})
            EXPECT_NEAR(p[0] * c[at][0] + p[2] * c[at][2] + p[3], 0.0f, 1e-3f) << k;
    }
}

TEST(StageAreaEdgePlanes, AnEdgeOfLengthZeroGivesAPlaneOfNaNs) {
    const float flat[4] = {0, 0, 0, 0};
    StageAreaTextRecord r = Square(flat, flat);
    // Scaling a normal of length 0 divides 0 by 0, so all four terms become NaN, even the vertical
    // one that is 0 on other edges. The neighbouring plane and the centre do not depend on that
    // division. Comparisons with a NaN are false, which matters to code that tests a point against
    // this plane.
    r.corners[2][0] = r.corners[1][0];
    r.corners[2][2] = r.corners[1][2];  // corners 1 and 2 coincide: edge 1 is empty
    CFileStageArea::ComputeEdgePlanes(&r);
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isnan(r.planes[1][c])) << c;
    EXPECT_FALSE(std::isnan(r.planes[0][0]));
    EXPECT_FALSE(std::isnan(r.centre[0]));
}

// Holds a parsed list as vectors of int, so that whole lists can be compared at once and print as
// numbers.
struct Adjacency {
    uint8_t count;
    std::vector<int> entries;
    std::vector<int> starts;  // starts 0 to 10
};

Adjacency ReadAdjacency(const std::string& text) {
    StageAreaTextRecord r;
    CFileStageArea::ParseAdjacency(text.data(), text.size(), &r);
    Adjacency a{r.entryCount, {}, {}};
    for (int i = 0; i < r.entryCount; ++i) a.entries.push_back(r.entries[i]);
    for (uint8_t s : r.groupStarts) a.starts.push_back(s);
    return a;
}

TEST(StageAreaAdjacency, DashesOpenGroupsAndNineNineNineIsAnEmptyOne) {
    // Group g holds the entries from starts[g] up to, not including, starts[g + 1]. In the first
    // case -3 opens group 2 at entry 3, -999 opens group 3 at 4 and adds nothing, and -7 opens
    // group 4 at 4 too, so group 3 is empty. Starts that no group uses hold the entry count.
    const struct {
        std::string text;
        std::vector<int> entries;
        std::vector<int> starts;
    } cases[] = {
        {"5, -1, 2, -3, -999, -7, ", {5, 1, 2, 3, 7}, {0, 1, 3, 4, 4, 5, 5, 5, 5, 5, 5}},
        {"12, -3, 4, -999, -9,", {12, 3, 4, 9}, {0, 1, 3, 3, 4, 4, 4, 4, 4, 4, 4}},
        {"12, -999, ", {12}, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"12,", {12}, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"", {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"7,-2,-3", {7, 2, 3}, {0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3}},  // no blanks
        {"1, x, -, 2", {1, 2}, {0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},  // stray characters skipped
        {"300, -511", {44, 255}, {0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2}},  // low 8 bits
    };
    // The value 999 is recognised before numbers are cut to 8 bits; otherwise it would appear as
    // the entry 231.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Adjacency a = ReadAdjacency(c.text);
        EXPECT_EQ(a.entries, c.entries);
        EXPECT_EQ(a.count, c.entries.size());
        EXPECT_EQ(a.starts, c.starts);
    }
}

TEST(StageAreaAdjacency, EntriesAndGroupStartsStopAtTheirRoom) {
    std::string many;
    for (int i = 0; i < 90; ++i) many += std::to_string(i) + ", ";
    Adjacency a = ReadAdjacency(many);
    // Numbers past the 76th are dropped, so the last one kept is 75, not 89.
    EXPECT_EQ(a.count, 76);
    EXPECT_EQ(a.entries.back(), 75);
    std::string dashes = "1, ";
    // Fourteen dashes ask for more groups than there are starts. Entries are still stored after
    // the starts run out, so all 15 remain, and start 10 keeps its own value instead of the final
    // count.
    for (int i = 0; i < 14; ++i) dashes += "-" + std::to_string(i + 2) + ", ";
    a = ReadAdjacency(dashes);
    EXPECT_EQ(a.count, 15);
    EXPECT_EQ(a.starts, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(StageAreaSetNames, KeysCompareWithoutTheCaseOfLetters) {
    // The arrays start out unset, so comparing them in full also requires MakeSetNameKey to write
    // the bytes behind the name.
    uint8_t upper[kStageAreaSetKeyBytes], lower[kStageAreaSetKeyBytes];
    CFileStageArea::MakeSetNameKey("NIGHT_2", 7, upper);
    CFileStageArea::MakeSetNameKey("night_2", 7, lower);
    EXPECT_EQ(std::memcmp(upper, lower, sizeof upper), 0);
    // The key opens with the sum of the lower-case letters, low byte first. Here it is 683, or
    // 0x2AB, which needs both bytes: 0xAB, then 0x02.
    const int sum = 'n' + 'i' + 'g' + 'h' + 't' + '_' + '2';
    EXPECT_EQ(upper[0] | (upper[1] << 8), sum);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(upper + 2)), "night_2");
    // Only 30 name bytes fit: names that differ after them share a key.
    const std::string a(31, 'a'), b = std::string(30, 'a') + "b";
    // The sum too must stop after 30 bytes, or the 31st letter, a against b, would make the keys
    // differ by 1.
    CFileStageArea::MakeSetNameKey(a.c_str(), a.size(), upper);
    CFileStageArea::MakeSetNameKey(b.c_str(), b.size(), lower);
    EXPECT_EQ(std::memcmp(upper, lower, sizeof upper), 0);
}

// The text mixes line endings, lists its areas out of order and announces three although four
// headers follow. Area 3 has no height line, area 4 has nothing but its header, and the first
// special set names an area 77 that does not exist.
const char kAreaText[] =
    "AreaNum:3\r\n"
    "Area:12\r\n"
    "position:0.0, 2.0, 0.0\r\n"
    "position:0.0, 2.0, 10.0\r\n"
    "position:10.0, 2.0, 10.0\r\n"
    "position:10.0, 2.0, 0.0\r\n"
    "height:5.0\r\n"
    "Adjacent:12, -3, 4, -999, -9, \r\n"
    "\r\n"
    "Area:3\n"
    "position:-10, 0, 0\n"
    "position:-10, 0, 10\n"
    "position:0, 0, 10\n"
    "position:0, 0, 0\n"
    "position:99, 99, 99\n"
    "Adjacent:3, -12, \n"
    "Area:268\n"  // the low 8 bits: area 12 again, which is taken
    "Adjacent:268, \n"
    "Area:4\n"
    "[EX_AREA_DATA]\n"
    "[EXNUM:2]\n"
    "\n"
    "[EX:Night]\n"
    "ExAdj12:12, -4, \n"
    "ExAdj77:77, \n"
    "\n"
    "[EX:RAIN]\n"
    "ExAdj3:3, -999, -12, \n";

// The null check comes first because the vector is built from the record's own array. It ends this
// helper only, not the calling test.
void ExpectEntries(const StageAreaTextRecord* r, std::vector<int> entries) {
    ASSERT_NE(r, nullptr);
    std::vector<int> got(r->entries, r->entries + r->entryCount);
    EXPECT_EQ(got, entries);
}

class StageAreaTextLoad : public file_test::Loaders {};

// The loader reads the text form as it arrives, with the planes of each area's corners.
TEST_F(StageAreaTextLoad, TheLoaderReadsAreasTheirShapesAndTheSpecialSets) {
    const std::string path = dir.write("areas.txt", kAreaText);
    CFileStageArea file(path.c_str(), 2, 0, 0);
    // The constructor only gets the path; the areas are looked at after Pump has let the load run.
    Pump();
    ASSERT_EQ(file.AreaCount(), 3);
    const std::vector<StageAreaTextRecord>& areas = file.DefaultAreas();
    // The file lists 12, 3 and 4, but the areas are kept in order of their numbers. Area 268 comes
    // down to 12 and is dropped, so the first area 12 keeps its list.
    EXPECT_EQ(areas[0].number, 3);
    EXPECT_EQ(areas[1].number, 4);
    EXPECT_EQ(areas[2].number, 12);
    EXPECT_EQ(file.RecordCount(), 0u);  // no binary sets

    StageAreaTextRecord* a12 = file.FindAreaRecord(12);
    ExpectEntries(a12, {12, 3, 4, 9});
    EXPECT_EQ(a12->groupStarts[1], 1);
    EXPECT_EQ(a12->groupStarts[2], 3);
    EXPECT_EQ(a12->groupStarts[3], 3);
    EXPECT_EQ(a12->groupStarts[4], 4);
    EXPECT_FLOAT_EQ(a12->bottom, 2.0f);
    // The top is the corners' height plus the height line: 2 + 5 = 7.
    EXPECT_FLOAT_EQ(a12->top, 7.0f);
    EXPECT_FLOAT_EQ(a12->corners[2][2], 10.0f);
    EXPECT_NEAR(a12->planes[1][2], -1.0f, 1e-5f);
    EXPECT_NEAR(a12->planes[1][3], 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(a12->centre[0], 5.0f);
    EXPECT_FLOAT_EQ(a12->centre[1], 2.0f);

    const StageAreaTextRecord* a3 = file.FindAreaRecord(3);
    ExpectEntries(a3, {3, 12});
    // With no height line the area reaches from -100 to 100, although its corners lie at 0.
    EXPECT_FLOAT_EQ(a3->bottom, -100.0f);
    EXPECT_FLOAT_EQ(a3->top, 100.0f);
    EXPECT_FLOAT_EQ(a3->corners[3][0], 0.0f);  // a fifth corner line is not a corner
    EXPECT_FLOAT_EQ(a3->centre[0], -5.0f);
    EXPECT_EQ(file.FindAreaRecord(4)->entryCount, 0);
    EXPECT_EQ(file.FindAreaRecord(5), nullptr);

    ASSERT_EQ(file.SpecialSetCount(), 2);
    EXPECT_EQ(file.FindSpecialSet("NIGHT"), 0);
    EXPECT_EQ(file.FindSpecialSet("rain"), 1);
    EXPECT_EQ(file.FindSpecialSet("snow"), -1);
    uint8_t changed = 0;
    // Set 0 gives area 12 a new list; the shapes and the other areas' lists carry over from the
    // default areas.
    file.SelectAreaSet(0, &changed);
    EXPECT_EQ(changed, 1);
    ExpectEntries(file.FindAreaRecord(12), {12, 4});
    ExpectEntries(file.FindAreaRecord(3), {3, 12});  // the set keeps what it does not change
    EXPECT_FLOAT_EQ(file.FindAreaRecord(12)->top, 7.0f);
    EXPECT_EQ(file.FindAreaRecord(77), nullptr);
    // The flag pointer may be null when the caller does not need the answer.
    file.SelectAreaSet(1, nullptr);
    const StageAreaTextRecord* rain3 = file.FindAreaRecord(3);
    ExpectEntries(rain3, {3, 12});
    // The entries equal the default ones, so only the group starts prove that the set was applied:
    // -999 leaves group 1 empty, and start 2 is 1 instead of 2.
    EXPECT_EQ(rain3->groupStarts[1], 1);
    EXPECT_EQ(rain3->groupStarts[2], 1);
    // A number that names no set brings back the default areas and also reports a change. The flag
    // is cleared each time so that an old 1 cannot pass.
    for (const int32_t outside : {2, -1, 1000}) {
        changed = 0;
        file.SelectAreaSet(outside, &changed);
        EXPECT_EQ(changed, 1);
        ExpectEntries(file.FindAreaRecord(12), {12, 3, 4, 9});
    }
}

TEST(StageAreaText, TextsThatAreNoAreaListAreRefusedAndACutLineGivesWhatItHolds) {
    CFileStageArea file(nullptr, 2, 0, 0);
    for (const std::string& text : {std::string("hello\nArea:1\n"), std::string(""), std::string("\n\n")}) {
        EXPECT_FALSE(file.ParseText(text.data(), text.size())) << text;
        EXPECT_EQ(file.AreaCount(), 0);
    }
    // A text cut inside a line still gives what it holds.
    const std::string cut = "Area:7\nposition:1, 2";
    // The same object takes a good text after the refused ones, and no AreaNum line is needed.
    ASSERT_TRUE(file.ParseText(cut.data(), cut.size()));
    ASSERT_NE(file.FindAreaRecord(7), nullptr);
    EXPECT_FLOAT_EQ(file.FindAreaRecord(7)->corners[0][1], 2.0f);
    EXPECT_FLOAT_EQ(file.FindAreaRecord(7)->corners[0][2], 0.0f);
}

// The area count is 8-bit: of 256 distinct areas the first 255 are kept.
TEST(StageAreaText, AListKeepsAtMost255Areas) {
    std::string text = "AreaNum:256\n";
    // The numbers 0 to 255 stay distinct in 8 bits, so area 255 is lost to the limit and not as a
    // duplicate.
    for (int n = 0; n < 256; ++n) text += "Area:" + std::to_string(n) + "\n";
    CFileStageArea file(nullptr, 2, 0, 0);
    ASSERT_TRUE(file.ParseText(text.data(), text.size()));
    EXPECT_EQ(file.AreaCount(), int32_t(kStageAreaTextMaxAreas));
    EXPECT_NE(file.FindAreaRecord(254), nullptr);
    EXPECT_EQ(file.FindAreaRecord(255), nullptr);
}

}  // namespace
