/*
 * Builds a planar Delaunay triangulation by inserting points one at a time into one large helper
 * triangle, then reads the dual cell polygons from it. SetUp drives the work: InsertPoint splits
 * the triangle or edge under a point, and Legalise flips edges until no neighbour's circumcircle
 * holds the new point. Edges are reference counted by their triangles and by whoever is building
 * with them; dropped records go to pools for reuse, while the all-lists keep track of every record
 * for the final free. Call SetUp first, then SortVertexEdges, then GetCellPolygon, which needs
 * both the circumcentres and the angular edge order.
 */
#include "src/minigame/31Shooting2/shooting2_delaunay.h"

#include <cfloat>
#include <initializer_list>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/fast_math.h"
#include "engine/base/heap.h"

namespace MGShooting {

using Tri = MGShooting2DelaunayTriangulation;

namespace {
// An absolute tolerance, so its effect depends on the scale of the coordinates. It bounds a
// doubled cross product in Circumcircle, a plain one in InTriangle and a squared one in OnEdge.
constexpr float kDelaunayEpsilon = 1.1920929e-7f;
// A vertex count beyond this cannot be a pattern; refusing it keeps N + 3 and the scratch sizes in range.
constexpr uint32_t kDelaunayMaxPoints = 1u << 24;

// The edges must meet: with no common corner this still answers e->b. Corners are compared by
// pointer, not by position.
Tri::Vertex* SharedCorner(const Tri::Edge* e, const Tri::Edge* f) {
    return (e->a == f->a || e->a == f->b) ? e->a : e->b;
}
bool SharesCorner(const Tri::Edge* e, const Tri::Edge* f) {
    return e->a == f->a || e->a == f->b || e->b == f->a || e->b == f->b;
}

// Solves for the centre relative to A and stores the squared radius in circle[3], so InCircle
// needs no root. For A (0,0), B (2,0), C (0,2): d = -8, ux = uy = 1 and circle[3] = 2. The value
// |d| is four times the area, so slivers and zero-area triangles are refused, which makes
// CreateTriangle fail.
bool Circumcircle(Tri::Triangle* t) {
    const float* A = t->A->position;
    const float* B = t->B->position;
    const float* C = t->C->position;
    const float bx = B[0] - A[0], by = B[1] - A[1], cx = C[0] - A[0], cy = C[1] - A[1];
    const float d = 2.0f * (cx * by - cy * bx);
    // Also refuses a NaN: the comparison fails for it.
    if (!(std::fabs(d) > kDelaunayEpsilon)) return false;
    const float c2 = cx * cx + cy * cy, b2 = bx * bx + by * by;
    const float ux = (c2 * by - b2 * cy) / d;
    const float uy = (b2 * cx - c2 * bx) / d;
    t->circle[0] = A[0] + ux;
    t->circle[1] = A[1] + uy;
    t->circle[2] = 0.0f;
    t->circle[3] = ux * ux + uy * uy;
    return true;
}

// Strictly inside: a point exactly on the circle does not count. Four corners of a square
// therefore keep whichever diagonal they have instead of flipping back and forth.
bool InCircle(const Tri::Triangle* t, const float* p) {
    const float dx = p[0] - t->circle[0], dy = p[1] - t->circle[1];
    return t->circle[3] > dx * dx + dy * dy;
}

// Here u is the weight of B and v the weight of C; den carries the winding sign, so either
// orientation works. For A (0,0), B (2,0), C (0,2) and p (0.5,0.5): den = -4, u = v = 0.25,
// inside. Points on the border count as inside.
bool InTriangle(const Tri::Triangle* t, const float* p) {
    const float* A = t->A->position;
    const float* B = t->B->position;
    const float* C = t->C->position;
    const float den = (C[0] - A[0]) * (B[1] - A[1]) - (C[1] - A[1]) * (B[0] - A[0]);
    if (!(std::fabs(den) > kDelaunayEpsilon)) return false;
    const float u = ((p[1] - A[1]) * (C[0] - A[0]) - (p[0] - A[0]) * (C[1] - A[1])) / den;
    if (u < 0.0f || u > 1.0f) return false;
    const float v = ((p[0] - A[0]) * (B[1] - A[1]) - (p[1] - A[1]) * (B[0] - A[0])) / den;
    if (v < 0.0f || v > 1.0f) return false;
    return u + v <= 1.0f;
}

// Compares the squared cross product of the vectors from p to both ends with the tolerance, so
// twice the triangle's area may reach about 0.000345. This measures distance from the whole line,
// not the segment; InsertPoint asks only after InTriangle has accepted the point.
bool OnEdge(const Tri::Edge* e, const float* p) {
    const float ax = e->a->position[0] - p[0], ay = e->a->position[1] - p[1], az = e->a->position[2] - p[2];
    const float bx = e->b->position[0] - p[0], by = e->b->position[1] - p[1], bz = e->b->position[2] - p[2];
    const float cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    return cx * cx + cy * cy + cz * cz <= kDelaunayEpsilon;
}

float SegmentDistance2(const Tri::Edge* e, const float* p) {
    const float* a = e->a->position;
    const float* b = e->b->position;
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    const float len2 = dx * dx + dy * dy;
    // The projection is clamped to the segment, so a point past an end is measured to that end. An
    // edge of zero length uses s = 0 and measures to a.
    float s = len2 > 0.0f ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2 : 0.0f;
    s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
    const float qx = a[0] + dx * s - p[0], qy = a[1] + dy * s - p[1];
    return qx * qx + qy * qy;
}

// Keeps the category pushed for a whole call and pops it on every way out.
struct DelaunayHeapScope {
    DelaunayHeapScope() { vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0); }
    ~DelaunayHeapScope() { vqd::heap_pop_category(); }
};

struct EdgeAngle {
    Tri::Edge* edge;
    float angle;
};

// Top-down merge sort, stable: equal angles keep the entry of the left half first.
void MergeSortAngles(EdgeAngle* items, EdgeAngle* scratch, uint32_t count) {
    if (count < 2) return;
    // Both halves can share one scratch because each call copies its result back before returning.
    // Scratch needs at least count entries and must not overlap items.
    const uint32_t left = count / 2;
    MergeSortAngles(items, scratch, left);
    MergeSortAngles(items + left, scratch, count - left);
    uint32_t i = 0, j = left, k = 0;
    while (i < left && j < count) scratch[k++] = items[j].angle < items[i].angle ? items[j++] : items[i++];
    while (i < left) scratch[k++] = items[i++];
    while (j < count) scratch[k++] = items[j++];
    std::memcpy(items, scratch, sizeof(EdgeAngle) * count);
}
}  // namespace

