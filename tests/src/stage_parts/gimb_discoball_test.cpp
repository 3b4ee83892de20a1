// The disco ball: its effect made from the record and switched with the part.
#include <gtest/gtest.h>

#include "src/effect/effect_discoball.h"
#include "src/mission/mission_stack.h"
#include "src/stage_parts/stage_parts_discoball.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using parts_test::PartsTestMesh;
using parts_test::PartsWorld;
using zelk_test::PrglayLayoutSpec;
using zelk_test::PrglayRecordSpec;

CStagePartsDiscoball* GimbDisco(PartsWorld& world, uint16_t id, CFileStagePgl** layout = nullptr) {
    PrglayRecordSpec r = PrglayRecordSpec::Of("Discoball", id, 1);
    r.points[0].position[1] = 3.5f;
    PrglayLayoutSpec spec;
    spec.records.push_back(r);
    CFileStagePgl* l = world.Place(spec);
    if (layout != nullptr) *layout = l;
    std::vector<CStageParts*> parts = PartsWorld::PartsOf(l);
    return parts.size() == 1 ? dynamic_cast<CStagePartsDiscoball*>(parts[0]) : nullptr;
}

TEST(Discoball, EffectFollowsThePartAndDiesWithIt) {
    const int32_t live = EffectDiscoball::s_live;
    {
        PartsWorld world;
        world.AddMesh(1, PartsTestMesh::WithMaterials({0x01, 0x100}));
        CFileStagePgl* layout = nullptr;
        CStagePartsDiscoball* disco = GimbDisco(world, 1, &layout);
        ASSERT_NE(disco, nullptr);
        ASSERT_NE(disco->m_effect, nullptr);
        EXPECT_EQ(disco->m_effect->m_desc.word, 0x10101u);
        EXPECT_EQ(disco->m_effect->m_desc.position[1], 3.5f);
        EXPECT_EQ(EffectDiscoball::s_live, live + 1);
        // A first placement leaves the part off until its layout switches it on.
        EXPECT_EQ(disco->m_effect->m_enabled, 0);
        layout->activeWord = 1;
        world.UpdateAll();
        EXPECT_EQ(disco->m_effect->m_enabled, 1);
        layout->activeWord = 0;
        world.UpdateAll();
        EXPECT_EQ(disco->m_effect->m_enabled, 0);
    }
    EXPECT_EQ(EffectDiscoball::s_live, live);
}

TEST(Discoball, MissingMeshStillMakesTheEffectAndNoEffectIsHarmless) {
    PartsWorld world;
    CStagePartsDiscoball* disco = GimbDisco(world, 9);
    ASSERT_NE(disco, nullptr);
    ASSERT_NE(disco->m_effect, nullptr);
    EXPECT_EQ(disco->m_effect->m_desc.word, 0u);

    EffectDiscoball::s_failCreation = true;
    CStagePartsDiscoball* none = GimbDisco(world, 9);
    EffectDiscoball::s_failCreation = false;
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->m_effect, nullptr);
    none->Activate();
    none->Deactivate();
}

TEST(Discoball, SettingsPathOnlyForTheKnownBalls) {
    struct Case {
        int32_t stage;
        uint32_t record;
        bool found;
    };
    constexpr Case kCases[] = {{93, 1, true}, {94, 1, true}, {102, 1, true}, {2, 2, true},
                               {2, 1, false}, {93, 2, false}, {0, 1, false}};
    for (const Case& c : kCases) {
        char path[260];
        EffectDiscoball::FindSettingsPath(path, sizeof path, c.stage, c.record);
        if (!c.found) {
            EXPECT_STREQ(path, "") << c.stage;
            continue;
        }
        char want[260];
        std::snprintf(want, sizeof want, "data/effect/discoball/%s%03u", stage::StageFolderName(c.stage), c.record);
        EXPECT_STREQ(path, want);
    }
    const int32_t saved = CMissionStack::s_stageId;
    CMissionStack::s_stageId = 2;
    PartsWorld world;
    CStagePartsDiscoball* disco = GimbDisco(world, 2);
    CMissionStack::s_stageId = saved;
    ASSERT_NE(disco, nullptr);
    ASSERT_NE(disco->m_effect, nullptr);
    EXPECT_NE(std::string(disco->m_effect->m_desc.settingsPath).find("002"), std::string::npos);
}

}  // namespace
