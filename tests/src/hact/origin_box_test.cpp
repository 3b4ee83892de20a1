// The performer's own place as a heat action's origin: its collision boxes choose the camera (free boxes,
// never the last camera while another is free; else the box set's proposal) and turn the origin about the
// chosen box; fighters near the spots of placed humans fill the searched actor slots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "src/file/file_hact.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_range.h"
#include "src/hact/hact_set_human.h"
#include "src/motion/hact_motion.h"
#include "src/motion/human_motion.h"
#include "src/wanderer/random15.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/src/hact/hacta_fixture.h"
#include "tests/support/hact_tev_writer.h"

namespace {
namespace origin_box_test {

using zelk_test::TevBoxSpec;
using zelk_test::TevNodeSpec;
using zelk_test::TevSpec;

struct Words {
    std::vector<uint32_t> w;
    uint32_t size = 0;
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(w.data()); }
};
Words Aligned(const std::string& file) {
    Words a;
    a.size = uint32_t(file.size());
    a.w.assign(file.size() / 4 + 2, 0);
    std::memcpy(a.w.data(), file.data(), file.size());
    return a;
}

TevNodeSpec Node(uint32_t id, int32_t kind, int32_t sub, int32_t parent, const std::string& name = "") {
    TevNodeSpec n;
    n.id = id;
    n.kind = kind;
    n.subKind = sub;
    n.parent = parent;
    n.name = name;
    return n;
}

// A box standing on the floor (free) at x, or off the floor's edge (never flat) when x is far out.
TevBoxSpec Box(float x, float z = 0.0f, float hx = 0.5f, float hz = 0.5f) {
    TevBoxSpec b;
    b.position[0] = x;
    b.position[1] = 1.0f;
    b.position[2] = z;
    b.size[0] = hx;
    b.size[1] = 0.9f;
    b.size[2] = hz;
    return b;
}
constexpr float kOffFloor = 30.0f;

class OriginBoxes : public hacta_test::HActWorld {
protected:
    void SetUp() override {
        HActWorld::SetUp();
        ctt::empty_collision_world();
        // A floor at height 0 over [-8, 8] x [-8, 8].
        for (float x0 = -8.0f; x0 < 8.0f; x0 += 4.0f)
            for (float z0 = -8.0f; z0 < 8.0f; z0 += 4.0f) AddSet(ctt::CollisionWorldTest::floor_block(x0, z0, 0.0f));
    }
    void TearDown() override {
        delete play;
        ctt::empty_collision_world();
        HActWorld::TearDown();
    }
    void AddSet(const std::vector<uint8_t>& bytes) {
        blocks.push_back(bytes);
        ct::register_set(blocks.back().data(), uint32_t(blocks.back().size()));
    }
    // Builds the play data of one row (origin mode 0: the performer's place) whose actors are the performer
    // (selector 0) and, when named, a searched actor (selector 3).
    void Build(const TevSpec& tev, const char* searched = nullptr, int32_t archive = 1, uint32_t actorFlags = 0,
               int32_t searchedSelector = 3) {
        zelk_test::HActCsvEntry e = hacta_test::SelfEntry("row", 4, 1, archive);
        e.actors[0].actorFlags = actorFlags;
        if (searched != nullptr) {
            zelk_test::HActCsvActor a;
            a.AnyKind();
            a.selector = searchedSelector;
            a.actorName = searched;
            e.actors.push_back(a);
        }
        zelk_test::HActCsvSpec spec;
        spec.entries.push_back(e);
        table = Aligned(zelk_test::write_hact_table(spec));
        ASSERT_TRUE(HactCsvPrepare(table.bytes(), table.size));
        HactCsvResolveNames(table.bytes(), table.size);
        for (HActActorSlot& s : slots) s = HActActorSlot{};
        const HActTableView view(table.bytes(), table.size);
        entry = const_cast<HActEntry*>(view.GetEntry(0));
        uint32_t count = 0;
        const HActActorReq* reqs = view.GetActorReqs(entry, &count);
        for (uint32_t i = 0; i < count && i < 18; ++i) slots[i].requirement = &reqs[i];
        slots[0].fighterSlot = 0;
        event = Aligned(zelk_test::write_tev(tev));
        ASSERT_TRUE(HactTevPrepare(event.bytes(), event.size));
        play = new CHActPlayData(0, slots, manager);
        play->SetTable(table.bytes(), table.size, entry);
        play->SetEventData(event.bytes(), event.size);
    }
    // An event file with n cameras and the given boxes.
    static TevSpec Cameras(uint32_t n, std::vector<TevBoxSpec> boxes) {
        TevSpec s;
        for (uint32_t i = 0; i < n; ++i) s.nodes.push_back(Node(10 + i, kHActNodeCamera, 0, -1));
        s.boxes = std::move(boxes);
        return s;
    }

