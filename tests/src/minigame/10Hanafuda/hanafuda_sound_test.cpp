// The koi-koi cues heard against a started sound core: the cards' own cues and the protagonist's result line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "engine/input/input_keyboard.h"
#include "src/action/action_manager.h"
#include "src/action/action_turn_page.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/input_device_manager.h"
#include "src/minigame/10Hanafuda/hanafuda_agent.h"
#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/minigame/10Hanafuda/hanafuda_game.h"
#include "src/minigame/10Hanafuda/hanafuda_screen.h"
#include "src/minigame/10Hanafuda/hanafuda_table.h"
#include "src/minigame/10Hanafuda/mini10_hanafuda.h"
#include "src/minigame/10Hanafuda/hanafuda_screen.h"
#include "src/minigame/10Hanafuda/hanafuda_table.h"
#include "src/save_data/save_data.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "src/action/action_pause.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "tests/support/sound_core_fixture.h"
#include "tests/support/stream_fixture.h"

namespace {

using namespace mngHanafuda;

constexpr uint32_t kKoiKoiCardSheet = 0x91;
constexpr uint32_t kKoiKoiVoiceSheet = 151;       // protagonist 0
constexpr uint32_t kKoiKoiYakuVoiceSheet = 1241;  // protagonist 0's combination names
constexpr uint32_t kCpuVoiceSheet = 326;          // the opponent of level 0

class HanafudaSound : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("hanafuda_cards", zelk_test::numbered_cues(0x1B));
        WriteSheet("hanafuda_voice", zelk_test::numbered_cues(0x10A));
        WriteSheet("hanafuda_yaku_voice", zelk_test::numbered_cues(0x11));
        WriteSheet("hanafuda_cpu_voice", zelk_test::numbered_cues(4));
        // The table is looked up by id: the sheets in id order.
        InstallTable({{kKoiKoiCardSheet, "hanafuda_cards"},
                      {kKoiKoiVoiceSheet, "hanafuda_voice"},
                      {kCpuVoiceSheet, "hanafuda_cpu_voice"},
                      {kKoiKoiYakuVoiceSheet, "hanafuda_yaku_voice"}});
        for (uint32_t sheet : {kKoiKoiCardSheet, kKoiKoiVoiceSheet, kCpuVoiceSheet, kKoiKoiYakuVoiceSheet}) {
            ASSERT_EQ(snd_cue::LoadSheet(sheet, nullptr, 0, 0), 1) << sheet;
            ASSERT_TRUE(StepUntilReady(sheet));
        }
    }
    // Every voice stopped and given back.
    void Quiet() {
        snd_cue::StopAll(1, 1);
        Frames(3);
    }
    // The cue ids of the voices playing now.
    static std::vector<uint32_t> Playing() {
        std::vector<uint32_t> out;
        for (snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next)
            out.push_back(v->m_cueId);
        return out;
    }
    static bool IsPlaying(uint32_t cue) {
        const std::vector<uint32_t> cues = Playing();
        return std::find(cues.begin(), cues.end(), cue) != cues.end();
    }
};

TEST_F(HanafudaSound, ACardCuesItsStartUnlessAtFullSpeedOrSilentAndCuesItsLandingOrCapture) {
    struct Case {
        const char* name;
        float speed;
        int32_t arrivalSound, silent;
        bool wantStart;
        uint32_t wantArrival;  // 0 none
    };
    const Case kCases[] = {
        {"a move above full speed", 2.0f, 0, 0, false, 0},
        {"a move at full speed", 1.0f, 0, 0, false, 0},
        {"a slower move", 0.5f, 0, 0, true, 0},
        {"a slower silent move", 0.5f, 0, 1, false, 0},
        {"a landing", 2.0f, 1, 0, false, kCardLandCue},
        {"a capture", 2.0f, 2, 0, false, kCardCaptureCue},
        {"a slower capture", 0.5f, 2, 0, true, kCardCaptureCue},
    };
    for (const Case& c : kCases) {
        Quiet();
        ASSERT_TRUE(Playing().empty()) << c.name;
        CCard card;
        const float target[4] = {0.1f, 0.0f, 0.05f, 0.0f};
        card.MoveTo(target, c.speed, 0, 0, c.arrivalSound, c.silent);
        card.Update();  // the move starts
        EXPECT_EQ(IsPlaying(kCardStartCue), c.wantStart) << c.name;
        for (int32_t f = 0; f < 60 && !card.IsIdle(); ++f) card.Update();
        ASSERT_TRUE(card.IsIdle()) << c.name;
        for (uint32_t cue : {kCardLandCue, kCardCaptureCue})
            EXPECT_EQ(IsPlaying(cue), cue == c.wantArrival) << c.name << " " << std::hex << cue;
    }
}

