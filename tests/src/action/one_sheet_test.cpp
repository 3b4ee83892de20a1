#include "src/action/action_one_sheet.h"

#include <gtest/gtest.h>

#include <string>

#include "src/action/action_manager.h"
#include "src/action/action_root.h"
#include "src/file/file_texture.h"
#include "src/file/first_load.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/language_index.h"
#include "src/render_target/render_target.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/par_writer.h"

namespace {

class OneSheetTest : public file_test::Loaders {
protected:
    void SetUp() override {
        Loaders::SetUp();
        g_pActionManager = &manager;
        CurrentMissionStandIn = &mission;
        SetLanguageIndex(3);
        // The pictures of the English folder; "firstload_cesa" is missing.
        pack = zelk_test::write_par({{"firstload_kokuchi.dds", zelk_test::small_dds(1)},
                                     {"firstload_fiction.dds", zelk_test::small_dds(2)},
                                     {"firstload_brix.dds", zelk_test::small_dds(3)}});
        ASSERT_NE(MountInMemory("data/2d/first_load_picture_en", pack), 0u);
    }
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
        CurrentMissionStandIn = nullptr;
        Loaders::TearDown();
    }
    CActionOneSheet* Make(int32_t type) {
        mission.m_desc.type = type;
        auto* sheet = dynamic_cast<CActionOneSheet*>(CreateAction(kOneSheetActionId, nullptr));
        EXPECT_NE(sheet, nullptr);
        if (sheet != nullptr) sheet->Start();
        return sheet;
    }

    CActionManager manager;
    CMission mission;
    std::string pack;
    zelk_test::ScopedBatchList batch;
};

TEST_F(OneSheetTest, ANoticeIsDismissedOneStepBeforeItsDurationEnds) {
    struct Case {
        int32_t type;
        int updates;  // updates while shown until dismissed, at one frame an update
    };
    for (const Case c : {Case{116, 598}, Case{104, 358}, Case{150, 238}}) {
        CActionOneSheet* sheet = Make(c.type);
        ASSERT_NE(sheet, nullptr);
        EXPECT_FALSE(sheet->IsReadyToShow()) << c.type;
        sheet->Update();  // the picture still loading: no time runs
        Pump();
        ASSERT_TRUE(sheet->IsReadyToShow()) << c.type;
        sheet->Update();  // loaded but not open: still no time
        EXPECT_EQ(sheet->GetElapsed(), 0.0f);
        sheet->Open();
        for (int i = 1; i < c.updates; ++i) sheet->Update();
        EXPECT_FALSE(sheet->IsDismissed()) << c.type;
        sheet->Update();
        EXPECT_TRUE(sheet->IsDismissed()) << c.type;
        EXPECT_EQ(sheet->GetElapsed(), float(sheet->GetNotice()->duration - 1)) << c.type;
        // Hidden, it lets the picture go and still answers from its time.
        sheet->Hide();
        EXPECT_EQ(sheet->GetPicture(), nullptr);
        EXPECT_TRUE(sheet->IsDismissed());
        sheet->DestroyNow();
    }
}

