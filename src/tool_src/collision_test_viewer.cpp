/*
 * Turns a text log into merged hit records, a trail of positions and two density grids, then draws
 * them. LoadLog runs the whole sequence: ParseLog walks the lines and ReadRecord widens a grid's
 * bounds while storing each hit or trail point, and only after the last line do the Build methods
 * fill and smooth the grids. That order matters, because cell size comes from the final bounds and
 * hit positions are running means until the log ends. Draw reads the finished state and changes
 * none of the viewer's own data.
 */
#include "src/tool_src/collision_test_viewer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/heap.h"
#include "engine/gs/debug_shapes.h"
#include "src/cse/font.h"
#include "src/scene/draw_node.h"

namespace {
namespace collision_test_viewer {

// Equals 2^-23; Fill needs cells larger than this in both directions before it divides by their
// size.
constexpr float kCellEpsilon = 1.1920929e-7f;
// Added above the highest and below the lowest point, so a cell whose points share one height
// still gets a box 0.1 high.
constexpr float kBoxMargin = 0.05f;
// Includes the terminator, so one read takes at most 255 characters; the rest of a longer line
// arrives as the next line and is ignored unless it starts with a tag.
constexpr size_t kLineBytes = 256;
constexpr float kHitRadius = 0.05f;
constexpr float kNormalLength = 0.25f;
constexpr float kTrailRadius = 0.05f;
constexpr uint32_t kTrailGrowth = 65536;
constexpr uint32_t kHitGrowth = 16;
// Colour words as the tools write them: alpha in the high byte, red in the low byte.
constexpr uint32_t kHitColour = 0xFF4040FFu;      // opaque red
constexpr uint32_t kTrailColour = 0xFFFF8080u;    // opaque light blue
constexpr uint32_t kWarningColour = 0xFF20E0FFu;  // opaque yellow
constexpr int32_t kTextSize = 16;
constexpr int32_t kTextAlign = 9;  // left, top
constexpr const char* kMultiMissionWarning =
    "複数のミッションでチェックが行われています。最後に入ったミッションのチェック状況のみ表示します。\n";

// A cell index from a grid coordinate: truncated toward zero and limited to last as an unsigned value, so a
// negative index also lands on last. False for a coordinate that is not finite.
bool GridIndex(float at, uint32_t last, uint32_t* out) {
    if (!std::isfinite(at)) return false;
    // The largest coordinate lands exactly on the cell count, for example 128.0 in a grid of 128,
    // and is put in cell 127. Testing the range first also keeps the integer conversion below
    // within what it can represent. Values between -1 and 0 truncate to cell 0.
    if (at >= static_cast<float>(last) || at <= -1.0f)
        *out = last;
    else
        *out = static_cast<uint32_t>(static_cast<int32_t>(at));
    return true;
}

// The number after name, up to the next comma (required and overwritten); the search goes on after it. A
// value that does not fit saturates at the signed 32-bit limits.
bool ParseHexField(char** cursor, const char* name, int base, int32_t* out) {
    // The search runs forward from the cursor only, so callers must ask for fields in the order in
    // which the line holds them.
    char* at = std::strstr(*cursor, name);
    if (at == nullptr) return false;
    char* start = at + std::strlen(name);
    char* comma = std::strchr(start, ',');
    if (comma == nullptr) return false;
    *comma = '\0';
    // Parsing in 64 bits lets the clamp see the real size: hex FFFFFFFF reads as 4294967295 and is
    // stored as 2147483647, not as -1.
    const long long value = std::strtoll(start, nullptr, base);
    *out = static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
    *cursor = comma + 1;
    return true;
}

// A triple "(x,y,z)" after name: the character after the name is skipped whatever it is, x and y end at a
// comma, z at ")"; the ")" and the separator after it become terminators and the search goes on after
// them, never past the end of the line.
bool ParseVec3Field(char** cursor, const char* name, Brix::vec4* out) {
    char* at = std::strstr(*cursor, name);
    if (at == nullptr) return false;
    char* x = at + std::strlen(name);
    // Stops at a name that ends the line, since skipping one more character would step over the
    // terminator.
    if (*x == '\0') return false;
    ++x;
    char* y = std::strchr(x, ',');
    if (y == nullptr) return false;
    ++y;
    char* z = std::strchr(y, ',');
    if (z == nullptr) return false;
    ++z;
    char* close = std::strchr(z, ')');
    if (close == nullptr) return false;
    *close = '\0';
    char* next = close + 1;
    // For "p:(1,2,3),ry:" this clears the comma after the bracket and leaves the cursor on "ry:".
    // When the bracket ends the line, the cursor stays on the terminator and later searches find
    // nothing.
    if (*next != '\0') *next++ = '\0';
    // The commas are still in place here; strtod stops at them by itself. The output is written
    // only after the whole triple has been found, so a failed parse leaves it untouched.
    out->x = static_cast<float>(std::strtod(x, nullptr));
    out->y = static_cast<float>(std::strtod(y, nullptr));
    out->z = static_cast<float>(std::strtod(z, nullptr));
    out->w = 0.0f;
    *cursor = next;
    return true;
}

bool StartsWith(const char* line, const char* tag) { return std::strncmp(line, tag, std::strlen(tag)) == 0; }

}  // namespace collision_test_viewer
}  // namespace

