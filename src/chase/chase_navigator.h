// The chase navigators: every chaser control owns one fighter navigator that turns the chase path graph
// and the fighter's surroundings into one steering point a frame. Inside it a path navigator is a cursor
// on the graph (the edge the fighter runs on, the node it comes from and the one it heads for) that
// advances along the route of the latest search and tells its listeners when it moves to another edge; the
// fighter navigator listens, lays a short line of waypoints along each new edge and steers through the
// farthest one in clear sight, around the nearest other fighter, or straight at a direct target.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"
#include "src/otl/delegate.h"

class CChasePathEdge;
class CChasePathNode;
class Fighter;
class PathEdge;
class PathGroup;

constexpr uint32_t kChaseWaypointRoom = 32;
constexpr uint32_t kChaseLineWaypoints = 5;
constexpr float kChaseEdgeAdvance = 0.95f;
constexpr uint32_t kChaseReversalHold = 60;
constexpr uint32_t kChaseDirectRunFrames = 1800;
constexpr float kChaseDirectRunShort = 0.35f;
constexpr uint32_t kChaseStuckFrames = 60;
constexpr uint32_t kChaseObstacleRoom = 48;
constexpr float kChaseAvoidRadius = 0.35f;
constexpr float kChaseAvoidReach = 0.7f;
constexpr float kChaseAvoidSide = 0.9625f;  // 0.35 x 2.75
constexpr float kChaseNearbyHumanRadius = 3.0f;
constexpr uint32_t kChaseWaypointMask = 0x113;
constexpr uint32_t kChaseChaserKind = 0x36;

class CChasePathNavigator;

struct ChaseEdgeUpdateArgs {
    Fighter* fighter;
    CChasePathNode* from;
    CChasePathNode* to;
};

// A body of the navigators' callback lists: bound to an object and one of its member functions that take
// the edge-update arguments.
class ChaseEdgeDelegate : public otl::delegate {
public:
    using Call = void (*)(void* object, const ChaseEdgeUpdateArgs& args);
    ChaseEdgeDelegate(void* object, Call call) : m_object(object), m_call(call) {}
    void Invoke(const ChaseEdgeUpdateArgs& args) const {
        if (m_object != nullptr && m_call != nullptr) m_call(m_object, args);
    }
    void release() override {
        m_object = nullptr;
        m_call = nullptr;
    }
    bool IsBoundTo(const void* object, Call call) const { return m_object == object && m_call == call; }
    static ChaseEdgeDelegate* Take(void* object, Call call);
    static void GiveBack(ChaseEdgeDelegate* body);

private:
    void* m_object;
    Call m_call;
};

class CChasePathNavigator {
public:
    using EdgeUpdateCallbackArgs = ChaseEdgeUpdateArgs;

    CChasePathNavigator() = default;
    CChasePathNavigator(const CChasePathNavigator&) = delete;
    CChasePathNavigator& operator=(const CChasePathNavigator&) = delete;

    void SetEdge(Fighter* fighter, CChasePathNode* fromNode, CChasePathNode* toNode, PathEdge* edge);
    void Update(Fighter* fighter, CChasePathNode* goal);
    bool IsOnActionLink() const;
    void GetPositionAhead(float* out, Fighter* fighter, float distance) const;
    // Invokes the listeners from the oldest to the newest.
    void Notify(const ChaseEdgeUpdateArgs& args) const;

    ChaseEdgeDelegate* callbacks = nullptr;  // newest first
    PathGroup* group = nullptr;
    PathEdge* edge = nullptr;
    CChasePathNode* from = nullptr;
    CChasePathNode* to = nullptr;
    uint32_t reversalHold = 0;
};

struct ChaseWaypoint {
    ct::vec4 position{};
    uint32_t valid = 0;
};

class ChaseWaypointList {
public:
    void SetLine(Fighter* fighter, const ct::vec4& nearPoint, const ct::vec4& farPoint, uint32_t n);
    void SetSingle(Fighter* fighter, const ct::vec4& point);
    void Validate(Fighter* fighter);
    ct::vec4 GetLast() const;

    ChaseWaypoint entries[kChaseWaypointRoom];
    uint32_t count = 0;
};

class CChaseFighterNavigator {
public:
    explicit CChaseFighterNavigator(PathGroup* pathGroup);
    CChaseFighterNavigator(const CChaseFighterNavigator&) = delete;
    CChaseFighterNavigator& operator=(const CChaseFighterNavigator&) = delete;
    virtual ~CChaseFighterNavigator();

    int32_t SetRoute(Fighter* fighter, CChasePathNode* fromNode, CChasePathNode* goal, int32_t flag);
    void Update(Fighter* fighter, CChasePathNode* goal);
    ct::vec4 GetSteerTarget(Fighter* fighter, CChasePathNode* goal);
    void GetPointAhead(float* out, Fighter* fighter, float frames);
    void SetDirectTarget(const float* point);
    bool HasWaypoints() const { return waypoints.count > 1; }
    void OnEdgeUpdate(const ChaseEdgeUpdateArgs& args);

    ct::vec4 directTarget{};
    uint32_t directTargetRequest = 0;
    PathGroup* group = nullptr;
    CChasePathNavigator path;
    ct::vec4 steeringPoint{};
    uint32_t stuckCounter = 0;
    ChaseWaypointList waypoints;
    uint32_t reroute = 0;
    uint32_t directRunCountdown = 0;
    ct::vec4 directRunPoint{};
    uint32_t rememberedObstacle = 0;

private:
    static void EdgeUpdateThunk(void* object, const ChaseEdgeUpdateArgs& args);
};
