/*
 * Checks the reflection manager from the parameter records that configure it to the draws its pass
 * issues. A record comes in as stage data and becomes the default, or is linked by a timeline and
 * overrides that default until it is unlinked. The manager exists as long as the stage or a pool
 * holds a bit in its requests, and its frame update passes the current record on to the ripple
 * map. RunPass draws once both water maps have been rendered and something is asked for. The
 * default record, the manager, the action manager and the light manager are globals, so the order
 * of teardown matters throughout.
 */
#include "src/effect/effect_reflection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/gs/effect_file.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/render_context.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_play_cmn.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh_stage.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_area.h"
#include "src/stage/stage_data_block.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_mesh_render.h"
#include "src/stage/effect_update.h"
#include "src/stage/stage_config.h"
#include "src/stage/water_map.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/src/effect/render_target_pass_fixture.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"
#include "tests/support/reflection_record_writer.h"
#include "tests/support/stage_mesh_writer.h"

namespace {
namespace effect_reflection_test {

// Gives each test its own action manager behind the global pointer and leaves neither a reflection
// manager nor a changed default record to the next test.
class ReflectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        g_pActionManager = &actions;
    }
    // The manager goes first, then the null record puts the built-in look back. The actions are
    // destroyed while the global still names this fixture's manager, and the earlier pointer
    // returns after that.
    void TearDown() override {
        DestroyReflection();
        SetReflectionParamFromData(nullptr, 0);
        actions.DestroyAll();
        g_pActionManager = previous;
        graphics.reset();  // after the reflection has given its water maps back
    }
    // The graphics layer for a test, kept until the teardown has released what the test made.
    void UseGraphics() { graphics.emplace(); }
    // Optional, so that tests which only read records run without a graphics layer. A test that
    // makes the water maps has to call UseGraphics before its first request.
    std::optional<zelk_test::ScopedGraphics> graphics;
    CActionManager actions;
    CActionManager* previous = nullptr;
};

// Reads the same field values under each version number, so that a difference in the result can
// come from the upgrade alone.
TEST_F(ReflectionTest, StageRecordsAreUpgradedAndAShortOrMissingBlockGivesTheBuiltInLook) {
    ReflectionParam r = kReflectionParamBuiltIn;
    struct Case {
        int32_t version;
        int32_t wantStage;
        float want28;
    };
    // Version 0 loses the stage flag, version 1 keeps it, and both have the fixed light cleared
    // and the 7 in lightDirection[1] replaced by 1. Version 2 comes through unchanged.
    const Case cases[] = {{0, 0, 1.0f}, {1, 1, 1.0f}, {2, 1, 7.0f}};
    for (const Case& c : cases) {
        r.version = c.version;
        r.stageReflection = 1;
        r.fixedLight = 1;
        r.lightDirection[1] = 7.0f;
        // The array w starts at word 2 of the record, so F(2) reads w[0]; this word has to survive
        // every upgrade.
        r.w[0] = 2.5f;  // word 2
        const std::vector<uint8_t> bytes = zelk_test::WriteReflectionRecord(r);
        ReflectionParam out{};
        ASSERT_TRUE(ReadReflectionParamFromData(&out, bytes.data(), bytes.size()));
        EXPECT_EQ(out.version, 2) << c.version;
        EXPECT_EQ(out.stageReflection, c.wantStage) << c.version;
        EXPECT_EQ(out.fixedLight, c.version == 2 ? 1 : 0) << c.version;
        EXPECT_EQ(out.lightDirection[1], c.want28) << c.version;
        EXPECT_EQ(out.F(2), 2.5f);
    }
    // After the loop r still holds version 2 and the altered fields. Had the cut block been
    // accepted, the default would differ from the built-in record and the byte comparison would
    // fail.
    const std::vector<uint8_t> shortBlock = zelk_test::WriteReflectionRecord(r, 119);
    SetReflectionParamFromData(shortBlock.data(), shortBlock.size());
    EXPECT_EQ(std::memcmp(&CurrentDefaultReflectionParam(), &kReflectionParamBuiltIn, sizeof(ReflectionParam)), 0);
    SetReflectionParamFromData(nullptr, 0);
    EXPECT_EQ(CurrentDefaultReflectionParam().stageReflection, 0);
    EXPECT_EQ(EffectReflection::GetInstance(), nullptr) << "the built-in record wants no floor reflection";
}

