// Area walls around a conversation: the polygon and its band, the point and segment tests, and the
// group manager's closing and reopening of the street edges around a talk.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "src/fighter/stalker_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/system_event.h"
#include "src/msg/talk_event.h"
#include "src/msg/talk_state.h"
#include "src/wanderer/area_wall.h"
#include "src/wanderer/navigator.h"
#include "src/wanderer/react_body.h"
#include "tests/src/wanderer/path_fixture.h"
#include "tests/src/wanderer/react_body_fixture.h"

namespace {

EntityVec4 AreaTestPoint(float x, float z) { return EntityVec4{x, 0, z, 1}; }

class AreaWallTest : public PathWorldTest {
protected:
    void TearDown() override {
        groups->ReopenClosedEdges();
        GetAreaWalls().Clear();
        EXPECT_EQ(DetourNodeIds().Used(), 0u);
        EXPECT_EQ(DetourEdgeIds().Used(), 0u);
        ReadTalkAreaState = savedReader;
        TalkEntityLookupStandIn = nullptr;
        PathWorldTest::TearDown();
    }
    // A street group with one long edge along x, half-width w.
    PathEdge* Street(float w = 2.0f) {
        street = MakeGroup(0);
        a = MakeNode(street, -10, 0, 0, w);
        b = MakeNode(street, 10, 0, 0, w);
        a->SetUniqueId(kPathNodeEntityKind, 0x501);
        b->SetUniqueId(kPathNodeEntityKind, 0x502);
        return MakeEdge(street, a, b, w, w);
    }
    PathGroup* street = nullptr;
    PathNode* a = nullptr;
    PathNode* b = nullptr;
    bool (*savedReader)(TalkAreaState*) = ReadTalkAreaState;
};

TEST_F(AreaWallTest, BoundingSphereSpansTheFarthestCorners) {
    struct Case {
        std::vector<EntityVec4> points;
        float offset;
        float radius;
    };
    const Case cases[] = {
        {{AreaTestPoint(0, 0), AreaTestPoint(2, 0)}, 1.0f, 2.0f * 0.8660254f + 1.0f},
        {{AreaTestPoint(5, 5)}, 1.0f, 1.0f},
        {{AreaTestPoint(0, 0), AreaTestPoint(4, 0), AreaTestPoint(0, 3)}, 0.5f, 5.0f * 0.8660254f + 0.5f},
    };
    for (const Case& c : cases) {
        AreaWalls walls;
        walls.Build(c.points.data(), uint32_t(c.points.size()), c.offset);
        EntityVec4 centre;
        float radius = 0;
        ASSERT_TRUE(walls.GetBoundingSphere(&centre, &radius));
        EXPECT_NEAR(radius, c.radius, 1e-5f) << c.points.size();
    }
    AreaWalls empty;
    EntityVec4 centre;
    float radius = 0;
    EXPECT_FALSE(empty.GetBoundingSphere(&centre, &radius));
}

TEST_F(AreaWallTest, PointTestsAroundOneTwoAndManyPoints) {
    struct Case {
        std::vector<EntityVec4> points;
        EntityVec4 probe;
        int32_t core, strict, band;
    };
    const Case cases[] = {
        // One point: the core is a point; within 0.5 counts, the strict polygon test never does.
        {{AreaTestPoint(0, 0)}, AreaTestPoint(0.3f, 0.2f), 1, 0, 1},
        {{AreaTestPoint(0, 0)}, AreaTestPoint(0.9f, 0.9f), 0, 0, 1},
        {{AreaTestPoint(0, 0)}, AreaTestPoint(1.1f, 0), 0, 0, 0},
        // Two points closer than 0.1: within 0.5 of the first.
        {{AreaTestPoint(0, 0), AreaTestPoint(0.05f, 0)}, AreaTestPoint(-0.45f, 0), 1, 0, 1},
        // Two points apart: within 0.5 of the segment.
        {{AreaTestPoint(0, 0), AreaTestPoint(4, 0)}, AreaTestPoint(2, 0.4f), 1, 0, 1},
        {{AreaTestPoint(0, 0), AreaTestPoint(4, 0)}, AreaTestPoint(2, 0.6f), 0, 0, 1},
        // A square: inside and outside the polygon and its band.
        {{AreaTestPoint(0, 0), AreaTestPoint(2, 0), AreaTestPoint(2, 2), AreaTestPoint(0, 2)}, AreaTestPoint(1, 1), 1, 1, 1},
        {{AreaTestPoint(0, 0), AreaTestPoint(2, 0), AreaTestPoint(2, 2), AreaTestPoint(0, 2)}, AreaTestPoint(2.5f, 1), 0, 0, 1},
        {{AreaTestPoint(0, 0), AreaTestPoint(2, 0), AreaTestPoint(2, 2), AreaTestPoint(0, 2)}, AreaTestPoint(3.5f, 1), 0, 0, 0},
    };
    int row = 0;
    for (const Case& c : cases) {
        AreaWalls walls;
        walls.Build(c.points.data(), uint32_t(c.points.size()), 1.0f);
        EXPECT_EQ(walls.IsInsideCore(c.probe), c.core) << row;
        EXPECT_EQ(walls.IsInsideCore(c.probe, true), c.strict) << row;
        EXPECT_EQ(walls.IsInsideOffset(c.probe), c.band) << row;
        ++row;
    }
}

TEST_F(AreaWallTest, HullDropsZeroTurnsOnTopButKeepsTheEntryAfterThePivot) {
    struct Case {
        std::vector<EntityVec4> points;
        uint64_t corners;
    };
    const Case cases[] = {
        // (1, 2) lies on the top side: popped when (2, 2) arrives.
        {{AreaTestPoint(0, 0), AreaTestPoint(2, 0), AreaTestPoint(2, 2), AreaTestPoint(0, 2), AreaTestPoint(1, 2)}, 4},
        // An interior point is popped, the collinear point under it then stays (only strict turns go deeper).
        {{AreaTestPoint(0, 0), AreaTestPoint(2, 0), AreaTestPoint(2, 2), AreaTestPoint(0, 2), AreaTestPoint(1, 2),
          AreaTestPoint(1, 1)},
         5},
        // (0, 1) is the entry right after the pivot: it stays although (0, 2) continues its line.
        {{AreaTestPoint(0, 0), AreaTestPoint(0, 2), AreaTestPoint(0, 1), AreaTestPoint(2, 1)}, 4},
    };
    for (const Case& c : cases) {
        AreaWalls walls;
        walls.Build(c.points.data(), uint32_t(c.points.size()), 1.0f);
        EXPECT_EQ(walls.CornerCount(), c.corners) << c.points.size();
    }
}

TEST_F(AreaWallTest, CircleThroughAPointStopsWhenItCannotConverge) {
    const DetourSegment p = AreaWallSegment(AreaTestPoint(0, 0), AreaTestPoint(0, 1));
    const DetourSegment far = AreaWallSegment(AreaTestPoint(100, -5), AreaTestPoint(100, 5));
    AreaWallCircle circle;
    EXPECT_FALSE(CircleThroughPoint(p, far, AreaTestPoint(0, 1), &circle));
    // A line at x = 1 and X at the segment's end: the circle sits where both distances agree.
    const DetourSegment near = AreaWallSegment(AreaTestPoint(1, -5), AreaTestPoint(1, 5));
    const DetourSegment q = AreaWallSegment(AreaTestPoint(0, 0), AreaTestPoint(0, 2));
    ASSERT_TRUE(CircleThroughPoint(q, near, AreaTestPoint(0, 2), &circle));
    EXPECT_NEAR(circle.radius, 1.0f - circle.centre.x, 0.05f);
    EXPECT_NEAR(circle.radius, 2.0f - circle.centre.z, 0.06f);
    // Ahead of the start only, the nearer of the two crossings.
    AreaWallCircle touch;
    const DetourSegment ray = AreaWallSegment(AreaTestPoint(0, 0), AreaTestPoint(0, 10));
    const DetourSegment left = AreaWallSegment(AreaTestPoint(-1, 0), AreaTestPoint(-1, 10));
    const DetourSegment right = AreaWallSegment(AreaTestPoint(3, 0), AreaTestPoint(3, 10));
    EXPECT_FALSE(CircleTouchingSegment(ray, left, right, &touch));  // the midline never meets the ray's line
    const DetourSegment slant = AreaWallSegment(AreaTestPoint(-4, 0), AreaTestPoint(6, 10));
    ASSERT_TRUE(CircleTouchingSegment(ray, left, slant, &touch));
    EXPECT_NEAR(touch.radius, 1.0f, 1e-4f);
}

TEST_F(AreaWallTest, ATalkOnTheStreetClosesTheEdgeAndReopenRemovesEverything) {
    PathEdge* edge = Street(2.0f);
    edge->m_density = 0.04f;
    edge->m_recordFlags = kPathRecordOneWay | 0x100u;
    Navigator walker;
    edge->AddNavigator(&walker);
    const uint64_t edgesBefore = street->m_edges.Count(), nodesBefore = street->m_nodes.Count();
    const EntityVec4 talk[2] = {AreaTestPoint(0, 0.2f), AreaTestPoint(0.3f, -0.2f)};
    groups->CloseAround(talk, 2, 0.5f);
    ASSERT_EQ(groups->ClosedEdgeCount(), 1u);
    EXPECT_TRUE(edge->IsClosed());
    EXPECT_FLOAT_EQ(edge->m_capacity, 0);
    EXPECT_NE(walker.m_flags & kNavigatorAreaCut, 0u);
    ASSERT_NE(edge->m_detour, nullptr);
    EXPECT_GT(street->m_edges.Count(), edgesBefore);
    // Every detour edge carries the closed edge's flags and half its density; one-way is dropped.
    uint64_t detourEdges = 0;
    for (PathLink* l = street->m_edges.First(); l != nullptr; l = street->m_edges.Next(l)) {
        auto* e = static_cast<PathEdge*>(l->owner);
        if (e == edge) continue;
        ++detourEdges;
        EXPECT_TRUE(DetourOf(edge)->OwnsEdge(e));
        EXPECT_EQ(groups->FindDetourOwner(e), edge);
        EXPECT_FLOAT_EQ(e->m_density, 0.02f);
        EXPECT_EQ(e->m_recordFlags, 0x100u);
        EXPECT_EQ(e->m_derivedFlags & kPathEdgeClosed, 0u);
    }
    EXPECT_GE(detourEdges, 2u);
    EXPECT_EQ(groups->IsBlockedByAreaWalls(AreaTestPoint(0.1f, 0)), 1);
    EXPECT_EQ(groups->IsInsideAreaWalls(AreaTestPoint(0.1f, 0.6f)), 1);
    groups->m_areaWallTestsOff = 1;
    EXPECT_EQ(groups->IsBlockedByAreaWalls(AreaTestPoint(0.1f, 0)), 0);
    groups->m_areaWallTestsOff = 0;

    groups->ReopenClosedEdges();
    EXPECT_FALSE(edge->IsClosed());
    EXPECT_EQ(edge->m_detour, nullptr);
    EXPECT_EQ(street->m_edges.Count(), edgesBefore);
    EXPECT_EQ(street->m_nodes.Count(), nodesBefore);
    EXPECT_EQ(GetAreaWalls().CornerCount(), 0u);
    EXPECT_EQ(groups->IsBlockedByAreaWalls(AreaTestPoint(0.1f, 0)), 0);
    edge->RemoveNavigator(&walker);
}

TEST_F(AreaWallTest, ReopeningTellsTheWalkersOfTheDetourThatItGoes) {
    PathEdge* edge = Street(2.0f);
    Navigator onStreet;
    edge->AddNavigator(&onStreet);
    const EntityVec4 talk[2] = {AreaTestPoint(0, 0.2f), AreaTestPoint(0.3f, -0.2f)};
    groups->CloseAround(talk, 2, 0.5f);
    ASSERT_NE(edge->m_detour, nullptr);
    // One walker on every edge of the detour.
    std::vector<std::unique_ptr<Navigator>> onDetour;
    for (PathLink* l = street->m_edges.First(); l != nullptr; l = street->m_edges.Next(l)) {
        auto* e = static_cast<PathEdge*>(l->owner);
        if (e == edge) continue;
        onDetour.push_back(std::make_unique<Navigator>());
        e->AddNavigator(onDetour.back().get());
    }
    ASSERT_GE(onDetour.size(), 2u);
    for (const auto& n : onDetour) EXPECT_EQ(n->m_flags & kNavigatorDetourGone, 0u);

    groups->ReopenClosedEdges();
    for (size_t i = 0; i < onDetour.size(); ++i) {
        EXPECT_NE(onDetour[i]->m_flags & kNavigatorDetourGone, 0u) << i;
        EXPECT_EQ(onDetour[i]->CurrentEdge(), nullptr) << i;  // its edge went with the detour
    }
    // The street's own edge stays: its walker walks on, told nothing about the detour.
    EXPECT_EQ(onStreet.m_flags & kNavigatorDetourGone, 0u);
    edge->RemoveNavigator(&onStreet);
}

TEST_F(AreaWallTest, TheCutAreaTestOfTheChipsIsTheStrictPolygonTest) {
    Street(2.0f);
    ReactTestHuman human;
    human.Place(0.5f, 0, 0.3f);
    const EntityVec4 talk[3] = {AreaTestPoint(0, 0), AreaTestPoint(1.5f, 0), AreaTestPoint(0.5f, 1.2f)};
    groups->CloseAround(talk, 3, 0.5f);
    EXPECT_TRUE(GetReactBody().InCutArea(&human));
    human.Place(-0.3f, 0, 0.3f);  // in the band, outside the polygon
    EXPECT_FALSE(GetReactBody().InCutArea(&human));
    EXPECT_EQ(groups->IsInsideAreaWalls(AreaTestPoint(-0.3f, 0.3f)), 1);
    groups->ReopenClosedEdges();
    human.Place(0.5f, 0, 0.3f);
    EXPECT_FALSE(GetReactBody().InCutArea(&human));
}

TEST_F(AreaWallTest, ATalkAcrossTheWholeStreetClosesItWithoutADetour) {
    PathEdge* edge = Street(1.0f);
    const EntityVec4 talk[2] = {AreaTestPoint(0, -3), AreaTestPoint(0, 3)};
    groups->CloseAround(talk, 2, 1.0f);
    ASSERT_EQ(groups->ClosedEdgeCount(), 1u);
    EXPECT_TRUE(edge->IsClosed());
    EXPECT_EQ(edge->m_detour, nullptr);
    EXPECT_FLOAT_EQ(edge->m_capacity, 0);
}

TEST_F(AreaWallTest, AFarTalkLeavesTheEdgeOpenAndUnlisted) {
    PathEdge* edge = Street(1.0f);
    const EntityVec4 talk[1] = {AreaTestPoint(0, 30)};
    groups->CloseAround(talk, 1, 1.0f);
    EXPECT_EQ(groups->ClosedEdgeCount(), 0u);
    EXPECT_FALSE(edge->IsClosed());
}

TEST_F(AreaWallTest, TheClosedListStopsAt48EdgesAndStillFinishesThem) {
    street = MakeGroup(0);
    for (int i = 0; i < 50; ++i) {
        PathNode* n0 = MakeNode(street, -10, 0, float(i) * 0.01f, 2.0f);
        PathNode* n1 = MakeNode(street, 10, 0, float(i) * 0.01f, 2.0f);
        n0->SetUniqueId(kPathNodeEntityKind, 0x600 + uint32_t(i) * 2);
        n1->SetUniqueId(kPathNodeEntityKind, 0x601 + uint32_t(i) * 2);
        MakeEdge(street, n0, n1, 2.0f, 2.0f);
    }
    const EntityVec4 talk[2] = {AreaTestPoint(0, 0.2f), AreaTestPoint(0.3f, -0.2f)};
    groups->CloseAround(talk, 2, 0.5f);
    EXPECT_EQ(groups->ClosedEdgeCount(), kClosedEdgeCapacity);
    for (uint64_t i = 0; i < groups->ClosedEdgeCount(); ++i) EXPECT_TRUE(groups->ClosedEdgeAt(i)->IsClosed()) << i;
    EXPECT_LE(DetourNodeIds().Used(), kDetourIdPoolSize);
}

bool AreaTestTalk(TalkAreaState* out) {
    *out = TalkAreaState{};
    out->active = true;
    out->participantCount = 2;
    out->participants[0] = 101;
    out->participants[1] = 102;
    return true;
}

class AreaTalkHumans {
public:
    static Entity* Lookup(int32_t id) {
        for (Entity* e : entities)
            if (int32_t(e->GetId()) == id) return e;
        return nullptr;
    }
    static inline std::vector<Entity*> entities;
};

TEST_F(AreaWallTest, TalkClosingReopensWideAreasAndSkipsExcludedSpeakers) {
    struct Case {
        float apart;
        uint32_t secondId;
        uint64_t closed;
    };
    const Case cases[] = {
        {1.0f, 0x09000002, 1},    // a small talk closes the street
        {22.0f, 0x09000002, 0},   // radius 22 x 0.866 + 1 > 20: everything is reopened
        {1.0f, 0x00D70050, 0},    // an excluded talk entity closes nothing
    };
    Street(2.0f);
    ReadTalkAreaState = AreaTestTalk;
    TalkEntityLookupStandIn = AreaTalkHumans::Lookup;
    for (const Case& c : cases) {
        Entity first, second;
        first.SetIdFromValue(0x09000001);
        second.SetIdFromValue(c.secondId);
        first.SetPosition(EntityVec4{-0.5f * c.apart, 0, 0, 1});
        second.SetPosition(EntityVec4{0.5f * c.apart, 0, 0, 1});
        AreaTalkHumans::entities = {&first, &second};
        // Talk ids 101 and 102 name the two entities.
        TalkEntityLookupStandIn = [](int32_t id) -> Entity* {
            return id == 101 ? AreaTalkHumans::entities[0] : id == 102 ? AreaTalkHumans::entities[1] : nullptr;
        };
        groups->UpdateTalkClosing();
        EXPECT_EQ(groups->ClosedEdgeCount(), c.closed) << c.apart << " " << std::hex << c.secondId;
        groups->ReopenClosedEdges();
        AreaTalkHumans::entities.clear();
    }
}

// Through the conversation action: the talk's path block closes the street around its participants while
// the talk lays it, a talk that lays none only reopens, and the talk's end opens the street and gives the
// area-wall tests back.
TEST_F(AreaWallTest, TheConversationClosesTheStreetAroundItsParticipantsUntilItEnds) {
    Street(2.0f);
    ReadTalkAreaState = savedReader;  // the conversation action's own state
    Entity first, second;
    first.SetIdFromValue(0x09000001);
    second.SetIdFromValue(0x09000002);
    first.SetPosition(EntityVec4{-0.5f, 0, 0, 1});
    second.SetPosition(EntityVec4{0.5f, 0, 0, 1});
    AreaTalkHumans::entities = {&first, &second};
    TalkEntityLookupStandIn = [](int32_t id) -> Entity* {
        return id == 101 ? AreaTalkHumans::entities[0] : id == 102 ? AreaTalkHumans::entities[1] : nullptr;
    };
    RefreshTalkPathBlock();  // no talk runs: nothing closes
    EXPECT_EQ(groups->ClosedEdgeCount(), 0u);

    cccc->OpenSmokingTalk();  // a talk under way (phase 7)
    ASSERT_NE(cccc->talkPlayer, nullptr);
    ASSERT_NE(cccc->AddTalkParticipant(101), nullptr);  // each joining participant moves the block
    ASSERT_NE(cccc->AddTalkParticipant(102), nullptr);
    EXPECT_EQ(groups->ClosedEdgeCount(), 1u);
    cccc->pathGroupRefresh = 0;  // the talk lays no block: the street opens
    RefreshTalkPathBlock();
    EXPECT_EQ(groups->ClosedEdgeCount(), 0u);
    cccc->pathGroupRefresh = 1;
    RefreshTalkPathBlock();
    ASSERT_EQ(groups->ClosedEdgeCount(), 1u);
    RunSystemEvent(112);  // the script turns the area-wall tests off for the rest of the talk
    EXPECT_EQ(groups->m_areaWallTestsOff, 1);

    cccc->EndTalk();
    EXPECT_EQ(groups->ClosedEdgeCount(), 0u);
    EXPECT_EQ(groups->m_areaWallTestsOff, 0);
    AreaTalkHumans::entities.clear();
}

// The conversation's talk mode reaches the closing: a mode-3 talk waits for the stalker manager, and a mode-2
// talk closes a band twice as wide as a plain one.
TEST_F(AreaWallTest, TheConversationsTalkModeShapesTheClosing) {
    Street(2.0f);
    ReadTalkAreaState = savedReader;
    Entity first, second;
    first.SetIdFromValue(0x09000001);
    second.SetIdFromValue(0x09000002);
    first.SetPosition(EntityVec4{-0.5f, 0, 0, 1});
    second.SetPosition(EntityVec4{0.5f, 0, 0, 1});
    AreaTalkHumans::entities = {&first, &second};
    TalkEntityLookupStandIn = [](int32_t id) -> Entity* {
        return id == 101 ? AreaTalkHumans::entities[0] : id == 102 ? AreaTalkHumans::entities[1] : nullptr;
    };
    cccc->SetTalkMode(3);
    cccc->OpenSmokingTalk();
    ASSERT_NE(cccc->AddTalkParticipant(101), nullptr);
    ASSERT_NE(cccc->AddTalkParticipant(102), nullptr);
    EXPECT_EQ(groups->ClosedEdgeCount(), 0u);  // no stalker manager yet
    new CActStalkerManager(kStalkerManagerActionId, 20, 2, kActionNoParent);
    RefreshTalkPathBlock();
    EXPECT_EQ(groups->ClosedEdgeCount(), 1u);

    float radius[2] = {};
    const int32_t modes[2] = {0, 2};
    for (int i = 0; i < 2; ++i) {
        cccc->SetTalkMode(modes[i]);
        RefreshTalkPathBlock();
        ASSERT_EQ(groups->ClosedEdgeCount(), 1u) << modes[i];
        EntityVec4 centre;
        ASSERT_TRUE(GetAreaWalls().GetBoundingSphere(&centre, &radius[i]));
    }
    EXPECT_GT(radius[1], radius[0] + 0.5f);
    cccc->EndTalk();
    EXPECT_EQ(groups->ClosedEdgeCount(), 0u);
    AreaTalkHumans::entities.clear();
}

}  // namespace