using Map = CActionCollisionTestViewer::CMap;

// ---- density map

Map::CMap(uint32_t width, uint32_t height) : m_width(width), m_height(height) {
    // A grid whose size does not fit memory gets no cells, as a failed allocation does.
    const size_t cells = size_t(width) * size_t(height);
    // Dividing instead of multiplying keeps the test itself from overflowing, and the width test
    // in front prevents a division by zero. The product above may wrap, but it is used only when
    // this holds.
    const bool fits = width == 0 || size_t(height) <= SIZE_MAX / sizeof(CollisionMapCell) / size_t(width);
    const size_t bytes = fits ? sizeof(CollisionMapCell) * cells : 0;
    m_cells = bytes != 0 ? static_cast<CollisionMapCell*>(vqd::heap_alloc_any_thread(bytes)) : nullptr;
    // Zero is meaningful in two fields: count 0 makes Fill take the first point's height as both
    // limits, and value 0 makes Draw skip the cell.
    if (m_cells != nullptr) std::memset(m_cells, 0, bytes);
}

Map::~CMap() { vqd::heap_free_any_thread(m_cells); }

const CollisionMapCell* Map::Cell(uint32_t row, uint32_t column) const {
    if (m_cells == nullptr || row >= m_height || column >= m_width) return nullptr;
    return &m_cells[size_t(row) * m_width + column];
}

void Map::ExtendBounds(const Brix::vec4& point) {
    // The first point sets both corners; starting from the zero defaults would pull the origin
    // into every extent. Its w is copied too but never widened afterwards.
    if (m_boundsEmpty != 0) {
        m_boundsMin = point;
        m_boundsMax = point;
        m_boundsEmpty = 0;
        return;
    }
    float* lo[3] = {&m_boundsMin.x, &m_boundsMin.y, &m_boundsMin.z};
    float* hi[3] = {&m_boundsMax.x, &m_boundsMax.y, &m_boundsMax.z};
    const float p[3] = {point.x, point.y, point.z};
    for (int i = 0; i < 3; ++i) {
        if (*lo[i] > p[i]) *lo[i] = p[i];
        if (p[i] > *hi[i]) *hi[i] = p[i];
    }
}

