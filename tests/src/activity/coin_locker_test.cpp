#include "src/activity/coin_locker_hunt.h"

#include <gtest/gtest.h>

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
#include "src/save_data/coin_locker_keys.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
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
