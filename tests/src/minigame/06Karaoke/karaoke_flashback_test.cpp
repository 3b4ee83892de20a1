// The spot performances' tables, the screen-tint fader, the heat-action frame that follows the song clock and
// the flashback list's contents and scrolling.
#include "src/minigame/06Karaoke/karaoke_flashback.h"

#include <gtest/gtest.h>

#include "engine/gs/render_context.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/recording_context.h"

#include <string>

#include "src/cse/layout.h"
#include "src/minigame/06Karaoke/karaoke_menu_screens.h"
#include "tests/src/minigame/06Karaoke/karaoke_fixture.h"

namespace {

using namespace mng_karaoke;

TEST(KaraokeSpot, HeatActionsAndSpotVocalsByContextSongAndPerformance) {
    struct Case {
        int32_t context, song, archive;
        const char* name;
    } cases[] = {{14, 10, 20730, "MGM_20733"}, {0, 10, 20733, "MGM_20733"}, {0, 0, 20291, "MGM_20291"},
                 {5, 1, 20190, "MGM_20190"},  {10, 9, 0, ""},            {17, 4, 20747, "MGM_20747"},
                 {18, 0, 0, ""},              {3, 11, 0, ""}};
    for (const Case& c : cases) {
        char name[32];
        EXPECT_EQ(KaraokeSpotArchive(c.context, c.song), c.archive) << c.context << "," << c.song;
        EXPECT_EQ(KaraokeSpotActionName(c.context, c.song, name, sizeof(name)), c.archive != 0);
        EXPECT_STREQ(name, c.name);
    }
    char tiny[6];
    EXPECT_FALSE(KaraokeSpotActionName(0, 0, tiny, sizeof(tiny)));  // cut, not overrun
    EXPECT_STREQ(tiny, "");
    struct Vocal {
        int32_t performance;
        const char* path;
    } vocals[] = {{0, "data/sound/stream/karaoke/hodan_vocal_spot_hodan.adx"},
                  {2, "data/sound/stream/karaoke/tamsel_vocal_spot.adx"},
                  {3, "data/sound/stream/karaoke/cadance_vocal_spot_tamsel.adx"},
                  {19, "data/sound/stream/karaoke/carock_vocal_spot_lumira.adx"},
                  {23, ""}};
    for (const Vocal& v : vocals) {
        char path[256];
        EXPECT_EQ(KaraokeSpotVocalPath(v.performance, path, sizeof(path)), v.path[0] != '\0');
        EXPECT_STREQ(path, v.path) << v.performance;
    }
    EXPECT_FLOAT_EQ(KaraokeSpotTime(4), 89766.664f);
}

TEST(KaraokeSpot, TheFaderRampsOverThirtyFramesThenHoldsOrGoesIdle) {
    KaraokeFader fader;
    EXPECT_EQ(fader.state, 0);
    fader.Start(1, 0xFFFFFFFFu);
    for (int i = 0; i < 15; ++i) fader.Update();
    EXPECT_EQ(fader.current, 0x80808080u);  // rint(127.5) per channel
    for (int i = 0; i < 14; ++i) fader.Update();
    EXPECT_EQ(fader.state, 1);
    fader.Update();
    EXPECT_EQ(fader.state, 3);
    EXPECT_EQ(fader.current, 0xFFFFFFFFu);
    fader.Update();  // held
    EXPECT_EQ(fader.state, 3);
    fader.Start(2, 0);
    EXPECT_EQ(fader.start, 0xFFFFFFFFu);
    for (int i = 0; i < 30; ++i) fader.Update();
    EXPECT_EQ(fader.state, 0);
    EXPECT_EQ(fader.current, 0u);
}

TEST(KaraokeSpot, TheFaderCoversTheScreenWithItsColourOnlyWhileItIsNotIdle) {
    KaraokeFader fader;
    zelk_test::recording_context recorder;
    fader.Draw();
    EXPECT_TRUE(zelk_test::immediate_quads(recorder).empty());
    fader.Start(1, 0xFFFFFFFFu);
    for (int i = 0; i < 30; ++i) fader.Update();
    ASSERT_EQ(fader.state, 3);
    fader.Draw();
    const std::vector<zelk_test::DrawnQuad> quads = zelk_test::immediate_quads(recorder);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].colour[0], 0xFFFFFFFFu);
    EXPECT_EQ(recorder.context()->blend_key & 0xF, 3u);
}