// The triangles an insertion still has to test against their neighbours. Room for 32 in place; it grows
// on the heap past that rather than dropping a triangle (an insertion fails only when memory runs out).
struct Tri::Pending {
    // Used as a stack: Legalise takes the newest triangle first. Copying is disabled because items
    // may point into the object's own inline array.
    static constexpr uint32_t kInline = 32;
    Triangle* inlineItems[kInline] = {};
    Triangle** items = inlineItems;
    uint32_t count = 0;
    uint32_t capacity = kInline;

    Pending() = default;
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() {
        if (items != inlineItems) delete[] items;
    }
    bool Push(Triangle* t) {
        if (count == capacity) {
            // Doubles, so 32 becomes 64. A failed allocation leaves the present list intact and
            // reports false, which ends the insertion.
            auto* grown = new (std::nothrow) Triangle*[capacity * 2];
            if (grown == nullptr) return false;
            std::memcpy(grown, items, sizeof(Triangle*) * count);
            if (items != inlineItems) delete[] items;
            items = grown;
            capacity *= 2;
        }
        items[count++] = t;
        return true;
    }
};

// ---- vertices

Tri::Vertex::~Vertex() {
    if (edges != inlineEdges) delete[] edges;
}

void Tri::Vertex::Attach(Edge* edge) {
    if (edgeCount == edgeCapacity) {
        auto* grown = new (std::nothrow) Edge*[edgeCapacity + kInline];
        if (grown == nullptr) return;  // the edge is simply not recorded here
        std::memcpy(grown, edges, sizeof(Edge*) * edgeCount);
        if (edges != inlineEdges) delete[] edges;
        edges = grown;
        edgeCapacity += kInline;
    }
    edges[edgeCount++] = edge;
}

