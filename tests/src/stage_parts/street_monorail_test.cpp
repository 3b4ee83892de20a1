// The monorail: the turn limit, the station by the first point's side, the start behind the first point,
// braking and dwelling at the station, the hidden wait after the end of the path, and short records.
#include <gtest/gtest.h>

#include <cmath>

#include "src/stage_parts/stage_parts_monorail.h"
#include "src/wanderer/random15.h"
#include "tests/src/stage_parts/gima_fixture.h"

namespace {

TEST(StreetMonorail, TurnLimitFollowsTheSpeed) {
    struct Case {
        float speed;
        int32_t limit;
    };
    constexpr Case kCases[] = {{0.4f, 853}, {0.6f, 1280}, {0.0f, 0}, {0.3f, 640}};
    for (const Case& c : kCases) EXPECT_EQ(MonorailTurnLimit(c.speed), c.limit) << c.speed;
}

class StreetMonorailPlaced : public ::testing::Test {
protected:
    StreetMonorailPlaced() {
        auto car = parts_test::PartsTestMesh::WithMaterials({0x01, 0x22});
        car->half_[2] = 5.0f;  // car length 10
        world.AddMesh(8, std::move(car));
        world.AddMesh(9, parts_test::PartsTestMesh::WithMaterials({0x01}));
    }
    // A straight path along +z from x0, 10 apart.
    CStagePartsMonorail* Place(uint32_t points, float x0 = 5.0f, uint16_t id = 8) {
        std::vector<zelk_test::PrglayPoint> pts;
        for (uint32_t i = 0; i < points; ++i) pts.push_back(gima_test::PointAt(x0, 0.0f, float(i) * 10.0f));
        CFileStagePgl* layout = gima_test::PlaceOne(world, "Monorail", id, pts);
        return gima_test::FirstPartOf<CStagePartsMonorail>(layout);
    }
    parts_test::PartsWorld world;
};

TEST_F(StreetMonorailPlaced, ShortRecordsAndMissingMeshesMakeNoTrain) {
    EXPECT_EQ(Place(0)->GetGeometry(), nullptr);
    EXPECT_EQ(Place(1)->GetGeometry(), nullptr);
    EXPECT_EQ(Place(5, 5.0f, 9)->GetGeometry(), nullptr);  // no mesh 10 for the joint
    EXPECT_EQ(Place(1)->Geometries().first(), nullptr);
    EXPECT_NE(Place(2)->GetGeometry(), nullptr);
}

TEST_F(StreetMonorailPlaced, StationBySideAndStartBehindTheFirstPoint) {
    CStagePartsMonorailGeometry* east = Place(4, 5.0f)->GetGeometry();
    CStagePartsMonorailGeometry* west = Place(4, -5.0f)->GetGeometry();
    EXPECT_EQ(east->m_station, kMonorailStationEast);
    EXPECT_EQ(west->m_station, kMonorailStationWest);
    // Path y is fixed at 11; bogies stand behind point 0 along -z, all heading +z (angle 0).
    const float behind[3][2] = {{5.5f, 14.5f}, {15.65f, 24.65f}, {15.0f, 15.15f}};
    for (int u = 0; u < 3; ++u)
        for (int b = 0; b < 2; ++b) {
            const MonorailBogie& bogie = east->m_units[u].bogies[b];
            EXPECT_FLOAT_EQ(bogie.position[0], 5.0f);
            EXPECT_FLOAT_EQ(bogie.position[1], kMonorailHeight);
            EXPECT_NEAR(bogie.position[2], -behind[u][b], 1e-4f) << u << b;
            EXPECT_EQ(bogie.heading, 0);
            EXPECT_EQ(bogie.next, 0u);
        }
    EXPECT_FLOAT_EQ(east->m_speed, kMonorailCruise);
}

TEST_F(StreetMonorailPlaced, BrakesDwellsAtTheStationThenRunsToTheEndAndWaits) {
    CStagePartsMonorailGeometry* g = Place(40)->GetGeometry();
    int32_t frame = 0;
    while (g->m_braking == 0 && frame < 5000) {
        g->Update();
        ++frame;
    }
    ASSERT_EQ(g->m_braking, kMonorailDwellFrames);
    EXPECT_EQ(g->m_units[0].bogies[0].next, uint32_t(kMonorailStationEast));
    // It brakes to a stop, then serves the dwell standing still.
    while (g->m_speed > 0.0f && frame < 10000) {
        g->Update();
        ++frame;
    }
    const float z = g->m_units[0].bogies[0].position[2];
    for (int i = 0; i < kMonorailDwellFrames - 1; ++i) g->Update();
    EXPECT_FLOAT_EQ(g->m_units[0].bogies[0].position[2], z);
    EXPECT_EQ(g->m_braking, 0);
    g->Update();
    EXPECT_GT(g->m_units[0].bogies[0].position[2], z);
    // On to the end of the path: then a hidden wait of 1800-4799 frames and a reset.
    g_Random15State = 3;
    const int32_t want = ((3 * 85 + 127) & 0x7FFF) % kMonorailWaitSpread + kMonorailWaitBase;
    while (g->m_wait == 0 && frame < 100000) {
        g->Update();
        ++frame;
    }
    EXPECT_EQ(g->m_wait, want);
    EXPECT_EQ(g->m_units[0].bogies[0].next, 0u);
    g->m_units[0].visible = 1;
    EXPECT_EQ(g->IsVisible(0), 0);
    const float start = g->m_units[0].bogies[0].position[2];
    g->Update();
    EXPECT_EQ(g->m_units[0].bogies[0].position[2], start);
    EXPECT_EQ(g->m_wait, want - 1);
}

TEST_F(StreetMonorailPlaced, BogiesTurnNoFasterThanTheLimit) {
    // The second point lies to the side: the heading swings toward +x by at most 853 a frame at cruise.
    std::vector<zelk_test::PrglayPoint> pts = {gima_test::PointAt(0, 0, 0), gima_test::PointAt(0, 0, 10),
                                               gima_test::PointAt(100, 0, 10)};
    CFileStagePgl* layout = gima_test::PlaceOne(world, "Monorail", 8, pts);
    CStagePartsMonorailGeometry* g = gima_test::FirstPartOf<CStagePartsMonorail>(layout)->GetGeometry();
    MonorailBogie& b = g->m_units[0].bogies[0];
    b.next = 2;
    b.position[2] = 10.0f;
    g->m_speed = kMonorailCruise;
    const float s = g->m_speed + 0.0f;
    EXPECT_TRUE(g->StepBogie(b, s, false));
    EXPECT_EQ(b.heading, 853);
    b.next = 3;  // past the last point: it runs on straight
    EXPECT_FALSE(g->StepBogie(b, s, false));
    EXPECT_EQ(b.heading, 853);
}

TEST_F(StreetMonorailPlaced, BogiesTurnTheShortWayAcrossDueSouth) {
    // Headings are folded to a half turn either side, so due south (+-0x8000) lies between two headings
    // that are close on the ground but far apart as numbers.
    struct Case {
        int32_t heading, toward, after;
    };
    constexpr Case kCases[] = {
        {-0x7F00, 0x7F00, 0x7F00},     // 512 the short way, within a frame's limit
        {0x7F00, -0x7F00, -0x7F00},
        {-0x7000, 0x7000, -0x7000 - 853},  // the short way is 8192: the limit, not a swing through north
        {0x7000, -0x7000, 0x7000 + 853},
    };
    for (const Case& c : kCases) {
        const float r = float(c.toward) * (6.283185307f / 65536.0f);
        std::vector<zelk_test::PrglayPoint> pts = {gima_test::PointAt(0, 0, 0),
                                                   gima_test::PointAt(10.0f * std::sin(r), 0, 10.0f * std::cos(r))};
        CFileStagePgl* layout = gima_test::PlaceOne(world, "Monorail", 8, pts);
        CStagePartsMonorailGeometry* g = gima_test::FirstPartOf<CStagePartsMonorail>(layout)->GetGeometry();
        MonorailBogie& b = g->m_units[0].bogies[0];
        b.next = 1;
        b.position[0] = b.position[1] = b.position[2] = 0.0f;
        b.heading = c.heading;
        EXPECT_TRUE(g->StepBogie(b, kMonorailCruise, false));
        EXPECT_NEAR(b.heading, c.after, 2) << c.heading << " " << c.toward;
    }
}

}  // namespace
