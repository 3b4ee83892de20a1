// A scenario.bin made by the scenario file writer, handed to a scenario manager as its loader would after a
// load with result 1, for the tests of the code that asks the manager to act. The manager answers from the
// model again once the object goes. Header-only: only the test programs that use it link the manager.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/file/file_manager.h"
#include "src/file/file_scenario_data.h"
#include "src/mission/scenario_manager.h"
#include "tests/support/scenario_file_writer.h"

namespace zelk_test {

class InstalledScenarioData {
public:
    InstalledScenarioData(CScenarioManager& manager, const ScenarioFileSpec& spec) : m_manager(manager) {
        const std::string bytes = write_scenario_data(spec);
        m_image.assign(bytes.begin(), bytes.end());
        // Made away from any file manager, so that no real load of the name is queued behind the image.
        CFileManager* const files = g_pFileManager;
        g_pFileManager = nullptr;
        auto* file = new CFileScenarioData("scenario.bin", 2u, 1u, 0);
        m_converted = file->Convert(m_image.data(), uint32_t(m_image.size()));
        EXPECT_TRUE(m_converted) << "the writer's scenario.bin was refused";
        file->result = 1;
        delete m_manager.files[0];
        m_manager.files[0] = file;
        g_pFileManager = files;
    }
    ~InstalledScenarioData() {
        CFileManager* const files = g_pFileManager;
        g_pFileManager = nullptr;
        delete m_manager.files[0];
        m_manager.files[0] = nullptr;
        g_pFileManager = files;
    }
    InstalledScenarioData(const InstalledScenarioData&) = delete;
    InstalledScenarioData& operator=(const InstalledScenarioData&) = delete;
    bool Converted() const { return m_converted; }

private:
    CScenarioManager& m_manager;
    std::vector<uint8_t> m_image;
    bool m_converted = false;
};

// A group of one entry whose id is (number << 16) | index, as the stage warp and the show pub name theirs.
inline ScenarioGroupSpec SingleScenarioGroup(uint32_t number, int32_t kind, uint32_t index, int32_t missionType) {
    ScenarioGroupSpec g;
    g.number = number;
    g.kind = kind;
    g.first = index;
    ScenarioEntrySpec e;
    e.missionType = missionType;
    g.entries = {e};
    return g;
}

}  // namespace zelk_test
