#include "src/activity/coin_locker_hunt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/cse/font.h"
#include "src/input_device_manager.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_state.h"
#include "src/menu/completion_record.h"
#include "src/save_data/achievements.h"
#include "src/save_data/coin_locker_keys.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "src/string_tbl/text_tables.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/scenario_state_writer.h"

namespace {

// Named flags 2 (shared keys) and 4 (own keys) in group 0, the hundred key flags in group 1.
std::vector<uint8_t> KeyFlagsImage() {
    zelk_test::ScenarioStateDesc d;
    d.groups.push_back({"MAIN", {"START", "SHARED", "OWN"}});
    std::vector<std::string> keys;
    for (int i = 0; i < 100; ++i) keys.push_back("KEY" + std::to_string(i));
    d.groups.push_back({"KEYS", keys});
    d.namedFlags.assign(300, {0, 0});
    d.namedFlags[kCoinLockerSharedKeysFlag] = {0, 1};
    d.namedFlags[kCoinLockerOwnKeysFlag] = {0, 2};
    d.namedFlags[kCoinLockerKeyGroupFlag] = {1, 0};
    return zelk_test::write_scenario_state(d);
}

class CoinLockerKeys : public ::testing::Test {
protected:
    void SetUp() override {
        g_pSaveData = &save;
        savedProtagonist = ProtagonistStandIn;
        ProtagonistStandIn = 0;
        image = KeyFlagsImage();
        ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
        ASSERT_TRUE(CScenarioState::IsReady());
    }
    void TearDown() override {
        CScenarioState::Destroy();
        ProtagonistStandIn = savedProtagonist;
        g_pSaveData = nullptr;
    }
    CSaveData save;
    std::vector<uint8_t> image;
    int32_t savedProtagonist = 0;
};

TEST_F(CoinLockerKeys, TheOwnerFollowsTheTwoNamedFlags) {
    struct Case {
        int32_t shared, own, owner;
    };
    ProtagonistStandIn = 3;
    for (const Case c : {Case{0, 0, 3}, Case{1, 0, 4}, Case{0, 1, 4}, Case{1, 1, 4}}) {
        CScenarioState::SetNamedFlag(kCoinLockerSharedKeysFlag, c.shared);
        CScenarioState::SetNamedFlag(kCoinLockerOwnKeysFlag, c.own);
        EXPECT_EQ(GetCoinLockerKeyOwner(), c.owner) << c.shared << c.own;
    }
}

TEST_F(CoinLockerKeys, AKeyFlagGivesTheKeyOnceAndClearingItTakesKeyAndOpenedBitAway) {
    CScenarioState::SetFlag(1, 7, 1);
    EXPECT_EQ(save.TestProtagonistFlag(7, 0), 1);
    // Opening the locker keeps the key flag; the key is not handed out again.
    save.SetCoinLockerBit(7, 0, false);
    save.SetCoinLockerBit(7, 1, true);
    CScenarioState::SetFlag(1, 8, 1);
    EXPECT_EQ(save.TestProtagonistFlag(7, 0), 0);
    // The flag goes: the opened bit goes too, so the locker opens again once the flag returns.
    CScenarioState::SetFlag(1, 7, 0);
    EXPECT_EQ(save.TestBit(7), 0);
    CScenarioState::SetFlag(1, 7, 1);
    EXPECT_EQ(save.TestProtagonistFlag(7, 0), 1);
}

TEST_F(CoinLockerKeys, ASharedKeyHeldByAnotherProtagonistCountsAndIsTakenFromHim) {
    CScenarioState::SetNamedFlag(kCoinLockerSharedKeysFlag, 1);
    ProtagonistStandIn = 2;
    CScenarioState::SetFlag(1, 20, 1);
    ProtagonistStandIn = 0;
    EXPECT_EQ(save.TestProtagonistFlag(20, 2), 1);
    EXPECT_EQ(save.TestProtagonistFlag(20, 0), 0);
    EXPECT_EQ(save.TestProtagonistFlag(20, kCoinLockerAnyOwner), 1);  // owner 4: anyone's key counts
    // A second protagonist cannot be given the same key.
    save.SetCoinLockerBit(20, 0, true);
    EXPECT_EQ(save.TestProtagonistFlag(20, 0), 0);
    CScenarioState::SetFlag(1, 20, 0);
    EXPECT_EQ(save.TestProtagonistFlag(20, kCoinLockerAnyOwner), 0);
}

class CoinLockerHunt : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        g_pSaveData = &save;
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
    }
    void TearDown() override {
        manager.DestroyAll();
        manager.FlushDestroyQueue();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
    }
    void Frame(CActionCoinLockerBase* hunt, uint32_t buttons = 0) {
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        hunt->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
    }
    // Runs the hunt until it chooses.
    CActionCoinLockerBase* Start(int32_t id) {
        auto* hunt = dynamic_cast<CActionCoinLockerBase*>(CreateCoinLockerHunt(id, 1));
        if (hunt == nullptr) return nullptr;
        for (int i = 0; i < 60 && hunt->m_state != kLockerChoose; ++i) Frame(hunt);
        return hunt;
    }

    CActionManager manager;
    CSaveData save;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
};

