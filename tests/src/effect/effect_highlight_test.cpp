/*
 * Tests for entity outlines, from the request that creates one to the draws it ends in. A request
 * finds or makes a group by id and puts an element in it, and the entity reaches that element
 * through the holder in its highlight module. The manager is then stepped one frame at a time to
 * check staggering, linger and fading, or told to run its pass against a recording context to
 * check rectangles, draws and shader registers. Groups are shared through the manager, so each
 * test starts with a new action manager and strips the highlight modules before destroying it.
 */
#include "src/effect/effect_highlight.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/gs/render_context.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/effect/entity_highlight.h"
#include "src/entity/entity.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/entity/model_meshes.h"
#include "src/human.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/reactive_object/robj_test_model.h"
#include "tests/support/recording_context.h"

namespace {
namespace effect_highlight_test {

// The entities are members of the fixture, so they outlive the test body and TearDown can still
// take their modules off. An entity declared inside a test has to be cleaned up by that test.
class HighlightTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
        model = vqd::cgs_model{};
        // Half extents of 0.5 about the origin. Under an identity view projection the box spans
        // -0.5 to 0.5, which is 0.25 to 0.75 of the screen.
        model.bounds[1][0] = model.bounds[1][1] = model.bounds[1][2] = 0.5f;
    }
    void TearDown() override {
        // RemoveModuleByName hands the module over to the caller, hence the delete; null means the
        // entity had none. This comes before DestroyAll so that the elements leave while the
        // manager and its groups still exist.
        for (Entity* e : {static_cast<Entity*>(&a), static_cast<Entity*>(&b), static_cast<Entity*>(&c), &object})
            if (EntityModule* m = e->RemoveModuleByName(kEntityHighlightModuleName)) delete m;
        manager->DestroyAll();
        delete manager;
        g_pActionManager = previous;
    }
    // The default preset of -1 lies outside the table, so the request keeps the look that
    // InitHighlightRequest gave it.
    static HighlightRequest Request(int32_t id, int32_t preset = -1) {
        HighlightRequest r;
        InitHighlightRequest(&r);
        r.groupId = id;
        SetHighlightPreset(&r, preset);
        return r;
    }
    // Walks the manager's linked list of groups. No manager counts as zero groups, which lets a
    // test check that a failed request made nothing.
    static int32_t Groups() {
        int32_t n = 0;
        if (EffectHighlightMngr* m = EffectHighlightMngr::GetInstance())
            for (HighlightGroup* g = m->groups.next_owner(); g != nullptr; g = g->managerLink.next_owner()) ++n;
        return n;
    }
    static void Frame() {
        if (EffectHighlightMngr* m = EffectHighlightMngr::GetInstance()) m->IsActive();
    }

    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
    Human a, b, c;
    Entity object;
    vqd::cgs_model model;
};

TEST_F(HighlightTest, ElementsAddedToAFreshGroupInOneFrameAreStaggeredAndThePulseWaitsForTheLast) {
    // No Frame() runs between the three requests, so all of them join while the group is still
    // fresh.
    for (Human* h : {&a, &b, &c}) ASSERT_TRUE(SetEntityHighlight(h, Request(4)));
    HighlightGroup* g = FindHighlightGroup(4);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Groups(), 1) << "one id, one group";
    const int32_t delays[3] = {FindEntityHighlight(&a)->holder.Current()->startDelay,
                               FindEntityHighlight(&b)->holder.Current()->startDelay,
                               FindEntityHighlight(&c)->holder.Current()->startDelay};
    EXPECT_EQ(delays[0], 0);
    EXPECT_EQ(delays[1], 3);
    EXPECT_EQ(delays[2], 5);
    EXPECT_EQ(g->startDelay, 14);
    // The group's delay of 14 is used up first: after 14 frames the pulse is still at 0, and the
    // fifteenth moves it to 1.
    for (int i = 0; i < 14; ++i) Frame();
    EXPECT_EQ(g->frame, 0);
    Frame();
    EXPECT_EQ(g->frame, 1);
    // Requests under the new-group id never share.
    ASSERT_TRUE(SetEntityHighlight(&object, Request(kHighlightNewGroup), HighlightTarget{nullptr, &object, &model}));
    HighlightRequest other = Request(kHighlightNewGroup);
    Entity second;
    ASSERT_TRUE(SetEntityHighlight(&second, other, HighlightTarget{nullptr, &second, &model}));
    // Group 4 from above plus one for each of the two new-group requests.
    EXPECT_EQ(Groups(), 3);
    // TearDown doesn't know this local entity, so its module has to come off before it goes out of
    // scope.
    if (EntityModule* m = second.RemoveModuleByName(kEntityHighlightModuleName)) delete m;
}

