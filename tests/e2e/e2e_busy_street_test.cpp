// The crowded street end to end: the encounter stage's street peopled with a hundred passers-by in the
// rain, a few of them walking the street in groups, walkers stopping at the street's interest points to
// found crowds there, a crowd's founder standing at his point as its leader; the player walks up to the
// waiting leader, whose talk starts the fight with his gang of six (the placed passers-by fading out as it
// starts), the rest of them come out of the passers-by; the player guards as they come up, the gang attacks, and he
// punches until the heat action is offered and takes it. The people, the rain (its curtains' falling drops too) and the whole gang are
// read from the game's own state, and the recording replays identically.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "src/wanderer/action_wanderer_manager.h"
#include "tests/e2e/busy_street_script.h"
#include "tests/e2e/game_driver.h"
#include "tests/support/boot_data_busy_street.h"
#include "tests/support/boot_data_heat_action.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_busy_street_test {

using namespace e2e_busy_street;

constexpr uint32_t kPassersBy = 100, kGang = 6;
// The stage's own people beside the tree's passers-by: the two with lines, the save point's and the leader.
constexpr int64_t kStagesOwnPeople = 4;
constexpr uint32_t kAfterFrames = 30;  // frames the run goes on once the heat action is over
constexpr int64_t kStateGuard = 19, kStateAttack = 2;
// The least drops the curtains in view keep falling once the rain has run a second (a quarter of the
// shared drop buffer; the street keeps about sixty).
constexpr uint32_t kSteadyRainFrames = 60;
constexpr int64_t kSteadyRainDrops = 32;
// How far a walking group's member may fall from his leader: the wedge's back row stands about 1.1 m off
// him, and a member catching up after a turn lags a stride or two more.
constexpr int64_t kMostGroupSpreadMm = 3000;
// The placed people's fade: 0.04 a step from full, 25 steps, and a few for the last ones sent.
constexpr uint32_t kPlacedFadeFrames = 40;

// The run stops a while after the heat action, once a blow of the gang has also landed on the player
// (whether the gang's first blows come before the gauge fills depends on their own draws).
struct StopAfterTheHeatAction {
    HeatActionsPlayed played;
    uint32_t overAt = 0;
    int64_t fightHp = -1;
    bool struck = false;
    bool operator()(const e2e::Snapshot& s) {
        played.See(s);
        if (FightRunning(s)) {
            if (fightHp < 0) fightHp = s.Get("fighter.0.hp");
            struck = struck || s.Get("fighter.0.hp") < fightHp;
        }
        if (played.over == 1 && overAt == 0) overAt = s.frame;
        return overAt != 0 && struck && s.frame >= overAt + kAfterFrames;
    }
};

