// The heat-action clock step (speed by frame rate, whole-frame holds before cuts, jumps), the cut tests,
// the camera rules, the skip and the subtitles.
#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/menu/select_pause.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "src/cse/cse_resident.h"
#include "src/cse/sprite.h"
#include "src/cse/sprite_manager.h"
#include "src/msg/language_index.h"
#include "src/sixaxis_listener.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/wanderer/random15.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/cse_projects.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/par_writer.h"

namespace {
namespace hactb_clock_test {

// The play data keeps pointers to this rig's clock fields and entry row, so tests change those
// directly, and the rig must not be copied or moved. It starts as a running clock at frame 0, set
// up for 60 frames per second.
struct ClockRig {
    float current = 0.0f, next = 0.0f, previous = -kHActFrameEpsilon;
    int32_t whole = 0, active = 1;
    uint32_t flags = 0, conditions = 0, pending = 0;
    HActEntry entry{};
    CHActPlayData play{0, nullptr, nullptr};
    ClockRig() {
        HActClockRef r;
        r.current = &current;
        r.next = &next;
        r.previous = &previous;
        r.wholeFrame = &whole;
        r.flags = &flags;
        r.conditionFlags = &conditions;
        r.pendingConditions = &pending;
        r.active = &active;
        play.SetClock(r);
        play.SetTable(nullptr, 0, &entry);
        play.frameRateMode = 1;
        play.framesPerSecond = 60.0f;
    }
    // One game frame: the play data computes the next frame and the manager advances to it.
    float Frame() {
        // StepClock leaves current alone, so the advance happens here. previous has to take the
        // old value before next replaces it.
        play.StepClock();
        previous = current;
        current = next;
        return current;
    }
};

TEST(HActClockStep, SixtyFramesPerSecondMovesHalfFrames) {
    ClockRig rig;
    std::vector<float> shown = {rig.current};
    for (int i = 0; i < 3; ++i) shown.push_back(rig.Frame());
    // The timeline runs at 30 frames per second, so one game frame at 60 moves it by 30 / 60 =
    // 0.5.
    EXPECT_EQ(shown, (std::vector<float>{0.0f, 0.5f, 1.0f, 1.5f}));
    EXPECT_FLOAT_EQ(rig.play.speed, 0.5f);
}

TEST(HActClockStep, ThirtyFramesPerSecondMovesWholeFrames) {
    ClockRig rig;
    rig.play.frameRateMode = 2;
    rig.play.framesPerSecond = 30.0f;
    EXPECT_FLOAT_EQ(rig.Frame(), 1.0f);
    EXPECT_FLOAT_EQ(rig.Frame(), 2.0f);
}

TEST(HActClockStep, HoldsOnTheWholeFrameBeforeACut) {
    ClockRig rig;
    const uint32_t cuts[] = {100};  // a cut at frame 10
    rig.play.cutList = cuts;
    rig.play.cutCount = 1;
    rig.current = 9.0f;
    std::vector<float> shown = {rig.current};
    // From 9 the step to 9.5 is held back, and the next one goes straight to 10. Without the cut
    // the third value would also be 10, so the hold costs no time.
    for (int i = 0; i < 3; ++i) shown.push_back(rig.Frame());
    // 9.5 is never shown: 9, 9, 10, then half frames again.
    EXPECT_EQ(shown, (std::vector<float>{9.0f, 9.0f, 10.0f, 10.5f}));
}

TEST(HActClockStep, JumpPendingKeepsTheJumpTarget) {
    ClockRig rig;
    rig.next = 42.0f;
    // current is 0, so an ordinary step would put 0.5 into next. With this bit set, the target
    // stays for the manager to advance to.
    rig.flags = kHActPlayJumpPendingBit;
    rig.play.StepClock();
    EXPECT_FLOAT_EQ(rig.next, 42.0f);
}

TEST(HActClockStep, NothingWhilePaused) {
    ClockRig rig;
    rig.active = 0;
    rig.next = 3.0f;
    rig.play.chosenCameraIndex = 2;
    rig.play.StepClock();
    EXPECT_FLOAT_EQ(rig.next, 3.0f);
    // The chosen camera 2 is not taken over either, so a stopped clock holds back the camera as
    // well as the time.
    EXPECT_EQ(rig.play.cameraIndex, -1);
}

TEST(HActClockStep, BattleFinishSlowsToHalf) {
    ClockRig rig;
    rig.play.finishBattlePresent = true;
    EXPECT_FLOAT_EQ(rig.Frame(), 0.25f);
    EXPECT_FLOAT_EQ(rig.play.speed, 0.25f);
}

struct CutCase {
    float x;
    bool cut;
};
TEST(HActClockStep, CutFrameTable) {
    ClockRig rig;
    const uint32_t cuts[] = {100, 125};  // cuts at 10 and 12.5 (13 when rounded)
    rig.play.cutList = cuts;
    rig.play.cutCount = 2;
    // Times in the last frame before a rounded cut count, the cut itself does not: 12.25 and 12.5
    // both lead to 13, while 10.0 is already on its cut. 11.5 leads to 12, which is no cut.
    const CutCase cases[] = {{9.5f, true}, {10.0f, false}, {12.5f, true}, {12.25f, true}, {11.5f, false},
                             {13.5f, false}};
    for (const CutCase& c : cases) EXPECT_EQ(rig.play.IsCutFrame(c.x), c.cut) << c.x;
}

// A camera that stands still until `cutAt`, then jumps somewhere else.
struct Sampler {
    float cutAt;
    static bool Sample(void* ctx, float t, float eye[3], float target[3], float* fov) {
        const auto* s = static_cast<Sampler*>(ctx);
        // Eye and target shift together, so the direction stays the same and only the position
        // shows the jump. A time equal to cutAt already gets the new place.
        const float off = t >= s->cutAt ? 10.0f : 0.0f;
        eye[0] = off; eye[1] = 1.0f; eye[2] = 0.0f;
        target[0] = off; target[1] = 1.0f; target[2] = 5.0f;
        *fov = 1.0f;
        return true;
    }
};

TEST(HActClockStep, CameraCutHoldsLikeACutListEntry) {
    ClockRig rig;
    Sampler sampler{10.0f};
    rig.play.cameraSampler = &Sampler::Sample;
    rig.play.cameraSamplerContext = &sampler;
    // No cut list is set, so the sampler alone causes the hold. The first step, from 8.5 to 9, is
    // an ordinary one.
    rig.current = 8.5f;
    std::vector<float> shown = {rig.current};
    for (int i = 0; i < 4; ++i) shown.push_back(rig.Frame());
    // From 9, the view at 9.5 + 0.5 differs: hold on 9, then release onto 10.
    EXPECT_EQ(shown, (std::vector<float>{8.5f, 9.0f, 9.0f, 10.0f, 10.5f}));
}

TEST(HActClockStep, SpeedChannelsAreSkippedForNormalSpeedOnceSet) {
    ClockRig rig;
    // Marks a speed as already given. A request for the normal speed with true as second argument
    // then leaves 0.3 in place.
    rig.play.speedSet = 1;
    rig.play.speed = 0.3f;
    rig.play.SetSpeed(0.5f, true);  // 0.5 frames per game frame at 60 fps is the normal speed
    EXPECT_FLOAT_EQ(rig.play.speed, 0.3f);
    rig.play.SetSpeed(0.25f, false);
    EXPECT_FLOAT_EQ(rig.play.speed, 0.25f);
    EXPECT_EQ(rig.play.speedSet, 1u);
}

TEST(HActCameraRules, RangeMaskExcludingAllOfEightGivesCameraZero) {
    ClockRig rig;
    std::vector<uint32_t> file(64, 0);
    // The first four words are a 16-byte header, and the event data's word indices count from
    // behind it. Zeros plus a camera count are enough for these rules.
    file[4 + kTevWordCameras] = 8;
    rig.play.SetEventData(reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size() * 4));
    // With all eight cameras excluded there is none to draw, so the rule falls back to 0 and
    // records it as chosen too.
    rig.play.ChooseCameraByRangeMask(0xFF);
    EXPECT_EQ(rig.play.cameraIndex, 0);
    EXPECT_EQ(rig.play.chosenCameraIndex, 0);
}

TEST(HActCameraRules, RangeMaskPicksOnlyAllowedCameras) {
    ClockRig rig;
    std::vector<uint32_t> file(64, 0);
    file[4 + kTevWordCameras] = 4;
    rig.play.SetEventData(reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size() * 4));
    for (uint32_t seed = 0; seed < 64; ++seed) {
        g_Random15State = seed * 977u;
        rig.play.cameraIndex = -1;
        // Camera n is excluded by bit 7 - n. 0xD0 is 1101 0000, so of cameras 0 to 3 only 2 is
        // left, whatever the seed.
        rig.play.ChooseCameraByRangeMask(0xD0);  // bits 7, 6, 4: cameras 0, 1 and 3 excluded
        EXPECT_EQ(rig.play.cameraIndex, 2) << seed;
    }
}

