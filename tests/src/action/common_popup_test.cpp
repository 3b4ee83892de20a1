#include "src/action/action_common_popup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>
#include <string>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "engine/input/input_device.h"
#include "engine/input/input_mouse.h"
#include "platform/store/store.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/input_device_manager.h"
#include "src/main/system_state.h"
#include "src/effect/screen_effect_kinds.h"
#include "port/graphics_settings.h"
#include "src/menu/pause_root.h"
#include "src/sixaxis_slot.h"
#include "src/pause/pause_option.h"
#include "src/story/title.h"

namespace {

struct Answers : CActionCommonPopupCallback {
    void OnPopupResult(int32_t result) override {
        ++calls;
        last = result;
    }
    int32_t calls = 0;
    int32_t last = -100;
};

int g_focusClosed = 0;
int g_quits = 0;

class CommonPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        PopupPauseFlag = 0;
        g_blockingPopupFlag = 0;
        g_focusClosed = g_quits = 0;
        g_PopupShellCalls = PopupShellCalls{[] { ++g_focusClosed; }, [] { ++g_quits; }};
    }
    void TearDown() override {
        manager.DestroyAll();
        g_PopupShellCalls = PopupShellCalls{};
        ClearScreenEffectSwitch();
        g_pActionManager = nullptr;
    }
    CActionCommonPopup* Push(int32_t type = kCommonPopupId, CActionCommonPopupCallback* callback = nullptr,
                             int32_t flags = 1) {
        return dynamic_cast<CActionCommonPopup*>(PushMenuAction(type, callback, flags));
    }
    // Runs a popup's updates until it has closed (answered, one frame in the answered state, then out); the
    // next frame's start deletes it.
    void Close(CActionCommonPopup* p, bool deleted = true) {
        for (int i = 0; i < 3; ++i) p->Update();
        if (deleted) manager.FlushDestroyQueue();
    }
    // The mode requests queued since the manager was made.
    std::vector<uint32_t> ModeRequests() const {
        return std::vector<uint32_t>(manager.m_modeRequests, manager.m_modeRequests + manager.m_modeRequestCount);
    }
    CActionManager manager;
};

// The stack of open popups outlives any one game heap: popups opened and closed while a heap was up leave it
// usable after that heap went.
TEST_F(CommonPopupTest, PopupsOpenedWhileAGameHeapWasUpLeaveTheStackUsableAfterIt) {
    g_pActionManager = nullptr;  // unregistered popups
    constexpr int kOpened = 40;  // enough to make the stack grow while the heap is up
    std::vector<void*> storage;
    for (int i = 0; i < kOpened; ++i) storage.push_back(std::malloc(sizeof(CActionCommonPopup)));
    const uint32_t savedTop = vqd::g_heap_category_stack.top;
    vqd::g_heap_category_stack.top = 1;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x2800), 0u);
    vqd::g_library_context->main_thread_id = uint64_t(syscall(SYS_gettid));
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    std::vector<CActionCommonPopup*> opened;
    for (void* p : storage) opened.push_back(::new (p) CActionCommonPopup(kCommonPopupId, 0, 2, kActionNoParent));
    EXPECT_EQ(GetTopPopup(), opened.back());
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) (*it)->~CActionCommonPopup();
    vqd::heap_pop_category();
    vqd::g_library_context->main_thread_id = 0;
    vqd::heap_shutdown();
    vqd::heap_release_tracking_table();
    vqd::g_heap_category_stack.top = savedTop;
    EXPECT_FALSE(IsPopupOpen());
    auto* after = new CActionCommonPopup(kCommonPopupId, 0, 2, kActionNoParent);
    EXPECT_EQ(GetTopPopup(), after);
    delete after;
    EXPECT_FALSE(IsPopupOpen());
    for (void* p : storage) std::free(p);
    g_pActionManager = &manager;
}

