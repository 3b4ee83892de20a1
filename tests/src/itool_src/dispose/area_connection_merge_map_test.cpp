/*
 * Saves the editor's changes to a merge map file under the test's folder and compares the whole
 * file text. SaveMergeMap judges which areas changed against the snapshots taken when they were
 * first shown, and merges those areas with the blocks and the set section of the old file.
 * SaveSpecialSet instead replaces or appends one set's block in a file that must already exist.
 * Both must leave no holding file behind, and both report through message boxes that the tests
 * count.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/allocator.h"
#include "tests/src/itool_src/dispose/area_editor_fixture.h"

namespace {

namespace ace = AreaConnectionEditor;
using zelk_test::AdjacencySpec;
using zelk_test::AreaTextSpec;
using zelk_test::MergeBlockSpec;
using zelk_test::MergeMapSpec;
using zelk_test::MergeMapText;
using zelk_test::SetTextSpec;

class AreaMergeMapTest : public zelk_test::AreaEditorTest {
protected:
    void SetUp() override {
        AreaEditorTest::SetUp();
        LoadAreas({AreaTextSpec::Square(12, 0, 10, 0, 10, {{3, 4}, {}, {9}}), AreaTextSpec::Square(5, 10, 20, 0, 10, {{12}})},
                  {SetTextSpec{"night", {AdjacencySpec{12, {{5}}}}}});
        ace::Open();
        // Showing area 12 takes its snapshot. Later changes to the record count as edits only
        // against that state, so this must come before them.
        ShowArea(5, 5);
        // The stage's folder exists; the save makes no folders.
        std::filesystem::create_directories(dir.file("middle_file/stage/st_hazuro/arcmn"));
    }
    // The player walks into the area at (x, z) and the editor shows it.
    void ShowArea(float x, float z) {
        StandAt(x, z);
        ace::Update();
    }
    static MergeBlockSpec Block(int32_t n, std::vector<zelk_test::Corner> corners, bool adjacency = false,
                                AdjacencySpec a = {}) {
        MergeBlockSpec b;
        b.number = n;
        b.corners = std::move(corners);
        b.hasAdjacency = adjacency;
        b.adjacency = a;
        return b;
    }
    static std::vector<zelk_test::Corner> Corners(float x) {
        return {{x, 0, 0}, {x, 0, 1}, {x + 1, 0, 1}, {x + 1, 0, 0}};
    }
    const std::string path = "middle_file/stage/st_hazuro/arcmn/st_hazuro_merge_map.ari";
};

TEST_F(AreaMergeMapTest, ASaveWithoutEditsOrOldFileWritesAnEmptyMergeMapAfterTheConfirmation) {
    ace::SaveMergeMap();
    EXPECT_TRUE(std::filesystem::exists(dir.file(path)));
    EXPECT_EQ(MergeMapFile(), "");
    const auto boxes = plat::os::message_box_control().calls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, Sjis("確認"));
    EXPECT_EQ(boxes[0].text, dir.path() + "/" + path + Sjis("\nにデータを保存します。\n宜しいですか？"));
    EXPECT_EQ(boxes[0].type, plat::os::kMbYesNo);
    EXPECT_FALSE(HoldingFileExists());
}

TEST_F(AreaMergeMapTest, AMissingStageFolderIsNotMadeAndTheSaveReportsIt) {
    std::filesystem::remove_all(dir.file("middle_file"));
    ace::SaveMergeMap();
    EXPECT_FALSE(std::filesystem::exists(dir.file("middle_file")));
    EXPECT_EQ(plat::os::message_box_control().calls().size(), 2u);
}

TEST_F(AreaMergeMapTest, StagesThatShareAFolderSaveToThatFoldersMergeMap) {
    const struct {
        int32_t stageId;
        const char* folder;
    } cases[] = {{19, "st_cluborvo"}, {20, "st_cluborvo"}, {22, "st_conv"}, {66, "st_feldo"}, {130, "mg_grappo"}};
    for (const auto& c : cases) {
        stage->m_stageId = c.stageId;
        const std::string folder = std::string("middle_file/stage/") + c.folder + "/arcmn";
        std::filesystem::create_directories(dir.file(folder));
        const std::string file = folder + "/" + c.folder + "_merge_map.ari";
        // Stages 19 and 20 write to one file, so it is removed first; otherwise the file left by
        // 19 would hide a failure for 20.
        std::filesystem::remove(dir.file(file));
        plat::os::message_box_control().clear();
        ace::SaveMergeMap();
        EXPECT_TRUE(std::filesystem::exists(dir.file(file))) << c.stageId;
        const auto boxes = plat::os::message_box_control().calls();
        ASSERT_EQ(boxes.size(), 1u) << c.stageId;
        EXPECT_EQ(boxes[0].text.substr(0, boxes[0].text.find('\n')), dir.path() + "/" + file) << c.stageId;
    }
}

TEST_F(AreaMergeMapTest, AnswerNoTouchesNoFile) {
    const std::string old = MergeMapText({{Block(40, Corners(1))}});
    WriteMergeMap(old);
    Current()->corners[0][0] = 3.0f;
    plat::os::message_box_control().set_answer(plat::os::kIdNo);
    ace::SaveMergeMap();
    EXPECT_EQ(MergeMapFile(), old);
    plat::os::message_box_control().set_answer(0);
}

TEST_F(AreaMergeMapTest, EditsMergeWithTheOldBlocksInAreaOrderAndTheSectionIsCarriedOver) {
    MergeMapSpec old;
    MergeBlockSpec far = Block(40, Corners(7), true, AdjacencySpec{40, {{41}}});
    far.extraLines = {"AreaNum:3", "height:5.0"};
    old.blocks = {far, Block(12, Corners(2), true, AdjacencySpec{12, {{6}}}), Block(250, Corners(1))};
    old.hasSection = true;
    old.sets = {SetTextSpec{"DAY", {AdjacencySpec{12, {{7}}}}}};
    old.crlf = true;
    WriteMergeMap("position:1.0, 2.0, 3.0\n" + MergeMapText(old));
    // Area 12's corners change; its adjacency does not.
    Current()->corners[1][0] = -1.5f;
    ace::SaveMergeMap();
    // Blocks come out by rising area number, 12 before 40. Area 12 takes its corners from the
    // edited record but keeps the old file's -6, since its adjacency did not change. Area 40 keeps
    // its adjacency and corners without the extra lines. Block 250 is not carried over, nor is the
    // position line ahead of the first block, and CR LF endings become plain line feeds.
    const std::string want =
        "Area:12\n"
        "Adjacent:12, -6, \n"
        "position:0.000000, 0.000000, 0.000000\n"
        "position:-1.500000, 0.000000, 10.000000\n"
        "position:10.000000, 0.000000, 10.000000\n"
        "position:10.000000, 0.000000, 0.000000\n"
        "\n"
        "Area:40\n"
        "Adjacent:40, -41, \n"
        "position:7.000000, 0.000000, 0.000000\n"
        "position:7.000000, 0.000000, 1.000000\n"
        "position:8.000000, 0.000000, 1.000000\n"
        "position:8.000000, 0.000000, 0.000000\n"
        "\n"
        "[EX_AREA_DATA]\n"
        "[EXNUM:1]\n"
        "\n"
        "[EX:DAY]\n"
        "ExAdj12:12, -7, \n"
        "\n";
    EXPECT_EQ(MergeMapFile(), want);
    EXPECT_FALSE(HoldingFileExists());
}

TEST_F(AreaMergeMapTest, AChangedAdjacencyWithAnEmptyMiddleGroupReadsBackIntoTheSameGroups) {
    StageAreaTextRecord& r = *Current();  // 12 with {3, 4}, {}, {9}
    // The starts go from 1, 3, 3, 4 to 1, 2, 2, 4. Group 0 is then entry 1, group 1 is empty, and
    // group 2 is entries 2 and 3; the entries themselves stay as they are.
    r.groupStarts[2] = 2;                 // now {3}, {}, {4, 9}
    r.groupStarts[3] = 2;
    ace::SaveMergeMap();
    const std::string text = MergeMapFile();
    // Only the adjacency changed, so there are no position lines. The -999 keeps the empty middle
    // group in place; without it 4 and 9 would read back as group 1.
    EXPECT_EQ(text, "Area:12\nAdjacent:12, -3, -999, -4, 9, \n\n");
    // "Area:12" and its line end take 8 characters, so the search from index 8 passes the first
    // colon and finds the one after "Adjacent".
    const std::string entries = text.substr(text.find(':', 8) + 1);
    StageAreaTextRecord back{};
    CFileStageArea::ParseAdjacency(entries.data(), entries.find('\n'), &back);
    EXPECT_EQ(back.entryCount, r.entryCount);
    for (int j = 0; j < r.entryCount; ++j) EXPECT_EQ(back.entries[j], r.entries[j]) << j;
    for (int g = 0; g < 10; ++g) EXPECT_EQ(back.groupStarts[g], r.groupStarts[g]) << g;
}

TEST_F(AreaMergeMapTest, ALongAdjacencyLineOfAnOldBlockSurvivesWhole) {
    AdjacencySpec many{40, {{}}};
    // 75 entries of about five characters each give a line well over 300 characters, which must
    // come back uncut.
    for (int i = 100; i < 175; ++i) many.groups[0].push_back(i);
    MergeMapSpec old;
    old.blocks = {Block(40, {}, true, many)};
    const std::string text = MergeMapText(old);
    ASSERT_GT(text.size(), 300u);
    WriteMergeMap(text);
    ace::SaveMergeMap();
    EXPECT_EQ(MergeMapFile(), text);
}

TEST_F(AreaMergeMapTest, AMergeMapThatCannotBeWrittenShowsTheErrorAndLeavesNoHoldingFile) {
    std::filesystem::create_directories(dir.file(path));  // a folder where the file should be
    ace::SaveMergeMap();
    const auto boxes = plat::os::message_box_control().calls();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, Sjis("保存先のファイルが開けません。\nデータは保存されませんでした。"));
    EXPECT_EQ(boxes[1].caption, Sjis("エラー"));
    EXPECT_FALSE(HoldingFileExists());
}

TEST_F(AreaMergeMapTest, WithoutAHoldingFileTheOldMergeMapIsKept) {
    MergeMapSpec old;
    old.blocks = {Block(40, Corners(7))};
    old.hasSection = true;
    old.sets = {SetTextSpec{"DAY", {AdjacencySpec{12, {{7}}}}}};
    WriteMergeMap(MergeMapText(old));
    // A folder takes the holding file's name, so that file cannot be created. The save must then
    // stop before it writes the merge map, or the old blocks and sets could be lost.
    std::filesystem::create_directories(dir.file("middle_file/stage/st_hazuro/arcmn/st_hazuro_merge_map.tmpari"));
    Current()->corners[1][0] = -1.5f;
    ace::SaveMergeMap();
    EXPECT_EQ(MergeMapFile(), MergeMapText(old));
    EXPECT_EQ(plat::os::message_box_control().calls().size(), 2u);
}

TEST_F(AreaMergeMapTest, WithoutTheSnapshotTableTheSaveAndTheResetDoNothing) {
    ace::State& s = ace::GetState();
    vqd::mem_free(s.snapshots);  // as when the table could not be allocated
    s.snapshots = nullptr;
    // The blocks stand in the order 40, 12. A save that rewrote the file would sort them, so even
    // that would show.
    const std::string old = MergeMapText({{Block(40, Corners(7)), Block(12, Corners(1))}});
    WriteMergeMap(old);
    Current()->corners[0][0] = 4.0f;
    ace::SaveMergeMap();
    Click(ace::kResetButton);
    EXPECT_EQ(MergeMapFile(), old);
    EXPECT_TRUE(plat::os::message_box_control().calls().empty());
    EXPECT_FLOAT_EQ(Current()->corners[0][0], 4.0f);
}

class AreaSpecialSetTest : public AreaMergeMapTest {
protected:
    // The click flips the check box, so this expects it to be unticked beforehand; ticking it
    // enables the list.
    void Choose(int32_t entry) {
        Click(ace::kChangeSetCheck);
        plat::window::dialog_control().choose(Dialog(), ace::kSetList, entry);
    }
};

TEST_F(AreaSpecialSetTest, ANewSetIsAppendedWithASectionWhenTheFileHadNone) {
    MergeMapSpec old;
    old.blocks = {Block(40, Corners(7))};
    WriteMergeMap(MergeMapText(old));
    Choose(1);  // "night"
    ace::SaveSpecialSet();
    // The set name is written in capitals and its areas by rising number. Area 5, for which the
    // set gives no adjacency, is written too, with its default neighbour 12. The old blocks stay
    // ahead of the new section.
    EXPECT_EQ(MergeMapFile(), MergeMapText(old) + "[EX_AREA_DATA]\n[EXNUM:1]\n\n[EX:NIGHT]\nExAdj5:5, -12, \nExAdj12:12, -5, \n\n");
    EXPECT_FALSE(HoldingFileExists());
}

TEST_F(AreaSpecialSetTest, SavingASetAgainUnderItsNameReplacesItsBlockAndKeepsTheCount) {
    MergeMapSpec old;
    old.blocks = {Block(40, Corners(7))};
    old.hasSection = true;
    old.sets = {SetTextSpec{"NIGHT", {AdjacencySpec{12, {{1}}}}}, SetTextSpec{"DAY", {AdjacencySpec{12, {{7}}}}}};
    WriteMergeMap(MergeMapText(old));
    Choose(1);
    ace::SaveSpecialSet();
    MergeMapSpec want = old;
    // The old NIGHT block is dropped and the new one goes to the end, so DAY moves up to first
    // place. The count stays 2 because one set replaced another.
    want.sets = {SetTextSpec{"DAY", {AdjacencySpec{12, {{7}}}}}, SetTextSpec{"NIGHT", {AdjacencySpec{5, {{12}}}, AdjacencySpec{12, {{5}}}}}};
    want.setCount = 2;
    EXPECT_EQ(MergeMapFile(), MergeMapText(want));
}

TEST_F(AreaSpecialSetTest, TheDefaultEntryOrAMissingMergeMapSavesNothing) {
    ace::SaveSpecialSet();  // entry 0 selected
    EXPECT_TRUE(plat::os::message_box_control().calls().empty());
    Choose(1);
    ace::SaveSpecialSet();  // no merge map to read
    EXPECT_FALSE(std::filesystem::exists(dir.file(path)));
    EXPECT_FALSE(HoldingFileExists());
}

TEST_F(AreaSpecialSetTest, ANameTheStageTextCannotReadBackIsRefused) {
    // The file has to exist, or the save would stop for that reason and the name would not be what
    // is tested.
    WriteMergeMap("");
    // One name holds the bracket that closes a set heading; the other is too long at 31
    // characters.
    for (const char* name : {"bad]name", "a_name_of_thirty_one_characters"}) {
        plat::window::dialog_control().script_next_modal(ace::kNameDialogTemplate, [name](plat::window::Dialog d) {
            plat::window::dialog_control().type_text(d, ace::kNameBox, name);
            plat::window::dialog_control().click(d, plat::window::kDlgIdOk);
        });
        Choose(2);  // "新規作成"
        plat::os::message_box_control().clear();
        ace::SaveSpecialSet();
        const auto boxes = plat::os::message_box_control().calls();
        ASSERT_EQ(boxes.size(), 1u) << name;
        EXPECT_EQ(boxes[0].caption, Sjis("エラー"));
        EXPECT_EQ(MergeMapFile(), "");
        // The list now ends in the typed name. Refilling it brings back the new-set entry at index
        // 2 for the next round.
        ace::FillAreaSetList();
    }
}

}  // namespace
