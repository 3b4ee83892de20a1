/*
 * Exercises the aura element itself, from its frame factors and tone table to the spawning,
 * ageing, fading and drawing of its content. An update takes copied bone matrices, works out the
 * chest's motion, moves each generator's head and drops trail nodes from a shared pool behind it;
 * drawing then builds ribbons and cap discs into a mask that is blurred and composited in layers.
 * The tests move a plain skeleton, step elements by hand or through the effect update manager, and
 * compare the state or the recorded draws with worked values. The fixture swaps the global action
 * manager and random state and restores both.
 */
#include "src/effect/effect_aura2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gs/name_table.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_aura2_players.h"
#include "src/fighter/fighter.h"
#include "src/msg/msg_play.h"
#include "src/msg/talk_state.h"
#include "src/stage/effect_update.h"
#include "src/stage/water_map.h"
#include "src/wanderer/random15.h"
#include "tests/support/aura_data_writer.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

namespace {
namespace effect_aura2_test {

// A skeleton of 72 bones, bone i at (0, i / 100, 0) in the character's space.
struct Skeleton {
    float m[kAuraMaxBones][16] = {};
    Skeleton() {
        // Matrices act on row vectors, so elements 12 to 14 are the translation: bone 26 rests at
        // (0, 0.26, 0).
        for (int i = 0; i < kAuraMaxBones; ++i) {
            m[i][0] = m[i][5] = m[i][10] = m[i][15] = 1.0f;
            m[i][13] = float(i) / 100.0f;
        }
    }
    // Moves add up: 1.0 and then 3.0 leave the bone at x 4, and an element notices the second as a
    // movement of 3.
    void Move(int bone, float dx) { m[bone][12] += dx; }
};

// Lets a test set the heat directly, since GetLevel reads it through this override.
class HeatFighter : public Fighter {
public:
    float GetHeat() const override { return heat; }
    float heat = 0.0f;
};

class AuraTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
        savedRandom = g_Random15State;
        // A fixed seed makes each test draw the same random values whatever ran before it.
        g_Random15State = 1;
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = previous;
        while (WaterMapRender* m = WaterMapRender::First()) delete m;
        g_Random15State = savedRandom;
    }
    // A cut-scene element over the skeleton (its own bones, the identity world).
    EffectAura2Event* Event(int32_t tone = 0, int32_t bones = kAuraMaxBones) {
        EffectAura2Setup s;
        s.toneIndex = tone;
        s.boneMatrices = skeleton.m;
        s.boneCount = bones;
        auto* e = new EffectAura2Event;
        // An element whose setup is refused is still the caller's to delete. One that succeeds
        // joins the manager's list and is deleted from there, so tests must not delete what this
        // returns.
        if (!e->InitEvent(s)) {
            delete e;
            return nullptr;
        }
        return e;
    }
    static EffectAura2::GenSetup GenOn(uint32_t a, uint32_t b, float lifetime = 30.0f) {
        EffectAura2::GenSetup s;
        s.param.boneA = a;
        s.param.boneB = b;
        s.param.lifetime = lifetime;
        return s;
    }
    static EffectAura2::FrameParam Frame(float step = 1.0f, int32_t heatAction = 0) {
        return EffectAura2::FrameParam::Make(step, heatAction, 0);
    }
    void Step(EffectAura2* e, int n = 1) {
        for (int i = 0; i < n; ++i) {
            // The element keeps its own copy of the matrices, so a skeleton move has no effect
            // until they are handed over; doing this before Update makes the move count in the
            // same step.
            e->SetBoneMatrices(skeleton.m, kAuraMaxBones);
            e->Update(Frame());
        }
    }

    zelk_test::ScopedGraphics graphics;
    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
    uint32_t savedRandom = 0;
    Skeleton skeleton;
};

TEST(AuraFrame, FactorsAreConstantsAtOneFrameAndPowersOfTheStepOtherwise) {
    struct Case {
        float step, decay, a, b, c;
    };
    // Decay is 0.92 to the power of the step, and each smoothing factor is 1 - (1 - k) to that
    // power. At step 2 that gives 0.92 * 0.92 = 0.8464, 1 - 0.8 * 0.8 = 0.36 and 1 - 0.9 * 0.9 =
    // 0.19, so two frames in one step smooth as much as two single ones.
    const Case cases[] = {{1.0f, 0.92f, 0.2f, 0.1f, 0.2f}, {2.0f, 0.8464f, 0.36f, 0.19f, 0.36f}};
    for (const Case& c : cases) {
        const EffectAura2::FrameParam p = EffectAura2::FrameParam::Make(c.step, 0, 0);
        EXPECT_NEAR(p.decay, c.decay, 1e-4f) << c.step;
        EXPECT_NEAR(p.smoothingA, c.a, 1e-4f) << c.step;
        EXPECT_NEAR(p.smoothingB, c.b, 1e-4f) << c.step;
        EXPECT_NEAR(p.smoothingC, c.c, 1e-4f) << c.step;
        EXPECT_FLOAT_EQ(p.inverseStep, 1.0f / c.step);
    }
    // The comparison is exact on purpose: in float, 1 - 0.9 comes out slightly above 0.1, so a
    // general formula used at step 1 would fail here.
    EXPECT_EQ(EffectAura2::FrameParam::Make(1.0f, 0, 0).smoothingB, 0.1f) << "the plain constant, not a power";
}