TEST_F(CommonPopupTest, TheMenuListHoldsTenAndAnswersWhoIsOnTop) {
    EXPECT_TRUE(IsMenuActionNotOnTop(nullptr));  // empty
    CloseTopMenuAction();                        // nothing on an empty list
    CActionCommonPopup* first = Push();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(IsMenuActionNotOnTop(first));
    CActionCommonPopup* second = Push(245);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(IsMenuActionNotOnTop(first));  // below the top
    EXPECT_TRUE(PopupIsFinished(first));
    EXPECT_FALSE(IsMenuActionNotOnTop(second));
    for (int i = 2; i < MenuActionList::kCapacity; ++i) ASSERT_NE(Push(), nullptr) << i;
    EXPECT_EQ(Push(), nullptr);  // the eleventh
    // A destroyed popup leaves the list and the stack, and a new one fits again.
    CActionCommonPopup* top = GetTopPopup();
    top->DestroyNow();
    EXPECT_EQ(GetMenuActionList().count, MenuActionList::kCapacity - 1);
    EXPECT_NE(GetTopPopup(), top);
    EXPECT_NE(Push(), nullptr);
}

TEST_F(CommonPopupTest, ThePopupStackFollowsCreationAndDestruction) {
    EXPECT_FALSE(IsPopupOpen());
    EXPECT_EQ(GetTopPopup(), nullptr);
    CActionCommonPopup* a = Push();
    CActionCommonPopup* b = Push(246);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(IsPopupOpen());
    EXPECT_EQ(GetTopPopup(), b);
    b->DestroyNow();
    EXPECT_EQ(GetTopPopup(), a);
    a->DestroyNow();
    EXPECT_FALSE(IsPopupOpen());
    EXPECT_EQ(GetTopPopup(), nullptr);
}

TEST_F(CommonPopupTest, KindsShowTheirTextsAndAskOrTell) {
    struct Case {
        int32_t kind;
        const char* text;  // null: the popup's own message
        bool question;
    };
    const Case cases[] = {
        {0, nullptr, true},
        {1, nullptr, false},
        {3, nullptr, true},
        {10, "初期設定に戻しますか？", true},
        {16, "現ゲームモードでの操作の割り当てをリセットしますか？", true},
        {17, "すべての操作の割り当てをリセットしますか？", true},
        {18, nullptr, false},
        {23, "有効になっていない変更があります。\n変更を取り消して終了してよろしいですか？", true},
        {24, nullptr, false},
        {25, "すべての操作の割り当てを取り消しますか？", true},
    };
    for (const Case& c : cases) {
        const char* text = CActionCommonPopup::KindText(c.kind);
        if (c.text == nullptr)
            EXPECT_EQ(text, nullptr) << c.kind;
        else
            EXPECT_STREQ(text, c.text) << c.kind;
        EXPECT_EQ(CActionCommonPopup::IsQuestion(c.kind), c.question) << c.kind;
    }
}

TEST_F(CommonPopupTest, OpeningHoldsTheGameInModeThreeAndClosingAnswersAndLetsGo) {
    Answers answers;
    CActionCommonPopup* p = Push(kCommonPopupId, &answers);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PopupPauseFlag, 0);
    p->Open(3, 1, 7);
    EXPECT_EQ(PopupPauseFlag, 1);
    EXPECT_EQ(ModeRequests(), std::vector<uint32_t>{3u});
    p->Answer(1);
    EXPECT_EQ(p->m_state, CActionCommonPopup::kStateAnswered);
    p->Update();
    EXPECT_EQ(p->m_state, CActionCommonPopup::kStateClosing);
    EXPECT_EQ(answers.calls, 0);  // answered on the way out
    p->Update();
    EXPECT_EQ(answers.calls, 1);
    EXPECT_EQ(answers.last, 1);
    EXPECT_EQ(PopupPauseFlag, 0);
    EXPECT_EQ(ModeRequests(), (std::vector<uint32_t>{3u, kModePop}));
    p->Update();
    EXPECT_EQ(answers.calls, 1);  // once
}

TEST_F(CommonPopupTest, AClosedCallbackOwnerIsNeverCalledAndAClosedPopupAnswersNothing) {
    CActionCommonPopup* p = nullptr;
    {
        Answers gone;
        p = Push(kCommonPopupId, &gone);
        ASSERT_NE(p, nullptr);
        p->Open(3, 1, 7);
    }
    EXPECT_EQ(p->GetCallback(), nullptr);
    p->Answer(1);
    Close(p);  // would call into the freed owner

    Answers answers;
    CActionCommonPopup* q = Push(kCommonPopupId, &answers);
    q->Open(3, 1, 7);
    CloseTopMenuAction();
    Close(q);
    EXPECT_EQ(answers.calls, 1);
    EXPECT_EQ(answers.last, kPopupNoAnswer);
}

