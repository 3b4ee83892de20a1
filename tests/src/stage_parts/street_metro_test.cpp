// Metro trains: trains per record, the lap along the track, the rain filter's shake and the sound's
// fall-off, the headlight table and its mirror, and the particles riding on the cars.
#include <gtest/gtest.h>

#include <cmath>

#include "src/action/action_manager.h"
#include "src/effect/effect_rain.h"
#include "src/effect/effect_rain_filter.h"
#include "src/effect/effect_rain_filter_block.h"
#include "src/ptc/ptc_manager.h"
#include "src/stage_parts/stage_parts_locker.h"
#include "src/stage_parts/stage_parts_metro.h"
#include "tests/src/stage_parts/gima_fixture.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/ptc_test_bodies.h"

namespace {

// Checks the metro from its plain functions up to placed trains. The first tests call the
// distance, fall-off and headlight functions directly, with no world. The placed ones use a
// fixture that swaps in its own action manager and a mesh with id 12, then drive the geometry
// frame by frame through Update, and through ClipSetup before any draw. Train distance and rain
// filter state are globals shared by the part and the tests, so the fixture resets the rain state
// on both sides of a test.
TEST(StreetMetro, ShakeFactorByDistance) {
    struct Case {
        float a;
        float b;
    };
    constexpr Case kCases[] = {{50, 0.8f}, {65, 0.35f}, {30, 0}, {20, 0}, {250, 0}, {400, 0}, {40, 0.6f}, {157.5f, 0.175f}};
    for (const Case& c : kCases) EXPECT_NEAR(MetroShakeFactor(c.a), c.b, 1e-5f) << c.a;
}

TEST(StreetMetro, SoundFalloffHalvesItsSlopePastNinety) {
    // A train segment along x at z = 50: nearest to the listening point at distance 50 (y: 8.65 apart).
    const float z = std::sqrt(50.0f * 50.0f - 8.65f * 8.65f);
    // With z about 49.25 and a height difference of 8.65, the nearest point lies at exactly 50.
    // The loss there is 0.5 with a third argument of 90 and only 0.25 with 90.5, giving 0.5 and
    // 0.75.
    const float car0[4] = {-100, 0, z, 0}, car5[4] = {100, 0, z, 0};
    EXPECT_NEAR(MetroSoundFalloff(car0, car5, 90.0f), 0.5f, 1e-4f);
    EXPECT_NEAR(MetroSoundFalloff(car0, car5, 90.5f), 0.75f, 1e-4f);
    // Beyond the segment's end the end point counts; far away clamps to 0, on top of it to 1.
    const float far0[4] = {1000, 0, 0, 0}, far5[4] = {1200, 0, 0, 0};
    EXPECT_EQ(MetroSoundFalloff(far0, far5, 0.0f), 0.0f);
    // Both ends are the same point, so this also covers a segment of length zero, which must not
    // spoil the nearest-point calculation.
    const float on[4] = {5.5f, -8.65f, 0, 0};
    EXPECT_EQ(MetroSoundFalloff(on, on, 0.0f), 1.0f);
}

TEST(StreetMetro, HeadlightRowsMirrorTheLeftSide) {
    EXPECT_FLOAT_EQ(kMetroHeadlights[0].offset[0], -1.0f);
    EXPECT_FLOAT_EQ(kMetroHeadlights[19].size[2], 4.478f);
    // Row 20 + i repeats the height, depth and size of row sources[i], and only its x lies on the
    // other side. The order is not that of the first half: row 20 repeats row 9, and row 24
    // repeats row 3.
    const int32_t sources[20] = {9, 11, 10, 8, 3, 4, 5, 6, 7, 12, 1, 0, 2, 13, 14, 15, 16, 17, 18, 19};
    for (int32_t i = 0; i < 20; ++i) {
        const MetroHeadlight& r = kMetroHeadlights[20 + i];
        const MetroHeadlight& s = kMetroHeadlights[sources[i]];
        // These five rows sit at x = 1.0 and the other fifteen at 0.999, so the mirrored x is not
        // simply the source's x with its sign turned.
        const bool one = i == 4 || i == 5 || i == 10 || i == 11 || i == 12;
        EXPECT_FLOAT_EQ(r.offset[0], one ? 1.0f : 0.999f) << 20 + i;
        EXPECT_FLOAT_EQ(r.offset[1], s.offset[1]);
        EXPECT_FLOAT_EQ(r.offset[2], s.offset[2]);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(r.size[k], s.size[k]);
    }
    MetroTrain t;
    t.position[2] = 100.0f;
    float p[3];
    t.direction[2] = 1.0f;
    MetroHeadlightPosition(t, 1, p);
    // Row 1 lies 25.8 ahead of the train: 100 + 25.8 when it runs towards +z, 100 - 25.8
    // otherwise. A z direction of exactly 0 counts as the second case.
    EXPECT_FLOAT_EQ(p[2], 125.8f);
    t.direction[2] = 0.0f;  // not positive: mirrored
    MetroHeadlightPosition(t, 1, p);
    EXPECT_FLOAT_EQ(p[2], 74.2f);
}

class StreetMetroPlaced : public ::testing::Test {
protected:
    StreetMetroPlaced() {
        g_pActionManager = &actions;
        world.AddMesh(12, parts_test::PartsTestMesh::WithMaterials({0x01, 0x22, 0x100}));
        g_EffectRain = EffectRainState{};
    }
    ~StreetMetroPlaced() override {
        // The parts go before the action manager, since the rain filter and the particles they
        // hold are released through their removal. Only then is the former manager put back.
        world.DestroyAll();
        actions.DestroyAll();
        g_pActionManager = savedActions;
        g_EffectRain = EffectRainState{};
    }
    // Points zigzag between z = 0 and z = 100 while x grows by 10. Four points give a train from
    // (0, 0, 0) to (10, 0, 100) and one from (20, 0, 0) to (30, 0, 100).
    CStagePartsMetro* Place(uint32_t points) {
        std::vector<zelk_test::PrglayPoint> pts;
        for (uint32_t i = 0; i < points; ++i)
            pts.push_back(gima_test::PointAt(float(i) * 10.0f, 0, (i % 2) != 0 ? 100.0f : 0.0f));
        return gima_test::FirstPartOf<CStagePartsMetro>(gima_test::PlaceOne(world, "Metro", 12, pts));
    }
    // Initialised before the constructor body runs, so it holds the manager that stood before the
    // fixture installed its own.
    CActionManager* savedActions = g_pActionManager;
    CActionManager actions;
    parts_test::PartsWorld world;
};

TEST_F(StreetMetroPlaced, TrainsPerPointPairAtMostTwo) {
    struct Case {
        uint32_t points;
        uint32_t trains;
    };
    // Each full pair makes a train and an odd last point is ignored: 3 points give 1 train. Seven
    // points hold three pairs, but the count stops at 2.
    constexpr Case kCases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {7, 2}};
    for (const Case& c : kCases) {
        CStagePartsMetro* part = Place(c.points);
        ASSERT_NE(part->GetGeometry(), nullptr);
        EXPECT_EQ(part->GetGeometry()->m_trainCount, c.trains) << c.points;
    }
    // Without a first train the frame changes nothing.
    CStagePartsMetroGeometry* none = Place(1)->GetGeometry();
    // A marker value: a frame that ran any train would overwrite it with that train's distance.
    g_MetroDistance = 12.0f;
    none->Update();
    EXPECT_EQ(g_MetroDistance, 12.0f);
}

