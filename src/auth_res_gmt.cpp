/*
 * Loads a file into the object's heap category and keeps a motion resource acquired from the
 * current file's buffer.
 */
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/model/motion_resource.h"
#include "src/auth_res_base.h"
#include "src/file/file_base.h"

CAuthResGmt::~CAuthResGmt() { Release(); }

CFileBase* CAuthResGmt::MakeLoader(const char* path) {
    return new (std::nothrow) CFileBase(path, uint32_t(heapCategory), kFileLoadAlloc, 0);
}

int32_t CAuthResGmt::Commit() {
    if (pendingFlag == 0) return 0;
    // The resource was acquired from the current buffer, so it is released before TakePending
    // changes the file.
    if (resource != nullptr) vqd::cgs_gmt_resource_release(resource);
    resource = nullptr;
    TakePending();
    // Without result 1 and a buffer, resource stays null and Commit still returns 0.
    if (current != nullptr && current->result == 1 && current->buffer != nullptr) {
        vqd::heap_push_category(heapCategory, 0);
        resource = vqd::cgs_gmt_resource_acquire(current->buffer, current->size);
        vqd::heap_pop_category();
    }
    return 0;
}

void CAuthResGmt::Release() {
    if (resource != nullptr) vqd::cgs_gmt_resource_release(resource);
    resource = nullptr;
    DeleteFiles();
}
