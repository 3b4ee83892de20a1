// The street encounter, end to end. On the first stage the stage's talk data hands its encounter point to
// the random-encounter action when the area comes up, and the player walks towards the point's leader; the
// first stage lies outside the district whose stage rows give encounter points a chance, so the point holds
// no group there: the leader stays out of the talks and nothing is engaged however near the player comes.
// On the encounter stage, whose points always hold a group, the walk meets the waiting leader, his talk
// engages the group, and the encounter scenario hands it to the battle mission. While the fight runs the
// leader's fighter stands in for his person; once it is won he is back in the field, and his closing talk
// hands over the reward.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/action/action_random_encount.h"
#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_street_encounter.h"
#include "tests/support/boot_data_encounter_stage.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_street_encounter {

using e2e::ActionLive;
using e2e::FieldRunning;

// Title presses, then in the field the stick held forward for the walk towards the leader.
constexpr uint32_t kWalkFrom = 10, kWalkTo = 130, kFieldFrames = 160;

struct WalkToTheLeader {
    uint32_t fieldFrom = 0;
    e2e::PadRecord operator()(const e2e::Snapshot& last) {
        if (fieldFrom == 0 && FieldRunning(last)) fieldFrom = last.frame;
        if (fieldFrom == 0) return e2e::PressThroughTheTitle(last);
        const uint32_t t = last.frame - fieldFrom;
        e2e::PadRecord r;
        if (t >= kWalkFrom && t < kWalkTo) r.left_y = e2e::kWalkStick;
        return r;
    }
};

struct StopAfterTheWalk {
    uint32_t fieldFrom = 0;
    bool operator()(const e2e::Snapshot& s) {
        if (fieldFrom == 0 && FieldRunning(s)) fieldFrom = s.frame;
        return fieldFrom != 0 && s.frame >= fieldFrom + kFieldFrames;
    }
};

TEST(E2eStreetEncounter, TheFirstStagesTalkDataHandsItsEncounterPointOverAndTheWalkEngagesNoGroupOutsideTheDistrict) {
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;
    e2e::RunPlan plan;
    plan.author = WalkToTheLeader{};
    plan.recordName = "street_encounter";
    plan.stop = StopAfterTheWalk{};
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), plan);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    e2e::DumpWhenAsked(recorded);

    const e2e::Snapshot* field = nullptr;
    for (const e2e::Snapshot& s : recorded.snapshots)
        if (FieldRunning(s)) {
            field = &s;
            break;
        }
    ASSERT_NE(field, nullptr) << "the first stage's mission never ran";
    EXPECT_TRUE(ActionLive(*field, kRandomEncountActionId));
    EXPECT_EQ(field->Get("encount.table"), 1) << "the encounter table is the scenario manager's data file 1";
    EXPECT_EQ(field->Get("encount.points"), 1) << "the stage's one encounter point";
    EXPECT_EQ(field->Get("encount.leader"), int64_t(zelk_test::kBootEncounterLeader));
    EXPECT_EQ(field->Get("encount.chance"), 0) << "stage 150 is not the district";

    // All the way along the walk the leader stays out of the talks and no group waits or fights.
    const e2e::Snapshot& last = recorded.snapshots.back();
    EXPECT_GE(last.frame, field->frame + kFieldFrames);
    for (const e2e::Snapshot& s : recorded.snapshots) {
        if (s.frame < field->frame) continue;
        ASSERT_EQ(s.Get("encount.waiting"), 0) << s.frame;
        ASSERT_EQ(s.Get("encount.engaged"), 0) << s.frame;
        ASSERT_EQ(s.Get("encount.leaderTalk"), 0) << s.frame;
        ASSERT_EQ(s.Get("encount.leaderList"), 5) << "the leader is not wanted in the world; frame " << s.frame;
        ASSERT_EQ(s.Get("encount.leaderPlaced"), 0) << "so his person is not made; frame " << s.frame;
    }
    EXPECT_GT(std::abs(last.Get("player.z_mm") - field->Get("player.z_mm")) + std::abs(last.Get("player.x_mm") - field->Get("player.x_mm")),
              2000) << "the player walked";

    e2e::RunPlan replay = e2e::ReplayOf(recorded);
    const e2e::RunResult again = e2e::RunGame(temp.path(), replay);
    ASSERT_EQ(again.exitCode, 0) << again.log;
    EXPECT_EQ(e2e::FirstDivergence(recorded.snapshots, again.snapshots), "") << again.log;
}

