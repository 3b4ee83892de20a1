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
    static zelk_test::BuxBlueprintSpec Named(const char* name, uint32_t flags = 0) {
        zelk_test::BuxBlueprintSpec b;
        b.name = name;
        b.flags = flags;
        return b;
    }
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
    MountPack({
        {"stage_ufo.bux", Text(stage)},
        {"prizes_piyo_b.bux", Text(zelk_test::WriteBuxFile({Named("piyo_b")}))},
        {"prizes_tobble.bux", Text(zelk_test::WriteBuxFile({Named("tobble")}))},
        {"layout_02_big_03_s.bux_layout", Text(zelk_test::WriteBuxLayout({prize, prize}))},
        {"layout_tenkei_right_s.bux_layout", Text(zelk_test::WriteBuxLayout({prize}))},
    });
    ASSERT_TRUE(LoadBooth());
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

// Without a readable pack the booth would stay empty and the player could never leave the loading: the
// game ends through the action's own end instead of waiting.
TEST_P(CraneLoad, APackThatCannotBeReadEndsTheGameInsteadOfWaiting) {
    struct Case {
        const char* what;
        bool present;
        std::string bytes;
    };
    const Case cases[] = {
        {"no pack", false, ""},
        {"not a pack", true, std::string(64, 'x')},
        {"empty file", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.present) MountPackFile(c.bytes);
        else RemovePack();
        for (int32_t i = 0; i < 10 && (game->GetFlags() & kActionFlagKilled) == 0; ++i) {
            files->WaitAll();
            Frame();
        }
        EXPECT_NE(game->GetFlags() & kActionFlagKilled, 0u);
        EXPECT_EQ(org->flags & kUfoLoaded, 0u);
        EXPECT_EQ(org->archive, nullptr);
        EXPECT_EQ(org->phase, kPhaseOutside);
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneLoad, ::testing::Values(60), [](const ::testing::TestParamInfo<int32_t>& info) {
    return "fps" + std::to_string(info.param);
});

}  // namespace
}  // namespace crane_test
