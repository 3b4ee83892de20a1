// The sound elements: a sound-effect cue follows its window and position, a music element waits a bounded
// time for its preloaded stream and shapes its volume with a curve, a spoken line holds the timeline at most
// 601 updates, and a pad vibration starts once per entry into its window.
#include "src/effect/effect_play_sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "platform/sound/control.h"
#include "src/action/action_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/action/snd_auth_sync_controler.h"
#include "src/effect/effect_play_voice.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "src/util/pad_vibration.h"
#include "tests/support/effect_sound_block_writer.h"
#include "tests/support/sound_core_fixture.h"
#include "tests/support/stream_fixture.h"

namespace {
namespace effect_play_sound_test {

using zelk_test::effect_bgm_element;
using zelk_test::effect_bgm_params;
using zelk_test::effect_cmn_element;
using zelk_test::effect_element;
using zelk_test::effect_se_element;
using zelk_test::effect_se_params;
using zelk_test::effect_voice_element;
using zelk_test::effect_voice_params;
using zelk_test::write_effect_elements;

constexpr uint32_t kSheet = 700;
constexpr uint32_t Cue(uint32_t n) { return kSheet << 16 | n; }

struct Made {
    std::vector<uint8_t> bytes;
    CEffectPlayBase* player = nullptr;
    explicit Made(const effect_element& e) : bytes(write_effect_elements({e})), player(CreateEffectPlay(bytes.data())) {}
    ~Made() { DestroyEffectPlay(player); }
    template <typename T>
    T* as() const {
        return dynamic_cast<T*>(player);
    }
    int32_t Update(float t) const { return player->Update(t, nullptr, nullptr, 0, nullptr, 1); }
};

class SoundElement : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        std::vector<zelk_test::TestCue> cues = zelk_test::numbered_cues(3, 0, 0);  // play until stopped
        cues[1].aisac = {"ZOZORIR"};
        cues[2].aisac = {"HACT_P_VOICE", "HACT_CAB_VOICE"};
        WriteSheet("effect_cues", cues);
        InstallTable({{kSheet, "effect_cues"}});
        ASSERT_EQ(snd_cue::LoadSheet(kSheet, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(kSheet));
        stack = vqd::cgs_thread_matrix_stack();
        ASSERT_NE(stack, nullptr);
        stack->load_identity();
    }
    void TearDown() override {
        stack->load_identity();
        SoundCoreTest::TearDown();
    }
    static const snd_sys_cue::voice* VoiceOf(uint32_t handle) { return snd_sys_cue::FindValidVoice(handle); }
    vqd::cmm_matrix_stack* stack = nullptr;
};

TEST_F(SoundElement, ACueWhoseWindowIsOneFramePlaysOnceAndKeepsItsPositionControlAtZero) {
    effect_se_params p;
    p.start = 10;
    p.end = 10;
    p.cue = Cue(1);
    Made se(effect_se_element(p));
    auto* player = se.as<CEffectPlaySE>();
    ASSERT_NE(player, nullptr);
    se.Update(9.0f);
    EXPECT_EQ(player->Handle(), snd_cue::kNoHandle);
    stack->top[12] = 5.0f;
    se.Update(10.0f);
    const snd_sys_cue::voice* v = VoiceOf(player->Handle());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 1);
    EXPECT_NE(player->Flags() & kEffectSeHasPosition, 0u);
    EXPECT_FLOAT_EQ(v->m_position[0], 5.0f);
    EXPECT_EQ(plat::sound::control().player_state(v->m_player).aisac_value("ZOZORIR"), 0.0f);
    se.Update(11.0f);  // left: stopped, and never started again
    EXPECT_EQ(player->Handle(), snd_cue::kNoHandle);
    se.Update(12.0f);
    EXPECT_EQ(player->Handle(), snd_cue::kNoHandle);
}

