/*
 * Feeds crowd records to the crowd manager and reads back its chunks, spectators, shared motions
 * and draw counts. The first tests call plain helper functions; the rest use a fixture that builds
 * a new action manager, crowd and arena stage for the test. Data goes from AddSpectators into
 * chunks, whose spectators point at bone buffers inside the static motions. PostUpdate turns the
 * excitement request into motion modes, UpdateVisibility gives spectators a detail level, and Draw
 * uses those levels once the crowd is ready. Much of this state is static or global, so the
 * fixtures set it before a test and put parts of it back afterwards.
 */
#include "src/action/action_crowd_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/gs/render_context.h"
#include "src/action/action_manager.h"
#include "src/human_draw.h"
#include "src/human_draw_pass.h"
#include "src/scene/culling.h"
#include "src/file/file_crowd.h"
#include "src/mission/mission_flags.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_state.h"
#include "tests/support/crowd_record_writer.h"

namespace {

// The text between the first two underscores decides the kind. A d-number in range gives 57 plus
// the number: d07 is 57 + 7 = 64 and d29 is 57 + 29 = 86, while d30 falls back to 41. A name with
// fewer than two underscores has no such token and also gives 41.
TEST(CrowdBodyKind, MatchesTheTokenBeforeTheSecondUnderscore) {
    struct Case {
        const char* name;
        int32_t kind;
    };
    constexpr Case kCases[] = {
        {"c_w_girl", 51},      // a one-letter code w: the female skeleton
        {"c_cw_girl", 51},     // ends in w, no "a?" code
        {"c_m_guy", 41},       // m: the male skeleton
        {"c_aw_x", 23},        // tokens ending "a?" match codes 1-26 first
        {"c_aa_x", 1},
        {"c_t_x", 20},         // the letter t counts as 20
        {"c_z_x", 54},
        {"x_d07_y", 64},
        {"x_d29_y", 86},
        {"x_d30_y", 41},       // no code: the male skeleton
        {"x_dummy_y", 0},
        {"nounderscore", 41},
        {"one_underscore", 41},
        {"", 41},
        {"__", 41},
    };
    for (const Case& c : kCases) EXPECT_EQ(GetBodyKind(c.name), c.kind) << c.name;
    EXPECT_EQ(GetBodyKind(nullptr), 41);
}

// An octant is 0x2000 wide and is shifted by half its width, so octant 0 runs from 0xF000 through
// zero to 0x0FFF. For 0x9000, adding 0x1000 gives 0xA000, and 0xA000 / 0x2000 = 5.
TEST(CrowdHeading, OctantsSplitAtEighthTurnsCentredOnTheAxes) {
    EXPECT_NE(CrowdHeadingOctant(0x0FFF), CrowdHeadingOctant(0x1000));
    EXPECT_EQ(CrowdHeadingOctant(0xF001), CrowdHeadingOctant(0x0FFF));
    EXPECT_EQ(CrowdHeadingOctant(0x0FFF), 0);
    EXPECT_EQ(CrowdHeadingOctant(0x9000), 5);
}

TEST(CrowdRecord, ReadsGoodPayloadsAndRefusesShortOrUnterminatedOnes) {
    CrowdRecord r;
    const auto good = zelk_test::CrowdRecordPayload(3, 1, 4, 0x9000, "c_w_girl", "SetF_nml_cheer_stand_look");
    ASSERT_TRUE(ParseCrowdRecord(good.data(), good.size(), &r));
    EXPECT_EQ(r.position[0], 3.0f);
    EXPECT_EQ(r.position[2], 4.0f);
    EXPECT_EQ(r.heading, 0x9000);
    EXPECT_STREQ(r.modelName, "c_w_girl");
    EXPECT_STREQ(r.motionSetName, "SetF_nml_cheer_stand_look");
    // A name of 31 characters plus its terminator is the longest accepted; 32 characters leave no
    // room for the terminator.
    const std::string full31(31, 'a'), full32(32, 'a');
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        bool ok;
    };
    std::vector<uint8_t> cut = good;
    cut.pop_back();
    const Case cases[] = {
        {"empty", {}, false},
        {"one byte short", cut, false},
        {"31-character names", zelk_test::CrowdRecordPayload(0, 0, 0, 0, full31, full31), true},
        {"unterminated model", zelk_test::CrowdRecordPayload(0, 0, 0, 0, full32, "x"), false},
        {"unterminated motion set", zelk_test::CrowdRecordPayload(0, 0, 0, 0, "x", full32), false},
    };
    for (const Case& c : cases) {
        CrowdRecord out;
        // A refused payload must leave the caller's record as it was, so a marker is written first
        // and looked for after the call. The empty case also passes a null pointer with size 0.
        std::strcpy(out.modelName, "kept");
        EXPECT_EQ(ParseCrowdRecord(c.payload.empty() ? nullptr : c.payload.data(), c.payload.size(), &out), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_STREQ(out.modelName, "kept") << c.what;
        }
    }
}

class CrowdManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
        // Bit 29 is cleared because PostUpdate leaves the motion modes alone while it is set.
        // TearDown sets all bits again.
        MissionAttributeStandIn = 0xFFFFFFFFu & ~(1u << 29);
        CurrentMissionStandIn = nullptr;
        StageLoadedStandIn = true;
        // Built before the arena stage exists: no archive loaders, so the motions never advance here, and
        // the pick counters are not reset by it.
        std::memset(CActionCrowdManager::s_pickCounters, 0, sizeof CActionCrowdManager::s_pickCounters);
        crowd = new CActionCrowdManager(kCrowdManagerActionId, 14, 5, kActionNoParent);
        stage = new CActionStage(7, 2, 2, kActionNoParent);
        stage->m_stageId = kArenaStageKind;
    }
    // The manager destroys the crowd and the stage through DestroyAll, so the tests never delete
    // these two themselves. This has to happen before the manager is deleted and the global
    // pointer is cleared.
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        MissionAttributeStandIn = 0xFFFFFFFFu;
    }
    // Flattens the crowd chunk by chunk, so the order follows the chunk list and not the order in
    // which records were added. The pointers are borrowed and dangle after DestroyAll.
    std::vector<CCrowd*> Spectators() const {
        std::vector<CCrowd*> out;
        for (CCrowdChunk* k = crowd->firstChunk; k != nullptr; k = k->next)
            for (CCrowd* c = k->first; c != nullptr; c = c->next) out.push_back(c);
        return out;
    }
    CActionManager* manager = nullptr;
    CActionCrowdManager* crowd = nullptr;
    CActionStage* stage = nullptr;
};

// The twin gets negated x and z and a heading half a turn away: 0x1000 + 0x8000 = 0x9000.
TEST_F(CrowdManagerTest, EveryRecordPlacesTwoSpectatorsMirroredThroughTheCentre) {
    const float p[3] = {3, 0, 4};
    crowd->AddSpectators("c_m_guy", "SetM_nml_cheer_stand_jump", p, 0x1000);
    const auto s = Spectators();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0]->position[0], 3.0f);
    EXPECT_EQ(s[0]->position[2], 4.0f);
    EXPECT_EQ(s[0]->heading, 0x1000);
    EXPECT_EQ(s[1]->position[0], -3.0f);
    EXPECT_EQ(s[1]->position[2], -4.0f);
    EXPECT_EQ(s[1]->heading, 0x9000);
    EXPECT_EQ(s[0]->faceFixed, 1);
    EXPECT_FLOAT_EQ(s[1]->matrix[12], -3.0f);  // translation row
    EXPECT_FLOAT_EQ(s[1]->matrix[14], -4.0f);
    // x*z = 12.0f: bits 0x41400000, low nibble 0: standing male slot 0; both share its bone buffer.
    EXPECT_EQ(s[0]->bones, &CActionCrowdManager::s_motions[0]->bones);
    EXPECT_EQ(s[1]->bones, s[0]->bones);
    EXPECT_EQ(crowd->chunkCount, 2u);  // octants 1 and 5
}

TEST_F(CrowdManagerTest, SpectatorsShareAChunkByMotionAndHeadingOctant) {
    const float p[3] = {3, 0, 4};
    crowd->AddSpectators("c_m_guy", "SetM_nml_cheer_stand_jump", p, 0x0FFF);
    crowd->AddSpectators("c_m_guy", "SetM_nml_cheer_stand_jump", p, 0xF001);  // octant 0 again: same chunk
    // The twins share a chunk as well: 0x0FFF and 0xF001 turn into 0x8FFF and 0x7001, which both
    // lie in octant 4. Two records therefore need two chunks, not four.
    EXPECT_EQ(crowd->chunkCount, 2u);
    crowd->AddSpectators("c_m_guy", "SetM_nml_cheer_stand_jump", p, 0x1000);  // octant 1: new chunks
    EXPECT_EQ(crowd->chunkCount, 4u);
    // Chunks are appended, so the first is still the one for octant 0, holding the front
    // spectators of the first two records.
    EXPECT_EQ(crowd->firstChunk->count, 2u);
    // Seated sets (compared as name keys) and the female skeleton take their own motions.
    crowd->AddSpectators("c_w_girl", "setf_nml_cheer_sitchr_voice", p, 0x0FFF);
    const auto s = Spectators();
    EXPECT_EQ(s.back()->bones, &CActionCrowdManager::s_motions[36]->bones);  // 36 + (12.0f bits & 3)
    // Seated male motions start at slot 16. The position is unchanged, so the low bits of x*z are
    // still 0 and the slot is 16 + 0.
    crowd->AddSpectators("c_m_guy", "SetM_nml_cheer_sitchr_ryote", p, 0x0FFF);
    EXPECT_EQ(Spectators().back()->bones, &CActionCrowdManager::s_motions[16]->bones);
}