TEST_F(CommonPopupTest, TheCountdownAnswersNoWhenItRunsOut) {
    Answers answers;
    CActionCommonPopup* p = Push(kCommonPopupId, &answers);
    p->Open(12, 1, 0);
    EXPECT_FLOAT_EQ(p->m_countdown, kPopupCountdownSeconds);
    EXPECT_NE(std::strstr(p->m_message, "15秒"), nullptr);
    manager.m_frameLength = 0.5f;
    p->m_countdown = 1.2f;  // the page may write its own
    p->Update();
    EXPECT_NE(std::strstr(p->m_message, "1秒"), nullptr);
    EXPECT_EQ(p->m_state, CActionCommonPopup::kStateShown);
    p->Update();
    p->Update();
    EXPECT_EQ(p->m_state, CActionCommonPopup::kStateAnswered);
    p->Update();
    p->Update();
    EXPECT_EQ(answers.last, 0);
}

// The popup holds the game in mode 3 and runs in it: the manager's frames in that mode still step it, so
// it can be answered (here its countdown runs out).
TEST_F(CommonPopupTest, ThePopupKeepsRunningInTheModeItHoldsTheGameIn) {
    Answers answers;
    CActionCommonPopup* p = Push(kCommonPopupId, &answers);
    ASSERT_NE(p, nullptr);
    p->Open(12, 1, 0);
    manager.UpdateGameModes();
    ASSERT_EQ(manager.m_gameMode, 3u);
    p->m_countdown = 0.0f;
    for (int i = 0; i < 4 && answers.calls == 0; ++i) manager.RunFrame();
    EXPECT_EQ(answers.calls, 1);
    EXPECT_EQ(answers.last, 0);
}

// While a common popup is open it alone takes the update step: every other action (here one that runs in
// every game mode) waits, but for the stage's draw action (id 8), which keeps the world drawn behind it.
TEST_F(CommonPopupTest, AnOpenPopupHoldsEveryOtherActionButTheStageDraw) {
    struct Counting : CActionBase {
        Counting(int32_t id) : CActionBase(id, 0, 2, kActionNoParent) { SetModeMask(~0u); }
        void Update() override { ++updates; }
        int32_t updates = 0;
    };
    auto* other = new Counting(3000);
    auto* stageDraw = new Counting(8);
    manager.RunFrame();
    ASSERT_EQ(other->updates, 1);
    Answers answers;
    CActionCommonPopup* p = Push(kCommonPopupId, &answers);
    ASSERT_NE(p, nullptr);
    p->Open(12, 1, 0);
    p->m_countdown = 100.0f;
    for (int i = 0; i < 3; ++i) manager.RunFrame();
    EXPECT_EQ(other->updates, 1);
    EXPECT_EQ(stageDraw->updates, 4);
    p->Answer(1);
    for (int i = 0; i < 4 && IsPopupOpen(); ++i) manager.RunFrame();
    ASSERT_FALSE(IsPopupOpen());
    const int32_t before = other->updates;
    manager.RunFrame();
    EXPECT_EQ(other->updates, before + 1);
}

