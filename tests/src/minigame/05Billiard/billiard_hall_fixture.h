// A saved game, an action manager and the story flags for the billiards tests; the flags a test sets are
// cleared again afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"

class BilliardHallTest : public ::testing::Test {
public:
    // Every named flag the hall reads or writes.
    static constexpr int32_t kHallFlags[] = {2,   3,   14,  103, 104, 105,  106,  420,  421,  422,  423,  424, 425,
                                             426, 427, 428, 569, 601, 622, 1243, 1244, 1245, 1246, 1247, 1248, 1249, 1250, 1251, 1252, 1253, 1254, 1361, 1362, 1393, 1394};

protected:
    void SetUp() override {
        savedFade = g_ScreenFade;
        ScreenFadeReset();  // the hall waits for any running fade before it greets
        savedData = g_pSaveData;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        savedManager = g_pActionManager;
        g_pActionManager = &manager;
        for (int32_t n : kHallFlags) CScenarioState::SetNamedFlag(n, 0);
    }
    void TearDown() override {
        for (int32_t n : kHallFlags) CScenarioState::SetNamedFlag(n, 0);
        // Actions the visit killed on its way out (the rule book's page viewer) go with the test's manager.
        manager.FlushDestroyQueue();
        g_pActionManager = savedManager;
        g_pSaveData = savedData;
        g_ScreenFade = savedFade;  // a result that faded out leaves the next visit unfaded
    }
    static void Flag(int32_t n, int32_t v = 1) { CScenarioState::SetNamedFlag(n, v); }
    static bool IsSet(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }

    CActionManager manager;
    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
    CActionManager* savedManager = nullptr;
    ScreenFadeState savedFade{};
};
