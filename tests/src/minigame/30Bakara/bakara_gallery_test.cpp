// The onlookers' lines during a squeeze: which rows of the gallery table speak, where their balloons go, and
// a table that cannot be read leaving the gallery silent.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/cse/sprite_window.h"
#include "src/file/file_csv.h"
#include "src/minigame/30Bakara/gallery_message.h"
#include "src/mission/mt_random.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/sound_core_fixture.h"

namespace {

using namespace mng_bakara;

struct Row {
    // The cells are kept as the text the table holds, in the order of its columns; turning the
    // threshold and kind into numbers is left to the gallery, so its parsing is exercised as well.
    std::string condition, threshold, kind, label;
};

// Packs the rows into the bytes of a binary table. The column count can be lowered to 3 to get a
// table one text column short, which BuildLines must answer with no lines.
std::string GalleryTable(const std::vector<Row>& rows, uint32_t columns = 4) {
    std::vector<std::vector<std::string>> cells;
    for (const Row& r : rows) cells.push_back({r.condition, r.threshold, r.kind, r.label});
    return zelk_test::write_bin_table(zelk_test::bin_text_grid(cells, columns), uint32_t(rows.size()));
}

// Ranks count from zero with the ace at 0, so a card's rank is one less than its number: the ten
// is 9, the queen 11, the king 12. 13 is past the last card.
constexpr int32_t kQueen = 11, kTen = 9, kNine = 8, kAce = 0;

class BakaraGallery : public ::testing::Test {
protected:
    // The fixture's own generator stands in the global for the length of one test. The old pointer
    // has to go back in TearDown, because the global would otherwise point into a destroyed
    // fixture.
    void SetUp() override {
        savedRandom = g_pMtRandom;
        g_pMtRandom = &random;
    }
    void TearDown() override { g_pMtRandom = savedRandom; }
    // A gallery whose lines are built from these rows, its balloons set up, reset for a squeeze.
    void Build(const std::vector<Row>& rows) {
        bytes = GalleryTable(rows);
        // The table is copied into 32-bit words to give it word alignment. Dividing by 4 and
        // adding 1 leaves room for a ragged end: 10 bytes take 3 words, and 12 bytes take 4, the
        // last one spare and zero.
        buffer.assign(bytes.size() / 4 + 1, 0);
        std::memcpy(buffer.data(), bytes.data(), bytes.size());
        // BuildLines is given a prepared table, so this step comes first. A failed ASSERT returns
        // from Build alone; the test that called it runs on.
        ASSERT_TRUE(BinaryTablePrepare(buffer.data(), uint32_t(bytes.size())));
        gallery.BuildLines(buffer.data());
        // Set by hand because these lines are built directly and do not arrive through PollLoaded,
        // as they do in the file test below.
        gallery.built = 1;
        ASSERT_EQ(gallery.Init(), 1);
        gallery.Reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) gallery.Update();
    }
    // Adds up the busy fields themselves, so the sum is a count only while busy is 0 or 1.
    int32_t Shown() const {
        int32_t n = 0;
        for (const GallerySpot& s : gallery.spots) n += s.busy;
        return n;
    }
    // A spot points at its line inside the gallery's own array, so comparing addresses tells apart
    // lines with the same text.
    bool OnScreen(int32_t line) const {
        for (const GallerySpot& s : gallery.spots)
            if (s.busy != 0 && s.line == &gallery.lines[line]) return true;
        return false;
    }
    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    std::string bytes;
    std::vector<uint32_t> buffer;
    CGalleryMessage gallery;
};

TEST_F(BakaraGallery, OfLinesSharingAConditionOneSpeaksAndTheOthersArePassedOverForTheSqueeze) {
    Build({{"Q", "0.2", "2", "q1"}, {"Q", "0.2", "2", "q2"}, {"Q", "0.2", "2", "q3"}});
    ASSERT_EQ(gallery.lineCount, 3);
    // Progress 0.5 is past the 0.2 of all three rows, so they compete at once. One is drawn and
    // the other two go straight to done without having had a balloon.
    gallery.ChooseRank(kQueen, 0.5f);
    int32_t chosen = 0, passed = 0;
    for (int32_t i = 0; i < 3; ++i) {
        chosen += gallery.lines[i].state == kGalleryChosen ? 1 : 0;
        passed += gallery.lines[i].state == kGalleryDone ? 1 : 0;
    }
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(passed, 2);
    // 200 frames outlast a balloon's 100, so the drawn line has finished by the end. Choosing
    // again on every frame checks that lines already passed over are not drawn a second time
    // before the next Reset.
    for (int f = 0; f < 200; ++f) {
        gallery.ChooseRank(kQueen, 1.0f);
        gallery.Update();
        EXPECT_LE(Shown(), 1) << f;
    }
    int32_t spoke = 0;
    for (int32_t i = 0; i < 3; ++i) spoke += gallery.lines[i].state == kGalleryDone ? 1 : 0;
    EXPECT_EQ(spoke, 3) << "the one that spoke is done, the others never speak";
}

