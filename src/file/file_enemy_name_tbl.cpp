/*
 * Checks a block of fixed-width names once, when its load ends, then hands out pointers straight
 * into that block. The load callback publishes counts and list pointers only after both runs pass
 * the size and terminator tests. A lookup therefore needs just an index check, and after a refused
 * file it answers null.
 */
#include "src/file/file_enemy_name_tbl.h"

#include <cstring>

#include "engine/system/debug_output.h"

namespace {
namespace enemy_names {

// The counts are stored big-endian. Copying the bytes first avoids a misaligned read.
uint32_t LoadBe32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}

// Every entry of the run holds its terminator.
bool EntriesTerminated(const char* entries, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        if (std::memchr(entries + uint64_t{kEnemyNameEntryBytes} * i, 0, kEnemyNameEntryBytes) == nullptr) return false;
    return true;
}

}  // namespace enemy_names
}  // namespace

CFileEnemyNameTbl::CFileEnemyNameTbl(const char* path, uint32_t category, uint32_t mode, int32_t blockingArg)
    : CFileBase(path, category, mode, blockingArg) {}

void CFileEnemyNameTbl::OnLoaded(uint32_t, int32_t, uint32_t) {
    using namespace enemy_names;
    if (result != 1 || buffer == nullptr) return;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    if (size < kEnemyNameHeaderBytes) {
        vqd::debug_print("CFileEnemyNameTbl: %s is too short for its counts\n", path);
        return;
    }
    const uint32_t all = LoadBe32(bytes);
    const uint32_t first = LoadBe32(bytes + 4);
    const uint32_t second = first <= all ? all - first : 0;
    // Summed in 64 bits so that huge counts cannot wrap: 3 + 2 names need 8 + 7 * 5 = 43 bytes.
    const uint64_t needed = kEnemyNameHeaderBytes + uint64_t{kEnemyNameEntryBytes} * (uint64_t{first} + second);
    const char* names1 = reinterpret_cast<const char*>(bytes + kEnemyNameHeaderBytes);
    // Stays at names1 when the entries do not fit, so no pointer is formed past the buffer. The
    // size test below must come first, as it keeps the terminator scan inside the file.
    const char* names2 = names1 + uint64_t{kEnemyNameEntryBytes} * (needed <= size ? first : 0);
    if (needed > size || !EntriesTerminated(names1, first) || !EntriesTerminated(names2, second)) {
        vqd::debug_print("CFileEnemyNameTbl: %s: %u + %u names do not fit its %u bytes\n", path, first, second, size);
        return;
    }
    total = all;
    list1Count = first;
    list2Count = second;
    list1 = names1;
    list2 = names2;
}

const char* CFileEnemyNameTbl::GetName(uint32_t index, int32_t fromList1) const {
    if (fromList1 != 0) return list1 != nullptr && index < list1Count ? list1 + uint64_t{kEnemyNameEntryBytes} * index : nullptr;
    return list2 != nullptr && index < list2Count ? list2 + uint64_t{kEnemyNameEntryBytes} * index : nullptr;
}
