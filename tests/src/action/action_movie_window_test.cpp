#include "src/action/action_movie_window.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "src/mission/title_services.h"

#include <algorithm>
#include <new>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/gallery_scene_list.h"
#include "src/action/screen_fade.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/main/system_state.h"
#include "src/mission/mission_globals.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/menu_cursor.h"
#include "src/save_data/system_data.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/held_mode.h"

namespace {

using Window = CActionMovieWindow;

constexpr uint32_t kUp = kMovieWindowPadUp;
constexpr uint32_t kDown = kMovieWindowPadDown;
constexpr uint32_t kLeft = kMovieWindowPadLeft;
constexpr uint32_t kRight = kMovieWindowPadRight;

// An open movie scene with its own parameter 54, so that each scenario is a scene of its own.
CScenarioManager::Scenario Scene(int32_t n, const char* thumbnail = nullptr) {
    CScenarioManager::Scenario s;
    s.kind = kMovieScenarioKind;
    s.open = true;
    s.ints[54] = n;
    s.ints[47] = 0;
    s.word2 = 0x100u + static_cast<uint32_t>(n);
    if (thumbnail != nullptr) s.texts[27] = thumbnail;
    return s;
}

// The gallery's layout: eight parts; part 2 holds the chapter rows (38-40), the arrow places (41, 42), the
// scene cells (43-54) and the scroll-bar corners (55, 56), part 3 the scroll-bar sizes (1, 2), part 1 the
// title text nodes, part 6 the two arrows. The second chapter row sits at (200, 230).
zelk_test::CsbProjectSpec GalleryLayout() {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    std::vector<int> part2;
    for (int n = 38; n <= 56; ++n) part2.push_back(n);
    for (int o = 0; o < 8; ++o) {
        if (o == 1) p.objects.push_back(zelk_test::csb_tree({7, 9}, kCsbNodeText));
        else if (o == 2) p.objects.push_back(zelk_test::csb_tree(part2));
        else if (o == 3) p.objects.push_back(zelk_test::csb_tree({1, 2}, kCsbNodeGroup));
        else if (o == 6) p.objects.push_back(zelk_test::csb_tree({1, 2}));
        else p.objects.push_back(zelk_test::csb_tree({1}));
        p.objects.back().anims.push_back(zelk_test::CsbAnimSpec{1, 0, 0, {}});
        p.objects.back().anims.push_back(zelk_test::CsbAnimSpec{2, 0, 0, {}});
    }
    auto& rows = p.objects[2].nodes;
    rows[2].x = 200.0f;  // node 39
    rows[2].y = 230.0f;
    // The scroll bars run 20 wide and 300 high from their corners.
    for (int n : {1, 2}) {
        p.objects[3].nodes[static_cast<size_t>(n)].x = 20.0f;
        p.objects[3].nodes[static_cast<size_t>(n)].y = 300.0f;
    }
    return p;
}

class MovieWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pScenarioManager = &scenarios;
        g_pSystemData = &system;
        scenarios.ready_files[0] = reinterpret_cast<CFileBase*>(0x1000);
        ClearSubmittedSpriteCommands();
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
    }
    void TearDown() override {
        manager.DestroyAll();
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        ClearSystemState();
        ScreenFadeReset();  // the replay's fade is game-wide
        g_pActionManager = nullptr;
        g_pScenarioManager = nullptr;
        g_pSystemData = nullptr;
        ClearEventReplayList();
        g_MissionGlobals = MissionGlobalsStandIn{};
        ClearSubmittedSpriteCommands();
        for (MenuCursorSlot& s : g_MenuCursorSlots) s = MenuCursorSlot{};
    }
    // Chapter i of the table gets scenes[i] scenes (its flag group starts with the first of them).
    void AddChapters(const std::vector<int32_t>& scenes) {
        for (size_t i = 0; i < scenes.size(); ++i) {
            CScenarioManager::Group g;
            g.number = 0x301 + static_cast<uint32_t>(i);
            g.kind = kGalleryGroupKind;
            for (int32_t k = 0; k < scenes[i]; ++k) g.scenarios.push_back(Scene(k, k == 0 ? "tm_s01" : nullptr));
            if (!g.scenarios.empty()) g.scenarios[0].flagName = MovieChapterTable[i].flagGroup;
            scenarios.m_groups.push_back(std::move(g));
        }
    }
    Window* Open(int32_t mode = 0) {
        window = dynamic_cast<Window*>(CreateAction(kMovieWindowActionId, nullptr));
        EXPECT_NE(window, nullptr);
        if (window == nullptr) return nullptr;
        window->Setup(mode);
        for (int i = 0; i < 4; ++i) Frame();
        return window;
    }
    // Marks every thumbnail loader as having loaded its texture.
    void ThumbnailsLoaded() {
        int32_t texture = 100;
        for (const auto* list : {&window->GetChapterThumbnails(), &window->GetSceneThumbnails()})
            for (CFileTexture* t : *list) {
                t->result = 1;
                t->texture = texture++;
            }
    }
    // One frame with the buttons held (pressed too when fresh).
    void Frame(uint32_t held = 0, bool fresh = true) {
        pads[0].held = held;
        pads[0].pressed = fresh ? held : 0;
        g_pInputDeviceManager->PreUpdate();
        window->PostUpdate();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
        g_pInputDeviceManager->PostUpdate();
        // What the frame asked to load arrives (the thumbnails are missing: they fail); the layouts step.
        zelk_test::CseProjects::Pump();
        zelk_test::CseProjects::Frames(1);
    }
    // A press, then the frame that takes the handler it asked for.
    void Press(uint32_t buttons) {
        Frame(buttons);
        Frame();
    }
    void Cursor(int32_t pageTop, int32_t column, int32_t row) const {
        EXPECT_EQ(window->GetPageTop(), pageTop);
        EXPECT_EQ(window->GetColumn(), column);
        EXPECT_EQ(window->GetRow(), row);
    }
    static uint32_t Confirm() { return 1u << ConfirmButtonIndex; }
    static uint32_t Cancel() { return 1u << CancelButtonIndex; }

    CActionManager manager;
    CScenarioManager scenarios;
    CSystemData system;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    Window* window = nullptr;
    zelk_test::CseProjects projects{{{"pjs_kaisou", GalleryLayout()}}};
    zelk_test::ScopedBatchList batch;
};