TEST(HActCameraRules, FixedCameraWinsEveryRule) {
    ClockRig rig;
    std::vector<uint32_t> file(64, 0);
    file[4 + kTevWordCameras] = 5;
    rig.play.SetEventData(reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size() * 4));
    rig.entry.flags = kHActEntryFixedCamera;
    // 3 differs from what the rules give without the flag: the last of five cameras is 4, a full
    // mask gives 0, and the plain rule would keep the 1 set below.
    rig.entry.fixedCameraIndex = 3;
    rig.play.ChooseCameraLast();
    EXPECT_EQ(rig.play.cameraIndex, 3);
    rig.play.ChooseCameraByRangeMask(0xFF);
    EXPECT_EQ(rig.play.cameraIndex, 3);
    rig.play.cameraIndex = 1;
    rig.play.ChooseCameraPlain();
    EXPECT_EQ(rig.play.cameraIndex, 3);
}

TEST(HActCameraRules, PlainRuleKeepsAChoiceAndDrawsOtherwise) {
    ClockRig rig;
    std::vector<uint32_t> file(64, 0);
    file[4 + kTevWordCameras] = 3;
    rig.play.SetEventData(reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size() * 4));
    g_Random15State = 1000;
    // Repeats the generator's step: 1000 * 85 + 127 = 85127, whose low 15 bits are 19591. Shifted
    // right by 4 that is 1224, and 1224 % 3 picks camera 0.
    const uint32_t x = (1000u * 85u + 127u) & 0x7FFFu;
    rig.play.ChooseCameraPlain();
    EXPECT_EQ(rig.play.cameraIndex, int32_t(((x >> 4) & 0x7FF) % 3));
    const uint32_t state = g_Random15State;
    // Camera 0 is a choice like the others, so 0 must not be taken for unset.
    rig.play.ChooseCameraPlain();  // kept, and the generator not advanced
    EXPECT_EQ(g_Random15State, state);
    rig.play.ChooseCameraLast();
    EXPECT_EQ(rig.play.cameraIndex, 2);
}

