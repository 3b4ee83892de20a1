/*
 * Plays small generated movies through the player and checks what reaches the kit, the textures
 * and the draw calls. A player opens its file on construction, gets from header to prepared as
 * Update and the kit step take turns, plays after Start and ends in the finished state. Start has
 * to wait for the prepared state, so most tests first run frames until it is reached. Language,
 * shader set, render context, action manager and master volume are globals shared between tests,
 * and a test that changes one puts it back.
 */
#include "src/sofdec_player/sofdec_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/gs/gs_render.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "platform/sound/movie_kit.h"
#include "src/action/action_manager.h"
#include "src/msg/language_index.h"
#include "src/shader_set/shader_set.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"
#include "tests/support/movie_fixture.h"

namespace {

namespace ps = plat::sound;

// The movie kit and a running graphics layer (uploads land in their textures at once).
class SofdecPlayerTest : public zelk_test::MovieKitFixture {
protected:
    void SetUp() override {
        MovieKitFixture::SetUp();
        graphics_ = std::make_unique<zelk_test::ScopedGraphics>();
    }
    void TearDown() override {
        // The path test leaves the language of its last case behind, so the value is set back for
        // the next test.
        LanguageIndexStandIn = 3;
        // Graphics was started after the kit and goes before it. Players are locals of the test
        // bodies, so they are already destroyed and their textures released by now.
        graphics_.reset();
        MovieKitFixture::TearDown();
    }
    static uint8_t PlaneTexel(int32_t id, uint32_t x, uint32_t y) { return zelk_test::ScopedGraphics::TexelByte(id, x, y); }
    std::unique_ptr<zelk_test::ScopedGraphics> graphics_;

