// Feeds arbitrary bytes to the liquid-in-a-glass records: the parameter record in both byte orders (too
// short must be refused), the level overrider's record, and the cut-scene player's element; what is read
// drives a liquid in a small glass for a few steps of several lengths and builds its surface ring's count.
// The bytes sit in an allocation of exactly their size: a read outside it, a crash or a leak is a finding.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/model/model_instance.h"
#include "src/effect/effect_glass_water.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_screen_bounds.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/glass_water_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
volatile float g_sink = 0.0f;

// The parameter record in both byte orders, the cut-scene element's kind data and the level overrider's.
std::vector<std::vector<uint8_t>> Seeds() {
    using namespace zelk_test;
    const glass_water_record r;
    return {glass_water_param_bytes(r, false), glass_water_param_bytes(r, true), glass_water_event_kind(r),
            glass_water_overrider_kind(0.0f, 0.0f, 10.0f, 0.5f, -0.5f)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    for (bool big : {false, true}) {
        GlassWaterParam p;
        if (!ReadGlassWaterParam(&p, bytes.get(), size, big)) continue;
        static vqd::cgs_model model;
        std::memset(&model, 0, sizeof model);
        model.bounds[0][1] = 0.5f;
        model.bounds[1][0] = model.bounds[1][2] = 0.03f;
        model.bounds[1][1] = 0.5f;
        // A liquid set up as Init does, without its water map.
        EffectGlassWaterElem l;
        l.param = p;
        l.glassModel = &model;
        const float zero[3] = {0.0f, 0.5f, 0.0f};
        const float half[3] = {0.03f, 0.5f, 0.03f};
        float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        GetBoxCorners(l.localCorners, zero, half, identity);
        l.UpdateWorldCorners();
        l.volume = 0.06f * 0.06f;
        l.ringRadius = 0.03f * p.F(27);
        g_sink = g_sink + float(RingSegmentCount(l.ringRadius, 0.001f * p.F(28)));
        for (float step : {1.0f, 2.5f, 0.25f}) {
            l.model[3][0] += step * 0.01f;
            l.Simulate(step);
        }
        g_sink = g_sink + l.GetLevel() + l.slosh;
    }
    float values[5];
    if (ReadGlassWaterOverrider(values, bytes.get(), size)) {
        EffectGlassWaterOverriderEventPlayer o;
        std::memcpy(o.values, values, sizeof values);
        g_sink = g_sink + o.LevelAt(values[0], values[1], values[2]);
    }
    // The cut-scene player refuses the element without a pose; with one it needs a water map it cannot
    // have here, and so must leave nothing behind either way.
    EffectCmnData element;
    element.kind = bytes.get();
    element.kindSize = uint32_t(size);
    EffectEventParams params;
    params.element = &element;
    EffectGlassWaterEventPlayer player;
    g_sink = g_sink + (player.Begin(params) ? 1.0f : 0.0f);
    return 0;
}