TEST_F(BakaraGallery, ALineOfKindOneSpeaksBesideTheDrawnOneOfItsCondition) {
    Build({{"K", "0", "1", "always"}, {"K", "0", "2", "drawn"}});
    gallery.ChooseRank(12, 0.0f);
    EXPECT_EQ(gallery.lines[0].state, kGalleryChosen);
    EXPECT_EQ(gallery.lines[1].state, kGalleryChosen);
    // A chosen line needs two updates to get a balloon, which is why the other tests run Frames(2)
    // before they look at the spots.
    Frames(1);
    EXPECT_EQ(Shown(), 0) << "chosen lines show from the next update on";
    Frames(1);
    EXPECT_TRUE(OnScreen(0));
    EXPECT_TRUE(OnScreen(1));
}

// A condition matches a rank name it contains; a threshold above the progress waits for it.
TEST_F(BakaraGallery, ConditionsMatchByRankNameAndThresholdsWaitForTheProgress) {
    // The card's name is looked for inside the condition, not the other way round. An ace, "A", is
    // found in "AJQK"; a ten, "10", is not found in "1". The nine's row also shows that the
    // threshold is inclusive: 0.5 is short of 0.7, while 0.7 itself is enough.
    Build({{"AJQK", "0", "1", "faces"}, {"10", "0", "1", "ten"}, {"9", "0.7", "1", "late nine"}, {"1", "0", "1", "one"}});
    const struct {
        int32_t rank;
        float progress;
        int32_t chosen[4];
    } cases[] = {
        {kAce, 0.0f, {1, 0, 0, 0}},
        {kQueen, 0.0f, {1, 0, 0, 0}},
        {kTen, 0.0f, {0, 1, 0, 0}},  // "10" is matched only by a condition holding "10"; no card is named "1"
        {kNine, 0.5f, {0, 0, 0, 0}},
        {kNine, 0.7f, {0, 0, 1, 0}},
        {13, 1.0f, {0, 0, 0, 0}},  // no card
    };
    for (const auto& c : cases) {
        // Without the reset, lines chosen for the previous case would still count as chosen in
        // this one.
        gallery.Reset();
        gallery.ChooseRank(c.rank, c.progress);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(gallery.lines[i].state == kGalleryChosen, c.chosen[i] != 0) << c.rank << " " << c.progress << " " << i;
    }
}

TEST_F(BakaraGallery, WithEverySpotBusyAReadyLineWaitsForABalloonToFinish) {
    std::vector<Row> rows;
    // Six rows are ready from the start, one for each spot, and the seventh only from progress
    // 0.5, so it comes up when the spots are taken. Rank 4 is the five.
    for (int i = 0; i < 7; ++i) rows.push_back({"5", i < 6 ? "0" : "0.5", "1", "line"});
    Build(rows);
    gallery.ChooseRank(4, 0.0f);
    Frames(2);
    EXPECT_EQ(Shown(), 6);
    gallery.ChooseRank(4, 0.5f);
    Frames(2);
    EXPECT_EQ(gallery.lines[6].state, kGalleryWaiting);
    // A balloon lives 30 + 10 + 60 frames; the spot is freed at the update after it has gone.
    int frames = 0;
    while (gallery.lines[6].state == kGalleryWaiting && frames < 200) Frames(1), ++frames;
    EXPECT_EQ(gallery.lines[6].state, kGalleryShown);
    // The balloons have already lived through the two frames run above, so about 98 of their 100
    // are left; the bounds leave some room on either side.
    EXPECT_GE(frames, 90);
    EXPECT_LE(frames, 102);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(gallery.lines[i].state, kGalleryDone) << i;
}