TEST_F(MovieWindowTest, OpensOnTheChapterListAndLoadsItsThumbnails) {
    AddChapters({2, 1});
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(window->IsBuilt());
    EXPECT_TRUE(window->IsChapterListShown());
    EXPECT_EQ(window->GetHandler(), &Window::ChapterInput);
    EXPECT_EQ(window->GetChapterCount(), 2);
    ASSERT_EQ(window->GetChapterThumbnails().size(), 2u);
    EXPECT_EQ(std::string(window->GetChapterThumbnails()[0]->path),
              std::string("data/2d/cse/movie/") + MovieChapterTable[0].thumbnail + ".dds");
    // The first scene's thumbnail is named "tm_s01": its first three characters are skipped; the
    // second scene has none.
    ASSERT_EQ(window->GetSceneThumbnails().size(), 2u);
    EXPECT_STREQ(window->GetSceneThumbnails()[0]->path, "data/2d/cse/movie/s01.dds");
    EXPECT_STREQ(window->GetSceneThumbnails()[1]->path, "data/2d/cse/movie/p59.dds");
    EXPECT_EQ(window->GetChapterBadges().size(), 3u);
    EXPECT_EQ(window->GetSceneBadges().size(), 2u);
    // Every scene is new: the badges of both chapters and of both scenes are shown, the third row's not.
    EXPECT_FALSE(window->GetChapterBadges()[0]->IsHidden());
    EXPECT_FALSE(window->GetChapterBadges()[1]->IsHidden());
    EXPECT_TRUE(window->GetChapterBadges()[2]->IsHidden());
    EXPECT_FALSE(window->GetSceneBadges()[1]->IsHidden());
}