TEST(KaraokeSpot, TheHeatActionFrameFollowsTheSongClockAtHalfRate) {
    constexpr float kFrameMs = 1000.0f / 60.0f;
    float accumulator = 0.0f;
    // One frame past the spot time: e = 2 against the first estimate 1; they differ by 1, so e stands.
    EXPECT_FLOAT_EQ(KaraokeHActFrame(1000.0f + kFrameMs, 1000.0f, 1000.0f, &accumulator), 1.0f);
    // Two frames past: e = 3 against 1 differs by 2, so the count moves on by one frame from the last.
    EXPECT_FLOAT_EQ(KaraokeHActFrame(1000.0f + 2 * kFrameMs, 1000.0f + kFrameMs, 1000.0f, &accumulator), 1.5f);
    // A clock that jumps far ahead still moves the count by one frame.
    EXPECT_FLOAT_EQ(KaraokeHActFrame(1000.0f + 20 * kFrameMs, 1000.0f + 2 * kFrameMs, 1000.0f, &accumulator), 2.0f);
    // A clock that stands still (e equals the last) also moves by one frame.
    accumulator = 3.0f;
    EXPECT_FLOAT_EQ(KaraokeHActFrame(1000.0f + 2 * kFrameMs, 0.0f, 1000.0f, &accumulator), 3.5f);
}

class KaraokeGallery : public zelk_test::KaraokeTest {
protected:
    void SetUp() override {
        KaraokeTest::SetUp();
        MountData();
        window = new CCSEObjAll("pjs_mg_karaoke_window", 0);
        ASSERT_TRUE(zelk_test::CseProjects::Build(*window));
    }
    void TearDown() override {
        delete list;
        delete window;
        KaraokeTest::TearDown();
    }
    void Open(uint32_t mask) {
        list = new KaraokeCSEFlashBack(window->GetSlot());
        list->ShowMask(mask);
        for (int i = 0; i < 50 && list->state == 0; ++i) {
            list->objects[2]->m_flags |= kCseAtEnd;
            list->Step({});
            zelk_test::CseProjects::Pump();
        }
        ASSERT_EQ(list->state, 1);
    }
    void Down() {
        KaraokeMenuInput in;
        in.down = true;
        list->Step(in);
    }
    CCSEObjAll* window = nullptr;
    KaraokeCSEFlashBack* list = nullptr;
};

TEST_F(KaraokeGallery, TheListFollowsTheGalleryOrderAndShortListsDoNotScroll) {
    // Performances 22, 3 and 0, 1, 19: listed 0, 1, 3, 22, 19.
    Open(1u << 31 | 1u << 30 | 1u << 28 | 1u << 9 | 1u << 12);
    ASSERT_EQ(list->count, 5);
    const int32_t expected[5][2] = {{15, 7}, {15, 1}, {0, 10}, {11, 8}, {12, 9}};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list->entries[i][0], expected[i][0]) << i;
        EXPECT_EQ(list->entries[i][1], expected[i][1]) << i;
    }
    EXPECT_EQ(list->maxTop, 0);
    for (int i = 0; i < 8; ++i) Down();
    EXPECT_EQ(list->cursor, 4);
    EXPECT_EQ(list->top, 0);
    EXPECT_TRUE(KaraokeIsHeldHidden(list->objects[2 + 5]));  // rows beyond the list
}

