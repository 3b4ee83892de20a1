// Feeds any bytes as a rain settings file ("rain%d%d"): the reader, then the streak rain running a few
// frames on what it read (drops, splashes, shelters). A read outside the data, undefined arithmetic, a leak
// or a crash is a finding.
#include <cstddef>
#include <cstdint>

#include "fuzz/weather_world.h"
#include "src/effect/effect_rain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    CEffectFileManager* files = WeatherFuzzWorld();
    RainSettings s;
    ReadRainSettings(s, data, uint32_t(size));
    files->Release(kRainSettingsRow, 0);
    files->StoreData(kRainSettingsRow, 0, data, uint32_t(size), "rain00", false);
    auto* rain = dynamic_cast<CActRainManager*>(CreateAction(kActionIdRainManager, nullptr));
    if (rain == nullptr) return 0;
    rain->SetRainType(0);
    for (int i = 0; i < 3; ++i) {
        rain->PostUpdate();
        rain->Draw();
    }
    rain->DestroyNow();
    return 0;
}
