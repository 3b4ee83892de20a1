#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/angle.h"
#include "engine/base/matrix_affine.h"
#include "engine/system/handle.h"
#include "engine/system/task_thread.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/mission/mission_flags.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/navigator.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/walker_generator.h"
#include "tests/src/wanderer/walker_fixture.h"

namespace {

WalkerGeneratorFace GenTestQuad(EntityVec4 c0, EntityVec4 c1, EntityVec4 c2, EntityVec4 c3) {
    WalkerGeneratorFace f;
    f.corners[0] = c0, f.corners[1] = c1, f.corners[2] = c2, f.corners[3] = c3;
    const EntityVec4 u{c1.x - c0.x, c1.y - c0.y, c1.z - c0.z, 0}, v{c2.x - c1.x, c2.y - c1.y, c2.z - c1.z, 0};
    EntityVec4 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x, 0};
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    n = EntityVec4{n.x / len, n.y / len, n.z / len, 0};
    f.normal = n;
    f.corners[0].w = n.x * c0.x + n.y * c0.y + n.z * c0.z;
    return f;
}

// A vertical wall in the plane z = 0, 10 wide and 10 high, centred on x = 0.
WalkerGeneratorFace GenTestWall() {
    return GenTestQuad({-5, -5, 0, 0}, {5, -5, 0, 0}, {5, 5, 0, 0}, {-5, 5, 0, 0});
}
// A horizontal strip at y = 0 from (x0, z0) to (x1, z1), half a unit either side in x.
WalkerGeneratorFace GenTestStrip(float x, float z0, float z1) {
    return GenTestQuad({x - 0.5f, 0, z0, 0}, {x - 0.5f, 0, z1, 0}, {x + 0.5f, 0, z1, 0}, {x + 0.5f, 0, z0, 0});
}

TEST(WalkerGeneratorGeometry, QuadContactSegmentFindsWhereTheStripCrossesTheWall) {
    struct Case {
        const char* what;
        WalkerGeneratorFace strip;
        bool found;
        float length;  // of the contact segment
    };
    const Case cases[] = {
        {"strip through the wall: across the strip", GenTestStrip(0, -3, 3), true, 1.0f},
        {"strip beside the wall", GenTestStrip(8, -3, 3), false, 0},
        {"strip in front of the wall", GenTestStrip(0, 1, 3), false, 0},
        {"strip half out at the wall's side: the part on the wall", GenTestStrip(5, -3, 3), true, 0.5f},
    };
    for (const Case& c : cases) {
        EntityVec4 a{}, b{};
        const bool found = QuadContactSegment(&a, &b, GenTestWall(), c.strip);
        EXPECT_EQ(found, c.found) << c.what;
        if (!found || !c.found) continue;
        EXPECT_NEAR(a.z, 0, 1e-4) << c.what;
        EXPECT_NEAR(b.z, 0, 1e-4) << c.what;
        EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), c.length, 1e-4) << c.what;
    }
}

TEST(WalkerGeneratorGeometry, ContactFailuresReportTheirHitCount) {
    // A strip lying in the wall's own plane: all four of its sides touch the wall.
    const WalkerGeneratorFace inside = GenTestQuad({-1, -1, 0, 0}, {1, -1, 0, 0}, {1, 1, 0, 0}, {-1, 1, 0, 0});
    EntityVec4 a{}, b{};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(QuadContactSegment(&a, &b, GenTestWall(), inside));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("walker_generator.cpp, L:"), std::string::npos) << out;
    EXPECT_NE(out.find(" 4\n"), std::string::npos) << out;
}

// Each failure's debug line carries the fixed line number the log readers know it by.
TEST(WalkerGeneratorGeometry, ContactFailuresCarryTheirFixedLineNumbers) {
    struct Case {
        const char* what;
        WalkerGeneratorFace quad2;
        const char* line;
    };
    const Case cases[] = {
        {"quad 2 lying in the wall", GenTestQuad({-1, -1, 0, 0}, {1, -1, 0, 0}, {1, 1, 0, 0}, {-1, 1, 0, 0}), "L:1086>"},
        {"quad 2 touching the wall with one corner",
         GenTestQuad({-0.5f, 0, 1, 0}, {0, 0, 0, 0}, {0.5f, 0, 1, 0}, {0, 0, 2, 0}), "L:1095>"},
    };
    for (const Case& c : cases) {
        EntityVec4 a{}, b{};
        testing::internal::CaptureStderr();
        EXPECT_FALSE(QuadContactSegment(&a, &b, GenTestWall(), c.quad2)) << c.what;
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_NE(out.find(c.line), std::string::npos) << c.what << ": " << out;
    }
}