// Follows the request bits through both orders of release: the pool leaving before the stage, then
// the stage leaving before the pool.
TEST_F(ReflectionTest, TheStageAndThePoolsHoldTheManagerThroughTheirBits) {
    UseGraphics();  // the water maps are render textures
    {
        // The inner scope is the release: the pool's bit goes when the pool is destroyed at the
        // closing brace, with no explicit call.
        ReflectionSurface pool;
        const float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        ReflectionSurface::Register(&pool, nullptr, m);
        EffectReflection* r = EffectReflection::GetInstance();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->requests, kReflectionRequestSurfaces);
        ASSERT_NE(r->rippleMap, nullptr);
        ASSERT_NE(r->secondMap, nullptr);
        EXPECT_EQ(r->rippleMap->Ring().Capacity(), 64u);
        // Adds the stage's bit to the manager the pool has already brought up; both holders share
        // one instance.
        RequestStageReflection();
        EXPECT_EQ(r->requests, kReflectionRequestSurfaces | kReflectionRequestStage);
    }
    EXPECT_NE(EffectReflection::GetInstance(), nullptr) << "the stage still holds it";
    EXPECT_EQ(EffectReflection::GetInstance()->requests, kReflectionRequestStage);

    // A stage record asking for floor reflection releases it at teardown.
    ReflectionParam asks = kReflectionParamBuiltIn;
    asks.stageReflection = 1;
    const std::vector<uint8_t> bytes = zelk_test::WriteReflectionRecord(asks);
    // The stage's bit is still set from above when this record asks for it again. The single
    // release that follows ends the manager, so requests behave as a set of bits and not as a
    // count.
    SetReflectionParamFromData(bytes.data(), bytes.size());
    ReleaseStageReflection();
    EXPECT_EQ(EffectReflection::GetInstance(), nullptr);
    // With no manager left, applying the same bytes has to create one and set the stage's bit by
    // itself, without RequestStageReflection.
    SetReflectionParamFromData(bytes.data(), bytes.size());
    EXPECT_NE(EffectReflection::GetInstance(), nullptr) << "applying the record creates it";
    EXPECT_EQ(EffectReflection::GetInstance()->requests, kReflectionRequestStage);

    // The stage's teardown while a pool still draws: the stage's request goes, the manager stays for the pool
    // and goes with it.
    {
        ReflectionSurface pool;
        const float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        ReflectionSurface::Register(&pool, nullptr, m);
        ReleaseStageReflection();
        ASSERT_NE(EffectReflection::GetInstance(), nullptr) << "a pool still holds it";
        EXPECT_EQ(EffectReflection::GetInstance()->requests, kReflectionRequestSurfaces);
    }
    EXPECT_EQ(EffectReflection::GetInstance(), nullptr);
}

// Sets the ripple words of a record, checks the ring values derived from them, then shows which
// change refills the ring and which update leaves it alone.
TEST_F(ReflectionTest, TheRippleMapLivesByTheRecordAndKeepsItsRipplesWhileTheRecordStands) {
    UseGraphics();
    ReflectionParam r = kReflectionParamBuiltIn;
    r.stageReflection = 1;
    // The index is the word number less 2, because w begins at word 2: word 19, for example, is
    // w[17].
    r.w[2 - 2] = 2.0f;    // ripple scale
    r.w[19 - 2] = 30.0f;  // rate factor
    r.w[20 - 2] = 0.5f;   // lifetime in seconds
    r.w[21 - 2] = 0.75f;  // growth
    const std::vector<uint8_t> bytes = zelk_test::WriteReflectionRecord(r);
    SetReflectionParamFromData(bytes.data(), bytes.size());
    EffectReflection* m = EffectReflection::GetInstance();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->rippleMap, nullptr);
    // A reference into the map, read again after the refill below, so the refill has to work on
    // the same ring and not on a new one.
    const WaterRippleRing& ring = m->rippleMap->Ring();
    // Times are kept in frames at 60 a second: 0.5 seconds become 30 frames.
    EXPECT_FLOAT_EQ(ring.Lifetime(), 30.0f);
    // Traced: 0.75 / 0.5 is 1.5, halved is 0.75, and over 60 frames that leaves 0.0125.
    EXPECT_FLOAT_EQ(ring.Growth(), 0.75f / 0.5f * 0.5f / 60.0f);
    EXPECT_FLOAT_EQ(ring.Scale(), 0.5f);
    // 4 * 30 / 60 gives 2; the timeline record below doubles the factor to 60 and so the rate to
    // 4.
    EXPECT_FLOAT_EQ(ring.SpawnRate(), 4.0f * 30.0f / 60.0f);
    // Checked before the first IsActive call: applying the record is enough to put ripples into
    // the ring.
    ASSERT_GT(ring.LiveCount(), 0u) << "the rate fills the map";
    // The frame's update keeps the ripples while the record does not change the rate.
    std::vector<float> before;
    // Records x for the whole capacity, live or not, so that a respawn in any slot shows up as a
    // changed position.
    for (uint32_t i = 0; i < ring.Capacity(); ++i) before.push_back(ring.Slot(i).x);
    // IsActive is the call that carries out the frame's update. It runs twice so that a refill on
    // a repeated, unchanged record would be noticed.
    m->IsActive();
    m->IsActive();
    for (uint32_t i = 0; i < ring.Capacity(); ++i) EXPECT_EQ(ring.Slot(i).x, before[i]) << i;
    // A timeline record with another rate fills the map anew.
    ReflectionParamLink timeline;
    // Copies the whole stage record and alters the rate alone, so the new spawn rate can only come
    // from the linked record.
    timeline.param = r;
    timeline.param.w[19 - 2] = 60.0f;
    LinkReflectionParam(&timeline);
    m->IsActive();
    EXPECT_FLOAT_EQ(ring.SpawnRate(), 4.0f * 60.0f / 60.0f);
    // Takes the local record out of the list while it still exists, before the fixture's teardown
    // works on the reflection state.
    timeline.link.unlink();
}

