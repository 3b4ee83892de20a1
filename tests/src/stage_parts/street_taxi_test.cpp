// Story taxis: the shared door's swing and its commands, the fixed placement rows, the collision box that
// follows the scenario flag, and the door node posed into the node matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "src/action/action_manager.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/system_event.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_taxi.h"
#include "tests/src/stage_parts/gima_fixture.h"

namespace {

using gima_test::GimaNodeMesh;

// Resets the shared door around a test.
struct StreetTaxiDoorReset {
    // The door is one shared object that outlives a test, so it is put back at both ends of the
    // scope. The destructor also runs when a failed ASSERT returns early.
    StreetTaxiDoorReset() { TaxiDoor() = TaxiDoorState{}; }
    ~StreetTaxiDoorReset() { TaxiDoor() = TaxiDoorState{}; }
};

// Steps the shared door and counts the steps until it reaches the wanted state, giving 0 if it is
// already there. The cap makes a door that never arrives fail the caller's count with 1000 instead
// of hanging the run.
int32_t FramesUntil(int32_t state) {
    int32_t frames = 0;
    while (TaxiDoor().state != state && frames < 1000) {
        TaxiDoorStep();
        ++frames;
    }
    return frames;
}

TEST(StreetTaxiDoor, OpensInSeventyFramesAndClosesInEleven) {
    StreetTaxiDoorReset reset;
    TaxiDoorOpen();
    EXPECT_EQ(TaxiDoor().state, kTaxiDoorOpening);
    EXPECT_EQ(FramesUntil(kTaxiDoorOpen), 70);
    EXPECT_EQ(TaxiDoor().angle, kTaxiDoorOpenAngle);
    TaxiDoorClose();
    EXPECT_EQ(FramesUntil(kTaxiDoorClosed), 11);
    EXPECT_EQ(TaxiDoor().angle, 0);
}

TEST(StreetTaxiDoor, CommandsOutOfTurnChangeNothing) {
    struct Case {
        int32_t state;
        bool open;  // else close
        int32_t after;
    };
    // Four states times two commands gives eight rows. Only three change the state: opening a
    // closed door, and closing one that is opening or open. A closing door refuses to reopen until
    // it has closed.
    constexpr Case kCases[] = {
        {kTaxiDoorOpening, true, kTaxiDoorOpening}, {kTaxiDoorOpen, true, kTaxiDoorOpen},
        {kTaxiDoorClosing, true, kTaxiDoorClosing}, {kTaxiDoorClosed, false, kTaxiDoorClosed},
        {kTaxiDoorClosing, false, kTaxiDoorClosing}, {kTaxiDoorOpening, false, kTaxiDoorClosing},
        {kTaxiDoorOpen, false, kTaxiDoorClosing},    {kTaxiDoorClosed, true, kTaxiDoorOpening},
    };
    for (const Case& c : kCases) {
        StreetTaxiDoorReset reset;
        TaxiDoor().state = c.state;
        // An angle unlike the start value 0 shows that a command sets only the state. The swing
        // itself is left to the step.
        TaxiDoor().angle = 4000;
        if (c.open)
            TaxiDoorOpen();
        else
            TaxiDoorClose();
        EXPECT_EQ(TaxiDoor().state, c.after) << c.state << c.open;
        EXPECT_EQ(TaxiDoor().angle, 4000);
    }
}

// An action manager with a stage action (its stage id settable) and the collision pool reset.
struct StreetTaxiWorld {
    // Set before the constructor body replaces the global, so it holds the manager that was there
    // before the test.
    CActionManager* savedActions = g_pActionManager;
    CActionManager actions;
    parts_test::PartsWorld world;
    CActionStage* stage = nullptr;
    GimaNodeMesh* mesh = nullptr;
    StreetTaxiDoorReset door;