    // Runs frames of update and kit step until the player reaches the state (at most n frames).
    static bool RunUntil(CSofdecPlayer& p, int32_t state, int n = 20) {
        // The state is checked before each frame, so a player that is already there runs no frame.
        // The limit n keeps a movie that never gets there from hanging the test.
        for (int i = 0; i < n && p.GetState() != state; ++i) {
            p.Update();
            KitFrame();
        }
        return p.GetState() == state;
    }
};

struct PathCase {
    int language;
    const char* in;
    const char* want;
};
// Language 3 sends advertise and ci_us to mvuen, but an ordinary movie to mvusm. Language 0 sends
// advertise to mvusm as well. A path already in the new form passes through unchanged.
constexpr PathCase kPathCases[] = {
    {1, "data/movie/a.sfd", "data/mvusm/a.usm"},
    {3, "data/movie/advertise.sfd", "data/mvuen/advertise.usm"},
    {3, "data/movie/ci_us.sfd", "data/mvuen/ci_us.usm"},
    {3, "data/movie/a.sfd", "data/mvusm/a.usm"},
    {0, "data/movie/advertise.sfd", "data/mvusm/advertise.usm"},
    {3, "data/mvusm/b0010.usm", "data/mvusm/b0010.usm"},
    {1, "data/movie/movie.sfd", "data/mvusm/mvusm.usm"},  // every occurrence is replaced
};

TEST_F(SofdecPlayerTest, ResolvesMoviePaths) {
    for (const PathCase& c : kPathCases) {
        LanguageIndexStandIn = c.language;
        char out[kSofdecPathCapacity];
        ASSERT_TRUE(ResolveMoviePath(c.in, out, sizeof out)) << c.in;
        EXPECT_STREQ(out, c.want) << c.in;
    }
}

TEST_F(SofdecPlayerTest, APathThatDoesNotFitPlaysNothing) {
    // 11 + 260 + 4 characters make 275, too long for the buffer. The result must be an empty
    // string, not a shortened path. The 259 characters of the second path still fit together with
    // their terminator.
    const std::string longPath = "data/movie/" + std::string(260, 'x') + ".usm";
    char out[kSofdecPathCapacity];
    EXPECT_FALSE(ResolveMoviePath(longPath.c_str(), out, sizeof out));
    EXPECT_STREQ(out, "");
    const std::string fits = "data/" + std::string(250, 'y') + ".sfd";  // 259 bytes as .usm
    EXPECT_TRUE(ResolveMoviePath(fits.c_str(), out, sizeof out));
    EXPECT_EQ(std::strlen(out), 259u);
    // A movie is put under the first 259 characters of the long path. A player that cut the path
    // off instead of refusing it would find this movie and start preparing.
    AddMovie(longPath.substr(0, 259), {});
    CSofdecPlayer player(longPath.c_str(), 0, 0, 1.0f, 0, 0, 0);
    EXPECT_FALSE(RunUntil(player, kSofdecStatePreparing, 5));
    EXPECT_EQ(ps::movie_get_status(player.GetKitPlayer()), ps::kMovieError);
}

TEST_F(SofdecPlayerTest, PlaysATenFrameMovieToItsEndWithEveryFrameReachingTheTexturesInOrder) {
    AddMovie("m.usm", {16, 8, 60000, 10});
    CSofdecPlayer player("m.usm", 640, 360, 1.0f, 1, 0, 0);
    ASSERT_TRUE(RunUntil(player, kSofdecStatePrepared));
    const int32_t y = player.GetPlaneTexture(0);
    ASSERT_GE(y, 0);
    EXPECT_EQ(vqd::gs_get_texture_width(y), 16u);
    EXPECT_EQ(vqd::gs_get_texture_height(y), 8u);
    // The lookup takes the texture id plus one.
    EXPECT_EQ(vqd::cgs_texture_get(static_cast<uint32_t>(y) + 1)->format, kSofdecPlaneFormat);
    // Address mode 0 (clamp) on U, V and W, in place of the default wrap.
    EXPECT_EQ((vqd::gs_texture_sampler_word(y) >> 3) & 0x1FFu, 0xDBu);
    // The chroma planes have half the luma size both ways: 16 by 8 becomes 8 by 4.
    EXPECT_EQ(vqd::gs_get_texture_width(player.GetPlaneTexture(1)), 8u);
    EXPECT_EQ(vqd::gs_get_texture_height(player.GetPlaneTexture(2)), 4u);
    const int32_t target = player.GetRenderTexture();
    ASSERT_GE(target, 0);
    EXPECT_EQ(vqd::gs_get_texture_width(target), 16u);
    EXPECT_EQ(vqd::cgs_texture_get(static_cast<uint32_t>(target) + 1)->format, kSofdecTargetFormat);

    player.Start();
    std::vector<int32_t> frames;
    uint32_t copied = 0;
    // Update runs before the kit step, so it picks up what the previous step delivered. 40 rounds
    // are ample for 10 frames, and the loop ends early once the movie finishes.
    for (int i = 0; i < 40 && player.GetState() == kSofdecStatePlaying; ++i) {
        player.Update();
        // A frame is recorded only when the copy count moves, so rounds without a new picture do
        // not put duplicates into the list.
        if (player.GetFramesCopied() != copied) {
            copied = player.GetFramesCopied();
            frames.push_back(static_cast<int32_t>(zelk_test::movie_frame_of_y(PlaneTexel(y, 0, 0))));
            EXPECT_EQ(frames.back(), player.GetCurrentFrame());
            EXPECT_EQ(PlaneTexel(y, 0, 1), zelk_test::movie_pixel(frames.back(), 0, 1, 0));
            // PlaneTexel takes x before y, while movie_pixel takes the row before the column.
            // Texel (7, 3) is the last of the 8 by 4 plane, so a short copy or a wrong row pitch
            // would show here.
            EXPECT_EQ(PlaneTexel(player.GetPlaneTexture(2), 7, 3), zelk_test::movie_pixel(frames.back(), 2, 3, 7));
        }
        KitFrame();
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(player.GetState(), kSofdecStateFinished);
    // Finishing sets the factor to 0 even though no fade was asked for.
    EXPECT_EQ(player.GetFadeFactor(), 0.0f);
}

TEST_F(SofdecPlayerTest, APlayingMovieDrawsThroughTheYuvShaderWithItsChromaPlanesOnUnitsOneAndTwo) {
    EXPECT_STREQ(ShaderSetPixelName(kPsSofdec), "ps_sofdec");
    CShaderSet shaders;
    // 777 is an arbitrary number that is easy to recognise in the context after the draw.
    shaders.m_pixelShaders[kPsSofdec] = 777;
    g_pShaderSet = &shaders;
    auto* context = new vqd::render_context();
    vqd::render_context* previous = vqd::gs_current_render_context();
    vqd::gs_set_current_render_context(context);
    // Starts from a clear mask, so the pixel shader bit found later must have been set by the
    // draws below.
    context->dirty = 0;

    AddMovie("m.usm", {16, 8, 60000, 10});
    CSofdecPlayer player("m.usm", 640, 360, 1.0f, 0, 0, 0);
    ASSERT_TRUE(RunUntil(player, kSofdecStatePrepared));
    player.Draw();  // not playing yet: only the background rectangle, no shader choice
    EXPECT_EQ(player.GetPixelShader(), 0);
    player.Start();
    player.Update();
    player.Draw();
    EXPECT_EQ(player.GetVertexShader(), vqd::kSys2dVertexShader);
    EXPECT_EQ(player.GetPixelShader(), 777);
    EXPECT_EQ(context->vs_index, vqd::kSys2dVertexShader);
    EXPECT_EQ(context->ps_index, 777);
    EXPECT_NE(context->dirty & (1ull << vqd::kDirtyPixelShader), 0u);
    EXPECT_EQ(vqd::gs_texture_unit(1), player.GetPlaneTexture(1));
    EXPECT_EQ(vqd::gs_texture_unit(2), player.GetPlaneTexture(2));

    // Without a shader set the draw falls back to the device's default pixel shader.
    g_pShaderSet = nullptr;
    player.Draw();
    EXPECT_EQ(player.GetPixelShader(), 0);
    EXPECT_EQ(context->ps_index, 0);

    // The old context becomes current again before this one is deleted, otherwise the global would
    // point at freed memory.
    vqd::gs_set_current_render_context(previous);
    delete context;
    shaders.m_pixelShaders[kPsSofdec] = 0;
}

TEST_F(SofdecPlayerTest, ScreenModeDrawsAtTheScreenSizeUnlessTheMovieIs1280Wide) {
    struct SizeCase {
        uint32_t w, h;
        int32_t textureMode;
        float wantW, wantH;
    };
    // In screen mode a 1920 by 1080 movie is drawn at 1280 by 720, while one 1280 wide keeps its
    // height of 544. In texture mode the movie keeps its own size.
    const SizeCase cases[] = {{1920, 1080, 0, 1280, 720}, {1280, 544, 0, 1280, 544}, {640, 480, 1, 640, 480}};
    for (const SizeCase& c : cases) {
        AddMovie("s.usm", {c.w, c.h, 30000, 1});
        CSofdecPlayer player("s.usm", 10, 10, 1.0f, c.textureMode, 0, 0);
        // The size given to the constructor holds until the header has been read, then the movie's
        // size or the screen's replaces it.
        EXPECT_EQ(player.GetDisplayWidth(), 10.0f);
        ASSERT_TRUE(RunUntil(player, kSofdecStatePrepared)) << c.w;
        EXPECT_EQ(player.GetDisplayWidth(), c.wantW) << c.w;
        EXPECT_EQ(player.GetDisplayHeight(), c.wantH) << c.w;
        EXPECT_EQ(player.GetFlags() & (kSofdecTextureMode | kSofdecScreenMode),
                  c.textureMode != 0 ? kSofdecTextureMode : kSofdecScreenMode);
    }
}

// SetPause drives request A and SetSystemPause request B. While playing, the kit runs only when
// both are off, so the order in which they are cleared must not matter.
TEST_F(SofdecPlayerTest, PauseRequestsAAndBHoldTheKitTogether) {
    AddMovie("m.usm", {16, 8, 60000, 100});
    CSofdecPlayer player("m.usm", 0, 0, 1.0f, 0, 0, 0);
    ASSERT_TRUE(RunUntil(player, kSofdecStatePrepared));
    ps::movie_player* kit = player.GetKitPlayer();
    player.SetPause(1);  // during preparation: the kit pauses, but Start resumes it
    EXPECT_TRUE(ps::movie_is_paused(kit));
    // Start resumes the kit but leaves flag A set, so flag and kit disagree until the next
    // SetPause.
    player.Start();
    EXPECT_FALSE(ps::movie_is_paused(kit));
    EXPECT_NE(player.GetFlags() & kSofdecPauseA, 0u);
    player.SetPause(0);  // A was left set: clearing it changes nothing in the kit
    EXPECT_FALSE(ps::movie_is_paused(kit));
    EXPECT_EQ(player.GetFlags() & kSofdecPauseA, 0u);

    player.SetPause(1);
    player.SetSystemPause(1);
    EXPECT_TRUE(ps::movie_is_paused(kit));
    player.SetSystemPause(0);  // B off while A is set
    EXPECT_TRUE(ps::movie_is_paused(kit));
    player.SetSystemPause(1);
    player.SetPause(0);  // A off while B is set
    EXPECT_TRUE(ps::movie_is_paused(kit));
    player.SetSystemPause(0);
    EXPECT_FALSE(ps::movie_is_paused(kit));
}

TEST_F(SofdecPlayerTest, FadeOutCountsDeliveredFramesAndEndsTheMovie) {
    AddMovie("m.usm", {16, 8, 60000, 100});
    CSofdecPlayer player("m.usm", 0, 0, 1.0f, 0, 0, 0);
    // A fade is accepted only while the movie plays. Before that the call returns 0 and changes
    // nothing.
    EXPECT_EQ(player.FadeOut(30), 0);
    ASSERT_TRUE(RunUntil(player, kSofdecStatePrepared));
    EXPECT_EQ(player.FadeOut(30), 0);
    player.Start();
    player.SetPause(1);
    ASSERT_EQ(player.FadeOut(4), 1);
    // The fade moves with delivered frames and not with calls to Update, so ten rounds while
    // paused must leave the counter at 4.
    for (int i = 0; i < 10; ++i) {
        player.Update();
        KitFrame();
    }
    EXPECT_EQ(player.GetFadeCounter(), 4);  // paused: no frames, no fade
    player.SetPause(0);
    std::vector<float> factors;
    for (int i = 0; i < 10 && player.GetState() == kSofdecStatePlaying; ++i) {
        player.Update();
        factors.push_back(player.GetFadeFactor());
        KitFrame();
    }
    EXPECT_EQ(player.GetState(), kSofdecStateFinished);
    EXPECT_EQ(factors.back(), 0.0f);
    // The counter runs from 4 to 0 and the factor is its share of 4. At 0 the movie ends without a
    // further volume change, so the kit keeps the 1/4 of the step before.
    EXPECT_FLOAT_EQ(ps::movie_player_state(player.GetKitPlayer()).volume, 0.25f);  // the last step applied 1/4
}

TEST_F(SofdecPlayerTest, FadeOutOfZeroStopsAtOnce) {
    AddMovie("m.usm", {16, 8, 60000, 100});
    CSofdecPlayer player("m.usm", 0, 0, 1.0f, 0, 0, 0);
    ASSERT_TRUE(RunUntil(player, kSofdecStatePrepared));
    player.Start();
    EXPECT_EQ(player.FadeOut(0), 1);
    EXPECT_EQ(player.GetState(), kSofdecStateFinished);
}

TEST_F(SofdecPlayerTest, RestartClearsTheFadeAndPlaysFromTheBeginning) {
    AddMovie("m.usm", {16, 8, 60000, 20});
    CSofdecPlayer player("m.usm", 0, 0, 1.0f, 0, 0, 0);
    ASSERT_TRUE(RunUntil(player, kSofdecStatePrepared));
    player.Start();
    for (int i = 0; i < 5; ++i) {
        player.Update();
        KitFrame();
    }
    // The fade is given one frame to begin, so Restart has something to clear. If it survived, the
    // movie would end before its last frame.
    ASSERT_EQ(player.FadeOut(30), 1);
    player.Update();
    KitFrame();
    player.Restart();
    EXPECT_EQ(player.GetState(), kSofdecStatePreparing);
    EXPECT_EQ(player.GetFlags() & kSofdecFading, 0u);
    EXPECT_EQ(player.GetFadeCounter(), 0);
    EXPECT_EQ(player.GetFadeFactor(), 1.0f);
    EXPECT_EQ(player.GetCurrentFrame(), 0);
    ASSERT_TRUE(RunUntil(player, kSofdecStatePrepared));
    player.Start();
    // Frame 0 is delivered by the kit step and picked up by the second Update, so the current
    // frame is still 0 after both.
    player.Update();
    KitFrame();
    player.Update();
    EXPECT_EQ(player.GetCurrentFrame(), 0);
    for (int i = 0; i < 40 && player.GetState() == kSofdecStatePlaying; ++i) {
        player.Update();
        KitFrame();
    }
    EXPECT_EQ(player.GetState(), kSofdecStateFinished);
    EXPECT_EQ(player.GetCurrentFrame(), 19);  // played to the end, not faded out
}

TEST_F(SofdecPlayerTest, AMissingMovieStaysInHeaderDecodingAndDrawsItsBackground) {
    CSofdecPlayer player("data/mvusm/none.usm", 320, 200, 1.0f, 0, 0, 0xFF000000u);
    // No movie was added under this name, so ten frames do not take the player past the header.
    EXPECT_FALSE(RunUntil(player, kSofdecStatePreparing, 10));
    EXPECT_EQ(player.GetState(), kSofdecStateHeader);
    zelk_test::ScopedBatchList batch;
    player.Draw();
    const std::vector<zelk_test::DrawnQuad> queued = zelk_test::batched_quads();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].colour[0], 0xFF000000u);
    // -1 means the quad has no texture: the background is plain colour at the display size.
    EXPECT_EQ(queued[0].texture, -1);
    EXPECT_EQ(queued[0].width(), player.GetDisplayWidth());
    EXPECT_EQ(queued[0].height(), player.GetDisplayHeight());
}

