/*
 * Exercises the per-bone bruise state that hits leave on a human: when it is created, how bones
 * take and lose damage, and how it is drawn. The state hangs on the test human as a module looked
 * up by name, so a test first makes it through one of the AddHumanBodyDamage functions and then
 * fetches it with GetHumanBodyDamage. From there tests either change the state directly or step
 * and draw it through EffectBodyDamageMngr. The fixture supplies a new action manager and a fixed
 * random seed, which keeps the randomised amounts repeatable.
 */
#include "src/effect/effect_body_damage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gs/geometry_packets.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/vb_draw.h"
#include "src/action/action_manager.h"
#include "src/effect/blood_manager.h"
#include "src/effect/body_effect_modules.h"
#include "src/effect/effect_body_surface.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_vertex_format.h"
#include "src/mesh_human.h"
#include "src/msg/scenario_state.h"
#include "src/stage/water_map.h"
#include "src/wanderer/random15.h"
#include "tests/src/effect/body_mesh_part.h"
#include "tests/support/body_effect_writer.h"
#include "tests/support/body_test_human.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

namespace {

// The first flag of a suppression triple: set alone, it turns blood off.
constexpr int32_t kBloodOffFlag = 1134;
namespace effect_body_damage_test {

// Shared setup for the damage tests. Globals replaced here are put back in TearDown, so no test
// depends on what ran before it.
class BodyDamageTest : public ::testing::Test {
protected:
    // The manager goes into the global before a test body runs, because the code under test
    // reaches it from there and not through a parameter. The seed is fixed for the same reason on
    // every run: bruise amounts come partly from random numbers.
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
        g_Random15State = 1234;
    }
    // Removing a module by name hands it back to the caller, who must delete it. This is done
    // while the test's action manager still exists, and the old manager is restored only after the
    // new one is gone. The flag is cleared here as well, so a test that stops early with blood
    // turned off cannot affect the next one.
    void TearDown() override {
        if (EntityModule* m = body.human.RemoveModuleByName(kHumanBodyDamageName)) delete m;
        manager->DestroyAll();
        delete manager;
        g_pActionManager = previous;
        CScenarioState::SetNamedFlag(kBloodOffFlag, 0);
    }
    // Fields other than strength and attributes keep the defaults of BodyHitInfo, so a test that
    // cares about target or direction sets them itself.
    static BodyHitInfo Hit(float strength, uint32_t attributes = 0) {
        BodyHitInfo h;
        h.strength = strength;
        h.attributes = attributes;
        return h;
    }

