/*
 * Runs the credits roll one update at a time against a small pack written to disk, and checks
 * which pages are resident, when they retire, and how the lead-in, pausing, skipping and drawing
 * behave. A test writes the pack first, then creates the roll through the action system, then
 * steps it with a helper that finishes pending reads, presents one frame of pad input and updates
 * the roll. The pack path is relative, so the fixture works from inside its own directory and
 * returns to the old one afterwards.
 */
#include "src/action/action_staff_roll.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/file/file_archive.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/mission/mission_globals.h"
#include "src/msg/language_index.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/par_writer.h"

namespace {

class StaffrollTest : public file_test::Loaders {
protected:
    // The old working directory is saved before the change so that TearDown can go back to it. The
    // base SetUp has to run first because dir is used here. The input manager is not kept in a
    // member; TearDown deletes it through g_pInputDeviceManager.
    void SetUp() override {
        Loaders::SetUp();
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        g_pActionManager = &actions;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
    }
    // The actions go first, while the input manager and the file loaders still exist. The library
    // context then drops its pointer to pads, which dies with the fixture. The directory is
    // restored before the base class tears down.
    void TearDown() override {
        actions.DestroyAll();
        actions.FlushDestroyQueue();
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        g_MissionGlobals = MissionGlobalsStandIn{};
        g_ScreenFade = ScreenFadeState{};
        g_pActionManager = nullptr;
        ASSERT_EQ(chdir(cwd), 0);
        Loaders::TearDown();
    }
    // The credits pack with its page files (all 36 unless told which are missing).
    void WritePack(const std::vector<int>& missing = {}) {
        std::vector<zelk_test::ParMember> members;
        for (int n = 1; n <= 36; ++n) {
            bool skip = false;
            for (int m : missing) skip = skip || m == n;
            if (skip) continue;
            char name[64];
            std::snprintf(name, sizeof name, "2d_mn_staffroll_%02d.dds", n);
            // Page n holds sixteen bytes of value n, so the payloads differ from page to page.
            members.push_back(zelk_test::ParMember{name, std::string(16, char(n)), 0, -1});
        }
        dir.write("data/staffrollpar/staffroll_en.par", zelk_test::write_par(members));
    }
    CActionStaffroll* Make() {
        auto* roll = dynamic_cast<CActionStaffroll*>(CreateAction(kStaffrollActionId, nullptr));
        EXPECT_NE(roll, nullptr);
        return roll;
    }
    // Page file numbers now resident, slot by slot.
    static std::vector<std::string> Slots(const CActionStaffroll* roll) {
        std::vector<std::string> names;
        for (uint32_t s = 0; s < 3; ++s) {
            // An empty slot and a texture without a name both become an empty string, so the
            // result has three entries in slot order whatever is loaded.
            const CFileTexture* t = roll->GetSlot(s);
            names.emplace_back(t != nullptr && t->fileName != nullptr ? t->fileName : "");
        }
        return names;
    }
    void Frame(CActionStaffroll* roll, uint32_t pressed = 0) {
        // Every read asked for before this frame completes now, however busy the machine is: the tests
        // count frames, not time.
        files->WaitAll();
        files->Update();
        // The press lasts for a single update. It is cleared afterwards, so a following Frame
        // without a button sees none held over.
        pads[0].pressed = pressed;
        roll->Update();
        pads[0].pressed = 0;
    }
    char cwd[4096] = {};
    CActionManager actions;
    vqd::pad_state pads[vqd::kPadStateCount] = {};
};

TEST_F(StaffrollTest, ThePackIsAlwaysTheEnglishOneAndTheFirstThreePagesLoad) {
    LanguageIndexStandIn = 0;
    WritePack();
    CActionStaffroll* roll = Make();
    // The language changes after the roll exists; the pack path checked below must still be the
    // English one.
    LanguageIndexStandIn = 3;
    ASSERT_NE(g_pStaffrollPack, nullptr);
    EXPECT_STREQ(g_pStaffrollPack->path, "data/staffrollpar/staffroll_en.par");
    EXPECT_EQ(Slots(roll), (std::vector<std::string>{"2d_mn_staffroll_01.dds", "2d_mn_staffroll_02.dds",
                                                      "2d_mn_staffroll_03.dds"}));
    // 36 pages of 1024 units over 25920 updates gives about 1.422 units per update.
    EXPECT_FLOAT_EQ(roll->GetScrollSpeed(), 36.0f * 1024.0f / 25920.0f);
    EXPECT_NEAR(roll->GetScrollPos(), -256.0f, 0.001f);
    roll->DestroyNow();
    EXPECT_EQ(g_pStaffrollPack, nullptr);
}

TEST_F(StaffrollTest, PagesRetireInTurnAndEachBringsThePageThreeOn) {
    WritePack();
    CActionStaffroll* roll = Make();
    std::vector<std::string> requested;
    std::vector<float> retiredAt;
    uint32_t lastIndex = 0;
    // From -256 to 37888 is 38144 units, about 26820 updates at 1.422 each, so 30000 leaves room
    // for the lead-in as well. The limit also stops the test if the roll never ends. The lookup by
    // id keeps a finished roll from being updated again.
    for (int i = 0; i < 30000 && GetActionById(kStaffrollActionId) != nullptr; ++i) {
        Frame(roll);
        if (roll->GetPageIndex() != lastIndex) {
            lastIndex = roll->GetPageIndex();
            retiredAt.push_back(roll->GetScrollPos());
            // Page k (from 0) lives in slot k % 3. When the index becomes 1, page 0 has just
            // retired, and slot 0 should already hold the fourth file, which is why n + 4 is
            // expected below.
            const CFileTexture* t = roll->GetSlot((lastIndex - 1) % 3);
            requested.emplace_back(t != nullptr && t->fileName != nullptr ? t->fileName : "");
        }
    }
    EXPECT_EQ(GetActionById(kStaffrollActionId), nullptr);  // ended by itself after the last page
    ASSERT_EQ(retiredAt.size(), 36u);
    for (uint32_t n = 0; n <= 32; ++n) {
        char want[64];
        std::snprintf(want, sizeof want, "2d_mn_staffroll_%02u.dds", n + 4);
        EXPECT_EQ(requested[n], want) << n;
    }
    // Pages 33-35 retire without a new request: the slot still holds the page just retired.
    EXPECT_EQ(requested[33], "2d_mn_staffroll_34.dds");
    EXPECT_EQ(requested[35], "2d_mn_staffroll_36.dds");
    EXPECT_GE(retiredAt[35], 37888.0f);
    // The position grows by about 1.422 per update, so the last page, due at 37 * 1024 = 37888,
    // must retire less than 2 units past that point.
    EXPECT_LT(retiredAt[35], 37888.0f + 2.0f);
}

TEST_F(StaffrollTest, APageThatCannotBeReadIsPassedOverNotWaitedOn) {
    // File 5 is asked for when the second page retires. A roll that waited for it would still be
    // registered after 30000 updates.
    WritePack({5});
    CActionStaffroll* roll = Make();
    for (int i = 0; i < 30000 && GetActionById(kStaffrollActionId) != nullptr; ++i) Frame(roll);
    EXPECT_EQ(GetActionById(kStaffrollActionId), nullptr);
}

TEST_F(StaffrollTest, WithoutMusicTheRollStillStarts) {
    WritePack();
    CActionStaffroll* roll = Make();
    EXPECT_EQ(roll->GetMusic(), kStaffrollNoMusic);  // no stream system here
    // The lead-in must be over within 185 updates even though there is no music to start with.
    for (int i = 0; i < 185; ++i) Frame(roll);
    EXPECT_EQ(roll->IsStarted(), 1);
}

TEST_F(StaffrollTest, PausingHoldsTheLeadIn) {
    WritePack();
    CActionStaffroll* roll = Make();
    roll->SetPaused(1);
    // 300 updates is well beyond the 185 that are enough when not paused, so a lead-in that kept
    // counting would show up here.
    for (int i = 0; i < 300; ++i) Frame(roll);
    EXPECT_NEAR(roll->GetScrollPos(), -256.0f, 0.001f);
    EXPECT_EQ(roll->IsStarted(), 0);
    roll->SetPaused(0);
    for (int i = 0; i < 185; ++i) Frame(roll);
    EXPECT_EQ(roll->IsStarted(), 1);
}

TEST_F(StaffrollTest, SkipNeedsPermissionAndFadesOutFor60Updates) {
    struct Case {
        uint32_t special;
        uint32_t button;
        bool skips;
    };
    const Case kCases[] = {
        {0, 0x100, false},                         // not allowed
        {1, 0x100, true},                          // start
        {1, 1u << CancelButtonIndex, true},        // cancel
        {1, 1u << ConfirmButtonIndex, false},      // another button
    };
    WritePack();
    for (const Case& c : kCases) {
        g_MissionGlobals.specialFlag = c.special;
        CActionStaffroll* roll = Make();
        // The button is released again after this update, so the later press is a new one and not
        // this one carried through the lead-in.
        Frame(roll, c.button);  // in the lead-in: ignored
        EXPECT_EQ(roll->GetSkipFrames(), 0);
        while (roll->IsStarted() == 0) Frame(roll);
        Frame(roll, c.button);
        EXPECT_EQ(roll->GetSkipFrames(), c.skips ? 60 : 0) << c.button;
        if (c.skips) {
            Frame(roll, c.button);  // a further press changes nothing
            EXPECT_EQ(roll->GetSkipFrames(), 59);
            // The counter goes from 59 to 1 here and the roll must still exist. The next update
            // takes it to 0 and removes the roll, 60 updates after the press.
            for (int i = 0; i < 58; ++i) Frame(roll);
            EXPECT_NE(GetActionById(kStaffrollActionId), nullptr);
            Frame(roll);
            EXPECT_EQ(GetActionById(kStaffrollActionId), nullptr);
        }
        // The roll is removed and the queue emptied before the next case creates another with the
        // same id.
        roll->DestroyNow();
        actions.FlushDestroyQueue();
    }
}

TEST_F(StaffrollTest, AtMostTwoPagesAreDrawnCentredAndClamped) {
    WritePack();
    CActionStaffroll* roll = Make();
    zelk_test::ScopedBatchList batch;
    for (int i = 0; i < 180 + 1200 && GetActionById(kStaffrollActionId) != nullptr; ++i) {
        Frame(roll);
        // Clearing before Draw makes the count cover one frame only; otherwise quads from earlier
        // frames would add up past two.
        batch.clear();
        roll->Draw();
        const auto quads = zelk_test::batched_quads();
        EXPECT_LE(quads.size(), 2u);
        for (const zelk_test::DrawnQuad& q : quads) {
            EXPECT_FLOAT_EQ(q.centreX(), 640.0f);
            // Centred on 640 with a width of 1024, a page spans x from 128 to 1152.
            EXPECT_FLOAT_EQ(q.width(), 1024.0f);
            EXPECT_EQ(q.priority, 0x5000u);
        }
    }
    // Position 1200 or so: page 0's bottom edge and page 1 are on screen.
    batch.clear();
    roll->Draw();
    EXPECT_EQ(zelk_test::batched_quads().size(), 2u);
}

}  // namespace