TEST(WalkerGeneratorGeometry, ClipSegmentToPlaneKeepsThePartInFront) {
    // Plane x = 2 with the front toward +x.
    const EntityVec4 plane{1, 0, 0, 2};
    struct Case {
        float from, to;
        int32_t behind;
        float keptFrom, keptTo;
    };
    const Case cases[] = {
        {0, 5, 0, 2, 5},   // crosses going forward: the start moves to the crossing
        {5, 0, 0, 5, 2},   // crosses going back: the end moves to the crossing
        {3, 6, 0, 3, 6},   // wholly in front
        {0, 1, 1, 0, 1},   // wholly behind, left as it was
        {1, -3, 1, 1, -3},
    };
    for (const Case& c : cases) {
        WalkerSegment s = MakeWalkerSegment({c.from, 0, 0, 0}, {c.to, 0, 0, 0});
        EXPECT_EQ(ClipSegmentToPlane(&s, plane), c.behind) << c.from << ".." << c.to;
        EXPECT_NEAR(s.start.x, c.keptFrom, 1e-5) << c.from << ".." << c.to;
        EXPECT_NEAR(s.end.x, c.keptTo, 1e-5) << c.from << ".." << c.to;
        EXPECT_NEAR(s.end.w, std::fabs(c.keptTo - c.keptFrom), 1e-5) << c.from << ".." << c.to;
    }
    // A segment parallel to the plane and in front stays whole.
    WalkerSegment s = MakeWalkerSegment({3, 0, 0, 0}, {3, 0, 4, 0});
    EXPECT_EQ(ClipSegmentToPlane(&s, plane), 0);
    EXPECT_NEAR(s.end.w, 4, 1e-6);
}

class WalkerGeneratorTest : public WalkerWorldTest {};

TEST_F(WalkerGeneratorTest, SteadyCameraSpawnsOnlyAtTheBorderOfTheViewHeadingInward) {
    PathGroup* g = MakeGroup(0);
    PathEdge* across = Street(g, -40, 15, 40, 15);  // crosses the view from side to side
    Frame();
    Frame();  // the camera has not moved since the frame before
    ASSERT_FALSE(Gen().CameraCut());
    ASSERT_FALSE(Gen().FastTurn());
    ASSERT_GT(Gen().PublishedCount(), 0u);
    const WalkerViewVolume& v1 = Gen().Volume(1);
    for (uint32_t i = 0; i < Gen().PublishedCount(); ++i) {
        const SpawnCandidate& c = Gen().Candidate(i);
        EXPECT_EQ(c.edge.get(), across);
        // On the left or right face of volume 1: the middle of the segment is on the border, and one unit
        // along the heading lies inside.
        const EntityVec4 mid{(c.segment.start.x + c.segment.end.x) / 2, 0, (c.segment.start.z + c.segment.end.z) / 2, 0};
        EXPECT_GT(std::fabs(mid.x), 5.0f) << i;
        const EntityVec4 d = HeadingDir(c.heading);
        const EntityVec4 ahead{mid.x + d.x, mid.y + 0.01f, mid.z + d.z, 0};
        EXPECT_TRUE(v1.Contains(ahead)) << i;
        EXPECT_EQ(c.flags, 0u) << i;
    }
    // The view's own middle is never a spawn point.
    EntityVec4 p;
    int32_t h;
    float lateral;
    uint32_t flags;
    for (int n = 0; n < 20; ++n) {
        ASSERT_EQ(groups->PickSpawnPoint(&p, &h, &lateral, &flags), across);
        EXPECT_GT(std::fabs(p.x), 5.0f);
        EXPECT_LE(std::fabs(lateral), 0.8f + 1e-4f);
    }
}

