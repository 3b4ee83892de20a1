// Feeds arbitrary bytes as the element data of the weather timeline players that read floats from it: the
// window-rain look (nine floats), the sea frame play (offset and rate) and the sea override (a whole
// block). Each begins, updates and ends on the bytes, which sit in an allocation of exactly their size: a
// read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_sea_params.h"
#include "src/effect/effect_window_rain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    EffectCmnData element;
    element.kind = bytes.get();
    element.kindSize = uint32_t(size);
    EffectEventParams params;
    params.element = &element;
    params.time = 3.0f;

    EffectWindowRainEventPlayer look;
    look.Begin(params);
    WindowRainParams p;
    GetWindowRainParams(&p);
    look.End();

    EffectSeaFramePlayEventPlayer frames;
    if (frames.Begin(params)) frames.Update(params);
    frames.End();

    EffectSeaDataOverriderEventPlayer override_;
    override_.Begin(params);
    override_.End();
    return 0;
}
