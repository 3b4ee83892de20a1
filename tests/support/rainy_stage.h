// A rainy stage for tests that ask where rain falls: loads a stage with no areas (no stage list in the file
// system) whose flag record has range checks on, in rain, steps it until it has loaded and gives its rain
// area a rain map wet exactly in the world cells [x0, x1) x [z0, z1). The map lives as long as this object,
// which takes it out of the stage's rain area again (when the stage still exists).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/action/action_manager.h"
#include "src/file/file_stage_flag.h"
#include "src/mission/mission_flags.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_rain.h"
#include "tests/support/rain_writer.h"
#include "tests/support/stage_flag_writer.h"

namespace zelk_test {

class RainyStage {
public:
    RainyStage(CActionStage* stage, int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t stageId = 3)
        : stage_(stage) {
        std::vector<StageFlagSpec> records(size_t(stageId) + 1);
        records[size_t(stageId)].stageBits = 0x1000;  // range checks on
        const std::string flags = StageFlagFile(records);
        stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(flags.data()), flags.size());
        const int32_t savedWeather = g_GameWeather;
        g_GameWeather = 1;
        stage->Load(stageId, 0, 0);
        g_GameWeather = savedWeather;
        for (int i = 0; i < 8 && stage->IsLoaded() == 0; ++i) stage->Update();
        loaded = stage->IsLoaded() != 0;

        const int32_t origin = int32_t(stage::kRainMapOrigin);
        std::vector<std::pair<uint32_t, uint32_t>> cells;
        for (int32_t z = z0; z < z1; ++z)
            for (int32_t x = x0; x < x1; ++x) cells.push_back({uint32_t(x + origin), uint32_t(z + origin)});
        const uint32_t size = uint32_t(2 * origin);
        const std::string bytes = RainMapFile(size, size, cells);
        map_ = std::make_unique<stage::CFileStageRainMap>("rain.map", 4, 0, 0);
        map_->Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        stage::CFileStageRainMap* files[] = {map_.get()};
        if (stage->rain != nullptr) stage->rain->SetRainMapFile(files, 1);
    }
    ~RainyStage() {
        if (dynamic_cast<CActionStage*>(GetActionById(7)) == stage_ && stage_->rain != nullptr)
            stage_->rain->ForgetLoader(map_.get());
    }
    RainyStage(const RainyStage&) = delete;
    RainyStage& operator=(const RainyStage&) = delete;

    bool loaded = false;

private:
    CActionStage* stage_;
    std::unique_ptr<stage::CFileStageRainMap> map_;
};

}  // namespace zelk_test