// Closes the gap without reordering the rest, so an angular order made by SortVertexEdges survives
// a removal. An edge that is not listed changes nothing.
void Tri::Vertex::Detach(Edge* edge) {
    for (uint32_t i = 0; i < edgeCount; ++i) {
        if (edges[i] != edge) continue;
        std::memmove(edges + i, edges + i + 1, sizeof(Edge*) * (edgeCount - i - 1));
        --edgeCount;
        return;
    }
}

// Each pair of neighbouring edges around the vertex bounds one triangle, whose circumcentre is a
// corner of the cell. With three edges the pairs are 0-1, 1-2 and 2-0. The edges must already be
// in angular order, and out needs room for edgeCount rows; a pair with no common triangle writes a
// zero row.
uint32_t Tri::Vertex::GetCellPolygon(float (*out)[4]) const {
    for (uint32_t i = 0; i < edgeCount; ++i) {
        const Edge* e = edges[i];
        const Edge* f = edges[i + 1 == edgeCount ? 0 : i + 1];
        const Triangle* shared = nullptr;
        for (const Triangle* t : {e->t0, e->t1})
            if (t != nullptr && (t == f->t0 || t == f->t1)) {
                shared = t;
                break;
            }
        for (int32_t k = 0; k < 4; ++k) out[i][k] = shared != nullptr ? shared->centre[k] : 0.0f;
        if (shared != nullptr) out[i][2] = out[i][3] = 0.0f;
    }
    return edgeCount;
}

// ---- edges

void Tri::Edge::Release() {
    // The last reference takes the edge off both corners' lists and hands the record to the
    // current triangulation's pool. The record stays on the all-list, so it is not freed here.
    if (--refs > 0) return;
    if (a != nullptr) a->Detach(this);
    if (b != nullptr && b != a) b->Detach(this);
    a = b = nullptr;
    if (Tri* owner = Tri::Current()) owner->PoolEdge(this);
}

void Tri::PoolEdge(Edge* e) {
    e->pooled = true;
    e->poolPrev = nullptr;
    e->poolNext = m_edgePool;
    if (m_edgePool != nullptr) m_edgePool->poolPrev = e;
    m_edgePool = e;
}

// The caller holds a reference to the result and must Release it after building; triangles take
// their own. Pool links are separate from the all-list links, so reusing a record leaves its
// all-list place untouched.
Tri::Edge* Tri::CreateEdge(Vertex* a, Vertex* b) {
    Edge* e = m_edgePool;
    if (e != nullptr) {
        m_edgePool = e->poolNext;
        if (m_edgePool != nullptr) m_edgePool->poolPrev = nullptr;
        e->poolPrev = e->poolNext = nullptr;
        e->pooled = false;
        e->refs = 1;
    } else {
        e = new (std::nothrow) Edge;
        if (e == nullptr) return nullptr;
        e->allNext = m_allEdges;
        if (m_allEdges != nullptr) m_allEdges->allPrev = e;
        m_allEdges = e;
    }
    e->a = a;
    e->b = b;
    e->t0 = e->t1 = nullptr;
    a->Attach(e);
    b->Attach(e);
    return e;
}

// ---- triangles

void Tri::LinkLive(Triangle* t) {
    // The live list and the pool share prev and next, so a triangle can be in just one of them at
    // a time. New triangles go to the front, where the search in InsertPoint starts.
    t->live = true;
    t->prev = nullptr;
    t->next = m_live;
    if (m_live != nullptr) m_live->prev = t;
    m_live = t;
}

