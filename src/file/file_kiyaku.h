// The terms table ("data/boot/kiyaku.bin"), read once at boot.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

// The file is read and kept; no screen of the program reads its texts.
class CFileKiyaku : public CFileBase {
public:
    CFileKiyaku(const char* path, uint32_t heapCategory, uint32_t loadMode) : CFileBase(path, heapCategory, loadMode, 0) {}
};

// The table the boot load creates; null until then and after its unload.
inline CFileKiyaku* g_pFileKiyaku = nullptr;