TEST(AuraTone, TheStoredTableConvertsToItsRowsAndUnfilledRowsTakeTheLayerDefaults) {
    const EffectAura2ToneRow* rows = GetAuraToneTable();
    struct Case {
        int row;
        uint32_t kind, tone1, blend1;
        float shading1, offsetA1;
        uint32_t layer2, tone2, blend2;
        float shading2;
    };
    const Case cases[] = {{0, 1, 3, 6, 14.7f, 1, 1, 7, 4, 15},   {1, 2, 4, 1, 7, 177, 1, 7, 4, 7},
                          {2, 3, 0, 4, 7, 128, 0, 0, 4, 7},      {14, 1, 17, 4, 16.1f, 4, 1, 11, 9, 38.8f},
                          {35, 1, 3, 6, 14.7f, 1, 1, 7, 4, 15}};
    for (const Case& c : cases) {
        const EffectAura2ToneRow& r = rows[c.row];
        EXPECT_EQ(r.drawKind, c.kind) << c.row;
        EXPECT_EQ(r.tone1, c.tone1) << c.row;
        EXPECT_EQ(r.blend1, c.blend1) << c.row;
        EXPECT_FLOAT_EQ(r.shading1, c.shading1) << c.row;
        EXPECT_FLOAT_EQ(r.offsetA1, c.offsetA1) << c.row;
        EXPECT_EQ(r.layer2On, c.layer2) << c.row;
        EXPECT_EQ(r.tone2, c.tone2) << c.row;
        EXPECT_EQ(r.blend2, c.blend2) << c.row;
        EXPECT_FLOAT_EQ(r.shading2, c.shading2) << c.row;
        EXPECT_EQ(r.filled, 1u) << c.row;
    }
    EXPECT_EQ(rows[7].unread[0], 0.5f);
    // Valid rows run from 0 to 35; an index on either side gives null and not a clamped row.
    EXPECT_EQ(GetAuraToneRow(36), nullptr);
    EXPECT_EQ(GetAuraToneRow(-1), nullptr);

    std::vector<zelk_test::aura_tone_row> written(kAuraToneRows);
    // Row 5 is marked unfilled yet given odd values, to show that conversion replaces them with
    // defaults and does not pass them on. Row 4 stays filled and keeps its 14.7, so the defaults
    // do not spill over to a neighbour.
    written[5].filled = 0;
    written[5].tone1 = 9, written[5].layer2 = 1, written[5].tone2 = 9, written[5].blend2 = 1, written[5].shading2 = 1;
    const std::vector<uint8_t> image = zelk_test::aura_tone_table(written);
    EffectAura2ToneRow out[kAuraToneRows];
    ASSERT_TRUE(EffectAura2::SwapToneTable(out, image.data(), image.size()));
    EXPECT_FLOAT_EQ(out[4].shading1, 14.7f);
    EXPECT_EQ(out[5].tone1, 0u);
    EXPECT_EQ(out[5].layer2On, 0u);
    EXPECT_EQ(out[5].tone2, 0u);
    EXPECT_EQ(out[5].blend2, 4u);
    EXPECT_EQ(out[5].shading2, 7.0f);
    EXPECT_EQ(out[5].offsetA2, 128.0f);
    EXPECT_EQ(out[5].offsetB2, -32.0f);
    // The converted row counts as filled, because the defaults have completed it.
    EXPECT_EQ(out[5].filled, 1u);
    // A table that is not whole is refused and nothing is written.
    EffectAura2ToneRow untouched[kAuraToneRows] = {};
    // One byte less than the whole table is enough for a refusal, and the check comes before any
    // row is written.
    EXPECT_FALSE(EffectAura2::SwapToneTable(untouched, image.data(), image.size() - 1));
    EXPECT_EQ(untouched[0].drawKind, 0u);
}

TEST(AuraMath, TheAxisRotationTurnsTheAxisRowsAndKeepsTheTranslation) {
    AuraMatrix m = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}};
    const float z[3] = {0, 0, 1};
    // Source and destination are the same matrix, so the function must not read rows it has
    // already overwritten. A quarter turn about z takes the x row (1, 0, 0) to (0, 1, 0) and the y
    // row to (-1, 0, 0).
    RotateMatrixAxisAngle(m, z, 1.5707964f, m);
    EXPECT_NEAR(m[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(m[0][1], 1.0f, 1e-6f);
    EXPECT_NEAR(m[1][0], -1.0f, 1e-6f);
    EXPECT_NEAR(m[2][2], 1.0f, 1e-6f);
    EXPECT_EQ(m[3][0], 5.0f);
    EXPECT_EQ(m[3][2], 7.0f);
    struct Case {
        float shading, level;
        int32_t type;
    };
    // The results run from 255 at level 0 to the shading itself at level 1, cut to an integer:
    // 14.7 at level 0.5 is 255 - 0.5 * 240.3 = 134.85, so 134. Values too large for the range end
    // at 0 or 255, and NaN ends at 255.
    for (const Case& c : {Case{14.7f, 1.0f, 14}, Case{14.7f, 0.5f, 134}, Case{7.0f, 0.0f, 255}, Case{1e23f, 1.0f, 255},
                          Case{-1e23f, 1.0f, 0}, Case{std::nanf(""), 1.0f, 255}})
        EXPECT_EQ(AuraShadingType(c.shading, c.level), c.type) << c.shading << " at " << c.level;
}

TEST_F(AuraTest, TheLevelFollowsTheHeatAboveItsFloorAndOtherElementsHaveTheDefaultLevel) {
    HeatFighter fighter;
    EffectAura2 element;
    element.fighter = &fighter;
    struct Case {
        int32_t kind;
        float heat, level;
    };
    // The level rises linearly from a floor of 6800. Kind 4 reaches 0.5 at 14600, which is 7800
    // above the floor, so its full level lies at 22400; heat just under the floor gives 0 and not
    // a negative level.
    const Case cases[] = {{4, 6799, 0}, {4, 6800, 0}, {4, 14600, 0.5f}, {1, 13400, 0.5f}, {2, 13600, 0.5f}, {3, 14600, 0.5f}};
    for (const Case& c : cases) {
        element.heatMaximum = AuraHeatMaximum(c.kind);
        fighter.heat = c.heat;
        EXPECT_FLOAT_EQ(element.GetLevel(), c.level) << c.kind << " " << c.heat;
    }
    fighter.heat = 30000;
    element.heatMaximum = AuraHeatMaximum(4);
    // There is no upper clamp: for kind 4, 30000 gives 23200 / 15600, about 1.49, so users of the
    // level must cope with more than 1.
    EXPECT_GT(element.GetLevel(), 1.0f);
    EffectAura2Human human;
    EXPECT_NEAR(human.GetLevel(), 0.0769f, 1e-4f);
    EffectAura2Event* e = Event();
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->GetLevel(), 0.0769f, 1e-4f);
}

TEST_F(AuraTest, ToneIndicesOutsideTheTableMakeNoElementAndAMissingToneLeavesTheDefaultTexture) {
    // Handle 0 stands for the default texture, which others share, so setting up an element
    // without its tone textures must not alter that sampling word.
    const uint16_t before = vqd::gs_texture_sampler_word(0);
    for (int32_t tone : {-1, 36, 1000}) EXPECT_EQ(Event(tone), nullptr) << tone;
    // The refused tones leave no manager behind; it appears with the first element that succeeds.
    EXPECT_EQ(EffectAura2Mngr::GetInstance(), nullptr);
    EffectAura2Event* e = Event(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->toneTexture1, 0) << "no registered auratone textures";
    EXPECT_EQ(vqd::gs_texture_sampler_word(0), before) << "the default texture keeps its sampling";
    ASSERT_NE(EffectAura2Mngr::GetInstance(), nullptr);
    EXPECT_EQ(EffectAura2Mngr::GetInstance()->elements.next_owner(), e);
}