TEST_F(CoinLockerHunt, TheBankIsChosenFromWhereThePlayerStands) {
    EXPECT_EQ(ChooseCoinLockerBank(kCoinLockerHazuroActionId), kCoinLockerHazuroActionId);
    EXPECT_EQ(ChooseCoinLockerBank(kCoinLockerPellunActionId), kCoinLockerPellunActionId);
    // Without a stage the street bank is taken.
    EXPECT_EQ(ChooseCoinLockerBank(kCoinLockerAnyBankId), kCoinLockerHazuroActionId);
    for (int32_t id : {kCoinLockerHazuroActionId, kCoinLockerPellunActionId}) {
        auto* hunt = dynamic_cast<CActionCoinLockerBase*>(CreateCoinLockerHunt(id, 1));
        ASSERT_NE(hunt, nullptr);
        EXPECT_EQ(hunt->GetIndexBase(), id == kCoinLockerHazuroActionId ? 0 : 50);
        EXPECT_EQ(hunt->GetPriority(), 18);
        EXPECT_EQ(IsCoinLockerHuntActive(), 1);
        hunt->DestroyNow();
        EXPECT_EQ(IsCoinLockerHuntActive(), 0);
    }
}

TEST_F(CoinLockerHunt, TheCursorWrapsOverTheBankAndALockerWithoutKeyStaysShut) {
    CActionCoinLockerBase* hunt = Start(kCoinLockerPellunActionId);
    ASSERT_NE(hunt, nullptr);
    ASSERT_EQ(hunt->m_state, kLockerChoose);
    EXPECT_NE(hunt->StateText()[0], '\0');
    struct Step {
        uint32_t button;
        int32_t column, row;
    };
    const Step steps[] = {
        {kPadMenuUp, 0, 4}, {kPadMenuDown, 0, 0}, {kPadMenuLeft, 9, 0}, {kPadMenuRight, 0, 0}, {kPadMenuRight, 1, 0},
    };
    for (const Step& s : steps) {
        Frame(hunt, s.button);
        EXPECT_EQ(hunt->m_column, s.column);
        EXPECT_EQ(hunt->m_row, s.row);
    }
    EXPECT_EQ(hunt->Locker(), 51);
    Frame(hunt, 1u << ConfirmButtonIndex);
    Frame(hunt);
    EXPECT_EQ(hunt->m_state, kLockerChoose);  // no key: nothing opens
    // With the key the door is focused and opened.
    save.SetCoinLockerBit(51, 0, true);
    Frame(hunt, 1u << ConfirmButtonIndex);
    Frame(hunt);
    EXPECT_EQ(hunt->m_state, kLockerOpen);
    EXPECT_EQ(hunt->m_zoomActive, 1);
}

TEST_F(CoinLockerHunt, CancelLeavesAndTheHuntEndsItself) {
    CActionCoinLockerBase* hunt = Start(kCoinLockerHazuroActionId);
    ASSERT_NE(hunt, nullptr);
    ASSERT_EQ(hunt->m_state, kLockerChoose);
    EXPECT_EQ(manager.m_hudHideCount, 1);
    Frame(hunt, 1u << CancelButtonIndex);
    Frame(hunt);
    EXPECT_EQ(hunt->m_state, kLockerLeave);
    Frame(hunt);
    EXPECT_EQ(hunt->m_state, kLockerEnd);
    EXPECT_NE(hunt->GetFlags() & kActionFlagKilled, 0u);
    EXPECT_EQ(manager.m_hudHideCount, 0);
    EXPECT_EQ(IsCoinLockerHuntActive(), 0);
}

// The action the talk script starts the hunt under (the mission, id slot 1).
class HuntParentAction final : public CActionBase {
public:
    HuntParentAction() : CActionBase(1, 0, 2, kActionNoParent) {}
};

