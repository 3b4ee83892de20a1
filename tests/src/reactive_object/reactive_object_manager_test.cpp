/*
 * Checks the reactive-object layer from the outside: a parameter table built in memory is packed
 * into an archive, loaded, and then queried by kind name or row index. The first test mounts and
 * starts the layer by hand, while the later ones leave that to the fixture's Start. A request
 * creates loaders and raises counters, Settle lets the files arrive, and a release lowers the
 * counters and drops loaders that have no user left. The tests compare those counters, loader
 * pointers and status values at each stage, so the order of request, Settle and release is part of
 * what they check. Time of day, the mounted archives and the count of loading meshes are shared
 * state outside the test bodies and have to be left as the next step expects them.
 */
#include "src/reactive_object/reactive_object_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/collision/collision_world.h"
#include "src/file/file_kelth_coli.h"
#include "src/file/file_texture.h"
#include "src/reactive_object/kind_resource.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/kctd_writer.h"
#include "tests/support/rbb_writer.h"
#include "tests/support/wcs_writer.h"

namespace {
namespace robj_manager_test {

using robj_test::NamedModel;
using zelk_test::rop_row;
using zelk_test::RopSpec;

// Adds nothing to its base; the separate class gives these tests a suite name of their own, since
// gtest names a TEST_F suite after its fixture class.
class ReactiveLayer : public robj_test::Layer {};

// The comparison is exact, with no tolerance. It is meant for the plain identity the matrix
// queries return when they have nothing to answer, not for a computed matrix that merely comes
// close.
bool IsIdentity(const ArmsMatrix& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

// Walks through the layer's whole life without the fixture's Start, because the interesting state
// lies between StartReactiveObjects and Pump: the table is on its way but must not be used yet.
TEST_F(ReactiveLayer, AnswersNothingUntilTheParameterFileHasLoaded) {
    RopSpec spec;
    ArmsParameter row = rop_row("CHAIR", 0);
    spec.rows = {row};
    spec.models = {NamedModel("chair")};
    spec.models[0].lists[0] = {zelk_test::RopPoint{{1, 2, 3, 0}}};
    const std::vector<uint8_t> key = KindKey("chair");
    // The status is 0 as long as there is no table. That differs from the 2 seen further down,
    // which means the table is there but the kind has not been requested.
    EXPECT_EQ(IsReactiveObjectResourceReady(key.data()), 0);
    EXPECT_TRUE(IsIdentity(GetReactiveObjectParam(key.data(), 0, 0)));
    const std::vector<uint8_t> rop = zelk_test::rop_build(spec, false);
    pack = zelk_test::write_par({{"robj_parameter.rop", std::string(rop.begin(), rop.end())},
                                 {"object/chair.gmd", Model("chair")}});
    ASSERT_NE(MountInMemory("data/reactive_obj", pack), 0u);
    StartReactiveObjects();
    // Started, not yet arrived.
    EXPECT_EQ(IsReactiveObjectResourceReady(key.data()), 0);
    EXPECT_TRUE(IsIdentity(GetReactiveObjectParam(key.data(), 0, 0)));
    // A request made before the table has arrived returns 0 and is not kept for later: after Pump
    // the kind still reports 2, the unrequested status.
    EXPECT_EQ(RequestReactiveObjectResource(key.data(), 0), 0);
    EXPECT_EQ(GetReactiveObjectKindIndex(key.data()), -1);
    Pump();
    EXPECT_EQ(GetReactiveObjectKindIndex(key.data()), 0);
    EXPECT_EQ(IsReactiveObjectResourceReady(key.data()), 2);  // never requested
    // The point was written at x = 1 and comes back as -1, because the matrix of a grip point is
    // the inverse of the point's own transform.
    EXPECT_FLOAT_EQ(GetReactiveObjectParam(key.data(), 0, 0)[3][0], -1.0f);
    ShutdownReactiveObjects();
    // Shutdown has to bring back the state from before the load, so the lookup gives -1 again and
    // the parameter file pointer is null.
    EXPECT_EQ(GetReactiveObjectKindIndex(key.data()), -1);
    EXPECT_EQ(GetArmsParameterFile(), nullptr);
}

// Ten rows K0..K9; row 0 "LAMP" is for `own` time with substitutes 7 and 9.
RopSpec RedirectSpec(int32_t own, uint32_t a = 7, uint32_t b = 9) {
    RopSpec spec;
    for (int i = 0; i < 10; ++i) spec.rows.push_back(rop_row(("K" + std::to_string(i)).c_str()));
    spec.rows[0] = rop_row("LAMP");
    // The redirect has to be set after row 0 is replaced by LAMP; the assignment of the whole row
    // would otherwise overwrite it.
    spec.rows[0].variant_redirect = zelk_test::rop_redirect(own, a, b);
    return spec;
}

// The two substitutes follow the row's own time in a cycle of three: the first serves time own +
// 1, the second own + 2, both modulo 3. For own = 1, time 2 gives row 7 and time 0 gives row 9.
// Time 3 lies outside the cycle and keeps the row itself.
TEST_F(ReactiveLayer, TimeOfDayRedirectPicksTheSubstituteOfTheTable) {
    // `own` is the time the row is made for, `now` the time asked about, and `want` the row index
    // the lookup must give.
    struct Case {
        int32_t own, now, want;
    };
    const Case cases[] = {
        {0, 0, 0}, {0, 1, 7}, {0, 2, 9}, {0, 3, 0},  // a night row
        {1, 0, 9}, {1, 1, 0}, {1, 2, 7},             // a day row
        {2, 0, 7}, {2, 1, 9}, {2, 2, 0},             // an evening row
    };
    for (const Case& c : cases) {
        Start(RedirectSpec(c.own));
        const std::vector<uint8_t> key = KindKey("lamp");
        EXPECT_EQ(GetReactiveObjectKindIndexAt(key.data(), c.now), c.want) << c.own << " at " << c.now;
        g_GameTimeOfDay = c.now;
        // The same lookup without a time argument takes the time from the global, so both forms
        // must agree for the same value.
        EXPECT_EQ(GetReactiveObjectKindIndex(key.data()), c.want) << c.own << " at " << c.now;
        // Back to 1 before the next pass, so that the following Start does not run under the time
        // of the case just checked.
        g_GameTimeOfDay = 1;
        ShutdownReactiveObjects();
        // Every pass starts the layer with a table of its own. The archives of the last pass must
        // go first, or the next load could find the old table; clearing the list then keeps stale
        // handles from being unmounted a second time.
        for (uint32_t h : mounted) vqd::archive_unmount(h);
        mounted.clear();
    }
}

TEST_F(ReactiveLayer, RedirectToARowOutsideTheTableKeepsTheRow) {
    // The table has ten rows, so the second substitute, 30000, is no valid index. Time 2 would
    // choose it and must fall back to row 0, while time 1 still reaches row 7: one bad substitute
    // does not disable the other.
    Start(RedirectSpec(0, 7, 30000));
    EXPECT_EQ(GetReactiveObjectKindIndexAt(KindKey("lamp").data(), 2), 0);
    EXPECT_EQ(GetReactiveObjectKindIndexAt(KindKey("lamp").data(), 1), 7);
}

TEST_F(ReactiveLayer, LongNamesMatchTheRowOfTheirFirstFifteenCharacters) {
    RopSpec spec;
    // The second name is exactly 15 characters long, the part of a name that takes part in the
    // match. The 20-character key and the 16-character string below are both cut to it and find
    // row 1.
    spec.rows = {rop_row("SHORT"), rop_row("ABCDEFGHIJKLMNO")};
    Start(spec);
    EXPECT_EQ(GetReactiveObjectKindIndex(KindKey("abcdefghijklmnopqrst").data()), 1);
    EXPECT_EQ(FindReactiveObjectParam("ABCDEFGHIJKLMNOP"), 1);
    char name[32] = {};
    EXPECT_EQ(GetReactiveObjectName(1, name, sizeof name), 1);
    EXPECT_STREQ(name, "ABCDEFGHIJKLMNO");
    // Row 2 is one past the end of the two-row table, so the call reports 0.
    EXPECT_EQ(GetReactiveObjectName(2, name, sizeof name), 0);
    char raw[16];
    // The buffer size equals the length of the name, which leaves no room for a terminator. That
    // is why the result is compared with memcmp over five bytes and not as a string.
    EXPECT_EQ(GetReactiveObjectKindName(0, raw, 5), 1);
    EXPECT_EQ(std::memcmp(raw, "SHORT", 5), 0);
}

// The table many tests share. BAT and BAT_B both use model 0, CHAIR uses model 1. The sizes are
// chosen so that sums tell the files apart: the bat takes 1000 + 10 = 1010 bytes, the chair 2000 +
// 20 + 40 = 2060.
RopSpec TwoModelSpec() {
    RopSpec spec;
    spec.rows = {rop_row("BAT", 0), rop_row("BAT_B", 0), rop_row("CHAIR", 1)};
    spec.models = {NamedModel("bat", {0}, 1000), NamedModel("chair", {1, 2}, 2000)};
    spec.textures = {{"bat_d", 10}, {"chair_d", 20}, {"chair_n", 40}};
    return spec;
}

TEST_F(ReactiveLayer, CountedRequestsByNameNeverGoBelowZero) {
    Start(TwoModelSpec(), false, {"bat", "chair"}, {"bat_d", "chair_d", "chair_n"});
    FileArmsParameter* f = GetArmsParameterFile();
    // A request returns the status right after it: 3 while files are still on their way. Once
    // Settle has run, the status query gives 4.
    EXPECT_EQ(AcquireReactiveObjectByName("chair"), 3);
    EXPECT_EQ(AcquireReactiveObjectByName("chair"), 3);
    EXPECT_EQ(GetReactiveObjectUseCount(2), 2);
    EXPECT_EQ(f->ModelRequests(1), 2);
    Settle();
    EXPECT_EQ(GetReactiveObjectStatus(2), 4);
    // Two users hold the chair, yet its bytes are counted once. They stay in the total after the
    // first release and leave it with the last.
    EXPECT_EQ(GetReactiveObjectCountedBytes(), 2000u + 20u + 40u);
    ReleaseReactiveObjectCounted("chair");
    EXPECT_EQ(GetReactiveObjectUseCount(2), 1);
    EXPECT_EQ(f->ModelRequests(1), 1);
    EXPECT_EQ(GetReactiveObjectCountedBytes(), 2060u);
    ReleaseReactiveObjectCounted("chair");
    EXPECT_EQ(GetReactiveObjectUseCount(2), 0);
    EXPECT_EQ(f->ModelRequests(1), 0);
    EXPECT_EQ(f->GetMeshLoader(1), nullptr);
    EXPECT_EQ(GetReactiveObjectCountedBytes(), 0u);
    // One release more than there were requests. Both counters must stay at 0, since a negative
    // count would swallow the next real request.
    ReleaseReactiveObjectCounted("chair");
    EXPECT_EQ(GetReactiveObjectUseCount(2), 0);
    EXPECT_EQ(f->ModelRequests(1), 0);
    EXPECT_EQ(AcquireReactiveObjectByName("nothing"), 0);
}

TEST_F(ReactiveLayer, RequestByNameLoadsTheKindOfTheUpperCasedNameAndReleaseLetsItGo) {
    Start(TwoModelSpec(), false, {"bat", "chair"}, {"bat_d", "chair_d", "chair_n"});
    FileArmsParameter* f = GetArmsParameterFile();
    RequestReactiveObjectByName("chair", 0, 1);
    // Spelled differently on purpose: both names are upper-cased to CHAIR before the lookup, so
    // the two requests add up on model 1.
    RequestReactiveObjectByName("Chair", 0, 1);
    EXPECT_EQ(f->ModelRequests(1), 2);
    EXPECT_EQ(f->ModelRequests(0), 0);
    Settle();
    EXPECT_EQ(GetReactiveObjectStatus(2), 4);
    ReleaseReactiveObjectByName("chair", 0, 0);
    EXPECT_EQ(f->ModelRequests(1), 1);
    EXPECT_NE(f->GetMeshLoader(1), nullptr);
    ReleaseReactiveObjectByName("CHAIR", 0, 0);
    EXPECT_EQ(f->ModelRequests(1), 0);
    EXPECT_EQ(f->GetMeshLoader(1), nullptr);
    // A name the table does not hold asks for nothing.
    RequestReactiveObjectByName("nothing", 0, 1);
    EXPECT_EQ(f->ModelRequests(0), 0);
    EXPECT_EQ(f->ModelRequests(1), 0);
}

// The time of day may change between a request and its release. The release must therefore go to
// the row that was recorded at the request; resolving the name again would lower row 9 and leave
// row 7 and its model loaded for good.
TEST_F(ReactiveLayer, CountedReleaseDropsTheRowTheRequestResolved) {
    RopSpec spec = RedirectSpec(0);
    spec.models = {NamedModel("lamp_day"), NamedModel("lamp_eve")};
    spec.rows[7].model = 0;
    spec.rows[9].model = 1;
    Start(spec, false, {"lamp_day", "lamp_eve"});
    // LAMP's own time is 0, so time 1 resolves the name to row 7, which uses model 0.
    g_GameTimeOfDay = 1;
    AcquireReactiveObjectByName("lamp");
    EXPECT_EQ(GetReactiveObjectUseCount(7), 1);
    g_GameTimeOfDay = 2;  // evening: the name now resolves to row 9
    ReleaseReactiveObjectCounted("lamp");
    EXPECT_EQ(GetReactiveObjectUseCount(7), 0);
    EXPECT_EQ(GetReactiveObjectUseCount(9), 0);
    EXPECT_EQ(GetArmsParameterFile()->ModelRequests(0), 0);
}

TEST_F(ReactiveLayer, KindsSharingAModelLoadItOnceAndFreeItWithTheLastUser) {
    Start(TwoModelSpec(), false, {"bat", "chair"}, {"bat_d", "chair_d", "chair_n"});
    FileArmsParameter* f = GetArmsParameterFile();
    EXPECT_EQ(RequestReactiveObjectKind(0, 1), 3);
    CFileRObjMesh* mesh = f->GetMeshLoader(0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->path, "data/reactive_obj/object/bat.gmd");
    EXPECT_STREQ(f->TextureLoader(0)->path, "data/reactive_obj/object/bat_d.dds");
    RequestReactiveObjectKind(1, 1);
    // The second kind gets the loader that already exists. Only the counters of the model and its
    // texture rise to 2, so either kind can be released first.
    EXPECT_EQ(f->GetMeshLoader(0), mesh);
    EXPECT_EQ(f->ModelRequests(0), 2);
    EXPECT_EQ(f->TextureRequests(0), 2);
    Settle();
    EXPECT_EQ(GetReactiveObjectStatus(0), 4);
    ASSERT_NE(GetReactiveObjectMesh(1), nullptr);
    EXPECT_EQ(GetReactiveObjectMesh(1), mesh->GetMesh());
    ReleaseReactiveObjectKind(0, 1, 0);
    EXPECT_EQ(f->GetMeshLoader(0), mesh);
    ReleaseReactiveObjectKind(1, 1, 0);
    EXPECT_EQ(f->GetMeshLoader(0), nullptr);
    EXPECT_EQ(f->TextureLoader(0), nullptr);
    // The files had arrived before the last release, so the loaders are deleted at once and none
    // is parked.
    EXPECT_EQ(DeferredLoaderCount(), 0u);
    EXPECT_EQ(GetReactiveObjectStatus(0), 2);
    // A third release has no request to pair with.
    ReleaseReactiveObjectKind(0, 1, 0);
    EXPECT_EQ(f->ModelRequests(0), 0);
    // Nor has a release of a kind whose requests are all released: the other kind keeps the shared model.
    RequestReactiveObjectKind(0, 1);
    // Fetched again because the earlier loader was deleted with its last user; the old pointer
    // must not be used any more.
    mesh = f->GetMeshLoader(0);
    // Kind 1 has no open request here, although the model it shares has one. The release has to
    // look at the kind's own count first, or it would take away the request that belongs to kind
    // 0.
    ReleaseReactiveObjectKind(1, 1, 0);
    EXPECT_EQ(f->ModelRequests(0), 1);
    EXPECT_EQ(f->TextureRequests(0), 1);
    EXPECT_EQ(f->GetMeshLoader(0), mesh);
    ReleaseReactiveObjectKind(0, 1, 0);
    EXPECT_EQ(f->ModelRequests(0), 0);
}

// A kind is ready only when its second model is: the request and the status answer the lower of the two.
TEST_F(ReactiveLayer, AKindWaitsForItsSecondModel) {
    RopSpec spec = TwoModelSpec();
    spec.rows[1].sub_model = 1;  // BAT_B: the bat's model, the chair's as its second
    Start(spec, false, {"bat", "chair"}, {"bat_d", "chair_d", "chair_n"});
    // Loads the bat first, so that BAT_B later starts with one model at status 4 and the other at
    // 3. The lower value, 3, is what both the request and the status must report.
    EXPECT_EQ(RequestReactiveObjectKind(0, 1), 3);
    Settle();
    ASSERT_EQ(GetReactiveObjectStatus(0), 4);
    EXPECT_EQ(RequestReactiveObjectKind(1, 1), 3);  // the bat's model has arrived, the chair's has not
    EXPECT_EQ(GetReactiveObjectStatus(1), 3);
    Settle();
    EXPECT_EQ(GetReactiveObjectStatus(1), 4);
    ASSERT_NE(GetReactiveObjectSubMesh(1), nullptr);
    ReleaseReactiveObjectKind(1, 1, 0);
    ReleaseReactiveObjectKind(0, 1, 0);
}

// In the older layout a kind's lists are its model's named bones, as the mesh loader found them: the list
// queries serve each list the loader fills, the any-list query only the grip lists 0 and 1.
TEST_F(ReactiveLayer, OlderLayoutServesTheBonesListsAndTheAnyListQueryOnlyTheGrips) {
    // Swaps the global bone names for this test and puts them back in the destructor, which also
    // runs when an ASSERT leaves the test early. `saved` is filled by its initialisers before the
    // constructor body changes the globals.
    struct Bones {
        const char* saved[3] = {g_RObjMeshPointBones[0], g_RObjMeshPointBones[1], g_RObjMeshPointBones[2]};
        Bones() {
            // The array index is the list number: 0 is a grip list, 2 the collision list. The
            // strings are shorter than the bone names grip_l and hit_0 they pick out, so the match
            // is not on the whole name.
            g_RObjMeshPointBones[0] = "grip";
            g_RObjMeshPointBones[2] = "hit";
        }
        ~Bones() {
            for (int i = 0; i < 3; ++i) g_RObjMeshPointBones[i] = saved[i];
        }
    } const bones;
    RopSpec spec = TwoModelSpec();
    spec.version = 0x10009;
    spec.rows[0].flags_b = kArmsFlagsBNoRigidBodyFile;
    // Bones at x = their index: a grip point at 1, a collision point at 2.
    const std::vector<uint8_t> bat = zelk_test::gmd_build_file(zelk_test::gmd_skeleton("bat", {"root", "grip_l", "hit_0"}));
    const std::vector<uint8_t> wcs = zelk_test::wcs_build({zelk_test::WcsRecord{0}}, true, false);
    // Only the chair is left to the fixture's models; the bat comes with the skeleton built above,
    // whose bones the lists are taken from.
    Start(spec, false, {"chair"}, {"bat_d", "chair_d", "chair_n"},
          {{"object/bat.gmd", std::string(bat.begin(), bat.end())},
           {"object/bat.wcs", std::string(wcs.begin(), wcs.end())}});
    RequestReactiveObjectKind(0, 1);
    Settle();
    ASSERT_EQ(GetReactiveObjectStatus(0), 4);
    EXPECT_EQ(GetReactiveObjectPointCount(0), 1u);
    EXPECT_FLOAT_EQ(GetReactiveObjectMatrix(0, 0, 0)[3][0], 1.0f);
    EXPECT_FLOAT_EQ(GetReactiveObjectMatrixEx(0, 0, 0)[3][0], 1.0f);
    EXPECT_FLOAT_EQ(GetReactiveObjectMatrix(0, 2, 0)[3][0], 2.0f);
    // List 2 does hold a point, as the line before shows, but the any-list query answers only for
    // lists 0 and 1 and gives the identity here.
    EXPECT_TRUE(IsIdentity(GetReactiveObjectMatrixEx(0, 2, 0)));
    EXPECT_TRUE(IsIdentity(GetReactiveObjectMatrix(0, 1, 0)));  // no bone of list 1
    ReleaseReactiveObjectKind(0, 1, 0);
}

// A kind may draw the mesh of another model. Its own model's mesh is then not loaded, but the
// textures of both models are, and the release must give back the same three.
TEST_F(ReactiveLayer, MeshModelLoadsOnlyItsMeshWithTheTexturesOfBoth) {
    RopSpec spec = TwoModelSpec();
    spec.rows[0].class_params[1] = 1;  // BAT draws the chair's mesh
    Start(spec, false, {"bat", "chair"}, {"bat_d", "chair_d", "chair_n"});
    FileArmsParameter* f = GetArmsParameterFile();
    RequestReactiveObjectKind(0, 1);
    EXPECT_EQ(f->GetMeshLoader(0), nullptr);
    ASSERT_NE(f->GetMeshLoader(1), nullptr);
    for (uint32_t t : {0u, 1u, 2u}) EXPECT_EQ(f->TextureRequests(t), 1) << t;
    Settle();
    EXPECT_EQ(GetReactiveObjectStatus(0), 4);
    EXPECT_EQ(GetReactiveObjectMesh(0), f->GetMeshLoader(1)->GetMesh());
    // Texture names follow the drawn mesh: the chair uses textures 1 and 2, so index 1 is chair_n.
    // The count below is that of the bat's own model, which has one texture, so the two calls do
    // not describe the same list.
    EXPECT_STREQ(GetReactiveObjectTextureName(0, 1), "chair_n");
    EXPECT_EQ(GetReactiveObjectTextureCount(0), 1u);
    ReleaseReactiveObjectKind(0, 1, 0);
    for (uint32_t t : {0u, 1u, 2u}) EXPECT_EQ(f->TextureRequests(t), 0) << t;
    EXPECT_EQ(f->GetMeshLoader(1), nullptr);
}

TEST_F(ReactiveLayer, CountedModeAddsAKindsSizesOnce) {
    Start(TwoModelSpec(), false, {"bat", "chair"}, {"bat_d", "chair_d", "chair_n"});
    // The bytes that a counted request would still add: 1000 for the model and 10 for its texture.
    // It drops to 0 once these files are in the total.
    EXPECT_EQ(GetReactiveObjectUncountedBytes("bat"), 1010u);
    RequestReactiveObjectKind(0, kRObjCountedMode);
    RequestReactiveObjectKind(0, kRObjCountedMode);
    EXPECT_EQ(GetReactiveObjectCountedBytes(), 1010u);
    EXPECT_EQ(GetReactiveObjectUncountedBytes("bat"), 0u);
    EXPECT_EQ(GetReactiveObjectUncountedBytes("bat_b"), 0u);  // the same files
    ReleaseReactiveObjectKind(0, kRObjCountedMode, 0);
    // The first of two releases leaves the total alone; it falls only when the last counted
    // request has gone.
    EXPECT_EQ(GetReactiveObjectCountedBytes(), 1010u);
    ReleaseReactiveObjectKind(0, kRObjCountedMode, 0);
    EXPECT_EQ(GetReactiveObjectCountedBytes(), 0u);
}

// A loader whose file is still on its way cannot be deleted at the release. The model lets go of
// it at once, so the slot is null, but the object waits in the deferred list until its file has
// arrived and a purge removes it.
TEST_F(ReactiveLayer, ReleaseWhileLoadingParksTheLoaderUntilItArrives) {
    Start(TwoModelSpec(), false, {"bat", "chair"}, {"bat_d", "chair_d", "chair_n"});
    RequestReactiveObjectKind(2, 1);
    EXPECT_EQ(g_RObjMeshesLoading, 1);
    ReleaseReactiveObjectKind(2, 1, 0);
    EXPECT_EQ(GetArmsParameterFile()->GetMeshLoader(1), nullptr);
    EXPECT_EQ(DeferredLoaderCount(), 3u);  // the mesh and its two textures
    Settle();
    PurgeDeferredLoaders();
    EXPECT_EQ(DeferredLoaderCount(), 0u);
    EXPECT_EQ(g_RObjMeshesLoading, 0);
}

class ReactiveLayerWorld : public robj_test::World {};

TEST_F(ReactiveLayerWorld, TheArmsDisposeFrameDeletesParkedLoadersOnceTheyHaveArrived) {
    Start(TwoModelSpec(), false, {"bat", "chair"}, {"bat_d", "chair_d", "chair_n"});
    RequestReactiveObjectKind(2, 1);
    ReleaseReactiveObjectKind(2, 1, 0);
    ASSERT_EQ(DeferredLoaderCount(), 3u);
    Settle();
    EXPECT_EQ(DeferredLoaderCount(), 3u);  // arrived, still parked
    // The update of the arms object does the purge that the test before asks for by hand; arrival
    // alone does not empty the list.
    arms->Update();
    EXPECT_EQ(DeferredLoaderCount(), 0u);
    EXPECT_EQ(g_RObjMeshesLoading, 0);
}

// Collision sets enter the world in a separate step: the file's completion only leaves the set
// ready, and the next arms update adds it. Code that runs between the two sees a loaded set with
// an invalid handle.
TEST_F(ReactiveLayerWorld, TheArmsDisposeFrameAddsArrivedCollisionSetsToTheWorld) {
    ct::reset_world(0);
    RopSpec spec = TwoModelSpec();
    spec.rows[0].coli_set = 0;
    spec.coli_sets = {"coli/bat_coli.bin"};
    // The smallest usable set, a single triangle lying flat at y = 0.
    const std::vector<uint8_t> floor =
        zelk_test::write_kctd(zelk_test::kctd_single_leaf({{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {{0, 1, 2}}, {}));
    Start(spec, false, {"bat", "chair"}, {"bat_d", "chair_d", "chair_n"},
          {{"object/bat_coli.bin", std::string(floor.begin(), floor.end())}});
    RequestReactiveObjectKind(0, 1);
    Settle();
    CFileKelthColi* set = GetArmsParameterFile()->GetKindCollisionSet(0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->collisionSet, ct::kInvalidHandle);  // arrived, not added by the file's own completion
    arms->Update();
    ASSERT_NE(set->collisionSet, ct::kInvalidHandle);
    EXPECT_EQ(set->active, 1);
    ReleaseReactiveObjectKind(0, 1, 0);
    // The release has dropped the set, so the test asks the file again and does not look through
    // the old `set` pointer.
    EXPECT_EQ(GetArmsParameterFile()->GetKindCollisionSet(0), nullptr);
}

// Both kinds are given class 10, which makes them share one motion file. Each request takes one
// use of it, 2 in total, and the motion goes with the last of them, not the first.
TEST_F(ReactiveLayer, RockMotionLivesWhileAKindOfClassTenUsesIt) {
    RopSpec spec = TwoModelSpec();
    spec.rows[0].object_class = 10;
    spec.rows[1].object_class = 10;
    Start(spec, false, {"bat", "chair"}, {"bat_d", "chair_d", "chair_n"}, {{"object/nas_rock.gmt", Motion("nas_rock")}});
    FileArmsParameter* f = GetArmsParameterFile();
    RequestReactiveObjectKind(0, 1);
    RequestReactiveObjectKind(1, 1);
    EXPECT_EQ(f->RockMotionUses(), 2);
    Settle();
    EXPECT_NE(GetReactiveObjectRockMotion(), nullptr);
    ReleaseReactiveObjectKind(0, 1, 0);
    EXPECT_NE(GetReactiveObjectRockMotion(), nullptr);
    ReleaseReactiveObjectKind(1, 1, 0);
    EXPECT_EQ(f->RockMotionUses(), 0);
    EXPECT_EQ(GetReactiveObjectRockMotion(), nullptr);
}

TEST_F(ReactiveLayer, TexturesGoBackToTheSetTheRequestTookThemFrom) {
    RopSpec spec = TwoModelSpec();
    spec.rows[0].flags_b = kArmsFlagsBTexturesSecondSet;  // textures from the second set, the mesh's own set first
    Start(spec, false, {"bat", "chair"}, {"bat_d", "chair_d", "chair_n"});
    FileArmsParameter* f = GetArmsParameterFile();
    RequestReactiveObjectKind(0, 1);
    // The second set's entries lie behind those of the first, so a texture's index there is the
    // texture count plus its index in the table, here 0 for bat_d.
    const uint32_t second = f->TextureCount() + 0;
    EXPECT_EQ(f->TextureRequests(second), 1);
    EXPECT_EQ(f->TextureRequests(0), 0);
    Settle();
    // The release must choose the set by the same rule as the request. Lowering entry 0 instead
    // would leave the second set's texture loaded.
    ReleaseReactiveObjectKind(0, 1, 0);
    EXPECT_EQ(f->TextureRequests(second), 0);
    EXPECT_EQ(f->TextureLoader(second), nullptr);
}

TEST_F(ReactiveLayer, ReleasingEveryKindDropsEachKindsOwnRequests) {
    RopSpec spec = TwoModelSpec();
    spec.rows[1].sub_model = 1;  // BAT_B: the bat's model and the chair as its second model
    spec.rows[0].sound_ids[0] = 0x00050001;
    Start(spec, false, {"bat", "chair"}, {"bat_d", "chair_d", "chair_n"});
    FileArmsParameter* f = GetArmsParameterFile();
    AcquireReactiveObjectSounds(0, 1);
    AcquireReactiveObjectSounds(0, 1);
    ASSERT_EQ(f->SheetList().size(), 1u);
    RequestReactiveObjectKind(0, 1);
    RequestReactiveObjectKind(0, 1);
    RequestReactiveObjectKind(1, 1);
    // Two requests for BAT and one for BAT_B make 3 on the shared model, while the chair gets 1 as
    // BAT_B's second model. Releasing everything has to undo each kind's own share for the
    // counters to end at exactly 0.
    EXPECT_EQ(f->ModelRequests(0), 3);
    EXPECT_EQ(f->ModelRequests(1), 1);
    Settle();
    ReleaseAllReactiveObjects();
    EXPECT_EQ(f->ModelRequests(0), 0);
    EXPECT_EQ(f->ModelRequests(1), 0);
    EXPECT_EQ(f->GetMeshLoader(1), nullptr);
    EXPECT_EQ(f->KindRequests(0), 0);
    EXPECT_EQ(f->KindRequests(1), 0);
    // The kinds' sounds go too, every use of them.
    EXPECT_EQ(f->SoundRequests(0), 0);
    EXPECT_TRUE(f->SheetList().empty());
}

// The upper 16 bits of a sound id are the sheet: 0x00050001 and 0x00050002 both belong to sheet 5
// and give one entry. The id -1 adds no sheet.
TEST_F(ReactiveLayer, SoundSheetsOfAKindAreTakenOnceAndDroppedExactly) {
    RopSpec spec = TwoModelSpec();
    spec.rows[0].sound_ids[0] = -1;
    spec.rows[0].sound_ids[1] = 0x00020004;  // sheet 2: never taken here
    spec.rows[0].sound_ids[2] = 0x00050001;
    spec.rows[0].sound_ids[3] = 0x00050002;
    Start(spec);
    FileArmsParameter* f = GetArmsParameterFile();
    AcquireReactiveObjectSounds(0, 1);
    AcquireReactiveObjectSounds(0, 1);
    ASSERT_EQ(f->SheetList().size(), 1u);
    EXPECT_EQ(f->SheetList()[0].sheet, 5u);
    // The sheet is used once per kind, not once per call: the second acquire raises only the
    // kind's own count to 2. So the sheet stays after the first drop and goes with the second, and
    // a third changes nothing.
    EXPECT_EQ(f->SheetList()[0].uses, 1);
    EXPECT_EQ(f->SoundRequests(0), 2);
    DropReactiveObjectSounds(0);
    EXPECT_EQ(f->SheetList().size(), 1u);
    DropReactiveObjectSounds(0);
    EXPECT_TRUE(f->SheetList().empty());
    DropReactiveObjectSounds(0);
    EXPECT_EQ(f->SoundRequests(0), 0);
}

TEST_F(ReactiveLayer, PointPairFindsThePointOfItsList) {
    RopSpec spec = TwoModelSpec();
    // The nines are there to expose a mix-up of lists: a query for list 1 or 2 that read list 0
    // would return them.
    spec.models[0].lists[0] = {zelk_test::RopPoint{{9, 9, 9, 0}}};
    spec.models[0].lists[1] = {zelk_test::RopPoint{{1, 0, 0, 0}}, zelk_test::RopPoint{{2, 0, 0, 0}},
                               zelk_test::RopPoint{{3, 0, 0, 0}, {0, 0, 0.70710678f, 0.70710678f}}};
    spec.models[0].lists[2] = {zelk_test::RopPoint{{4, 5, 6, 0}}};
    Start(spec);
    float position[4], rotation[4];
    ASSERT_EQ(GetReactiveObjectPointPair(position, rotation, 0, 1, 2), 1);
    // The pair is the point as stored, at +3, unlike the matrix query for the same grip point,
    // which gives the inverse.
    EXPECT_EQ(position[0], 3.0f);
    EXPECT_FLOAT_EQ(rotation[2], 0.70710678f);
    // List 1 has three points, so index 3 is one past its end and the call reports 0. A list
    // number of 8 is refused in the same way.
    EXPECT_EQ(GetReactiveObjectPointPair(position, rotation, 0, 1, 3), 0);
    EXPECT_EQ(GetReactiveObjectPointPair(position, rotation, 0, 8, 0), 0);
    EXPECT_EQ(GetReactiveObjectPointCount(0), 1u);
    float p[4];
    GetReactiveObjectPoint(0, 0, p);
    EXPECT_EQ(p[1], 5.0f);
    // An index past the end writes zeros. The call before left 4 in p[0], so the 0 shows that the
    // output was really overwritten.
    GetReactiveObjectPoint(0, 1, p);
    EXPECT_EQ(p[0], 0.0f);
    // Grip list 1 holds the inverse: the point turned a quarter about z at x = 3 moves by (0, 3, 0).
    EXPECT_NEAR(GetReactiveObjectMatrixEx(0, 1, 2)[3][1], 3.0f, 1e-5f);
    EXPECT_TRUE(IsIdentity(GetReactiveObjectMatrixEx(0, 3, 0)));
}

TEST_F(ReactiveLayer, OlderLayoutLoadsCollisionAndRigidBodyFilesBesideTheModel) {
    RopSpec spec = TwoModelSpec();
    spec.version = 0x10009;
    // The chair is marked as having no rigid-body file, which is why the pack holds a .wcs but no
    // .rbb for it and no loader is made.
    spec.rows[2].flags_b = kArmsFlagsBNoRigidBodyFile;
    const std::vector<uint8_t> wcs = zelk_test::wcs_build({zelk_test::WcsRecord{0}}, true, true);
    const std::vector<uint8_t> rbb =
        zelk_test::rbb_build({zelk_test::RbbShape{zelk_test::desc_box({0, 0, 0}, {1, 1, 1}), {}}}, true);
    Start(spec, false, {"bat", "chair"}, {"bat_d", "chair_d", "chair_n"},
          {{"object/bat.wcs", std::string(wcs.begin(), wcs.end())},
           {"object/bat.rbb", std::string(rbb.begin(), rbb.end())},
           {"object/chair.wcs", std::string(wcs.begin(), wcs.end())}});
    FileArmsParameter* f = GetArmsParameterFile();
    RequestReactiveObjectKind(0, 1);
    RequestReactiveObjectKind(2, 1);
    ASSERT_NE(f->GetKindCollisionLoader(0), nullptr);
    EXPECT_STREQ(f->GetKindCollisionLoader(0)->path, "data/reactive_obj/object/bat.wcs");
    EXPECT_STREQ(f->GetKindRigidBodyLoader(0)->path, "data/reactive_obj/object/bat.rbb");
    EXPECT_EQ(f->GetKindRigidBodyLoader(2), nullptr);  // flags_b bit 12: no separate rigid-body file
    Settle();
    EXPECT_EQ(GetReactiveObjectStatus(0), 4);
    const uint8_t* coli = GetReactiveObjectCollision(0);
    ASSERT_NE(coli, nullptr);
    EXPECT_EQ(coli[28], 1);
    ASSERT_NE(GetReactiveObjectRigidBody(0), nullptr);
    EXPECT_EQ(GetReactiveObjectRigidBody(2), nullptr);
}

TEST_F(ReactiveLayer, CollisionSetOfAKindIsInTheWorldWhileTheKindIsInUse) {
    RopSpec spec = TwoModelSpec();
    spec.rows[0].coli_set = 0;
    spec.rows[1].coli_set = 0;
    // Only the file name of this entry counts: the set is loaded from the object directory, as the
    // path checked below shows.
    spec.coli_sets = {"coli/bat_coli.bin"};
    Start(spec, false, {"bat", "chair"}, {"bat_d", "chair_d", "chair_n"});
    FileArmsParameter* f = GetArmsParameterFile();
    RequestReactiveObjectKind(0, 1);
    RequestReactiveObjectKind(1, 1);
    EXPECT_EQ(f->ColiSetRequests(0), 2);
    EXPECT_EQ(GetReactiveObjectCollisionSet(0), nullptr);  // not before it has arrived
    Settle();
    CFileKelthColi* set = GetReactiveObjectCollisionSet(0);
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->path, "data/reactive_obj/object/bat_coli.bin");
    ReleaseReactiveObjectKind(0, 1, 0);
    EXPECT_EQ(GetReactiveObjectCollisionSet(1), set);
    ReleaseReactiveObjectKind(1, 1, 0);
    EXPECT_EQ(f->ColiSetRequests(0), 0);
    EXPECT_EQ(GetReactiveObjectCollisionSet(1), nullptr);
}

// True means that the kind is in the table but has no request yet. A requested kind gives false
// even before its files arrive, as there is no Settle here, and so does a name the table does not
// hold.
TEST_F(ReactiveLayer, HeldObjectSpawnIsRefusedOnlyForAKindNeverRequested) {
    Start(TwoModelSpec(), false, {"bat", "chair"}, {"bat_d", "chair_d", "chair_n"});
    EXPECT_TRUE(IsReactiveKindBusy(KindKey("bat").data()));
    RequestReactiveObjectKind(0, 1);
    EXPECT_FALSE(IsReactiveKindBusy(KindKey("bat").data()));
    EXPECT_FALSE(IsReactiveKindBusy(KindKey("nothing").data()));
    ReleaseReactiveObjectKind(0, 1, 0);
}

}  // namespace robj_manager_test
}  // namespace
