// The hand-over of a stage-data block's light files: the name each file is known by in the light manager
// (its time-of-day folder, its file name and the kind's extension) and the fixed order in which the files go
// to the light manager and the spherical-harmonics light manager.
#pragma once

#include <cstddef>
#include <cstdint>

class CFileBase;

namespace stage {

// The light-file extensions by kind.
enum StageLightFileKind : uint32_t { kLightDlb, kLightPlb, kLightLsc, kLightClb };

// The name a light file is handed on under: "<folder>/<file name without extension><ext>", where folder is
// the first of "day", "eve", "ngt", "spe" that occurs as "/name/" in the path, and nothing for "all" or
// when none occurs. False (and "") when the name does not fit `size`.
bool StageLightFileName(const char* path, StageLightFileKind kind, char* out, size_t size);

// Who receives the light files (the light manager and the spherical-harmonics light manager by default).
class IStageLightReceiver {
public:
    virtual ~IStageLightReceiver() = default;
    // data is null (size 0) for a file that failed to load.
    virtual void LightFile(StageLightFileKind kind, const void* data, uint32_t size, const char* name) = 0;
    // False when there is no spherical-harmonics light manager.
    virtual bool HasSHLightManager() = 0;
    virtual void SHLightData(void* data, uint32_t size) = 0;
    // The light manager's stage-lights flag word.
    virtual void SetStageLightsFlag(int32_t value) = 0;
    // The data of a file handed over is about to be freed: nothing may keep pointing into it.
    virtual void LightFileReleased(StageLightFileKind /*kind*/, const void* /*data*/) {}
};
// The running managers.
IStageLightReceiver& StageLightManagers();

// The light lists of one block, by kind, in list order.
struct StageLightFiles {
    CFileBase* const* dlb = nullptr;
    uint32_t dlbCount = 0;
    CFileBase* const* plb = nullptr;
    uint32_t plbCount = 0;
    CFileBase* const* lsc = nullptr;
    uint32_t lscCount = 0;
    CFileBase* const* clb = nullptr;
    uint32_t clbCount = 0;
    CFileBase* const* shl = nullptr;
    uint32_t shlCount = 0;
};

// ".dlb", ".plb", ".lsc", ".clb", then the spherical-harmonics data, then the stage-lights flag word 1.
void HandOverStageLights(const StageLightFiles& files, IStageLightReceiver& to);
// Before a block frees its light files: each point-light bank handed over is taken back (the light manager
// keeps only pointers into their data; the other kinds it copied).
void ReleaseStageLights(const StageLightFiles& files, IStageLightReceiver& to);

}  // namespace stage
