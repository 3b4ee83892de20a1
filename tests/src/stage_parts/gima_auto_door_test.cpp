// Automatic doors: the pieces picked by node name, the leaves' slide, the state machine with its hold, and
// who opens the door in which mission phase (player, interest members, passers-by).
#include <gtest/gtest.h>

#include <cmath>

#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"
#include "src/stage_parts/stage_parts_auto_door.h"
#include "src/wanderer/interest_manager.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "tests/src/stage_parts/gima_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

using gima_test::GimaNodeMesh;
using GimaDoorPart = CStagePartsBase<CStagePartsAutoDoorModel>;

// A door mesh: a root with the right leaf (its object, a direct child with a wider object and a grandchild),
// the left leaf and the wall.
std::unique_ptr<GimaNodeMesh> GimaDoorMesh(bool withRightLeaf = true) {
    auto mesh = std::make_unique<GimaNodeMesh>(std::vector<uint16_t>{0x01, 0x10, 0x22, 0x100, 0x02});
    const uint16_t root = mesh->AddNode("door");
    if (withRightLeaf) {
        const uint16_t right = mesh->AddNode(kAutoDoorRightLeaf, root, mesh->AddObject(0, 0.6f, 0.4f));
        const uint16_t child = mesh->AddNode("glass", right, mesh->AddObject(2, 0.9f, 0.2f));
        mesh->AddNode("handle", child, mesh->AddObject(4, 5.0f, 5.0f));  // a grandchild: not picked
    }
    mesh->AddNode(kAutoDoorLeftLeaf, root, mesh->AddObject(1, 0.6f, 0.4f));
    mesh->AddNode(kAutoDoorWall, root, mesh->AddObject(3));
    return mesh;
}

class GimaAutoDoor : public ::testing::Test {
protected:
    void SetUp() override {
        savedMission = CurrentMissionStandIn;
        savedAttributes = MissionAttributeStandIn;
        CurrentMissionStandIn = nullptr;
        MissionAttributeStandIn = 0;
        EscapeMissionStandIn = 0;
        PursuitMissionStandIn = 0;
        CActInterestManager::Interests().clear();
        CActInterestManager::s_live = false;
    }
    void TearDown() override {
        CurrentMissionStandIn = savedMission;
        MissionAttributeStandIn = savedAttributes;
        EscapeMissionStandIn = 0;
        PursuitMissionStandIn = 0;
        CActInterestManager::Interests().clear();
        CActInterestManager::s_live = false;
    }
    CStagePartsAutoDoorModel& PlaceDoor(std::unique_ptr<GimaNodeMesh> m, zelk_test::PrglayPoint at) {
        mesh = m.get();
        world.AddMesh(5, std::move(m));
        CFileStagePgl* layout = gima_test::PlaceOne(world, "AutoDoor", 5, {at});
        placed = layout;
        GimaDoorPart* part = gima_test::FirstPartOf<GimaDoorPart>(layout);
        EXPECT_NE(part, nullptr);
        EXPECT_STREQ(part->GetName(), "CStagePartsAutoDoor");
        return part->GetGeometry()->Models()[0];
    }
    void FreeRoam() {
        CurrentMissionStandIn = &mission;
        MissionAttributeStandIn = 1u << 31;
    }
    void PlayerAt(float x, float y, float z) {
        player.SetPosition(EntityVec4{x, y, z, 0});
        slots.SetPlayer(&player);
    }

    parts_test::PartsWorld world;
    GimaNodeMesh* mesh = nullptr;
    CFileStagePgl* placed = nullptr;  // the layout of the last door placed
    CMission mission;
    CMission* savedMission = nullptr;
    uint32_t savedAttributes = 0;
    zelk_test::TestFighterSlots slots;
    Fighter player;
};

TEST_F(GimaAutoDoor, SetupPicksTheNamedNodesAndTheirChildren) {
    CStagePartsAutoDoorModel& door = PlaceDoor(GimaDoorMesh(), gima_test::PointAt(0, 0, 0));
    ASSERT_EQ(door.m_drawCount, 4u);
    EXPECT_EQ(door.m_drawList[0], 0u);  // right leaf
    EXPECT_EQ(door.m_drawList[1], 2u);  // its direct child
    EXPECT_EQ(door.m_drawList[2], 1u);  // left leaf
    EXPECT_EQ(door.m_drawList[3], 3u);  // wall
    EXPECT_FLOAT_EQ(door.m_fullOpening, 1.8f);  // twice the widest half extent under the right leaf
    EXPECT_EQ(door.m_rightLeaf, 1);
    EXPECT_EQ(door.m_state, kAutoDoorInitial);
    EXPECT_FLOAT_EQ(door.m_speed, 0.015f);
}

