/*
 * Tests the falling banknotes from the cell lookup and vertex batches through spawning, settling
 * and pushing to the draw calls and lights. Notes come from a fixed pool and move between a free
 * and an active list, so most tests spawn some, run one step of the manager and then count or
 * inspect the active list. The manager, the stage id and the random state are globals; the
 * fixtures set and restore what a test depends on, and the stage id must be set before Create
 * because it decides how the notes start.
 */
#include "src/effect/effect_confetti.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/half_float.h"
#include "engine/gs/render_context.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_manager.h"
#include "src/human.h"
#include "src/mission/mission_stack.h"
#include "src/wanderer/random15.h"
#include "tests/src/light_manager/light_manager_fixture.h"
#include "tests/support/recording_context.h"

namespace {
namespace effect_confetti_test {

class ConfettiTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        g_pActionManager = &actions;
        savedStage = CMissionStack::s_stageId;
        // A fixed random state makes spawn positions repeat from run to run, which the exact
        // counts below need.
        g_Random15State = 1234;
    }
    // The notes' manager goes while its action manager is still installed; the saved globals are
    // restored last.
    void TearDown() override {
        EffectConfettiBanknoteMngr::DestroyInstance();
        actions.DestroyAll();
        g_pActionManager = previous;
        CMissionStack::s_stageId = savedStage;
    }
    static int32_t Count(const EffectList<ConfettiPiece>& list) {
        int32_t n = 0;
        for (ConfettiPiece* p = list.next_owner(); p != nullptr; p = p->link.next_owner()) ++n;
        return n;
    }
    CActionManager actions;
    CActionManager* previous = nullptr;
    int32_t savedStage = 0;
};

TEST(ConfettiCells, SixteenBySixteenCellsWithBorders) {
    struct Case {
        float x, z;
        uint32_t cell;
    };
    // Cells are 2 units wide from -16, numbered row x 16 + column with z giving the row. So -14.5
    // is still column 0 and -14 starts column 1. Positions outside are clamped to the border, as
    // (100, -100) gives column 15 of row 0, and a NaN counts as column 0 and never as an index out
    // of range.
    const Case cases[] = {{-16, -16, 0}, {-14.5f, -16, 0}, {-14, -16, 1}, {0, 0, 8 * 16 + 8},
                          {15.9f, 15.9f, 255}, {100, -100, 15}, {-100, 100, 240}, {NAN, 0, 8 * 16}};
    for (const Case& c : cases) EXPECT_EQ(ConfettiCellOf(c.x, c.z), c.cell) << c.x << " " << c.z;
}

TEST(ConfettiBatches, FlatNotesUseOneMatrixAndBentNotesTwo) {
    std::vector<uint8_t> flat(2 * kConfettiFlatVertices * kConfettiVertexBytes);
    BuildConfettiFlatBatch(flat.data(), 2);
    // A flat note has 8 vertices, so this is where note 1 starts. Byte 12 holds the first weight
    // and bytes 16 and 17 the matrix indices: full weight on matrix 1, the note's own number.
    const uint8_t* v8 = flat.data() + 8 * kConfettiVertexBytes;  // note 1, first vertex
    EXPECT_EQ(v8[12], 255);
    EXPECT_EQ(v8[16], 1);
    EXPECT_EQ(v8[17], 1);
    uint16_t uv[2];
    // Copied with memcpy because the byte buffer gives no alignment promise for uint16_t.
    std::memcpy(uv, flat.data() + 2 * kConfettiVertexBytes + 24, 4);  // front, third corner
    EXPECT_EQ(vqd::half_to_float(uv[0]), 1.0f);
    EXPECT_EQ(vqd::half_to_float(uv[1]), 0.5f);

    const uint32_t n = ConfettiBentBatchVertices(3);
    // The batch holds 4 vertices more than its three notes need, so buffers must be sized with
    // ConfettiBentBatchVertices and not by multiplying.
    EXPECT_EQ(n, 3 * kConfettiBentVertices + 4);
    std::vector<uint8_t> bent(n * kConfettiVertexBytes);
    BuildConfettiBentBatch(bent.data(), 3);
    const uint8_t* last = bent.data() + (n - 1) * kConfettiVertexBytes;
    // Each bent note takes two matrices in a row: note 2 uses 2 x 2 = 4 and 5.
    EXPECT_EQ(last[16], 4);
    EXPECT_EQ(last[17], 5);
    // The middle columns split the weights between the two matrices.
    const uint8_t* first = bent.data();
    EXPECT_EQ(first[12], 255);
    EXPECT_EQ(first[13], 0);
}

