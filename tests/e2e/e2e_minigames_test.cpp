// From a loaded save in the field into the minigames and back, end to end: the new game is saved at the
// save point and loaded again from the title; in the loaded field the player walks up to one clerk after
// another; each clerk's talk starts his minigame's mission, whose action runs the game
// to its end, and the field comes back with the game's action gone; last the game is saved at the save
// point. The recording replays alike from an empty save folder.
#include <gtest/gtest.h>

#include <string>

#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/12Poker/poker_game.h"
#include "tests/e2e/game_driver.h"
#include "src/file/load_game.h"
#include "tests/e2e/minigame_recording.h"
#include "tests/e2e/one_recording.h"
#include "tests/support/boot_data_minigames.h"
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

    // The fishing spot, on the field's stage: the angler greets the player and hands him a bait, his menu's
    // first choice fishes, the bait seller's list gives the bait up for the cast (used, one fewer held); the
    // cast is aimed on the meter, the bite struck, the fish reeled in to the shore and landed; the catch goes
    // into the fishing record (first catch of its kind, its size the best, the angler who caught it) and the
    // cast counter; the go-on question's leaving ends the visit and gives the field back.
    const Snapshot* atSpot = FirstWhere(run, [&](const Snapshot& s) { return InGame(s, 6); }, afterLane->frame);
    ASSERT_NE(atSpot, nullptr);
    EXPECT_EQ(afterLane->Get("fishing.caught"), 0) << "nothing caught before";
    EXPECT_EQ(afterLane->Get("fishing.bait"), 0);
    const Snapshot* menuUp = FirstWhere(run, [](const Snapshot& s) { return s.Get("fishing.phase") == kFishingMenuChoice && s.Get("fishing.choiceOpen") == 1; }, atSpot->frame);
    ASSERT_NE(menuUp, nullptr) << "the angler's menu never came";
    EXPECT_EQ(menuUp->Get("fishing.bait"), 1) << "the greeting handed over a bait";
    const Snapshot* baitList = FirstWhere(run, [](const Snapshot& s) { return s.Get("fishing.listState") == kFishingListQuestion && s.Get("fishing.listYes") == 1; }, menuUp->frame);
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