// On the encounter stage: the stick held forward until the waiting leader offers his talk, then the talk
// button (held two frames, and again while his line stays up); then nothing.
constexpr int64_t kBattleRunningPhase = 21;
constexpr uint32_t kFightFrames = 60;  // frames the run goes on once the fight runs

bool FightRunning(const e2e::Snapshot& s) {
    return s.Get("missions.current") == zelk_test::kEncounterBattleMission && s.Get("missions.switch") == 0 &&
           s.Get("missions.mainPhase") == kBattleRunningPhase;
}

struct MeetTheLeader {
    uint32_t fieldFrom = 0, pressedAt = 0;
    e2e::PadRecord operator()(const e2e::Snapshot& last) {
        if (fieldFrom == 0 && FieldRunning(last)) fieldFrom = last.frame;
        if (fieldFrom == 0) return e2e::PressThroughTheTitle(last);
        e2e::PadRecord r;
        if (pressedAt != 0) {
            if (last.frame < pressedAt + 2) r.buttons = e2e::kPadA;
            // The leader's line stays up until the confirm button ends it.
            else if (last.Get("talk.kind") != 0 && last.frame >= pressedAt + 30) pressedAt = last.frame, r.buttons = e2e::kPadA;
            return r;
        }
        if (last.Get("talk.offered") == int64_t(zelk_test::kBootEncounterLeader) && last.Get("talk.kind") == 0) {
            pressedAt = last.frame;
            r.buttons = e2e::kPadA;
            return r;
        }
        if (last.frame >= fieldFrom + kWalkFrom) r.left_y = e2e::kWalkStick;
        return r;
    }
};

// Ends the run a while after the fight has started running.
struct StopOnceTheFightRuns {
    uint32_t fightFrom = 0;
    bool operator()(const e2e::Snapshot& s) {
        if (fightFrom == 0 && FightRunning(s)) fightFrom = s.frame;
        return fightFrom != 0 && s.frame >= fightFrom + kFightFrames;
    }
};

