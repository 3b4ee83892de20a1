// One recording through the whole story so far: boot, the title, New Game, the first chapter's battle (the
// enemy comes up, the player guards, punches, takes the offered heat action, knocks the enemy out, the win
// plays), the field of the encounter stage with its street, passers-by and a waiting street gang, a walk up
// to the gang's leader, whose talk starts the street encounter's battle (the session's second): the player
// punches him down, the fight is won and the field comes back; then a walk to the save point, a save, the
// pause menu's return to the title, the title's Load, back in the stage where the save was made, a short walk
// there and the pause menu opened and closed; the recording replays identically.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_dispose_manager.h"
#include "src/action/action_pause.h"
#include "src/action/action_title.h"
#include "src/save_data/save_data.h"
#include "src/stage/battle_finish.h"
#include "src/stage/stage_draw_nodes.h"
#include "tests/e2e/game_driver.h"
#include "tests/e2e/one_recording.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_street_fight.h"
#include "tests/support/boot_data_street_encounter.h"
#include "tests/support/boot_data_encounter_stage.h"
#include "tests/support/boot_data_heat_action.h"
#include "tests/support/boot_data_whole_story.h"
#include "tests/support/boot_data_street_placement.h"
#include "tests/support/boot_data_save_and_load.h"
#include "tests/support/temp_dir.h"

namespace e2e_one {
namespace {

using e2e::ActionLive;
using e2e::FieldRunning;
using e2e::FirstWhere;

constexpr uint32_t kGuardEnough = 60;  // frames of the kGuardFrames the guard state must have held
constexpr int64_t kEncounterTalk = 2;  // the talk kind of a gang leader's encounter talk

// The player stands in his guard.
bool Guarding(const Snapshot* s) { return s->Get("fighter.0.state") == kStateGuard; }
// The frames of `part` before `until` in which the player stood in his guard.
int64_t GuardedFrames(const std::vector<const Snapshot*>& part, uint32_t until) {
    return std::count_if(part.begin(), part.end(), [&](const Snapshot* s) { return s->frame < until && Guarding(s); });
}

// The snapshots of one stretch of the run: from `from` (inclusive) to `to` (exclusive; null: the end).
std::vector<const Snapshot*> Between(const std::vector<Snapshot>& run, const Snapshot* from, const Snapshot* to = nullptr) {
    std::vector<const Snapshot*> part;
    for (const Snapshot& s : run)
        if (&s >= from && (to == nullptr || &s < to)) part.push_back(&s);
    return part;
}

bool OnTheStreet(int64_t x_mm, int64_t z_mm) {
    const int64_t halfWidth = int64_t(zelk_test::kStreetHalfWidth * 1000.0f);
    return (x_mm >= -halfWidth && x_mm <= halfWidth) || (z_mm >= -halfWidth && z_mm <= halfWidth);
}

// One blow of the player's, which took the health of his foe from `before` to `now` (`frame` is the frame it
// showed): the heat action's takes its damage, a punch the attack's power (what is left of the health at the
// most). Counted in `punches` or `heatBlows`; answers whether it was the heat action's.
bool CheckBlow(const Snapshot& striking, uint32_t frame, int64_t before, int64_t now, int64_t& punches, int64_t& heatBlows) {
    if (striking.Get("fighter.0.state") == kStateHeat) {
        ++heatBlows;
        EXPECT_EQ(before - now, std::min<int64_t>(before, zelk_test::kHeatActionDamage)) << "the heat action's blow, frame " << frame;
        return true;
    }
    ++punches;
    EXPECT_EQ(striking.Get("fighter.0.state"), kStateAttack) << "struck by a punch, frame " << frame;
    EXPECT_EQ(before - now, std::min<int64_t>(before, zelk_test::kFightAttackPower)) << "frame " << frame;
    return false;
}

// The heat-action manager's states through `part` from its start: in order and back to idle. Answers the
// frame it came back to idle (null: it never did).
const Snapshot* HeatActionRun(const std::vector<const Snapshot*>& part) {
    std::vector<int64_t> states;
    const Snapshot* over = nullptr;
    for (const Snapshot* s : part) {
        const int64_t st = s->Get("hact.state");
        if (states.empty() || states.back() != st) states.push_back(st);
        if (states.size() > 1 && st == kHActIdle) {
            over = s;
            break;
        }
    }
    EXPECT_EQ(states, (std::vector<int64_t>{kHActIdle, 1, 2, kHActPlay, 4, 5, kHActIdle}));
    return over;
}

// The fight, from the first frame it runs to the knock-out: the enemy came up, the player guarded, his
// punches and the heat action took the enemy's health, and the fight was won. Answers the knock-out frame.
void CheckTheFight(const std::vector<Snapshot>& run, const Snapshot*& knockOut) {
    const Snapshot* battle = FirstWhere(run, [](const Snapshot& s) { return s.Get("mission.type") == kBattleMission; });
    ASSERT_NE(battle, nullptr) << "the battle mission never came in";
    EXPECT_EQ(battle->Get("missions.current"), e2e::kTitleMission) << "the title handed over to it";
    EXPECT_EQ(battle->Get("missions.requested"), kBattleMission);
    const Snapshot* running = FirstWhere(run, &FightRunning);
    ASSERT_NE(running, nullptr) << "the fight never ran";
    // The fight is staged on the new game's stage with the disposition's two fighters: the player and the enemy
    // at its record's health, undecided; the heat-action manager is in its fight mode and offers nothing.
    EXPECT_EQ(running->Get("scenario"), int64_t(zelk_test::kFightBattleScenario));
    EXPECT_EQ(running->Get("stage.id"), int64_t(zelk_test::kBootEncounterStage));
    EXPECT_EQ(running->Get("dispose.fighters"), 2);
    EXPECT_EQ(running->Get("fighters"), 2);
    EXPECT_EQ(running->Get("fighter.0.player"), 1);
    EXPECT_EQ(running->Get("fighter.1.player"), 0);
    EXPECT_EQ(running->Get("fighter.1.hp"), zelk_test::kFightEnemyHealth);
    EXPECT_EQ(running->Get("battle.decided"), 0);
    EXPECT_EQ(running->Get("hact.kind0"), 1);
    EXPECT_EQ(running->Get("hact.offered"), 0);
    EXPECT_TRUE(ActionLive(*running, kStageActionId));
    EXPECT_TRUE(ActionLive(*running, kFighterManagerActionId));
    EXPECT_TRUE(ActionLive(*running, kDisposeManagerActionId));
    EXPECT_FALSE(ActionLive(*running, kTitleActionId));
    // The new game's start flag opened it: clear on the title before New Game, set in the fight.
    EXPECT_EQ(running->Get("flags.newGame"), 1);
    const Snapshot* menu = FirstWhere(run, [](const Snapshot& s) { return s.Get("title.menu") == 1; });
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Get("flags.newGame"), 0);