TEST_F(ConfettiTest, StageSixtyTwoStartsWithItsFourAreasFilled) {
    CMissionStack::s_stageId = kConfettiStageId;
    EffectConfettiBanknoteMngr* m = EffectConfettiBanknoteMngr::Create();
    ASSERT_NE(m, nullptr);
    // The start uses up the whole pool: 476 + 100 + 80 + 90 = 746 flying notes leave 278 of the
    // 1024 for the ground.
    EXPECT_EQ(Count(m->free), 0);
    EXPECT_EQ(Count(m->active), 1024);
    int32_t flying[4] = {}, landed[4] = {};
    for (ConfettiPiece* p = m->active.next_owner(); p != nullptr; p = p->link.next_owner()) {
        const float x = p->transform[3][0], z = p->transform[3][2];
        // Sorts a note into its area by position alone: far z first, then the large middle area,
        // then left or right by the sign of x. State 2 is a note lying still.
        const int box = z >= 15.9f ? 3 : (z >= -12.3f ? 0 : (x < 0.0f ? 1 : 2));
        (p->state == 2 ? landed : flying)[box]++;
    }
    EXPECT_EQ(flying[0], 476);
    EXPECT_EQ(flying[1], 100);
    EXPECT_EQ(flying[2], 80);
    EXPECT_EQ(flying[3], 90);
    EXPECT_EQ(landed[0], 278) << "the rest of the 595 find no note out of view";
    EXPECT_EQ(landed[1] + landed[2] + landed[3], 0);
}

TEST_F(ConfettiTest, OnlyFacesWhoseInwardNormalPointsDownTakeInNotes) {
    CMissionStack::s_stageId = 0;
    EffectConfettiBanknoteMngr* m = EffectConfettiBanknoteMngr::Create();
    ASSERT_NE(m, nullptr);
    ConfettiCamera level = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 0}, 1.0f, 1.0f};
    // Spawning collects fractions of notes over time, so the remainder is set to 0 to make the
    // count depend on dt alone.
    m->accumulator = 0.0f;
    m->CameraShower(level, 0.0f);
    EXPECT_EQ(Count(m->active), 0) << "dt 0 spawns nothing";
    m->CameraShower(level, 60.0f);
    const int32_t spawned = Count(m->active);
    ASSERT_GT(spawned, 0);
    for (ConfettiPiece* p = m->active.next_owner(); p != nullptr; p = p->link.next_owner())
        EXPECT_GT(p->transform[3][1], 0.0f) << "every note enters through the upper face";

    // Looking straight down, all four faces take notes in.
    EffectConfettiBanknoteMngr::DestroyInstance();
    actions.DestroyAll();
    m = EffectConfettiBanknoteMngr::Create();
    ASSERT_NE(m, nullptr);
    ConfettiCamera down = {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {0, 50, 0}, 1.0f, 1.0f};
    m->accumulator = 0.0f;
    m->CameraShower(down, 60.0f);
    bool sides[4] = {};
    for (ConfettiPiece* p = m->active.next_owner(); p != nullptr; p = p->link.next_owner()) {
        const float x = p->transform[3][0], z = p->transform[3][2];
        // The camera stands at x = z = 0, so the larger of the two offsets and its sign tell which
        // side face a note came through.
        sides[std::fabs(x) > std::fabs(z) ? (x > 0 ? 0 : 1) : (z > 0 ? 2 : 3)] = true;
    }
    EXPECT_TRUE(sides[0] && sides[1] && sides[2] && sides[3]);
}