// A water-pool mesh whose model holds one texture handle and no parts to draw.
class PoolMesh : public IStagePartMesh {
public:
    // The model points at this object's own part and handle array. A copied PoolMesh would still
    // point into the first one, so use it in place and keep it alive while a surface refers to it.
    explicit PoolMesh(uint32_t handle) {
        model_ = vqd::cgs_model{};
        std::memset(&part_, 0, sizeof part_);
        handles_[0] = handle;
        model_.texture_handles = handles_;
        model_.texture_count = 1;
        model_.parts = &part_;
    }
    uint32_t AttributeWord() const override { return 0; }
    // With zero parts a draw has nothing to walk, which leaves the texture binding as the effect
    // to observe.
    uint32_t PartCount() const override { return 0; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0; }
    void DrawPartItems(uint32_t) override {}
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float centre[4], float half[4]) const override {
        for (int i = 0; i < 4; ++i) centre[i] = 0.0f, half[i] = 1.0f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    // The interface hands out a mutable model from a const method, hence the cast; the member
    // itself is not const, so writing through the pointer is well defined.
    vqd::cgs_model* Model() const override { return const_cast<vqd::cgs_model*>(&model_); }

private:
    vqd::cgs_model model_;
    vqd::cgs_model_part part_;
    uint32_t handles_[1] = {};
};

TEST(ReflectionPools, APoolBindsTheTextureIdOfItsModelsFirstTexture) {
    // Has to exist before Draw, since the binding is read back from its context.
    zelk_test::recording_context recording;
    PoolMesh mesh(12);
    ReflectionSurface pool;
    pool.model = &mesh;
    pool.Draw();
    // Slot 5 follows slots 0 to 4, which the pass test further down finds filled by the reflection
    // pass.
    EXPECT_EQ(recording.context()->ps_textures[5], 11u) << "handle 12 names texture id 11";
}

