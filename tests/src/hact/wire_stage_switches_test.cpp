// What a heat action switches on the stage while it plays: the stage's flag 3, the parts' held switch and the
// lights' override word (row flag 0x1000000), the stage's heat-action part (row flag 0x10000), and the
// stage's common-texture pack held unloaded while manager bit 14 is set; each put back when it ends.
#include <gtest/gtest.h>

#include <string>

#include "src/action/action_manager.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/light_manager/light_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_range_check.h"
#include "src/stage_parts/stage_parts_hact_switch.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"
#include "tests/src/light_manager/light_manager_fixture.h"

namespace {
namespace wire_stage_switches {

// CreateAction must turn this id into a CActionStage, since the cast in SetUp gives null for any
// other type and the test then stops.
constexpr int32_t kStageId = 7;
constexpr int32_t kLightsId = 125;

// Owns a small world of one stage, one light manager and one stage part, reachable through the
// globals. The heat-action manager is left null until a test calls MakeManager, because the row
// flags differ from test to test. Tests then enter the manager's states by hand instead of running
// frames.
class HActStageSwitches : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before CreateAction and the light manager's constructor, so both run with this
        // fixture's action manager in the global.
        g_pActionManager = &actions;
        stage = dynamic_cast<CActionStage*>(CreateAction(kStageId, nullptr));
        ASSERT_NE(stage, nullptr);
        lights = new CActLightManager(kLightsId, 27, 2, kActionNoParent);
        g_StageHActPart = &part;
    }
    void TearDown() override {
        // The manager goes first, while the stage, lights and part still exist, because deleting
        // it in mid-play switches them back. Tests that delete it themselves set it to null, which
        // makes this delete do nothing.
        delete manager;
        g_StageHActPart = nullptr;
        delete lights;
        actions.DestroyAll();
        g_pActionManager = nullptr;
    }
    // Builds a table with a single row carrying rowFlags, installs it, selects row 0 and enters
    // the load state. On return the play data exists but the set-up has not run, so nothing on the
    // stage is switched yet.
    void MakeManager(uint32_t rowFlags) {
        zelk_test::HActCsvSpec spec;
        zelk_test::HActCsvEntry e;
        e.name = "first";
        e.archiveNo = 5;
        e.kind = 2;
        e.flags = rowFlags;
        spec.entries.push_back(e);
        table = zelk_test::write_hact_table(spec);
        manager = new CActionHActManager(112, 0, 0, kActionNoParent);
        ASSERT_TRUE(zelk_test::InstallHActTable(manager, table));
        manager->m_entryIndex = 0;
        manager->EnterLoadState();
        ASSERT_NE(manager->m_playData, nullptr);
    }
    // stageSwitches covers flag 3 and the lights together; partOff is inverted, as both words of
    // the part rest at 1 and drop to 0 when it is off.
    void ExpectSwitched(bool stageSwitches, bool partOff, const char* when) {
        // The qualified name calls the base class version directly, bypassing any override.
        EXPECT_EQ(stage->CActionBase::TestFlag3() != 0, stageSwitches) << when;
        EXPECT_EQ(lights->eventLighting, stageSwitches ? 1 : 0) << when;
        EXPECT_EQ(part.enabled, partOff ? 0 : 1) << when;
        EXPECT_EQ(part.stateWord, partOff ? 0 : 1) << when;
    }

    CActionManager actions;
    CActionStage* stage = nullptr;
    CActLightManager* lights = nullptr;
    HActStagePart part;
    std::string table;
    CActionHActManager* manager = nullptr;
};

}  // namespace wire_stage_switches
}  // namespace

using namespace wire_stage_switches;

TEST_F(HActStageSwitches, TheRowsFlagsSwitchTheStageForTheSetUpAndTheFinishSwitchesItBack) {
    // All four combinations, so a flag that also switched the other one's targets would show up.
    struct Row {
        uint32_t flags;
        bool stageSwitches, partOff;
    } rows[] = {
        {0, false, false},
        {kHActEntryStageSwitches, true, false},
        {kHActEntryStagePartOff, false, true},
        {kHActEntryStageSwitches | kHActEntryStagePartOff, true, true},
    };
    for (const Row& r : rows) {
        MakeManager(r.flags);
        // The stage, lights and part carry over from row to row, so this also catches anything the
        // previous row left switched.
        ExpectSwitched(false, false, "before");
        manager->EnterSetupState();
        ExpectSwitched(r.stageSwitches, r.partOff, "playing");
        manager->EnterFinishState();
        ExpectSwitched(false, false, "after");
        delete manager;
        manager = nullptr;
    }
}

// No finish state is entered here: deleting the manager has to undo both switches by itself.
TEST_F(HActStageSwitches, AManagerGoingMidwayPutsTheStageBack) {
    MakeManager(kHActEntryStageSwitches | kHActEntryStagePartOff);
    manager->EnterSetupState();
    ExpectSwitched(true, true, "playing");
    delete manager;
    manager = nullptr;
    ExpectSwitched(false, false, "after");
}