// A hunt ended in any state (a mission or the stage taking it away) gives back, once, what it held: talks are no
// longer blocked by it, the HUD is no longer hidden by it and the action it was started under runs again. Other
// holders' talk blocks and HUD hiding stay.
TEST_F(CoinLockerHunt, AHuntEndedInAnyStateGivesBackTheTalkBlockTheHudAndItsParentOnce) {
    struct Case {
        const char* name;
        int32_t state;    // the state it is ended in (0: before its first frame)
        uint32_t choose;  // what the player presses while it chooses
        bool holds;       // the state holds the talk block
    };
    const Case cases[] = {
        {"before its first frame", 0, 0, false},
        {"ready", kLockerReady, 0, true},
        {"choosing", kLockerChoose, 0, true},
        {"opening a door", kLockerOpen, 1u << ConfirmButtonIndex, true},
        {"leaving", kLockerLeave, 1u << CancelButtonIndex, true},
        {"ending on its own", kLockerEnd, 1u << CancelButtonIndex, true},
    };
    save.SetCoinLockerBit(0, 0, true);  // the key of the door under the cursor
    auto* parent = new HuntParentAction();
    const int32_t blocksBefore = GetTalkBlockCount() + 2, hudBefore = manager.m_hudHideCount + 1;
    AddTalkBlock(0);
    AddTalkBlock(0);
    manager.AddHudHide(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* hunt = dynamic_cast<CActionCoinLockerBase*>(CreateCoinLockerHunt(kCoinLockerHazuroActionId, 1));
        ASSERT_NE(hunt, nullptr);
        ASSERT_NE(parent->GetFlags() & kActionFlagSuspended, 0u);
        for (int i = 0; i < 120 && c.state != 0 && IsCoinLockerHuntActive() != 0 && hunt->m_state != c.state; ++i) {
            pads[0].held = pads[0].pressed = hunt->m_state == kLockerChoose ? c.choose : 0;
            g_pInputDeviceManager->PreUpdate();
            manager.RunFrame();
            g_pInputDeviceManager->PostUpdate();
            pads[0].held = pads[0].pressed = 0;
            g_pInputDeviceManager->PreUpdate();
        }
        if (IsCoinLockerHuntActive() != 0) {
            ASSERT_EQ(hunt->m_state, c.state);
            EXPECT_EQ(GetTalkBlockCount(), blocksBefore + (c.holds ? 1 : 0));
            EXPECT_EQ(manager.m_hudHideCount, hudBefore + (c.holds ? 1 : 0));
            hunt->DestroyNow();
        } else {
            EXPECT_EQ(c.state, kLockerEnd);  // it left and was destroyed by the frame
        }
        EXPECT_EQ(IsCoinLockerHuntActive(), 0);
        EXPECT_EQ(GetTalkBlockCount(), blocksBefore);
        EXPECT_EQ(manager.m_hudHideCount, hudBefore);
        EXPECT_EQ(parent->GetFlags() & kActionFlagSuspended, 0u);
    }
    AddTalkBlock(1);
    AddTalkBlock(1);
    manager.AddHudHide(0);
}

TEST_F(CoinLockerHunt, EachStatesTextIsPrintedCentredInTheTalkWindowsTextArea) {
    auto* hunt = dynamic_cast<CActionCoinLockerBase*>(CreateCoinLockerHunt(84, 1));
    ASSERT_NE(hunt, nullptr);
    CFont font;
    g_pFont = &font;
    zelk_test::ScopedBatchList batch;
    hunt->m_state = kLockerSent;
    hunt->Draw();  // no talk window: nothing
    EXPECT_EQ(font.m_prints, 0);
    auto* talk = dynamic_cast<CActionMessage*>(CreateAction(75, nullptr));
    ASSERT_NE(talk, nullptr);
    float x = 0.0f, y = 0.0f, width = 0.0f, ratio = 0.0f;
    talk->GetTextArea(&x, &y, &width, &ratio);
    struct Case {
        int32_t state;
        bool full;
        const char* text;  // null: nothing printed
    };
    for (const Case c : {Case{kLockerChoose, false, "開ける場所を選択して下さい。"},
                         Case{kLockerSent, false, "アイテムボックスに物を送りました。"},
                         Case{kLockerReturned, false, "物をコインロッカーに戻しました。"},
                         Case{kLockerReturned, true, "アイテムボックスが一杯で送れませんでした。"},
                         Case{kLockerTake, false, nullptr}, Case{kLockerChoose - 1, false, nullptr}}) {
        hunt->m_state = c.state;
        hunt->m_boxFull = c.full;
        const int32_t before = font.m_prints;
        batch.clear();
        hunt->Draw();
        if (c.text == nullptr) {
            EXPECT_EQ(font.m_prints, before) << c.state;
            EXPECT_TRUE(zelk_test::batched_quads().empty()) << c.state;
            continue;
        }
        EXPECT_EQ(font.m_prints, before + 1) << c.state;
        EXPECT_EQ(std::string(font.m_lastText).rfind(c.text, 0), 0u) << c.state << " " << font.m_lastText;
        EXPECT_EQ(font.m_lastX, int32_t(x));
        EXPECT_EQ(font.m_lastY, int32_t(y));
        EXPECT_EQ(font.m_align, kFontAlignCentreX | kFontAlignCentreY);
        EXPECT_EQ(font.m_z, 0.0f);  // put back for the next user
        const auto quads = zelk_test::batched_quads();
        ASSERT_FALSE(quads.empty()) << c.state;
        for (const zelk_test::DrawnQuad& q : quads) EXPECT_EQ(q.priority, 0x8000) << c.state;
    }
    g_pFont = nullptr;
}