// Needs final bounds, and adds to the counts already present, so a second call accumulates. With x
// from 0 to 64 and 128 columns a cell is 0.5 wide: x = 10.3 gives 20.6 and goes to column 20,
// while x = 64 gives 128 and goes to column 127.
void Map::Fill(const Brix::vec4* points, uint32_t count) {
    using namespace collision_test_viewer;
    if (m_cells == nullptr || points == nullptr) return;
    const float cw = (m_boundsMax.x - m_boundsMin.x) / static_cast<float>(m_width);
    const float cd = (m_boundsMax.z - m_boundsMin.z) / static_cast<float>(m_height);
    // Written as negated comparisons so that a NaN size is refused as well. A single point, or
    // points sharing one x or one z, have no extent and leave the grid uncounted.
    if (!(cw > kCellEpsilon) || !(cd > kCellEpsilon)) return;
    for (uint32_t i = 0; i < count; ++i) {
        const Brix::vec4& p = points[i];
        uint32_t column = 0, row = 0;
        if (!GridIndex((p.x - m_boundsMin.x) / cw, m_width - 1, &column)) continue;
        if (!GridIndex((p.z - m_boundsMin.z) / cd, m_height - 1, &row)) continue;
        CollisionMapCell& cell = m_cells[size_t(row) * m_width + column];
        // Both height tests rely on the count from before this point, so the increment has to come
        // last.
        if (p.y > cell.highY || cell.count == 0) cell.highY = p.y;
        if (p.y < cell.lowY || cell.count == 0) cell.lowY = p.y;
        ++cell.count;
    }
}

// Gives each cell a weighted sum of the counts around it, with weights shaped like a half sphere:
// 1 at the centre, falling to 0 at half the window size. Cells without counted neighbours are
// reset to zero, so the result does not depend on an earlier pass.
void Map::Smooth(int32_t kw, int32_t kh) {
    using namespace collision_test_viewer;
    m_maxValue = 0.0f;
    if (m_cells == nullptr) return;
    const int32_t w = static_cast<int32_t>(m_width), h = static_cast<int32_t>(m_height);
    const float halfW = static_cast<float>(kw) * 0.5f, halfH = static_cast<float>(kh) * 0.5f;
    // Counted cells summed over every rectangle from the origin, so that a window without any is known at
    // once: most of a map is empty.
    const size_t stride = size_t(w) + 1;
    // One extra row and column of zeros lets windows touching the first row or column use the same
    // four-corner formula as the others.
    std::vector<uint32_t> counted(stride * (size_t(h) + 1), 0);
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c)
            counted[size_t(r + 1) * stride + size_t(c + 1)] =
                (m_cells[size_t(r) * m_width + size_t(c)].count != 0 ? 1u : 0u) +
                counted[size_t(r) * stride + size_t(c + 1)] + counted[size_t(r + 1) * stride + size_t(c)] -
                counted[size_t(r) * stride + size_t(c)];
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            // For a 7-cell window this covers r - 3 to r + 3, with the end exclusive, clipped to
            // the grid.
            const int32_t r0 = std::max(r - kh / 2, 0), r1 = std::min(r - kh / 2 + kh, h);
            const int32_t c0 = std::max(c - kw / 2, 0), c1 = std::min(c - kw / 2 + kw, w);
            // The number of counted cells in the window is the corner sum bottom right, minus top
            // right, minus bottom left, plus top left, which was subtracted twice.
            if (r0 >= r1 || c0 >= c1 ||
                counted[size_t(r1) * stride + size_t(c1)] - counted[size_t(r0) * stride + size_t(c1)] -
                        counted[size_t(r1) * stride + size_t(c0)] + counted[size_t(r0) * stride + size_t(c0)] ==
                    0) {
                CollisionMapCell& empty = m_cells[size_t(r) * m_width + size_t(c)];
                empty.value = empty.top = empty.bottom = 0.0f;
                continue;
            }
            float sum = 0.0f, top = 0.0f, bottom = 0.0f;
            bool first = true;
            for (int32_t rr = r - kh / 2; rr < r - kh / 2 + kh; ++rr) {
                if (rr < 0 || rr >= h) continue;
                for (int32_t cc = c - kw / 2; cc < c - kw / 2 + kw; ++cc) {
                    if (cc < 0 || cc >= w) continue;
                    const CollisionMapCell& seen = m_cells[size_t(rr) * m_width + size_t(cc)];
                    if (seen.count == 0) continue;
                    const float dx = static_cast<float>(cc - c) / halfW;
                    const float dy = static_cast<float>(rr - r) / halfH;
                    // With a 7 x 7 window, a cell three columns away in the same row has dx = 3 /
                    // 3.5 = 0.857, q = 0.265 and weight 0.515. A corner cell has a negative q and
                    // adds no density, yet its heights still count for the box below.
                    const float q = 1.0f - dx * dx - dy * dy;
                    if (q > 0.0f) sum += std::sqrt(q) * static_cast<float>(seen.count);
                    // The stored top already contains the margin, so a point that is higher by
                    // less than the margin leaves it unchanged and still lies inside the box. The
                    // bottom works the same way.
                    if (first || seen.highY > top) top = seen.highY + kBoxMargin;
                    if (first || seen.lowY < bottom) bottom = seen.lowY - kBoxMargin;
                    first = false;
                }
            }
            // Writing in place is possible because the windows read only count, lowY and highY,
            // which this pass never changes.
            CollisionMapCell& cell = m_cells[size_t(r) * m_width + size_t(c)];
            cell.value = sum;
            cell.top = top;
            cell.bottom = bottom;
            m_maxValue = std::max(m_maxValue, sum);
        }
    }
}

