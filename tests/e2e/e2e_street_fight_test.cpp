// The street fight end to end: the new game's start flag opens the first chapter's battle on the first
// stage; the battle mission stages the fight (its disposition, cue sheets and start caption, the player and
// the disposition's enemy on the fighter manager) and hands the player control; the enemy comes up to
// fight (the two bodies meet and are pushed apart), the player's guard stops his attack, the next one lands
// on the open player, the player's kick knocks him down and he gets up again, and the player's punches
// strike him down for good, each blow filling the player's heat gauge (full before he is out); the fight is
// won, the win plays and the scenario goes on to the first stage's field; the recording replays identically.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_street_fight.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_fight {

constexpr int64_t kBattleMission = 401;
constexpr int64_t kBattleRunningPhase = 21;
constexpr int64_t kFieldMission = 300;
constexpr int64_t kStateDamage = 3, kStateDown = 4, kStateGetUp = 6;
constexpr int64_t kWinPhase = 36;
constexpr uint32_t kFieldFrames = 30;  // frames the run goes on in the field

constexpr int64_t kStateNeutral = 0, kStateRun = 1, kStateAttack = 2;
constexpr uint16_t kPadX = 0x4000, kPadY = 0x8000;  // the attack and the heavy-attack buttons
constexpr int16_t kWalkStick = 20000;
constexpr uint32_t kGuardFrames = 1200;     // the most frames the player guards once the enemy has come up
constexpr uint32_t kAfterBlockFrames = 40;  // frames the player keeps to his guard (or his ground) past a blow
constexpr uint32_t kOpenFrames = 1200;      // the most frames the player stands open
constexpr int64_t kStateGuard = 19;
// After its last gain the gauge stands still and drains from the 115th frame, the gain's own frame the first.
constexpr uint32_t kStillFramesAfterGain = 114;
constexpr int64_t kApartSq = 550 * 550;  // closer than 0.55 m the bodies would overlap
constexpr int64_t kReachSq = 800 * 800;  // within 0.8 m (in square millimetres): the fists reach

int64_t EnemyDistanceSq(const e2e::Snapshot& s) {
    const int64_t dx = s.Get("fighter.1.x_mm") - s.Get("fighter.0.x_mm");
    const int64_t dz = s.Get("fighter.1.z_mm") - s.Get("fighter.0.z_mm");
    return dx * dx + dz * dz;
}

bool InBattle(const e2e::Snapshot& s) { return s.Get("mission.type") == kBattleMission; }
bool FightRunning(const e2e::Snapshot& s) {
    return InBattle(s) && s.Get("missions.switch") == 0 && s.Get("missions.mainPhase") == kBattleRunningPhase;
}

// Through the title into the new game; in the fight the player walks up to the enemy, guards until his
// guard has stopped one of the enemy's attacks, then stands open until one lands, then punches him down.
struct Author {
    uint32_t fightFrom = 0;
    uint32_t closeFrom = 0;    // the first frame the enemy stood within reach
    uint32_t blockedAt = 0;    // the frame the guard stopped an attack
    uint32_t openFrom = 0;     // the first frame the player stood open, his guard let go
    uint32_t struckAt = 0;     // the frame the enemy's attack landed
    int64_t health = 0;        // the player's health as the fight began
    uint32_t kickedAt = 0;     // the frame of the last kick pressed
    bool kicked = false;       // a kick has landed
    e2e::PadRecord operator()(const e2e::Snapshot& last) {
        if (fightFrom == 0 && FightRunning(last)) {
            fightFrom = last.frame;
            health = last.Get("fighter.0.hp");
        }
        if (fightFrom == 0) return e2e::PressThroughTheTitle(last);
        e2e::PadRecord r;
        if (!FightRunning(last)) return r;
        const bool close = EnemyDistanceSq(last) < kReachSq;
        if (close && closeFrom == 0) closeFrom = last.frame;
        if (blockedAt == 0 && last.Get("fighter.0.guarded") > 0) blockedAt = last.frame;
        // Once the enemy has come up the player holds his guard against its attacks, a while past the
        // first one it stopped (or, should none come, for a long while).
        if (closeFrom != 0 && (blockedAt == 0 ? last.frame < closeFrom + kGuardFrames : last.frame < blockedAt + kAfterBlockFrames)) {
            r.right_trigger = 255;
            return r;
        }
        // Then he stands open until an attack lands (or, should none come, for a while).
        if (closeFrom != 0 && openFrom == 0) openFrom = last.frame;
        if (struckAt == 0 && last.Get("fighter.0.hp") < health) struckAt = last.frame;
        if (openFrom != 0 && (struckAt == 0 ? last.frame < openFrom + kOpenFrames : last.frame < struckAt + kAfterBlockFrames))
            return r;
        // Within reach, standing, he kicks once (a heavy blow: it knocks the enemy down) and then punches (a
        // press every other frame); out of it he walks up to the enemy (who stands ahead of him). While the
        // enemy is down or getting up he waits.
        if (last.Get("fighter.0.state") != kStateNeutral) return r;
        const int64_t enemy = last.Get("fighter.1.state");
        if ((enemy == kStateDown || enemy == kStateGetUp) && last.Get("fighter.1.dead") == 0) return r;
        if (!close) {
            r.left_y = kWalkStick;
        } else if (last.frame % 2 == 0) {
            if (!kicked && last.Get("fighter.1.hp") == zelk_test::kFightEnemyHealth) {
                r.buttons = kPadY;
                kickedAt = last.frame;
            } else {
                r.buttons = kPadX;
            }
        }
        if (kickedAt != 0 && last.Get("fighter.1.hp") < zelk_test::kFightEnemyHealth) kicked = true;
        return r;
    }
};