TEST_F(StreetMetroPlaced, RunsALapAndStartsAgain) {
    CStagePartsMetroGeometry* g = Place(4)->GetGeometry();
    MetroTrain& t = g->m_trains[1];
    EXPECT_FLOAT_EQ(t.start[0], 20.0f);
    EXPECT_FLOAT_EQ(t.direction[2], 100.0f / std::sqrt(100.0f + 10000.0f));
    // The orientation turns +Z into the direction.
    EXPECT_NEAR(t.matrix[2][0], t.direction[0], 1e-5f);
    EXPECT_NEAR(t.matrix[2][2], t.direction[2], 1e-5f);
    // The cars trail the train, so car 5 starts five spacings behind the start point, against the
    // direction of travel.
    EXPECT_NEAR(t.cars[5][2], t.start[2] - 5 * kMetroCarSpacing * t.direction[2], 1e-4f);
    for (int i = 0; i < 10; ++i) g->Update();
    EXPECT_NEAR(t.position[2], 10 * kMetroSpeed * t.direction[2], 1e-3f);
    EXPECT_NEAR(g_MetroDistance, 9 * kMetroSpeed, 1e-3f);  // of train 1, before its tenth step
    EXPECT_FLOAT_EQ(t.glowTime, 10.0f);
    // Brings the total to 901 updates. The lap is tested before the step, so the train still
    // stands at 901 here, and the 902nd update resets it and steps once, leaving 1 and not 0.
    for (int i = 10; i < 901; ++i) g->Update();
    EXPECT_FLOAT_EQ(t.elapsed, 901.0f);
    EXPECT_FLOAT_EQ(t.glowTime, kMetroGlowCap);
    g->Update();  // elapsed past the lap: back at the start, then one step
    EXPECT_FLOAT_EQ(t.elapsed, 1.0f);
    EXPECT_NEAR(t.position[2], kMetroSpeed * t.direction[2], 1e-4f);
    EXPECT_FLOAT_EQ(t.glowTime, 1.0f);
}