// Another kind of module already filed under the highlight's name: the new module is not found again, so
// the call fails and leaves the tree as it was (only the other module in it), with no highlight made.
TEST_F(HighlightTest, AModuleNotFoundAgainAfterAttachingLeavesTheTreeAsItWas) {
    // A distinct type with no members: it matches the highlight's module by name but not by type.
    struct Stranger : EntityModule {};
    auto* stranger = new Stranger;
    uint8_t key[32];
    AttachEntityModule(&object, key, kEntityHighlightModuleName, stranger);
    ASSERT_EQ(object.Modules().size(), 1u);
    EXPECT_FALSE(SetEntityHighlight(&object, Request(6), HighlightTarget{nullptr, &object, &model}));
    EXPECT_EQ(object.Modules().size(), 1u) << "the new module was taken out before it was deleted";
    EXPECT_EQ(object.FindModuleByName(kEntityHighlightModuleName), stranger);
    EXPECT_EQ(Groups(), 0);
    // TearDown removes and deletes the stranger.
}

TEST_F(HighlightTest, ARepeatedIdKeepsOneHighlightAndANewIdFadesTheOldOneOut) {
    ASSERT_TRUE(SetEntityHighlight(&a, Request(7)));
    EffectHighlightElem* first = FindEntityHighlight(&a)->holder.Current();
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(SetEntityHighlight(&a, Request(7)));
        Frame();
    }
    EXPECT_EQ(FindEntityHighlight(&a)->holder.Current(), first);
    // Five more requests with the same id leave this at 1, so it works as a flag and not as a
    // count of requests.
    EXPECT_EQ(first->held, 1);
    ASSERT_TRUE(SetEntityHighlight(&a, Request(8)));
    HighlightHolder& holder = FindEntityHighlight(&a)->holder;
    EXPECT_NE(holder.Current(), first);
    // The old element isn't destroyed at once. It moves to the holder's fading list, so the holder
    // can show the new outline while the old one dies away.
    EXPECT_EQ(holder.fading.next_owner(), first);
    EXPECT_EQ(first->held, 0);
    EXPECT_EQ(holder.requestId, 8);
    int frames = 0;
    // The limit of 20 ends the loop if the fade never finishes; the frame count then fails the
    // test instead of hanging it.
    while (holder.fading.next_owner() != nullptr && frames < 20) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 9) << "released without linger: nine frames of fading";
    SetEntityHighlightsVisible(&a, 0);
    EXPECT_EQ(holder.Current()->visible, 0);
    EXPECT_FALSE(holder.Current()->IsDrawable());
}

TEST_F(HighlightTest, AnObjectRequestedOnceLingersAFrameThenFadesAndRepeatedRequestsKeepIt) {
    SetEntityHighlightById(&object, 5, &model);
    HighlightHolder& holder = FindEntityHighlight(&object)->holder;
    EffectHighlightElem* e = holder.Current();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->linger, 1);
    EXPECT_NE(dynamic_cast<EffectHighlightElemReactiveObject*>(e), nullptr);
    EXPECT_EQ(FindHighlightGroup(5)->preset, GetHighlightPreset(1));
    // Each request arrives before the frame that would use up the linger, so the fade never
    // starts.
    for (int i = 0; i < 30; ++i) {
        SetEntityHighlightById(&object, 5, &model);
        Frame();
    }
    EXPECT_EQ(holder.Current(), e);
    EXPECT_EQ(e->fadeOut, 0.0f);
    SetEntityHighlightById(&object, 5, &model);  // requested once more, then left
    int frames = 0;
    while (holder.Current() != nullptr && frames < 20) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 10) << "one frame of linger, nine of fading";
    // Id 2 takes preset 0 in a group of its own; the new-group id switches the highlight off.
    SetEntityHighlightById(&object, 2, &model);
    ASSERT_NE(holder.Current(), nullptr);
    // The object does have a highlight, yet no group can be found under id 2, so another entity
    // asking for 2 can't join it.
    EXPECT_EQ(FindHighlightGroup(2), nullptr);
    SetEntityHighlightById(&a, 9);
    EXPECT_EQ(FindHighlightGroup(9)->preset, DefaultHighlightPreset());
    SetEntityHighlightById(&a, kHighlightNewGroup);
    EXPECT_EQ(FindEntityHighlight(&a)->holder.Current()->held, 0);
}

