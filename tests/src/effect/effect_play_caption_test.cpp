// The character-introduction caption: the four screen-effect requests it makes, its picture's fade and its
// end at 240, the world held still and its own time scale given back, the start taken from the cut-scene's
// caption times, and the element that shows one caption at a time and counts them.
#include "src/effect/effect_play_caption.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_init.h"
#include "platform/gpu/control.h"
#include "src/action/action_event.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/screen_effect_manager.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/recording_context.h"
#include "tests/support/recording_screen_effects.h"

namespace {
namespace effect_play_caption_test {

using zelk_test::effect_cmn_element;
using zelk_test::write_effect_elements;

// A file table whose caption pictures count as loaded once the test says so.
class CaptionFiles : public CEffectFileManager {
public:
    // Overrides just the loaded test and leaves asking for and releasing pictures to the base
    // class, so Exists still reports real requests. A column counts as loaded once a test puts it
    // in the set, and any row other than the caption row reads as not loaded.
    bool IsLoaded(int32_t row, int32_t column) const override {
        return row == kEffectFileCaptionRow && loaded.count(column) != 0;
    }
    std::set<int32_t> loaded;
};

// Puts test objects in three globals (the action manager, the screen-effect slot and the file
// slot) and gives the old ones back afterwards. The recorder and the file table are reached
// through these globals, so they must be in place before an action is created.
class Caption : public ::testing::Test {
protected:
    void SetUp() override {
        savedActions = g_pActionManager;
        g_pActionManager = &actions;
        savedScreen = ScreenEffectManagerSlot();
        ScreenEffectManagerSlot() = &screen;
        savedFiles = EffectFileManagerSlot();
        EffectFileManagerSlot() = &files;
        // The counter is a global that Show reads to pick a caption time and that elements raise,
        // so a value left by an earlier test would change the results here.
        g_CaptionCounter = 0;
        // These are the columns that the tests of this fixture show; a test that shows another
        // column has to add it here and in TearDown.
        for (int32_t column : {0, 1, 3, 4, 5, 8, 9}) SetEffectCaptionName(column, "hero");
    }
    void TearDown() override {
        // Must run while the globals still point at the test objects: a caption that is destroyed
        // stops its four screen effects and gives the time scale back, and those calls have to
        // reach the recorder and this manager.
        actions.DestroyAll();
        g_pActionManager = savedActions;
        ScreenEffectManagerSlot() = savedScreen;
        EffectFileManagerSlot() = savedFiles;
        for (int32_t column : {0, 1, 3, 4, 5, 8, 9}) SetEffectCaptionName(column, "");
    }
    // The cast yields null both when no action was made and when it has another type, so one null
    // check covers both.
    CActEffectIntroduction* MakeAction() {
        return dynamic_cast<CActEffectIntroduction*>(CreateAction(kCaptionActionId, nullptr));
    }
    // A live event action is what makes a caption believe that a cut-scene runs, so it has to
    // exist before Show. The argument tells whether the cut-scene is synced to sound, which
    // decides if its caption times are used.
    CActionEvent* Scene(int32_t soundSync) {
        auto* event = dynamic_cast<CActionEvent*>(CreateAction(kActionIdEvent, nullptr));
        if (event != nullptr) event->soundSync = soundSync;
        return event;
    }
    // Reads a mark on the action, so the pointer must still be valid: ask after a kill, but not
    // after DestroyNow or a flush of the destroy queue.
    static bool Killed(CActionBase* a) { return (a->GetFlags() & kActionFlagKilled) != 0; }

