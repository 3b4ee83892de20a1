/*
 * Finds where street edges cross a vertical cylinder around a centre and copies what a caller
 * needs into records. It walks the groups of each kind selected in the mask, solves every usable
 * edge against the circle in x and z, then filters the hits by height. Crossings go to the
 * caller's array, but their records live in this graph's own vectors, so the next query
 * invalidates the pointers from the last one.
 */
#include <cmath>

#include "src/wanderer/path_graph.h"
#include "src/wanderer/path_manager.h"

uint32_t PathStreetGraph::FindCircleCrossings(const EntityVec4& centre, float radius, float height, int32_t mask,
                                              PathCrossing* out, uint32_t capacity) {
    m_nodes.clear();
    m_edges.clear();
    if (m_manager == nullptr || out == nullptr || capacity == 0 || !(radius > 0.0f)) return 0;
    // A crossing's records are handed out by address: room for every one the query may write.
    m_edges.reserve(capacity);
    // A record is only made right before a crossing is written, so there are at most capacity
    // edges and twice as many nodes. Growing either vector later would move elements that earlier
    // crossings and records already point to.
    m_nodes.reserve(2 * size_t(capacity));
    uint32_t n = 0;
    for (int32_t kind = 0; kind < 3; ++kind) {
        if (((mask >> kind) & 1) == 0) continue;
        PathList& groups = m_manager->GroupList(kind);
        for (PathLink* g = groups.First(); g != nullptr; g = groups.Next(g)) {
            auto* group = static_cast<PathGroup*>(g->owner);
            for (PathLink* l = group->m_edges.First(); l != nullptr; l = group->m_edges.Next(l)) {
                auto* edge = static_cast<PathEdge*>(l->owner);
                PathNode* n0 = edge->GetEndNode(0);
                PathNode* n1 = edge->GetEndNode(1);
                if (n0 == nullptr || n1 == nullptr || !(edge->m_length > 0.0f)) continue;
                if (edge->IsClosed() && GetAllowClosedEdges() == 0) continue;
                const EntityVec4& a = n0->Position();
                const EntityVec4& b = n1->Position();
                // Where a + t (b - a) lies on the circle, in the ground plane: a quadratic in t.
                const float dx = b.x - a.x, dz = b.z - a.z, fx = a.x - centre.x, fz = a.z - centre.z;
                const float qa = dx * dx + dz * dz;
                if (!(qa > 0.0f)) continue;
                const float qb = 2.0f * (fx * dx + fz * dz);
                const float qc = fx * fx + fz * fz - radius * radius;
                const float disc = qb * qb - 4.0f * qa * qc;
                if (disc < 0.0f) continue;
                const float root = std::sqrt(disc);
                // For a = (-10, 0), b = (10, 0) and radius 5 around the origin, qa = 400, qb =
                // -400, qc = 75 and root = 200, giving t = 0.25 and 0.75, that is x = -5 and 5.
                const float ts[2] = {(-qb - root) / (2.0f * qa), (-qb + root) / (2.0f * qa)};
                PathCrossingEdge* record = nullptr;
                for (int32_t k = 0; k < (root > 0.0f ? 2 : 1); ++k) {
                    const float t = ts[k];
                    if (t < 0.0f || t > 1.0f) continue;
                    const EntityVec4 p{a.x + dx * t, a.y + (b.y - a.y) * t, a.z + dz * t, 0.0f};
                    if (std::fabs(p.y - centre.y) > height) continue;
                    if (n >= capacity) return n;
                    // Both crossings of one edge share a record, and an edge whose hits are all
                    // rejected leaves none.
                    if (record == nullptr) {
                        m_nodes.push_back(PathCrossingNode{n0->Position(), n0->m_radius, nullptr});
                        PathCrossingNode* end0 = &m_nodes.back();
                        m_nodes.push_back(PathCrossingNode{n1->Position(), n1->m_radius, nullptr});
                        PathCrossingNode* end1 = &m_nodes.back();
                        PathCrossingEdge e;
                        e.heading = edge->GetAngle();
                        const float length = edge->m_length;
                        e.forward = EntityVec4{(b.x - a.x) / length, (b.y - a.y) / length, (b.z - a.z) / length, 0.0f};
                        e.ends[0] = end0;
                        e.ends[1] = end1;
                        e.length = length;
                        e.width[0] = edge->GetEndWidth(0);
                        e.width[1] = edge->GetEndWidth(1);
                        e.attribute = edge->m_recordFlags;
                        m_edges.push_back(e);
                        record = &m_edges.back();
                    }
                    out[n++] = PathCrossing{p, record};
                }
            }
        }
    }
    return n;
}
