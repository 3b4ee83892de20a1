// The item table ("data/boot/item.bin"): names, descriptions, icons and stats of the items by id.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

// Minimal for now: the file is read and kept; its text and icon look-ups are not built.
class CFileItem : public CFileBase {
public:
    CFileItem(const char* path, uint32_t heapCategory, uint32_t loadMode) : CFileBase(path, heapCategory, loadMode, 0) {}
};

// The table the boot load creates; null until then and after its unload.
inline CFileItem* g_pFileItem = nullptr;