TEST_F(GimaAutoDoor, FullOpeningTakesTheDeeperExtentToo) {
    // A right leaf deeper (z) than it is wide (x): the opening is twice its z half extent.
    auto m = std::make_unique<GimaNodeMesh>(std::vector<uint16_t>{0x01, 0x10});
    const uint16_t root = m->AddNode("door");
    m->AddNode(kAutoDoorRightLeaf, root, m->AddObject(0, 0.3f, 0.7f));
    m->AddNode(kAutoDoorLeftLeaf, root, m->AddObject(1, 0.3f, 0.7f));
    CStagePartsAutoDoorModel& door = PlaceDoor(std::move(m), gima_test::PointAt(0, 0, 0));
    EXPECT_FLOAT_EQ(door.m_fullOpening, 1.4f);
}

TEST_F(GimaAutoDoor, ANodeVisitedTwiceNeverOverrunsTheDrawList) {
    // The left leaf hangs under the right leaf, so it is visited as the right leaf's child and again as itself:
    // three visits of two objects keep to the list's two slots.
    auto m = std::make_unique<GimaNodeMesh>(std::vector<uint16_t>{0x01, 0x10});
    const uint16_t right = m->AddNode(kAutoDoorRightLeaf, -1, m->AddObject(0));
    m->AddNode(kAutoDoorLeftLeaf, right, m->AddObject(1));
    CStagePartsAutoDoorModel& door = PlaceDoor(std::move(m), gima_test::PointAt(0, 0, 0));
    EXPECT_EQ(door.m_drawCapacity, 2u);
    ASSERT_EQ(door.m_drawCount, 2u);
    EXPECT_EQ(door.m_drawList[0], 0u);
    EXPECT_EQ(door.m_drawList[1], 1u);
}

TEST_F(GimaAutoDoor, ClipSetupSlidesTheLeavesApartWithoutTouchingTheMesh) {
    CStagePartsAutoDoorModel& door = PlaceDoor(GimaDoorMesh(), gima_test::PointAt(3, 0, 1));
    door.m_opening = 0.5f;
    door.ClipSetup();
    ASSERT_EQ(mesh->lastPoses_.size(), 2u);
    EXPECT_EQ(mesh->lastPoses_[0].node, 1u);
    EXPECT_FLOAT_EQ(mesh->lastPoses_[0].position[2], -0.5f);
    EXPECT_EQ(mesh->lastPoses_[1].node, 4u);
    EXPECT_FLOAT_EQ(mesh->lastPoses_[1].position[2], 0.5f);
    EXPECT_FLOAT_EQ(mesh->lastTop_[3][0], 3.0f);
    // The leaf node's matrix carries the slide; the mesh's rest pose is unchanged.
    EXPECT_FLOAT_EQ(door.m_nodeMatrices[1][3][2], 1.0f - 0.5f);
    EXPECT_FLOAT_EQ(mesh->nodes_[1].position[2], 0.0f);
}

TEST_F(GimaAutoDoor, WithoutARightLeafTheDoorCyclesButDoesNotOpen) {
    CStagePartsAutoDoorModel& door = PlaceDoor(GimaDoorMesh(false), gima_test::PointAt(0, 0, 0));
    EXPECT_EQ(door.m_rightLeaf, -1);
    EXPECT_FLOAT_EQ(door.m_fullOpening, 0.0f);
    door.m_state = kAutoDoorClosed;
    door.Trigger();
    door.Update();
    EXPECT_EQ(door.m_state, kAutoDoorOpen);
    EXPECT_FLOAT_EQ(door.m_opening, 0.0f);
}

