#include "src/minigame/04Darts/darts_sound.h"

#include <gtest/gtest.h>

#include "src/mission/mission_flags.h"
#include "src/mission/mission_val.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "tests/support/sound_core_fixture.h"
#include "tests/support/stream_fixture.h"

using namespace MGDarts;

TEST(DartsSound, VoiceCuesBySpeaker) {
    struct Row {
        int32_t kind, opponent;
        uint32_t cue;  // from the opponent's side
    };
    const Row rows[] = {
        {0, 0, 736u << 16 | 4},  {1, 1, 737u << 16 | 0}, {13, 2, 734u << 16 | 9},
        {8, 0, 0},               // kind 8 is not in the first opponents' table
        {0, 9, 0},               // kind 0 is not in the later opponents' table
        {5, 7, 1450u << 16 | 0}, {14, 12, 1449u << 16 | 9}, {7, 8, 1446u << 16 | 5},
        {0, 3, 0},               {10, 6, 0},                // opponents 3 to 6 never speak
        {15, 0, 0},              {-1, 0, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MGDartsSound::VoiceCue(r.kind, 1, r.opponent, 0), r.cue) << r.kind << " " << r.opponent;
}

TEST(DartsSound, ThisSideAndTwoPlayerGamesSpeakWithAProtagonistsSheet) {
    const int32_t sheet = MGDartsSound::ProtagonistSheet(GetCurrentProtagonist());
    ASSERT_GT(sheet, 0);
    EXPECT_EQ(MGDartsSound::VoiceCue(9, 0, 1, 0), uint32_t(sheet) << 16 | 1);
    EXPECT_EQ(MGDartsSound::VoiceCue(1, 0, 1, 0), 0u);  // kind 1 is not a protagonist's
    // Two players: the other side is player slot 1's protagonist, this side slot 0's.
    CMissionVal val;
    CMissionVal* saved = g_missionVal;
    g_missionVal = &val;
    val.playerSlotChoice[0] = 2;
    val.playerSlotChoice[1] = 3;
    EXPECT_EQ(MGDartsSound::VoiceCue(13, 1, 1, 1), 1362u << 16 | 5);
    EXPECT_EQ(MGDartsSound::VoiceCue(13, 0, 1, 1), 1361u << 16 | 5);
    g_missionVal = saved;
    EXPECT_EQ(MGDartsSound::ProtagonistSheet(4), -1);
    EXPECT_EQ(MGDartsSound::OpponentSheet(7), 1450);
    EXPECT_EQ(MGDartsSound::OpponentSheet(13), 1450);
}

TEST(DartsSound, AwardAndResultVoicesNeedAnOpponentAndAKnownAward) {
    MGDartsSound sound;
    sound.PlayAwardVoice(0, 0, 1, 0, 1);   // one-player game
    sound.PlayAwardVoice(0, 12, 0, 0, 1);  // no such award
    sound.PlayAwardVoice(0, -1, 0, 0, 1);  // no award
    sound.PlayResultVoice(6, 0, 1, 0, 1);  // one-player game
    EXPECT_EQ(sound.Count(MGDartsSound::kVoice), 0);
    sound.PlayAwardVoice(0, 4, 0, 0, 1);  // three in a bed: kind 8, from the other side
    sound.PlayAwardVoice(1, 5, 0, 0, 1);  // hat trick: kind 9, from this side
    sound.PlayResultVoice(14, 0, 0, 0, 1);
    ASSERT_EQ(sound.Count(MGDartsSound::kVoice), 3);
    EXPECT_EQ(sound.Count(MGDartsSound::kVoice, 8), 1);
    EXPECT_EQ(sound.Count(MGDartsSound::kVoice, 9), 1);
    EXPECT_EQ(sound.Count(MGDartsSound::kVoice, 14), 1);
    for (int32_t i = 0; i < sound.LogCount(); ++i) {
        const auto& r = sound.LogAt(i);
        if (r.op == MGDartsSound::kVoice && r.a == 8) { EXPECT_EQ(r.b, 1); }
        if (r.op == MGDartsSound::kVoice && r.a == 9) { EXPECT_EQ(r.b, 0); }
    }
}

TEST(DartsSound, AGameTakesTheEffectSheetAndTheVoiceSheetsOfItsSpeakers) {
    const int32_t own = MGDartsSound::ProtagonistSheet(GetCurrentProtagonist());
    struct Row {
        int32_t opponent;
        int32_t second;
    };
    const Row rows[] = {{0, 736}, {2, 734}, {7, 1450}, {9, 1445}, {12, 1449}, {4, 1450}};
    for (const Row& r : rows) {
        MGDartsSound sound;
        EXPECT_EQ(sound.Sheets()[0], -1);  // nothing held before a game
        sound.SetupVoices(r.opponent, 0);
        EXPECT_EQ(sound.Sheets()[0], kDartsEffectSheet) << r.opponent;
        EXPECT_EQ(sound.Sheets()[1], own) << r.opponent;
        EXPECT_EQ(sound.Sheets()[2], r.second) << r.opponent;
        // Sheets the sheet table does not list count as ready.
        EXPECT_TRUE(sound.AreVoicesReady());
    }
}

namespace {

// A started stream system with the bar's ambience stream on disc (read from its "snda2" twin).
class DartsSoundStream : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        AddStream("data/snda2/stream/amb_bar.adx", 0);
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
    }
};

}  // namespace

