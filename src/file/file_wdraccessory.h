// The wardrobe accessory table ("data/boot/wdraccessory.bin"): the accessories the characters wear per stage.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

// The file is read and kept, but the layout of its rows (the stage, the edition columns and the accessory
// each names) is not recorded anywhere, so applying a stage's accessories dresses no one: it records the
// stage they were asked for.
class CFileWdraccessory : public CFileBase {
public:
    CFileWdraccessory(const char* path, uint32_t heapCategory, uint32_t loadMode) : CFileBase(path, heapCategory, loadMode, 0) {}
    // Dresses the characters of the stage with its accessory rows (none are read, see above); nothing for
    // stage -1. The stage last asked for is kept.
    void ApplyStageAccessories(int32_t stage) {
        if (stage != -1) appliedStage = stage;
    }
    int32_t appliedStage = -1;
};

// The table the boot load creates; null until then and after its unload.
inline CFileWdraccessory* g_pFileWdraccessory = nullptr;