TEST_F(AuraTest, AMovingLimbDropsFiveNodesPerUnitSpacedEvenlyAndARestingOneCarriesItsFraction) {
    EffectAura2Event* e = Event();
    ASSERT_NE(e, nullptr);
    EffectAura2::Gen* g = e->AddGen(GenOn(26, 27));
    ASSERT_NE(g, nullptr);
    // Clearing the fraction carried over makes the number of nodes depend on the movement that
    // follows alone.
    g->spawnCarry = 0.0f;
    Step(e);
    EXPECT_EQ(g->NodeCount(), 0u) << "a resting limb";
    const float carried = g->spawnCarry;
    EXPECT_GT(carried, 0.0f);
    EXPECT_LT(carried, 1.0f);

    g->spawnCarry = 0.0f;
    // The head's birth is the time of the last update, so this marks the start of the interval
    // over which the coming nodes are spread.
    const float tPrev = g->head.birth;
    skeleton.Move(26, 1.0f);
    skeleton.Move(27, 1.0f);
    Step(e);
    ASSERT_EQ(g->NodeCount(), 5u);
    const float T = g->head.birth;
    std::vector<float> births;
    for (const EffectAura2::TrailNode* n = g->head.link.next_owner(); n != nullptr; n = n->link.next_owner())
        births.push_back(n->birth);
    // Newest first, evenly spaced by a fifth of the update (the count is a shade over five) between the last
    // update and this one; the first made lies nearest the last update.
    const float spacing = births[0] - births[1];
    EXPECT_NEAR(spacing, (T - tPrev) / 5.0f, 0.01f);
    for (size_t i = 0; i + 1 < births.size(); ++i) EXPECT_NEAR(births[i] - births[i + 1], spacing, 1e-4f) << i;
    EXPECT_LE(births.front(), T);
    EXPECT_GT(births.back(), tPrev);

    // While spawning is held a large movement drops nothing.
    e->spawnHold = 4;
    // Three units would drop about fifteen nodes. The carry must still end below 1, or the held
    // nodes would all burst out once the hold is over.
    skeleton.Move(26, 3.0f);
    skeleton.Move(27, 3.0f);
    Step(e);
    EXPECT_EQ(g->NodeCount(), 5u);
    EXPECT_LT(g->spawnCarry, 1.0f);
}

TEST_F(AuraTest, NodesExpireAtTheirLifetimeAndAnEmptyPoolKeepsOnlyTheHeadNode) {
    EffectAura2Event* e = Event();
    ASSERT_NE(e, nullptr);
    EffectAura2::Gen* g = e->AddGen(GenOn(26, 27, 3.0f));
    ASSERT_NE(g, nullptr);
    skeleton.Move(26, 1.0f);
    Step(e);
    const uint32_t made = g->NodeCount();
    ASSERT_GT(made, 0u);
    // New nodes go in behind the head, so the one before the tail is the oldest of the batch.
    const float oldest = g->tail.prev_owner()->birth;
    // Held still, no node is added; the batch expires in the first update whose time reaches birth + L.
    int updates = 0;
    while (g->NodeCount() > 0 && updates < 10) {
        // Even a resting limb gathers a fraction each update; without this reset it could reach 1
        // and add a node, and the count would not fall to 0.
        g->spawnCarry = 0.0f;
        Step(e);
        ++updates;
        if (g->NodeCount() == made) {
            // As long as the whole batch is there, its oldest node must be younger than the
            // lifetime of 3; the check after the loop covers the other side of the limit.
            EXPECT_GT(oldest, g->head.birth - 3.0f);
        }
    }
    EXPECT_EQ(g->NodeCount(), 0u);
    EXPECT_LE(oldest, g->head.birth - 3.0f);

    // Take every free node: the generator still moves its head but spawns nothing.
    std::vector<EffectListLink<EffectAura2::TrailNode>*> taken;
    // Taking the first free link until none is left empties the pool without touching nodes in
    // use. The links are kept so that they can go back before teardown.
    while (EffectListLink<EffectAura2::TrailNode>* l = e->pool.next_link()) {
        l->unlink();
        taken.push_back(l);
    }
    skeleton.Move(26, 2.0f);
    Step(e);
    EXPECT_EQ(g->NodeCount(), 0u);
    // Nodes that found no free slot are dropped and not owed, so they do not appear later when the
    // pool has room again.
    EXPECT_LT(g->spawnCarry, 1.0f);
    for (auto* l : taken) l->insert_after(e->pool);
}

TEST_F(AuraTest, TheClockRebaseKeepsEveryNodesAge) {
    EffectAura2Event* e = Event();
    ASSERT_NE(e, nullptr);
    EffectAura2::Gen* g = e->AddGen(GenOn(26, 27, 1000.0f));
    ASSERT_NE(g, nullptr);
    // The first step goes from 107999.5 to 108000.5, and the next one starts past 108000 and
    // triggers the rebase. The head's birth is moved along with the clock, since otherwise the
    // next nodes would be spread over the whole jump.
    e->time = 107999.5f;
    g->head.birth = e->time;
    skeleton.Move(26, 1.0f);
    Step(e);
    ASSERT_GT(g->NodeCount(), 0u);
    std::vector<float> ages;
    for (EffectAura2::TrailNode* n = &g->head; n != nullptr; n = n->link.next_owner()) ages.push_back(e->time - n->birth);
    g->spawnCarry = 0.0f;
    Step(e);  // the time before this step is past 108000
    EXPECT_EQ(e->time, 1.0f);
    EXPECT_EQ(e->prevTime, 0.0f);
    size_t i = 0;
    // The head is reborn each update, so its age in ages[0] is skipped by raising i first. The
    // others shift with the clock and grow by one step: an age of 0.2 becomes 1.2. Floats near
    // 108000 are about 0.008 apart, hence the tolerance of 0.01.
    for (EffectAura2::TrailNode* n = g->head.link.next_owner(); n != nullptr; n = n->link.next_owner())
        EXPECT_NEAR(e->time - n->birth, ages[++i] + 1.0f, 1e-2f) << i;
}

