/*
 * Runs human flashes from start to removal: they are started from the built-in data or from
 * timeline bytes, stepped by the manager's IsActive, and drawn by RunPass into a recording context
 * whose registers and packets are then checked. The flashes hang in one list on the
 * EffectHumanFlashMngr instance, which is null when there is no manager, and are also known to a
 * module on the human. A flash deletes itself when its fade ends, so tests count the list before
 * they read a flash pointer again. The cloth tests put a cloth set on the human's draw and look at
 * the draws and textures it adds to a pass.
 */
#include "src/effect/effect_human_flash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gs/draw_packets.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "src/action/action_manager.h"
#include "src/effect/body_effect_modules.h"
#include "src/cloth_human.h"
#include "src/cloth_mesh/cloth_mesh.h"
#include "src/cloth_obj_mesh.h"
#include "src/effect/effect_play_cmn.h"
#include "src/fighter/name_key.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "tests/support/body_effect_writer.h"
#include "tests/support/cloth_mesh_writer.h"
#include "tests/support/recording_context.h"

namespace {
namespace effect_human_flash_test {

using zelk_test::FloatWord;

class HumanFlashTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
    }
    void TearDown() override {
        // Removing the module hands it to the caller, who deletes it; a test that started no flash
        // gets null here. This comes before DestroyAll, and the global pointer is put back last,
        // so it still names this manager while the actions are destroyed.
        if (EntityModule* m = human.RemoveModuleByName(kHumanFlashName)) delete m;
        manager->DestroyAll();
        delete manager;
        g_pActionManager = previous;
    }
    static int Flashes() {
        int n = 0;
        // No manager counts as no flashes, which lets tests ask again after the last flash has
        // gone.
        if (EffectHumanFlashMngr* m = EffectHumanFlashMngr::GetInstance())
            for (EffectHumanFlash* f = m->flashes.next_owner(); f != nullptr; f = f->listLink.next_owner()) ++n;
        return n;
    }
    static void Frame() {
        // IsActive does the ageing as well as giving an answer, so one call is one frame for the
        // flashes in the list.
        if (EffectHumanFlashMngr* m = EffectHumanFlashMngr::GetInstance()) m->IsActive();
    }
    static std::vector<uint32_t> Words(int32_t version, float fadeIn, float fadeOut, uint32_t hold, uint32_t condition) {
        // Thirteen words in the order the reader expects, the version first and the hold mode and
        // start condition last. Only the arguments vary between tests.
        return {uint32_t(version), FloatWord(0.9f), FloatWord(0.5f), FloatWord(0.5f), FloatWord(0.2f),
                FloatWord(1.0f),   FloatWord(0.5f), FloatWord(0.25f), FloatWord(0.4f), FloatWord(fadeIn),
                FloatWord(fadeOut), hold,           condition};
    }

    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
    // A member, so it is still alive in TearDown, which takes the flash module off it.
    Human human;
};

TEST_F(HumanFlashTest, TheBuiltInFlashFadesInAtOnceAndOutOverTenFrames) {
    const HumanFlashData* d = GetHumanFlashData(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetHumanFlashData(1), nullptr);
    EXPECT_EQ(d->version, 2);
    EXPECT_FLOAT_EQ(d->edge, 0.9f);
    EXPECT_FLOAT_EQ(d->tint[2], 0.55f);
    EXPECT_FLOAT_EQ(d->fadeOut, 10.0f);
    EXPECT_EQ(GetHumanFlashData(0)->version, 2) << "converted once";
    EffectHumanFlash* f = StartHumanFlashById(&human, *d);
    ASSERT_NE(f, nullptr);
    Frame();
    // The first step completes the fade-in and already takes one tenth off, so frame n shows 1 - n
    // / 10: 0.9 after frame 1 and 0.1 after frame 9. Frame 10 reaches 0 and deletes the flash,
    // after which `f` must not be read.
    EXPECT_NEAR(f->intensity, 0.9f, 1e-6f) << "full and fading in the first step";
    for (int frame = 2; frame <= 9; ++frame) {
        Frame();
        EXPECT_NEAR(f->intensity, 1.0f - 0.1f * float(frame), 1e-5f) << frame;
    }
    EXPECT_EQ(Flashes(), 1);
    Frame();
    // The module itself stays on the human with an empty list; TearDown removes it.
    EXPECT_EQ(Flashes(), 0) << "deleted in the tenth frame";
    EXPECT_TRUE(dynamic_cast<HumanFlash*>(human.FindModuleByName(kHumanFlashName))->effects.empty())
        << "the module forgets it";
}

