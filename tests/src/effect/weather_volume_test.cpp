// The camera-volume weather: the requests (latest start wins, ties to the later one, defaults without one),
// the one-axis wrap, the collapsed box, the drop caps, the streak batches of the second rain, the third
// rain's particles, the front rain's chance and the snow's records, landing and flake strips.
#include "src/effect/weather_managers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "engine/system/handle.h"
#include "engine/system/job.h"
#include "engine/system/thread_block.h"
#include "platform/os/message_box.h"
#include "src/effect/weather_common.h"
#include "src/light_manager/light_manager.h"
#include "src/ptc/ptc_manager.h"
#include "src/stage/stage_action.h"
#include "tests/src/effect/weather_fixture.h"
#include "tests/support/recording_context.h"
#include "tests/support/sfg_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/weather_record_writer.h"
#include "tests/support/ptc_test_bodies.h"

namespace {
namespace weather_volume_test {

using zelk_test::WeatherRequest;
using zelk_test::WeatherWord;

// Copies a parameter block into 32-bit words, so that a test can change one field by its word
// index whatever its type; float fields go in through WeatherWord. The block's size must be a
// multiple of 4: the vector's length is rounded down, while the copy takes all the bytes and would
// run past its end.
std::vector<uint32_t> Words(const void* block, size_t bytes) {
    std::vector<uint32_t> w(bytes / 4);
    std::memcpy(w.data(), block, bytes);
    return w;
}

class Volume : public weather_fixture::WeatherTest {
protected:
    // Queues one request that runs for ten from its start. The ASSERT inside a helper ends only
    // the helper, so after a refused request the calling test goes on and fails in its later
    // checks.
    static void Queue(CActWeatherRequestManager* m, const std::vector<uint32_t>& words, float start) {
        const std::vector<uint8_t> r = WeatherRequest(words, start, start + 10.0f);
        ASSERT_TRUE(m->AddRequest(r.data(), uint32_t(r.size())));
    }
};

// One manager serves all the cases, so each case also depends on PostUpdate having emptied the
// slots: a request left from the case before would compete with the new ones.
TEST_F(Volume, TheLatestStartWinsTiesGoToTheLaterRequestAndNoRequestMeansTheDefaults) {
    auto* rain = Make<CActRain2Manager>(kActionIdRain2Manager);
    ASSERT_NE(rain, nullptr);
    std::vector<uint32_t> base = Words(&kRain2Defaults, sizeof kRain2Defaults);
    struct Case {
        std::vector<float> starts;
        int32_t winner;  // index into starts
    };
    // In {5, 1, 5, 0} the starts at index 0 and 2 tie at 5, the later request wins, and the red
    // read back is 100 + 2 = 102. The winner is thus neither simply the first nor the last one
    // queued.
    const Case cases[] = {{{1, 3, 2}, 1}, {{2, 2}, 1}, {{5, 1, 5, 0}, 2}, {{4}, 0}};
    for (const Case& c : cases) {
        for (size_t i = 0; i < c.starts.size(); ++i) {
            std::vector<uint32_t> w = base;
            w[14] = uint32_t(100 + i);  // red marks the request
            Queue(rain, w, c.starts[i]);
        }
        rain->PostUpdate();
        EXPECT_EQ(rain->m_params.colour[0], 100 + c.winner) << c.starts.size();
        EXPECT_EQ(rain->RequestCount(), 0) << "the slots are cleared";
    }
    // Nothing is queued before this update, so the winner of the last case must not linger in the
    // parameters.
    rain->PostUpdate();
    EXPECT_EQ(rain->m_params.colour[0], 20) << "a frame without a request returns to the defaults";
    EXPECT_EQ(rain->m_params.dropCount, 400);
    EXPECT_EQ(rain->m_params.blend, 2);
}

// The box runs from -1 to 1, so a wrap moves a coordinate by its full width of 2: 1.5 becomes
// -0.5. Exactly 1 already wraps, to -1, and exactly -1 wraps to 1. The height takes no part: 5
// stays 5 and does not count as a wrap.
TEST(WeatherWrap, OnlyOneAxisWrapsAFrameAndTheTestIsInclusive) {
    struct Case {
        float in[3];
        bool wrapped;
        float out[3];
    };
    const Case cases[] = {
        {{1.0f, 0, 0}, true, {-1.0f, 0, 0}},    {{-1.0f, 0, 0}, true, {1.0f, 0, 0}},
        {{1.5f, 0, 1.5f}, true, {-0.5f, 0, 1.5f}},  // x first, z in a later frame
        {{0.5f, 0, -1.0f}, true, {0.5f, 0, 1.0f}}, {{0.99f, 5, 0.99f}, false, {0.99f, 5, 0.99f}},
    };
    for (const Case& c : cases) {
        float l[3] = {c.in[0], c.in[1], c.in[2]};
        EXPECT_EQ(WrapOneAxis(l), c.wrapped) << c.in[0] << "," << c.in[2];
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(l[k], c.out[k]);
    }
    // Depth -1 gives the first alpha and depth 1 the second. The factor 0.003922 is about 1/255
    // and brings the 0 to 255 range down to 0 to 1; for 255 the product is 1.00011, a touch above
    // 1.
    EXPECT_FLOAT_EQ(DepthAlpha(-1.0f, 255, 92), 255 * 0.003922f);
    EXPECT_FLOAT_EQ(DepthAlpha(1.0f, 255, 92), 92 * 0.003922f);
    EXPECT_FLOAT_EQ(DepthAlpha(7.0f, 255, 92), 92 * 0.003922f) << "depth clamped to the box";
}

TEST_F(Volume, ACollapsedBoxLeavesTheDropsAloneAndNoCameraSkipsTheFrame) {
    auto* rain = Make<CActRain2Manager>(kActionIdRain2Manager);
    ASSERT_NE(rain, nullptr);
    rain->PostUpdate();
    // The first update builds the drops with the default box. The copy of the first four is what
    // the collapsed frame is compared with.
    RainStreakDrop before[4];
    std::memcpy(before, rain->m_drops, sizeof before);
    std::vector<uint32_t> w = Words(&kRain2Defaults, sizeof kRain2Defaults);
    w[1] = WeatherWord(0.5f);  // one size below 1: all three collapse
    Queue(rain, w, 0);
    rain->PostUpdate();
    EXPECT_TRUE(rain->m_skipDrops);
    // A comparison of bytes covers each field of the four drops, so a frame that merely rewrote a
    // velocity or an alpha would show too.
    EXPECT_EQ(std::memcmp(before, rain->m_drops, sizeof before), 0);
    for (float f : rain->m_drops[0].position) EXPECT_TRUE(std::isfinite(f));
    // The camera pointer is global, so it is put back right after the one update that runs without
    // it, before anything else can read it. A failure inside Queue returns only from Queue, so the
    // line that restores it is still reached.
    CActionCameraManager* saved = g_pActionCameraManager;
    g_pActionCameraManager = nullptr;
    Queue(rain, w, 0);
    rain->PostUpdate();
    g_pActionCameraManager = saved;
    // The frame is skipped, but its request is used up all the same; otherwise requests would pile
    // up while there is no camera.
    EXPECT_EQ(rain->RequestCount(), 0);
}

TEST_F(Volume, DropCountsBeyondTheArraysUseTheArrays) {
    auto* rain2 = Make<CActRain2Manager>(kActionIdRain2Manager);
    ASSERT_NE(rain2, nullptr);
    std::vector<uint32_t> w = Words(&kRain2Defaults, sizeof kRain2Defaults);
    // Word 7 is the drop count. UsedDrops limits it at both ends: 100000 comes down to the array
    // size, and -4, stored as its unsigned bit pattern and read back as a signed number, comes up
    // to 0. Without the limits the loops over the drops would leave the array.
    w[7] = 100000;
    Queue(rain2, w, 0);
    rain2->PostUpdate();
    EXPECT_EQ(rain2->UsedDrops(), CActRain2Manager::kDrops);
    w[7] = uint32_t(-4);
    Queue(rain2, w, 0);
    rain2->PostUpdate();
    EXPECT_EQ(rain2->UsedDrops(), 0);
    GlobalSnowParams() = kSnowDefaults;
    // The snow's parameters are global and not part of the manager, so they can be set before the
    // manager exists. The count is read here without any update.
    GlobalSnowParams().flakeCount = 501;
    auto* snow = Make<CActSnowManager>(kActionIdSnowManager);
    ASSERT_NE(snow, nullptr);
    EXPECT_EQ(snow->UsedFlakes(), CActSnowManager::kFlakes);
    // The global parameters outlive the test, so they go back to the defaults for whichever test
    // runs next.
    GlobalSnowParams() = kSnowDefaults;
}

TEST_F(Volume, AJumpOfTheBoxCarriesTheDropsAndSmallMovesLeaveThemInTheWorld) {
    auto* rain = Make<CActRain2Manager>(kActionIdRain2Manager);
    ASSERT_NE(rain, nullptr);
    rain->PostUpdate();
    // The camera goes to x = 0.5 and the box's shift is not passed on to the drops: follow stays
    // 0, and the drops keep their places in the world while the box slides over them.
    Place(0.5f, 1, 0, 0.5f, 1, 10);
    rain->PostUpdate();
    EXPECT_EQ(rain->m_volume.follow[0], 0.0f);
    // All three axes move at once, which counts as a jump. From (0.5, 1, 0) to (5.5, 1.5, 0.5) the
    // follow is (5, 0.5, 0.5): it is measured from the frame before, since from the start of the
    // test x would give 5.5.
    Place(5.5f, 1.5f, 0.5f, 5.5f, 1.5f, 10.5f);
    rain->PostUpdate();
    EXPECT_FLOAT_EQ(rain->m_volume.follow[0], 5.0f);
    EXPECT_FLOAT_EQ(rain->m_volume.follow[1], 0.5f);
    EXPECT_FLOAT_EQ(rain->m_volume.follow[2], 0.5f);
}

TEST_F(Volume, ChangingTheColourKeepsTheDropsAndChangingTheFallSpeedRebuildsThem) {
    auto* rain = Make<CActRain2Manager>(kActionIdRain2Manager);
    ASSERT_NE(rain, nullptr);
    rain->PostUpdate();
    std::vector<uint32_t> w = Words(&kRain2Defaults, sizeof kRain2Defaults);
    w[14] = 200;
    w[19] = 3;
    Queue(rain, w, 0);
    // The speed is read after the request is queued but before the update that takes it, so it is
    // the old drop's speed. The exact comparison below holds only if the drop was not built again,
    // as a new one draws a new speed from the generator.
    const float vy = rain->m_drops[0].velocity[1];
    rain->PostUpdate();
    EXPECT_EQ(rain->m_drops[0].velocity[1], vy);
    // Words 8 and 9 are the upper and lower ends of the fall speed. Changing them builds the drops
    // again, and each new speed lies between the two, here from -6 to -5.
    w[8] = WeatherWord(-5.0f);
    w[9] = WeatherWord(-6.0f);
    Queue(rain, w, 0);
    rain->PostUpdate();
    EXPECT_LE(rain->m_drops[0].velocity[1], -5.0f);
    EXPECT_GE(rain->m_drops[0].velocity[1], -6.0f);
}

// A rebuilt drop starts on the top face from the first two generator steps and takes its velocity from
// the two after them, in both camera-volume rains.
TEST_F(Volume, ARebuiltDropTakesItsTopFacePointBeforeItsVelocity) {
    constexpr uint32_t kSeed = 4321;
    // The generator's steps are replayed here: 15 bits of state, scaled to 0 to 1 with both ends
    // included. From 4321 the states are 6964, 2243, 26942 and 29205, so r is about 0.213, 0.068,
    // 0.822 and 0.891.
    uint32_t state = kSeed;
    float r[4];
    for (float& v : r) {
        state = (state * 85u + 127u) & 0x7FFFu;
        v = float(state) / 32767.0f;
    }
    // The fourth number picks the fall speed between the two ends: 0 gives -0.02, 1 gives -0.01,
    // and 0.891 gives about -0.0111. The third is an angle on a circle of radius 0.5, so each new
    // drop has the same sideways speed and only its direction differs.
    const float fall = r[3] * (-0.01f - -0.02f) + -0.02f;
    const float sideX = 0.5f * std::sin(2.0f * 3.14159265f * r[2]);
    const float sideZ = 0.5f * std::cos(2.0f * 3.14159265f * r[2]);
    // The position is taken back into box space, where the first two numbers map from 0..1 to
    // -1..1: 0.213 gives x = -0.575 and 0.068 gives z = -0.863. The drop's height is not compared.
    // The velocity is compared as it is, in world space.
    auto check = [&](const char* name, const WeatherEyeVolume& volume, const float* position, const float* velocity) {
        float local[3];
        weather::MatPoint(local, volume.inverse, position[0], position[1], position[2]);
        EXPECT_NEAR(local[0], 2.0f * r[0] - 1.0f, 1e-4f) << name;
        EXPECT_NEAR(local[2], 2.0f * r[1] - 1.0f, 1e-4f) << name;
        EXPECT_NEAR(velocity[0], sideX, 1e-4f) << name;
        EXPECT_NEAR(velocity[2], sideZ, 1e-4f) << name;
        EXPECT_NEAR(velocity[1], fall, 1e-4f) << name;
    };
    {
        auto* rain = Make<CActRain2Manager>(kActionIdRain2Manager);
        ASSERT_NE(rain, nullptr);
        std::vector<uint32_t> w = Words(&kRain2Defaults, sizeof kRain2Defaults);
        w[8] = WeatherWord(-0.01f);  // slow: the spread keeps the drop inside the box
        w[9] = WeatherWord(-0.02f);
        Queue(rain, w, 0);
        // The seed is set after the manager is made and the request queued, directly before the
        // update. Any number drawn in between would shift the sequence, and drop 0 would no longer
        // get the first four steps.
        g_Random15State = kSeed;
        rain->PostUpdate();
        check("rain 2", rain->m_volume, rain->m_drops[0].position, rain->m_drops[0].velocity);
        rain->DestroyNow();
    }
    {
        // The third rain plays its drops as particles, so the particle manager is created before
        // it.
        auto* ptc = dynamic_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
        ASSERT_NE(ptc, nullptr);
        auto* rain = Make<CActRain3Manager>(kActionIdRain3Manager);
        ASSERT_NE(rain, nullptr);
        std::vector<uint32_t> w = Words(&kRain3Defaults, sizeof kRain3Defaults);
        // The third rain's block holds the two fall speeds at words 7 and 8, one word earlier than
        // the second rain's.
        w[7] = WeatherWord(-0.01f);
        w[8] = WeatherWord(-0.02f);
        Queue(rain, w, 0);
        g_Random15State = kSeed;
        rain->PostUpdate();
        check("rain 3", rain->m_volume, rain->m_drops[0].position, rain->m_drops[0].velocity);
    }
}

// With the default fall speeds, new drops and flakes are scattered down their fall by whole frames of it, so
// the box is full from the first frame on, both at the start and when a changed box rebuilds them; they do
// not all start again on the top face as one falling sheet.
TEST_F(Volume, AtTheDefaultSpeedsTheDropsAndFlakesFillTheBoxFromTheFirstFrame) {
    // The particle manager is made once for the whole test; among the three cases it is the third
    // rain that uses it.
    auto* ptc = dynamic_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
    ASSERT_NE(ptc, nullptr);
    GlobalSnowParams() = kSnowDefaults;
    // Heights in box units (1 is the top face) of the used drops or flakes after one update.
    auto heights = [](const WeatherEyeVolume& volume, const auto& items, int32_t used) {
        std::vector<float> y;
        for (int32_t i = 0; i < used; ++i) {
            float l[3];
            weather::MatPoint(l, volume.inverse, items[i].position[0], items[i].position[1], items[i].position[2]);
            y.push_back(l[1]);
        }
        return y;
    };
    // The box is 2 units high, from -1 to 1, so 0.75 lies an eighth of its height below the top.
    // With 400 drops, more than 400 / 5 = 80 must be below that line. A sheet of drops starting on
    // the top face would fail both the spread and the count.
    auto expectSpread = [](const std::vector<float>& y, const std::string& name) {
        ASSERT_FALSE(y.empty()) << name;
        float low = y[0], high = y[0];
        size_t belowTop = 0;  // more than an eighth of the box height below the top face
        for (float v : y) {
            low = std::min(low, v), high = std::max(high, v);
            if (v < 0.75f) ++belowTop;
        }
        EXPECT_GT(high - low, 0.5f) << name << ": heights spread through the box";
        EXPECT_GT(belowTop, y.size() / 5) << name << ": many start well below the top face";
    };
    // One update, then one after a box-size request rebuilds the volume: the heights of both, in that order.
    auto startAndRebuild = [&](auto* manager, std::vector<uint32_t> words, float size, auto items, auto used) {
        manager->PostUpdate();
        std::vector<float> y = heights(manager->m_volume, items(manager), used(manager));
        // Word 2 is one of the box sizes in all three blocks. The other words keep their defaults,
        // so the used count is the same before and after the rebuild, and the caller relies on
        // this when it cuts the list in half.
        words[2] = WeatherWord(size);
        Queue(manager, words, 0);
        manager->PostUpdate();
        const std::vector<float> rebuilt = heights(manager->m_volume, items(manager), used(manager));
        y.insert(y.end(), rebuilt.begin(), rebuilt.end());
        manager->DestroyNow();
        return y;
    };
    // The return type is a reference, so the whole drop array is read in place and not copied.
    // Generic lambdas let the same helper serve both rains, whose managers are different types.
    auto drops = [](auto* m) -> const auto& { return m->m_drops; };
    auto usedDrops = [](auto* m) { return m->UsedDrops(); };
    // Each case makes its manager inside its function, so a manager comes to life when its case
    // runs and is destroyed at the end of it. They do not all exist while the table is being
    // built.
    struct Case {
        const char* name;
        std::function<std::vector<float>()> update;  // one PostUpdate, then one after a box-size request
    };
    const Case cases[] = {
        {"rain 2",
         [&] {
             return startAndRebuild(Make<CActRain2Manager>(kActionIdRain2Manager),
                                    Words(&kRain2Defaults, sizeof kRain2Defaults), 5.0f, drops, usedDrops);
         }},
        {"rain 3",
         [&] {
             return startAndRebuild(Make<CActRain3Manager>(kActionIdRain3Manager),
                                    Words(&kRain3Defaults, sizeof kRain3Defaults), 5.0f, drops, usedDrops);
         }},
        {"snow",
         [&] {
             return startAndRebuild(
                 Make<CActSnowManager>(kActionIdSnowManager), zelk_test::DefaultSnowWords(), 9.0f,
                 [](auto* m) -> const auto& { return m->m_flakes; }, [](auto* m) { return m->UsedFlakes(); });
         }},
    };
    for (const Case& c : cases) {
        const std::vector<float> y = c.update();
        // The first half are the heights at the start, the second half after the rebuild.
        const size_t half = y.size() / 2;
        expectSpread(std::vector<float>(y.begin(), y.begin() + half), std::string(c.name) + " at the start");
        expectSpread(std::vector<float>(y.begin() + half, y.end()), std::string(c.name) + " after a rebuild");
    }
    GlobalSnowParams() = kSnowDefaults;
}

// 180 drops of five points each fill one batch of 175 x 5 = 875 vertices and leave 5 x 5 = 25 for
// a second.
TEST_F(Volume, VisibleDropsAreDrawnAsFivePointStreaksInBatchesOf175) {
    auto* rain = Make<CActRain2Manager>(kActionIdRain2Manager);
    ASSERT_NE(rain, nullptr);
    std::vector<uint32_t> w = Words(&kRain2Defaults, sizeof kRain2Defaults);
    w[20] = 0;  // plain vertex colour
    Queue(rain, w, 0);
    rain->PostUpdate();
    // The request is queued again for the second update, because a frame without one goes back to
    // the default parameters and word 20 would lose its 0.
    Queue(rain, w, 0);
    rain->PostUpdate();
    // The stage's rain map decides which drops show; here every used drop does.
    for (int32_t i = 0; i < 180; ++i) rain->m_visible[i] = i;
    rain->m_visibleCount = 180;
    zelk_test::recording_context recording;
    rain->DrawStreaks();
    const auto draws = recording.draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].count, 875u);
    EXPECT_EQ(draws[1].count, 25u);
    EXPECT_EQ(draws[0].stride, 28u);
    const RainStreakDrop& d = rain->m_drops[0];
    for (int k = 0; k < 5; ++k) {
        // A vertex is 28 bytes: three floats of position, three floats of parameters, then four
        // colour bytes from offset 24, with the red first and the alpha last.
        const uint8_t* v = draws[0].vertices.data() + 28 * k;
        float p[3], param[3];
        std::memcpy(p, v, 12);
        std::memcpy(param, v + 12, 12);
        // The points run from the drop towards its tail, and lengthFactor says how much of that
        // way the streak covers: at 0.5, point 4 would stand halfway to the tail.
        const float t = d.lengthFactor * float(k) / 4.0f;
        EXPECT_NEAR(p[1], d.position[1] + (d.tail[1] - d.position[1]) * t, 1e-4f);
        // The second parameter runs evenly along the streak: 1, 0.5, 0, -0.5, -1.
        EXPECT_FLOAT_EQ(param[1], 1.0f - 0.5f * float(k));
        // Colour and alpha are 0 at both end points, so a streak fades out at either end. The
        // three inner points carry the default red of 20 and the drop's own alpha, cut down to a
        // whole number rather than rounded.
        EXPECT_EQ(v[24], k == 0 || k == 4 ? 0 : 20);
        EXPECT_EQ(v[27], k == 0 || k == 4 ? 0 : uint8_t(int32_t(d.alpha * 255.0f)));
    }
}