TEST(E2eStreetEncounter, OnTheEncounterStageTheWalkMeetsTheWaitingLeaderAndHisTalkHandsTheGroupToTheBattle) {
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;
    ASSERT_TRUE(zelk_test::write_encounter_stage(temp.path(), &error)) << error;
    e2e::RunPlan plan;
    plan.author = MeetTheLeader{};
    plan.recordName = "encounter_stage";
    plan.stop = StopOnceTheFightRuns{};
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), plan);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    e2e::DumpWhenAsked(recorded);
    const std::vector<e2e::Snapshot>& run = recorded.snapshots;
    const int64_t leader = zelk_test::kBootEncounterLeader;

    // The field runs on the encounter stage, where the point always holds a group: it waits, its leader's
    // talk is enabled, and the leader stands in the world, made from his record of the live placement set.
    const e2e::Snapshot* field = e2e::FirstWhere(run, FieldRunning);
    ASSERT_NE(field, nullptr) << "the new game's field never ran";
    EXPECT_EQ(field->Get("stage.id"), int64_t(zelk_test::kBootEncounterStage));
    EXPECT_EQ(field->Get("encount.chance"), 100);
    EXPECT_EQ(field->Get("encount.points"), 1);
    EXPECT_EQ(field->Get("encount.waiting"), 1) << "the point holds a group";
    EXPECT_EQ(field->Get("encount.leader"), leader);
    EXPECT_EQ(field->Get("encount.leaderTalk"), 1);
    EXPECT_EQ(field->Get("encount.messageFamilies"), 1) << "the encounter messages loaded";
    EXPECT_EQ(field->Get("encount.leaderPlaced"), 1) << "the leader is in the world";
    EXPECT_EQ(field->Get("encount.leaderFromPlacement"), 1) << "made from his record of the live placement set";
    EXPECT_EQ(field->Get("encount.leader.z_mm"), int64_t(zelk_test::kBootEncounterLeaderAt[2] * 1000.0f));

    // The player walks up to him; he offers his talk and the talk button opens the encounter talk, which
    // engages the group.
    const e2e::Snapshot* offered = e2e::FirstWhere(run, [&](const e2e::Snapshot& s) { return s.Get("talk.offered") == leader; }, field->frame);
    ASSERT_NE(offered, nullptr) << "the leader never offered his talk";
    EXPECT_LT(offered->Get("player.z_mm"), field->Get("player.z_mm") - 2000) << "the player walked towards him";
    const e2e::Snapshot* talking = e2e::FirstWhere(run, [&](const e2e::Snapshot& s) { return s.Get("talk.speaker") == leader; }, offered->frame);
    ASSERT_NE(talking, nullptr) << "the talk button never opened the leader's talk";
    EXPECT_EQ(talking->Get("talk.kind"), 2) << "an encounter talk";
    EXPECT_EQ(talking->Get("talk.index"), zelk_test::kEncounterOpeningTalk) << "the waiting group's leader challenges the player";
    EXPECT_EQ(talking->Get("encount.engaged"), 1);
    EXPECT_EQ(talking->Get("encount.waiting"), 0);
    EXPECT_EQ(talking->Get("encount.engagedTalk"), leader);

    // His line raises the encounter's flag and ends into the battle. The talk leads to the encounter scenario
    // alone, so it becomes current as the talk starts, and its start hook preloads the street-encounter
    // table's disposition with the leader as participant while the line plays; the line's end into the
    // battle then runs the encounter preload, the scenario still current.
    const e2e::Snapshot* current = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("scenario") == zelk_test::kEncounterScenario; }, talking->frame);
    ASSERT_NE(current, nullptr) << "the encounter scenario never became current";
    const e2e::Snapshot* scene = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return ActionLive(s, 171); }, current->frame);
    ASSERT_NE(scene, nullptr) << "the encounter preload never ran";
    EXPECT_EQ(scene->Get("scenario"), zelk_test::kEncounterScenario);
    EXPECT_EQ(scene->Get("encount.pendingDisposition"), 1);
    EXPECT_EQ(scene->Get("encount.participants"), 1);
    EXPECT_EQ(scene->Get("encount.participant0"), leader);

    // The battle mission adopts that disposition, and the street-encounter builder makes its records: the
    // player and the leader, from whose entity the fighter manager makes his fighter.
    const e2e::Snapshot* battle = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("mission.type") == zelk_test::kEncounterBattleMission; }, scene->frame);
    ASSERT_NE(battle, nullptr) << "the battle mission never started";
    EXPECT_EQ(battle->Get("encount.disposition"), 1) << "the disposition in use names the street-encounter table";
    EXPECT_EQ(battle->Get("encount.pendingDisposition"), 0) << "adopted";
    const e2e::Snapshot* built = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("encount.records") == 2; }, battle->frame);
    ASSERT_NE(built, nullptr) << "the encounter's records were never built";
    EXPECT_EQ(built->Get("encount.record0.role"), 1);
    EXPECT_EQ(built->Get("encount.record1.role"), 2);
    EXPECT_EQ(built->Get("encount.record1.entity"), leader);
    const e2e::Snapshot* fighting = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("encount.leaderFighter") >= 0; }, built->frame);
    ASSERT_NE(fighting, nullptr) << "no fighter was made from the leader";
    EXPECT_EQ(fighting->Get("fighters"), 2);
    EXPECT_GT(fighting->Get("encount.leaderHp"), 0);

    // The automatic pre-battle camera ("rnd") plays out and hands the fight over: the battle runs with the
    // leader's fighter in it.
    const e2e::Snapshot* handedOver = e2e::FirstWhere(run, FightRunning, fighting->frame);
    ASSERT_NE(handedOver, nullptr) << "the fight never ran; the last frame: " << run.back().frame;
    EXPECT_EQ(handedOver->Get("encount.preBattleCamera"), 0) << "the pre-battle camera ended";
    const e2e::Snapshot* camera = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("encount.preBattleCamera") == 1; }, fighting->frame);
    ASSERT_NE(camera, nullptr) << "no pre-battle camera played";
    EXPECT_TRUE(ActionLive(*camera, 155)) << "the automatic one";
    EXPECT_LT(camera->frame, handedOver->frame);
    EXPECT_EQ(handedOver->Get("fighters"), 2);
    EXPECT_GE(handedOver->Get("encount.leaderFighter"), 0);
    EXPECT_EQ(handedOver->Get("encount.engaged"), 1) << "the group stays engaged while it fights";
    // One leader in the world: his fighter stands in for his person, who sleeps out of sight meanwhile.
    for (const e2e::Snapshot& s : run)
        if (s.frame >= fighting->frame) { ASSERT_EQ(s.Get("encount.leaderShown"), 0) << "his person beside his fighter; frame " << s.frame; }

    e2e::RunPlan replay = e2e::ReplayOf(recorded);
    const e2e::RunResult again = e2e::RunGame(temp.path(), replay);
    ASSERT_EQ(again.exitCode, 0) << again.log;
    EXPECT_EQ(e2e::FirstDivergence(recorded.snapshots, again.snapshots), "") << again.log;
}

