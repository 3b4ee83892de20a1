// The item table ("data/boot/item.bin"): names, descriptions, icons and stats of the items by id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "src/file/file_base.h"

// The file is read and kept, but the layout of its records is not recorded anywhere, so the texts and icon
// paths are not read from it: they are the ones installed in the tables below (TextsStandIn, IconPathsStandIn),
// which the loader leaves empty and the tests fill. With nothing installed every item has no text and no
// icon, and the screens show their empty forms.
class CFileItem : public CFileBase {
public:
    CFileItem(const char* path, uint32_t heapCategory, uint32_t loadMode) : CFileBase(path, heapCategory, loadMode, 0) {}

    // The text of a column of an item's record, null when the item or column has none: the text installed in
    // TextsStandIn (row = item id, then column).
    const char* GetText(uint32_t column, uint32_t item) const {
        if (TextsStandIn == nullptr || item >= TextRowsStandIn || column >= kTextColumnsStandIn) return nullptr;
        return TextsStandIn[item * kTextColumnsStandIn + column];
    }
    // Writes the path of an item's icon picture; 0 when the item has none: the path installed in
    // IconPathsStandIn (index = item id).
    static int32_t FormatIconPath(char* out, size_t size, uint16_t item) {
        if (out == nullptr || size == 0 || IconPathsStandIn == nullptr || item >= IconPathCountStandIn) return 0;
        const char* p = IconPathsStandIn[item];
        if (p == nullptr || p[0] == '\0') return 0;
        return std::snprintf(out, size, "%s", p) > 0 ? 1 : 0;
    }
    static inline const char* const* IconPathsStandIn = nullptr;
    static inline uint32_t IconPathCountStandIn = 0;
    static constexpr uint32_t kTextColumnsStandIn = 58;
    static inline const char* const* TextsStandIn = nullptr;
    static inline uint32_t TextRowsStandIn = 0;
};

// The table the boot load creates; null until then and after its unload.
inline CFileItem* g_pFileItem = nullptr;