TEST_F(HumanFlashTest, EndsHoldThenFadeAndASecondEndOnlyShortens) {
    const struct {
        // A negative hold2 means that the row makes no second End call.
        float hold1, fade1, hold2, fade2;
        int litFrames;   // full intensity while the hold lasts (its last frame starts the fade)
        int aliveFrames; // steps until it is gone: the fade's first step falls in the hold's last frame
    } rows[] = {
        {0, 0, -1, -1, 0, 0},     // deleted at once
        {30, 10, -1, -1, 30, 39},
        {30, 10, 60, 20, 30, 39}, // longer: no change
        {30, 10, 5, 2, 5, 6},     // shorter: shortened
    };
    for (const auto& row : rows) {
        HumanFlashData d = *GetHumanFlashData(0);
        // Without a fade-in the flash is at full intensity before any step, so the frames counted
        // below belong to the hold and the fade alone.
        d.fadeIn = 0.0f;
        EffectHumanFlash* f = StartHumanFlashByData(&human, d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->intensity, 1.0f);
        // End(0, 0) deletes the flash inside the call, so the first row must leave the loop body
        // without touching `f` again.
        f->End(row.hold1, row.fade1);
        if (row.hold2 >= 0) f->End(row.hold2, row.fade2);
        if (row.aliveFrames == 0) {
            EXPECT_EQ(Flashes(), 0);
            continue;
        }
        int frames = 0, lit = 0;
        // The limit of 100 stops the loop if a flash does not end. For hold 30 and fade 10, frames
        // 1 to 29 stay full, frame 30 takes the first fade step and frame 39 the tenth, which
        // removes the flash: 29 lit and 39 in all.
        while (Flashes() > 0 && frames < 100) {
            Frame();
            ++frames;
            // The list is checked first because the last step has deleted `f`.
            if (Flashes() > 0 && f->intensity == 1.0f) ++lit;
        }
        EXPECT_EQ(lit, row.litFrames - 1) << row.hold2;
        EXPECT_EQ(frames, row.aliveFrames) << row.hold2;
    }
}

TEST_F(HumanFlashTest, TimelineDataIsBroughtToVersionTwoAndTheEdgeRangeIsWidened) {
    const struct {
        int32_t version;
        int32_t hold, condition;
    } rows[] = {{0, 0, 0}, {1, 7, 0}, {2, 7, 9}};
    // The bytes carry hold 7 and condition 9 whatever the version. Version 0 reads neither,
    // version 1 keeps the hold but zeroes the condition, and version 2 keeps both.
    for (const auto& row : rows) {
        const zelk_test::Bytes kind = zelk_test::EffectKindData(1076, Words(row.version, 4.0f, 6.0f, 7, 9));
        HumanFlashData d;
        ASSERT_TRUE(ReadHumanFlashData(kind.data(), kind.size(), &d));
        EXPECT_EQ(d.version, 2);
        EXPECT_EQ(d.holdMode, row.hold) << row.version;
        EXPECT_EQ(d.startCondition, row.condition) << row.version;
    }
    const zelk_test::Bytes kind = zelk_test::EffectKindData(1076, Words(2, 4.0f, 6.0f, 0, 0));
    HumanFlashData d;
    EXPECT_FALSE(ReadHumanFlashData(kind.data(), kind.size() - 1, &d)) << "one byte short";
    ASSERT_TRUE(ReadHumanFlashData(kind.data(), kind.size(), &d));
    EffectHumanFlash* f = StartHumanFlashByData(&human, d);
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->data.edgeStart, 0.5f);
    // Both bounds come in as 0.5; the end is raised by 0.001 in the data the flash runs with, so
    // the range is not empty.
    EXPECT_FLOAT_EQ(f->data.edgeEnd, 0.501f);

    // Times that are not finite would never let the flash fade: they count as 0, so an end deletes it.
    const zelk_test::Bytes bad = zelk_test::EffectKindData(1076, Words(2, NAN, INFINITY, 0, 0));
    ASSERT_TRUE(ReadHumanFlashData(bad.data(), bad.size(), &d));
    EXPECT_EQ(d.fadeIn, 0.0f);
    EXPECT_EQ(d.fadeOut, 0.0f);
    EffectHumanFlash* g = StartHumanFlashByData(&human, d);
    ASSERT_NE(g, nullptr);
    g->End(NAN, NAN);
    // The earlier flash `f` was neither stepped nor ended, so it is the one still counted.
    EXPECT_EQ(Flashes(), 1) << "only the first flash is left";
}

