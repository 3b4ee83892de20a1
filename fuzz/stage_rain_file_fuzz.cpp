// Feeds any bytes to the rain-streak reader and the rain-map reader and walks what they accept: every
// record's vectors and its entry, and a spread of map cells. A read outside the data, a leak or a crash is
// a finding.
#include <cstddef>
#include <cstdint>

#include "src/stage/stage_rain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    stage::CFileStageRain streaks(nullptr, 2, 0, 0);
    const bool ok = streaks.Parse(data, size);
    const stage::StageRainView& view = streaks.GetView();
    if (!ok && view.GetCount() != 0) __builtin_trap();
    volatile uint32_t sink = 0;
    for (uint32_t i = 0; i <= view.GetCount(); ++i) {
        float v[4];
        view.GetTranslation(i, v);
        view.GetScale(i, v);
        const uint32_t* entry = view.GetEntry(i);
        if (i < view.GetCount() && entry == nullptr) __builtin_trap();
        if (entry != nullptr) sink = sink + entry[0] + entry[3];
    }
    stage::CFileStageRainMap map(nullptr, 2, 0, 0);
    map.Parse(data, size);
    for (float x = -300.0f; x < 300.0f; x += 37.5f)
        for (float z = -300.0f; z < 300.0f; z += 41.25f) sink = sink + uint32_t(map.IsRainCell(x, z));
    return 0;
}
