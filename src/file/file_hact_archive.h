// CFileHActTevArchive: the loader of one heat-action archive "data/hact/hact_all/NNNN.par", mounted under
// its own stem once loaded so that its members ("hact_tev.bin", "ptc.par", "cutdata.bin",
// "preload_list_bgm.bin") are read by path. It reports which of the optional members the archive holds.
// The members are looked up in the mounted tree when the pack arrives.
#pragma once

#include "src/file/file_archive.h"

class CFileHActTevArchive : public CFileArchiveBase {
public:
    explicit CFileHActTevArchive(const char* path, uint32_t heapCategory = 12);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    bool HasParticles() const { return hasParticles; }
    bool HasCutData() const { return hasCutData; }
    bool HasPreloadList() const { return hasPreloadList; }

    bool hasParticles = false;
    bool hasCutData = false;
    bool hasPreloadList = false;
};
