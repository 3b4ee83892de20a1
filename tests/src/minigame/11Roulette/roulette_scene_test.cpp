/*
 * Loads the table from a pack inside a pack and checks that play starts only when both the layouts
 * and the ball path are there. The test builds the archives in memory, mounts the outer one,
 * creates the table and holds back arrival until it pumps the files. With the path present the
 * table reaches its game; without it the visit runs to the mission end.
 */
#include "src/minigame/11Roulette/roulette_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/system/par_archive.h"
#include "src/minigame/11Roulette/roulette_cse.h"
#include "tests/src/minigame/11Roulette/roulette_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/par_writer.h"

namespace {

using namespace mng_roulette;
using roulette_test::LocusImage;
using roulette_test::RouletteTest;

using RouletteLoading = RouletteTest;

// The table's files as the game has them: the pack "roulette.par" in the roulette folder, holding the ball
// path, which is read only once the pack has been mounted over that folder.
TEST_F(RouletteLoading, TheBallPathComesFromTheMountedPackAndTheTableWaitsForItAndTheLayouts) {
    struct Case {
        const char* what;
        bool packHoldsPath;
        bool plays;
    };
    for (const Case c : {Case{"the pack holds the path", true, true}, Case{"the pack lacks it", false, false}}) {
        // Both cases share one fixture, so flags and finish count are reset; otherwise the visited
        // flag set by the first case would spoil the second.
        for (int32_t n : RouletteTest::kTableFlags) Flag(n, 0);
        mission.finishes = 0;
        zelk_test::CseProjects layouts({{kRouletteLayoutNames[0], zelk_test::simple_csb(8)},
                                        {kRouletteLayoutNames[1], zelk_test::simple_csb(2)}});
        const std::vector<uint8_t> path = LocusImage(kRouletteLocusRecordsNeeded);
        // The dummy member keeps the pack valid and non-empty in the second case, so that the
        // missing path is the only difference.
        std::vector<zelk_test::ParMember> inner = {{"dummy.bin", "x", 0, -1}};
        if (c.packHoldsPath) inner.push_back({"locus.bin", std::string(path.begin(), path.end()), 0, -1});
        // The inner pack becomes a file of the outer one. The outer bytes stay in folder until the
        // unmount at the end of the case, as the archive is mounted from that memory.
        std::string folder = zelk_test::write_par({{"roulette/roulette.par", zelk_test::write_par(inner), 0, -1}});
        const uint32_t mount = vqd::archive_mount("data/minigame", folder.data(), folder.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(mount, 0u);

        ASSERT_NE(Create(), nullptr);
        EXPECT_FALSE(action->IsReady()) << c.what << ": nothing has arrived yet";
        EXPECT_FALSE(scene->cse->AreLayoutsReady());
        // Two frames without any arrival show that the main task really waits and does not just
        // start late.
        Frame();
        Frame();
        EXPECT_TRUE(main->IsInState(&CRouletteTaskMain::WaitSceneReady)) << c.what;
        zelk_test::CseProjects::Pump();
        // The pack itself mounts in both cases; only the path lookup tells them apart.
        EXPECT_EQ(scene->archive->result, 1) << c.what;
        EXPECT_EQ(scene->locus->HasPath(), c.packHoldsPath) << c.what;
        if (c.plays) {
            EXPECT_TRUE(action->IsReady());
            EXPECT_EQ(scene->locus->RecordCount(), kRouletteLocusRecordsNeeded);
            EXPECT_GT(RunUntil(&CRouletteTaskMain::WaitGameEnd), 0) << c.what;
            EXPECT_TRUE(IsSet(kRouletteVisitedFlag));
            EXPECT_EQ(mission.finishes, 0);
        } else {
            EXPECT_GT(RunToFinish(200), 0) << c.what << ": the visit ends through the mission end";
            EXPECT_FALSE(IsSet(kRouletteVisitedFlag));
        }
        // The table is destroyed before the archive under it is unmounted.
        Destroy();
        vqd::archive_unmount(mount);
    }
}

}  // namespace
