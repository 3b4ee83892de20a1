// Prepares arbitrary bytes as a cut-scene resource list and sets a character resource up from every
// description it holds: the character and part names must be read within the file and come out
// terminated inside their fields. Any read outside the buffer is a finding.
#include <cstdint>
#include <vector>
#include <string>
#include <cstdlib>
#include <cstring>

#include "engine/system/debug_output.h"
#include "src/auth_res_base.h"
#include "src/file/file_auth.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/auth_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::string> Seeds() {
    using namespace zelk_test;
    AuthResourceSpec r;
    r.records = {AuthElementSpec{0, 8, {}}, AuthElementSpec{16, kAuthNone, {}}, AuthElementSpec{}};
    r.record_ids = {10, 11, 12};
    r.text = std::string("c_body\0c_face\0c_hand\0", 21);
    return {write_auth_resources(r), write_auth_resources({})};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    vqd::debug_set_enabled(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // An exact-size heap block, so that reading one byte past the data is seen.
    auto* buffer = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
    if (size != 0) std::memcpy(buffer, data, size);
    const uint8_t* end = buffer + size;
    if (auto* root = static_cast<const uint8_t*>(AuthResourcePrepare(size != 0 ? buffer : nullptr, uint32_t(size)))) {
        int32_t at = 0;
        uint32_t count = 0;
        std::memcpy(&at, root + kAuthResRecords, 4);
        std::memcpy(&count, root + kAuthResCount, 4);
        const uint8_t* records = at != 0 ? root + kAuthResRecords + at : nullptr;
        for (uint32_t i = 0; records != nullptr && i < count; ++i) {
            CAuthResChara r;
            r.SetupIn(records + uint64_t(i) * kAuthResourceBytes, buffer, end);
            if (std::strlen(r.name) >= CAuthResChara::kNameBytes) __builtin_trap();
            for (const auto& p : r.parts)
                if (std::strlen(p) >= CAuthResChara::kNameBytes) __builtin_trap();
        }
    }
    std::free(buffer);
    return 0;
}