TEST_F(AuraTest, HeatActionsHoldGameplayContentAtZeroWhileCutSceneContentFadesIn) {
    EffectAura2Event* e = Event();
    ASSERT_NE(e, nullptr);
    EffectAura2::GenSetup play = GenOn(26, 27);
    play.gameplay = 1;
    EffectAura2::Gen* gameplay = e->AddGen(play);
    EffectAura2::Gen* scene = e->AddGen(GenOn(26, 27));
    EffectAura2::CapSetup capSetup;
    capSetup.gameplay = 1;
    capSetup.param.boneA = 11, capSetup.param.boneB = 1;
    EffectAura2::Cap* cap = e->AddCap(capSetup);
    ASSERT_TRUE(gameplay && scene && cap);
    // A cap starts with its first fade-in share of a twelfth already added; a generator starts
    // with a sixth, so the cut-scene one stands at 2/6 after a single update.
    EXPECT_FLOAT_EQ(cap->level, 1.0f / 12.0f);
    // The second argument marks a heat action in progress, which sets gameplay content straight to
    // 0 without a gradual fade.
    e->Update(Frame(1.0f, 1));
    EXPECT_EQ(gameplay->level, 0.0f);
    EXPECT_EQ(cap->level, 0.0f);
    EXPECT_FLOAT_EQ(scene->level, 2.0f / 6.0f);
}

