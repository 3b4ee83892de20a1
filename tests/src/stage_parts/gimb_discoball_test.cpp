// The disco ball: its effect made from the record and switched with the part.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_discoball.h"
#include "src/mission/mission_stack.h"
#include "src/stage/stage_names.h"
#include "src/stage_parts/stage_parts_discoball.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using parts_test::PartsTestMesh;
using parts_test::PartsWorld;
using zelk_test::PrglayLayoutSpec;
using zelk_test::PrglayRecordSpec;

// The balls the disco manager lists.
int32_t GimbDiscoLive() {
    int32_t n = 0;
    if (EffectDiscoballMngr* m = EffectDiscoballMngr::GetInstance())
        for (EffectDiscoball* b = m->balls.next_owner(); b != nullptr; b = b->link.next_owner()) ++n;
    return n;
}

// The disco manager registers with the effect update manager, which needs an action manager.
struct GimbDiscoActions {
    CActionManager actions;
    // Set before the constructor body runs, so it holds the manager that was in force before this
    // one.
    CActionManager* saved = g_pActionManager;
    GimbDiscoActions() { g_pActionManager = &actions; }
    ~GimbDiscoActions() {
        // The actions go while g_pActionManager still names their manager; the earlier pointer
        // comes back after that.
        actions.DestroyAll();
        g_pActionManager = saved;
    }
};

// Places one Discoball record and gives back its part, or null unless the layout yielded exactly
// one part of that type. The layout is handed out even then, for tests that switch it through
// activeWord.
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
    GimbDiscoActions actions;
    // Taken before the part is placed. The inner block ends the world, and the part with it, ahead
    // of the last count, while the actions are still there.
    const int32_t live = GimbDiscoLive();
    {
        PartsWorld world;
        world.AddMesh(1, PartsTestMesh::WithMaterials({0x01, 0x100}));
        CFileStagePgl* layout = nullptr;
        CStagePartsDiscoball* disco = GimbDisco(world, 1, &layout);
        ASSERT_NE(disco, nullptr);
        ASSERT_NE(disco->m_effect, nullptr);
        EXPECT_EQ(disco->m_effect->position[1], 3.5f);
        EXPECT_EQ(GimbDiscoLive(), live + 1);
        // A first placement leaves the part off until its layout switches it on.
        EXPECT_EQ(disco->m_effect->enabled, 0);
        // The word reaches the effect through UpdateAll, so each change is followed by an update
        // pass before enabled is read.
        layout->activeWord = 1;
        world.UpdateAll();
        EXPECT_EQ(disco->m_effect->enabled, 1);
        layout->activeWord = 0;
        world.UpdateAll();
        EXPECT_EQ(disco->m_effect->enabled, 0);
    }
    EXPECT_EQ(GimbDiscoLive(), live);
}

// A mesh whose model holds one texture handle.
class TexturedDiscoMesh : public PartsTestMesh {
public:
    explicit TexturedDiscoMesh(uint32_t handle) : PartsTestMesh(0x10000, {Part{0x01}}) {
        model_ = vqd::cgs_model{};
        handles_[0] = handle;
        // model_ points into this object's own array, so a copied mesh would still refer to the
        // handles of the first one.
        model_.texture_handles = handles_;
        model_.texture_count = 1;
    }
    vqd::cgs_model* Model() const override { return const_cast<vqd::cgs_model*>(&model_); }

private:
    vqd::cgs_model model_;
    uint32_t handles_[1] = {};
};

TEST(Discoball, TheBallDrawsWithTheTextureIdOfItsModelsFirstTexture) {
    GimbDiscoActions actions;
    PartsWorld world;
    world.AddMesh(4, std::make_unique<TexturedDiscoMesh>(12));
    CStagePartsDiscoball* disco = GimbDisco(world, 4);
    ASSERT_NE(disco, nullptr);
    ASSERT_NE(disco->m_effect, nullptr);
    // Handle 12 names texture id 11.
    EXPECT_EQ(disco->m_effect->spotTexture, 11);
    EXPECT_EQ(disco->m_effect->shaftTexture, 11);
}

TEST(Discoball, MissingMeshStillMakesTheEffectAndNoEffectIsHarmless) {
    GimbDiscoActions actions;
    PartsWorld world;
    // No mesh was added under id 9, so the part has no model to take a texture from.
    CStagePartsDiscoball* disco = GimbDisco(world, 9);
    ASSERT_NE(disco, nullptr);
    ASSERT_NE(disco->m_effect, nullptr);
    EXPECT_EQ(disco->m_effect->spotTexture, 0) << "no model, the description's texture 0";

    // Without an effect update manager to register with, no manager and no ball.
    delete disco->m_effect;  // the only ball: the manager may go
    // The part stays in the world and is destroyed later, so it must not keep the address of the
    // deleted ball.
    disco->m_effect = nullptr;
    actions.actions.DestroyAll();
    g_pActionManager = nullptr;
    CStagePartsDiscoball* none = GimbDisco(world, 9);
    // Put back before the checks, because a failed ASSERT leaves the test at once and the world
    // would then go with a null manager.
    g_pActionManager = &actions.actions;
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
    // Stage and record must match as a pair: record 2 is found on stage 2 but not on 93, and
    // record 1 the other way round.
    constexpr Case kCases[] = {{93, 1, true}, {94, 1, true}, {102, 1, true}, {2, 2, true},
                               {2, 1, false}, {93, 2, false}, {0, 1, false}};
    for (const Case& c : kCases) {
        DiscoballDesc desc;
        const int32_t saved = CMissionStack::s_stageId;
        // Global state, so it is changed for the one call and put back ahead of the checks and the
        // continue.
        CMissionStack::s_stageId = c.stage;
        EXPECT_EQ(SetDiscoballFilePath(&desc, int32_t(c.record)), c.found) << c.stage;
        CMissionStack::s_stageId = saved;
        if (!c.found) {
            EXPECT_STREQ(desc.path, "") << c.stage;
            continue;
        }
        std::string want = std::string("data/effect/discoball/") + stage::StageFolderName(c.stage);
        // std::tolower takes values in the unsigned char range, so a negative plain char must be
        // converted first.
        for (char& ch : want) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        char number[8];
        // Three digits with leading zeros: record 2 becomes "002".
        std::snprintf(number, sizeof number, "%03u", c.record);
        EXPECT_EQ(std::string(desc.path), want + number) << "lower case, no extension";
    }
    GimbDiscoActions actions;
    const int32_t saved = CMissionStack::s_stageId;
    // Stage 2 with record 2 is a found pair, so the effect has a path to load from; the id is set
    // just while the part is placed.
    CMissionStack::s_stageId = 2;
    PartsWorld world;
    CStagePartsDiscoball* disco = GimbDisco(world, 2);
    CMissionStack::s_stageId = saved;
    ASSERT_NE(disco, nullptr);
    ASSERT_NE(disco->m_effect, nullptr);
    EXPECT_NE(disco->m_effect->loader, nullptr) << "its parameter file is loading";
}

}  // namespace
