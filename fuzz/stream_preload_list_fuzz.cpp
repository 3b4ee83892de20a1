// Reads arbitrary bytes as a stream preload list: any read outside the buffer is a finding, and so is a
// refused list that kept entries or a taken one whose entries are out of time order or name too long.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/system/debug_output.h"
#include "src/file/file_stream_preload_list.h"
#include "src/snd_stream_port_adx2/stream_preload.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vqd::debug_set_enabled(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // An exact-size heap block, so that reading one byte past the data is seen.
    auto* buffer = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
    if (size != 0) std::memcpy(buffer, data, size);
    stream_preloadlist list;
    const bool taken = CFileStreamPreloadList::Fill(&list, buffer, static_cast<uint32_t>(size));
    if (!taken) check(list.Count() == 0);
    int32_t count = 0;
    for (const StreamPreloadEntry* e = list.Head(); e != nullptr; e = e->next, ++count) {
        check(std::strlen(e->name) < kStreamNameChars);
        check(e->next == nullptr || e->time <= e->next->time);
    }
    check(count == list.Count());
    std::free(buffer);
    return 0;
}