// Begins and ends overlapping timeline events and checks after each step which record is current
// and what is reported when none is.
TEST_F(ReflectionTest, TimelineRecordsOverrideWhileTheyRun) {
    // Builds an event's kind data: 8 zero bytes, then the record. The copy takes sizeof r, which
    // must not exceed kReflectionParamBytes or it would run past the vector.
    auto block = [](int32_t version, float word2) {
        std::vector<uint8_t> b(8 + kReflectionParamBytes, 0);
        ReflectionParam r = kReflectionParamBuiltIn;
        r.version = version;
        r.w[0] = word2;
        r.fixedLight = 1;
        r.lightDirection[0] = 5.0f;
        std::memcpy(b.data() + 8, &r, sizeof r);
        return b;
    };
    // The element and its parameters last only for this call, while the bytes belong to the
    // caller's vector. That is why b comes by reference: a by-value copy would be gone once Begin
    // returned.
    auto begin = [](EffectReflectionEventPlayer& p, std::vector<uint8_t>& b) {
        EffectCmnData e;
        e.kind = b.data();
        e.kindSize = uint32_t(b.size());
        EffectEventParams params;
        params.element = &e;
        return p.Begin(params);
    };
    std::vector<uint8_t> ignored = block(-1, 9.0f), first = block(1, 3.0f), second = block(2, 4.0f);
    EffectReflectionEventPlayer a, b, c;
    // Begin reports success even for a record it ignores, so its result does not tell whether
    // anything was linked.
    EXPECT_TRUE(begin(c, ignored));
    EXPECT_EQ(GetCurrentReflectionParam(nullptr), nullptr) << "version -1 changes nothing";
    ASSERT_TRUE(begin(a, first));
    ReflectionParam current;
    ASSERT_NE(GetCurrentReflectionParam(&current), nullptr);
    EXPECT_EQ(current.F(2), 3.0f);
    EXPECT_EQ(current.version, 2);
    EXPECT_EQ(current.fixedLight, 0) << "version 1 is upgraded";
    EXPECT_EQ(current.lightDirection[0], 5.0f) << "the timeline upgrade keeps word 27";
    ASSERT_TRUE(begin(b, second));
    GetCurrentReflectionParam(&current);
    EXPECT_EQ(current.F(2), 4.0f) << "the one begun last is current";
    // Ending the newest event uncovers the one begun before it, 4 going back to 3, so the earlier
    // record must stay linked while it is overridden.
    b.End();
    GetCurrentReflectionParam(&current);
    EXPECT_EQ(current.F(2), 3.0f);
    a.End();
    // A null result means that no timeline record runs, yet the output is still filled, with the
    // default record. A caller that needs the values can ignore the result.
    EXPECT_EQ(GetCurrentReflectionParam(&current), nullptr);
    EXPECT_EQ(current.F(2), CurrentDefaultReflectionParam().F(2));
    // One byte short of the header and record together, the closest size that must be refused.
    // Begin still returns true here.
    std::vector<uint8_t> cut(8 + kReflectionParamBytes - 1, 0);
    EXPECT_TRUE(begin(a, cut));
    EXPECT_EQ(GetCurrentReflectionParam(nullptr), nullptr) << "a cut record is not read";
}

// Computes the light for no falling light, one falling light and a fixed light. Only EXPECT checks
// are used, so a failed one does not skip the restoring of the global light manager at the end.
TEST_F(ReflectionTest, TheLightSumsTheDownwardStageLights) {
    CActLightManager* saved = g_pLightManager;
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    g_pLightManager = lights;
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ReflectionParam w = kReflectionParamBuiltIn;
    const float up[4] = {0, 1, 0, 0}, down[4] = {0, -0.5f, 0, 0};
    lights->SetDirLightColor(1, 0, 0xFFFFFFFFu);
    lights->SetDirLightColor(1, 1, 0xFFFFFFFFu);
    lights->SetDirLightIntensity(1, 0, 2.0f);
    lights->SetDirLightIntensity(1, 1, 2.0f);
    lights->SetDirLightDir(1, 0, up);
    lights->SetDirLightDir(1, 1, up);
    float direction[4], colour[4];
    EffectReflection::ComputeLight(w, identity, direction, colour);
    // With no contributing light the colour is black and the direction falls back to straight up;
    // its fourth component carries word 11 of the record.
    EXPECT_EQ(colour[0], 0.0f) << "both lights point upwards";
    EXPECT_EQ(direction[1], 1.0f);
    EXPECT_EQ(direction[3], w.F(11));
    lights->SetDirLightDir(1, 1, down);
    EffectReflection::ComputeLight(w, identity, direction, colour);
    float stored[4], unused[4];
    // Reads the direction back instead of using down, so the expectation holds whatever length the
    // manager stores. A stored y of -1 gives twice word 10, and -0.5 gives word 10 itself.
    lights->GetDirLightDir(1, 1, stored, unused);
    EXPECT_NEAR(colour[0], 1.0f * w.F(10) * 2.0f * -stored[1], 1e-5f) << "weighted by how steeply it falls";
    // Keeps the check above from passing on zeros alone.
    EXPECT_GT(colour[0], 0.0f);
    // A fixed light takes its own direction and the first light's colour.
    w.fixedLight = 1;
    // The vector (3, 0, 4) has length 5, so the normalised x is 3 / 5 = 0.6.
    w.lightDirection[0] = 3.0f, w.lightDirection[1] = 0.0f, w.lightDirection[2] = 4.0f;
    EffectReflection::ComputeLight(w, identity, direction, colour);
    EXPECT_NEAR(direction[0], 0.6f, 1e-6f);
    // No steepness weight applies here: light 0 still points upwards, yet its colour counts in
    // full, word 10 times intensity 2.
    EXPECT_NEAR(colour[1], w.F(10) * 2.0f, 1e-5f);
    delete lights;
    g_pLightManager = saved;
}