TEST_F(ConfettiTest, ANoteSettlesToRestAndAMovingLimbWhirlsItUp) {
    CMissionStack::s_stageId = 0;
    EffectConfettiBanknoteMngr* m = EffectConfettiBanknoteMngr::Create();
    ASSERT_NE(m, nullptr);
    ConfettiSpawn s;
    s.plane[3] = 0.0f;  // the ground y = 0
    // Starting just 0.05 above the ground keeps the fall short and slow enough for the note to
    // come to rest.
    s.transform[3][1] = 0.05f;
    ConfettiPiece* p = m->Spawn(s);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->state, 0);
    EXPECT_EQ(p->unseen, 30u);
    const ConfettiStep step = MakeConfettiStep(1.0f);
    // The limit of 600 steps makes a note that never settles fail the test and not hang it.
    for (int i = 0; i < 600 && p->state != 2; ++i) m->UpdatePiece(p, step);
    ASSERT_EQ(p->state, 2) << "slow and hardly spinning, it comes to rest";
    EXPECT_NEAR(p->transform[3][1], 0.0f, 1e-4f);
    // The absolute value accepts either side facing up.
    EXPECT_NEAR(std::fabs(p->transform[2][1]), 1.0f, 1e-3f) << "lying flat";

    ConfettiSweep sweep;
    sweep.radius = 1.0f;
    // Only the diagonals are set here, giving unit matrices without a turn; the lines below add
    // the movement.
    for (int i = 0; i < 4; ++i) sweep.previous[i][i] = sweep.current[i][i] = sweep.delta[i][i] = 1.0f;
    // The limb passes from half a unit before the note to half a unit behind it, at height 0.5.
    // With radius 1 the note is well within reach. Delta, length and direction describe the same
    // move and must agree with it.
    sweep.previous[3][0] = p->transform[3][0] - 0.5f;
    sweep.current[3][0] = p->transform[3][0] + 0.5f;
    sweep.previous[3][1] = sweep.current[3][1] = 0.5f;
    sweep.delta[3][0] = 1.0f;
    sweep.length = 1.0f;
    sweep.direction[0] = 1.0f, sweep.direction[2] = 0.0f;
    sweep.gain = 1.0f;
    m->PushNotes(sweep);
    EXPECT_EQ(p->state, 0) << "pushed within reach, it flies again";
    EXPECT_GT(p->push[0], 0.0f);
    EXPECT_GE(p->push[1], 0.0f) << "near the ground the push does not drive it down";

    // Out of reach: nothing.
    ConfettiSpawn far = s;
    far.transform[3][0] = 5.0f;
    // Spawned as landed, the note starts in state 2, so staying there shows that the push missed
    // it. It lies 5 units out, against a reach of 1 around the sweep.
    far.landed = 1;
    ConfettiPiece* q = m->Spawn(far);
    ASSERT_NE(q, nullptr);
    m->PushNotes(sweep);
    EXPECT_EQ(q->state, 2);
}

TEST_F(ConfettiTest, AllNotesInViewStopTheSpawnsUntilOneIsOutOfViewLongEnough) {
    CMissionStack::s_stageId = 0;
    EffectConfettiBanknoteMngr* m = EffectConfettiBanknoteMngr::Create();
    ASSERT_NE(m, nullptr);
    ConfettiSpawn s;
    for (int i = 0; i < kConfettiPieceCount; ++i) ASSERT_NE(m->Spawn(s), nullptr) << i;
    // Each new note begins with unseen at 30 and can be reused only at 0, so a full pool of fresh
    // notes has none to give.
    EXPECT_EQ(m->Spawn(s), nullptr);
    // New notes enter at the front of the active list, so the oldest is the last one.
    ConfettiPiece* oldest = m->active.next_owner();
    while (oldest->link.next_owner() != nullptr) oldest = oldest->link.next_owner();
    oldest->unseen = 0;
    EXPECT_EQ(m->Spawn(s), oldest) << "a note 30 frames out of view is taken again";
}