TEST_F(DartsSoundStream, TheBarsAmbiencePlaysForTheVisitAndDimsUnderTheMusic) {
    MGDartsSound sound;
    ASSERT_NE(sound.m_ambience, -1) << "the ambience starts with the sound object";
    const uint32_t ambience = uint32_t(sound.m_ambience);
    StreamFrames(5);
    EXPECT_TRUE(snd_stream::IsActive(ambience));
    EXPECT_EQ(sound.m_ambienceVolume, 100);
    sound.StartMusic();
    StreamFrames(kDartsMusicFade + 10);
    EXPECT_EQ(snd_stream::GetVolume(ambience), 0) << "the music plays over a silent ambience";
    sound.StopMusic();
    StreamFrames(kDartsMusicFade + 10);
    EXPECT_EQ(snd_stream::GetVolume(ambience), 100);
    EXPECT_EQ(sound.m_music, -1);
    sound.StopAmbience(0);
    StreamFrames(5);
    EXPECT_FALSE(snd_stream::IsActive(ambience));
}

TEST_F(DartsSoundStream, StoppingMusicThatNeverStartedBringsBackTheVolumeOfTheStart) {
    MGDartsSound sound;
    ASSERT_NE(sound.m_ambience, -1);
    const uint32_t ambience = uint32_t(sound.m_ambience);
    snd_stream::SetVolume(ambience, 40, 0);
    StreamFrames(5);
    ASSERT_EQ(snd_stream::GetVolume(ambience), 40);
    sound.StopMusic();
    StreamFrames(kDartsMusicFade + 10);
    EXPECT_EQ(snd_stream::GetVolume(ambience), 100);
    EXPECT_EQ(sound.m_music, -1);
}

namespace {

// The game's sheets against a started sound core: each speaker's sheet and the effect sheet are read by the
// core's own steps; a sheet someone else holds is not the game's to give up.
class DartsVoiceSheets : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        own = MGDartsSound::ProtagonistSheet(GetCurrentProtagonist());
        ASSERT_GT(own, 0);
        for (const char* name : {"darts_se", "own_voice", "first_opponent", "caba_bystander"})
            WriteSheet(name, zelk_test::numbered_cues(2));
        // The table is kept in sheet order.
        InstallTable({{uint32_t(kDartsEffectSheet), "darts_se"},
                      {736u, "first_opponent"},
                      {uint32_t(own), "own_voice"},
                      {1450u, "caba_bystander"}});
    }
    int32_t own = -1;
};

TEST_F(DartsVoiceSheets, VoicesAreReadyOnlyOnceEverySheetIsReadAndTheGameGivesUpOnlyItsOwn) {
    snd_cue::LoadSheet(1450u, nullptr, 1, 0);  // the later hostesses' sheet, held by someone else
    auto* sound = new MGDartsSound();
    sound->SetupVoices(0, 0);
    EXPECT_FALSE(sound->AreVoicesReady()) << "nothing has been read yet";
    for (int32_t sheet : {kDartsEffectSheet, own, 736}) ASSERT_TRUE(StepUntilReady(uint32_t(sheet))) << sheet;
    ASSERT_TRUE(StepUntilReady(1450u));
    EXPECT_TRUE(sound->AreVoicesReady());
    delete sound;
    for (int32_t sheet : {kDartsEffectSheet, own, 736})
        EXPECT_EQ(snd_cue::IsSheetInSlots(uint32_t(sheet)), 0) << sheet << " is given up with the game";
    EXPECT_NE(snd_cue::IsSheetInSlots(1450u), 0) << "another holder's sheet stays";
}

}  // namespace