    // The enemy walks up to the player (he stood four metres off); the player holds his guard against him.
    const Snapshot* close = FirstWhere(run, [](const Snapshot& s) { return FightRunning(s) && EnemyDistanceSq(s) < kReachSq; });
    ASSERT_NE(close, nullptr) << "the enemy never came up";
    EXPECT_LT(close->Get("fighter.1.z_mm"), 4000 - 1000) << "he came up, not the player";
    EXPECT_GE(GuardedFrames(Between(run, close), close->frame + kGuardFrames), int64_t(kGuardEnough)) << "the player guarded for a while";

    // Each blow of a punch takes the attack's power from the enemy (what is left of his health at the most)
    // while the fight is still undecided; at least one landed before the heat action.
    const Snapshot* offered = FirstWhere(run, [](const Snapshot& s) { return FightRunning(s) && s.Get("hact.offered") == 1; });
    ASSERT_NE(offered, nullptr) << "the heat action was never offered";
    EXPECT_EQ(offered->Get("fighter.1.hp"), zelk_test::kFightEnemyHealth - zelk_test::kFightPunchesToFill * zelk_test::kFightAttackPower)
        << "offered once the punches that fill the gauge have landed";
    EXPECT_EQ(offered->Get("player.heat"), offered->Get("player.maxHeat"));
    int64_t punches = 0, heatBlows = 0;
    knockOut = nullptr;
    for (size_t i = 1; i < run.size() && knockOut == nullptr; ++i) {
        const int64_t before = run[i - 1].Get("fighter.1.hp"), now = run[i].Get("fighter.1.hp");
        if (!FightRunning(run[i - 1]) || now >= before) continue;
        EXPECT_EQ(run[i - 1].Get("battle.decided"), 0) << "frame " << run[i].frame;
        CheckBlow(run[i - 1], run[i].frame, before, now, punches, heatBlows);
        if (now == 0) knockOut = &run[i];
    }
    EXPECT_GE(punches, 2) << "punches before and after the heat action";
    EXPECT_EQ(heatBlows, 1);
    const Snapshot* reeled = FirstWhere(run, [](const Snapshot& s) { return FightRunning(s) && s.Get("fighter.1.state") == kStateDamage; });
    EXPECT_NE(reeled, nullptr) << "the enemy never reeled from a blow";