TEST_F(OneSheetTest, TheShownPictureIsDrawnCentredOverAWhiteScreen) {
    CActionOneSheet* sheet = Make(116);
    ASSERT_NE(sheet, nullptr);
    Pump();
    EXPECT_STREQ(sheet->GetPicture()->path, "data/2d/first_load_picture_en/firstload_kokuchi.dds");
    sheet->Draw();
    EXPECT_TRUE(zelk_test::batched_quads().empty()) << "nothing before it is opened";
    sheet->Open();
    sheet->Draw();
    const auto quads = zelk_test::batched_quads();
    ASSERT_EQ(quads.size(), 2u);
    // Back to front: the white background (0xE000), then the picture (0xC000).
    EXPECT_EQ(quads[0].priority, 0xE000);
    EXPECT_EQ(quads[0].colour[0], 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(quads[0].width(), CRenderTarget::GetWidth(2));
    EXPECT_EQ(quads[1].priority, 0xC000);
    EXPECT_FLOAT_EQ(quads[1].centreX(), 640.0f);
    EXPECT_FLOAT_EQ(quads[1].centreY(), 360.0f);
    EXPECT_FLOAT_EQ(quads[1].width(), 1280.0f);
    EXPECT_FLOAT_EQ(quads[1].height(), 768.0f);
}

// A notice with nothing to show must not hold its driver: no row for the mission type, or a picture that
// failed to load, answers ready and dismissed; the latter draws only the white background.
TEST_F(OneSheetTest, ANoticeWithNothingToShowIsReadyAndDismissedAtOnce) {
    CActionOneSheet* sheet = Make(145);  // its picture is missing
    ASSERT_NE(sheet, nullptr);
    Pump();
    ASSERT_TRUE(sheet->GetPicture()->IsLoaded());
    EXPECT_TRUE(sheet->IsReadyToShow());
    sheet->Open();
    EXPECT_TRUE(sheet->IsDismissed());
    sheet->Update();
    EXPECT_EQ(sheet->GetElapsed(), 0.0f);
    sheet->Draw();
    ASSERT_EQ(zelk_test::batched_quads().size(), 1u);
    EXPECT_EQ(zelk_test::batched_quads()[0].priority, 0xE000);

    // A type without a row also lets an earlier notice's picture go.
    mission.m_desc.type = 999;
    sheet->Start();
    EXPECT_EQ(sheet->GetNotice(), nullptr);
    EXPECT_EQ(sheet->GetPicture(), nullptr);
    EXPECT_TRUE(sheet->IsReadyToShow());
    EXPECT_TRUE(sheet->IsDismissed());

    // Type 102 passes through: ready and finished, never drawn.
    batch.clear();
    mission.m_desc.type = 102;
    sheet->Start();
    sheet->Open();
    EXPECT_TRUE(sheet->IsReadyToShow());
    EXPECT_TRUE(sheet->IsDismissed());
    sheet->Draw();
    EXPECT_TRUE(zelk_test::batched_quads().empty());
}

TEST_F(OneSheetTest, TheTimeRunsByTheFramesAnUpdateStandsFor) {
    CActionOneSheet* sheet = Make(104);
    ASSERT_NE(sheet, nullptr);
    Pump();
    sheet->Open();
    manager.m_gameSpeed = 2;
    sheet->Update();
    EXPECT_EQ(sheet->GetElapsed(), 1.0f);
    manager.m_gameSpeed = 0;  // taken as one
    sheet->Update();
    EXPECT_EQ(sheet->GetElapsed(), 1.5f);
}

}  // namespace

namespace {

// Two notices of one picture share the first load's preload slot: the first takes the preloaded picture,
// the second finds the slot empty and loads its own.
TEST_F(OneSheetTest, TwoNoticesOfOnePreloadSlotTakeItOnceAndTheSecondLoadsItself) {
    mission.m_kind = 12;  // a mission whose first load keeps notice pictures
    auto* boot = dynamic_cast<CActionFirstLoad*>(CreateAction(kFirstLoadActionId, nullptr));
    ASSERT_NE(boot, nullptr);
    const int32_t preloaded = boot->PictureCount();
    ASSERT_EQ(preloaded, kFirstLoadPictureCount);
    CActionOneSheet* first = Make(104);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(boot->PictureCount(), preloaded - 1);
    EXPECT_NE(first->GetPicture(), nullptr);
    first->Kill();
    manager.FlushDestroyQueue();
    CActionOneSheet* second = Make(147);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(boot->PictureCount(), preloaded - 1);  // nothing left in the slot to take
    EXPECT_NE(second->GetPicture(), nullptr);  // its own, loaded from the file
}

}  // namespace
