/*
 * Checks the queue of movie textures that play onto stage meshes. Entries are added with a start
 * and an end time, BuildQueue lines them up, and the tests then drive the front one through
 * request, ready, start and pop by its id. Entries outlive their place in the queue, so several
 * tests compare the map with the queue. Playback only advances when a test calls Frame, and
 * drawing is a separate call.
 */
#include "src/action/action_movietex_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include <vector>

#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/texture_handle.h"
#include "tests/support/graphics_fixture.h"
#include "src/action/action_manager.h"
#include "src/action/action_movie.h"
#include "src/sofdec_player/sofdec_player.h"
#include "src/stage/stage_action.h"
#include "tests/support/movie_fixture.h"

namespace {

class MovieTexManagerTest : public zelk_test::MovieKitFixture {
protected:
    void SetUp() override {
        MovieKitFixture::SetUp();
        graphics = std::make_unique<zelk_test::ScopedGraphics>();
        g_pActionManager = &manager;
        // CreateAction is given no manager, so the global is set before it. The fixture keeps a
        // plain pointer; the action goes with DestroyAll in TearDown.
        texManager = dynamic_cast<CActionMovieTexManager*>(CreateAction(kMovieTexManagerId, nullptr));
        ASSERT_NE(texManager, nullptr);
    }
    void TearDown() override {
        // Actions are destroyed while the global manager and the graphics still exist, the reverse
        // of the order in SetUp.
        manager.DestroyAll();
        g_pActionManager = nullptr;
        graphics.reset();
        MovieKitFixture::TearDown();
    }
    std::unique_ptr<zelk_test::ScopedGraphics> graphics;
    void Frame() {
        texManager->Update();
        KitFrame();
    }
    // Empties the queue as it reads it. The count is taken before the loop because each pop
    // shrinks the queue, and the front's own id is passed since another id pops nothing.
    std::vector<float> QueuedTimes() {
        std::vector<float> times;
        const int32_t n = texManager->QueuedCount();
        for (int32_t i = 0; i < n; ++i) {
            times.push_back(texManager->Front()->startTime);
            texManager->PopFront(texManager->Front()->id);
        }
        return times;
    }

