// Feeds raw model files to their preparation and to the geometry steps that rewrite them: the byte-order
// and offset conversion, mesh merging, palette packing, the memory estimate, and then the whole model build
// from the prepared copy with merging and packing asked for. The first byte chooses the steps; the rest is
// the file, with its magic forced so the header is reached and its prepared mark cleared. A read or write
// outside the data, a leak or a crash is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "fuzz/gmd_seeds.h"
#include "fuzz/gs_fuzz_init.h"
#include "engine/model/gmd_format.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_prepare.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, [] { return GmdStoredSeeds({0, 0x0D, 0xFF}); });
    return zelk_fuzz::start_graphics();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    std::vector<uint8_t> file(data + 1, data + size);  // an allocation of exactly the file's size
    if (file.size() >= 8) {
        std::memcpy(file.data(), "GSGM", 4);
        file[7] = 0;
    }
    const std::vector<uint8_t> raw = file;
    if (vqd::gmd_header_fixup(file.data(), file.size()) < 0) return 0;
    if (vqd::gmd_header_fixup(file.data(), file.size()) != 1) std::abort();  // prepared once only

    // The rewriting steps on the prepared file, as the build runs them.
    std::vector<uint8_t> steps = file;
    if (choice & 1) vqd::gmd_merge_meshes(steps.data(), steps.size(), (choice & 2) != 0);
    if (choice & 4) {
        vqd::gmd_packed_palettes packed;
        if (vqd::gmd_pack_palettes(steps.data(), steps.size(), &packed) == 0) {
            const uint8_t* first;
            uint32_t count;
            for (uint32_t n = 0; n < packed.list_count; ++n)
                if (!vqd::gmd_palette_bones(packed.table, packed.table_bytes / 2, 2, 8 * n, &first, &count)) std::abort();
            vqd::gmd_packed_palettes_free(&packed);
        }
    }
    (void)vqd::gmd_memory_estimate(vqd::cgs_gmd_view{steps.data(), steps.size()});

    // The build from the raw file: prepared on a copy, merged and packed as the flags ask.
    uint32_t flags = vqd::kModelNoTextures;
    if (choice & 8) flags |= vqd::kModelPrepare;
    if (choice & 16) flags |= vqd::kModelRepack;
    if (choice & 32) flags |= vqd::kModelStripIndices;
    if (choice & 64) flags |= vqd::kModelBoneBounds;
    // The forced-list variant comes from a graphics context, which this target has none of: lists are not forced.
    if (vqd::cgs_model* m = vqd::cgs_model_create(raw.data(), raw.size(), "", flags)) {
        while (vqd::cgs_model_release(m) > 0) {
        }
    }
    return 0;
}
