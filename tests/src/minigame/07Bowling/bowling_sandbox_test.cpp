/*
 * Tests the lane's developer tools: a section stopwatch, a box that encloses the test scene, a
 * capture buffer and a physics harness that moves the first pin by pad buttons. The early tests
 * use each piece alone; the harness test starts the set and checks that world, camera and capture
 * buffer refer to the same pin and that Stop clears them. The last test puts the harness and the
 * capturing mode in their slots on a headless render backend while a bowling action lives.
 */
#include "src/minigame/07Bowling/bowling_sandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "engine/gs/render_context.h"
#include "engine/gs/render_thread.h"
#include "port/display_info_request.h"
#include "src/minigame/07Bowling/bowling_camera.h"
#include "src/minigame/07Bowling/bowling_capturing.h"
#include "src/minigame/07Bowling/mini07_bowling.h"
#include "src/render_target/render_target.h"
#include "src/scene/shadow_map.h"
#include "tests/engine/gs/render_fixture.h"
#include "tests/support/bowling_layouts.h"
#include "tests/support/bowling_sound_recorder.h"
#include "src/minigame/07Bowling/bowling_pin.h"
#include "src/minigame/07Bowling/bowling_resource.h"
#include "src/minigame/07Bowling/bowling_collision.h"
#include "src/minigame/07Bowling/bowling_stopwatch.h"
#include "src/minigame/07Bowling/bowling_test_physics.h"
#include "src/sixaxis_slot.h"
#include "tests/support/display_size_scope.h"

