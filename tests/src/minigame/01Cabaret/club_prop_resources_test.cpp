// The club-visit manager holds one use of every prop kind's reactive-object files for the whole visit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/gs/render_context.h"
#include "src/effect/effect_glass_water.h"
#include "src/effect/entity_glass_water.h"
#include "src/human.h"
#include "src/mesh.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/01Cabaret/cabaret_records.h"
#include "src/minigame/01Cabaret/club_presentation.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_object.h"
#include "src/save_data/save_data.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"

namespace {

class ClubPropResources : public robj_test::World {
protected:
    void SetUp() override {
        World::SetUp();
        savedData = g_pSaveData;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
    }
    void TearDown() override {
        World::TearDown();
        g_pSaveData = savedData;
    }
    // Every prop kind on model 0.
    void StartProps() {
        zelk_test::RopSpec spec;
        for (const char* name : {"ACYAM7004", "ACYAM7005", "ACYAM7006", "ACYAM7105", "ACYAM7007", "ACQEB7008",
                                 "ACYAM7009", "ACYAM7110", "ACYAM7111", "ACYAM7112", "ACYAM7011", "ACYAM7012",
                                 "ACYAM7013", "ACYAM7014", "ACYAM7015", "ACYAM7019", "ACYAM7106", "ACYAM7016"})
            spec.rows.push_back(zelk_test::rop_row(name, 0));
        spec.models = {robj_test::NamedModel("prop")};
        Start(spec, false, {"prop"});
    }
    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
};

// Liquids fill their textures through the calling thread's render context: one of the test's own, whose
// recorded packets never run.
class ClubGlasses : public ClubPropResources {
protected:
    void SetUp() override {
        ClubPropResources::SetUp();
        previous = vqd::gs_current_render_context();
        context = std::make_unique<vqd::render_context>();
        commands.assign(1u << 20, 0);
        frameData.assign(4u << 20, 0);
        context->command_buffer = context->cursor = context->list_head = commands.data();
        context->command_buffer_size = uint32_t(commands.size());
        context->data_buffer = context->data_cursor = frameData.data();
        context->data_buffer_size = uint32_t(frameData.size());
        vqd::gs_set_current_render_context(context.get());
        StartProps();
    }
    void TearDown() override {
        actions.DestroyAll();
        vqd::gs_set_current_render_context(previous);
        ClubPropResources::TearDown();
    }
    std::unique_ptr<vqd::render_context> context;
    vqd::render_context* previous = nullptr;
    std::vector<uint8_t> commands, frameData;
};

}  // namespace

TEST_F(ClubPropResources, EveryPropKindIsRequestedAtTheStartAndReleasedAtTheEnd) {
    zelk_test::RopSpec spec;
    // The glasses of kinds 20-22 share a kind name (model 1); every other prop kind uses model 0.
    for (const char* name : {"ACYAM7004", "ACYAM7005", "ACYAM7006", "ACYAM7105", "ACYAM7007", "ACQEB7008",
                             "ACYAM7009", "ACYAM7110", "ACYAM7111", "ACYAM7112", "ACYAM7011", "ACYAM7012",
                             "ACYAM7013", "ACYAM7014", "ACYAM7015", "ACYAM7019", "ACYAM7106"})
        spec.rows.push_back(zelk_test::rop_row(name, 0));
    spec.rows.push_back(zelk_test::rop_row("ACYAM7016", 1));
    spec.models = {robj_test::NamedModel("prop"), robj_test::NamedModel("glass")};
    Start(spec, false, {"prop", "glass"});
    FileArmsParameter* f = GetArmsParameterFile();
    ASSERT_NE(f, nullptr);
    CActionBase* club = CreateAction(kCabaretManagerActionId, nullptr);
    ASSERT_NE(club, nullptr);
    EXPECT_EQ(f->ModelRequests(0), 20);
    EXPECT_EQ(f->ModelRequests(1), 3);
    club->DestroyNow();
    EXPECT_EQ(f->ModelRequests(0), 0);
    EXPECT_EQ(f->ModelRequests(1), 0);
}

