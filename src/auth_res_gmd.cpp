/*
 * Creates the loader for a mesh file and, while pendingFlag is set, lets Commit bring the pending
 * file in as current.
 */
#include <new>

#include "engine/base/heap_category.h"
#include "src/action/action_event.h"
#include "src/auth_res_base.h"
#include "src/file/file_mesh.h"

CFileBase* CAuthResGmd::MakeLoader(const char* path) {
    const CActionEvent* event = GetActionEvent();
    const char* folder = event != nullptr && event->resourceFolder[0] != '\0' ? event->resourceFolder : nullptr;
    return new (std::nothrow) CFileMeshT<CMesh>(path, vqd::eHEAP_CATEGORY_STAGE, 1, folder, 1, 0, 0, 0, 16, nullptr);
}

int32_t CAuthResGmd::Commit() {
    if (pendingFlag == 0) return 0;
    // The outgoing file survives one more commit: with A, B and C committed in turn, A is deleted
    // when C comes in.
    delete retired;
    retired = current;
    current = nullptr;
    TakePending();
    return 0;
}

void CAuthResGmd::Release() {
    delete retired;
    retired = nullptr;
    DeleteFiles();
}

CMesh* CAuthResGmd::GetMesh() const {
    auto* file = static_cast<CFileMeshT<CMesh>*>(current);
    return file != nullptr ? file->GetMesh() : nullptr;
}