namespace {

using namespace mng_bowling;

TEST(BowlingStopwatch, SectionsAreFoundByNameAndTheTableRefusesPastItsCapacity) {
    CSectionStopwatch w;
    EXPECT_TRUE(w.Begin("physics"));
    EXPECT_TRUE(w.Begin("draw"));
    EXPECT_TRUE(w.Begin("physics"));  // reused, not appended
    EXPECT_EQ(w.Count(), 2u);
    EXPECT_FALSE(w.End("camera")) << "never begun";
    EXPECT_TRUE(w.End("physics"));
    const CSectionStopwatch::Entry* e = w.Find("physics");
    ASSERT_NE(e, nullptr);
    // The clock's reading can't be predicted, so elapsed is checked against the stored start and
    // end, and otherwise only for not being negative.
    EXPECT_EQ(e->elapsed, e->end - e->start) << "the section itself is measured";
    EXPECT_GE(e->elapsed, 0);
    EXPECT_EQ(w.Find("phys"), nullptr) << "the whole name is compared";
    w.Clear();
    EXPECT_EQ(w.Count(), 0u);
    // The names "0", "1", "2" and so on are distinct, so each takes a new entry. "7" is among
    // them, and starting it again below works on the full table because it needs no new entry.
    for (uint32_t i = 0; i < CSectionStopwatch::kCapacity; ++i) EXPECT_TRUE(w.Begin(std::to_string(i).c_str()));
    EXPECT_FALSE(w.Begin("one too many"));
    EXPECT_TRUE(w.Begin("7")) << "a known name still starts";
    EXPECT_EQ(w.Count(), CSectionStopwatch::kCapacity);
    w.Dump();
}

TEST(BowlingStopwatch, ADumpLineIsCutToItsBuffer) {
    CSectionStopwatch::Entry e;
    e.name = std::string(400, 'n');
    char small[24];
    std::memset(small, 'x', sizeof small);
    // 16 is passed although the buffer has 24 bytes: 15 characters and the terminator fit, and the
    // 'x' at index 16 shows whether anything was written beyond.
    CSectionStopwatch::FormatEntry(small, 16, 3, e);
    EXPECT_EQ(std::strlen(small), 15u);
    EXPECT_EQ(small[16], 'x') << "nothing past the given size";
    e.name = "roll";
    char line[64];
    CSectionStopwatch::FormatEntry(line, sizeof line, 2, e);
    EXPECT_STREQ(line, " No [2] roll = 0 \n");
}

TEST(BowlingSandbox, TheGardenFacesPointInwardAndTurnFromTheirBuiltCorners) {
    CMiniatureGarden g;
    // Face 0 lies at y = -2 and its normal is +y, so it points into the box; the opposite face
    // comes next with -y.
    const Float4 normals[6] = {{0, 1, 0, 0}, {0, -1, 0, 0}, {-1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}};
    for (int32_t i = 0; i < 6; ++i) {
        const Float4 n = Unit3(g.faces[i].normal);
        EXPECT_NEAR(n.x, normals[i].x, 1e-6f) << i;
        EXPECT_NEAR(n.y, normals[i].y, 1e-6f) << i;
        EXPECT_NEAR(n.z, normals[i].z, 1e-6f) << i;
    }
    EXPECT_EQ(g.faces[0].kind, kShapeQuad);
    g.Turn(0, 0, 0);
    EXPECT_FLOAT_EQ(g.faces[0].a.y, -2.0f);
    EXPECT_FLOAT_EQ(g.faces[0].c.x, 2.0f);
    // Angles run 65536 to a full turn, so 0x4000 is 90 degrees. Only the size of z is checked,
    // which leaves the direction of the turn open.
    g.Turn(0x4000, 0, 0);  // a quarter turn about x: the floor becomes a wall
    EXPECT_NEAR(std::abs(Unit3(g.faces[0].normal).z), 1.0f, 1e-5f);
    // If turns added up, this one would make 180 degrees and z would be near 0 instead of 1.
    g.Turn(0x4000, 0, 0);  // the same turn again starts from the built corners
    EXPECT_NEAR(std::abs(Unit3(g.faces[0].normal).z), 1.0f, 1e-5f);
    g.Turn(0, 0, 0);
    EXPECT_NEAR(g.faces[0].a.y, -2.0f, 1e-6f);
    EXPECT_NEAR(Unit3(g.faces[0].normal).y, 1.0f, 1e-6f);
    // The box never moves.
    g.SetVelocity({1, 0, 0, 0});
    g.Integrate(1.0f);
    g.ApplyImpulse({}, {5, 5, 5, 0});
    EXPECT_FLOAT_EQ(g.GetPosition().x, 0.0f);
    // A zero denominator is what an infinitely heavy body contributes: in a contact the other body
    // takes the whole change.
    EXPECT_FLOAT_EQ(g.GetImpulseDenominator({}, {1, 0, 0, 0}), 0.0f);
}

// Transforms and shape sets share one list of entries. Adding either kind fills the current entry
// if that kind is still missing there, and otherwise opens the next one. The calls below therefore
// give entries 0 and 1 both kinds, and entries 2 and 3 a shape set only, until Stop fills the
// gaps.
TEST(BowlingSandbox, TheCaptureBufferFillsGapsOnStopAndStopsAtItsLastEntry) {
    CTestCaptureBuffer b;
    EXPECT_EQ(b.state, CTestCaptureBuffer::kStopped);
    ASSERT_EQ(b.Create(), 1);
    b.StartRecording();
    float m0[16] = {};
    m0[12] = 1.0f;
    float m2[16] = {};
    // Element 12 differs between the two matrices, so an entry shows which one it received.
    m2[12] = 3.0f;
    b.AddTransform(m0);  // entry 0
    b.NextFrame();
    CTestShapeSet shapes;
    shapes.count = 2;
    shapes.spheres[1].position = {4, 0, 0, 0};
    b.AddShapeSet(shapes, 7, 8, 9);  // entry 0 has no shape set yet
    b.AddShapeSet(shapes, 1, 2, 3);  // entry 1
    b.AddTransform(m2);              // entry 1 has no transform yet: it stays on entry 1
    // count is the index of the current entry, not the number of entries: two are in use and it
    // reads 1.
    EXPECT_EQ(b.count, 1);
    b.AddShapeSet(shapes, 4, 5, 6);  // entry 2, no transform
    EXPECT_EQ(b.count, 2);
    b.AddShapeSet(shapes, 4, 5, 6);  // entry 3
    b.Stop();
    EXPECT_EQ(b.entries[0].transform->matrix[12], 1.0f);
    EXPECT_EQ(b.entries[0].values[0], 7);
    // NextFrame opens no entry by itself: the set with 7, 8, 9 came after it and still landed on
    // entry 0. Entry 1 was opened after it and so carries frame 1.
    EXPECT_EQ(b.entries[1].firstFrame, 1);
    // Compared as pointers: the gap shares the earlier record and gets no copy.
    EXPECT_EQ(b.entries[2].transform, b.entries[1].transform) << "a gap repeats the transform before it";
    EXPECT_FLOAT_EQ(b.entries[1].shapeSet->set.spheres[1].position.x, 4.0f);
    // The set's count is 2, yet slot 5 is stored too, with its default radius of 1.
    EXPECT_FLOAT_EQ(b.entries[1].shapeSet->set.spheres[5].radius.x, 1.0f);
    b.Reset();
    EXPECT_EQ(b.entries[0].transform, nullptr);
    EXPECT_EQ(b.entries[0].firstFrame, CTestCaptureBuffer::kNone);
    EXPECT_EQ(b.transforms[0].inUse, 0);
    // Filling every entry stops the buffer instead of writing past it.
    b.count = 0;
    b.StartRecording();
    // Five calls more than there are entries, so the last ones must find the buffer already
    // stopped.
    for (int32_t i = 0; i < CTestCaptureBuffer::kEntries + 5; ++i) b.AddTransform(m0);
    EXPECT_EQ(b.state, CTestCaptureBuffer::kStopped);
    EXPECT_LE(b.count, CTestCaptureBuffer::kEntries);
    EXPECT_NE(b.entries[CTestCaptureBuffer::kEntries - 1].transform, nullptr);
    b.Release();
    EXPECT_EQ(b.entries, nullptr);
    // The entry table is null by now, so the call has to return before it touches it; the test
    // passes by getting through.
    b.AddTransform(m0);  // nothing to fill
}

TEST(BowlingSandbox, ABodyIsRestoredOnlyFromAStoredPosition) {
    CBowlingPin pin(0, 0);
    pin.SetPosition({1, 0, 1, 0});
    const Float4 before = pin.position;
    // A value-initialised record has a zero position, which counts as nothing stored, so the pin
    // stays where it is.
    CTestCaptureBuffer::RestoreBody(pin, {});
    EXPECT_FLOAT_EQ(pin.position.x, before.x);
    CTestCaptureBuffer::MotionRecord r{{0.5f, 0.2f, -13.0f, 0}, {1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 0, 1}};
    CTestCaptureBuffer::RestoreBody(pin, r);
    EXPECT_FLOAT_EQ(pin.position.z, -13.0f);
    EXPECT_FLOAT_EQ(pin.velocity.x, 1.0f);
    EXPECT_FLOAT_EQ(pin.angularVelocity.y, 2.0f);
}

}  // namespace