// The texts are the string table's entries (the language's table replaces the built-in ones); an empty
// entry falls back to the built-in text.
TEST_F(CoinLockerHunt, TheStatesTextsAreTheStringTablesEntries) {
    auto* hunt = dynamic_cast<CActionCoinLockerBase*>(CreateCoinLockerHunt(84, 1));
    ASSERT_NE(hunt, nullptr);
    CFont font;
    g_pFont = &font;
    zelk_test::ScopedBatchList batch;
    ASSERT_NE(CreateAction(75, nullptr), nullptr);
    struct Case {
        const char** entry;
        int32_t state;
        bool full;
        const char* text;
    };
    const Case cases[] = {
        {&ChooseLockerText, kLockerChoose, false, "Choose a locker to open."},
        {&SentToItemBoxText, kLockerSent, false, "Sent to the item box."},
        {&ReturnedToLockerText, kLockerReturned, false, "Put back in the locker."},
        {&ItemBoxFullText, kLockerReturned, true, "The item box is full."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* saved = *c.entry;
        hunt->m_state = c.state;
        hunt->m_boxFull = c.full;
        *c.entry = c.text;
        hunt->Draw();
        EXPECT_STREQ(font.m_lastText, c.text);
        *c.entry = "";
        hunt->Draw();
        EXPECT_STRNE(font.m_lastText, "");
        EXPECT_STRNE(font.m_lastText, c.text);
        *c.entry = saved;
    }
    g_pFont = nullptr;
}

}  // namespace

#include <vector>

#include "src/file/file_item.h"
#include "src/item_inventory.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_shop.h"
#include "src/msg/msg_shop_windows.h"

namespace {

// With the bag full the locker's item is offered through a send window: its incoming row is the locker's item
// and the window is quiet at once, so the player may cancel and the item stays in the locker.
TEST_F(CoinLockerHunt, TheOfferSendsTheLockersItemThroughAQuietSendWindow) {
    std::vector<const char*> texts(1200 * CFileItem::kTextColumnsStandIn, nullptr);
    texts[15 * CFileItem::kTextColumnsStandIn + kItemColName] = "TesterItem";
    CFileItem::TextsStandIn = texts.data();
    CFileItem::TextRowsStandIn = 1200;
    CFileItem items{"item.bin", 0, 2};
    g_pFileItem = &items;
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    CActionCoinLockerBase* hunt = Start(kCoinLockerHazuroActionId);
    ASSERT_NE(hunt, nullptr);
    hunt->m_item = 15;
    hunt->m_nextState = kLockerOffer;
    Frame(hunt);
    Frame(hunt);
    ASSERT_NE(talk->shopWindow, nullptr);
    EXPECT_EQ(talk->shopWindow->shopNumber, 15) << "the incoming row is the locker's item";
    EXPECT_EQ(IsShopWindowQuiet(), 1);
    g_pFileItem = nullptr;
    CFileItem::TextsStandIn = nullptr;
    CFileItem::TextRowsStandIn = 0;
}

}  // namespace

#include <filesystem>

#include "src/camera/camera_cliff.h"
#include "src/camera/camera_manager.h"
#include "src/file/file_coin_locker.h"
#include "src/msg/language_index.h"
#include "tests/src/file/table_fixture.h"
#include "tests/support/story_table_writer.h"

