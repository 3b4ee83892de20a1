// Delaunay triangulation of a set of 2-D points by incremental insertion into a super-triangle with Lawson
// edge flips; each vertex's edges are then ordered by angle so that its Voronoi cell reads off as the ring
// of circumcentres around it. Used at set-up time to draw the gallery's seamless cell patterns.
#pragma once

#include <cstdint>

namespace MGShooting {

class MGShooting2DelaunayTriangulation {
public:
    // The point source of a triangulation.
    class SetUpArg {
    public:
        virtual ~SetUpArg() = default;
        virtual uint32_t GetPointCount() const = 0;
        // Writes point index (0 <= index < count) as (x, y, 0, 0) and returns the output.
        virtual float* GetPoint(float* out, uint32_t index) const = 0;
    };

    struct Triangle;
    struct Edge;

    struct Vertex {
        static constexpr uint32_t kInline = 8;

        Vertex() = default;
        ~Vertex();
        Vertex(const Vertex&) = delete;
        Vertex& operator=(const Vertex&) = delete;

        void Attach(Edge* edge);
        void Detach(Edge* edge);
        // One point per edge: the circumcentre of the triangle shared by edge i and edge i + 1 (the last
        // pairs with the first), zero where they share none. Needs sorted edges; returns the edge count.
        uint32_t GetCellPolygon(float (*out)[4]) const;

        float position[4] = {};
        uint32_t edgeCount = 0;
        uint32_t edgeCapacity = kInline;
        Edge* inlineEdges[kInline] = {};
        Edge** edges = inlineEdges;
    };

    struct Edge {
        // Drops one reference; at 0 the edge leaves its vertices and goes to the current triangulation's pool.
        void Release();
        Vertex* Other(const Vertex* v) const { return v == a ? b : a; }
        bool Has(const Vertex* v) const { return a == v || b == v; }

        int32_t refs = 1;
        Vertex* a = nullptr;
        Vertex* b = nullptr;
        Edge* poolPrev = nullptr;
        Edge* poolNext = nullptr;
        Triangle* t0 = nullptr;
        Triangle* t1 = nullptr;
        bool pooled = false;
        Edge* allPrev = nullptr;
        Edge* allNext = nullptr;
    };

    struct Triangle {
        float circle[4] = {};  // centre x, centre y, 0, squared radius
        Edge* e[3] = {};
        Vertex* A = nullptr;   // shared by e0 and e1
        Vertex* B = nullptr;   // shared by e1 and e2
        Vertex* C = nullptr;   // shared by e2 and e0
        float centre[4] = {};
        Triangle* prev = nullptr;
        Triangle* next = nullptr;
        bool live = false;
        Triangle* allPrev = nullptr;
        Triangle* allNext = nullptr;
    };

    MGShooting2DelaunayTriangulation();
    ~MGShooting2DelaunayTriangulation();
    MGShooting2DelaunayTriangulation(const MGShooting2DelaunayTriangulation&) = delete;
    MGShooting2DelaunayTriangulation& operator=(const MGShooting2DelaunayTriangulation&) = delete;

    static MGShooting2DelaunayTriangulation* Current() { return s_current; }

    // False when memory runs out or a step meets a degenerate triangle; the object may then only be destroyed.
    bool SetUp(const SetUpArg& arg);
    // Orders the edges of vertices 0 .. N-1 by angle; false only when the scratch cannot be allocated.
    bool SortVertexEdges();

    uint32_t m_count = 0;
    Vertex* m_vertices = nullptr;
    Triangle* m_live = nullptr;
    Triangle* m_trianglePool = nullptr;
    Edge* m_edgePool = nullptr;

    // Exposed so that tests can walk what the triangulation built.
    uint32_t LiveTriangleCount() const;

private:
    struct Pending;

    Edge* CreateEdge(Vertex* a, Vertex* b);
    Triangle* CreateTriangle(Edge* e0, Edge* e1, Edge* e2);
    void ReleaseTriangle(Triangle* t);
    void DeleteTriangle(Triangle* t);
    void LinkLive(Triangle* t);
    void PoolEdge(Edge* e);
    bool InsertPoint(Vertex* p);
    bool SplitEdge(Edge* e, Vertex* p, Pending& pending);
    bool FlipEdge(Pending& pending, Triangle* t1, Triangle* t2, Edge* d);
    bool Legalise(Pending& pending, Vertex* p);
    void FreeEverything();

    Edge* m_allEdges = nullptr;
    Triangle* m_allTriangles = nullptr;

    static inline MGShooting2DelaunayTriangulation* s_current = nullptr;
};

}  // namespace MGShooting