// Slots 0-15 are standing male, 16-19 seated male, 20-35 standing female and 36-39 seated female.
// Phases spread evenly within a group: slot 8 starts at 8 / 16 = 0.5 and slot 17 at 1 / 4 = 0.25.
TEST_F(CrowdManagerTest, TheFortyMotionsAreBuiltBySexModeAndPhase) {
    crowd->BuildMotions();
    ASSERT_EQ(CActionCrowdManager::s_motionCount, 40u);
    for (uint32_t i = 0; i < 40; ++i) {
        const CCrowdMotion* m = CActionCrowdManager::s_motions[i];
        const bool female = i >= 20;
        const uint32_t k = i % 20;
        EXPECT_EQ(m->GetBodyKind(), female ? 51 : 41) << i;
        EXPECT_EQ(m->mode, k < 16 ? 1 : 0) << i;  // level -1 at build time: mode 1
        EXPECT_FLOAT_EQ(m->phase, k < 16 ? float(k) / 16.0f : float(k - 16) / 4.0f) << i;
    }
    // The counter starts at 0 and moves before use: the first male standing clip is 21, then 22, ...
    EXPECT_EQ(CActionCrowdManager::s_motions[0]->clip, 21);
    EXPECT_EQ(CActionCrowdManager::s_motions[1]->clip, 22);
    EXPECT_EQ(CActionCrowdManager::s_motions[16]->clip, 17);  // seated male: 18, 17, 19
    EXPECT_EQ(CActionCrowdManager::s_motions[20]->clip, 4);   // female standing: 3, 4, 5, ...
    EXPECT_EQ(CActionCrowdManager::s_motions[36]->clip, 1);
}

TEST_F(CrowdManagerTest, TheExcitementRequestLastsOneFrameAndSeatedMotionsStaySeated) {
    crowd->BuildMotions();
    struct Case {
        int32_t request;
        int32_t mode;
    };
    constexpr Case kCases[] = {{80, 5}, {75, 5}, {74, 4}, {50, 4}, {25, 3}, {0, 2}, {-5, 1}};
    for (const Case& c : kCases) {
        CActionCrowdManager::SetExcitement(c.request);
        crowd->PostUpdate();
        // The level keeps the raw request, even a negative one; just the mode is chosen by range,
        // with 75 giving mode 5 and 74 giving mode 4.
        EXPECT_EQ(crowd->level, c.request);
        EXPECT_EQ(CActionCrowdManager::s_motions[3]->mode, c.mode) << c.request;
        // Slot 17 is a seated motion, which stays in mode 0 whatever the request.
        EXPECT_EQ(CActionCrowdManager::s_motions[17]->mode, 0) << c.request;
        crowd->PostUpdate();  // no new request: level -1, mode 1
        EXPECT_EQ(crowd->level, -1);
        EXPECT_EQ(CActionCrowdManager::s_motions[3]->mode, 1);
    }
    // Not the arena, or mission attribute bit 29: the modes are left alone.
    MissionAttributeStandIn |= 1u << 29;
    // A request of 80 would otherwise give mode 5, so finding mode 1 afterwards shows that the
    // modes were not touched.
    CActionCrowdManager::SetExcitement(80);
    crowd->PostUpdate();
    EXPECT_EQ(CActionCrowdManager::s_motions[3]->mode, 1);
    // Without the archives nothing becomes ready and nothing is drawn.
    EXPECT_EQ(crowd->ready, 0);
    crowd->Draw();
    EXPECT_EQ(crowd->drawnLastFrame, 0u);
}