// The three edges must form a closed loop: A joins e0 and e1, B joins e1 and e2, C joins e2 and
// e0. InsertPoint relies on that order when it pairs corners with outer edges. The result is not
// yet live; callers link it once its sibling triangles exist too.
Tri::Triangle* Tri::CreateTriangle(Edge* e0, Edge* e1, Edge* e2) {
    Triangle* t = m_trianglePool;
    const bool recycled = t != nullptr;
    if (recycled) {
        m_trianglePool = t->next;
        if (m_trianglePool != nullptr) m_trianglePool->prev = nullptr;
    } else {
        t = new (std::nothrow) Triangle;
        if (t == nullptr) return nullptr;
        t->allNext = m_allTriangles;
        if (m_allTriangles != nullptr) m_allTriangles->allPrev = t;
        m_allTriangles = t;
    }
    t->prev = t->next = nullptr;
    t->live = false;
    t->e[0] = e0, t->e[1] = e1, t->e[2] = e2;
    t->A = SharedCorner(e0, e1);
    t->B = SharedCorner(e1, e2);
    t->C = SharedCorner(e2, e0);
    for (float& v : t->centre) v = -FLT_MAX;
    for (Edge* e : t->e) {
        // An edge records at most two triangles. The triangle being replaced must be let go first,
        // or no slot is free to record the new one.
        ++e->refs;
        if (e->t0 == nullptr) e->t0 = t;
        else if (e->t1 == nullptr) e->t1 = t;
    }
    if (Circumcircle(t)) return t;
    // Degenerate: let go of the edges and give the record back.
    for (Edge* e : t->e) {
        if (e->t0 == t) e->t0 = nullptr;
        else if (e->t1 == t) e->t1 = nullptr;
        e->Release();
    }
    t->e[0] = t->e[1] = t->e[2] = nullptr;
    // A record taken from the pool goes back there; a fresh one is taken off the all-list and
    // deleted.
    if (recycled) {
        t->next = m_trianglePool;
        if (m_trianglePool != nullptr) m_trianglePool->prev = t;
        m_trianglePool = t;
    } else {
        DeleteTriangle(t);
    }
    return nullptr;
}

// Takes the triangle out of the live list and lets go of its edges (e0, e1, e2 in that order).
static void LetGoOfTriangle(Tri::Triangle* t, Tri::Triangle*& live) {
    // A triangle dropped before it was linked has no prev, so unlinking it anyway would overwrite
    // the list head with its null next and lose the whole list.
    if (t->live) {
        if (t->prev != nullptr) t->prev->next = t->next;
        else live = t->next;
        if (t->next != nullptr) t->next->prev = t->prev;
        t->live = false;
    }
    t->prev = t->next = nullptr;
    for (Tri::Edge*& e : t->e) {
        if (e == nullptr) continue;
        if (e->t0 == t) e->t0 = nullptr;
        else if (e->t1 == t) e->t1 = nullptr;
        Tri::Edge* was = e;
        e = nullptr;
        was->Release();
    }
}

// The record remains allocated with live false, which is how Legalise recognises a stale pending
// entry. CreateTriangle may hand the same record out again at once.
void Tri::ReleaseTriangle(Triangle* t) {
    LetGoOfTriangle(t, m_live);
    t->next = m_trianglePool;
    if (m_trianglePool != nullptr) m_trianglePool->prev = t;
    m_trianglePool = t;
}

void Tri::DeleteTriangle(Triangle* t) {
    if (t->allPrev != nullptr) t->allPrev->allNext = t->allNext;
    else m_allTriangles = t->allNext;
    if (t->allNext != nullptr) t->allNext->allPrev = t->allPrev;
    delete t;
}

// ---- the triangulation

Tri::MGShooting2DelaunayTriangulation() { s_current = this; }

