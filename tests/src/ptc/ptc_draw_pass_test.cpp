// The pass draws of an instance: which place draws which bodies and which emitter class, late instances,
// hidden instances, the drawn-last flag the late draw keeps, and the manager's pass loops and nodes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/render_context.h"
#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/mission/scenario_state.h"
#include "src/ptc/ptc_body.h"
#include "src/ptc/ptc_emitter.h"
#include "src/ptc/ptc_file.h"
#include "src/ptc/ptc_ins.h"
#include "src/ptc/ptc_manager.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/pib_writer.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/support/recording_context.h"

namespace {

// A source that records its label each time it draws.
struct LabelSource : CPtcSrc {
    std::string label;
    // Borrowed: the source only appends to it, so the vector must exist whenever the source draws.
    std::vector<std::string>* log;
    LabelSource(std::string l, std::vector<std::string>* out) : label(std::move(l)), log(out) {}
    // Needed by the base class only; the tests attach the source directly and no file data is
    // read.
    size_t Parse(const uint8_t*, size_t, const PtcEmitValues&) override { return 0; }
    void Draw() override { log->push_back(label); }
};

// One body with an emitter of each class but refraction (whose draw also waits for the scene copy).
struct PassFixture {
    // Declared before ins, so the instance, which was given a pointer to this body, is destroyed
    // first.
    std::unique_ptr<CPtcBody> body = std::make_unique<CPtcBody>();
    std::unique_ptr<CPtcIns> ins;
    std::vector<std::string> log;