// The street fight to its end: once the fight runs the player walks up to the leader and punches him
// (a press every other frame) until he is down for good; then nothing.
constexpr uint16_t kPadX = 0x4000;                  // the attack button
constexpr int64_t kReachSq = 800 * 800;             // within 0.8 m (in square millimetres) the fists reach
constexpr int64_t kFieldMission = 300;
constexpr uint32_t kAfterTheFieldFrames = 600;      // frames the run goes on once the field is back
constexpr int64_t kStateNeutral = 0;

int64_t LeaderDistanceSq(const e2e::Snapshot& s) {
    const int64_t slot = s.Get("encount.leaderFighter");
    if (slot < 0) return -1;
    const std::string at = "fighter." + std::to_string(slot) + ".";
    const int64_t dx = s.Get(at + "x_mm") - s.Get("fighter.0.x_mm"), dz = s.Get(at + "z_mm") - s.Get("fighter.0.z_mm");
    return dx * dx + dz * dz;
}

bool InTheField(const e2e::Snapshot& s);

// ... and once the field is back, walks up to the leader again and talks to him (the closing talk).
struct FightTheLeaderDown {
    MeetTheLeader meet;
    MeetTheLeader meetAgain;
    uint32_t fightFrom = 0;
    e2e::PadRecord operator()(const e2e::Snapshot& last) {
        if (fightFrom == 0 && FightRunning(last)) fightFrom = last.frame;
        if (fightFrom == 0) return meet(last);
        if (meetAgain.fieldFrom == 0 && InTheField(last) && last.Get("missions.switch") == 0) meetAgain.fieldFrom = last.frame;
        if (meetAgain.fieldFrom != 0) return meetAgain(last);
        e2e::PadRecord r;
        if (!FightRunning(last) || last.Get("encount.leaderDead") == 1) return r;
        if (last.Get("fighter.0.state") != kStateNeutral) return r;
        const int64_t d = LeaderDistanceSq(last);
        if (d < 0) return r;
        if (d > kReachSq) r.left_y = e2e::kWalkStick;
        else if (last.frame % 2 == 0) r.buttons = kPadX;
        return r;
    }
};

bool InTheField(const e2e::Snapshot& s) { return s.Get("mission.type") == kFieldMission && s.Get("missions.current") == kFieldMission; }

// Ends the run a while after the field has come back from the fight.
struct StopOnceTheFieldIsBack {
    uint32_t fightFrom = 0, fieldFrom = 0;
    bool operator()(const e2e::Snapshot& s) {
        if (fightFrom == 0 && FightRunning(s)) fightFrom = s.frame;
        if (fightFrom != 0 && fieldFrom == 0 && InTheField(s) && s.Get("missions.switch") == 0) fieldFrom = s.frame;
        return fieldFrom != 0 && s.frame >= fieldFrom + kAfterTheFieldFrames;
    }
};

