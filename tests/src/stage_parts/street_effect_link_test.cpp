// Effect links: ripples from the type parameters, sea links in the bottoms and surfaces lists, reflection
// planes and window rain made once per activation and rebuilt after a deactivation, searchlights for the
// part's life, and no effect from a missing mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "src/action/action_manager.h"
#include "src/effect/effect_reflection.h"
#include "src/effect/effect_searchlight.h"
#include "src/effect/effect_window_rain.h"
#include "src/scene/water.h"
#include "src/effect/effect_sea.h"
#include "src/stage_parts/stage_parts_effect_link.h"
#include "tests/src/stage_parts/gima_fixture.h"
#include "tests/support/graphics_fixture.h"

namespace {

using gima_test::PlaceOne;
using gima_test::PointAt;

template <class T>
T* PlaceLink(parts_test::PartsWorld& world, const char* type, uint16_t id, uint32_t points, std::vector<uint32_t> params = {}) {
    std::vector<zelk_test::PrglayPoint> pts;
    for (uint32_t i = 0; i < points; ++i) pts.push_back(PointAt(float(i), 0, 0));
    return gima_test::FirstPartOf<T>(PlaceOne(world, type, id, pts, std::move(params)));
}

TEST(StreetEffectLink, RipplesEveryActiveFrameWithTheTwoSizes) {
    parts_test::PartsWorld world;
    CRippleManager::Create();
    WaterState::SetWaterLevel(100.0f);
    auto* ripple = PlaceLink<CStagePartsRipple>(world, "Ripple", 1, 2,
                                                {zelk_test::PrglayFloatParam(0.5f), zelk_test::PrglayFloatParam(2.0f)});
    ASSERT_NE(ripple, nullptr);
    ASSERT_EQ(ripple->m_count, 2u);
    EXPECT_FLOAT_EQ(ripple->m_sources[1].position[0], 1.0f);
    EXPECT_FLOAT_EQ(ripple->m_sources[1].size1, 0.5f);
    EXPECT_FLOAT_EQ(ripple->m_sources[1].size2, 2.0f);
    const uint32_t before = CRippleManager::RippleCount();
    ripple->UpdateGeometries();
    EXPECT_EQ(CRippleManager::RippleCount(), before + 2);
    // Without its two parameters a record makes no sources.
    auto* bare = PlaceLink<CStagePartsRipple>(world, "Ripple", 1, 2, {zelk_test::PrglayFloatParam(0.5f)});
    EXPECT_EQ(bare->m_count, 0u);
    bare->UpdateGeometries();
    EXPECT_EQ(CRippleManager::RippleCount(), before + 2);
    CRippleManager::Destroy();
    WaterState::Reset();
}

// Whether a client is on one of the sea effect's lists.
// A sea standing without its set-up, for the parts to join (the test keeps its own use of it).
class StandingSea : public EffectSea {
public:
    StandingSea() {
        m_fileBlock = GetDefaultSeaParams();
        m_current = GetDefaultSeaParams();
        DeriveParameters();
    }
};

bool SeaListHolds(const otl::link<SeaClient>& list, const SeaClient* client) {
    for (const SeaClient* c = list.next_owner(); c != nullptr; c = c->link.next_owner())
        if (c == client) return true;
    return false;
}

TEST(StreetEffectLink, SeaPartsJoinTheSeaEffectAndLeaveWithThePart) {
    // A bottom joins the sea effect's floors and a top its surfaces, with the part's stage mesh; the sea
    // draws each only while it is enabled, which the part's activation switches; a part without a mesh
    // joins nothing, and each part gives its use of the sea back when it goes.
    parts_test::PartsWorld world;
    world.AddMesh(2, parts_test::PartsTestMesh::WithMaterials({0x01}));
    StandingSea standing;
    const int32_t uses = standing.m_refCount;
    auto* bottom = PlaceLink<CStagePartsSeaBottom>(world, "SeaBottom", 2, 0);
    auto* top = PlaceLink<CStagePartsSeaTop>(world, "SeaTop", 2, 0);
    auto* missing = PlaceLink<CStagePartsSeaTop>(world, "SeaTop", 9, 0);
    ASSERT_NE(bottom, nullptr);
    EffectSea* sea = EffectSea::Instance();
    ASSERT_EQ(sea, &standing);
    EXPECT_EQ(standing.m_refCount, uses + 2);
    EXPECT_TRUE(SeaListHolds(sea->m_floorClients, &bottom->m_client));
    EXPECT_FALSE(SeaListHolds(sea->m_topClients, &bottom->m_client));
    EXPECT_TRUE(SeaListHolds(sea->m_topClients, &top->m_client));
    EXPECT_NE(bottom->m_client.mesh, nullptr);
    EXPECT_EQ(bottom->m_client.sea, sea);
    EXPECT_EQ(missing->m_linked, 0);
    EXPECT_FALSE(SeaListHolds(sea->m_topClients, &missing->m_client));
    bottom->RunDeactivation();
    EXPECT_EQ(bottom->m_client.enabled, 0);
    bottom->RunActivation();
    EXPECT_EQ(bottom->m_client.enabled, 1);
    world.DestroyAll();
    EXPECT_EQ(standing.m_refCount, uses);
    EXPECT_EQ(standing.m_floorClients.next_owner(), nullptr);
    EXPECT_EQ(standing.m_topClients.next_owner(), nullptr);
}

int32_t StreetSurfaceCount() {
    int32_t n = 0;
    for (ReflectionSurface* s = ReflectionSurface::First(); s != nullptr; s = s->link.next_owner()) ++n;
    return n;
}

TEST(StreetEffectLink, WaterPoolPlanesOncePerActivation) {
    zelk_test::ScopedGraphics graphics;  // the reflection's water maps
    CActionManager actions;
    CActionManager* saved = g_pActionManager;
    g_pActionManager = &actions;
    {
        parts_test::PartsWorld world;
        world.AddMesh(2, parts_test::PartsTestMesh::WithMaterials({0x01}));
        auto* pool = PlaceLink<CStagePartsWaterPool>(world, "WaterPool", 2, 3);
        ASSERT_NE(pool, nullptr);
        pool->RunActivation();
        pool->RunActivation();
        EXPECT_EQ(StreetSurfaceCount(), 3);
        ASSERT_NE(EffectReflection::GetInstance(), nullptr);
        EXPECT_EQ(EffectReflection::GetInstance()->requests, kReflectionRequestSurfaces);
        pool->RunDeactivation();
        EXPECT_EQ(StreetSurfaceCount(), 0);
        EXPECT_EQ(EffectReflection::GetInstance(), nullptr) << "the last surface releases the manager";
        pool->RunActivation();
        EXPECT_EQ(StreetSurfaceCount(), 3);
        // No mesh: no pool at all.
        auto* dry = PlaceLink<CStagePartsWaterPool>(world, "WaterPool", 9, 3);
        dry->RunActivation();
        EXPECT_EQ(StreetSurfaceCount(), 3);
        world.DestroyAll();
        EXPECT_EQ(StreetSurfaceCount(), 0);
    }
    actions.DestroyAll();
    g_pActionManager = saved;
}

TEST(StreetEffectLink, WindowRainRebuildsFromTheKeptRecord) {
    zelk_test::ScopedGraphics graphics;  // the window-rain manager's noise textures
    CActionManager actions;
    CActionManager* saved = g_pActionManager;
    g_pActionManager = &actions;
    {
        parts_test::PartsWorld world;
        world.AddMesh(2, parts_test::PartsTestMesh::WithMaterials({0x01}));
        const int32_t live = EffectWindowRain::LiveCount();
        auto* rain = PlaceLink<CStagePartsWindowRain>(world, "WindowRain", 2, 2);
        ASSERT_NE(rain, nullptr);
        EXPECT_EQ(EffectWindowRain::LiveCount(), live);  // nothing before activation
        rain->RunActivation();
        rain->RunActivation();
        EXPECT_EQ(EffectWindowRain::LiveCount(), live + 2);
        EXPECT_FLOAT_EQ(rain->m_instances[1]->m_matrix[3][0], 1.0f);
        rain->RunDeactivation();
        EXPECT_EQ(EffectWindowRain::LiveCount(), live);
        rain->RunActivation();
        EXPECT_EQ(EffectWindowRain::LiveCount(), live + 2);
        auto* blind = PlaceLink<CStagePartsWindowRain>(world, "WindowRain", 9, 2);
        blind->RunActivation();
        EXPECT_EQ(EffectWindowRain::LiveCount(), live + 2);
        world.DestroyAll();
        EXPECT_EQ(EffectWindowRain::LiveCount(), live);
        EXPECT_NE(EffectWindowRainMngr::Existing(), nullptr);
    }
    actions.DestroyAll();
    g_pActionManager = saved;
}

TEST(StreetEffectLink, WindowRainFindsItsWindowInTheAreaItWasPlacedIn) {
    // Two areas set up in one frame, each with its own window of the same id: the rain of the first area,
    // activated after the second was placed, runs down the first area's window; a part of an area without the
    // window makes no rain even when the area placed last has one.
    zelk_test::ScopedGraphics graphics;
    CActionManager actions;
    CActionManager* saved = g_pActionManager;
    g_pActionManager = &actions;
    {
        parts_test::PartsWorld world;
        // The areas are only keys of the look-up: never read.
        alignas(8) static unsigned char areaKeys[3][8];
        auto* areaA = reinterpret_cast<stage::CStageArea*>(areaKeys[0]);
        auto* areaB = reinterpret_cast<stage::CStageArea*>(areaKeys[1]);
        auto* areaC = reinterpret_cast<stage::CStageArea*>(areaKeys[2]);
        parts_test::PartsTestMesh* windowA = world.AddAreaMesh(areaA, 4, parts_test::PartsTestMesh::WithMaterials({0x01}));
        parts_test::PartsTestMesh* windowB = world.AddAreaMesh(areaB, 4, parts_test::PartsTestMesh::WithMaterials({0x01}));
        auto record = [](uint32_t points) {
            zelk_test::PrglayRecordSpec r = zelk_test::PrglayRecordSpec::Of("WindowRain", 4, 0);
            for (uint32_t i = 0; i < points; ++i) r.points.push_back(PointAt(float(i), 0, 0));
            return zelk_test::PrglayLayoutSpec{{r}};
        };
        CFileStagePgl* layoutA = world.Place(record(2), areaA);
        CFileStagePgl* layoutC = world.Place(record(1), areaC);
        CFileStagePgl* layoutB = world.Place(record(1), areaB);
        auto* rainA = gima_test::FirstPartOf<CStagePartsWindowRain>(layoutA);
        auto* rainB = gima_test::FirstPartOf<CStagePartsWindowRain>(layoutB);
        auto* rainC = gima_test::FirstPartOf<CStagePartsWindowRain>(layoutC);
        ASSERT_NE(rainA, nullptr);
        ASSERT_NE(rainB, nullptr);
        ASSERT_NE(rainC, nullptr);
        ASSERT_EQ(StagePartPlacementArea, areaB);
        ASSERT_EQ(rainA->m_instances, nullptr) << "the first placement leaves its parts for their next update";
        // The next frame: every block shown, so the first area's part comes in through its update.
        for (CFileStagePgl* l : {layoutA, layoutB, layoutC}) l->activeWord = 1;
        world.UpdateAll();
        auto mesh = [](const parts_test::PartsTestMesh* m) { return static_cast<const void*>(static_cast<const IStagePartMesh*>(m)); };
        ASSERT_EQ(rainA->m_count, 2u);
        EXPECT_EQ(rainA->m_instances[0]->m_mesh, mesh(windowA));
        EXPECT_EQ(rainA->m_instances[1]->m_mesh, mesh(windowA));
        ASSERT_EQ(rainB->m_count, 1u);
        EXPECT_EQ(rainB->m_instances[0]->m_mesh, mesh(windowB));
        // Brought in again while the second area is the one placed last: still no window of its own.
        rainC->RunDeactivation();
        rainC->RunActivation();
        EXPECT_EQ(rainC->m_instances, nullptr);
        EXPECT_EQ(rainC->m_count, 0u);
        world.DestroyAll();
    }
    actions.DestroyAll();
    g_pActionManager = saved;
}

// The lights the searchlight manager lists, oldest first.
std::vector<EffectSearchlightElem*> StreetLights() {
    std::vector<EffectSearchlightElem*> out;
    if (EffectSearchlightMngr* m = EffectSearchlightMngr::GetInstance())
        for (EffectSearchlightElem* l = m->lights.next_owner(); l != nullptr; l = l->link.next_owner())
            out.insert(out.begin(), l);
    return out;
}

TEST(StreetEffectLink, SearchlightsSizedByTheMeshLiveWithThePart) {
    zelk_test::ScopedGraphics graphics;  // the manager's noise texture
    CActionManager actions;  // the manager registers with the effect update manager
    CActionManager* saved = g_pActionManager;
    g_pActionManager = &actions;
    {
        parts_test::PartsWorld world;
        parts_test::PartsTestMesh* mesh = world.AddMesh(2, parts_test::PartsTestMesh::WithMaterials({0x01}));
        // The beam is sized by the sphere the model stores, not by the box about it.
        mesh->half_[0] = 3.0f;
        mesh->half_[1] = 4.0f;
        mesh->half_[2] = 0.0f;
        mesh->radius_ = 2.5f;
        ASSERT_TRUE(StreetLights().empty());
        PlaceLink<CStagePartsSearchlight>(world, "Searchlight", 2, 2);
        PlaceLink<CStagePartsSearchlight>(world, "Searchlight", 9, 1);
        const std::vector<EffectSearchlightElem*> lights = StreetLights();
        ASSERT_EQ(lights.size(), 3u);
        EXPECT_NEAR(lights[0]->size, 2.5f * 0.70710677f, 1e-5f);
        EXPECT_NEAR(lights[1]->size, 2.5f * 0.70710677f, 1e-5f);
        EXPECT_FLOAT_EQ(lights[1]->position[0], 1.0f);
        EXPECT_FLOAT_EQ(lights[1]->position[3], 1.0f);
        EXPECT_FLOAT_EQ(lights[2]->size, 1.0f);
        world.DestroyAll();
        EXPECT_EQ(EffectSearchlightMngr::GetInstance(), nullptr) << "the last light takes the manager with it";
    }
    actions.DestroyAll();
    g_pActionManager = saved;
}

}  // namespace