// FreeEverything deletes the records directly instead of releasing references, so no edge goes
// back to a pool on the way out.
Tri::~MGShooting2DelaunayTriangulation() {
    FreeEverything();
    if (s_current == this) s_current = nullptr;
}

void Tri::FreeEverything() {
    // Every record ever made is on the all-lists, so a half-built triangulation frees as fully as a whole one.
    while (m_allTriangles != nullptr) {
        Triangle* t = m_allTriangles;
        m_allTriangles = t->allNext;
        delete t;
    }
    while (m_allEdges != nullptr) {
        Edge* e = m_allEdges;
        m_allEdges = e->allNext;
        delete e;
    }
    m_live = m_trianglePool = nullptr;
    m_edgePool = nullptr;
    delete[] m_vertices;
    m_vertices = nullptr;
}

// Walks the list on each call. Triangles that reach the three helper corners are counted, since
// SetUp leaves them in.
uint32_t Tri::LiveTriangleCount() const {
    uint32_t n = 0;
    for (const Triangle* t = m_live; t != nullptr; t = t->next) ++n;
    return n;
}

bool Tri::SetUp(const SetUpArg& arg) {
    DelaunayHeapScope heap;
    const uint32_t n = arg.GetPointCount();
    // No point 0 to read: an empty set has no triangulation.
    if (n == 0 || n > kDelaunayMaxPoints || m_vertices != nullptr) return false;
    // The last three entries are the helper corners. m_count stays at n, so SortVertexEdges passes
    // over them.
    m_vertices = new (std::nothrow) Vertex[n + 3];
    if (m_vertices == nullptr) return false;
    m_count = n;
    float lo[4], hi[4];
    arg.GetPoint(m_vertices[0].position, 0);
    for (int32_t k = 0; k < 4; ++k) lo[k] = hi[k] = m_vertices[0].position[k];
    for (uint32_t i = 1; i < n; ++i) {
        float* p = arg.GetPoint(m_vertices[i].position, i);
        for (int32_t k = 0; k < 4; ++k) {
            lo[k] = p[k] < lo[k] ? p[k] : lo[k];
            hi[k] = p[k] > hi[k] ? p[k] : hi[k];
        }
    }
    float d2 = 0.0f;
    for (int32_t k = 0; k < 3; ++k) d2 += (hi[k] - lo[k]) * (hi[k] - lo[k]);
    // The points lie within half the box diagonal of its centre, and h is 0.55 of the diagonal. A
    // 3 by 4 box has diagonal 5, so the points lie within 2.5 and h is 2.75. The helper triangle's
    // sides are at least h from the centre, so it encloses them all. A single point, or points
    // that all coincide, gives h = 0, a degenerate helper triangle and a false result.
    const float h = 0.55f * std::sqrt(d2);
    float m[4];
    for (int32_t k = 0; k < 4; ++k) m[k] = (lo[k] + hi[k]) * 0.5f;
    const float offsets[3][2] = {{0.0f, -2.112842f * h}, {-1.7320508f * h, h}, {1.7320508f * h, h}};
    for (int32_t c = 0; c < 3; ++c) {
        float* p = m_vertices[n + uint32_t(c)].position;
        for (int32_t k = 0; k < 4; ++k) p[k] = m[k];
        p[0] += offsets[c][0];
        p[1] += offsets[c][1];
    }
    Vertex* s = m_vertices + n;
    Edge* e0 = CreateEdge(&s[0], &s[1]);
    Edge* e1 = e0 != nullptr ? CreateEdge(&s[1], &s[2]) : nullptr;
    Edge* e2 = e1 != nullptr ? CreateEdge(&s[2], &s[0]) : nullptr;
    Triangle* super = e2 != nullptr ? CreateTriangle(e0, e1, e2) : nullptr;
    if (super != nullptr) LinkLive(super);
    // Drops the references from CreateEdge. From here the edges live through their triangles, or
    // go to the pool if the helper triangle failed.
    for (Edge* e : {e0, e1, e2})
        if (e != nullptr) e->Release();
    if (super == nullptr) return false;

    for (uint32_t i = 0; i < n; ++i)
        if (!InsertPoint(&m_vertices[i])) return false;

    // Insertion is over, so the records still pooled are freed. The all-lists then hold just what
    // the finished triangulation uses.
    while (m_trianglePool != nullptr) {
        Triangle* t = m_trianglePool;
        m_trianglePool = t->next;
        DeleteTriangle(t);
    }
    while (m_edgePool != nullptr) {
        Edge* e = m_edgePool;
        m_edgePool = e->poolNext;
        if (e->allPrev != nullptr) e->allPrev->allNext = e->allNext;
        else m_allEdges = e->allNext;
        if (e->allNext != nullptr) e->allNext->allPrev = e->allPrev;
        delete e;
    }

    for (Triangle* t = m_live; t != nullptr; t = t->next) {
        const float* A = t->A->position;
        const float bx = t->B->position[0] - A[0], by = t->B->position[1] - A[1];
        const float cx = t->C->position[0] - A[0], cy = t->C->position[1] - A[1];
        // Walks from the middle of AB along its perpendicular to the circumcentre. For A (0,0), B
        // (2,0), C (0,2): k = 4 / 8 = 0.5, giving (1,1). The divisor is the negated d of
        // Circumcircle, which every live triangle has passed, so it is not zero here.
        const float k = (cy * cy - cy * by + cx * cx - cx * bx) / (2.0f * (cy * bx - cx * by));
        t->centre[0] = A[0] + bx * 0.5f - k * by;
        t->centre[1] = A[1] + by * 0.5f + k * bx;
        t->centre[2] = t->centre[3] = 0.0f;
    }
    return true;
}