// Until it plays the movie queues its background for the 2-D pass; then its picture is drawn at once as
// one white quad over the display size, textured with the luma plane.
TEST_F(SofdecPlayerTest, APlayingMovieDrawsItsPictureAtOnceAsOneTexturedQuad) {
    // Two collectors keep the paths apart: the batch list gets quads queued for the 2-D pass, and
    // the recorder gets those drawn at once.
    zelk_test::ScopedBatchList batch;
    zelk_test::recording_context recorder;
    AddMovie("m.usm", {16, 8, 60000, 10});
    CSofdecPlayer player("m.usm", 640, 360, 1.0f, 0, 0, 0xFF102030u);
    ASSERT_TRUE(RunUntil(player, kSofdecStatePrepared));
    player.Draw();
    std::vector<zelk_test::DrawnQuad> queued = zelk_test::batched_quads();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].colour[0], 0xFF102030u);
    EXPECT_TRUE(zelk_test::immediate_quads(recorder).empty());
    // Drops the background quad of the first Draw, so the empty list expected below speaks for the
    // second Draw alone.
    batch.clear();

    player.Start();
    player.Update();
    ASSERT_EQ(player.GetState(), kSofdecStatePlaying);
    player.Draw();
    EXPECT_TRUE(zelk_test::batched_quads().empty());
    const std::vector<zelk_test::DrawnQuad> drawn = zelk_test::immediate_quads(recorder);
    ASSERT_EQ(drawn.size(), 1u);
    const zelk_test::DrawnQuad& q = drawn[0];
    for (int k = 0; k < 4; ++k) EXPECT_EQ(q.colour[k], 0xFFFFFFFFu) << k;
    EXPECT_EQ(q.left(), 0.0f);
    EXPECT_EQ(q.top(), 0.0f);
    EXPECT_EQ(q.width(), player.GetDisplayWidth());
    EXPECT_EQ(q.height(), player.GetDisplayHeight());
    // The corners 0,0 and 1,1 cover the whole luma plane.
    const float wantUv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(q.uv[k], wantUv[k]) << k;
    ASSERT_GE(player.GetPlaneTexture(0), 0);
    EXPECT_EQ(recorder.context()->ps_textures[0], uint32_t(player.GetPlaneTexture(0)));
}

