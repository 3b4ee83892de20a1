/*
 * Checks who owns what among the after-image objects and how long each lives. The first
 * AddAfterImage on a character draw gives it a manager of its own and brings up the shared action,
 * which steps and draws the trails of the managers registered with it. Handles only watch a trail
 * and read null once it is gone. The tests run frames through the fixture and read the result from
 * the draw log, the handles and the trail counts.
 */
#include <gtest/gtest.h>

#include "src/scene/draw_node.h"
#include "tests/src/stage/afterimg_fixture.h"

namespace {

using AfterImageManager = AfterImageTest;

TEST_F(AfterImageManager, TwoCharactersShareOneActionAndDrawTheirOwnTrails) {
    AfterImageCharacter a(4), b(4);
    // The offset of 100 makes a pose's owner readable from its frame value: a's poses run from 0
    // to 19 and b's from 100 to 119.
    b.SetFrame(100.0f);
    ASSERT_EQ(CActAfterImage::Instance(), nullptr);
    ASSERT_TRUE(a.draw.AddAfterImage(nullptr, a.Desc()));
    ASSERT_TRUE(b.draw.AddAfterImage(nullptr, b.Desc()));
    CActAfterImage* action = CActAfterImage::Instance();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetId(), kAfterImageActionId);
    EXPECT_EQ(manager->GetById(kAfterImageActionId), action);
    EXPECT_EQ(action->ManagerCount(), 2u);
    ASSERT_NE(a.draw.m_afterImages, nullptr);
    ASSERT_NE(b.draw.m_afterImages, a.draw.m_afterImages);
    EXPECT_EQ(a.draw.m_afterImages->TrailCount(), 1u);
    EXPECT_EQ(b.draw.m_afterImages->TrailCount(), 1u);

    for (int f = 0; f < 20; ++f) {
        a.SetFrame(static_cast<float>(f));
        b.SetFrame(100.0f + static_cast<float>(f));
        // Cleared before each frame, so the counts below cover the last frame only. They must
        // match because both trails have the same age and settings.
        AfterImageDrawLog().clear();
        Frame();
    }
    int fromA = 0, fromB = 0;
    for (const AfterImageDrawCall& c : AfterImageDrawLog()) {
        if (c.draw == &a.draw) {
            ++fromA;
            EXPECT_LT(c.frameValue, 100.0f);
        } else {
            ASSERT_EQ(c.draw, &b.draw);
            ++fromB;
            EXPECT_GE(c.frameValue, 100.0f);
        }
    }
    EXPECT_GT(fromA, 0);
    EXPECT_EQ(fromA, fromB);
    // The draws point back at their own palettes after the pass.
    EXPECT_EQ(a.draw.m_palette, a.OwnPalette());
    EXPECT_EQ(b.draw.m_palette, b.OwnPalette());
}

// The kept trails are counted from the newest, which is TrailAt(0). Keeping 1 of 3 leaves
// handles[2] and turns the other two null; a limit above the count, such as 10, removes nothing.
TEST_F(AfterImageManager, KeepFirstKeepsTheNewestTrails) {
    struct Case {
        uint32_t keep;
        uint32_t left;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {10, 3}};
    for (const Case& c : cases) {
        AfterImageCharacter ch(2);
        AfterImageHandle handles[3];
        for (AfterImageHandle& h : handles) ASSERT_TRUE(ch.draw.AddAfterImage(&h, ch.Desc()));
        ch.draw.m_afterImages->KeepFirst(c.keep);
        EXPECT_EQ(ch.draw.m_afterImages->TrailCount(), c.left) << c.keep;
        // handles[2] holds the newest trail; the oldest go first.
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(handles[i].Get() != nullptr, i >= 3 - c.left) << c.keep << " " << i;
        if (c.left > 0) {
            EXPECT_EQ(ch.draw.m_afterImages->TrailAt(0), handles[2].Get());
        }
    }
}

