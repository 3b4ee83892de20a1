// The string-table loader: reads "data/boot/string_tbl.bin", whose texts replace the built-in texts of the
// program's text tables.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

// Minimal for now: waits on the string table itself (subsystem 32): the file is read and kept; its fix-up
// and the binding of the text tables are not built, so every bound text keeps its built-in default.
class CFileStringTbl : public CFileBase {
public:
    CFileStringTbl(const char* path, uint32_t heapCategory, uint32_t loadMode)
        : CFileBase(path, heapCategory, loadMode, 0) {}
};

// The string table the boot load creates; null until then and after its unload.
inline CFileStringTbl* g_pFileStringTbl = nullptr;
