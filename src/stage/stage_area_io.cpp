/*
 * Backs an area's file requests with a single archive and builds its stage-data blocks. The
 * archive lives from OpenPack until DeletePack, and opening again replaces the one held. Without
 * an archive the pack counts as loaded but its result is 0, which the area's state machine takes
 * as a failed load.
 */
#include "src/stage/stage_area_io.h"

#include "engine/base/heap_category.h"
#include "src/async_mesh_loader.h"
#include "src/file/file_archive.h"
#include "src/stage/stage_data_block.h"

namespace stage {

StageAreaArchiveIo::~StageAreaArchiveIo() = default;

void StageAreaArchiveIo::OpenPack(const char* packPath, const char* mountName, bool numbered) {
    // Numbered areas come and go: their packs are read whole; the resident areas' packs stay on disk and
    // are read by member.
    m_pack = std::make_unique<CFileArchiveBase>(packPath, vqd::eHEAP_CATEGORY_TEMP, mountName, kFileLoadAlloc, 0,
                                                !numbered);
}

bool StageAreaArchiveIo::PackLoaded() const { return m_pack == nullptr || m_pack->IsLoaded(); }

int32_t StageAreaArchiveIo::PackResult() const { return m_pack != nullptr ? m_pack->result : 0; }

void StageAreaArchiveIo::CancelPack() {
    if (m_pack) m_pack->CancelLoad();
}

void StageAreaArchiveIo::DeletePack() { m_pack.reset(); }

// The block is given m_area, so SetArea has to run before the area first creates blocks.
std::unique_ptr<IStageBlock> StageAreaArchiveIo::CreateBlock(const StageProfileEntry& entry, int32_t active,
                                                             int32_t numbered) {
    return std::make_unique<CStageData>(m_stage, entry, m_area, active, numbered);
}

// Looks at the loader's current job whichever area it belongs to; having no loader counts as idle.
bool StageAreaArchiveIo::MeshLoaderIdle() const {
    const CAsyncMeshLoader* builder = AsyncMeshLoader();
    return builder == nullptr || builder->current == nullptr;
}

}  // namespace stage
