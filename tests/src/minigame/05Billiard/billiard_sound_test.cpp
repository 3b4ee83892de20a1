/*
 * Checks the sound sets, the line pickers and the voice queue of the billiard game by the indices
 * and cue ids they give back, so no sound has to be heard. A set turns a line index into a cue id,
 * with 0 for a line it does not have. Rivals get their cue ids from a table file, which must be
 * loaded and bound before they can speak. Pickers choose an index, and the voice task takes queued
 * lines one after another. The last tests check the same parts as a scene wires them up, where
 * story flags decide who the opponent's voice is.
 */
#include "src/minigame/05Billiard/billiard_sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/minigame/05Billiard/billiard_files.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/mission/mt_random.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"
#include "tests/support/billiard_se_table_writer.h"

namespace {

using namespace mng_billiard;

// Packs the sheet into the upper 16 bits and the cue into the lower 16, so Cue(1347, 9) is 1347 *
// 65536 + 9 = 88277001. A cue of 65536 or more would run into the sheet number.
constexpr uint32_t Cue(uint32_t sheet, uint32_t cue) { return sheet << 16 | cue; }

// A voice table handed to its loader as the file manager would.
struct LoadedSETable {
    explicit LoadedSETable(std::string image) : bytes(std::move(image)) {
        file.externalBuffer = true;
        // An empty std::string still returns a non-null data(), so the null buffer of an empty
        // file has to be passed explicitly.
        file.buffer = bytes.empty() ? nullptr : bytes.data();
        CFileBase::OnLoadComplete(&file, static_cast<uint32_t>(bytes.size()), 1, 0);
    }
    // Declared before the file that points into it: members are destroyed in reverse order, so the
    // bytes outlive the file. A copied LoadedSETable would still point at the bytes of the one it
    // was copied from.
    std::string bytes;
    CFileBilliardSETable file{"se_table.bin", 1, 0};
};

// n voice sets; entry i of set v is cue (1000 + v, i).
std::vector<zelk_test::BilliardVoiceTable> VoiceSets(uint32_t n) {
    std::vector<zelk_test::BilliardVoiceTable> sets(n);
    for (uint32_t v = 0; v < n; ++v)
        for (uint32_t i = 0; i < 31; ++i) sets[v][i] = Cue(1000 + v, i);
    return sets;
}

// The player set draws on two sheets: index 7 comes from sheet 1347 and index 28 from sheet 1412.
// A gap inside the table and an index outside it both give 0, so callers need one test for "no
// cue".
TEST(BilliardSound, SetsMapTheirIndicesToCueIdsAndNothingOutsideTheirTables) {
    CBilliardSEPlayer player(2);
    CBilliardSEGame game;
    CBilliardSETamsel companion;
    struct Row {
        const CBilliardSEBase* set;
        int32_t index;
        uint32_t cue;
    } rows[] = {
        {&player, 7, Cue(1347, 9)},  {&player, 28, Cue(1412, 0)}, {&player, 19, 0},
        {&player, 12, Cue(1347, 4)}, {&player, 27, Cue(1347, 6)}, {&player, 30, 0},
        {&player, 31, 0},            {&player, -1, 0},            // outside the 31 entries
        {&game, 19, Cue(474, 19)},   {&game, 20, 0},              {&game, 21, 0},
        {&game, 25, Cue(474, 25)},   {&game, 26, 0},              {&game, 31, 0},
        {&companion, 6, Cue(740, 6)}, {&companion, 7, 0},         {&companion, 30, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(r.set->CueOf(r.index), r.cue) << r.index;
    EXPECT_EQ(player.m_sheets[0], 1347);
    EXPECT_EQ(player.m_sheets[1], 1412);
    CBilliardSEPlayer nobody(7);
    EXPECT_EQ(nobody.CueOf(0), 0u) << "a protagonist outside the table has no voice";
    CBilliardSERival rival(15, 0);
    EXPECT_EQ(rival.CueOf(0), 0u) << "a rival is silent until its table is bound";
    rival.StopCue(0);  // nothing to stop, and no handle outside the 32 touched
    rival.PlayCue(40, 1);
}

TEST(BilliardSound, GameSoundsPickTheirIndexBySpeedAndStroke) {
    CBilliardSEGame game;
    // A q of 0.6 gives 1 whatever p is, and -0.6 gives 2 even at p = 0.9. Between them p decides:
    // 0.6 gives 0, while exactly 0.5 still gives 2. A q of exactly -0.5 still leaves the choice to
    // p.
    struct Stroke {
        float p, q;
        int32_t index;
    } strokes[] = {{0.6f, 0.0f, 0}, {0.5f, 0.0f, 2}, {0.1f, 0.6f, 1}, {0.9f, 0.6f, 1}, {0.9f, -0.6f, 2}, {0.9f, -0.5f, 0}};
    for (const Stroke& s : strokes) EXPECT_EQ(game.PlayStroke(s.p, 123.0f, s.q), s.index) << s.p << " " << s.q;

    // The two speeds are added before the choice. Above 0.0375 the hundredths modulo 3 pick the
    // entry (4 gives 1, 5 gives 2), otherwise odd or even does. Bit 0x20 on either ball silences
    // the contact, reported as -1.
    struct Contact {
        float a, b;
        uint8_t flagsA, flagsB;
        int32_t index;
    } contacts[] = {
        {0.02f, 0.0175f, 0x10, 0x10, 10},  // exactly 0.0375: slow, 3 hundredths -> odd entry
        {0.02f, 0.02f, 0x10, 0x10, 9},     // 0.04: fast, 4 hundredths -> entry 1 of 3
        {0.05f, 0.0f, 0x10, 0x10, 11},     // 5 -> entry 2
        {0.01f, 0.01f, 0x10, 0x10, 8},     // slow, even
        {0.05f, 0.0f, 0x30, 0x10, -1},     // a pocketed ball makes no sound
        {0.05f, 0.0f, 0x10, 0x20, -1},
    };
    for (const Contact& c : contacts)
        EXPECT_EQ(game.PlayBallContact(c.a, c.flagsA, c.b, c.flagsB), c.index) << c.a << "+" << c.b;
    EXPECT_EQ(game.PlayCushion(0.0375f), 13);
    EXPECT_EQ(game.PlayCushion(0.05f), 14);
    EXPECT_EQ(game.PlayTrough(0.02f), 17);
    EXPECT_EQ(game.PlayTrough(0.041f), 16);
    EXPECT_EQ(game.PlayFirstImpact(), 6);
    EXPECT_EQ(game.PlayWinJingle(), 24);
    EXPECT_EQ(game.PlayLossJingle(), 25);
}

TEST(BilliardSound, RivalsTakeTheirVoiceTableFromTheFileAndACutTableIsRefused) {
    LoadedSETable table(zelk_test::write_billiard_se_table(VoiceSets(20), 60));
    ASSERT_TRUE(table.file.IsLoaded());
    EXPECT_EQ(table.file.SetCount(), 20u) << "the 60 bytes after the last table are no table";
    // Opponent 11 has voice set 15 and so must end up with Cue(1015, 30); opponent 16 has set 11
    // and must get Cue(1011, 30). The file needs at least 16 sets for this.
    for (int32_t opponent : {11, 16}) {
        const int32_t voiceSet = BilliardVoiceSetOfOpponent(opponent);
        CBilliardSERival rival(voiceSet, 0);
        rival.BindCueTableFrom(&table.file);
        EXPECT_EQ(rival.CueOf(30), Cue(1000 + uint32_t(voiceSet), 30));
    }
    EXPECT_EQ(BilliardVoiceSetOfOpponent(11), 15);
    EXPECT_EQ(BilliardVoiceSheet(15, 0), 725u);
    EXPECT_EQ(BilliardVoiceSetOfOpponent(16), 11);
    EXPECT_EQ(BilliardVoiceSheet(11, 0), 721u);

    // A table of 31 cue ids of 32 bits takes 124 bytes, so the 120 trailing bytes are one id short
    // of a fourth set. Set 3 is therefore the first that must stay silent and set 2 the last that
    // speaks.
    LoadedSETable shortFile(zelk_test::write_billiard_se_table(VoiceSets(3), 120));
    CBilliardSERival beyond(3, 0);
    beyond.BindCueTableFrom(&shortFile.file);
    EXPECT_EQ(beyond.CueOf(0), 0u) << "a voice set the file does not hold wholly stays silent";
    EXPECT_EQ(shortFile.file.GetVoiceTable(-1), nullptr);
    CBilliardSERival last(2, 0);
    last.BindCueTableFrom(&shortFile.file);
    EXPECT_EQ(last.CueOf(0), Cue(1002, 0));

    for (size_t size : {size_t(0), size_t(15)}) {
        LoadedSETable broken(std::string(size, '\0'));
        EXPECT_EQ(broken.file.SetCount(), 0u);
        EXPECT_EQ(broken.file.GetVoiceTable(0), nullptr);
    }
}

TEST(BilliardSound, PickersChooseTheirLineFromTheirTables) {
    CBilliardSEPlayer player(0);
    CMtRandom random;
    struct Fraction {
        int32_t flag;
        float f;
        int32_t fifths, thirds;
    } fractions[] = {{0, 0.0f, 6, 2}, {0, 0.39f, 9, 3}, {0, 0.7f, 7, 4}, {0, 1.0f, 5, 4}, {0, -0.5f, 6, 2}, {1, 0.5f, 15, 14}};
    for (const Fraction& c : fractions) {
        EXPECT_EQ(QueueLineByFifths(&player, c.flag, c.f), c.fifths) << c.f;
        EXPECT_EQ(QueueLineByThirds(&player, c.flag, c.f), c.thirds) << c.f;
    }
    EXPECT_EQ(QueueAddressProtagonist(&player, 1), 25) << "the player's voice names the protagonist";
    CBilliardSERival silent(0, 0);
    EXPECT_EQ(QueueAddressProtagonist(&silent, 1), 16) << "no cue for the name: the plain address";
    for (int i = 0; i < 20; ++i) {
        const int32_t b = QueueLineFromB(&player, random);
        EXPECT_TRUE(b == 11 || b == 10 || b == 22) << b;
        const int32_t a = PlayLineFromA(&player, random);
        EXPECT_TRUE(a == 18 || a == 19 || a == 21) << a;
        const int32_t h = QueueCompanionLine(&player, 1, random);
        EXPECT_TRUE(h == 3 || h == 4) << h;
    }
    // Two fresh generators run in step. One is used by the picker and the other is drawn once by
    // hand, so their next numbers agree only if the picker drew once.
    CMtRandom a, b;
    QueueLine17(&player, a);
    b.Next();
    EXPECT_EQ(a.Next(), b.Next()) << "line 17 draws one number";
    EXPECT_EQ(QueueLineIndex(nullptr, 3), -1);
}

// Runs the voice task as the post-update pass does, for n frames.
void VoiceFrames(CBilliardTaskPlayVoice& voice, int n, std::vector<int32_t>* started) {
    for (int i = 0; i < n; ++i) {
        // A running wait timer uses up the whole frame: the task is not updated until the count
        // has reached 0.
        if (voice.m_waitTimer > 0) {
            --voice.m_waitTimer;
            continue;
        }
        // Read before the update, because taking a line leaves the idle state. Idle before and a
        // current set after means that a line has just started.
        const bool idle = voice.IsInState(&CBilliardTaskPlayVoice::Idle);
        voice.Update();
        if (idle && voice.m_current.set != nullptr && started != nullptr) started->push_back(voice.m_current.cue);
    }
}

TEST(BilliardSound, TheVoiceQueueDropsTheNinthRequestAndPlaysTheOthersInTurn) {
    CBilliardSEPlayer player(1);
    CBilliardTaskPlayVoice voice;
    EXPECT_FALSE(voice.IsBusy());
    for (int32_t cue = 0; cue < 9; ++cue) EXPECT_EQ(voice.Queue(&player, cue, 7), cue < 8) << cue;
    EXPECT_EQ(voice.m_count, 8);
    std::vector<int32_t> started;
    // Each line: taken and played (1), a frame's wait (1), the watch (1), then 7 frames before the next.
    VoiceFrames(voice, 1, &started);
    EXPECT_EQ(started, std::vector<int32_t>{0});
    // One line takes 1 + 1 + 1 + 7 = 10 frames. The first started in frame 1, so frames 2 to 10
    // bring nothing new and the second line starts in frame 11.
    VoiceFrames(voice, 9, &started);
    EXPECT_EQ(started, std::vector<int32_t>{0}) << "the second waits for the first's 7 frames";
    VoiceFrames(voice, 2, &started);
    EXPECT_EQ(started, (std::vector<int32_t>{0, 1}));
    VoiceFrames(voice, 200, &started);
    EXPECT_EQ(started, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(voice.IsBusy());
    // The queue wraps around its nine slots.
    for (int32_t cue = 10; cue < 14; ++cue) voice.Queue(&player, cue, 0);
    VoiceFrames(voice, 50, &started);
    EXPECT_EQ(started.back(), 13);
}

TEST_F(BilliardHallTest, ResettingTheTaskListSilencesTheVoiceQueueAtOnce) {
    Flag(103);
    CBilliardScene scene(3);
    auto* voice = new CBilliardTaskPlayVoice;
    ASSERT_TRUE(scene.m_tasks->Add(voice));
    ASSERT_NE(scene.m_sounds->m_game, nullptr);
    scene.m_sounds->m_game->PlayOrQueue(22, 0);
    QueueLineFromF(scene.m_sounds->m_player, scene.m_random);
    EXPECT_EQ(voice->m_count, 2) << "lines reach the scene's voice task";
    scene.m_tasks->PostUpdate();
    EXPECT_EQ(voice->m_current.cue, 22);
    // Drops the line being spoken as well as the one still waiting. The task object itself stays,
    // as the test goes on reading it.
    scene.m_tasks->ResetAll();
    EXPECT_FALSE(voice->IsBusy());
    EXPECT_EQ(voice->m_current.set, nullptr);
    // The scene holds the five sets; the opponent is the rival of its voice set.
    auto* rival = dynamic_cast<CBilliardSERival*>(scene.m_sounds->m_opponent);
    ASSERT_NE(rival, nullptr);
    EXPECT_EQ(rival->m_voiceSet, 3);
    EXPECT_EQ(rival->m_ownsSheets, 1) << "no free-play manager holds its sheets";
    ASSERT_NE(scene.m_sounds->m_secondRival, nullptr);
    EXPECT_EQ(scene.m_sounds->m_secondRival->m_voiceSet, 0);
    ASSERT_NE(scene.m_sounds->m_companion, nullptr);
    EXPECT_TRUE(scene.m_sounds->AreLoaded());
}

}  // namespace

namespace {

TEST_F(BilliardHallTest, TheOpponentsVoiceFollowsThePlayContext) {
    struct Case {
        int32_t flag;  // the story slot that picks the context
        bool twoPlayer, owns;
    } cases[] = {{622, true, true}, {103, false, true}, {0, false, false}};  // two players, a hostess, free play
    for (const Case& c : cases) {
        // Flags outlast a scene, so both are cleared before the case sets its own. This has to
        // happen before the scene is built, since the opponent's voice is chosen there.
        for (int32_t n : {622, 103}) Flag(n, 0);
        if (c.flag != 0) Flag(c.flag);
        CBilliardScene scene(11);
        CBilliardSEHuman* opponent = scene.m_sounds->m_opponent;
        ASSERT_NE(opponent, nullptr);
        EXPECT_EQ(dynamic_cast<CBilliardSEPlayer*>(opponent) != nullptr, c.twoPlayer) << c.flag;
        EXPECT_EQ(scene.m_sounds->m_opponentIsPlayer, c.twoPlayer ? 1 : 0);
        // The cast to a rival below is valid only here, because in a two-player game the opponent
        // is a player set.
        if (!c.twoPlayer) {
            EXPECT_EQ(static_cast<CBilliardSERival*>(opponent)->m_voiceSet, 15);
            EXPECT_EQ(opponent->m_ownsSheets, c.owns ? 1 : 0) << "free play's manager holds the sheets";
        }
        scene.SetOpponent(16, 1);
        EXPECT_NE(scene.m_sounds->m_opponent, nullptr);
        EXPECT_EQ(scene.m_sounds->m_opponentVoiceSet, 11);
    }
}

}  // namespace