void Map::Draw() const {
    // A positive maximum is needed as the divisor below; it stays 0 until Smooth has found some
    // density.
    if (m_cells == nullptr || !(m_maxValue > 0.0f)) return;
    const float cw = (m_boundsMax.x - m_boundsMin.x) / static_cast<float>(m_width);
    const float cd = (m_boundsMax.z - m_boundsMin.z) / static_cast<float>(m_height);
    for (uint32_t i = 0; i < m_height; ++i) {
        for (uint32_t j = 0; j < m_width; ++j) {
            const CollisionMapCell& cell = m_cells[size_t(i) * m_width + j];
            if (cell.value == 0.0f) continue;
            // Relative to the densest cell, so colours compare cells within one map only. At t =
            // 0.5 the result is red 127, green 80 and alpha 191; at t = 1 it is red 255, green 0
            // and alpha 255.
            const float t = cell.value / m_maxValue;
            const uint32_t red = static_cast<uint32_t>(static_cast<int32_t>(255.0f * t)) & 0xFFu;
            const uint32_t green = static_cast<uint32_t>(static_cast<int32_t>(160.0f - 160.0f * t)) & 0xFFu;
            const uint32_t alpha = (128u + static_cast<uint32_t>(static_cast<int32_t>(127.0f * t))) & 0xFFu;
            vqd::gs_set_draw_color(alpha << 24 | green << 8 | red);  // red in the low byte
            const Brix::vec4 half{cw * 0.5f, (cell.top - cell.bottom) * 0.5f, cd * 0.5f, 0.0f};
            // The first vector holds the box centre, with half the box diagonal in w; the second
            // holds the half sizes.
            const Brix::vec4 box[2] = {
                {m_boundsMin.x + static_cast<float>(j) * cw + cw * 0.5f, (cell.top + cell.bottom) * 0.5f,
                 m_boundsMin.z + static_cast<float>(i) * cd + cd * 0.5f,
                 std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z)},
                half,
            };
            vqd::gs_draw_debug_aabox(box);
        }
    }
}

// ---- viewer