    explicit StreetTaxiWorld(int32_t stageId) {
        // Installed before the stage action is made, so that the stage and the parts placed later
        // find this manager. Nothing here deletes the stage directly.
        g_pActionManager = &actions;
        stage = new CActionStage(7, 2, 2, kActionNoParent);
        stage->m_stageId = stageId;
        ct::reset_world(0);
        auto m = std::make_unique<GimaNodeMesh>(std::vector<uint16_t>{0x01, 0x22, 0x10});
        // The body becomes node 0 and the door, its child, node 1. The tests rely on that number
        // in m_doorNode and in the recorded pose.
        const uint16_t body = m->AddNode("body", -1, int32_t(m->AddObject(0)));
        m->AddNode(kTaxiDoorNodeName, body, int32_t(m->AddObject(1)));
        // Three different half sizes, so a box that mixes up its axes fails the collision test.
        m->half_[0] = 1.0f;
        m->half_[1] = 0.75f;
        m->half_[2] = 2.0f;
        // The raw pointer is taken before the move empties m. The world owns the mesh from then
        // on, so this is valid only as long as the world keeps it.
        mesh = m.get();
        world.AddMesh(6, std::move(m));
    }
    ~StreetTaxiWorld() {
        // Scenario flags are static state and outlive the fixture. A flag left set would give the
        // next test's taxi a box at its first update.
        for (int32_t i = 0; i < kTaxiPlaces; ++i) CScenarioState::SetNamedFlag(kTaxiPlaces_[i].flagId, 0);
        // Parts go first, while the global still points at this manager. The global is restored
        // last, before the member it points at is destroyed.
        world.DestroyAll();
        actions.DestroyAll();
        g_pActionManager = savedActions;
    }
    // The points lie at x = 0, 1, 2 and so on, unlike the fixed rows, so a taxi standing at a
    // row's position cannot have taken it from its record.
    CStagePartsTaxi* Place(uint32_t points) {
        std::vector<zelk_test::PrglayPoint> pts;
        for (uint32_t i = 0; i < points; ++i) pts.push_back(gima_test::PointAt(float(i), 0, 0));
        return gima_test::FirstPartOf<CStagePartsTaxi>(gima_test::PlaceOne(world, "Taxi", 6, pts));
    }
};

TEST(StreetTaxi, RowsByPointIndex) {
    StreetTaxiWorld w(0);
    CStagePartsTaxi* part = w.Place(5);
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part->GetName(), "CStagePartsTaxi");
    CStagePartsTaxiModel* m = part->GetGeometry()->Models();
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(m[i].m_row, i);
        EXPECT_EQ(m[i].m_flagId, kTaxiPlaces_[i].flagId);
        EXPECT_FLOAT_EQ(m[i].m_position[0], kTaxiPlaces_[i].position[0]);  // the record's point is not used
        EXPECT_EQ(m[i].m_doorNode, 1);
    }
}

TEST(StreetTaxi, TheStageSetsHowManyTaxisStand) {
    struct Case {
        int32_t stageId;
        uint32_t recordPoints;
        uint32_t taxis;
    };
    // The count is the smaller of the record's points and the stage's limit: 5 on stages 0, 84, 85
    // and 86, 1 on stage 79, 0 on the others tried. Seven points on stage 0 give 5, while two give
    // 2.
    constexpr Case kCases[] = {
        {0, 7, 5}, {84, 7, 5}, {85, 6, 5}, {86, 5, 5}, {79, 3, 1}, {3, 4, 0}, {83, 6, 0}, {0, 2, 2}, {79, 0, 0},
    };
    for (const Case& c : kCases) {
        StreetTaxiWorld w(c.stageId);
        CStagePartsTaxi* part = w.Place(c.recordPoints);
        ASSERT_NE(part, nullptr) << c.stageId;
        // A part without taxis still has a geometry, with a count of 0.
        ASSERT_NE(part->GetGeometry(), nullptr) << c.stageId;
        EXPECT_EQ(part->GetGeometry()->Count(), c.taxis) << c.stageId << " " << c.recordPoints;
    }
}

TEST(StreetTaxi, EveryTaxiOfStage79UsesTheLastRow) {
    StreetTaxiWorld w(kTaxiStageParking);
    CStagePartsTaxi* part = w.Place(3);
    ASSERT_EQ(part->GetGeometry()->Count(), 1u);
    CStagePartsTaxiModel* m = part->GetGeometry()->Models();
    // Point index 0 would give row 0 on stage 0. Here it gives row 5, just past the rows 0 to 4
    // used there.
    EXPECT_EQ(m[0].m_row, 5);
    EXPECT_EQ(m[0].m_flagId, 899);
}

TEST(StreetTaxi, CollisionBoxFollowsTheFlag) {
    StreetTaxiWorld w(0);
    // Point 1 takes row 1, whose flag is 830 and whose x is the 176.43 expected below.
    CStagePartsTaxiModel& m = w.Place(2)->GetGeometry()->Models()[1];
    m.Update();
    EXPECT_EQ(m.m_hasBox, 0);
    CScenarioState::SetNamedFlag(830, 1);
    m.Update();
    ASSERT_EQ(m.m_hasBox, 1);
    const ct::orbox* box = ct::get_orbox(m.m_box);
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->centre.x, 176.43f);
    EXPECT_FLOAT_EQ(box->half.x, 1.0f);
    EXPECT_FLOAT_EQ(box->half.y, 2.25f);  // three times the bounds' height
    EXPECT_FLOAT_EQ(box->half.z, 2.0f);
    // Its bounding radius, which the box and ray gathers reject on before the box test.
    EXPECT_FLOAT_EQ(box->centre.w, std::sqrt(1.0f + 2.25f * 2.25f + 4.0f));
    // Kept so that the pool can be asked about the old box after the model has let go of it.
    const uint32_t handle = m.m_box;
    m.Update();  // still set: the same box
    EXPECT_EQ(m.m_box, handle);
    CScenarioState::SetNamedFlag(830, 0);
    m.Update();
    EXPECT_EQ(m.m_hasBox, 0);
    EXPECT_EQ(ct::get_orbox(handle), nullptr);
}