TEST_F(Volume, StreaksBuiltOnAWorkerDrawAsTheOnesBuiltAtTheDraw) {
    auto* rain = Make<CActRain2Manager>(kActionIdRain2Manager);
    ASSERT_NE(rain, nullptr);
    std::vector<uint32_t> w = Words(&kRain2Defaults, sizeof kRain2Defaults);
    w[20] = 0;  // plain vertex colour
    Queue(rain, w, 0);
    rain->PostUpdate();
    Queue(rain, w, 0);
    rain->PostUpdate();
    // Joins the vertices of all the batches of one draw, so that two draws can be compared as a
    // single block of bytes.
    auto draw = [&] {
        zelk_test::recording_context recording;
        rain->DrawStreaks();
        std::vector<uint8_t> bytes;
        for (const auto& d : recording.draws()) bytes.insert(bytes.end(), d.vertices.begin(), d.vertices.end());
        return bytes;
    };
    // The calling thread's worker number is kept and put back at the end, since the tests that
    // follow run on this same thread. The handle table is set up before the job system and
    // released after it has stopped.
    const uint32_t savedWorker = vqd::current_thread_block().worker_number;
    ASSERT_EQ(vqd::handle_table_init(256), 0u);
    ASSERT_EQ(vqd::job_system_start(), 0u);
    struct Case {
        const char* what;
        int32_t countAfterStart;  // other drops shown after the job went out; 0 to leave them
    };
    for (const Case& c : {Case{"as started", 0}, Case{"other drops since", 120}}) {
        // The visible list runs backwards, from 179 to 0, so strips built in the order of the drop
        // array instead of the list would come out different.
        for (int32_t i = 0; i < 180; ++i) rain->m_visible[i] = 179 - i;
        rain->m_visibleCount = 180;
        rain->StartStreaks();
        EXPECT_TRUE(rain->m_streaksAhead) << c.what;
        if (c.countAfterStart != 0) {
            vqd::job_finish_all();  // the job has surely built the old ones
            // After the job has built 180 streaks from the backward list, the list changes to 120
            // drops in forward order. The draw has to notice this and build again: the old strips
            // would be wrong in both length and order.
            for (int32_t i = 0; i < c.countAfterStart; ++i) rain->m_visible[i] = i;
            rain->m_visibleCount = c.countAfterStart;
        }
        const std::vector<uint8_t> ahead = draw();
        EXPECT_FALSE(rain->m_streaksAhead) << c.what;
        EXPECT_EQ(draw(), ahead) << c.what << ": a second draw of the frame draws the same strips";
        // The same drops built at the draw, with no job.
        rain->m_streaksReady = false;
        // With the ready flag cleared, this draw has to build the strips itself and gives the
        // reference for the comparison.
        const std::vector<uint8_t> here = draw();
        // The size is checked first, since two empty draws would also compare as equal.
        ASSERT_EQ(here.size(), size_t(rain->m_visibleCount) * CActRain2Manager::kStreakBytes) << c.what;
        EXPECT_EQ(ahead, here) << c.what;
        // The job system's frame is closed after each case, before the next one starts a new job.
        vqd::job_frame_end();
    }
    vqd::job_system_stop();
    vqd::handle_table_release();
    vqd::current_thread_block().worker_number = savedWorker;
}

