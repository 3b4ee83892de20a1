// Feeds any bytes as the stage's weather records: the first byte picks the rain-filter record (8 words) or
// the snow record (23 words), the rest is the record. The filter's constants are worked out from it, the
// snow runs a few frames on it. A read outside the data, undefined arithmetic, a leak or a crash is a
// finding.
#include <cstddef>
#include <cstdint>

#include "fuzz/weather_world.h"
#include "src/effect/effect_rain_filter.h"
#include "src/effect/weather_managers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 1024) return 0;
    WeatherFuzzWorld();
    const uint8_t* record = data + 1;
    const uint32_t bytes = uint32_t(size - 1);
    if ((data[0] & 1) == 0) {
        SetRainFilterParamsFromStage(record, bytes);
        const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2, 0, 1};
        RainFilterConstants k;
        for (float fade : {0.0f, 0.5f, 1.0f}) ComputeRainFilterConstants(GlobalRainFilterParams(), fade, view, &k);
        ReleaseEffectRainFilter();
        return 0;
    }
    SetSnowParamsFromStage(record, bytes);
    auto* snow = dynamic_cast<CActSnowManager*>(CreateAction(kActionIdSnowManager, nullptr));
    if (snow != nullptr) {
        for (int i = 0; i < 3; ++i) {
            snow->PostUpdate();
            snow->Draw();
        }
        snow->DestroyNow();
    }
    SetSnowParamsFromStage(nullptr, 0);
    return 0;
}