TEST_F(SoundElement, ACueTakesTheHeatActionVoiceLevelsItListensTo) {
    StartActions();
    auto* voices = dynamic_cast<CActionSoundSysManager*>(CreateAction(kSoundSysManagerActionId, nullptr));
    ASSERT_NE(voices, nullptr);
    voices->m_playerVoiceOverride = 3;   // level 0.2
    voices->m_hostessVoiceOverride = 5;  // level 0.4
    effect_se_params p;
    p.start = 0;
    p.end = 10;
    p.cue = Cue(2);
    Made se(effect_se_element(p));
    se.Update(1.0f);
    const snd_sys_cue::voice* v = VoiceOf(se.as<CEffectPlaySE>()->Handle());
    ASSERT_NE(v, nullptr);
    const auto& state = plat::sound::control().player_state(v->m_player);
    EXPECT_FLOAT_EQ(state.aisac_value("HACT_P_VOICE"), 0.2f);
    EXPECT_FLOAT_EQ(state.aisac_value("HACT_CAB_VOICE"), 0.4f);
}

TEST_F(SoundElement, AnOwnersSheetZeroCueIsItsVoiceAndNeverTheEffectCue) {
    effect_se_params p;
    p.start = 0;
    p.end = 10;
    p.cue = 1;  // sheet 0
    Made se(effect_se_element(p));
    Human* owner = reinterpret_cast<Human*>(this);  // never read without the character sound controller
    se.as<CEffectPlaySE>()->SetOwnerHuman(owner);
    se.Update(1.0f);
    EXPECT_EQ(se.as<CEffectPlaySE>()->Handle(), snd_cue::kNoHandle);
    EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 0);
}

TEST_F(SoundElement, ACueFollowsTheMatrixAndItsWindowAndStopsOnLeavingUnlessKept) {
    struct Case {
        uint32_t flags;
        bool soundsAfter;
    };
    for (const Case c : {Case{0, false}, Case{kEffectSeKeep, true}}) {
        effect_se_params p;
        p.start = 0;
        p.end = 20;
        p.cue = Cue(1);
        p.flags = c.flags | kEffectSeEmitterGiven;
        p.emitter[0] = 2.0f;
        p.emitter[2] = 30.0f;
        Made se(effect_se_element(p));
        auto* player = se.as<CEffectPlaySE>();
        ASSERT_NE(player, nullptr);
        se.Update(0.0f);
        const uint32_t handle = player->Handle();
        const snd_sys_cue::voice* v = VoiceOf(handle);
        ASSERT_NE(v, nullptr) << c.flags;
        EXPECT_EQ(v->m_innerDistance, 2.0f);
        EXPECT_EQ(v->m_outerDistance, 30.0f);
        stack->top[14] = -3.0f;
        se.Update(5.0f);  // moved along, position control a quarter through
        EXPECT_FLOAT_EQ(v->m_position[2], -3.0f);
        EXPECT_FLOAT_EQ(plat::sound::control().player_state(v->m_player).aisac_value("ZOZORIR"), 0.25f);
        se.Update(20.0f);  // the end frame itself still plays
        EXPECT_NE(VoiceOf(handle), nullptr);
        se.Update(21.0f);
        EXPECT_EQ(VoiceOf(handle) != nullptr, c.soundsAfter) << c.flags;
        snd_cue::StopAll(1, 1);
        Step();
        stack->load_identity();
    }
}

TEST_F(SoundElement, AJumpBackBeforeTheStartAndForwardAgainStartsTheCueAgain) {
    effect_se_params p;
    p.start = 10;
    p.end = 50;
    p.cue = Cue(2);
    Made se(effect_se_element(p));
    auto* player = se.as<CEffectPlaySE>();
    se.Update(30.0f);  // jumped into the middle: starts late
    const uint32_t first = player->Handle();
    ASSERT_NE(VoiceOf(first), nullptr);
    se.Update(31.0f);
    EXPECT_EQ(player->Handle(), first);  // not restarted inside the window
    se.Update(5.0f);
    EXPECT_EQ(player->Handle(), snd_cue::kNoHandle);
    Step();  // the stopped voice is let go
    se.Update(20.0f);
    EXPECT_NE(VoiceOf(player->Handle()), nullptr);
}