TEST_F(AfterImageManager, AddImageRefusesWhatItCannotStart) {
    AfterImageCharacter ch(4);
    // Made without a draw, so no draw owns it and the test deletes it at the end.
    AfterImageMngr* mngr = AfterImageMngr::Create();
    ASSERT_NE(mngr, nullptr);
    AfterImageCharacter noPalette(4);
    noPalette.draw.m_palette = nullptr;
    AfterImageCharacter noBones(4);
    noBones.draw.m_boneCount = 0;

    struct Case {
        const char* what;
        AfterImageDesc desc;
    };
    AfterImageDesc noSource = ch.Desc();
    noSource.source = nullptr;
    const Case cases[] = {
        {"no source", noSource},
        {"no palette", noPalette.Desc()},
        {"no bones", noBones.Desc()},
        {"unknown kind", ch.Desc(2)},
    };
    for (const Case& c : cases) {
        // A refusal must leave nothing behind: the handle stays null and no trail is counted.
        AfterImageHandle h;
        EXPECT_FALSE(mngr->AddImage(&h, c.desc)) << c.what;
        EXPECT_EQ(h.Get(), nullptr) << c.what;
        EXPECT_EQ(mngr->TrailCount(), 0u) << c.what;
    }
    AfterImageHandle ok;
    EXPECT_TRUE(mngr->AddImage(&ok, ch.Desc(1)));
    // The kind picks the class, 1 for colour and 0 for direct. Casting null gives null, so these
    // checks also prove that the handle was filled.
    EXPECT_NE(dynamic_cast<AfterImageOptionColor*>(ok.Get()), nullptr);
    EXPECT_TRUE(mngr->AddImage(&ok, ch.Desc(0)));
    EXPECT_NE(dynamic_cast<AfterImageOptionDirect*>(ok.Get()), nullptr);
    delete mngr;
}