TEST_F(ClubGlasses, TheTwoTableGlassesHoldTheOrderedDrinkWhileTheTalkIsAtTheTable) {
    g_CabaretVisitBill = CabaretVisitBill{};
    auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(m, nullptr);
    Settle();
    const std::vector<uint8_t> glass = KindKey("ACQEB7008");
    const CMesh* mesh = GetReactiveObjectResource(glass.data());
    ASSERT_TRUE(mesh != nullptr && mesh->model != nullptr);
    GlassWaterParam drink;
    GetGlassWaterParam(&drink, 2);  // item 387

    m->orderedItem = 387;
    m->currentScene = kSceneNormalTalk;
    m->PlaceTableProps();
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EffectGlassWaterElem* liquid = m->presentation.glassEffects[i];
        ASSERT_NE(liquid, nullptr);
        EXPECT_EQ(liquid->glassModel, mesh->model);
        EXPECT_FLOAT_EQ(liquid->GetLevel(), 0.1f);
        for (uint32_t w : {1u, 2u, 3u}) EXPECT_EQ(liquid->param.words[w], drink.words[w]) << "colour word " << w;
    }
    EXPECT_EQ(std::memcmp(m->presentation.glassEffects[1]->model, m->presentation.tableSlots[1].matrix, 64), 0);
    EXPECT_EQ(std::memcmp(m->presentation.glassEffects[0]->model, m->presentation.tableSlots[2].matrix, 64), 0);

    // The next placement moves the same liquids and refills them for the free talk.
    EffectGlassWaterElem* first = m->presentation.glassEffects[0];
    m->currentScene = 40;
    m->PlaceTableProps();
    EXPECT_EQ(m->presentation.glassEffects[0], first);
    EXPECT_FLOAT_EQ(first->GetLevel(), 0.7f);

    // Away from the table both go; back at it they come again, and the visit's end takes them.
    m->currentScene = kSceneSelectHostess;
    m->PlaceTableProps();
    EXPECT_EQ(m->presentation.glassEffects[0], nullptr);
    EXPECT_EQ(m->presentation.glassEffects[1], nullptr);
    EXPECT_EQ(FindGlassWater(mesh->model), nullptr);
    m->currentScene = kSceneNormalTalk;
    m->PlaceTableProps();
    ASSERT_NE(FindGlassWater(mesh->model), nullptr);
    const auto* model = mesh->model;  // the mesh goes with the visit's props
    m->DestroyNow();
    EXPECT_EQ(FindGlassWater(model), nullptr);
}

namespace {

constexpr uint32_t kPropHostessEntity = 0x630051;

}  // namespace

// A prop taken into the hostess's hand waits hidden for the motion to show it, is linked and recorded as her
// hand's kind, a glass holds the ordered drink at 0.7; the next motion without a prop takes it away again.
TEST_F(ClubGlasses, AHandPropIsSpawnedHiddenLinkedAndRecordedAndGoesWithTheMotion) {
    auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
    ASSERT_NE(m, nullptr);
    Settle();
    Human hostess;
    hostess.SetIdFromValue(kPropHostessEntity);
    registry.RegisterId(&hostess);
    m->param.currentHostess = 0;
    m->param.castA[0] = int32_t(kPropHostessEntity);
    ASSERT_EQ(m->param.GetActorEntityId(1), int32_t(kPropHostessEntity));
    m->orderedItem = 387;

    struct Case {
        int32_t left, right;
    };
    // A glass (kind 5) in the right hand; then a lighter (7) in the left with the cigarette (16) in the right.
    for (const Case& c : {Case{kCabaretNoPropKind, 5}, Case{7, 16}}) {
        SCOPED_TRACE(c.right);
        m->SetHandProps(1, c.left, c.right);
        EXPECT_EQ(m->actors[1].leftProp, c.left);
        EXPECT_EQ(m->actors[1].rightProp, c.right);
        for (const Case& hand : {Case{c.left, 1}, Case{c.right, 0}}) {
            reactive_object* held = hostess.GetHands()->GetObjectInHand(hand.right);
            if (hand.left == kCabaretNoPropKind) {
                EXPECT_EQ(held, nullptr);
                continue;
            }
            ASSERT_NE(held, nullptr) << hand.left;
            EXPECT_EQ(m->presentation.propLinks[hand.left], held->GetId()) << hand.left;
            EXPECT_FALSE(held->IsVisible()) << "kind " << hand.left << " is handed out hidden";
        }
        if (c.right == 5) {
            reactive_object* glass = hostess.GetHands()->GetObjectInHand(0);
            ASSERT_NE(glass, nullptr);
            EntityGlassWater* liquid = FindEntityGlassWater(glass);
            ASSERT_NE(liquid, nullptr);
            ASSERT_NE(liquid->holder, nullptr);
            GlassWaterParam drink;
            GetGlassWaterParam(&drink, CabaretGlassColour(387));
            for (uint32_t w : {1u, 2u, 3u}) EXPECT_EQ(liquid->holder->stored.words[w], drink.words[w]) << w;
            EXPECT_FLOAT_EQ(GetEntityGlassWaterParam(glass), 0.7f);
        }
    }
    // She has no motion that carries a prop: both go.
    m->PlaceHandProps();
    EXPECT_EQ(m->actors[1].leftProp, kCabaretNoPropKind);
    EXPECT_EQ(m->actors[1].rightProp, kCabaretNoPropKind);
    EXPECT_EQ(m->presentation.propLinks[7], 0u);
    EXPECT_EQ(m->presentation.propLinks[16], 0u);
    EXPECT_EQ(hostess.GetHands()->GetHeldMask(), 0u);
    m->DestroyNow();
    registry.UnregisterId(&hostess);
}