// The game, entered against the sound core, with pad 0 and save data.
class HanafudaResultVoice : public HanafudaSound {
protected:
    void SetUp() override {
        HanafudaSound::SetUp();
        StartActions();
        g_pSaveData = &save;
        vqd::library_context* context = vqd::g_library_context;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        action = dynamic_cast<CActionMini10Hanafuda*>(CreateAction(kHanafudaActionId, nullptr));
        ASSERT_NE(action, nullptr);
        game = action->game;
    }
    void TearDown() override {
        manager_->DestroyAll();
        delete g_pInputDeviceManager;
        vqd::library_context* context = vqd::g_library_context;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_pSaveData = nullptr;
        HanafudaSound::TearDown();
    }
    void Frame(uint32_t pressed = 0) {
        pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        action->PostUpdate();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }

    CSaveData save;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionMini10Hanafuda* action = nullptr;
    CHanafudaGame* game = nullptr;
};

TEST_F(HanafudaResultVoice, TheProtagonistSaysTheResultLineWhenTheSecondLineHasBeenShownItsTime) {
    struct Case {
        int32_t score0, score1;
        uint32_t wantCue;
    };
    constexpr Case kCases[] = {{5, 2, kResultWonCue}, {3, 3, kResultOtherCue}, {0, 4, kResultOtherCue}};
    for (const Case& c : kCases) {
        Quiet();
        ASSERT_TRUE(Playing().empty());
        game->protagonist = 0;
        DestroyOwnedObject(game->players[0]);
        DestroyOwnedObject(game->players[1]);
        game->players[0] = new CHanafudaAgent(0, 0, 0);
        game->players[1] = new CHanafudaAgent(1, 0, 0);
        game->players[0]->score = c.score0;
        game->players[1]->score = c.score1;
        game->state = kStateMatchResult;
        game->step = 0;
        game->timer = 0;
        Frame();                                    // the result panel
        Frame(1u << (ConfirmButtonIndex & 31));     // line 2 at once
        ASSERT_EQ(game->step, 2);
        for (int32_t f = 1; f < kResultLineFrames; ++f) Frame();
        EXPECT_FALSE(IsPlaying(kKoiKoiVoiceSheet << 16 | c.wantCue)) << c.score0 << ":" << c.score1;
        Frame();
        EXPECT_EQ(game->step, 3);
        EXPECT_TRUE(IsPlaying(kKoiKoiVoiceSheet << 16 | c.wantCue)) << c.score0 << ":" << c.score1;
        const uint32_t other = c.wantCue == kResultWonCue ? kResultOtherCue : kResultWonCue;
        EXPECT_FALSE(IsPlaying(kKoiKoiVoiceSheet << 16 | other)) << c.score0 << ":" << c.score1;
    }
}

// A round of a three-round match against the level-0 opponent, protagonist 0 at the table, every card still.
class HanafudaRoundVoices : public HanafudaResultVoice {
protected:
    void SetUp() override {
        HanafudaResultVoice::SetUp();
        HanafudaSettings settings;
        game->StartMatch(settings);
        game->protagonist = 0;
        game->rounds = 3;
        game->round = 1;
        game->dealer = 0;
        game->table->Clear();
        game->deck->Shuffle(kDeckPosition);
        for (int32_t f = 0; f < 3; ++f) game->deck->UpdateCards();
    }
    void EnterState(int32_t state, int32_t player) {
        Quiet();
        game->state = state;
        game->currentPlayer = player;
        game->stepStarted = game->step = game->phase = 0;
        game->wait = 0;
    }
    static uint32_t Yaku(uint32_t cue) { return kKoiKoiYakuVoiceSheet << 16 | cue; }
    static uint32_t Round(uint32_t cue) { return kKoiKoiVoiceSheet << 16 | cue; }
    static uint32_t Cpu(uint32_t cue) { return kCpuVoiceSheet << 16 | cue; }
    // Whether any cue of the protagonist's combination sheet plays.
    static bool AnyYakuVoice() {
        for (uint32_t cue : Playing())
            if (cue >> 16 == kKoiKoiYakuVoiceSheet) return true;
        return false;
    }
};