// A false return is not rolled back: the triangle under the point may already be gone. SetUp then
// gives up, and the all-lists still free everything.
bool Tri::InsertPoint(Vertex* p) {
    const float* at = p->position;
    Triangle* t = m_live;
    while (t != nullptr && !InTriangle(t, at)) t = t->next;
    Pending pending;
    if (t == nullptr) {
        // Only rounding can leave a point outside every triangle: split the nearest edge.
        Edge* nearest = nullptr;
        float best = FLT_MAX;
        for (Triangle* u = m_live; u != nullptr; u = u->next)
            for (Edge* e : u->e) {
                const float d = SegmentDistance2(e, at);
                if (nearest == nullptr || d < best) nearest = e, best = d;
            }
        if (nearest == nullptr) return false;
        ++nearest->refs;
        const bool ok = SplitEdge(nearest, p, pending);
        nearest->Release();
        return ok;
    }
    // Releasing t can drop the last reference to an outer edge, which would pool it and clear its
    // corners before a new triangle is built on it. These references prevent that. After a split t
    // itself must not be read, as SplitEdge deletes it.
    Edge* held[3] = {t->e[0], t->e[1], t->e[2]};
    for (Edge* e : held) ++e->refs;
    bool ok = false;
    bool split = false;
    for (Edge* e : held)
        if (OnEdge(e, at)) {
            ok = SplitEdge(e, p, pending);
            split = true;
            break;
        }
    if (!split) {
        Vertex* A = t->A;
        Vertex* B = t->B;
        Vertex* C = t->C;
        Edge* pa = CreateEdge(p, A);
        Edge* pb = pa != nullptr ? CreateEdge(p, B) : nullptr;
        Edge* pc = pb != nullptr ? CreateEdge(p, C) : nullptr;
        if (pc != nullptr) {
            ReleaseTriangle(t);
            // By CreateTriangle's corner order held[0] runs from C to A, held[1] from A to B and
            // held[2] from B to C, so each joins the two spokes that end at its corners.
            Triangle* t0 = CreateTriangle(pc, pa, held[0]);
            Triangle* t1 = t0 != nullptr ? CreateTriangle(pa, pb, held[1]) : nullptr;
            Triangle* t2 = t1 != nullptr ? CreateTriangle(pb, pc, held[2]) : nullptr;
            if (t2 == nullptr) {
                if (t1 != nullptr) ReleaseTriangle(t1);
                if (t0 != nullptr) ReleaseTriangle(t0);
            } else {
                ok = pending.Push(t0) && pending.Push(t1) && pending.Push(t2);
                LinkLive(t0);
                LinkLive(t1);
                LinkLive(t2);
            }
        }
        // The new triangles hold their own references, so the spokes survive this; after a failure
        // they go to the pool.
        for (Edge* e : {pa, pb, pc})
            if (e != nullptr) e->Release();
        if (ok) ok = Legalise(pending, p);
    }
    for (Edge* e : held) e->Release();
    return ok;
}