TEST(HActSkip, OnlyWhenAllowed) {
    ClockRig rig;
    // Set once for all three calls: a refused skip leaves the press in place, so the last call can
    // act on it.
    rig.play.skipPressed = true;
    rig.play.UpdateSkip();  // row flag 21 clear: nothing
    EXPECT_EQ(rig.flags & kHActPlayJumpPendingBit, 0u);
    rig.entry.flags = kHActEntryPromptSprite;
    rig.play.noSkip = 1;
    rig.play.UpdateSkip();
    EXPECT_EQ(rig.flags & kHActPlayJumpPendingBit, 0u);
    rig.play.noSkip = 0;
    rig.play.UpdateSkip();
    // A skip does not move current. It sets this bit and next, which StepClock then leaves alone.
    EXPECT_NE(rig.flags & kHActPlayJumpPendingBit, 0u);
    EXPECT_FLOAT_EQ(rig.next, 0.0f);  // no camera: the end is frame 0
}

struct SubtitleCase {
    uint32_t archive;
    float frame;
    bool found;
};
TEST(HActSubtitles, LookupTable) {
    // Start frames are inclusive: archive 9410 has a text at 20.0 and none at 19.5. The archive
    // has to match exactly, so 9409 finds nothing.
    const SubtitleCase cases[] = {{9410, 20.0f, true}, {9410, 90.0f, true}, {9410, 19.5f, false},
                                  {9412, 55.0f, true}, {9482, 20.0f, true}, {9409, 20.0f, false},
                                  {9413, 20.0f, false}, {0, 20.0f, false}};
    for (const SubtitleCase& c : cases)
        EXPECT_EQ(CHActPlayData::FindSubtitle(c.archive, c.frame) != nullptr, c.found) << c.archive << " " << c.frame;
}

}  // namespace hactb_clock_test
}  // namespace