TEST_F(WalkerGeneratorTest, CameraCutFillsTheViewBeyondFiveUnits) {
    PathGroup* g = MakeGroup(0);
    Street(g, 0, -10, 0, 60);  // runs straight away from the eye along the view
    Frame();
    LookFrom(0, 1.5f, 3, 0);  // a jump of 3.0
    Frame();
    ASSERT_TRUE(Gen().CameraCut());
    ASSERT_GT(Gen().PublishedCount(), 3u);
    const WalkerViewVolume& v2 = Gen().Volume(2);
    for (uint32_t i = 0; i < Gen().PublishedCount(); ++i) {
        const SpawnCandidate& c = Gen().Candidate(i);
        for (const EntityVec4& end : {c.segment.start, c.segment.end}) {
            EXPECT_GE(end.z - 3.0f, 5.0f - 1e-3f) << i;  // beyond the plane 5.0 ahead of the eye
            EXPECT_TRUE(v2.Contains(EntityVec4{end.x, end.y, end.z - 1e-3f, 0})) << i;
        }
        EXPECT_GE(c.segment.end.w, 0.1f) << i;
    }
}

TEST_F(WalkerGeneratorTest, AFastTurnSpawnsOnlyWhatTheOldViewDidNotShow) {
    PathGroup* g = MakeGroup(0);
    // A street around the eye at distance 12: only a turn brings the side parts into view.
    Street(g, -12, 12, 12, 12);
    Street(g, 12, 12, 12, -12);
    Street(g, -12, 12, -12, -12);
    Frame();
    Frame();
    const WalkerViewVolume old1 = Gen().Volume(1);
    LookFrom(0, 1.5f, 0, 0x1800);  // turned right by 0x1800: fast, not a cut
    Frame();
    ASSERT_TRUE(Gen().FastTurn());
    ASSERT_FALSE(Gen().CameraCut());
    EXPECT_EQ(Gen().TurnSteps(), 2);
    ASSERT_GT(Gen().PublishedCount(), 0u);
    for (uint32_t i = 0; i < Gen().PublishedCount(); ++i) {
        const SpawnCandidate& c = Gen().Candidate(i);
        const EntityVec4 mid{(c.segment.start.x + c.segment.end.x) / 2, (c.segment.start.y + c.segment.end.y) / 2,
                             (c.segment.start.z + c.segment.end.z) / 2, 0};
        EXPECT_FALSE(old1.Contains(mid)) << i;  // not visible before the turn
        EXPECT_GT(mid.x, -1e-3f) << i;           // on the side the camera turned toward
    }
}

TEST_F(WalkerGeneratorTest, AnEdgeAlreadyCarryingItsVisibleWalkersNeverSpawns) {
    PathGroup* g = MakeGroup(0);
    PathEdge* full = Street(g, -40, 15, 40, 15, 1.0f);  // visible count below 1
    Navigator walker;
    walker.AttachToEdge(full);
    ASSERT_EQ(full->NavigatorCount(), 1u);
    for (int n = 0; n < 5; ++n) Frame();
    EXPECT_EQ(Gen().PublishedCount(), 0u);
    EXPECT_GT(full->m_generatorValue, 0.0f);
    EXPECT_LT(full->m_generatorValue, 1.0f);
    walker.DetachFromEdge(full);
}

TEST_F(WalkerGeneratorTest, ClosedAndNoWalkerEdgesAreNotClipped) {
    PathGroup* g = MakeGroup(0);
    PathEdge* closed = Street(g, -40, 15, 40, 15);
    closed->m_derivedFlags |= kPathEdgeClosed;
    PathEdge* chase = Street(g, -40, 20, 40, 20);
    chase->m_derivedFlags |= kPathEdgeNoWalkers;
    closed->m_generatorValue = chase->m_generatorValue = 0.5f;
    Frame();
    Frame();
    EXPECT_EQ(Gen().PublishedCount(), 0u);
    EXPECT_EQ(closed->m_generatorValue, 0.5f);  // untouched
    EXPECT_EQ(chase->m_generatorValue, 0.5f);
}