class Element : public ::testing::Test {
protected:
    void TearDown() override { GetAuthSyncControler().m_enabled = 0; }
};

TEST_F(Element, BlocksWhoseNameOrPointsLeaveThemMakeNoPlayer) {
    struct Case {
        const char* what;
        effect_element element;
        bool made;
    };
    effect_bgm_params bgm;
    bgm.points = {{0, 100}, {30, 50}};
    effect_bgm_params longName = bgm;
    longName.name_size_override = 4000;
    effect_bgm_params fieldSized = bgm;
    fieldSized.name = std::string(300, 'n');
    effect_bgm_params fullName = bgm;
    fullName.name = std::string(255, 'n');  // 256 bytes with its terminator: the whole field
    effect_bgm_params wideName = bgm;
    wideName.name = std::string(256, 'n');  // 260 bytes
    effect_voice_params voice;
    effect_voice_params longVoice = voice;
    longVoice.name_size_override = 1000;
    effect_voice_params fullVoice = voice;
    fullVoice.name = std::string(255, 'v');  // 256 bytes with its terminator: the whole field
    effect_voice_params wideVoice = voice;
    wideVoice.name = std::string(256, 'v');  // 260 bytes
    effect_element cutPoints = effect_bgm_element(bgm);
    cutPoints.block[6] = 0x40000000;  // point count far past the block
    effect_element onePointMore = effect_bgm_element(bgm);
    onePointMore.block[6] = 4;  // two points and a 12-byte name: 28 bytes, where four points take 32
    effect_element nameWordMore = effect_bgm_element(bgm);
    nameWordMore.block[4] += 4;  // the name's last word lies past the block
    effect_element shortSe = effect_se_element({});
    shortSe.block.resize(3);
    effect_se_params withEmitter;
    withEmitter.flags = kEffectSeEmitterGiven;
    effect_element cutEmitter = effect_se_element(withEmitter);
    cutEmitter.block.resize(6);  // emitter values announced but cut
    const Case cases[] = {
        {"music", effect_bgm_element(bgm), true},          {"music name past the block", effect_bgm_element(longName), false},
        {"music name past its field", effect_bgm_element(fieldSized), false}, {"music points past the block", cutPoints, false},
        {"music name filling its field", effect_bgm_element(fullName), true},
        {"music name a word past its field", effect_bgm_element(wideName), false},
        {"music points just past the block", onePointMore, false}, {"music name just past the block", nameWordMore, false},
        {"voice", effect_voice_element(voice), true},      {"voice name past the block", effect_voice_element(longVoice), false},
        {"voice name filling its field", effect_voice_element(fullVoice), true},
        {"voice name past its field", effect_voice_element(wideVoice), false},
        {"sound effect", effect_se_element({}), true},      {"sound effect head cut", shortSe, false},
        {"sound effect emitter cut", cutEmitter, false},
    };
    for (const Case& c : cases) {
        Made m(c.element);
        EXPECT_EQ(m.player != nullptr, c.made) << c.what;
    }
    Made music(effect_bgm_element(bgm));
    ASSERT_NE(music.as<CEffectPlayBGM>(), nullptr);
    EXPECT_STREQ(music.as<CEffectPlayBGM>()->Name(), "bgm_01.adx");
    Made fullMusic(effect_bgm_element(fullName));
    ASSERT_NE(fullMusic.as<CEffectPlayBGM>(), nullptr);
    EXPECT_EQ(std::string(fullMusic.as<CEffectPlayBGM>()->Name()), fullName.name);
    effect_bgm_params unterminated = bgm;  // 256 name bytes with no terminator among them
    unterminated.name = std::string(256, 'n');
    unterminated.name_size_override = 256;
    Made cut(effect_bgm_element(unterminated));
    ASSERT_NE(cut.as<CEffectPlayBGM>(), nullptr);
    EXPECT_EQ(std::string(cut.as<CEffectPlayBGM>()->Name()), std::string(255, 'n'));
    EXPECT_EQ(music.player->GetTypeId(), 11);
    Made line(effect_voice_element(voice));
    EXPECT_STREQ(line.as<CEffectPlayVoice>()->Name(), "voice_01.adx");
    Made full(effect_voice_element(fullVoice));
    ASSERT_NE(full.as<CEffectPlayVoice>(), nullptr);
    EXPECT_EQ(std::string(full.as<CEffectPlayVoice>()->Name()), fullVoice.name);
}

