/*
 * Finds the block of lighting coefficients that holds at a position, in a file of grids laid over
 * the x/z plane. SetData brings the buffer to native byte order, checks the grids into a local
 * array and then publishes them together with precomputed corners. Lookups walk the grids in file
 * order and copy straight out of that buffer. The buffer is borrowed, so it must stay alive and
 * unchanged until ClearData or the next SetData. The free functions reach the data through one
 * global pointer, which the manager's constructor sets.
 */
#include "src/stage/stage_sh_grid.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/system/debug_output.h"

namespace {
namespace stage_sh_grid {

CActionSHLightManager* g_running = nullptr;

// Copies the bytes because a file offset need not be aligned for an int32_t. The result is in host
// order, so big-endian data must be swapped first.
int32_t ReadI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

float ReadF32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

uint32_t ReadBigU32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Works on whole words; a tail of one to three bytes stays as it is.
void SwapWords(uint8_t* p, uint32_t bytes) {
    for (uint32_t i = 0; i + 4 <= bytes; i += 4) {
        uint32_t w;
        std::memcpy(&w, p + i, 4);
        w = __builtin_bswap32(w);
        std::memcpy(p + i, &w, 4);
    }
}

bool Refuse(const char* why) {
    vqd::debug_print("SH light grid: %s; the file is not used\n", why);
    return false;
}

// (int)(v - origin) / cellSize with the conversion kept in range: v is already inside the grid's extent.
int64_t CellAlong(float v, int32_t origin, int32_t cellSize) {
    // The subtraction is done in double because a float cannot hold every 32-bit origin exactly.
    // With v = -3.5, origin -10 and cell size 4, 6.5 is cut to 6 and gives cell 1.
    const double d = std::trunc(double(v) - double(origin));
    return int64_t(d) / cellSize;
}

}  // namespace stage_sh_grid
}  // namespace

// ---- the data

SHLightData::SHLightData() = default;
SHLightData::~SHLightData() = default;

// Forgets the buffer without freeing it. The old entries of m_grids remain, but a count of 0 keeps
// Find away from them.
void SHLightData::ClearData() {
    m_data = nullptr;
    m_size = 0;
    m_gridCount = 0;
}

bool SHLightData::SetData(void* data, size_t size) {
    using namespace stage_sh_grid;
    // The previous file is dropped first, so every refusal below leaves the object empty instead
    // of still serving old data.
    ClearData();
    if (data == nullptr) return false;
    auto* bytes = static_cast<uint8_t*>(data);
    if (size < kSHHeaderBytes) return Refuse("the file is shorter than its header");

    const bool big = bytes[5] != 0;
    // The size has to be read in the file's own byte order before the swap, because it sets how
    // far the swap goes.
    const uint32_t fileSize = big ? ReadBigU32(bytes + 16) : uint32_t(ReadI32(bytes + 16));
    if (fileSize < kSHHeaderBytes || fileSize > size) return Refuse("the size field does not fit the file");
    if (big) {
        // The mask rounds down to whole words, so 1030 bytes swap as 1028. The swap also exchanges
        // bytes 5 and 6, which is why the flag is cleared after it and not before.
        SwapWords(bytes, fileSize & ~3u);
        bytes[5] = 0;  // now native: a second SetData of the same buffer must not swap it back
    }

    const int32_t version = ReadI32(bytes + 8);
    if (version != 0 && version != 1) return Refuse("unknown version");
    const int32_t count = ReadI32(bytes + 20);
    if (count < 0) return Refuse("negative grid count");
    uint32_t grids = uint32_t(count);
    if (grids > kSHGridMax) {
        vqd::debug_print("SH light grid: %u grids, only the first %u are used\n", grids, kSHGridMax);
        grids = kSHGridMax;
    }
    const uint32_t arrayOffset = uint32_t(ReadI32(bytes + 24));
    // Computed in 64 bits so that a large offset cannot wrap past the test. Two grids at offset 28
    // need 28 + 2 x 156 = 340 bytes.
    if (grids > 0 && (arrayOffset == 0 || uint64_t(arrayOffset) + uint64_t(grids) * kSHGridRecordBytes > fileSize))
        return Refuse("the grid array lies outside the file");

    SHGrid parsed[kSHGridMax];
    for (uint32_t i = 0; i < grids; ++i) {
        const uint8_t* g = bytes + arrayOffset + i * kSHGridRecordBytes;
        SHGrid& out = parsed[i];
        out.cellsX = ReadI32(g + 0);
        out.cellsZ = ReadI32(g + 4);
        out.originX = ReadI32(g + 8);
        out.originZ = ReadI32(g + 12);
        out.lowY = ReadF32(g + 16);
        out.highY = ReadF32(g + 20);
        out.cellOffset = uint32_t(ReadI32(g + 24));
        // Version 0 takes no cell size or extent from the record: a cell is one unit wide, so the
        // extent equals the cell count.
        if (version == 0) {
            out.cellSize = 1;
            out.extentX = out.cellsX;
            out.extentZ = out.cellsZ;
        } else {
            out.cellSize = ReadI32(g + 28);
            out.extentX = ReadI32(g + 32);
            out.extentZ = ReadI32(g + 36);
        }
        if (out.cellsX < 0 || out.cellsZ < 0) return Refuse("a grid has a negative cell count");
        // CellAlong divides by this value, so zero must not get through.
        if (out.cellSize <= 0) return Refuse("a grid has a cell size of 0 or less");
        const uint64_t cells = uint64_t(out.cellsX) * uint64_t(out.cellsZ);
        if (out.cellOffset != 0 && uint64_t(out.cellOffset) + cells * kSHCellBytes > fileSize)
            return Refuse("a grid's cells lie outside the file");
    }

    // Members are written only after every grid has passed, so a refusal halfway through the list
    // cannot leave a partly filled set.
    m_data = bytes;
    m_size = fileSize;
    m_gridCount = grids;
    for (uint32_t i = 0; i < grids; ++i) {
        const SHGrid& g = parsed[i];
        m_grids[i] = g;
        // Four components let Find compare x, y, z and w in one loop. Origin -10 with extent 40
        // covers -10 <= x < 30. The y and w limits are just wide bounds; the grid's real height
        // range is tested separately.
        m_min[i][0] = float(g.originX);
        m_min[i][1] = -10000.0f;
        m_min[i][2] = float(g.originZ);
        m_min[i][3] = -10000.0f;
        m_max[i][0] = float(double(g.originX) + double(g.extentX));
        m_max[i][1] = 10000.0f;
        m_max[i][2] = float(double(g.originZ) + double(g.extentZ));
        m_max[i][3] = 10000.0f;
    }
    return true;
}