    std::vector<std::vector<uint8_t>> blocks;
    Words table, event;
    HActEntry* entry = nullptr;
    HActActorSlot slots[18] = {};
    CHActPlayData* play = nullptr;
};

TEST_F(OriginBoxes, FreeBoxesChooseTheCameraButNeverTheLastOneWhileAnotherIsFree) {
    struct Case {
        const char* what;
        std::vector<float> boxX;  // one box per camera
        int32_t last;
        std::set<int32_t> allowed;
    };
    const Case cases[] = {
        {"two free, one the last", {0.0f, kOffFloor, 3.0f, kOffFloor}, 2, {0}},
        {"only the last free", {kOffFloor, kOffFloor, 3.0f, kOffFloor}, 2, {2}},
        {"first heat action: any free", {0.0f, kOffFloor, 3.0f, kOffFloor}, -1, {0, 2}},
    };
    Spawn(0, 0.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TevBoxSpec> boxes;
        for (float x : c.boxX) boxes.push_back(Box(x));
        std::set<int32_t> seen;
        for (uint32_t seed = 0; seed < 16; ++seed) {
            delete play;
            play = nullptr;
            Build(Cameras(4, boxes));
            manager->m_lastCameraIndex = c.last;
            g_Random15State = seed * 977u;
            play->PlaceOrigin();
            EXPECT_EQ(play->originMode, 0u);
            EXPECT_TRUE(c.allowed.count(play->cameraIndex) == 1) << play->cameraIndex;
            seen.insert(play->cameraIndex);
        }
        EXPECT_EQ(seen, c.allowed);
    }
}

// The origin by the row's origin mode when ranges are involved: the actor slot's own range (anchor or the
// segment point nearest that actor's fighter, camera by the range's mask), a range the performer stands in
// (kinds 0 and 1 at once; kinds 2 and 3 only when no box is free; camera by the last rule), or the manager's
// stored place (plain rule).
TEST_F(OriginBoxes, RangesAndTheManagersPlaceGiveTheOriginAndTheCamera) {
    struct Case {
        const char* what;
        int32_t originMode;
        int32_t slotRangeOf;   // actor slot (0 performer, 1 target) holding the range, or -1
        uint32_t standInKind;  // kind mask bit of a range the performer stands in, or 0
        uint8_t cameraMask;
        uint32_t wantMode;
        float want[3];
        int32_t wantCamera;  // -1: any of the eight
    };
    constexpr uint32_t kKind0 = 1u << 31, kKind1 = 1u << 30, kKind2 = 1u << 29, kKind3 = 1u << 28;
    // The range at (10, 0, 5): anchor point 2 units along x, segment along x from 10 to 20.
    // The performer stands at (14, 0, 9), its target at (16, 0, 9).
    const Case cases[] = {
        {"mode 1: performer's range anchor", 1, 0, 0, 0x7F, 4, {12.0f, 0.0f, 5.0f}, 0},
        {"mode 2: segment point of the performer", 2, 0, 0, 0xBF, 4, {14.0f, 0.0f, 5.0f}, 1},
        {"mode 4: target's range anchor", 4, 1, 0, 0x7F, 4, {12.0f, 0.0f, 5.0f}, 0},
        {"mode 5: segment point of the target", 5, 1, 0, 0xBF, 4, {16.0f, 0.0f, 5.0f}, 1},
        {"mode 1 without a range: identity", 1, -1, 0, 0, 7, {0.0f, 0.0f, 0.0f}, -2},
        {"mode 0 in a kind-0 range", 0, -1, kKind0, 0, 1, {12.0f, 0.0f, 5.0f}, 7},
        {"mode 0 in a kind-1 range", 0, -1, kKind1, 0, 1, {14.0f, 0.0f, 5.0f}, 7},
        {"mode 0 in a kind-2 range, no free box", 0, -1, kKind2, 0, 2, {12.0f, 0.0f, 5.0f}, 7},
        {"mode 0 in a kind-3 range, no free box", 0, -1, kKind3, 0, 2, {14.0f, 0.0f, 5.0f}, 7},
        {"mode 7: the manager's place", 7, -1, 0, 0, 6, {-3.0f, 1.0f, 6.0f}, -1},
    };
    Fighter* performer = Spawn(0, 14.0f, 0.0f, 9.0f);
    Spawn(1, 16.0f, 0.0f, 9.0f);  // the performer's target
    HActRangeBody body{};
    body.position[0] = 10.0f;
    body.position[2] = 5.0f;
    body.points[1][0] = 10.0f;
    body.points[2][0] = 2.0f;
    std::vector<TevBoxSpec> boxes(8, Box(kOffFloor));  // never free
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete play;
        play = nullptr;
        body.cameraMask = c.cameraMask;
        body.kindMask = c.standInKind;
        CHActRange range(nullptr, &body);
        CHActFighterState* state = Module(performer)->state;
        ASSERT_NE(state, nullptr);
        const uint32_t rangesBefore = state->GetRangeCount();
        if (c.standInKind != 0) {
            ASSERT_TRUE(state->AddRange(&range));
        }
        Build(Cameras(8, boxes), "target", 1, 0, 1);
        entry->originMode = c.originMode;
        slots[1].fighterSlot = 1;
        if (c.slotRangeOf >= 0) slots[c.slotRangeOf].range = &range;
        manager->m_requestPosition[0] = -3.0f;
        manager->m_requestPosition[1] = 1.0f;
        manager->m_requestPosition[2] = 6.0f;
        manager->m_requestHeading = 0;
        play->PlaceOrigin();
        EXPECT_EQ(play->originMode, c.wantMode);
        EXPECT_NEAR(play->originMatrix[12], c.want[0], 1e-4f);
        EXPECT_NEAR(play->originMatrix[13], c.want[1], 1e-4f);
        EXPECT_NEAR(play->originMatrix[14], c.want[2], 1e-4f);
        if (c.wantCamera == -2) {
            EXPECT_EQ(play->cameraIndex, -1) << "no camera until play starts";
        } else if (c.wantCamera == -1) {
            EXPECT_GE(play->cameraIndex, 0);
            EXPECT_LT(play->cameraIndex, 8);
        } else {
            EXPECT_EQ(play->cameraIndex, c.wantCamera);
        }
        EXPECT_EQ(play->chosenCameraIndex, play->cameraIndex);
        // The range goes with this case: the fighter stops standing in it.
        for (uint32_t i = rangesBefore; i < state->rangeCount; ++i) state->ranges[i] = nullptr;
        state->rangeCount = rangesBefore;
        slots[0].range = slots[1].range = nullptr;
    }
}

