/*
 * The bowling sound manager is run against recording cue players, which show the sheets it holds,
 * the cues it starts and stops, and the handles it keeps. Constructing a manager makes it the
 * current instance and takes its sheet; destroying it undoes both. Bowlers take their voice sheets
 * while a manager exists, so the order in which the two are destroyed matters. The music test also
 * changes the global action manager and the shared shopcast player, and puts them back by hand.
 */
#include "src/minigame/07Bowling/bowling_sound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/minigame/07Bowling/bowling_human.h"
#include "src/mission/mt_random.h"
#include "src/snd_sys_cue/shopcast_player.h"
#include "tests/support/bowling_sound_recorder.h"

namespace {

using namespace mng_bowling;

// Packs the sheet above the low 16 bits that hold the cue: Cue(151, 3) is 151 * 65536 + 3 =
// 9895939. The 64-bit type leaves -1 free to mean no cue.
constexpr int64_t Cue(uint32_t sheet, uint32_t cue) { return int64_t(sheet) << 16 | cue; }

TEST(BowlingSound, TheManagerHoldsTheBowlingSheetAndItsSlotWhileItLives) {
    zelk_test::BowlingCueRecorder cues;
    {
        CBowlingSoundManager manager(&cues);
        EXPECT_EQ(CBowlingSoundManager::Get(), &manager);
        EXPECT_EQ(cues.References(144), 1);
        EXPECT_TRUE(manager.IsReady());
        // Unused handles start with all bits set, while stopping a sound writes 0, so neither
        // value alone covers every idle handle.
        EXPECT_EQ(manager.seHandles[0], 0xFFFFFFFFu);
        // The last valid entry: characters run from 0 to 18 and kinds from 0 to 6.
        EXPECT_EQ(manager.voiceHandles[18][6], 0xFFFFFFFFu);
    }
    EXPECT_EQ(cues.References(144), 0);
    EXPECT_EQ(CBowlingSoundManager::Get(), nullptr);
}

TEST(BowlingSound, AnEffectThatStillPlaysIsNotRestarted) {
    zelk_test::BowlingSound s;
    CBowlingSoundManager& m = s.manager;
    EXPECT_NE(m.PlaySe(5), 0);
    EXPECT_TRUE(m.IsSePlaying(5));
    // The result 0 means nothing was started; the single recorded cue below confirms that the
    // running sound was left alone.
    EXPECT_EQ(m.PlaySe(5), 0);
    // 0x900002 is sheet 144 (0x90), cue 2, so an effect's number is not its cue number.
    EXPECT_EQ(s.cuesPlayed, (std::vector<uint32_t>{0x900002u}));
    // Ends the sound without StopSe, as when a cue runs out, so the manager has to see for itself
    // that effect 5 is idle.
    s.FinishSe(5);
    EXPECT_FALSE(m.IsSePlaying(5));
    EXPECT_NE(m.PlaySe(5), 0) << "an ended effect starts again";
    m.StopSe(5);
    EXPECT_EQ(m.seHandles[5], 0u);
    EXPECT_EQ(s.stopped, (std::vector<int32_t>{5}));
    m.StopSe(5);  // not playing: nothing to stop
    EXPECT_EQ(s.stopped.size(), 1u);
    // Effects run from 0 to 31. A number outside that range gives the same 0 as an effect that
    // still plays.
    EXPECT_EQ(m.PlaySe(32), 0);
    EXPECT_EQ(m.PlaySe(-1), 0);
    EXPECT_FALSE(m.IsSePlaying(32));
    m.PlaySe(27);  // the no-good effect is cue 0, heard only while sheet 0 is loaded
    EXPECT_EQ(s.cuesPlayed.back(), 0u);
    m.PlaySe(1);
    m.PlaySe(31);
    m.StopAllSe();
    EXPECT_EQ(s.live.size(), 0u);
    // The whole table becomes 0, including entries never played, which began with all bits set.
    for (uint32_t h : m.seHandles) EXPECT_EQ(h, 0u);
    // Pairs with index below, entry by entry. The mapping follows no formula: effect 10 is cue 10
    // of sheet 144, but effect 13 is cue 7.
    const uint32_t table[] = {0x10000, 0x10001, 0x10003, 0x900000, 0x90000A, 0x900007, 0x90000D, 0, 0x90001B, 0x90001D};
    const int32_t index[] = {0, 1, 2, 3, 10, 13, 16, 27, 28, 31};
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(CBowlingSoundManager::EffectCue(index[i]), table[i]) << index[i];
}

TEST(BowlingSound, VoiceCuesFollowTheCharacterAndKind) {
    // One character's lines may come from several sheets, and -1 marks silence. Kind 7 and
    // characters -1 and 19 lie just outside the table and must give -1 as well.
    struct Case {
        int32_t character, kind;
        int64_t cue;
    } cases[] = {
        {0, 0, Cue(1239, 0)},  {0, 1, Cue(151, 3)},   {0, 6, Cue(151, 7)},   {2, 3, Cue(1347, 5)},
        {4, 2, Cue(151, 2)},   {5, 0, Cue(1239, 0)},  {5, 4, Cue(151, 4)},   {6, 1, Cue(601, 4)},
        {6, 4, Cue(740, 6)},   {6, 5, Cue(740, 4)},   {6, 6, Cue(601, 5)},   {7, 2, Cue(1648, 2)},
        {7, 3, Cue(1648, 3)},  {7, 5, -1},            {7, 6, -1},            {8, 0, -1},
        {8, 3, -1},            {9, 0, Cue(1395, 0)},  {9, 2, Cue(1395, 1)},  {12, 3, Cue(1207, 20)},
        {12, 4, Cue(1207, 20)}, {18, 5, Cue(1375, 5)}, {18, 6, Cue(1375, 2)}, {19, 0, -1},
        {3, 7, -1},            {-1, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBowlingSoundManager::GetVoiceCue(c.character, c.kind), c.cue) << c.character << " " << c.kind;
    // The throw voices of characters 6 and 7 take one of two cues by the parity of the next number.
    CMtRandom random;
    random.Seed(3);
    // The global generator is swapped for a local one, so it has to be restored before the local
    // goes out of scope.
    CMtRandom* saved = g_pMtRandom;
    g_pMtRandom = &random;
    for (int32_t i = 0; i < 8; ++i) {
        // Drawing from a copy predicts the next number without using it up. The copy is renewed on
        // each pass, so it follows wherever the real generator has got to.
        CMtRandom copy = random;
        const uint32_t parity = copy.Next() & 1u;
        EXPECT_EQ(CBowlingSoundManager::GetVoiceCue(i % 2 == 0 ? 6 : 7, 0), Cue(i % 2 == 0 ? 601 : 1648, parity));
    }
    g_pMtRandom = saved;
}

TEST(BowlingSound, SilentVoicesPlayNothingAndVoicesStopOnTheirOwnHandle) {
    zelk_test::BowlingSound s;
    CBowlingSoundManager& m = s.manager;
    m.PlayVoice(8, 1);
    m.PlayVoice(7, 5);
    m.PlayVoice(7, 6);
    m.PlayVoice(19, 1);
    EXPECT_TRUE(s.cuesPlayed.empty());
    m.PlayVoice(10, 1);
    EXPECT_EQ(s.cuesPlayed, (std::vector<uint32_t>{uint32_t(Cue(1209, 3))}));
    m.StopVoice(10, 2);  // another kind's handle is untouched
    EXPECT_TRUE(s.cuesStopped.empty());
    m.StopVoice(10, 1);
    // The stop is recorded under the cue's packed id, the same value that was recorded when it
    // started.
    EXPECT_EQ(s.cuesStopped, (std::vector<uint32_t>{uint32_t(Cue(1209, 3))}));
    EXPECT_EQ(m.voiceHandles[10][1], 0u);
    // Character 19 and kind 7 are one past the handle table, so these calls must return without
    // touching it.
    m.StopVoice(19, 0);
    m.StopVoice(0, 7);
    EXPECT_EQ(s.cuesStopped.size(), 1u);
}

TEST(BowlingSound, BowlersTakeAndDropTheirVoiceSheets) {
    zelk_test::BowlingSound s;
    const uint32_t sheets[] = {0, 601, 740, 1239, 151, 1648, 1395, 1199, 144};
    // Character 19 has no voice entries, but a bowler can still be built for it and must leave no
    // sheet held.
    for (int32_t c = 0; c <= 19; ++c) {
        {
            CBowlingHuman bowler(c, 0);
            if (c == 6) {
                EXPECT_EQ(s.References(601), 1);
                EXPECT_EQ(s.References(740), 1);
                EXPECT_EQ(s.References(0), 1) << "the story character also holds sheet 0";
            }
            // The sheet is taken twice, so it must be given back twice for the count to return to
            // 0 below.
            if (c == 4) { EXPECT_EQ(s.References(1239), 2) << "both sheets are the same sheet"; }
            if (c == 7) { EXPECT_EQ(s.References(1648), 1); }
        }
        // Once the bowler is gone, only the manager's own hold on sheet 144 may remain.
        for (uint32_t sheet : sheets) EXPECT_EQ(s.References(sheet), sheet == 144 ? 1 : 0) << c << " " << sheet;
    }
}

// The resources destroy the sound manager before the bowler list: the manager gives back what the
// bowlers still hold, and a bowler that outlives it gives back nothing a second time.
TEST(BowlingSound, TheManagerGivesBackTheVoiceSheetsStillHeldWhenItGoes) {
    zelk_test::BowlingCueRecorder cues;
    // Allocated on the heap so that it can be destroyed while both bowlers are still alive.
    auto* manager = new CBowlingSoundManager(&cues);
    auto first = std::make_unique<CBowlingHuman>(1, 0);
    auto second = std::make_unique<CBowlingHuman>(6, 0);
    manager->ReleaseVoiceSheets(2);  // never loaded: nothing to give back
    EXPECT_EQ(cues.References(1397), 0);
    EXPECT_EQ(cues.References(1387), 1);
    EXPECT_EQ(cues.References(0), 1);
    delete manager;
    for (uint32_t sheet : {1387u, 1370u, 601u, 740u, 0u, 144u}) EXPECT_EQ(cues.References(sheet), 0) << sheet;
    // From here the bowlers' destructors run with no current manager.
    first.reset();
    second.reset();
    for (uint32_t sheet : {1387u, 1370u, 601u, 740u, 0u}) EXPECT_EQ(cues.References(sheet), 0) << sheet;
}

}  // namespace

namespace {
namespace bowling_sound_music {

using namespace mng_bowling;

// The alley's music runs from the sound manager's construction to its destruction, and is left alone
// while the music manager has other music requested.
TEST(BowlingSound, TheManagerStartsAndStopsTheAlleysMusic) {
    CActionManager actions;
    // Installed before CreateAction, so the music manager is created under this local action
    // manager.
    g_pActionManager = &actions;
    auto* music = dynamic_cast<CActionSoundBGMManager*>(CreateAction(kBgmManagerActionId, nullptr));
    ASSERT_NE(music, nullptr);
    struct Case {
        uint8_t requested;
        uint8_t activeWhileAlive;
    } cases[] = {{0, 1}, {1, 0}};
    for (const Case& c : cases) {
        music->m_musicRequested = c.requested;
        {
            zelk_test::BowlingCueRecorder cues;
            CBowlingSoundManager manager(&cues);
            EXPECT_EQ(music->m_bowlingActive, c.activeWhileAlive) << int(c.requested);
            EXPECT_EQ(GetShopcastPlayer().IsEnabled(), c.activeWhileAlive == 1) << int(c.requested);
            // Switched on after the manager declined to start music, so its destructor must tell
            // this apart from music of its own.
            if (c.requested != 0) GetShopcastPlayer().SetEnabled(true);  // someone else's shop music
        }
        EXPECT_EQ(music->m_bowlingActive, 0) << int(c.requested);
        // Music the manager did not start is not stopped by it.
        EXPECT_EQ(GetShopcastPlayer().IsEnabled(), c.requested != 0) << int(c.requested);
        // The player outlives each case, so it is switched off before the next one begins.
        GetShopcastPlayer().SetEnabled(false);
    }
    actions.DestroyAll();
    g_pActionManager = nullptr;
    // Without a music manager the sound manager still works.
    zelk_test::BowlingCueRecorder cues;
    CBowlingSoundManager manager(&cues);
    EXPECT_EQ(cues.References(144), 1);
}

}  // namespace bowling_sound_music
}  // namespace
