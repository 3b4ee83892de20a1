#include "src/wanderer/navigator.h"

#include <cmath>

#include "engine/base/angle.h"
#include "src/wanderer/chip_sight.h"

namespace {

float NavDistanceSq(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

void NavDeleteBodies(NavigatorEdgeCallback*& head) {
    while (head != nullptr) {
        NavigatorEdgeCallback* next = head->m_next;
        delete head;
        head = next;
    }
}

}  // namespace

Navigator::Navigator() { m_membership.owner = this; }

Navigator::~Navigator() {
    ReleaseEdge();
    NavDeleteBodies(m_suspendCallbacks);
    NavDeleteBodies(m_edgeEntered);
}

void Navigator::SetSuspended(bool suspended) {
    if (suspended)
        m_flags |= kNavigatorSuspended;
    else
        m_flags &= ~kNavigatorSuspended;
}

int32_t Navigator::Step(const EntityVec4& /*position*/) { return 1; }

void Navigator::SuspendNotice() {
    PathEdge* edge = m_currentEdge.get();
    DetachFromEdge(edge);
    InvokeEdgeCallbacks(m_suspendCallbacks, edge);
    // The callbacks may have dropped the edge, or it may be on its way out: read it again.
    if (PathEdge* again = m_currentEdge.get()) AttachToEdge(again);
}

int32_t Navigator::SetTarget(const EntityVec4& point, float radius, const EntityVec4& start) {
    m_subTarget = point;
    m_arrivalRadiusSq = radius * radius;
    const float d2 = NavDistanceSq(start, point);
    if (m_arrivalRadiusSq >= d2) {
        m_directionValid = 0;
        return 0;
    }
    const float inv = 1.0f / std::sqrt(d2);
    m_approach = EntityVec4{(point.x - start.x) * inv, (point.y - start.y) * inv, (point.z - start.z) * inv, 0};
    m_directionValid = 1;
    return 1;
}

bool Navigator::IsTargetReached(const EntityVec4& position) const {
    if (std::fabs(m_subTarget.y - position.y) > 1.0f) return false;
    const float dx = position.x - m_subTarget.x, dz = position.z - m_subTarget.z;
    if (dx * dx + dz * dz <= m_arrivalRadiusSq) return true;
    if (m_directionValid == 0) return false;
    const float dot = (position.x - m_subTarget.x) * m_approach.x + (position.y - m_subTarget.y) * m_approach.y +
                      (position.z - m_subTarget.z) * m_approach.z;
    return dot >= 0;
}

int32_t Navigator::TurnToward(const EntityVec4& position, int32_t heading, int32_t maximum) const {
    return AngleTowardClamped(m_subTarget, position, heading, maximum);
}

void Navigator::AttachToEdge(PathEdge* edge) {
    if (edge == nullptr) return;
    if (m_attached != 0) DetachFromEdge(m_currentEdge.get());
    edge->AddNavigator(this);
    m_attached = 1;
}

void Navigator::DetachFromEdge(PathEdge* edge) {
    if (m_attached != 0 && edge != nullptr) edge->RemoveNavigator(this);
    m_attached = 0;
}

void Navigator::ReleaseEdge() {
    DetachFromEdge(m_currentEdge.get());
    m_currentEdge.reset(nullptr);
}

void Navigator::AddEdgeEnteredCallback(NavigatorEdgeCallback* body) {
    body->m_next = m_edgeEntered;
    m_edgeEntered = body;
}

void Navigator::AddSuspendCallback(NavigatorEdgeCallback* body) {
    body->m_next = m_suspendCallbacks;
    m_suspendCallbacks = body;
}

void InvokeEdgeCallbacks(NavigatorEdgeCallback* head, PathEdge* edge) {
    if (head == nullptr) return;
    InvokeEdgeCallbacks(head->m_next, edge);
    head->Invoke(edge);
}

bool IsWayClear(const EntityVec4& from, const EntityVec4& to) {
    if (IsLineBlocked(from, to, kSightCategory, kClearSightLift) != 0) return false;
    if (NavDistanceSq(from, to) <= 0.25f) return true;
    float px = to.z - from.z, pz = -(to.x - from.x);
    const float len = std::sqrt(px * px + pz * pz);
    if (!(len > 0)) return true;
    px *= kClearSightShift / len;
    pz *= kClearSightShift / len;
    for (float s : {1.0f, -1.0f}) {
        const EntityVec4 a{from.x + px * s, from.y, from.z + pz * s, 0};
        const EntityVec4 b{to.x + px * s, to.y, to.z + pz * s, 0};
        if (IsLineBlocked(a, b, kSightCategory, kClearSightLift) != 0) return false;
    }
    return true;
}

float EdgeWidthAt(const PathEdge* edge, const EntityVec4& point) {
    const float w = edge->WidthAt(point);
    if (w >= 0.05f) return w;
    const PathNode* a = edge->GetEndNode(0);
    const PathNode* b = edge->GetEndNode(1);
    const float dx = a->Position().x - point.x, dy = a->Position().y - point.y, dz = a->Position().z - point.z;
    const float t = std::sqrt(dx * dx + dy * dy + dz * dz) / edge->m_length;
    return (1 - t) * a->m_radius + t * b->m_radius;
}

float EdgeEndWidth(const PathEdge* edge, const PathNode* node) {
    return edge->GetEndWidth(edge->GetEndNode(0) == node ? 0 : 1);
}
