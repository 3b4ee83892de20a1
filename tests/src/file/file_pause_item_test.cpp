// The item picture loader turns its picture into a texture once loaded and draws it as one centred quad.
#include "src/file/file_pause_item.h"

#include <gtest/gtest.h>

#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"

namespace {
namespace file_pause_item_test {

// The icon's path names a member of the mounted files and the missing one's does not; both loaders
// are otherwise built alike. Locals are destroyed in reverse order, so the loaders go first and
// the graphics last.
TEST(PauseItemPicture, ALoadedPictureIsDrawnAsOneQuadCentredOnThePointAndAMissingOneDrawsNothing) {
    zelk_test::ScopedGraphics graphics;
    zelk_test::CseProjects files({}, {zelk_test::ParMember{"icon.dds", zelk_test::small_dds(), 0, -1}});
    zelk_test::ScopedBatchList batch;
    CFilePauseItem icon("data/2d/cse/icon.dds", 7, 0);
    CFilePauseItem missing("data/2d/cse/none.dds", 7, 0);
    // Both loads settle here, the failed one too, so IsLoaded alone does not tell that there is a
    // picture; texture does.
    zelk_test::CseProjects::Pump();
    ASSERT_TRUE(icon.IsLoaded());
    ASSERT_GE(icon.texture, 0);
    EXPECT_EQ(icon.buffer, nullptr) << "the bytes went into the texture";
    icon.SetColour(0x80FFFFFFu);
    icon.DrawIcon(100.0f, 50.0f, 32.0f, 0x8000);
    const std::vector<zelk_test::DrawnQuad> quads = zelk_test::batched_quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, icon.texture);
    // A width of 32 round x 100 spans 84 to 116.
    EXPECT_FLOAT_EQ(quads[0].centreX(), 100.0f);
    EXPECT_FLOAT_EQ(quads[0].centreY(), 50.0f);
    EXPECT_FLOAT_EQ(quads[0].width(), 32.0f);
    EXPECT_EQ(quads[0].colour[0], 0x80FFFFFFu);
    EXPECT_EQ(quads[0].priority, 0x8000);
    ASSERT_TRUE(missing.IsLoaded());
    EXPECT_EQ(missing.texture, -1);
    missing.DrawIcon(10.0f, 10.0f, 32.0f, 0x8000);
    // The list still holds the icon's quad from the first draw, so an unchanged count of 1 is the
    // proof.
    EXPECT_EQ(zelk_test::batched_quads().size(), 1u) << "nothing more was drawn";
    EXPECT_EQ(missing.draws, 1) << "the draw is still recorded";
}

}  // namespace file_pause_item_test
}  // namespace
