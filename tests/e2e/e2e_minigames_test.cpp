// From a loaded save in the field into the minigames and back, end to end: the new game is saved at the
// save point and loaded again from the title; in the loaded field the player walks up to one clerk after
// another; each clerk's talk starts his minigame's mission, whose action runs the game
// to its end, and the field comes back with the game's action gone; last the game is saved at the save
// point. The recording replays alike from an empty save folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/06Karaoke/karaoke_songs.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"
#include "src/minigame/05Billiard/mini05_billiard.h"
#include "src/minigame/12Poker/poker_game.h"
#include "src/minigame/14Klimbo/mini14_klimbo.h"
#include "src/minigame/27Fishing/mini27_fishing.h"
#include "src/minigame/19Golf/mini19_golf.h"
#include "tests/e2e/game_driver.h"
#include "src/file/load_game.h"
#include "tests/e2e/minigame_fields_billiards.h"
#include "tests/e2e/minigame_recording.h"
#include "tests/e2e/one_recording.h"
#include "tests/support/boot_data_minigames.h"
#include "tests/support/boot_data_minigames_karaoke.h"
#include "tests/support/boot_data_minigames_billiards.h"
#include "tests/support/boot_data_minigames_fishing.h"
#include "tests/support/temp_dir.h"

namespace {

using e2e::FirstWhere;
using e2e::Snapshot;

}  // namespace

