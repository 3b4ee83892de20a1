// The human model table ("data/boot/human_model.bin"): per stage, the model names and the protagonist.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

// The file is read and kept, but the layout of its rows (which row belongs to a stage, where its columns'
// texts stand) is not recorded anywhere, so no row is read: the look-ups answer "nothing in the table" and
// the missions take their defaults (the partner's and the protagonist's default models, the stage's
// protagonist stays the current one).
class CFileHumanModel : public CFileBase {
public:
    CFileHumanModel(const char* path, uint32_t heapCategory, uint32_t loadMode) : CFileBase(path, heapCategory, loadMode, 0) {}

    // The text of a column of the table for the stage (null: none), and the stage's protagonist index (-1:
    // none). No row is read (see above).
    const char* GetModelName(int32_t /*column*/, int32_t /*stage*/) const { return nullptr; }
    int32_t GetStageProtagonist(int32_t /*stage*/) const { return -1; }
};

// The table the boot load creates; null until then and after its unload.
inline CFileHumanModel* g_pFileHumanModel = nullptr;
