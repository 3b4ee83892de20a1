// Feeds arbitrary bytes to the aura's bone remap: the bytes are cut into node names (at zero bytes), made
// into a model's node-name table and the standard skeleton is mapped onto it; the matrices are then copied
// from a source whose size comes from the data. A remap or copy outside the source is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "src/effect/effect_aura2.h"
#include "src/fighter/name_key.h"

namespace {
volatile float g_sink = 0.0f;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 14)) return 0;
    std::vector<vqd::gs_name_key> keys;
    std::string name;
    for (size_t i = 0; i <= size && keys.size() < 300; ++i) {
        if (i == size || data[i] == 0) {
            vqd::gs_name_key key;
            MakeNameKey(key.bytes, name.c_str());
            keys.push_back(key);
            name.clear();
        } else if (name.size() < 40) {
            name.push_back(char(data[i]));
        }
    }
    vqd::cgs_name_table* table = keys.empty() ? nullptr : vqd::cgs_name_table_acquire(keys.data(), uint32_t(keys.size()));
    EffectAura2Event element;
    EffectAura2Event::MapBonesByNames(element.remap, table);
    const int32_t count = size > 0 ? int32_t(data[size - 1] % 100) : 0;
    std::vector<float> source(size_t(count > 0 ? count : 1) * 16, 1.0f);
    element.SetBoneMatrices(reinterpret_cast<const float(*)[16]>(source.data()), count);
    for (int32_t i = 0; i < element.boneCount; ++i) g_sink = g_sink + element.boneMatrices[i][0] + float(element.remap[i]);
    if (table != nullptr) vqd::cgs_name_table_release(table);
    return 0;
}
