/*
 * Tests the action that keeps a fixed table of keyed masks and draws the stage's mask mesh once
 * for each active entry. The fixture installs its own action manager and a mesh lookup that
 * returns fake meshes, so what the action draws ends up as text in a mesh's log. Masks go through
 * add, switch on, draw, switch off and remove; switching on stores the current matrix stack top,
 * which places the later draw. The stage has to exist before the mask action if the action is to
 * have its mesh from creation.
 */
#include "src/minigame/32BoatChase/mgbc_zozorir_mask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/gs/gs_render.h"
#include "engine/gs/render_context.h"
#include "engine/model/material_state.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/support/recording_context.h"

namespace {

// A mask mesh made in code: parts named by their material attribute; each part drawn is logged with the
// render state's stencil nibble at that moment.
class MaskMesh : public IStagePartMesh {
public:
    explicit MaskMesh(std::vector<uint16_t> parts) : parts_(std::move(parts)) {}
    uint32_t AttributeWord() const override { return 0; }
    uint32_t PartCount() const override { return uint32_t(parts_.size()); }
    // A part index past the end reads as attribute 0.
    uint16_t PartMaterialAttribute(uint32_t p) const override { return p < parts_.size() ? parts_[p] : 0; }
    // Logged as "<part><stencil +/-> c<low nibble> b<blend mode> x<world translation x>".
    void DrawPartItems(uint32_t p) override {
        const vqd::gs_render_state_block& s = vqd::gs_render_state();
        const vqd::render_context* c = vqd::gs_current_render_context();
        // Row 3, column 0 is the x translation, the same element the tests set as top[12] on the
        // matrix stack. Without a current render context, x and the blend mode are logged as -1.
        const int32_t x = c != nullptr ? int32_t(c->transform.world.m[3][0]) : -1;
        const int32_t blend = c != nullptr ? int32_t(c->blend_key & 0xF) : -1;
        log.push_back(std::to_string(parts_[p]) + ((s.depth_control & 0xF0) != 0 ? "+" : "-") + " c" +
                      std::to_string(s.depth_control & 0x0F) + " b" + std::to_string(blend) + " x" +
                      std::to_string(x));
    }
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float centre[4], float half[4]) const override {
        for (int i = 0; i < 4; ++i) centre[i] = half[i] = 0.0f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    std::vector<std::string> log;

private:
    std::vector<uint16_t> parts_;
};

struct MaskKey {
    uint32_t words[4];
};
// The two boat keys differ only in their last word, so a match on fewer than all four words would
// mix them up.
constexpr MaskKey kMaskBoatA = {{1, 2, 3, 4}};
constexpr MaskKey kMaskBoatB = {{1, 2, 3, 5}};
constexpr int32_t kMaskTestStageId = 7;
// An entry holding this all-ones key counts as free, so the pattern can't serve as a real mask's
// key.
constexpr MaskKey kFreeMaskKey = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};

class MgBcMask : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = actions.get();
        s_meshes[0] = &mesh5;
        s_meshes[1] = &mesh30;
        // The lambda captures nothing and reads the static array at each call, so a test can
        // replace a mesh after the lookup is installed. SetUp refills the array because one test
        // sets a slot to null.
        savedLookup = SetStageMeshLookup([](CActionStage*, uint16_t id, stage::CStageArea*) -> IStagePartMesh* {
            return id == kMgBcMaskMeshId ? s_meshes[0] : id == kMgBcMaskMeshIdFishingStage ? s_meshes[1] : nullptr;
        });
        // The matrix stack belongs to the thread and outlives the test, so it is reset here and
        // again in TearDown.
        stack = vqd::cgs_thread_matrix_stack();
        ASSERT_NE(stack, nullptr);
        stack->load_identity();
    }
    void TearDown() override {
        SetStageMeshLookup(savedLookup);
        actions->DestroyAll();
        g_pActionManager = nullptr;
        stack->load_identity();
    }
    CActionMgBcZoZorirMask* Make() {
        return dynamic_cast<CActionMgBcZoZorirMask*>(CreateAction(kActionIdMgBcZoZorirMask, nullptr));
    }
    // Compares all 16 key bytes and counts each matching entry, so a key added twice gives 2.
    static int32_t CountKey(const CActionMgBcZoZorirMask* m, const MaskKey& k) {
        int32_t n = 0;
        for (int32_t i = 0; i < kMgBcMaskEntries; ++i) n += std::memcmp(m->GetEntries()[i].key, k.words, 16) == 0;
        return n;
    }

    std::unique_ptr<CActionManager> actions = std::make_unique<CActionManager>();
    MaskMesh mesh5{{0x22, 0x11, 0x44, 0x08}};
    MaskMesh mesh30{{0x08}};
    static inline IStagePartMesh* s_meshes[2] = {};
    StageMeshLookup savedLookup = nullptr;
    vqd::cmm_matrix_stack* stack = nullptr;
};

TEST_F(MgBcMask, AFifthMaskIsIgnoredAndAKeyAddedTwiceTakesTwoEntries) {
    CActionMgBcZoZorirMask* masks = Make();
    ASSERT_NE(masks, nullptr);
    EXPECT_EQ(CountKey(masks, kFreeMaskKey), kMgBcMaskEntries) << "all entries start free";
    // A, A, B, B fill the four entries; the third B is dropped without displacing any.
    for (const MaskKey* k : {&kMaskBoatA, &kMaskBoatA, &kMaskBoatB, &kMaskBoatB, &kMaskBoatB}) masks->AddMask(k->words);
    EXPECT_EQ(CountKey(masks, kMaskBoatA), 2);
    EXPECT_EQ(CountKey(masks, kMaskBoatB), 2) << "the fifth found no free entry";
    masks->RemoveMask(kMaskBoatA.words);
    EXPECT_EQ(CountKey(masks, kMaskBoatA), 0) << "every entry of the key is freed";
    EXPECT_EQ(CountKey(masks, kFreeMaskKey), 2);
    // Two entries are free and two hold B here, so the count would change if the null key took an
    // entry.
    masks->RemoveMask(kFreeMaskKey.words);
    masks->AddMask(nullptr);
    EXPECT_EQ(CountKey(masks, kFreeMaskKey), 2) << "a free or null key changes nothing";
}

