#include "tests/src/minigame/16Shogi/shogi_flow_fixture.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"

using namespace mng_shogi;
using shogi_test::ShogiFlow;
using zelk_test::ShogiPositionSpec;
using zelk_test::WriteShogiPosition;

namespace {

using Set = CActionShogiSetCpuData;

std::vector<uint8_t> PositionBytes(int32_t firstMover = 0, int32_t pattern = 1, const char* takeBack = "takeback") {
    ShogiPositionSpec spec;
    spec.firstMover = firstMover;
    spec.strategy = pattern;
    spec.texts[3] = takeBack;
    return WriteShogiPosition(spec);
}

TEST(ShogiChoice, PositionFileByStoryFlags) {
    struct Case { std::vector<int32_t> flags; const char* path; int32_t movesLeft; };
    const Case kCases[] = {
        {{}, "data/minigame/shogi/Kyokumen0020.bin", -1},
        {{393}, "data/minigame/shogi/Kyokumen0020.bin", -1},
        {{393, 340}, "data/minigame/shogi/Kyokumen0000.bin", -1},
        {{393, 341, 370}, "data/minigame/shogi/Kyokumen0001.bin", -1},
        {{393, 370}, "data/minigame/shogi/Kyokumen0030.bin", -1},
        {{394}, "data/minigame/shogi/touha0000.bin", -1},
        {{394, 384}, "data/minigame/shogi/touha0002.bin", 3},
        {{394, 387}, "data/minigame/shogi/touha0005.bin", 5},
        {{394, 390}, "data/minigame/shogi/touha0008.bin", 5},
        {{394, 392}, "data/minigame/shogi/touha0010.bin", -1},
        {{393, 394, 384, 345}, "data/minigame/shogi/Kyokumen0005.bin", -1},  // a match wins over a puzzle
        {{384}, "data/minigame/shogi/Kyokumen0020.bin", -1},                 // no mode flag
    };
    for (const Case& c : kCases) {
        for (int32_t n : shogi_test::ShogiFlags()) CScenarioState::SetNamedFlag(n, 0);
        for (int32_t n : c.flags) CScenarioState::SetNamedFlag(n, 1);
        const ShogiPositionChoice choice = ChoosePositionFile();
        EXPECT_STREQ(choice.path, c.path) << c.path;
        EXPECT_EQ(choice.movesLeft, c.movesLeft) << c.path;
    }
    for (int32_t n : shogi_test::ShogiFlags()) CScenarioState::SetNamedFlag(n, 0);
}

TEST(ShogiChoice, RankTitleAndOpponentSheetByStoryFlags) {
    struct Rank { std::vector<int32_t> flags; const char* title; };
    const Rank kRanks[] = {
        {{}, "\xe5\x8d\x81\xe7\xb4\x9a"},
        {{339, 309}, "\xe5\xb0\x86\xe6\xa3\x8b\xe7\x8e\x8b"},
        {{329}, "\xe5\x88\x9d\xe6\xae\xb5"},
        {{328}, "\xe4\xb8\x80\xe7\xb4\x9a"},
        {{327}, "\xe4\xb8\x80\xe7\xb4\x9a"},
        {{310}, "\xe5\x8d\x81\xe7\xb4\x9a"},
    };
    for (const Rank& c : kRanks) {
        for (int32_t n : shogi_test::ShogiFlags()) CScenarioState::SetNamedFlag(n, 0);
        for (int32_t n : c.flags) CScenarioState::SetNamedFlag(n, 1);
        EXPECT_STREQ(ChooseRankTitle(), c.title);
        EXPECT_LT(std::strlen(ChooseRankTitle()), size_t(kRankTitleBytes));
    }
    struct Sheet { std::vector<int32_t> flags; uint32_t sheet; };
    const Sheet kSheets[] = {
        {{}, 0}, {{340}, 657}, {{341}, 652}, {{341, 340}, 657}, {{370}, 656}, {{382}, 657}, {{392}, 656}, {{386}, 655},
    };
    for (const Sheet& c : kSheets) {
        for (int32_t n : shogi_test::ShogiFlags()) CScenarioState::SetNamedFlag(n, 0);
        for (int32_t n : c.flags) CScenarioState::SetNamedFlag(n, 1);
        EXPECT_EQ(ShogiOpponentSheet(), c.sheet);
    }
    uint32_t a = 0, b = 0;
    ShogiProtagonistSheets(2, &a, &b);
    EXPECT_EQ(a, 1347u);
    EXPECT_EQ(b, 1439u);
    for (int32_t n : shogi_test::ShogiFlags()) CScenarioState::SetNamedFlag(n, 0);
}

TEST(ShogiChoice, BookFileByPattern) {
    struct Case { int32_t pattern; const char* file; };
    constexpr Case kCases[] = {{1, "joseki.bin"}, {2, "3ken.bin"}, {3, "joseki.bin"}, {4, "5ken.bin"}, {5, "4ken.bin"},
                               {6, ""}, {7, ""}, {8, ""}, {9, "anaguma.bin"}, {10, "joseki.bin"}, {11, "furiana.bin"}};
    for (const Case& c : kCases) EXPECT_STREQ(BookFileOfPattern(c.pattern), c.file) << c.pattern;
}

// No mode flag: the default position is loaded, the options are offered, the player picks "no clock" with
// the pad and confirms; after the 46-frame wait the toss decides, and the match starts with the book.
TEST_F(ShogiFlow, TheDefaultGameRunsFromThePositionFileThroughTheOptionsToTheMatch) {
    MountFiles({{"Kyokumen0020.bin", PositionBytes(0, 7)}});
    shogi = new CActionShogiManager;
    shogi->SetRankTitle();
    EXPECT_STREQ(shogi->match->title, "\xe5\x8d\x81\xe7\xb4\x9a");
    EXPECT_EQ(shogi->movesLimited, 0);
    EXPECT_EQ(shogi->current, shogi->cpuSetup);
    ASSERT_TRUE(RunUntil([&] { return InPhase(&Set::OptionsPhase); }));
    // The position is on the table and the localised record is the match's.
    EXPECT_EQ(shogi->match->position->At(SquareOf(5, 9)), 24);
    EXPECT_EQ(shogi->match->position->At(SquareOf(5, 1)), 40);
    EXPECT_STREQ(RecordText(shogi->match->record, kRecordNameText), "\xe5\x9d\x82\xe7\x94\xb0");
    EXPECT_FLOAT_EQ(shogi->match->timeLimit, 600.0f - 1.0f / 60.0f);
    EXPECT_EQ(shogi->match->takeBacks, 3);
    EXPECT_EQ(shogi->QueryPauseMode(), kShogiPauseNoOpinion);

    Frame(kPadMenuDown);  // to the clock
    EXPECT_EQ(shogi->cpuSetup->cursor, Set::kCursorClock);
    Frame(kPadMenuLeft);  // on the clock
    EXPECT_EQ(shogi->cpuSetup->clockChoice, 0);
    Frame(kPadMenuRight);  // no clock after all
    EXPECT_EQ(shogi->cpuSetup->clockChoice, 1);
    Frame(1u << ConfirmButtonIndex);  // not on the start item: nothing
    EXPECT_TRUE(InPhase(&Set::OptionsPhase));
    Frame(kPadMenuDown);
    Frame(1u << ConfirmButtonIndex);
    ASSERT_TRUE(InPhase(&Set::WaitPhase));
    EXPECT_EQ(shogi->QueryPauseMode(), kShogiPauseBlocked);
    EXPECT_FLOAT_EQ(shogi->cpuSetup->timeValue, 0.0f);
    EXPECT_EQ(RecordInt(shogi->cpuSetup->record, kRecordThinkLimit), 300);
    for (int i = 0; i < 45; ++i) Frame();
    EXPECT_TRUE(InPhase(&Set::WaitPhase));
    Frame();
    EXPECT_TRUE(InPhase(&Set::DecidePhase));
    EXPECT_FLOAT_EQ(shogi->match->timeLimit, 0.0f);
    EXPECT_STREQ(RecordText(shogi->match->record, kRecordTakeBackText), kTakeBackText);
    Frame();
    EXPECT_EQ(shogi->current, shogi->toss);
    EXPECT_EQ(shogi->toss->mode, 0);  // the file leaves the first move to the toss
    g_Random15State = 0;  // three pawns land face up
    ASSERT_TRUE(PlayToss());
    ASSERT_TRUE(RunUntil([&] { return shogi->current == shogi->match; }, 10));
    EXPECT_EQ(shogi->match->started, 1);
    EXPECT_EQ(shogi->match->firstSide, kFirstMoverPlayer);
    EXPECT_STREQ(shogi->match->bookPath, "data/minigame/shogi/sente");  // pattern 7 plays without a book
    EXPECT_EQ(shogi->match->listener, shogi->listener);
}

// The ban reads the localised take-back text in either encoding the message tables hold.
class ShogiTakeBackBan : public ShogiFlow, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShogiTakeBackBan, ATakeBackBanFromTheFileLocksTheChoice) {
    CScenarioState::SetNamedFlag(393, 1);
    CScenarioState::SetNamedFlag(345, 1);
    MountFiles({{"Kyokumen0005.bin", PositionBytes(2, 1, GetParam())}});
    shogi = new CActionShogiManager;
    ASSERT_TRUE(RunUntil([&] { return InPhase(&Set::OptionsPhase); }));
    EXPECT_EQ(shogi->cpuSetup->takeBackLock, 1);
    EXPECT_EQ(shogi->cpuSetup->takeBackChoice, 1);
    EXPECT_EQ(shogi->match->takeBacks, 0);
    Frame(kPadMenuLeft);
    EXPECT_EQ(shogi->cpuSetup->takeBackChoice, 1) << "the lock holds";
    Frame(kPadMenuUp);  // wraps from the first item to the start item
    EXPECT_EQ(shogi->cpuSetup->cursor, Set::kCursorStart);
    Frame(1u << ConfirmButtonIndex);
    for (int i = 0; i < 47; ++i) Frame();
    EXPECT_STREQ(RecordText(shogi->match->record, kRecordTakeBackText), kNoTakeBackText);
    EXPECT_EQ(shogi->match->takeBacks, 0);
    ASSERT_TRUE(RunUntil([&] { return shogi->current == shogi->toss; }, 10));
    ASSERT_TRUE(PlayToss());
    ASSERT_TRUE(RunUntil([&] { return shogi->current == shogi->match; }, 10));
    EXPECT_EQ(shogi->toss->mode, 2);
    EXPECT_EQ(shogi->match->firstSide, kFirstMoverCpu);
    EXPECT_STREQ(shogi->match->bookPath, "data/minigame/shogi/gotejoseki.bin");
}