// The drops' camera projections (their tails' round trips, the wrapped drops' screen points) finished on a
// job worker against the same frames finished on the calling thread: byte for byte, also when the view
// moves on before the worker gets to them (as the camera's own post-update does).
TEST_F(Volume, DropsFinishedOnAWorkerMatchTheOnesFinishedInPlace) {
    zelk_test::recording_context recording;
    vqd::gs_set_perspective_radians(0.9f, 0.1f, 200.0f, 16.0f / 9.0f);
    // Both runs begin from this same generator state. The drops draw their random numbers from it,
    // so without it the two runs could not match byte for byte.
    const uint32_t seed = g_Random15State;
    auto play = [&](bool workers) {
        g_Random15State = seed;
        const float eye0[3] = {0, 1, 0}, at0[3] = {0, 1, 10}, up0[3] = {0, 1, 0};
        // The view and the camera go back to the same start in each run; otherwise the second run
        // would begin where the first one ended, and its first frame would see a large move.
        vqd::gs_set_view_look_at(eye0, at0, up0);
        Place(0, 1, 0, 0, 1, 10);
        std::vector<uint8_t> frames;
        auto* rain = Make<CActRain2Manager>(kActionIdRain2Manager);
        // The lambda returns a value, and ASSERT works only in functions that return nothing, so
        // the null case is checked by hand and gives an empty list. The check for an empty list at
        // the end of the test catches it.
        EXPECT_NE(rain, nullptr);
        if (rain == nullptr) return frames;
        int32_t finishedAhead = 0;
        for (int32_t frame = 0; frame < 90; ++frame) {
            // A slow walk sideways (the drops stay in the world and wrap at the box's sides), a jump now and
            // then (the box carries them).
            const float x = 0.2f * float(frame) + (frame >= 60 ? 5.0f : 0.0f);
            // The extra 5 begins at frame 60 and stays: x is 11.8 at frame 59 and 17.0 at frame
            // 60, and then goes on by 0.2 a frame.
            Place(x, 1.5f, 0.1f * float(frame), x + 0.5f, 1.0f, 10.0f);
            const float eye[3] = {x, 1.5f, 0.1f * float(frame)}, at[3] = {x + 0.5f, 1.0f, 10.0f},
                        up[3] = {0, 1, 0};
            vqd::gs_set_view_look_at(eye, at, up);
            rain->PostUpdate();
            if (rain->m_streaksAhead) ++finishedAhead;
            const float away[3] = {x + 40.0f, 9.0f, -3.0f};
            // The view is moved 40 units away straight after the update, while a worker may still
            // be busy. Work that read the current view instead of the one the update saw would
            // give other bytes than the run without workers.
            vqd::gs_set_view_look_at(away, at, up);
            // The drops are copied only after this wait; before it a worker could still be writing
            // to them.
            rain->WaitStreaks();
            // The run without workers takes place before the job system is started, so it has no
            // job frame to close.
            if (workers) vqd::job_frame_end();
            const auto* bytes = reinterpret_cast<const uint8_t*>(rain->m_drops);
            frames.insert(frames.end(), bytes, bytes + sizeof rain->m_drops);
        }
        // Shows that the two runs really took different paths: none of the frames was handed to a
        // job in the first, and all 90 were in the second. Otherwise equal bytes would prove
        // nothing.
        EXPECT_EQ(finishedAhead, workers ? 90 : 0);
        rain->DestroyNow();
        return frames;
    };
    const std::vector<uint8_t> inPlace = play(false);
    const uint32_t savedWorker = vqd::current_thread_block().worker_number;
    ASSERT_EQ(vqd::handle_table_init(256), 0u);
    ASSERT_EQ(vqd::job_system_start(), 0u);
    const std::vector<uint8_t> ahead = play(true);
    vqd::job_system_stop();
    vqd::handle_table_release();
    vqd::current_thread_block().worker_number = savedWorker;
    ASSERT_EQ(inPlace.size(), ahead.size());
    ASSERT_FALSE(inPlace.empty());
    // The comparison goes one frame at a time, so a failure names the first frame that differs.
    for (size_t at = 0; at < inPlace.size(); at += sizeof(CActRain2Manager::m_drops))
        ASSERT_EQ(std::memcmp(inPlace.data() + at, ahead.data() + at, sizeof(CActRain2Manager::m_drops)), 0)
            << "frame " << at / sizeof(CActRain2Manager::m_drops);
}

