#include <gtest/gtest.h>

#include "src/action/action_signal_manager.h"
#include "src/mission/mission_flags.h"
#include "src/wanderer/walk_path_body.h"

namespace {

// The walks read the traffic-signal action's pedestrian light and the game's weather word as they stand.
TEST(WireWorldTest, WalksReadThePedestrianLightAndTheWeather) {
    const int32_t light = PedestrianSignalColour;
    const int32_t weather = g_GameWeather;
    WalkBody body;
    for (int32_t colour : {kSignalGo, kSignalCaution, kSignalStop, kSignalClearing}) {
        PedestrianSignalColour = colour;
        EXPECT_EQ(body.PedestrianSignalState(), colour);
    }
    for (int32_t w : {0, 1}) {
        g_GameWeather = w;
        EXPECT_EQ(body.Weather(), w);
    }
    PedestrianSignalColour = light;
    g_GameWeather = weather;
}

}  // namespace