    // Members are destroyed in reverse order, so being declared first keeps the graphics alive
    // until after the body is gone.
    zelk_test::ScopedGraphics graphics;  // the noise map's textures
    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
    zelk_test::BodyTestHuman body{72};
};

// The plain path creates a state above strength 0.5: 0.5 does not, 0.51 does. The strike path
// ignores that limit but needs both the face strike attribute and some strength, so 0.01 with the
// bit creates one while 0.9 without it does not.
TEST_F(BodyDamageTest, OnlyStrongHitsAndFaceStrikesMakeTheStateAndWeakHitsAddToAnExistingOne) {
    const struct {
        float strength;
        uint32_t attributes;
        bool strike;
        bool makes;
    } rows[] = {{0.5f, 0, false, false},
                {0.0f, BodyHitInfo::kFaceStrike, true, false},
                {0.9f, 0, true, false},  // a strike without bit 25
                {0.01f, BodyHitInfo::kFaceStrike, true, true},
                {0.51f, 0, false, true}};
    for (const auto& row : rows) {
        // Each row starts without a state, otherwise one made by an earlier row would satisfy the
        // check. The last row has to be one that makes a state, since the code after the loop goes
        // on using it.
        if (EntityModule* m = body.human.RemoveModuleByName(kHumanBodyDamageName)) delete m;
        const BodyHitInfo hit = Hit(row.strength, row.attributes);
        // Both functions return true even when the hit is too weak to make a state, so the return
        // value alone does not tell whether one exists.
        ASSERT_TRUE(row.strike ? AddHumanBodyDamageHitFlagged(&body.human, hit)
                               : AddHumanBodyDamageHit(&body.human, hit));
        EXPECT_EQ(GetHumanBodyDamage(&body.human) != nullptr, row.makes) << row.strength << " " << row.strike;
    }
    // A weak hit now reaches the state made by the strong one.
    EffectBodyDamage* s = GetHumanBodyDamage(&body.human);
    ASSERT_NE(s, nullptr);
    const float before = s->states[0].transient;
    ASSERT_TRUE(AddHumanBodyDamageHit(&body.human, Hit(0.3f)));
    EXPECT_GE(s->states[0].transient, before);
    EXPECT_GT(s->states[0].transient, 0.0f);
}

// Another kind of module already filed under the damage module's name: the new module is not found again,
// so the hit fails and the tree keeps only the other module.
TEST_F(BodyDamageTest, AModuleNotFoundAgainAfterAttachingLeavesTheTreeAsItWas) {
    // Shares the base class and the registered name but not the type, which is why the lookup by
    // name finds it while GetHumanBodyDamage gives null.
    struct Stranger : EntityModule {};
    auto* stranger = new Stranger;
    uint8_t key[32];
    AttachEntityModule(&body.human, key, kHumanBodyDamageName, stranger);
    const uint64_t before = body.human.Modules().size();
    EXPECT_FALSE(AddHumanBodyDamageHit(&body.human, Hit(0.9f)));
    EXPECT_FALSE(AddHumanBodyDamagePart(&body.human, 0, 1.0f));
    EXPECT_EQ(body.human.Modules().size(), before) << "the new module was taken out before it was deleted";
    EXPECT_EQ(body.human.FindModuleByName(kHumanBodyDamageName), stranger);
    EXPECT_EQ(GetHumanBodyDamage(&body.human), nullptr);
    // TearDown removes and deletes the stranger.
}

// The same hit bruises the player's fighter's lips, eyes and face much less than another fighter's (bones
// 13-22 and 24 by their factors), while the jaw (bone 23) and the other bones take it in full.
TEST_F(BodyDamageTest, TheSameHitBruisesThePlayersFaceMuchLessButNotItsJaw) {
    zelk_test::TestFighterSlots slots;
    auto player = std::make_unique<Fighter>();
    auto enemy = std::make_unique<Fighter>();
    slots.SetPlayer(player.get(), 0);
    slots.Place(3, enemy.get(), kRoleEnemy);
    ASSERT_EQ(GetPlayerFighter(), player.get());
    // The transient each bone takes from one hit on a fresh state (the same random directions each time).
    const auto take = [&](Fighter* target) {
        if (EntityModule* m = body.human.RemoveModuleByName(kHumanBodyDamageName)) delete m;
        // Reseeding before each call gives both fighters the same random sequence, leaving the
        // target as the one difference between the two runs.
        g_Random15State = 1234;
        EXPECT_TRUE(AddHumanBodyDamagePart(&body.human, 0, 0.0f));  // a state, nothing bruised
        BodyHitInfo hit = Hit(0.4f);                                   // weak: reaches the existing state only
        hit.target = target;
        hit.direction[0] = hit.direction[1] = 0.0f, hit.direction[2] = 1.0f;
        EXPECT_TRUE(AddHumanBodyDamageHit(&body.human, hit));
        std::vector<float> t;
        if (EffectBodyDamage* s = GetHumanBodyDamage(&body.human))
            for (uint32_t b = 0; b < s->boneCount; ++b) t.push_back(s->states[b].transient);
        return t;
    };
    const std::vector<float> other = take(enemy.get());
    const std::vector<float> own = take(player.get());
    ASSERT_EQ(own.size(), 72u);
    ASSERT_EQ(other.size(), 72u);
    // Bones 12 and 25 are the unscaled neighbours on either side of the reduced range. As an
    // example, if the enemy's bone 14 takes 0.4, the player's takes 0.4 x 0.125 = 0.05.
    const struct {
        uint32_t bone;
        float factor;
    } rows[] = {{10, 1.0f},   {12, 1.0f},   {13, 0.05f},  {14, 0.125f}, {15, 0.125f}, {16, 0.05f},
                {17, 0.05f},  {18, 0.05f},  {19, 0.05f},  {20, 0.01f},  {21, 0.01f},  {22, 0.01f},
                {23, 1.0f},   {24, 0.01f},  {25, 1.0f}};
    for (const auto& row : rows) {
        // Without this a bone that took nothing would pass for any factor, as 0 equals 0 times
        // anything.
        ASSERT_GT(other[row.bone], 0.0f) << row.bone;
        EXPECT_NEAR(own[row.bone], other[row.bone] * row.factor, 1e-6f) << "bone " << row.bone;
    }
}

// The fourth coverage component is the threshold, which starts at the bone's rest value. With rest
// 0 and a hit that raises accumulated to 0.8, it jumps to 0.2 at once and then moves a tenth of
// the remaining way per frame towards accumulated plus transient.
TEST_F(BodyDamageTest, TheThresholdJumpsAQuarterAtOnceThenClosesTenPercentAFrameWhileTheTransientFalls) {
    ASSERT_TRUE(AddHumanBodyDamagePart(&body.human, 0, 0.0f));  // a state, nothing bruised
    EffectBodyDamage* s = GetHumanBodyDamage(&body.human);
    ASSERT_NE(s, nullptr);
    const BodyBoneState before = s->states[0];
    const float w0 = s->coverage[0][3];
    EXPECT_FLOAT_EQ(w0, before.rest);
    s->ApplyHit(Hit(1.0f));
    const BodyBoneState after = s->states[0];
    ASSERT_GT(after.accumulated, before.rest) << "the bone at the hit takes it";
    EXPECT_NEAR(s->coverage[0][3], w0 + 0.25f * (after.accumulated - w0), 1e-5f);
    EXPECT_NEAR(after.transient, after.accumulated - after.rest, 1e-5f) << "transient = k x range";

    float w = s->coverage[0][3], transient = after.transient;
    for (int frame = 0; frame < 3; ++frame) {
        // Called for its side effect: each call advances the decay by one frame, and the result is
        // not needed.
        EffectBodyDamageMngr::GetInstance()->IsActive();
        // The transient falls first and the threshold then blends towards the lowered sum, so
        // swapping these two lines would give different expected values. The fall is about 0.00278
        // a frame, clamped at zero.
        transient = transient - 0.167f / 60.0f > 0.0f ? transient - 0.167f / 60.0f : 0.0f;
        w = w * 0.9f + (after.accumulated + transient) * 0.1f;
        EXPECT_NEAR(s->coverage[0][3], w, 1e-5f) << frame;
        EXPECT_NEAR(s->states[0].transient, transient, 1e-6f);
    }
    // Long enough for both parts to finish: a transient of 0.5 is gone after 180 frames, and the
    // tenfold smaller steps of the blend have died out well before 2000.
    for (int frame = 0; frame < 2000; ++frame) EffectBodyDamageMngr::GetInstance()->IsActive();
    EXPECT_EQ(s->states[0].transient, 0.0f);
    EXPECT_NEAR(s->coverage[0][3], after.accumulated, 1e-4f) << "the bruise settles at its accumulated level";
    EXPECT_EQ(s->states[0].accumulated, after.accumulated) << "accumulated never falls";
}

TEST_F(BodyDamageTest, NearBonesTakeMoreThanFarOnesAndSuppressedBloodLeavesEverything) {
    body.SetBonePosition(1, 3.0f, 0.0f, 0.0f);
    ASSERT_TRUE(AddHumanBodyDamagePart(&body.human, 0, 0.0f));
    EffectBodyDamage* s = GetHumanBodyDamage(&body.human);
    s->ApplyHit(Hit(1.0f));
    // The transient is a share of each bone's own range, so dividing by the range makes bones with
    // different ranges comparable.
    const float near0 = s->states[0].transient / s->states[0].range;
    const float far1 = s->states[1].transient / s->states[1].range;
    EXPECT_GT(near0, far1 * 20.0f) << "nearness 1 against 1 / 73";

    CScenarioState::SetNamedFlag(kBloodOffFlag, 1);  // blood is suppressed
    // Bone 2 stands for the whole state here. It is compared byte by byte after all four ways of
    // applying damage, so a change to any of its fields would show.
    const BodyBoneState kept = s->states[2];
    s->ApplyHit(Hit(1.0f));
    s->ApplyStrike(Hit(1.0f, BodyHitInfo::kFaceStrike));
    s->ApplyIndexedPattern(0, 1.0f);
    s->ApplyFixedPattern();
    EXPECT_EQ(std::memcmp(&kept, &s->states[2], sizeof kept), 0);
    CScenarioState::SetNamedFlag(kBloodOffFlag, 0);
}

// After k entries the sum of the random factors should lie between 0.8k and 0.9k, as far as a
// factor limited to 0..1 can manage. If the first is 0.9, the second must fall in 0.7..0.9; if the
// first is 0.5, the bounds 1.1 and 1.3 both clamp to 1, so the second must be 1.
TEST_F(BodyDamageTest, PatternFactorsKeepTheirRunningSumsBetweenTheBoundsWhereTheClampsAllow) {
    ASSERT_TRUE(AddHumanBodyDamagePart(&body.human, 0, 0.0f));
    EffectBodyDamage* s = GetHumanBodyDamage(&body.human);
    for (uint32_t seed : {1u, 77u, 4096u, 30000u}) {
        // Putting accumulated back to rest makes the later difference the contribution of this
        // seed's run alone.
        for (uint32_t i = 0; i < s->boneCount; ++i) s->states[i].accumulated = s->states[i].rest;
        g_Random15State = seed;
        const float strength = 1.0f;
        s->RunPattern(GetBodyDamagePattern(kPatternIndexed0), strength, 0.8f, 0.9f);
        float sum = 0.0f;
        int k = 1;
        for (const BodyDamagePatternEntry* e = GetBodyDamagePattern(kPatternIndexed0); e->bone != kBodyPatternEnd;
             ++e, ++k) {
            const BodyBoneState& st = s->states[e->bone];
            // Recovers the random factor by inverting accumulated = rest + strength x range x
            // (minimum + span x factor). With rest 0.1, range 0.5, minimum 0.2, span 0.6 and
            // accumulated 0.35, the share is 0.5 and the factor (0.5 - 0.2) / 0.6 = 0.5.
            const float f = ((st.accumulated - st.rest) / (strength * st.range) - e->accumulatedMin) / e->accumulatedSpan;
            // The first factor is not held to the bounds; it only starts the sum that limits the
            // later ones.
            if (k > 1) {
                const float lo = std::fmin(std::fmax(0.8f * k - sum, 0.0f), 1.0f);
                const float hi = std::fmin(std::fmax(0.9f * k - sum, 0.0f), 1.0f);
                EXPECT_GE(f, lo - 1e-4f) << seed << " entry " << k;
                EXPECT_LE(f, hi + 1e-4f) << seed << " entry " << k;
            }
            sum += f;
        }
    }
}

TEST_F(BodyDamageTest, AFadingHumanIsDrawnOnlyInTheFadingGroupAndAnOpaqueOneOnlyInTheOpaqueGroup) {
    ASSERT_TRUE(AddHumanBodyDamagePart(&body.human, 0, 0.0f));
    EffectBodyDamageMngr* m = EffectBodyDamageMngr::GetInstance();
    ASSERT_NE(m, nullptr);
    const struct {
        float alpha;
        int32_t group;
        bool drawn;
    } rows[] = {{0.5f, 3, false}, {0.5f, 8, true}, {1.0f, 3, true}, {1.0f, 8, false}};
    for (const auto& row : rows) {
        body.human.m_fade = 1.0f;
        body.human.m_alpha = row.alpha;
        zelk_test::recording_context rec;
        // The register is cleared first, so a -1 found in its second component afterwards was
        // written by this pass and shows that the human was drawn.
        std::memset(rec.context()->ps_registers[209].v, 0, sizeof(float) * 4);
        m->RunPass(row.group);
        EXPECT_EQ(rec.context()->ps_registers[209].v[1] == -1.0f, row.drawn) << row.alpha << " in " << row.group;
    }
}

// A module that withholds its owner's draw when it is the first one in the tree.
class WithholdingModule : public EntityModule {
public:
    int32_t ForwardQuery() override { return 0; }
};

// The gate overrides full fade and alpha: the draw alpha becomes 0, so the human is skipped in
// group 3 and handled in group 8 like any other fading one.
TEST_F(BodyDamageTest, AHumanWhoseFirstModuleWithholdsTheDrawCountsAsFadedOut) {
    ASSERT_TRUE(AddHumanBodyDamagePart(&body.human, 0, 0.0f));
    EffectBodyDamageMngr* m = EffectBodyDamageMngr::GetInstance();
    ASSERT_NE(m, nullptr);
    auto* gate = new WithholdingModule;
    uint8_t key[32];
    // Modules are ordered by name and the query goes to the first, so the name has to sort ahead
    // of the damage module's. The assertion below confirms it.
    AttachEntityModule(&body.human, key, "AAAGate", gate);
    ASSERT_EQ(body.human.ForwardToModule(), 0) << "the gate must sort first";
    body.human.m_fade = 1.0f;
    body.human.m_alpha = 1.0f;
    EXPECT_EQ(BodyHumanDrawAlpha(&body.human), 0.0f);
    for (const auto& row : {std::pair{3, false}, std::pair{8, true}}) {
        zelk_test::recording_context rec;
        std::memset(rec.context()->ps_registers[209].v, 0, sizeof(float) * 4);
        m->RunPass(row.first);
        EXPECT_EQ(rec.context()->ps_registers[209].v[1] == -1.0f, row.second) << "group " << row.first;
    }
    // TearDown removes just the module under the damage name, so this one has to be taken out and
    // deleted here.
    if (EntityModule* g = body.human.RemoveModuleByName("AAAGate")) delete g;
}

// The adapter is chosen once per mesh from its first section and kept for the rest. Three meshes
// of two sections give sections 0 to 5: 0 and 1 use the first adapter, 2 and 3 the second, and 4
// and 5 are left out although section 5 alone has a supported format.
TEST_F(BodyDamageTest, EverySectionOfAMeshIsDrawnThroughTheAdapterOfTheMeshsFirstSection) {
    constexpr uint64_t kOther = 3;  // a format the body effects have no adapter for
    ASSERT_TRUE(AddHumanBodyDamagePart(&body.human, 0, 0.0f));
    EffectBodyDamage* s = GetHumanBodyDamage(&body.human);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->noiseMap, nullptr);
    s->noiseMap->Render();
    ASSERT_NE(s->noiseMap->GetMapId(), -1);
    // Mesh 0 starts on a format with an adapter and goes on with one without; mesh 1 starts on the second
    // adapter's format and ends on the first's; mesh 2 starts on a format without an adapter.
    zelk_test::BodyMeshPart part(body.human.GetDraw(), {{kBodyFormatA, kOther}, {kBodyFormatB, kBodyFormatA},
                                                        {kOther, kBodyFormatA}});
    const vqd::cgs_model* model = part.Model();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->mesh_count, 6u);
    // Restores the global mask on every way out, including the early return of a failed ASSERT. It
    // has to be constructed before the mask is overwritten, because it saves the value at that
    // moment.
    struct MaskScope {
        uint64_t saved = g_HumanPartMask;
        ~MaskScope() { g_HumanPartMask = saved; }
    } maskScope;
    g_HumanPartMask = 0;  // every section of the part is collected
    body.human.m_fade = 1.0f;
    body.human.m_alpha = 1.0f;
    vqd::cgs_vertex_decl* const adapterA = GetVertexFormatAdapter(0);
    vqd::cgs_vertex_decl* const adapterB = GetVertexFormatAdapter(1);
    ASSERT_NE(adapterA, adapterB);
    // Each section drawn, with the adapter the draw's packet was recorded under (the packets carry it when it
    // changes).
    std::vector<std::pair<uint32_t, const void*>> drawn;
    {
        zelk_test::recording_context rec;
        // Clearing the block empties the draw log, so its count and entries belong to this pass
        // alone.
        vqd::gs_render_state() = vqd::gs_render_state_block{};
        vqd::gs_set_immediate_execution(0);  // the packets stay in the recording
        EffectBodyDamageMngr::GetInstance()->RunPass(3);
        // Switched back on before any assertion can leave the test, so a failure does not leave
        // later tests without immediate execution.
        vqd::gs_set_immediate_execution(1);
        std::vector<const void*> formats;
        uint64_t current = 0;
        for (const vqd::cpacket* p : rec.packets()) {
            if (vqd::gs_packet_kind_of(p) != vqd::kPacketDrawIndexedVb) continue;
            const auto* d = reinterpret_cast<const vqd::cpacket_draw_indexed_vb*>(p);
            // A packet carries its vertex format only when one of these two state bits is set.
            // Otherwise the last format seen still applies, as can happen for a second section
            // drawn with the same adapter, so it is carried along in current.
            if (p->state_mask & ((1u << 4) | (1u << 6))) current = d->base.vertex_format;
            formats.push_back(reinterpret_cast<const void*>(uintptr_t(current)));
        }
        const vqd::gs_render_state_block& log = vqd::gs_render_state();
        // The next loop pairs the n-th indexed packet with the n-th log entry, which is valid only
        // if the two counts agree.
        ASSERT_EQ(formats.size(), log.draw_count) << "one indexed draw per section";
        // The log has a fixed size while the count may run beyond it, hence the second limit.
        // Draws of other models are filtered out.
        for (uint32_t i = 0; i < log.draw_count && i < vqd::kGsMeshDrawLog; ++i)
            if (log.draws[i].model == model) drawn.emplace_back(log.draws[i].section, formats[i]);
    }
    vqd::gs_render_state() = vqd::gs_render_state_block{};
    const std::vector<std::pair<uint32_t, const void*>> expected = {
        {0, adapterA}, {1, adapterA}, {2, adapterB}, {3, adapterB}};
    EXPECT_EQ(drawn, expected) << "a mesh whose first section has no adapter is not drawn at all";
}