TEST_F(HumanFlashTest, ThePlayerFollowsTheTimelineAndEndsWithItsHoldForHoldModeOne) {
    const zelk_test::Bytes kind = zelk_test::EffectKindData(1076, Words(2, 4.0f, 6.0f, 1, 0));
    std::vector<uint8_t> bytes(kind);
    EffectCmnData element;
    element.start = 10.0f;
    // The element points into `bytes`, which therefore has to outlive the players that read it.
    element.kind = bytes.data();
    element.kindSize = uint32_t(bytes.size());
    EffectEventParams params;
    params.element = &element;
    {
        EffectHumanFlashEventPlayer noHuman;
        EXPECT_FALSE(noHuman.Begin(params)) << "asked again while the entry names no human";
    }
    params.human = &human;
    auto* player = new EffectHumanFlashEventPlayer;
    ASSERT_TRUE(player->Begin(params));
    EffectHumanFlash* f = player->handle.Get();
    ASSERT_NE(f, nullptr);
    params.time = 12.0f;
    player->Update(params);
    // The intensity comes from the timeline's time and not from counted frames: no Frame() is
    // called in this test. At time 20 the quotient would be 2.5 and is capped at 1.
    EXPECT_FLOAT_EQ(f->intensity, 0.5f) << "(12 - 10) / 4";
    params.time = 20.0f;
    player->Update(params);
    EXPECT_FLOAT_EQ(f->intensity, 1.0f);
    player->End();
    // Ending lets go of the flash without deleting it: it goes on by itself with the hold and the
    // record's fade-out of 6, and is still in the list after the player is deleted.
    EXPECT_EQ(player->handle.Get(), nullptr);
    EXPECT_FLOAT_EQ(f->hold, 30.0f) << "no fighter: 30 frames";
    EXPECT_FLOAT_EQ(f->fade, 6.0f);
    delete player;  // ending twice does nothing
    EXPECT_EQ(Flashes(), 1);

    // A player destroyed while its flash runs ends it; a flash that dies first leaves the handle null.
    auto* second = new EffectHumanFlashEventPlayer;
    ASSERT_TRUE(second->Begin(params));
    EffectHumanFlash* g = second->handle.Get();
    delete g;
    EXPECT_EQ(second->handle.Get(), nullptr);
    delete second;
}

TEST_F(HumanFlashTest, BothLayersSendTheRimConstantsAndTheSecondIsSkippedWithoutWeight) {
    HumanFlashData d = *GetHumanFlashData(0);
    d.fadeIn = 0.0f;
    EffectHumanFlash* f = StartHumanFlashByData(&human, d);
    ASSERT_NE(f, nullptr);
    // Written directly and never stepped, so both passes draw with exactly one half: the tint 0.55
    // becomes 0.275 in pass 7, and 0.11 with the weight 0.4 in pass 5.
    f->intensity = 0.5f;
    EffectHumanFlashMngr* m = EffectHumanFlashMngr::GetInstance();
    zelk_test::recording_context rec;
    m->RunPass(7);
    const vqd::float4* r = &rec.context()->vs_registers[224];
    EXPECT_FLOAT_EQ(r[0].v[0], 0.9f);
    EXPECT_FLOAT_EQ(r[0].v[1], 0.0f);
    EXPECT_FLOAT_EQ(r[0].v[2], 2.0f) << "(1 - l) / (m - l)";
    EXPECT_FLOAT_EQ(r[0].v[3], 0.1f) << "o x intensity";
    EXPECT_FLOAT_EQ(r[1].v[2], 0.275f) << "tint x intensity";
    m->RunPass(5);
    EXPECT_FLOAT_EQ(r[1].v[2], 0.55f * 0.4f * 0.5f) << "weighted tint";
    f->data.secondWeight = 0.0f;
    // Register 225 is r[1] and still holds the last pass's tint. Clearing it means a later
    // non-zero value could only come from a second layer being sent.
    std::memset(rec.context()->vs_registers[225].v, 0, sizeof(float) * 4);
    m->RunPass(5);
    EXPECT_EQ(r[1].v[2], 0.0f) << "no second layer";
}

// ---- cloth under the flash

// A mesh cloth of strands x 3 nodes under the name; its textures already found as the handles given.
CClothObjMesh* MeshCloth(const char* name, uint16_t strands, std::vector<int32_t> handles, const uint16_t bindings[8]) {
    zelk_test::ClothMeshSpec spec;
    spec.strands = strands;
    spec.nodes = 3;
    spec.textures = uint32_t(handles.size());
    const std::vector<uint8_t> file = zelk_test::cloth_mesh_file(spec);
    auto mesh = std::make_unique<cloth_mesh::Mesh>();
    EXPECT_EQ(cloth_mesh::Load(mesh.get(), file.data(), file.size(), 4), cloth_mesh::kLoadOk);
    MakeNameKey(mesh->nameKey, name);
    std::memcpy(mesh->slotBindings, bindings, sizeof mesh->slotBindings);
    // Taken before the constructor call, because the mesh is moved away there and could no longer
    // be read.
    const ClothSimParam param = CClothObjMesh::ParamFor(*mesh);
    auto* cloth = new CClothObjMesh(param, std::move(mesh));
    cloth->m_textureHandles = std::move(handles);
    return cloth;
}

