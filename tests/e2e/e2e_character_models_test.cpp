// The fighters' character models end to end: in the field of the first stage the player's model, and in the
// story battle both the player's and the enemy's, are chosen from the character tables (the player's by the
// human model table's row for the stage), read from their model's own pack or the city's common character
// pack, attached to their draws and drawn by the frame's passes; the recording replays identically.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_street_fight.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_character_models {

constexpr int64_t kBattleMission = 401;
constexpr int64_t kBattleRunningPhase = 21;
constexpr uint32_t kWatchFrames = 90;  // frames the run goes on once the fight or the field runs
constexpr int64_t kLoaded = 3;         // a draw's load state once every part has loaded
constexpr int64_t kModelSlackMm = 30;  // how far the drawn model's root may stand from the fighter

bool FightRunning(const e2e::Snapshot& s) {
    return s.Get("mission.type") == kBattleMission && s.Get("missions.switch") == 0 &&
           s.Get("missions.mainPhase") == kBattleRunningPhase;
}

std::string At(int32_t slot, const char* field) { return "model." + std::to_string(slot) + "." + field; }

// The fighter of the slot is drawn with its own model: every part of its draw has its mesh and texture, the
// draw has loaded on its skeleton, and the frame's passes drew a section of every part.
bool ModelShown(const e2e::Snapshot& s, int32_t slot) {
    const int64_t parts = s.Get(At(slot, "parts"));
    return parts >= 1 && s.Get(At(slot, "meshes")) == parts && s.Get(At(slot, "state")) == kLoaded &&
           s.Get(At(slot, "skeleton")) == 1 && s.Get(At(slot, "fallback")) == 0 &&
           s.Get(At(slot, "textures")) >= parts && s.Get(At(slot, "drawn")) >= parts;
}

// Checks the fighter's model over the run: it is never the default model, and once shown it stays loaded
// and drawn on every frame of the stretch `during` accepts from then on.
void ExpectShownFromThenOn(const std::vector<e2e::Snapshot>& run, int32_t slot,
                           const std::function<bool(const e2e::Snapshot&)>& during, const char* who) {
    const e2e::Snapshot* shown = e2e::FirstWhere(run, [&](const e2e::Snapshot& s) { return during(s) && ModelShown(s, slot); });
    ASSERT_NE(shown, nullptr) << who << "'s model was never drawn; the last frame: " << run.back().frame;
    for (const e2e::Snapshot& s : run) {
        if (s.Get(At(slot, "parts")) >= 0) { EXPECT_EQ(s.Get(At(slot, "fallback")), 0) << who << ", frame " << s.frame; }
        if (s.frame > shown->frame && during(s)) { EXPECT_TRUE(ModelShown(s, slot)) << who << ", frame " << s.frame; }
    }
}

// Ends the run kWatchFrames frames after the first frame `from` accepts.
struct StopAfter {
    std::function<bool(const e2e::Snapshot&)> from;
    uint32_t first = 0;
    bool operator()(const e2e::Snapshot& s) {
        if (first == 0 && from(s)) first = s.frame;
        return first != 0 && s.frame >= first + kWatchFrames;
    }
};

// Records the run, then plays it back twice: each replay passes through the same states.
void ExpectReplaysIdentical(const std::string& tree, const e2e::RunResult& recorded) {
    const e2e::RunPlan replay = e2e::ReplayOf(recorded);
    const e2e::RunResult first = e2e::RunGame(tree, replay);
    ASSERT_EQ(first.exitCode, 0) << first.log;
    EXPECT_EQ(e2e::FirstDivergence(recorded.snapshots, first.snapshots), "") << first.log;
    const e2e::RunResult second = e2e::RunGame(tree, replay);
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_EQ(e2e::FirstDivergence(first.snapshots, second.snapshots), "") << second.log;
}

}  // namespace e2e_character_models
}  // namespace