TEST_F(StreetMetroPlaced, RainFilterFollowsTheFirstTrainsDistance) {
    zelk_test::ScopedGraphics graphics;  // the filter's screen quad
    CStagePartsMetroGeometry* g = Place(2)->GetGeometry();
    EXPECT_NE(EffectRainFilter::GetInstance(), nullptr) << "the part makes the filter";
    EXPECT_EQ(g_EffectRain.filter, 1);
    EXPECT_FLOAT_EQ(g_EffectRainFilterBlock.words[2], 0.994f);
    EXPECT_FLOAT_EQ(g_EffectRainFilterBlock.words[6], 8.0f);
    // Update works the filter out from the distance kept from the frame before, then stores the
    // new one. The value set here therefore counts, though the train has not moved: at 50 the
    // shake factor is 0.8, so word 3 becomes 0.0256.
    g_MetroDistance = 50.0f;
    g->Update();
    EXPECT_FLOAT_EQ(g_EffectRainFilterBlock.words[2], 0.999f);
    EXPECT_NEAR(g_EffectRainFilterBlock.words[3], 0.8f * 0.032f, 1e-6f);
    EXPECT_FLOAT_EQ(g_EffectRainFilterBlock.words[6], -2.0f);
    // Destroyed here and not left to the fixture, because the local graphics object ends before
    // the fixture's destructor runs. The destructor then finds an empty world.
    world.DestroyAll();
    EXPECT_EQ(EffectRainFilter::GetInstance(), nullptr) << "and releases it with its removal";
    EXPECT_EQ(g_EffectRain.filter, 0);
}

// Without graphics the filter's quad cannot be made: no filter, and the rain state does not count one.
TEST_F(StreetMetroPlaced, AFilterThatCannotBeMadeIsNotCountedAsOn) {
    Place(2);
    EXPECT_EQ(EffectRainFilter::GetInstance(), nullptr);
    EXPECT_EQ(g_EffectRain.filter, 0);
}