TEST_F(KaraokeGallery, AFullListScrollsToItsLastPageAndChoosingOrCancellingCloses) {
    Open(0xFFFFFE00u);
    ASSERT_EQ(list->count, 23);
    EXPECT_EQ(list->maxTop, 16);
    // The arrows' animations run on from one drawn frame to the next.
    list->Draw();
    zelk_test::CseProjects::Frames(3);
    list->Draw();
    EXPECT_EQ(list->objects[12]->m_animId, 1);  // more below
    EXPECT_GT(list->objects[12]->m_time, 0.0f);
    EXPECT_EQ(list->objects[11]->m_animId, 9);
    EXPECT_GT(list->objects[11]->m_time, 0.0f);
    for (int i = 0; i < 40; ++i) Down();
    EXPECT_EQ(list->cursor, 6);
    EXPECT_EQ(list->top, 16);
    EXPECT_EQ(list->ChosenEntry(), 22);
    KaraokeMenuInput cancel;
    cancel.cancel = true;
    list->Step(cancel);
    EXPECT_EQ(list->state, 2);
    EXPECT_EQ(list->cancelled, 1);
    list->objects[2]->m_flags |= kCseAtEnd;
    list->Step({});
    EXPECT_EQ(list->state, 3);
}

TEST_F(KaraokeGallery, AChosenPerformanceIsReplayedWithItsSpotVocalAndTheGalleryReturns) {
    MakeGame();
    game->layoutWindow = new CCSEObjAll("pjs_mg_karaoke_window", 0);
    ASSERT_TRUE(zelk_test::CseProjects::Build(*game->layoutWindow));
    game->context = 15;
    // The gallery's frames (its update, then the layouts' pass) until the list is open or the game moves on.
    auto run = [&](int32_t listState) {
        game->requested = eKaraokeStateCount;
        for (int i = 0; i < 100 && game->requested == eKaraokeStateCount; ++i) {
            if (game->flashback != nullptr && game->flashback->state == listState) return;
            game->FlashBackUpdate();
            zelk_test::CseProjects::Pump();
            zelk_test::CseProjects::Frames(1);
        }
    };
    game->FlashBackEnter();
    ASSERT_NE(game->flashback, nullptr);
    game->flashback->ShowMask(1u << 31 | 1u << 28);  // performances 0 and 3
    run(1);
    ASSERT_NE(game->flashback, nullptr);
    ASSERT_EQ(game->flashback->state, 1);
    KaraokeMenuInput in;
    in.down = true;
    game->flashback->Step(in);
    in = {};
    in.confirm = true;
    game->flashback->Step(in);
    run(-1);  // the list closes as its rows' closing animation ends
    EXPECT_EQ(game->flashback, nullptr);
    EXPECT_EQ(game->requested, eKaraokeFlashBackPlay);
    EXPECT_EQ(game->flashbackContext, 0);
    EXPECT_EQ(game->flashbackSong, 10);
    EXPECT_EQ(game->flashbackRow, 1);
    game->FlashBackPlayEnter();
    ASSERT_FALSE(sound.streams.empty());
    EXPECT_EQ(sound.streams.back().path, "data/sound/stream/karaoke/cadance_vocal_spot_tamsel.adx");
    game->requested = eKaraokeStateCount;
    // Without a heat-action manager there is nothing to replay: the screen comes back and the gallery opens
    // (the game's frame steps the fader after the state).
    for (int i = 0; i < 80 && game->requested == eKaraokeStateCount; ++i) {
        game->FlashBackPlayUpdate();
        game->fader->Update();
    }
    EXPECT_EQ(game->requested, eKaraokeFlashBack);
    game->FlashBackPlayExit();
    // Back in the gallery at the remembered row; cancelling returns to the menu and forgets it.
    game->FlashBackEnter();
    ASSERT_NE(game->flashback, nullptr);
    EXPECT_EQ(game->flashback->cursor, 1);
    game->flashback->ShowMask(1u << 31 | 1u << 28);
    run(1);
    ASSERT_NE(game->flashback, nullptr);
    ASSERT_EQ(game->flashback->state, 1);
    in = {};
    in.cancel = true;
    game->flashback->Step(in);
    run(-1);
    EXPECT_EQ(game->flashback, nullptr);
    EXPECT_EQ(game->requested, eKaraokeMainMenu);
    EXPECT_EQ(game->flashbackRow, 0);
    EXPECT_TRUE(game->returningToMenu);
}

}  // namespace
