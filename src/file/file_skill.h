// The skill table ("data/boot/exp.bin"): the skills and the story flags that mark each one learnt.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

// Minimal for now: the file is read and kept; the learnt-skill test is not built.
class CFileSkill : public CFileBase {
public:
    CFileSkill(const char* path, uint32_t heapCategory, uint32_t loadMode) : CFileBase(path, heapCategory, loadMode, 0) {}
};

// The table the boot load creates; null until then and after its unload.
inline CFileSkill* g_pFileSkill = nullptr;