    PassFixture(uint32_t bodyFlags, uint32_t insFlags) {
        body->id = 5;
        // An end time this far off keeps the body from running out during a test.
        body->endTime = 1 << 30;
        body->speed = 1.0f;
        body->scale[0] = body->scale[1] = body->scale[2] = 1.0f;
        // The body is filled by hand and not parsed from a file, so the loaded flag is set here as
        // well.
        body->flags = kPtcBodyLoaded | bodyFlags;
        // The emitter flags alone decide the class; an emitter with none of them is a normal one.
        // The label of each source tells the tests which class was drawn.
        const struct {
            const char* label;
            uint32_t flags;
        } emitters[] = {{"normal", 0}, {"maskA", kPtcEmitWaterMaskA}, {"maskB", kPtcEmitWaterMaskB}, {"glare", kPtcEmitGlare}};
        for (const auto& e : emitters) {
            auto* emitter = new CPtcEmit();
            emitter->enabled = 1;
            emitter->flags = e.flags;
            emitter->params[8][2] = 1.0f;
            emitter->AddSource(new LabelSource(e.label, &log));
            body->AddEmitter(emitter);
        }
        CPtcBody* list[1] = {body.get()};
        ins = std::make_unique<CPtcIns>(list, 1, 5);
        // Marked as playing directly, because no manager starts this instance.
        ins->m_insFlags |= kPtcInsPlaying | insFlags;
    }
    // Returns only the labels of this one pass, as the log is emptied first. State that a draw
    // leaves in the instance carries over to the next call.
    std::vector<std::string> Draw(PtcPass pass) {
        log.clear();
        PtcViewParams view;
        ins->DrawPass(pass, &view);
        return log;
    }
};

using Labels = std::vector<std::string>;

TEST(PtcDrawPass, EachPlaceDrawsItsBodiesAndItsEmitterClass) {
    zelk_test::recording_context rec;
    struct Case {
        const char* name;
        uint32_t bodyFlags;
        uint32_t insFlags;
        // Labels expected from the main, entity and late draws. The mask and glare passes have no
        // column because they draw their emitters the same way for all the cases.
        Labels main, entity, late;
    };
    // Without flags the normal emitter draws in the entity pass; the main flag moves it to the
    // main pass and the late flag to the late pass. Forcing an instance late does not take a main
    // body out of the main pass, so it draws twice. The never-late flag overrules the body's late
    // flag and sends it back to the entity pass.
    const Case cases[] = {
        {"entity body", 0, 0, {}, {"normal"}, {}},
        {"main body", kPtcBodyMainPass, 0, {"normal"}, {}, {}},
        {"late by body", kPtcBodyLatePass, 0, {}, {}, {"normal"}},
        {"late main body draws in both", kPtcBodyMainPass, kPtcInsForceLate, {"normal"}, {}, {"normal"}},
        {"never late", kPtcBodyLatePass, kPtcInsNeverLate, {}, {"normal"}, {}},
    };
    for (const Case& c : cases) {
        // A new fixture per case, since flags set by earlier draws would otherwise carry over.
        PassFixture f(c.bodyFlags, c.insFlags);
        EXPECT_EQ(f.Draw(PtcPass::Main), c.main) << c.name;
        EXPECT_EQ(f.Draw(PtcPass::Entity), c.entity) << c.name;
        EXPECT_EQ(f.Draw(PtcPass::WaterMaskA), Labels{"maskA"}) << c.name;
        EXPECT_EQ(f.Draw(PtcPass::WaterMaskB), Labels{"maskB"}) << c.name;
        EXPECT_EQ(f.Draw(PtcPass::Glare), Labels{"glare"}) << c.name;
        EXPECT_EQ(f.Draw(PtcPass::Late), c.late) << c.name;
    }
}

TEST(PtcDrawPass, HiddenFinishedAndWaitingBodiesDrawNothing) {
    zelk_test::recording_context rec;
    struct Case {
        const char* name;
        uint32_t insFlags;
        int32_t startDelay;
    };
    for (const Case c : {Case{"hidden", kPtcInsHidden, 0}, Case{"finished", kPtcInsFinished, 0},
                         Case{"start delay not reached", 0, 100}}) {
        // A main-pass body is used so that the main draw would show something if the state under
        // test did not stop it.
        PassFixture f(kPtcBodyMainPass, c.insFlags);
        // The first argument is the index of the body within the instance, the second its delay; 0
        // leaves the body free to draw.
        f.ins->SetStartDelay(0, c.startDelay);
        for (PtcPass pass : {PtcPass::Main, PtcPass::Entity, PtcPass::Glare, PtcPass::WaterMaskA})
            EXPECT_TRUE(f.Draw(pass).empty()) << c.name << " pass " << int(pass);
    }
}

TEST(PtcDrawPass, TheLateDrawKeepsWhetherAnythingWasDrawnThisFrame) {
    zelk_test::recording_context rec;
    PassFixture f(kPtcBodyMainPass, 0);
    // The main draw notes that something was drawn, and the late draw closes the frame by turning
    // that note into what IsDrawn returns. IsDrawn is therefore read after the late draw.
    f.Draw(PtcPass::Main);
    f.ins->m_insFlags |= kPtcInsSkipAdvance;
    f.Draw(PtcPass::Late);
    EXPECT_EQ(f.ins->IsDrawn(), 1);
    EXPECT_EQ(f.ins->m_insFlags & kPtcInsSkipAdvance, 0u);  // the late draw ends the skip
    // A frame in which the main draw drew nothing (the body waits for its delay) reads false next frame.
    f.ins->SetStartDelay(0, 1000);
    f.Draw(PtcPass::Main);
    f.Draw(PtcPass::Late);
    EXPECT_EQ(f.ins->IsDrawn(), 0);
}

TEST(PtcDrawPass, ManagerLoopsDrawTheSortedListAndTheLateLoopEmptiesIt) {
    zelk_test::recording_context rec;
    CActionManager* saved = g_pActionManager;
    auto* actions = new CActionManager();
    // The manager has to be global before the particle manager is made, and the first frames must
    // run before the draw nodes are looked at.
    g_pActionManager = actions;
    auto* man = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
    actions->RunPendingFirstFrames();
    // The manager's first frame makes its five draw nodes.
    for (CDrawBase* node : man->m_passNodes) ASSERT_NE(node, nullptr);
    // Each node answers to a single pass bit of its own, and the order of the array is part of
    // what is checked: index 0 is the opaque node used below.
    EXPECT_EQ(man->m_passNodes[0]->GetPassMask(), 0x400u);
    EXPECT_EQ(man->m_passNodes[1]->GetPassMask(), 0x10000u);
    EXPECT_EQ(man->m_passNodes[2]->GetPassMask(), 0x20000u);
    EXPECT_EQ(man->m_passNodes[3]->GetPassMask(), 0x2000u);
    EXPECT_EQ(man->m_passNodes[4]->GetPassMask(), 0x80000u);

    zelk_test::add_ptc_bodies(*man, {40, 41});
    CPtcInstance* near = man->Play(40);
    CPtcInstance* far = man->Play(41);
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    // Matrices are stored by rows with the translation in the last one, so this moves the instance
    // to z = 5 while the other stays where Play put it.
    const float farther[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
    far->SetMatrix(farther);
    // Without a camera the view record keeps its camera: the identity sorts by world z.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) man->m_view.camera[r][k] = r == k ? 1.0f : 0.0f;
    man->m_passNodes[0]->Draw();  // the opaque node runs the first particle pass
    ASSERT_EQ(man->m_drawCount, 2);
    // The instance with the smaller z comes first in the list.
    EXPECT_EQ(man->m_drawList[0], near);
    EXPECT_EQ(man->m_drawList[1], far);
    // A hidden group leaves the list; it is rebuilt each frame.
    far->m_group = 3;
    man->SetGroupHidden(0, 3);
    man->DrawOpaquePass();
    EXPECT_EQ(man->m_drawCount, 1);
    // The late loop is the last user of the list and leaves it empty, so no instance pointer stays
    // in it between frames.
    man->DrawLatePass(0);
    EXPECT_EQ(man->m_drawCount, 0);

    // The actions are destroyed while their manager is still the global one; only then is it
    // deleted and the former pointer put back.
    actions->DestroyAll();
    delete actions;
    g_pActionManager = saved;
}


TEST(PtcDrawPass, AnImmediateDrawShowsAHiddenInstanceForItsEntityDrawOnly) {
    zelk_test::recording_context rec;
    auto* man = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
    PassFixture f(0, kPtcInsHidden);
    // Lifts the hidden flag for the length of the entity draw and then puts it back. The body has
    // no pass flag, so its normal emitter belongs to that draw.
    man->DrawInstanceImmediate(f.ins.get());
    EXPECT_EQ(f.log, Labels{"normal"});
    EXPECT_NE(f.ins->m_insFlags & kPtcInsHidden, 0u);  // hidden again
    // An instance that was visible beforehand must stay so: the call restores the former state and
    // does not simply hide it.
    f.ins->SetVisible(1);
    f.log.clear();
    man->DrawInstanceImmediate(f.ins.get());
    EXPECT_EQ(f.log, Labels{"normal"});
    EXPECT_EQ(f.ins->m_insFlags & kPtcInsHidden, 0u);
    delete man;
}


TEST(PtcDrawPass, TheOpaquePassFadesAndScreensTheBodiesEveryOtherDrawReuses) {
    zelk_test::recording_context rec;
    auto* man = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
    // An identity camera makes the distance of an instance on the z axis equal to its z.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) man->m_view.camera[r][k] = r == k ? 1.0f : 0.0f;
    constexpr int32_t kBloodId = 21075000;  // in the range the scenario can turn off
    struct Case {
        const char* name;
        uint32_t headerFlags;  // 0x40: drawn in the main pass itself
    };
    // Fade and suppression are worked out in the opaque pass even for a body that is drawn only
    // later, in the entity pass; both kinds must give the same values.
    for (const Case& c : {Case{"body of the entity pass", 0}, Case{"body of the main pass", 0x40}}) {
        // Both cases use the same body id, so the former instance and then its body are removed
        // before the new body is added.
        man->KillAll();
        man->UnloadAllBodies();
        zelk_test::PibBody b;
        b.id = kBloodId;
        b.endTime = 1 << 30;
        b.headerFlags = c.headerFlags;
        // The fade starts at distance 10 and runs over 5 units. At z = 12.5 half of that is used
        // up: 1 - 2.5 / 5 = 0.5.
        b.farFadeStart = 10.0f;
        b.farFadeLength = 5.0f;
        b.emitters.emplace_back();
        const std::string bytes = zelk_test::write_pib(b);
        man->AddBody(bytes.data(), uint32_t(bytes.size()), 4);
        CPtcInstance* p = man->Play(uint32_t(kBloodId));
        ASSERT_NE(p, nullptr) << c.name;
        const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 12.5f, 1};
        p->SetMatrix(at);
        CScenarioState::SetNamedFlag(1134, 1);  // the scenario turns blood off
        man->DrawOpaquePass();
        EXPECT_FLOAT_EQ(p->GetFade(0), 0.5f) << c.name;
        EXPECT_TRUE(p->GetBody(0)->IsSuppressed()) << c.name;
        CScenarioState::SetNamedFlag(1134, 0);
        // The flag is read again at each opaque pass, so a body that already plays comes back
        // without being restarted.
        man->DrawOpaquePass();
        EXPECT_FALSE(p->GetBody(0)->IsSuppressed()) << c.name;
        man->DrawLatePass(0);
    }
    delete man;
}


// A source that records which render target its draws go to.
struct BindingSource : CPtcSrc {
    std::vector<uint64_t>* bound;
    explicit BindingSource(std::vector<uint64_t>* out) : bound(out) {}
    size_t Parse(const uint8_t*, size_t, const PtcEmitValues&) override { return 0; }
    // Reads the key at the moment of the draw, since the instance rebinds the target around its
    // draws and nothing of that is visible afterwards.
    void Draw() override { bound->push_back(vqd::gs_current_render_context()->bound_target_key); }
};

TEST(PtcDrawPass, ACutinDrawsIntoItsOwnTextureAndGivesTheTargetBackAfterwards) {
    zelk_test::ScopedGraphics graphics;
    std::vector<uint64_t> bound;
    // The never-culled flag keeps the view test from dropping the instance before its source can
    // record a target.
    PassFixture f(kPtcBodyMainPass, kPtcInsNeverCulled);
    // Replaces only the normal emitter's source. The glare emitter still writes to the fixture's
    // label log, which is why the count of recorded targets is checked for the main pass alone.
    f.body->emitters[0]->ClearSources();
    f.body->emitters[0]->AddSource(new BindingSource(&bound));
    f.ins->StartCutin(128, 128, 10.0f);
    const int32_t texture = f.ins->GetCutinTextureId();
    ASSERT_GE(texture, 0);
    vqd::render_context* c = vqd::gs_current_render_context();
    ASSERT_NE(c, nullptr);
    // What was bound comes back (a context that had bound nothing gets the back buffer, target 0).
    const uint64_t restored = c->bound_target_key == ~uint64_t{0} ? 0u : c->bound_target_key;
    // The target must come back after the glare pass too, or whatever draws next would land in the
    // cut-in's texture.
    for (PtcPass pass : {PtcPass::Main, PtcPass::Glare}) {
        bound.clear();
        PtcViewParams view;
        f.ins->DrawPass(pass, &view);
        if (pass == PtcPass::Main) {
            ASSERT_EQ(bound.size(), 1u);
            // The upper 32 bits of a target key hold the texture id.
            EXPECT_EQ(bound[0] >> 32, uint64_t(uint32_t(texture))) << "the cut-in's particles land in its texture";
        }
        EXPECT_EQ(c->bound_target_key, restored) << "pass " << int(pass);
    }
}


TEST(PtcPlacement, AnElementPlacesOnceAndThenFollowsItsParentAsItsFlagsSay) {
    // Placing and following both read the current matrix from this stack, so it must exist before
    // the first case.
    vqd::gs_create_matrix_stacks(16);
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    ASSERT_NE(stack, nullptr);
    // Translation (1, 2, 3) without rotation. With the element's offset of 0.5 in x, placing gives
    // x = 1.5 in all the cases.
    const float base[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    // The parent moved to (10, 0, 0) and turned half a turn about Y.
    const float parent[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 10, 0, 0, 1};
    struct Case {
        const char* name;
        uint32_t flags;
        float placed[3];    // after PlaceFromRecord under the base matrix
        float followed[3];  // after FollowParent under the parent matrix
        float zAxisZ;       // third row's z after following
    };
    // Flag 0x1 follows the position: 10 + 0.5 = 10.5. With 0x8 the offset turns with the parent,
    // whose x axis points to -x, so 10 - 0.5 = 9.5; 0x400 gets the same x by subtracting the
    // offset. Adding 0x200 goes the distance of 4 along the parent's z axis instead, which ends at
    // z = -4. Flag 0x2 takes over the rotation, seen as -1 in the z axis, and 0x800 fixes y at the
    // height of 7 both when placing and when following.
    const Case cases[] = {
        {"rotation only", 0x2, {1.5f, 2, 3}, {1.5f, 2, 3}, -1.0f},
        {"position", 0x1, {1.5f, 2, 3}, {10.5f, 0, 0}, 1.0f},
        {"position turned", 0x1 | 0x2 | 0x8, {1.5f, 2, 3}, {9.5f, 0, 0}, -1.0f},
        {"negated offset", 0x400, {1.5f, 2, 3}, {9.5f, 0, 0}, 1.0f},
        {"along the parent's Z", 0x400 | 0x200 | 0x2, {1.5f, 2, 3}, {10, 0, -4}, -1.0f},
        {"fixed height", 0x1 | 0x800, {1.5f, 7, 3}, {10.5f, 7, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        PassFixture f(0, 0);
        PtcEffectElement e;
        e.flags = c.flags;
        e.offset[0] = 0.5f;
        e.distance = 4.0f;
        e.height = 7.0f;
        stack->load(base);
        f.ins->PlaceFromRecord(e);
        // The pointer is taken once and read again after FollowParent, which updates the same
        // matrix in place.
        const float* w = f.ins->GetWorldMatrix();
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(w[12 + k], c.placed[k]) << c.name << " placed " << k;
        // Placing sets the skip flag and following clears it, so the flag tells a freshly placed
        // element from one that already follows.
        EXPECT_NE(f.ins->m_insFlags & kPtcInsSkipAdvance, 0u) << c.name;
        stack->load(parent);
        f.ins->FollowParent(e);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(w[12 + k], c.followed[k]) << c.name << " followed " << k;
        EXPECT_FLOAT_EQ(w[10], c.zAxisZ) << c.name;
        EXPECT_EQ(f.ins->m_insFlags & kPtcInsSkipAdvance, 0u) << c.name;
    }
    // The stack is global; it is reset and destroyed here so that other tests start without it.
    stack->load_identity();
    vqd::gs_destroy_matrix_stacks();
}

}  // namespace