TEST_F(Element, TheVolumeCurveNeverReadsBeforeItsFirstPointAndStepsOneSegmentPerCall) {
    effect_bgm_params p;
    p.points = {{10, 80}, {20, 40}, {40, 100}};
    Made m(effect_bgm_element(p));
    auto* music = m.as<CEffectPlayBGM>();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->CurveAt(-1.0f), 80.0f);
    EXPECT_EQ(music->CurveAt(5.0f), 80.0f);  // before the first point: its volume holds
    EXPECT_EQ(music->CurveAt(10.0f), 80.0f);
    EXPECT_EQ(music->CurveAt(15.0f), 60.0f);
    EXPECT_EQ(music->CurveAt(30.0f), 70.0f);  // one step: now between the second and the third point
    EXPECT_EQ(music->CurveAt(40.0f), 100.0f);
}

TEST_F(Element, MusicWaitsAtMostSixHundredFramesForItsPreloadedStreamThenGivesUp) {
    effect_bgm_params p;
    p.start = 10;
    p.points = {{0, 100}, {30, 50}};
    Made m(effect_bgm_element(p));
    int32_t held = 0;
    while (m.Update(12.0f) == 1 && held < 1000) ++held;
    EXPECT_EQ(held, 601);
    EXPECT_EQ(m.Update(13.0f), 0);  // given up for this entry: the window is not entered again
    EXPECT_EQ(m.as<CEffectPlayBGM>()->Handle(), snd_stream::kNoHandle);
    // While the cut-scene follows its own sound stream the element does nothing, not even wait.
    Made other(effect_bgm_element(p));
    GetAuthSyncControler().m_enabled = 1;
    EXPECT_EQ(other.Update(12.0f), 0);
    GetAuthSyncControler().m_enabled = 0;
    EXPECT_EQ(other.Update(12.0f), 1);
}

TEST_F(Element, ALineThatIsNeverReadyHoldsTheTimelineSixHundredAndOneUpdates) {
    effect_voice_params p;
    p.start = 0.0f;  // a window at 0 is entered on the first update (the last time starts at -1)
    Made m(effect_voice_element(p));
    int32_t held = 0;
    while (m.Update(0.0f) == 1 && held < 1000) ++held;
    EXPECT_EQ(held, 601);
    EXPECT_EQ(m.Update(0.5f), 0);  // skipped: no second wait inside the window
    EXPECT_EQ(m.as<CEffectPlayVoice>()->Handle(), snd_stream::kNoHandle);
    // Left and entered again: it waits again.
    EXPECT_EQ(m.Update(-5.0f), 0);
    EXPECT_EQ(m.Update(1.0f), 1);
    GetAuthSyncControler().m_enabled = 1;
    EXPECT_EQ(m.Update(1.0f), 0);
}