    // Declared first and therefore destroyed last, after the recorder and the file table are gone.
    // That works because TearDown has already emptied it.
    CActionManager actions;
    CActionManager* savedActions = nullptr;
    zelk_test::RecordingScreenEffects screen;
    CScreenEffectManager* savedScreen = nullptr;
    CaptionFiles files;
    CEffectFileManager* savedFiles = nullptr;
};

TEST_F(Caption, TheActionRequestsThreeColourCorrectionsAndAGradation) {
    CActEffectIntroduction* caption = MakeAction();
    ASSERT_NE(caption, nullptr);
    // Creation alone makes the requests; Show has not been called yet. The gradation comes last,
    // which is why the checks on the last request see kind 8.
    EXPECT_EQ(screen.m_requests, 4u);
    EXPECT_EQ(screen.m_lastRequest.kind, 8);
    EXPECT_EQ(screen.m_lastRequest.head[0], 60u);
    EXPECT_FLOAT_EQ(screen.m_lastRequest.start, 30.0f);
    EXPECT_FLOAT_EQ(screen.m_lastRequest.end, 240.0f);
    const auto* gradation = static_cast<const uint8_t*>(screen.m_lastRequest.params);
    int32_t word = 0;
    // The parameters arrive as an untyped block, so words are copied out by byte offset: an
    // integer at 0 and a float at 116.
    std::memcpy(&word, gradation, 4);
    EXPECT_EQ(word, 48);
    float half = 0;
    std::memcpy(&half, gradation + 116, 4);
    EXPECT_FLOAT_EQ(half, 0.5f);
    // The three corrections took the first three slots of the colour correction.
    ASSERT_NE(screen.Effect(kScreenEffectColorCorrect), nullptr);
    // Slot 2 filled and slot 3 empty together pin the count at three, since slots are taken from 0
    // upwards.
    EXPECT_NE(screen.Effect(kScreenEffectColorCorrect)->Slot(2), nullptr);
    EXPECT_EQ(screen.Effect(kScreenEffectColorCorrect)->Slot(3), nullptr);
    // The ids equal the slots because nothing else had asked for a colour correction before.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(caption->RequestId(i), i);
    caption->DestroyNow();
    // Destroying the action must stop what it started, one stop for each of the four requests,
    // with the gradation last as in the requests.
    EXPECT_EQ(screen.m_stops, 4u);
    EXPECT_EQ(screen.m_lastStopKind, 8);
}

TEST_F(Caption, TheColourCorrectionsStartFromTheirDefaults) {
    CActEffectIntroduction* caption = MakeAction();
    ASSERT_NE(caption, nullptr);
    ColorCorrectParams defaults;
    defaults.Reset();
    // Holds pointers into the recorder's own list, in request order, and is used up before any
    // further request is made.
    std::vector<const zelk_test::RecordingScreenEffects::RequestCall*> corrections;
    for (const auto& call : screen.m_calls)
        if (call.kind == kScreenEffectColorCorrect) corrections.push_back(&call);
    ASSERT_EQ(corrections.size(), 3u);
    // Words the caption leaves alone keep the block's defaults: tone 0's gamma, the glow sigma, the coverage.
    const uint32_t gamma = offsetof(ColorCorrectParams, tone) + offsetof(ColorTone, gamma);
    const uint32_t sigma = offsetof(ColorCorrectParams, glowSigma);
    const uint32_t coverage = offsetof(ColorCorrectParams, coverageThreshold);
    for (const auto* call : corrections) {
        // Guards the copies below, which read at offsets up to the end of the parameter block.
        ASSERT_GE(call->record.size(), sizeof(ColorCorrectParams));
        float word = 0.0f;
        std::memcpy(&word, call->record.data() + gamma, 4);
        EXPECT_FLOAT_EQ(word, defaults.tone[0].gamma[0]);
        std::memcpy(&word, call->record.data() + sigma, 4);
        EXPECT_FLOAT_EQ(word, defaults.glowSigma);
        std::memcpy(&word, call->record.data() + coverage, 4);
        EXPECT_FLOAT_EQ(word, defaults.coverageThreshold);
    }
    // The named words are still the caption's own.
    int32_t first = 0;
    // Index 2 is the third correction requested. Its first word and the float at byte 288 are
    // values that the caption writes over the defaults.
    std::memcpy(&first, corrections[2]->record.data(), 4);
    EXPECT_EQ(first, 232);
    float level = 0.0f;
    std::memcpy(&level, corrections[2]->record.data() + 288, 4);
    EXPECT_FLOAT_EQ(level, 5.0f);
}

TEST_F(Caption, ThePictureFadesInFromSixtyAndTheActionEndsAtTwoHundredForty) {
    CActEffectIntroduction* caption = MakeAction();
    ASSERT_NE(caption, nullptr);
    caption->Show(4);
    EXPECT_TRUE(files.Exists(kEffectFileCaptionRow, 4));
    caption->PostUpdate();
    // Time stands still until the picture is there, so a slow load shortens neither the fade nor
    // the 240 frames.
    EXPECT_FLOAT_EQ(caption->FrameTime(), 0.0f);  // the picture has not loaded: nothing runs
    files.loaded.insert(4);
    std::vector<std::pair<float, float>> alphas;  // (caption time, alpha)
    for (int frame = 0; frame < 240; ++frame) {
        // Read before PostUpdate, because that call works out the alpha for the current time and
        // then moves the time on. Reading it afterwards would pair each alpha with the next frame.
        const float t = caption->FrameTime();
        caption->PostUpdate();
        alphas.push_back({t, caption->Alpha()});
    }
    // The 240 calls ran at times 0 to 239, so the end has not been seen yet although the time now
    // stands at 240.
    EXPECT_FALSE(Killed(caption)) << "alive at 239";
    EXPECT_FLOAT_EQ(screen.m_lastTime, 239.0f);
    // The fade takes 15 frames from 60: at 66 the alpha is (66 - 60) / 15 = 0.4, and at 75 it
    // reaches 1 and stays there. No fade-out comes before the end.
    const struct {
        int frame;
        float alpha;
    } expect[] = {{0, 0.0f}, {60, 0.0f}, {66, 0.4f}, {75, 1.0f}, {150, 1.0f}, {239, 1.0f}};
    for (const auto& e : expect) EXPECT_NEAR(alphas[size_t(e.frame)].second, e.alpha, 1e-6) << e.frame;
    caption->PostUpdate();
    EXPECT_TRUE(Killed(caption)) << "killed at 240";
}

TEST_F(Caption, ShowingDuringACutSceneHoldsTheWorldAndGivesItsOwnScaleBack) {
    ASSERT_NE(Scene(0), nullptr);
    // The requested scale (0.5) and the scale in force (0.25) differ on purpose: the caption has
    // to save the requested one, or the world would come back at a value that was merely passing.
    actions.SetTimeScale(0, 0.5f);
    actions.m_groupScale[0] = 0.25f;  // the scale in force may still be on its way
    CActEffectIntroduction* caption = MakeAction();
    caption->Show(1);
    // Both bits are clear: the world is held, and the cut-scene is not sound-synced, so no caption
    // time is looked up.
    EXPECT_EQ(caption->StateFlags() & (kCaptionNoPause | kCaptionSoundTime), 0);
    EXPECT_FLOAT_EQ(actions.m_requestedGroupScale[0], 0.0f);
    EXPECT_FLOAT_EQ(caption->SavedTimeScale(), 0.5f);
    caption->DestroyNow();
    EXPECT_FLOAT_EQ(actions.m_requestedGroupScale[0], 0.5f);
}

TEST_F(Caption, WithoutACutSceneTheWorldRuns) {
    // With no event action there is nothing to hold, so the requested scale reads 0.75 while the
    // caption shows and after it is destroyed.
    actions.SetTimeScale(0, 0.75f);
    CActEffectIntroduction* caption = MakeAction();
    caption->Show(1);
    EXPECT_NE(caption->StateFlags() & kCaptionNoPause, 0);
    EXPECT_FLOAT_EQ(actions.m_requestedGroupScale[0], 0.75f);
    caption->DestroyNow();
    EXPECT_FLOAT_EQ(actions.m_requestedGroupScale[0], 0.75f);
}

TEST_F(Caption, ASoundSyncedCaptionStartsAtTheCutScenesCaptionTime) {
    CActionEvent* event = Scene(1);
    ASSERT_NE(event, nullptr);
    // Two caption times (big-endian count at 16, floats from 32): 12.5 and -3.
    std::vector<uint8_t> table(40, 0);
    // Byte 19 is the lowest byte of the big-endian count at 16 to 19. The table is 40 bytes long:
    // 32 before the times, then two floats of 4.
    table[19] = 2;
    const float times[2] = {12.5f, -3.0f};
    for (int i = 0; i < 2; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &times[i], 4);
        // The table is big-endian, so the bytes are turned round before they are stored: 12.5 is
        // 0x41480000 and must lie in memory as 41 48 00 00.
        bits = __builtin_bswap32(bits);
        std::memcpy(table.data() + 32 + 4 * i, &bits, 4);
    }
    event->SetIntroTable(table.data(), uint32_t(table.size()));
    ASSERT_EQ(event->GetIntroTableCount(), 2u);
    // The counter is the index into the table. 0 finds 12.5 and starts there; 1 finds -3, and a
    // negative time switches the sound time off; 2 is past the two entries, so the sound time
    // stays on with offset 0.
    const struct {
        int32_t counter;
        bool sound;
        float offset;
    } cases[] = {{0, true, 12.5f}, {1, false, 0.0f}, {2, true, 0.0f}};
    for (const auto& c : cases) {
        // Has to be set before Show, which reads it to choose the entry.
        g_CaptionCounter = c.counter;
        CActEffectIntroduction* caption = MakeAction();
        caption->Show(0);
        EXPECT_EQ((caption->StateFlags() & kCaptionSoundTime) != 0, c.sound) << c.counter;
        EXPECT_FLOAT_EQ(caption->StartOffset(), c.offset) << c.counter;
        // Ends this caption so that the next turn tests a new action, with no flags or offset
        // carried over.
        caption->DestroyNow();
    }
}

TEST_F(Caption, CaptionsUpToEightCarryTheirText) {
    // Both texts exist in the tables, so the null text for caption 9 comes from the limit at 8 and
    // not from a missing row.
    zelk_test::ScopedDbTextTables texts({{{1, 97 + 8}, "name eight"}, {{1, 97 + 9}, "name nine"}});
    ASSERT_TRUE(texts.Ready());
    CActEffectIntroduction* caption = MakeAction();
    caption->Show(8);
    ASSERT_NE(caption->Text(), nullptr);
    EXPECT_STREQ(caption->Text(), "name eight");
    // Shown on the same action, so it also proves that a text already held is dropped and not kept
    // from the caption before.
    caption->Show(9);
    EXPECT_EQ(caption->Text(), nullptr);
    EXPECT_FALSE(files.Exists(kEffectFileCaptionRow, 8)) << "the earlier picture is released";
}

struct Element {
    std::vector<uint8_t> bytes;
    CEffectPlayBase* player;
    // The bytes are declared before the player and so are filled first, as the player is created
    // from them. The caption number is the element's one kind word.
    explicit Element(uint32_t caption, float start = 10.0f, float end = 20.0f)
        : bytes(write_effect_elements({effect_cmn_element(1064, start, end, {caption})})),
          player(CreateEffectPlay(bytes.data())) {}
    // Runs before the members are destroyed, so the bytes are still there while the player is
    // taken down.
    ~Element() { DestroyEffectPlay(player); }
    // Does not ask IsActive first as an owner would; the test calls that itself, because here
    // IsActive has effects of its own.
    void Update(float t) const { player->Update(t, nullptr, nullptr, 0, nullptr, 1); }
};

TEST_F(Caption, ElementsShowOneCaptionAtATimeAndCountThem) {
    Element first(3), second(5);
    ASSERT_NE(first.player, nullptr);
    // A leftover value, to show that asking the element before its window sets the counter back to
    // 0, as at the start of a new pass.
    g_CaptionCounter = 7;
    EXPECT_FALSE(first.player->IsActive(0.0f));
    EXPECT_EQ(g_CaptionCounter, 0);
    EXPECT_TRUE(files.Exists(kEffectFileCaptionRow, 3)) << "asked for before its window";
    ASSERT_TRUE(first.player->IsActive(10.0f));
    first.Update(10.0f);
    auto* caption = dynamic_cast<CActEffectIntroduction*>(GetActionById(kCaptionActionId));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Caption(), 3);
    EXPECT_EQ(g_CaptionCounter, 1);
    // A second update inside the same window must find the caption already shown and not count it
    // again.
    first.Update(11.0f);
    EXPECT_EQ(g_CaptionCounter, 1) << "once per pass";
    second.Update(12.0f);
    EXPECT_EQ(caption->Caption(), 3) << "the second waits for the first";
    EXPECT_EQ(g_CaptionCounter, 1);
    first.player->Stop();
    EXPECT_TRUE(Killed(caption));
    EXPECT_FALSE(files.Exists(kEffectFileCaptionRow, 3));
    // Stop marks the action as killed but leaves it in the manager. Flushing takes it out, so the
    // second element can make its own and the lookup below finds the new one.
    actions.FlushDestroyQueue();
    second.Update(13.0f);
    caption = dynamic_cast<CActEffectIntroduction*>(GetActionById(kCaptionActionId));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Caption(), 5);
    EXPECT_EQ(g_CaptionCounter, 2);
}

}  // namespace effect_play_caption_test
}  // namespace