// The first matching grid in file order wins, so the order matters where grids overlap. `cell` is
// written only on success.
int32_t SHLightData::Find(const float* p, const float** cell) const {
    using namespace stage_sh_grid;
    for (uint32_t i = 0; i < m_gridCount; ++i) {
        const SHGrid& g = m_grids[i];
        if (p[1] < g.lowY || p[1] > g.highY) continue;
        bool below = false, inside = true;
        for (int c = 0; c < 4; ++c) {
            if (p[c] < m_min[i][c]) below = true;
            // Written as a negated "less than" so that a NaN coordinate counts as outside; a plain
            // >= would let it through to the cell computation.
            if (!(p[c] < m_max[i][c])) inside = false;
        }
        if (below || !inside) continue;
        // An extent wider than the cells, or a grid without cell data, holds no cell here.
        const int64_t alongX = CellAlong(p[0], g.originX, g.cellSize);
        const int64_t alongZ = CellAlong(p[2], g.originZ, g.cellSize);
        // With 10 cells of size 2 but an extent of 30, an offset of 25 gives cell 12. That is past
        // the last cell, so the search moves on to the next grid.
        if (g.cellOffset == 0 || alongX < 0 || alongZ < 0 || alongX >= g.cellsX || alongZ >= g.cellsZ) continue;
        // Cells are stored along z first: with cellsZ = 8, x cell 2 and z cell 3 give index 3 + 2
        // x 8 = 19.
        const int64_t index = alongZ + alongX * g.cellsZ;
        *cell = reinterpret_cast<const float*>(m_data + g.cellOffset + uint64_t(index) * kSHCellBytes);
        return int32_t(i);
    }
    return -1;
}

bool SHLightData::Lookup(float* out48, const float* position) const {
    if (m_data == nullptr || out48 == nullptr || position == nullptr) return false;
    const float* cell = nullptr;
    if (Find(position, &cell) >= 0) {
        std::memcpy(out48, cell, kSHCellBytes);
        return true;
    }
    // The cell count is tested as well because SetData accepts a grid of zero cells, whose offset
    // may point right at the end of the file.
    if (m_gridCount > 0 && m_grids[0].cellOffset != 0 && uint64_t(m_grids[0].cellsX) * m_grids[0].cellsZ > 0)
        std::memcpy(out48, m_data + m_grids[0].cellOffset, kSHCellBytes);
    return false;
}

bool SHLightData::LookupBlend(float* out48, const float* position, const float* previous48, float factor) const {
    if (m_data == nullptr || out48 == nullptr || position == nullptr || previous48 == nullptr) return false;
    const float* cell = nullptr;
    if (Find(position, &cell) < 0) return false;
    float c[kSHCellFloats];
    std::memcpy(c, cell, kSHCellBytes);
    // Each element is read before it is written, so out48 may be the same array as previous48. The
    // factor is not clamped: 0 keeps the previous value, 1 gives the cell, and 0.25 between 2 and
    // 6 gives 3.
    for (uint32_t i = 0; i < kSHCellFloats; ++i) out48[i] = previous48[i] + (c[i] - previous48[i]) * factor;
    return true;
}

// ---- the action

CActionSHLightManager* GetSHLightManager() { return stage_sh_grid::g_running; }

CActionSHLightManager::CActionSHLightManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_modeMask |= 1u << 10;  // as the other resident stage managers
    // A failed allocation leaves m_data null instead of throwing, which is why the methods and
    // free functions below test it.
    m_data = new (std::nothrow) SHLightData;
    stage_sh_grid::g_running = this;
}

CActionSHLightManager::~CActionSHLightManager() {
    delete m_data;
    // A manager constructed later replaces this one in the global, so destroying the older one
    // must not unregister the newer.
    if (stage_sh_grid::g_running == this) stage_sh_grid::g_running = nullptr;
}

bool CActionSHLightManager::SetData(void* data, size_t size) { return m_data != nullptr && m_data->SetData(data, size); }

void CActionSHLightManager::ClearData() {
    if (m_data != nullptr) m_data->ClearData();
}

// Without a manager or data object out48 stays untouched, whereas a false from Lookup itself may
// come with the fallback cell written.
bool SHLightLookup(float* out48, const float* position) {
    CActionSHLightManager* m = GetSHLightManager();
    return m != nullptr && m->Data() != nullptr && m->Data()->Lookup(out48, position);
}

bool SHLightLookupBlend(float* out48, const float* position, const float* previous48, float factor) {
    CActionSHLightManager* m = GetSHLightManager();
    return m != nullptr && m->Data() != nullptr && m->Data()->LookupBlend(out48, position, previous48, factor);
}
