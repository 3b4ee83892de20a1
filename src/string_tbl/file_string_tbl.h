// The string-table loader: reads "data/boot/string_tbl.bin", whose texts replace the built-in texts of the
// program's text tables for the current language.
//
// The file is big-endian: a header of the table count and the directory offset, a directory of (string
// count, array offset) per table, arrays of string offsets, and NUL-ended UTF-8 strings; offsets count from
// the start of the file and 0 means none. When the read completes the loader checks every count and offset
// against the byte count, turns the image into machine order with self-relative offsets in place, and binds
// the text tables when it has the 856 tables this program knows. A file that fails the checks is treated as
// a failed read. The buffer stays while the loader lives; its destructor releases the binding first.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

class CFileStringTbl : public CFileBase {
public:
    CFileStringTbl(const char* path, uint32_t heapCategory, uint32_t loadMode)
        : CFileBase(path, heapCategory, loadMode, 0) {}
    // Releases the binding (when this loader's image is bound) before the base frees the buffer.
    ~CFileStringTbl() override;
    // Checks, converts and (for 856 tables) binds; the arguments are ignored in favour of the stored ones.
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
};

// Checks a big-endian string-table image of `size` bytes: the 8-byte header, every directory, array and string
// offset and every count against the byte count, no two count or offset fields sharing a byte, and that each
// string ends inside the buffer. It then converts it in place (machine order, offsets rewritten relative to
// the field that holds them). False, with the image unconverted or its texts not to be used, for a bad file.
bool FixUpStringTableImage(uint8_t* data, uint32_t size);

// The string table the boot load creates; null until then and after its unload.
inline CFileStringTbl* g_pFileStringTbl = nullptr;

// String `string` of table `table` of the string table the boot load read (whether or not it was bound);
// the empty text before it is loaded, for a file that failed its checks, and for a string it lacks.
const char* GetStringTableFileText(uint32_t table, uint32_t string);