    // The heat button started the heat action: the player in its state, the manager through its states in
    // order and back to idle; its cost came off the gauge, and it is not offered again.
    const Snapshot* pressed = FirstWhere(run, [](const Snapshot& s) { return s.Get("fighter.0.state") == kStateHeat; }, offered->frame - 1);
    ASSERT_NE(pressed, nullptr) << "the heat button never started the heat action";
    EXPECT_NE(pressed->Get("pad.buttons") & kPadY, 0);
    const Snapshot* over = HeatActionRun(Between(run, offered));
    ASSERT_NE(over, nullptr) << "the heat action never ended";
    EXPECT_EQ(over->Get("hact.played0"), 1);
    EXPECT_EQ(over->Get("hact.offered"), 0);
    EXPECT_EQ(over->Get("player.heat"), offered->Get("player.heat") - zelk_test::kHeatActionHeatCost);

    // The knock-out: the enemy down for good, the fight state won on that frame with only the player left in
    // the fight, the battle decided and its win shown.
    ASSERT_NE(knockOut, nullptr) << "the enemy was never knocked out";
    EXPECT_GT(knockOut->frame, over->frame);
    EXPECT_EQ(knockOut->Get("fighter.1.dead"), 1);
    EXPECT_GT(knockOut->Get("fighter.0.hp"), 0);
    const Snapshot* down = FirstWhere(run, [](const Snapshot& s) { return s.Get("fighter.1.state") == kStateDown; }, knockOut->frame - 1);
    ASSERT_NE(down, nullptr);
    EXPECT_LE(down->frame, knockOut->frame + 1);
    const Snapshot* won = FirstWhere(run, [](const Snapshot& s) { return s.Get("battle.fightMode") == 1; });
    ASSERT_NE(won, nullptr) << "the fight state never said won";
    EXPECT_EQ(won->frame, knockOut->frame);
    EXPECT_EQ(won->Get("fighters.active"), 1);
    const Snapshot* finish = FirstWhere(run, [](const Snapshot& s) { return s.Get("mission.type") == kBattleMission && s.Get("battle.finish") == 1; });
    ASSERT_NE(finish, nullptr) << "the win was never shown";
    EXPECT_EQ(finish->Get("battle.decided"), 1);
    EXPECT_TRUE(ActionLive(*finish, kFinishBattleActionId));
    EXPECT_GT(finish->frame, won->frame - 1);
}

// The street encounter in the field the story battle gave way to, from its first frame: the walk up to the
// waiting leader, his talk, the encounter's battle (the session's second), the fight and the field back after
// its win, which `again` answers.
void CheckTheStreetEncounter(const std::vector<Snapshot>& run, const Snapshot& field, const Snapshot*& again) {
    // ---- the street encounter: the gang waits in the field (beside the near gang); the player walks up to
    // its leader, who offers his talk; the talk button opens his encounter talk, which engages his group.
    const int64_t leader = zelk_test::kBootEncounterLeader;
    again = nullptr;
    const Snapshot* offered = FirstWhere(run, [&](const Snapshot& s) { return s.Get("talk.offered") == leader; }, field.frame);
    ASSERT_NE(offered, nullptr) << "the leader never offered his talk";
    EXPECT_EQ(offered->Get("encount.waiting"), 2) << "the field's two points hold a group each";
    EXPECT_EQ(offered->Get("encount.leaderPlaced"), 1) << "the leader is in the world";
    const Snapshot* meeting = FirstWhere(run, [&](const Snapshot& s) { return s.Get("talk.speaker") == leader; }, offered->frame);
    ASSERT_NE(meeting, nullptr) << "the talk button never opened the leader's talk";
    EXPECT_NE(meeting->Get("pad.buttons") & e2e::kPadA, 0) << "opened by the button";
    EXPECT_EQ(meeting->Get("talk.kind"), kEncounterTalk);
    EXPECT_EQ(meeting->Get("encount.engaged"), 1);
    EXPECT_EQ(meeting->Get("encount.waiting"), 1) << "the near gang waits on";
    EXPECT_EQ(meeting->Get("encount.engagedTalk"), leader);
    EXPECT_EQ(meeting->Get("flags.encounterStart"), 0);

    // His line raises the encounter's flag and ends into its battle: the encounter's scenario, its start
    // hook's preload of the street-encounter table with the leader as participant, the battle mission
    // adopting it and the builder's records (the player and the leader), the leader's fighter, the
    // automatic pre-battle camera, and the fight running with the two of them.
    const Snapshot* scene = FirstWhere(run, [](const Snapshot& s) { return s.Get("scenario") == int64_t(zelk_test::kWholeStoryEncounterScenario); }, meeting->frame);
    ASSERT_NE(scene, nullptr) << "the encounter's scenario never became current";
    EXPECT_EQ(scene->Get("encount.participants"), 1);
    EXPECT_EQ(scene->Get("encount.participant0"), leader);
    const Snapshot* encounterBattle = FirstWhere(run, [](const Snapshot& s) { return s.Get("mission.type") == kBattleMission; }, scene->frame - 1);
    ASSERT_NE(encounterBattle, nullptr) << "the encounter's battle mission never started";
    EXPECT_EQ(encounterBattle->Get("encount.disposition"), 1) << "the disposition in use names the street-encounter table";
    EXPECT_EQ(encounterBattle->Get("encount.pendingDisposition"), 0) << "adopted";
    EXPECT_EQ(encounterBattle->Get("flags.encounterStart"), 1) << "raised by his line";
    const Snapshot* built = FirstWhere(run, [](const Snapshot& s) { return s.Get("encount.records") == 2; }, encounterBattle->frame - 1);
    ASSERT_NE(built, nullptr) << "the encounter's records were never built";
    EXPECT_EQ(built->Get("encount.record0.role"), 1);
    EXPECT_EQ(built->Get("encount.record1.role"), 2);
    EXPECT_EQ(built->Get("encount.record1.entity"), leader);
    const Snapshot* camera = FirstWhere(run, [](const Snapshot& s) { return s.Get("encount.preBattleCamera") == 1; }, built->frame - 1);
    ASSERT_NE(camera, nullptr) << "no pre-battle camera played";
    const Snapshot* streetFight = FirstWhere(run, &EncounterFightRunning, camera->frame);
    ASSERT_NE(streetFight, nullptr) << "the street encounter's fight never ran";
    EXPECT_EQ(streetFight->Get("stage.id"), int64_t(zelk_test::kBootEncounterStage));
    EXPECT_EQ(streetFight->Get("encount.preBattleCamera"), 0) << "the pre-battle camera ended";
    EXPECT_EQ(streetFight->Get("talk.kind"), 0) << "his line ended";
    EXPECT_EQ(streetFight->Get("fighter.0.player"), 1);
    EXPECT_EQ(streetFight->Get("dispose.fighters"), 2);
    EXPECT_EQ(streetFight->Get("encount.engaged"), 1) << "the group stays engaged while it fights";
    EXPECT_EQ(streetFight->Get("battle.decided"), 0);
    // The session's second battle makes its first group as the first did: the leader gets his fighter.
    const int64_t leaderSlot = streetFight->Get("encount.leaderFighter");
    ASSERT_GE(leaderSlot, 1) << "no fighter was made from the leader in the session's second battle";
    const int64_t leaderHp = streetFight->Get("encount.leaderHp");
    EXPECT_EQ(streetFight->Get("fighters"), 2);
    EXPECT_GT(leaderHp, 0);

    // ---- the street fight: the leader walks up to the player (who waits for him) and attacks; the player's
    // guard stops one of his blows, his health untouched, and he held it while the leader was at it.
    const std::string leaderAt = "fighter." + std::to_string(leaderSlot) + ".";
    const Snapshot* leaderUp = FirstWhere(run, [&](const Snapshot& s) { return FightRunning(s) && EnemyDistanceSq(s, leaderSlot) < kReachSq; },
                                          streetFight->frame - 1);
    ASSERT_NE(leaderUp, nullptr) << "the leader never came up";
    const int64_t leaderCame = std::abs(leaderUp->Get(leaderAt + "z_mm") - streetFight->Get(leaderAt + "z_mm")) +
                               std::abs(leaderUp->Get(leaderAt + "x_mm") - streetFight->Get(leaderAt + "x_mm"));
    const int64_t playerCame = std::abs(leaderUp->Get("fighter.0.z_mm") - streetFight->Get("fighter.0.z_mm")) +
                               std::abs(leaderUp->Get("fighter.0.x_mm") - streetFight->Get("fighter.0.x_mm"));
    EXPECT_GT(leaderCame, playerCame) << "he came up, not the player";
    const int64_t guardedBefore = streetFight->Get("fighter.0.guarded");
    const Snapshot* blocked = FirstWhere(run, [&](const Snapshot& s) { return FightRunning(s) && s.Get("fighter.0.guarded") > guardedBefore; },
                                         leaderUp->frame - 1);
    ASSERT_NE(blocked, nullptr) << "the guard never stopped one of the leader's blows";
    EXPECT_EQ(blocked->Get("fighter.0.hp"), streetFight->Get("fighter.0.hp")) << "the guard took his blow";
    EXPECT_EQ(blocked->Get("fighter.0.state"), kStateGuard);
    EXPECT_EQ(blocked->Get(leaderAt + "state"), kStateAttack) << "stopped the leader's attack";
    EXPECT_EQ(blocked->Get("encount.leaderHp"), leaderHp) << "no blow of the player's before the guard";
    EXPECT_GE(GuardedFrames(Between(run, leaderUp, blocked), blocked->frame), int64_t(blocked->frame - leaderUp->frame) / 2)
        << "the player guarded while the leader came at him";

    // ---- the player's punches and the heat action take the leader's health down to nothing.
    const Snapshot* firstBlow = FirstWhere(run, [&](const Snapshot& s) { return s.Get("encount.leaderHp", leaderHp) < leaderHp; }, streetFight->frame);
    ASSERT_NE(firstBlow, nullptr) << "no blow landed on the leader; the last frame: " << run.back().frame;
    // Each blow takes the attack's power (what is left of his health at the most) while the fight is
    // undecided, until he is down and the fight won; the win plays and the field's mission comes back
    // on the encounter stage with the player alone, the group engaged until its closing talk.
    EXPECT_GT(firstBlow->frame, blocked->frame) << "the punches came after the guard";
    // The heat action's blow takes its damage, a punch's the attack's power.
    const Snapshot* leaderDown = nullptr;
    const Snapshot* heatBlow = nullptr;
    int64_t punches = 0, heatBlows = 0;
    for (size_t i = 1; i < run.size() && leaderDown == nullptr; ++i) {
        if (run[i].frame <= streetFight->frame) continue;
        const int64_t before = run[i - 1].Get("encount.leaderHp"), now = run[i].Get("encount.leaderHp");
        if (now >= before || before < 0 || now < 0) continue;
        EXPECT_EQ(run[i - 1].Get("battle.decided"), 0) << "frame " << run[i].frame;
        if (CheckBlow(run[i - 1], run[i].frame, before, now, punches, heatBlows)) heatBlow = &run[i];
        if (now == 0) leaderDown = &run[i];
    }
    ASSERT_NE(leaderDown, nullptr) << "the leader was never punched down";
    EXPECT_EQ(heatBlows, 1) << "one heat action's blow on the leader";
    EXPECT_GE(punches, 2) << "punches before and after the heat action";

    // The heat gauge, full from the story battle, offers the heat action as the fight begins; the heat
    // button after the first landed punch starts it against the leader: the player in its state, the manager
    // through its states in order and back to idle, its cost off the gauge.
    EXPECT_EQ(streetFight->Get("player.heat"), streetFight->Get("player.maxHeat"));
    EXPECT_EQ(streetFight->Get("hact.offered"), 1);
    const Snapshot* pressed = FirstWhere(run, [](const Snapshot& s) { return s.Get("fighter.0.state") == kStateHeat; }, firstBlow->frame);
    ASSERT_NE(pressed, nullptr) << "the heat button never started the heat action against the leader";
    const Snapshot& beforePressed = run[size_t(pressed - run.data()) - 1];
    EXPECT_EQ(beforePressed.Get("hact.offered"), 1) << "offered as the button went";
    ASSERT_NE(heatBlow, nullptr) << "the heat action never struck the leader";
    EXPECT_LT(pressed->frame, heatBlow->frame);
    EXPECT_LT(pressed->frame, leaderDown->frame);
    EXPECT_NE(pressed->Get("pad.buttons") & kPadY, 0);
    EXPECT_TRUE(EncounterFightRunning(*pressed));
    const Snapshot* over = HeatActionRun(Between(run, firstBlow));
    ASSERT_NE(over, nullptr) << "the heat action against the leader never ended";
    EXPECT_EQ(over->Get("hact.offered"), 0);
    EXPECT_EQ(over->Get("player.heat"), beforePressed.Get("player.heat") - zelk_test::kHeatActionHeatCost);
    EXPECT_GT(leaderDown->frame, over->frame) << "punched down after the heat action";
    EXPECT_EQ(leaderDown->Get("encount.leaderDead"), 1);
    const Snapshot* won = FirstWhere(run, [](const Snapshot& s) { return s.Get("battle.fightMode") == 1; }, leaderDown->frame - 1);
    ASSERT_NE(won, nullptr) << "the fight state never said won";
    const Snapshot* finish = FirstWhere(run, [](const Snapshot& s) { return s.Get("mission.type") == kBattleMission && s.Get("battle.finish") == 1; },
                                        leaderDown->frame - 1);
    ASSERT_NE(finish, nullptr) << "the win was never shown";
    EXPECT_EQ(finish->Get("battle.decided"), 1);
    again = FirstWhere(run, &FieldRunning, finish->frame);
    ASSERT_NE(again, nullptr) << "the field never came back after the encounter";
    EXPECT_EQ(again->Get("stage.id"), int64_t(zelk_test::kBootEncounterStage));
    EXPECT_EQ(again->Get("stack.scenario"), int64_t(zelk_test::kFightFieldScenario));
    EXPECT_EQ(again->Get("fighters"), 1);
    EXPECT_EQ(again->Get("encount.leaderFighter"), -1) << "his fighter went with the fight";
    EXPECT_EQ(again->Get("encount.engaged"), 1) << "the group stays engaged until its closing talk";
    EXPECT_EQ(again->Get("encount.fought"), 0);
}

}  // namespace
}  // namespace e2e_one

