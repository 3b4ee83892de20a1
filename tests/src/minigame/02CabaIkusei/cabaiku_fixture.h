// Shared set-up of the club-training tests: a fresh game data record, a clean story state, a known shared
// generator, a club-training manager, and helpers that hand table bytes to a loader as delivered files.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "src/action/action_visible_manager.h"
#include "src/action/screen_fade.h"
#include "src/file/file_csv.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"

namespace cabaiku_test {

class CabaikuTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedData = g_pSaveData;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        ResetStory();
        savedRandom = g_Random15State;
        // The office and editor fade the screen; the fade is game-wide and nothing here steps it to its end.
        savedFade = g_ScreenFade;
        ScreenFadeReset();
        // The world's people are ready to be shown, as the visibility pass reports in the game.
        savedWorldReady = g_worldReady;
        g_worldReady = 1;
        manager = new CActionCabaikuManager();
    }
    void TearDown() override {
        delete manager;
        g_pSaveData = savedData;
        g_Random15State = savedRandom;
        g_ScreenFade = savedFade;
        g_worldReady = savedWorldReady;
        ResetStory();
    }
    static void ResetStory() {
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        std::memset(CScenarioState::s_namedPairs, 0, sizeof CScenarioState::s_namedPairs);
        CScenarioState::s_exists = true;
    }
    static void Flag(int32_t n, int32_t v = 1) { CScenarioState::SetNamedFlag(n, v); }
    static bool IsSet(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }
    static CabaikuValues Girl() { return GetCurrentCabaikuGirl().Values(); }
    // Hands bytes to a table loader as the file manager delivers a finished load.
    static void Deliver(CFileCSV* t, std::string& bytes) {
        t->externalBuffer = true;
        t->buffer = bytes.data();
        t->size = uint32_t(bytes.size());
        t->result = 1;
        t->loaded = true;
        t->OnLoaded(t->size, 1, 0);
    }

    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
    uint32_t savedRandom = 0;
    ScreenFadeState savedFade{};
    uint8_t savedWorldReady = 0;
    CActionCabaikuManager* manager = nullptr;
};

}  // namespace cabaiku_test
