// The street of the first stage end to end: the real program boots on the generated tree, goes through
// the title into the first stage, and stands in the field while the stage's placement builds the path graph
// and the passers-by come out onto it and walk; the recording, played back twice, passes through the same
// states frame for frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/game_driver.h"
#include "tests/e2e/run_script.h"
#include "tests/support/boot_data_street_placement.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/temp_dir.h"

namespace {
namespace e2e_street {

using e2e::FieldRunning;
constexpr uint32_t kStreetFrames = 300;  // the field's frames the run watches the street for
constexpr uint32_t kReportedWalkers = 4;  // the snapshot's walkers

// Through the title as the main run does; in the field the pad rests.
struct Author {
    uint32_t fieldFrom = 0;
    e2e::PadRecord operator()(const e2e::Snapshot& last) {
        if (fieldFrom == 0 && FieldRunning(last)) fieldFrom = last.frame;
        return fieldFrom == 0 ? e2e::PressThroughTheTitle(last) : e2e::PadRecord{};
    }
};

struct Stop {
    uint32_t fieldFrom = 0;
    bool operator()(const e2e::Snapshot& s) {
        if (fieldFrom == 0 && FieldRunning(s)) fieldFrom = s.frame;
        return fieldFrom != 0 && s.frame >= fieldFrom + kStreetFrames;
    }
};

std::string Walker(uint32_t n, const char* field) { return "street.walker" + std::to_string(n) + "." + field; }

}  // namespace e2e_street
}  // namespace

TEST(E2eStreet, PassersBySpawnOnTheStagesPathGraphAndWalkAlongItsEdgesTheSameWayInEveryReplay) {
    using namespace e2e_street;
    zelk_test::TempDir temp;
    std::string error;
    ASSERT_FALSE(zelk_test::write_boot_data_tree(temp.path(), &error).empty()) << error;

    e2e::RunPlan author;
    author.author = Author{};
    author.recordName = "street";
    author.stop = Stop{};
    author.frameLimit = 1500;
    const e2e::RunResult recorded = e2e::RunGame(temp.path(), author);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.log;
    std::vector<const e2e::Snapshot*> field;
    for (const e2e::Snapshot& s : recorded.snapshots)
        if (!field.empty() || FieldRunning(s)) field.push_back(&s);
    ASSERT_GT(field.size(), size_t(kStreetFrames)) << "the field never ran";

    // The placement set is live and made everything it holds: the graph (one street group, five nodes,
    // eight edges), the two passers-by with lines, placed on the street, and the save point's person; the
    // street encounter's point is wanted too, a record no manager makes a person of.
    const e2e::Snapshot& first = *field.front();
    EXPECT_EQ(first.Get("street.placementLive"), 1);
    EXPECT_EQ(first.Get("street.groups"), 1);
    EXPECT_EQ(first.Get("street.nodes"), 5);
    EXPECT_EQ(first.Get("street.edges"), 8);
    EXPECT_EQ(first.Get("street.made"), 17);
    EXPECT_EQ(first.Get("street.wanted"), 1) << "the encounter point: wanted, and no manager makes anything of it";
    EXPECT_EQ(first.Get("street.placed"), 3);
    // The graph appearing gave the wanderer manager its hidden spares; the generator then brings walkers out.
    EXPECT_GT(first.Get("street.wanderers"), 0);
    const e2e::Snapshot& last = *field.back();
    EXPECT_GE(last.Get("street.walkers"), 2) << "the street fills";

    // Every walker stands on a street edge (within the street's half-width of the nearest edge, and the metre
    // beyond it that a walker passing another steps aside), and from the first frame two walkers are out,
    // walkers move every frame.
    const int64_t halfWidth = int64_t(zelk_test::kStreetHalfWidth * 1000.0f);
    const int64_t streetReach = int64_t((zelk_test::kStreetHalfWidth + zelk_test::kStreetPassingReach) * 1000.0f);
    constexpr int64_t kTurnSwing_mm = 50;
    uint32_t framesWithWalkers = 0, framesWithMovement = 0, seen = 0;
    for (size_t i = 1; i < field.size(); ++i) {
        const e2e::Snapshot& now = *field[i];
        const e2e::Snapshot& before = *field[i - 1];
        bool moved = false;
        for (uint32_t n = 0; n < kReportedWalkers; ++n) {
            const int64_t off = now.Get(Walker(n, "offEdge_mm"), -2);
            if (off == -2) break;  // no such walker this frame
            ++seen;
            EXPECT_GE(off, 0) << "frame " << now.frame << ": walker " << n << " finds no edge";
            // A walker close to the street's side swings out a little as it turns off the crossing.
            EXPECT_LE(off, streetReach + kTurnSwing_mm) << "frame " << now.frame << ": walker " << n << " is off the street";
            if (now.Get(Walker(n, "x_mm")) != before.Get(Walker(n, "x_mm"), INT64_MIN) ||
                now.Get(Walker(n, "z_mm")) != before.Get(Walker(n, "z_mm"), INT64_MIN))
                moved = true;
        }
        if (before.Get("street.walkers") >= 2 && now.Get("street.walkers") >= 2) {
            ++framesWithWalkers;
            if (moved) ++framesWithMovement;
        }
    }
    EXPECT_GT(seen, 0u);
    // A placed passer-by wanders the street too: it leaves where it was placed and keeps to the street.
    const auto placedAt = [](const e2e::Snapshot& s) { return std::pair(s.Get("street.placed0.x_mm"), s.Get("street.placed0.z_mm")); };
    EXPECT_NE(placedAt(first), placedAt(last));
    const int64_t px = last.Get("street.placed0.x_mm"), pz = last.Get("street.placed0.z_mm");
    const bool onAnArm = (px >= -halfWidth && px <= halfWidth) || (pz >= -halfWidth && pz <= halfWidth);
    EXPECT_TRUE(onAnArm) << px << ", " << pz << " is on neither street through the crossing";
    EXPECT_GT(framesWithWalkers, kStreetFrames / 2);
    EXPECT_EQ(framesWithMovement, framesWithWalkers) << "some walker stood still for a whole frame";

    // The recording played back twice passes through the author's states, the street's included.
    e2e::RunPlan replay = e2e::ReplayOf(recorded);
    const e2e::RunResult once = e2e::RunGame(temp.path(), replay);
    ASSERT_EQ(once.exitCode, 0) << once.log;
    EXPECT_EQ(e2e::FirstDivergence(recorded.snapshots, once.snapshots), "");
    const e2e::RunResult twice = e2e::RunGame(temp.path(), replay);
    ASSERT_EQ(twice.exitCode, 0) << twice.log;
    EXPECT_EQ(e2e::FirstDivergence(once.snapshots, twice.snapshots), "");
}