TEST_F(OriginBoxes, TheRowsFixedCameraBeatsTheBoxes) {
    Spawn(0, 0.0f, 0.0f, 0.0f);
    Build(Cameras(4, {Box(0.0f), Box(kOffFloor), Box(3.0f), Box(kOffFloor)}));
    entry->flags |= kHActEntryFixedCamera;
    entry->fixedCameraIndex = 3;
    play->PlaceOrigin();
    EXPECT_EQ(play->cameraIndex, 3);
    EXPECT_EQ(play->chosenCameraIndex, 3);
}

TEST_F(OriginBoxes, WithoutAFreeBoxTheSetProposesTheCameraAndWithoutBoxesNoneIsChosenYet) {
    Spawn(0, 0.0f, 0.0f, 0.0f);
    Build(Cameras(2, {Box(kOffFloor), Box(-kOffFloor)}));
    play->PlaceOrigin();
    EXPECT_EQ(play->originMode, 3u);
    EXPECT_EQ(play->cameraIndex, 0);  // equal depths: the first box
    delete play;
    play = nullptr;
    Build(Cameras(2, {}));
    play->PlaceOrigin();
    EXPECT_EQ(play->originMode, 3u);
    EXPECT_EQ(play->cameraIndex, -1);  // the plain rule chooses when play starts
}

