// The lanterns' default wind readers: the stage's wind where it stands, none without a stage wind.
#include <gtest/gtest.h>

#include "src/stage/stage_wind.h"
#include "src/stage_parts/stage_parts_lantern.h"

TEST(LanternStageWind, ReadsTheStageWindAtTheLanternsPlaceAndNothingWithoutOne) {
    CStageWind* saved = g_pStageWind;
    CStageWind wind;
    wind.ApplyStageSettings(0x2000, 0x1000, 2.0f, 0.5f, 1.0f);
    for (int i = 0; i < 7; ++i) wind.Update();
    g_pStageWind = &wind;
    const float places[][4] = {{0, 0, 0, 1}, {37.5f, 2, -120, 1}};
    for (const auto& p : places) {
        EXPECT_FLOAT_EQ(LanternStageWindSwayAt(p), wind.power.GetSwayAt(p)) << p[0];
        EXPECT_GE(LanternStageWindSwayAt(p), 0.5f);
    }
    // The two places must differ, or a reader that ignored the position would pass the checks
    // above.
    EXPECT_NE(LanternStageWindSwayAt(places[0]), LanternStageWindSwayAt(places[1]));
    float dir[4];
    LanternStageWindDirection(dir);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(dir[i], wind.GetDirection()[i]) << i;

    // The array still holds the direction read above, so the zeros below prove that the reader
    // writes all four components itself when there is no stage wind, instead of leaving the
    // caller's values alone.
    g_pStageWind = nullptr;
    EXPECT_EQ(LanternStageWindSwayAt(places[1]), 0.0f);
    LanternStageWindDirection(dir);
    for (float v : dir) EXPECT_EQ(v, 0.0f);
    g_pStageWind = saved;
}
