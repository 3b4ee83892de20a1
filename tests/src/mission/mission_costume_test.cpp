#include "src/mission/mission_costume.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "src/mission/mission_flags.h"
#include "src/save_data/save_data.h"
#include "tests/support/worn_costume_scope.h"

namespace {

class WornCostume : public ::testing::Test {
protected:
    void SetUp() override {
        previousSave_ = g_pSaveData;
        g_pSaveData = &save_;
        for (int32_t p = 0; p < 4; ++p) SetSavedCostume(p, kCostumeDefault);
        previousProtagonist_ = ProtagonistStandIn;
        ProtagonistStandIn = 0;
    }
    void TearDown() override {
        g_pSaveData = previousSave_;
        ProtagonistStandIn = previousProtagonist_;
    }
    CSaveData save_;
    CSaveData* previousSave_ = nullptr;
    int32_t previousProtagonist_ = 0;
};

// The current protagonist wears what the mission's descriptor names, in any letter case.
TEST_F(WornCostume, TheCurrentProtagonistWearsTheDescriptorsModel) {
    struct Case {
        int32_t protagonist;
        const char* model;
        int32_t costume;
        bool want;
    } const cases[] = {
        {0, "c_cm_hodan", 0, true},
        {0, "c_cm_hodan", 1, false},
        {0, "C_CM_HODAN_MASK", 3, true},
        {3, "c_cm_minegawa_kungfuA", 2, true},  // the key folds the table's capital A
        {3, "c_cm_minegawa_kungfuA", 3, false},
        {2, "c_cm_hodan", 0, false},  // another person's clothes are none of this one's costumes
        {1, "", 0, false},            // the descriptor gives no model
        {1, "c_cm_sekimon", -1, false},
        {1, "c_cm_sekimon", 4, false},
    };
    for (const Case& c : cases) {
        ProtagonistStandIn = c.protagonist;
        zelk_test::WornCostumeScope worn(c.model);
        EXPECT_EQ(IsProtagonistInCostume(c.costume, c.protagonist), c.want) << c.model << " " << c.costume;
    }
}

// Another protagonist wears the costume chosen in the save data; the default clothes are no costume, and the
// girl and unknown persons are never in one.
TEST_F(WornCostume, OtherProtagonistsWearTheSavedChoice) {
    zelk_test::WornCostumeScope worn("c_cm_hodan");
    SetSavedCostume(1, 2);  // c_cm_sekimon_homeless
    EXPECT_TRUE(IsProtagonistInCostume(2, 1));
    EXPECT_FALSE(IsProtagonistInCostume(0, 1));
    EXPECT_FALSE(IsProtagonistInCostume(0, 2));  // default choice
    SetSavedCostume(2, 0);
    EXPECT_TRUE(IsProtagonistInCostume(0, 2));
    EXPECT_FALSE(IsProtagonistInCostume(0, 4));
    EXPECT_FALSE(IsProtagonistInCostume(0, -1));
    // The argument order is (costume, protagonist): protagonist 0 in costume 0 is not protagonist 1 asked.
    EXPECT_TRUE(IsProtagonistInCostume(0, 0));
    EXPECT_FALSE(IsProtagonistInCostume(1, 0));
}

// The model name of a protagonist: the mission's own model for the current one, the chosen costume or the
// default model for the others, none for the girl.
TEST_F(WornCostume, AProtagonistsModelNameIsTheMissionsTheChosenCostumeOrTheDefault) {
    zelk_test::WornCostumeScope worn("c_cm_hodan_mask");
    SetSavedCostume(1, 2);
    EXPECT_STREQ(GetProtagonistModelName(0), "c_cm_hodan_mask");
    EXPECT_STREQ(GetProtagonistModelName(1), GetCostumeTableEntry(1, 2));
    EXPECT_STREQ(GetProtagonistModelName(2), GetCostumeTableEntry(2, 0));
    EXPECT_EQ(GetProtagonistModelName(4), nullptr);
    EXPECT_EQ(GetProtagonistModelName(-1), nullptr);
}

}  // namespace