INSTANTIATE_TEST_SUITE_P(LocalisedText, ShogiTakeBackBan, ::testing::Values("no_takeback", "no_takeback_sjis"));

TEST_F(ShogiFlow, AMoveLimitedPuzzleSkipsTheOptions) {
    CScenarioState::SetNamedFlag(394, 1);
    CScenarioState::SetNamedFlag(384, 1);
    MountFiles({{"touha0002.bin", PositionBytes(1, 1)}});
    shogi = new CActionShogiManager;
    EXPECT_EQ(shogi->movesLeft, 3);
    EXPECT_EQ(shogi->movesLimited, 1);
    EXPECT_EQ(shogi->match->countdownVoice, 0);
    ASSERT_TRUE(RunUntil([&] { return shogi->current == shogi->toss; }));
    ASSERT_TRUE(PlayToss());
    ASSERT_TRUE(RunUntil([&] { return shogi->current == shogi->match; }));
    EXPECT_EQ(shogi->toss->mode, 1);
    // The clock stays on with its value less one frame.
    EXPECT_FLOAT_EQ(shogi->match->timeLimit, 600.0f - 1.0f / 60.0f);
}

TEST_F(ShogiFlow, ShortOrUnsoundPositionFilesNeverReachTheBoard) {
    struct Case { const char* what; ShogiPositionSpec spec; };
    std::vector<Case> cases;
    { ShogiPositionSpec s; s.size = 1000; cases.push_back({"short", s}); }
    { ShogiPositionSpec s; s.Put(5, 5, 24); cases.push_back({"two kings", s}); }
    for (Case& c : cases) {
        MountFiles({{"Kyokumen0020.bin", WriteShogiPosition(c.spec)}});
        shogi = new CActionShogiManager;
        for (int i = 0; i < 60; ++i) Frame();
        EXPECT_TRUE(InPhase(&Set::ParsePhase)) << c.what;
        EXPECT_EQ(shogi->cpuSetup->parseFailed, 1) << c.what;
        EXPECT_EQ(shogi->cpuSetup->record, nullptr) << c.what;
        delete shogi;
        shogi = nullptr;
        vqd::archive_unmount(mount);
        mount = 0;
    }
}