// While a conversation plays, the manager's update fades a fighting aura's gameplay content out: generators by
// a twelfth and caps by a twenty-fourth an update, down to 0 and no further; cut-scene content keeps fading
// in, and once the talk is over the gameplay content comes back.
TEST_F(AuraTest, ATalkFadesGameplayContentOutAndItsEndBringsItBack) {
    EffectAura2Event* e = Event();
    ASSERT_NE(e, nullptr);
    CActEffectUpdateManager* updates = CActEffectUpdateManager::Get();
    ASSERT_NE(updates, nullptr);
    updates->Update();  // sets the pending manager up
    EffectAura2::GenSetup play = GenOn(26, 27);
    play.gameplay = 1;
    EffectAura2::Gen* gen = e->AddGen(play);
    EffectAura2::Gen* nearlyOut = e->AddGen(play);
    EffectAura2::Gen* scene = e->AddGen(GenOn(26, 27));
    EffectAura2::CapSetup capSetup;
    capSetup.gameplay = 1;
    capSetup.param.boneA = 11, capSetup.param.boneB = 1;
    EffectAura2::Cap* cap = e->AddCap(capSetup);
    ASSERT_TRUE(gen && nearlyOut && scene && cap);
    // The levels are set by hand so that two fade steps fit above 0 for these two, while 0.05 is
    // less than one step of 1/12 and has to meet the floor.
    gen->level = cap->level = 0.5f;
    nearlyOut->level = 0.05f;
    CMsgPlay talk;
    // The global now points at a local, so it must be cleared before this test returns. An ASSERT
    // between here and that reset could leave it dangling, which is why the checks in between are
    // EXPECTs.
    GetTalkState().msgPlay = &talk;
    updates->PostUpdate();
    EXPECT_FLOAT_EQ(gen->level, 0.5f - 1.0f / 12.0f);
    EXPECT_FLOAT_EQ(cap->level, 0.5f - 1.0f / 24.0f);
    EXPECT_EQ(nearlyOut->level, 0.0f) << "floored at 0";
    EXPECT_FLOAT_EQ(scene->level, 2.0f / 6.0f) << "cut-scene content ignores the talk";
    updates->PostUpdate();
    EXPECT_FLOAT_EQ(gen->level, 0.5f - 2.0f / 12.0f);
    EXPECT_EQ(nearlyOut->level, 0.0f);
    GetTalkState().msgPlay = nullptr;
    updates->PostUpdate();
    // Content returns twice as fast as it left: two steps of 1/12 out are undone by one of 1/6 for
    // a generator, and 2/24 by 1/12 for a cap, so both are back at 0.5.
    EXPECT_FLOAT_EQ(gen->level, 0.5f - 2.0f / 12.0f + 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(cap->level, 0.5f - 2.0f / 24.0f + 1.0f / 12.0f);
    EXPECT_FLOAT_EQ(nearlyOut->level, 1.0f / 6.0f);
}

TEST_F(AuraTest, DetachedContentFadesOverItsLifetimeAndTheElementEndsWithItsLastContent) {
    EffectAura2Event* e = Event();
    ASSERT_NE(e, nullptr);
    EffectAura2::CapSetup setup;
    setup.param.boneA = 11, setup.param.boneB = 1, setup.param.lifetime = 8.0f;
    EffectAura2::Cap* cap = e->AddCap(setup);
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(std::memcmp(cap->textureB, cap->pointA, 12), 0) << "the B end's texture starts at the A end";
    // From a full level, a lifetime of 8 takes away 1/8 an update, which reaches 0 in the eighth.
    cap->level = 1.0f;
    cap->Detach();
    int updates = 0;
    while (e->caps.next_owner() != nullptr && updates < 20) {
        // Update reports whether the element still has a reason to live, and the manager acts on
        // that answer by deleting it.
        const bool alive = e->Update(Frame());
        ++updates;
        if (updates < 8) {
            EXPECT_TRUE(alive);
        }
    }
    EXPECT_EQ(updates, 8) << "freed in the eighth update after detachment";
    EXPECT_FALSE(e->Update(Frame())) << "nothing left: the manager deletes the element";

    // Lifetimes of 0 or less end a detached piece at once instead of keeping it for ever.
    EffectAura2::Gen* g = e->AddGen(GenOn(26, 27, 0.0f));
    ASSERT_NE(g, nullptr);
    // With a lifetime of 0 there is no span to fade over, so the single update that follows has to
    // free the generator.
    g->Detach();
    EXPECT_FALSE(e->Update(Frame()));
    EXPECT_EQ(e->gens.next_owner(), nullptr);
}

// The manager's update, run by the effect update manager in its post-update group: a paused game (step 0)
// leaves every element as it was; an element whose content has died is deleted, and the manager goes in the
// same update as its last element.
TEST_F(AuraTest, APausedGameLeavesTheElementsAndTheManagerGoesWithItsLastElement) {
    EffectAura2Event* dying = Event(0);
    EffectAura2Event* staying = Event(1);
    ASSERT_TRUE(dying && staying);
    EffectAura2Mngr* m = EffectAura2Mngr::GetInstance();
    ASSERT_NE(m, nullptr);
    CActEffectUpdateManager* updates = CActEffectUpdateManager::Get();
    ASSERT_NE(updates, nullptr);
    updates->Update();  // sets the pending manager up
    EXPECT_EQ(updates->FirstInGroup(1), m);
    EffectAura2::CapSetup setup;
    setup.param.boneA = 11, setup.param.boneB = 1, setup.param.lifetime = 2.0f;
    EffectAura2::Cap* fading = dying->AddCap(setup);
    // The same setup is used again with a long lifetime, so this cap keeps its element alive while
    // the other one dies.
    setup.param.lifetime = 1000.0f;
    ASSERT_NE(fading, nullptr);
    ASSERT_NE(staying->AddCap(setup), nullptr);
    fading->level = 1.0f;
    fading->Detach();

    // A group scale of 0 makes the step 0, which is how a pause reaches the manager. The clock,
    // the wobble and the fade must all stand still over three updates.
    manager->m_groupScale[0] = 0.0f;
    const float time = dying->time, phase = dying->wobblePhase1, scale = dying->wobbleScale;
    for (int i = 0; i < 3; ++i) updates->PostUpdate();
    EXPECT_EQ(dying->time, time);
    EXPECT_EQ(dying->wobblePhase1, phase);
    EXPECT_EQ(dying->wobbleScale, scale);
    EXPECT_EQ(fading->level, 1.0f) << "the detached cap has not faded";
    EXPECT_EQ(EffectAura2Mngr::GetInstance(), m);

    manager->m_groupScale[0] = 1.0f;
    // With a lifetime of 2 this update takes the cap from 1 to 0.5 and the next one to 0, so both
    // elements are still there in between.
    updates->PostUpdate();
    EXPECT_EQ(dying->time, time + 1.0f);
    EXPECT_EQ(dying->wobblePhase1, phase + dying->wobbleSpeed1);
    updates->PostUpdate();  // the cap's second update after detachment frees it: its element goes
    int count = 0;
    for (EffectAura2* e = m->elements.next_owner(); e != nullptr; e = e->managerLink.next_owner()) ++count;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(m->elements.next_owner(), staying);
    EXPECT_EQ(EffectAura2Mngr::GetInstance(), m);

    // The last element goes: the manager with it, in the same update.
    EffectAura2::Cap* last = staying->caps.next_owner();
    ASSERT_NE(last, nullptr);
    last->param.lifetime = 1.0f;
    last->level = 1.0f;
    last->Detach();
    // The manager deletes itself during this call, so m is dangling from here on and the checks go
    // through GetInstance.
    updates->PostUpdate();
    EXPECT_EQ(EffectAura2Mngr::GetInstance(), nullptr);
    EXPECT_EQ(updates->FirstInGroup(1), nullptr);
}

// The force field around a moving chest: the chest's velocity, its rigid motion (the motion-delta matrix)
// and the wobble about it, weighted by the distance from the chest and by the content's gameplay flag.
TEST_F(AuraTest, TheFlowFieldFollowsTheChestsMotionAndWobblesAboutIt) {
    EffectAura2Event* e = Event();
    ASSERT_NE(e, nullptr);
    // This step records the resting chest as the previous frame, so the next one measures a
    // movement of exactly 0.5.
    Step(e);
    // The chest (bone 11, at y 0.11) moves half a unit along x in one update.
    skeleton.Move(kAuraChestBone, 0.5f);
    Step(e);
    EXPECT_FLOAT_EQ(e->chest[0], 0.5f);
    EXPECT_FLOAT_EQ(e->chest[1], 0.11f);
    EXPECT_FLOAT_EQ(e->chestVelocity[0], 0.5f);
    EXPECT_FLOAT_EQ(e->chestVelocity[1], 0.0f);
    // After the update the previous frame already holds the current position; the motion has been
    // worked out before it is overwritten.
    EXPECT_FLOAT_EQ(e->prevChest[3][0], 0.5f);
    const EffectAura2::FlowField scene = e->MakeFlowField(0), gameplay = e->MakeFlowField(1);

    // At the chest (s = 0): the rigid motion at full gain, the velocity drift for gameplay content, and the
    // wobble: the scaled turn of the upward push (level + 2) / 30, whose length the turn keeps.
    const float atChest[4] = {0.5f, 0.11f, 0.0f, 1.0f};
    float fs[4], fg[4];
    scene.Force(fs, atChest);
    gameplay.Force(fg, atChest);
    // Cut-scene content has no velocity drift, so taking the rigid motion of 0.5 off x leaves the
    // wobble alone.
    const float w[3] = {fs[0] - 0.5f, fs[1], fs[2]};
    const float push = e->wobbleScale * (e->GetLevel() + 2.0f) / 30.0f;
    EXPECT_NEAR(std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]), push, 1e-5f);
    EXPECT_GT(w[1], 0.9f * push) << "mostly upward";
    // Gameplay content takes 0.18 of the rigid motion and 0.82 of the velocity: 0.09 + 0.41 = 0.5,
    // so at the chest itself it is pushed as hard as cut-scene content. The two differ only
    // further out.
    EXPECT_NEAR(fg[0], 0.5f * 0.18f + 0.82f * 0.5f + w[0], 1e-5f);
    EXPECT_NEAR(fg[1], fs[1], 1e-6f);
    EXPECT_EQ(fs[3], 0.0f);

    // One unit from the chest (s = 1) the wobble term is the same for both; the rest falls off by 1/(k + 1)
    // with k 3 or 1 and the drift by 1/(0.3 + 1).
    const float away[4] = {1.5f, 0.11f, 0.0f, 1.0f};
    scene.Force(fs, away);
    gameplay.Force(fg, away);
    // With s at 1, gameplay gets 0.09 / 2 + 0.41 / 1.3, about 0.360, and cut-scene content 0.5 / 4
    // = 0.125, so the gap is about 0.235. Gameplay content is therefore dragged along further from
    // the chest.
    EXPECT_NEAR(fg[0] - fs[0], 0.5f * 0.18f / 2.0f + 0.41f / 1.3f - 0.5f / 4.0f, 1e-5f);
    EXPECT_NEAR(fg[1] - fs[1], 0.0f, 1e-6f);
    EXPECT_NEAR(fg[2] - fs[2], 0.0f, 1e-6f);

    // A chest that turns a quarter about y in place: no velocity; a point at the chest stays, a point one
    // unit off is carried a quarter turn round (a chord of sqrt 2).
    skeleton.m[kAuraChestBone][0] = 0.0f, skeleton.m[kAuraChestBone][2] = -1.0f;
    skeleton.m[kAuraChestBone][8] = 1.0f, skeleton.m[kAuraChestBone][10] = 0.0f;
    Step(e);
    EXPECT_FLOAT_EQ(e->chestVelocity[0], 0.0f);
    const EffectAura2::FlowField turned = e->MakeFlowField(0);
    float md[3], mdAway[3];
    // Rows act on row vectors: the three axis rows and the translation row.
    auto apply = [](float* out, const AuraMatrix& m, const float* q) {
        for (int k = 0; k < 3; ++k) out[k] = q[0] * m[0][k] + q[1] * m[1][k] + q[2] * m[2][k] + m[3][k];
    };
    apply(md, turned.motionDelta, atChest);
    apply(mdAway, turned.motionDelta, away);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(md[i], atChest[i], 1e-5f) << i;
    // The point lies at (1, 0, 0) from the chest and lands one unit away along z, so the chord is
    // sqrt(1 + 1) and the height does not change.
    const float dx = away[0] - mdAway[0], dy = away[1] - mdAway[1], dz = away[2] - mdAway[2];
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(dy, 0.0f, 1e-5f);
}

