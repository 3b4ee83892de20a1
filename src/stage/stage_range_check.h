// The stage's range checks, camera intrusion ranges and load test, as the stage action uses them. Minimal for
// now: the range data and the intrusion ranges are not loaded; the range checks answer from boxes that the
// stage (or a test) places, and the load test is ready unless told otherwise.
#pragma once

#include <cstdint>

namespace stage {

class CStageRangeCheckMan {
public:
    static constexpr int32_t kMaxBoxes = 8;
    // Told the weather at load; sets the stage's scene flag "SCN000" for weathers 1 and 2.
    void SetWeather(int32_t weather) {
        this->weather = weather;
        sceneFlag000 = (weather == 1 || weather == 2) ? 1 : 0;
    }
    void LoadRanges(int32_t weather) {
        ++loads;
        loadedWeather = weather;
    }
    void ClearRangeState(int32_t) { ++clears; }
    void ClearRangeValues(int32_t) { ++clears; }
    void Reset() {
        ++resets;
        boxCount = 0;
    }
    void Update() {}
    void Draw() {}
    // 1 when the point lies in one of the boxes (min x, y, z, max x, y, z).
    int32_t Check(const float* p) const {
        for (int32_t i = 0; i < boxCount && i < kMaxBoxes; ++i) {
            const float* b = boxes[i];
            if (p[0] >= b[0] && p[1] >= b[1] && p[2] >= b[2] && p[0] <= b[3] && p[1] <= b[4] && p[2] <= b[5])
                return 1;
        }
        return 0;
    }
    int32_t weather = 0;
    int32_t sceneFlag000 = 0;
    int32_t loadedWeather = -1;
    int32_t loads = 0, clears = 0, resets = 0;
    int32_t boxCount = 0;
    float boxes[kMaxBoxes][6] = {};
};

class CStageRangeCamIntrMan {
public:
    void Update() { ++updates; }
    void Reset() { ++resets; }
    void Draw() {}
    int32_t updates = 0, resets = 0;
};

class StageLoadTest {
public:
    void Reset() { ++resets; }
    void Update() { ++updates; }
    bool IsReady() const { return ready; }
    bool ready = true;
    int32_t resets = 0, updates = 0;
};

}  // namespace stage