TEST_F(HighlightTest, TheEntityOperationHighlightsAHumanByGroupIdAndTheNewGroupIdSwitchesItOff) {
    // Called through the base pointer on purpose: the human's own override must answer 1, where
    // the plain entity at the end answers 0.
    Entity* human = &a;
    EXPECT_EQ(human->GetHitTarget(11), 1);
    ASSERT_NE(FindHighlightGroup(11), nullptr);
    EXPECT_EQ(FindHighlightGroup(11)->preset, DefaultHighlightPreset());
    EffectHighlightElem* e = FindEntityHighlight(&a)->holder.Current();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->held, 1);
    EXPECT_EQ(human->GetHitTarget(kHighlightNewGroup), 1);
    EXPECT_EQ(e->held, 0);
    // With no linger the fade starts directly, unlike an object's highlight, which is made with a
    // linger of 1.
    EXPECT_EQ(e->linger, 0);
    EXPECT_EQ(object.GetHitTarget(11), 0) << "a plain entity has no outline";
}

TEST_F(HighlightTest, LayersPulseByTheirPhaseAndAGroupBelowOneStepOf255IsNotDrawn) {
    // Built on the stack and never stepped by the manager, so the test sets the frame by hand and
    // reads the colours for just that frame.
    HighlightGroup pulse(1, GetHighlightPreset(2));
    float colours[3][4];
    struct Case {
        int32_t frame;
        float layer1, layer2;
    };
    // Preset 2: layer 0 is off; layers 1 and 2 peak half a period (15 frames) apart.
    for (const Case& c : {Case{0, 1.8f, 0.0f}, Case{15, 0.0f, 0.6f}}) {
        pulse.frame = c.frame;
        ASSERT_TRUE(pulse.GetLayerColours(colours)) << c.frame;
        EXPECT_EQ(colours[0][0], 0.0f) << c.frame;
        EXPECT_NEAR(colours[1][0], c.layer1, 1e-5f) << c.frame;
        EXPECT_NEAR(colours[2][1], c.layer2, 1e-5f) << c.frame;
        EXPECT_EQ(colours[1][3], 0.0f);
    }
    HighlightGroup soft(1, GetHighlightPreset(0));
    EXPECT_EQ(soft.levels[0], 0.0f) << "a layer with a fade starts dark";
    EXPECT_EQ(soft.levels[1], 1.0f);
    // Writing the frame directly doesn't raise the levels, so layer 0 stays at 0 however late the
    // frame is.
    soft.frame = 30;  // layer 1 at its trough, layer 0 not risen yet
    EXPECT_FALSE(soft.GetLayerColours(colours));

    HighlightRequest r = Request(3, 2);
    // Both 4 and -1 fall outside the table, so preset 2 has to survive the two calls.
    SetHighlightPreset(&r, 4);
    SetHighlightPreset(&r, -1);
    EXPECT_EQ(r.preset, GetHighlightPreset(2)) << "entries outside the table leave the look";
    EXPECT_EQ(r.presetIndex, 2);
}

TEST_F(HighlightTest, AnEdgeGroupDrawsItsOnScreenTargetsAndComposesTheLayerColours) {
    ASSERT_TRUE(SetEntityHighlight(&object, Request(6), HighlightTarget{nullptr, &object, &model}));
    EffectHighlightMngr* m = EffectHighlightMngr::GetInstance();
    ASSERT_NE(m, nullptr);
    zelk_test::recording_context recording;
    vqd::matrix4& vp = recording.context()->transform.view_projection;
    // An identity matrix makes world coordinates equal clip coordinates, so the expected rectangle
    // can be worked out by hand.
    std::memset(&vp, 0, sizeof vp);
    vp.m[0][0] = vp.m[1][1] = vp.m[2][2] = vp.m[3][3] = 1.0f;
    m->RunPass(7);
    const std::vector<zelk_test::recorded_draw> draws = recording.draws();
    ASSERT_EQ(draws.size(), 2u) << "the edge pass and the composite";
    EXPECT_EQ(draws[0].stride, 20u);
    EXPECT_EQ(draws[1].stride, 24u);
    const EffectHighlightElem* e = FindEntityHighlight(&object)->holder.Current();
    // From the box: (-0.5 + 1) / 2 = 0.25 on the left and (0.5 + 1) / 2 = 0.75 for y1.
    EXPECT_NEAR(e->rect.x0, 0.25f, 1e-6f);
    EXPECT_NEAR(e->rect.y1, 0.75f, 1e-6f);
    // The default look at frame 0: layer 1 at its peak, (0.75, 0.9, 1.5) twice.
    const vqd::float4* r = &recording.context()->vs_registers[224];
    EXPECT_NEAR(r[0].v[1], 1.5f, 1e-5f);
    EXPECT_NEAR(r[2].v[1], 3.0f, 1e-5f);
    EXPECT_EQ(r[0].v[0], 0.0f);
    EXPECT_EQ(r[3].v[3], 1.0f);

    // Off screen, the element leaves the frame's list and nothing is drawn.
    recording.clear();
    // At x = 100 the box spans 99.5 to 100.5, far past the clip edge at 1. The group itself
    // remains and only its draw list is empty.
    object.SetPositionRaw(EntityVec4{100.0f, 0.0f, 0.0f, 1.0f});
    m->RunPass(7);
    EXPECT_TRUE(recording.draws().empty());
    EXPECT_EQ(FindHighlightGroup(6)->drawList.next_owner(), nullptr);
}