CActionCollisionTestViewer::CActionCollisionTestViewer(int32_t id, int32_t priority, int32_t heapCategory,
                                                       int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

// The trail is released explicitly because TrailArray has no destructor of its own.
CActionCollisionTestViewer::~CActionCollisionTestViewer() {
    ClearHits();
    delete m_hitMap;
    delete m_playerMap;
    m_hitMap = nullptr;
    m_playerMap = nullptr;
    m_trail.Free();
}

void CActionCollisionTestViewer::PostUpdate() {}

// The visibility node comes first because the draw node takes it as an argument. Neither pointer
// is kept in this class.
void CActionCollisionTestViewer::CreateDrawNode() {
    auto* visible = new (std::nothrow) CVisibleBase(this, 1);
    new (std::nothrow) CDrawBase(this, visible, kDrawPassMask, 1);
}

void CActionCollisionTestViewer::LoadLog(const char* path, int32_t skipNonzeroFt) {
    // ParseLog appends at the current trail length and does not empty the trail itself, so old
    // points must go first.
    m_trail.Free();
    m_selectedTrailPoint = kNoTrailPoint;
    ParseLog(path, skipNonzeroFt);
    BuildHitMap();
    BuildPlayerMap();
    // Index 0 is selected only when the trail has a point; otherwise the no-point value set above
    // remains.
    if (m_trail.length != 0) m_selectedTrailPoint = 0;
}

void CActionCollisionTestViewer::ClearHits() {
    // The viewer owns each record as well as the pointer block, and the two come from different
    // allocators: records from new, the block from the heap calls.
    for (uint32_t i = 0; i < m_hitCount; ++i) delete m_hits[i];
    vqd::heap_free_any_thread(m_hits);
    m_hits = nullptr;
    m_hitCapacity = 0;
    m_hitCount = 0;
}

void CActionCollisionTestViewer::ParseLog(const char* path, int32_t skipNonzeroFt) {
    using namespace collision_test_viewer;
    MemoryCategoryScopeExit debug(vqd::heap_push_category(kDebugCategory, 0));
    // The maps are replaced rather than reused because bounds only widen and counts only add up.
    // Either allocation may fail, which is why later uses test for null.
    delete m_hitMap;
    m_hitMap = new (std::nothrow) CMap(kMapSize, kMapSize);
    delete m_playerMap;
    m_playerMap = new (std::nothrow) CMap(kMapSize, kMapSize);
    ClearHits();
    m_multiMission = 0;
    m_discardPending = 0;

    std::FILE* file = path != nullptr ? std::fopen(path, "r") : nullptr;
    // The old content is already gone here, so a log that cannot be opened leaves an empty viewer.
    if (file == nullptr) return;
    char line[kLineBytes];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (StartsWith(line, kMissionRequestTag)) {
            // A request before any stored hit is not counted as a further mission. The old hits
            // are dropped only when the next collision line arrives, so a final mission without
            // such lines leaves the previous hits on show.
            if (m_hitCount != 0) {
                m_multiMission = 1;
                m_discardPending = 1;
            }
            continue;
        }
        if (!StartsWith(line, kCollisionTestTag)) continue;
        if (m_discardPending != 0) {
            ClearHits();
            m_discardPending = 0;
        }
        // The loop steps past each terminator it writes, so both characters of a "\r\n" ending are
        // cleared.
        for (char* p = line; *p != '\0'; ++p)
            if (*p == '\n' || *p == '\r') *p = '\0';
        ReadRecord(line + std::strlen(kCollisionTestTag), skipNonzeroFt);
    }
    std::fclose(file);
}

void CActionCollisionTestViewer::ReadRecord(char* record, int32_t skipNonzeroFt) {
    using namespace collision_test_viewer;
    char* cursor = record;
    if (StartsWith(record, kPlayerRecordTag)) {
        Brix::vec4 p{};
        int32_t heading = 0;
        if (!ParseVec3Field(&cursor, "p:", &p) || !ParseHexField(&cursor, "ry:", 16, &heading)) return;
        p.w = static_cast<float>(static_cast<uint32_t>(heading));
        if (m_playerMap != nullptr) m_playerMap->ExtendBounds(p);
        // The length grows only after a successful store, so a failed allocation loses this point
        // but leaves no gap.
        if (m_trail.SetAt(m_trail.length, p)) ++m_trail.length;
        return;
    }
    int32_t ft = 0, ct = 0, fn = 0;
    if (!ParseHexField(&cursor, "ft:", 10, &ft)) return;
    if (ft != 0 && skipNonzeroFt != 0) return;
    Brix::vec4 p{}, n{};
    // The order is part of the format: "n:" also occurs inside "fn:", so the normal can be found
    // correctly only once the cursor has passed that field.
    if (!ParseHexField(&cursor, "ct:", 16, &ct) || !ParseHexField(&cursor, "fn:", 16, &fn) ||
        !ParseVec3Field(&cursor, "p:", &p) || !ParseVec3Field(&cursor, "n:", &n))
        return;
    if (fn == 0) return;
    // Bounds take the raw hit positions, while the grid is later filled with means; a mean lies
    // between its hits and so stays within these bounds.
    if (m_hitMap != nullptr) m_hitMap->ExtendBounds(p);
    AddHit(ct, fn, p, n);
}

