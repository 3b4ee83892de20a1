/*
 * Links a loaded motion file in its own buffer and creates motion objects from linked data, with
 * the chosen heap category pushed around the creation.
 */
#include "src/file/file_gmt.h"

#include "engine/base/heap.h"
#include "engine/model/gmt_format.h"
#include "engine/model/motion_object.h"

CFileGmt::CFileGmt(const char* path, uint32_t category, uint32_t mode, int32_t blockingArg)
    : CFileBase(path, category, mode, blockingArg) {}

void CFileGmt::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    // The link changes the buffer itself, so it has to run before CreateMotion reads it.
    vqd::cgs_gmt_link(buffer, size);
}

vqd::cgs_motion* CFileGmt::CreateMotion() {
    if (result != 1 || buffer == nullptr) return nullptr;
    return CreateMotionFromBuffer(buffer, size, heapCategory);
}

vqd::cgs_motion* CFileGmt::CreateMotionFromBuffer(const void* data, size_t bytes, uint32_t category) {
    if (data == nullptr) return nullptr;
    // The early return stands before the push, so the category stack stays balanced.
    vqd::heap_push_category(static_cast<int32_t>(category), 0);
    vqd::cgs_motion* motion = vqd::cgs_motion_create(data, bytes, 0);
    vqd::heap_pop_category();
    return motion;
}

vqd::cgs_motion* CFileGmt::CreateMotionFromBuffer(const void* data, size_t bytes) const {
    return CreateMotionFromBuffer(data, bytes, heapCategory);
}