TEST_F(Volume, TheThirdRainPlaysOneParticlePerDropAndSwitchingToNoneLeavesThem) {
    auto* ptc = dynamic_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
    ASSERT_NE(ptc, nullptr);
    // Registers a body for each of the eight particle numbers from the base up, so the kind chosen
    // below, base + 4, can be played.
    for (int32_t k = 0; k < 8; ++k) zelk_test::add_ptc_bodies(*ptc, {int32_t(kRain3ParticleBase) + k});
    ASSERT_NE(ptc, nullptr);
    auto* rain = Make<CActRain3Manager>(kActionIdRain3Manager);
    ASSERT_NE(rain, nullptr);
    std::vector<uint32_t> w = Words(&kRain3Defaults, sizeof kRain3Defaults);
    w[19] = 4;
    Queue(rain, w, 0);
    rain->PostUpdate();
    // The count is that of the whole drop array: each drop owns a particle, whether or not it is
    // in view.
    EXPECT_EQ(ptc->CountLive(kRain3ParticleBase + 4), CActRain3Manager::kDrops);
    // None of these three values selects another particle. The live count must stay the same each
    // time: the running particles are neither killed nor started a second time.
    for (int32_t kind : {10, 11, -1}) {
        w[19] = uint32_t(kind);
        Queue(rain, w, 0);
        rain->PostUpdate();
        EXPECT_EQ(ptc->CountLive(kRain3ParticleBase + 4), CActRain3Manager::kDrops) << kind;
    }
    rain->DestroyNow();
    EXPECT_EQ(ptc->LiveCount(), 0u) << "each drop kills its particle";
}

