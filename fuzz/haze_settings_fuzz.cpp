// Feeds any bytes as a haze settings file ("haze%d%d", the record in the second half of a long file): the
// reader, then the haze running a few frames on what it read. A read outside the data, undefined
// arithmetic, a leak or a crash is a finding.
#include <cstddef>
#include <cstdint>

#include "fuzz/weather_world.h"
#include "src/effect/effect_haze.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    CEffectFileManager* files = WeatherFuzzWorld();
    HazeSettings s;
    ReadHazeSettings(s, data, uint32_t(size));
    files->Release(kHazeSettingsRow, 1);
    files->StoreData(kHazeSettingsRow, 1, data, uint32_t(size), "haze01", false);
    auto* haze = dynamic_cast<CActHazeManager*>(CreateAction(kActionIdHazeManager, nullptr));
    if (haze == nullptr) return 0;
    haze->SetHazeType(1);
    for (int i = 0; i < 3; ++i) {
        haze->PostUpdate();
        haze->Draw();
    }
    haze->DestroyNow();
    return 0;
}