TEST_F(AuraTest, ContentNeedsBothBonesAndAShortSkeletonStillUpdates) {
    EffectAura2Event* e = Event(0, 5);
    ASSERT_NE(e, nullptr);
    // Five bones are numbered 0 to 4, so bone 5 is one too far even though bone 3 exists; bones 1
    // and 4 are accepted below.
    EXPECT_EQ(e->AddGen(GenOn(3, 5)), nullptr);
    EffectAura2::CapSetup far;
    far.param.boneA = 11;
    EXPECT_EQ(e->AddCap(far), nullptr);
    EffectAura2::Gen* g = e->AddGen(GenOn(1, 4));
    ASSERT_NE(g, nullptr);
    // Without a chest bone the field follows the character's frame (the identity here).
    EXPECT_TRUE(e->Update(Frame()));
    EXPECT_EQ(e->chest[0], 0.0f);
    EXPECT_EQ(e->chest[1], 0.0f);
    EXPECT_TRUE(std::isfinite(g->head.pointA[0]));
}

TEST_F(AuraTest, ACrossGeneratorMovingAlongItsLimbCollapsesToItsCentre) {
    EffectAura2Event* e = Event();
    ASSERT_NE(e, nullptr);
    EffectAura2::GenSetup s = GenOn(26, 27);
    // A position of 0.5 puts the centre halfway along the limb, at (0.26 + 0.27) / 2 = 0.265, and
    // the segment may reach 0.15 to each side of it.
    s.param.crossPosition = 0.5f;
    s.param.crossHalfWidth = 0.15f;
    EffectAura2::Gen* g = e->AddGenCross(s);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(dynamic_cast<EffectAura2::GenCross*>(g), nullptr);
    const EffectAura2::BoneFrame frame = e->MakeBoneFrame(1);
    EffectAura2::FlowField still = e->MakeFlowField(0);
    // The field is cleared and given identity matrices so that it adds no push of its own, and the
    // direction depends only on the previous and current end points.
    std::memset(&still, 0, sizeof still);
    still.motionDelta[0][0] = still.motionDelta[1][1] = still.motionDelta[2][2] = still.motionDelta[3][3] = 1.0f;
    std::memcpy(still.wobble, still.motionDelta, sizeof still.wobble);
    // Bones 26 and 27 lie along y: moving the limb along y is motion along its own axis.
    const float aPrev[4] = {0, 0.26f - 0.5f, 0, 1}, bPrev[4] = {0, 0.27f - 0.5f, 0, 1};
    float a[4], b[4];
    g->GetEndpoints(a, b, aPrev, bPrev, frame, still);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(a[k], b[k]) << k;
    EXPECT_NEAR(a[1], 0.265f, 1e-6f);
    // Across the limb the segment opens to the half-width on each side.
    const float aSide[4] = {-1, 0.26f, 0, 1}, bSide[4] = {-1, 0.27f, 0, 1};
    g->GetEndpoints(a, b, aSide, bSide, frame, still);
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    // The previous points lie one unit to the side, so the motion is square to the limb and the
    // segment has its full length of 2 * 0.15.
    EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 0.3f, 1e-5f);
}

