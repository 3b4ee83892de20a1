// The enemy name table "data/enemy_dispose/enemy_name_tbl.bin": the random display names of generated
// enemies, in two lists of fixed 7-byte entries, each a zero-terminated Shift-JIS name.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

constexpr uint32_t kEnemyNameEntryBytes = 7;
constexpr uint32_t kEnemyNameHeaderBytes = 8;

class CFileEnemyNameTbl : public CFileBase {
public:
    CFileEnemyNameTbl(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking);
    // Reads both counts and places the lists. A file whose entries run past its end, or whose entries are
    // not terminated within their 7 bytes, is refused (reported) and leaves every field zero.
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // Entry `index` of list 1 (flag non-zero) or list 2 (flag zero); null past the list's count.
    const char* GetName(uint32_t index, int32_t list1) const;

    uint32_t total = 0;
    uint32_t list1Count = 0;
    uint32_t list2Count = 0;  // total - list1Count; 0 when list 1 claims more than the total
    const char* list1 = nullptr;
    const char* list2 = nullptr;
};

// The enemy name table the boot load keeps; null until then.
inline CFileEnemyNameTbl* g_pFileEnemyNameTbl = nullptr;
