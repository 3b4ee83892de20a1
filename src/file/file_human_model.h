// The human model table ("data/boot/human_model.bin"): per stage, the model names and the protagonist.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

// Minimal for now: the file is read and kept; its model-name and protagonist look-ups wait on the title and
// front-end missions (subsystem 30).
class CFileHumanModel : public CFileBase {
public:
    CFileHumanModel(const char* path, uint32_t heapCategory, uint32_t loadMode) : CFileBase(path, heapCategory, loadMode, 0) {}
};

// The table the boot load creates; null until then and after its unload.
inline CFileHumanModel* g_pFileHumanModel = nullptr;