TEST_F(MovieWindowTest, WithTwoChaptersTheCursorMovesBetweenRowsAndNeverScrolls) {
    AddChapters({1, 1});
    ASSERT_NE(Open(), nullptr);
    ThumbnailsLoaded();
    Frame(kDown);
    EXPECT_EQ(window->GetChapterCursor(), 1);
    ThumbnailsLoaded();  // the new chapter's scene thumbnails
    Frame(kDown);
    EXPECT_EQ(window->GetChapterCursor(), 1);
    EXPECT_EQ(window->GetChapterTop(), 0);
    Frame(kUp);
    Frame(kUp);
    EXPECT_EQ(window->GetChapterCursor(), 0);
    EXPECT_EQ(window->GetChapterTop(), 0);
}

TEST_F(MovieWindowTest, TheChapterListScrollsPastThreeRows) {
    AddChapters({1, 1, 1, 1, 1});
    ASSERT_NE(Open(), nullptr);
    for (int i = 0; i < 6; ++i) {
        ThumbnailsLoaded();
        Frame(kDown);
    }
    EXPECT_EQ(window->GetChapterCursor(), 2);
    EXPECT_EQ(window->GetChapterTop(), 2);
    EXPECT_EQ(window->GetCursorChapterRow(), 4);
    // The chapter arrows hide the down arrow at the end of the list and show the up arrow.
    EXPECT_NE(window->GetChapterArrows()->FindNode(0x60002)->flags & kCseNodeForcedHidden, 0u);
    EXPECT_EQ(window->GetChapterArrows()->FindNode(0x60001)->flags & kCseNodeForcedHidden, 0u);
    ThumbnailsLoaded();
    Frame(kUp);
    EXPECT_EQ(window->GetChapterCursor(), 1);
    EXPECT_EQ(window->GetChapterTop(), 2);
}

TEST_F(MovieWindowTest, SceneGridMovesWithinTheExistingCellsAndWrapsOnlyOnAFreshPress) {
    AddChapters({5});
    ASSERT_NE(Open(), nullptr);
    ThumbnailsLoaded();
    Press(Confirm());
    ASSERT_EQ(window->GetHandler(), &Window::SceneInput);
    EXPECT_TRUE(window->IsSceneGridActive());
    for (int i = 0; i < 3; ++i) Frame(kRight);
    Cursor(0, 3, 0);
    // Five scenes are two rows: down from column 3 lands on the only cell of the second row.
    Frame(kDown);
    Cursor(0, 0, 1);
    Frame(kUp);
    Cursor(0, 0, 0);
    for (int i = 0; i < 3; ++i) Frame(kRight);
    // Held right on the last cell of a full row: the repeat does not wrap.
    pads[0].held = kRight;
    for (int i = 0; i < 40; ++i) {
        pads[0].pressed = i == 0 ? kRight : 0;
        g_pInputDeviceManager->PreUpdate();
        window->PostUpdate();
        g_pInputDeviceManager->PostUpdate();
    }
    pads[0].held = 0;
    g_pInputDeviceManager->PreUpdate();
    g_pInputDeviceManager->PostUpdate();
    Cursor(0, 3, 0);
    Frame(kRight);  // a fresh press wraps to the row's first cell
    Cursor(0, 0, 0);
    Frame(kLeft);   // and left on the first cell to the row's last
    Cursor(0, 3, 0);
    Frame(kDown);
    Frame(kDown);   // down on the last row goes to the first
    Cursor(0, 0, 0);
    Frame(kUp);     // up on the first row goes to the last, column clamped
    Cursor(0, 0, 1);
    Press(Cancel());
    EXPECT_EQ(window->GetHandler(), &Window::ChapterInput);
    EXPECT_FALSE(window->IsSceneGridActive());
}

TEST_F(MovieWindowTest, LeftOnTheFirstCellOfASingleShortRowDoesNothing) {
    AddChapters({3});
    ASSERT_NE(Open(), nullptr);
    ThumbnailsLoaded();
    Press(Confirm());
    Frame(kLeft);
    Cursor(0, 0, 0);
    Frame(kRight);
    Frame(kRight);
    Frame(kRight);  // right on the row's last cell wraps to its first
    Cursor(0, 0, 0);
}