// Finds the pair by a linear search, so the cost per line grows with the number of distinct pairs.
void CActionCollisionTestViewer::AddHit(int32_t ct, int32_t fn, const Brix::vec4& p, const Brix::vec4& n) {
    using namespace collision_test_viewer;
    for (uint32_t i = 0; i < m_hitCount; ++i) {
        CollisionHitRecord& r = *m_hits[i];
        if (r.ct != ct || r.fn != fn) continue;
        // Running mean from the old count: x values 2, 5 and 8 give 2, then (1 * 2 + 5) / 2 = 3.5,
        // then (2 * 3.5 + 8) / 3 = 5. The averaged normal is not rescaled, so differing normals
        // make it shorter than its inputs.
        const float c = static_cast<float>(r.count), next = c + 1.0f;
        r.meanPosition = {(c * r.meanPosition.x + p.x) / next, (c * r.meanPosition.y + p.y) / next,
                          (c * r.meanPosition.z + p.z) / next, (c * r.meanPosition.w + p.w) / next};
        r.meanNormal = {(c * r.meanNormal.x + n.x) / next, (c * r.meanNormal.y + n.y) / next,
                        (c * r.meanNormal.z + n.z) / next, (c * r.meanNormal.w + n.w) / next};
        r.count += 1;
        r.boxMin = {std::min(r.boxMin.x, p.x), std::min(r.boxMin.y, p.y), std::min(r.boxMin.z, p.z), r.boxMin.w};
        r.boxMax = {std::max(r.boxMax.x, p.x), std::max(r.boxMax.y, p.y), std::max(r.boxMax.z, p.z), r.boxMax.w};
        return;
    }
    CollisionHitRecord* record = nullptr;
    {
        MemoryCategoryScopeExit debug(vqd::heap_push_category(kDebugCategory, 0));
        record = new (std::nothrow) CollisionHitRecord{ct, fn, p, n, 1, p, p};
    }
    // AppendHit takes ownership only when it succeeds; on failure the record still belongs to this
    // method.
    if (record != nullptr && !AppendHit(record)) delete record;
}

bool CActionCollisionTestViewer::AppendHit(CollisionHitRecord* record) {
    using namespace collision_test_viewer;
    if (m_hitCount == m_hitCapacity) {
        // An empty list starts with 16 slots and gains 16 each time it is full.
        const uint32_t capacity = std::max(m_hitCount + 1, m_hitCapacity + kHitGrowth);
        auto* grown = static_cast<CollisionHitRecord**>(vqd::heap_alloc_any_thread(sizeof(CollisionHitRecord*) * capacity));
        // Returning before the old block is freed keeps the existing hits usable when memory runs
        // out.
        if (grown == nullptr) return false;
        if (m_hitCount != 0) std::memcpy(grown, m_hits, sizeof(CollisionHitRecord*) * m_hitCount);
        vqd::heap_free_any_thread(m_hits);
        m_hits = grown;
        m_hitCapacity = capacity;
    }
    m_hits[m_hitCount++] = record;
    return true;
}

// Leaves length alone; the caller raises it after a successful store.
bool TrailArray::SetAt(uint32_t index, const PlayerTrailPoint& point) {
    using namespace collision_test_viewer;
    if (index >= capacity) {
        // Computed in 64 bits so the sum cannot wrap. From capacity 65,536, index 65,536 grows to
        // 131,072 entries, while index 200,000 grows to 200,001.
        const uint64_t want = std::max<uint64_t>(uint64_t(capacity) + kTrailGrowth, uint64_t(index) + 1);
        if (want > UINT32_MAX) return false;
        const auto grownCapacity = static_cast<uint32_t>(want);
        auto* grown = static_cast<PlayerTrailPoint*>(vqd::heap_alloc_any_thread(sizeof(PlayerTrailPoint) * grownCapacity));
        if (grown == nullptr) return false;
        if (length != 0) std::memcpy(grown, data, sizeof(PlayerTrailPoint) * std::min(length, capacity));
        vqd::heap_free_any_thread(data);
        data = grown;
        capacity = grownCapacity;
    }
    data[index] = point;
    return true;
}

