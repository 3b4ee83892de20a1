/*
 * Moves a player position through two overlapping areas and checks which record the stage keeps as
 * the current one. UpdateCurrentAreaText stays with the previous area while it still holds the
 * position and searches the list in order otherwise; areaListChanged forces a new search. The
 * answer thus depends on the calls before it, and the order of the checks matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/action/action_manager.h"
#include "src/file/file_stage_area.h"
#include "src/stage/stage_action.h"
#include "tests/support/area_text_writer.h"

namespace {

using zelk_test::AreaTextSpec;

// Areas 1 (x 0-10) and 2 (x 5-15) overlap between 5 and 10; set "alt" gives area 2 other adjacency.
class StageCurrentAreaText : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        stage = new CActionStage(7, 12, 4, kActionNoParent);
        const std::string text = zelk_test::StageAreaText(
            {AreaTextSpec::Square(1, 0, 10, 0, 10, {{2}}), AreaTextSpec::Square(2, 5, 15, 0, 10, {{1}})},
            {zelk_test::SetTextSpec{"alt", {zelk_test::AdjacencySpec{2, {{}, {1}}}}}});
        ASSERT_TRUE(file.ParseText(text.data(), text.size()));
        stage->stageAreaText = &file;
        // Marks the list as new, so that the first update searches it.
        stage->areaListChanged = 1;
    }
    void TearDown() override {
        // The manager destroys the stage, which was made with plain new, and the global pointer is
        // cleared only after that.
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    // Runs one update at z = 5, inside both squares, and returns the area number, or -1 when no
    // record is current.
    int32_t At(float x, float y = 0.0f) {
        const float pos[3] = {x, y, 5.0f};
        stage->UpdateCurrentAreaText(pos);
        return stage->GetCurrentAreaRecord() != nullptr ? stage->GetCurrentAreaRecord()->number : -1;
    }
    CActionManager manager;
    CFileStageArea file{nullptr, 2, 0, 0};
    CActionStage* stage = nullptr;
};

TEST_F(StageCurrentAreaText, ThePlayersAreaIsKeptWhileHeStaysInsideAndTakenAfreshOtherwise) {
    EXPECT_EQ(At(7), 1) << "the first record of the list that holds the player";
    EXPECT_EQ(At(12), 2);
    EXPECT_EQ(At(7), 2) << "still inside the previous area";
    EXPECT_EQ(At(3), 1);
    EXPECT_EQ(At(3, 150.0f), -1) << "above the area's top";
    EXPECT_EQ(At(-4), -1);
    // The position outside dropped area 2, so x = 7 goes back to list order and gives area 1.
    EXPECT_EQ(At(7), 1);
}

TEST_F(StageCurrentAreaText, ChangingTheListInUsePicksTheAreaFromTheNewList) {
    EXPECT_EQ(At(12), 2);
    file.SelectAreaSet(0, &stage->areaListChanged);
    EXPECT_EQ(At(12), 2);
    // Area 2 has the same number in both lists, so only the address shows that the record now
    // comes from the "alt" set. Without the changed flag, x = 12 would still lie inside the old
    // record and keep it.
    EXPECT_EQ(stage->GetCurrentAreaRecord(), &file.SpecialSet(0)->areas[1]);
    EXPECT_EQ(stage->areaListChanged, 0);
    stage->stageAreaText = nullptr;
    stage->areaListChanged = 1;
    EXPECT_EQ(At(12), -1);
}

}  // namespace