TEST_F(MovieWindowTest, LongChaptersScrollTheGridByRowsOfFour) {
    AddChapters({20});
    ASSERT_NE(Open(), nullptr);
    ThumbnailsLoaded();
    Press(Confirm());
    for (int i = 0; i < 4; ++i) Frame(kDown);
    Cursor(8, 0, 2);  // row 4 of 5 shown as the page's last row
    EXPECT_EQ(window->GetSceneBadges().size(), 20u);
    EXPECT_TRUE(window->GetSceneBadges()[0]->IsHidden());     // above the page
    EXPECT_FALSE(window->GetSceneBadges()[8]->IsHidden());
    EXPECT_FALSE(window->GetSceneBadges()[19]->IsHidden());
    Frame(kDown);  // the last row: a fresh press wraps to the top
    Cursor(0, 0, 0);
    Frame(kUp);
    Cursor(8, 0, 2);
}

TEST_F(MovieWindowTest, ConfirmingASceneQueuesItAndStartsTheReplayOnceTheFadeIsDone) {
    AddChapters({1, 3});
    ASSERT_NE(Open(), nullptr);
    ThumbnailsLoaded();
    Frame(kDown);
    ThumbnailsLoaded();
    Press(Confirm());
    Frame(kRight);
    Frame(Confirm());
    EXPECT_EQ(g_eventReplayList.count, 1u);
    EXPECT_EQ(g_eventReplayList.entries[0].scenarioId, 0x3020001u);
    EXPECT_EQ(GetMissionSpecialFlag(), 0u);  // queued, not started
    EXPECT_EQ(g_MissionGlobals.galleryReplayFlag, 1);
    EXPECT_EQ(window->GetSelection(), 0x101);
    // The title starts the chosen scene's scenario when the gallery was opened from it.
    EXPECT_EQ(GetCurrentChapterScenario(), int32_t(0x3020001u));
    const int32_t* saved = LoadMenuCursor(1);
    EXPECT_EQ(std::vector<int32_t>(saved, saved + 6), (std::vector<int32_t>{0, 0, 1, 0, 1, 0}));
    // The scene thumbnails were kept; they hold the closing until all have loaded.
    window->GetSceneThumbnails()[0]->result = 0;
    Frame();
    ASSERT_EQ(window->GetHandler(), &Window::Closing);
    Frame();
    EXPECT_EQ(window->GetHandler(), &Window::Closing);
    ThumbnailsLoaded();
    Frame();
    Frame();
    ASSERT_EQ(window->GetHandler(), &Window::StartReplayState);
    for (int i = 0; i < 40 && GetMissionSpecialFlag() == 0; ++i) {
        ScreenFadeUpdate();
        Frame();
    }
    EXPECT_EQ(GetMissionSpecialFlag(), 1u);  // the replay runs the queued scene
    EXPECT_EQ(GetReplayScenario(), 0x3020001u);
    EXPECT_FALSE(window->IsBuilt());
    EXPECT_EQ(window->GetLayout(), nullptr);
    g_MissionGlobals.specialFlag = 0;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(GetMissionSpecialFlag(), 0u);  // started once

    // Back from the replay: the home menu asks the window, which reopens on the same chapter and scene.
    EXPECT_EQ(window->GetResult(), 0);  // no replay running: nothing changes
    g_MissionGlobals.specialFlag = 1;
    EXPECT_EQ(window->GetResult(), 1);
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(window->GetHandler(), &Window::SceneInput);
    EXPECT_EQ(window->GetCursorChapterRow(), 1);
    Cursor(0, 1, 0);
    EXPECT_TRUE(window->IsSceneGridActive());
    EXPECT_EQ(g_MissionGlobals.galleryReplayFlag, 0);
}

TEST_F(MovieWindowTest, PlayAllQueuesTheChapterAndReturnsToTheChapterList) {
    AddChapters({3});
    ASSERT_NE(Open(), nullptr);
    ThumbnailsLoaded();
    Frame(kMovieWindowPlayAllButton);
    EXPECT_EQ(g_MissionGlobals.playAllFlag, 1);
    EXPECT_EQ(g_eventReplayList.count, 3u);
    EXPECT_TRUE(window->GetSceneThumbnails().empty());
    for (int i = 0; i < 40 && GetMissionSpecialFlag() == 0; ++i) {
        ScreenFadeUpdate();
        Frame();
    }
    ASSERT_EQ(GetMissionSpecialFlag(), 1u);
    ASSERT_EQ(window->GetResult(), 1);
    EXPECT_TRUE(window->GetPlayAll());
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(window->GetHandler(), &Window::ChapterInput);
    EXPECT_FALSE(window->GetPlayAll());
    EXPECT_EQ(g_MissionGlobals.playAllFlag, 0);
    EXPECT_FALSE(window->IsSceneGridActive());
}