TEST_F(HActStageSwitches, TheTexturePackIsHeldOnceAndAllowedBackWhenTheHeatActionEnds) {
    // Row flags are 0, so the hold does not depend on the row.
    MakeManager(0);
    manager->HoldStageTexturePack();
    manager->HoldStageTexturePack();  // held once, however often asked
    EXPECT_NE(manager->m_flags & kHActFlagTexturePackReleased, 0u);
    // Two calls still give 1, so the single release at the end is enough to bring it back to 0.
    EXPECT_EQ(stage->texturePacks.texturePackSuppress, 1);
    manager->EnterFinishState();
    manager->m_nextState = eHActFinish;
    manager->UpdateFinishState();
    EXPECT_EQ(manager->m_flags & kHActFlagTexturePackReleased, 0u);
    EXPECT_EQ(stage->texturePacks.texturePackSuppress, 0);
    // A manager that goes while holding it lets it back too.
    manager->HoldStageTexturePack();
    EXPECT_EQ(stage->texturePacks.texturePackSuppress, 1);
    delete manager;
    manager = nullptr;
    EXPECT_EQ(stage->texturePacks.texturePackSuppress, 0);
}

// The camera's light ranges decide the lights the finish brings back: light sets a and b (slots 1 and 3).
TEST_F(HActStageSwitches, TheFinishBringsBackTheLightsOfTheCamerasLightRanges) {
    // The light file reader works in the scratch block.
    const bool madeScratch =
        vqd::g_library_context->scratch_block == nullptr && vqd::scratch_block_create(0x100000) == 0;
    lights->requestedFileNo = 1;  // loaded files wait to be switched to
    const std::string chara = light_manager_test::DirFile(5), scene = light_manager_test::DirFile(100005);
    lights->LoadDirLightFile(chara.data(), uint32_t(chara.size()), "a.dlb");
    lights->LoadDirLightFile(scene.data(), uint32_t(scene.size()), "b.dlb");
    ASSERT_NE(stage->rangeChecks, nullptr);
    stage::SStageRangeWatcher* camera = stage->rangeChecks->CameraWatcher();
    ASSERT_NE(camera, nullptr);
    // The second value matches the slot the item is bound to, and the third is the file number
    // expected after the finish.
    stage::SStageRangeItem setA{1, 1, 5, 0}, setB{2, 3, 5, 0};
    camera->bindings[1] = &setA;
    camera->bindings[3] = &setB;
    MakeManager(kHActEntryStageSwitches);
    manager->EnterSetupState();
    EXPECT_EQ(lights->eventLighting, 1);
    // The set-up only turns event lighting on; file 5 arrives with the finish.
    EXPECT_NE(lights->charaFileNo, 5);
    manager->EnterFinishState();
    EXPECT_EQ(lights->charaFileNo, 5);
    EXPECT_EQ(lights->stageFileNo, 5);
    EXPECT_EQ(lights->eventLighting, 0);
    // The items are locals of this test while the stage lives until TearDown, so the pointers are
    // cleared here.
    camera->bindings[1] = camera->bindings[3] = nullptr;
    // Released only if this test created it; a block that already existed is left alone.
    if (madeScratch) vqd::scratch_block_release();
}

TEST_F(HActStageSwitches, TheFinishAsksForTheLightFilesOfTheCamerasFileRangeSoALaterBankStillApplies) {
    const bool madeScratch =
        vqd::g_library_context->scratch_block == nullptr && vqd::scratch_block_create(0x100000) == 0;
    zelk_test::LightBankHeader header;
    header.bank = 5;
    zelk_test::LightBankRecord record;
    record.id = 5001;
    const std::string first = zelk_test::light_bank_file(header, {record});
    header.bank = 6;
    record.id = 6001;
    const std::string later = zelk_test::light_bank_file(header, {record});
    // Matches the first file's bank, so that one applies as soon as it is loaded.
    lights->requestedBankNo = 5;
    lights->LoadPointLightBank(first.data(), uint32_t(first.size()), "a.plb");
    ASSERT_EQ(lights->bankNo, 5);
    stage::SStageRangeWatcher* camera = stage->rangeChecks->CameraWatcher();
    ASSERT_NE(camera, nullptr);
    stage::SStageRangeItem files{1, 2, 6, 0};
    camera->bindings[2] = &files;
    MakeManager(kHActEntryStageSwitches);
    manager->EnterSetupState();
    manager->EnterFinishState();
    EXPECT_EQ(lights->bankNo, 5);  // bank 6 has not come in yet
    // The finish has replaced the request for 5 with the camera range's 6, so loading this file
    // switches the bank at once.
    lights->LoadPointLightBank(later.data(), uint32_t(later.size()), "b.plb");
    EXPECT_EQ(lights->bankNo, 6);
    camera->bindings[2] = nullptr;
    if (madeScratch) vqd::scratch_block_release();
}