TEST_F(Element, AVibrationStartsOncePerEntryIntoItsWindow) {
    Brix::reset_pad_vibration();
    Made m(effect_cmn_element(1048, 10.0f, 20.0f, {3, 1, 0}));
    ASSERT_NE(m.as<CEffectPlayVibration>(), nullptr);
    const auto run = [&](float t) {
        if (m.player->IsActive(t)) m.Update(t);
    };
    run(10.0f);
    EXPECT_EQ(Brix::vibration_state.slots[0].state, 3);
    StopPadVibration(0);
    run(11.0f);  // still inside: sent already
    EXPECT_NE(Brix::vibration_state.slots[0].state, 3);
    run(25.0f);
    run(15.0f);  // entered again
    EXPECT_EQ(Brix::vibration_state.slots[0].state, 3);
    StopPadVibration(0);
    // Without its parameters the element plays nothing.
    Made bare(effect_cmn_element(1048, 0.0f, 20.0f, {}));
    ASSERT_NE(bare.player, nullptr);
    if (bare.player->IsActive(1.0f)) bare.Update(1.0f);
    EXPECT_NE(Brix::vibration_state.slots[0].state, 3);
    Brix::reset_pad_vibration();
}

// Music elements over a running stream system: the preloaded stream of the element's name and start.
class MusicElement : public zelk_test::StreamTest {
protected:
    static constexpr const char* kName = "data/sound/stream/bgm_01.adx";
    void SetUp() override {
        StreamTest::SetUp();
        AddStream("data/snda2/stream/bgm_01.adx", 0);  // endless
        snd_stream::Start(snd_stream::kConfigNormal);
    }
    void TearDown() override {
        GetAuthSyncControler().m_enabled = 0;
        StreamTest::TearDown();
    }
    // Preloads the stream for a window starting at `start` and lets it buffer.
    void Preload(float start) {
        GetStreamPreloadPlayers().Bgm().GetList()->AddEntry(kName, start, 0, 0);
        GetStreamPreloadPlayers().Start();
        StreamFrames(2);
    }
    static effect_bgm_params Params(uint32_t mode, uint32_t keep) {
        effect_bgm_params p;
        p.start = 10;
        p.end = 60;
        p.mode = mode;
        p.keep = keep;
        p.points = {{0, 100}, {40, 20}};
        p.name = kName;
        return p;
    }
    // The element's update with the stream system's frame after it; answers what the update answered.
    int32_t Frame(const Made& m, float t) {
        const int32_t r = m.Update(t);
        StreamFrames(1);
        return r;
    }
};

TEST_F(MusicElement, EnteringTheWindowStartsThePreloadedStreamAndTheCurveSetsItsVolume) {
    Preload(10.0f);
    Made m(effect_bgm_element(Params(kEffectBgmStartStop, 0)));
    auto* music = m.as<CEffectPlayBGM>();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(Frame(m, 5.0f), 0);
    EXPECT_EQ(music->Handle(), snd_stream::kNoHandle) << "before the window nothing starts";
    int32_t waited = 0;
    while (Frame(m, 12.0f) == 1 && waited < 20) ++waited;  // a timeline that jumps into the window
    const uint32_t h = music->Handle();
    ASSERT_TRUE(snd_stream::IsValidHandle(h));
    EXPECT_EQ(h, GetStreamPreloadPlayers().Bgm().GetPreloadedHandle(kName, 10.0f, 0)) << "the preloaded entry";
    EXPECT_TRUE(snd_stream::IsStarted(h));
    EXPECT_TRUE(snd_stream::IsActive(h));
    struct Case {
        float t;
        int32_t volume;  // the curve at t - start: 100 at 0 down to 20 at 40
    };
    // Through the last segment to its end, then the last point's volume holds.
    for (const Case c : {Case{20.0f, 80}, Case{30.0f, 60}, Case{40.0f, 40}, Case{49.0f, 22}, Case{55.0f, 20},
                         Case{58.0f, 20}}) {
        EXPECT_EQ(Frame(m, c.t), 0);
        EXPECT_EQ(music->Handle(), h) << c.t;
        EXPECT_EQ(snd_stream::GetVolume(h), c.volume) << c.t;
    }
    // An element that adopts the playing stream with a curve of one point never touches its volume.
    snd_stream::SetVolume(h, 33, 0);
    effect_bgm_params one = Params(kEffectBgmAdopt, 1);
    one.points = {{0, 90}};
    Made single(effect_bgm_element(one));
    EXPECT_EQ(single.as<CEffectPlayBGM>()->Handle(), h) << "adopted by name";
    Frame(single, 25.0f);
    EXPECT_EQ(snd_stream::GetVolume(h), 33);
}