TEST_F(OriginBoxes, TheOriginTurnsAboutTheChosenBoxByItsHeading) {
    // A corridor along z (walls at x = -1 and 1 around the world point (0, 1, 0)) that the box, 2.4 long in
    // x, fits only when turned a quarter.
    ct::add_aabox(ct::aabox{{-1.5f, 1.0f, 0.0f, 1.0f}, {0.5f, 1.0f, 6.0f, 0.0f}}, 0, 0xFFFFFFFF);
    ct::add_aabox(ct::aabox{{1.5f, 1.0f, 0.0f, 1.0f}, {0.5f, 1.0f, 6.0f, 0.0f}}, 0, 0xFFFFFFFF);
    Spawn(0, 0.0f, 0.0f, -2.0f);  // the box sits 2 ahead of the performer
    Build(Cameras(1, {Box(0.0f, 2.0f, 1.2f, 0.4f)}));
    play->PlaceOrigin();
    ASSERT_EQ(play->cameraIndex, 0);
    EXPECT_EQ(play->originMode, 0u);
    const float* m = play->originMatrix;
    // The pivot (local (0, 1, 2)) stays where it was in the world; everything else turned a quarter about it.
    const float pivot[3] = {0.0f, 1.0f, 2.0f};
    float world[3];
    for (int c = 0; c < 3; ++c) world[c] = pivot[0] * m[c] + pivot[1] * m[4 + c] + pivot[2] * m[8 + c] + m[12 + c];
    EXPECT_NEAR(world[0], 0.0f, 1e-4f);
    EXPECT_NEAR(world[1], 1.0f, 1e-4f);
    EXPECT_NEAR(world[2], 0.0f, 1e-4f);
    EXPECT_NEAR(m[12], -2.0f, 1e-4f);
    EXPECT_NEAR(m[14], 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(m[2]), 1.0f, 1e-4f);  // the x axis now lies along z
    EXPECT_NEAR(m[0], 0.0f, 1e-4f);
}

TEST_F(OriginBoxes, SearchedActorsAreTheNearestFittingFightersAtThePlacedHumansSpot) {
    Fighter* self = Spawn(0, 0.0f, 0.0f, 0.0f);
    Fighter* nearest = Spawn(1, 3.5f, 0.0f, 0.0f);
    Spawn(2, 2.0f, 0.0f, 0.0f);            // fits, but farther
    Spawn(3, 3.0f, 0.5f, 0.0f);            // nearest, but half a unit higher than the spot
    Spawn(4, 8.0f, 0.0f, 0.0f);            // 25 from the spot: beyond the limit of 16
    manager->PrepareInterfaces();
    Module(self)->setup->flags |= CHActFighterSetup::kFlagActor;  // already an actor: never searched
    TevSpec s = Cameras(1, {});
    TevNodeSpec path = Node(1, kHActNodePath, 0, -1);
    path.position[0] = 3.0f;
    s.nodes.push_back(path);
    s.nodes.push_back(Node(2, kHActNodeActor, kHActSubPlacedHuman, int32_t(s.nodes.size()) - 1, "walker"));
    Build(s, "walker");
    int32_t flag = -1;
    EXPECT_EQ(play->AddSearchedActors(&flag), 1u);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(slots[1].fighterSlot, nearest->GetSlot());
    const uint32_t marks = CHActFighterSetup::kFlagActor | CHActFighterSetup::kFlagAddedBySearch;
    EXPECT_EQ(Module(nearest)->setup->flags & marks, marks);
    // Filled once: a second search finds the slot taken.
    EXPECT_EQ(play->AddSearchedActors(&flag), 0u);
}