TEST_F(Volume, TheFrontRainNeverTriesInSlowMotionOrWithASteepCamera) {
    auto* front = Make<CActFrontRainManager>(kActionIdFrontRainManager);
    ASSERT_NE(front, nullptr);
    struct Case {
        float step;
        float elevationDegrees;
        bool tries;
    };
    // Only a step of exactly 1 tries; both a slower and a faster one are refused. The limit on the
    // camera's angle lies between 9.5 and 11 degrees and is the same upwards and downwards.
    const Case cases[] = {{0.5f, 0, false}, {2.0f, 0, false}, {1.0f, 11, false}, {1.0f, -11, false}, {1.0f, 9.5f, true},
                          {1.0f, -9.5f, true}};
    for (const Case& c : cases) {
        const float rad = c.elevationDegrees * 3.14159265f / 180.0f;
        // The target is 10 units from the eye along the wanted angle: at 9.5 degrees it is about
        // 1.65 higher and 9.86 ahead.
        Place(0, 1, 0, 0, 1 + 10 * std::sin(rad), 10 * std::cos(rad));
        // The generator's state tells whether a try was made, since a try draws from it and one
        // step turns 1 into 212. The accumulator is cleared as well, so that no case inherits time
        // from the one before.
        g_Random15State = 1;
        front->m_accumulator = 0.0f;
        // A single call need not lead to a try, so each case gets 200.
        for (int i = 0; i < 200; ++i) front->Advance(c.step);
        EXPECT_EQ(g_Random15State != 1, c.tries) << c.step << " at " << c.elevationDegrees;
        EXPECT_EQ(front->m_hidden, 1) << "without a stage it is dry: no band shows";
    }
}