TEST_F(CommonPopupTest, OptionAnswersGoToTheTitleBeforeThePauseRoot) {
    auto* root = dynamic_cast<CActionPauseRoot*>(CreateAction(104, nullptr));
    ASSERT_NE(root, nullptr);
    struct Case {
        int32_t kind;
        int32_t forwarder;  // the title's forwarder (1 keep ... 6 display change)
    };
    const Case cases[] = {{12, 1}, {23, 2}, {11, 3}, {15, 4}, {14, 5}, {10, 6}};
    for (const Case& c : cases) {
        manager.m_modeRequestCount = 0;
        CActionCommonPopup* p = Push();
        p->Open(c.kind, 1, 0);
        p->Answer(1);
        Close(p);
        EXPECT_EQ(root->m_forwardedKind, c.kind);  // no title: the pause root hears it
        EXPECT_EQ(root->m_forwardedAnswer, 1);
    }
    auto* title = dynamic_cast<CActionTitle*>(CreateAction(kTitleActionId, nullptr));
    ASSERT_NE(title, nullptr);
    // Without an open options page the title's forwarders drop the answers; the root hears none either.
    root->m_forwardedKind = -1;
    {
        CActionCommonPopup* p = Push();
        p->Open(12, 1, 0);
        p->Answer(1);
        Close(p);
        EXPECT_EQ(root->m_forwardedKind, -1);
    }
    title->OpenOptions();  // the options entry opens the title's page
    ASSERT_NE(title->GetOptionsPage(), nullptr);
    for (const Case& c : cases) {
        manager.m_modeRequestCount = 0;
        CActionCommonPopup* p = Push();
        p->Open(c.kind, 1, 0);
        p->Answer(0);
        Close(p);
        EXPECT_EQ(title->GetOptionsPage()->m_lastPopupKind, c.kind) << c.forwarder;
        EXPECT_EQ(title->GetOptionsPage()->m_lastPopupAnswer, 0) << c.kind;
    }
    EXPECT_EQ(root->m_forwardedKind, -1);
    CActionCommonPopup* quit = Push(kCommonPopupId, nullptr, 2);
    EXPECT_EQ(g_blockingPopupFlag, 1);
    quit->Open(0, 1, 0);
    quit->Answer(1);
    Close(quit, false);
    EXPECT_EQ(title->m_quitAnswer, 1);
    EXPECT_EQ(g_blockingPopupFlag, 1);  // until the popup is removed
    manager.FlushDestroyQueue();
    EXPECT_EQ(g_blockingPopupFlag, 0);
}

TEST_F(CommonPopupTest, OnlyTheFocusPopupEndsTheFocusPauseAndOnlyYesQuits) {
    struct Case {
        int32_t type, kind, answer;
        int focusClosed, quits;
    };
    const Case cases[] = {
        {244, 18, 1, 1, 0},
        {247, 24, 1, 0, 0},  // the pad-lost notice leaves the focus pause alone
        {244, 20, 0, 0, 0},
        {244, 20, 1, 0, 1},
    };
    for (const Case& c : cases) {
        g_focusClosed = g_quits = 0;
        manager.m_modeRequestCount = 0;
        CActionCommonPopup* p = Push(c.type);
        ASSERT_NE(p, nullptr);
        p->Open(c.kind, 0, 7);
        p->Answer(c.answer);
        Close(p);
        EXPECT_EQ(g_focusClosed, c.focusClosed) << c.kind;
        EXPECT_EQ(g_quits, c.quits) << c.kind;
    }
}

TEST_F(CommonPopupTest, TheBlockingFlagStaysUpWhileAnotherBlockingPopupIsOpen) {
    CActionCommonPopup* first = Push(kCommonPopupId, nullptr, 2);
    CActionCommonPopup* second = Push(245, nullptr, 2);
    CActionCommonPopup* plain = Push(246, nullptr, 1);
    ASSERT_TRUE(first != nullptr && second != nullptr && plain != nullptr);
    EXPECT_EQ(g_blockingPopupFlag, 1);
    first->DestroyNow();
    EXPECT_EQ(g_blockingPopupFlag, 1);  // the second still blocks
    plain->DestroyNow();
    EXPECT_EQ(g_blockingPopupFlag, 1);
    second->DestroyNow();
    EXPECT_EQ(g_blockingPopupFlag, 0);
}

TEST_F(CommonPopupTest, ReturningToTheTitleSwitchesTheScreenEffectsOffOnlyOnYes) {
    for (const int32_t answer : {0, 1}) {
        SetScreenEffectSwitch();
        CActionCommonPopup* p = Push();
        ASSERT_NE(p, nullptr);
        p->Open(19, 1, 0);
        p->Answer(answer);
        Close(p);
        EXPECT_EQ(GetScreenEffectSwitch(), answer == 1 ? 0 : 1) << answer;
    }
}

