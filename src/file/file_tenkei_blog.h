// The revelation table ("data/boot/tenkei_blog.bin"): one row per story revelation, read as a completion table
// with the owner's name in column 0, the condition in column 3 and the body text in column 5.
#pragma once

#include <cstdint>

#include "src/file/file_complete.h"

// Minimal for now: the table is read with the completion table's own operations; the row accessors of the
// revelation screen and the count of unlocked rows wait on that screen (subsystem 33).
class CFileTenkeiBlog : public CFileComplete {
public:
    CFileTenkeiBlog(const char* path, uint32_t heapCategory, uint32_t loadMode)
        : CFileComplete(path, heapCategory, loadMode, 0, 3, 5) {}
};

// The revelation table the boot load creates; null until then and after its unload.
inline CFileTenkeiBlog* g_pFileTenkeiBlog = nullptr;