TEST_F(AuraTest, CapsDrawInStripsOfNineteenAndShadesAboveOneGiveBlackCentres) {
    EffectAura2Event* e = Event();
    ASSERT_NE(e, nullptr);
    EffectAura2::CapSetup setup;
    setup.param.boneA = 11, setup.param.boneB = 1, setup.param.shadeA = 2.0f, setup.param.shadeB = 1.5f;
    // One cap more than fits a strip, so a second strip has to begin.
    for (int i = 0; i < 20; ++i) ASSERT_NE(e->AddCap(setup), nullptr);
    zelk_test::recording_context recording;
    // The x scale of 2 makes this view easy to tell from an identity, so the last check would
    // notice if drawing left its own view behind.
    const float view[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vqd::gs_set_view_matrix(view);
    e->DrawRibbons();
    EXPECT_TRUE(recording.draws().empty()) << "caps only: no ribbon strip";
    e->DrawCapDiscs();
    const std::vector<zelk_test::recorded_draw> draws = recording.draws();
    ASSERT_EQ(draws.size(), 2u);
    // A disc takes 52 vertices, and two more join it to the next: 19 * 52 + 18 * 2 = 1024. The
    // twentieth cap then stands alone with 52.
    EXPECT_EQ(draws[0].count, 1024u);
    EXPECT_EQ(draws[1].count, 52u);
    EXPECT_EQ(draws[0].stride, 24u);
    for (const zelk_test::recorded_draw& d : draws)
        for (uint32_t v = 0; v < d.count; ++v) {
            // The colour follows the three position floats, so it starts at byte 12. Shades of 2.0
            // and 1.5 must stop at black; a value that wrapped round to a bright byte would fail
            // here.
            const uint8_t* colour = &d.vertices[v * 24 + 12];
            if (colour[1] == 0) {
                EXPECT_EQ(colour[0], 0) << v;  // inner vertices
            }
        }
    EXPECT_FLOAT_EQ(recording.context()->transform.view.m[0][0], 2.0f) << "the view is restored";
}

TEST_F(AuraTest, RibbonsJoinTheTrailsOfGeneratorsThatHaveSpawnedNodes) {
    EffectAura2Event* e = Event();
    ASSERT_NE(e, nullptr);
    EffectAura2::Gen* still = e->AddGen(GenOn(49, 50));
    EffectAura2::Gen* a = e->AddGen(GenOn(26, 27));
    EffectAura2::Gen* b = e->AddGen(GenOn(13, 10));
    ASSERT_TRUE(still && a && b);
    zelk_test::recording_context recording;
    e->DrawRibbons();
    EXPECT_TRUE(recording.draws().empty()) << "head nodes alone draw nothing";
    for (int bone : {26, 27, 13, 10}) skeleton.Move(bone, 1.0f);
    Step(e);
    // A resting generator can still drop a node from its carried fraction, so its nodes are freed
    // to leave it with a head alone, which must add no vertices.
    still->FreeNodes();
    ASSERT_GT(a->NodeCount(), 0u);
    ASSERT_GT(b->NodeCount(), 0u);
    recording.clear();
    e->DrawRibbons();
    const std::vector<zelk_test::recorded_draw> draws = recording.draws();
    ASSERT_EQ(draws.size(), 1u);
    // Each trail gives two vertices per node and two for its head, and the join adds two more;
    // with five nodes on both trails that is 12 + 12 + 2 = 26.
    EXPECT_EQ(draws[0].count, 2 * (a->NodeCount() + 1) + 2 * (b->NodeCount() + 1) + 2);
    // The two join vertices repeat the last vertex of the first strip and the first of the second.
    const uint32_t first = 2 * (b->NodeCount() + 1);  // b is newest, drawn first
    const uint8_t* v = draws[0].vertices.data();
    // Repeating both vertices makes the triangles between the trails flat, so one strip can hold
    // both without a visible bridge.
    EXPECT_EQ(std::memcmp(v + first * 24, v + (first - 1) * 24, 24), 0);
    EXPECT_EQ(std::memcmp(v + (first + 1) * 24, v + (first + 2) * 24, 24), 0);
    // The two ends must differ, or the comparisons above would pass even with identical vertices
    // throughout.
    EXPECT_NE(std::memcmp(v + (first + 2) * 24, v + (first - 1) * 24, 24), 0);
}

TEST_F(AuraTest, EnsureAuraMakesOneElementPerTone) {
    EffectAura2Interface in;
    EffectAura2Setup setup;
    // A setup for a null human is accepted, and it still selects the human kind of element.
    setup.InitForHuman(nullptr);
    setup.toneIndex = 4;
    ASSERT_TRUE(in.EnsureAura(setup));
    // The second request succeeds by finding the element already there, so callers can ask again
    // without checking first.
    ASSERT_TRUE(in.EnsureAura(setup));
    EffectAura2* e = in.FindByTone(4);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(dynamic_cast<EffectAura2Human*>(e), nullptr);
    EXPECT_EQ(EffectAura2Interface::Next(e), nullptr);
    EXPECT_EQ(in.FindByTone(3), nullptr);
    setup.toneIndex = 99;
    EXPECT_FALSE(in.EnsureAura(setup));
}

TEST_F(AuraTest, BonesAreRemappedByTheirLowerCaseNamesAndRemapsPastTheSourceKeepTheirSlot) {
    vqd::cgs_name_table* names = zelk_test::node_name_table({"extra", "face", "mune_n", "kosi_n"});
    ASSERT_NE(names, nullptr);
    uint32_t remap[kAuraMaxBones];
    EffectAura2Event::MapBonesByNames(remap, names);
    // The slot is the position in the name table: bone 13 is FACE in the standard list, and its
    // lower-case form stands at index 1 after the extra entry.
    EXPECT_EQ(remap[13], 1u);
    EXPECT_EQ(remap[11], 2u);
    EXPECT_EQ(remap[10], 3u);
    EXPECT_EQ(remap[0], 0u) << "a missing name keeps its own slot";
    EXPECT_EQ(remap[26], 26u);
    vqd::cgs_name_table_release(names);

    // This element lives on the stack and is not initialised, so the remap is filled in by hand
    // before the matrices are set.
    EffectAura2Event e;
    for (int i = 0; i < kAuraMaxBones; ++i) e.remap[i] = uint32_t(i);
    e.remap[2] = 3;
    e.remap[4] = 50;  // past a source of 6 matrices
    // Bone 2 takes matrix 3 and so has y 0.03. Bone 4 asks for matrix 50 of 6, which does not
    // exist, and takes its own matrix at y 0.04.
    e.SetBoneMatrices(skeleton.m, 6);
    EXPECT_EQ(e.boneCount, 6);
    EXPECT_EQ(e.boneMatrices[2][13], 0.03f);
    EXPECT_EQ(e.boneMatrices[4][13], 0.04f);
    // The count is cut to 72 before copying; trusting 500 would read past the end of the skeleton.
    e.SetBoneMatrices(skeleton.m, 500);
    EXPECT_EQ(e.boneCount, kAuraMaxBones);
}

}  // namespace effect_aura2_test
}  // namespace