TEST_F(ConfettiTest, TheFrameDrawsRestingNotesFlatAndFlyingNotesBent) {
    CMissionStack::s_stageId = 0;
    EffectConfettiBanknoteMngr* m = EffectConfettiBanknoteMngr::Create();
    ASSERT_NE(m, nullptr);
    ConfettiSpawn s;
    // 33 and 17 are each one more than a full batch of 32 flat or 16 bent notes, which forces a
    // second draw with a single note.
    for (int i = 0; i < 33; ++i) {
        s.landed = 1;
        m->Spawn(s);
    }
    s.landed = 0;
    for (int i = 0; i < 17; ++i) m->Spawn(s);
    zelk_test::recording_context recording;
    m->RunPass(0);
    EXPECT_EQ(m->flatCount, 33u);
    // A flat note needs one instance matrix and a bent one two: 33 + 2 x 17 = 67.
    EXPECT_EQ(m->instanceCount, 33u + 34u);
    m->RunPass(2);
    const std::vector<zelk_test::recorded_draw> draws = recording.draws();
    ASSERT_EQ(draws.size(), 4u) << "32 + 1 flat, 16 + 1 bent";
    EXPECT_EQ(draws[0].count, 32u * kConfettiFlatVertices);
    EXPECT_EQ(draws[1].count, kConfettiFlatVertices);
    EXPECT_EQ(draws[2].count, ConfettiBentBatchVertices(16));
    EXPECT_EQ(draws[3].count, ConfettiBentBatchVertices(1));
    // Without this the shadow pass's two draws would be added to the four already recorded.
    recording.clear();
    m->RunPass(1);
    EXPECT_EQ(recording.draws().size(), 2u) << "the shadow pass draws only the flying notes";
}

// The notes are lit by the two best character lights at the camera, besides the directional lights.
class ConfettiLightTest : public light_manager_test::LightManagerTest {
protected:
    // The stage id is restored after the base class has finished; its old value was taken when the
    // fixture was constructed, before any test changed it.
    void TearDown() override {
        EffectConfettiBanknoteMngr::DestroyInstance();
        LightManagerTest::TearDown();
        CMissionStack::s_stageId = savedStage;
    }
    int32_t savedStage = CMissionStack::s_stageId;
};

TEST_F(ConfettiLightTest, TheDrawSendsTheTwoBestPointLightsAtTheCamera) {
    using light_manager_test::PointLight;
    SLightPointDesc a = PointLight(1, 1.0f, 0, -5, 10, 3, 0);
    SLightPointDesc b = PointLight(2, 2.0f, 0, -5, 4, 3, 1);
    // Colour bytes are scaled to 0..1 and multiplied by the intensity: 51 / 255 x 2 = 0.4 and 102
    // / 255 x 2 = 0.8, the values in the fourth expected row.
    b.light.colour[0] = 51, b.light.colour[1] = 102, b.light.colour[2] = 0;
    b.light.intensity = 2.0f;
    ASSERT_EQ(lights->AddBankLight(a), 1);
    ASSERT_EQ(lights->AddBankLight(b), 2);
    lights->PostUpdate();  // this frame's visible lists
    auto* cameras = new CActionCameraManager(kCameraManagerActionId, 10, 2, kActionNoParent);
    auto* camera = new CCameraFree();
    // Both lights share the eye's y and z and lie 1 and 2 units to its side, so both are within
    // range here.
    camera->m_eye[0] = 0, camera->m_eye[1] = 0, camera->m_eye[2] = -5;
    camera->m_view[0] = camera->m_view[5] = camera->m_view[10] = camera->m_view[15] = 1.0f;
    camera->m_projection[0] = camera->m_projection[5] = 1.0f;
    cameras->SetCurrentCamera(int32_t(cameras->AddCamera(camera)));
    CMissionStack::s_stageId = 0;
    EffectConfettiBanknoteMngr* m = EffectConfettiBanknoteMngr::Create();
    ASSERT_NE(m, nullptr);
    zelk_test::recording_context recording;
    m->RunPass(2);
    const vqd::float4* vs = &recording.context()->vs_registers[228];
    // Two rows for each light: position with a falloff factor, then colour. The factor is 9
    // divided by the light's range, so 9 / 10 = 0.9 and 9 / 4 = 2.25.
    const float want[4][4] = {{1.0f, 0, -5, 0.9f}, {1, 1, 1, 0}, {2.0f, 0, -5, 9.0f / 4.0f}, {0.4f, 0.8f, 0, 0}};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(vs[r].v[k], want[r][k], 1e-5f) << 228 + r << "/" << k;
    // Without lights at the camera the rows are zero.
    lights->ClearPointLights();
    // The draw reads the visible lists, which are rebuilt only here; clearing the lights alone is
    // not enough for the check.
    lights->PostUpdate();
    m->RunPass(2);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(vs[r].v[k], 0.0f) << 228 + r << "/" << k;
}

