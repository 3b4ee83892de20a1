// Takes arbitrary bytes as a heat action's effect-definition array (first byte: byte order, next two: the
// count), reads its definitions as a loaded table's (strings checked one by one) and, when the conversion
// accepts it, reads every definition and walks every string it names: any
// read outside the image is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/hact/hact_template_effects_defs.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/hact_effect_def_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
volatile uint64_t g_hactDefSink;


// Definitions with strings (and one without) in both byte orders, behind the order byte (with the array's
// place) and the two count bytes.
std::vector<std::vector<uint8_t>> Seeds() {
    using namespace zelk_test;
    HactEffectDefSpec a;
    a.name = "effect_a";
    a.type = 2;
    a.s1 = "bone";
    a.s3 = "sound";
    a.params[0] = HactParamFloat(0.5f);
    HactEffectDefSpec b;
    b.type = 7;
    std::vector<std::vector<uint8_t>> out;
    for (bool big : {false, true}) {
        for (size_t lead : {size_t(0), size_t(8)}) {
            std::vector<uint8_t> s = {uint8_t(lead << 1 | (big ? 1 : 0)), 2, 0};
            const std::vector<uint8_t> defs = WriteHactEffectDefs({a, b}, big, lead);
            s.insert(s.end(), defs.begin(), defs.end());
            out.push_back(s);
        }
    }
    return out;
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const bool big = (data[0] & 1) != 0;
    const uint32_t count = uint32_t(data[1]) | uint32_t(data[2]) << 8;
    const size_t arrayPos = data[0] >> 1;
    // An exact-size copy so that the sanitizer sees every byte past the end.
    std::vector<uint8_t> image(data + 3, data + size);
    // A loaded table's definitions read with their strings checked against the table, converted or not.
    for (uint32_t i = 0; i < count && i < 64; ++i) {
        const size_t at = arrayPos + size_t(i) * kHActEffectDefSize;
        if (at > image.size()) break;
        const HActEffectDefFields f = EffectDefFieldsIn(image.data() + at, image.data(), image.size());
        for (const char* s : {f.name, f.s1, f.s2, f.s3, f.s4})
            if (s != nullptr) g_hactDefSink = g_hactDefSink + std::strlen(s);
    }
    if (ConvertEffectDefinitions(image.data(), image.size(), arrayPos, count, big) != 0) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        HActEffectDefFields f;
        if (!ReadEffectDefinition(image.data(), image.size(), arrayPos + size_t(i) * kHActEffectDefSize, &f)) {
            __builtin_trap();  // an accepted array must read back
        }
        for (const char* s : {f.name, f.s1, f.s2, f.s3, f.s4})
            if (s != nullptr) g_hactDefSink = g_hactDefSink + std::strlen(s);
        char text[128];
        CopyEffectDefText(text, sizeof text, f.s1);
        g_hactDefSink = g_hactDefSink + uint64_t(text[0]) + f.params[0];
    }
    return 0;
}