// Replaces the triangles on both sides of e, or the single one at the outer border, with two each,
// joined at p. The half edges pa and pb are shared by both sides, filling their two triangle
// slots.
bool Tri::SplitEdge(Edge* e, Vertex* p, Pending& pending) {
    Vertex* a = e->a;
    Vertex* b = e->b;
    Edge* pa = CreateEdge(p, a);
    Edge* pb = pa != nullptr ? CreateEdge(p, b) : nullptr;
    bool ok = pb != nullptr;
    // Read before the loop, because letting go of a triangle clears its slot in e.
    Triangle* sides[2] = {e->t0, e->t1};
    for (Triangle* t : sides) {
        if (!ok) break;
        if (t == nullptr) continue;
        // The corner opposite e. The edges ea and eb lead from it to a and b and become the outer
        // sides of the new pair.
        Vertex* c = (t->A != a && t->A != b) ? t->A : ((t->B != a && t->B != b) ? t->B : t->C);
        Edge* ea = nullptr;
        Edge* eb = nullptr;
        for (Edge* f : t->e) {
            if (f == e) continue;
            if (f->Has(a)) ea = f;
            else if (f->Has(b)) eb = f;
        }
        Edge* pc = CreateEdge(p, c);
        if (pc == nullptr || ea == nullptr || eb == nullptr) {
            if (pc != nullptr) pc->Release();
            ok = false;
            break;
        }
        ++ea->refs;
        ++eb->refs;
        LetGoOfTriangle(t, m_live);
        // Deleting at once leaves no stale pending entry, because the list holds just triangles
        // made during this insertion, and t is older.
        DeleteTriangle(t);
        Triangle* ta = CreateTriangle(pa, pc, ea);
        Triangle* tb = ta != nullptr ? CreateTriangle(pb, pc, eb) : nullptr;
        // A point that repeats an earlier one ends up here: its triangle has two corners at one
        // place, Circumcircle refuses it, and SetUp reports false.
        if (tb == nullptr) {
            if (ta != nullptr) ReleaseTriangle(ta);
            ok = false;
        } else {
            ok = pending.Push(ta) && pending.Push(tb);
            LinkLive(ta);
            LinkLive(tb);
        }
        ea->Release();
        eb->Release();
        pc->Release();
    }
    if (pa != nullptr) pa->Release();
    if (pb != nullptr) pb->Release();
    return ok && Legalise(pending, p);
}

// Only the edge opposite p can break the rule, so each triangle is tested across that one edge.
// With a neighbour (0,0), (2,0), (1,-2), the circle is centred at (1,-0.75) with radius 1.25: p at
// (1,0.4) is 1.15 away and causes a flip, while (1,1) is 1.75 away and does not.
bool Tri::Legalise(Pending& pending, Vertex* p) {
    while (pending.count > 0) {
        Triangle* t = pending.items[--pending.count];
        // A triangle a flip of this insertion already replaced has nothing left to test.
        if (!t->live) continue;
        Edge* d = nullptr;
        for (Edge* e : t->e)
            if (!e->Has(p)) {
                d = e;
                break;
            }
        if (d == nullptr) continue;
        Triangle* n = (d->t0 != nullptr && d->t0 != t) ? d->t0 : ((d->t1 != nullptr && d->t1 != t) ? d->t1 : nullptr);
        if (n == nullptr) continue;
        if (InCircle(n, p->position) && !FlipEdge(pending, t, n, d)) return false;
    }
    return true;
}