TEST_F(OriginBoxes, ArchiveSeventeenTwentyReachesFartherAndWithoutAPlacedHumanNothingIsSearched) {
    Spawn(0, 0.0f, 0.0f, 0.0f);
    Fighter* far = Spawn(1, 8.0f, 0.0f, 0.0f);  // 25 from the spot
    manager->PrepareInterfaces();
    Module(GetFighterBySlot(0))->setup->flags |= CHActFighterSetup::kFlagActor;
    TevSpec s = Cameras(1, {});
    TevNodeSpec path = Node(1, kHActNodePath, 0, -1);
    path.position[0] = 3.0f;
    s.nodes.push_back(path);
    s.nodes.push_back(Node(2, kHActNodeActor, kHActSubPlacedHuman, int32_t(s.nodes.size()) - 1, "walker"));
    Build(s, "walker", 1720);
    int32_t flag = 0;
    EXPECT_EQ(play->AddSearchedActors(&flag), 1u);
    EXPECT_EQ(slots[1].fighterSlot, far->GetSlot());

    delete play;
    play = nullptr;
    TevSpec plain = Cameras(1, {});
    plain.nodes.push_back(Node(1, kHActNodePath, 0, -1));
    plain.nodes.push_back(Node(2, kHActNodeActor, kHActSubHuman, 1, "walker"));  // not a placed human
    Build(plain, "walker", 1720);
    EXPECT_EQ(play->AddSearchedActors(&flag), 0u);
    EXPECT_EQ(flag, 0);
}

TEST_F(OriginBoxes, AWalkedInHumanTestsTheFirstBoxPairWithFewSearchedActors) {
    struct Case {
        float x0, x1;
        int32_t wantCamera;
        uint32_t wantMode;
    };
    // Boxes 2 and 3 are free but belong to four or more searched actors; the first pair decides.
    const Case cases[] = {{0.0f, kOffFloor, 0, 0}, {kOffFloor, 0.0f, 1, 0}, {kOffFloor, kOffFloor, 0, 3}};
    Spawn(0, 0.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
        delete play;
        play = nullptr;
        TevSpec s = Cameras(4, {Box(c.x0), Box(c.x1), Box(3.0f), Box(-3.0f)});
        s.nodes.push_back(Node(1, kHActNodePath, 0, -1));
        s.nodes.push_back(Node(2, kHActNodeActor, kHActSubPlacedHuman, int32_t(s.nodes.size()) - 1, "walker"));
        Build(s);
        play->PlaceOrigin();
        EXPECT_EQ(play->cameraIndex, c.wantCamera) << c.x0 << " " << c.x1;
        EXPECT_EQ(play->originMode, c.wantMode) << c.x0 << " " << c.x1;
    }
}

// After the heat action the actor stands on the ground under it, or 90% of the way from its start to a wall
// in between; nothing is recorded over no ground.
TEST_F(OriginBoxes, ActorsEndOnTheGroundAndStopShortOfWalls) {
    ct::add_aabox(ct::aabox{{0.0f, 1.0f, 3.0f, 1.0f}, {0.25f, 1.0f, 1.0f, 0.0f}}, 0, 0xFFFFFFFF);  // a wall at z = 3
    struct Case {
        const char* what;
        float start[3], end[3];
        uint32_t flags;
        bool answer, recorded;
        float want[3];
    };
    constexpr uint32_t kPlace = 1u << 28, kThroughWalls = 1u << 27;
    const Case cases[] = {
        {"on the floor", {1, 0, 0}, {1, 0.5f, 0}, kPlace, true, true, {1, 0, 0}},
        {"over no ground", {1, 0, 0}, {20, 0.5f, 0}, kPlace, true, false, {}},
        {"not placed", {1, 0, 0}, {1, 0.5f, 0}, 0, false, false, {}},
        {"behind a wall", {-2, 0, 3}, {2, 0.5f, 3}, kPlace, true, true, {-2 + 1.75f * 0.9f, 0, 3}},
        {"through walls", {-2, 0, 3}, {2, 0.5f, 3}, kPlace | kThroughWalls, true, true, {2, 0, 3}},
    };
    Fighter* f = Spawn(0, 0.0f, 0.0f, 0.0f);
    Motion::HumanMotion* const ownMotion = f->m_motion;
    auto motion = std::make_unique<Motion::HumanMotion>(f, 0);
    f->m_motion = motion.get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete play;
        play = nullptr;
        Build(Cameras(1, {}), nullptr, 1, c.flags);
        manager->PrepareInterfaces();
        CHActFighterSetup* setup = Module(f)->setup;
        setup->flags = 0;
        for (int k = 0; k < 3; ++k) setup->startPosition[k] = c.start[k];
        // The entity stays where the heat action found it; the motion carried the root bone to the end point.
        f->m_position = EntityVec4{c.start[0], c.start[1], c.start[2], 1.0f};
        f->m_placementMirror = f->m_position;
        f->m_placementMirrored = true;
        for (int k = 0; k < 3; ++k) motion->rootPosition[k] = c.end[k];
        motion->stateFlags2 &= ~Motion::kHumanRootStale;
        EXPECT_EQ(play->PlaceActorsAfter(), c.answer);
        ASSERT_EQ((setup->flags & CHActFighterSetup::kFlagFinalPosition) != 0, c.recorded);
        if (!c.recorded) continue;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(setup->finalPosition[k], c.want[k], 1e-3f) << k;
    }
    f->m_motion = ownMotion;
    f->m_placementMirrored = false;
}