TEST_F(SofdecPlayerTest, TwoPlayersShareOneLibraryStart) {
    EXPECT_EQ(MovieLibraryRefCount(), 0);
    auto first = std::make_unique<CSofdecPlayer>("a.usm", 0, 0, 1.0f, 0, 0, 0);
    auto second = std::make_unique<CSofdecPlayer>("b.usm", 0, 0, 1.0f, 0, 0, 0);
    EXPECT_EQ(MovieLibraryRefCount(), 2);
    // The second player raises the reference count but must not initialise the kit again.
    EXPECT_EQ(ps::movie_kit_state().initializations, 1u);
    first.reset();
    EXPECT_TRUE(ps::movie_is_initialized());
    EXPECT_EQ(ps::movie_kit_state().players, 1u);
    second.reset();
    EXPECT_FALSE(ps::movie_is_initialized());
    EXPECT_EQ(MovieLibraryRefCount(), 0);
    // A surplus release must not take the count below 0, or the next player would find a wrong
    // count and the library would not start for it.
    MovieLibraryRelease();  // at 0: nothing
    EXPECT_EQ(MovieLibraryRefCount(), 0);
}

TEST_F(SofdecPlayerTest, TheKitStepsOnceAGameFrameHoweverManyAsk) {
    // The step compares the manager's frame counter with the frame it last ran in, so three calls
    // in one frame add one pass and raising the counter allows one more.
    CActionManager manager;
    g_pActionManager = &manager;
    const uint32_t before = ps::movie_kit_state().execute_passes;
    MovieKitStep();
    MovieKitStep();
    MovieKitStep();
    EXPECT_EQ(ps::movie_kit_state().execute_passes, before + 1);
    ++manager.m_totalFrameCounter;
    MovieKitStep();
    MovieKitStep();
    EXPECT_EQ(ps::movie_kit_state().execute_passes, before + 2);
    // The reset also clears the pass count, so the next value is 1 and not before + 2 plus one.
    ps::control().reset();  // a reset kit is stepped again within the same frame
    MovieKitStep();
    MovieKitStep();
    EXPECT_EQ(ps::movie_kit_state().execute_passes, 1u);
    // The manager is a local, so the global must let go of it before the test returns.
    g_pActionManager = nullptr;
}

TEST_F(SofdecPlayerTest, TheKitVolumeIsTheProductOfTheGameVolumes) {
    AddMovie("m.usm", {16, 8, 60000, 100});
    CSofdecPlayer player("m.usm", 0, 0, 0.5f, 0, 0, 0);
    snd_stream::SetMasterVolume(80);
    snd_cue::Core().volumes.factorB = 0.8f;
    snd_cue::Core().volumes.stream[1] = 0.5f;
    // The master factor is a plain global that later tests would inherit, so its old value is kept
    // and written back.
    const float master = g_MasterVolumeFactor;
    g_MasterVolumeFactor = 0.25f;
    player.ApplyVolume();
    // The factors are master volume 80 as 0.8, factorB 0.8, the global factor 0.25, stream volume
    // 0.5 and the player's own 0.5, which multiply to 0.04. Leaving one out would give at least
    // 0.05.
    EXPECT_FLOAT_EQ(ps::movie_player_state(player.GetKitPlayer()).volume, 0.8f * 0.8f * 0.25f * 0.5f * 0.5f);
    g_MasterVolumeFactor = master;
}

}  // namespace