TEST(E2eStreetEncounter, ThePlayerPunchesTheLeaderDownAndTheWonFightGivesTheFieldBack) {
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;
    ASSERT_TRUE(zelk_test::write_encounter_stage(temp.path(), &error)) << error;
    e2e::RunPlan plan;
    plan.author = FightTheLeaderDown{};
    plan.recordName = "enc4";
    plan.stop = StopOnceTheFieldIsBack{};
    plan.frameLimit = 4000;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), plan);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    e2e::DumpWhenAsked(recorded);
    const std::vector<e2e::Snapshot>& run = recorded.snapshots;

    const e2e::Snapshot* fight = e2e::FirstWhere(run, FightRunning);
    ASSERT_NE(fight, nullptr) << "the fight never ran";
    EXPECT_EQ(fight->Get("player.moveset"), 233) << "the player fights with his fists' moveset";
    const int64_t leaderHp = fight->Get("encount.leaderHp");
    EXPECT_EQ(leaderHp, 300);
    // The punches land: the leader's health falls to 0 and he stays down.
    const e2e::Snapshot* hit = e2e::FirstWhere(run, [&](const e2e::Snapshot& s) { return s.Get("encount.leaderHp") < leaderHp; }, fight->frame);
    ASSERT_NE(hit, nullptr) << "no punch landed; the last frame: " << run.back().frame;
    const e2e::Snapshot* down = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("encount.leaderDead") == 1; }, hit->frame);
    ASSERT_NE(down, nullptr) << "the leader never went down";
    EXPECT_EQ(down->Get("encount.leaderHp"), 0);
    // The fight is judged won, its finish plays and the field's mission comes back.
    const e2e::Snapshot* won = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("missions.mainPhase") == 36 && s.Get("missions.current") == zelk_test::kEncounterBattleMission; }, down->frame);
    ASSERT_NE(won, nullptr) << "the fight was never judged won";
    const e2e::Snapshot* finish = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("battle.finish") >= 0; }, won->frame);
    ASSERT_NE(finish, nullptr) << "no finish played";
    const e2e::Snapshot* field = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return InTheField(s) && s.Get("missions.switch") == 0; }, finish->frame);
    ASSERT_NE(field, nullptr) << "the field never came back";
    EXPECT_EQ(field->Get("stage.id"), int64_t(zelk_test::kBootEncounterStage));
    EXPECT_EQ(field->Get("encount.engaged"), 1) << "the group stays engaged until its closing talk";
    EXPECT_EQ(field->Get("encount.fought"), 0);
    EXPECT_EQ(field->Get("encount.leaderPlaced"), 1) << "the leader stands in the field";
    EXPECT_EQ(field->Get("encount.leaderFighter"), -1) << "his fighter went with the fight";
    // While his fighter exists his person is out of sight; with the fighter gone he is back.
    for (const e2e::Snapshot& s : run)
        if (s.Get("encount.leaderFighter") >= 0) { ASSERT_EQ(s.Get("encount.leaderShown"), 0) << "two leaders; frame " << s.frame; }
    EXPECT_EQ(field->Get("encount.leaderShown"), 1) << "the leader is back in the field";
    const e2e::Snapshot* firstField = e2e::FirstWhere(run, FieldRunning);
    ASSERT_NE(firstField, nullptr);
    EXPECT_EQ(firstField->Get("encount.leaderOffers"), zelk_test::kEncounterOpeningTalk) << "before the fight he offers his challenge";
    EXPECT_EQ(field->Get("encount.leaderOffers"), zelk_test::kEncounterClosingTalk) << "after it, his closing talk";
    const int64_t money = field->Get("save.money");

    // Back in the field the player talks to the leader again: the closing encounter talk marks the group
    // fought and prepares the reward, the money of the table's money grid.
    const e2e::Snapshot* closing = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("talk.speaker") == int64_t(zelk_test::kBootEncounterLeader); }, field->frame);
    ASSERT_NE(closing, nullptr) << "the closing talk never opened";
    EXPECT_EQ(closing->Get("talk.kind"), 2) << "an encounter talk";
    EXPECT_EQ(closing->Get("talk.index"), zelk_test::kEncounterClosingTalk);
    EXPECT_EQ(closing->Get("encount.engaged"), 0);
    EXPECT_EQ(closing->Get("encount.fought"), 1);
    EXPECT_EQ(closing->Get("encount.rewardKind"), 1) << "money";
    EXPECT_EQ(closing->Get("encount.rewardMoney"), int64_t(zelk_test::kBootEncounterRewardMoney));
    EXPECT_EQ(closing->Get("save.money"), money) << "not given before the reward line has run";

    // The reward line runs system event 27: the prepared money goes into the game data and the prepared
    // reward is cleared; the talk ends without another fight.
    const e2e::Snapshot* paid = e2e::FirstWhere(run, [&](const e2e::Snapshot& s) { return s.Get("save.money") != money; }, closing->frame);
    ASSERT_NE(paid, nullptr) << "the reward was never given";
    EXPECT_EQ(paid->Get("save.money"), money + int64_t(zelk_test::kBootEncounterRewardMoney));
    EXPECT_EQ(paid->Get("encount.rewardKind"), 0) << "the prepared reward is cleared once given";
    const e2e::Snapshot* over = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("talk.kind") == 0; }, paid->frame);
    ASSERT_NE(over, nullptr) << "the closing talk never ended";
    const e2e::Snapshot& last = run.back();
    EXPECT_EQ(last.Get("save.money"), money + int64_t(zelk_test::kBootEncounterRewardMoney)) << "given once";
    EXPECT_EQ(last.Get("missions.current"), kFieldMission) << "the closing talk starts no fight";
    EXPECT_EQ(last.Get("encount.fought"), 1);

    e2e::RunPlan replay = e2e::ReplayOf(recorded);
    const e2e::RunResult again = e2e::RunGame(temp.path(), replay);
    ASSERT_EQ(again.exitCode, 0) << again.log;
    EXPECT_EQ(e2e::FirstDivergence(recorded.snapshots, again.snapshots), "") << again.log;
}

}  // namespace e2e_street_encounter
}  // namespace
