/*
 * Feeds a stream preload list from a loaded file. With a target already set, OnLoaded fills it as
 * the load ends; otherwise the buffer waits for SetTarget and Apply. Both paths go through Fill,
 * which empties the list, checks the whole file and only then adds entries.
 */
#include "src/file/file_stream_preload_list.h"

#include <cstring>

#include "engine/system/debug_output.h"
#include "src/snd_stream_port_adx2/stream_preload.h"

namespace {
namespace file_stream_preload_list {

uint32_t BigEndianWord(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace file_stream_preload_list
}  // namespace

CFileStreamPreloadList::CFileStreamPreloadList(const char* path, stream_preloadlist* list, uint32_t category,
                                               uint32_t mode)
    : CFileBase(path, category, mode, 0), target(list) {}

void CFileStreamPreloadList::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr || target == nullptr) return;
    accepted = Fill(target, static_cast<const uint8_t*>(buffer), size);
    if (!accepted) vqd::debug_print("%s: not a stream preload list (%u bytes)\n", path, size);
}

int32_t CFileStreamPreloadList::Apply() {
    if (target == nullptr) return 0;
    // A failed load changes nothing and says so.
    if (result != 1 || buffer == nullptr) return 0;
    accepted = Fill(target, static_cast<const uint8_t*>(buffer), size);
    return accepted ? 1 : 0;
}

bool CFileStreamPreloadList::Fill(stream_preloadlist* list, const uint8_t* data, uint32_t size) {
    using file_stream_preload_list::BigEndianWord;
    if (list == nullptr) return false;
    list->ClearEntries();
    if (data == nullptr || size < kPreloadListTimesOffset) return false;
    const uint32_t count = BigEndianWord(data + kPreloadListCountOffset);
    // The times and kinds must fit before any name is read.
    const uint64_t namesAt = uint64_t(kPreloadListTimesOffset) + uint64_t(count) * 8;
    // The sum is 64-bit because a count of 0x20000000 times 8 would wrap to 0 in 32 bits and pass
    // this test.
    if (namesAt > size) return false;
    uint64_t at = namesAt;
    // This pass only measures the names, so a bad one is found while the list is still empty. A
    // count of 0 skips both loops and succeeds with no entries.
    for (uint32_t i = 0; i < count; ++i) {
        if (at >= size) return false;
        const void* end = std::memchr(data + at, '\0', size - at);
        if (end == nullptr) return false;
        const uint64_t length = static_cast<const uint8_t*>(end) - (data + at);
        if (length >= kStreamNameChars) return false;
        at += length + 1;
    }
    const uint8_t* name = data + namesAt;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t time = BigEndianWord(data + kPreloadListTimesOffset + 4 * i);
        // The kinds start after the last time: with 3 entries, times begin at 20, kinds at 32 and
        // names at 44.
        const int32_t kind = static_cast<int32_t>(BigEndianWord(data + kPreloadListTimesOffset + 4 * uint64_t(count) + 4 * i));
        const char* text = reinterpret_cast<const char*>(name);
        list->AddEntry(text, static_cast<float>(time), kind, 0);
        // Names are packed without padding, and strlen is bounded here because the first pass
        // found each terminator.
        name += std::strlen(text) + 1;
    }
    return true;
}