TEST_F(CrowdManagerTest, AHaltedMissionStopsTheFrameBeforeTheMotionsAreBuilt) {
    CMission mission;
    mission.m_halted = true;
    CurrentMissionStandIn = &mission;
    CActionCrowdManager::SetExcitement(80);
    crowd->PostUpdate();
    EXPECT_EQ(crowd->level, 80);  // the request is still taken
    EXPECT_EQ(crowd->motionsBuilt, 0);
    mission.m_halted = false;
    // The first PostUpdate that is not halted builds the motions, so no explicit BuildMotions call
    // is needed here.
    crowd->PostUpdate();
    EXPECT_EQ(crowd->motionsBuilt, 1);
    // The mission lives on this test's stack, so the global pointer must be cleared before the
    // test returns and TearDown destroys the actions.
    CurrentMissionStandIn = nullptr;
}

TEST_F(CrowdManagerTest, ResetKeepsSeatedMotionsSeatedAndPicksAgain) {
    crowd->BuildMotions();
    CCrowdMotion* standing = CActionCrowdManager::s_motions[2];
    CCrowdMotion* seated = CActionCrowdManager::s_motions[18];
    standing->Reset(4);
    seated->Reset(4);
    EXPECT_EQ(standing->mode, 4);
    EXPECT_EQ(seated->mode, 0);
    // After a reset the current clip has the full weight and the previous one none, so nothing of
    // the old clip is blended in.
    EXPECT_FLOAT_EQ(standing->weight, 1.0f);
    EXPECT_FLOAT_EQ(standing->prevWeight, 0.0f);
    // A mode of 6 or more picks from the mode-1 list.
    standing->mode = 9;
    standing->PickNextClip();
    bool inList = false;
    // Checks membership, not position. The build test's first two clips, 21 and 22, are the second
    // and third entries of this list.
    for (int32_t c : {20, 21, 22, 23, 24, 25, 26, 27, 28, 31, 34, 35}) inList = inList || standing->clip == c;
    EXPECT_TRUE(inList);
}

TEST_F(CrowdManagerTest, CrowdRecordsReachTheManager) {
    const auto good = zelk_test::CrowdRecordPayload(1, 0, 2, 0x4000, "c_m_guy", "SetM_nml_cheer_stand_look");
    EXPECT_TRUE(CActionCrowdManager::AddCrowdRecord(good.data(), good.size()));
    EXPECT_EQ(Spectators().size(), 2u);
    // A size of 10 cuts the record short, so it is refused and no spectator is added.
    EXPECT_FALSE(CActionCrowdManager::AddCrowdRecord(good.data(), 10));
    EXPECT_EQ(Spectators().size(), 2u);
}

// The main camera at the origin looking along -z: a 90-degree view volume and its projection (row vectors,
// depth 0 at the near plane and 1 at the far one).
class CrowdViewTest : public CrowdManagerTest {
protected:
    void SetUp() override {
        CrowdManagerTest::SetUp();
        fov.SetPerspective(0x4000, kNear, kFar, 1.0f);
        savedFov = g_pCullingFOV;
        g_pCullingFOV = &fov;
        previous = vqd::gs_current_render_context();
        // Clears the whole transform first, since the code below writes only the non-zero elements
        // of both matrices.
        std::memset(&context.transform, 0, sizeof context.transform);
        float (*v)[4] = context.transform.view.m;
        float (*p)[4] = context.transform.projection.m;
        for (int i = 0; i < 4; ++i) v[i][i] = 1.0f;
        // A 90-degree view has a scale of 1 / tan(45 degrees) = 1 on both axes.
        p[0][0] = p[1][1] = 1.0f;
        p[2][2] = kFar / (kNear - kFar);
        p[2][3] = -1.0f;
        // At z = -kNear the two depth terms cancel and give 0; at z = -kFar they give kFar, which
        // divided by w = kFar is 1.
        p[3][2] = kNear * kFar / (kNear - kFar);
        vqd::gs_set_current_render_context(&context);
        savedServices = g_HumanDrawPassServices;
        // These hooks count calls in place of the real work. A drawn spectator triggers the
        // ambient light hook once, in the opaque pass, and the constants hook in both passes,
        // hence the factor of 2 in the checks.
        g_HumanDrawPassServices.updateAmbientLight = [](CHumanDraw*) { ++OpaquePasses(); };
        g_HumanDrawPassServices.uploadConstants = [](CHumanDraw*) { ++ConstantUploads(); };
        // The counters are function statics that outlive a test, so they must start from zero
        // here.
        OpaquePasses() = ConstantUploads() = 0;
    }
    // The global pointers refer to members of this fixture, so they are put back before it goes
    // away. The base teardown comes last, mirroring SetUp.
    void TearDown() override {
        g_HumanDrawPassServices = savedServices;
        vqd::gs_set_current_render_context(previous);
        g_pCullingFOV = savedFov;
        CrowdManagerTest::TearDown();
    }
    static int& OpaquePasses() {
        static int n = 0;
        return n;
    }
    static int& ConstantUploads() {
        static int n = 0;
        return n;
    }
    static constexpr float kNear = 0.1f, kFar = 1000.0f;
    CCullingFOV fov;
    CCullingFOV* savedFov = nullptr;
    vqd::render_context context;
    vqd::render_context* previous = nullptr;
    HumanDrawPassServices savedServices{};
};

