/*
 * Builds reactive objects from small models and parameter rows made in memory, then checks the
 * render record, palettes, physics body and static collision that each stage leaves behind. An
 * object is spawned by its row name, and a test calls the stages it needs on it, such as
 * CreateRenderFromModel, CreatePalettesFromModel, SyncPose and CreateBodyFromModel. Poses pass
 * from the object into one of its two palettes and from there to the geomRigidMesh that the scene
 * passes draw. The collision world, the mission attribute word and the random generator's state
 * are shared by the whole program, so a test that changes them has to put them back.
 */
#include "src/reactive_object/reactive_object_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/world_queries.h"
#include "engine/gs/name_table.h"
#include "engine/collision/primitive_pool.h"
#include "engine/system/job.h"
#include "src/scene/frame_jobs.h"
#include "src/scene/segment_casts.h"
#include "engine/model/model_instance.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/entity/model_meshes.h"
#include "src/entity/render_umbrella.h"
#include "src/file/file_texture.h"
#include "src/light_manager/light_manager.h"
#include "src/fighter/name_key.h"
#include "src/reactive_object/fragment_object.h"
#include "src/reactive_object/reactive_body.h"
#include "src/reactive_object/reactive_mesh_queries.h"
#include "src/reactive_object/reactive_static_collision.h"
#include "src/scene/scene_pass.h"
#include "src/vosk_physics/actor_shape.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"
#include "tests/src/reactive_object/robj_test_model.h"
#include "engine/base/half_float.h"
#include "src/wanderer/random15.h"
#include "tests/support/actor_shape_desc_writer.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/rbb_writer.h"
#include "tests/support/wcs_writer.h"

namespace {
namespace robj_render_test {

using robj_test::TestModel;
using zelk_test::rop_row;
using zelk_test::RopSpec;

// The full mask 13374 is bits 1 to 5, 10, 12 and 13. The attributes decide over two parts of it,
// 1040 (bits 4 and 10) and 8192 (bit 13), and bit 26 of flagsA takes away 12 (bits 2 and 3).
// Attribute 0x10 alone keeps the 1040 and loses the 8192; 0x8000 alone does the reverse.
TEST(ReactivePassMask, DropsThePassesTheModelAndRowHaveNoUseFor) {
    struct Case {
        uint32_t attributes, flagsA, mask;
    };
    const Case cases[] = {
        {0, 1u << 26, 4130},                          // 13374 - 1040 - 8192 - 12
        {0x1 | 0x100, 0, 13374},
        {0x10, 0, 13374 - 8192},
        {0x8000, 0, 13374 - 1040},
        {0x11 | 0xFF00, 1u << 26, 13374 - 12},
        {0x2, 0x2000000, 13374 - 1040 - 8192},  // neither a lit bit nor a sorted one; bit 25 is not bit 26
    };
    for (const Case& c : cases) EXPECT_EQ(ReactivePassMask(c.attributes, c.flagsA), c.mask) << c.attributes;
}

// Extends the base world with an empty collision world, a mission word with its bits all set, and
// a store for the hand-made models. Tests that need another mission word change it after SetUp.
class ReactiveRender : public robj_test::World {
protected:
    void SetUp() override {
        World::SetUp();
        ct::reset_world(0);
        // Bit 30 is among the bits set here. With the word at 0, the rigid-body test below finds a
        // chair's body switched off, so a fixture that started from 0 would change what the body
        // tests see.
        MissionAttributeStandIn = 0xFFFFFFFFu;
    }
    void TearDown() override {
        actions.DestroyAll();  // the objects go before the models they were built from
        objects.clear();
        World::TearDown();
        // The collision world is reached through free functions and outlives the fixture. A floor
        // added by one test would otherwise still be there for the rays of the next.
        ct::reset_world(0);
    }
    // Starts the layer with rows named in order, every row on model 0 with the given inline blocks.
    void StartRows(std::vector<ArmsParameter> rows, std::vector<uint8_t> collision = {},
                   std::vector<uint8_t> rigidBody = {}, bool big = false) {
        // The blocks go into the model as they are given. A caller that passes `big` must
        // therefore have built them in the same byte order, as Check and the compound test do.
        RopSpec spec;
        spec.rows = std::move(rows);
        zelk_test::RopModel m = robj_test::NamedModel("thing");
        m.collision = std::move(collision);
        m.rigid_body = std::move(rigidBody);
        spec.models = {m};
        Start(spec, big, {"thing"});
    }
    // Places an object of the named row at (1, 2, 3) without rotation; many expected numbers below
    // rest on that place. Rows are named in capitals and looked up here in lower case. Where a
    // test has not loaded the kind's files, the new object has no render record yet, and the test
    // hands it a model through the Create...FromModel calls.
    reactive_object* Spawn(const char* name, int32_t fragment = 0) {
        const std::vector<uint8_t> key = KindKey(name);
        const float rotation[4] = {0, 0, 0, 1};
        uint32_t id = arms->DrawFreshId();
        reactive_object* o = arms->SpawnObject(key.data(), &id, EntityVec4{1, 2, 3, 0}, rotation, 1, 0, 0, fragment);
        return o;
    }
    // Owns the models for the length of the test, since objects and draw records point into them.
    // Holding them by unique_ptr keeps their addresses fixed when the vector grows with a second
    // Model call.
    std::vector<std::unique_ptr<TestModel>> objects;
    TestModel* Model(std::vector<std::string> names) {
        objects.push_back(std::make_unique<TestModel>(std::move(names)));
        return objects.back().get();
    }
};

// Follows one object through CreateRenderFromModel: what the record takes from the object's state,
// its row and the model's bounds, and which kind of draw node is registered for it.
TEST_F(ReactiveRender, TheRenderRecordIsTheFirstGeometryWithARegisteredDrawNode) {
    ArmsParameter chair = rop_row("CHAIR", 0);
    chair.flags_a = 1u << 26;
    ArmsParameter umbrella = rop_row("UMBRELLA", 0);
    umbrella.object_class = 12;
    StartRows({chair, umbrella});
    TestModel* model = Model({"root", "leg"});
    // bounds[0] is the centre of the model's box and bounds[1] its half extents. The centre
    // becomes the object's centre_offset, and a half height of 0.05 lies below the 0.06 limit for
    // flat models.
    model->model.bounds[0][0] = 0.25f;
    model->model.bounds[0][1] = 0.5f;
    model->model.bounds[1][1] = 0.05f;  // flat

    reactive_object* o = Spawn("chair");
    ASSERT_NE(o, nullptr);
    // Both bits are set before the record is made, because the record takes its light bank and its
    // opacity from the object's state at that moment. Fading in means that it starts at opacity 0.
    o->state |= 1u << 13;    // lit by the characters' light set
    o->state2 |= 1u << 6;    // fading in
    o->CreateRenderFromModel(&model->model);
    geomRigidMesh* g = o->RenderRecord();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(o->body_count, 2);
    EXPECT_EQ(o->centre_offset[0], 0.25f);
    EXPECT_EQ(o->centre_offset[1], 0.5f);
    EXPECT_NE(o->state2 & (1u << 2), 0u) << "a model under 0.06 half height is flat";
    EXPECT_EQ(g->m_lightBank, 0u);
    EXPECT_EQ(g->m_maxOpacity, 0.0f);
    EXPECT_EQ(g->m_castsShadow, 0) << "flags_a bit 26 casts no shadow";
    EntityVec4 at;
    g->GetPosition(&at);
    EXPECT_EQ(at.x, 1.0f);
    EXPECT_EQ(at.z, 3.0f);
    // The ground point carries the object's own height in y and the floor's height in w. No ground
    // ray has been read yet, so w is still 0.
    EXPECT_EQ(g->m_groundPoint.y, 2.0f);
    EXPECT_EQ(g->m_groundPoint.w, 0.0f);
    ASSERT_NE(o->Renderers().first(), nullptr);
    auto* r = dynamic_cast<renderMesh*>(o->Renderers().first()->element);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->IsRegistered());
    // Equal to the first case of the ReactivePassMask test: attributes with neither a lit nor a
    // sorted bit, and flags_a bit 26 set, give 13374 - 1040 - 8192 - 12 = 4130.
    EXPECT_EQ(r->GetPassMask(), 4130u);
    EXPECT_EQ(r->GetGeometry(), g);
    o->CreateRenderFromModel(&model->model);
    EXPECT_EQ(o->Geometries().first()->next, nullptr) << "a second call makes no second record";