    CActionManager manager;
    CActionMovieTexManager* texManager = nullptr;
};

TEST_F(MovieTexManagerTest, AnEqualStartTimeGetsAnIdButNoEntry) {
    const int32_t first = texManager->Add(0, 2.0f, 4.0f, "a.sfd");
    const int32_t second = texManager->Add(1, 2.0f, 6.0f, "b.sfd");
    EXPECT_EQ(second, first + 1);
    ASSERT_EQ(texManager->Entries().size(), 1u);
    EXPECT_STREQ(texManager->Entries().begin()->second->name, "a.sfd");
}

TEST_F(MovieTexManagerTest, TheQueueHoldsTheEntriesFromTheGivenTimeInOrder) {
    texManager->Add(0, 9.0f, 10.0f, "c.sfd");
    const int32_t idAt1 = texManager->Add(0, 1.0f, 2.0f, "a.sfd");
    texManager->Add(0, 5.0f, 6.0f, "b.sfd");
    // The entries went in as 9, 1, 5. The bound is inclusive and the order is by start time, so 5
    // and 9 are queued and 1 is left out.
    texManager->BuildQueue(5.0f);
    ASSERT_EQ(texManager->QueuedCount(), 2);
    texManager->PopFront(idAt1);  // not the front's id: nothing
    EXPECT_EQ(texManager->QueuedCount(), 2);
    EXPECT_EQ(QueuedTimes(), (std::vector<float>{5.0f, 9.0f}));
    EXPECT_EQ(texManager->Entries().size(), 3u);  // popped entries stay in the map

    // The rebuild starts from -1, below every start time, so the two popped entries and the one at
    // 1 all return, making 3.
    texManager->Remove(1234, -1.0f);  // not in the map: only the queue is rebuilt
    EXPECT_EQ(texManager->QueuedCount(), 3);
    texManager->Remove(idAt1, -1.0f);
    EXPECT_EQ(texManager->Entries().size(), 2u);
    EXPECT_EQ(texManager->QueuedCount(), 2);
    texManager->RemoveAll();
    EXPECT_EQ(texManager->QueuedCount(), 0);
    EXPECT_EQ(texManager->Front(), nullptr);
    // An empty queue counts as ready, although it has no front entry.
    EXPECT_EQ(texManager->IsFrontReady(), 1);
}

TEST_F(MovieTexManagerTest, PlaysTheFrontEntryOntoTheStageMeshes) {
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
    ASSERT_NE(stage, nullptr);
    AddMovie("data/mvusm/tv.usm", {16, 8, 60000, 5});
    // The first argument, 3, is the index of the stage texture override checked below. The entry's
    // tv.sfd is served by the tv.usm file added above.
    const int32_t id = texManager->Add(3, 0.0f, 10.0f, "tv.sfd");
    texManager->BuildQueue(-1.0f);
    // StartFront has three results: -1 for an id that is not the front's, 0 when the front cannot
    // start yet, 1 once it starts.
    EXPECT_EQ(texManager->StartFront(id + 1), -1);
    EXPECT_EQ(texManager->StartFront(id), 0);  // no player yet
    texManager->RequestFrontHead();
    EXPECT_EQ(texManager->Front()->state, 1);
    for (int i = 0; i < 10 && texManager->IsFrontReady() == 0; ++i) Frame();
    ASSERT_EQ(texManager->IsFrontReady(), 1);
    EXPECT_EQ(texManager->IsFrontPlaying(id), 0);
    ASSERT_EQ(texManager->StartFront(id), 1);
    EXPECT_EQ(texManager->IsFrontPlaying(id), 1);
    Frame();
    const int32_t target = texManager->Front()->player->GetRenderTexture();
    ASSERT_GE(target, 0);
    EXPECT_EQ(vqd::gs_get_texture_width(target), 16u);
    EXPECT_EQ(stage->m_textureOverrides[3], target);
    for (int i = 0; i < 20 && texManager->Front()->state != 5; ++i) Frame();
    EXPECT_EQ(texManager->Front()->state, 5);
    // Popping gives the mesh its own texture back (-1) and resets the entry to state 0 without a
    // player, while the entry itself stays in the map.
    texManager->PopFront(id);
    EXPECT_EQ(stage->m_textureOverrides[3], -1);
    EXPECT_EQ(texManager->Entries().begin()->second->state, 0);
    EXPECT_EQ(texManager->Entries().begin()->second->player, nullptr);
}

TEST_F(MovieTexManagerTest, PlayingTexturesAreNotDrawnWhileTheMovieActionExists) {
    AddMovie("data/mvusm/tv.usm", {16, 8, 60000, 100});
    const int32_t id = texManager->Add(0, 0.0f, 10.0f, "tv.sfd");
    texManager->BuildQueue(-1.0f);
    texManager->RequestFrontHead();
    for (int i = 0; i < 10 && texManager->IsFrontReady() == 0; ++i) Frame();
    ASSERT_EQ(texManager->StartFront(id), 1);
    Frame();
    const int32_t u = texManager->Front()->player->GetPlaneTexture(1);
    CreateAction(kMovieActionId, nullptr);
    // Unit 1 is set to -1 as a marker: it stays -1 if Draw binds nothing, and becomes the movie's
    // plane texture u once the movie action is gone.
    vqd::gs_set_texture_unit(1, -1);
    texManager->Draw();
    EXPECT_EQ(vqd::gs_texture_unit(1), -1);
    Frame();  // still updating
    EXPECT_EQ(texManager->Front()->state, 3);
    manager.DestroyAction(GetActionById(kMovieActionId));
    texManager->Draw();
    EXPECT_EQ(vqd::gs_texture_unit(1), u);
}

TEST_F(MovieTexManagerTest, AMissingFileNeverBecomesReady) {
    const int32_t id = texManager->Add(0, 0.0f, 1.0f, "none.sfd");
    texManager->BuildQueue(-1.0f);
    texManager->RequestFrontHead();
    // Ten frames is the same limit within which the tests with an existing file expect the front
    // to be ready.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(texManager->IsFrontReady(), 0);
    EXPECT_EQ(texManager->StartFront(id), 0);
}

}  // namespace
