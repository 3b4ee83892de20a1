// The wardrobe accessory table ("data/boot/wdraccessory.bin"): the accessories the characters wear per stage.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

// Minimal for now: the file is read and kept, but its rows are not laid out anywhere we know, so applying a
// stage's accessories only records the stage they were asked for.
class CFileWdraccessory : public CFileBase {
public:
    CFileWdraccessory(const char* path, uint32_t heapCategory, uint32_t loadMode) : CFileBase(path, heapCategory, loadMode, 0) {}

    // The accessory rows of the stage applied to the characters; nothing for stage -1.
    void ApplyStageAccessories(int32_t stage) {
        if (stage == -1) return;
        appliedStage = stage;
        ++applications;
    }
    int32_t appliedStage = -1;
    int32_t applications = 0;
};

// The table the boot load creates; null until then and after its unload.
inline CFileWdraccessory* g_pFileWdraccessory = nullptr;