// The human's draw holds the cloth set while the test runs.
struct ClothOnDraw {
    explicit ClothOnDraw(Human& h) : human(h) { human.GetDraw()->m_cloth = set; }
    ~ClothOnDraw() {
        // The draw lets go of the set before it is deleted, so the human, which outlives this
        // object, is not left with a dangling pointer.
        human.GetDraw()->m_cloth = nullptr;
        delete set;
    }
    Human& human;
    CClothHuman* set = new CClothHuman();
};

// Index counts of the indexed frame-memory draws recorded.
std::vector<uint32_t> IndexedDraws(const zelk_test::recording_context& rec) {
    std::vector<uint32_t> out;
    for (const vqd::cpacket* p : rec.packets())
        if (vqd::gs_packet_kind_of(p) == vqd::kPacketDrawIndexedUp)
            out.push_back(reinterpret_cast<const vqd::cpacket_draw_indexed_up*>(p)->index_count);
    return out;
}

TEST_F(HumanFlashTest, EveryClothObjectWithADrawRecordFlashesAndBoneClothIsLeftToTheParts) {
    HumanFlashData d = *GetHumanFlashData(0);
    d.fadeIn = 0.0f;
    ASSERT_NE(StartHumanFlashByData(&human, d), nullptr);
    ClothOnDraw cloth(human);
    // A full set: mesh cloth that draws ('o' third letter) at 0, 3, 6 and 9, bone cloth and mesh cloth that
    // never draws in between.
    const uint16_t plain[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint32_t> want;
    for (uint32_t i = 0; i < kClothSetCapacity; ++i) {
        CClothObjChara* o = nullptr;
        if (i % 3 == 0) {
            // The strand count grows with i, giving 2, 5, 8 and 11 strands, so the index counts
            // differ and the comparison also proves the order. The last one drawn, i = 9, has
            // texture handle 10 + 9 = 19.
            CClothObjMesh* m = MeshCloth("c_o_skirt", uint16_t(2 + i), {int32_t(10 + i)}, plain);
            want.push_back(uint32_t(m->Mesh()->stripIndices.size()));
            o = m;
        } else if (i % 3 == 1) {
            o = new CClothObjChara(ClothSimParam{});
        } else {
            o = MeshCloth("c_am_skirt", 3, {int32_t(10 + i)}, plain);
        }
        ASSERT_TRUE(cloth.set->Add(o)) << i;
    }
    ASSERT_EQ(cloth.set->Count(), kClothSetCapacity);
    zelk_test::recording_context rec;
    EffectHumanFlashMngr::GetInstance()->RunPass(7);
    EXPECT_EQ(IndexedDraws(rec), want) << "one draw per cloth object with a draw record, in set order";
    EXPECT_EQ(vqd::gs_texture_unit(0), 19) << "the last drawn cloth's kind-0 texture";
}

TEST_F(HumanFlashTest, AFlashedClothBindsItsKindZeroAndKindFiveTextures) {
    HumanFlashData d = *GetHumanFlashData(0);
    d.fadeIn = 0.0f;
    ASSERT_NE(StartHumanFlashByData(&human, d), nullptr);
    struct Case {
        const char* name;
        std::vector<int32_t> handles;
        uint16_t bindings[8];
        int32_t slot0, slot5;
    };
    // A binding's position is the texture kind and its value an index into the handles. In the
    // first case kind 0 has index 2, handle 33, and kind 5 has index 1, handle 22. An index past
    // the handles, such as 0xFFFF or the 7 with one handle, selects the fallback texture: 2 for
    // kind 5 and 0 for kind 0.
    const Case cases[] = {
        {"both kinds bound", {11, 22, 33}, {2, 0, 0, 0, 0, 1, 0, 0}, 33, 22},
        {"no kind 5: texture 2", {11, 22}, {1, 0, 0, 0, 0, 0xFFFF, 0, 0}, 22, 2},
        {"no kind 0: texture 0", {11}, {7, 0, 0, 0, 0, 0, 0, 0}, 0, 11},
    };
    for (const Case& c : cases) {
        ClothOnDraw cloth(human);
        ASSERT_TRUE(cloth.set->Add(MeshCloth("c_o_coat", 4, c.handles, c.bindings))) << c.name;
        zelk_test::recording_context rec;
        // Both units start at -1, so a texture left by the case before cannot pass for one bound
        // by this pass.
        vqd::gs_set_texture_unit(0, -1);
        vqd::gs_set_texture_unit(5, -1);
        EffectHumanFlashMngr::GetInstance()->RunPass(5);
        EXPECT_EQ(IndexedDraws(rec).size(), 1u) << c.name;
        EXPECT_EQ(vqd::gs_texture_unit(0), c.slot0) << c.name;
        EXPECT_EQ(vqd::gs_texture_unit(5), c.slot5) << c.name;
    }
}

}  // namespace effect_human_flash_test
}  // namespace