// While the wanderer manager populates an area at its start, every edge in view whose visible walkers exceed 30
// passes the frame's draw, and its records lie across the edge at sixths of its length, about one in five.
TEST_F(WalkerGeneratorTest, ThePopulatingPhaseFillsEdgesAcrossAtSixthsOfTheirLength) {
    auto* wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
    ASSERT_TRUE(wanderers->InStartupPhase());
    PathGroup* g = MakeGroup(0);
    PathEdge* e = Street(g, -3, 15, 3, 15, 31.0f);  // wholly in view: 31 visible walkers
    Frame();
    std::set<int32_t> sixths;
    int32_t records = 0;
    for (int n = 0; n < 20; ++n) {
        Frame();
        for (uint32_t i = 0; i < Gen().PublishedCount(); ++i) {
            const SpawnCandidate& c = Gen().Candidate(i);
            EXPECT_EQ(c.edge.get(), e) << i;
            EXPECT_NEAR(c.segment.start.x, c.segment.end.x, 1e-4f) << i;  // across the edge
            EXPECT_GT(std::fabs(c.segment.start.z - c.segment.end.z), 0.5f) << i;
            const float x = c.segment.start.x;
            EXPECT_NEAR(x, std::round(x), 1e-4f) << i;  // a sixth of the length is one unit
            sixths.insert(int32_t(std::round(x)));
            EXPECT_EQ(c.flags, 0u) << i;
        }
        records += int32_t(Gen().PublishedCount());
    }
    // Six sixths, one end of the edge left out.
    EXPECT_EQ(sixths.size(), 6u);
    EXPECT_TRUE(sixths.count(-3) == 0 || sixths.count(3) == 0);
    // Twenty frames of six chances at 0.2: about 24. A cap of 100 would pass the edge about one frame in three.
    EXPECT_GT(records, 15);
    EXPECT_LT(records, 40);
}

TEST_F(WalkerGeneratorTest, SixtyFourRecordsEndTheFrameForEveryGroup) {
    // Many edges along the view: a cut sweeps each into many segments.
    for (int gi = 0; gi < 3; ++gi) {
        PathGroup* g = MakeGroup(0);
        for (int k = 0; k < 6; ++k) Street(g, -6.0f + 2.0f * k + 0.3f * gi, 0, -6.0f + 2.0f * k + 0.3f * gi, 60);
    }
    Frame();
    LookFrom(0, 1.5f, 3, 0);
    Frame();
    ASSERT_TRUE(Gen().CameraCut());
    EXPECT_EQ(Gen().PublishedCount(), kWalkerSpawnCapacity);
    float total = 0;
    for (uint32_t i = 0; i < Gen().PublishedCount(); ++i) total += Gen().Candidate(i).weight;
    EXPECT_NEAR(Gen().PublishedWeight(), total, 1e-3);
}

TEST_F(WalkerGeneratorTest, PickingSkipsACandidateWhoseEdgeWasDestroyed) {
    PathGroup* g = MakeGroup(0);
    PathEdge* a = Street(g, -40, 15, 40, 15);
    PathEdge* b = Street(g, -40, 25, 40, 25);
    Frame();
    Frame();
    bool sawA = false, sawB = false;
    for (uint32_t i = 0; i < Gen().PublishedCount(); ++i) {
        sawA |= Gen().Candidate(i).edge.get() == a;
        sawB |= Gen().Candidate(i).edge.get() == b;
    }
    ASSERT_TRUE(sawA && sawB);
    DeleteEdge(a);
    EntityVec4 p;
    int32_t h;
    float lateral;
    uint32_t flags;
    for (int n = 0; n < 50; ++n) {
        ASSERT_EQ(groups->PickSpawnPoint(&p, &h, &lateral, &flags), b) << n;
        EXPECT_NEAR(p.z, 25.0f, 0.6f);
    }
}