TEST_F(AfterImageManager, HandleReadsNullOnceItsTrailHasEnded) {
    AfterImageCharacter ch(3);
    AfterImageHandle h;
    AfterImageDesc d = ch.Desc();
    d.recordingFrames = 5;
    ASSERT_TRUE(ch.draw.AddAfterImage(&h, d));
    int frames = 0;
    // The limit of 200 ends the loop if the trail itself does not.
    while (h.Get() != nullptr && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_EQ(ch.draw.m_afterImages->TrailCount(), 0u);
    // 6 recorded poses, then one leaves per update once it is older than the length.
    EXPECT_EQ(frames, 36);
}

TEST_F(AfterImageManager, TrailWhoseHandleHolderWentAwayFadesOutByItself) {
    AfterImageCharacter ch(3);
    {
        AfterImageHandle h;
        AfterImageDesc d = ch.Desc();
        // -1 records without end, so only the stop below lets the trail finish. The next update
        // adds one last pose, and 40 frames are more than enough for it to age out.
        d.recordingFrames = -1;
        ASSERT_TRUE(ch.draw.AddAfterImage(&h, d));
        Frame();
        h.StopAndDetach();
        EXPECT_EQ(h.Get(), nullptr);
    }
    ASSERT_EQ(ch.draw.m_afterImages->TrailCount(), 1u);
    for (int f = 0; f < 40; ++f) Frame();
    EXPECT_EQ(ch.draw.m_afterImages->TrailCount(), 0u);
}

TEST_F(AfterImageManager, StopAllAfterImagesStopsEveryManagersTrails) {
    AfterImageCharacter a(2), b(2);
    AfterImageDesc da = a.Desc(), db = b.Desc();
    da.recordingFrames = db.recordingFrames = -1;
    ASSERT_TRUE(a.draw.AddAfterImage(nullptr, da));
    ASSERT_TRUE(b.draw.AddAfterImage(nullptr, db));
    // The state changes in the next update and not in this call, so a frame has to run before the
    // checks.
    StopAllAfterImages();
    Frame();
    for (CHumanDraw* d : {&a.draw, &b.draw}) {
        auto* trail = static_cast<AfterImageOption*>(d->m_afterImages->TrailAt(0));
        EXPECT_EQ(trail->GetState(), AfterImageOption::kStopped);
        EXPECT_EQ(trail->UsedCount(), 1u);  // the stopping update still records
    }
}

TEST_F(AfterImageManager, LimitAndStopKeepsTheLimitAndStopsThem) {
    AfterImageCharacter ch(2);
    AfterImageDesc d = ch.Desc();
    d.recordingFrames = -1;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(ch.draw.AddAfterImage(nullptr, d));
    // No frame runs after this call, so the test reads m_remaining, which is set at once, instead
    // of the state.
    LimitAndStopHumanAfterImages(&ch.draw, 2);
    ASSERT_EQ(ch.draw.m_afterImages->TrailCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(static_cast<AfterImageOption*>(ch.draw.m_afterImages->TrailAt(i))->m_remaining, 0);
}

TEST_F(AfterImageManager, DestroyingTheActionLeavesTheManagersToTheirDraws) {
    AfterImageCharacter ch(4);
    AfterImageHandle h;
    ASSERT_TRUE(ch.draw.AddAfterImage(&h, ch.Desc()));
    // Kept to show that the later trail reuses this manager instead of making a second one.
    AfterImageMngr* mngr = ch.draw.m_afterImages;
    manager->DestroyAll();
    EXPECT_EQ(CActAfterImage::Instance(), nullptr);
    EXPECT_EQ(GetAfterImageScratch(), nullptr);
    // The manager and its trail are still the draw's.
    EXPECT_FALSE(mngr->m_link.linked());
    EXPECT_EQ(mngr->TrailCount(), 1u);
    EXPECT_NE(h.Get(), nullptr);
    // The next trail brings a new action and registers the manager again.
    ASSERT_TRUE(ch.draw.AddAfterImage(nullptr, ch.Desc()));
    ASSERT_NE(CActAfterImage::Instance(), nullptr);
    EXPECT_EQ(ch.draw.m_afterImages, mngr);
    EXPECT_EQ(CActAfterImage::Instance()->ManagerCount(), 1u);
    // Registering a manager that is already registered reports true and leaves the count at 1.
    EXPECT_TRUE(mngr->EnsureRegistered());
    EXPECT_EQ(CActAfterImage::Instance()->ManagerCount(), 1u);
    EXPECT_EQ(mngr->TrailCount(), 2u);
}

TEST_F(AfterImageManager, DeletingTheDrawTakesItsManagerOutOfTheAction) {
    // Declared outside the block so that it outlives the character and can show that the trail
    // went with it.
    AfterImageHandle h;
    {
        AfterImageCharacter ch(4);
        ASSERT_TRUE(ch.draw.AddAfterImage(&h, ch.Desc()));
        EXPECT_EQ(CActAfterImage::Instance()->ManagerCount(), 1u);
    }
    EXPECT_EQ(CActAfterImage::Instance()->ManagerCount(), 0u);
    EXPECT_EQ(h.Get(), nullptr);
    Frame();  // nothing left to step or draw
    EXPECT_TRUE(AfterImageDrawLog().empty());
}

TEST_F(AfterImageManager, TwoPassesInOneFrameStepOnceAndDrawTheSamePoses) {
    AfterImageCharacter ch(12);
    AfterImageHandle h;
    ASSERT_TRUE(ch.draw.AddAfterImage(&h, ch.Desc()));
    for (int f = 0; f < 12; ++f) {
        ch.SetFrame(static_cast<float>(f));
        Frame();
    }
    auto* trail = static_cast<AfterImageOption*>(h.Get());
    const float now = trail->m_now;
    AfterImageDrawLog().clear();
    ch.SetFrame(12.0f);
    // One update and two passes, so m_now moves by 1 only. The log holds the first pass followed
    // by the second, and entry i pairs with entry half + i. Equal palette addresses show that both
    // passes draw from the same matrices.
    Frame(2);
    EXPECT_EQ(trail->m_now, now + 1.0f);
    const std::vector<AfterImageDrawCall> log = AfterImageDrawLog();
    ASSERT_FALSE(log.empty());
    ASSERT_EQ(log.size() % 2, 0u);
    const size_t half = log.size() / 2;
    for (size_t i = 0; i < half; ++i) {
        EXPECT_EQ(log[i].palette, log[half + i].palette) << i;
        EXPECT_EQ(log[i].frameValue, log[half + i].frameValue) << i;
        EXPECT_EQ(log[i].opacity, log[half + i].opacity) << i;
    }
}

TEST_F(AfterImageManager, DrawNodeRunsInPassEighteen) {
    AfterImageCharacter ch(2);
    ASSERT_TRUE(ch.draw.AddAfterImage(nullptr, ch.Desc()));
    CActAfterImage* action = CActAfterImage::Instance();
    // The other tests call Draw on the action directly and need no node; here one is made to look
    // at its pass mask and registration.
    action->CreateDrawNode();
    CDrawBase* node = action->DrawList().next_owner();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetPassMask(), kAfterImagePassMask);
    EXPECT_EQ(node->GetVisible(), nullptr);
    EXPECT_TRUE(node->IsRegistered());
}

}  // namespace