namespace {

// A whole opening through the hunt's frames: the locker table is read from its file, the key is a story flag,
// the emptied count is a story counter. Locker 3 of the street bank holds item 15 and sets flag (2, 0) when
// it is emptied; every other locker is empty.
class CoinLockerOpening : public table_test::Tables {
protected:
    static constexpr int32_t kLocker = 3;
    static constexpr uint16_t kItem = 15, kFiller = 16;

    void SetUp() override {
        Tables::SetUp();
        savedPath = std::filesystem::current_path();
        std::filesystem::current_path(dir.file(""));
        std::vector<std::array<int32_t, 4>> records(kCoinLockerCount, {int32_t(kCoinLockerNoItem), -1, -1, 0});
        records[kLocker] = {kItem, 2, 0, 1};
        dir.write(std::string("data/scenario") + GetLanguageSuffix() + "/coinlocker.bin",
                  zelk_test::write_coin_lockers(records));

        g_pActionManager = &manager;
        g_pSaveData = &save;
        savedProtagonist = ProtagonistStandIn;
        ProtagonistStandIn = 0;
        zelk_test::ScenarioStateDesc d;
        d.groups.push_back({"MAIN", {"START", "SHARED", "OWN"}});
        std::vector<std::string> keys;
        for (int i = 0; i < 100; ++i) keys.push_back("KEY" + std::to_string(i));
        d.groups.push_back({"KEYS", keys});
        d.groups.push_back({"LOCKER", {"EMPTIED"}});
        d.namedFlags.assign(300, {0, 0});
        d.namedFlags[kCoinLockerSharedKeysFlag] = {0, 1};
        d.namedFlags[kCoinLockerOwnKeysFlag] = {0, 2};
        d.namedFlags[kCoinLockerKeyGroupFlag] = {1, 0};
        d.counters = {{"C_STREET", 0, 32767}, {"C_ARCADE", 0, 32767}};
        d.namedCounters.assign(57, {0, 0});
        d.namedCounters[56] = {1, 0};
        image = zelk_test::write_scenario_state(d);
        ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);

        texts.assign(1200 * CFileItem::kTextColumnsStandIn, nullptr);
        texts[kItem * CFileItem::kTextColumnsStandIn + kItemColName] = "TesterItem";
        texts[kFiller * CFileItem::kTextColumnsStandIn + kItemColName] = "TesterFiller";
        CFileItem::TextsStandIn = texts.data();
        CFileItem::TextRowsStandIn = 1200;
        g_pFileItem = &items;

        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
    }
    void TearDown() override {
        manager.DestroyAll();
        manager.FlushDestroyQueue();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_pFileItem = nullptr;
        CFileItem::TextsStandIn = nullptr;
        CFileItem::TextRowsStandIn = 0;
        CScenarioState::Destroy();
        ProtagonistStandIn = savedProtagonist;
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
        std::filesystem::current_path(savedPath);
        Tables::TearDown();
    }
    void Frame(CActionCoinLockerBase* hunt, uint32_t buttons = 0) {
        files->Update();
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        hunt->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
    }
    // The hunt at the street bank, choosing, with the cursor on the locker.
    CActionCoinLockerBase* Choosing() {
        auto* hunt = dynamic_cast<CActionCoinLockerBase*>(CreateCoinLockerHunt(kCoinLockerHazuroActionId, 1));
        if (hunt == nullptr) return nullptr;
        for (int i = 0; i < 120 && hunt->m_state != kLockerChoose; ++i) Frame(hunt);
        for (int i = 0; i < kLocker; ++i) {
            Frame(hunt, kPadMenuRight);
            Frame(hunt);
        }
        return hunt;
    }
    // Decide on the locker, then frames until the hunt is back to choosing (or a bound runs out).
    void OpenAndTake(CActionCoinLockerBase* hunt, std::vector<int32_t>* states) {
        Frame(hunt, 1u << ConfirmButtonIndex);
        for (int i = 0; i < 800; ++i) {
            Frame(hunt);
            if (states->empty() || states->back() != hunt->m_state) states->push_back(hunt->m_state);
            if (hunt->m_state == kLockerChoose) return;
        }
    }
    void Fill(int32_t list) {
        while (FindEmptyInventorySlot(list, 4) >= 0)
            AddInventoryItem(list, FindEmptyInventorySlot(list, 4), kFiller, 0, 0, 1, 4);
    }
    bool Opened() const { return save.TestBit(kLocker) != 0; }
    bool HasKey() const { return save.TestProtagonistFlag(kLocker, GetCoinLockerKeyOwner()) != 0; }