namespace {

using namespace mng_bowling;

// A pad state whose given buttons were pressed this frame (and are held).
PadButtonState PressedNow(uint32_t buttons) {
    PadButtonState s{};
    s.held = s.pressed = buttons;
    // The unsigned 1u keeps the shift to bit 31 well defined.
    for (int32_t bit = 0; bit < 32; ++bit)
        if (buttons & (1u << bit)) s.frames[bit] = 1;
    return s;
}

TEST(BowlingTestPhysics, TheHarnessTakesTheLanesFirstPinAndItsButtonsMoveIt) {
    CBowlingTestPhysics h;
    ASSERT_EQ(h.Start(), 1);
    ASSERT_NE(h.pin0, nullptr);
    ASSERT_NE(h.world, nullptr);
    EXPECT_EQ(h.world->garden, h.garden);
    // The camera looks at the first pin through the harness's controller, which the world keeps too.
    ASSERT_NE(h.cameraController, nullptr);
    EXPECT_EQ(h.world->cameraController, h.cameraController);
    ASSERT_NE(h.resources->camera, nullptr);
    EXPECT_EQ(h.cameraController->camera, h.resources->camera);
    EXPECT_EQ(h.resources->camera->lookTarget, h.pin0);
    EXPECT_FLOAT_EQ(h.resources->camera->look.z, h.pin0->GetPosition().z);
    // The capture buffer stands allocated beside it, stopped, for the first pin.
    ASSERT_NE(h.capture, nullptr);
    EXPECT_NE(h.capture->entries, nullptr);
    EXPECT_NE(h.capture->transforms, nullptr);
    EXPECT_NE(h.capture->shapeSets, nullptr);
    EXPECT_EQ(h.capture->state, CTestCaptureBuffer::kStopped);
    EXPECT_EQ(h.capture->subject, h.pin0);
    // A press moves the pin by 0.01 along one axis. 0x8000 and 0x4000 go +x and -x, 0x1000 and
    // 0x2000 go +y and -y, and 0x10 held with the latter two turns them into -z and +z. When
    // 0x8000 and 0x4000 come together the first wins: the result is +0.01, not 0.
    struct Case {
        uint32_t buttons;
        float dx, dy, dz;
    } cases[] = {
        {0x8000, 0.01f, 0, 0}, {0x4000, -0.01f, 0, 0}, {0x1000, 0, 0.01f, 0}, {0x2000, 0, -0.01f, 0},
        {0x1000 | 0x10, 0, 0, -0.01f}, {0x2000 | 0x10, 0, 0, 0.01f}, {0x8000 | 0x4000, 0.01f, 0, 0}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Read anew for each case, since the nudges add up on the same pin.
        const Float4 before = h.pin0->position;
        h.NudgePosition(PressedNow(c.buttons));
        EXPECT_NEAR(h.pin0->position.x - before.x, c.dx, 1e-6f) << c.buttons;
        EXPECT_NEAR(h.pin0->position.y - before.y, c.dy, 1e-6f) << c.buttons;
        EXPECT_NEAR(h.pin0->position.z - before.z, c.dz, 1e-6f) << c.buttons;
    }
    h.NudgeVelocity(PressedNow(0x2000));
    EXPECT_FLOAT_EQ(h.pin0->velocity.y, -10.0f);
    // The nudge before left a speed of -10 in y; tipping the pin over must clear it as well as set
    // the pose. Half of 90 degrees is 45, so x and w are both sqrt(0.5), about 0.7071.
    h.TipOver();
    EXPECT_NEAR(h.pin0->orientation.x, std::sqrt(0.5f), 1e-5f);  // a quarter turn about x
    EXPECT_NEAR(h.pin0->orientation.w, std::sqrt(0.5f), 1e-5f);
    EXPECT_FLOAT_EQ(h.pin0->velocity.y, 0.0f);
    const Float4 q = h.pin0->orientation;
    h.TurnPin(PressedNow(0));
    EXPECT_FLOAT_EQ(h.pin0->orientation.x, q.x) << "no button, no turn";
    h.TurnPin(PressedNow(0x20000));
    // Turning on past 90 degrees raises the sine of the half angle, so x grows above 0.7071.
    EXPECT_GT(h.pin0->orientation.x, q.x);
    h.Stop();
    EXPECT_EQ(h.resources, nullptr);
    EXPECT_EQ(h.world, nullptr);
    EXPECT_EQ(h.cameraController, nullptr);
    EXPECT_EQ(h.capture, nullptr);
    h.Stop();  // a second teardown finds nothing left
}

// On the headless render backend with the scene's render targets and shadow map.
class BowlingDeveloperModes : public render_test::RenderBackend {
protected:
    void SetUp() override {
        RenderBackend::SetUp();
        // The render thread is idle before it is switched off, so no queued work is left when
        // execution becomes immediate.
        render_test::wait_render_idle();
        vqd::gs_set_render_thread_enabled(0);
        vqd::gs_set_immediate_execution(1);
        display.emplace();
        Brix::record_display_size(1280, 720);
        RenderTargetCreate();
        ShadowMapSetSize(512);
        CShadowMap::Create();
        CBowlingSoundManager::Set(&sound.manager);
    }
    void TearDown() override {
        // The manager is a member of this fixture, so the global pointer has to be cleared before
        // the fixture goes away.
        CBowlingSoundManager::Set(nullptr);
        CShadowMap::Destroy();
        // The size is set apart from the map and outlives it, so tests that run later would
        // otherwise get 512.
        ShadowMapSetSize(2048);
        RenderTargetDestroy();
        display.reset();
        RenderBackend::TearDown();
    }
    zelk_test::BowlingSound sound;
    // An optional, so that TearDown can end the scope at its own point, before the base class
    // tears the backend down.
    std::optional<zelk_test::DisplaySizeScope> display;
};

// The physics harness and the capturing mode each show the lane on ping-pong targets without the scene's
// shadows while they are in their slot; the bowling action's teardown ends them and the shadows come back.
TEST_F(BowlingDeveloperModes, ShadowsAreOffWhileAModeIsInItsSlotAndComeBackWithTheActionsEnd) {
    struct Case {
        const char* mode;
        // ASSERT macros return from the lambda only, so the checks after enter() still run when
        // entering has failed.
        void (*enter)();
    };
    const Case cases[] = {
        {"harness",
         [] {
             auto* harness = new CBowlingTestPhysics;
             ASSERT_EQ(harness->Start(), 1);
             UnifySlot(kUnifyTestPhysics) = harness;
         }},
        {"capturing", [] { ASSERT_NE(CBowlingCapturingManager::Enter(), nullptr); }},
    };
    ASSERT_NE(g_pRenderTarget, nullptr);
    ASSERT_NE(g_pShadowMap, nullptr);
    for (const Case& c : cases) {
        // Both values start opposite to what a mode sets, so that the change to 1 and to 0 can be
        // seen.
        g_pRenderTarget->m_pingPongRequest = 0;
        CShadowMap::SetMode(1);
        {
            zelk_test::CseProjects layouts(zelk_test::bowling_screen_projects());
            // Declared after the layouts and therefore destroyed before them. Its end at the
            // closing brace is what empties the slot, and the checks after the brace depend on
            // that.
            CActionMini07Bowling action{kBowlingActionId, 9, 2, -1};
            c.enter();
            EXPECT_EQ(g_pRenderTarget->m_pingPongRequest, 1u) << c.mode;
            EXPECT_EQ(g_pShadowMap->m_mode, 0u) << c.mode;
        }
        EXPECT_EQ(UnifySlot(kUnifyTestPhysics), nullptr) << c.mode;
        EXPECT_EQ(CBowlingCapturingManager::Get(), nullptr) << c.mode;
        EXPECT_EQ(g_pShadowMap->m_mode, 1u) << c.mode << ": shadows back once the mode has ended";
        EXPECT_EQ(g_pRenderTarget->m_pingPongRequest, 1u) << c.mode << ": the ping-pong request is kept";
    }
}

}  // namespace
