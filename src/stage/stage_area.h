// A stage area: its profile, the pack that holds its files for the current time of day, one stage-data
// block per profile entry that exists at that time, and the state machine that loads and releases them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "src/stage/stage_profile.h"

namespace stage {

class StageStreaming;
class CStageData;

// What an area needs of one stage-data block.
class IStageBlock {
public:
    virtual ~IStageBlock() = default;
    virtual void Step() = 0;            // the per-frame step
    virtual int32_t Status() const = 0;  // 5 loaded, 6 set up
    virtual void SetStatus(int32_t status) = 0;
    virtual int32_t Shown() const = 0;  // -1 undecided, 0 hidden, 1 shown
    virtual void SetShown(int32_t shown) = 0;
    virtual void ForceActivityRefresh() = 0;  // the next activity test applies the block's state again
    virtual void CancelLoad() = 0;
    virtual bool IsSettled() const = 0;
    virtual void AreaIn(int32_t areaId) = 0;   // another area came in (told to the common area's blocks)
    virtual void AreaOut(int32_t areaId) = 0;  // ... went out
    virtual void Restart() = 0;
    // The real stage-data block behind the interface, or null (tests' fakes).
    virtual CStageData* AsStageData() { return nullptr; }
};

// The file side of an area: its pack and its blocks. The stage gives the real one; tests give a fake.
class IStageAreaIo {
public:
    virtual ~IStageAreaIo() = default;
    // Starts loading the pack (numbered areas unpacked in memory, PREP and ARCMN kept compressed).
    virtual void OpenPack(const char* packPath, const char* mountName, bool numbered) = 0;
    virtual bool PackLoaded() const = 0;
    virtual int32_t PackResult() const = 0;  // 1 success
    virtual void CancelPack() = 0;
    virtual void DeletePack() = 0;
    virtual bool HasPack() const = 0;
    virtual std::unique_ptr<IStageBlock> CreateBlock(const StageProfileEntry& entry, int32_t active,
                                                     int32_t numbered) = 0;
    virtual bool MeshLoaderIdle() const = 0;
};

class CStageArea {
public:
    // Builds the area from one stage-list entry of stage `folder` at `timeOfDay`, with its parsed profile.
    CStageArea(StageStreaming* stage, const char* folder, const StageProfileEntry& listEntry,
               std::unique_ptr<CFileStageProfile> profile, std::unique_ptr<IStageAreaIo> io,
               const char* scenarioName);
    virtual ~CStageArea();
    CStageArea(const CStageArea&) = delete;
    CStageArea& operator=(const CStageArea&) = delete;

    void Update();
    int32_t IsSettled() const;
    int32_t IsIdle() const;
    void Abort();
    void ActivateData();
    void RelinkData();

    int32_t forcedWant = -1;
    int32_t want = 0;
    int32_t active = 0;
    int32_t areaId = -3;
    int32_t sceneFlagIndex = -1;  // index into the stage's flag group; -1 none
    int32_t state = 0;
    char profilePath[260] = {};
    char areaDir[8] = {};
    char timeWord[8] = {};
    char packPath[260] = {};
    char sceneFlagName[64] = {};  // "STID_..._AR12"
    int32_t packIsNumbered = 1;
    std::vector<std::unique_ptr<IStageBlock>> blocks;
    uint32_t blockCount = 0;

    const CFileStageProfile* Profile() const { return m_profile.get(); }
    IStageAreaIo* Io() const { return m_io.get(); }

private:
    void Advance();
    void StartLoad();
    void OpenPack();
    void CreateBlocks();
    void FinishLoad();
    void ReleaseBlocks();
    void ReleaseAll();
    bool AllBlocksIdle() const;
    CStageArea* CommonAreaForLinks() const;

    StageStreaming* m_stage;
    std::unique_ptr<CFileStageProfile> m_profile;
    std::unique_ptr<IStageAreaIo> m_io;
};

}  // namespace stage
