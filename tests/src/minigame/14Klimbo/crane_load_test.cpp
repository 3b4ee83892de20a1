// The booth's files read from its mounted pack through the file manager: the layouts by slot, the booth's
// fixed bodies, the prize and claw blueprints that take over the booth file's slots, and the trigger boxes.
#include "tests/src/minigame/14Klimbo/crane_visit_fixture.h"

#include <string>

#include "engine/system/par_archive.h"
#include "src/file/file_manager.h"
#include "src/minigame/14Klimbo/bux/bux_blueprint.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"

namespace crane_test {
namespace {

using namespace mg_ufo;

std::string Text(const zelk_test::Bytes& b) { return std::string(b.begin(), b.end()); }

class CraneLoad : public CraneVisit {
protected:
    void SetUp() override {
        ASSERT_EQ(vqd::handle_table_init(4096), 0u);
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(128, 0), 0u);
        files = new CFileManager(256);
        files->m_loadingMode = 1;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files;
        CraneVisit::SetUp();
    }
    void TearDown() override {
        CraneVisit::TearDown();
        if (mounted != 0) vqd::archive_unmount(mounted);
        delete files;
        g_pFileManager = nullptr;
        vqd::file_system_stop();
        vqd::handle_table_release();
    }
    void Mount(const std::vector<zelk_test::ParMember>& members) {
        pack = zelk_test::write_par(members);
        mounted = vqd::archive_mount("data/minigame/ufo", pack.data(), pack.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(mounted, 0u);
    }
    static zelk_test::BuxBlueprintSpec Named(const char* name, uint32_t flags = 0) {
        zelk_test::BuxBlueprintSpec b;
        b.name = name;
        b.flags = flags;
        return b;
    }

    CFileManager* files = nullptr;
    std::string pack;
    uint32_t mounted = 0;
};

TEST_P(CraneLoad, TheBoothsFilesComeFromThePackAndThePrizeFilesTakeOverTheBoothsSlots) {
    const zelk_test::Bytes stage = zelk_test::WriteBuxFile({
        Named("booth_floor", bux::kFixed),
        Named("stage_prizeout_l_bux_fixed_aabox_inside_group6_hm128", bux::kFixed),
        Named("stage_prizedrop_r_bux_fixed_aabox_inside_group6_hm128", bux::kFixed),
    });
    zelk_test::BuxLayoutRecord prize;
    prize.kind = 5;
    prize.position = {0x8000, 0x10000, 0};
    prize.rotation = {0, 0, 0, 0x10000};
    Mount({
        {"stage_ufo.bux", Text(stage)},
        {"prizes_piyo_b.bux", Text(zelk_test::WriteBuxFile({Named("piyo_b")}))},
        {"prizes_tobble.bux", Text(zelk_test::WriteBuxFile({Named("tobble")}))},
        {"layout_02_big_03_s.bux_layout", Text(zelk_test::WriteBuxLayout({prize, prize}))},
        {"layout_tenkei_right_s.bux_layout", Text(zelk_test::WriteBuxLayout({prize}))},
    });
    Frame();  // loading
    ASSERT_NE(org->flags & kUfoLoaded, 0u);
    // The booth's three bodies keep the stage file's blueprints; slot 1 now names the prize file's.
    ASSERT_NE(org->prizeOutBox[0], nullptr);
    EXPECT_STREQ(org->prizeOutBox[0]->blueprint->name, "stage_prizeout_l_bux_fixed_aabox_inside_group6_hm128");
    EXPECT_EQ(org->prizeOutBox[1], nullptr);
    ASSERT_NE(org->prizeDropBox[1], nullptr);
    EXPECT_EQ(org->prizeDropBox[0], nullptr);
    ASSERT_NE(org->blueprints.slot_blueprint(1), nullptr);
    EXPECT_STREQ(org->blueprints.slot_blueprint(1)->name, "piyo_b");
    EXPECT_STREQ(org->blueprints.slot_blueprint(0)->name, "booth_floor");
    EXPECT_STREQ(org->blueprints.slot_blueprint(2)->name, "stage_prizedrop_r_bux_fixed_aabox_inside_group6_hm128");
    EXPECT_EQ(org->layouts.record_count(5), 2u);
    EXPECT_EQ(org->layouts.record_count(23), 1u);
    EXPECT_EQ(org->layouts.record_count(0), 0u);  // not in the pack

    org->prizeSet[0] = 1;
    org->variant[0] = 2;
    org->RefillMachine(0);
    org->RecountPrizesLeft();
    EXPECT_EQ(org->prizesLeft[0], 2);
    org->PlaceStoryLayout23();
    EXPECT_EQ(org->prizesLeft[1], 1);
    org->RemoveAllPrizes();
    EXPECT_NE(org->prizeOutBox[0], nullptr);  // the booth's fixed parts stay
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneLoad, ::testing::Values(60), [](const ::testing::TestParamInfo<int32_t>& info) {
    return "fps" + std::to_string(info.param);
});

}  // namespace
}  // namespace crane_test
