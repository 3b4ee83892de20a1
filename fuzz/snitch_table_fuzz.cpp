// Reads arbitrary bytes as a gossip table with its embedded message scripts: any read outside the buffer is a
// finding, and so is a refused table that was changed, or a taken one whose rows, entries, texts or images
// do not lie inside the bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/system/debug_output.h"
#include "src/msg/msg_snitch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vqd::debug_set_enabled(0);
    return 0;
}

namespace {
void Inside(const void* p, size_t n, const uint8_t* base, size_t size) {
    const auto* q = static_cast<const uint8_t*>(p);
    if (q < base || q > base + size || n > size_t(base + size - q)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
    if (size != 0) std::memcpy(buffer, data, size);
    if (!ConvertSnitchTable(buffer, size)) {
        if (size != 0 && std::memcmp(buffer, data, size) != 0) std::abort();
        std::free(buffer);
        return 0;
    }
    const auto* table = reinterpret_cast<const SSnitchTable*>(buffer);
    size_t sum = 0;
    for (uint32_t r = 0; r < table->rowCount; ++r) {
        const SSnitchRow* row = table->Row(r);
        Inside(row, sizeof *row, buffer, size);
        const SSnitchEntry* entries = row->Entries();
        if (row->entryCount == 0) continue;
        Inside(entries, sizeof *entries * row->entryCount, buffer, size);
        for (uint32_t e = 0; e < row->entryCount; ++e) {
            if (const char* text = entries[e].Text()) sum += std::strlen(text);
            const SMsgHeader* image = entries[e].Image();
            if (image == nullptr) continue;
            Inside(image, sizeof *image, buffer, size);
            if (!image->Converted()) std::abort();
            for (int32_t m = 0; m < image->msgCount; ++m) {
                const SMsgEntry* msg = image->Message(m);
                if (msg == nullptr) break;
                Inside(msg, sizeof *msg, buffer, size);
                for (int32_t t = 0; t < msg->talkCount; ++t)
                    if (const SMsgTalk* talk = msg->Talk(t)) Inside(talk, sizeof *talk, buffer, size);
            }
        }
    }
    (void)sum;
    std::free(buffer);
    return 0;
}