    CActionManager manager;
    CSaveData save;
    std::vector<uint8_t> image;
    std::vector<const char*> texts;
    CFileItem items{"item.bin", 0, 2};
    int32_t savedProtagonist = 0;
    std::filesystem::path savedPath;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
};

TEST_F(CoinLockerOpening, TheKeysLockerGivesItsItemIntoTheBagAndCountsAsEmptied) {
    CScenarioState::SetFlag(1, kLocker, 1);  // the key is found in the story
    ASSERT_TRUE(HasKey());
    CScenarioState::SetCounter(0, 32767);
    CActionCoinLockerBase* hunt = Choosing();
    ASSERT_NE(hunt, nullptr);
    ASSERT_EQ(hunt->m_state, kLockerChoose);
    ASSERT_EQ(hunt->Locker(), kLocker);
    std::vector<int32_t> states;
    OpenAndTake(hunt, &states);
    EXPECT_EQ(states, (std::vector<int32_t>{kLockerOpen, kLockerTake, kLockerBack, kLockerChoose}));
    EXPECT_EQ(CountItemInList(0, kItem), 1);
    EXPECT_TRUE(Opened());
    EXPECT_EQ(CScenarioState::TestFlag(2, 0, 1), 1) << "the locker's story flag";
    EXPECT_EQ(CScenarioState::GetCounter(0), 32767) << "the emptied count stays at its maximum";
    // An opened locker does not open again.
    states.clear();
    Frame(hunt, 1u << ConfirmButtonIndex);
    Frame(hunt);
    EXPECT_EQ(hunt->m_state, kLockerChoose);
}

// Emptying a locker when four others are already open (the fifth of the hundred) unlocks achievement 15 as the
// hunt goes back to choosing; the fourth does not.
TEST_F(CoinLockerOpening, TheFifthOpenedLockerUnlocksItsAchievement) {
    CScenarioState::SetFlag(1, kLocker, 1);
    for (const int32_t before : {3, 4}) {
        SCOPED_TRACE(before);
        for (int32_t n = 0; n < 100; ++n) save.SetCoinLockerBit(n, 1, n >= 50 && n < 50 + before);
        g_UnlockedTrophies = 0;
        CActionCoinLockerBase* hunt = Choosing();
        ASSERT_NE(hunt, nullptr);
        ASSERT_EQ(hunt->Locker(), kLocker);
        std::vector<int32_t> states;
        OpenAndTake(hunt, &states);
        ASSERT_EQ(hunt->m_state, kLockerChoose);
        ASSERT_TRUE(Opened());
        EXPECT_EQ((g_UnlockedTrophies >> kCoinLockerAchievement) & 1u, before + 1 >= 5 ? 1u : 0u);
        hunt->DestroyNow();
    }
    g_UnlockedTrophies = 0;
}

// With every one of the hundred lockers open, choosing records completion entry 796; one still shut keeps it
// unrecorded, and the hunt's own opening of the last one records it.
TEST_F(CoinLockerOpening, OpeningTheLastOfTheHundredLockersRecordsItsCompletion) {
    // Every key is found in the story (an opened locker whose key flag is clear is taken back).
    for (int32_t n = 0; n < 100; ++n) {
        CScenarioState::SetFlag(1, n, 1);
        save.SetCoinLockerBit(n, 1, n != kLocker);
    }
    g_RecordedCompletionUnlocks.clear();
    CActionCoinLockerBase* hunt = Choosing();
    ASSERT_NE(hunt, nullptr);
    ASSERT_EQ(hunt->m_state, kLockerChoose);
    const auto recorded = [] {
        return std::count(g_RecordedCompletionUnlocks.begin(), g_RecordedCompletionUnlocks.end(),
                          kCoinLockerCompletionId);
    };
    EXPECT_EQ(recorded(), 0);
    std::vector<int32_t> states;
    OpenAndTake(hunt, &states);
    ASSERT_TRUE(Opened());
    Frame(hunt);
    EXPECT_GE(recorded(), 1);
    EXPECT_EQ(std::count(g_RecordedCompletionUnlocks.begin(), g_RecordedCompletionUnlocks.end(), 796), recorded());
    g_RecordedCompletionUnlocks.clear();
}