TEST(E2eOne, OneRecordingTakesTheNewGameThroughTheBattleTheStreetASaveAndALoadAndReplaysIdentically) {
    using namespace e2e_one;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_TRUE(zelk_test::write_whole_story_tree(temp.path(), &error)) << error;

    const e2e::RunPlan author = AuthorPlan("one");
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    e2e::DumpWhenAsked(recorded);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    ASSERT_FALSE(recorded.snapshots.empty());
    const std::vector<Snapshot>& run = recorded.snapshots;
    ASSERT_LT(run.back().frame, author.frameLimit) << "the run never got through";

    // ---- the story battle
    const Snapshot* knockOut = nullptr;
    CheckTheFight(run, knockOut);
    if (::testing::Test::HasFatalFailure()) return;

    // ---- the encounter stage's field, which the scenario goes on to after the win: the same stage, the
    // field's scenario on the mission stack, and only the player left of the fight's fighters.
    const Snapshot* field = FirstWhere(run, &FieldRunning, knockOut->frame);
    ASSERT_NE(field, nullptr) << "the game never came to the field";
    EXPECT_EQ(field->Get("stage.id"), int64_t(zelk_test::kBootEncounterStage));
    EXPECT_EQ(field->Get("stack.scenario"), int64_t(zelk_test::kFightFieldScenario));
    EXPECT_EQ(field->Get("fighters"), 1) << "the fallen enemy left with the fight";
    EXPECT_EQ(field->Get("fighter.0.player"), 1);
    EXPECT_EQ(field->Get("battle.decided"), 0);
    EXPECT_FALSE(ActionLive(*field, kFinishBattleActionId)) << "the win's effect went with the battle";

    // ---- the street: the placement set built the path graph and placed its people; the passers-by come
    // out onto it and walk along its edges while the player walks along the street to the gang's leader.
    EXPECT_EQ(field->Get("street.placementLive"), 1);
    EXPECT_EQ(field->Get("street.groups"), 1);
    EXPECT_EQ(field->Get("street.nodes"), 5);
    EXPECT_EQ(field->Get("street.edges"), 8);
    // Placed: the two passers-by with lines, the save point and the leader further down the street; the near
    // gang's leader is not, as the group nearest the player on his arrival on a stage seen before stays silent.
    EXPECT_EQ(field->Get("street.placed"), 4);
    const int64_t leader = zelk_test::kBootEncounterLeader;
    const Snapshot* meeting = FirstWhere(run, [&](const Snapshot& s) { return s.Get("talk.speaker") == leader; }, field->frame);
    ASSERT_NE(meeting, nullptr) << "the talk button never opened the leader's talk";
    // A walker keeps to the street's width, but for the metre it steps aside to pass another.
    const int64_t streetReach = int64_t((zelk_test::kStreetHalfWidth + zelk_test::kStreetPassingReach) * 1000.0f);
    uint32_t framesWithWalkers = 0, framesWithMovement = 0, walkFrames = 0;
    const auto street = Between(run, field, meeting);
    for (size_t i = 1; i < street.size(); ++i) {
        const Snapshot& now = *street[i];
        const Snapshot& before = *street[i - 1];
        EXPECT_TRUE(OnTheStreet(now.Get("player.x_mm"), now.Get("player.z_mm"))) << "frame " << now.frame << ": the player left the street";
        if (now.Get("player.x_mm") != before.Get("player.x_mm") || now.Get("player.z_mm") != before.Get("player.z_mm")) ++walkFrames;
        bool moved = false;
        for (int n = 0; n < 4; ++n) {
            const std::string at = "street.walker" + std::to_string(n) + ".";
            const int64_t off = now.Get(at + "offEdge_mm", -2);
            if (off == -2) break;
            EXPECT_GE(off, 0) << "frame " << now.frame << ": walker " << n << " finds no edge";
            EXPECT_LE(off, streetReach + 50) << "frame " << now.frame << ": walker " << n << " is off the street";
            if (now.Get(at + "x_mm") != before.Get(at + "x_mm", INT64_MIN) || now.Get(at + "z_mm") != before.Get(at + "z_mm", INT64_MIN))
                moved = true;
        }
        // Passers-by that all came out in the frame before (the field's first frame, or none were out the
        // frame before that) may still stand for a frame before they set off.
        const bool allJustOut = i < 2 || street[i - 2]->Get("street.walkers") == 0;
        if (before.Get("street.walkers") >= 2 && now.Get("street.walkers") >= 2 && !allJustOut) {
            ++framesWithWalkers;
            framesWithMovement += moved ? 1 : 0;
        }
    }
    EXPECT_GT(walkFrames, 10u) << "the player walked";
    EXPECT_GT(framesWithWalkers, uint32_t(street.size() / 2)) << "the street fills";
    EXPECT_EQ(framesWithMovement, framesWithWalkers) << "some walker stood still for a whole frame";
    // The gangs wait at their leaders all the while, untouched until his talk.
    EXPECT_EQ(field->Get("encount.waiting"), 2) << "the encounter stage's two points hold a group each";
    EXPECT_EQ(run[size_t(meeting - run.data()) - 1].Get("encount.waiting"), 2);
    EXPECT_EQ(run[size_t(meeting - run.data()) - 1].Get("encount.engaged", 0), 0);

    // ---- the street encounter and its fight, the session's second battle; the field back after its win.
    const Snapshot* again = nullptr;
    CheckTheStreetEncounter(run, *field, again);
    if (::testing::Test::HasFatalFailure()) return;

    const int64_t savePoint = zelk_test::kSavePointRecord;
    const Snapshot* talking = FirstWhere(run, [&](const Snapshot& s) { return s.Get("talk.speaker") == savePoint; }, again->frame);
    ASSERT_NE(talking, nullptr) << "the talk button never opened the save point's talk after the encounter";

    // ---- the save: the button opened the save point's talk, its save event the save screen in its save
    // mode with one row (a new save); the resume point it saves is the player's place at the save point in
    // the field's scenario; the slot file is written.
    EXPECT_EQ(talking->Get("talk.kind"), 1);
    EXPECT_NE(talking->Get("pad.buttons") & e2e::kPadA, 0) << "opened by the button";
    const Snapshot* saving = FirstWhere(run, [](const Snapshot& s) { return SaveScreenUp(s, 1); }, talking->frame);
    ASSERT_NE(saving, nullptr) << "the save screen never came up";
    EXPECT_EQ(saving->Get("talk.speaker"), savePoint);
    const float dx = float(saving->Get("player.x_mm")) / 1000.0f - zelk_test::kSavePointAt[0];
    const float dz = float(saving->Get("player.z_mm")) / 1000.0f - zelk_test::kSavePointAt[2];
    EXPECT_LE(dx * dx + dz * dz, zelk_test::kSavePointReach * zelk_test::kSavePointReach) << "saved at the save point";
    EXPECT_EQ(saving->Get("load.rows"), 1);
    EXPECT_EQ(saving->Get("slot1.exists"), 0);
    EXPECT_EQ(saving->Get("resume.missionType"), e2e::kFirstStageMission);
    EXPECT_EQ(saving->Get("resume.stage"), int64_t(zelk_test::kBootEncounterStage));
    EXPECT_EQ(saving->Get("resume.scenario"), int64_t(zelk_test::kFightFieldScenario));
    const int64_t savedX = saving->Get("resume.x_mm"), savedZ = saving->Get("resume.z_mm");
    EXPECT_EQ(savedX, saving->Get("player.x_mm"));
    EXPECT_EQ(savedZ, saving->Get("player.z_mm"));
    const Snapshot* saved = FirstWhere(run, [](const Snapshot& s) { return s.Get("slot1.exists") == 1; });
    ASSERT_NE(saved, nullptr) << "the slot was never written";
    EXPECT_GT(saved->frame, saving->frame);
    EXPECT_TRUE(FieldRunning(*saved));

    // ---- the return to the title: the pause menu's options page, its top menu's row, the question
    // answered yes; the title with the stage gone, the story put back on the notice sheet's scenario and the
    // live game data empty; the save stays.
    const Snapshot* asked = FirstWhere(run, [](const Snapshot& s) { return s.Get("popup.kind") == kReturnToTitlePopup; }, saved->frame);
    ASSERT_NE(asked, nullptr) << "the return-to-title question never came";
    EXPECT_EQ(asked->Get("pause.open"), 1);
    EXPECT_EQ(asked->Get("options.open"), 1);
    EXPECT_EQ(asked->Get("options.cursor"), kReturnToTitleRow);
    const Snapshot* title = FirstWhere(run, &TitleUp, asked->frame);
    ASSERT_NE(title, nullptr) << "the title never came back";
    EXPECT_EQ(title->Get("pause.open"), 0);
    EXPECT_EQ(title->Get("stage.id", -1), -1);
    EXPECT_EQ(title->Get("fighters"), 0);
    EXPECT_NE(FirstWhere(run, [](const Snapshot& s) { return s.Get("stack.scenario") == int64_t(zelk_test::kWholeStoryNoticeScenario); }, asked->frame),
              nullptr)
        << "the notice sheet's scenario, after the field's";
    EXPECT_EQ(title->Get("resume.missionType"), 0);
    EXPECT_EQ(title->Get("flags.newGame"), 0) << "the story starts over";
    EXPECT_EQ(title->Get("slot1.exists"), 1);

    // ---- the title's Load: the list holds the one save, in slot 1; choosing it takes the game back to the
    // stage where it was saved, in the scenario it was saved in, the player where he saved.
    const Snapshot* list = FirstWhere(run, [](const Snapshot& s) { return SaveScreenUp(s, 0); }, title->frame);
    ASSERT_NE(list, nullptr) << "the title's load list never came up";
    EXPECT_EQ(list->Get("load.rows"), 1);
    EXPECT_EQ(list->Get("load.firstSlot"), 1);
    const Snapshot* back = FirstWhere(run, &FieldRunning, list->frame);
    ASSERT_NE(back, nullptr) << "the game never came back to the field after the load";
    EXPECT_FALSE(ActionLive(*back, kTitleActionId));
    EXPECT_EQ(back->Get("stage.id"), int64_t(zelk_test::kBootEncounterStage));
    EXPECT_EQ(back->Get("stack.stage"), int64_t(zelk_test::kBootEncounterStage));
    EXPECT_EQ(back->Get("stack.scenario"), int64_t(zelk_test::kFightFieldScenario));
    EXPECT_EQ(back->Get("resume.missionType"), e2e::kFirstStageMission);
    EXPECT_EQ(back->Get("resume.x_mm"), savedX);
    EXPECT_EQ(back->Get("resume.z_mm"), savedZ);
    EXPECT_NEAR(double(back->Get("player.x_mm")), double(savedX), 1.0);
    EXPECT_NEAR(double(back->Get("player.z_mm")), double(savedZ), 1.0);
    EXPECT_EQ(back->Get("fighters"), 1);
    EXPECT_EQ(back->Get("flags.newGame"), 1) << "the story's flags are the save's";
    EXPECT_EQ(back->Get("player.heat"), saving->Get("player.heat")) << "the heat gauge is the save's";
    EXPECT_EQ(back->Get("street.placementLive"), 1);

    // ---- a short walk in the loaded field, then the pause menu opens over it and closes again; the field
    // runs on.
    const Snapshot* walking = FirstWhere(run, [&](const Snapshot& s) {
        return s.Get("player.x_mm") != back->Get("player.x_mm") || s.Get("player.z_mm") != back->Get("player.z_mm");
    }, back->frame);
    ASSERT_NE(walking, nullptr) << "the player never walked in the loaded field";
    EXPECT_TRUE(FieldRunning(*walking));
    const Snapshot* paused = FirstWhere(run, [](const Snapshot& s) { return s.Get("pause.state") == kPauseUp; }, walking->frame);
    ASSERT_NE(paused, nullptr) << "the pause menu never opened after the load";
    EXPECT_EQ(paused->Get("mission.type"), e2e::kFirstStageMission);
    // A load comes onto the stage afresh: both gangs wait again and no group is silenced, so both leaders
    // stand in the world beside the passers-by and the save point.
    EXPECT_EQ(paused->Get("encount.waiting"), 2);
    EXPECT_EQ(paused->Get("street.placed"), 5);
    const Snapshot* closed = FirstWhere(run, [](const Snapshot& s) { return s.Get("pause.open") == 0; }, paused->frame);
    ASSERT_NE(closed, nullptr) << "the pause menu never closed";
    EXPECT_TRUE(FieldRunning(*closed));
    EXPECT_TRUE(FieldRunning(run.back()));
    ASSERT_EQ(recorded.recording, "save/record_data/one_00000000.rec");

    // ---- played back twice from an empty save folder, as the author began: the same states frame for
    // frame.
    e2e::RunPlan replay = e2e::ReplayOf(recorded);
    std::vector<Snapshot> previous = run;
    for (int pass = 0; pass < 2; ++pass) {
        char name[32];
        ASSERT_TRUE(CSaveData::SlotFileName(0, 1, name, sizeof name));
        int removed = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path()))
            if (entry.is_regular_file() && entry.path().filename() == name) removed += std::filesystem::remove(entry.path()) ? 1 : 0;
        ASSERT_EQ(removed, 1) << "the slot file the run before wrote";
        const e2e::RunResult played = e2e::RunGame(temp.path(), replay);
        ASSERT_EQ(played.exitCode, 0) << played.log;
        EXPECT_EQ(e2e::FirstDivergence(previous, played.snapshots), "") << "pass " << pass << "\n" << played.log;
        previous = played.snapshots;
    }
}

