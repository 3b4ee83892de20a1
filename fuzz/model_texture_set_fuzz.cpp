// Feeds arbitrary model data to the model instance builder: the header and table offsets, counts and
// texture names come from the input (the magic, byte order and prepared flag are forced so the tables
// are reached). A read outside the data or a path written past its buffer is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/gs_fuzz_init.h"
#include "engine/model/model_instance.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return zelk_fuzz::start_graphics(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // The first byte picks the folder length (up to 300 characters) and the second the flags.
    const size_t folder_length = size_t(data[0]) + (data[1] & 0x80 ? 45 : 0);
    const uint32_t flags = (data[1] & 0x10 ? vqd::kModelNoTextures : 0) | (uint32_t(data[1] & 0x03) << 28) |
                           (uint32_t(data[1] & 0x0C) << 18);
    std::vector<char> folder(folder_length + 1, 'f');
    folder[folder_length] = 0;
    std::vector<uint8_t> model(data + 2, data + size);  // an allocation of exactly the input's size
    if (model.size() >= 8) {
        std::memcpy(model.data(), "GSGM", 4);
        model[5] = 0;
        model[7] = 0xFF;
    }
    vqd::cgs_model* m = vqd::cgs_model_create(model.data(), model.size(), folder.data(), flags);
    if (m != nullptr) {
        m->reset_textures(0);
        while (vqd::cgs_model_release(m) > 0) {
        }
    }
    return 0;
}
