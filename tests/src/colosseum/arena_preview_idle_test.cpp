// The arena preview's idle: figure A takes the idle motion set its row names, once per row and figure; a
// new figure takes it even where the figure before had the same one, and another row looks its own up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/colosseum/arena_preview.h"
#include "src/file/file_tougijyo.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "tests/src/colosseum/arena_fixture.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/motion_table_writer.h"
#include "tests/support/tougijyo_writer.h"

namespace {
namespace arena_preview_idle_test {

constexpr uint32_t kIdleColumn = 17;
constexpr int32_t kFoughtRow = 5, kUnfoughtRow = 7, kOtherUnfoughtRow = 9;
constexpr int32_t kSetFought = 0, kSetUnfought = 1;  // the motion sets' indices in the action-set file
constexpr int32_t kNoSet = 99;                        // a set no row names

class ArenaPreviewIdle : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        motions = std::make_unique<MotionManager>(4, 15, 5, 315);
        // No pack arrives here: the manager's own archive requests end, and it is idle.
        for (int32_t i = 0; i < 400 && !motions->IsIdle(); ++i) motions->StepArchiveQueue();
        ASSERT_TRUE(ArenaFighterPreview::MotionsIdle());
        zelk_test::motion_property_spec props;
        props.motions.push_back(zelk_test::motion_playing("none", 0));
        props.motions.push_back(zelk_test::motion_playing("IdleA", 0));
        const std::string propertyBytes = zelk_test::write_motion_property(props, true);
        ASSERT_TRUE(motions->GetPropertyFile()->Parse(propertyBytes.data(), propertyBytes.size()));
        zelk_test::action_set_spec sets;
        sets.sets = {"ARENA/fought", "ARENA/unfought"};
        sets.keys = {"Idle"};
        sets.entries = {{"IdleA", 0}, {"IdleA", 0}};
        sets.ends = {1, 2};
        const std::string setBytes = zelk_test::write_action_set(sets, true);
        ASSERT_TRUE(motions->GetActionSetFile()->Parse(setBytes.data(), setBytes.size()));
        // A fighter never fought shows the placeholder row's idle; one fought its own row's.
        tableBytes = zelk_test::write_tougijyo({{uint32_t(kFoughtRow), kIdleColumn, "ARENA/fought"},
                                                {kTougijyoPlaceholderRow, kIdleColumn, "ARENA/unfought"}});
        table = std::make_unique<CFileTougijyo>("", 2, 0);
        table->externalBuffer = true;
        table->buffer = tableBytes.data();
        table->size = uint32_t(tableBytes.size());
        table->result = 1;
        table->loaded = true;
        table->OnLoaded(table->size, 1, 0);
        preview = std::make_unique<ArenaFighterPreview>(table.get(), 1024);
    }
    void TearDown() override {
        if (preview != nullptr) preview->fighterA = -1;  // the test owns the figures: nothing to remove
        preview.reset();
        slots.Reset();
        for (auto& f : figures) {
            delete f->m_motion;
            f->m_motion = nullptr;
        }
        figures.clear();
        table.reset();
        motions.reset();
        ArenaTest::TearDown();
    }
    // A new figure A in fighter slot 3, its motion on a set no row names.
    Motion::HumanMotion* PlaceFigure() {
        slots.Reset();
        figures.push_back(std::make_unique<fighter_test::Probe>(fighter_test::Record(kRoleMannequin), nullptr));
        fighter_test::Probe& f = *figures.back();
        f.m_motion = new Motion::HumanMotion(&f, 0);
        f.m_motion->actionSet = kNoSet;
        slots.Place(3, &f, kRoleMannequin);
        preview->fighterA = 3;
        return f.m_motion;
    }

    std::unique_ptr<MotionManager> motions;
    std::string tableBytes;
    std::unique_ptr<CFileTougijyo> table;
    std::unique_ptr<ArenaFighterPreview> preview;
    zelk_test::TestFighterSlots slots;
    std::vector<std::unique_ptr<fighter_test::Probe>> figures;
};

TEST_F(ArenaPreviewIdle, EachNewFigureAndEachRowTakesTheIdleItsRowNames) {
    Record(1, kWinsAt, 2, kFoughtRow, 1);
    Motion::HumanMotion* first = PlaceFigure();
    preview->Update(false, 0, 0, kUnfoughtRow);
    EXPECT_EQ(first->actionSet, kSetUnfought);

    // The figure goes and another unfought fighter comes: the same idle, given to the new figure.
    preview->fighterA = -1;
    preview->Spawn(kOtherUnfoughtRow, false, false);  // no fighter manager: the test places the figure
    Motion::HumanMotion* second = PlaceFigure();
    preview->Update(false, 0, 0, kOtherUnfoughtRow);
    EXPECT_EQ(second->actionSet, kSetUnfought);

    // The screen shows a fought fighter's row: its own idle, not the one looked up before.
    preview->Update(false, 0, 0, kFoughtRow);
    EXPECT_EQ(second->actionSet, kSetFought);
    preview->Update(false, 0, 0, kUnfoughtRow);
    EXPECT_EQ(second->actionSet, kSetUnfought);
}

}  // namespace arena_preview_idle_test
}  // namespace