TEST_F(ShogiFlow, TheActionWaitsForItsPackThenHandsOverToTheManager) {
    CScenarioState::SetNamedFlag(340, 1);
    auto* action = dynamic_cast<CActionMini16Shogi*>(CreateAction(kMini16ShogiActionId, nullptr));
    ASSERT_NE(action, nullptr);
    const uint32_t want[kShogiSheetCount] = {148, 151, 1245, 1, 657, 0};
    for (int i = 0; i < kShogiSheetCount; ++i) EXPECT_EQ(action->Sheets()[i], want[i]) << i;
    EXPECT_EQ(CScenarioState::TestNamedFlag(580, 1), 1);
    // No stage and no pack: the action keeps loading, answers no opinion and draws nothing.
    for (int i = 0; i < 5; ++i) action->PostUpdate(), action->Draw();
    EXPECT_EQ(action->GetManager(), nullptr);
    EXPECT_EQ(action->QueryPauseMode(), kPauseNoOpinion);
    CScenarioState::SetNamedFlag(855, 1);
    action->DestroyNow();
    EXPECT_EQ(CScenarioState::TestNamedFlag(612, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(855, 1), 0);
}

// With no room for its pack loader the game is still made: it has no pack and keeps loading with the stage in
// and the position files mounted. Once there is room again the loader is made on a later frame, the pack
// loads and the game hands over to its manager.
TEST_F(ShogiFlow, AGameWithoutRoomForItsPackLoaderKeepsLoadingUntilThereIsRoom) {
    MountFiles({{"Kyokumen0020.bin", PositionBytes()}});
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));  // outside the game heap
    ASSERT_NE(stage, nullptr);
    stage->stageStateFlags |= CActionStage::kStageLoaded;
    // The game heap is filled but for one hole the size of the action: the action takes it and nothing is
    // left for the loader.
    std::vector<void*> filler;
    filler.reserve(8192);
    // The action leaves the program's pause-flag table on its way out: the table is made before the small
    // heap, which goes before the table does.
    ForgetActionPauseFlags(nullptr);
    const uint32_t savedTop = vqd::g_heap_category_stack.top;
    vqd::g_heap_category_stack.top = 1;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x2800), 0u);
    vqd::g_library_context->main_thread_id = uint64_t(syscall(SYS_gettid));
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto fill = [&](size_t size) {
        while (filler.size() < filler.capacity())
            if (void* p = ::operator new(size, std::nothrow)) filler.push_back(p);
            else break;
    };
    for (size_t size : {size_t(1) << 20, size_t(1) << 16, size_t(1) << 12}) fill(size);
    void* hole = ::operator new(sizeof(CActionMini16Shogi), std::nothrow);
    for (size_t size : {size_t(256), size_t(16)}) fill(size);
    ::operator delete(hole);
    vqd::heap_pop_category();
    bool threw = false, noPack = false, loading = false, packMade = false, running = false;
    CActionMini16Shogi* action = nullptr;
    try {
        action = dynamic_cast<CActionMini16Shogi*>(CreateAction(kMini16ShogiActionId, nullptr));
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    if (action != nullptr) {
        noPack = action->GetPack() == nullptr;
        for (int i = 0; i < 5; ++i) action->PostUpdate(), action->Draw();
        loading = action->GetPack() == nullptr && !action->IsRunning() && action->GetManager() == nullptr &&
                  action->QueryPauseMode() == kPauseNoOpinion;
        // Room comes back: the next loading frames make the pack, which loads, and the manager takes over.
        for (void* p : filler) ::operator delete(p);
        filler.clear();
        game = action;
        // The action manager runs an action's steps under the action's heap category.
        vqd::heap_push_category(action->GetHeapCategory(), 0);
        for (int i = 0; i < 200 && !action->IsRunning(); ++i) Frame();
        vqd::heap_pop_category();
        packMade = action->GetPack() != nullptr;
        running = action->IsRunning() && action->GetManager() != nullptr;
        game = nullptr;
        action->DestroyNow();  // the action lives in the game heap: it goes before the heap does
    }
    vqd::g_library_context->main_thread_id = 0;
    for (void* p : filler) ::operator delete(p);
    vqd::heap_shutdown();
    vqd::heap_release_tracking_table();
    vqd::g_heap_category_stack.top = savedTop;
    EXPECT_NE(hole, nullptr);
    ASSERT_FALSE(threw) << "a failed loader allocation is no exception";
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(noPack);
    EXPECT_TRUE(loading);
    EXPECT_TRUE(packMade) << "the loader is made again once there is room";
    EXPECT_TRUE(running) << "the game loads with the pack made late";
    EXPECT_EQ(CScenarioState::TestNamedFlag(612, 1), 1) << "destroyed as a game that ran";
}

}  // namespace

