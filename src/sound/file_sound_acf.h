// The sound kit's global setting file ("data/snda2/global_setting.acf"), read once at boot.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

// The file is read and kept for the run; the sound core takes its categories and controls from its own
// tables, so nothing reads the settings in it.
class CFileSoundAcf : public CFileBase {
public:
    CFileSoundAcf(const char* path, uint32_t heapCategory, uint32_t loadMode)
        : CFileBase(path, heapCategory, loadMode, 0) {}
};

// The global setting loader the boot load creates; null until then and after its unload.
inline CFileSoundAcf* g_pFileSoundAcf = nullptr;