namespace {
namespace hactb_clock_draw_test {

// The 2-D system with the common texture loaded (the pad glyphs' page) and sprite texture 47 present.
class SkipPromptSprites : public ::testing::Test {
protected:
    void SetUp() override {
        projects = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{},
            std::vector<zelk_test::ParMember>{{"about.txt", "x", 0, -1}});
        pack = zelk_test::write_par({{"2d_cse_common.dds", zelk_test::small_dds(3)}});
        mount = vqd::archive_mount((std::string("data/2d/tex_common") + GetLanguageSuffix()).c_str(), pack.data(), pack.size(), 0,
                                   vqd::kArchiveOnMemory);
        ASSERT_NE(mount, 0u);
        SpriteSystemInit();
        CseLoadCommonTexture();
        // The load is asked for first, pumped, and then taken over by UpdateCommonTextures; the id
        // is read only after that.
        zelk_test::CseProjects::Pump();
        UpdateCommonTextures();
        common = CseGetCommonTextureId();
        ASSERT_GE(common, 0);
        GetSpriteManager()->SetTexture(47, kPromptTexture);
    }
    void TearDown() override {
        // Texture and sprites are released before the archive is unmounted, and pack, the memory
        // it is mounted on, outlives both.
        CseReleaseCommonTexture();
        SpriteSystemRelease();
        if (mount != 0) vqd::archive_unmount(mount);
        projects.reset();
    }
    static constexpr int32_t kPromptTexture = 901;
    zelk_test::ScopedGraphics graphics;
    std::unique_ptr<zelk_test::CseProjects> projects;
    std::string pack;
    uint32_t mount = 0;
    int32_t common = -1;
};

// Pad glyph 15 is cell (4, 1) of the common page's 8 x 4 grid.
void ExpectSkipGlyph(const CSprite& sprite, int32_t common) {
    EXPECT_EQ(sprite.m_texture, common);
    const float want[4] = {4.0f / 8, 1.0f / 4, 5.0f / 8, 2.0f / 4};
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(sprite.m_uv[k], want[k]) << k;
}

TEST_F(SkipPromptSprites, ThePromptShowsTexture47AndTheButtonGlyph15KeptUpEveryFrame) {
    hactb_clock_test::ClockRig rig;
    rig.entry.flags = kHActEntryPromptSprite;
    rig.play.CreateSkipPrompt();
    ASSERT_NE(rig.play.skipPromptSprite, nullptr);
    ASSERT_NE(rig.play.skipButtonSprite, nullptr);
    EXPECT_EQ(rig.play.skipPromptSprite->m_texture, kPromptTexture);
    ExpectSkipGlyph(*rig.play.skipButtonSprite, common);
    ASSERT_NE(rig.play.skipListener, nullptr);
    // -1 has all bits set, so the listener claims every button bit; 0xFF sets all eight low axis
    // bits.
    EXPECT_EQ(rig.play.skipListener->m_claim.buttons, -1);
    EXPECT_EQ(rig.play.skipListener->m_claim.axes, 0xFFu);
    ASSERT_NE(rig.play.skipListener->m_name, nullptr);
    EXPECT_STREQ(rig.play.skipListener->m_name, "CHActPlayData::CreateListener_Skip");
    // Another picture in the button (a device change) is replaced by the glyph at the next frame's skip step.
    rig.play.skipButtonSprite->SetTextureHandle(5);
    rig.play.skipButtonSprite->SetUv(0.0f, 0.0f, 1.0f, 1.0f);
    rig.play.UpdateSkip();
    ExpectSkipGlyph(*rig.play.skipButtonSprite, common);
}

TEST(HActSkipPrompt, DrawnInPassTenOnlyWhenSkippingIsAllowed) {
    hactb_clock_test::ClockRig rig;
    zelk_test::ScopedBatchList batch;
    rig.play.CreateSkipPrompt();  // row flag 21 clear: no prompt
    rig.play.Draw(10);
    EXPECT_TRUE(zelk_test::batched_quads().empty());

    rig.entry.flags = kHActEntryPromptSprite;
    rig.play.CreateSkipPrompt();
    rig.play.Draw(4);
    EXPECT_TRUE(zelk_test::batched_quads().empty());
    rig.play.Draw(10);
    const std::vector<zelk_test::DrawnQuad> quads = zelk_test::batched_quads();
    ASSERT_EQ(quads.size(), 2u);
    // Quads are found by width, so their order in the batch does not matter. 128 and 28 are exact
    // in float, which makes == usable.
    const auto find = [&](float width) {
        for (const zelk_test::DrawnQuad& q : quads)
            if (q.width() == width) return q;
        ADD_FAILURE() << "no quad of width " << width;
        return zelk_test::DrawnQuad{};
    };
    // Both anchored at their lower-right corner (UV mode 10).
    const zelk_test::DrawnQuad prompt = find(128.0f);
    EXPECT_FLOAT_EQ(prompt.right(), 1172.0f);
    EXPECT_FLOAT_EQ(prompt.bottom(), 698.0f);
    EXPECT_FLOAT_EQ(prompt.width(), 128.0f);
    EXPECT_FLOAT_EQ(prompt.height(), 64.0f);
    EXPECT_EQ(prompt.priority, 8192u);
    EXPECT_EQ(prompt.colour[0], 0xFFFFFFFFu);
    // The button spans 1080 to 1108 across, inside the prompt's 1044 to 1172.
    const zelk_test::DrawnQuad button = find(28.0f);
    EXPECT_FLOAT_EQ(button.right(), 1108.0f);
    EXPECT_FLOAT_EQ(button.height(), 28.0f);
    // The pause selection covering the screen hides it while it shows.
    CActionManager* savedActions = g_pActionManager;
    auto* actions = new CActionManager();
    g_pActionManager = actions;
    // Built after the global is set, since nothing here hands it to the manager; DestroyAll ends
    // it later.
    auto* pause = new CActionSelectPause(kSelectPauseActionId, 0, 0, kActionNoParent);
    // Busy first and then idle shows that hiding lasts only as long as the flag: the sprites are
    // kept and drawn again.
    for (uint32_t busy : {1u, 0u}) {
        batch.clear();
        pause->m_busy = busy;
        rig.play.Draw(10);
        EXPECT_EQ(zelk_test::batched_quads().size(), busy != 0 ? 0u : 2u) << busy;
    }
    actions->DestroyAll();
    delete actions;
    g_pActionManager = savedActions;
    // A mission that forbids skipping hides the prompt.
    batch.clear();
    // noSkip also counts at draw time, so it hides a prompt that already exists.
    rig.play.noSkip = 1;
    rig.play.Draw(10);
    EXPECT_TRUE(zelk_test::batched_quads().empty());
}

}  // namespace hactb_clock_draw_test
}  // namespace