namespace {

// From the action: once the stage and the pack are in, the manager takes over with the rank title, and the
// game's update, draw and pause question are the manager's from then on.
TEST_F(ShogiFlow, TheVisitReachesTheMatchFromTheAction) {
    CScenarioState::SetNamedFlag(329, 1);
    MountFiles({{"Kyokumen0020.bin", PositionBytes(1, 9)}});
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stage, nullptr);
    game = dynamic_cast<CActionMini16Shogi*>(CreateAction(kMini16ShogiActionId, nullptr));
    ASSERT_NE(game, nullptr);
    CActionMini16Shogi* action = game;
    for (int i = 0; i < 5; ++i) action->PostUpdate();
    EXPECT_FALSE(action->IsRunning()) << "the stage is still loading";
    stage->stageStateFlags |= CActionStage::kStageLoaded;
    for (int i = 0; i < 200 && !action->IsRunning(); ++i) Frame();
    ASSERT_TRUE(action->IsRunning());
    CActionShogiManager* running = action->GetManager();
    ASSERT_NE(running, nullptr);
    EXPECT_STREQ(running->match->title, "\xe5\x88\x9d\xe6\xae\xb5");
    for (int i = 0; i < 400 && running->current != running->match; ++i) {
        // The options are confirmed, then the announced first mover.
        const bool tossWaits = running->current == running->toss;
        Frame(running->cpuSetup->phase == &Set::OptionsPhase ? (i % 2 == 0 ? kPadMenuUp : 1u << ConfirmButtonIndex)
                                                              : (tossWaits ? 1u << ConfirmButtonIndex : 0));
        if (running->cpuSetup->phase == &Set::WaitPhase) {
            EXPECT_EQ(action->QueryPauseMode(), kShogiPauseBlocked);
        }
    }
    ASSERT_EQ(running->current, running->match) << "parse " << (running->cpuSetup->phase == &Set::ParsePhase) << " board " << (running->cpuSetup->phase == &Set::BoardWaitPhase)
                                                 << " options " << (running->cpuSetup->phase == &Set::OptionsPhase) << " cursor " << running->cpuSetup->cursor;
    EXPECT_EQ(running->match->firstSide, kFirstMoverPlayer);
    EXPECT_STREQ(running->match->bookPath, "data/minigame/shogi/senteanaguma.bin");
    game = nullptr;
    action->DestroyNow();
    EXPECT_EQ(CScenarioState::TestNamedFlag(612, 1), 1);
}

}  // namespace