TEST_F(MovieWindowTest, CancelClosesTheWindow) {
    AddChapters({1});
    ASSERT_NE(Open(), nullptr);
    ThumbnailsLoaded();
    EXPECT_EQ(window->IsClosed(), 0);
    Press(Cancel());
    Frame();
    EXPECT_EQ(window->IsClosed(), 1);
    EXPECT_EQ(window->GetSelection(), -1);
    EXPECT_EQ(GetMissionSpecialFlag(), 0u);
    EXPECT_EQ(g_eventReplayList.count, 0u);
    // Opened again, the same window is open until it is closed again.
    window->Setup(0);
    EXPECT_EQ(window->IsClosed(), 0);
}

TEST_F(MovieWindowTest, ThumbnailsThatFailToLoadHoldTheClosingAndAreNotDrawn) {
    AddChapters({2});
    ASSERT_NE(Open(), nullptr);
    // The thumbnail files are missing: every load failed.
    EXPECT_EQ(window->CanClose(), 0);
    Press(Cancel());
    Frame();
    EXPECT_EQ(window->IsClosed(), 0);
    batch.clear();
    window->Draw();
    for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads()) EXPECT_NE(q.priority, 0x8000u);  // no thumbnail
}

TEST_F(MovieWindowTest, DrawsTheVisibleThumbnailsWithTheCursorRowBrighter) {
    AddChapters({2, 1, 1, 1});
    ASSERT_NE(Open(), nullptr);
    ThumbnailsLoaded();
    Frame(kDown);
    ThumbnailsLoaded();
    batch.clear();
    window->Draw();
    std::vector<uint32_t> chapterAlpha;
    std::vector<zelk_test::DrawnQuad> boxes;
    bool sawSecondRow = false;
    for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads()) {
        if (q.priority != 0x8000u) {
            boxes.push_back(q);
            continue;
        }
        EXPECT_EQ(q.width(), 160.0f);
        if (q.texture < 104) chapterAlpha.push_back(q.colour[0] >> 24);
        if (q.texture == 101) {
            sawSecondRow = true;
            EXPECT_EQ(q.centreX(), 200.0f);
            EXPECT_EQ(q.centreY(), 230.0f);
        }
    }
    EXPECT_TRUE(sawSecondRow);
    EXPECT_EQ(chapterAlpha, (std::vector<uint32_t>{160, 255, 160}));  // three visible rows of four
    // Two scroll bars of six pieces; the chapter bar's thumb shows 3 of 4 rows of its 296-high track.
    ASSERT_EQ(boxes.size(), 12u);
    const auto thumb = std::find_if(boxes.begin(), boxes.end(), [](const zelk_test::DrawnQuad& q) { return q.colour[0] == 0xFFC0C0C0u; });
    ASSERT_NE(thumb, boxes.end());
    EXPECT_FLOAT_EQ(thumb->height(), 296.0f * 3.0f / 4.0f);
    // The button guide of the chapter list.
    ClearSubmittedSpriteCommands();
    Frame();
    ASSERT_EQ(GetSubmittedSpriteCommands().size(), 1u);
    const int32_t* words = GetSubmittedSpriteCommands()[0].words;
    EXPECT_EQ(std::vector<int32_t>(words, words + 6), (std::vector<int32_t>{3, 70, 0, 22, 1, 15}));
}

