/*
 * Checks costume model names by person and costume number, and the default model by person.
 */
#include "src/costume_table.h"

#include <gtest/gtest.h>

#include "src/menu/protagonist_models.h"

namespace {

// Persons run from 0 to 4 and costumes from 0 to 3; the null rows step one past each end.
TEST(CostumeTable, EachPersonHasFourCostumesAndNothingOutside) {
    const struct {
        int32_t person, costume;
        const char* model;
    } cases[] = {
        {0, 0, "c_cm_hodan"},           {0, 3, "c_cm_hodan_mask"},   {1, 2, "c_cm_sekimon_homeless"},
        {2, 1, "c_cm_torigai_mofuku"},  {3, 3, "c_cm_minegawa_kungfuB"}, {4, 0, "c_ck_tamsel13_fuyu"},
        {4, 3, "c_ck_tamsel13_ex"},     {5, 0, nullptr},             {-1, 0, nullptr},
        {0, 4, nullptr},                {0, -1, nullptr},
    };
    for (const auto& c : cases) {
        const char* got = GetCostumeTableEntry(c.person, c.costume);
        if (c.model == nullptr) {
            EXPECT_EQ(got, nullptr) << c.person << " " << c.costume;
        }
        else EXPECT_STREQ(got, c.model) << c.person << " " << c.costume;
    }
    // A protagonist's default model is its own clothes; the girl and others have none.
    EXPECT_STREQ(GetDefaultModelName(2), "c_cm_torigai");
    // Person 4 has costumes in the table above, so a null default does not mean an unknown person.
    EXPECT_EQ(GetDefaultModelName(4), nullptr);
}

}  // namespace
