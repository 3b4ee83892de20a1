// The gallery's object list: update order, destruction in the pass, pass masks and teardown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/gs/render_context.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/minigame/26Shooting/mg_shooting_environment.h"
#include "src/minigame/26Shooting/shooting_obj.h"
#include "src/minigame/26Shooting/shooting_view_frustum.h"
#include "src/render_target/render_target.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

using namespace MGShooting;

namespace {

// Outlives the probes, so a destructor run by the list can still write here after the test has
// lost its pointer.
std::vector<std::string> g_objLog;

// Stands in for a real gallery object: it writes its update, draw and destruction to the log and
// issues no draw call of its own, so recorded draws come from the list.
class ProbeObj final : public MGShootingObj {
public:
    ProbeObj(std::string name, uint32_t mask) : m_name(std::move(name)) { m_passMask = mask; }
    ~ProbeObj() override { g_objLog.push_back("destroy " + m_name); }
    // Logs before running the callback, so an object spawned by the callback can't appear ahead of
    // its spawner.
    int32_t Update(const MGShootingUpdateContext& context) override {
        g_objLog.push_back("update " + m_name);
        lastDt = context.dt;
        if (onUpdate) onUpdate();
        return keep;
    }
    // The target the object draws into is part of what the passes decide.
    void Draw(int32_t pass) override {
        // Reads the current target at the moment of the call, so "draw core 0 @2" means pass 0 ran
        // with target 2 selected.
        g_objLog.push_back("draw " + m_name + " " + std::to_string(pass) + " @" +
                           std::to_string(CRenderTarget::GetCurrent()));
    }
    std::string m_name;
    // Returned from Update: non-zero keeps the object in the list, 0 makes the list destroy it
    // within that same Update.
    int32_t keep = 1;
    float lastDt = 0.0f;
    std::function<void()> onUpdate;
};

// Needs a live MGShootingObjList, which takes ownership on success. The returned pointer is good
// until the list destroys the object, so callers must not delete it.
ProbeObj* Spawn(const char* name, uint32_t mask) {
    auto* o = new ProbeObj(name, mask);
    EXPECT_TRUE(MGShootingObj::Register(o));
    return o;
}

class ShootingObjTest : public ::testing::Test {
protected:
    // A list that ends with its test still logs the destruction of its objects after the last
    // check, so without this clear the next test would start with those entries.
    void SetUp() override { g_objLog.clear(); }
};

TEST_F(ShootingObjTest, EmptyListDoesNothing) {
    MGShootingObjList list;
    // A stale mask, so that the 0 expected below proves UpdatePassMask rebuilds the value instead
    // of adding to it.
    list.m_passMask = 5;
    list.Update(1.0f);
    list.UpdatePassMask();
    EXPECT_EQ(list.m_passMask, 0u);
    list.Draw();
    EXPECT_TRUE(g_objLog.empty());
}

TEST_F(ShootingObjTest, SpawnedObjectIsUpdatedInTheSamePassAfterTheOthers) {
    MGShootingObjList list;
    ProbeObj* a = Spawn("a", 0);
    Spawn("b", 0);
    // The new object is appended while the list is being walked. It has no callback itself, so the
    // pass ends after c.
    a->onUpdate = [] { Spawn("c", 0); };
    list.Update(0.5f);
    EXPECT_EQ(g_objLog, (std::vector<std::string>{"update a", "update b", "update c"}));
    EXPECT_FLOAT_EQ(a->lastDt, 0.5f);
}

TEST_F(ShootingObjTest, FinishedObjectIsDestroyedAtOnceAndTheNextStillUpdates) {
    MGShootingObjList list;
    Spawn("a", 0);
    // b sits between two neighbours, so destroying it during the walk shows that the step to c
    // doesn't depend on b still existing.
    Spawn("b", 0)->keep = 0;
    Spawn("c", 0);
    list.Update(1.0f);
    EXPECT_EQ(g_objLog, (std::vector<std::string>{"update a", "update b", "destroy b", "update c"}));
    g_objLog.clear();
    list.Update(1.0f);
    EXPECT_EQ(g_objLog, (std::vector<std::string>{"update a", "update c"}));
}

// The draws recorded while the list draws, with the colour word of their first vertex where they have one.
struct ShootingDrawsSeen {
    std::vector<uint32_t> counts;
    std::vector<uint32_t> firstColours;
};
// Copies what it needs out of the recording, because the recording context ends on return.
ShootingDrawsSeen DrawAndRecord(MGShootingObjList& list) {
    zelk_test::recording_context recording;
    list.Draw();
    ShootingDrawsSeen seen;
    for (const zelk_test::recorded_draw& d : recording.draws()) {
        seen.counts.push_back(d.count);
        uint32_t colour = 0;
        // A 24-byte vertex holds three position floats in bytes 0 to 11 and the colour in bytes 12
        // to 15, hence the minimum of 16 bytes. Other layouts push 0, which keeps both vectors in
        // step by index.
        if (d.stride == 24 && d.vertices.size() >= 16) std::memcpy(&colour, d.vertices.data() + 12, 4);
        seen.firstColours.push_back(colour);
    }
    return seen;
}

class ShootingObjDrawTest : public ShootingObjTest {
protected:
    void SetUp() override {
        ShootingObjTest::SetUp();
        RenderTargetCreate();
        ASSERT_TRUE(CRenderTarget::Exists());
        // The table in EachCompositeRunsOnlyForItsPasses spells this number out as "@2", so the
        // two must change together.
        frame = 2;
        CRenderTarget::Select(frame);
    }
    void TearDown() override { RenderTargetDestroy(); }
    // As a member it is built before SetUp and destroyed after TearDown, so the render targets are
    // created and released while graphics is up.
    zelk_test::ScopedGraphics graphics;
    int32_t frame = 0;
};

TEST_F(ShootingObjDrawTest, DrawRunsThePassesOfTheUnionInOrderIntoTheirTargets) {
    MGShootingObjList list;
    Spawn("glow", 8);
    Spawn("core", 1);
    Spawn("smoke", 2);
    Spawn("shot", 16 | 32);
    list.UpdatePassMask();
    // Bit n asks for pass n, and the list's mask is the OR of its objects' masks: 8 + 1 + 2 + 16 +
    // 32 = 59.
    EXPECT_EQ(list.m_passMask, 59u);
    const ShootingDrawsSeen seen = DrawAndRecord(list);
    const std::string f = "@" + std::to_string(frame);
    // The spawn order differs from this order on purpose: passes decide it, running 0, 1, 4, 5 and
    // then 3. Passes 1 and 4 go to target 42, pass 3 to target 4, and 0 and 5 to the target
    // selected beforehand.
    EXPECT_EQ(g_objLog, (std::vector<std::string>{"draw core 0 " + f, "draw smoke 1 @42", "draw shot 4 @42",
                                                  "draw shot 5 " + f, "draw glow 3 @4"}));
    EXPECT_EQ(CRenderTarget::GetCurrent(), frame);
    // Two composites of target 42 (white), the frame copy, the two blur halves, the softening and the glow
    // composite (opaque black) last.
    ASSERT_EQ(seen.counts.size(), 7u);
    EXPECT_EQ(seen.counts[0], 4u);
    EXPECT_EQ(seen.firstColours[0], 0xFFFFFFFFu);
    EXPECT_EQ(seen.firstColours[1], 0xFFFFFFFFu);
    EXPECT_EQ(seen.counts[6], 4u);
    EXPECT_EQ(seen.firstColours[6], 0xFF000000u);
}

// The draw counts here add up to the seven of the test above: one for pass 1, one for pass 4 and
// five for the glow chain.
TEST_F(ShootingObjDrawTest, EachCompositeRunsOnlyForItsPasses) {
    const struct {
        uint32_t mask;
        std::vector<std::string> log;
        size_t draws;
    } cases[] = {
        {2, {"draw a 1 @42"}, 1},
        {16, {"draw a 4 @42"}, 1},
        {8, {"draw a 3 @4"}, 5},  // a pass 3 object alone still runs the whole glow chain
        {4, {"draw a 2 @4"}, 5},
        {1 | 32, {"draw a 0 @2", "draw a 5 @2"}, 0},
    };
    for (const auto& c : cases) {
        g_objLog.clear();
        MGShootingObjList list;
        Spawn("a", c.mask);
        list.UpdatePassMask();
        const ShootingDrawsSeen seen = DrawAndRecord(list);
        EXPECT_EQ(g_objLog, c.log) << c.mask;
        EXPECT_EQ(seen.counts.size(), c.draws) << c.mask;
        EXPECT_EQ(CRenderTarget::GetCurrent(), frame) << c.mask;
        // Logs a destruction after the comparison; the clear at the top of the loop drops it
        // before the next case.
        list.DestroyAll();
    }
}

TEST_F(ShootingObjDrawTest, SmokeCompositeCarriesTheSunAndItsAmbient) {
    MGShootingEnvironment env;
    MGShootingObjList list;
    Spawn("smoke", 2);
    list.UpdatePassMask();
    // Kept in this scope rather than using DrawAndRecord, since the shader registers are read back
    // from the current context after the draw.
    zelk_test::recording_context recording;
    list.Draw();
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    ASSERT_NE(ctx, nullptr);
    const float* ambient = ctx->ps_registers[209].v;
    EXPECT_FLOAT_EQ(ambient[0], 0.05f);
    EXPECT_FLOAT_EQ(ambient[1], 0.05f);
    EXPECT_FLOAT_EQ(ambient[2], 0.1f);
    EXPECT_FLOAT_EQ(ambient[3], 0.0f);
    float dir[4];
    // The last argument is the hour divided by 24, so 0.5 is hour 12, which env has to hold
    // without m_hour being set here.
    env.m_sunCycle.SunDirection(dir, 0.0f, 0.5f);
    const float* sun = ctx->ps_registers[208].v;  // no frustum: the world direction stands
    for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(sun[i], dir[i]) << i;
    EXPECT_FLOAT_EQ(sun[3], 0.0f);
}

TEST_F(ShootingObjTest, TeardownDestroysEveryObjectOnceFirstFirst) {
    {
        // The inner block ends the list before the log is checked, so its destructor does the
        // teardown under test.
        MGShootingObjList list;
        Spawn("a", 0);
        Spawn("b", 0);
        Spawn("c", 0);
        EXPECT_EQ(MGShootingObjList::Current(), &list);
    }
    EXPECT_EQ(g_objLog, (std::vector<std::string>{"destroy a", "destroy b", "destroy c"}));
    EXPECT_EQ(MGShootingObjList::Current(), nullptr);
}

TEST_F(ShootingObjTest, RegisterWithoutAListRefusesAndTheFactoryDestroys) {
    ASSERT_EQ(MGShootingObjList::Current(), nullptr);
    auto* o = new ProbeObj("lonely", 0);
    // A refused Register leaves the object alive and still owned by the caller, which is why o can
    // be passed on in the next call.
    EXPECT_FALSE(MGShootingObj::Register(o));
    // Destroys o on refusal, so the pointer must not be used after this; the single log entry
    // shows it happened once.
    EXPECT_EQ(MGShootingObj::RegisterOrDestroy(o), nullptr);
    EXPECT_EQ(g_objLog, (std::vector<std::string>{"destroy lonely"}));
}

}  // namespace

