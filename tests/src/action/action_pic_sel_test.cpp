// The picture-select screen: ready once its pictures have settled, then the visible rows of its grid with
// the cursor's cell marked.
#include "src/menu/action_pic_sel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "tests/src/action/action_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"

namespace {
namespace pic_sel_test {

// Runs the tests on a fresh screen, with the fixture's own CFont installed as the global font so
// that what the screen prints can be read back. The manager owns the screen, and the pointer kept
// here is good only until TearDown destroys all actions.
class PictureSelect : public ActionManagerTest {
protected:
    // The base SetUp runs first because it brings up the action manager that the new screen goes
    // into, and the font is in place before the screen exists.
    void SetUp() override {
        ActionManagerTest::SetUp();
        g_pFont = &font;
        screen = dynamic_cast<CActionPicSel*>(CreateAction(kPictureSelectActionId, nullptr));
        ASSERT_NE(screen, nullptr);
    }
    // The screen goes while the manager still stands, and g_pFont is cleared last, since it points
    // at a member of this fixture.
    void TearDown() override {
        manager->DestroyAll();
        ActionManagerTest::TearDown();
        g_pFont = nullptr;
    }
    // The mark's quads among what the batch holds (the texts' glyphs are there too).
    static std::vector<zelk_test::DrawnQuad> Marks() {
        std::vector<zelk_test::DrawnQuad> out;
        for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads())
            if (q.colour[0] == CActionPicSel::kMarkColour) out.push_back(q);
        return out;
    }
    std::vector<std::string> DrawnTexts() {
        // Zeroing m_prints makes the count belong to this one Draw. At most eight entries are read
        // back, enough for the four visible cells expected below, and an empty result means that
        // nothing was printed.
        font.m_prints = 0;
        screen->Draw();
        std::vector<std::string> out;
        for (int32_t i = 0; i < font.m_prints && i < 8; ++i) out.emplace_back(font.m_recent[i].text);
        return out;
    }
    zelk_test::CseProjects files{{}};  // a file manager for the pictures' loads
    CFont font;
    CActionPicSel* screen = nullptr;
    const char* texts[6] = {"a", "b", "c", "d", "e", "f"};
};

TEST_F(PictureSelect, IsReadyOnceEveryPictureHasSettled) {
    screen->SetEntries(3, texts, nullptr, 3);
    EXPECT_TRUE(screen->IsReady()) << "nothing to load";
    // Entries 0 and 2 have no picture, so entry 1 alone keeps the screen waiting. Its load has to
    // end, not succeed, before IsReady turns true.
    const char* pictures[3] = {nullptr, "data/2d/cse/no_such_picture.dds", nullptr};
    screen->SetEntries(3, texts, pictures, 3);
    EXPECT_FALSE(screen->IsReady());
    zelk_test::CseProjects::Pump();
    EXPECT_TRUE(screen->IsReady()) << "a picture that cannot be read leaves its cell with the text alone";
}

TEST_F(PictureSelect, APicturePathTooLongForItsCellLoadsNothingRatherThanACutPath) {
    // The path is 12 + 130 + 4 = 146 characters long. There is no Pump in this test: had a load
    // been asked for, IsReady would still be false, as it is in the test above before its Pump.
    const std::string longPath = "data/2d/cse/" + std::string(130, 'p') + ".dds";
    const char* pictures[1] = {longPath.c_str()};
    screen->SetEntries(1, texts, pictures, 1);
    EXPECT_TRUE(screen->IsReady()) << "no load is asked for under a cut name";
}

TEST_F(PictureSelect, DrawsTheVisibleRowsFromTheFirstRowWithTheCursorCellMarked) {
    zelk_test::ScopedBatchList batch;
    screen->SetEntries(6, texts, nullptr, 1);  // one column: six rows, four visible
    EXPECT_TRUE(DrawnTexts().empty()) << "nothing before it is started";
    screen->Start();
    screen->SetCursor(-1, 0);
    batch.clear();
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(Marks().empty()) << "no cursor, no mark";
    // Entry 4 is marked with row 2 as the first visible one, so the four rows shown are 2 to 5,
    // which hold "c" to "f".
    screen->SetCursor(4, 2);
    // DrawnTexts resets the font's count but not the batch, so the batch is emptied by hand for
    // Marks to see the quads of the next draw alone.
    batch.clear();
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"c", "d", "e", "f"}));
    const std::vector<zelk_test::DrawnQuad> quads = Marks();
    ASSERT_EQ(quads.size(), 1u);
    CActionPicSel::CellPlace at{};
    ASSERT_TRUE(screen->PlaceOf(4, &at));
    EXPECT_NEAR(quads[0].centreX(), at.x, 1.0f);
    EXPECT_NEAR(quads[0].centreY(), at.y, 1.0f);
    EXPECT_FALSE(screen->PlaceOf(1, &at)) << "row 1 is above the first visible row";
    // Three columns: entry 4 is the middle of the second row, one cell right of entry 3.
    screen->SetEntries(6, texts, nullptr, 3);
    // The first row goes back to 0 for the new grid: with three columns entry 4 lies in row 4 / 3
    // = 1, column 4 % 3 = 1.
    screen->SetCursor(4, 0);
    CActionPicSel::CellPlace three{}, four{};
    ASSERT_TRUE(screen->PlaceOf(3, &three));
    ASSERT_TRUE(screen->PlaceOf(4, &four));
    EXPECT_FLOAT_EQ(four.x - three.x, CActionPicSel::kCellWidth);
    EXPECT_FLOAT_EQ(four.y, three.y);
    EXPECT_FLOAT_EQ(four.x, CActionPicSel::kScreenCentreX) << "the grid is centred";
    // No column count: the two halves the picture choice moves between, each row centred.
    screen->SetEntries(5, texts, nullptr, 0);
    CActionPicSel::CellPlace first{}, second{}, last{};
    ASSERT_TRUE(screen->PlaceOf(1, &first));
    ASSERT_TRUE(screen->PlaceOf(2, &second));
    ASSERT_TRUE(screen->PlaceOf(4, &last));
    EXPECT_GT(second.y, first.y) << "entry 2 starts the second row (5 / 2 = 2 in the first)";
    // The second row holds entries 2, 3 and 4. Centred, entry 3 lies on the screen's middle, entry
    // 2 one cell to its left and entry 4 one cell to its right.
    EXPECT_FLOAT_EQ(second.x + CActionPicSel::kCellWidth, CActionPicSel::kScreenCentreX);
    EXPECT_FLOAT_EQ(last.x - CActionPicSel::kCellWidth, CActionPicSel::kScreenCentreX);
    screen->SetShown(0);
    EXPECT_TRUE(DrawnTexts().empty()) << "hidden when the choice closes";
}

}  // namespace pic_sel_test
}  // namespace