// Swaps the shared diagonal d for the one between the two opposite corners p and q. Both new
// triangles contain p and are pushed, so the check spreads outward from the inserted point.
bool Tri::FlipEdge(Pending& pending, Triangle* t1, Triangle* t2, Edge* d) {
    Edge* f[2][2] = {};
    Triangle* pair[2] = {t1, t2};
    for (int32_t s = 0; s < 2; ++s) {
        int32_t k = 0;
        for (Edge* e : pair[s]->e)
            if (e != d && k < 2) f[s][k++] = e;
        if (k < 2) return false;
    }
    Edge *f1 = f[0][0], *g1 = f[0][1], *f2 = f[1][0], *g2 = f[1][1];
    // Both triangles are released before the new ones are built; without these references an outer
    // edge could be pooled in between.
    for (Edge* e : {f1, g1, f2, g2}) ++e->refs;
    Vertex* p = SharedCorner(f1, g1);
    Vertex* q = SharedCorner(f2, g2);
    bool ok = true;
    if (p != q) {
        ReleaseTriangle(t1);
        ReleaseTriangle(t2);
        // The record of d may have just been pooled and can come back as pq, so d must not be used
        // from here on.
        Edge* pq = CreateEdge(p, q);
        ok = pq != nullptr;
        if (ok) {
            // Each new triangle takes one edge from either old one, and the two must meet at the
            // same end of d. If f1 and f2 share a corner they pair up, leaving g1 with g2;
            // otherwise f1 goes with g2 and g1 with f2.
            const bool direct = SharesCorner(f1, f2);
            Triangle* n1 = CreateTriangle(f1, direct ? f2 : g2, pq);
            Triangle* n2 = n1 != nullptr ? CreateTriangle(g1, direct ? g2 : f2, pq) : nullptr;
            if (n2 == nullptr) {
                if (n1 != nullptr) ReleaseTriangle(n1);
                ok = false;
            } else {
                ok = pending.Push(n1) && pending.Push(n2);
                LinkLive(n1);
                LinkLive(n2);
            }
            pq->Release();
        }
    }
    for (Edge* e : {f1, g1, f2, g2}) e->Release();
    return ok;
}

// Orders each input point's edges by the angle toward their other end. False means the scratch
// could not be allocated and no list has changed.
bool Tri::SortVertexEdges() {
    DelaunayHeapScope heap;
    uint32_t most = 0;
    for (uint32_t i = 0; i < m_count; ++i) most = m_vertices[i].edgeCount > most ? m_vertices[i].edgeCount : most;
    // One buffer serves every vertex: the first half holds the entries and the second is merge
    // space. If the busiest vertex has 6 edges, that is 12 entries.
    const uint32_t s = 2 * most;
    if (s == 0) return true;
    auto* scratch = new (std::nothrow) EdgeAngle[s];
    if (scratch == nullptr) return false;
    for (uint32_t i = 0; i < s; ++i) scratch[i] = {nullptr, -FLT_MAX};
    for (uint32_t i = 0; i < m_count; ++i) {
        Vertex& v = m_vertices[i];
        if (v.edgeCount == 0) continue;
        for (uint32_t k = 0; k < v.edgeCount; ++k) {
            const Vertex* o = v.edges[k]->Other(&v);
            scratch[k] = {v.edges[k], vqd::math_atan2(o->position[1] - v.position[1], o->position[0] - v.position[0])};
        }
        MergeSortAngles(scratch, scratch + most, v.edgeCount);
        for (uint32_t k = 0; k < v.edgeCount; ++k) v.edges[k] = scratch[k].edge;
    }
    delete[] scratch;
    return true;
}

}  // namespace MGShooting
