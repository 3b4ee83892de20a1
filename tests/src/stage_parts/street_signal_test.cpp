// Traffic signals and rotating objects: the lamp tables, the pedestrian blink, the lamp nodes drawn, the
// rotation speed from the record and its wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/action_signal_manager.h"
#include "src/stage_parts/stage_parts_factory.h"
#include "src/stage_parts/stage_parts_rotation.h"
#include "src/stage_parts/stage_parts_signal.h"
#include "tests/src/action/action_fixture.h"
#include "src/wanderer/random15.h"
#include "tests/src/stage_parts/gima_fixture.h"

namespace {

using gima_test::GimaNodeMesh;

class StreetSignalLifeTest : public ActionManagerTest {};

TEST_F(StreetSignalLifeTest, TheManagerLivesFromTheFirstSignalWithAMeshUntilTheLastSignalGoes) {
    using zelk_test::PrglayRecordSpec;
    parts_test::PartsWorld world;
    world.AddMesh(1, parts_test::PartsTestMesh::WithMaterials({0x11}));
    EXPECT_EQ(StagePartsCarSignalPhase(), -1);
    // A signal whose mesh is missing counts, but makes no manager.
    CFileStagePgl* missing = world.Place(zelk_test::PrglayLayoutSpec{{PrglayRecordSpec::Of("SignalH", 9, 1)}});
    EXPECT_EQ(StagePartsSignalPartCount(), 1);
    EXPECT_EQ(GetActionById(kSignalManagerActionId), nullptr);
    CFileStagePgl* cars = world.Place(zelk_test::PrglayLayoutSpec{{PrglayRecordSpec::Of("SignalC", 1, 1)}});
    CActionBase* manager = GetActionById(kSignalManagerActionId);
    ASSERT_NE(dynamic_cast<CActionSignalManager*>(manager), nullptr);
    // The lamps now follow the manager's cycle, which starts with the cars going.
    auto* signal = dynamic_cast<CStagePartsSignal*>(parts_test::PartsWorld::PartsOf(cars).at(0));
    ASSERT_NE(signal, nullptr);
    CStagePartsSignalModel& lamps = signal->GetGeometry()->Models()[0];
    lamps.Update();
    EXPECT_EQ(lamps.m_lampStates[1], kSignalLampLit);
    CFileStagePgl* walkers = world.Place(zelk_test::PrglayLayoutSpec{{PrglayRecordSpec::Of("SignalH", 1, 2)}});
    EXPECT_EQ(GetActionById(kSignalManagerActionId), manager);  // one manager for every signal
    EXPECT_EQ(StagePartsSignalPartCount(), 3);
    DestroyLayoutStageParts(&cars, 1);
    EXPECT_EQ(GetActionById(kSignalManagerActionId), manager);
    DestroyLayoutStageParts(&missing, 1);
    EXPECT_EQ(GetActionById(kSignalManagerActionId), manager);
    DestroyLayoutStageParts(&walkers, 1);
    EXPECT_EQ(GetActionById(kSignalManagerActionId), nullptr);
    EXPECT_EQ(StagePartsSignalPartCount(), 0);
    EXPECT_EQ(StagePartsCarSignalPhase(), -1);
}

TEST(StreetSignal, CarPhaseTable) {
    struct Case {
        int32_t phase;
        int32_t red, blue, yellow;
    };
    constexpr int32_t L = kSignalLampLit, D = kSignalLampDark;
    constexpr Case kCases[] = {{0, D, L, D}, {1, D, D, L}, {2, L, D, D}, {3, L, D, D}};
    for (const Case& c : kCases) {
        CStagePartsSignalModel m;
        m.ApplyCarPhase(c.phase);
        EXPECT_EQ(m.m_lampStates[0], c.red) << c.phase;
        EXPECT_EQ(m.m_lampStates[1], c.blue) << c.phase;
        EXPECT_EQ(m.m_lampStates[2], c.yellow) << c.phase;
    }
    // Another value, or no signal manager at all, leaves the lamps as they are.
    CStagePartsSignalModel m;
    m.ApplyCarPhase(1);
    m.ApplyCarPhase(4);
    m.ApplyCarPhase(-1);
    m.ApplyCarPhase(0x7FFF);
    m.Update();
    EXPECT_EQ(m.m_lampStates[0], kSignalLampDark);
    EXPECT_EQ(m.m_lampStates[1], kSignalLampDark);
    EXPECT_EQ(m.m_lampStates[2], kSignalLampLit);
}

TEST(StreetSignal, PedestrianBlinksSixDarkSevenLitAndKeepsItsCounter) {
    CStagePartsSignalHumanModel m;
    std::string seen;
    for (int frame = 1; frame <= 14; ++frame) {
        m.ApplyPedestrianPhase(1);
        EXPECT_EQ(m.m_lampStates[0], kSignalLampDark);
        seen += m.m_lampStates[1] == kSignalLampLit ? 'B' : '.';
    }
    EXPECT_EQ(seen, ".....BBBBBBB..");
    // Stop, then blinking again: the counter goes on from where it was (1).
    m.ApplyPedestrianPhase(2);
    EXPECT_EQ(m.m_lampStates[0], kSignalLampLit);
    EXPECT_EQ(m.m_lampStates[1], kSignalLampDark);
    for (int i = 0; i < 5; ++i) m.ApplyPedestrianPhase(1);
    EXPECT_EQ(m.m_blinkCounter, 6);
    EXPECT_EQ(m.m_lampStates[1], kSignalLampLit);
    m.ApplyPedestrianPhase(0);
    EXPECT_EQ(m.m_lampStates[1], kSignalLampLit);
    EXPECT_EQ(m.m_lampStates[0], kSignalLampDark);
}

// The parts run under an action manager, as in the game: the first signal part makes the signal manager
// there and the last one destroys it.
class StreetSignalPlaced : public ActionManagerTest {
protected:
    void TearDown() override {
        world.DestroyAll();
        ActionManagerTest::TearDown();
    }
    // A signal mesh whose lamp nodes carry parts 0-5 in name order, except the names left out.
    void AddSignalMesh(const std::vector<std::string>& skip = {}) {
        auto mesh = std::make_unique<GimaNodeMesh>(std::vector<uint16_t>{0x01, 0x01, 0x10, 0x01, 0x01, 0x01, 0x100});
        const uint16_t root = mesh->AddNode("pole", -1, int32_t(mesh->AddObject(6)));
        for (uint16_t i = 0; i < 6; ++i) {
            const std::string name = kSignalLampNodeNames[i];
            bool skipped = false;
            for (const std::string& s : skip) skipped |= s == name;
            mesh->AddNode(skipped ? "other" : name.c_str(), root, int32_t(mesh->AddObject(i)));
        }
        world.AddMesh(5, std::move(mesh));
    }
    parts_test::PartsWorld world;
};

TEST_F(StreetSignalPlaced, DrawsTheChosenNodeOfEachLampOnly) {
    AddSignalMesh();
    CFileStagePgl* layout = gima_test::PlaceOne(world, "SignalC", 5, {gima_test::PointAt(1, 0, 2)});
    auto* part = gima_test::FirstPartOf<CStagePartsSignal>(layout);
    ASSERT_NE(part, nullptr);
    CStagePartsSignalModel& m = part->GetGeometry()->Models()[0];
    EXPECT_EQ(m.m_lampCount, 3);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(m.m_lampParts[i], i);
    m.ApplyCarPhase(2);  // red lit (part 0), blue dark (3), yellow dark (5)
    parts_test::PartsDrawRecorder rec;
    m.DrawOpaque();
    std::string items;
    for (const std::string& e : rec.Events())
        if (e.rfind("items:", 0) == 0) items += e.substr(6);
    EXPECT_EQ(items, "035");
    // The luminance draw takes the 0x1 lamps without, the 0x10 lamp (part 2) with shadow reception.
    m.ApplyCarPhase(0);  // red dark (1), blue lit (2), yellow dark (5)
    rec.Clear();
    m.DrawLuminance();
    EXPECT_NE(rec.Text().find("items:1"), std::string::npos);
    EXPECT_NE(rec.Text().find("items:2"), std::string::npos);
    EXPECT_LT(rec.Text().find("items:1"), rec.Text().find("items:2"));
    // The 0x1 lamps take their whole material, the 0x10 lamp only its material's texture.
    const std::vector<std::string>& ev = rec.Events();
    auto has = [&ev](const char* e) { return std::find(ev.begin(), ev.end(), std::string(e)) != ev.end(); };
    EXPECT_TRUE(has("material:1"));
    EXPECT_TRUE(has("material:5"));
    EXPECT_TRUE(has("texture:2"));
    EXPECT_FALSE(has("material:2"));
}

TEST_F(StreetSignalPlaced, PlacedSignalsFollowTheCycleThroughTheirFrameUpdateWhileActive) {
    // The game's path: the part's update while its layout is active runs its geometry, which runs each lamp
    // model; an inactive part keeps its lamps.
    AddSignalMesh();
    zelk_test::PrglayLayoutSpec spec;
    for (const char* type : {"SignalC", "SignalH"}) {
        zelk_test::PrglayRecordSpec r = zelk_test::PrglayRecordSpec::Of(type, 5, 0);
        r.points = {gima_test::PointAt(0, 0, 0)};
        spec.records.push_back(r);
    }
    CFileStagePgl* layout = world.Place(spec);
    auto* car = gima_test::FirstPartOf<CStagePartsSignal>(layout);
    ASSERT_NE(car, nullptr);
    auto* walk = dynamic_cast<CStagePartsSignalH*>(parts_test::PartsWorld::PartsOf(layout).at(1));
    ASSERT_NE(walk, nullptr);
    auto* manager = dynamic_cast<CActionSignalManager*>(GetActionById(kSignalManagerActionId));
    ASSERT_NE(manager, nullptr);
    const CStagePartsSignalModel& carLamps = car->GetGeometry()->Models()[0];
    const CStagePartsSignalHumanModel& walkLamps = walk->GetGeometry()->Models()[0];
    auto lamps = [](const CStagePartsSignalModel& m) {
        std::string s;
        for (int32_t i = 0; i < m.m_lampCount; ++i) s += m.m_lampStates[i] == kSignalLampLit ? "RBY"[i] : '.';
        return s;
    };
    manager->GetCarSignal()->colour = 2;
    manager->GetPedestrianSignal()->colour = 0;
    layout->activeWord = 0;
    for (int frame = 0; frame < 3; ++frame) world.UpdateAll();
    EXPECT_EQ(lamps(carLamps), "...");
    EXPECT_EQ(lamps(walkLamps), "..");
    layout->activeWord = 1;
    for (int frame = 0; frame < 2; ++frame) world.UpdateAll();
    EXPECT_EQ(lamps(carLamps), "R..");
    EXPECT_EQ(lamps(walkLamps), ".B");
    // Yellow for the cars; the walkers' blue blinks with their counter, once per frame.
    manager->GetCarSignal()->colour = 1;
    manager->GetPedestrianSignal()->colour = 1;
    std::string blink;
    for (int frame = 0; frame < 7; ++frame) {
        world.UpdateAll();
        blink += lamps(walkLamps)[1];
    }
    EXPECT_EQ(lamps(carLamps), "..Y");
    EXPECT_EQ(blink, ".....BB");
    // Gone inactive: one last frame of work, then the lamps stay whatever the cycle does.
    layout->activeWord = 0;
    world.UpdateAll();
    manager->GetCarSignal()->colour = 0;
    for (int frame = 0; frame < 3; ++frame) world.UpdateAll();
    EXPECT_EQ(lamps(carLamps), "..Y");
}

TEST_F(StreetSignalPlaced, PedestrianSignalHasTwoLampsAndAMissingNodeStaysUnlit) {
    AddSignalMesh({"B_act"});
    CFileStagePgl* layout = gima_test::PlaceOne(world, "SignalH", 5, {gima_test::PointAt(0, 0, 0)});
    auto* part = gima_test::FirstPartOf<CStagePartsSignalH>(layout);
    ASSERT_NE(part, nullptr);
    CStagePartsSignalHumanModel& m = part->GetGeometry()->Models()[0];
    EXPECT_EQ(m.m_lampCount, 2);
    EXPECT_EQ(m.m_lampParts[2], -1);
    m.ApplyPedestrianPhase(0);  // blue lit, but its node is missing
    parts_test::PartsDrawRecorder rec;
    m.DrawOpaque();
    std::string items;
    for (const std::string& e : rec.Events())
        if (e.rfind("items:", 0) == 0) items += e.substr(6);
    EXPECT_EQ(items, "1");  // red dark only; no yellow lamp on a pedestrian signal
}

TEST(StreetRotation, SpeedFromTheDegreesParameter) {
    struct Case {
        int32_t degrees;
        int32_t speed;
    };
    constexpr Case kCases[] = {{360, 1092}, {0, 0}, {-360, -1092}, {2147483647, int32_t(int64_t(2147483647) * 65535 / 21600)}};
    for (const Case& c : kCases) EXPECT_EQ(RotationObjSpeedFromDegrees(c.degrees), c.speed) << c.degrees;
}

class StreetRotationPlaced : public ::testing::Test {
protected:
    StreetRotationPlaced() { world.AddMesh(2, parts_test::PartsTestMesh::WithMaterials({0x01})); }
    CStagePartsRotationObjModel& Place(std::vector<uint32_t> params) {
        CFileStagePgl* layout = gima_test::PlaceOne(world, "RotationObj", 2, {gima_test::PointAt(3, 1, -2)}, params);
        auto* part = gima_test::FirstPartOf<CStagePartsRotationObj>(layout);
        EXPECT_NE(part, nullptr);
        return part->GetGeometry()->Models()[0];
    }
    parts_test::PartsWorld world;
};

TEST_F(StreetRotationPlaced, StartsAtTheNextRandomAngleAndTakesItsSpeed) {
    g_Random15State = 7;
    CStagePartsRotationObjModel& a = Place({360});
    EXPECT_EQ(a.m_angle, (7 * 85 + 127) & 0x7FFF);
    EXPECT_EQ(a.m_speed, 1092);
    CStagePartsRotationObjModel& b = Place({});
    EXPECT_EQ(b.m_speed, kRotationObjDefaultSpeed);
}

TEST_F(StreetRotationPlaced, WrapsBy65535AndSpinsAboutY) {
    CStagePartsRotationObjModel& m = Place({});
    m.m_angle = 65500;
    m.m_speed = 100;
    m.Update();
    EXPECT_EQ(m.m_angle, 65600 - 65535);
    m.m_angle = 10;
    m.m_speed = -100;
    m.Update();
    EXPECT_EQ(m.m_angle, -90 + 65535);
    m.m_angle = 0x4000;  // a quarter turn: +Z turns to +X
    m.ClipSetup();
    EXPECT_NEAR(m.m_matrix[2][0], 1.0f, 1e-5f);
    EXPECT_NEAR(m.m_matrix[2][2], 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m.m_matrix[3][0], 3.0f);
    EXPECT_FLOAT_EQ(m.m_matrix[3][2], -2.0f);
}

}  // namespace
