// The loader of a particle file a body may own: a whole-file load whose data the body reads once finished.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

class CFilePtc final : public CFileBase {
public:
    CFilePtc(const char* path, uint32_t heapCategory, uint32_t mode) : CFileBase(path, heapCategory, mode, 0) {}
};