TEST_F(WalkerGeneratorTest, PickingDrawsEvenWithNothingPublished) {
    Frame();
    ASSERT_EQ(Gen().PublishedCount(), 0u);
    const uint32_t before = g_Random15State;
    EntityVec4 p;
    int32_t h;
    float lateral;
    uint32_t flags;
    EXPECT_EQ(groups->PickSpawnPoint(&p, &h, &lateral, &flags), nullptr);
    EXPECT_EQ(g_Random15State, (before * 85 + 127) & 0x7FFF);
}

TEST_F(WalkerGeneratorTest, NothingRunsOutsideMissionBit31OrDuringAnEscape) {
    PathGroup* g = MakeGroup(0);
    Street(g, -40, 15, 40, 15);
    Frame();
    Frame();
    const uint32_t published = Gen().PublishedCount();
    ASSERT_GT(published, 0u);
    MissionAttributeStandIn &= ~0x80000000u;
    LookFrom(0, 1.5f, 50, 0x8000);
    Frame();
    EXPECT_EQ(Gen().PublishedCount(), published);  // the last table stays published
    EXPECT_FALSE(Gen().CameraCut());
}

TEST_F(WalkerGeneratorTest, InViewFollowsVolumeTwoOrTheWideAreaCircle) {
    Frame();
    Frame();
    struct Case {
        EntityVec4 p;
        bool inView;
    };
    const Case cases[] = {
        {{0, 0, 10, 0}, true},     // ahead
        {{0, 0, -10, 0}, false},   // behind
        {{30, 0, 10, 0}, false},   // far to the side
        {{0, 0, 40, 0}, false},    // beyond 1000 / 30 + 2
        {{0, 0, 34, 0}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(groups->IsInGeneratorView(c.p), c.inView) << c.p.x << "," << c.p.z;
}

TEST_F(WalkerGeneratorTest, DepthDivisorFollowsTheRoofStage) {
    EXPECT_EQ(Gen().DepthDivisor(), 30.0f);
    groups->SetGeneratorDepthDivisor();  // no stage action: nothing
    EXPECT_EQ(Gen().DepthDivisor(), 30.0f);
    auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
    for (const auto& [id, divisor] : {std::pair{84, 1.0f}, std::pair{42, 30.0f}, std::pair{84, 1.0f}, std::pair{0, 30.0f}}) {
        stage->m_stageId = id;
        groups->SetGeneratorDepthDivisor();
        EXPECT_EQ(Gen().DepthDivisor(), divisor) << id;
    }
}

TEST_F(WalkerGeneratorTest, PassesOnTaskThreadsKeepEveryInvariant) {
    // Several groups run their two passes on the task threads at once: the records never pass 64, each
    // names an edge of the graph, and the published weight is their sum.
    std::vector<PathEdge*> all;
    for (int gi = 0; gi < 6; ++gi) {
        PathGroup* g = MakeGroup(0);
        for (int k = 0; k < 5; ++k) all.push_back(Street(g, -40, 8.0f + 3 * k + 0.4f * gi, 40, 8.0f + 3 * k + 0.4f * gi));
        for (int k = 0; k < 3; ++k) all.push_back(Street(g, -5.0f + 4 * k + 0.5f * gi, -5, -5.0f + 4 * k + 0.5f * gi, 50));
    }
    ASSERT_EQ(vqd::handle_table_init(256), 0u);  // the task threads' semaphores are handles
    ASSERT_EQ(vqd::mt_task_start(4), 0u);
    int32_t framesWithSpawns = 0;
    for (int frame = 0; frame < 60; ++frame) {
        LookFrom(0.1f * float(frame % 7), 1.5f, float(frame % 3) * 2.0f, (frame * 0x900) & 0xFFFF);
        Frame();
        ASSERT_LE(Gen().PublishedCount(), kWalkerSpawnCapacity);
        framesWithSpawns += Gen().PublishedCount() > 0 ? 1 : 0;
        float total = 0;
        for (uint32_t i = 0; i < Gen().PublishedCount(); ++i) {
            const SpawnCandidate& c = Gen().Candidate(i);
            ASSERT_NE(std::find(all.begin(), all.end(), static_cast<PathEdge*>(c.edge.get())), all.end());
            total += c.weight;
        }
        EXPECT_NEAR(Gen().PublishedWeight(), total, 1e-2);
        for (PathLink* l = groups->GroupList(0).First(); l != nullptr; l = groups->GroupList(0).Next(l)) {
            auto* g = static_cast<PathGroup*>(l->owner);
            EXPECT_EQ(g->m_generatorLock, 0u);
            EXPECT_EQ(g->m_generatorTable, nullptr);  // both passes ran
        }
    }
    vqd::mt_task_stop();
    vqd::handle_table_release();
    EXPECT_GT(framesWithSpawns, 30);
}

// An edge of a detour (derived bit 23) weighs a quarter of its segments' lengths, and a spawn picked on it
// falls in the first quarter of its segment.
TEST_F(WalkerGeneratorTest, ADetourEdgeWeighsAQuarterAndSpawnsInTheFirstQuarter) {
    PathGroup* g = MakeGroup(0);
    PathEdge* detour = Street(g, -40, 15, 40, 15);
    detour->m_derivedFlags |= kPathEdgeDetourBuilt;
    Frame();
    Frame();
    ASSERT_GT(Gen().PublishedCount(), 0u);
    for (uint32_t i = 0; i < Gen().PublishedCount(); ++i) {
        const SpawnCandidate& c = Gen().Candidate(i);
        EXPECT_FLOAT_EQ(c.weight, 0.25f * c.segment.end.w) << i;
    }
    EntityVec4 p;
    int32_t h;
    float lateral;
    uint32_t flags;
    for (int n = 0; n < 30; ++n) {
        ASSERT_EQ(groups->PickSpawnPoint(&p, &h, &lateral, &flags), detour);
        bool inFirstQuarter = false;
        for (uint32_t i = 0; i < Gen().PublishedCount(); ++i) {
            const WalkerSegment& s = Gen().Candidate(i).segment;
            const EntityVec4 d{p.x - s.start.x, p.y - s.start.y, p.z - s.start.z, 0};
            const float along = d.x * s.direction.x + d.y * s.direction.y + d.z * s.direction.z;
            const float off = std::sqrt(std::max(0.0f, d.x * d.x + d.y * d.y + d.z * d.z - along * along));
            inFirstQuarter |= off < 1e-3f && along >= -1e-4f && along <= 0.25f * s.end.w + 1e-4f;
        }
        EXPECT_TRUE(inFirstQuarter) << n << ": " << p.x << "," << p.z;
    }
}

// The highest draw reaches the total weight exactly: it picks the last candidate, at its segment's end.
TEST_F(WalkerGeneratorTest, TheHighestDrawPicksTheLastCandidateAtItsEnd) {
    PathGroup* g = MakeGroup(0);
    Street(g, -40, 15, 40, 15);
    Street(g, -40, 25, 40, 25);
    Frame();
    Frame();
    const uint32_t n = Gen().PublishedCount();
    ASSERT_GT(n, 1u);
    uint32_t state = 0;
    while (((state * 85u + 127u) & 0x7FFFu) != 0x7FFFu) ++state;  // the state whose next draw is 32767
    g_Random15State = state;
    EntityVec4 p;
    int32_t h;
    float lateral;
    uint32_t flags;
    const SpawnCandidate& last = Gen().Candidate(n - 1);
    ASSERT_EQ(groups->PickSpawnPoint(&p, &h, &lateral, &flags), last.edge.get());
    EXPECT_NEAR(p.x, last.segment.end.x, 1e-3f);
    EXPECT_NEAR(p.z, last.segment.end.z, 1e-3f);
    EXPECT_EQ(h, last.heading);
}

// A turn of more than two 4096-unit steps in one frame is a cut even when the eye stays where it was.
TEST_F(WalkerGeneratorTest, ATurnOfMoreThanTwoStepsIsACut) {
    struct Case {
        int32_t turn;
        int32_t steps;
        bool cut;
    };
    for (const Case c : {Case{0x1F00, 2, false}, Case{0x2100, 3, true}, Case{-0x2100, 3, true}}) {
        LookFrom(0, 1.5f, 0, 0);
        Frame();
        LookFrom(0, 1.5f, 0, c.turn & 0xFFFF);
        Frame();
        EXPECT_EQ(Gen().TurnSteps(), c.steps) << c.turn;
        EXPECT_EQ(Gen().CameraCut(), c.cut) << c.turn;
        EXPECT_TRUE(Gen().FastTurn()) << c.turn;
    }
}

// While the camera is steady, a street running along the view spawns where it crosses the grown frustum's far
// face (flag bit 0) and where it crosses its bottom face (flag bit 1); the wanderer manager fades such walkers in.
TEST_F(WalkerGeneratorTest, SpawnsOnTheFarAndBottomFacesCarryTheirFlags) {
    PathGroup* g = MakeGroup(0);
    Street(g, 0, 0.5f, 0, 60);
    Frame();
    Frame();
    ASSERT_FALSE(Gen().CameraCut());
    const float farDepth = 1000.0f / 30.0f;
    bool far = false, bottom = false;
    for (uint32_t i = 0; i < Gen().PublishedCount(); ++i) {
        const SpawnCandidate& c = Gen().Candidate(i);
        const float z = (c.segment.start.z + c.segment.end.z) / 2;
        if (c.flags == kSpawnFlagFarFace) {
            far = true;
            EXPECT_GT(z, farDepth - 1.0f) << i;
        } else if (c.flags == kSpawnFlagBottomFace) {
            bottom = true;
            EXPECT_LT(z, farDepth / 2) << i;
        } else {
            EXPECT_EQ(c.flags, 0u) << i;
        }
    }
    EXPECT_TRUE(far);
    EXPECT_TRUE(bottom);
}

// An edge whose navigator list holds exactly as many walkers as it shows never spawns, even while the
// wanderer manager populates its area.
TEST_F(WalkerGeneratorTest, AnEdgeShowingExactlyItsWalkersNeverSpawns) {
    auto* wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
    ASSERT_TRUE(wanderers->InStartupPhase());
    PathGroup* g = MakeGroup(0);
    PathEdge* e = Street(g, -3, 15, 3, 15, 1.0f);  // wholly in view: one visible walker
    Navigator walker;
    walker.AttachToEdge(e);
    Frame();
    uint32_t published = 0;
    for (int n = 0; n < 200; ++n) {
        Frame();
        published += Gen().PublishedCount();
    }
    ASSERT_EQ(e->m_generatorValue, 1.0f);
    EXPECT_EQ(published, 0u);
    walker.DetachFromEdge(e);
}

// In a wide-area stage the view is the circle of 64.0 around the spot 12.8 ahead of the eye, behind the
// camera as well as before it.
TEST_F(WalkerGeneratorTest, AWideAreaStagesViewIsTheCircleAheadOfTheEye) {
    auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
    stage->m_stageId = 42;
    Frame();
    Frame();
    ASSERT_TRUE(Gen().WideArea());
    struct Case {
        EntityVec4 p;
        bool inView;
    };
    const Case cases[] = {
        {{0, 0, 12.8f + 63.0f, 0}, true},
        {{0, 0, 12.8f + 65.0f, 0}, false},
        {{0, 0, -40, 0}, true},  // behind the eye, 52.8 from the spot
        {{62, 0, 12.8f, 0}, true},
        {{66, 0, 12.8f, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(groups->IsInGeneratorView(c.p), c.inView) << c.p.x << "," << c.p.z;
}

// A path-group manager made while the old one still stands owns the generator from then on: the old one
// going away leaves it in place.
TEST_F(WalkerGeneratorTest, TheOldManagerGoingAwayLeavesTheNewOnesGenerator) {
    auto* replacement = new CActWandererPathGroupManager(kPathGroupManagerActionId, 11, 6, kActionNoParent);
    WalkerGenerator* generator = g_pWalkerGenerator;
    ASSERT_NE(generator, nullptr);
    groups->DestroyNow();
    groups = replacement;
    ASSERT_EQ(g_pWalkerGenerator, generator);
    PathGroup* g = MakeGroup(0);
    Street(g, -40, 15, 40, 15);
    Frame();
    Frame();
    EXPECT_GT(Gen().PublishedCount(), 0u);
}

}  // namespace