TEST_F(Volume, TheFrontRainDrawsItsBandAsOneSixVertexStrip) {
    auto* front = Make<CActFrontRainManager>(kActionIdFrontRainManager);
    ASSERT_NE(front, nullptr);
    // The band is hidden without a stage, so it is switched on by hand to test the drawing alone.
    front->m_hidden = 0;
    front->m_x = 0.3f;
    zelk_test::recording_context recording;
    front->Draw();
    const auto draws = recording.draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].count, 6u);
    EXPECT_EQ(draws[0].stride, 24u);
    for (int i = 0; i < 6; ++i) {
        const uint8_t* v = draws[0].vertices.data() + 24 * i;
        float u = 0;
        std::memcpy(&u, v + 16, 4);
        // The six vertices are three pairs across the band: an outer edge, the centre, the other
        // edge. Alpha is 192 in the centre and 0 at both edges, so the band fades out sideways,
        // while u goes from 0.03 through 0 to -0.03.
        const bool centre = i == 2 || i == 3;
        EXPECT_EQ(v[15], centre ? 192 : 0) << i;
        EXPECT_FLOAT_EQ(u, centre ? 0.0f : (i < 2 ? 0.03f : -0.03f)) << i;
    }
}

// The record has 23 words, which is 92 bytes: word 8 is the flake count and word 22, the last one,
// the ground lifetime.
TEST(SnowRecord, TheStageRecordIsByteSwappedAndAShortOneGivesTheDefaults) {
    std::vector<uint32_t> w = zelk_test::DefaultSnowWords();
    w[8] = 123;
    w[22] = WeatherWord(4.0f);
    const std::vector<uint8_t> record = zelk_test::BigEndianWords(w);
    EXPECT_TRUE(SetSnowParamsFromStage(record.data(), uint32_t(record.size())));
    EXPECT_EQ(GlobalSnowParams().flakeCount, 123);
    EXPECT_FLOAT_EQ(GlobalSnowParams().groundLifetime, 4.0f);
    // One byte short is enough to refuse the record. The parameters then go back to the defaults,
    // with 300 flakes; the 123 of the good record before does not survive.
    EXPECT_FALSE(SetSnowParamsFromStage(record.data(), 91));
    EXPECT_EQ(GlobalSnowParams().flakeCount, 300);
    uint8_t encoded[92];
    EncodeDefaultSnowRecord(encoded);
    EXPECT_EQ(std::vector<uint8_t>(encoded, encoded + 92), zelk_test::BigEndianWords(zelk_test::DefaultSnowWords()));
}

// The snow editor saves the encoded defaults as the current stage's "SNOW" record of 92 bytes.
TEST_F(Volume, TheDefaultSnowRecordIsSavedAsTheStagesSnowRecord) {
    zelk_test::TempDir dir;
    const std::string root = dir.path() + "/";
    // Writing this small file creates the stage's folder, which the record is later saved into.
    dir.write("middle_file/stage/ST_HAZURO/ARCMN/keep", "");
    plat::os::message_box_control().clear();
    // Without a stage the call reports failure quietly, with no message box.
    EXPECT_FALSE(RegisterDefaultSnowRecord(root.c_str())) << "no stage, nothing to save to";
    EXPECT_TRUE(plat::os::message_box_control().calls().empty());
    auto* stageAction = new CActionStage(7, 12, 4, kActionNoParent);
    ASSERT_NE(stageAction->stageConfig, nullptr);
    // Stage 0 is the one whose folder was made above, as the path of the saved file shows.
    stageAction->m_stageId = 0;
    ASSERT_TRUE(RegisterDefaultSnowRecord(root.c_str()));
    const std::vector<uint8_t> words = zelk_test::BigEndianWords(zelk_test::DefaultSnowWords());
    EXPECT_EQ(dir.read("middle_file/stage/ST_HAZURO/ARCMN/ST_HAZURO_SNOW.sfg"),
              zelk_test::SfgImage("SNOW", std::string(words.begin(), words.end())));
    // A successful save shows exactly one message. The list of calls is shared between tests, so
    // it is emptied before and after.
    EXPECT_EQ(plat::os::message_box_control().calls().size(), 1u);
    plat::os::message_box_control().clear();
}

TEST_F(Volume, FlakesLandOnlyWhereTheGroundTestHitsAndAreDrawnInStripsOf170) {
    GlobalSnowParams() = kSnowDefaults;
    // One flake more than a strip holds: 170 x 6 = 1020 vertices in the first strip and 6 in the
    // second.
    GlobalSnowParams().flakeCount = 171;
    auto* snow = Make<CActSnowManager>(kActionIdSnowManager);
    ASSERT_NE(snow, nullptr);
    for (int i = 0; i < 120; ++i) snow->PostUpdate();
    for (int32_t i = 0; i < snow->UsedFlakes(); ++i) EXPECT_EQ(snow->m_flakes[i].landed, 0) << "no ground, no landing";
    ASSERT_EQ(snow->m_visibleCount, 171);
    // Gives the snow a texture to draw with; -1 further down takes it away again.
    snow->m_textureOverride = 5;
    zelk_test::recording_context recording;
    snow->Draw();
    const auto draws = recording.draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].count, 1020u);
    EXPECT_EQ(draws[1].count, 6u);
    // The first and last vertex of a flake repeat their neighbours (degenerate joins).
    EXPECT_EQ(std::memcmp(draws[0].vertices.data(), draws[0].vertices.data() + 24, 24), 0);
    EXPECT_EQ(std::memcmp(draws[0].vertices.data() + 96, draws[0].vertices.data() + 120, 24), 0);
    snow->m_textureOverride = -1;
    recording.clear();
    snow->Draw();
    EXPECT_TRUE(recording.draws().empty()) << "no texture yet: simulated, not drawn";
    GlobalSnowParams() = kSnowDefaults;
}

