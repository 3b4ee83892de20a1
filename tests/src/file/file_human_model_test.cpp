#include "src/file/file_human_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/src/file/table_fixture.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/human_model_table_writer.h"

namespace {
namespace human_model_table_test {

using table_test::Str;
using zelk_test::HumanModelRow;
using zelk_test::write_human_model_table;

// Stage ids of the stage-id texts the rows name.
constexpr int32_t kDistrict = 0;  // "STID_ST_HAZURO"
constexpr int32_t kSecond = 1;    // "STID_ST_AKARENGA"
constexpr int32_t kThird = 2;     // "STID_ST_LOMAR_CABA"
constexpr int32_t kFirstStage = 150;  // "STID_TE_0019"

class HumanModelTable : public table_test::TablesBothOrders {
protected:
    std::unique_ptr<CFileHumanModel> LoadRows(const std::vector<HumanModelRow>& rows) {
        return Load<CFileHumanModel>(write_human_model_table(rows, big()), 2u, 1u);
    }
    // The district names both models and its protagonist; the next stage names only its partner, the third
    // nothing; the first stage names its own player model and another protagonist.
    std::unique_ptr<CFileHumanModel> LoadStages() {
        return LoadRows({{"STID_ST_HAZURO", "c_cm_hodan", "c_ck_partner", "HODAN"},
                         {"STID_ST_AKARENGA", "", "c_ck_other", "sekimon"},
                         {"STID_ST_LOMAR_CABA", "", "", ""},
                         {"STID_TE_0019", "c_cm_first", "", "MINEGAWA"}});
    }
};

TEST_P(HumanModelTable, AStageTakesItsRowsTextOrTheNearestAboveIt) {
    auto t = LoadStages();
    ASSERT_NE(t->table, nullptr);
    struct Case {
        int32_t column, stage;
        const char* expected;
    };
    const Case cases[] = {
        {CFileHumanModel::kColPlayerModel, kDistrict, "c_cm_hodan"},
        {CFileHumanModel::kColPartnerModel, kDistrict, "c_ck_partner"},
        {CFileHumanModel::kColPlayerModel, kSecond, "c_cm_hodan"},  // empty: the row above's
        {CFileHumanModel::kColPartnerModel, kSecond, "c_ck_other"},
        {CFileHumanModel::kColPlayerModel, kThird, "c_cm_hodan"},   // two rows up
        {CFileHumanModel::kColPartnerModel, kThird, "c_ck_other"},
        {CFileHumanModel::kColPlayerModel, kFirstStage, "c_cm_first"},
        {CFileHumanModel::kColPartnerModel, kFirstStage, "c_ck_other"},
        {CFileHumanModel::kColPlayerModel, 3, "<null>"},   // no row names the stage
        {CFileHumanModel::kColPlayerModel, -1, "<null>"},
        {CFileHumanModel::kColPlayerModel, 900, "<null>"},
        {20, kDistrict, "<null>"},  // a column the table does not have
        {-1, kDistrict, "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(t->GetModelName(c.column, c.stage)), c.expected) << "column " << c.column << " stage " << c.stage;
    EXPECT_EQ(t->FindStageRow(kFirstStage), 3);
    // Without the scenario state no model is named.
    CScenarioState::s_exists = false;
    EXPECT_EQ(t->GetModelName(CFileHumanModel::kColPlayerModel, kDistrict), nullptr);
}

TEST_P(HumanModelTable, TheStagesProtagonistIsMatchedByNameInAnyCase) {
    auto t = LoadStages();
    EXPECT_EQ(t->GetStageProtagonist(kDistrict), 0);
    EXPECT_EQ(t->GetStageProtagonist(kSecond), 1);       // "sekimon"
    EXPECT_EQ(t->GetStageProtagonist(kFirstStage), 3);
    EXPECT_EQ(t->GetStageProtagonist(kThird), -1);       // the row names none (no walking back)
    EXPECT_EQ(t->GetStageProtagonist(3), -1);            // no row
    auto other = LoadRows({{"STID_ST_HAZURO", "", "", "CHASER"}, {"STID_ST_AKARENGA", "", "", "KIND005"}});
    EXPECT_EQ(other->GetStageProtagonist(kDistrict), -1);  // a name that is no protagonist's
    EXPECT_EQ(other->GetStageProtagonist(kSecond), -1);
}

TEST_P(HumanModelTable, AMissingOrBrokenTableNamesNothing) {
    auto missing = LoadMissing<CFileHumanModel>(2u, 1u);
    EXPECT_EQ(missing->table, nullptr);
    EXPECT_EQ(missing->GetModelName(CFileHumanModel::kColPlayerModel, kDistrict), nullptr);
    EXPECT_EQ(missing->GetStageProtagonist(kDistrict), -1);
    std::string bytes = write_human_model_table({{"STID_ST_HAZURO", "c_cm_hodan", "", "HODAN"}}, big());
    bytes.resize(bytes.size() / 2);  // its columns run past the file
    auto cut = Load<CFileHumanModel>(bytes, 2u, 1u);
    EXPECT_EQ(cut->table, nullptr);
    EXPECT_EQ(cut->GetModelName(CFileHumanModel::kColPlayerModel, kDistrict), nullptr);
    // A row count larger than the file refuses the table.
    bytes = write_human_model_table({{"STID_ST_HAZURO", "c_cm_hodan", "", "HODAN"}}, big());
    const uint32_t rows = 0x7FFFFFF0u;
    for (int i = 0; i < 4; ++i) bytes[8 + i] = char(big() ? rows >> (24 - 8 * i) : rows >> (8 * i));
    auto inflated = Load<CFileHumanModel>(bytes, 2u, 1u);
    EXPECT_EQ(inflated->table, nullptr);
    EXPECT_EQ(inflated->GetModelName(CFileHumanModel::kColPlayerModel, kFirstStage), nullptr);
    // A stage column of plain texts names no stage, though its texts are stage-id texts.
    std::vector<zelk_test::BinColumn> columns =
        zelk_test::bin_text_grid({{"STID_ST_HAZURO", "", "", "", "", "c_cm_hodan", "", "", "HODAN"}}, 9);
    auto plain = Load<CFileHumanModel>(zelk_test::write_bin_table(columns, 1, big()), 2u, 1u);
    ASSERT_NE(plain->table, nullptr);
    EXPECT_EQ(plain->GetModelName(CFileHumanModel::kColPlayerModel, kDistrict), nullptr);
    EXPECT_EQ(plain->GetStageProtagonist(kDistrict), -1);
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, HumanModelTable, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "Native"; });

}  // namespace human_model_table_test
}  // namespace
