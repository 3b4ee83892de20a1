// Brings arbitrary bytes into native order as a loaded light-animation file and reads them as a record: a
// read outside the bytes, or a key count or key index that the reader lets past the eight keys, is a finding.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "src/effect/light_anim_data.h"
#include "src/stage/light_animation.h"

namespace {
volatile uint64_t g_lightAnimSink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    PrepareLightAnimData(bytes.data(), uint32_t(bytes.size()));
    SLightAnimRecord r;
    if (!ReadLightAnimRecord(bytes.data(), bytes.size(), &r)) return 0;
    for (const SLightAnimTiming* t : {&r.colour, &r.intensity}) {
        if (t->count > kLightAnimKeys || t->current >= kLightAnimKeys || t->next >= kLightAnimKeys) std::abort();
        g_lightAnimSink = g_lightAnimSink + t->durations[t->current] + t->kinds[t->next];
    }
    g_lightAnimSink = g_lightAnimSink + r.colourKeys[r.colour.current] + (r.intensityKeys[r.intensity.next] != 0.0f);
    return 0;
}