TEST_F(BodyDamageTest, AFadingHumansThresholdsLieBetweenRestAndTheirValueByItsAlpha) {
    ASSERT_TRUE(AddHumanBodyDamagePart(&body.human, 1, 1.0f));
    EffectBodyDamage* s = GetHumanBodyDamage(&body.human);
    // Lets the thresholds move on from their first jump, so the fade is checked on values partway
    // to their target.
    for (int i = 0; i < 30; ++i) s->Decay(1.0f);
    float faded[zelk_test::BodyTestHuman::kMaxBones][4];
    // The rest values are read in place from the state array: the pointer starts at the first
    // bone's rest and the stride of one whole state leads to the next. At alpha 0.5, a rest of 0.2
    // and a threshold of 0.6 give 0.4.
    BodyFadeCoverage(s->coverage, &s->states[0].rest, sizeof(BodyBoneState), s->boneCount, 0.5f, faded);
    for (uint32_t bone : {0u, 20u, 21u, 22u}) {
        const float rest = s->states[bone].rest, w = s->coverage[bone][3];
        EXPECT_FLOAT_EQ(faded[bone][3], rest + (w - rest) * 0.5f) << bone;
        EXPECT_EQ(faded[bone][0], s->coverage[bone][0]) << "the direction is kept";
    }
    // Confirms that at least one checked bone is away from rest; if all were at rest, the blend
    // would hold for any alpha.
    EXPECT_GT(s->coverage[22][3], s->states[22].rest) << "the pattern bruised bone 22";
}