namespace {
namespace effect_aura2_draw_test {

using effect_aura2_test::AuraTest;

// The fixture comes from the namespace above through the using declaration, because GoogleTest
// requires tests of one suite to share the same fixture class.
TEST_F(AuraTest, AnElementDrawsItsMaskBlursAndLayersOverTheCoveredAreaOnly) {
    struct Case {
        int32_t tone;
        size_t draws;  // cap strip, two blur quads, one quad per layer
        bool edge;
    };
    // Tone 0 has two layers: 1 cap strip + 2 blur quads + 2 layers = 5 draws. Tone 6 has one layer
    // and so 4.
    for (const Case& c : {Case{0, 5, false}, Case{6, 4, true}}) {
        EffectAura2Event* e = Event(c.tone);
        ASSERT_NE(e, nullptr);
        EffectAura2::CapSetup setup;
        setup.param.boneA = 11, setup.param.boneB = 1;
        ASSERT_NE(e->AddCap(setup), nullptr);
        zelk_test::recording_context recording;
        // With an identity view projection, world positions are clip positions, so the small
        // skeleton near the origin is on screen.
        vqd::matrix4& vp = recording.context()->transform.view_projection;
        std::memset(&vp, 0, sizeof vp);
        vp.m[0][0] = vp.m[1][1] = vp.m[2][2] = vp.m[3][3] = 1.0f;
        // A map id of -1 means nothing has been rendered, and Draw then does nothing at all. The
        // test is guarded because the map may already be rendered when the second case runs.
        if (e->waterMap->GetMapId() == -1) {
            e->Draw();
            EXPECT_TRUE(recording.draws().empty()) << "no water map rendered yet";
            e->waterMap->Render();  // sets its own transforms
        }
        recording.clear();
        // Rendering the water map has replaced the transforms, so the identity has to be set again
        // before the draw that is measured.
        std::memset(&vp, 0, sizeof vp);
        vp.m[0][0] = vp.m[1][1] = vp.m[2][2] = vp.m[3][3] = 1.0f;
        e->Draw();
        const std::vector<zelk_test::recorded_draw> draws = recording.draws();
        ASSERT_EQ(draws.size(), c.draws) << c.tone;
        EXPECT_EQ(draws[0].count, 52u);
        EXPECT_EQ(draws[1].stride, 24u);
        const zelk_test::recorded_draw& composite = draws.back();
        ASSERT_EQ(composite.count, 4u);
        float z[4];
        // The z coordinate is the third float of a vertex, at byte 8. The glow kinds use it to
        // carry their gradient, the edge kinds leave it at 0.
        for (int v = 0; v < 4; ++v) std::memcpy(&z[v], &composite.vertices[v * composite.stride + 8], 4);
        if (c.edge) {
            EXPECT_EQ(composite.stride, 20u);
            EXPECT_EQ(z[2], 0.0f);
            EXPECT_EQ(recording.context()->ps_registers[209].v[2], 1.0f) << "the edge kind's extra vector";
        } else {
            EXPECT_EQ(z[0], e->glow) << "the glow at the top edge";
            EXPECT_EQ(z[2], e->glow - 1.0f);
        }
        // Covered area off screen: no pass at all.
        vp.m[3][0] = 100.0f;
        recording.clear();
        e->Draw();
        EXPECT_TRUE(recording.draws().empty()) << c.tone;
    }
}

// Each draw kind composites its layers through its own composite: the edge kinds with their extra vector
// in pixel register 209 (kind 0 its third word, kind 3 its fourth), the glow kinds with the glow gradient.
TEST_F(AuraTest, EachDrawKindCompositesThroughItsOwnComposite) {
    struct Case {
        int32_t tone;
        uint32_t kind;
        float extra2, extra3;  // -1: a glow kind, no extra vector
    };
    for (const Case& c : {Case{6, 0, 1.0f, 0.0f}, Case{0, 1, -1.0f, -1.0f}, Case{1, 2, -1.0f, -1.0f},
                          Case{2, 3, 0.0f, 1.0f}}) {
        EffectAura2Event* e = Event(c.tone);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->toneRow->drawKind, c.kind);
        EffectAura2::CapSetup setup;
        setup.param.boneA = 11, setup.param.boneB = 1;
        ASSERT_NE(e->AddCap(setup), nullptr);
        zelk_test::recording_context recording;
        e->waterMap->Render();
        recording.clear();
        vqd::matrix4& vp = recording.context()->transform.view_projection;
        std::memset(&vp, 0, sizeof vp);
        vp.m[0][0] = vp.m[1][1] = vp.m[2][2] = vp.m[3][3] = 1.0f;
        // The composites write 0 or 1 here, so -5 can survive only if the register words were left
        // alone.
        recording.context()->ps_registers[209].v[2] = -5.0f;
        recording.context()->ps_registers[209].v[3] = -5.0f;
        e->Draw();
        const std::vector<zelk_test::recorded_draw> draws = recording.draws();
        ASSERT_FALSE(draws.empty()) << c.tone;
        const zelk_test::recorded_draw& composite = draws.back();
        ASSERT_EQ(composite.count, 4u) << c.tone;
        float z0;
        std::memcpy(&z0, &composite.vertices[8], 4);
        // A negative expected value marks the glow kinds, which pass their gradient through z and
        // must leave the register untouched.
        if (c.extra2 < 0.0f) {
            EXPECT_EQ(z0, e->glow) << c.tone;
            EXPECT_EQ(recording.context()->ps_registers[209].v[2], -5.0f) << "a glow composite sets no extra vector";
        } else {
            EXPECT_EQ(z0, 0.0f) << c.tone;
            EXPECT_EQ(recording.context()->ps_registers[209].v[2], c.extra2) << c.tone;
            EXPECT_EQ(recording.context()->ps_registers[209].v[3], c.extra3) << c.tone;
        }
    }
}

// The blur halves the mask's height, then the blurred width, into pooled targets, with two quads; the
// blurred image lies in a pool target and covers the part of it the passes wrote.
TEST_F(AuraTest, TheBlurRunsTwoHalvingPassesIntoPooledTargets) {
    EffectAura2Event* e = Event(0);
    ASSERT_NE(e, nullptr);
    EffectAura2Mngr* m = EffectAura2Mngr::GetInstance();
    ASSERT_NE(m, nullptr);
    // The pool's sizes are filled in before BlurMask runs, since the passes take their targets
    // from it.
    m->pool.FillSizes();
    zelk_test::recording_context recording;
    EffectAura2::DrawArgs args;
    args.pool = &m->pool;
    args.rect = {0.25f, 0.25f, 0.75f, 0.75f};
    EffectAura2::TargetImage mask;
    mask.target = 42;
    // The mask covers the middle half of its target in both directions, the same area as the draw
    // rectangle.
    mask.rect[0] = 0.25f, mask.rect[1] = 0.25f, mask.rect[2] = 0.75f, mask.rect[3] = 0.75f;
    const EffectAura2::TargetImage blurred = e->BlurMask(args, mask, 4.0f, 1);
    const std::vector<zelk_test::recorded_draw> draws = recording.draws();
    ASSERT_EQ(draws.size(), 2u) << "a vertical and a horizontal pass";
    ASSERT_LT(blurred.slot, kAuraTargetCount);
    EXPECT_EQ(blurred.target, m->pool.targets[blurred.slot]);
    // The rectangle is a fraction of the pooled target, which can be larger than the blurred
    // image, so each far edge may be anything above 0 up to 1.
    EXPECT_GT(blurred.rect[2], 0.0f);
    EXPECT_LE(blurred.rect[2], 1.0f);
    EXPECT_GT(blurred.rect[3], 0.0f);
    EXPECT_LE(blurred.rect[3], 1.0f);
    // The use counts return to 0 for every slot, including the one that holds the returned image,
    // so repeated blurs do not run the pool dry.
    for (uint8_t use : args.uses) EXPECT_EQ(use, 0) << "no slot is held after the pass";
}

}  // namespace effect_aura2_draw_test
}  // namespace