TEST_F(HighlightTest, AReactiveObjectIsOutlinedWhereItsNodesAreAndOnlyWhileItIsDrawn) {
    robj_test::TestModel tm({"root", "arm", "tip"});
    // The tip's origin at 0.5 lands at (0.5 + 1) / 2 = 0.75 on screen, while the box alone would
    // end at (0.25 + 1) / 2 = 0.625.
    tm.Place(2, 0.5f, 0.0f, 0.0f);  // the tip sticks out of the box (half extents 0.25)
    reactive_object o;
    o.CreateRenderFromModel(&tm.model);
    o.CreatePalettesFromModel(&tm.model);
    o.SyncPose(0);
    geomRigidMesh* g = o.RenderRecord();
    ASSERT_NE(g, nullptr);
    g->m_visible = 1;  // this frame's visibility answer
    ASSERT_TRUE(SetEntityHighlight(&o, Request(6), HighlightTarget{nullptr, &o, &tm.model}));
    EffectHighlightMngr* m = EffectHighlightMngr::GetInstance();
    ASSERT_NE(m, nullptr);
    zelk_test::recording_context recording;
    vqd::matrix4& vp = recording.context()->transform.view_projection;
    std::memset(&vp, 0, sizeof vp);
    vp.m[0][0] = vp.m[1][1] = vp.m[2][2] = vp.m[3][3] = 1.0f;
    // The counter isn't reset between tests, so only the difference across the pass is meaningful.
    const uint32_t drawsBefore = RigidModelDrawCount();
    m->RunPass(7);
    const EffectHighlightElem* e = FindEntityHighlight(&o)->holder.Current();
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->rect.x0, 0.375f, 1e-6f) << "the box's left edge; the root's origin lies inside";
    EXPECT_GE(e->rect.x1, 0.75f - 1e-6f) << "widened to the tip's origin";
    ASSERT_EQ(RigidModelDrawCount(), drawsBefore + 1);
    EXPECT_EQ(LastRigidModelDraw().palette, g->CurrentMatrices()) << "drawn with the object's own node matrices";
    EXPECT_EQ(LastRigidModelDraw().paletteCount, 3u);
    // Culled or hidden this frame: not drawn.
    g->m_visible = 0;
    EXPECT_FALSE(e->IsDrawable());
    g->m_visible = 1;
    EXPECT_TRUE(e->IsDrawable());
    // The object and its model are locals that TearDown can't reach. The highlight goes first,
    // while the render record it draws from still exists; the element pointer is dead from here
    // on.
    if (EntityModule* mod = o.RemoveModuleByName(kEntityHighlightModuleName)) delete mod;
    o.ReleaseAttachments();  // the render record and palettes go with the object's attachments
}

TEST_F(HighlightTest, AHumansOutlineNeedsTheHumanSeenInTheMainViewAndNotSkipped) {
    ASSERT_TRUE(SetEntityHighlight(&a, Request(12)));
    const EffectHighlightElem* e = FindEntityHighlight(&a)->holder.Current();
    ASSERT_NE(e, nullptr);
    struct Case {
        uint8_t passFlags;
        uint8_t skipped;
        bool drawable;
    } cases[] = {{3, 0, true}, {7, 0, true}, {1, 0, false}, {2, 0, false}, {3, 1, false}};
    for (const Case& c : cases) {
        a.m_passFlags = c.passFlags;
        a.m_drawSkipped = c.skipped;
        EXPECT_EQ(e->IsDrawable(), c.drawable) << int(c.passFlags) << "/" << int(c.skipped);
    }
}

}  // namespace effect_highlight_test
}  // namespace
