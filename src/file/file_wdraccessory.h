// The wardrobe accessory table ("data/boot/wdraccessory.bin"): the accessories the characters wear per stage.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

// Minimal for now: the file is read and kept; applying a stage's accessories waits on the mission commands
// (subsystem 30).
class CFileWdraccessory : public CFileBase {
public:
    CFileWdraccessory(const char* path, uint32_t heapCategory, uint32_t loadMode) : CFileBase(path, heapCategory, loadMode, 0) {}
};

// The table the boot load creates; null until then and after its unload.
inline CFileWdraccessory* g_pFileWdraccessory = nullptr;