// The flakes take one light: the enabled stage light nearest the box centre among those that reach the sphere
// around the box (radius |box size|), not only those that reach the centre itself. The flakes are built in view
// space, so the light reaches its slot in view space; the second slot stays neutral.
TEST_F(Volume, TheFlakesAreLitByTheOneStageLightNearestTheSphereAroundTheBox) {
    GlobalSnowParams() = kSnowDefaults;
    GlobalSnowParams().flakeCount = 1;
    auto* snow = Make<CActSnowManager>(kActionIdSnowManager);
    ASSERT_NE(snow, nullptr);
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    snow->PostUpdate();
    ASSERT_EQ(snow->m_visibleCount, 1);
    snow->m_textureOverride = 5;
    // Points at the box centre inside the manager's own matrix. The manager is not updated again
    // in this test, so the centre stays the same for all the cases.
    const float* c = &snow->m_volume.v[12];
    // The default box is 10 by 8 by 8, which makes the sphere's radius the square root of 228,
    // about 15.1.
    const float radius = std::sqrt(10.0f * 10.0f + 8.0f * 8.0f + 8.0f * 8.0f);
    auto light = [&](uint32_t id, float dx, float dz, float range, uint32_t mask) {
        SLightPointDesc d = {};
        d.light.kind = kLightKindPoint;
        d.light.radius = range;
        d.light.intensity = 1.0f;
        d.light.position[0] = c[0] + dx;
        d.light.position[1] = c[1];
        d.light.position[2] = c[2] + dz;
        d.enabled = 1;
        d.mask = mask;
        d.id = id;
        d.animId = -1;
        return d;
    };
    // In the first case the light stands 18.1 from the centre with a range of 4: it reaches to
    // 14.1, inside the sphere of 15.1 but far from the centre. At 20.1 with the same range it
    // stops at 16.1 and is left out. Of two lights the nearer wins, though it comes second and has
    // the smaller range. The character light is refused for its mask, although it is 1 from the
    // centre.
    struct Case {
        const char* name;
        std::vector<SLightPointDesc> bank;
        int32_t count, id;
    };
    const Case cases[] = {
        {"reaches the sphere, not the centre", {light(4, radius + 3.0f, 0, 4.0f, kPointLightStage)}, 1, 4},
        {"the nearer of two", {light(6, 0, radius + 1.0f, 5.0f, kPointLightStage), light(4, radius - 2.0f, 0, 1.0f, kPointLightStage)}, 1, 4},
        {"out of reach", {light(4, radius + 5.0f, 0, 4.0f, kPointLightStage)}, 0, -1},
        {"a character light", {light(8, 1.0f, 0, 4.0f, 1)}, 0, -1},
    };
    for (const Case& k : cases) {
        for (const SLightPointDesc& d : k.bank) ASSERT_GE(lights->AddBankLight(d), 0) << k.name;
        zelk_test::recording_context recording;
        // A camera away from the world's origin and turned a quarter about y: view and world differ.
        const float view[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 3.0f, -2.0f, 7.0f, 1};
        vqd::gs_set_view_matrix(view);
        snow->Draw();
        EXPECT_EQ(recording.draws().size(), 1u) << k.name;
        // The light slots are read from the render context after the draw, where the flakes' light
        // was left.
        const vqd::render_context* rc = vqd::gs_current_render_context();
        ASSERT_NE(rc, nullptr);
        SLightParam slot2, slot3;
        std::memcpy(&slot2, &rc->light.lightCache[2], sizeof slot2);
        std::memcpy(&slot3, &rc->light.lightCache[3], sizeof slot3);
        EXPECT_EQ(slot3.kind, kLightSlotOff) << k.name;
        if (k.count == 0) {
            EXPECT_EQ(slot2.kind, kLightSlotOff) << k.name;
        } else {
            const SLightPointDesc* chosen = nullptr;
            for (const SLightPointDesc& d : k.bank)
                if (int32_t(d.id) == k.id) chosen = &d;
            ASSERT_NE(chosen, nullptr) << k.name;
            float expect[3];
            // The expected position uses the view matrix read back from the context, the same one
            // the draw worked with.
            weather::MatPoint(expect, &rc->transform.view.m[0][0], chosen->light.position[0], chosen->light.position[1],
                              chosen->light.position[2]);
            EXPECT_EQ(slot2.kind, kLightKindPoint) << k.name;
            EXPECT_FLOAT_EQ(slot2.radius, chosen->light.radius) << k.name;
            for (int q = 0; q < 3; ++q) EXPECT_NEAR(slot2.position[q], expect[q], 1e-4f) << k.name << " " << q;
            // Guards the test itself: if this view left the light where it was, a light passed on
            // in world space would go unnoticed.
            EXPECT_GT(std::fabs(expect[0] - chosen->light.position[0]) + std::fabs(expect[2] - chosen->light.position[2]), 1.0f)
                << "the camera moves the light";
        }
        // The lights are taken out again, because the cases reuse the same ids and a leftover
        // light could win in the next one.
        for (const SLightPointDesc& d : k.bank) lights->RemoveBankLight(d.id);
    }
    GlobalSnowParams() = kSnowDefaults;
}

// A request that changes a watched value (fall speeds, box size, flake sizes) starts every flake again; one
// that changes anything else (colour, alpha) leaves them where they are. A landed flake with a long ground
// life shows which: only a restart takes it off the ground.
TEST_F(Volume, OnlyAChangedFallSpeedBoxOrFlakeSizeStartsTheFlakesAgain) {
    struct Case {
        const char* name;
        size_t word;
        uint32_t value;
        bool restarts;
    };
    const Case cases[] = {
        {"colour", 16, WeatherWord(200), false},
        {"near alpha", 19, WeatherWord(10), false},
        {"stretch", 7, WeatherWord(3.0f), false},
        {"fall speed", 9, WeatherWord(-5.0f), true},
        {"box size", 0, WeatherWord(12.0f), true},
        {"flake size", 14, WeatherWord(0.2f), true},
    };
    for (const Case& c : cases) {
        GlobalSnowParams() = kSnowDefaults;
        GlobalSnowParams().flakeCount = 1;
        auto* snow = Make<CActSnowManager>(kActionIdSnowManager);
        ASSERT_NE(snow, nullptr) << c.name;
        snow->PostUpdate();
        SnowFlake& f = snow->m_flakes[0];
        // The flake is put on the ground by hand with a life of 100, far longer than the two
        // updates below, so it cannot leave the ground by growing old.
        f.landed = 1;
        f.lifetime = 100.0f;
        std::vector<uint32_t> w = zelk_test::DefaultSnowWords();
        w[c.word] = c.value;
        Queue(snow, w, 0);
        snow->PostUpdate();
        EXPECT_EQ(f.landed, c.restarts ? 0 : 1) << c.name;
        EXPECT_EQ(std::memcmp(&GlobalSnowParams(), w.data(), sizeof(SnowParams)), 0) << c.name << ": the request is taken";
        snow->PostUpdate();
        // Unlike the second rain, the snow does not go back to its defaults in a frame without a
        // request: the last values stay in the global parameters.
        EXPECT_EQ(std::memcmp(&GlobalSnowParams(), w.data(), sizeof(SnowParams)), 0) << c.name << ": and kept without one";
        // The manager has to be gone before the next case, so that its flakes are built afresh
        // from the default parameters.
        StopSnow();
        ASSERT_EQ(GetActionById(kActionIdSnowManager), nullptr);
    }
    GlobalSnowParams() = kSnowDefaults;
}