// Whether a motion id is one the fight's motion of that name is played under.
bool IsMotionOf(const char* name, int64_t motion) {
    for (const zelk_test::FightMotion& m : zelk_test::street_fight_motions())
        if (m.property.name == name)
            for (uint16_t id : m.ids)
                if (id == motion) return true;
    return false;
}
bool IsHitReaction(int64_t motion) { return IsMotionOf("m_hit", motion); }

bool InTheField(const e2e::Snapshot& s) { return s.Get("mission.type") == kFieldMission && s.Get("missions.current") == kFieldMission; }

// Ends the run a while after the field of the first stage has come in.
struct StopInTheField {
    uint32_t fieldFrom = 0;
    bool operator()(const e2e::Snapshot& s) {
        if (fieldFrom == 0 && InTheField(s)) fieldFrom = s.frame;
        return fieldFrom != 0 && s.frame >= fieldFrom + kFieldFrames;
    }
};

using e2e::FirstWhere;

}  // namespace e2e_fight
}  // namespace

TEST(E2eFight, TheNewGameOpensOnTheFirstChaptersBattleWhichStagesTheFightAndRunsItAndEveryReplayPassesThroughTheSameStates) {
    using namespace e2e_fight;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;
    ASSERT_TRUE(zelk_test::write_street_fight_story_chain(temp.path(), &error)) << error;

    e2e::RunPlan author;
    author.author = Author{};
    author.recordName = "fight";
    author.stop = StopInTheField{};
    author.frameLimit = 6000;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    ASSERT_FALSE(recorded.snapshots.empty());
    e2e::DumpWhenAsked(recorded);

    // The new game's start flag picked the first chapter's battle, and the title handed over to it.
    const e2e::Snapshot* battle = FirstWhere(recorded.snapshots, &InBattle);
    ASSERT_NE(battle, nullptr) << "the battle mission never came in; the last frame: " << recorded.snapshots.back().frame;
    EXPECT_EQ(battle->Get("missions.current"), e2e::kTitleMission);
    EXPECT_EQ(battle->Get("missions.requested"), kBattleMission);
    // Its set-up staged the fight on the world stage and ran into its running state: the start caption was
    // shown (the hand-over waits for it), the battle's cue sheets came in, and the
    // player fighter stands ready in the fighter manager.
    const e2e::Snapshot* running = FirstWhere(recorded.snapshots, &FightRunning);
    ASSERT_NE(running, nullptr) << "the fight never ran; the last frame: " << recorded.snapshots.back().frame << "\n"
                                << recorded.log;
    EXPECT_GT(running->frame, battle->frame);
    EXPECT_EQ(running->Get("missions.current"), kBattleMission);
    EXPECT_EQ(running->Get("scenario"), int64_t(zelk_test::kFightBattleScenario));
    EXPECT_EQ(running->Get("stage.id"), e2e::kFirstStageWorld);
    EXPECT_EQ(running->Get("stage.loaded"), 1);
    // The fighter manager holds the disposition's two fighters: the player, and the enemy of its first
    // group at the health its record gives.
    EXPECT_EQ(running->Get("dispose.fighters"), 2);
    EXPECT_EQ(running->Get("fighters"), 2);
    EXPECT_EQ(running->Get("fighter.0.player"), 1);
    EXPECT_GT(running->Get("fighter.0.hp"), 0);
    EXPECT_EQ(running->Get("fighter.1.player"), 0);
    EXPECT_EQ(running->Get("fighter.1.hp"), zelk_test::kFightEnemyHealth);
    EXPECT_EQ(running->Get("battle.decided"), 0) << "neither won nor lost yet";

    // Holding the guard button as the enemy comes up, the player stands in his guard.
    const e2e::Snapshot* guarding = FirstWhere(recorded.snapshots, [](const e2e::Snapshot& s) {
        return FightRunning(s) && s.Get("fighter.0.state") == kStateGuard && EnemyDistanceSq(s) < kReachSq;
    });
    ASSERT_NE(guarding, nullptr) << "the player never guarded";
    EXPECT_EQ(guarding->Get("fighter.0.hp"), running->Get("fighter.0.hp"));

    // The enemy's attack meets the guard: the guard stops it (what it stopped is counted, the player's health
    // stays whole) and the player reels in place over his guard, still guarding.
    const std::vector<e2e::Snapshot>& fight = recorded.snapshots;
    const e2e::Snapshot* blocked =
        FirstWhere(fight, [](const e2e::Snapshot& s) { return FightRunning(s) && s.Get("fighter.0.guarded") > 0; });
    ASSERT_NE(blocked, nullptr) << "the guard never stopped an attack";
    EXPECT_EQ(blocked->Get("fighter.0.hp"), running->Get("fighter.0.hp"));
    EXPECT_EQ(blocked->Get("fighter.0.state"), kStateGuard);
    EXPECT_EQ(blocked->Get("fighter.1.state"), kStateAttack) << "stopped the enemy's attack";
    EXPECT_TRUE(IsHitReaction(blocked->Get("fighter.0.layer"))) << "the block reaction plays over the guard: "
                                                                << blocked->Get("fighter.0.layer");
    EXPECT_EQ(blocked->Get("fighter.0.guarded"), zelk_test::kFightEnemyAttackDamage);
    // Then, his guard let go, the next attack lands: the player's health falls by the blow and he reels.
    const e2e::Snapshot* struck = FirstWhere(fight, [&](const e2e::Snapshot& s) {
        return FightRunning(s) && s.Get("fighter.0.hp") < running->Get("fighter.0.hp");
    });
    ASSERT_NE(struck, nullptr) << "no attack of the enemy ever landed";
    EXPECT_GT(struck->frame, blocked->frame);
    EXPECT_EQ(running->Get("fighter.0.hp") - struck->Get("fighter.0.hp"), zelk_test::kFightEnemyAttackDamage);
    EXPECT_EQ(struck->Get("fighter.1.state"), kStateAttack);
    EXPECT_NE(struck->Get("fighter.0.state"), kStateGuard);
    EXPECT_EQ(struck->Get("fighter.0.guarded"), blocked->Get("fighter.0.guarded")) << "this one was not guarded";
    const e2e::Snapshot* reeling = FirstWhere(fight, [&](const e2e::Snapshot& s) {
        return s.frame >= struck->frame && s.Get("fighter.0.state") == kStateDamage && IsHitReaction(s.Get("fighter.0.motion"));
    });
    ASSERT_NE(reeling, nullptr) << "the player never reeled from the blow";
    EXPECT_LE(reeling->frame, struck->frame + 3);

    // The player's punches strike: each blow the enemy takes costs him the attack's power and throws him
    // into his hit reaction, while the fight is still undecided.
    const std::vector<e2e::Snapshot>& run = recorded.snapshots;
    int64_t blows = 0;
    const e2e::Snapshot* knockOut = nullptr;
    for (size_t i = 1; i < run.size() && knockOut == nullptr; ++i) {
        const int64_t before = run[i - 1].Get("fighter.1.hp"), now = run[i].Get("fighter.1.hp");
        if (now >= before) continue;
        ++blows;
        EXPECT_EQ(before - now, zelk_test::kFightAttackPower) << "frame " << run[i].frame;
        EXPECT_EQ(run[i - 1].Get("fighter.0.state"), kStateAttack) << "struck by the player's attack, frame " << run[i].frame;
        // Each blow the player lands fills his heat gauge by the gain factor (20) for each point it dealt, up
        // to the gauge's length.
        const int64_t heat = run[i - 1].Get("player.heat");
        EXPECT_EQ(run[i].Get("player.heat"),
                  std::min(heat + zelk_test::kFightHeatPerPoint * zelk_test::kFightAttackPower, run[i].Get("player.maxHeat")))
            << "frame " << run[i].frame;
        if (now == 0) knockOut = &run[i];
    }
    EXPECT_EQ(blows, zelk_test::kFightEnemyHealth / zelk_test::kFightAttackPower);
    // The blows alone fill the gauge, while the enemy still stands (the protagonist's table gives its length);
    // and while the player deals nothing for a while (the enemy lying and getting up) it drains, from the
    // 115th frame after its last gain.
    ASSERT_NE(knockOut, nullptr) << "the enemy was never knocked out";
    const e2e::Snapshot* full = FirstWhere(run, [](const e2e::Snapshot& s) {
        return FightRunning(s) && s.Get("player.maxHeat") > 0 && s.Get("player.heat") == s.Get("player.maxHeat");
    });
    ASSERT_NE(full, nullptr) << "the blows never filled the gauge";
    EXPECT_EQ(full->Get("player.maxHeat"), zelk_test::kFightPlayerMaxHeat);
    EXPECT_LT(full->frame, knockOut->frame);
    EXPECT_GT(full->Get("fighter.1.hp"), 0);
    EXPECT_EQ(knockOut->Get("player.heat"), knockOut->Get("player.maxHeat"));
    uint32_t lastGain = 0, drainedAt = 0;
    for (size_t i = 1; i < run.size() && drainedAt == 0; ++i) {
        if (!FightRunning(run[i]) || !FightRunning(run[i - 1])) continue;
        const int64_t delta = run[i].Get("player.heat") - run[i - 1].Get("player.heat");
        if (delta > 0) lastGain = run[i].frame;
        if (delta < 0 && lastGain != 0) drainedAt = run[i].frame;
    }
    ASSERT_NE(drainedAt, 0u) << "the gauge never drained";
    EXPECT_EQ(drainedAt - lastGain, kStillFramesAfterGain);
    const e2e::Snapshot* reacted = FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("fighter.1.state") == kStateDamage; });
    ASSERT_NE(reacted, nullptr) << "the enemy never reeled from a blow";
    EXPECT_EQ(reacted->Get("battle.decided"), 0);
    // The enemy came up to the player to fight him (he stood four metres away).
    EXPECT_LT(reacted->Get("fighter.1.z_mm"), 4000 - 1000);

    // The kick, a heavy blow, knocks the enemy down: he falls, lies a while and gets up again (each with its
    // own motion), and goes on fighting with the health the kick left him.
    const e2e::Snapshot* felled = FirstWhere(run, [](const e2e::Snapshot& s) {
        return FightRunning(s) && s.Get("fighter.1.state") == kStateDown && s.Get("fighter.1.dead") == 0 &&
               IsMotionOf("m_down", s.Get("fighter.1.motion"));
    });
    ASSERT_NE(felled, nullptr) << "the enemy was never knocked down";
    EXPECT_EQ(felled->Get("fighter.1.hp"), zelk_test::kFightEnemyHealth - zelk_test::kFightAttackPower);
    const e2e::Snapshot* lying = FirstWhere(run, [&](const e2e::Snapshot& s) {
        return s.frame > felled->frame && s.Get("fighter.1.state") == kStateDown && IsMotionOf("m_lie", s.Get("fighter.1.motion"));
    });
    ASSERT_NE(lying, nullptr) << "the enemy never lay on the ground";
    const e2e::Snapshot* gettingUp = FirstWhere(run, [&](const e2e::Snapshot& s) {
        return s.frame > lying->frame && s.Get("fighter.1.state") == kStateGetUp && IsMotionOf("m_getup", s.Get("fighter.1.motion"));
    });
    ASSERT_NE(gettingUp, nullptr) << "the enemy never got up";
    EXPECT_EQ(gettingUp->Get("fighter.1.hp"), felled->Get("fighter.1.hp"));
    const e2e::Snapshot* up = FirstWhere(run, [&](const e2e::Snapshot& s) {
        return s.frame > gettingUp->frame && s.Get("fighter.1.state") != kStateGetUp;
    });
    ASSERT_NE(up, nullptr);
    EXPECT_TRUE(up->Get("fighter.1.state") == kStateNeutral || up->Get("fighter.1.state") == kStateRun) << up->Get("fighter.1.state");
    // The two never overlap: their bodies push each other apart (each 0.35 m about its centre) all through the
    // fight.
    for (const e2e::Snapshot& s : run)
        if (FightRunning(s) && s.Get("fighters") == 2) { EXPECT_GT(EnemyDistanceSq(s), kApartSq) << "frame " << s.frame; }

    // The last blow knocks him out: no health, down for good and out of the fight; the fight state says
    // won, the battle is decided and its win plays, then the scenario's next takes the game to the field
    // of the first stage.
    ASSERT_NE(knockOut, nullptr) << "the enemy was never knocked out; the last frame: " << run.back().frame;
    EXPECT_EQ(knockOut->Get("fighter.1.dead"), 1);
    EXPECT_GT(knockOut->Get("fighter.0.hp"), 0);
    const e2e::Snapshot* down = FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("fighter.1.state") == kStateDown && s.Get("fighter.1.dead") == 1; });
    ASSERT_NE(down, nullptr);
    EXPECT_LE(down->frame, knockOut->frame + 1);
    // At no health left he stays down for good: from then on he never leaves the down state.
    for (const e2e::Snapshot& s : run)
        if (s.frame >= down->frame && s.Get("fighter.1.state") != -1) { EXPECT_EQ(s.Get("fighter.1.state"), kStateDown) << "frame " << s.frame; }
    EXPECT_NE(FirstWhere(run, [&](const e2e::Snapshot& s) { return s.frame > down->frame && IsMotionOf("m_lie", s.Get("fighter.1.motion")); }),
              nullptr)
        << "he lies dead";
    const e2e::Snapshot* won = FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("battle.fightMode") == 1; });
    ASSERT_NE(won, nullptr) << "the fight state never said won";
    EXPECT_EQ(won->frame, knockOut->frame);
    EXPECT_EQ(won->Get("fighters.active"), 1) << "only the player is left in the fight";
    const e2e::Snapshot* decided = FirstWhere(run, [](const e2e::Snapshot& s) { return s.Get("battle.decided") == 1; });
    ASSERT_NE(decided, nullptr);
    EXPECT_GE(decided->frame, won->frame);
    EXPECT_TRUE(InBattle(*decided));
    const e2e::Snapshot* finish = FirstWhere(run, [](const e2e::Snapshot& s) { return InBattle(s) && s.Get("battle.finish") == 1; });
    ASSERT_NE(finish, nullptr) << "the win was never shown";
    EXPECT_GT(finish->frame, decided->frame);
    EXPECT_GE(std::count_if(run.begin(), run.end(), [](const e2e::Snapshot& s) { return s.Get("missions.mainPhase") == kWinPhase; }), 1);
    const e2e::Snapshot* field = FirstWhere(run, &InTheField);
    ASSERT_NE(field, nullptr) << "the game never came to the field; the last frame: " << run.back().frame;
    EXPECT_GT(field->frame, finish->frame);
    EXPECT_EQ(field->Get("stage.id"), e2e::kFirstStageWorld);
    EXPECT_EQ(field->Get("missions.switch"), 0);
    EXPECT_LT(run.back().frame, author.frameLimit);
    ASSERT_EQ(recorded.recording, "save/record_data/fight_00000000.rec");

    // The recording played back twice: each replay passes through the author's states, frame for frame.
    e2e::RunPlan replay = e2e::ReplayOf(recorded);
    const e2e::RunResult first = e2e::RunGame(temp.path(), replay);
    ASSERT_EQ(first.exitCode, 0) << first.log;
    EXPECT_EQ(e2e::FirstDivergence(recorded.snapshots, first.snapshots), "") << first.log;
    const e2e::RunResult second = e2e::RunGame(temp.path(), replay);
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_EQ(e2e::FirstDivergence(first.snapshots, second.snapshots), "") << second.log;
}
