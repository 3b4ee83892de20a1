// Feeds any bytes, copied into a word-aligned buffer, to the reactive-object parameter-file preparation and
// then asks every table of an accepted file: rows, attachment lists and matrices, texture lists, names,
// sizes, inline blocks and the stage-pack set. A read outside the file, a leak or a crash is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "src/reactive_object/file_arms_parameter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const size_t room = (size + 15) & ~size_t(15);
    auto* copy = static_cast<uint8_t*>(std::aligned_alloc(16, room == 0 ? 16 : room));
    if (size != 0) std::memcpy(copy, data, size);
    {
        FileArmsParameter file(nullptr);
        const bool ok = file.Prepare(copy, uint32_t(size));
        if (ok != file.HasTables()) __builtin_trap();
        float sum = 0;
        for (uint32_t k = 0; ok && k < file.KindCount() && k < 64; ++k) {
            const ArmsParameter* row = file.Row(int32_t(k));
            if (row == nullptr) __builtin_trap();
            if (file.FindKind(row->name_key) < 0) __builtin_trap();
            (void)ArmsEffectColour(*row, int32_t(k % 8));
            (void)ArmsMeshModel(*row);
        }
        for (uint32_t m = 0; ok && m < file.ModelCount() && m < 64; ++m) {
            for (int32_t list = 0; list < kAttachListCount; ++list)
                for (uint32_t n = 0; n < file.ListSize(int32_t(m), list) && n < 16; ++n) {
                    sum += file.ListMatrix(int32_t(m), list, n)[3][0];
                    sum += file.ListPoint(int32_t(m), list, n)->position[0];
                }
            for (uint32_t i = 0; i < file.TextureListSize(int32_t(m)) && i < 16; ++i)
                if (file.TextureName(file.TextureListEntry(int32_t(m), i)) != nullptr) sum += 1;
            if (const char* name = file.ModelFileName(int32_t(m))) sum += float(std::strlen(name));
            if (const uint8_t* c = file.InlineCollision(int32_t(m))) sum += c[28];
            if (const uint8_t* r = file.InlineRigidBody(int32_t(m))) sum += r[16];
            sum += float(file.ModelSize(int32_t(m)));
        }
        for (uint32_t s = 0; ok && s < 256; ++s) sum += file.StageHasPack(s) ? 1.0f : 0.0f;
        if (sum == 12345.678f) std::abort();
    }
    std::free(copy);
    return 0;
}