TEST_F(CrowdViewTest, SpectatorsInViewGetALevelByTheirSizeOnScreenAndTheOthersStayHidden) {
    struct Case {
        float z;        // the record's depth; its mirrored twin stands behind the camera
        int32_t level;  // of the spectator in front
    };
    // A unit at depth d spans 0.5 / d of the screen's half width: coarser levels further out.
    const Case cases[] = {{-5.0f, 1}, {-10.0f, 3}, {-20.0f, 4}, {-0.104f, kCrowdHiddenLevel}};
    for (const Case& k : cases) {
        const float p[3] = {0.0f, 0.0f, k.z};
        crowd->AddSpectators("c_m_guy", "SetM_nml_cheer_stand_jump", p, 0);
        const auto s = Spectators();
        ASSERT_EQ(s.size(), 2u);
        for (CCrowd* c : s) {
            // In the last case the centre lies at depth 0.104, just past the near plane at 0.1,
            // while the sphere of radius 0.05 reaches forward to 0.054. That spectator is expected
            // to be hidden.
            c->draw->m_bounds[1] = 0.0f;
            c->draw->m_bounds[3] = 0.05f;  // a small sphere about the spectator's feet
        }
        // Must follow the bounds set above, because the level comes from the sphere's size on
        // screen.
        crowd->UpdateVisibility();
        EXPECT_EQ(s[0]->drawLevel, k.level) << k.z;
        EXPECT_EQ(s[1]->drawLevel, kCrowdHiddenLevel) << "behind the camera " << k.z;
        EXPECT_EQ(s[0]->draw->m_detailLevel, k.level);
        EXPECT_EQ((s[0]->draw->m_frameFlags & 1u) != 0, k.level != kCrowdHiddenLevel) << "prepared " << k.z;
        EXPECT_EQ(s[1]->draw->m_frameFlags & 1u, 0u);
        // The drawn ones go out in the opaque and the sorted pass.
        OpaquePasses() = ConstantUploads() = 0;
        // Set by hand because no archives are loaded here, and Draw does nothing while the crowd
        // is not ready.
        crowd->ready = 1;
        crowd->Draw();
        const int drawn = k.level != kCrowdHiddenLevel ? 1 : 0;
        EXPECT_EQ(crowd->drawnLastFrame, uint32_t(drawn)) << k.z;
        EXPECT_EQ(OpaquePasses(), drawn) << k.z;
        EXPECT_EQ(ConstantUploads(), 2 * drawn) << k.z;
        // Next case on a fresh crowd.
        manager->DestroyAll();
        // DestroyAll has removed the old crowd and stage, so both pointers must be replaced. A
        // crowd that was kept would hold four spectators in the second case and fail the size
        // check.
        crowd = new CActionCrowdManager(kCrowdManagerActionId, 14, 5, kActionNoParent);
        stage = new CActionStage(7, 2, 2, kActionNoParent);
        stage->m_stageId = kArenaStageKind;
    }
}

TEST_F(CrowdViewTest, WithoutTheArchivesNothingIsReadyAndNothingIsDrawn) {
    const float p[3] = {0.0f, 0.0f, -5.0f};
    crowd->AddSpectators("c_m_guy", "SetM_nml_cheer_stand_jump", p, 0);
    Spectators()[0]->draw->m_bounds[3] = 0.5f;
    crowd->UpdateVisibility();
    // Makes sure the spectator is visible, so that the empty draw below can only come from the
    // cleared ready flag.
    ASSERT_EQ(Spectators()[0]->drawLevel, 1);
    crowd->ready = 0;
    crowd->Draw();
    EXPECT_EQ(crowd->drawnLastFrame, 0u);
    EXPECT_EQ(OpaquePasses(), 0);
}

}  // namespace