TEST_F(MusicElement, LeavingTheWindowStopsItsStreamUnlessKeptOrStartOnly) {
    struct Case {
        uint32_t mode, keep;
        bool stopped;
    };
    const Case cases[] = {{kEffectBgmStartStop, 0, true}, {kEffectBgmStartStop, 1, false}, {kEffectBgmStartOnly, 0, false}};
    for (const Case& c : cases) {
        snd_stream::StopAll(0);
        StreamFrames(2);
        Preload(10.0f);
        Made m(effect_bgm_element(Params(c.mode, c.keep)));
        for (int i = 0; i < 20 && Frame(m, 15.0f) == 1; ++i) {
        }
        const uint32_t h = m.as<CEffectPlayBGM>()->Handle();
        ASSERT_TRUE(snd_stream::IsActive(h)) << c.mode << " " << c.keep;
        Frame(m, 60.0f);  // the end frame is outside
        StreamFrames(2);
        EXPECT_EQ(!snd_stream::IsActive(h), c.stopped) << c.mode << " " << c.keep;
        EXPECT_EQ(m.as<CEffectPlayBGM>()->Handle() == snd_stream::kNoHandle, c.stopped) << c.mode << " " << c.keep;
    }
}

TEST_F(MusicElement, DestroyingAKeptStreamsElementFadesItOutOverFiveFrames) {
    struct Case {
        uint32_t mode, keep;
        bool fades;
    };
    const Case cases[] = {{kEffectBgmStartOnly, 1, true}, {kEffectBgmStartOnly, 0, false}};
    for (const Case& c : cases) {
        snd_stream::StopAll(0);
        StreamFrames(2);
        Preload(10.0f);
        uint32_t h = snd_stream::kNoHandle;
        {
            Made m(effect_bgm_element(Params(c.mode, c.keep)));
            for (int i = 0; i < 20 && Frame(m, 15.0f) == 1; ++i) {
            }
            Frame(m, 70.0f);  // past the window: still playing in both cases
            h = m.as<CEffectPlayBGM>()->Handle();
            ASSERT_TRUE(snd_stream::IsActive(h)) << c.keep;
        }
        EXPECT_EQ(snd_stream::IsStopping(h), c.fades) << c.keep;
        StreamFrames(2);
        EXPECT_EQ(snd_stream::IsActive(h), true) << "a fade, not a cut: " << c.keep;
        StreamFrames(10);
        EXPECT_EQ(!snd_stream::IsActive(h), c.fades) << c.keep;
    }
}

// Spoken lines over a running stream system: the voice preload player's prepared line of the element's
// name, start and preload value.
class VoiceElement : public zelk_test::StreamTest {
protected:
    static constexpr const char* kName = "data/sound/stream/voice_07.adx";
    static constexpr int32_t kPreloadValue = 0;
    void SetUp() override {
        StreamTest::SetUp();
        AddStream("data/snda2/stream/voice_07.adx", 0);  // endless
        snd_stream::Start(snd_stream::kConfigEvent);  // the cut-scene set-up, with its voice ports
    }
    void TearDown() override {
        GetAuthSyncControler().m_enabled = 0;
        StreamTest::TearDown();
    }
    void Preload(float start) {
        GetStreamPreloadPlayers().Voice().GetList()->AddEntry(kName, start, kPreloadValue, 0);
        GetStreamPreloadPlayers().Start();
        StreamFrames(2);
    }
    static effect_voice_params Params(int32_t volume, int32_t keep) {
        effect_voice_params p;
        p.start = 10;
        p.end = 60;
        p.preload = kPreloadValue;
        p.volume = volume;
        p.keep = keep;
        p.name = kName;
        return p;
    }
    int32_t Frame(const Made& m, float t) {
        const int32_t r = m.Update(t);
        StreamFrames(1);
        return r;
    }
    // The percentage as the line's start computes it: x 0.01 x 100 in single precision, truncated.
    static int32_t StartVolume(int32_t percent) {
        volatile float v = float(percent);
        v = v * 0.01f;
        v = v * 100.0f;
        return int32_t(v);
    }
};

