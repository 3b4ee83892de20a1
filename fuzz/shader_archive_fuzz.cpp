// Feeds arbitrary bytes to the shader archive scan (as a whole archive file) and to the compute-shader
// blob reader. Archive counts, offsets and member sizes come from the input; a read outside the input is
// a finding. Everything made is released again.
#include <cstdint>
#include <string>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/gs_fuzz_init.h"
#include "engine/gs/compute_shader.h"
#include "engine/gs/shader_archive.h"
#include "engine/system/csl_buffer.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/compute_blob.cpp"
#include "tests/support/gpu_container.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::vector<uint8_t>> Seeds() {
    using namespace zelk_test;
    // An odd first byte hands the rest to the compute-shader blob reader.
    auto compute = [](const ComputeBlobSpec& spec) {
        std::vector<uint8_t> image = BuildComputeBlob(spec);
        image.insert(image.begin(), uint8_t(1));
        return image;
    };
    ComputeBlobSpec plain;
    ComputeBlobSpec extra;
    extra.hash = 2;
    extra.extra = {1, 2, 3};
    extra.thread_group[2] = 4;
    ComputeBlobSpec empty;
    empty.hash = 3;
    empty.empty_code = true;
    return {compute(plain), compute(extra), compute(empty)};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return zelk_fuzz::start_graphics();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 24)) return 0;
    if ((data[0] & 1) == 0) {
        vqd::csl_buffer* buffer = vqd::csl_buffer_create(uint32_t(size - 1), 0, nullptr);
        if (buffer == nullptr) return 0;
        std::memcpy(buffer->data, data + 1, size - 1);
        vqd::cgs_shader_archive archive = {};
        vqd::gs_shader_archive_scan(&archive, buffer);
        if (archive.count > archive.capacity) std::abort();
        vqd::gs_shader_archive_release(&archive);
        vqd::csl_buffer_release(buffer);
    } else {
        std::vector<uint8_t> blob(data + 1, data + size);  // exactly the input's size
        if (blob.size() >= 12) {
            std::memcpy(blob.data(), "GSCS", 4);
            const uint32_t version = 0x50001;
            std::memcpy(blob.data() + 8, &version, 4);
        }
        const uint32_t h = vqd::gs_create_compute_shader(blob.data(), blob.size(), nullptr);
        if (h != 0 && vqd::gs_release_compute_shader(h) != 0) std::abort();
    }
    return 0;
}