// The headings the heat action records are the motion's: the one it starts from and, with requirement flag
// 29, the one the motion turned the actor to by the end, which the entity's own field does not follow.
TEST_F(OriginBoxes, TheRecordedHeadingsAreTheMotionsHeadings) {
    Fighter* f = Spawn(0, 0.0f, 0.0f, 0.0f);
    Motion::HumanMotion* const ownMotion = f->m_motion;
    auto motion = std::make_unique<Motion::HumanMotion>(f, 0);
    f->m_motion = motion.get();
    f->m_placementMirror = f->m_position;
    f->m_placementMirrored = true;
    constexpr uint32_t kKeepHeading = 1u << 29;
    for (const uint32_t flags : {kKeepHeading, 0u}) {
        SCOPED_TRACE(flags);
        delete play;
        play = nullptr;
        Build(Cameras(1, {}), nullptr, 1, flags);
        manager->PrepareInterfaces();
        CHActFighterSetup* setup = Module(f)->setup;
        setup->flags = 0;
        f->m_angle = f->m_headingMirror = 0x1000;
        motion->transform.heading = 0x2000;
        play->RememberFighterPlaces();
        EXPECT_EQ(setup->startHeading, 0x2000);
        motion->transform.heading = 0x6000;  // the heat action turned the actor
        play->PlaceActorsAfter();
        EXPECT_EQ((setup->flags & CHActFighterSetup::kFlagFinalHeading) != 0, flags != 0);
        if (flags != 0) {
            EXPECT_EQ(setup->finalHeading, 0x6000);
        }
    }
    f->m_motion = ownMotion;
    f->m_placementMirrored = false;
}

