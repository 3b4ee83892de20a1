/*
 * Allocates a plain heap array of loader pointers, fills it with one mesh loader per model path
 * and takes it down in the reverse order, loaders before array.
 */
#include "src/file/file_arrow.h"

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"

// The position in this list is the arrow kind used to index meshes, so reordering the paths
// changes which model a kind shows.
const char* const kArrowModelPaths[kArrowKinds] = {
    "data/boot/arrow_kaiwa01.gmd",   "data/boot/arrow_kaiwa02.gmd",    "data/boot/arrow_buki01.gmd",
    "data/boot/arrow_buki02.gmd",    "data/boot/arrow_najimi_bf.gmd", "data/boot/arrow_najimi_af.gmd",
    "data/boot/arrow_kaiwa_shinan.gmd",
};

namespace {
namespace file_arrow {
constexpr const char* kSource = "src/file/file_arrow";
// Mesh settings of every arrow: kind value, flag byte and creation flags.
constexpr int32_t kKindValue = 7;
constexpr uint8_t kFlagByte = 1;
constexpr uint32_t kCreationFlags = 16;
}  // namespace file_arrow
}  // namespace

CFileArrow::CFileArrow() {
    using namespace file_arrow;
    // If this fails, meshes stays null and no load starts; users have to test it before indexing.
    meshes = static_cast<CFileMeshT<CMesh>**>(vqd::heap_alloc_tagged(sizeof(*meshes) * kArrowKinds, kSource, __LINE__));
    if (meshes == nullptr) return;
    // The block comes uninitialised, so the slots are cleared before the first loader is
    // constructed.
    for (uint32_t kind = 0; kind < kArrowKinds; ++kind) meshes[kind] = nullptr;
    for (uint32_t kind = 0; kind < kArrowKinds; ++kind)
        meshes[kind] = new CFileMeshT<CMesh>(kArrowModelPaths[kind], vqd::eHEAP_CATEGORY_INSTANCE, kKindValue, nullptr,
                                             kFlagByte, kFileLoadAllocFlagged, 0, 0, kCreationFlags, nullptr);
}

CFileArrow::~CFileArrow() {
    if (meshes == nullptr) return;
    for (uint32_t kind = 0; kind < kArrowKinds; ++kind) delete meshes[kind];
    vqd::heap_free(meshes);
    meshes = nullptr;
}
