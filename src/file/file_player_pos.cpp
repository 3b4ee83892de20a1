/*
 * Checks the big-endian start-point image and rewrites it in place, so that entries can be read
 * straight from the buffer. OnLoaded hands the buffer to Convert, which sets the header once
 * everything has passed; until then the lookups find no entries. The image must therefore stay in
 * memory as long as entries are used.
 */
#include "src/file/file_player_pos.h"

#include <strings.h>

#include <cstring>

#include "engine/system/debug_output.h"

namespace {
namespace player_pos_file {

uint32_t Be32At(const uint8_t* p, uint64_t at) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return __builtin_bswap32(v);
}
void Put32(uint8_t* p, uint64_t at, uint32_t v) { std::memcpy(p + at, &v, 4); }

}  // namespace player_pos_file
}  // namespace

void CFilePlayerPos::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr || header != nullptr) return;
    if (!Convert(static_cast<uint8_t*>(buffer), size))
        vqd::debug_print("CFilePlayerPos: %s refused (the table or a name lies outside its %u bytes)\n", path, size);
}

bool CFilePlayerPos::Convert(uint8_t* data, uint32_t bytes) {
    using namespace player_pos_file;
    if (header != nullptr) return true;
    if (data == nullptr || bytes < kPlayerPosHeaderBytes) return false;
    const uint32_t table = Be32At(data, 0), count = Be32At(data, 4);
    // The sum is taken in 64 bits: a count of 0x10000000 times 48 would wrap to 0 in 32 bits and
    // pass.
    if (count != 0 && (table < kPlayerPosHeaderBytes || table % 4 != 0 ||
                       uint64_t{table} + uint64_t{count} * kPlayerPosEntryBytes > bytes))
        return false;
    // A name lies, terminator included, outside the header and the table, whose words the conversion rewrites.
    const uint64_t tableEnd = count != 0 ? table + uint64_t{count} * kPlayerPosEntryBytes : 0;
    for (uint32_t n = 0; n < count; ++n) {
        const uint32_t name = Be32At(data, table + uint64_t{n} * kPlayerPosEntryBytes);
        if (name == 0) continue;
        if (name < kPlayerPosHeaderBytes || name >= bytes || (name >= table && name < tableEnd)) return false;
        const uint64_t limit = name < table ? table : bytes;
        if (std::memchr(data + name, 0, size_t(limit - name)) == nullptr) return false;
    }
    // Writing starts only after every check, so a refused image is left unchanged.
    for (uint64_t w = 0; w < kPlayerPosHeaderBytes / 4; ++w) Put32(data, w * 4, Be32At(data, w * 4));
    if (count != 0) Put32(data, 0, table);  // the table's offset stays a file offset (the header is at 0)
    for (uint32_t n = 0; n < count; ++n) {
        const uint64_t at = table + uint64_t{n} * kPlayerPosEntryBytes;
        for (uint64_t w = 0; w < kPlayerPosEntryBytes / 4; ++w) Put32(data, at + w * 4, Be32At(data, at + w * 4));
        uint32_t name;
        std::memcpy(&name, data + at, 4);
        // Example: with the table at 16, entry 1 lies at 64; a name at 112 is stored as 48, which
        // Name() adds to the field's own address.
        if (name != 0) Put32(data, at, uint32_t(int64_t{name} - int64_t(at)));
    }
    // The header also marks the image as converted: a second pass would swap the words back.
    header = reinterpret_cast<const PlayerPosHeader*>(data);
    return true;
}

const PlayerPosEntry* CFilePlayerPos::GetEntry(int32_t n) const {
    if (header == nullptr || n < 0 || uint32_t(n) >= header->entryCount) return nullptr;
    return reinterpret_cast<const PlayerPosEntry*>(reinterpret_cast<const uint8_t*>(header) + header->entries) + n;
}

int32_t CFilePlayerPos::FindByName(const char* name) const {
    if (name == nullptr) return -1;
    for (uint32_t n = 0; n < GetCount(); ++n) {
        const char* own = GetEntry(int32_t(n))->Name();
        if (own != nullptr && strcasecmp(own, name) == 0) return int32_t(n);
    }
    return -1;
}