TEST_F(BakaraGallery, ABalloonRisesFromItsSpotsStartToItsEndInTheTextColour) {
    Build({{"7", "0", "1", "seven"}});
    gallery.ChooseRank(6, 0.0f);
    Frames(2);
    ASSERT_EQ(Shown(), 1);
    const GallerySpot* spot = nullptr;
    for (const GallerySpot& s : gallery.spots)
        if (s.busy != 0) spot = &s;
    ASSERT_NE(spot, nullptr);
    // The slot is the balloon's index in the popup list. The entry is held by reference, so the
    // position read after the updates below is the moved one.
    const CSprPopupTextList::Entry& e = gallery.balloons->m_entries[spot->slot];
    ASSERT_TRUE(e.active);
    EXPECT_EQ(e.colour, 0xFF323232u);
    EXPECT_EQ(e.lifeFrames, 100);
    EXPECT_FLOAT_EQ(e.endX, spot->endX);
    EXPECT_FLOAT_EQ(e.endY, spot->endY);
    // Only the balloons are updated here, not the gallery. 40 updates cover the first 30 + 10
    // frames of the life, by which time the balloon has to stand at its end point.
    for (int i = 0; i < 40; ++i) gallery.balloons->Update();
    EXPECT_FLOAT_EQ(e.x, spot->endX);
    EXPECT_FLOAT_EQ(e.y, spot->endY);
}

// Cells longer than their fields are cut at the field's last byte; a table short of the four text columns
// builds no line.
TEST_F(BakaraGallery, LongCellsAreCutAndATableShortOfColumnsHasNoLines) {
    const std::string longCondition(100, 'Q');
    Build({{longCondition, "0", "1", "x"}});
    ASSERT_EQ(gallery.lineCount, 1);
    // 63 characters and the terminator fill a field of 64 bytes.
    EXPECT_EQ(std::strlen(gallery.lines[0].condition), 63u);
    const std::string three = GalleryTable({{"Q", "0", "1", "x"}}, 3);
    std::vector<uint32_t> b(three.size() / 4 + 1, 0);
    std::memcpy(b.data(), three.data(), three.size());
    ASSERT_TRUE(BinaryTablePrepare(b.data(), uint32_t(three.size())));
    // The gallery still holds the line of the first table, so a count of 0 also shows that a
    // failed build drops the old lines.
    gallery.BuildLines(b.data());
    EXPECT_EQ(gallery.lineCount, 0);
    gallery.Reset();
    gallery.ChooseRank(kQueen, 1.0f);
    Frames(3);
    EXPECT_EQ(Shown(), 0);
}

// Loaded through the file manager: a table read from the data root, and a missing file, which leaves the
// gallery ready and silent rather than holding the table's loading.
class BakaraGalleryFile : public zelk_test::SoundCoreTest {};

TEST_F(BakaraGalleryFile, TheTableIsReadFromItsFileAndAMissingFileLeavesTheGallerySilent) {
    // The order matters: the first turn writes the file and the second removes it, so the missing
    // file is really gone. Each turn starts with a new gallery.
    for (bool present : {true, false}) {
        if (present) dir_.write(kGalleryPath, GalleryTable({{"A", "0", "1", "ace"}, {"K", "0.3", "2", "king"}}));
        else std::remove(dir_.file(kGalleryPath).c_str());
        CGalleryMessage gallery;
        ASSERT_EQ(gallery.Init(), 1);
        int32_t answer = 0;
        // PollLoaded answers 0 while the load is under way. The limit of 600 turns makes a load
        // that does not end fail the test rather than hang it.
        for (int i = 0; i < 600 && answer == 0; ++i) {
            Step();
            answer = gallery.PollLoaded();
        }
        EXPECT_EQ(answer, 1) << present;
        EXPECT_EQ(gallery.file, nullptr) << present;
        EXPECT_EQ(gallery.lineCount, present ? 2 : 0);
        if (present) {
            EXPECT_STREQ(gallery.lines[1].condition, "K");
            EXPECT_FLOAT_EQ(gallery.lines[1].threshold, 0.3f);
            EXPECT_EQ(gallery.lines[1].showKind, 2);
        }
        gallery.Reset();
        // Only the "A" row matches an ace, even at full progress, so one of the two lines is
        // queued.
        gallery.ChooseRank(kAce, 1.0f);
        EXPECT_EQ(gallery.pending.Count(), present ? 1u : 0u);
    }
}

}  // namespace