TEST(StreetTaxi, AFullPrimitivePoolGivesNoBoxUntilASlotIsFree) {
    StreetTaxiWorld w(0);
    CStagePartsTaxiModel& m = w.Place(2)->GetGeometry()->Models()[1];
    std::vector<uint32_t> filler;
    // Adds spheres until the pool answers with the invalid handle, keeping each handle for the
    // cleanup.
    for (uint32_t h; (h = ct::add_sphere(ct::vec4{0, 0, 0, 1}, 0, 0)) != 0xFFFFFFFFu;) filler.push_back(h);
    CScenarioState::SetNamedFlag(830, 1);
    m.Update();
    EXPECT_EQ(m.m_hasBox, 0);  // no room: asked again next frame
    // One free slot is enough: m_hasBox stayed 0, so the next update with the flag still set tries
    // again.
    ct::remove_primitive(filler.back());
    filler.pop_back();
    m.Update();
    ASSERT_EQ(m.m_hasBox, 1);
    ASSERT_NE(ct::get_orbox(m.m_box), nullptr);
    EXPECT_FLOAT_EQ(ct::get_orbox(m.m_box)->half.y, 2.25f);
    CScenarioState::SetNamedFlag(830, 0);
    m.Update();
    for (uint32_t h : filler) ct::remove_primitive(h);
}

TEST(StreetTaxi, DestroyingThePartRemovesItsBoxes) {
    StreetTaxiWorld w(0);
    CStagePartsTaxiModel& m = w.Place(1)->GetGeometry()->Models()[0];
    CScenarioState::SetNamedFlag(829, 1);
    m.Update();
    // Copied out because the model dies with the part. The flag stays set, so it is the
    // destruction that removes the box.
    const uint32_t handle = m.m_box;
    ASSERT_NE(ct::get_orbox(handle), nullptr);
    w.world.DestroyAll();
    EXPECT_EQ(ct::get_orbox(handle), nullptr);
}

TEST(StreetTaxi, DoorNodeTurnsByMinusTheDoorAngleAndHiddenTaxisDrawNothing) {
    StreetTaxiWorld w(0);
    CStagePartsTaxi* part = w.Place(1);
    CStagePartsTaxiModel& m = part->GetGeometry()->Models()[0];
    TaxiDoor().angle = kTaxiDoorOpenAngle;  // an eighth of a turn
    m.ClipSetup();
    ASSERT_EQ(w.mesh->lastPoses_.size(), 1u);
    const StagePartNodePose& pose = w.mesh->lastPoses_[0];
    EXPECT_EQ(pose.node, 1u);
    // An eighth of a turn is 45 degrees, and a quaternion holds half of it: y = -sin(22.5°), about
    // -0.383, and w = cos(22.5°), about 0.924.
    EXPECT_NEAR(pose.rotation[1], -std::sin(3.14159265f / 8), 1e-4f);
    EXPECT_NEAR(pose.rotation[3], std::cos(3.14159265f / 8), 1e-4f);
    // The flag is clear: not drawn and casting no shadow.
    EXPECT_EQ(m.m_visible, 0);
    EXPECT_EQ(m.m_castsShadow, 0);
    parts_test::PartsDrawRecorder rec;
    m.DrawOpaque();
    m.DrawShadow();
    EXPECT_EQ(rec.Text().find("nodeitems"), std::string::npos);
    // The geometry's frame moves the shared door.
    TaxiDoor().state = kTaxiDoorClosing;
    part->GetGeometry()->Update();
    EXPECT_EQ(TaxiDoor().angle, kTaxiDoorOpenAngle - kTaxiDoorCloseStep);
}

// The talks' system events 40 (open) and 41 (close) swing the door on stage 0 only; any other event leaves it.
TEST(StreetTaxi, ScriptCommandsActOnlyOnStageZero) {
    {
        // The inner block ends this world before the next begins, so the manager and the door are
        // restored in between.
        StreetTaxiWorld w(3);
        ASSERT_NE(CreateAction(kCCCCActionId, nullptr), nullptr);
        // The event still reports 1 on stage 3; only the door's state shows that nothing was done.
        EXPECT_EQ(RunSystemEvent(40), 1);
        EXPECT_EQ(TaxiDoor().state, kTaxiDoorClosed);
    }
    StreetTaxiWorld w(0);
    ASSERT_NE(CreateAction(kCCCCActionId, nullptr), nullptr);
    RunSystemEvent(39);
    EXPECT_EQ(TaxiDoor().state, kTaxiDoorClosed);
    EXPECT_EQ(RunSystemEvent(40), 1);
    EXPECT_EQ(TaxiDoor().state, kTaxiDoorOpening);
    EXPECT_EQ(RunSystemEvent(41), 1);
    EXPECT_EQ(TaxiDoor().state, kTaxiDoorClosing);
}

}  // namespace