TEST_F(CommonPopupTest, ATextInputTakesAtMostTwelveCharactersAndLetsTheGamepadInputShow) {
    char out[32];
    std::memset(out, 'x', sizeof out);
    CActionCommonPopup* p = Push();
    p->SetTexts("name", "enter a name");
    p->SetTextInput(out, 12);
    p->Open(kPopupTextInputKind, 2, 7);
    EXPECT_EQ(p->m_state, CActionCommonPopup::kStateTextInput);
    EXPECT_EQ(p->Query(nullptr), 0u);
    // The gamepad flag needs the store's big-picture mode.
    RefreshGamepadTextInputFlag();
    EXPECT_EQ(g_GamepadTextInputFlag, 0u);
    plat::store::control().reset();
    plat::store::control().set_running(true);
    ASSERT_TRUE(plat::store::init());
    Brix::steam_big_picture_query = [] { return true; };
    RefreshGamepadTextInputFlag();
    EXPECT_EQ(g_GamepadTextInputFlag, 1u);
    Brix::steam_big_picture_query = nullptr;
    plat::store::shutdown();
    plat::store::control().reset();
    p->SetEnteredText("abcdefghijklmnopq");
    p->Answer(1);
    RefreshGamepadTextInputFlag();
    EXPECT_EQ(g_GamepadTextInputFlag, 0u);
    EXPECT_EQ(std::string(out), "abcdefghijkl");
    EXPECT_NE(p->Query(nullptr), 0u);
}

TEST_F(CommonPopupTest, AnOpenQuestionDrawsItsMessageAndChoiceAndLeavesTheFontAsItWas) {
    CFont font;
    g_pFont = &font;
    font.m_x = 7;
    font.m_colour = 0xFF00FF00u;
    CActionCommonPopup* p = Push();
    p->Draw();  // not open yet: nothing
    EXPECT_EQ(font.m_prints, 0);
    p->Open(16, 1, 0);
    p->Draw();
    ASSERT_EQ(font.m_prints, 2);
    EXPECT_STREQ(font.m_recent[0].text, std::string(CActionCommonPopup::KindText(16)).substr(0, 31).c_str());
    EXPECT_NE(std::strstr(font.m_lastText, "はい"), nullptr);
    EXPECT_EQ(font.m_x, 7);
    EXPECT_EQ(font.m_colour, 0xFF00FF00u);
    p->Answer(1);
    p->Draw();  // answered: gone from the screen
    EXPECT_EQ(font.m_prints, 2);
    g_pFont = nullptr;
}

// With a pad active the name entry takes the pad's confirm and cancel through the popup's listener; when
// both are pressed on one frame, cancel wins.
TEST_F(CommonPopupTest, ATextEntryTakesThePadsButtonsAndCancelWins) {
    vqd::library_context* context = vqd::g_library_context;
    ASSERT_NE(context, nullptr);
    vqd::PadState pads[vqd::kPadStateCount] = {};
    context->input_device_table = pads;
    context->input_device_count = vqd::kPadStateCount;
    new CActInputDeviceManager();
    InputKeyboard keyboard(0);
    InputKeyboard* const savedKeyboard = g_pInputKeyboard.exchange(&keyboard);
    keyboard.SetActiveDevice(kInputDeviceGamepad);
    const auto frame = [&](CActionCommonPopup* p, uint32_t buttons) {
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        p->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    };
    struct Case {
        uint32_t buttons;
        int32_t answer;
    };
    const Case cases[] = {
        {1u << ConfirmButtonIndex, 1},
        {1u << CancelButtonIndex, 0},
        {(1u << ConfirmButtonIndex) | (1u << CancelButtonIndex), 0},
    };
    for (const Case& c : cases) {
        char stored[32] = "Tester";
        Answers answers;
        CActionCommonPopup* p = Push(kCommonPopupId, &answers);
        ASSERT_NE(p, nullptr);
        p->SetTextInput(stored, 12);
        p->Open(kPopupTextInputKind, 2, 7);
        frame(p, 0);  // the entry begins
        frame(p, c.buttons);
        EXPECT_EQ(p->m_state, CActionCommonPopup::kStateAnswered) << c.buttons;
        frame(p, 0);
        frame(p, 0);
        manager.FlushDestroyQueue();
        EXPECT_EQ(answers.last, c.answer) << c.buttons;
        EXPECT_STREQ(stored, "Tester");
    }
    g_pInputKeyboard.store(savedKeyboard);
    delete g_pInputDeviceManager;
    context->input_device_table = nullptr;
    context->input_device_count = 0;
}

