#include "src/chase/chase_string.h"

#include <algorithm>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"

namespace {
namespace chase_string_impl {

uint32_t Load32(const uint8_t* p, bool big) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return big ? __builtin_bswap32(v) : v;
}

void Swap32(uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

bool Refuse(const char* what, uint32_t a, uint32_t b) {
    vqd::debug_print("chase string: %s (%u, %u)\n", what, a, b);
    return false;
}

}  // namespace chase_string_impl
}  // namespace

bool PrepareChaseStringImage(uint8_t* data, size_t size, std::vector<ChaseVoiceLine>* entries) {
    using namespace chase_string_impl;
    if (entries != nullptr) entries->clear();
    if (data == nullptr || size < kChaseStringHeaderBytes) return Refuse("short header", uint32_t(size), 0);
    const bool big = data[5] != 0;
    const uint32_t count = Load32(data + kChaseStringCountAt, big);
    if (uint64_t(kChaseStringHeaderBytes) + uint64_t(count) * 4 > size)
        return Refuse("offset table past the end", count, uint32_t(size));
    const uint64_t tableEnd = uint64_t(kChaseStringHeaderBytes) + uint64_t(count) * 4;
    std::vector<uint32_t> offsets(count);
    uint64_t lastZero = 0;  // one past the last zero byte; 0 without one
    for (size_t at = size; at > 0; --at)
        if (data[at - 1] == 0) {
            lastZero = at;
            break;
        }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = offsets[i] = Load32(data + kChaseStringHeaderBytes + 4 * i, big);
        // Entries follow the offset table; the cue id and at least the caption key's terminator fit.
        if (offset < tableEnd) return Refuse("entry inside the header or offset table", i, offset);
        if (uint64_t(offset) + 5 > size) return Refuse("entry past the end", i, offset);
        // A caption key is terminated when a zero byte lies at or after its start.
        if (uint64_t(offset) + 4 >= lastZero) return Refuse("caption key unterminated", i, offset);
    }
    // Entries that share a start are one entry; cue ids of different entries that overlap mean a damaged
    // table (swapping one would scramble the other).
    std::vector<uint32_t> starts = offsets;
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (size_t i = 1; i < starts.size(); ++i)
        if (starts[i] - starts[i - 1] < 4) return Refuse("cue ids overlap", starts[i - 1], starts[i]);
    // Every check passed: swap to host order.
    if (big) {
        for (uint32_t w = 8; w < kChaseStringHeaderBytes; w += 4) Swap32(data + w);
        for (uint32_t i = 0; i < count; ++i) Swap32(data + kChaseStringHeaderBytes + 4 * i);
        for (uint32_t offset : starts) Swap32(data + offset);
    }
    if (entries != nullptr) {
        entries->reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t offset = offsets[i];
            ChaseVoiceLine line;
            line.cueId = int32_t(Load32(data + offset, false));
            line.captionKey = reinterpret_cast<const char*>(data + offset + 4);
            entries->push_back(line);
        }
    }
    return true;
}

void CFileChaseString::OnLoaded(uint32_t size, int32_t result, uint32_t) {
    entries.clear();
    if (result != 1 || buffer == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    if (!PrepareChaseStringImage(static_cast<uint8_t*>(buffer), size, &entries))
        vqd::debug_print("chase string %s: refused, no voice lines\n", path);
    vqd::heap_pop_category();
}