TEST_F(ConfettiTest, AGeneratorFollowsTheTurnOfItsBoneMatrix) {
    // Static, so that the lambda below can return it without a capture and still convert to a
    // function pointer. Eleven matrices make index 10 the last valid one.
    static float bones[11][16];
    std::memset(bones, 0, sizeof bones);
    bones[10][1] = 1.0f, bones[10][4] = -1.0f, bones[10][10] = 1.0f, bones[10][15] = 1.0f;  // a quarter turn
    bones[10][12] = 3.0f;
    HumanMotionServices saved = g_HumanMotionServices;
    g_HumanMotionServices.boneMatrices = [](Motion::HumanMotion*, uint32_t* count) -> const float (*)[16] {
        *count = 11;
        return bones;
    };
    Human h;
    h.m_motion = reinterpret_cast<Motion::HumanMotion*>(&bones);  // only handed back to the service
    ConfettiForceGen g;
    EffectConfettiBanknoteMngr::RegisterForceGen(&g, &h);
    EXPECT_EQ(g.current[0][1], 1.0f);
    EXPECT_EQ(g.current[3][0], 3.0f);
    // Registering sets the previous matrix to the current one, so the first step does not see a
    // jump from the origin.
    EXPECT_EQ(std::memcmp(g.previous, g.current, sizeof g.current), 0);
    // The made-up motion pointer is removed before h is destroyed, and the global services are put
    // back for later tests.
    h.m_motion = nullptr;
    g_HumanMotionServices = saved;
}

TEST_F(ConfettiTest, WithoutTheManagerNoModuleIsAttached) {
    Human h;
    // True here does not mean that a module exists: without a manager nothing is attached and the
    // call still succeeds.
    EXPECT_TRUE(AttachHumanConfettiForceGen(&h));
    EXPECT_EQ(h.FindModuleByName(kHumanConfettiForceGenName), nullptr);
    EffectConfettiBanknoteMngr* m = EffectConfettiBanknoteMngr::Create();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(AttachHumanConfettiForceGen(&h));
    EntityModule* module = h.FindModuleByName(kHumanConfettiForceGenName);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(ConfettiForceGenerators().next_owner(), &static_cast<HumanConfettiForceGen*>(module)->generator);
    EXPECT_TRUE(AttachHumanConfettiForceGen(&h)) << "an existing module answers true";
    // A frame with no step moves nothing and the sweep's gain is not used.
    actions.m_groupScale[0] = 0.0f;
    EXPECT_EQ(m->IsActive(), 1);
    // RemoveModuleByName hands the module over to the caller, who has to delete it; its
    // destruction takes the generator out of the global list.
    delete h.RemoveModuleByName(kHumanConfettiForceGenName);
    EXPECT_EQ(ConfettiForceGenerators().next_owner(), nullptr) << "the module's generator leaves the list";
}

}  // namespace effect_confetti_test
}  // namespace
