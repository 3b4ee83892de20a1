// The spherical-harmonics light grid (action 122): characters are lit by light probes that a stage data block
// provides as a "LGTSHL" file: one or more rectangular grids of cells over the ground plane, each cell twelve
// four-component vectors of lighting coefficients. CActionSHLightManager keeps the current file, checks and
// prepares it when it arrives, and answers which coefficients hold at a position, plainly or blended.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kSHLightManagerActionId = 122;
constexpr uint32_t kSHGridMax = 64;
constexpr uint32_t kSHVectorsPerCell = 12;
constexpr uint32_t kSHCellFloats = kSHVectorsPerCell * 4;
constexpr uint32_t kSHCellBytes = kSHCellFloats * 4;  // 192
constexpr uint32_t kSHGridRecordBytes = 156;
constexpr uint32_t kSHHeaderBytes = 28;

// One grid of the current file, as checked at SetData.
struct SHGrid {
    int32_t cellsX, cellsZ;
    int32_t originX, originZ;
    float lowY, highY;
    uint32_t cellOffset;  // from the start of the file; 0 = no cell data
    int32_t cellSize;
    int32_t extentX, extentZ;
};

class SHLightData {
public:
    SHLightData();
    virtual ~SHLightData();

    // Takes the file (converted in place to native byte order; a buffer already converted is not converted
    // again). A file whose size, grids or cell data do not fit the bytes, or whose version is not 0 or 1, is
    // refused: the data is dropped and false returned.
    bool SetData(void* data, size_t size);
    void ClearData();

    // The cell at position (x, y, z, w): true when a grid holds it. When none does, the first grid's first
    // cell is copied (if it has cell data) and false returned.
    bool Lookup(float* out48, const float* position) const;
    // out = previous + (cell - previous) x factor when a grid holds the position; out untouched otherwise.
    bool LookupBlend(float* out48, const float* position, const float* previous48, float factor) const;

    const uint8_t* Data() const { return m_data; }
    uint32_t GridCount() const { return m_gridCount; }
    const SHGrid& Grid(uint32_t i) const { return m_grids[i]; }
    const float* MinCorner(uint32_t i) const { return m_min[i]; }
    const float* MaxCorner(uint32_t i) const { return m_max[i]; }

private:
    // The grid and cell holding p; -1 when none.
    int32_t Find(const float* p, const float** cell) const;

    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_gridCount = 0;
    SHGrid m_grids[kSHGridMax] = {};
    float m_min[kSHGridMax][4] = {};
    float m_max[kSHGridMax][4] = {};
};

class CActionSHLightManager : public CActionBase {
public:
    CActionSHLightManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionSHLightManager() override;

    // Called by a stage data block's light set-up with the bytes of its "LGTSHL" file.
    bool SetData(void* data, size_t size);
    void ClearData();
    SHLightData* Data() const { return m_data; }

private:
    SHLightData* m_data = nullptr;
};

// The running manager, null when none.
CActionSHLightManager* GetSHLightManager();

// Through the running manager: false when there is no manager, no data or no grid holds the position.
bool SHLightLookup(float* out48, const float* position);
bool SHLightLookupBlend(float* out48, const float* position, const float* previous48, float factor);