// Goes through the function table the stage uses, instead of calling the reflection functions
// directly, to show that its entries reach the same default record and manager.
TEST_F(ReflectionTest, TheStageHandsItsReflectionRecordOverAndTakesItBack) {
    UseGraphics();
    ReflectionParam asks = kReflectionParamBuiltIn;
    asks.stageReflection = 1;
    asks.w[1] = 0.75f;  // word 3
    const std::vector<uint8_t> bytes = zelk_test::WriteReflectionRecord(asks);
    const stage::StageConfigTakers takers = stage::StageEffectConfigTakers();
    stage::StageConfigRecord record;
    record.slot = 3;
    // The record borrows the bytes, so the vector has to outlive the call that takes it.
    record.data = bytes.data();
    record.size = uint32_t(bytes.size());
    takers.reflection(&record);
    EXPECT_EQ(CurrentDefaultReflectionParam().F(3), 0.75f);
    ASSERT_NE(EffectReflection::GetInstance(), nullptr);
    takers.releaseReflection();
    EXPECT_EQ(EffectReflection::GetInstance(), nullptr);
    takers.reflection(nullptr);
    EXPECT_EQ(CurrentDefaultReflectionParam().F(3), kReflectionParamBuiltIn.F(3)) << "no record: the built-in look";
}

// The loaded stage with one running block holding a stage mesh of three floor objects, and the stage's
// floor reflection asked for: the reflection pass redraws the ground meshes of the shown blocks, object by
// object as their visibility bytes say, and nothing of the block's other mesh lists.
class StageFloorMesh : public IStageMeshLoader {
public:
    // Holds the mesh without owning it; the test's unique_ptr frees it after the stage has been
    // torn down.
    explicit StageFloorMesh(CStageMesh* m) : mesh(m) {}
    CStageMesh* GetStageMesh() const override { return mesh; }
    CStageMesh* mesh;
};

