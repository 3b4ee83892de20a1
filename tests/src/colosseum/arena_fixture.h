// A saved game and a protagonist for the arena tests, the arena state put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "src/colosseum/arena_records.h"
#include "src/colosseum/arena_state.h"
#include "src/file/file_tougijyo.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"
#include "tests/support/arena_state_scope.h"
#include "tests/support/scenario_tables_scope.h"

class ArenaTest : public ::testing::Test {
protected:
    // Every arena test starts from empty story flags and leaves the flags and the arena state as it found them.
    zelk_test::ScenarioTablesScope tables{true};
    zelk_test::ArenaStateScope arena;

    void SetUp() override {
        savedData = g_pSaveData;
        savedProtagonist = ProtagonistStandIn;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        ProtagonistStandIn = 1;
        std::memcpy(savedParams, ArenaOpponentParams, sizeof savedParams);
        savedKind = ArenaTournamentKind;
        savedMode = ArenaModeActive;
        savedRandom = g_Random15State;
    }
    void TearDown() override {
        g_pSaveData = savedData;
        ProtagonistStandIn = savedProtagonist;
        std::memcpy(ArenaOpponentParams, savedParams, sizeof savedParams);
        ArenaTournamentKind = savedKind;
        ArenaModeActive = savedMode;
        g_Random15State = savedRandom;
        for (int32_t n : touchedFlags) CScenarioState::SetNamedFlag(n, 0);
    }
    void Flag(int32_t n, int32_t v = 1) {
        CScenarioState::SetNamedFlag(n, v);
        touchedFlags.push_back(n);
    }
    // Wins (or losses) against a fighter in a kind, for protagonist p's copy.
    void Record(int32_t p, uint32_t base, int32_t kind, int32_t fighter, uint16_t v, uint32_t rowBytes = 100) {
        ArenaRecordWrite(p, base + rowBytes * uint32_t(kind) + 2 * uint32_t(fighter), 2, v);
    }
    static constexpr uint32_t kWinsAt = 256, kLossesAt = 1556, kTagWinsAt = 2936, kTagLossesAt = 3456, kChampionshipsAt = 30;
    void WinAllKinds(int32_t p) {
        for (int32_t k = 1; k < 13; ++k) ArenaRecordWrite(p, kChampionshipsAt + 2 * uint32_t(k), 2, 1);
    }

    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
    int32_t savedProtagonist = 0;
    uint8_t savedParams[5][4] = {};
    int32_t savedKind = 0, savedMode = 0;
    uint32_t savedRandom = 0;
    std::vector<int32_t> touchedFlags;
};

// Hands a table's bytes to a loader as the file manager would deliver them.
inline void DeliverArenaTable(CFileTougijyoTable& t, std::string& bytes) {
    t.externalBuffer = true;
    t.buffer = bytes.data();
    t.size = uint32_t(bytes.size());
    t.result = 1;
    t.loaded = true;
    t.OnLoaded(t.size, 1, 0);
}

// Binds one element of a text table to a test text, as the string table would, and puts the old one back.
class ScopedArenaText {
public:
    ScopedArenaText(const char*& element, const char* text) : element_(element), saved_(element) { element = text; }
    ~ScopedArenaText() { element_ = saved_; }
    ScopedArenaText(const ScopedArenaText&) = delete;
    ScopedArenaText& operator=(const ScopedArenaText&) = delete;

private:
    const char*& element_;
    const char* saved_;
};