// While a clear is shown through an enemy camera the frustum record still follows the game camera; the
// smoke is lit in the view of the camera it is drawn with.
TEST_F(ShootingObjDrawTest, SmokeSunIsTurnedIntoTheViewOfTheCameraInUseNotTheGameCamera) {
    CActionManager manager;
    g_pActionManager = &manager;
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    CCameraBase* camera = cameras->GetCurrentCamera();
    ASSERT_NE(camera, nullptr);
    // The game camera: a half turn about y, so its view flips x and z.
    const float gameView[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The camera in use: a quarter turn about z, the world's x into the view's y, the world's y into -x.
    const float shotView[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Written straight into the camera, so the current camera's view differs from the one given to
    // the frustum.
    for (int32_t i = 0; i < 16; ++i) camera->m_view[i] = shotView[i];
    {
        MGShootingViewFrustum frustum;
        frustum.BuildFrom(gameView, projection);
        MGShootingEnvironment env;
        // Must match the 9 / 24 used for the expected direction below.
        env.m_hour = 9.0f;
        MGShootingObjList list;
        Spawn("smoke", 2);
        list.UpdatePassMask();
        zelk_test::recording_context recording;
        list.Draw();
        float dir[4];
        env.m_sunCycle.SunDirection(dir, 0.0f, 9.0f / 24.0f);
        ASSERT_GT(std::fabs(dir[0]) + std::fabs(dir[1]), 0.1f);  // the turn about z must show
        const vqd::render_context* ctx = vqd::gs_current_render_context();
        ASSERT_NE(ctx, nullptr);
        const float* sun = ctx->ps_registers[208].v;
        // With the direction as a row vector, x becomes dir[0] * 0 + dir[1] * -1 = -dir[1] and y
        // becomes dir[0]. The game view would give -dir[0], dir[1], -dir[2] instead, so a mix-up
        // of the two cameras shows.
        EXPECT_NEAR(sun[0], -dir[1], 1e-6f);
        EXPECT_NEAR(sun[1], dir[0], 1e-6f);
        EXPECT_NEAR(sun[2], dir[2], 1e-6f);
        EXPECT_FLOAT_EQ(sun[3], 0.0f);
    }
    // Runs after the inner block, so the list, environment and frustum are gone before the camera
    // manager is destroyed.
    manager.DestroyAll();
    // The manager is a local, so the global would dangle once this test returns.
    g_pActionManager = nullptr;
}
