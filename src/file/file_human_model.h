// The human model table ("data/boot/human_model.bin"): per stage, the model names and the protagonist.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

// Minimal for now: the file is read and kept; its model-name and protagonist look-ups wait on the title and
// front-end missions (subsystem 30).
class CFileHumanModel : public CFileBase {
public:
    CFileHumanModel(const char* path, uint32_t heapCategory, uint32_t loadMode) : CFileBase(path, heapCategory, loadMode, 0) {}

    // The text of a column of the table for the stage, and the stage's protagonist index. Minimal for now
    // (game data files: the table's row layout is not given yet): no row is read, so there is no text (null)
    // and no protagonist (-1).
    const char* GetModelName(int32_t /*column*/, int32_t /*stage*/) const { return nullptr; }
    int32_t GetStageProtagonist(int32_t /*stage*/) const { return -1; }
};

// The table the boot load creates; null until then and after its unload.
inline CFileHumanModel* g_pFileHumanModel = nullptr;