// The hunt's locker records are the loaded file itself, in host order where they lie: nothing is copied out.
TEST_F(CoinLockerOpening, TheLockerRecordsAreReadWhereTheFileWasLoaded) {
    CActionCoinLockerBase* hunt = Choosing();
    ASSERT_NE(hunt, nullptr);
    const CFileCoinLocker* table = hunt->GetTable();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->table, nullptr);
    EXPECT_EQ(static_cast<const void*>(table->table), table->buffer);
    int32_t words[4];
    std::memcpy(words, static_cast<const uint8_t*>(table->buffer) + kLocker * kCoinLockerRecordBytes, sizeof words);
    EXPECT_EQ(words[0], kItem);
    EXPECT_EQ(words[1], 2);
    EXPECT_EQ(words[2], 0);
    EXPECT_EQ(words[3], 1);
    EXPECT_EQ(table->GetItem(kLocker), kItem);
    EXPECT_EQ(table->GetItem(kLocker + 1), int32_t(kCoinLockerNoItem));
}

TEST_F(CoinLockerOpening, WithBagAndItemBoxFullTheItemGoesBackAndTheKeyStays) {
    CScenarioState::SetFlag(1, kLocker, 1);
    Fill(0);
    Fill(2);
    CActionCoinLockerBase* hunt = Choosing();
    ASSERT_NE(hunt, nullptr);
    ASSERT_EQ(hunt->Locker(), kLocker);
    std::vector<int32_t> states;
    OpenAndTake(hunt, &states);
    EXPECT_EQ(states, (std::vector<int32_t>{kLockerOpen, kLockerTake, kLockerReturned, kLockerBack, kLockerChoose}));
    EXPECT_FALSE(Opened());
    EXPECT_TRUE(HasKey());
    EXPECT_EQ(CountItemInList(0, kItem), 0);
    EXPECT_EQ(CScenarioState::TestFlag(2, 0, 1), 0);
    EXPECT_EQ(CScenarioState::GetCounter(0), 0);
}

// With the bag full but room in the item box the item is offered through the send window: leaving it
// returns the item, an accepted send empties the locker.
TEST_F(CoinLockerOpening, WithTheBagFullTheSendWindowDecidesWhetherTheLockerIsEmptied) {
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    CScenarioState::SetFlag(1, kLocker, 1);
    Fill(0);
    for (const bool leave : {true, false}) {
        CActionCoinLockerBase* hunt = Choosing();
        ASSERT_NE(hunt, nullptr);
        ASSERT_EQ(hunt->Locker(), kLocker);
        Frame(hunt, 1u << ConfirmButtonIndex);
        for (int i = 0; i < 400 && hunt->m_state != kLockerAnswer; ++i) Frame(hunt);
        ASSERT_EQ(hunt->m_state, kLockerAnswer) << leave;
        ASSERT_NE(talk->shopWindow, nullptr);
        EXPECT_EQ(talk->shopWindow->shopNumber, kItem) << "the incoming row is the locker's item";
        EXPECT_EQ(IsShopWindowQuiet(), 1);
        if (leave) talk->shopWindow->OnLeave();  // the player leaves the window without sending
        std::vector<int32_t> states;
        for (int i = 0; i < 400 && hunt->m_state != kLockerChoose; ++i) {
            Frame(hunt);
            if (states.empty() || states.back() != hunt->m_state) states.push_back(hunt->m_state);
        }
        const int32_t answered = leave ? kLockerReturned : kLockerSent;
        EXPECT_EQ(states, (std::vector<int32_t>{kLockerAnswer, answered, kLockerBack, kLockerChoose})) << leave;
        EXPECT_EQ(Opened(), !leave);
        EXPECT_EQ(CScenarioState::GetCounter(0), leave ? 0 : 1);
        talk->CloseShop();
        hunt->DestroyNow();
    }
}