TEST_F(GimaAutoDoor, TriggerByState) {
    struct Case {
        int32_t from;
        int32_t hold;
        int32_t to;
        int32_t holdAfter;
        float openingAfter;
    };
    const Case cases[] = {
        {kAutoDoorInitial, 0, kAutoDoorOpen, 120, 1.8f},  // opened at once, and it will close again
        {kAutoDoorClosed, 0, kAutoDoorOpening, 0, 0.3f},
        {kAutoDoorOpening, 0, kAutoDoorOpening, 0, 0.3f},
        {kAutoDoorOpen, 7, kAutoDoorOpen, 120, 0.3f},
        {kAutoDoorClosing, 0, kAutoDoorOpening, 0, 0.3f},  // reverses from where it is
    };
    CStagePartsAutoDoorModel& door = PlaceDoor(GimaDoorMesh(), gima_test::PointAt(0, 0, 0));
    for (const Case& c : cases) {
        door.m_state = c.from;
        door.m_holdCounter = c.hold;
        door.m_opening = 0.3f;
        door.Trigger();
        EXPECT_EQ(door.m_state, c.to) << c.from;
        EXPECT_EQ(door.m_holdCounter, c.holdAfter) << c.from;
        EXPECT_FLOAT_EQ(door.m_opening, c.openingAfter) << c.from;
    }
}

TEST_F(GimaAutoDoor, OpensHoldsOneHundredTwentyUpdatesAndCloses) {
    CStagePartsAutoDoorModel& door = PlaceDoor(GimaDoorMesh(), gima_test::PointAt(0, 0, 0));
    door.m_state = kAutoDoorClosed;
    door.Trigger();
    int32_t updates = 0;
    while (door.m_state == kAutoDoorOpening && updates < 1000) {
        door.Update();
        ++updates;
    }
    EXPECT_EQ(door.m_state, kAutoDoorOpen);
    EXPECT_FLOAT_EQ(door.m_opening, 1.8f);
    EXPECT_EQ(updates, 121);  // 1.8 / 0.015 = 120 steps reach it, the next one passes it
    int32_t held = 0;
    while (door.m_state == kAutoDoorOpen && held < 1000) {
        door.Update();
        ++held;
    }
    EXPECT_EQ(held, 120);
    int32_t closing = 0;
    while (door.m_state == kAutoDoorClosing && closing < 1000) {
        door.Update();
        ++closing;
    }
    EXPECT_EQ(door.m_state, kAutoDoorClosed);
    EXPECT_FLOAT_EQ(door.m_opening, 0.0f);
    EXPECT_NEAR(closing, 121, 1);
    // Opened from Initial, the door closes after its hold too.
    door.m_state = kAutoDoorInitial;
    door.Trigger();
    for (int i = 0; i < 120; ++i) door.Update();
    EXPECT_EQ(door.m_state, kAutoDoorClosing);
}

TEST_F(GimaAutoDoor, TheFrameUpdateOfItsShownPartRunsTheDoor) {
    CStagePartsAutoDoorModel& door = PlaceDoor(GimaDoorMesh(), gima_test::PointAt(0, 0, 0));
    placed->activeWord = 1;
    world.UpdateAll();  // the part follows its shown block
    door.m_state = kAutoDoorClosed;
    door.Trigger();
    int32_t frames = 0;
    while (door.m_state == kAutoDoorOpening && frames < 1000) {
        world.UpdateAll();
        ++frames;
    }
    EXPECT_EQ(door.m_state, kAutoDoorOpen);
    EXPECT_EQ(frames, 121);
    // A hidden block's part stops after the frame it goes inactive in.
    placed->activeWord = 0;
    world.UpdateAll();
    const int32_t hold = door.m_holdCounter;
    world.UpdateAll();
    EXPECT_EQ(door.m_holdCounter, hold);
}