    // A row of object class 12 gets a renderUmbrella as its draw node, where the chair got a plain
    // renderMesh. The umbrella manager is expected to exist by then.
    reactive_object* u = Spawn("umbrella");
    ASSERT_NE(u, nullptr);
    u->CreateRenderFromModel(&model->model);
    ASSERT_NE(u->Renderers().first(), nullptr);
    EXPECT_NE(dynamic_cast<renderUmbrella*>(u->Renderers().first()->element), nullptr);
    EXPECT_NE(GetUmbrellaManager(), nullptr);
}

// A kind that borrows another model's mesh keeps its own textures: entry i of its model's list, in the set of
// the borrowed mesh's loader, not the borrowed model's own list.
TEST_F(ReactiveRender, AKindWithAMeshModelTakesTheTexturesOfItsOwnModelsList) {
    RopSpec spec;
    ArmsParameter sign = rop_row("SIGN", 0);
    // class_params[1] is an index into the file's models, here 1 for "carrier", while the row
    // itself stands on model 0, "thing".
    sign.class_params[1] = 1;  // the mesh of model 1
    spec.rows = {sign};
    // The number lists are indices into spec.textures. "thing" lists sign_a and sign_b, so the
    // kind's textures 0 and 1 are those two. "carrier" lists index 1 alone, so the name of entry
    // 0, which is read from the borrowed model, is sign_b although texture 0 is sign_a.
    spec.models = {robj_test::NamedModel("thing", {0, 1}), robj_test::NamedModel("carrier", {1})};
    spec.textures = {{"sign_a", 10}, {"sign_b", 10}};
    Start(spec, false, {"thing", "carrier"}, {"sign_a", "sign_b"});
    RequestReactiveObjectKind(0, 1);
    // The texture getters are read after the requested files have been settled; the count and the
    // pointers come from the loaded kind.
    Settle();
    ASSERT_EQ(GetReactiveObjectTextureCount(0), 2u);
    const CFileTexture* first = GetReactiveObjectTexture(0, 0);
    const CFileTexture* second = GetReactiveObjectTexture(0, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(std::strstr(first->path, "sign_a"), nullptr) << first->path;
    EXPECT_NE(std::strstr(second->path, "sign_b"), nullptr) << second->path;
    // The names, unlike the textures, come from the borrowed model's list.
    EXPECT_STREQ(GetReactiveObjectTextureName(0, 0), "sign_b");
}

// Textures are matched to the model's entries by name and not by position. The test swaps a
// prepared texture list into the kind's mesh, spawns an object so that its record is built from
// that list, and puts the old list back at the end.
TEST_F(ReactiveRender, AKindWithAMeshModelDrawsItsTexturesInPlaceOfTheModelsOfTheSameName) {
    RopSpec spec;
    ArmsParameter sign = rop_row("SIGN", 0);
    // Index 0 is a real model, here the row's own, and does not mean "none". The plain row keeps
    // the value rop_row gave it and counts as a kind without a mesh model.
    sign.class_params[1] = 0;  // a mesh model
    ArmsParameter plain = rop_row("PLAIN", 0);
    spec.rows = {sign, plain};
    spec.models = {robj_test::NamedModel("thing", {0, 1})};
    spec.textures = {{"sign_a", 10}, {"sign_b", 10}};
    Start(spec, false, {"thing"}, {"sign_a", "sign_b"});
    RequestReactiveObjectKind(0, 1);
    Settle();
    ASSERT_EQ(GetReactiveObjectTextureCount(0), 2u);
    const CFileTexture* a = GetReactiveObjectTexture(0, 0);
    const CFileTexture* b = GetReactiveObjectTexture(0, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The id is cast to uint32_t for the expected table below, where a negative id would turn into
    // a huge number.
    ASSERT_GE(a->texture, 0);
    // The kind's own model names three textures; the set-up at spawn builds the render record from it.
    CMesh* mesh = GetReactiveObjectMesh(0);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->model, nullptr);
    vqd::cgs_model& model = *mesh->model;
    // The names stand in the reverse order of the kind's textures, after one that matches nothing.
    // Entry 0 ("other") keeps the model's own handle, 11, which is id 10; entry 1 carries the name
    // of texture 1 and becomes b; entry 2 carries the name of texture 0 and becomes a.
    uint32_t handles[3] = {11, 12, 13};
    std::vector<vqd::gs_name_key> keys(3);
    MakeNameKey(keys[0].bytes, "other");
    MakeNameKey(keys[1].bytes, GetReactiveObjectTextureName(0, 1));
    MakeNameKey(keys[2].bytes, GetReactiveObjectTextureName(0, 0));
    uint32_t* const savedHandles = model.texture_handles;
    vqd::gs_name_key* const savedKeys = model.texture_keys;
    const uint32_t savedCount = model.texture_count;
    model.texture_handles = handles;
    model.texture_keys = keys.data();
    model.texture_count = 3;
    // The list has to be in place before this call, because the record's texture table is built
    // during the spawn.
    reactive_object* o = Spawn("sign");
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->RenderRecord(), nullptr);
    // Texture ids: the model keeps handles (id + 1).
    const std::vector<uint32_t> expected = {10, uint32_t(b->texture), uint32_t(a->texture)};
    EXPECT_EQ(o->RenderRecord()->TextureTable(), expected);
    geomRigidMesh* g = o->RenderRecord();
    // With these two pointers set, the record takes its visibility and depth from outside.
    // IsVisible is called before the draw, as in the pass test below.
    uint8_t seen = 1;
    float depth = -5.0f;
    g->m_externalVisible = &seen;
    g->m_externalDepth = &depth;
    g->IsVisible(0);
    ASSERT_EQ(g->DrawOpaque13(), 1);
    // Compares addresses, not contents: the draw is handed the record's own table, so that table
    // has to stay in place as long as the draw refers to it.
    EXPECT_EQ(LastRigidModelDraw().textureTable, g->TextureTable().data()) << "the draw uses the table";
    EXPECT_EQ(LastRigidModelDraw().textureCount, 3u);
    reactive_object* p = Spawn("plain");
    ASSERT_NE(p, nullptr);
    // The plain object may have no record at this point, so its table is looked at when there is
    // one. An empty table means that the model's own textures are used.
    if (p->RenderRecord() != nullptr) {
        EXPECT_TRUE(p->RenderRecord()->TextureTable().empty()) << "a kind without a mesh model keeps the model's";
    }
    // `handles` and `keys` end with this function, while the mesh belongs to the loaded kind and
    // is still there in TearDown. Left in place, the pointers would lead to dead memory.
    model.texture_handles = savedHandles;
    model.texture_keys = savedKeys;
    model.texture_count = savedCount;
}

// DrawBody takes no argument and reads the pass from SceneCameras.currentPass. The test sets that
// word for one pass after another and watches the count of rigid-model draws to see whether the
// pass drew the record.
TEST_F(ReactiveRender, EachScenePassDrawsTheRecordsRoutineWithTheCurrentPalette) {
    StartRows({rop_row("BAT", 0)});
    TestModel* model = Model({"root"});
    reactive_object* o = Spawn("bat");
    ASSERT_NE(o, nullptr);
    o->CreateRenderFromModel(&model->model);
    o->CreatePalettesFromModel(&model->model);
    // SyncPose writes the pose into a palette, so the palettes have to be made first. The record
    // then points at the palette that the object's palette_index names.
    o->SyncPose(0);
    geomRigidMesh* g = o->RenderRecord();
    ASSERT_NE(g, nullptr);
    uint8_t seen = 1;
    float depth = -5.0f;
    g->m_externalVisible = &seen;
    g->m_externalDepth = &depth;
    g->IsVisible(0);
    auto* r = static_cast<renderMesh*>(o->Renderers().first()->element);
    struct Case {
        int32_t pass;
        bool draws;
    };
    const Case cases[] = {{2, true}, {4, true}, {5, true}, {10, true}, {12, true}, {13, true}, {0, false}, {7, false}, {18, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass);
        // The comparison further down asks for a higher count and not for exactly one more, so a
        // pass may issue several draws for one record.
        const uint32_t before = RigidModelDrawCount();
        SceneCameras.currentPass = c.pass;
        r->DrawBody();
        EXPECT_EQ(RigidModelDrawCount() > before, c.draws);
        // After a pass that draws nothing, LastRigidModelDraw still describes an earlier pass, so
        // its fields are read just where a draw is expected.
        if (c.draws) {
            EXPECT_EQ(LastRigidModelDraw().model, &model->model);
            EXPECT_EQ(LastRigidModelDraw().palette, g->CurrentMatrices());
        }
    }
    // The word is global. Without this, code that runs later would find itself in pass 18, the
    // last case of the table.
    SceneCameras.currentPass = -1;
    EXPECT_EQ(g->Palette(), o->body_block.palettes[o->palette_index]) << "the record reads the object's palette";
}

// An object has two palettes, and a hand-over writes the one not in use and makes it current. The
// partner gets position, rotation and the flip in the same call, so a pair stays in step.
TEST_F(ReactiveRender, PoseHandOverFlipsThePalettesAndCarriesThePartner) {
    StartRows({rop_row("BOX", 0)});
    TestModel* model = Model({"root"});
    reactive_object* a = Spawn("box");
    reactive_object* b = Spawn("box");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (reactive_object* o : {a, b}) {
        o->CreateRenderFromModel(&model->model);
        o->CreatePalettesFromModel(&model->model);
    }
    a->partner = b;
    // Quaternion x, y, z, w for a quarter turn about y: the sine and cosine of half the angle, 45
    // degrees, are both 0.7071.
    const float turn[4] = {0, 0.70710678f, 0, 0.70710678f};
    a->SetRotation(turn);
    a->SetPosition(EntityVec4{5, 0, -1, 0});
    // SetPosition keeps the place the object had before, here the spawn's x of 1, while the
    // rotation to draw follows SetRotation at once, before any SyncPose.
    EXPECT_EQ(a->prev_position.x, 1.0f);
    EXPECT_EQ(a->draw_rotation[1], turn[1]);
    const int32_t start = a->palette_index;
    a->SyncPose(0);
    // The index is 0 or 1, so the exclusive or with 1 picks the other palette. After the second
    // call it is back at `start`, which makes that palette the one written last and the one
    // examined below.
    EXPECT_EQ(a->palette_index, start ^ 1);
    a->SyncPose(0);
    EXPECT_EQ(a->palette_index, start) << "two hand-overs in a frame flip twice";
    EXPECT_EQ(a->RenderRecord()->Palette(), a->body_block.palettes[start]);
    // The palette holds the node's world matrix: the object's turn and position.
    const float* m = a->body_block.palettes[start][0];
    // Elements 12 to 14 hold the translation. The first four elements are where the x axis goes:
    // after the quarter turn about y it points along -z, hence -1 in element 2.
    EXPECT_NEAR(m[12], 5.0f, 1e-5f);
    EXPECT_NEAR(m[14], -1.0f, 1e-5f);
    EXPECT_NEAR(m[2], -1.0f, 1e-5f);
    EntityVec4 p;
    b->GetPosition(&p);
    EXPECT_EQ(p.x, 5.0f);
    EXPECT_EQ(b->rotation[1], turn[1]);
    // b began at the same index as a, so two flips bring it back to the same value too. One missed
    // hand-over would leave it at the other index.
    EXPECT_EQ(b->palette_index, start) << "the partner was handed the pose both times";
    EXPECT_EQ(a->effect_matrix[12], 5.0f) << "the effects follow the object's pose";
    EXPECT_NEAR(a->effect_matrix[2], -1.0f, 1e-5f);
    a->partner = nullptr;  // the pieces are torn down one by one here, not as a pair
}

// The limit itself still shows the object: 0.03125 is 1/32 and leaves the hide flag clear, while
// 0.03 lies just below it and sets the flag.
TEST_F(ReactiveRender, AlphaBelowOneThirtySecondHidesTheObjectThisFrame) {
    StartRows({rop_row("CAN", 0)});
    TestModel* model = Model({"root"});
    reactive_object* o = Spawn("can");
    ASSERT_NE(o, nullptr);
    o->SetAlpha(0.0f);  // no record yet: nothing
    o->CreateRenderFromModel(&model->model);
    geomRigidMesh* g = o->RenderRecord();
    o->SetAlpha(0.03125f);
    EXPECT_EQ(g->m_maxOpacity, 0.03125f);
    EXPECT_EQ(g->m_options & kMeshOptHideOneFrame, 0u);
    o->SetAlpha(0.03f);
    EXPECT_NE(g->m_options & kMeshOptHideOneFrame, 0u);
}

// The attachment map names each weapon-collision record's node, in either byte order of the file.
class ReactiveAttachMap : public ReactiveRender {
protected:
    // `version`, when given, replaces the block's version word: the parameter file's own blocks have the
    // variable layout whatever that word says.
    void Check(bool big, uint32_t version = 0) {
        // Checks how the records' name indices become node indices of the model. Record 0 names
        // entry 1, "blade", which is node 2 of root, grip, blade; record 3 names entry 0, "grip",
        // which is node 1. A record with index -1, a name the model lacks and a record too short
        // to hold the word all give -1.
        std::vector<zelk_test::WcsRecord> records(5);
        records[0].node = 1;   // "blade"
        records[1].node = -1;  // the object's own transform
        records[2].node = 2;   // a name the model does not have
        records[3].node = 0;   // "grip"
        records[3].kind = 1;
        records[4].node = 1;   // in a record of a carried kind cut to 8 bytes, which no longer holds it
        records[4].kind = 5;
        std::vector<uint8_t> wcs = zelk_test::wcs_build(records, true, big, -1, {"grip", "blade", "missing"});
        // The size word is patched straight into the finished image, so it must be in the file's
        // byte order. After a 32-byte header and four records of 60 bytes, record 4 begins at byte
        // 272 with its size.
        const uint32_t eight = big ? __builtin_bswap32(8u) : 8u;
        std::memcpy(wcs.data() + 32 + 4 * 60, &eight, 4);
        // The version word lies at byte 8 and is written byte by byte. 0x10000 becomes 00 01 00 00
        // in a big-endian file and 00 00 01 00 in a little-endian one. A version of 0 leaves the
        // word that wcs_build wrote.
        if (version != 0)
            for (int b = 0; b < 4; ++b) wcs[size_t(8 + b)] = uint8_t(version >> (big ? 24 - 8 * b : 8 * b));
        StartRows({rop_row("KNIFE", 0), rop_row("ROCK", 0)}, wcs, {}, big);
        TestModel* model = Model({"root", "grip", "blade"});
        reactive_object* o = Spawn("knife");
        ASSERT_NE(o, nullptr);
        // This call resolves the attachment map as well as making the palettes, because the names
        // can be looked up once the model's node names are known.
        o->CreatePalettesFromModel(&model->model);
        ASSERT_EQ(o->body_block.attach_count, 5u);
        EXPECT_EQ(o->body_block.attach_nodes[0], 2);
        EXPECT_EQ(o->body_block.attach_nodes[1], -1);
        EXPECT_EQ(o->body_block.attach_nodes[2], -1);
        EXPECT_EQ(o->body_block.attach_nodes[3], 1);
        EXPECT_EQ(o->body_block.attach_nodes[4], -1);
        // There is one body slot and one matrix for each of the model's three nodes. The slots
        // start empty, and the second palette is already filled with ones at the corners of the
        // diagonal before any pose is handed over.
        ASSERT_EQ(o->body_block.count, 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(o->body_block.bodies[i], nullptr);
            EXPECT_EQ(o->body_block.palettes[1][i][0], 1.0f);
            EXPECT_EQ(o->body_block.palettes[1][i][15], 1.0f);
        }
    }
    // An older parameter file names a collision file beside the model, of either record layout.
    void CheckSeparateFile(bool variable) {
        // The same lookup for a collision file of its own. Its records keep to the layout chosen
        // by `variable`, and both layouts must lead to the same nodes.
        std::vector<zelk_test::WcsRecord> records(3);
        records[0].node = 1;   // "blade"
        records[1].node = -1;  // the object's own transform
        records[2].node = 0;   // "grip"
        const std::vector<uint8_t> wcs = zelk_test::wcs_build(records, variable, false, -1, {"grip", "blade"});
        RopSpec spec;
        // With this version the collision data is not taken from an inline block; it is handed to
        // Start as a file under the model's name.
        spec.version = 0x10009;
        spec.rows = {rop_row("KNIFE", 0)};
        spec.rows[0].flags_b = kArmsFlagsBNoRigidBodyFile;
        spec.models = {robj_test::NamedModel("thing")};
        Start(spec, false, {"thing"}, {}, {{"object/thing.wcs", std::string(wcs.begin(), wcs.end())}});
        RequestReactiveObjectKind(0, 1);
        Settle();
        // Makes sure that the file has arrived before the spawn. Without collision records the map
        // would have a single empty entry, as the lamp test shows, and the count of 3 below would
        // fail for a less obvious reason.
        ASSERT_NE(GetReactiveObjectCollision(0), nullptr);
        TestModel* model = Model({"root", "grip", "blade"});
        reactive_object* o = Spawn("knife");
        ASSERT_NE(o, nullptr);
        o->CreatePalettesFromModel(&model->model);
        ASSERT_EQ(o->body_block.attach_count, 3u);
        EXPECT_EQ(o->body_block.attach_nodes[0], 2);
        EXPECT_EQ(o->body_block.attach_nodes[1], -1);
        EXPECT_EQ(o->body_block.attach_nodes[2], 1);
    }
};

TEST_F(ReactiveAttachMap, ASeparateFileOfVariableRecords) { CheckSeparateFile(true); }
TEST_F(ReactiveAttachMap, ASeparateFileOfFixedRecords) { CheckSeparateFile(false); }
TEST_F(ReactiveAttachMap, LittleEndian) { Check(false); }
TEST_F(ReactiveAttachMap, BigEndian) { Check(true); }
// The records inside are still of the variable layout. A reader that chose the layout by this
// version word would look for the node words in the wrong places.
TEST_F(ReactiveAttachMap, AnInlineBlockOfAnOlderVersionWordLittleEndian) { Check(false, 0x10000u); }
TEST_F(ReactiveAttachMap, AnInlineBlockOfAnOlderVersionWordBigEndian) { Check(true, 0x10000u); }

// The map has one entry of -1 even when there are no records, so entry 0 can be read without a
// check. Its length has nothing to do with the number of nodes, which is 2 here.
TEST_F(ReactiveRender, AKindWithoutCollisionRecordsHasOneEmptyAttachmentEntry) {
    StartRows({rop_row("LAMP", 0)});
    TestModel* model = Model({"root", "arm"});
    reactive_object* o = Spawn("lamp");
    ASSERT_NE(o, nullptr);
    o->CreatePalettesFromModel(&model->model);
    ASSERT_EQ(o->body_block.attach_count, 1u);
    EXPECT_EQ(o->body_block.attach_nodes[0], -1);
    EXPECT_EQ(o->body_block.count, 2u);
}

// A name takes 32 bytes, so the 64 bytes hold two. Entry 1 fills its field without a terminator
// and is refused, because reading it as a string would run past the table. Entry 2 would begin
// exactly at the end.
TEST(BodyNameTable, RefusesIndicesAndNamesOutsideItsBytes) {
    uint8_t bytes[64] = {};
    std::memcpy(bytes, "first", 5);
    std::memset(bytes + 32, 'x', 32);  // a name without its terminator
    const BodyNameTable table{bytes, bytes + sizeof bytes};
    EXPECT_STREQ(table.Name(0), "first");
    EXPECT_EQ(table.Name(1), nullptr);
    EXPECT_EQ(table.Name(2), nullptr);
    EXPECT_EQ(table.Name(-1), nullptr);
    // The offset must not be worked out in 32 bits: 0x7FFFFFFF times 32 would wrap to -32 and slip
    // past a check against the end.
    EXPECT_EQ(table.Name(0x7FFFFFFF), nullptr);
    // A default table has no bytes, so even index 0 gives null.
    const BodyNameTable none{};
    EXPECT_EQ(none.Name(0), nullptr);
}

// The name table of a collision image is found through its header word: one that points past the image's
// bytes gives no table, whose names would be read beyond them.
TEST(BodyNameTable, AnImageWhoseTableLiesPastItsBytesHasNoNames) {
    // The first image is intact and shows that the name can be found. The second differs from it
    // in one word, so a null name can come from that word alone.
    std::vector<uint8_t> wcs = zelk_test::wcs_build({zelk_test::WcsRecord{}}, true, false, -1, {"grip"});
    const KindImage good = MakeKindImage(wcs.data(), wcs.size(), false);
    ASSERT_STREQ(good.names.Name(0), "grip");
    // The header word at byte 24 tells where the name table starts. It is set 64 bytes beyond the
    // end of the image.
    const uint32_t past = uint32_t(wcs.size() + 64);
    std::memcpy(wcs.data() + 24, &past, 4);
    const KindImage bad = MakeKindImage(wcs.data(), wcs.size(), false);
    // A bad table costs the image its names but not the image itself, whose pointer is still
    // handed out.
    EXPECT_EQ(bad.image, wcs.data());
    EXPECT_EQ(bad.names.Name(0), nullptr);
}

// A shape's node word lies at 24, a compound's at its first child's (40): a record whose bytes end before
// that word has none, whatever follows it.
TEST(BodyNameTable, ARecordEndingBeforeItsNodeWordHasNoNode) {
    std::vector<uint8_t> bytes(64, 0);
    const uint32_t node = 3, compound = 0x7FFFFFFF;
    // Both possible places are filled with 3, so an answer of -1 can come from the length alone
    // and not from an empty word.
    std::memcpy(bytes.data() + 24, &node, 4);
    std::memcpy(bytes.data() + 40, &node, 4);
    // The node word takes bytes 24 to 27, so 28 bytes are just enough and 24 are not.
    EXPECT_EQ(ShapeRecordNameIndex(bytes.data(), 28), 3);
    EXPECT_EQ(ShapeRecordNameIndex(bytes.data(), 24), -1);
    // The value 0x7FFFFFFF in the word at byte 4 marks a compound. The node word is then looked
    // for at 40, which takes a record of at least 44 bytes; the valid word at 24 no longer counts.
    std::memcpy(bytes.data() + 4, &compound, 4);
    EXPECT_EQ(ShapeRecordNameIndex(bytes.data(), 44), 3);
    EXPECT_EQ(ShapeRecordNameIndex(bytes.data(), 40), -1);
}

// A shape tied to a named node is placed by that node's matrix in the palette and not by the
// object's own position. The test moves the node's matrix by hand and expects both the triangle
// and the segment query to follow.
TEST_F(ReactiveRender, ShapeQueriesPlaceANamedNodesShapeByTheNodePalette) {
    zelk_test::DescMaterial onHand;
    onHand.node = 0;
    const std::vector<uint8_t> rbb = zelk_test::rbb_build(
        {zelk_test::RbbShape{zelk_test::desc_sphere({0, 0, 0}, 0.5f, onHand)}}, false, -1, {"hand"});
    StartRows({rop_row("CHAIR", 0)}, {}, rbb);
    TestModel* model = Model({"root", "hand"});
    reactive_object* o = Spawn("chair");
    ASSERT_NE(o, nullptr);
    // Makes a triangle in the plane z = 0.3, around the given x. A sphere of radius 0.5 centred on
    // z = 0 reaches it. At y = 0 the triangle is 2.5 wide to either side, so the one around 0
    // stays far from a sphere at x = 10.
    const auto near = [](float x) {
        return MakeMeshTriangle(ct::vec4{x - 5, -5, 0.3f, 0}, ct::vec4{x, 5, 0.3f, 0}, ct::vec4{x + 5, -5, 0.3f, 0});
    };
    EXPECT_EQ(ObjectHitsTriangle(o, near(0.0f)), 0) << "no render record yet";
    o->CreateRenderFromModel(&model->model);
    o->CreatePalettesFromModel(&model->model);
    ASSERT_NE(o->RenderRecord(), nullptr);
    // The hand node's pose is 10 m along x in both palettes.
    for (float(*palette)[16] : o->body_block.palettes) {
        ASSERT_NE(palette, nullptr);
        // Element 12 is the x translation. Both palettes are changed, so the outcome does not
        // depend on which of them is current.
        palette[1][12] = 10.0f;
    }
    EXPECT_EQ(ObjectHitsTriangle(o, near(10.0f)), 1) << "the sphere follows its node";
    EXPECT_EQ(ObjectHitsTriangle(o, near(0.0f)), 0) << "and left the object's origin";
    ct::vec4 axis, contact;
    // Runs down the z axis at x = 10, through the moved sphere, with no thickness of its own.
    const ct::segment down = ct::make_segment(ct::vec4{10, 0, 5, 0}, ct::vec4{10, 0, -5, 0}, 0.0f);
    ASSERT_EQ(ObjectSegmentHit(o, &axis, &contact, down), 1);
    EXPECT_NEAR(contact.x, 10.0f, 1e-4f);
}

// Of the shapes a segment meets, the query answers the one nearest the segment's start, from either end.
TEST_F(ReactiveRender, TheSegmentQueryAnswersTheShapeNearestItsStart) {
    // Two spheres lie on the segment's line, at z -2 and 2 from the object. Casting from both ends
    // means that a query answering the first or the last shape of the list would fail in one of
    // the two directions.
    const std::vector<uint8_t> rbb = zelk_test::rbb_build({zelk_test::RbbShape{zelk_test::desc_sphere({0, 0, -2}, 0.5f)},
                                                           zelk_test::RbbShape{zelk_test::desc_sphere({0, 0, 2}, 0.5f)}},
                                                          false);
    StartRows({rop_row("CHAIR", 0)}, {}, rbb);
    TestModel* model = Model({"root"});
    reactive_object* o = Spawn("chair");
    ASSERT_NE(o, nullptr);
    o->CreateRenderFromModel(&model->model);
    o->CreatePalettesFromModel(&model->model);
    EntityVec4 p;
    o->GetPosition(&p);
    for (float from : {5.0f, -5.0f}) {
        SCOPED_TRACE(from);
        const ct::segment s =
            ct::make_segment(ct::vec4{p.x, p.y, p.z + from, 0}, ct::vec4{p.x, p.y, p.z - from, 0}, 0.0f);
        ct::vec4 axis, contact;
        ASSERT_EQ(ObjectSegmentHit(o, &axis, &contact, s), 1);
        // From +5 the segment first meets the sphere around 2 on its near side, at 2 + 0.5 = 2.5
        // above the object; from -5 it is the mirrored point, -2.5.
        EXPECT_NEAR(contact.z, p.z + (from > 0 ? 2.5f : -2.5f), 1e-3f);
    }
}

// Shows how the row's object class and the mission word decide whether a body is made and whether
// it starts switched on, and that releasing an object or breaking it takes its actor off the
// physics list. The three rows share one model and one block of rigid-body data, so a difference
// comes from class, state or mission.
TEST_F(ReactiveRender, TheBodyIsTheShapeOfTheRigidBodyDataOrAFallbackSphere) {
    const std::vector<uint8_t> rbb = zelk_test::rbb_build(
        {zelk_test::RbbShape{zelk_test::desc_box({0, 0.5f, 0}, {0.2f, 0.5f, 0.2f})}}, false, -1, {"root"});
    ArmsParameter chair = rop_row("CHAIR", 0);
    ArmsParameter statue = rop_row("STATUE", 0);
    statue.object_class = 10;
    ArmsParameter coin = rop_row("COIN", 0);
    coin.object_class = 9;
    StartRows({chair, statue, coin}, {}, rbb);
    MissionAttributeStandIn = 0x40000000u;  // a battle: nothing is fixed in place, bodies stay on
    TestModel* model = Model({"root"});

    reactive_object* o = Spawn("chair");
    ASSERT_NE(o, nullptr);
    o->state &= ~kObjDormant;  // awake, as the weapons manager's first update leaves a placed object
    o->CreatePalettesFromModel(&model->model);
    o->CreateBodyFromModel(&model->model);
    ops::ActorShape* actor = o->MainActor();
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(o->MainActor(), actor);
    EXPECT_EQ(actor->Kind(), ops::ShapeKind::Box);
    EXPECT_EQ(actor->GetGroup(), 6u);
    // The actor carries the object's id, which is what leads from an actor back to its object.
    EXPECT_EQ(actor->user_word, o->GetId());
    EXPECT_FALSE(actor->Disabled());
    // The offset is taken from the box in the rigid-body data, whose centre lies at y 0.5.
    EXPECT_NEAR(o->centre_offset[1], 0.5f, 1e-5f);

    reactive_object* s = Spawn("statue");
    s->CreatePalettesFromModel(&model->model);
    s->CreateBodyFromModel(&model->model);
    EXPECT_EQ(s->MainActor(), nullptr) << "class 10 has no body";

    reactive_object* c = Spawn("coin");
    c->CreatePalettesFromModel(&model->model);
    c->CreateBodyFromModel(&model->model);
    ASSERT_NE(c->MainActor(), nullptr);
    EXPECT_TRUE(c->MainActor()->Disabled()) << "class 9 waits switched off";

    MissionAttributeStandIn = 0;  // neither mission bit 30, an escape nor a pursuit
    reactive_object* d = Spawn("chair");
    d->CreatePalettesFromModel(&model->model);
    d->CreateBodyFromModel(&model->model);
    ASSERT_NE(d->MainActor(), nullptr);
    EXPECT_TRUE(d->MainActor()->Disabled());
    MissionAttributeStandIn = 0xFFFFFFFFu;

    // Counts are compared with this value and not with fixed numbers, as the coin and the second
    // chair have bodies on the list too. Releasing the first chair gives one less, and breaking
    // the coin two less.
    const int32_t before = ops::actor_shape_list().count;
    o->ReleaseBodies();
    EXPECT_EQ(o->MainActor(), nullptr);
    EXPECT_EQ(ops::actor_shape_list().count, before - 1);
    // A break takes the body out of the physics world at once.
    c->PlayBreakEffects(nullptr);
    EXPECT_EQ(c->MainActor(), nullptr);
    EXPECT_EQ(c->MainActor(), nullptr);
    EXPECT_EQ(ops::actor_shape_list().count, before - 2);
}

// Rigid-body data that opens with a compound, a head followed by its children, gives the object a compound
// body of those children in either byte order of the parameter file.
class ReactiveRenderByteOrder : public ReactiveRender, public testing::WithParamInterface<bool> {};

TEST_P(ReactiveRenderByteOrder, ACompoundInTheRigidBodyDataIsTheBody) {
    const bool big = GetParam();
    // A shape with an empty description and a list of children is written as a compound. The block
    // must have the same byte order as the file that StartRows makes around it.
    const std::vector<uint8_t> rbb = zelk_test::rbb_build(
        {zelk_test::RbbShape{{}, {zelk_test::desc_box({0, 0.5f, 0}, {0.2f, 0.5f, 0.2f}),
                                  zelk_test::desc_sphere({0.5f, 0, 0}, 0.25f)}}},
        big, -1, {"root"});
    StartRows({rop_row("CHAIR", 0)}, {}, rbb, big);
    TestModel* model = Model({"root"});
    reactive_object* o = Spawn("chair");
    ASSERT_NE(o, nullptr);
    o->CreatePalettesFromModel(&model->model);
    o->CreateBodyFromModel(&model->model);
    ops::ActorShape* actor = o->MainActor();
    ASSERT_NE(actor, nullptr);
    ASSERT_EQ(actor->Kind(), ops::ShapeKind::Complex);
    // The cast holds because the kind was asserted to be Complex just above.
    const vqd::cphys_rigid_complex& body = static_cast<ops::RigidActorShape*>(actor)->complex_body();
    ASSERT_EQ(body.child_count, 2u);
    // The children keep the order they have in the data, box first and sphere second.
    EXPECT_EQ(body.children[0]->kind, vqd::kShapeBox);
    EXPECT_EQ(body.children[1]->kind, vqd::kShapeSphere);
}
INSTANTIATE_TEST_SUITE_P(BothOrders, ReactiveRenderByteOrder, testing::Bool());

TEST_F(ReactiveRender, WithoutRigidBodyDataTheBodyIsASphereAtTheModelsCentre) {
    StartRows({rop_row("BOTTLE", 0)});
    TestModel* model = Model({"root"});
    // Index 1 of the first row is the y of the box's centre. It comes back as the object's
    // centre_offset, since there is no rigid-body data to take one from.
    model->model.bounds[0][1] = 0.3f;
    model->model.bounds[0][3] = 0.2f;
    reactive_object* o = Spawn("bottle");
    o->CreatePalettesFromModel(&model->model);
    o->CreateBodyFromModel(&model->model);
    ASSERT_NE(o->MainActor(), nullptr);
    EXPECT_EQ(o->MainActor()->Kind(), ops::ShapeKind::Sphere);
    EXPECT_NEAR(o->centre_offset[1], 0.3f, 1e-6f);
}

// A thrown weapon of class 6 keeps its flight group when its body is made again; other flying bodies
// settle in group 9.
TEST_F(ReactiveRender, FlyingBodiesSettleExceptAClassSixWeapon) {
    // The exception hangs on weapon_class and not on object_class, the field that the coin and
    // statue tests use.
    ArmsParameter spear = rop_row("SPEAR", 0);
    spear.weapon_class = 6;
    StartRows({spear, rop_row("PIPE", 0)});
    TestModel* model = Model({"root"});
    struct Case {
        const char* kind;
        uint32_t group;
        bool settles;
    };
    const Case cases[] = {{"spear", 6, false}, {"pipe", 9, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        reactive_object* o = Spawn(c.kind);
        ASSERT_NE(o, nullptr);
        // Together these two bits put the object in flight. They are set before the body is made,
        // because CreateBodyFromModel reads them to choose the group.
        o->state |= 1u << 4;
        o->state2 |= 1u << 3;
        o->CreatePalettesFromModel(&model->model);
        o->CreateBodyFromModel(&model->model);
        ASSERT_NE(o->MainActor(), nullptr);
        EXPECT_EQ(o->MainActor()->GetGroup(), c.group);
        // A body that settles swaps its state: bit 3 of state2 goes and bits 1 and 8 come. The
        // spear keeps bit 3 and gets neither of the others.
        EXPECT_EQ((o->state2 & (1u << 1)) != 0, c.settles);
        EXPECT_EQ((o->state2 & (1u << 8)) != 0, c.settles);
        EXPECT_EQ((o->state2 & (1u << 3)) != 0, !c.settles);
        // A settled body no longer collides with the groups behind mask bits 0, 1 and 4.
        if (c.settles) { EXPECT_EQ(o->MainActor()->GetMask() & 0x13u, 0u); }
    }
}

// The layout lends the object six words: visibility, depth and box for the object, then the same
// three for its shadow. The record reads the first two of each group through pointers, and the
// object fills in the box for the layout.
TEST_F(ReactiveRender, LayoutVisibilityDrivesTheRecordAndPlacesTheObjectsBox) {
    StartRows({rop_row("SIGN", 0)});
    TestModel* model = Model({"root"});
    model->model.bounds[0][1] = 1.0f;
    model->model.bounds[1][0] = 0.5f;
    model->model.bounds[1][1] = 1.0f;
    model->model.bounds[1][2] = 0.25f;
    reactive_object* o = Spawn("sign");
    o->CreateRenderFromModel(&model->model);
    o->CreatePalettesFromModel(&model->model);
    o->SyncPose(0);
    uint8_t visible = 1, shadowVisible = 0;
    float value = -3.0f, shadowValue = 0.0f;
    ct::orbox box{}, shadowBox{};
    void* slots[6] = {&visible, &value, &box, &shadowVisible, &shadowValue, &shadowBox};
    // A precondition: with a light manager present the shadow's box would be worked out as well,
    // and its word would be kept, as the next test expects.
    ASSERT_EQ(GetLightManager(), nullptr);
    o->SetLayoutVisibility(slots);
    geomRigidMesh* g = o->RenderRecord();
    EXPECT_EQ(g->m_externalVisible, &visible);
    EXPECT_EQ(g->m_externalDepth, &value);
    EXPECT_EQ(g->m_externalShadow, &shadowVisible);
    // The object's box: the model's box at the object's place (1, 2, 3).
    EXPECT_NEAR(box.centre.x, 1.0f, 1e-5f);
    // The object stands at y 2 and the model's centre lies 1 above its origin, which gives 3.
    EXPECT_NEAR(box.centre.y, 3.0f, 1e-5f);
    EXPECT_NEAR(box.half.y, 1.0f, 1e-5f);
    EXPECT_EQ(o->layout_visibility[3], nullptr) << "without a light manager the shadow's word is cleared";
    EXPECT_EQ(g->m_externalShadow, &shadowVisible) << "the record keeps its copy";
    // The ticket is noted so that an unchanged value shows that no new ray was filed.
    const uint32_t ticket = g->m_groundRay;
    o->UpdateGroundRay();
    EXPECT_EQ(g->m_groundRay, ticket) << "an object with a layout record casts no ground ray";
    o->ClearLayoutVisibility();
    for (void* slot : o->layout_visibility) EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(g->m_externalVisible, nullptr);
    EXPECT_EQ(g->m_externalShadow, nullptr);
}

// The shadow's box stands on the floor under the object, as high as its bounds' diagonal, and reaches along
// the light's horizontal direction by twice that diagonal over the light's vertical part.
TEST_F(ReactiveRender, TheShadowBoxEnclosesTheShadowAlongTheLight) {
    // The light comes from a real light manager here, so SetLayoutVisibility goes on to fill the
    // shadow's box. The same post is spawned anew for each light direction.
    StartRows({rop_row("POST", 0)});
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(kLightManagerActionId, nullptr));
    ASSERT_NE(lights, nullptr);
    TestModel* model = Model({"root"});
    model->model.bounds[0][1] = 1.0f;
    model->model.bounds[1][0] = 0.5f;
    model->model.bounds[1][1] = 1.0f;
    model->model.bounds[1][2] = 0.25f;
    // Length of the half extents (0.5, 1, 0.25): the root of 1.3125, about 1.146.
    const float diagonal = std::sqrt(0.25f + 1.0f + 0.0625f);
    struct Case {
        const char* what;
        float light[4];
        float reach;       // half extent along the light
        float along[3];    // the world direction of the box's local z axis
    };
    // For the slanted light the reach is 2 * 1.146 / 0.8, about 2.86. Straight down there is no
    // horizontal direction to follow, so the box keeps the z axis. On the horizon the vertical
    // part is 0, and the reach must not be divided by it; the expected value is that of a vertical
    // part of 1.
    const Case cases[] = {
        {"slanted", {0.6f, -0.8f, 0, 0}, 2.0f * diagonal / 0.8f, {1, 0, 0}},
        {"straight down", {0, -1, 0, 0}, 2.0f * diagonal, {0, 0, 1}},
        {"on the horizon", {0, 0, 1, 0}, 2.0f * diagonal, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lights->SetDirLightDir(1, 0, c.light);
        reactive_object* o = Spawn("post");
        o->CreateRenderFromModel(&model->model);
        o->CreatePalettesFromModel(&model->model);
        o->SyncPose(0);
        uint8_t visible = 1, shadowVisible = 1;
        float value = 0, shadowValue = 0;
        ct::orbox box{}, shadow{};
        void* slots[6] = {&visible, &value, &box, &shadowVisible, &shadowValue, &shadow};
        o->SetLayoutVisibility(slots);
        EXPECT_EQ(o->layout_visibility[3], &shadowVisible);
        // The object's bounds: centre (1, 3, 3), half extents (0.5, 1, 0.25); the floor under it at y 2.
        EXPECT_NEAR(shadow.centre.x, 1.0f, 1e-4f);
        // The centre lies one half height above the floor, so the bottom of the box stands on y 2.
        EXPECT_NEAR(shadow.centre.y, 2.0f + diagonal, 1e-4f);
        EXPECT_NEAR(shadow.centre.z, 3.0f, 1e-4f);
        // Across the light the half width is the horizontal diagonal of the bounds, about 0.559,
        // which covers them whichever way the box is turned.
        EXPECT_NEAR(shadow.half.x, std::sqrt(0.25f + 0.0625f), 1e-4f);
        EXPECT_NEAR(shadow.half.y, diagonal, 1e-4f);
        EXPECT_NEAR(shadow.half.z, c.reach, 1e-4f);
        EXPECT_TRUE(std::isfinite(shadow.half.z));
        // Turns the local z axis by the box's rotation, which shows the direction in which the
        // long side lies.
        const ct::vec4 z = ops::quat_rotate(shadow.rotation, ct::vec4{0, 0, 1, 0});
        EXPECT_NEAR(z.x, c.along[0], 1e-4f);
        EXPECT_NEAR(z.y, c.along[1], 1e-4f);
        EXPECT_NEAR(z.z, c.along[2], 1e-4f);
    }
}

// The ground ray cast one frame is read the next: the shadow's ground point takes the floor's height under
// the object's centre, and a missed ray keeps the height it had.
TEST_F(ReactiveRender, TheGroundRayPlacesTheShadowOnTheFloorAFrameLater) {
    // The frame's tasks run on the job system, so that is started first and, at the end of the
    // test, stopped last.
    ASSERT_EQ(vqd::job_system_start(), 0u);
    ASSERT_EQ(FrameTasksInit(kFrameTaskCapacity), 0u);
    StartRows({rop_row("CRATE", 0)});
    // A floor at height 0.5 under the object.
    ct::quadrangle floor{};
    // The floor reaches from x -4 to 6 and from z -2 to 8, so its middle lies under the object at
    // (1, 3).
    const float corners[4][2] = {{-4, -2}, {-4, 8}, {6, 8}, {6, -2}};
    for (int i = 0; i < 4; ++i) floor.corner[i] = ct::vec4{corners[i][0], 0.5f, corners[i][1], 0};
    floor.normal = ct::vec4{0, 1, 0, 0};
    floor.corner[0].w = 0.5f;
    ASSERT_NE(ct::add_quadrangle(floor, 0, 64, 0), ct::kInvalidHandle);
    TestModel* model = Model({"root"});
    reactive_object* o = Spawn("crate");
    o->CreateRenderFromModel(&model->model);
    o->CreatePalettesFromModel(&model->model);
    geomRigidMesh* g = o->RenderRecord();
    {
        ct::hit_result probe{};
        // A direct cast with the same 64 that the floor was added with. If this fails, the floor
        // is at fault and not the ground ray under test.
        const ct::segment down = ct::make_segment(ct::vec4{1, 2.5f, 3, 0}, ct::vec4{1, -97.5f, 3, 0}, 0.0f);
        ASSERT_NE(ct::segment_cast(&probe, down, 64), 0) << "the floor is in the world";
    }
    // The first hand-over files a ray and keeps its ticket; the result is not there yet, so w
    // stays 0. The ticket is copied because the next hand-over files another ray.
    o->SyncPose(1);
    const uint32_t firstTicket = g->m_groundRay;
    EXPECT_NE(g->m_groundRay, 0u);
    EXPECT_EQ(g->m_groundPoint.w, 0.0f);
    RunPendingSegmentCasts();
    const ct::hit_result* r = WaitSegmentCast(firstTicket);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r->flags & ct::kHitFlag, 0u);
    FrameJobsClose();
    // Reads the first ray's hit at height 0.5 and files a second ray. x and y of the ground point
    // are the object's own place; the floor's height goes into w.
    o->SyncPose(1);
    EXPECT_NEAR(g->m_groundPoint.w, 0.5f, 1e-4f);
    EXPECT_EQ(g->m_groundPoint.x, 1.0f);
    EXPECT_EQ(g->m_groundPoint.y, 2.0f);
    // The second ray runs while the floor is still there, and the world is emptied after that. The
    // next SyncPose reads this second hit and files a third ray, which meets nothing; the last
    // SyncPose reads that miss.
    RunPendingSegmentCasts();
    FrameJobsClose();
    ct::reset_world(0);
    o->SyncPose(1);
    RunPendingSegmentCasts();
    FrameJobsClose();
    o->SyncPose(1);
    EXPECT_NEAR(g->m_groundPoint.w, 0.5f, 1e-4f) << "a miss keeps the last height";
    vqd::job_frame_end();
    FrameTasksShutdown();
    vqd::job_system_stop();
}

// Objects without collision volumes of their own block with one box taken from the model's bounds.
// Class 4 has its height limited.
TEST_F(ReactiveRender, AFixedObjectWithoutVolumesBlocksWithItsModelsBox) {
    ArmsParameter table = rop_row("TABLE", 0);
    table.object_class = 4;
    StartRows({table, rop_row("CRATE", 0)});
    TestModel* model = Model({"root"});
    model->model.bounds[0][1] = 0.6f;
    model->model.bounds[1][0] = 0.5f;
    model->model.bounds[1][1] = 0.6f;  // 1.2 high
    model->model.bounds[1][2] = 0.5f;
    struct Case {
        const char* kind;
        float halfHeight, centreY;
    };
    // Placed at y 2: a class-4 prop is cut to 0.77 with its bottom kept at 2.
    const Case cases[] = {{"table", 0.385f, 2.385f}, {"crate", 0.6f, 2.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        reactive_object* o = Spawn(c.kind);
        o->CreateRenderFromModel(&model->model);
        o->CreatePalettesFromModel(&model->model);
        o->SyncPose(0);
        o->AddStaticCollision();
        ASSERT_EQ(o->collision_parts.size(), 1u);
        EXPECT_NEAR(o->collision_parts[0]->box.half.y, c.halfHeight, 1e-5f);
        EXPECT_NEAR(o->collision_parts[0]->box.centre.y, c.centreY, 1e-5f);
        ASSERT_EQ(arms->fixedObjects.size(), 1u);
        EXPECT_EQ(arms->fixedObjects[0], o);
        // Takes the object out of the layer's list as well as dropping its parts. The next round
        // expects a list of exactly one.
        o->RemoveStaticCollision();
        EXPECT_TRUE(o->collision_parts.empty());
        EXPECT_TRUE(arms->fixedObjects.empty());
    }
}

}  // namespace robj_render_test
}  // namespace

