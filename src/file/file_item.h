// The item table ("data/boot/item.bin"): names, descriptions, icons and stats of the items by id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "src/file/file_base.h"

// Minimal for now: the file is read and kept; its text and icon look-ups wait on the inventory, shop and
// pause item screens (subsystems 30, 31, 34 and 35).
class CFileItem : public CFileBase {
public:
    CFileItem(const char* path, uint32_t heapCategory, uint32_t loadMode) : CFileBase(path, heapCategory, loadMode, 0) {}

    // The text of a column of an item's record, null when the item or column has none. Minimal for now (game
    // data files and loaders): the table's records are not read; the texts are those a caller installed in
    // TextsStandIn (row = item id, then column).
    const char* GetText(uint32_t column, uint32_t item) const {
        if (TextsStandIn == nullptr || item >= TextRowsStandIn || column >= kTextColumnsStandIn) return nullptr;
        return TextsStandIn[item * kTextColumnsStandIn + column];
    }
    // Writes the path of an item's icon picture; 0 when the item has none. Minimal for now (game data files
    // and loaders): the paths are those a caller installed in IconPathsStandIn (index = item id).
    static int32_t FormatIconPath(char* out, size_t size, uint16_t item) {
        if (out == nullptr || size == 0 || IconPathsStandIn == nullptr || item >= IconPathCountStandIn) return 0;
        const char* p = IconPathsStandIn[item];
        if (p == nullptr || p[0] == '\0') return 0;
        return std::snprintf(out, size, "%s", p) > 0 ? 1 : 0;
    }
    static inline const char* const* IconPathsStandIn = nullptr;
    static inline uint32_t IconPathCountStandIn = 0;
    static constexpr uint32_t kTextColumnsStandIn = 48;
    static inline const char* const* TextsStandIn = nullptr;
    static inline uint32_t TextRowsStandIn = 0;
};

// The table the boot load creates; null until then and after its unload.
inline CFileItem* g_pFileItem = nullptr;
