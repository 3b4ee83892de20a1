// The file side of a stage area as the stage action builds it: the area's pack, loaded through the file
// manager and mounted under its mount name, and real stage-data blocks.
#pragma once

#include <memory>

#include "src/file/file_archive.h"
#include "src/stage/stage_area.h"

class CActionStage;
class CFileArchiveBase;

namespace stage {

class StageAreaArchiveIo : public IStageAreaIo {
public:
    explicit StageAreaArchiveIo(CActionStage* stage) : m_stage(stage) {}
    ~StageAreaArchiveIo() override;
    // The area the blocks belong to (set once the area exists).
    void SetArea(CStageArea* area) { m_area = area; }

    void OpenPack(const char* packPath, const char* mountName, bool numbered) override;
    bool PackLoaded() const override;
    int32_t PackResult() const override;
    void CancelPack() override;
    void DeletePack() override;
    bool HasPack() const override { return m_pack != nullptr; }
    std::unique_ptr<IStageBlock> CreateBlock(const StageProfileEntry& entry, int32_t active,
                                             int32_t numbered) override;
    // The shared model builder has no owner: no block is set up while a build of any block still runs.
    bool MeshLoaderIdle() const override;

private:
    CActionStage* m_stage;
    CStageArea* m_area = nullptr;
    std::unique_ptr<CFileArchiveBase> m_pack;
};

}  // namespace stage