namespace {
namespace robj_render_test {

// Once an object is picked up, thrown or woken, it no longer stands where the layout put it, so
// neither the object nor its record may go on reading the layout's words.
TEST_F(ReactiveRender, TakingThrowingOrWakingWithABodyLetsGoOfTheLayoutsVisibility) {
    StartRows({rop_row("SIGN", 0)});
    TestModel* model = Model({"root"});
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*act)(reactive_object*);
    };
    const Case cases[] = {
        {"taken", [](reactive_object* o) { o->TakeIntoHand(0); }},
        {"thrown",
         [](reactive_object* o) {
             const float v[4] = {0, 0.1f, 0, 0}, spin[4] = {};
             o->Throw(v, spin, 0, 0, 0, 0);
         }},
        {"woken with a moving body",
         [](reactive_object* o) {
             o->DestroyMainActor();
             o->Activate();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reactive_object* o = Spawn("sign");
        ASSERT_NE(o, nullptr);
        o->CreateRenderFromModel(&model->model);
        o->CreatePalettesFromModel(&model->model);
        o->SyncPose(0);
        uint8_t visible = 1, shadowVisible = 1;
        float value = 0.0f, shadowValue = 0.0f;
        ct::orbox box{}, shadowBox{};
        void* slots[6] = {&visible, &value, &box, &shadowVisible, &shadowValue, &shadowBox};
        o->SetLayoutVisibility(slots);
        geomRigidMesh* g = o->RenderRecord();
        ASSERT_EQ(g->m_externalVisible, &visible);
        c.act(o);
        for (void* slot : o->layout_visibility) EXPECT_EQ(slot, nullptr);
        // The record has its own copies of the pointers, so it is checked apart from the object:
        // clearing layout_visibility alone would leave the record reading the old words.
        EXPECT_EQ(g->m_externalVisible, nullptr) << "the record stops reading the layout's words";
        EXPECT_EQ(g->m_externalDepth, nullptr);
        EXPECT_EQ(g->m_externalShadow, nullptr);
    }
}

// Being held is one state bit on the object, mirrored by two options and the shadow kind on the
// record. Taking, releasing and throwing must change both sides together.
TEST_F(ReactiveRender, TheHeldLookMarksTheRecordAsInAHandUntilTheObjectIsLetGo) {
    ArmsParameter bat = rop_row("BAT", 0);
    bat.flags_b = 0x200;  // drawn in mode 8 while held, 4 lying
    ArmsParameter lamp = rop_row("LAMP", 0);
    lamp.flags_a = 0x8000000;  // a fade ramp
    lamp.flags_b = 0x8000;     // kept faded
    StartRows({bat, lamp});
    TestModel* model = Model({"root"});
    reactive_object* o = Spawn("bat");
    ASSERT_NE(o, nullptr);
    o->CreateRenderFromModel(&model->model);
    geomRigidMesh* g = o->RenderRecord();
    // A made-up ticket; any value other than 0 stands for a ray still pending.
    g->m_groundRay = 77;
    o->TakeIntoHand(0);
    EXPECT_NE(o->state & kObjHeldLook, 0u);
    EXPECT_EQ(g->m_options & (kMeshOptFixedOpacity | kMeshOptShadowAboveCamera),
              kMeshOptFixedOpacity | kMeshOptShadowAboveCamera);
    EXPECT_EQ(g->m_shadowKind, 8u);
    EXPECT_EQ(g->m_groundRay, 0u) << "a ground ray pending from the floor is forgotten";
    o->Release(0);
    EXPECT_EQ(o->state & kObjHeldLook, 0u);
    EXPECT_EQ(g->m_options & (kMeshOptFixedOpacity | kMeshOptShadowAboveCamera), 0u);
    EXPECT_EQ(g->m_shadowKind, 4u);
    // A throw lets go of the look as a release does.
    o->TakeIntoHand(0);
    const float v[4] = {0, 0.1f, 0, 0}, spin[4] = {};
    o->Throw(v, spin, 0, 0, 0, 0);
    EXPECT_EQ(o->state & kObjHeldLook, 0u);
    EXPECT_EQ(g->m_options & (kMeshOptFixedOpacity | kMeshOptShadowAboveCamera), 0u);
    EXPECT_EQ(g->m_shadowKind, 4u);

    // The ramp hold of a faded kind is the same bit and the same record flag.
    reactive_object* l = Spawn("lamp");
    ASSERT_NE(l, nullptr);
    l->CreateRenderFromModel(&model->model);
    geomRigidMesh* lg = l->RenderRecord();
    // The argument works in reverse: 0 sets the hold and 1 lifts it.
    l->ApplyRampHold(0);
    EXPECT_NE(l->state & kObjHeldLook, 0u);
    EXPECT_NE(lg->m_options & kMeshOptFixedOpacity, 0u);
    l->ApplyRampHold(1);
    EXPECT_EQ(l->state & kObjHeldLook, 0u);
    EXPECT_EQ(lg->m_options & kMeshOptFixedOpacity, 0u);
}

// The opacity is the remaining lifetime over 30, after the update has taken a frame off. From 16
// that gives 15 / 30 = 0.5; the tolerance of 0.02 rules out 16 / 30, about 0.533. From 0.5 the
// time runs out, the opacity goes to 0 and disposal is requested.
TEST_F(ReactiveRender, AnObjectWhoseLifetimeRunsOutFadesItsRecordOverTheLastThirtyFrames) {
    StartRows({rop_row("CAN", 0)});
    TestModel* model = Model({"root"});
    reactive_object* o = Spawn("can");
    ASSERT_NE(o, nullptr);
    o->CreateRenderFromModel(&model->model);
    geomRigidMesh* g = o->RenderRecord();
    o->lifetime = 16.0f;
    o->UpdateLifetime();
    EXPECT_NEAR(g->m_maxOpacity, 0.5f, 0.02f);
    EXPECT_EQ(o->state & kObjDisposeRequested, 0u);
    o->lifetime = 0.5f;
    o->UpdateLifetime();
    EXPECT_EQ(g->m_maxOpacity, 0.0f);
    EXPECT_NE(o->state & kObjDisposeRequested, 0u);
}

// The object remembers light set 0 by a state bit, while the record holds the number of the set.
// Changing to set 1 must clear the one and write the other.
TEST_F(ReactiveRender, TheLightSetReachesTheRenderRecord) {
    StartRows({rop_row("CAN", 0)});
    TestModel* model = Model({"root"});
    reactive_object* o = Spawn("can");
    ASSERT_NE(o, nullptr);
    o->CreateRenderFromModel(&model->model);
    geomRigidMesh* g = o->RenderRecord();
    o->SetLightSet(0);
    EXPECT_NE(o->state & kObjLightSet0, 0u);
    EXPECT_EQ(g->m_lightBank, 0u);
    o->SetLightSet(1);
    EXPECT_EQ(o->state & kObjLightSet0, 0u);
    EXPECT_EQ(g->m_lightBank, 1u);
}

// A kind whose model carries a sprite sheet of 12 frames at 4 a second (3 s: 180 frames at 60 a second)
// starts the animation of each of its objects at a point drawn from the shared generator; a kind whose model
// does not animate starts none.
TEST_F(ReactiveRender, TheSetUpStartsAnAnimatedModelAtARandomPointOfItsLongestMaterialAnimation) {
    zelk_test::gmd_spec sheet;
    sheet.name = "flag";
    zelk_test::gmd_material material;
    material.flags = 0x8;  // layer 0 is a sprite sheet
    material.mesh_count = 1;
    // The rate of 4 frames a second is stored as a half float among the integers of the layer.
    const uint16_t layer[8] = {4, 2, 0, 11, vqd::float_to_half(4.0f), 0, 0, 0};
    std::memcpy(material.groups[0], layer, sizeof layer);
    sheet.materials = {material};
    const std::vector<uint8_t> flagModel = zelk_test::gmd_build_file(sheet);
    RopSpec spec;
    spec.rows = {rop_row("FLAG", 0), rop_row("CRATE", 1)};
    spec.models = {robj_test::NamedModel("flag"), robj_test::NamedModel("crate")};
    // "flag" is handed over as a complete model file because its material has to carry the
    // animation, while "crate" is named in the list of plain models.
    Start(spec, false, {"crate"}, {}, {{"object/flag.gmd", std::string(flagModel.begin(), flagModel.end())}});

    arms->Update();  // the owner's mode is settled before anything is placed
    // Spawned while the kinds' files are still loading: the frame step finishes their set-up in order.
    reactive_object* first = Spawn("flag");
    reactive_object* second = Spawn("flag");
    reactive_object* crate = Spawn("crate");
    ASSERT_TRUE(first != nullptr && second != nullptr && crate != nullptr);
    // The three must still be loading, as the start point is drawn when their set-up finishes. Had
    // it finished during the spawn, the seed set below would come too late.
    ASSERT_TRUE(first->IsLoading() && second->IsLoading() && crate->IsLoading());
    Settle();
    const uint32_t savedSeed = g_Random15State;
    // Set after Settle and directly before the update, so that the two draws of the set-up are the
    // first ones from this seed.
    g_Random15State = 1000;
    arms->Update();
    // Repeats the generator's step, x * 85 + 127 in 15 bits. From 1000 it gives 19591 and then
    // 26962. Modulo 180 frames these are 151 and 142, so the two flags start at about 2.517 and
    // 2.367 seconds.
    const uint32_t x1 = (1000u * 85u + 127u) & 0x7FFFu, x2 = (x1 * 85u + 127u) & 0x7FFFu;
    struct Case {
        reactive_object* object;
        bool animated;
        float start;
    };
    const Case cases[] = {{first, true, float(x1 % 180u) / 60.0f}, {second, true, float(x2 % 180u) / 60.0f},
                          {crate, false, 0.0f}};
    for (const Case& c : cases) {
        // The number printed on failure tells which of the three objects is still loading.
        ASSERT_FALSE(c.object->IsLoading()) << (c.object == first ? 1 : c.object == second ? 2 : 3);
        geomRigidMesh* g = c.object->RenderRecord();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ((g->m_options & kMeshOptTimeOffset) != 0, c.animated) << c.start;
        EXPECT_FLOAT_EQ(g->m_timeOffset, c.start);
    }
    // The generator's state is global, so it gets back the value it had before the test chose its
    // own.
    g_Random15State = savedSeed;
}

}  // namespace robj_render_test
}  // namespace
