#include <new>

#include "engine/base/heap_category.h"
#include "engine/model/camera_clip.h"
#include "src/auth_res_base.h"
#include "src/file/file_base.h"

CAuthResCmt::~CAuthResCmt() { Release(); }

CFileBase* CAuthResCmt::MakeLoader(const char* path) {
    return new (std::nothrow) CFileBase(path, vqd::eHEAP_CATEGORY_CHARA, kFileLoadAlloc, 0);
}

int32_t CAuthResCmt::Commit() {
    if (pendingFlag == 0) return 0;
    // The clip wraps the file's data: the old clip goes before the file it reads is deleted.
    motion = nullptr;
    ReleaseCameraMotionHolder(holder);
    holder = nullptr;
    TakePending();
    // The clip is made over the bytes the file really holds; a failed load leaves no camera motion.
    if (current != nullptr && current->result == 1 && current->buffer != nullptr)
        holder = CreateCameraMotionHolder(current->buffer, current->size);
    if (holder != nullptr && (*holder)->path_count > 0 && (*holder)->paths != nullptr) motion = &(*holder)->paths[0];
    return 0;
}

void CAuthResCmt::Release() {
    motion = nullptr;
    ReleaseCameraMotionHolder(holder);
    holder = nullptr;
    DeleteFiles();
}
