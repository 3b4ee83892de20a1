/*
 * Puts a PathFindingNavigator behind the AimNavigator interface and registers a factory for it.
 * Most calls pass straight through to the navigator. When the navigator reports a suspension, the
 * adapter remembers the edge and tells its client, who can then call TakeResumeEdge to choose the
 * edge to go on from.
 */
#include "src/wanderer/aim_navigator_adapter.h"

#include "src/human.h"
#include "src/wanderer/navigator.h"
#include "src/wanderer/path_manager.h"

namespace {

class PathAimNavigator final : public AimNavigator {
public:
    PathAimNavigator() {
        auto* body = new Callback;
        body->self = this;
        m_navigator.AddSuspendCallback(body);
    }

    // An entity that is not a PathGroup, like a null one, leaves the navigator without a group.
    void SetGroup(Entity* group) override { m_navigator.m_pathGroup = dynamic_cast<PathGroup*>(group); }
    void SetHighProbes(bool on) override {
        m_navigator.m_flags = on ? (m_navigator.m_flags | kNavigatorHighProbes) : (m_navigator.m_flags & ~kNavigatorHighProbes);
    }
    void SetDestination(const EntityVec4& position, const EntityVec4& target, float radius, bool shortcuts,
                        bool noFinalLineTest) override {
        m_navigator.SetDestination(position, target, radius, shortcuts, noFinalLineTest);
    }
    int32_t Status() const override { return m_navigator.m_status; }
    int32_t Step(const EntityVec4& position) override { return m_navigator.Step(position); }
    EntityVec4 SubTarget() const override { return m_navigator.m_subTarget; }
    bool HasCurrentEdge() const override { return m_navigator.CurrentEdge() != nullptr; }
    bool IsSuspended() const override { return m_navigator.IsSuspended(); }
    bool CorridorPoint(const EntityVec4& position, EntityVec4* axisPoint, float* halfWidth) override {
        const PathEdge* edge = m_navigator.CurrentEdge();
        // Answers false with both outputs untouched when there is no edge, the edge is no
        // corridor, or the position already lies inside it.
        if (edge == nullptr || (edge->m_recordFlags & kPathRecordCorridor) == 0 || edge->Contains(position)) return false;
        *axisPoint = edge->ClosestPoint(position);
        *halfWidth = EdgeWidthAt(edge, *axisPoint);
        return true;
    }
    void ReleaseEdge() override { m_navigator.ReleaseEdge(); }
    void SetSuspendCallback(void (*callback)(void* context), void* context) override {
        m_callback = callback;
        m_context = context;
    }
    // The cut flag is tested first and one call handles one flag, so if both are set the second
    // waits for another call. With neither set, the current edge is cleared and the answer is
    // false.
    bool TakeResumeEdge(Human* owner) override {
        PathEdge* suspended = m_suspendedOn.get();
        PathEdge* edge = nullptr;
        uint32_t& flags = m_navigator.m_flags;
        if ((flags & kNavigatorAreaCut) != 0) {
            // The cut closed the edge: go on from the nearest edge of its detour.
            if (suspended != nullptr && owner != nullptr) {
                EntityVec4 p, at;
                owner->GetPosition(&p);
                edge = suspended->FindNearestDetourEdge(&at, p);
            }
            // The owner's detour bit and the navigator's flag change even when no edge was found,
            // so a failed call does not repeat this case.
            if (owner != nullptr) owner->m_statusWord |= kWalkerOnDetour;
            flags &= ~kNavigatorAreaCut;
        } else if ((flags & kNavigatorDetourGone) != 0) {
            // The detour went: go on from the closed edge it came from.
            if (CActWandererPathGroupManager* manager = GetPathGroupManager())
                edge = manager->FindDetourOwner(suspended);
            if (owner != nullptr) owner->m_statusWord &= ~kWalkerOnDetour;
            flags &= ~kNavigatorDetourGone;
        }
        m_navigator.m_currentEdge.reset(edge);
        return edge != nullptr;
    }

    PathFindingNavigator m_navigator;

private:
    struct Callback final : NavigatorEdgeCallback {
        void Invoke(PathEdge* edge) override {
            // The edge is stored before the client is called, so a client that calls
            // TakeResumeEdge from its callback gets the new edge.
            self->m_suspendedOn.reset(edge);
            if (self->m_callback != nullptr) self->m_callback(self->m_context);
        }
        PathAimNavigator* self = nullptr;
    };
    void (*m_callback)(void*) = nullptr;
    void* m_context = nullptr;
    PathRef<PathEdge> m_suspendedOn;
};

}  // namespace

AimNavigator* CreatePathAimNavigator() { return new PathAimNavigator; }

// Null for a null navigator or another implementation. The result points into the adapter and must
// not outlive it.
PathFindingNavigator* PathNavigatorOf(AimNavigator* navigator) {
    auto* adapter = dynamic_cast<PathAimNavigator*>(navigator);
    return adapter != nullptr ? &adapter->m_navigator : nullptr;
}

void InstallPathAimNavigator() { SetAimNavigatorFactory(CreatePathAimNavigator); }
void RemovePathAimNavigator() { SetAimNavigatorFactory(nullptr); }
