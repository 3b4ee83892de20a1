// An item picture loader ("data/boot/default.dds" at boot, the item icons of the menus later).
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

// Minimal for now: the picture file is read and kept; no texture is made from it and the icon draw is not
// built (it waits on the shop windows, the result screen and the pause item page, subsystems 31, 33 and 35).
class CFilePauseItem : public CFileBase {
public:
    CFilePauseItem(const char* path, uint32_t heapCategory, uint32_t loadMode)
        : CFileBase(path, heapCategory, loadMode, 0) {}
};

// The default item picture the boot load creates; null until then and after its unload.
inline CFilePauseItem* g_pFilePauseItem = nullptr;