// Falling flakes move in the world (not stretched: the previous point is the new position) while the camera
// is still, in the world update mode, or when the box jumps in every axis (the jump carries them); only a
// moving camera in the screen mode keeps the previous point behind the flake.
TEST_F(Volume, FlakesMoveInTheWorldUnlessTheCameraMovesInScreenMode) {
    struct Case {
        const char* name;
        int32_t mode;
        float move[3];
        bool world;
    };
    const Case cases[] = {
        {"camera still", 1, {0, 0, 0}, true},
        {"a tiny move counts as still", 1, {0.02f, 0, 0}, true},
        {"moving camera, screen mode", 1, {0.5f, 0, 0}, false},
        {"moving camera, world mode", 0, {0.5f, 0, 0}, true},
        {"a jump in every axis", 1, {5.0f, 0.5f, 0.5f}, true},
    };
    for (const Case& c : cases) {
        Place(0, 1, 0, 0, 1, 10);
        GlobalSnowParams() = kSnowDefaults;
        GlobalSnowParams().flakeCount = 1;
        GlobalSnowParams().updateMode = c.mode;
        auto* snow = Make<CActSnowManager>(kActionIdSnowManager);
        ASSERT_NE(snow, nullptr) << c.name;
        snow->PostUpdate();
        SnowFlake& f = snow->m_flakes[0];
        // The centre is copied and not pointed at, because the second update moves the box.
        const float start[3] = {snow->m_volume.v[12], snow->m_volume.v[13], snow->m_volume.v[14]};
        // The flake starts at the centre of the box with both points together and falls straight
        // down, so what differs after the update comes from the fall and the camera alone.
        for (int k = 0; k < 3; ++k) f.position[k] = f.previous[k] = start[k];
        f.velocity[0] = f.velocity[2] = 0.0f;
        f.velocity[1] = -1.0f;
        f.landed = 0;
        Place(c.move[0], 1 + c.move[1], c.move[2], c.move[0], 1 + c.move[1], 10 + c.move[2]);
        snow->PostUpdate();
        const float* fo = snow->m_volume.follow;
        // One update lasts 1/60, so at speed -1 the flake falls by 0.0167. In the jump case the
        // box's shift of 0.5 is added, which puts it 0.4833 above its start.
        EXPECT_NEAR(f.position[1], start[1] - 1.0f / 60.0f + fo[1], 1e-4f) << c.name;
        for (int k = 0; k < 3; ++k) {
            // Equal points mean that the flake is not stretched. In the remaining case the
            // previous point stays at the start, and the gap between the two points is the
            // stretch.
            if (c.world) {
                EXPECT_FLOAT_EQ(f.previous[k], f.position[k]) << c.name << " " << k;
            } else {
                EXPECT_FLOAT_EQ(f.previous[k], start[k]) << c.name << " " << k;
            }
        }
        if (c.move[0] > 1.0f) {
            EXPECT_FLOAT_EQ(f.position[0], start[0] + c.move[0]) << c.name << ": carried by the jump";
        }
        StopSnow();
    }
    GlobalSnowParams() = kSnowDefaults;
}

TEST_F(Volume, ALandedFlakeFadesOverItsLifetimeThenStartsAgain) {
    GlobalSnowParams() = kSnowDefaults;
    GlobalSnowParams().flakeCount = 1;
    auto* snow = Make<CActSnowManager>(kActionIdSnowManager);
    ASSERT_NE(snow, nullptr);
    snow->PostUpdate();
    SnowFlake& f = snow->m_flakes[0];
    f.landed = 1;
    f.lifetime = 0.51f;  // just over 30 frames
    for (float& a : f.age) a = 0.0f;
    // At 1/60 per update the age is 0.5 after 30 updates, still below 0.51; the 31st brings it to
    // 0.517 and ends the flake's time on the ground.
    for (int i = 0; i < 30; ++i) snow->PostUpdate();
    EXPECT_EQ(f.landed, 1);
    snow->PostUpdate();
    EXPECT_EQ(f.landed, 0) << "past its lifetime the flake starts again at the top";
    f.landed = 1;
    // Each ordered comparison with NaN is false, so a check that asked only whether the age had
    // passed the lifetime would leave the flake on the ground for good.
    f.lifetime = NAN;
    for (float& a : f.age) a = 0.0f;
    snow->PostUpdate();
    EXPECT_EQ(f.landed, 0) << "a lifetime that is not a number ends at once";
    GlobalSnowParams() = kSnowDefaults;
}

TEST_F(Volume, AStageOwnedRainOutlivesTheTimelineStopAndTheStageRemovesIt) {
    // The two rains that have separate start and stop functions for the stage and for the timeline
    // go through the same steps.
    struct Case {
        int32_t id;
        void (*startFromStage)();
        void (*startFromEffect)();
        void (*stopFromEffect)();
        void (*stopFromStage)();
    };
    const Case cases[] = {
        {kActionIdRain2Manager, &StartRain2FromStage, &StartRain2FromEffect, &StopRain2FromEffect, &StopRain2FromStage},
        {kActionIdFrontRainManager, &StartFrontRainFromStage, &StartFrontRainFromEffect, &StopFrontRainFromEffect,
         &StopFrontRainFromStage},
    };
    for (const Case& c : cases) {
        c.startFromEffect();
        ASSERT_NE(GetActionById(c.id), nullptr) << c.id;
        c.stopFromEffect();
        EXPECT_EQ(GetActionById(c.id), nullptr) << "a timeline rain goes with its stop";
        c.startFromStage();
        auto* a = dynamic_cast<CActWeatherRequestManager*>(GetActionById(c.id));
        ASSERT_NE(a, nullptr);
        // The stay mark records that the stage owns the rain, and it is what makes the timeline's
        // stop below leave the rain running.
        EXPECT_EQ(a->m_stay, 1);
        c.startFromEffect();
        // The timeline's start finds the running rain and leaves it in place. It does not take
        // over the ownership either, as the stop that follows has no effect.
        EXPECT_EQ(GetActionById(c.id), a) << "one action at most";
        c.stopFromEffect();
        EXPECT_EQ(GetActionById(c.id), a);
        c.stopFromStage();
        EXPECT_EQ(GetActionById(c.id), nullptr);
    }
    // The snow and the third rain have a single stop that does not ask who started them, so it
    // also removes the ones started by an effect.
    StartSnowFromEffect();
    StartRain3FromEffect();
    EXPECT_NE(GetActionById(kActionIdSnowManager), nullptr);
    EXPECT_NE(GetActionById(kActionIdRain3Manager), nullptr);
    StopSnow();
    StopRain3();
    EXPECT_EQ(GetActionById(kActionIdSnowManager), nullptr);
    EXPECT_EQ(GetActionById(kActionIdRain3Manager), nullptr);
}

}  // namespace weather_volume_test
}  // namespace
