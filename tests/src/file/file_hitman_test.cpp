#include "src/file/file_hitman.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/string_tbl/text_tables.h"
#include "tests/src/file/table_fixture.h"
#include "tests/support/bin_table_writer.h"

namespace {

using zelk_test::bin_conditions;
using zelk_test::bin_ints;
using zelk_test::bin_term;
using zelk_test::bin_text_grid;
using zelk_test::write_bin_table;

using table_test::kAlways;

struct Target {
    const char* name;
    const char* place;
    bool underWay, finished;
    const char* picture;
    const char* pictureSwitch;
};

class HitmanTargets : public table_test::TablesBothOrders {
protected:
    void TearDown() override {
        g_pFileHitman = nullptr;
        TablesBothOrders::TearDown();
    }
    // Every target is available; "街" is the district.
    std::unique_ptr<CFileHitman> LoadTargets(const std::vector<Target>& targets) {
        std::vector<std::vector<std::string>> cells;
        std::vector<int32_t> ids;
        std::vector<std::vector<uint32_t>> available, underWay, finished;
        for (size_t i = 0; i < targets.size(); ++i) {
            const Target& t = targets[i];
            cells.push_back({"", t.name, "", t.place, "", "", "", "", "", "", t.picture, t.pictureSwitch});
            ids.push_back(100 + int32_t(i));
            available.push_back({kAlways});
            underWay.push_back(t.underWay ? std::vector<uint32_t>{kAlways} : std::vector<uint32_t>{bin_term(2, uint32_t(i), true)});
            finished.push_back(t.finished ? std::vector<uint32_t>{kAlways} : std::vector<uint32_t>{});
        }
        auto columns = bin_text_grid(cells, 12);
        columns[0] = bin_ints(ids);
        columns[7] = bin_conditions(available);
        columns[8] = bin_conditions(underWay);
        columns[9] = bin_conditions(finished);
        auto file = Load<CFileHitman>(write_bin_table(columns, uint32_t(targets.size()), big()), 10u, 0u);
        g_pFileHitman = file.get();
        return file;
    }
    static std::vector<int32_t> List(const int32_t* list, uint32_t n) { return std::vector<int32_t>(list, list + n); }
};

TEST_P(HitmanTargets, BuildsTheTwoOrderedLists) {
    auto file = LoadTargets({
        {"A", "外", true, false, "", ""},   // 0 under way outside
        {"B", "街", true, false, "", ""},   // 1 under way in the district
        {"C", "街", false, true, "", ""},   // 2 finished in the district
        {"D", "外", false, false, "", ""},  // 3 only available outside
        {"E", "街", false, false, "", ""},  // 4 only available in the district
        {"F", "街", false, true, "", ""},   // 5 finished in the district
        {"G", "外", false, false, "", ""},  // 6 only available outside (not the first)
    });
    ASSERT_NE(file->table, nullptr);
    HitmanTargetList list;
    list.Init();
    ASSERT_EQ(list.rowCount, 7u);
    EXPECT_EQ(List(list.allList, 7), (std::vector<int32_t>{0, 1, 5, 2, 0, 0, 3}));
    EXPECT_EQ(List(list.districtList, 7), (std::vector<int32_t>{1, 4, 5, 2, 0, 0, 0}));
    EXPECT_EQ(list.foundCount, 4u);
    EXPECT_EQ(list.districtCount, 4u);
    EXPECT_EQ(list.waitingOutside, 6);
    EXPECT_EQ(list.districtWaiting, 1);

    EXPECT_EQ(list.mode, 2);  // the all-targets list
    EXPECT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(list.HasUnderWay(), 1);
    EXPECT_EQ(list.HasAvailable(), 1);
    EXPECT_EQ(list.GetLastUnderWayPosition(), 0);
    EXPECT_STREQ(list.GetName(2), "F");
    EXPECT_STREQ(list.GetPlace(0), "外");
    EXPECT_EQ(list.IsFinished(2), 1);
    EXPECT_EQ(list.IsUnderWay(0), 1);
    EXPECT_EQ(list.FindById(105), 2u);
    EXPECT_EQ(list.FindById(999), 0u);  // no such target: row 0, at position 0
    EXPECT_STREQ(list.GetName(7), "");  // past the list
    EXPECT_EQ(list.IsAvailable(7), 0);

    list.mode = 0;  // the district list
    EXPECT_STREQ(list.GetName(0), "B");
    EXPECT_STREQ(list.GetName(1), "E");
    EXPECT_EQ(list.GetLastUnderWayPosition(), 0);
    EXPECT_EQ(list.FindById(102), 3u);
    list.Free();
    EXPECT_EQ(list.allList, nullptr);
    EXPECT_STREQ(list.GetName(0), "");
    // The search by id looks only at rows the lists hold, not at the billion the header claims.
    EXPECT_EQ(list.FindById(100), 0u);
}

TEST_P(HitmanTargets, FinishedDistrictTargetsListNewestFirst) {
    auto file = LoadTargets({{"a", "", false, false, "", ""},
                             {"b", "", false, false, "", ""},
                             {"c", "街", false, true, "", ""},
                             {"d", "", false, false, "", ""},
                             {"e", "", false, false, "", ""},
                             {"f", "街", false, true, "", ""}});
    HitmanTargetList list;
    list.Init();
    ASSERT_NE(list.districtList, nullptr);
    EXPECT_EQ(list.districtList[0], 5);
    EXPECT_EQ(list.districtList[1], 2);
}

TEST_P(HitmanTargets, AHiddenLastTargetShowsTheAvengerName) {
    auto file = LoadTargets({{"X", "街", false, true, "pic0", "OFF"},  // finished: its picture shows
                             {"Boss", "外", true, false, "pic1", "OFF"}});
    HitmanTargetList list;
    list.Init();
    ASSERT_EQ(list.allList[0], 1);
    EXPECT_STREQ(list.GetPicture(0), kHitmanHiddenPicture);
    EXPECT_STREQ(list.GetName(0), AvengerBossNameText);
    EXPECT_EQ(list.IsPictureOn(0), 0);
    EXPECT_STREQ(list.GetPicture(1), "pic0");
    EXPECT_STREQ(list.GetName(1), "X");

    auto shown = LoadTargets({{"X", "街", false, true, "", ""}, {"Boss", "外", true, false, "pic1", "ON"}});
    list.Build();
    EXPECT_EQ(list.IsPictureOn(0), 1);
    EXPECT_STREQ(list.GetPicture(0), "pic1");
    EXPECT_STREQ(list.GetName(0), "Boss");
    EXPECT_EQ(list.IsPictureOn(1), 1);  // an empty switch shows the picture

    auto noPicture = LoadTargets({{"X", "街", false, true, "", ""}, {"Boss", "外", true, false, "", "OFF"}});
    list.Build();
    EXPECT_STREQ(list.GetPicture(0), "");
    EXPECT_STREQ(list.GetName(0), "Boss");  // only a target with a picture name hides behind the avenger
}

TEST_P(HitmanTargets, TheFlagSetterMarksATargetUnderWay) {
    auto file = LoadTargets({{"a", "外", false, false, "", ""}, {"b", "外", false, false, "", ""}});
    HitmanTargetList list;
    list.Init();
    EXPECT_EQ(list.IsUnderWay(0), 0);
    file->SetUnderWayFlag(1, true);  // its condition: flag (2, 1)
    EXPECT_EQ(CScenarioState::TestFlag(2, 1, 1), 1);
}

TEST_P(HitmanTargets, WithoutATableTheListsAreEmpty) {
    auto file = LoadMissing<CFileHitman>(10u, 0u);
    g_pFileHitman = file.get();
    HitmanTargetList list;
    list.Init();
    EXPECT_EQ(list.allList, nullptr);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_STREQ(list.GetName(0), "");
    EXPECT_STREQ(list.GetPicture(0), "");
    EXPECT_EQ(list.IsPictureOn(0), 0);
    EXPECT_EQ(list.FindById(100), 0u);
    g_pFileHitman = nullptr;
    list.Init();
    EXPECT_EQ(list.rowCount, 0u);
}

TEST_P(HitmanTargets, ARowCountBeyondTheFileMakesNoLists) {
    // A few bytes that claim a billion rows: nothing is allocated for them and every answer is empty.
    auto refused = Load<CFileHitman>(write_bin_table({zelk_test::bin_text({"A"})}, 0x40000000u, big()), 10u, 0u);
    EXPECT_EQ(refused->table, nullptr);  // the table format refuses more rows than the file has bytes
    // The lists keep their own guard: a loaded table whose header then claims a billion rows.
    auto file = Load<CFileHitman>(write_bin_table({zelk_test::bin_text({"A"})}, 1, big()), 10u, 0u);
    ASSERT_NE(file->table, nullptr);
    const uint32_t claimed = 0x40000000u;
    std::memcpy(static_cast<uint8_t*>(file->table) + 8, &claimed, sizeof claimed);
    g_pFileHitman = file.get();
    HitmanTargetList list;
    list.Init();
    EXPECT_EQ(list.rowCount, 0u);
    EXPECT_EQ(list.allList, nullptr);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_STREQ(list.GetName(0), "");
    // The search by id looks only at rows the lists hold, not at the billion the header claims.
    EXPECT_EQ(list.FindById(100), 0u);
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, HitmanTargets, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "Native"; });

}  // namespace