TEST_F(ReflectionTest, TheStageFloorPassDrawsTheVisibleObjectsOfTheShownBlocksGroundMeshes) {
    UseGraphics();
    // The sections of the layout below name this effect, so it is created before the model file is
    // loaded.
    vqd::gs_create_effect_from_stages(vqd::gs_make_name_key("s_o1d"), 0, 0);
    zelk_test::stage_layout layout;
    for (const char* name : {"tile_a", "tile_b", "tile_c"}) {
        zelk_test::stage_node n;
        n.name = name;
        n.sections = {"s_o1d"};
        layout.objects.push_back(n);
    }
    const std::vector<uint8_t> file =
        zelk_test::gmd_build_file(zelk_test::stage_model_gmd(zelk_test::stage_model_from_layout(layout)));
    const int32_t handle = LoadModelFile(file.data(), file.size(), nullptr, 8, -1, 0);
    ASSERT_GT(handle, 0);
    // The kind is set on the loaded model before CStageMesh is built on its handle.
    vqd::gs_model_from_handle(uint32_t(handle))->kind = uint16_t(kStageModelKind);
    auto mesh = std::make_unique<CStageMesh>(handle);
    // Gives up the test's own hold on the model. The mesh is used to the end of the test, so it
    // has to keep a hold of its own.
    ReleaseModelHandle(handle);
    ASSERT_NE(mesh->objectVisible, nullptr);
    // The first and the last object with sections are visible, every other object is not.
    std::vector<uint32_t> withSections;
    for (uint32_t i = 0; i < mesh->ObjectCount(); ++i) {
        uint16_t sections[8];
        mesh->objectVisible[i] = 0;
        if (mesh->ObjectSections(i, sections, 8) != 0) withSections.push_back(i);
    }
    // Three are needed so that at least one hidden object lies between the first and the last;
    // with two, drawing everything would also pass.
    ASSERT_GE(withSections.size(), 3u);
    std::vector<uint32_t> expected;
    for (uint32_t object : {withSections.front(), withSections.back()}) {
        mesh->objectVisible[object] = 1;
        uint16_t sections[8];
        const uint32_t n = mesh->ObjectSections(object, sections, 8);
        // Sections are gathered in object order, and the comparison below is ordered too, so the
        // pass must draw the first object's sections before the last one's.
        expected.insert(expected.end(), sections, sections + n);
    }

    auto* stageAction = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stageAction, nullptr);
    stageAction->CreateDrawNode();
    stage::StageProfileEntry areaEntry;
    areaEntry.name = "AR12/ar12.txt";
    auto area = std::make_unique<stage::CStageArea>(&stageAction->streaming, "ST_HAZURO", areaEntry,
                                                    std::make_unique<stage::CFileStageProfile>(), nullptr, "");
    stage::StageProfileEntry blockEntry;
    blockEntry.name = "ar12_base.txt";
    auto owned = std::make_unique<stage::CStageData>(stageAction, blockEntry, area.get(), 1, 1,
                                                     std::make_unique<stage::CFileStageProfile>(),
                                                     "data/stage/PROFILE/ST_HAZURO/AR12/ar12_base.txt");
    // The raw pointer stays valid after the moves below, because moving a unique_ptr hands over
    // the object without relocating it.
    stage::CStageData* block = owned.get();
    // The running state and, further down, the loaded flag are set by hand, which lets the walk
    // accept the block without streaming in a stage.
    block->state = stage::kDataRunning;
    area->blocks.push_back(std::move(owned));
    stageAction->streaming.areas.push_back(std::move(area));
    stageAction->stageStateFlags |= CActionStage::kStageLoaded;
    StageFloorMesh loader(mesh.get());
    IStageMeshLoader* loaders[1] = {&loader};

    RequestStageReflection();
    EffectReflection* m = EffectReflection::GetInstance();
    ASSERT_NE(m, nullptr);
    // Both maps need a valid id before RunPass draws, so they are rendered once here and the ids
    // checked; otherwise the cases that expect no draw would pass for the wrong reason.
    m->rippleMap->Render();
    m->secondMap->Render();
    ASSERT_NE(m->rippleMap->GetMapId(), -1);
    ASSERT_NE(m->secondMap->GetMapId(), -1);
    zelk_test::recording_context recording;
    vqd::render_context* ctx = recording.context();
    for (int i = 0; i < 4; ++i) ctx->transform.view.m[i][i] = ctx->transform.projection.m[i][i] = 1.0f;

    struct Case {
        CStageDataRender::ListKind list;
        int32_t shown;
        bool drawn;
        uint32_t stageHidden = 0;
    };
    // The first row is the one that draws; each other row changes one condition of it, either the
    // list, the block's visibility or the stage's hidden flag.
    const Case cases[] = {
        {CStageDataRender::kGround, 1, true},
        {CStageDataRender::kGround, 0, false},  // a hidden block
        {CStageDataRender::kNormal, 1, false},  // not a floor
        {CStageDataRender::kGround2, 1, false},
        {CStageDataRender::kGround, 1, false, 1},  // the whole stage switched off
    };
    for (const Case& c : cases) {
        // Empties all the lists first, or the mesh placed by the previous case would still be
        // drawn.
        for (CStageDataRender::MeshList& l : block->render.lists) l = {};
        block->render.lists[c.list] = {loaders, 1};
        block->render.visible = c.shown;
        stageAction->SetFlag3(c.stageHidden);
        // Clears the draw log so that the sections collected below belong to this case alone.
        vqd::gs_clear_mesh_draws();
        m->RunPass(kReflectionDrawGroup);
        std::vector<uint32_t> drawn;
        const vqd::gs_render_state_block& state = vqd::gs_render_state();
        // The count is also bounded by the log's capacity, so the loop stays inside the array if
        // more draws were counted than it can hold.
        for (uint32_t i = 0; i < state.draw_count && i < vqd::kGsMeshDrawLog; ++i) drawn.push_back(state.draws[i].section);
        EXPECT_EQ(drawn, c.drawn ? expected : std::vector<uint32_t>{}) << c.list << " shown " << c.shown << " hidden " << c.stageHidden;
    }
    stageAction->SetFlag3(0);
    // The lists point at the local loaders array, so they are emptied before the stage is
    // destroyed.
    for (CStageDataRender::MeshList& l : block->render.lists) l = {};
    stageAction->stageStateFlags &= ~CActionStage::kStageLoaded;
    // The reflection goes first, then the stage, then the mesh they drew. The fixture's teardown
    // repeats the first two calls, so both must tolerate having nothing left to do.
    DestroyReflection();
    actions.DestroyAll();
    EXPECT_EQ(g_StageReflectiveFloorWalk, nullptr) << "the stage takes its walk along";
    mesh.reset();
}