TEST(E2eCharacterModels, InTheFieldThePlayerIsDrawnWithTheModelTheHumanModelTableNamesForTheStage) {
    using namespace e2e_character_models;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;

    e2e::RunPlan author;
    author.author = e2e::Author{};
    author.recordName = "model_field";
    author.stop = StopAfter{&e2e::FieldRunning};
    author.frameLimit = 3000;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    ASSERT_FALSE(recorded.snapshots.empty());
    e2e::DumpWhenAsked(recorded);

    const e2e::Snapshot* field = e2e::FirstWhere(recorded.snapshots, &e2e::FieldRunning);
    ASSERT_NE(field, nullptr) << "the field never ran; the last frame: " << recorded.snapshots.back().frame;
    EXPECT_EQ(field->Get("fighter.0.player"), 1);
    // The player's draw holds the model the table names for the first stage, not the default model.
    EXPECT_EQ(field->Get(At(0, "fromTable")), 1);
    EXPECT_EQ(field->Get(At(0, "packed")), 0);  // read from the model's own pack
    ExpectShownFromThenOn(recorded.snapshots, 0, &e2e::FieldRunning, "the player");
    // Walking and running, he is drawn all the way.
    const e2e::Snapshot* walking = e2e::FirstWhere(recorded.snapshots, [](const e2e::Snapshot& s) {
        return e2e::FieldRunning(s) && s.Get("player.neutralMode") == e2e::kNeutralWalk;
    });
    ASSERT_NE(walking, nullptr) << "the player never walked";
    EXPECT_TRUE(ModelShown(*walking, 0));
    // The drawn model goes with him, across the loop points of the walk and the run: it neither runs ahead
    // by the cycle's travel nor snaps back.
    int64_t moving = 0;
    for (const e2e::Snapshot& s : recorded.snapshots) {
        const int64_t mode = s.Get("player.neutralMode");
        if (!e2e::FieldRunning(s) || (mode != e2e::kNeutralWalk && mode != e2e::kNeutralRun) || !ModelShown(s, 0)) continue;
        ++moving;
        EXPECT_NEAR(s.Get(At(0, "x_mm")), s.Get("fighter.0.x_mm"), kModelSlackMm) << "frame " << s.frame;
        EXPECT_NEAR(s.Get(At(0, "z_mm")), s.Get("fighter.0.z_mm"), kModelSlackMm) << "frame " << s.frame;
    }
    EXPECT_GT(moving, 30) << "too few frames of walking and running were drawn";

    ExpectReplaysIdentical(temp.path(), recorded);
}

TEST(E2eCharacterModels, InTheStoryBattleThePlayerAndTheEnemyAreEachDrawnWithTheirOwnModel) {
    using namespace e2e_character_models;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;
    ASSERT_TRUE(zelk_test::write_street_fight_story_chain(temp.path(), &error)) << error;

    // Through the title into the battle; there the pad is left alone while the enemy comes up.
    e2e::RunPlan author;
    author.author = [](const e2e::Snapshot& last) {
        return last.Get("mission.type") == kBattleMission ? e2e::PadRecord{} : e2e::PressThroughTheTitle(last);
    };
    author.recordName = "model_battle";
    author.stop = StopAfter{&FightRunning};
    author.frameLimit = 3000;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    ASSERT_FALSE(recorded.snapshots.empty());
    e2e::DumpWhenAsked(recorded);

    const e2e::Snapshot* running = e2e::FirstWhere(recorded.snapshots, &FightRunning);
    ASSERT_NE(running, nullptr) << "the fight never ran; the last frame: " << recorded.snapshots.back().frame;
    ASSERT_EQ(running->Get("fighters"), 2);
    EXPECT_EQ(running->Get("fighter.0.player"), 1);
    EXPECT_EQ(running->Get("fighter.1.player"), 0);
    // The player takes the stage's model from the human model table; the enemy the model of his
    // disposition record, which is no protagonist's.
    EXPECT_EQ(running->Get(At(0, "fromTable")), 1);
    EXPECT_EQ(running->Get(At(1, "fromTable")), 0);
    // The player's model was read from its own pack when his draw asked for it; the enemy's came with the
    // city's common character pack the battle keeps loaded.
    EXPECT_EQ(running->Get(At(0, "packed")), 0);
    EXPECT_EQ(running->Get(At(1, "packed")), running->Get(At(1, "parts")));
    // Each is a model of one part: the shared info record of the enemy's model names no parts, so his
    // draw holds the model itself once.
    EXPECT_EQ(running->Get(At(0, "parts")), 1);
    EXPECT_EQ(running->Get(At(1, "parts")), 1);
    ExpectShownFromThenOn(recorded.snapshots, 0, &FightRunning, "the player");
    ExpectShownFromThenOn(recorded.snapshots, 1, &FightRunning, "the enemy");
    // The enemy is drawn as he comes up to the player.
    const e2e::Snapshot* last = &recorded.snapshots.back();
    ASSERT_TRUE(FightRunning(*last));
    EXPECT_LT(last->Get("fighter.1.z_mm"), running->Get("fighter.1.z_mm"));
    EXPECT_TRUE(ModelShown(*last, 1));

    ExpectReplaysIdentical(temp.path(), recorded);
}
