#include "src/minigame/26Shooting/shooting_cube_form_grid.h"

#include <cmath>

namespace MGShooting {

namespace {

constexpr float kFormEpsilon = 1.1920929e-7f;
constexpr float kFormFloatMax = 3.4028235e38f;

// Direction d crosses the face where the corner-index bit kFormDirBit[d] is kFormDirSet[d].
constexpr int32_t kFormDirBit[6] = {1, 1, 4, 4, 2, 2};
constexpr int32_t kFormDirSet[6] = {1, 0, 1, 0, 1, 0};
constexpr int32_t kFormDirStep[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};

int32_t FormEdgeIndex(int32_t a, int32_t b) {
    for (int32_t e = 0; e < 12; ++e) {
        const ShootingCubeEdgeShape& s = kShootingCubeEdges[e];
        if ((s.a == a && s.b == b) || (s.a == b && s.b == a)) return e;
    }
    return -1;
}

bool FormOnFace(int32_t corner, int32_t d) { return ((corner & kFormDirBit[d]) != 0) == (kFormDirSet[d] != 0); }

}  // namespace

MGShootingCubeFormGrid::~MGShootingCubeFormGrid() { ReleaseAll(); }

void MGShootingCubeFormGrid::ReleaseAll() {
    for (Cell& c : m_cells) {
        if (c.cube != nullptr) c.cube->Release();
        c.cube = nullptr;
    }
    for (EdgeSlot& e : m_edgeSlots) {
        if (e.edge != nullptr) e.edge->Release();
        e.edge = nullptr;
    }
    for (VertexSlot& v : m_vertexSlots) {
        if (v.vertex != nullptr) v.vertex->Release();
        v.vertex = nullptr;
    }
}

void MGShootingCubeFormGrid::LinkBox(uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, uint32_t z0, uint32_t z1) {
    for (uint32_t z = z0; z <= z1; ++z)
        for (uint32_t y = y0; y <= y1; ++y)
            for (uint32_t x = x0; x <= x1; ++x) {
                Cell* c = CellAt(x, y, z);
                for (int32_t d = 0; d < 6; ++d) {
                    const int64_t nx = int64_t(x) + kFormDirStep[d][0];
                    const int64_t ny = int64_t(y) + kFormDirStep[d][1];
                    const int64_t nz = int64_t(z) + kFormDirStep[d][2];
                    if (nx < x0 || nx > x1 || ny < y0 || ny > y1 || nz < z0 || nz > z1) continue;
                    Cell* n = CellAt(uint32_t(nx), uint32_t(ny), uint32_t(nz));
                    c->neighbours[d] = n;
                    n->neighbours[d ^ 1] = c;
                }
            }
}

int32_t MGShootingCubeFormGrid::BuildBlock(const MGShootingCubeFormDesc& desc) {
    ReleaseAll();
    m_start = nullptr;
    m_vertexSlotCount = 0;
    m_edgeSlotCount = 0;
    const uint64_t cells = uint64_t(desc.width) * desc.height * desc.depth;
    if (cells == 0 || cells > uint64_t(kCells) || desc.linkPattern != 0 || desc.cellSizeIndex < 0 ||
        desc.cellSizeIndex > 4)
        return 0;
    m_width = desc.width, m_height = desc.height, m_depth = desc.depth;

    const uint32_t mid = (m_height + 1) / 2;
    const uint32_t offset = desc.startRowOffset;
    uint32_t y = offset < mid && int64_t(m_height) - offset - 1 > int64_t(mid) ? m_height - offset - 1 : mid;
    // A block one cell high has no middle row above the bottom one.
    if (y > m_height - 1) y = m_height - 1;
    m_start = CellAt(m_width / 2, y, m_depth >= 3 ? 1 : 0);

    for (uint32_t i = 0; i < uint32_t(cells); ++i) {
        Cell& c = m_cells[i];
        c = Cell{};
    }
    LinkBox(0, m_width - 1, 0, m_height - 1, 0, m_depth - 1);
    AssignSlots(kShootingCellSizes[desc.cellSizeIndex]);
    RoundAndPuff();
    return 1;
}

void MGShootingCubeFormGrid::AssignSlots(const float* size) {
    struct Entry {
        Cell* cell;
        int32_t from;
    };
    Entry queue[kCells];
    int32_t head = 0, tail = 0;
    m_cells[0].visited = true;
    queue[tail++] = {&m_cells[0], 6};
    while (head < tail) {
        Cell* c = queue[head++].cell;
        const uint32_t index = uint32_t(c - m_cells);
        const uint32_t cx = index % m_width, cy = index / m_width % m_height, cz = index / (m_width * m_height);
        for (int32_t i = 0; i < 8; ++i) {
            if (c->corners[i] != nullptr || m_vertexSlotCount >= uint32_t(kVertexSlots)) continue;
            VertexSlot* v = &m_vertexSlots[m_vertexSlotCount++];
            v->vertex = nullptr;
            v->position = {float(cx + (i & 1)) * size[0], float(cy + ((i >> 1) & 1)) * size[1],
                           float(cz + ((i >> 2) & 1)) * size[2], 0.0f};
            c->corners[i] = v;
        }
        for (int32_t e = 0; e < 12; ++e) {
            if (c->edges[e] != nullptr || m_edgeSlotCount >= uint32_t(kEdgeSlots)) continue;
            EdgeSlot* s = &m_edgeSlots[m_edgeSlotCount++];
            s->axis = kShootingCubeEdges[e].axis;
            s->edge = nullptr;
            s->ends[0] = c->corners[kShootingCubeEdges[e].a];
            s->ends[1] = c->corners[kShootingCubeEdges[e].b];
            c->edges[e] = s;
        }
        for (int32_t d = 0; d < 6; ++d) {
            Cell* n = c->neighbours[d];
            if (n == nullptr) continue;
            const int32_t bit = kFormDirBit[d];
            for (int32_t i = 0; i < 8; ++i)
                if (FormOnFace(i, d)) n->corners[i ^ bit] = c->corners[i];
            for (int32_t e = 0; e < 12; ++e) {
                const ShootingCubeEdgeShape& s = kShootingCubeEdges[e];
                if (!FormOnFace(s.a, d) || !FormOnFace(s.b, d)) continue;
                n->edges[FormEdgeIndex(s.a ^ bit, s.b ^ bit)] = c->edges[e];
            }
            if (!n->visited && tail < kCells) {
                n->visited = true;
                queue[tail++] = {n, d};
            }
        }
    }
}

void MGShootingCubeFormGrid::RoundAndPuff() {
    if (m_vertexSlotCount == 0 || m_start == nullptr) return;
    float lo[3] = {kFormFloatMax, kFormFloatMax, kFormFloatMax};
    float hi[3] = {-kFormFloatMax, -kFormFloatMax, -kFormFloatMax};
    for (uint32_t i = 0; i < m_vertexSlotCount; ++i) {
        const float* q = &m_vertexSlots[i].position.x;
        for (int32_t k = 0; k < 3; ++k) lo[k] = std::fmin(lo[k], q[k]), hi[k] = std::fmax(hi[k], q[k]);
    }
    const float c[3] = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    const float h[3] = {(hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f};
    for (uint32_t i = 0; i < m_vertexSlotCount; ++i) {
        float* q = &m_vertexSlots[i].position.x;
        const float d[3] = {q[0] - c[0], q[1] - c[1], q[2] - c[2]};
        const float r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (r < kFormEpsilon) continue;
        float toBox = kFormFloatMax;
        float inv = 0.0f;
        for (int32_t k = 0; k < 3; ++k) {
            const float u = d[k] / r;
            if (std::fabs(u) > kFormEpsilon) toBox = std::fmin(toBox, h[k] / std::fabs(u));
            inv += u * u / (h[k] * h[k]);
        }
        const float e = 1.0f / std::sqrt(inv);
        const float k = e * kShootingFormRounding / toBox;
        for (int32_t a = 0; a < 3; ++a) q[a] = c[a] + d[a] * k;
    }
    float m[3] = {};
    for (const VertexSlot* v : m_start->corners) {
        if (v == nullptr) continue;
        m[0] += v->position.x * 0.125f, m[1] += v->position.y * 0.125f, m[2] += v->position.z * 0.125f;
    }
    for (uint32_t i = 0; i < m_vertexSlotCount; ++i) {
        float* q = &m_vertexSlots[i].position.x;
        const float d[3] = {q[0] - m[0], q[1] - m[1], q[2] - m[2]};
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (len < kFormEpsilon) continue;
        for (int32_t a = 0; a < 3; ++a) q[a] += d[a] * kShootingFormPuff / len;
    }
}

void MGShootingCubeFormGrid::MakeCell(Cell* cell, MGShootingCube** out, int32_t& count) {
    cell->tried = true;
    MGShootingCubeWorld* w = MGShootingCubeWorld::Instance();
    if (w == nullptr) return;
    MGShootingCubeParts parts;
    bool complete = true;
    for (int32_t i = 0; i < 8; ++i) {
        VertexSlot* v = cell->corners[i];
        if (v == nullptr) {
            complete = false;
            continue;
        }
        if (v->vertex == nullptr) v->vertex = w->CreateVertex(v->position);
        parts.corners[i] = v->vertex;
        complete = complete && v->vertex != nullptr;
    }
    for (int32_t e = 0; e < 12 && complete; ++e) {
        EdgeSlot* s = cell->edges[e];
        if (s == nullptr) {
            complete = false;
            break;
        }
        if (s->edge == nullptr)
            s->edge = w->CreateEdge(s->axis, -kFormFloatMax, s->ends[0]->vertex, s->ends[1]->vertex);
        parts.edges[e] = s->edge;
        complete = s->edge != nullptr;
    }
    // A pool that ran dry leaves this cell out; the rest of the block still comes.
    if (!complete || (cell->cube = w->CreateCube(parts)) == nullptr) return;
    out[count++] = cell->cube;
    for (int32_t d = 0; d < 6; ++d) {
        Cell* n = cell->neighbours[d];
        if (n == nullptr) continue;
        if (n->cube == nullptr && !n->tried) MakeCell(n, out, count);
        if (n->cube != nullptr) cell->cube->LinkNeighbour(d, n->cube);
    }
}

int32_t MGShootingCubeFormGrid::CreateCubes(MGShootingCube** out) {
    ReleaseAll();
    if (m_start == nullptr || out == nullptr) return 0;
    for (Cell& c : m_cells) c.tried = false;
    int32_t count = 0;
    MakeCell(m_start, out, count);
    return count;
}

}  // namespace MGShooting