TEST_F(VoiceElement, AReadyLineStartsFromThePreloadPlayerAtItsVolumeAndAJumpInsideTheWindowKeepsIt) {
    // 30 % comes out as 29.999998 in single precision, 7 % as 7 exactly: the truncation shows on the first.
    ASSERT_EQ(StartVolume(30), 29);
    for (const int32_t percent : {30, 7}) {
        SCOPED_TRACE(percent);
        snd_stream::StopAll(0);
        StreamFrames(2);
        GetStreamPreloadPlayers().Voice().GetList()->ClearEntries();
        Preload(10.0f);
        const uint32_t prepared = GetStreamPreloadPlayers().Voice().GetPreloadedHandle(kName, 10.0f, kPreloadValue);
        ASSERT_TRUE(snd_stream::IsPlaying(prepared)) << "the line is ready";
        Made m(effect_voice_element(Params(percent, 0)));
        auto* voice = m.as<CEffectPlayVoice>();
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(Frame(m, 5.0f), 0);
        EXPECT_EQ(voice->Handle(), snd_stream::kNoHandle) << "before the window nothing starts";
        EXPECT_EQ(Frame(m, 12.0f), 0) << "a ready line does not hold the timeline";
        const uint32_t h = voice->Handle();
        ASSERT_TRUE(snd_stream::IsValidHandle(h));
        EXPECT_EQ(h, prepared) << "the prepared stream itself";
        EXPECT_TRUE(snd_stream::IsStarted(h));
        EXPECT_EQ(snd_stream::GetVolume(h), StartVolume(percent));
        // Jumping on inside the window neither restarts nor stops it.
        for (const float t : {30.0f, 20.0f, 59.0f}) {
            EXPECT_EQ(Frame(m, t), 0) << t;
            EXPECT_EQ(voice->Handle(), h) << t;
            EXPECT_TRUE(snd_stream::IsActive(h)) << t;
            EXPECT_FALSE(snd_stream::IsStopping(h)) << t;
        }
    }
}

TEST_F(VoiceElement, LeavingTheWindowStopsTheLineUnlessItIsKept) {
    struct Case {
        float leaveAt;
        int32_t keep;
        bool stopped;
    };
    const Case cases[] = {{60.0f, 0, true}, {3.0f, 0, true}, {60.0f, 1, false}, {3.0f, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.leaveAt) + " keep " + std::to_string(c.keep));
        snd_stream::StopAll(0);
        StreamFrames(2);
        GetStreamPreloadPlayers().Voice().GetList()->ClearEntries();
        Preload(10.0f);
        Made m(effect_voice_element(Params(100, c.keep)));
        EXPECT_EQ(Frame(m, 15.0f), 0);
        const uint32_t h = m.as<CEffectPlayVoice>()->Handle();
        ASSERT_TRUE(snd_stream::IsActive(h));
        EXPECT_EQ(Frame(m, c.leaveAt), 0);  // the end time is outside, as is a jump back before the start
        StreamFrames(2);
        EXPECT_EQ(!snd_stream::IsActive(h), c.stopped);
        EXPECT_EQ(m.as<CEffectPlayVoice>()->Handle() == snd_stream::kNoHandle, c.stopped);
    }
}

}  // namespace effect_play_sound_test
}  // namespace