namespace {
namespace effect_play_caption_draw_test {

// Uses the real file manager and a running graphics system, because here the picture must become a
// texture and be drawn.
class CaptionDraw : public ::testing::Test {
protected:
    void SetUp() override {
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        config = gs_test::small_config();
        ASSERT_GE(vqd::gs_init(&config), 0);
        saved = g_pActionManager;
        g_pActionManager = &actions;
        savedFiles = EffectFileManagerSlot();
        EffectFileManagerSlot() = &files;
    }
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = saved;
        EffectFileManagerSlot() = savedFiles;
        // The file table outlives TearDown as a member, so its pictures are released by hand while
        // the graphics system they belong to is still up.
        files.ReleaseRow(kEffectFileCaptionRow);
        vqd::gs_shutdown();
        plat::gpu::control().reset();
    }
    vqd::gs_config config;
    CActionManager actions;
    CActionManager* saved = nullptr;
    CEffectFileManager files;
    CEffectFileManager* savedFiles = nullptr;
};

TEST_F(CaptionDraw, TheNamePictureIsOneQuadAtTheCaptionsAlpha) {
    auto* caption = dynamic_cast<CActEffectIntroduction*>(CreateAction(kCaptionActionId, nullptr));
    ASSERT_NE(caption, nullptr);
    caption->Show(2);
    {
        // Lives in its own block so that it is gone before the second recorder starts, and the
        // draws of the two cannot mix.
        zelk_test::recording_context recorder;
        caption->Draw();
        EXPECT_TRUE(recorder.draws().empty()) << "nothing before the picture is there";
    }
    const std::string dds = zelk_test::small_dds(5);
    // Hands the picture over directly in place of a load from disk, which is enough for IsLoaded
    // to turn true.
    files.StoreData(kEffectFileCaptionRow, 2, dds.data(), uint32_t(dds.size()), "caption02.dds", false);
    ASSERT_TRUE(files.IsLoaded(kEffectFileCaptionRow, 2));
    for (int frame = 0; frame < 67; ++frame) caption->PostUpdate();  // caption time 66: alpha 0.4
    zelk_test::recording_context recorder;
    caption->Draw();
    const std::vector<zelk_test::recorded_draw> draws = recorder.draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].count, 4u);
    ASSERT_EQ(draws[0].stride, 24u);
    // Mirrors the 24-byte stride: 12 bytes of position, 4 of colour and 8 of texture coordinates.
    // Four of them make the 96 bytes compared below.
    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    Vertex v[4];
    ASSERT_EQ(draws[0].vertices.size(), sizeof v);
    std::memcpy(v, draws[0].vertices.data(), sizeof v);
    // The quad is centred on the origin: x runs from -512 to 512, and y starts at -128.
    EXPECT_FLOAT_EQ(v[0].x, -512.0f);
    EXPECT_FLOAT_EQ(v[0].y, -128.0f);
    EXPECT_FLOAT_EQ(v[2].x, 512.0f);
    EXPECT_FLOAT_EQ(v[2].u, 1.0f);
    // The alpha sits in the top byte, 0.4 * 255 = 102, over plain white, so the picture keeps its
    // own colours.
    for (const Vertex& x : v) EXPECT_EQ(x.colour, (102u << 24) | 0xFFFFFFu);
}

}  // namespace effect_play_caption_draw_test
}  // namespace