TEST_F(MovieWindowTest, FromTheTitleScreenItRebuildsTheStoryStateAndKillsItselfWhenClosed) {
    AddChapters({1});
    system.m_clearMarks = 1;
    ASSERT_NE(Open(1), nullptr);
    EXPECT_EQ(CScenarioState::TestNamedFlag(6, 1), 1);
    ASSERT_EQ(scenarios.m_advances.size(), 1u);
    EXPECT_EQ(scenarios.m_advances[0].first, "最終章");
    EXPECT_EQ(window->GetChapterThumbnails().size(), 1u);  // loaded by the opening in this mode
    ThumbnailsLoaded();
    Press(Cancel());
    Frame();
    EXPECT_EQ(window->IsClosed(), 1);
    EXPECT_EQ(GetCurrentChapterScenario(), -1);  // closed without a choice: the title goes back to its menu
    Frame();
    Frame();
    EXPECT_NE(window->GetFlags() & kActionFlagKilled, 0u);
    EXPECT_EQ(CScenarioState::TestNamedFlag(6, 1), 0);  // cleared by the clean-up
}

// The 2-D heap has only holes smaller than the chapter list when the window is created: the window
// opens with no list and no chapters, and its input and drawing run without one.
TEST_F(MovieWindowTest, WithoutMemoryForItsListTheWindowOpensEmpty) {
    AddChapters({2, 1});
    std::vector<void*> filler;
    filler.reserve(4096);
    std::vector<void*> small;
    small.reserve(4096);
    const uint32_t savedTop = vqd::g_heap_category_stack.top;
    vqd::g_heap_category_stack.top = 1;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x2800), 0u);
    vqd::g_library_context->main_thread_id = uint64_t(syscall(SYS_gettid));
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    while (filler.size() < filler.capacity())
        if (void* p = ::operator new(size_t(1) << 20, std::nothrow)) filler.push_back(p);
        else break;
    // Blocks of 4 KiB side by side; every other one is given back, so no free run reaches the list's size.
    while (small.size() < small.capacity())
        if (void* p = ::operator new(size_t(1) << 12, std::nothrow)) small.push_back(p);
        else break;
    for (size_t size : {size_t(256), size_t(16)})
        while (filler.size() < filler.capacity())
            if (void* p = ::operator new(size, std::nothrow)) filler.push_back(p);
            else break;
    for (size_t i = 0; i < small.size(); i += 2) {
        ::operator delete(small[i]);
        small[i] = nullptr;
    }
    vqd::heap_pop_category();
    window = dynamic_cast<Window*>(CreateAction(kMovieWindowActionId, nullptr));
    vqd::g_library_context->main_thread_id = 0;
    for (void* p : filler) ::operator delete(p);
    for (void* p : small) ::operator delete(p);
    EXPECT_GE(small.size(), 4u);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetList(), nullptr);

    window->Setup(0);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_TRUE(window->IsBuilt());
    EXPECT_EQ(window->GetChapterCount(), 0);
    EXPECT_TRUE(window->GetChapterThumbnails().empty());
    EXPECT_TRUE(window->GetSceneThumbnails().empty());
    Press(kDown);
    Press(Confirm());
    EXPECT_EQ(window->GetSelection(), -1);
    window->Draw();
    // The window lives in the game heap: it goes before the heap does.
    window->DestroyNow();
    window = nullptr;
    // The frame's play list was taken from this heap too; later tests start a new one after it goes.
    CseResetPlayTable(0);
    vqd::heap_shutdown();
    vqd::heap_release_tracking_table();
    vqd::g_heap_category_stack.top = savedTop;
}

}  // namespace

// Driven by the manager's frame, the gallery builds its chapter list in the modes it lives under, mode 17
// among them, and holds still under a popup or a menu window.
TEST_F(MovieWindowTest, TheGalleryStepsThroughTheFrameInTheModesItLivesUnder) {
    AddChapters({2, 1});
    const struct {
        uint32_t mode;
        bool steps;
    } cases[] = {{0, true}, {17, true}, {3, false}, {12, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        if (c.mode != 0) zelk_test::HoldMode(manager, c.mode);
        window = dynamic_cast<Window*>(CreateAction(kMovieWindowActionId, nullptr));
        ASSERT_NE(window, nullptr);
        window->Setup(0);
        for (int i = 0; i < 4; ++i) {
            manager.RunFrame();
            zelk_test::CseProjects::Pump();
            zelk_test::CseProjects::Frames(1);
        }
        EXPECT_EQ(window->IsBuilt(), c.steps);
        window->DestroyNow();
        window = nullptr;
        if (c.mode != 0) zelk_test::ReleaseMode(manager);
    }
}
