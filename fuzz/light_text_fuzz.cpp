// Feeds light files to the reader. The first byte is the selector: with bit 0 the rest is taken as the
// binary form (the signature is written in at offset 8), otherwise as text; with bit 1 the reader starts
// with a file kind from bits 4-6, as a reader that was used to look at a file first would. The data is
// copied into an allocation of exactly its size with no terminating zero. A read outside the data or the
// work area, a leak, a crash, or a successful read without its records or with more than the work area
// holds is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/library_context.h"
#include "src/light_text/light_text.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// The work area lives for the whole run and is given back at exit, so that the leak check at the end sees
// only what the inputs left behind.
bool make_work_area() {
    if (vqd::g_library_context->scratch_block != nullptr) return true;
    if (vqd::scratch_block_create(kLightWorkBytes + 4096) != 0) return false;
    std::atexit([] { vqd::scratch_block_release(); });
    return true;
}

bool ensure_work_area() {
    static const bool ready = make_work_area();
    return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || !ensure_work_area()) return 0;
    const uint8_t selector = data[0];
    std::vector<uint8_t> file(data + 1, data + size);
    if ((selector & 1) != 0 && file.size() >= 16) std::memcpy(file.data() + 8, kLightBinarySignature, 8);
    // An exact-size heap copy, so that any read past the end shows.
    auto* copy = static_cast<uint8_t*>(std::malloc(file.empty() ? 1 : file.size()));
    if (copy == nullptr) return 0;
    if (!file.empty()) std::memcpy(copy, file.data(), file.size());

    CLightText reader;
    if ((selector & 2) != 0) reader.fileKind = (selector >> 4) & 7;
    if (reader.Read(copy, uint32_t(file.size())) == 1) {
        check(reader.count <= kLightMaxRecords);
        check(reader.count == 0 || reader.records != nullptr);
        check(reader.work == nullptr);
        uint32_t sum = 0;
        for (uint32_t i = 0; i < reader.count; ++i) {
            const SLightData& r = reader.records[i];
            sum += r.lightKind + r.red + r.userData + uint8_t(r.animLightName[31]) + uint8_t(r.lightName[0]);
        }
        (void)sum;
    }
    std::free(copy);
    return 0;
}