TEST(E2eBusyStreet, AHundredPassersByInTheRainStayOnTheStreetWhileTheGangOfSixFightsAndTheHeatActionIsTaken) {
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;
    zelk_test::BusyStreetSpec spec;
    spec.passersBy = kPassersBy;
    spec.gang = kGang;
    ASSERT_TRUE(zelk_test::write_busy_street_tree(temp.path(), spec, &error)) << error;
    e2e::RunPlan plan = AuthorPlan(kGang, "busy_street");
    plan.stop = StopAfterTheHeatAction{};
    plan.frameLimit = 2500;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), plan);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    e2e::DumpWhenAsked(recorded);
    const auto& run = recorded.snapshots;

    // In the field every passer-by stands on the street, made from his record of the live placement set;
    // beside them the wanderer manager keeps its whole stock of hidden spares for the walker generator,
    // within its instance limit. It rains there, the streaks run and the rain wets the player.
    const e2e::Snapshot* field = e2e::FirstWhere(run, e2e::FieldRunning);
    ASSERT_NE(field, nullptr) << "the field never ran";
    EXPECT_EQ(field->Get("street.placed"), int64_t(kPassersBy) + kStagesOwnPeople);
    EXPECT_EQ(field->Get("street.wanderers") - field->Get("street.placed"), kWandererSparesPerArea);
    EXPECT_LE(field->Get("street.wanderers"), kWandererInstanceLimit);
    // The groups walk the street together until the fight takes the crowd over: every leader leads, every
    // member follows his own leader within a few steps of him, and the first leader's walk takes him on.
    const zelk_test::BusyStreetPeople people = zelk_test::busy_street_people(kPassersBy);
    ASSERT_GT(people.walkingGroups, 0u);
    EXPECT_EQ(field->Get("street.groupLeaders"), int64_t(people.walkingGroups));
    EXPECT_EQ(field->Get("street.groupMembers"), int64_t((zelk_test::BusyStreetPeople::kWalkingGroupSize - 1) * people.walkingGroups));
    const e2e::Snapshot* lastLed = field;
    for (const e2e::Snapshot& s : run) {
        if (s.frame < field->frame || s.Get("street.groupMembers", 0) == 0) continue;
        EXPECT_LE(s.Get("street.groupSpread_mm"), kMostGroupSpreadMm) << "frame " << s.frame;
        if (s.Get("street.groupLeaders", 0) == int64_t(people.walkingGroups)) lastLed = &s;
    }
    const double walked = std::hypot(double(lastLed->Get("street.groupLeader0.x_mm") - field->Get("street.groupLeader0.x_mm")),
                                     double(lastLed->Get("street.groupLeader0.z_mm") - field->Get("street.groupLeader0.z_mm")));
    EXPECT_GE(walked, 1000.0) << "the first group's leader stood still from frame " << field->frame << " to " << lastLed->frame;
    EXPECT_EQ(field->Get("stage.raining"), 1);
    EXPECT_EQ(field->Get("rain.streaks"), 1);
    EXPECT_EQ(field->Get("player.wet"), 1);
    // The street's rain curtains drop their rain: drops are born under the eaves in view, every live drop has
    // fallen since it was born (the update that saw it born moved it), and the frame's line batch draws them.
    // Once the rain has run a second, the curtains in view keep a steady fall of drops through the fight.
    const e2e::Snapshot* dropping = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("rain.drops", 0) > 0; }, field->frame - 1);
    ASSERT_NE(dropping, nullptr) << "the rain curtains never dropped a drop";
    const e2e::Snapshot* drawn = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("rain.dropsDrawn", 0) > 0; }, dropping->frame - 1);
    ASSERT_NE(drawn, nullptr) << "no drop was ever drawn";
    for (const e2e::Snapshot& s : run) {
        if (s.frame < dropping->frame) continue;
        ASSERT_EQ(s.Get("rain.dropsFalling"), s.Get("rain.drops")) << "frame " << s.frame;
        if (s.frame >= drawn->frame) {
            ASSERT_GT(s.Get("rain.dropsDrawn"), 0) << "frame " << s.frame;
        }
        if (s.frame >= dropping->frame + kSteadyRainFrames) {
            ASSERT_GE(s.Get("rain.drops"), kSteadyRainDrops) << "frame " << s.frame;
        }
    }
    const e2e::Snapshot* walking = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("street.walkers") > 0; }, field->frame);
    ASSERT_NE(walking, nullptr) << "the generator brought nobody out of the spares";
    // The street's interest points are made from the placement set, and walkers passing them stop there
    // before the fight, each first comer founding the crowd that gathers at his point (the next may join only
    // after a wait longer than the player's walk to the fight, and the fight sends them all on).
    EXPECT_EQ(field->Get("street.interests"), int64_t(people.crowds));
    const e2e::Snapshot* gathered = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("street.crowds", 0) > 0 && s.Get("street.interestOccupants", 0) > 0; }, field->frame);
    ASSERT_NE(gathered, nullptr) << "no walker ever stopped at an interest point";
    EXPECT_EQ(gathered->Get("fighters"), 1) << "the first crowd was founded only once the fight ran";
    // Its founder reaches his point before the encounter's talk and stands there as the crowd's leader,
    // waiting for the others; nobody joins him before the fight (the encounter's start ends every draw).
    const e2e::Snapshot* leading = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("street.crowdLeaderChips", 0) > 0; }, field->frame);
    ASSERT_NE(leading, nullptr) << "no crowd's founder ever reached his point to lead it";
    EXPECT_EQ(leading->Get("fighters"), 1) << "the first crowd's leader stood at his point only once the fight ran";
    EXPECT_LE(leading->Get("street.crowdLeaderChips"), leading->Get("street.crowds"));

    // The leader's talk starts the fight: his whole gang fights, the player and six.
    const e2e::Snapshot* fight = e2e::FirstWhere(run, FightRunning, field->frame);
    ASSERT_NE(fight, nullptr) << "the fight never ran; the last frame: " << run.back().frame;
    EXPECT_EQ(fight->Get("fighters"), int64_t(kGang) + 1);
    EXPECT_EQ(fight->Get("fighters.enemiesStanding"), int64_t(kGang));
    EXPECT_EQ(fight->Get("stage.raining"), 1);
    // The passers-by stay in the world through the fight: the gang was drawn from the street, not out of it.
    for (const e2e::Snapshot& s : run) {
        if (s.frame < fight->frame) continue;
        ASSERT_GE(s.Get("street.placed"), int64_t(kPassersBy)) << "frame " << s.frame;
    }
    // The encounter's start clears the street: every placed person, the leader among them, is sent to fade
    // out, and within the fade's steps each one's fade has run its course (it was his only chip; he is left
    // free to go, no longer held). They stay so through the fight; only the beaten leader, handed back to the
    // street for a frame, stands there unfaded.
    const e2e::Snapshot* fadeStart = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("street.placedFadingOut", 0) > 0; }, field->frame);
    ASSERT_NE(fadeStart, nullptr) << "the placed passers-by were never sent to fade out";
    EXPECT_LE(fadeStart->frame, fight->frame);
    EXPECT_EQ(fadeStart->Get("street.placedFadingOut"), fadeStart->Get("street.placed"));
    const e2e::Snapshot* faded = e2e::FirstWhere(
        run, [](const e2e::Snapshot& s) { return s.Get("street.placedFadedOut", 0) > 0 && s.Get("street.placedFadedOut") == s.Get("street.placed"); },
        fadeStart->frame);
    ASSERT_NE(faded, nullptr) << "the placed passers-by never all faded out";
    EXPECT_LE(faded->frame, fadeStart->frame + kPlacedFadeFrames);
    for (const e2e::Snapshot& s : run) {
        if (s.frame < faded->frame) continue;
        const int64_t beatenLeaderBack = s.frame > fight->frame && s.Get("encount.leaderShown", 0) == 1 ? 1 : 0;
        ASSERT_EQ(s.Get("street.placedFadingOut"), s.Get("street.placed")) << "frame " << s.frame;
        ASSERT_EQ(s.Get("street.placedFadedOut"), s.Get("street.placed") - beatenLeaderBack) << "frame " << s.frame;
    }

    // The player's guard goes up as the gang comes up, then his punches land.
    const e2e::Snapshot* guard =
        e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return FightRunning(s) && s.Get("fighter.0.state") == kStateGuard; }, fight->frame - 1);
    ASSERT_NE(guard, nullptr) << "the player never guarded";
    const e2e::Snapshot* hit = e2e::FirstWhere(run, [&](const e2e::Snapshot& s) { return s.Get("fighters.enemyHp") < fight->Get("fighters.enemyHp"); }, guard->frame);
    ASSERT_NE(hit, nullptr) << "no punch landed";

    // The full gauge offers the heat action; it plays and its blow takes its damage from the gang.
    const e2e::Snapshot* play = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("hact.state") == kHActPlay; }, hit->frame);
    ASSERT_NE(play, nullptr) << "the heat action never played; the last frame: " << run.back().frame;
    // The gang came at him too: one of them attacked, and a blow landed on the player.
    const auto enemyAttacks = [&](const e2e::Snapshot& s) {
        for (int i = 1; i <= int(kGang); ++i)
            if (s.Get("fighter." + std::to_string(i) + ".state", -1) == kStateAttack) return true;
        return false;
    };
    ASSERT_NE(e2e::FirstWhere(run, enemyAttacks, fight->frame), nullptr) << "no one of the gang ever attacked";
    EXPECT_NE(e2e::FirstWhere(run, [&](const e2e::Snapshot& s) { return FightRunning(s) && s.Get("fighter.0.hp") < fight->Get("fighter.0.hp"); }, fight->frame), nullptr)
        << "no blow of the gang landed on the player";
    const e2e::Snapshot* over = e2e::FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("hact.state") == kHActIdle; }, play->frame);
    ASSERT_NE(over, nullptr) << "the heat action never ended";
    EXPECT_EQ(over->Get("fighters.enemyHp"), play->Get("fighters.enemyHp") - zelk_test::kHeatActionDamage);
    EXPECT_LT(over->Get("player.heat"), play->Get("player.maxHeat")) << "the heat action spent heat";

    const e2e::RunPlan replay = [&] {
        e2e::RunPlan p = e2e::ReplayOf(recorded);
        p.frameHook = &Rain;
        return p;
    }();
    const e2e::RunResult again = e2e::RunGame(temp.path(), replay);
    ASSERT_EQ(again.exitCode, 0) << again.log;
    EXPECT_EQ(e2e::FirstDivergence(run, again.snapshots), "") << again.log;
}