TEST_F(BodyDamageTest, TheEventPlayerReadsThePatternAndStrengthWordsAndShortDataDoesNothing) {
    // The three words are read as style 0, pattern 2 and strength 1.0, the last stored as the bits
    // of a float.
    const zelk_test::Bytes kind = zelk_test::EffectKindData(1072, {0, 2, zelk_test::FloatWord(1.0f)});
    EffectCmnData element;
    std::vector<uint8_t> bytes(kind);
    element.kind = bytes.data();
    element.kindSize = uint32_t(bytes.size());
    EffectEventParams params;
    params.human = &body.human;
    params.element = &element;
    EffectBodyDamageEventPlayer player;
    EXPECT_TRUE(player.Begin(params));
    EffectBodyDamage* s = GetHumanBodyDamage(&body.human);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->style, 0);
    // Pattern 2 bruises bone 22 from 0.8 of the range and bone 21 from nothing.
    EXPECT_GE(s->states[22].accumulated, s->states[22].rest + 0.8f * s->states[22].range - 1e-4f);
    EXPECT_LE(s->states[21].accumulated, s->states[21].rest + 0.05f * s->states[21].range + 1e-4f);

    // Keeps just the first 12 bytes of the same data. Begin still returns true for it, so the
    // proof that nothing was applied is the unchanged bone 20.
    std::vector<uint8_t> shortKind(kind.begin(), kind.begin() + 12);
    element.kind = shortKind.data();
    element.kindSize = uint32_t(shortKind.size());
    const BodyBoneState kept = s->states[20];
    EXPECT_TRUE(player.Begin(params));
    EXPECT_EQ(std::memcmp(&kept, &s->states[20], sizeof kept), 0);
}

TEST(BodyHitInfo, DirectionAndStrengthQueries) {
    BodyHitInfo h;
    // The points differ by (0, 0, 2), so a result of 1 shows that the direction runs from the
    // first point to the second and is scaled to unit length.
    const float a[3] = {1, 2, 3}, b[3] = {1, 2, 5};
    h.SetDirection(a, b);
    EXPECT_FLOAT_EQ(h.direction[2], 1.0f);
    h.SetDirection(a, a);
    EXPECT_EQ(h.direction[0], 0.0f);
    EXPECT_EQ(h.direction[2], 1.0f) << "coinciding points give (0, 0, 1)";
    // Exactly 0.5 counts as having strength but not as strong, the same limit that decides whether
    // a plain hit creates a state.
    h.strength = 0.5f;
    EXPECT_TRUE(h.HasStrength());
    EXPECT_FALSE(h.IsStrong());
    EXPECT_FALSE(h.IsFaceStrike());
    h.attributes = BodyHitInfo::kFaceStrike;
    EXPECT_TRUE(h.IsFaceStrike());
}

}  // namespace effect_body_damage_test
}  // namespace
