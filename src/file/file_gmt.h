// CFileGmt: the loader of one motion file (".gmt", the engine's "GSGT" motion data) that the motion system
// constructs and owns. Its data hook prepares the file in place; motion objects are then built from it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/file/file_base.h"

namespace vqd {
struct cgs_motion;
}

class CFileGmt : public CFileBase {
public:
    CFileGmt(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking = 0);
    // Prepares the delivered motion file in place (byte order, offsets).
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Motion 0 of the loaded file, built under the loader's heap category; null unless the load delivered a
    // motion file that could be prepared.
    vqd::cgs_motion* CreateMotion();
    // Motion 0 of a prepared motion buffer the caller holds (size bytes), under the given heap category, or
    // under the loader's own.
    static vqd::cgs_motion* CreateMotionFromBuffer(const void* data, size_t size, uint32_t heapCategory);
    vqd::cgs_motion* CreateMotionFromBuffer(const void* data, size_t size) const;
};