TEST_F(CommonPopupTest, ThePadAnswersThroughThePopupsListener) {
    vqd::library_context* context = vqd::g_library_context;
    ASSERT_NE(context, nullptr);
    vqd::PadState pads[vqd::kPadStateCount] = {};
    context->input_device_table = pads;
    context->input_device_count = vqd::kPadStateCount;
    new CActInputDeviceManager();
    for (int32_t button : {ConfirmButtonIndex, CancelButtonIndex}) {
        Answers answers;
        CActionCommonPopup* p = Push(kCommonPopupId, &answers);
        p->Open(3, 1, 7);
        pads[0].held = 0;
        g_pInputDeviceManager->PreUpdate();
        p->Update();
        g_pInputDeviceManager->PostUpdate();
        EXPECT_EQ(p->m_state, CActionCommonPopup::kStateShown);
        pads[0].held = pads[0].pressed = 1u << button;
        for (int i = 0; i < 3; ++i) {
            g_pInputDeviceManager->PreUpdate();
            p->Update();
            g_pInputDeviceManager->PostUpdate();
            pads[0].held = pads[0].pressed = 0;
        }
        EXPECT_EQ(answers.last, button == ConfirmButtonIndex ? 1 : 0) << button;
        p->DestroyNow();
    }
    // The pad-lost notice stays up while a two-player game lacks a second device.
    InputDeviceStatus status;
    InputDeviceStatus* savedStatus = g_pInputDeviceStatus;
    g_pInputDeviceStatus = &status;
    status.m_twoPlayerMode = 1;
    status.m_connectedDeviceCount = 1;
    CActionCommonPopup* lost = Push(kPadLostPopupId);
    lost->Open(24, 0, 7);
    auto press = [&] {
        pads[0].held = pads[0].pressed = 1u << ConfirmButtonIndex;
        g_pInputDeviceManager->PreUpdate();
        lost->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    };
    press();
    EXPECT_EQ(lost->m_state, CActionCommonPopup::kStateShown);
    status.m_connectedDeviceCount = 2;
    press();
    EXPECT_EQ(lost->m_state, CActionCommonPopup::kStateAnswered);
    g_pInputDeviceStatus = savedStatus;
    lost->DestroyNow();
    // A popup still open when the input goes first lets its listener go with the input.
    CActionCommonPopup* left = Push();
    left->Open(1, 0, 7);
    delete g_pInputDeviceManager;
    left->DestroyNow();
    context->input_device_table = nullptr;
    context->input_device_count = 0;
}

}  // namespace

#include "engine/input/input_keyboard.h"
#include "src/save_data/system_data.h"

namespace {

// A reset of the bindings answered yes takes the button layout from the options first; no leaves it.
TEST_F(CommonPopupTest, TheBindingResetsTakeTheButtonLayoutOnYesOnly) {
    InputKeyboard keyboard(0);
    InputKeyboard* const savedKeyboard = g_pInputKeyboard.exchange(&keyboard);
    CSystemData system;
    CSystemData* const savedSystem = g_pSystemData;
    g_pSystemData = &system;
    system.m_options[24] = 1;
    for (const int32_t kind : {16, 17, 25}) {
        for (const int32_t answer : {0, 1}) {
            keyboard.SetSwappedDefaults(0);
            CActionCommonPopup* p = Push();
            ASSERT_NE(p, nullptr);
            p->Open(kind, 1, 0);
            p->Answer(answer);
            Close(p);
            EXPECT_EQ(keyboard.m_swappedDefaults, answer) << kind;
        }
    }
    g_pSystemData = savedSystem;
    g_pInputKeyboard.store(savedKeyboard);
}

}  // namespace