TEST_F(GimaAutoDoor, PresenceBoxTurnsWithTheDoor) {
    const float s = std::sin(0.3926991f), c45 = std::cos(0.3926991f);  // half of 45 degrees
    struct Case {
        zelk_test::PrglayPoint at;
        float point[4];
        bool present;
    };
    const Case cases[] = {
        {gima_test::PointAt(10, 0, 0), {11.9f, 1.9f, -1.9f, 0}, true},
        {gima_test::PointAt(10, 0, 0), {12.1f, 0, 0, 0}, false},
        {gima_test::PointAt(10, 0, 0), {10, 2.5f, 0, 0}, false},
        // Turned 45 degrees about Y: 2.5 along x lies within the turned box.
        {gima_test::PointAt(10, 0, 0, 0, s, 0, c45), {12.5f, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        parts_test::PartsWorld local;
        local.AddMesh(5, GimaDoorMesh());
        CFileStagePgl* layout = gima_test::PlaceOne(local, "AutoDoor", 5, {c.at});
        CStagePartsAutoDoorModel& door = gima_test::FirstPartOf<GimaDoorPart>(layout)->GetGeometry()->Models()[0];
        door.m_state = kAutoDoorClosed;
        door.TestPresence(c.point);
        EXPECT_EQ(door.m_state == kAutoDoorOpening, c.present) << c.point[0] << " " << c.point[1];
    }
}

TEST_F(GimaAutoDoor, FreeRoamPlayerOpensAtOnceOrMovesTheDoorToClosed) {
    CStagePartsAutoDoorModel& door = PlaceDoor(GimaDoorMesh(), gima_test::PointAt(0, 0, 0));
    PlayerAt(10, 0, 0);
    door.Update();
    EXPECT_EQ(door.m_state, kAutoDoorInitial);  // no mission: nobody is tested
    FreeRoam();
    door.Update();
    EXPECT_EQ(door.m_state, kAutoDoorClosed);
    EXPECT_EQ(door.m_passerWatch, 240);

    CStagePartsAutoDoorModel& second = door;
    second.m_state = kAutoDoorInitial;
    PlayerAt(1, 0, 1);
    second.Update();
    EXPECT_EQ(second.m_state, kAutoDoorOpen);
    EXPECT_FLOAT_EQ(second.m_opening, second.m_fullOpening);
    // An escape or pursuit phase is no free roam.
    second.m_state = kAutoDoorClosed;
    EscapeMissionStandIn = 1;
    second.Update();
    EXPECT_EQ(second.m_state, kAutoDoorClosed);
}

TEST_F(GimaAutoDoor, InterestMembersOpenItAndUnknownIdsAreSkipped) {
    CStagePartsAutoDoorModel& door = PlaceDoor(GimaDoorMesh(), gima_test::PointAt(0, 0, 0));
    door.m_state = kAutoDoorClosed;
    FreeRoam();
    Entity member;
    member.SetIdFromValue(0x02000010);
    member.SetPosition(EntityVec4{0.5f, 0, 0.5f, 0});
    CActInterestManager::s_live = true;
    CActInterestManager::Interests().push_back({{-1, 0x02000099}});
    door.Update();
    EXPECT_EQ(door.m_state, kAutoDoorClosed);
    CActInterestManager::Interests().push_back({{-1, 0x02000010}});
    door.Update();
    EXPECT_EQ(door.m_state, kAutoDoorOpening);
}

TEST_F(GimaAutoDoor, PassersByOpenItOnlyAfterFreeRoamInABit30PhaseNearThePlayer) {
    CActionManager manager;
    g_pActionManager = &manager;
    auto* wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
    CStagePartsAutoDoorModel& door = PlaceDoor(GimaDoorMesh(), gima_test::PointAt(0, 0, 0));
    Human passer, stroller;
    struct Placed {
        Human* h;
        float x;
        int32_t mode;
    };
    for (Placed p : {Placed{&passer, 2.5f, 5}, Placed{&stroller, 1.0f, 1}}) {
        p.h->SetPosition(EntityVec4{p.x, 0, 0, 0});
        p.h->SetSpatialKey(HashGridCellOfPosition(EntityVec4{p.x, 0, 0, 0}));
        world.Registry().SpatialInsert(p.h);
        p.h->m_managerLinks.links[0].set_list_number(p.mode);
    }
    HumanList* near = CollectWanderersNear(wanderers, door.m_position, 3.0f);
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->count, 1u);  // mode 1 is no passer-by
    near->Empty();

    door.m_state = kAutoDoorClosed;
    CurrentMissionStandIn = &mission;
    MissionAttributeStandIn = 1u << 30;
    door.Update();
    EXPECT_EQ(door.m_state, kAutoDoorClosed);  // no free roam before: no watch
    FreeRoam();
    PlayerAt(40, 0, 0);  // far from the door: the player does not open it
    door.Update();
    MissionAttributeStandIn = 1u << 30;
    door.Update();
    EXPECT_EQ(door.m_state, kAutoDoorClosed);  // the player is beyond 25
    EXPECT_EQ(door.m_passerWatch, 239);
    PlayerAt(20, 0, 0);
    door.Update();
    EXPECT_EQ(door.m_state, kAutoDoorOpening);
    EXPECT_EQ(passer.m_gatherLink.next, nullptr);  // the list was emptied again
    // The watch runs out.
    door.m_state = kAutoDoorClosed;
    door.m_passerWatch = 1;
    door.Update();
    EXPECT_EQ(door.m_state, kAutoDoorOpening);
    door.m_state = kAutoDoorClosed;
    door.Update();
    EXPECT_EQ(door.m_state, kAutoDoorClosed);

    for (Human* h : {&passer, &stroller}) {
        world.Registry().SpatialRemove(h);
        h->m_managerLinks.links[0].set_list_number(-1);
    }
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

TEST_F(GimaAutoDoor, PassersAreGatheredByThreeDimensionalDistanceFromEveryCellInReachAndLinkedOnce) {
    CActionManager manager;
    g_pActionManager = &manager;
    auto* wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
    const float centre[4] = {10.0f, 0.0f, 9.5f, 0.0f};
    // `deep` is 2.9 away in the grid row the scan reaches only through its last step; `high` is 2.4 away
    // across the ground but 3.47 in three dimensions.
    Human deep, high;
    struct Placed {
        Human* h;
        EntityVec4 at;
    };
    for (Placed p : {Placed{&deep, {10.0f, 0.0f, 12.4f, 0}}, Placed{&high, {10.0f, 2.5f, 11.9f, 0}}}) {
        p.h->SetPosition(p.at);
        p.h->SetSpatialKey(HashGridCellOfPosition(p.at));
        world.Registry().SpatialInsert(p.h);
        p.h->m_managerLinks.links[0].set_list_number(3);
    }
    HumanList* near = CollectWanderersNear(wanderers, centre, 3.0f);
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->count, 1u);
    EXPECT_NE(deep.m_gatherLink.next, nullptr);
    EXPECT_EQ(high.m_gatherLink.next, nullptr);
    // A second gather before the list is emptied finds `deep` still linked and does not link it again.
    near = CollectWanderersNear(wanderers, centre, 3.0f);
    EXPECT_EQ(near->count, 1u);
    near->Empty();
    EXPECT_EQ(deep.m_gatherLink.next, nullptr);

    for (Human* h : {&deep, &high}) {
        world.Registry().SpatialRemove(h);
        h->m_managerLinks.links[0].set_list_number(-1);
    }
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

TEST_F(GimaAutoDoor, DrawsItsListedPartsByGroup) {
    CStagePartsAutoDoorModel& door = PlaceDoor(GimaDoorMesh(), gima_test::PointAt(0, 0, 0));
    door.ClipSetup();
    struct Case {
        void (CStagePartsAutoDoorModel::*draw)();
        const char* want;
    };
    // Parts: 0 opaque 0x01, 1 self-lit 0x10, 2 translucent 0x22, 3 glare 0x100; draw order 0, 2, 1, 3.
    const Case cases[] = {
        {&CStagePartsAutoDoorModel::DrawOpaque,
         "blend:0 colorwrite:0 material:0 nodeitems:0 blend:0 colorwrite:0 material:1 nodeitems:1"},
        {&CStagePartsAutoDoorModel::DrawSort, "blend:0 colorwrite:1 material:2 nodeitems:2"},
        {&CStagePartsAutoDoorModel::DrawGlare, "blend:0 colorwrite:0 material:3 nodeitems:3"},
        {&CStagePartsAutoDoorModel::DrawLuminance,
         "blend:0 colorwrite:0 nodeitems:0 blend:0 colorwrite:0 shadow:2 texture:1 nodeitems:1"},
    };
    for (const Case& c : cases) {
        StagePartsSetShadowValues(0, 0);
        parts_test::PartsDrawRecorder rec;
        (door.*c.draw)();
        EXPECT_EQ(rec.Text(), c.want);
    }
    StagePartsSetShadowValues(0, 0);
    door.m_visible = 0;
    parts_test::PartsDrawRecorder rec;
    door.DrawOpaque();
    door.DrawSort();
    door.DrawGlare();
    door.DrawLuminance();
    door.DrawSortLuminance();
    EXPECT_EQ(rec.Text(), "");
}

}  // namespace