// The street full: as many passers-by as the wanderer manager has room for beside its spares. Every one is
// placed, and the manager stands at its instance limit; one more is refused by the tree itself.
struct StopInTheStreet {
    SceneClock clock;
    bool operator()(const e2e::Snapshot& s) { return clock.See(s) > kWalkFrames; }
};

TEST(E2eBusyStreet, TheFullStreetPlacesEveryPasserByTheWandererManagerHasRoomForBesideItsSpares) {
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;
    zelk_test::BusyStreetSpec spec;
    spec.gang = 0;
    spec.passersBy = zelk_test::kBusyStreetMostPassersBy + 1;
    EXPECT_FALSE(zelk_test::write_busy_street_tree(temp.path(), spec, &error));
    spec.passersBy = zelk_test::kBusyStreetMostPassersBy;
    ASSERT_TRUE(zelk_test::write_busy_street_tree(temp.path(), spec, &error)) << error;
    e2e::RunPlan plan = AuthorPlan(0, "busy_street_full");
    plan.stop = StopInTheStreet{};
    plan.frameLimit = 1500;
    const e2e::RunResult run = e2e::RunGame(temp.path(), plan);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    e2e::DumpWhenAsked(run);
    const e2e::Snapshot& last = run.snapshots.back();
    ASSERT_TRUE(e2e::FieldRunning(last)) << "the field never ran";
    EXPECT_EQ(last.Get("street.placed"), int64_t(zelk_test::kBusyStreetMostPassersBy) + kStagesOwnPeople);
    EXPECT_EQ(last.Get("street.wanderers"), kWandererInstanceLimit);
    EXPECT_EQ(last.Get("street.wanderers") - last.Get("street.placed"), kWandererSparesPerArea);
}

}  // namespace e2e_busy_street_test
}  // namespace