namespace {

// Outside the store's big-picture mode the name is typed into the popup's entry: it starts from the text the
// buffer holds (so Enter without typing keeps a stored name), the first typed character replaces that text,
// only one-byte name characters are taken (no '@', no kana, no control code), at most twelve of them, and
// Enter confirms through the entry itself; the title, the prompt and the entry with its cursor are drawn.
TEST_F(CommonPopupTest, ATextEntryIsTypedFromTheKeyboardAndStartsFromTheStoredText) {
    InputKeyboard keyboard(0);
    InputKeyboard* const saved = g_pInputKeyboard.exchange(&keyboard);
    const auto type = [&](CActionCommonPopup* p, uint16_t c) {
        keyboard.m_lastCharacter = c;
        p->Update();
    };
    char stored[128] = "Tester";
    {
        Answers answers;
        CActionCommonPopup* p = Push(kCommonPopupId, &answers);
        ASSERT_NE(p, nullptr);
        p->SetTexts("title", "prompt");
        p->SetTextInput(stored, 12);
        p->Open(kPopupTextInputKind, 2, 7);
        p->Update();
        type(p, 13);
        EXPECT_EQ(p->m_state, CActionCommonPopup::kStateAnswered);
        Close(p);
        EXPECT_EQ(answers.last, 1);
        EXPECT_STREQ(stored, "Tester") << "a confirm without typing keeps the stored name";
    }
    CFont font;
    g_pFont = &font;
    Answers answers;
    CActionCommonPopup* p = Push(kCommonPopupId, &answers);
    ASSERT_NE(p, nullptr);
    p->SetTexts("title", "prompt");
    p->SetTextInput(stored, 12);
    p->Open(kPopupTextInputKind, 2, 7);
    p->Update();  // the entry begins
    type(p, 'A');  // replaces the stored text
    type(p, 'B');
    type(p, 8);    // backspace
    p->Draw();
    ASSERT_GE(font.m_prints, 3);
    EXPECT_STREQ(font.m_recent[(font.m_prints - 3) % 8].text, "title");
    EXPECT_STREQ(font.m_recent[(font.m_prints - 2) % 8].text, "prompt");
    const std::string shown = font.m_recent[(font.m_prints - 1) % 8].text;
    EXPECT_TRUE(shown == "A_" || shown == "A ") << shown;
    for (const uint16_t refused : {uint16_t(0x3042), uint16_t('@'), uint16_t(0x7F), uint16_t(0x09), uint16_t(0xE9)})
        type(p, refused);
    EXPECT_EQ(keyboard.m_lastCharacter, 0) << "each character is taken once";
    for (const char c : std::string("bcdefghijklmn")) type(p, uint16_t(c));  // the 13th and 14th are refused
    type(p, 13);
    EXPECT_EQ(p->m_state, CActionCommonPopup::kStateAnswered);
    Close(p);
    EXPECT_EQ(answers.last, 1);
    EXPECT_STREQ(stored, "Abcdefghijkl");
    g_pFont = nullptr;
    g_pInputKeyboard.store(saved);
}

// Escape, or the mouse's second button while the keyboard and mouse are active, cancels: the popup answers
// no and the buffer keeps its text; the mouse's first button confirms what was typed. A mouse that did
// nothing this frame is not read.
TEST_F(CommonPopupTest, ATextEntryIsConfirmedOrCancelledByKeysAndMouse) {
    InputKeyboard keyboard(0);
    InputKeyboard* const savedKeyboard = g_pInputKeyboard.exchange(&keyboard);
    InputMouse mouse;
    InputMouse* const savedMouse = g_pInputMouse.exchange(&mouse);
    keyboard.SetActiveDevice(kInputDeviceKeyboardMouse);
    struct Case {
        int32_t mouseButton;  // -1: Escape typed
        bool mouseActive;
        int32_t answer;
        const char* stored;
    };
    const Case cases[] = {
        {-1, false, 0, "Tester"},
        {1, true, 0, "Tester"},
        {0, true, 1, "Q"},
        {0, false, -100, "Tester"},  // not read: still open
    };
    for (const Case& c : cases) {
        char stored[32] = "Tester";
        Answers answers;
        CActionCommonPopup* p = Push(kCommonPopupId, &answers);
        ASSERT_NE(p, nullptr);
        p->SetTextInput(stored, 12);
        p->Open(kPopupTextInputKind, 2, 7);
        p->Update();
        keyboard.m_lastCharacter = 'Q';
        p->Update();
        if (c.mouseButton < 0) {
            keyboard.m_lastCharacter = 27;
        } else {
            mouse.m_clicks[c.mouseButton] = 1;
            mouse.m_changed = c.mouseActive ? 1 : 0;
        }
        p->Update();
        mouse.m_clicks[0] = mouse.m_clicks[1] = 0;
        mouse.m_changed = 0;
        if (c.answer == -100) {
            EXPECT_EQ(p->m_state, CActionCommonPopup::kStateTextInput) << c.mouseButton;
            p->DestroyNow();
        } else {
            Close(p);
        }
        EXPECT_EQ(answers.last, c.answer) << c.mouseButton << c.mouseActive;
        EXPECT_STREQ(stored, c.stored) << c.mouseButton << c.mouseActive;
    }
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

}  // namespace
