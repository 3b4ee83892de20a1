/*
 * Checks how the quiz's effect table turns motion names and short letter codes into numeric ids.
 * Each table test builds bytes in memory, has the fixture mount and load them, then reads
 * effectId, whose slots follow the order of kQuelboMotionNames.
 */
#include "src/minigame/15Quelbo/quelbo_effect_def.h"

#include <gtest/gtest.h>

#include "tests/src/minigame/15Quelbo/quelbo_fixture.h"
#include "tests/support/bin_table_writer.h"

namespace {

using namespace mng_quelbo;

class QuelboEffectDef : public quelbo_test::QuelboFiles {
protected:
    // The mount must come before the constructor and the pump after it, since pumping completes
    // the pending file request. The caller deletes the result.
    CFileEffectDef* Load(const std::string& bytes) {
        Mount("data/minigame/quelbo", {{"quelbo_effect_def.bin", bytes}});
        auto* def = new CFileEffectDef(kQuelboEffectDefPath, 12);
        PumpFiles();
        EXPECT_TRUE(def->IsLoaded());
        return def;
    }
};

TEST_F(QuelboEffectDef, EffectCodesBecomeIds) {
    struct Case {
        const char* code;
        int32_t want;
    };
    // Letters count from zero in base 26, then the number is added to 10000 times that: ABc is (0
    // * 26 + 1) * 26 + 2 = 28, giving 280012.
    constexpr Case kCases[] = {{"ABc12", 280012}, {"AAa0", 0}, {"ZZz9", ((25 * 26 + 25) * 26 + 25) * 10000 + 9}};
    for (const Case& c : kCases) EXPECT_EQ(ParseEffectCode(c.code), c.want) << c.code;
    // No code gives -1, because 0 is a real id (AAa0).
    EXPECT_EQ(ParseEffectCode(""), -1);
    EXPECT_EQ(ParseEffectCode(nullptr), -1);
}

TEST_F(QuelboEffectDef, TheFirstRowOfAMotionWinsAndUnknownNamesAreIgnored) {
    const std::vector<std::vector<std::string>> rows = {
        {"x", "QZ_THINK_01_F", "ABc12"},
        {"x", "QZ_THINK_01_F", "ABc99"},
        {"x", "QZ_WAIT_08_M", "ABc1"},  // the male list has no eighth wait motion
        {"x", "QZ_WAIT_08_F", "BAa3"},
        {"x", "VS_RST_WIN_02_M", "AAb7"},
    };
    CFileEffectDef* def = Load(zelk_test::write_bin_table(zelk_test::bin_text_grid(rows, 3), uint32_t(rows.size())));
    EXPECT_EQ(def->effectId[35], 280012);
    EXPECT_EQ(def->effectId[49], (26 * 26) * 10000 + 3);
    EXPECT_EQ(def->effectId[114], 10007);
    // Five rows fill three slots: one repeats a motion, one names none.
    int32_t set = 0;
    for (int32_t id : def->effectId) set += id != -1 ? 1 : 0;
    EXPECT_EQ(set, 3);
    EXPECT_TRUE(def->ready);
    EXPECT_EQ(def->buffer, nullptr);  // only the ids are kept
    delete def;
}

TEST_F(QuelboEffectDef, ADamagedFileLeavesNoEffects) {
    CFileEffectDef* def = Load("not a table at all");
    EXPECT_TRUE(def->ready);
    for (int32_t id : def->effectId) EXPECT_EQ(id, -1);
    delete def;
}

TEST(QuelboMotionNames, FemaleAndMaleListsKeepTheirOrder) {
    // These positions index effectId too, so reordering names would move ids to other motions.
    EXPECT_STREQ(kQuelboMotionNames[0], "CLS_RST_00_F");
    EXPECT_STREQ(kQuelboMotionNames[57], "VS_RST_WIN_02_F");
    EXPECT_STREQ(kQuelboMotionNames[63], "QZ_ANSWER_01_LOSE_01_M");
    EXPECT_STREQ(kQuelboMotionNames[114], "VS_RST_WIN_02_M");
}

}  // namespace