// A placed human's fighter walks to the node at the start of play, unless a wall stands between: then it
// leaves the heat action (its actor slot is emptied).
TEST_F(OriginBoxes, APlacedHumansFighterWalksToItsNodeUnlessAWallStandsBetween) {
    struct Case {
        bool wall, dead;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        const bool wall = c.wall;
        SCOPED_TRACE(wall ? "wall" : c.dead ? "dead" : "free");
        ctt::empty_collision_world();
        blocks.clear();
        if (wall) ct::add_aabox(ct::aabox{{1.0f, 1.0f, 0.0f, 1.0f}, {0.1f, 1.0f, 2.0f, 0.0f}}, 0, 0xFFFFFFFF);
        Spawn(0, -5.0f, 0.0f, 0.0f);
        Fighter* walker = Spawn(1, 0.0f, 0.0f, 0.0f);
        if (c.dead) walker->stateFlags |= kStateFlagDead;
        manager->PrepareInterfaces();
        Module(walker)->setup->flags |= CHActFighterSetup::kFlagAddedBySearch;
        TevSpec s = Cameras(1, {});
        s.nodes.push_back(Node(2, kHActNodeActor, kHActSubPlacedHuman, -1, "walker"));
        delete play;
        play = nullptr;
        Build(s, "walker");
        slots[1].fighterSlot = 1;
        play->CreateSets();
        // The node stands at (2, 0, 0), turned a quarter.
        const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 2, 0, 0, 1};
        std::memcpy(play->originMatrix, turned, sizeof turned);
        play->SetupSets();
        if (c.dead) {
            // A fallen fighter stays where it lies and keeps its slot.
            EXPECT_FLOAT_EQ(walker->m_position.x, 0.0f);
            EXPECT_EQ(slots[1].fighterSlot, 1);
        } else if (!wall) {
            EXPECT_FLOAT_EQ(walker->m_position.x, 2.0f);
            EXPECT_EQ(walker->m_angle, 0x4000);
            EXPECT_EQ(slots[1].fighterSlot, 1);
        } else {
            EXPECT_FLOAT_EQ(walker->m_position.x, 0.0f);
            EXPECT_EQ(slots[1].fighterSlot, -1);
            EXPECT_EQ(slots[1].requirement, nullptr);
            EXPECT_EQ(Module(walker)->setup->flags & CHActFighterSetup::kFlagAddedBySearch, 0u);
        }
        // Only a fighter that reached its spot runs its placed hook.
        EXPECT_EQ(walker->hactPlacements, !wall && !c.dead ? 1 : 0);
        delete play;
        play = nullptr;
        delete walker;
        delete GetFighterBySlot(0);
    }
}

// A placed human whose node carries an object motion: its set put the heat-action motion on the fighter
// when it was made. A wall between the fighter and its node sends the fighter out of the heat action with its
// own motion playing again and its heat-action draw flags trimmed, so that nothing of the set stays on it when
// the set goes.
TEST_F(OriginBoxes, AFighterBlockedFromItsNodeLeavesWithItsOwnMotionAndDrawFlags) {
    ct::add_aabox(ct::aabox{{1.0f, 1.0f, 0.0f, 1.0f}, {0.1f, 1.0f, 2.0f, 0.0f}}, 0, 0xFFFFFFFF);
    Spawn(0, -5.0f, 0.0f, 0.0f);
    Fighter* walker = Spawn(1, 0.0f, 0.0f, 0.0f);
    Motion::HumanMotion* own = Motion::CreateMotion<Motion::HumanMotion>(nullptr, -1);
    walker->m_motion = own;
    manager->PrepareInterfaces();
    TevSpec s = Cameras(1, {});
    TevNodeSpec placed = Node(2, kHActNodeActor, kHActSubPlacedHuman, -1, "walker");
    zelk_test::TevElementSpec motion;
    motion.type = kHActElemObjectMotion;
    motion.end = 20.0f;
    motion.fileName = "motion.gmt";
    placed.elements = {motion};
    s.nodes.push_back(placed);
    Build(s, "walker");
    slots[1].fighterSlot = 1;
    play->CreateSets();
    auto* set = dynamic_cast<CHActHumanSet*>(play->FindSet(HActSetKind::kHuman, 2));
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->m_motion, nullptr);
    ASSERT_EQ(walker->m_motion, set->m_motion);
    auto* element = dynamic_cast<CHActHumanMotionSet*>(set->GetElement(0));
    ASSERT_NE(element, nullptr);
    walker->GetDraw()->m_flags |= 0x800000u | 0x1000u;  // draw modes of the heat action
    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    std::memcpy(play->originMatrix, at, sizeof at);
    play->SetupSets();
    EXPECT_EQ(slots[1].fighterSlot, -1);
    EXPECT_FLOAT_EQ(walker->m_position.x, 0.0f);
    EXPECT_EQ(walker->m_motion, own);
    EXPECT_EQ(set->m_motion, nullptr);
    EXPECT_EQ(element->m_motion, nullptr);
    EXPECT_EQ(walker->GetDraw()->m_flags & (0x800000u | 0x1000u), 0u);
    // The play data goes (its sets with it) and the fighter plays on with its own motion.
    delete play;
    play = nullptr;
    EXPECT_EQ(walker->m_motion, own);
    walker->m_motion = nullptr;
    delete own;
    delete walker;
    delete GetFighterBySlot(0);
}

}  // namespace origin_box_test
}  // namespace