TEST_F(HanafudaRoundVoices, EachNewCombinationIsAnnouncedWithItsBannerItsCueAndThePlayersLineForTheHuman) {
    struct Case {
        const char* name;
        uint32_t bit;
        int32_t banner;
        uint32_t cue, voice;
    };
    const Case kCases[] = {
        {"five lights", 0x40000000, 1, 0x91001A, 0x01},
        {"four lights", 0x20000000, 2, 0x91001A, 0x02},
        {"rainy four lights", 0x10000000, 4, 0x91001A, 0x03},
        {"three lights", 0x08000000, 3, 0x910019, 0x04},
        {"cherry-viewing sake", 0x04000000, 6, 0x910019, 0x05},
        {"moon-viewing sake", 0x02000000, 7, 0x910019, 0x06},
        {"boar-deer-butterfly", 0x01000000, 5, 0x910019, 0x09},
        {"red poem ribbons", 0x00800000, 8, 0x910019, 0x0A},
        {"blue ribbons", 0x00400000, 9, 0x910019, 0x0B},
        {"animals", 0x00200000, 11, 0x910018, 0x0C},
        {"ribbons", 0x00100000, 10, 0x910018, 0x0D},
        {"chaff", 0x00080000, 12, 0x910018, 0x0E},
    };
    for (int32_t player : {0, 1}) {
        for (const Case& c : kCases) {
            EnterState(kStateAnnounce, player);
            CHanafudaAgent* agent = game->players[player];
            agent->combinations = c.bit;
            agent->announced = 0;
            Frame();  // the new combinations are taken
            Frame();  // no banner runs: the first is announced
            EXPECT_EQ(game->screen->banner, c.banner) << c.name << " of player " << player;
            EXPECT_TRUE(IsPlaying(c.cue)) << c.name << " of player " << player;
            EXPECT_EQ(IsPlaying(Yaku(c.voice)), player == 0) << c.name << " of player " << player;
            if (player == 1) { EXPECT_FALSE(AnyYakuVoice()) << c.name << ": the CPU's combinations are not named"; }
            for (int32_t f = 0; f < 400 && game->state == kStateAnnounce; ++f) Frame();
            EXPECT_EQ(game->state, kStateAfterCapture) << c.name << " of player " << player;
        }
    }
}

TEST_F(HanafudaRoundVoices, TwoNewCombinationsAreAnnouncedOneBannerAfterTheOtherHighestFirst) {
    EnterState(kStateAnnounce, 0);
    game->players[0]->combinations = 0x40000000 | 0x00080000;  // five lights and chaff
    game->players[0]->announced = 0;
    Frame();
    Frame();
    EXPECT_EQ(game->screen->banner, 1);
    EXPECT_TRUE(IsPlaying(Yaku(0x01)));
    int32_t frames = 0;
    while (game->screen->banner == 1 && frames < 400) {
        Frame();
        ++frames;
    }
    EXPECT_GT(frames, 1) << "the second waits for the first banner to end";
    EXPECT_EQ(game->screen->banner, 12);
    EXPECT_EQ(game->state, kStateAnnounce);
    EXPECT_TRUE(IsPlaying(Yaku(0x0E)));
}

TEST_F(HanafudaRoundVoices, ASpecialHandShowsItsBannerAndTheRoundEndsWithTheWinnersRoundVoice) {
    struct Case {
        int32_t phase, player, round;
        int32_t banner;
        uint32_t voice;  // 0: none
        uint32_t roundVoice;  // 0: none (the last round)
    };
    const Case kCases[] = {
        {0, 0, 1, 13, 0x0F, 0x108},  // four of a month
        {1, 0, 1, 14, 0x10, 0x108},  // four pairs
        {0, 1, 1, 13, 0, 0x109},
        {1, 1, 2, 14, 0, 0x109},
        {0, 0, 3, 13, 0x0F, 0},
    };
    for (const Case& c : kCases) {
        EnterState(kStateSpecialHand, c.player);
        game->phase = c.phase;
        game->round = c.round;
        Frame();
        EXPECT_EQ(game->screen->banner, c.banner) << c.phase << "/" << c.player;
        EXPECT_TRUE(IsPlaying(kBigYakuCue)) << c.phase << "/" << c.player;
        if (c.voice != 0)
            EXPECT_TRUE(IsPlaying(Yaku(c.voice))) << c.phase << "/" << c.player;
        else
            EXPECT_FALSE(AnyYakuVoice()) << c.phase << "/" << c.player;
        for (int32_t f = 0; f < 400 && game->step == 0; ++f) Frame();
        ASSERT_EQ(game->step, 1);
        Quiet();
        Frame(1u << (ConfirmButtonIndex & 31));
        EXPECT_EQ(game->state, kStateNextRound);
        for (uint32_t cue : {0x108u, 0x109u})
            EXPECT_EQ(IsPlaying(Round(cue)), cue == c.roundVoice) << c.phase << "/" << c.player << std::hex << " " << cue;
    }
}