TEST(E2eMinigames, EachClerkTalkStartsHisMinigameMissionWhoseEndGivesTheFieldBackAndTheRunReplaysAlike) {
    using namespace e2e_minigames;
    zelk_test::TempDir temp;
    const zelk_test::FishingBaitTexts bait;
    std::string error;
    ASSERT_TRUE(zelk_test::write_minigame_tree(temp.path(), e2e_minigames::DartsLedPages(), &error)) << error;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), AuthorPlan());
    e2e::DumpWhenAsked(recorded);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    const auto& run = recorded.snapshots;
    const Snapshot* field = FirstWhere(run, &e2e::FieldRunning);
    ASSERT_NE(field, nullptr) << "the field never ran";
    const int64_t fieldScenario = field->Get("stack.scenario");
    // The run starts from a loaded save: saved at the save point as the new game begins, back to the title
    // through the pause menu, and the title's Load of that save gives the field back with no game played.
    const Snapshot* firstSave = FirstWhere(run, [](const Snapshot& s) { return s.Get("slot1.exists") == 1; }, field->frame);
    ASSERT_NE(firstSave, nullptr) << "the game was never saved before the games";
    EXPECT_EQ(firstSave->Get("resume.missionType"), e2e::kFirstStageMission);
    const Snapshot* title = FirstWhere(run, &e2e_one::TitleUp, firstSave->frame);
    ASSERT_NE(title, nullptr) << "the pause menu never returned to the title";
    const Snapshot* loadScreen = FirstWhere(run, [](const Snapshot& s) { return e2e_one::SaveScreenUp(s, 0); }, title->frame);
    ASSERT_NE(loadScreen, nullptr) << "the title's Load never showed the slots";
    EXPECT_EQ(loadScreen->Get("load.rows"), 1) << "the one save made";
    const Snapshot* loaded = FirstWhere(run, &e2e::FieldRunning, loadScreen->frame);
    ASSERT_NE(loaded, nullptr) << "the loaded save never gave the field back";
    EXPECT_EQ(loaded->Get("stack.scenario"), fieldScenario);
    EXPECT_EQ(loaded->Get("money"), field->Get("money"));
    EXPECT_EQ(loaded->Get("tintiro.plays"), 0);
    const Snapshot* firstGame = FirstWhere(run, [](const Snapshot& s) { return s.Get("minigame.action") != -1; });
    ASSERT_NE(firstGame, nullptr);
    EXPECT_GT(firstGame->frame, loaded->frame) << "no game before the load";
    int64_t after = loaded->frame;
    for (size_t n = 0; n < zelk_test::minigame_entrances().size(); ++n) {
        const auto& m = zelk_test::minigame_entrances()[n];
        SCOPED_TRACE(m.name);
        if (m.machine) continue;  // a machine of the field's stage: no mission of its own (its block below)
        // The clerk's talk, opened by the button within his reach; no minigame runs yet.
        const Snapshot* talking = FirstWhere(run, [&](const Snapshot& s) { return s.Get("talk.speaker") == int64_t(m.clerk); }, after);
        ASSERT_NE(talking, nullptr) << "the clerk's talk never opened";
        EXPECT_EQ(talking->Get("mission.type"), e2e::kFirstStageMission);
        EXPECT_EQ(talking->Get("minigame.action"), -1);
        // Its scene starts the minigame's scenario: the minigame mission, then its action, ready and live
        // once the mission runs.
        const Snapshot* scene = FirstWhere(run, [](const Snapshot& s) { return s.Get("scene.preload") == 1; }, talking->frame);
        ASSERT_NE(scene, nullptr) << "the talk's scene never started";
        const Snapshot* mission = FirstWhere(run, [&](const Snapshot& s) { return s.Get("mission.type") == m.missionType; }, scene->frame);
        ASSERT_NE(mission, nullptr) << "the minigame's mission never came";
        EXPECT_EQ(mission->Get("stack.scenario"), int64_t(zelk_test::minigame_scenario(n)));
        const Snapshot* playing = FirstWhere(run, [&](const Snapshot& s) { return InGame(s, n); }, mission->frame);
        ASSERT_NE(playing, nullptr) << "the minigame never ran";
        EXPECT_EQ(playing->Get("minigame.action"), m.actionId);
        EXPECT_EQ(playing->Get("minigame.ready"), 1);
        // The field's mission again, the game's action gone, the story back on the field's scenario.
        const Snapshot* back = FirstWhere(run, &e2e::FieldRunning, playing->frame);
        ASSERT_NE(back, nullptr) << "the field never came back";
        EXPECT_FALSE(e2e::ActionLive(*back, m.actionId)) << "the minigame's action is gone";
        EXPECT_EQ(back->Get("minigame.action"), -1);
        EXPECT_EQ(back->Get("stack.scenario"), fieldScenario);
        after = back->frame;
    }
    // The tintiro table: the clerk changed one yen into the one coin the player plays with; the round is
    // lost, the table tells him he is broke and shows him out (its leave, the fade, the mission's end asking
    // for the field); the visit is counted in the game data.
    using Table = CTintiroManager;
    const auto& dice = zelk_test::minigame_entrances()[0];
    const Snapshot* atTable = FirstWhere(run, [&](const Snapshot& s) { return InGame(s, 0); });
    ASSERT_NE(atTable, nullptr);
    EXPECT_EQ(atTable->Get("coins"), dice.exchange);
    EXPECT_EQ(atTable->Get("money"), loaded->Get("money") - dice.exchange);
    // The round (the player staking against the bank, or holding the bank himself) takes his one coin: the
    // table says he is broke.
    const Snapshot* broke = FirstWhere(run, [](const Snapshot& s) { return s.Get("tintiro.state") == Table::kStateBroke; }, atTable->frame);
    ASSERT_NE(broke, nullptr) << "the lost round never left the player broke";
    EXPECT_EQ(broke->Get("coins"), 0);
    const Snapshot* leaving = FirstWhere(run, [](const Snapshot& s) { return s.Get("tintiro.state") == Table::kStateLeaving; }, broke->frame);
    ASSERT_NE(leaving, nullptr);
    const Snapshot* left = FirstWhere(run, [](const Snapshot& s) { return s.Get("tintiro.state") == Table::kStateLeft; }, leaving->frame);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->Get("missions.requested"), e2e::kFirstStageMission) << "the table's end asked for the field";
    EXPECT_EQ(left->Get("tintiro.plays"), 1) << "the visit is counted";

    // The blackjack table: the clerk changed a thousand yen into chips; a hand is staked (the chips go down
    // by the stake), dealt, played and settled, and the go-on menu's second item leaves the table.
    const auto& cards = zelk_test::minigame_entrances()[1];
    const Snapshot* atCards = FirstWhere(run, [&](const Snapshot& s) { return InGame(s, 1); });
    ASSERT_NE(atCards, nullptr);
    EXPECT_EQ(atCards->Get("chips"), cards.exchange);
    EXPECT_EQ(atCards->Get("money"), left->Get("money") - cards.exchange);
    const Snapshot* dealt = FirstWhere(run, [](const Snapshot& s) { return s.Get("blackjack.state") == 8; }, atCards->frame);
    ASSERT_NE(dealt, nullptr) << "no hand was dealt";
    const int64_t stake = dealt->Get("stake.value");
    EXPECT_GT(stake, 0);
    EXPECT_EQ(dealt->Get("chips"), cards.exchange - stake);
    const Snapshot* asked = FirstWhere(run, [](const Snapshot& s) { return s.Get("blackjack.state") == kBlackjackAskContinue; }, dealt->frame);
    ASSERT_NE(asked, nullptr) << "the hand was never settled";
    const Snapshot* gone = FirstWhere(run, [](const Snapshot& s) { return s.Get("blackjack.state") == 20; }, asked->frame);
    ASSERT_NE(gone, nullptr) << "the go-on menu never let the player leave";
    const Snapshot* fieldAgain = FirstWhere(run, &e2e::FieldRunning, gone->frame);
    ASSERT_NE(fieldAgain, nullptr);
    EXPECT_EQ(fieldAgain->Get("chips"), asked->Get("chips")) << "the settled chips stay in the game data";
    EXPECT_EQ(fieldAgain->Get("coins"), 0);

    // The poker table: the clerk changed a thousand yen into chips on top of those the blackjack left; the
    // visit is counted in the game data; the ante goes in, the hand is played and paid out, and the go-on
    // menu leaves the table.
    const auto& poker = zelk_test::minigame_entrances()[2];
    const Snapshot* atPoker = FirstWhere(run, [&](const Snapshot& s) { return InGame(s, 2); }, fieldAgain->frame);
    ASSERT_NE(atPoker, nullptr);
    EXPECT_EQ(atPoker->Get("chips"), asked->Get("chips") + poker.exchange);
    EXPECT_EQ(fieldAgain->Get("poker.visits"), 0);
    EXPECT_EQ(atPoker->Get("poker.visits"), 1) << "the visit is counted as the table opens";
    const Snapshot* ante = FirstWhere(run, [&](const Snapshot& s) { return s.Get("chips") < atPoker->Get("chips"); }, atPoker->frame);
    ASSERT_NE(ante, nullptr) << "nothing was ever staked";
    EXPECT_EQ(ante->Get("minigame.action"), poker.actionId);
    const Snapshot* paid = FirstWhere(run, [](const Snapshot& s) { return s.Get("poker.state") == mng_poker::PAYOUT; }, ante->frame);
    ASSERT_NE(paid, nullptr) << "the hand was never paid out";
    const Snapshot* ended = FirstWhere(run, [](const Snapshot& s) { return s.Get("poker.state") == mng_poker::ENDED; }, paid->frame);
    ASSERT_NE(ended, nullptr) << "the player never left the table";
    EXPECT_EQ(ended->Get("poker.visits"), 1) << "once";
    const Snapshot* afterPoker = FirstWhere(run, &e2e::FieldRunning, ended->frame);
    ASSERT_NE(afterPoker, nullptr);
    EXPECT_EQ(afterPoker->Get("chips"), ended->Get("chips"));

    // The darts board: the game menu's choices taken (alone, then round to the count-up), the game plays
    // its innings with the player's throws (each a pull of the stick let go), the darts that go in score,
    // the result is shown and the count-up's best score and the first-game mark go into the game data;
    // its end gives the field back.
    const Snapshot* atDarts = FirstWhere(run, [&](const Snapshot& s) { return InGame(s, 3); }, afterPoker->frame);
    ASSERT_NE(atDarts, nullptr);
    EXPECT_EQ(atDarts->Get("darts.records"), 0) << "no darts game played before";
    const Snapshot* chosen = FirstWhere(run, [](const Snapshot& s) { return s.Get("darts.sequence") == 1 && s.Get("darts.state") == kDartsGameMenu && s.Get("darts.cursor") == kDartsCountUp; }, atDarts->frame);
    ASSERT_NE(chosen, nullptr) << "the game menu never offered the count-up";
    const Snapshot* playingDarts = FirstWhere(run, [](const Snapshot& s) { return s.Get("darts.sequence") == 2; }, chosen->frame);
    ASSERT_NE(playingDarts, nullptr) << "the menu never started a game";
    EXPECT_EQ(playingDarts->Get("darts.game"), kDartsCountUp);
    EXPECT_EQ(playingDarts->Get("darts.solo"), 1);
    EXPECT_EQ(playingDarts->Get("darts.score"), 0);
    const Snapshot* aiming = FirstWhere(run, [](const Snapshot& s) { return s.Get("darts.state") == kDartsAimState; }, playingDarts->frame);
    ASSERT_NE(aiming, nullptr) << "the game never waited for a throw";
    const Snapshot* scored = FirstWhere(run, [](const Snapshot& s) { return s.Get("darts.score") > 0; }, aiming->frame);
    ASSERT_NE(scored, nullptr) << "no dart ever scored";
    const Snapshot* result = FirstWhere(run, [](const Snapshot& s) { return s.Get("darts.state") == kDartsResultState; }, scored->frame);
    ASSERT_NE(result, nullptr) << "the game never showed its result";
    EXPECT_GT(result->Get("darts.inning"), 0) << "more than one inning was thrown";
    EXPECT_EQ(result->Get("darts.records"), kDartsPlayedMark);
    EXPECT_EQ(result->Get("darts.best"), result->Get("darts.score")) << "the count-up's score is the best";
    const Snapshot* afterDarts = FirstWhere(run, &e2e::FieldRunning, result->frame);
    ASSERT_NE(afterDarts, nullptr);
    EXPECT_EQ(afterDarts->Get("darts.sequence", 0), 0);
    EXPECT_EQ(afterDarts->Get("darts.best"), result->Get("darts.score"));

    // The batting booth: the easy course, its twenty balls pitched and each swung at with the confirm
    // button (too early, every one a miss); no points, so the course is not cleared, but the course is marked
    // played in the word the completion list reads; its end gives the field back.
    const Snapshot* atBooth = FirstWhere(run, [&](const Snapshot& s) { return InGame(s, 4); }, afterDarts->frame);
    ASSERT_NE(atBooth, nullptr);
    EXPECT_EQ(afterDarts->Get("batting.played"), 0);
    const Snapshot* pitched = FirstWhere(run, [](const Snapshot& s) { return s.Get("batting.thrown") == kBattingBalls; }, atBooth->frame);
    ASSERT_NE(pitched, nullptr) << "the booth never pitched its balls";
    EXPECT_EQ(pitched->Get("batting.course"), 0);
    EXPECT_GT(pitched->Get("batting.swings"), 0);
    EXPECT_EQ(pitched->Get("batting.points"), 0) << "every swing missed: the game is lost";
    EXPECT_EQ(pitched->Get("batting.played"), 1) << "the easy course marked played";
    const Snapshot* afterBooth = FirstWhere(run, &e2e::FieldRunning, pitched->frame);
    ASSERT_NE(afterBooth, nullptr);
    EXPECT_EQ(afterBooth->Get("batting.played"), 1);
    EXPECT_EQ(afterBooth->Get("batting.best0"), 0);

    // The bowling lane, on the field's stage: the game is counted in the game data as it opens; a practice
    // ball, then the three frames of the short game, each ball set up with the confirm button (stance,
    // direction, power, spin), rolled and the pins' action watched; the score sheet at the end, and the exit
    // gives the field back.
    const Snapshot* atLane = FirstWhere(run, [&](const Snapshot& s) { return InGame(s, 5); }, afterBooth->frame);
    ASSERT_NE(atLane, nullptr);
    EXPECT_EQ(afterBooth->Get("bowling.games"), 0);
    EXPECT_EQ(atLane->Get("bowling.games"), 1) << "the game counted as the lane opens";
    EXPECT_EQ(atLane->Get("bowling.framesPerGame"), kBowlingFrames);
    const Snapshot* practice = FirstWhere(run, [](const Snapshot& s) { return s.Get("bowling.practice") == 1 && s.Get("bowling.seq") == kBowlingRoll; }, atLane->frame);
    ASSERT_NE(practice, nullptr) << "the practice ball was never rolled";
    const Snapshot* rolled = FirstWhere(run, [](const Snapshot& s) { return s.Get("bowling.practice") == 0 && s.Get("bowling.seq") == kBowlingRoll; }, practice->frame);
    ASSERT_NE(rolled, nullptr) << "the game's first ball was never rolled";
    const Snapshot* sheet = FirstWhere(run, [](const Snapshot& s) { return s.Get("bowling.seq") == kBowlingScoreResult; }, rolled->frame);
    ASSERT_NE(sheet, nullptr) << "the game never came to its score sheet";
    EXPECT_EQ(sheet->Get("bowling.frame"), kBowlingFrames) << "every frame bowled";
    const Snapshot* afterLane = FirstWhere(run, &e2e::FieldRunning, sheet->frame);
    ASSERT_NE(afterLane, nullptr);
    EXPECT_EQ(afterLane->Get("bowling.games"), 1);

    // The golf course, on the field's stage: the clerk's flag chooses the nearest-the-pin challenge on its
    // hole; the hole's fly-over plays, then ten shots from the tee, each swung with the gauge (started,
    // powered at its top, struck as it falls through zero), flown and scored by its distance to the cup.
    // The field's floor ends well short of the green, so every ball runs off the course and scores nothing;
    // the result card's confirm ends the game, whose first points (none) go into the golf records, the game
    // counted as the action goes.
    const size_t golfAt = EntranceOf(kMini19GolfActionId);
    ASSERT_LT(golfAt, zelk_test::minigame_entrances().size());
    const auto& golf = zelk_test::minigame_entrances()[golfAt];
    ASSERT_EQ(golf.actionId, kMini19GolfActionId);
    const Snapshot* atCourse = FirstWhere(run, [&](const Snapshot& s) { return InGame(s, golfAt); }, afterLane->frame);
    ASSERT_NE(atCourse, nullptr);
    EXPECT_EQ(atCourse->Get("minigame.action"), golf.actionId);
    EXPECT_EQ(afterLane->Get("golf.plays"), 0);
    EXPECT_EQ(afterLane->Get("golf.bestPoints"), -1) << "no challenge played before";
    EXPECT_EQ(afterLane->Get("golf.running"), 0);
    EXPECT_EQ(atCourse->Get("golf.running"), 1);
    const Snapshot* holeWait = FirstWhere(run, [](const Snapshot& s) { return s.Get("golf.manager") == kGolfNextHole; }, atCourse->frame);
    ASSERT_NE(holeWait, nullptr) << "the game never chose its mode";
    EXPECT_EQ(holeWait->Get("golf.mode"), kGolfNearestPinMode);
    EXPECT_EQ(holeWait->Get("golf.hole"), kGolfPinHole);
    const Snapshot* flyOver = FirstWhere(run, [](const Snapshot& s) { return s.Get("golf.play") == kGolfFlyOver; }, holeWait->frame);
    ASSERT_NE(flyOver, nullptr) << "the hole never opened";
    EXPECT_EQ(flyOver->Get("golf.manager"), kGolfRound);
    EXPECT_EQ(flyOver->Get("golf.flyOver"), kGolfFlyOverPlaying) << "the hole's camera file read and its path playing";
    const Snapshot* flown = FirstWhere(run, [](const Snapshot& s) { return s.Get("golf.flyOver") == kGolfFlyOverEnded; }, flyOver->frame);
    ASSERT_NE(flown, nullptr) << "the fly-over never ended";
    EXPECT_EQ(flown->Get("golf.play"), kGolfFlyOver) << "its last picture held a moment";
    int64_t from = flyOver->frame;
    for (int64_t shot = 1; shot <= kGolfPinShots; ++shot) {
        SCOPED_TRACE("shot " + std::to_string(shot));
        const auto stroke = [shot](const Snapshot& s, int64_t state) { return s.Get("golf.stroke") == shot && s.Get("golf.play") == state; };
        const Snapshot* address = FirstWhere(run, [&](const Snapshot& s) { return stroke(s, kGolfAddress); }, from);
        ASSERT_NE(address, nullptr) << "the golfer never stood at the ball";
        EXPECT_EQ(address->Get("golf.ball.z_mm"), 0) << "every shot from the tee";
        const Snapshot* strike = FirstWhere(run, [&](const Snapshot& s) { return stroke(s, kGolfSwingImpact); }, address->frame);
        ASSERT_NE(strike, nullptr) << "the gauge's power was never taken";
        EXPECT_GE(strike->Get("golf.power_milli"), kGolfPowerPressFrom_milli) << "the power press at the top";
        const Snapshot* flight = FirstWhere(run, [&](const Snapshot& s) { return stroke(s, kGolfBallFlight); }, strike->frame);
        ASSERT_NE(flight, nullptr) << "the ball never left";
        EXPECT_LE(std::abs(flight->Get("golf.impact_milli")), kGolfImpactPressTo_milli) << "struck near the gauge's zero";
        const Snapshot* scored = FirstWhere(run, [&](const Snapshot& s) { return stroke(s, kGolfPinResult); }, flight->frame);
        ASSERT_NE(scored, nullptr) << "the shot was never scored";
        EXPECT_LT(scored->Get("golf.ball.z_mm"), -50000) << "flown toward the pin, past the floor's end";
        EXPECT_EQ(scored->Get("golf.ball.lost"), 1);
        EXPECT_EQ(scored->Get("golf.shotIndex"), std::min<int64_t>(shot, kGolfPinShots - 1)) << "the card's next shot";
        EXPECT_EQ(scored->Get("golf.lastShot"), shot - 1) << "the shot recorded on the card";
        EXPECT_GT(scored->Get("golf.shotDistance_milli"), kGolfPointsWithin_milli) << "far from the cup";
        EXPECT_EQ(scored->Get("golf.shotPoints"), 0);
        from = scored->frame;
    }
    const Snapshot* resultCard = FirstWhere(run, [](const Snapshot& s) { return s.Get("golf.manager") == kGolfCard && s.Get("golf.card") == kGolfCardResult; }, from);
    ASSERT_NE(resultCard, nullptr) << "the challenge never showed its result";
    EXPECT_EQ(resultCard->Get("golf.points"), 0) << "no ball came to rest near the cup";
    const Snapshot* finishing = FirstWhere(run, [](const Snapshot& s) { return s.Get("golf.manager") == kGolfFinish; }, resultCard->frame);
    ASSERT_NE(finishing, nullptr) << "the result card's confirm never ended the game";
    const Snapshot* golfDone = FirstWhere(run, [](const Snapshot& s) { return s.Get("golf.finished") == 1; }, finishing->frame);
    ASSERT_NE(golfDone, nullptr) << "the game's end was never recorded";
    EXPECT_EQ(golfDone->Get("golf.bestPoints"), 0) << "a first challenge records its points, even none";
    EXPECT_EQ(golfDone->Get("minigame.action"), golf.actionId) << "recorded before the mission removes the game";
    const Snapshot* afterCourse = FirstWhere(run, &e2e::FieldRunning, golfDone->frame);
    ASSERT_NE(afterCourse, nullptr);
    EXPECT_EQ(afterCourse->Get("golf.plays"), 1) << "the game counted as its action went";
    EXPECT_EQ(afterCourse->Get("golf.running"), 0);
    EXPECT_EQ(afterCourse->Get("golf.manager", -1), -1);
    // The karaoke room, in the field's world: set up (its layouts built, the player's person found), the
    // singers placed and, on this first visit, the room's introduction; the main menu's first choice opens
    // the song list of the free visit, whose first song is loaded (its chart's lines and notes, its streams)
    // and sung: each note's button pressed at its time but the last, which is let pass. The judges' panel
    // gives the final score, the result and the ranking follow, the song's word and a ranking row go into
    // the game data, and the main menu's leave fades the room out and gives the field back.
    using namespace mng_karaoke;
    const size_t room = EntranceOf(kKaraokeActionId);
    ASSERT_LT(room, zelk_test::minigame_entrances().size());
    const Snapshot* atRoom = FirstWhere(run, [&](const Snapshot& s) { return InGame(s, room); }, afterCourse->frame);
    ASSERT_NE(atRoom, nullptr);
    EXPECT_EQ(afterLane->Get("karaoke.songTimes"), 0) << "the song never sung before";
    const Snapshot* menuUp = FirstWhere(run, [](const Snapshot& s) { return s.Get("karaoke.state", -1) == kKaraokeMainMenu && s.Get("karaoke.menuOpen") == 1; }, atRoom->frame);
    ASSERT_NE(menuUp, nullptr) << "the room's main menu never opened";
    EXPECT_EQ(menuUp->Get("karaoke.layoutsBuilt"), 3);
    EXPECT_EQ(menuUp->Get("karaoke.player"), 1);
    EXPECT_EQ(menuUp->Get("karaoke.context"), kKaraokeFreeContext);
    // The room runs while the mission's switch into it still ends: the introduction comes before the menu.
    const Snapshot* roomOpen = FirstWhere(run, [](const Snapshot& s) { return s.Get("minigame.action") == kKaraokeActionId; }, afterCourse->frame);
    ASSERT_NE(roomOpen, nullptr);
    const Snapshot* introduced = FirstWhere(run, [](const Snapshot& s) { return s.Get("karaoke.state", -1) == eKaraokeIntroduction; }, roomOpen->frame);
    ASSERT_NE(introduced, nullptr) << "the first visit is never introduced";
    EXPECT_LT(introduced->frame, menuUp->frame);
    const Snapshot* songList = FirstWhere(run, [](const Snapshot& s) { return s.Get("karaoke.state", -1) == kKaraokeSongSelect && s.Get("karaoke.songList") == 1; }, menuUp->frame);
    ASSERT_NE(songList, nullptr) << "singing never opened the song list";
    const Snapshot* loading = FirstWhere(run, [](const Snapshot& s) { return s.Get("karaoke.state", -1) == kKaraokeSongLoad; }, songList->frame);
    ASSERT_NE(loading, nullptr) << "no song was chosen";
    EXPECT_EQ(loading->Get("karaoke.song"), zelk_test::kKaraokeTreeSong);
    const Snapshot* singing = FirstWhere(run, [](const Snapshot& s) { return s.Get("karaoke.state", -1) == kKaraokeSinging; }, loading->frame);
    ASSERT_NE(singing, nullptr) << "the song never started";
    const auto& notes = KaraokeTreeNotes();
    EXPECT_EQ(singing->Get("karaoke.lines"), int64_t(zelk_test::karaoke_tree_chart().lines.size()));
    EXPECT_EQ(singing->Get("karaoke.notes"), int64_t(notes.size()));
    EXPECT_EQ(singing->Get("karaoke.pictures"), singing->Get("karaoke.lines")) << "every line's lyric picture loaded";
    const Snapshot* clockRuns = FirstWhere(run, [](const Snapshot& s) { return s.Get("karaoke.songTime_ms", 0) > 0; }, singing->frame);
    ASSERT_NE(clockRuns, nullptr) << "the backing stream's clock never ran";
    const Snapshot* scoring = FirstWhere(run, [](const Snapshot& s) { return s.Get("karaoke.state", -1) == kKaraokeScoring; }, singing->frame);
    ASSERT_NE(scoring, nullptr) << "the song never ended";
    EXPECT_EQ(scoring->Get("karaoke.great") + scoring->Get("karaoke.good") + scoring->Get("karaoke.fair"), int64_t(notes.size() - 1))
        << "every note pressed at its time is hit";
    EXPECT_EQ(scoring->Get("karaoke.miss"), 1) << "the note let pass is missed";
    const int64_t finalScore = scoring->Get("karaoke.final");
    EXPECT_GT(finalScore, 0);
    EXPECT_LT(finalScore, zelk_test::karaoke_tree_chart().scoreMax) << "a missed note keeps the score below the top";
    EXPECT_EQ(scoring->Get("karaoke.songTimes"), 1) << "the song's end is recorded";
    EXPECT_EQ(scoring->Get("karaoke.songBest"), finalScore);
    EXPECT_EQ(scoring->Get("karaoke.sungMask"), int64_t(1) << zelk_test::kKaraokeTreeSong);
    EXPECT_EQ(scoring->Get("karaoke.rankedScore"), finalScore) << "the score takes its row in the ranking";
    EXPECT_EQ(scoring->Get("karaoke.rankedSong"), zelk_test::kKaraokeTreeSong);
    const Snapshot* resultShown = FirstWhere(run, [](const Snapshot& s) { return s.Get("karaoke.state", -1) == kKaraokeResult; }, scoring->frame);
    ASSERT_NE(resultShown, nullptr) << "the result never showed";
    const Snapshot* board = FirstWhere(run, [](const Snapshot& s) { return s.Get("karaoke.state", -1) == kKaraokeRanking; }, resultShown->frame);
    ASSERT_NE(board, nullptr) << "the ranking never showed";
    const Snapshot* roomExit = FirstWhere(run, [](const Snapshot& s) { return s.Get("karaoke.state", -1) == kKaraokeExit; }, board->frame);
    ASSERT_NE(roomExit, nullptr) << "the main menu never let the player leave";
    const Snapshot* afterRoom = FirstWhere(run, &e2e::FieldRunning, roomExit->frame);
    ASSERT_NE(afterRoom, nullptr);
    EXPECT_FALSE(e2e::ActionLive(*afterRoom, kKaraokeActionId));
    EXPECT_EQ(afterRoom->Get("karaoke.state", -1), -1);
    EXPECT_EQ(afterRoom->Get("karaoke.songBest"), finalScore);
    EXPECT_EQ(FirstWhere(run, [](const Snapshot& s) { return s.Get("karaoke.selectMenu", 0) == 1; }, roomOpen->frame), nullptr)
        << "the select-button menu never covered the room";
    // The billiards hall: the first free-play opponent chosen from the menu, the rule menu's first set
    // (nine-ball) confirmed, the game against the CPU counted as started in the hall's record; the lag, then
    // shots by both sides, the player's aimed and struck with the stick, the CPU's planned, the balls rolling
    // and dropping, until the CPU pockets the nine and wins; the result's statistics and closing talk, and
    // the end of the visit gives the field back with the record kept.
    using namespace e2e_billiards;
    const size_t hall = EntranceOf(kBilliardActionId);
    ASSERT_LT(hall, zelk_test::minigame_entrances().size());
    const auto& billiards = zelk_test::minigame_entrances()[hall];
    const Snapshot* atHall = FirstWhere(run, [&](const Snapshot& s) { return InGame(s, hall); }, afterRoom->frame);
    ASSERT_NE(atHall, nullptr);
    EXPECT_EQ(afterLane->Get("billiards.visited"), 0);
    EXPECT_EQ(afterLane->Get("billiards.opponentRecord"), 0);
    const Snapshot* opponents = FirstWhere(run, [](const Snapshot& s) { return s.Get("billiards.main") == kMainOpponentMenu; }, atHall->frame);
    ASSERT_NE(opponents, nullptr) << "the opponent menu never opened";
    EXPECT_EQ(opponents->Get("billiards.visited"), 1) << "the visit is marked as the hall is prepared";
    const Snapshot* rules = FirstWhere(run, [](const Snapshot& s) { return s.Get("billiards.main") == kMainRuleMenu; }, opponents->frame);
    ASSERT_NE(rules, nullptr) << "the rule menu never opened";
    EXPECT_EQ(rules->Get("billiards.opponent"), zelk_test::kBilliardsRecordedOpponent);
    EXPECT_EQ(rules->Get("billiards.versus"), 1);
    const Snapshot* match = FirstWhere(run, [](const Snapshot& s) { return s.Get("billiards.main") == kMainWaitMatch; }, rules->frame);
    ASSERT_NE(match, nullptr) << "the game never started";
    EXPECT_EQ(match->Get("billiards.ruleSet"), 0) << "nine-ball";
    EXPECT_EQ(match->Get("billiards.opponentRecord"), kNineBallStarted) << "the game is recorded as started";
    const Snapshot* lag = FirstWhere(run, [](const Snapshot& s) { return s.Get("billiards.match") == kMatchLagAim; }, match->frame);
    ASSERT_NE(lag, nullptr) << "the player never aimed the lag";
    // The lag won, the player breaks: the cue ball in hand is placed and confirmed first.
    const Snapshot* placing = FirstWhere(run, [](const Snapshot& s) { return s.Get("billiards.match") == kMatchPlacement; }, lag->frame);
    ASSERT_NE(placing, nullptr) << "the breaker never placed the cue ball";
    EXPECT_EQ(placing->Get("billiards.current"), kPlayer);
    EXPECT_EQ(placing->Get("billiards.shots"), 0);
    EXPECT_EQ(placing->Get("billiards.onTable"), 9) << "the nine-ball rack";
    const Snapshot* stroke = FirstWhere(run, [](const Snapshot& s) {
        return s.Get("billiards.current") == kPlayer && s.Get("billiards.table") == kTableStroke && s.Get("billiards.match") == kMatchStroke;
    }, placing->frame);
    ASSERT_NE(stroke, nullptr) << "the player never came to strike a shot";
    const Snapshot* rolling = FirstWhere(run, [](const Snapshot& s) { return s.Get("billiards.match") == kMatchShotRolling && s.Get("billiards.tableIdle") == 0; }, stroke->frame);
    ASSERT_NE(rolling, nullptr) << "the player's stroke never set the balls rolling";
    EXPECT_EQ(rolling->Get("billiards.current"), kPlayer);
    // The rack goes to whichever side the balls favour (the break, whose rack the shared draw lays out, can
    // pocket the nine): the winner is recorded in the hall's record.
    const Snapshot* over = FirstWhere(run, [](const Snapshot& s) { return s.Get("billiards.noWinner") == 0; }, rolling->frame);
    ASSERT_NE(over, nullptr) << "the game never ended";
    const int64_t winner = over->Get("billiards.winner");
    ASSERT_TRUE(winner == kPlayer || winner == kCpu) << winner;
    EXPECT_GT(over->Get(winner == kPlayer ? "billiards.pocketed0" : "billiards.pocketed1"), 0) << "the winner pocketed balls of the rack";
    if (winner == kCpu) {
        const Snapshot* cpuTurn = FirstWhere(run, [](const Snapshot& s) { return s.Get("billiards.current") == kCpu && s.Get("billiards.match") == kMatchCpuPlan; }, match->frame);
        ASSERT_NE(cpuTurn, nullptr) << "the CPU won without planning a shot";
        EXPECT_LT(cpuTurn->frame, over->frame);
    }
    const int64_t record = winner == kPlayer ? (kNineBallStarted | kNineBallWon) : kNineBallStarted;
    EXPECT_EQ(over->Get("billiards.outcome"), kShooterWon);
    EXPECT_GT(over->Get("billiards.shots"), over->Get("billiards.fouls"));
    EXPECT_LE(over->Get("billiards.pocketed0") + over->Get("billiards.pocketed1"), 9) << "each ball of the rack goes down once";
    const Snapshot* statistics = FirstWhere(run, [](const Snapshot& s) { return s.Get("billiards.result") == kResultStatistics; }, over->frame);
    ASSERT_NE(statistics, nullptr) << "the result never showed the statistics";
    EXPECT_EQ(statistics->Get("billiards.main"), kMainWaitResult);
    const Snapshot* closing = FirstWhere(run, [](const Snapshot& s) { return s.Get("billiards.result") == kResultClosingTalk; }, statistics->frame);
    ASSERT_NE(closing, nullptr) << "the result never came to its closing talk";
    // No other game wanted: the screen fades, the visit ends and its mission asks for the field.
    const Snapshot* fade = FirstWhere(run, [](const Snapshot& s) { return s.Get("billiards.result") == kResultFade; }, closing->frame);
    ASSERT_NE(fade, nullptr) << "the result never faded out";
    const Snapshot* finished = FirstWhere(run, [](const Snapshot& s) { return s.Get("billiards.finished") == 1; }, fade->frame);
    ASSERT_NE(finished, nullptr) << "the visit never ended";
    const Snapshot* leave = FirstWhere(run, [](const Snapshot& s) { return s.Get("missions.requested") == e2e::kFirstStageMission; }, finished->frame);
    ASSERT_NE(leave, nullptr) << "the visit's end never asked for the field";
    EXPECT_EQ(leave->Get("minigame.action"), billiards.actionId) << "asked while the hall still runs";
    const Snapshot* afterHall = FirstWhere(run, &e2e::FieldRunning, closing->frame);
    ASSERT_NE(afterHall, nullptr);
    EXPECT_EQ(afterHall->Get("billiards.main", -1), -1) << "the hall is gone";
    EXPECT_EQ(afterHall->Get("billiards.opponentRecord"), record) << "started, and won when the player won";
    // The crane booth, a machine of the field's stage: walking into the booth's area brings the machine,
    // which starts the game (it loads its booth and waits outside); the attendant's talk beside it asks the
    // machine for the game, which seats the player at the second machine. He pays 500 for three credits and
    // plays the three goes (two held moves, the grab and the drop; the claw brings nothing up), then leaves
    // the machine with the cancel button; walking out of the booth ends the game with its area.
    const size_t craneAt = EntranceOf(kCraneGameActionId);
    ASSERT_LT(craneAt, zelk_test::minigame_entrances().size());
    const auto& crane = zelk_test::minigame_entrances()[craneAt];
    ASSERT_TRUE(crane.machine);
    EXPECT_FALSE(e2e::ActionLive(*afterHall, crane.actionId));
    const Snapshot* booth = FirstWhere(run, [](const Snapshot& s) { return s.Get("crane.loaded", 0) == 1; }, afterHall->frame);
    ASSERT_NE(booth, nullptr) << "the booth's machine never started its game";
    EXPECT_EQ(booth->Get("minigame.action"), crane.actionId);
    EXPECT_EQ(booth->Get("mission.type"), e2e::kFirstStageMission) << "the game runs in the field's own mission";
    EXPECT_EQ(booth->Get("crane.phase"), kCraneOutside);
    EXPECT_EQ(booth->Get("crane.active"), 0);
    EXPECT_EQ(booth->Get("crane.standAlone"), 0);
    EXPECT_EQ(booth->Get("crane.atMachineMark"), 0);
    const Snapshot* attendant = FirstWhere(run, [&](const Snapshot& s) { return s.Get("talk.speaker") == int64_t(crane.clerk); }, booth->frame);
    ASSERT_NE(attendant, nullptr) << "the attendant's talk never opened";
    EXPECT_EQ(attendant->Get("crane.phase"), kCraneOutside) << "the game waits for the talk's request";
    const Snapshot* entering = FirstWhere(run, [](const Snapshot& s) { return s.Get("crane.phase", 0) == kCraneEntering; }, attendant->frame);
    ASSERT_NE(entering, nullptr) << "the talk never asked the machine for the game";
    EXPECT_EQ(entering->Get("crane.active"), 1);
    EXPECT_EQ(entering->Get("crane.entryRequest"), 0) << "the game took the request";
    EXPECT_EQ(entering->Get("crane.atMachineMark"), 1);
    const Snapshot* seated = FirstWhere(run, [](const Snapshot& s) { return s.Get("crane.phase", 0) == kCraneAtMachine; }, entering->frame);
    ASSERT_NE(seated, nullptr) << "the player was never seated";
    EXPECT_EQ(seated->Get("crane.machine"), 1);
    EXPECT_EQ(seated->Get("crane.credits"), 0);
    EXPECT_GT(seated->Get("crane.prizesLeft"), 0);
    const Snapshot* craneFee = FirstWhere(run, [](const Snapshot& s) { return s.Get("crane.credits", 0) == kCraneCredits; }, seated->frame);
    ASSERT_NE(craneFee, nullptr) << "the machine never took the payment";
    EXPECT_EQ(craneFee->Get("money"), seated->Get("money") - kCraneCost);
    EXPECT_EQ(craneFee->Get("crane.phase"), kCraneFirstMove) << "the first go starts as he pays";
    EXPECT_EQ(craneFee->Get("crane.firstSeating"), 1) << "the first seating is marked in the game data";
    const Snapshot* leftMachine = FirstWhere(run, [](const Snapshot& s) { return s.Get("crane.phase", 0) == kCraneOutside; }, craneFee->frame);
    ASSERT_NE(leftMachine, nullptr) << "the player never left the machine";
    // Each go: a credit spent on the first press, both moves, the grab and the drop; none wins.
    int64_t goes = 0, grabs = 0, drops = 0, credits = craneFee->Get("crane.credits"), phase = craneFee->Get("crane.phase");
    for (const Snapshot& s : run) {
        if (s.frame <= craneFee->frame || s.frame > leftMachine->frame) continue;
        if (s.Get("crane.credits") < credits) ++goes;
        if (s.Get("crane.phase") != phase && s.Get("crane.phase") == kCraneGrab) ++grabs;
        if (s.Get("crane.phase") != phase && s.Get("crane.phase") == kCraneDrop) ++drops;
        credits = s.Get("crane.credits");
        phase = s.Get("crane.phase");
    }
    EXPECT_EQ(goes, kCraneCredits);
    EXPECT_EQ(grabs, kCraneCredits);
    EXPECT_EQ(drops, kCraneCredits);
    EXPECT_EQ(leftMachine->Get("crane.credits"), 0);
    EXPECT_EQ(leftMachine->Get("crane.awarded"), 0) << "the claw brought nothing up";
    EXPECT_EQ(leftMachine->Get("crane.active"), 0);
    EXPECT_EQ(leftMachine->Get("crane.prizeKinds"), 0);
    EXPECT_EQ(leftMachine->Get("money"), craneFee->Get("money"));
    const Snapshot* afterCrane = FirstWhere(run, [&](const Snapshot& s) { return !e2e::ActionLive(s, crane.actionId); }, leftMachine->frame);
    ASSERT_NE(afterCrane, nullptr) << "the game never ended with the booth's area";
    EXPECT_TRUE(e2e::FieldRunning(*afterCrane));
    EXPECT_EQ(afterCrane->Get("minigame.action"), -1);
    EXPECT_EQ(afterCrane->Get("money"), craneFee->Get("money"));

    // The fishing spot, on the field's stage: the angler greets the player and hands him a bait, his menu's
    // first choice fishes, the bait seller's list gives the bait up for the cast (used, one fewer held); the
    // cast is aimed on the meter, the bite struck, the fish reeled in to the shore and landed; the catch goes
    // into the fishing record (first catch of its kind, its size the best, the angler who caught it) and the
    // cast counter; the go-on question's leaving ends the visit and gives the field back.
    const size_t spot = EntranceOf(kFishingActionId);
    ASSERT_LT(spot, zelk_test::minigame_entrances().size());
    const Snapshot* atSpot = FirstWhere(run, [&](const Snapshot& s) { return InGame(s, spot); }, afterCrane->frame);
    ASSERT_NE(atSpot, nullptr);
    EXPECT_EQ(afterCrane->Get("fishing.caught"), 0) << "nothing caught before";
    EXPECT_EQ(afterCrane->Get("fishing.bait"), 0);
    const Snapshot* anglerMenu = FirstWhere(run, [](const Snapshot& s) { return s.Get("fishing.phase") == kFishingMenuChoice && s.Get("fishing.choiceOpen") == 1; }, atSpot->frame);
    ASSERT_NE(anglerMenu, nullptr) << "the angler's menu never came";
    EXPECT_EQ(anglerMenu->Get("fishing.bait"), 1) << "the greeting handed over a bait";
    const Snapshot* baitList = FirstWhere(run, [](const Snapshot& s) { return s.Get("fishing.listState") == kFishingListQuestion && s.Get("fishing.listYes") == 1; }, anglerMenu->frame);
    ASSERT_NE(baitList, nullptr) << "the bait list never asked to use the bait";
    EXPECT_EQ(baitList->Get("fishing.phase"), kFishingChooseBait);
    EXPECT_EQ(baitList->Get("fishing.baitChosen"), 1);
    const Snapshot* castAim = FirstWhere(run, [](const Snapshot& s) { return s.Get("fishing.phase") == kFishingAim; }, baitList->frame);
    ASSERT_NE(castAim, nullptr) << "the rod was never raised to aim";
    EXPECT_EQ(castAim->Get("fishing.bait"), baitList->Get("fishing.bait") - 1) << "the bait was used";
    EXPECT_EQ(castAim->Get("fishing.tackle"), kFishingTackleAiming);
    const Snapshot* lureOut = FirstWhere(run, [](const Snapshot& s) { return s.Get("fishing.phase") == kFishingLureOut; }, castAim->frame);
    ASSERT_NE(lureOut, nullptr) << "the line was never cast";
    EXPECT_GE(lureOut->Get("fishing.castPower"), kFishingCastAt);
    const Snapshot* struck = FirstWhere(run, [](const Snapshot& s) { return s.Get("fishing.phase") == kFishingStrike; }, lureOut->frame);
    ASSERT_NE(struck, nullptr) << "no bite was struck";
    EXPECT_EQ(struck->Get("fishing.bite"), kFishingStruck);
    const Snapshot* fight = FirstWhere(run, [](const Snapshot& s) { return s.Get("fishing.phase") == kFishingFight; }, struck->frame);
    ASSERT_NE(fight, nullptr) << "the fight never began";
    EXPECT_EQ(fight->Get("fishing.tackle"), kFishingTackleFight);
    EXPECT_GT(fight->Get("fishing.depth"), 0);
    const Snapshot* landed = FirstWhere(run, [](const Snapshot& s) { return s.Get("fishing.phase") == kFishingShowCatch; }, fight->frame);
    ASSERT_NE(landed, nullptr) << "the fish was never landed";
    EXPECT_EQ(landed->Get("fishing.depth"), 0) << "reeled in to the shore";
    EXPECT_GT(landed->Get("fishing.tension"), 0) << "the line never went slack";
    EXPECT_LT(landed->Get("fishing.tension"), 100) << "nor snapped";
    const int64_t kind = landed->Get("fishing.chosen");
    ASSERT_EQ(kind, 0) << "the spot's one kind of fish";
    const Snapshot* shown = FirstWhere(run, [](const Snapshot& s) { return s.Get("fishing.phase") == kFishingAfterCatch; }, landed->frame);
    ASSERT_NE(shown, nullptr) << "the catch was never shown";
    EXPECT_EQ(shown->Get("fishing.kindsCaught"), int64_t(1u << (31 - kind))) << "counted in this visit's catches";
    const Snapshot* inRecord = FirstWhere(run, [](const Snapshot& s) { return s.Get("fishing.caught") != 0; }, landed->frame);
    ASSERT_NE(inRecord, nullptr) << "the catch never reached the fishing record";
    EXPECT_EQ(inRecord->Get("fishing.caught"), int64_t(1u << (31 - kind)));
    EXPECT_EQ(inRecord->Get("fishing.best0"), landed->Get("fishing.size")) << "the first catch's size is the best";
    EXPECT_GT(inRecord->Get("fishing.best0"), 0);
    EXPECT_EQ(inRecord->Get("fishing.catcher0"), 0) << "the first protagonist's angler";
    const Snapshot* goOn = FirstWhere(run, [](const Snapshot& s) { return s.Get("fishing.phase") == kFishingEndTalk && s.Get("fishing.choiceOpen") == 1; }, inRecord->frame);
    ASSERT_NE(goOn, nullptr) << "the go-on question never came";
    EXPECT_EQ(goOn->Get("fishing.casts"), 1) << "the finished cast is counted";
    const Snapshot* leftSpot = FirstWhere(run, [](const Snapshot& s) { return s.Get("fishing.finished") == 1; }, goOn->frame);
    ASSERT_NE(leftSpot, nullptr) << "the leaving never ended the game";
    EXPECT_EQ(leftSpot->Get("fishing.phase"), kFishingEndTalk);
    const Snapshot* afterSpot = FirstWhere(run, &e2e::FieldRunning, leftSpot->frame);
    ASSERT_NE(afterSpot, nullptr);
    EXPECT_EQ(afterSpot->Get("fishing.phase", -1), -1) << "the game's action is gone";
    EXPECT_EQ(afterSpot->Get("fishing.caught"), inRecord->Get("fishing.caught"));

    // Last the save at the save point, in the field, with the game data the games left: a new slot written
    // beside the loaded one, its resume point the field's.
    const Snapshot* saveScreen = FirstWhere(run, [](const Snapshot& s) { return e2e_one::SaveScreenUp(s, 1); }, afterSpot->frame);
    ASSERT_NE(saveScreen, nullptr) << "the save screen never came after the games";
    EXPECT_EQ(saveScreen->Get("load.rows"), 2) << "a new save offered beside the loaded slot";
    EXPECT_EQ(saveScreen->Get("load.firstSlot"), 1);
    const Snapshot* saved = FirstWhere(run, [](const Snapshot& s) { return !e2e::ActionLive(s, kLoadGameActionId); }, saveScreen->frame);
    ASSERT_NE(saved, nullptr) << "the game was never saved after the games";
    EXPECT_EQ(saved->Get("mission.type"), e2e::kFirstStageMission);
    EXPECT_EQ(saved->Get("resume.missionType"), e2e::kFirstStageMission);
    EXPECT_EQ(saved->Get("resume.scenario"), fieldScenario);
    EXPECT_EQ(saved->Get("tintiro.plays"), 1);
    EXPECT_EQ(saved->Get("poker.visits"), 1);
    EXPECT_EQ(saved->Get("chips"), afterPoker->Get("chips"));
    EXPECT_EQ(saved->Get("darts.best"), result->Get("darts.score"));
    EXPECT_EQ(saved->Get("darts.records"), kDartsPlayedMark);
    EXPECT_EQ(saved->Get("batting.played"), 1);
    EXPECT_EQ(saved->Get("bowling.games"), 1);
    EXPECT_EQ(saved->Get("golf.bestPoints"), 0);
    EXPECT_EQ(saved->Get("golf.plays"), 1);
    EXPECT_EQ(saved->Get("golf.finished"), 1);
    EXPECT_EQ(saved->Get("karaoke.songTimes"), 1);
    EXPECT_EQ(saved->Get("karaoke.songBest"), finalScore);
    EXPECT_EQ(saved->Get("karaoke.sungMask"), int64_t(1) << zelk_test::kKaraokeTreeSong);
    EXPECT_EQ(saved->Get("billiards.opponentRecord"), record);
    EXPECT_EQ(saved->Get("billiards.visited"), 1);
    EXPECT_EQ(saved->Get("money"), craneFee->Get("money")) << "the crane's payment stays spent";
    EXPECT_EQ(saved->Get("crane.firstSeating"), 1);
    EXPECT_EQ(saved->Get("crane.atMachineMark"), 1);
    EXPECT_EQ(saved->Get("crane.prizeKinds"), 0);
    EXPECT_EQ(saved->Get("fishing.caught"), inRecord->Get("fishing.caught"));
    EXPECT_EQ(saved->Get("fishing.best0"), landed->Get("fishing.size"));
    EXPECT_EQ(saved->Get("fishing.casts"), 1);
    EXPECT_EQ(saved->Get("fishing.bait"), castAim->Get("fishing.bait"));

    // Played back twice from an empty save folder, as the author's run began: the same states frame for frame.
    const e2e::RunPlan replay = ReplayPlan(recorded);
    for (int pass = 0; pass < 2; ++pass) {
        EmptySaveFolder(temp.path());
        const e2e::RunResult again = e2e::RunGame(temp.path(), replay);
        ASSERT_EQ(again.exitCode, 0) << again.log;
        EXPECT_EQ(e2e::FirstDivergence(run, again.snapshots), "") << "pass " << pass;
    }
}