// Adds the reflection's cleanup to the render target fixture, whose command recording lets a test
// compare what the pass emitted.
class ReflectionPassTest : public RenderTargetPassTest {
protected:
    // The manager's water maps are render textures, so they are given back before the base fixture
    // is torn down.
    void TearDown() override {
        DestroyReflection();
        SetReflectionParamFromData(nullptr, 0);
        RenderTargetPassTest::TearDown();
    }
    // Selects the main target before noting the cursor, so that this bind stays out of the result
    // and the strings returned describe RunPass alone.
    std::vector<std::string> Pass(EffectReflection* m) {
        CRenderTarget::Select(kRenderTargetMain);
        const uint8_t* start = c_->cursor;
        m->RunPass(kReflectionDrawGroup);
        return BindsAndDraws(start);
    }
};

// The pass waits for both water maps and for something to draw (the stage's floors, or a pool in view);
// then it copies the scene into target 14, goes back to the target it found, and binds the depth image,
// the light-space work target, the copy and both maps for the reflection shaders.
TEST_F(ReflectionPassTest, TheSceneIsCopiedAndTheSlotsBoundOnceBothMapsAreReadyAndSomethingIsAsked) {
    RequestStageReflection();
    EffectReflection* m = EffectReflection::GetInstance();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(Pass(m).empty()) << "no map ready";
    m->rippleMap->Render();
    EXPECT_TRUE(Pass(m).empty()) << "the second map not ready";
    m->secondMap->Render();
    // Overwrites the bits directly instead of registering a pool, which gives a request from the
    // pools with no surface behind it.
    m->requests = kReflectionRequestSurfaces;
    EXPECT_TRUE(Pass(m).empty()) << "only the pools ask, and none is in view";
    m->requests = kReflectionRequestStage;
    // The last bind shows the pass returning to the target it started from; the check below
    // confirms the same through the tracked current target.
    EXPECT_EQ(Pass(m), (std::vector<std::string>{"rt 14", "4x24", "rt 40"}));
    EXPECT_EQ(CRenderTarget::GetCurrent(), kRenderTargetMain);
    struct Slot {
        uint32_t slot;
        int32_t texture;
    };
    const Slot slots[] = {{0, CRenderTarget::GetTextureId(3)},
                          {1, CRenderTarget::GetTextureId(12)},
                          {2, m->rippleMap->GetMapId()},
                          {3, CRenderTarget::GetTextureId(kReflectionCopyTarget)},
                          {4, m->secondMap->GetMapId()}};
    for (const Slot& s : slots) EXPECT_EQ(c_->ps_textures[s.slot], uint32_t(s.texture)) << s.slot;
    // Slots 0 and 3 must hold different textures; if both targets shared one id, the table above
    // could not tell a mixed-up binding.
    EXPECT_NE(CRenderTarget::GetTextureId(3), CRenderTarget::GetTextureId(kReflectionCopyTarget));
}

// Spreads four visible chunks over 77 flags: the first, the last, number 31 at the end of the
// first 32, and number 40 alone in a hidden stretch.
TEST(ReflectionFloors, VisibleChunksAreDrawnWhateverTheRuns) {
    // Static storage lets the captureless lambda below reach the vector. It also survives a
    // repeated run of the test, hence the clear.
    static std::vector<uint32_t> drawn;
    drawn.clear();
    std::vector<uint8_t> flags(77, 0);
    for (uint32_t i : {0u, 31u, 40u, 76u}) flags[i] = 1;
    StageChunkPart part;
    part.chunkCount = uint32_t(flags.size());
    part.visibility = flags.data();
    part.drawChunk = [](const StageChunkPart&, uint32_t chunk) { drawn.push_back(chunk); };
    DrawVisibleStageChunks(part);
    EXPECT_EQ(drawn, (std::vector<uint32_t>{0, 31, 40, 76}));
}

}  // namespace effect_reflection_test
}  // namespace