TEST_F(HanafudaRoundVoices, ASettledRoundGivesTheWinnersRoundVoiceAndTheOpponentsWonOrLostLineAfterThirtyFrames) {
    struct Case {
        int32_t winner, round;
        uint32_t roundVoice, cpuLine;  // 0: none
    };
    const Case kCases[] = {
        {0, 1, 0x108, 3},  // the opponent lost
        {1, 1, 0x109, 2},  // the opponent won
        {1, 3, 0, 0},      // the last round goes to the result
    };
    for (const Case& c : kCases) {
        EnterState(kStateSettleRound, c.winner);
        game->round = c.round;
        game->delayedCueArmed = 0;
        Frame();
        Quiet();
        Frame(1u << (ConfirmButtonIndex & 31));
        for (uint32_t cue : {0x108u, 0x109u})
            EXPECT_EQ(IsPlaying(Round(cue)), cue == c.roundVoice) << c.winner << "/" << c.round << std::hex << " " << cue;
        for (uint32_t line : {2u, 3u}) EXPECT_FALSE(IsPlaying(Cpu(line))) << "the opponent waits";
        for (int32_t f = 0; f < 31; ++f) Frame();
        for (uint32_t line : {2u, 3u})
            EXPECT_EQ(IsPlaying(Cpu(line)), line == c.cpuLine) << c.winner << "/" << c.round << " line " << line;
        if (c.round == 3) {
            EXPECT_EQ(game->state, kStateMatchResult);
            game->state = kStateRoundStart;
        }
    }
}

// The den's ambience, played on the stream side.
class HanafudaAmbience : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        // The stream side plays the kit's file of the name's stem.
        if (WithAmbienceFile()) AddStream("data/snda2/stream/amb_toba.adx", 0);
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
        StartActions();
        action = dynamic_cast<CActionMini10Hanafuda*>(CreateAction(kHanafudaActionId, nullptr));
        ASSERT_NE(action, nullptr);
        game = action->game;
    }
    virtual bool WithAmbienceFile() const { return true; }
    // Game frames, each followed by the stream side's frame.
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            action->PostUpdate();
            StreamFrames(1);
        }
    }
    CActionMini10Hanafuda* action = nullptr;
    CHanafudaGame* game = nullptr;
};

TEST_F(HanafudaAmbience, TheDensAmbienceStartsOnceThePortsAreReadySettlesAt70AndStopsWithTheGame) {
    Frames(1);
    ASSERT_EQ(game->state, kStateAmbience);
    for (int32_t f = 0; f < 10 && game->state == kStateAmbience; ++f) Frames(1);
    ASSERT_NE(game->state, kStateAmbience);
    ASSERT_NE(game->ambience, -1);
    const uint32_t handle = uint32_t(game->ambience);
    EXPECT_TRUE(snd_stream::IsPlaying(handle));
    StreamFrames(181);
    EXPECT_EQ(snd_stream::GetVolume(handle), 70);
    action->DestroyNow();
    StreamFrames(2);
    EXPECT_FALSE(snd_stream::IsPlaying(handle)) << "leaving the table stops the ambience";
}

TEST_F(HanafudaAmbience, TheForcedEndFadesTheAmbienceOut) {
    for (int32_t f = 0; f < 10 && game->state <= kStateAmbience; ++f) Frames(1);
    ASSERT_NE(game->ambience, -1);
    const uint32_t handle = uint32_t(game->ambience);
    ASSERT_TRUE(snd_stream::IsPlaying(handle));
    game->state = kStateForcedEnd;
    Frames(1);
    EXPECT_TRUE(snd_stream::IsStopping(handle));
    StreamFrames(200);
    EXPECT_FALSE(snd_stream::IsPlaying(handle));
}

class HanafudaNoAmbience : public HanafudaAmbience {
protected:
    bool WithAmbienceFile() const override { return false; }
};

