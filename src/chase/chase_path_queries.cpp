#include "src/chase/chase_path_queries.h"

#include <vector>

#include "src/wanderer/path_graph.h"

namespace {
namespace chase_queries_impl {

struct Open {
    PathNode* node;
    float cost;
};

}  // namespace chase_queries_impl
}  // namespace

int32_t ChasePathCost(float* cost, PathNode* start, PathNode* goal) {
    using chase_queries_impl::Open;
    *cost = 0.0f;
    if (start == nullptr || goal == nullptr) return 0;
    // The lists live on the query, not in the nodes' search fields, so a cost query never disturbs a route
    // another search left in the graph.
    std::vector<Open> open{{start, 0.0f}};
    std::vector<PathNode*> closed;
    while (!open.empty()) {
        size_t best = 0;
        for (size_t i = 1; i < open.size(); ++i)
            if (open[i].cost < open[best].cost) best = i;
        const Open at = open[best];
        open.erase(open.begin() + std::ptrdiff_t(best));
        if (at.node == goal) {
            *cost = at.cost;
            return 1;
        }
        closed.push_back(at.node);
        for (PathLink* l = at.node->m_edgeEnds.First(); l != nullptr; l = at.node->m_edgeEnds.Next(l)) {
            const PathEdge* edge = static_cast<PathEdgeEnd*>(l->owner)->edge;
            if (edge == nullptr) continue;
            PathNode* other = edge->GetOtherEndNode(at.node);
            if (other == nullptr) continue;
            bool isClosed = false;
            for (PathNode* c : closed) isClosed = isClosed || c == other;
            if (isClosed) continue;
            const float next = at.cost + edge->m_length;
            bool listed = false;
            for (Open& o : open)
                if (o.node == other) {
                    listed = true;
                    if (next <= o.cost) o.cost = next;
                }
            if (!listed) open.push_back({other, next});
        }
    }
    return 0;
}
