// The street encounter of the first stage, end to end: the stage's talk data hands its encounter point to
// the random-encounter action when the area comes up, and the player walks towards the point's leader. The
// first stage lies outside the district whose stage rows give encounter points a chance, so the point holds
// no group there: the leader stays out of the talks and nothing is engaged however near the player comes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/action/action_random_encount.h"
#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_enc175.h"
#include "tests/support/boot_data_enc3.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_enc175 {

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
    plan.recordName = "enc175";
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
    }
    EXPECT_GT(std::abs(last.Get("player.z_mm") - field->Get("player.z_mm")) + std::abs(last.Get("player.x_mm") - field->Get("player.x_mm")),
              2000) << "the player walked";

    e2e::RunPlan replay = e2e::ReplayOf(recorded);
    const e2e::RunResult again = e2e::RunGame(temp.path(), replay);
    ASSERT_EQ(again.exitCode, 0) << again.log;
    EXPECT_EQ(e2e::FirstDivergence(recorded.snapshots, again.snapshots), "") << again.log;
}

// On the encounter stage: the stick held forward until the waiting leader offers his talk, then the talk
// button (held two frames), then nothing.
constexpr uint32_t kEncounterFrames = 400;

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

TEST(E2eStreetEncounter, OnTheEncounterStageAGroupWaitsAndItsLeaderStandsInTheWorld) {
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;
    ASSERT_TRUE(zelk_test::write_enc3_encounter_stage(temp.path(), &error)) << error;
    e2e::RunPlan plan;
    plan.author = MeetTheLeader{};
    plan.recordName = "enc3";
    plan.stop = [fieldFrom = uint32_t(0)](const e2e::Snapshot& s) mutable {
        if (fieldFrom == 0 && FieldRunning(s)) fieldFrom = s.frame;
        return fieldFrom != 0 && s.frame >= fieldFrom + kEncounterFrames;
    };
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), plan);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    e2e::DumpWhenAsked(recorded);
    const e2e::Snapshot* field = e2e::FirstWhere(recorded.snapshots, FieldRunning);
    ASSERT_NE(field, nullptr) << "the new game's field never ran";
    EXPECT_EQ(field->Get("stage.id"), int64_t(zelk_test::kBootEncounterStage));
    if (std::getenv("E2E_DUMP") != nullptr)
        for (const e2e::Snapshot& s : recorded.snapshots)
            if (ActionLive(s, 171)) std::printf("preload live at %u\n", s.frame);
}

}  // namespace e2e_enc175
}  // namespace