TEST_F(MgBcMask, SwitchingOnTakesTheMatrixStackTopIntoTheFirstEntryOfTheKeyOnly) {
    CActionMgBcZoZorirMask* masks = Make();
    ASSERT_NE(masks, nullptr);
    masks->AddMask(kMaskBoatA.words);
    masks->AddMask(kMaskBoatA.words);
    stack->top[12] = 7.0f;
    masks->SetMaskActive(kMaskBoatA.words, true);
    const BcMaskEntry* e = masks->GetEntries();
    EXPECT_EQ(e[0].flags & kMgBcMaskActive, kMgBcMaskActive);
    EXPECT_FLOAT_EQ(e[0].matrix[12], 7.0f);
    // The second entry has the same key but stays inactive, and its matrix is untouched.
    EXPECT_EQ(e[1].flags, 0u);
    EXPECT_FLOAT_EQ(e[1].matrix[12], 0.0f);
    // Moving the stack to 9 first shows whether switching off copies the matrix again: the entry
    // must still hold 7.
    stack->top[12] = 9.0f;
    masks->SetMaskActive(kMaskBoatA.words, false);
    EXPECT_EQ(e[0].flags & kMgBcMaskActive, 0u);
    EXPECT_FLOAT_EQ(e[0].matrix[12], 7.0f) << "switching off keeps the last matrix";
    // Entries 2 and 3 are free and hold exactly this key, so a plain key search would find entry 2
    // and activate it.
    masks->SetMaskActive(kFreeMaskKey.words, true);
    EXPECT_EQ(e[0].flags | e[1].flags | e[2].flags | e[3].flags, 0u);
}

TEST_F(MgBcMask, EachActiveEntryDrawsTheMeshsThreeGroupsWithoutTheStencilNibble) {
    zelk_test::recording_context recording;  // the render context the draw state is read from
    ASSERT_NE(CreateAction(kMaskTestStageId, nullptr), nullptr);
    CActionMgBcZoZorirMask* masks = Make();
    ASSERT_NE(masks, nullptr);
    ASSERT_EQ(masks->GetMaskMesh(), &mesh5);
    masks->AddMask(kMaskBoatA.words);
    masks->AddMask(kMaskBoatB.words);
    masks->Draw();
    EXPECT_TRUE(mesh5.log.empty()) << "no entry is active";
    stack->top[12] = 2.0f;  // each entry draws where the stack stood when it was switched on
    masks->SetMaskActive(kMaskBoatA.words, true);
    stack->top[12] = 3.0f;
    masks->SetMaskActive(kMaskBoatB.words, true);
    // With the top back at 0, a draw that used the current stack instead of the stored matrices
    // would log x0.
    stack->top[12] = 0.0f;
    masks->Draw();
    // Groups 0x22, 0x44, 0x08 (not the opaque 0x11), each in its blend mode and colour-write bits.
    const std::vector<std::string> want = {"34- c1 b0 x2", "68- c3 b1 x2", "8- c2 b1 x2",
                                           "34- c1 b0 x3", "68- c3 b1 x3", "8- c2 b1 x3"};
    // The log shows attributes in decimal: 0x22 is 34, 0x44 is 68, and 0x11 would be 17. "34- c1
    // b0 x2" is part 0x22 with the stencil nibble clear, low nibble 1, blend mode 0, at boat A's x
    // of 2. A's three groups come before B's, in entry order.
    EXPECT_EQ(mesh5.log, want);
    EXPECT_EQ(vqd::gs_render_state().depth_control & 0xF0u, 0xF0u) << "the stencil nibble is set again";
    EXPECT_EQ(stack->depth, 1u) << "the matrix stack is left as it was";
}

TEST_F(MgBcMask, WithoutAStageOrItsMeshTheActionDrawsNothing) {
    CActionMgBcZoZorirMask* masks = Make();
    ASSERT_NE(masks, nullptr);
    EXPECT_EQ(masks->GetMaskMesh(), nullptr) << "no stage action";
    masks->AddMask(kMaskBoatA.words);
    masks->SetMaskActive(kMaskBoatA.words, true);
    masks->Draw();
    EXPECT_TRUE(mesh5.log.empty());
    s_meshes[0] = nullptr;
    ASSERT_NE(CreateAction(kMaskTestStageId, nullptr), nullptr);
    // The stage was created after the mask action this time, so the search is run again by hand;
    // the lookup now returns null for mesh 5.
    masks->FindMaskMesh();
    EXPECT_EQ(masks->GetMaskMesh(), nullptr) << "a stage without mesh 5";
}

TEST_F(MgBcMask, TheFishingStageUsesMesh30) {
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(kMaskTestStageId, nullptr));
    ASSERT_NE(stage, nullptr);
    // The stage id must be set before Make, since the mesh is already chosen when the new action
    // is returned.
    stage->m_stageId = kMgBcMaskFishingStage;
    CActionMgBcZoZorirMask* masks = Make();
    ASSERT_NE(masks, nullptr);
    EXPECT_EQ(masks->GetMaskMesh(), &mesh30);
}

}  // namespace