TEST_F(StreetMetroPlaced, CarsCarryParticlesThatDieWithThePart) {
    auto* particles = static_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
    // Done before the first Update, which is what spawns the car particles.
    zelk_test::add_ptc_bodies(*particles, {int32_t(kMetroCarEffect)});
    ASSERT_NE(particles, nullptr);
    CStagePartsMetroGeometry* g = Place(2)->GetGeometry();
    g->Update();
    EXPECT_EQ(particles->LiveCount(), size_t(kMetroCars));
    g->Update();  // kept, not spawned again
    EXPECT_EQ(particles->LiveCount(), size_t(kMetroCars));
    const MetroTrain& t = g->m_trains[0];
    CPtcInstance* p = t.particles[2].get();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_effectId, kMetroCarEffect);
    // Car 2's position (before this frame's step), 5.455 up and 6.7 back along the train.
    EXPECT_NEAR(p->m_matrix[13], 5.455f, 1e-4f);
    // Elements 12 and 13 are the x and y of the matrix's translation. The direction's x is 10 /
    // sqrt(10100), about 0.0995, so 6.7 back along the train moves x by only about 0.667.
    EXPECT_NEAR(p->m_matrix[12], t.cars[2][0] - 6.7f * t.direction[0], 1e-3f);
    world.DestroyAll();
    EXPECT_EQ(particles->LiveCount(), 0u);
}

TEST_F(StreetMetroPlaced, SortedDrawsAreFixedBehindAndDrawOnlyOnceDrawable) {
    CStagePartsMetro* part = Place(2);
    CStagePartsMetroGeometry* g = part->GetGeometry();
    CStagePartsMetroSortGeometry* sort = g->m_trains[0].sort;
    ASSERT_NE(sort, nullptr);
    parts_test::PartsDrawRecorder rec;
    // Both draws come before ClipSetup on purpose: until it has run, the sorted geometry is
    // invisible and neither pass may record an item.
    sort->DrawSort();
    g->DrawOpaque();
    EXPECT_EQ(rec.Text().find("items"), std::string::npos);
    EXPECT_EQ(sort->IsVisible(0), 0);
    g->ClipSetup();
    EXPECT_EQ(sort->IsVisible(0), 1);
    sort->DrawSort();
    EXPECT_NE(rec.Text().find("items:1"), std::string::npos);  // the 0x22 part
    // Cleared so that item 1 from the sorted pass cannot be mistaken for one drawn by the opaque
    // pass.
    rec.Clear();
    g->DrawOpaque();
    EXPECT_NE(rec.Text().find("items:0"), std::string::npos);
    EXPECT_EQ(rec.Text().find("items:1"), std::string::npos);
}

// A train mesh whose parts name the nodes their objects hang on.
class StreetMetroNamedMesh : public parts_test::PartsTestMesh, public IStagePartNames {
public:
    // The base is built before names_, so names.size() is read before the move empties the vector.
    // Every part gets material 0x22, which puts all of them in the sorted pass.
    explicit StreetMetroNamedMesh(std::vector<std::string> names)
        : PartsTestMesh(0x10022, std::vector<Part>(names.size(), Part{0x22})), names_(std::move(names)) {}
    const char* PartName(uint32_t part) const override { return part < names_.size() ? names_[part].c_str() : ""; }

private:
    std::vector<std::string> names_;
};

TEST_F(StreetMetroPlaced, EveryObjectNamedAsAHeadlightIsDrawnOncePerTableRow) {
    // Takes the place of the fixture's mesh 12, and must do so before the metro is placed.
    world.AddMesh(12, std::make_unique<StreetMetroNamedMesh>(
                          std::vector<std::string>{"[bb]plane54", "body", "lamp_[bb]plane54_r", "[bb]plane5", ""}));
    CStagePartsMetroGeometry* g = Place(2)->GetGeometry();
    ASSERT_NE(g->m_trains[0].sort, nullptr);
    g->ClipSetup();
    parts_test::PartsDrawRecorder rec;
    g->m_trains[0].sort->DrawSort();
    struct Case {
        int32_t part, draws;
    };
    // The name only has to contain "[bb]plane54": part 2 has text on both sides and still counts,
    // while part 3 stops one character short and is drawn once, like the unnamed part 4.
    constexpr Case kCases[] = {{0, kMetroHeadlightRows}, {1, 1}, {2, kMetroHeadlightRows}, {3, 1}, {4, 1}};
    for (const Case& c : kCases) {
        const std::string item = "items:" + std::to_string(c.part);
        int32_t draws = 0;
        for (const std::string& e : rec.Events()) draws += e == item ? 1 : 0;
        EXPECT_EQ(draws, c.draws) << c.part;
    }
}

}  // namespace
