/*
 * Converts a loaded effect file to host order in place, then lets callers walk its variable-length
 * elements with bounds checks. OnLoaded runs Prepare on the buffer and publishes the data past the
 * header only if that succeeds. MepElements then reads views into that same memory, so the buffer
 * must outlive them, and the swap must come first because At takes payload sizes from host-order
 * words.
 */
#include "src/motion/file_mep.h"

#include <cstdint>
#include <cstring>

namespace Motion {

bool MepElements::At(size_t offset, MepElement* out) const {
    // The offset is compared with the size before the subtraction, which would otherwise wrap to a
    // huge remainder.
    if (data_ == nullptr || offset > size_ || size_ - offset < kMepElementHeaderBytes ||
        (reinterpret_cast<uintptr_t>(data_ + offset) & 3) != 0)
        return false;
    const uint32_t* words = reinterpret_cast<const uint32_t*>(data_ + offset);
    for (uint32_t i = 0; i < 4; ++i)
        if (words[i] == 0xFFFFFFFFu) return false;
    const uint32_t payload = words[5];
    // The next element must start on a word: a payload that is not whole words ends the walk too.
    if ((payload & 3) != 0 || payload > size_ - offset - kMepElementHeaderBytes) return false;
    out->words = words;
    out->payload = data_ + offset + kMepElementHeaderBytes;
    out->payload_size = payload;
    return true;
}

uint32_t MepElements::Count(uint32_t limit) const {
    uint32_t n = 0;
    MepElement e;
    for (size_t at = 0; n < limit && At(at, &e); at = Next(at, e)) ++n;
    return n;
}

}  // namespace Motion

CFileMep::CFileMep(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking)
    : CFileBase(path, heapCategory, loadMode, blocking) {}

bool CFileMep::Prepare(void* data, size_t size) {
    if (data == nullptr || size < Motion::kMepHeaderBytes) return false;
    uint8_t* p = static_cast<uint8_t*>(data) + Motion::kMepHeaderBytes;
    for (size_t left = size - Motion::kMepHeaderBytes; left >= 4; left -= 4, p += 4) {
        // Building the value by shifts suits any host, but on a little-endian one a second Prepare
        // would undo the first.
        const uint32_t v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        std::memcpy(p, &v, 4);
    }
    return true;
}

void CFileMep::OnLoaded(uint32_t size, int32_t result, uint32_t) {
    if (result != 1 || buffer == nullptr || !Prepare(buffer, size)) return;
    data_ = static_cast<uint8_t*>(buffer) + Motion::kMepHeaderBytes;
    data_size_ = size - Motion::kMepHeaderBytes;
}