// While the send window is up the game is in menu mode and the hunt is held: it reads the window's answer
// only once the window has closed. The frames run the manager's speed and mode steps before the hunt's update,
// as the game's frame does.
TEST_F(CoinLockerOpening, TheHuntWaitsForTheSendWindowToCloseBeforeReadingItsAnswer) {
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    CScenarioState::SetFlag(1, kLocker, 1);
    Fill(0);
    auto frame = [&](CActionCoinLockerBase* hunt, uint32_t buttons = 0) {
        manager.UpdateGameSpeed();
        manager.UpdateGameModes();
        Frame(hunt, buttons);
    };
    for (const bool leave : {true, false}) {
        CActionCoinLockerBase* hunt = Choosing();
        ASSERT_NE(hunt, nullptr);
        ASSERT_EQ(hunt->Locker(), kLocker);
        frame(hunt, 1u << ConfirmButtonIndex);
        for (int i = 0; i < 400 && talk->shopWindow == nullptr; ++i) frame(hunt);
        ASSERT_NE(talk->shopWindow, nullptr) << leave;
        for (int i = 0; i < 120; ++i) frame(hunt);
        EXPECT_EQ(manager.m_gameMode, 12u) << leave;
        EXPECT_EQ(manager.m_gameSpeed, 1u) << leave;
        EXPECT_EQ(hunt->m_state, kLockerOffer) << "held from the frame after it opened the window, " << leave;
        EXPECT_FALSE(Opened());
        EXPECT_EQ(CScenarioState::GetCounter(0), 0);
        if (leave) talk->shopWindow->OnLeave();  // the player leaves the window without sending
        talk->CloseShop();
        std::vector<int32_t> states;
        for (int i = 0; i < 400 && hunt->m_state != kLockerChoose; ++i) {
            frame(hunt);
            if (states.empty() || states.back() != hunt->m_state) states.push_back(hunt->m_state);
        }
        EXPECT_EQ(manager.m_gameMode, 0u) << leave;
        EXPECT_EQ(manager.m_gameSpeed, 1u) << leave;
        const int32_t answered = leave ? kLockerReturned : kLockerSent;
        EXPECT_EQ(states, (std::vector<int32_t>{kLockerAnswer, answered, kLockerBack, kLockerChoose})) << leave;
        EXPECT_EQ(Opened(), !leave);
        EXPECT_EQ(CScenarioState::GetCounter(0), leave ? 0 : 1);
        hunt->DestroyNow();
    }
}

TEST_F(CoinLockerOpening, TheHuntsCameraIsNamedAndEnteredWithItsBlendParameters) {
    CActionCoinLockerBase* hunt = Choosing();
    ASSERT_NE(hunt, nullptr);
    auto* camera = dynamic_cast<CCameraCoinLocker*>(g_pActionCameraManager->FindCamera(uint32_t(hunt->m_cameraId)));
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->GetName(), kCoinLockerCameraName);
    EXPECT_FLOAT_EQ(camera->m_blendParams[0], 0.0f);
    EXPECT_FLOAT_EQ(camera->m_blendParams[1], 1.0f);
}

}  // namespace

#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter.h"
#include "src/file/file_stage_flag.h"
#include "src/stage/stage_action.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/stage_flag_writer.h"

namespace {

// With a stage and a player, the hunt opened for "either bank" takes the underground bank when the player
// stands more than 0.1 below the stage's area height, else the street bank.
TEST_F(CoinLockerHunt, EitherBankIsTheUndergroundOneMoreThanATenthBelowTheAreaHeight) {
    constexpr int32_t kStageId = 3;
    auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
    std::vector<zelk_test::StageFlagSpec> records(kStageId + 1);
    records[kStageId].floorHeight = 2.0f;
    const std::string flags = zelk_test::StageFlagFile(records);
    ASSERT_TRUE(stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(flags.data()), flags.size()));
    ASSERT_TRUE(stage->Load(kStageId, 0, 0));
    auto* fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    FighterSpawnRecord r = fighter_test::Record(kRolePlayer);
    r.slot = 0;
    auto* player = new Fighter(r, fighters);
    player->OnSetup();
    fighters->aliveMask |= SlotBit(0);
    fighters->playerSlot = 0;
    ASSERT_EQ(GetPlayerFighter(), player);
    struct Case {
        float y;
        int32_t bank;
    };
    const Case cases[] = {
        {1.89f, kCoinLockerPellunActionId},
        {1.9f, kCoinLockerHazuroActionId},
        {2.0f, kCoinLockerHazuroActionId},
        {-30.0f, kCoinLockerPellunActionId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        player->SetPositionRaw(EntityVec4{0.0f, c.y, 0.0f, 0.0f});
        CActionBase* hunt = CreateCoinLockerHunt(kCoinLockerAnyBankId, 1);
        ASSERT_NE(hunt, nullptr);
        EXPECT_EQ(hunt->GetId(), c.bank);
        auto* bank = dynamic_cast<CActionCoinLockerBase*>(hunt);
        ASSERT_NE(bank, nullptr);
        EXPECT_EQ(bank->GetIndexBase(), c.bank == kCoinLockerPellunActionId ? 50 : 0);
        hunt->DestroyNow();
    }
}

}  // namespace