namespace {

TEST_F(ShogiFlow, TheMouseHeldOnAChoicePicksItAndOnStartConfirms) {
    MountFiles({{"Kyokumen0020.bin", PositionBytes(1, 1, "no_takeback")}});
    shogi = new CActionShogiManager;
    ASSERT_TRUE(RunUntil([&] { return InPhase(&Set::OptionsPhase); }));
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    keyboard.SetActiveDevice(kInputDeviceKeyboardMouse);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    struct Case { int32_t x, y; bool held; int32_t cursor, takeBack, clock; };
    const Case kCases[] = {
        {800, 350, false, 0, 1, 1},  // not held: nothing
        {700, 350, true, 1, 1, 0},   // the clock's first choice
        {700, 300, true, 0, 1, 0},   // the take-back's first choice is locked: only the cursor moves
        {800, 350, true, 1, 1, 1},
        {500, 500, true, 1, 1, 1},   // off every rectangle
    };
    for (const Case& c : kCases) {
        mouse.m_cursorX = c.x;
        mouse.m_cursorY = c.y;
        mouse.m_buttons[0] = c.held ? 1 : 0;
        Frame();
        EXPECT_EQ(shogi->cpuSetup->cursor, c.cursor) << c.x << "," << c.y;
        EXPECT_EQ(shogi->cpuSetup->takeBackChoice, c.takeBack) << c.x << "," << c.y;
        EXPECT_EQ(shogi->cpuSetup->clockChoice, c.clock) << c.x << "," << c.y;
    }
    mouse.m_cursorX = 620;
    mouse.m_cursorY = 410;
    Frame();
    EXPECT_TRUE(InPhase(&Set::WaitPhase));
    EXPECT_FLOAT_EQ(shogi->cpuSetup->timeValue, 0.0f);
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

TEST(ShogiClock, DigitFramesOfTheClockNodes) {
    struct Case { float t; float want[4]; };
    constexpr Case kCases[] = {
        {0.0f, {0, 0, 0, 0}},
        {59.5f, {0, 59.5f / 600.0f, 5, 9}},
        {600.0f, {0, 1.0f, 0, 0}},
        {754.0f, {2, 754.0f / 600.0f, 3, 4}},
    };
    for (const Case& c : kCases) {
        const ClockFrames f = ClockDigits(c.t);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(f.digit[i], c.want[i]) << c.t << " digit " << i;
    }
}

}  // namespace

namespace {

// The fourteen count badges are made once the board layout is built; drawing the board shows a kind's badge
// only while two or more of it are in hand and not held.
TEST_F(ShogiFlow, HandBadgesShowOnlyForKindsHeldTwiceOrMore) {
    ShogiPositionSpec spec;
    spec.Clear().Put(5, 1, 40).Put(5, 9, 24);
    spec.hands[17] = 2;
    spec.hands[20] = 1;
    spec.hands[37] = 3;
    MountFiles({{"Kyokumen0020.bin", WriteShogiPosition(spec)}});
    shogi = new CActionShogiManager;
    ASSERT_TRUE(RunUntil([&] { return InPhase(&Set::OptionsPhase); }));
    for (CSEObj* badge : shogi->handBadges) ASSERT_NE(badge, nullptr);
    ASSERT_EQ(shogi->match->handBadges, shogi->handBadges);
    SceneCameras.currentPass = kShogiPass3D;
    shogi->match->DrawBoard3D();
    struct Case { int badge; bool shown; };
    constexpr Case kCases[] = {{0, true}, {3, false}, {1, false}, {7 + 4, true}, {7, false}};
    for (const Case& c : kCases) EXPECT_EQ(!shogi->handBadges[c.badge]->IsHidden(), c.shown) << c.badge;
    EXPECT_EQ(shogi->handBadges[0]->m_tintRgb, 0x00ff00u);  // green counts, drawn in front
    EXPECT_EQ(shogi->handBadges[0]->m_order, -10);
    // One of the two pawns lifted from the hand: the one left shows no count.
    shogi->match->controller.heldPiece = 17;
    shogi->match->controller.heldSquare = 0;
    shogi->match->DrawBoard3D();
    EXPECT_TRUE(shogi->handBadges[0]->IsHidden());
    SceneCameras.currentPass = 0;
}

}  // namespace

namespace {

TEST_F(ShogiFlow, EndingFromThePauseMenuHandsTheGameToTheMatch) {
    MountFiles({{"Kyokumen0020.bin", PositionBytes()}});
    shogi = new CActionShogiManager;
    auto* pause = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(pause, nullptr);
    Frame();
    EXPECT_EQ(shogi->current, shogi->cpuSetup);
    pause->m_quitRequest = 1;
    Frame();
    EXPECT_EQ(shogi->current, shogi->match);
}

}  // namespace

namespace {

// The on-screen information: the options' frames go, the moves-left line shows only in a move-limited game,
// and the countdown warning rests while ten or more seconds of byoyomi are left.
TEST_F(ShogiFlow, TheHudShowsTheMovesLeftOnlyInAMoveLimitedGame) {
    struct Case { std::vector<int32_t> flags; const char* file; bool movesLine; };
    const Case kCases[] = {{{}, "Kyokumen0020.bin", false}, {{394, 387}, "touha0005.bin", true}};
    for (const Case& c : kCases) {
        for (int32_t n : shogi_test::ShogiFlags()) CScenarioState::SetNamedFlag(n, 0);
        for (int32_t n : c.flags) CScenarioState::SetNamedFlag(n, 1);
        MountFiles({{c.file, PositionBytes()}});
        shogi = new CActionShogiManager;
        ASSERT_TRUE(RunUntil([&] { return shogi->layout1->IsBuilt() && shogi->layout2->IsBuilt(); })) << c.file;
        CActionShogiTaikyoku& match = *shogi->match;
        match.controller.byoyomi = 30;
        SceneCameras.currentPass = kShogiPass2D;
        match.DrawHud2D();
        EXPECT_TRUE(shogi->layout1->GetObj(7)->IsHidden()) << c.file;
        EXPECT_TRUE(shogi->layout1->GetObj(9)->IsHidden()) << c.file;
        EXPECT_EQ(!shogi->layout1->GetObj(10)->IsHidden(), c.movesLine) << c.file;
        EXPECT_TRUE(shogi->layout2->GetObj(10)->IsHidden()) << c.file;
        match.controller.byoyomi = 9;
        match.DrawHud2D();
        EXPECT_EQ(!shogi->layout2->GetObj(10)->IsHidden(), !c.movesLine) << c.file;
        SceneCameras.currentPass = 0;
        delete shogi;
        shogi = nullptr;
        vqd::archive_unmount(mount);
        mount = 0;
    }
}

}  // namespace

namespace {

TEST_F(ShogiFlow, TheBackdropIsDrawnOnceTheStageIsLoadedAndItsTextureFound) {
    CActionShogiTaikyoku match;
    SceneCameras.currentPass = kShogiPass3D;
    match.backgroundTexture = 7;
    match.DrawBoard3D();
    EXPECT_EQ(match.backgroundDraws, 0) << "no stage";
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stage, nullptr);
    match.DrawBoard3D();
    EXPECT_EQ(match.backgroundDraws, 0) << "the stage is still loading";
    stage->stageStateFlags |= CActionStage::kStageLoaded;
    match.backgroundTexture = -1;
    match.DrawBoard3D();
    EXPECT_EQ(match.backgroundDraws, 0) << "no texture";
    match.backgroundTexture = 7;
    match.DrawBoard3D();
    EXPECT_EQ(match.backgroundDraws, 1);
    SceneCameras.currentPass = 0;
}

}  // namespace