void TrailArray::Free() {
    vqd::heap_free_any_thread(data);
    data = nullptr;
    capacity = 0;
    length = 0;
}

void CActionCollisionTestViewer::BuildHitMap() {
    if (m_hitMap == nullptr) return;
    std::vector<Brix::vec4> means;
    means.reserve(m_hitCount);
    // Each merged pair enters the map once, however many hits it stands for, so this map shows the
    // density of distinct pairs.
    for (uint32_t i = 0; i < m_hitCount; ++i) means.push_back(m_hits[i]->meanPosition);
    m_hitMap->Fill(means.data(), m_hitCount);
    m_hitMap->Smooth(7, 7);
}

void CActionCollisionTestViewer::BuildPlayerMap() {
    if (m_playerMap == nullptr) return;
    // Here every sample counts, so places where the trail lingers score higher. Fill ignores the
    // heading in w.
    m_playerMap->Fill(m_trail.data, m_trail.length);
    m_playerMap->Smooth(3, 3);
}

void CActionCollisionTestViewer::Draw() {
    using namespace collision_test_viewer;
    vqd::gs_set_draw_color(kHitColour);
    for (uint32_t i = 0; i < m_hitCount; ++i) {
        const CollisionHitRecord& r = *m_hits[i];
        const Brix::vec4& m = r.meanPosition;
        const Brix::vec4& n = r.meanNormal;
        const Brix::vec4 sphere{m.x, m.y, m.z, kHitRadius};
        vqd::gs_draw_debug_sphere(&sphere);
        // Start point, direction, then end point with the nominal length in w. The end uses the
        // mean normal as it is, so the stroke is shorter than 0.25 where the merged normals
        // disagree.
        const Brix::vec4 segment[3] = {
            m,
            n,
            {m.x + kNormalLength * n.x, m.y + kNormalLength * n.y, m.z + kNormalLength * n.z, kNormalLength},
        };
        vqd::gs_draw_debug_segment(segment);
    }
    if (m_showMap != 0) {
        const CMap* map = m_mapChoice == 0 ? m_hitMap : m_mapChoice == 1 ? m_playerMap : nullptr;
        if (map != nullptr) map->Draw();
    }
    // Without a font both texts are skipped, but the shapes are still drawn.
    if (CFont* font = g_pFont) {
        font->ResetDrawState();
        font->SetSize(kTextSize);
        font->m_x = 128;
        font->m_y = 128;
        font->m_align = kTextAlign;
        font->Printf("Num:%d\n", static_cast<int32_t>(m_hitCount));
        if (m_multiMission != 0) {
            font->m_x = 64;
            font->m_y = 664;
            font->m_align = kTextAlign;
            font->SetSize(kTextSize);
            font->m_colour = kWarningColour;
            font->m_alpha = -1;
            font->Printf("%s", kMultiMissionWarning);
        }
    }
    // This one test also covers the no-point value, since 0xFFFFFFFF is never below a 32-bit
    // length.
    if (m_selectedTrailPoint < m_trail.length) {
        const PlayerTrailPoint& p = m_trail.data[m_selectedTrailPoint];
        vqd::gs_set_draw_color(kTrailColour);
        // A vertical capsule centred on the point: for y = 5 it runs from 6 down to 4. The vectors
        // are the start with the radius, the downward direction, and the end with the length 2 in
        // w.
        const Brix::vec4 capsule[3] = {
            {p.x, p.y + 1.0f, p.z, kTrailRadius},
            {0.0f, -1.0f, 0.0f, 0.0f},
            {p.x, p.y - 1.0f, p.z, 2.0f},
        };
        vqd::gs_draw_debug_capsule(capsule);
    }
}
