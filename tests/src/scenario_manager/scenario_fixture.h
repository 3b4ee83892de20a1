// A scenario manager over tables made by the writers, a live story state and a game data record, for the
// tests of the manager and of the scenario type selection.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "src/file/file_player_pos.h"
#include "src/file/file_scenario_data.h"
#include "src/mission/mission_stack.h"
#include "src/mission/scenario_manager.h"
#include "src/msg/language_index.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "tests/support/scenario_file_writer.h"
#include "tests/support/scenario_state_writer.h"

namespace scenario_test {

// Story flags: groups 0-8 of eight flags "G<g>_<b>", but group 7's are "F7_<b>" and bit 3 is "F_FIGHT" (the
// names of one group start alike). Named flag 2 is (0, 5);
// named flags 15-18 are (8, 0)-(8, 3).
inline zelk_test::ScenarioStateDesc StoryFlags() {
    zelk_test::ScenarioStateDesc d;
    for (int g = 0; g < 9; ++g) {
        zelk_test::ScenarioStateDesc::Group group;
        group.name = "GROUP" + std::to_string(g);
        for (int b = 0; b < 8; ++b)
            group.flags.push_back(g == 7 && b == 3 ? "F_FIGHT" : (g == 7 ? "F" : "G") + std::to_string(g) + "_" + std::to_string(b));
        d.groups.push_back(group);
    }
    d.namedFlags.assign(60, {0, 7});
    d.namedFlags[2] = {0, 5};
    for (int i = 0; i < 4; ++i) d.namedFlags[15 + i] = {8, uint16_t(i)};
    return d;
}

class ScenarioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedData = g_pSaveData;
        savedManager = g_pScenarioManager;
        save = std::make_unique<CSaveData>();
        g_pSaveData = save.get();
        stateImage = zelk_test::write_scenario_state(StoryFlags());
        ASSERT_NE(CScenarioState::CreateFromImage(stateImage.data(), uint32_t(stateImage.size())), nullptr);
        manager = std::make_unique<CScenarioManager>();
        g_pScenarioManager = manager.get();
        CMissionStack::SetScenarioId(kNoScenario);
        CMissionStack::SetSecondScenarioId(0);
        g_ScenarioSpecialStart = 0;
        g_MissionCommandRequests.clear();
        SetLanguageIndex(3);
    }
    void TearDown() override {
        g_pScenarioManager = savedManager;
        manager.reset();
        CScenarioState::Destroy();
        g_pSaveData = savedData;
        CMissionStack::SetScenarioId(kNoScenario);
        CMissionStack::SetSecondScenarioId(0);
        g_ScenarioSpecialStart = 0;
        SetLanguageIndex(3);
    }
    // Hands the manager a scenario.bin made from the description, as its loader would after a load with result 1.
    void Scenarios(const zelk_test::ScenarioFileSpec& spec) {
        const std::string bytes = zelk_test::write_scenario_data(spec);
        scenarioImage.assign(bytes.begin(), bytes.end());
        auto* file = new CFileScenarioData("scenario.bin", 2u, 1u, 0);
        ASSERT_TRUE(file->Convert(scenarioImage.data(), uint32_t(scenarioImage.size())));
        file->result = 1;
        delete manager->files[0];
        manager->files[0] = file;
    }
    void PlayerPositions(const std::vector<zelk_test::PlayerPosSpec>& entries) {
        const std::string bytes = zelk_test::write_player_pos(entries);
        positionImage.assign(bytes.begin(), bytes.end());
        auto* file = new CFilePlayerPos("player_pos.bin", 2u, 1u, 0);
        ASSERT_TRUE(file->Convert(positionImage.data(), uint32_t(positionImage.size())));
        file->result = 1;
        delete manager->files[3];
        manager->files[3] = file;
    }
    static int32_t Flag(int32_t g, int32_t b) { return CScenarioState::TestFlag(g, b, 1); }

    std::unique_ptr<CSaveData> save;
    std::unique_ptr<CScenarioManager> manager;
    std::vector<uint8_t> stateImage, scenarioImage, positionImage;
    CSaveData* savedData = nullptr;
    CScenarioManager* savedManager = nullptr;
};

// One group of entries with consecutive ids from index 0.
inline zelk_test::ScenarioGroupSpec Group(uint32_t number, int32_t kind, std::vector<zelk_test::ScenarioEntrySpec> entries,
                                          const char* name = nullptr) {
    zelk_test::ScenarioGroupSpec g;
    g.number = number;
    g.kind = kind;
    g.entries = std::move(entries);
    if (name != nullptr) g.name = name;
    return g;
}

inline zelk_test::ScenarioEntrySpec Entry(int32_t kind, int32_t missionType, int32_t next = -1) {
    zelk_test::ScenarioEntrySpec e;
    e.kind = kind;
    e.missionType = missionType;
    e.next = next;
    return e;
}

}  // namespace scenario_test
