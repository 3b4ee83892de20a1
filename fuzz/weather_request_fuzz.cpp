// Feeds any bytes as the timeline requests of the camera-volume weather: the first byte picks the action
// (second rain, third rain, front rain, snow), the rest is cut into requests of the sizes the timeline
// elements send, each queued and taken over a few frames. A read outside the data, undefined arithmetic, a
// leak or a crash is a finding.
#include <cstddef>
#include <cstdint>

#include "fuzz/weather_world.h"
#include "src/effect/weather_managers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    WeatherFuzzWorld();
    static constexpr int32_t kIds[4] = {kActionIdRain2Manager, kActionIdRain3Manager, kActionIdFrontRainManager,
                                        kActionIdSnowManager};
    const int32_t id = kIds[data[0] & 3];
    // The request length follows the second byte: any length up to the slot size.
    const uint32_t length = size > 1 ? uint32_t(data[1]) % (CActWeatherRequestManager::kMaxRequestBytes + 1) : 0;
    auto* m = dynamic_cast<CActWeatherRequestManager*>(CreateAction(id, nullptr));
    if (m == nullptr) return 0;
    size_t at = 2;
    for (int frame = 0; frame < 4; ++frame) {
        for (int i = 0; i < 3 && length > 0 && at + length <= size; ++i, at += length) m->AddRequest(data + at, length);
        m->PostUpdate();
        m->Draw();
    }
    m->DestroyNow();
    SetSnowParams(&kSnowDefaults);
    return 0;
}
