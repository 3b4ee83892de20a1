#include "engine/system/inflate_stream.h"

#include <libdeflate.h>

namespace vqd {
namespace {

// One decompressor per thread, made on the thread's first inflate and freed when the thread ends: a
// decompressor holds its decode tables and must not be shared between threads.
class thread_decompressor {
public:
    ~thread_decompressor() { libdeflate_free_decompressor(d_); }
    libdeflate_decompressor* get() {
        if (d_ == nullptr) d_ = libdeflate_alloc_decompressor();
        return d_;
    }

private:
    libdeflate_decompressor* d_ = nullptr;
};

thread_local thread_decompressor t_decompressor;

}  // namespace

bool inflate_zlib_exact(uint8_t* output, uint32_t raw, const uint8_t* input, uint32_t length) {
    libdeflate_decompressor* d = t_decompressor.get();
    if (d == nullptr) return false;
    // With no place for the produced size the library insists on exactly `raw` bytes: fewer is a short
    // output, more an insufficient space, both refusals.
    return libdeflate_zlib_decompress(d, input, length, output, raw, nullptr) == LIBDEFLATE_SUCCESS;
}

}  // namespace vqd
