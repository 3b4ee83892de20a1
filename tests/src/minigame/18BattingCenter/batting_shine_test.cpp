// The UltraHard card's open cells show the pin-up picture through the shine shader, which takes the last
// cell hit, the picture's shape and the shine's progress.
#include "src/minigame/18BattingCenter/batting_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_resource.h"
#include "tests/src/file/file_fixture.h"
#include "tests/src/minigame/18BattingCenter/batting_tec.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/recording_context.h"

using batting_test::SharedTec;
using batting_test::TecTable;

namespace {

// Loads a real picture file from a temporary directory, which serves as the working directory
// because the game's data paths are relative.
class BattingCardShine : public file_test::Loaders {
protected:
    void SetUp() override {
        file_test::Loaders::SetUp();
        saved = g_Batting;
        g_Batting = MGBattingGlobals{};
        graphics = std::make_unique<zelk_test::ScopedGraphics>(false);
        // The working directory belongs to the whole process, so the old one is kept for TearDown
        // to restore.
        previousDir = std::filesystem::current_path();
        std::filesystem::create_directories(std::filesystem::path(dir.path()) / "data/minigame/batting/picture");
        // A picture wider than tall, so that its height over width cannot pass for the inverse.
        dir.write("data/minigame/batting/picture/pin.dds", zelk_test::sized_dds(8, 4));
        std::filesystem::current_path(dir.path());
        for (const char* name : {"pitch", "type", "batting_item", "billboard_item"})
            tables.push_back(std::make_unique<SharedTec>(("data/minigame/batting/" + std::string(name) + ".tec").c_str(),
                                                         TecTable{{"ITEM"}, {}}));
        // The IMAG value "pin" names the picture file written above, pin.dds; the other tables
        // need no more than an ITEM column.
        tables.push_back(std::make_unique<SharedTec>("data/minigame/batting/pinup.tec",
                                                     TecTable{{"IMAG", "ITEM"}, {{"pin", "x"}}}));
    }
    // Moves back to the previous directory before the base tears down, so the process is not left
    // inside the temporary one.
    void TearDown() override {
        tables.clear();
        std::filesystem::current_path(previousDir);
        graphics.reset();
        g_Batting = saved;
        file_test::Loaders::TearDown();
    }

    MGBattingGlobals saved;
    std::unique_ptr<zelk_test::ScopedGraphics> graphics;
    std::filesystem::path previousDir;
    std::vector<std::unique_ptr<SharedTec>> tables;
};

}  // namespace

TEST_F(BattingCardShine, TheOpenCellsGetTheShinesThreeConstants) {
    MGBattingResource resource;
    ASSERT_TRUE(resource.Load(0));
    ASSERT_TRUE(resource.RequestPicture(0));
    // The request only starts the load; Pump carries it through, and the texture id is read after
    // that.
    Pump();
    ASSERT_TRUE(resource.ArePicturesLoaded());
    const int32_t picture = resource.GetPictureTextureId(0);
    ASSERT_GT(picture, 0);
    const float w = static_cast<float>(vqd::gs_get_texture_width(picture));
    const float h = static_cast<float>(vqd::gs_get_texture_height(picture));
    ASSERT_GT(w, 0.0f);
    ASSERT_NE(w, h);
    {
        // The field lives in an inner block so that it is cleared and destroyed before the
        // resource whose picture it draws is released.
        MGBattingField field;
        ASSERT_EQ(field.BuildLayout(3, nullptr), 1);
        field.pictureIndex = 0;
        MGBattingTarget* cell = field.FindByNumber(7);
        ASSERT_NE(cell, nullptr);
        // Setting the ratio to 1 opens cell 7 alone, so this one cell draws with the shine while
        // the others stay closed.
        auto* flap = &static_cast<MGBattingTargetPannel*>(cell)->flap;
        flap->ratio = 1.0f;
        field.lastPanelPoint[0] = 0.5f, field.lastPanelPoint[1] = 0.3f;
        field.StartShine();
        // Thirty updates bring shineTime to 0.5, or 1/60 each, although the argument is 0: the
        // shine's clock does not follow that value.
        for (int i = 0; i < 30; ++i) field.Update(0.0f);
        ASSERT_NEAR(field.shineTime, 0.5f, 1e-4f);

        zelk_test::recording_context recorder;
        const uint16_t pixelShader = recorder.context()->ps_index;
        field.Draw2D();
        const auto* r = recorder.context()->ps_registers;
        // For the 8 by 4 picture the aspect is 0.5, so the second constant starts with sqrt(1.25)
        // * 0.5 * 1.1, about 0.615. The first carries the last hit point and the aspect.
        const float aspect = h / w;
        const float expected[3][4] = {{0.5f, 0.3f, 1.0f, aspect},
                                      {std::sqrt(aspect * aspect + 1.0f) * field.shineTime * 1.1f, -10.0f, 0.0f, 0.0f},
                                      {2.0f, 1.5f, 0.0f, 0.0f}};
        // The three constants sit in consecutive pixel shader registers, 208 to 210.
        for (int32_t k = 0; k < 3; ++k)
            for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(r[208 + k].v[i], expected[k][i]) << k << "," << i;
        EXPECT_EQ(recorder.context()->ps_index, pixelShader) << "the closed cells' edges draw with what was bound";
        field.Clear();
    }
    resource.Release();
}
