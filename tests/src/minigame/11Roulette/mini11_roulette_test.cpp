/*
 * Follows visits to the roulette table from creation to teardown. The tests build a visit with the
 * fixture's Create(), which leaves its objects reachable through action, scene and main, look at
 * them, and end the visit with Destroy(). Much of the concern is what a visit does to state that
 * outlives it: the scene's instance pointer, the render target's ping-pong request, an event flag
 * and the camera manager's registrations. Whatever creation reads, such as the frame counter that
 * seeds the random numbers, has to be set before Create().
 */
#include "src/minigame/11Roulette/mini11_roulette.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/camera/camera_manager.h"
#include "src/entity/entity.h"
#include "src/minigame/05Billiard/billiard_task.h"
#include "src/minigame/11Roulette/roulette_board.h"
#include "src/minigame/11Roulette/roulette_camera.h"
#include "src/minigame/11Roulette/roulette_entities.h"
#include "src/minigame/11Roulette/roulette_message.h"
#include "src/minigame/11Roulette/roulette_rule.h"
#include "src/minigame/11Roulette/roulette_task_game.h"
#include "src/minigame/11Roulette/roulette_talk.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "tests/src/minigame/11Roulette/roulette_fixture.h"

namespace {

using namespace mng_roulette;
using roulette_test::RouletteTest;

using RouletteAction = RouletteTest;

TEST_F(RouletteAction, TheFactoryBuildsTheSceneWithItsEntitiesAndTasks) {
    ASSERT_NE(Create(), nullptr) << "action 261 is the roulette action";
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(CRouletteScene::Instance(), scene);
    const uint8_t options[8] = {0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(scene->options, options, 8), 0) << "only the number patterns are on";
    EXPECT_EQ(scene->totalBet, 0);
    EXPECT_EQ(scene->totalPayout, 0);
    struct Named {
        const Entity* entity;
        const char* name;
        int32_t mesh;
        int32_t visible;  // the cursor, the marker and the chips' models stay off the table until used
    };
    const Named entities[] = {
        {scene->wheel, "CRouletteEntityWheel", 0, 1},       {scene->ball, "CRouletteEntityBall", 999, 1},
        {scene->cursor, "CRouletteEntityCursor", 111, 0},   {scene->winMarker, "CRouletteEntityWinMarker", 777, 0},
        {scene->chips[0], "CRouletteEntityChip", 1, 0},     {scene->chips[1], "CRouletteEntityChip", 5, 0},
        {scene->chips[2], "CRouletteEntityChip", 25, 0},    {scene->chips[3], "CRouletteEntityChip", 100, 0},
    };
    for (const Named& e : entities) {
        ASSERT_NE(e.entity, nullptr) << e.name;
        EXPECT_STREQ(e.entity->GetName(), e.name);
        const auto* piece = static_cast<const CRouletteEntity*>(e.entity);
        EXPECT_EQ(piece->meshId, e.mesh) << e.name;
        ASSERT_NE(piece->geometry, nullptr) << e.name;
        EXPECT_EQ(piece->geometry->visible, e.visible) << e.name;
    }
    // Three window tasks first, then the tasks the game drives (the board's system message and rule tasks,
    // the board, simulation wheel, table wheel, dealer's talk), the game task and the main task, all at the
    // same precedence in the order they were added; the camera task runs after them all.
    CBilliardTaskList* tasks = scene->taskList;
    // This is an ASSERT because the At() calls below index up to 11 and need the twelve tasks to
    // be there.
    ASSERT_EQ(tasks->Count(), 12u);
    EXPECT_EQ(tasks->At(3), main->game->board->systemMessage);
    EXPECT_EQ(tasks->At(4), main->game->board->ruleTask);
    EXPECT_EQ(tasks->At(5), main->game->board);
    EXPECT_EQ(tasks->At(8), main->game->talk);
    EXPECT_EQ(tasks->At(9), main->game);
    EXPECT_EQ(tasks->At(10), main);
    ASSERT_NE(main->game->camera, nullptr);
    EXPECT_EQ(tasks->At(11), static_cast<mng_billiard::CBilliardTaskBase*>(main->game->camera));
    // No file manager: the ball path has arrived empty, which the table cannot be played with; the mission
    // is kept from uncovering it until its leave has run.
    EXPECT_TRUE(scene->HasLoadFailed());
    EXPECT_FALSE(action->IsReady());
    int frames = 0;
    // The bound of 300 turns a leave that does not finish into a failed check instead of an
    // endless loop. When the loop stops early, frames is the number of frames the leave took.
    for (; frames < 300 && !action->IsReady(); ++frames) Frame();
    EXPECT_TRUE(action->IsReady()) << "the leave has run: the mission may go on to its end";
    EXPECT_GT(frames, kRouletteLeaveFrames) << "not before the leave's fade has run";
    Destroy();
    EXPECT_EQ(CRouletteScene::Instance(), nullptr);
}

TEST_F(RouletteAction, ThePingPongRequestIsGivenBackAsItWas) {
    CRenderTarget targets;
    // targets lives on this test's stack, so the global has to point back at the old object before
    // the test returns.
    CRenderTarget* saved = g_pRenderTarget;
    g_pRenderTarget = &targets;
    // Starting from 1 as well as 0 tells giving the request back apart from merely switching it
    // off: a teardown that wrote 0 would pass the first round and fail the second.
    for (uint32_t before : {0u, 1u}) {
        targets.m_pingPongRequest = before;
        ASSERT_NE(Create(), nullptr);
        EXPECT_EQ(targets.m_pingPongRequest, 1u) << "ping-pong rendering on at the table";
        Destroy();
        EXPECT_EQ(targets.m_pingPongRequest, before);
    }
    g_pRenderTarget = saved;
}

TEST_F(RouletteAction, VisitsBegunOnTheSameFrameDrawTheSameNumbers) {
    struct Case {
        uint32_t frameA, frameB;
        bool same;
    };
    // 0xFFFFFFF0 tries a count with its top bit set, and 1234 against 1235 checks that
    // neighbouring frames still give different draws.
    for (const Case c : {Case{1234, 1234, true}, Case{0xFFFFFFF0u, 0xFFFFFFF0u, true}, Case{1234, 1235, false}}) {
        uint32_t draws[2][4] = {};
        const uint32_t frames[2] = {c.frameA, c.frameB};
        for (int v = 0; v < 2; ++v) {
            manager.m_frameCounter = frames[v];
            ASSERT_NE(Create(), nullptr);
            // Next() advances the scene's generator, so these are the first four values of the
            // visit. The second visit must start the sequence afresh for its row to match.
            for (uint32_t& d : draws[v]) d = scene->random.Next();
            Destroy();
        }
        EXPECT_EQ(std::memcmp(draws[0], draws[1], sizeof draws[0]) == 0, c.same) << c.frameA << " " << c.frameB;
    }
    // The seed is the frame count itself.
    manager.m_frameCounter = 77;
    ASSERT_NE(Create(), nullptr);
    // A generator seeded by hand supplies the expected first draw, which pins down the seed itself
    // and not just that visits repeat.
    CMtRandom reference;
    reference.Seed(77);
    EXPECT_EQ(scene->random.Next(), reference.Next());
}

TEST_F(RouletteAction, LeavingTheTableAlwaysClearsTheEventFlag) {
    // The two starting values show that this flag, unlike the ping-pong request, is not put back:
    // set before the visit, it is still clear afterwards.
    for (int32_t before : {0, 1}) {
        Flag(kRouletteEventFlag, before);
        ASSERT_NE(Create(), nullptr);
        EXPECT_EQ(IsSet(kRouletteEventFlag), before != 0) << "the flag holds while the table is visited";
        Destroy();
        EXPECT_FALSE(IsSet(kRouletteEventFlag)) << before;
    }
}

TEST_F(RouletteAction, TheCameraIsCurrentWhileVisitedAndRemovedByADeferredRequest) {
    // The camera manager has to exist before the table is created, as the visit registers its
    // camera there and makes it current.
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    ASSERT_NE(Create(), nullptr);
    // The id is copied while the scene exists, because the lookups after Destroy() still need it.
    const int32_t id = scene->cameraId;
    ASSERT_NE(id, 0);
    EXPECT_EQ(cameras->GetCurrentCameraId(), id);
    auto* camera = dynamic_cast<CRouletteCamera*>(cameras->FindCamera(id));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(scene->camera, camera);
    EXPECT_STREQ(camera->GetName(), "CRouletteCamera");
    EXPECT_FLOAT_EQ(camera->GetFov(), 0.87266463f);
    for (float v : camera->m_wantEye) EXPECT_EQ(v, 0.0f);
    Destroy();
    EXPECT_EQ(cameras->FindCamera(id), camera) << "still registered for the rest of the frame";
    cameras->Update();
    EXPECT_EQ(cameras->FindCamera(id), nullptr) << "gone once the camera manager has run";
}

TEST_F(RouletteAction, TheDrawNodeSelectsExactlyThePassesTheTaskListDraws) {
    // The 32 bits of the mask are compared with the task list's own answer, where a negative
    // binding means the pass is not drawn. The shift binds tighter than the &, so the expression
    // picks out bit number pass.
    for (int32_t pass = 0; pass < 32; ++pass)
        EXPECT_EQ((kRouletteDrawPassMask >> pass & 1u) != 0, mng_billiard::BilliardDrawBinding(pass) >= 0) << pass;
    ASSERT_NE(Create(), nullptr);
    action->CreateDrawNode();
    CDrawBase* node = action->DrawList().next_owner();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetPassMask(), kRouletteDrawPassMask);
    EXPECT_NE(node->GetVisible(), nullptr);
}

}  // namespace