TEST_F(HanafudaNoAmbience, AMissingAmbienceFileLeavesTheTableSilentInsteadOfWaiting) {
    for (int32_t f = 0; f < 20 && game->state <= kStateAmbience; ++f) Frames(1);
    EXPECT_GT(game->state, kStateAmbience);
    EXPECT_EQ(game->ambience, -1);
    EXPECT_EQ(game->timer, 0);
    EXPECT_TRUE(snd_stream::AllPortsIdle()) << "the port is given back";
}

// A visit entered against the sound core with every one of the table's cue sheets on disc.
class HanafudaLeaving : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        std::vector<zelk_test::SoundDefSheet> sheets;
        for (uint32_t sheet : kHanafudaCueSheets) {
            const std::string name = "koikoi_" + std::to_string(sheet);
            WriteSheet(name, zelk_test::numbered_cues(4));
            sheets.push_back({sheet, name});
        }
        // The sheet table is looked up by id in order.
        std::sort(sheets.begin(), sheets.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        InstallTable(sheets);
        StartActions();
        g_pSaveData = &save;
        savedKeyboard = g_pInputKeyboard.load();
        g_pInputKeyboard.store(&keyboard);
        vqd::library_context* context = vqd::g_library_context;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        action = dynamic_cast<CActionMini10Hanafuda*>(CreateAction(kHanafudaActionId, nullptr));
        ASSERT_NE(action, nullptr);
        game = action->game;
    }
    void TearDown() override {
        manager_->DestroyAll();
        delete g_pInputDeviceManager;
        vqd::library_context* context = vqd::g_library_context;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_pInputKeyboard.store(savedKeyboard);
        g_pSaveData = nullptr;
        SoundCoreTest::TearDown();
    }
    // Whether pad slot 0 still polls the listener at its row.
    static bool Polled(const CInputDeviceListener* listener) {
        const CSIXAXISSlot* slot = g_pInputDeviceManager->GetSlot(0);
        for (int32_t i = 0; i < slot->RowCount(int32_t(kHanafudaListenerRow)); ++i)
            if (slot->RowAt(int32_t(kHanafudaListenerRow), i) == listener) return true;
        return false;
    }

    CSaveData save;
    InputKeyboard keyboard{0};
    InputKeyboard* savedKeyboard = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionMini10Hanafuda* action = nullptr;
    CHanafudaGame* game = nullptr;
};

TEST_F(HanafudaLeaving, LeavingTheTableGivesBackTheInputItsSheetsAndTheOpenViewerAndPopsItsSpeedRequest) {
    // With the viewer up, it goes after the table (deferred) and must leave the menus' context, not the table's.
    for (bool viewerOpen : {false, true}) {
        for (int32_t f = 0; f < 600 && game->state != kStateTitle; ++f) {
            action->PostUpdate();
            Frames(1);
        }
        ASSERT_EQ(game->state, kStateTitle) << "the title waits for all fifteen sheets";
        for (uint32_t sheet : kHanafudaCueSheets) ASSERT_NE(snd_cue::FindValidSlot(sheet), nullptr) << sheet;
        EXPECT_EQ(keyboard.m_context, kHanafudaInputContext);
        const CInputDeviceListener* listener = game->listener;
        ASSERT_TRUE(Polled(listener));
        if (viewerOpen) {
            ASSERT_TRUE(game->OpenPageViewer(kRulePictures, kRulePageCount));
            ASSERT_EQ(GetActionById(kTurnPageActionId), game->pageViewer);
        }
        const int32_t requests = manager_->m_speedRequestCount;

        action->DestroyNow();
        Frames(2);
        manager_->FlushDestroyQueue();  // the killed viewer really goes

        EXPECT_EQ(keyboard.m_context, kUiInputContext) << "the menus' context is back, viewer open: " << viewerOpen;
        EXPECT_FALSE(Polled(listener)) << "pad 0 no longer polls the table";
        for (uint32_t sheet : kHanafudaCueSheets) EXPECT_EQ(snd_cue::FindValidSlot(sheet), nullptr) << sheet;
        EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr) << "no viewer outlives the table";
        ASSERT_EQ(manager_->m_speedRequestCount, requests + 1);
        EXPECT_EQ(manager_->m_speedRequests[requests], kSpeedPop);

        action = dynamic_cast<CActionMini10Hanafuda*>(CreateAction(kHanafudaActionId, nullptr));
        ASSERT_NE(action, nullptr);
        game = action->game;
    }
}

}  // namespace
