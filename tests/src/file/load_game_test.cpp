#include "src/file/load_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/input_binding_config.h"
#include "engine/input/input_keyboard.h"
#include "port/button_assignment.h"
#include "src/action/action_common_popup.h"
#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/snd_sys_cue/shopcast_player.h"
#include "src/action/screen_fade.h"
#include "src/msg/ccc.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_item.h"
#include "src/input_device_manager.h"
#include "src/main/system_state.h"
#include "src/map/action_map_manager.h"
#include "src/menu/menu_deco_manager.h"
#include "src/effect/screen_effect_kinds.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_resume.h"
#include "src/mission/mission_stack.h"
#include "src/msg/talk_result.h"
#include "src/action/action_continue.h"
#include "src/story/title.h"
#include "src/string_tbl/text_tables.h"
#include "engine/model/material_state.h"
#include "src/save_data/save_data.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/save_record_writer.h"
#include "tests/support/temp_dir.h"
#include "platform/store/store.h"
#include "tests/support/bare_conversation.h"

namespace {

constexpr int32_t kFrames = 216000 * 2 + 3600 * 5 + 60 * 9;  // 2:05:09

// The slot screen's layout: 16 objects with the nodes the screen addresses (object 0 the info text, 3 the
// list rows and scroll-bar ends, 5 the frame texts, 12 the arrows).
zelk_test::CsbProjectSpec SlotScreenLayout() {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    std::vector<int> listNodes;
    for (int n = 27; n <= 44; ++n) listNodes.push_back(n);
    for (int o = 0; o < 16; ++o) {
        if (o == 0) p.objects.push_back(zelk_test::csb_tree({4}, kCsbNodeText));
        else if (o == 3) p.objects.push_back(zelk_test::csb_tree(listNodes, kCsbNodeText));
        else if (o == 5) p.objects.push_back(zelk_test::csb_tree({14, 15, 16}, kCsbNodeText));
        else if (o == 12) p.objects.push_back(zelk_test::csb_tree({1, 2}));
        else p.objects.push_back(zelk_test::csb_tree({1}));
    }
    return p;
}

class LoadGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::store::control().reset();
        plat::store::control().set_folder(storeDir.path());
        plat::store::init();
        g_pActionManager = &manager;
        g_pSaveData = &save;
        ClearSubmittedSpriteCommands();
        ScreenFadeReset();
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        g_pFont = &font;
    }
    void TearDown() override {
        manager.DestroyAll();
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        ClearSystemState();
        ScreenFadeReset();
        ClearScreenEffectSwitch();
        g_pActionManager = nullptr;
        g_pSaveData = nullptr;
        g_pFont = nullptr;
        ClearSubmittedSpriteCommands();
        MissionAttributeStandIn = 0xFFFFFFFFu;
        CurrentMissionStandIn = nullptr;
        CActionTitle::s_loadRequestPending = 0;
        CActionTitle::s_loadRequestSlot = -1;
        plat::store::shutdown();
        plat::store::control().reset();
    }
    void PutSave(int32_t slot, int64_t stamp, uint32_t playTime = 0, int32_t kind = 0, int32_t readResult = 0) {
        // A slot file the load list can read holds one whole record; an unreadable one is cut short.
        std::vector<uint8_t> record = zelk_test::write_save_record({});
        std::memcpy(record.data() + 8, &playTime, 4);
        if (readResult != 0) record.resize(record.size() - 1);
        char name[32];
        ASSERT_TRUE(CSaveData::SlotFileName(kind, slot, name, sizeof(name)));
        plat::store::control().set_file_clock(stamp);
        ASSERT_TRUE(plat::store::remote_storage()->file_write(name, record.data(), int32_t(record.size())));
    }
    CActionLoadGame* Open(int32_t mode, int32_t fromContinue = 0, int32_t fileKind = 0) {
        screen = dynamic_cast<CActionLoadGame*>(CreateAction(kLoadGameActionId, nullptr));
        EXPECT_NE(screen, nullptr);
        if (screen == nullptr) return nullptr;
        screen->Begin(mode, 0, 0, fromContinue, fileKind, 0);
        Frame();  // builds the layout
        return screen;
    }
    // One frame with the buttons pressed (and those released).
    void Frame(uint32_t pressed = 0, uint32_t released = 0) {
        pads[0].held = pressed;
        pads[0].pressed = pressed;
        pads[0].released = released;
        g_pInputDeviceManager->PreUpdate();
        ScreenFadeUpdate();
        zelk_test::CseProjects::Pump();
        if (screen != nullptr) screen->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = pads[0].released = 0;
        g_pInputDeviceManager->PreUpdate();
        g_pInputDeviceManager->PostUpdate();
    }
    std::vector<int32_t> ListSlots() const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < screen->GetSaveCount(); ++i) out.push_back(screen->GetListSlot(i));
        return out;
    }
    bool Gone() {
        manager.FlushDestroyQueue();
        return GetActionById(kLoadGameActionId) == nullptr;
    }
    static uint32_t Confirm() { return 1u << ConfirmButtonIndex; }
    static bool Hidden(CSEObj* o, uint32_t node) {
        const CSENodeRecord* r = o->FindNode(node);
        return r != nullptr && (r->flags & kCseNodeForcedHidden) != 0;
    }
    static uint32_t Cancel() { return 1u << CancelButtonIndex; }

    zelk_test::TempDir storeDir;
    CActionManager manager;
    CSaveData save;
    CFont font;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionLoadGame* screen = nullptr;
    zelk_test::CseProjects projects{{{"pjs_dlc_extra", SlotScreenLayout()}}};
};

TEST_F(LoadGameTest, ListsSavesNewestFirstAndKeepsTheLiveGameData) {
    PutSave(3, 100, kFrames);
    PutSave(7, 200);
    PutSave(12, 300);
    PutSave(20, 250);
    PutSave(21, 250);  // equal stamps keep their scan order
    PutSave(2, 400, 0, 0, -5);  // unreadable: skipped, and not a free slot either
    PutSave(5, 999, 0, 1);      // another file kind
    PutSave(30, 50, 0xFFFFFFFFu);  // longer than the field shows
    save.m_playTime = 77;
    std::memset(save.m_image, 0x33, 16);
    ASSERT_NE(Open(0), nullptr);

    EXPECT_EQ(ListSlots(), (std::vector<int32_t>{12, 20, 21, 7, 3, 30}));
    EXPECT_EQ(screen->GetRowCount(), 6);
    EXPECT_STREQ(screen->GetPlayTimeText(5), "999:59:59");
    EXPECT_EQ(screen->GetFirstFreeSlot(), 1);
    EXPECT_STREQ(screen->GetPlayTimeText(4), "  2:05:09");
    EXPECT_STREQ(screen->GetPlayTimeText(0), "  0:00:00");
    EXPECT_EQ(std::strlen(screen->GetDateText(0)), 19u);  // "YYYY-MM-DD hh:mm:ss"
    EXPECT_EQ(save.m_playTime, 77u);                        // the scan loaded every slot, then gave it back
    EXPECT_EQ(save.m_image[0], 0x33);
    EXPECT_EQ(screen->GetCursorSlot(), 12);
    EXPECT_STREQ(screen->GetLabel(0), "ＬＯＡＤ ＧＡＭＥ");
    EXPECT_STREQ(screen->GetLabel(4), "String not found!");
    // The button guide of load mode: confirm, cancel and delete.
    ClearSubmittedSpriteCommands();
    Frame();
    ASSERT_EQ(GetSubmittedSpriteCommands().size(), 1u);
    const int32_t* words = GetSubmittedSpriteCommands()[0].words;
    EXPECT_EQ(std::vector<int32_t>(words, words + 6), (std::vector<int32_t>{1, 15, 0, 22, 3, 79}));

    // The cleared-game kind lists its own files, under its own prefix.
    screen->Begin(0, 0, 0, 0, 1, 0);
    EXPECT_EQ(ListSlots(), (std::vector<int32_t>{5}));
    Frame();
    screen->Draw();
    EXPECT_EQ(std::string(font.m_lastText), "プレイ時間:   0:00:00\n");
}

// A slot file of a whole record in another format is listed (it reads) but cannot be applied: its row shows
// no play time rather than the one the live record held (the running game's, or the save listed before it).
TEST_F(LoadGameTest, AListedSlotThatCannotBeAppliedShowsNoOtherSavesPlayTime) {
    const auto putOldFormat = [this](int32_t slot, int64_t stamp) {
        zelk_test::SaveRecordDesc desc;
        desc.formatVersion = 2;
        std::vector<uint8_t> record = zelk_test::write_save_record(desc);
        const uint32_t playTime = 216000u * 7;
        std::memcpy(record.data() + 8, &playTime, 4);
        char name[32];
        ASSERT_TRUE(CSaveData::SlotFileName(0, slot, name, sizeof(name)));
        plat::store::control().set_file_clock(stamp);
        ASSERT_TRUE(plat::store::remote_storage()->file_write(name, record.data(), int32_t(record.size())));
    };
    putOldFormat(9, 400);
    PutSave(4, 300, kFrames);
    putOldFormat(11, 100);
    save.m_playTime = 216000u * 3;
    ASSERT_NE(Open(0), nullptr);

    ASSERT_EQ(ListSlots(), (std::vector<int32_t>{9, 4, 11}));
    EXPECT_STREQ(screen->GetPlayTimeText(0), "");
    EXPECT_STREQ(screen->GetPlayTimeText(1), "  2:05:09");
    EXPECT_STREQ(screen->GetPlayTimeText(2), "");
    EXPECT_EQ(std::strlen(screen->GetDateText(2)), 19u);  // its date still shows
    EXPECT_EQ(save.m_playTime, 216000u * 3);
}

// The scan applies every slot to the live record, and applying a slot also takes the weapon models that
// slot equips. Once the live record is back, the models held are the live game's again, not the last slot's.
TEST_F(LoadGameTest, TheScanLeavesTheLiveGamesWeaponModelsHeld) {
    constexpr uint16_t kLiveWeapon = 70, kSavedWeapon = 71;
    std::vector<const char*> texts(size_t(100) * CFileItem::kTextColumnsStandIn, nullptr);
    texts[kLiveWeapon * CFileItem::kTextColumnsStandIn + 28] = "wpn_live";
    texts[kSavedWeapon * CFileItem::kTextColumnsStandIn + 28] = "wpn_saved";
    struct ItemTexts {
        explicit ItemTexts(const std::vector<const char*>& t) : saved(g_pFileItem) {
            CFileItem::TextsStandIn = t.data();
            CFileItem::TextRowsStandIn = 100;
            g_pFileItem = &table;
        }
        ~ItemTexts() {
            g_pFileItem = saved;
            CFileItem::TextsStandIn = nullptr;
            CFileItem::TextRowsStandIn = 0;
        }
        CFileItem table{"", 2, 0};
        CFileItem* saved;
    } items(texts);
    const auto equip = [](CSaveData& data, uint16_t item) {
        data.ResetGameData();
        data.AddInventoryItem(0, 0, item, 0xFFFF, 0xFFFF, 1, 4);
        data.SetEquipSlot(0, data.GetInventoryEntry(kInventoryBag, 0, 0, 4), 4);
    };
    {
        CSaveData other;
        equip(other, kSavedWeapon);
        plat::store::control().set_file_clock(100);
        ASSERT_EQ(other.WriteSlot(0, 3), 0);
    }
    equip(save, kLiveWeapon);
    ASSERT_STREQ(save.m_weaponModels[0], "wpn_live");
    ASSERT_NE(Open(1), nullptr);
    ASSERT_EQ(ListSlots(), (std::vector<int32_t>{3}));
    EXPECT_STREQ(save.m_weaponModels[0], "wpn_live");
}

// Every label is the string table's text once the table has bound it, the built-in one until then.
TEST_F(LoadGameTest, LabelsAreTheStringTablesTextsOnceBound) {
    struct Case { const char** text; int32_t mode; int32_t index; const char* builtin; };
    const Case cases[] = {
        {&LoadGameTitleText, 0, 0, "ＬＯＡＤ ＧＡＭＥ"},
        {&ManualSaveText, 0, 1, "手動"},
        {&LoadCaptionText, 0, 2, "ロード"},
        {&DeleteText, 0, 3, "削除"},
        {&SaveGameText, 1, 0, "ゲームをセーブする"},
        {&ManualSaveText, 1, 1, "手動"},
        {&SaveText, 1, 2, "セーブ"},
        {&CreateNewSaveText, 1, 3, "新しいセーブを作成"},
    };
    PutSave(4, 100, kFrames);
    for (const Case& c : cases) {
        ASSERT_NE(Open(c.mode), nullptr);
        EXPECT_STREQ(screen->GetLabel(c.index), c.builtin) << c.mode << " " << c.index;
        const char* const saved = *c.text;
        *c.text = "bound";
        EXPECT_STREQ(screen->GetLabel(c.index), "bound") << c.mode << " " << c.index;
        *c.text = saved;
        screen->Kill();
        manager.DestroyAll();
        screen = nullptr;
    }

    // The information line: the new-slot text on the new-save row, the play-time label on a save.
    const char* const savedNewSlot = CreateSaveInNewSlotText;
    const char* const savedPlayTime = PlayTimeLabelText;
    CreateSaveInNewSlotText = "into a new slot";
    PlayTimeLabelText = "Played";
    ASSERT_NE(Open(1), nullptr);
    Frame();
    screen->Draw();
    EXPECT_EQ(std::string(font.m_lastText), "into a new slot");
    Frame(kLoadGamePadDown);
    screen->Draw();
    EXPECT_EQ(std::string(font.m_lastText), "Played:   2:05:09\n");
    CreateSaveInNewSlotText = savedNewSlot;
    PlayTimeLabelText = savedPlayTime;
}

// The delete button counts like the screen's other buttons: in the menus' input context on its release,
// in another context on its press.
TEST_F(LoadGameTest, TheDeleteButtonCountsOnItsReleaseInTheMenuContext) {
    struct Case { int32_t context; uint32_t pressed; uint32_t released; bool asks; };
    constexpr Case kCases[] = {
        {0, kLoadGameDeleteButton, 0, true},
        {0, 0, kLoadGameDeleteButton, false},
        {kInputContextUI, kLoadGameDeleteButton, 0, false},
        {kInputContextUI, 0, kLoadGameDeleteButton, true},
    };
    InputKeyboard keyboard(0);
    InputKeyboard* const savedKeyboard = g_pInputKeyboard.exchange(&keyboard);
    PutSave(1, 100);
    for (const Case& c : kCases) {
        ASSERT_NE(Open(0), nullptr);
        keyboard.m_context = c.context;
        Frame(c.pressed, c.released);
        EXPECT_EQ(screen->GetOpenPopupKind() == eLoadGamePopupDelete, c.asks) << c.context << " " << c.pressed;
        keyboard.m_context = 0;
        screen->Kill();
        manager.DestroyAll();
        screen = nullptr;
    }
    g_pInputKeyboard.store(savedKeyboard);
}

TEST_F(LoadGameTest, DownScrollsPastTheSeventhRowAndHidesTheDownArrowAtTheEnd) {
    for (int32_t s = 1; s <= 9; ++s) PutSave(s, 1000 - s);  // listed in slot order
    ASSERT_NE(Open(0), nullptr);
    const uint32_t down = kLoadGamePadDown;
    for (int32_t i = 0; i < 6; ++i) Frame(down);
    EXPECT_EQ(screen->GetCursor(), 6);
    EXPECT_EQ(screen->GetTopRow(), 0);
    Frame();
    CSEObj* arrows = screen->GetLayout()->GetObj(12);
    EXPECT_TRUE(Hidden(arrows, 0xC0001u));
    EXPECT_FALSE(Hidden(arrows, 0xC0002u));
    Frame(down);
    EXPECT_EQ(screen->GetCursor(), 7);
    EXPECT_EQ(screen->GetTopRow(), 1);
    Frame(down);
    EXPECT_EQ(screen->GetTopRow(), 2);  // top + 7 reaches 9
    Frame();
    EXPECT_TRUE(Hidden(arrows, 0xC0002u));
    Frame(down);  // nothing below the last row
    EXPECT_EQ(screen->GetCursor(), 8);
    EXPECT_EQ(screen->GetTopRow(), 2);
    Frame(kLoadGamePadUp);
    EXPECT_EQ(screen->GetCursor(), 7);
    EXPECT_EQ(screen->GetTopRow(), 2);
}

// The scroll bar is one filled box from node 35 to node 36 of the list object in light grey, with the
// window's thumb in mid grey, both at the alpha of the title node.
TEST_F(LoadGameTest, TheScrollBarFillsTheSpanOfItsEndNodesInGrey) {
    for (int32_t s = 1; s <= 9; ++s) PutSave(s, 1000 - s);
    ASSERT_NE(Open(0), nullptr);
    Frame();
    zelk_test::ScopedBatchList batch;
    screen->Draw();
    CSEObj* list = screen->GetLayout()->GetObj(3);
    ASSERT_NE(list, nullptr);
    float top[2] = {}, bottom[2] = {};
    CSENodeState title{};
    list->AttachNodePosition((3u << 16) | 35u, top, 1);
    list->AttachNodePosition((3u << 16) | 36u, bottom, 1);
    list->AttachNodeState((3u << 16) | 27u, &title, 1);
    list->Evaluate();
    const uint32_t alpha = uint32_t(title.alpha) << 24;
    std::vector<zelk_test::DrawnQuad> fills, thumbs;
    for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads()) {
        if (q.colour[0] == (alpha | 0xD8D8D8u)) fills.push_back(q);
        if (q.colour[0] == (alpha | 0x808080u)) thumbs.push_back(q);
    }
    ASSERT_EQ(fills.size(), 1u);
    ASSERT_EQ(thumbs.size(), 1u);
    ASSERT_GT(bottom[1], top[1]);  // the layout places the two ends apart
    EXPECT_FLOAT_EQ(fills[0].left(), top[0]);
    EXPECT_FLOAT_EQ(fills[0].top(), top[1]);
    EXPECT_FLOAT_EQ(fills[0].bottom(), bottom[1]);
    EXPECT_EQ(fills[0].priority, 0x9000);
    EXPECT_FLOAT_EQ(thumbs[0].top(), top[1]);  // the window starts at the first row
}

TEST_F(LoadGameTest, TheActionManagersBlockingFlagHoldsTheCursorUntilCleared) {
    for (int32_t s = 1; s <= 3; ++s) PutSave(s, 1000 - s);
    ASSERT_NE(Open(0), nullptr);
    manager.SetBlocking(1);
    Frame(kLoadGamePadDown);
    EXPECT_EQ(screen->GetCursor(), 0);
    manager.SetBlocking(0);
    Frame(kLoadGamePadDown);
    EXPECT_EQ(screen->GetCursor(), 1);
}

TEST_F(LoadGameTest, DeleteKeepsTheScreenStateRescansAndStepsBack) {
    for (int32_t s = 1; s <= 9; ++s) PutSave(s, 1000 - s);
    auto* continueScreen = dynamic_cast<CActionContinue*>(CreateAction(kContinueActionId, nullptr));
    ASSERT_NE(continueScreen, nullptr);
    ASSERT_NE(Open(0, /*fromContinue=*/1), nullptr);
    EXPECT_TRUE(screen->IsWorldPaused());
    EXPECT_EQ(manager.m_modeRequestCount, 1);
    for (int32_t i = 0; i < 8; ++i) Frame(kLoadGamePadDown);
    ASSERT_EQ(screen->GetCursor(), 8);
    ASSERT_EQ(screen->GetTopRow(), 2);

    Frame(kLoadGameDeleteButton);
    EXPECT_EQ(screen->GetOpenPopupKind(), eLoadGamePopupDelete);
    EXPECT_FALSE(screen->IsInputEnabled());
    screen->OnPopupResult(1);
    EXPECT_TRUE(screen->IsInputEnabled());
    Frame();

    EXPECT_EQ(save.GetSlotTimestamp(0, 9), -1);
    EXPECT_EQ(screen->GetSaveCount(), 8);
    EXPECT_EQ(screen->GetRowCount(), 8);
    EXPECT_EQ(screen->GetCursor(), 7);
    EXPECT_EQ(screen->GetTopRow(), 1);
    EXPECT_TRUE(screen->IsWorldPaused());
    EXPECT_TRUE(screen->IsFromContinue());
    EXPECT_EQ(screen->GetFirstFreeSlot(), 9);

    // A "no" deletes nothing.
    Frame(kLoadGameDeleteButton);
    screen->OnPopupResult(0);
    Frame();
    EXPECT_EQ(screen->GetSaveCount(), 8);

    // Closing answers the continue screen and undoes the pause this screen made.
    const int32_t cursorSlot = screen->GetCursorSlot();
    Frame(Cancel());
    Frame();
    EXPECT_TRUE(screen->IsFinished());
    EXPECT_TRUE(Gone());
    EXPECT_EQ(continueScreen->loadClosed, 1);
    EXPECT_EQ(continueScreen->loadConfirmed, 0);
    EXPECT_EQ(continueScreen->loadChosen, 0);
    EXPECT_EQ(continueScreen->loadSlot, cursorSlot);
    // The screen's pause, the hold of the two popups it opened (answered here without closing them) and
    // the screen's own pop.
    ASSERT_EQ(manager.m_modeRequestCount, 4);
    EXPECT_EQ(manager.m_modeRequests[1], 3u);
    EXPECT_EQ(manager.m_modeRequests[2], 3u);
    EXPECT_EQ(manager.m_modeRequests[3], kModePop);
}

// The question the screen opens is a real popup: answered and closed, its closing call reaches the screen
// once, and the answer decides.
TEST_F(LoadGameTest, TheDeleteQuestionsPopupAnsweredAndClosedReachesTheScreen) {
    for (int32_t s = 1; s <= 3; ++s) PutSave(s, 1000 - s);
    ASSERT_NE(Open(0), nullptr);
    for (const int32_t answer : {0, 1}) {
        Frame(kLoadGameDeleteButton);
        ASSERT_EQ(screen->GetOpenPopupKind(), eLoadGamePopupDelete);
        CActionCommonPopup* popup = GetTopPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->m_kind, eLoadGamePopupDelete);
        popup->Answer(answer);
        for (int i = 0; i < 3; ++i) popup->Update();
        manager.FlushDestroyQueue();
        EXPECT_FALSE(IsPopupOpen());
        EXPECT_TRUE(screen->IsInputEnabled());
        Frame();
        EXPECT_EQ(screen->GetSaveCount(), answer == 1 ? 2 : 3) << answer;
    }
}

TEST_F(LoadGameTest, NoSavesInLoadModeReportsOnceAndTheAnswerCloses) {
    ASSERT_NE(Open(0), nullptr);
    EXPECT_EQ(screen->GetRowCount(), 0);
    Frame();
    EXPECT_EQ(screen->GetOpenPopupKind(), eLoadGamePopupNoSaveData);
    EXPECT_EQ(screen->GetPopupsOpened(), 1);
    Frame();
    Frame();
    EXPECT_EQ(screen->GetPopupsOpened(), 1);  // input stays off until the answer
    screen->OnPopupResult(1);
    Frame();
    EXPECT_TRUE(screen->IsFinished());
    EXPECT_EQ(screen->GetPopupsOpened(), 1);
}

TEST_F(LoadGameTest, ALoadFadesToBlackBeforeTheScreenCloses) {
    PutSave(4, 10);
    ASSERT_NE(Open(0), nullptr);
    Frame(Confirm());
    EXPECT_TRUE(screen->IsClosing());
    EXPECT_EQ(screen->GetLastCue(), 0x10003u);
    int32_t frames = 0;
    while (!screen->IsFinished() && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_TRUE(screen->IsFinished());
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 32);
    EXPECT_EQ(screen->GetCursorSlot(), 4);
}

// The save screen that pauses the world muffles the music as the pause menu does (the shop music with it)
// and gives it back when it closes.
TEST_F(LoadGameTest, TheSaveScreenMufflesTheMusicWhileItIsOpen) {
    ASSERT_NE(CreateAction(kBgmManagerActionId, nullptr), nullptr);
    CSndShopcastPlayer& shop = GetShopcastPlayer();
    shop.SetEnabled(true);
    shop.Reset();
    ASSERT_NE(Open(1), nullptr);
    EXPECT_FLOAT_EQ(shop.Volume().target, 85.0f) << "muffled while the screen is open";
    Frame(Confirm());
    Frame();
    EXPECT_TRUE(Gone());
    EXPECT_FLOAT_EQ(shop.Volume().target, 100.0f) << "given back when it closes";
    shop.SetEnabled(false);
    shop.Reset();
}

TEST_F(LoadGameTest, SaveModeWritesTheFirstFreeSlotOverwritesOnYesAndReportsAFullCard) {
    PutSave(1, 10);
    PutSave(3, 20);
    plat::store::control().set_file_clock(500);
    auto* deco = dynamic_cast<CActionMenuDecoManager*>(CreateAction(kMenuDecoManagerActionId, nullptr));
    auto* map = dynamic_cast<CActionMapManager*>(CreateAction(kActionMapManagerId, nullptr));
    ASSERT_NE(deco, nullptr);
    ASSERT_NE(map, nullptr);
    deco->SetMode(3, 0);
    ASSERT_NE(Open(1), nullptr);
    EXPECT_EQ(screen->GetRowCount(), 3);  // the new-save row first
    EXPECT_EQ(deco->GetMode(), 7);
    Frame(Confirm());
    Frame();
    EXPECT_TRUE(GetActionById(kLoadGameActionId) == nullptr || screen->IsFinished());
    EXPECT_TRUE(Gone());
    EXPECT_EQ(deco->GetMode(), 3);  // the decoration it replaced comes back
    EXPECT_EQ(map->GetRefreshCount(), 1);  // the end of a save refreshes the map
    ASSERT_EQ(save.ReadSlotFile(0, 0, 2), 0);
    EXPECT_EQ(save.GetSlotTimestamp(0, 2), 500);

    // Overwrite: the row under the cursor (row 1 is the newest save, slot 2 now), only after a yes.
    screen = nullptr;
    ASSERT_NE(Open(1), nullptr);
    Frame(kLoadGamePadDown);
    ASSERT_EQ(screen->GetCursorSlot(), 2);
    Frame(Confirm());
    EXPECT_EQ(screen->GetOpenPopupKind(), eLoadGamePopupOverwrite);
    screen->OnPopupResult(0);
    Frame();
    EXPECT_FALSE(screen->IsFinished());
    Frame(Confirm());
    screen->OnPopupResult(1);
    Frame();
    EXPECT_TRUE(Gone());
    EXPECT_EQ(save.GetSlotTimestamp(0, 2), 501);

    // All forty slots used: popup kind 7 and no cue.
    for (int32_t s = 1; s <= kLoadGameSlotCount; ++s) PutSave(s, s);
    screen = nullptr;
    ASSERT_NE(Open(1), nullptr);
    EXPECT_EQ(screen->GetFirstFreeSlot(), -1);
    const int32_t cues = screen->GetCueCount();
    Frame(Confirm());
    EXPECT_EQ(screen->GetOpenPopupKind(), eLoadGamePopupNoFreeSlot);
    EXPECT_EQ(screen->GetCueCount(), cues);
    screen->OnPopupResult(1);
    EXPECT_TRUE(screen->IsInputEnabled());
    EXPECT_FALSE(screen->IsClosing());
}

// A load chosen from the pause options goes through the title screen: the slot becomes the title's load
// request, the mission gets parameter 104, and the running game's screen effect and talk results are cleared.
TEST_F(LoadGameTest, ALoadFromThePauseOptionsHandsTheTitleItsRequest) {
    PutSave(5, 30);
    PutSave(9, 40);
    CMission mission;
    CurrentMissionStandIn = &mission;
    auto* map = dynamic_cast<CActionMapManager*>(CreateAction(kActionMapManagerId, nullptr));
    ASSERT_NE(map, nullptr);
    SetTalkResultFlagA();
    SetTalkResultFlagC();
    SetScreenEffectSwitch();  // the running game keeps its pictures in the 1280 x 720 layout
    screen = dynamic_cast<CActionLoadGame*>(CreateAction(kLoadGameActionId, nullptr));
    ASSERT_NE(screen, nullptr);
    screen->Begin(0, 0, 0, 0, 0, /*fromPauseOptions=*/1);
    EXPECT_FALSE(screen->IsWorldPaused());  // the pause options hold the world already
    Frame();
    Frame(kLoadGamePadDown);
    ASSERT_EQ(screen->GetCursorSlot(), 5);
    Frame(Confirm());
    for (int32_t i = 0; i < 40 && !screen->IsFinished(); ++i) Frame();
    ASSERT_TRUE(screen->IsFinished());
    screen->Kill();  // the pause options close it
    EXPECT_TRUE(Gone());
    EXPECT_EQ(CActionTitle::s_loadRequestPending, 1);
    EXPECT_EQ(CActionTitle::s_loadRequestSlot, 5);
    EXPECT_EQ(mission.m_param, 104);
    EXPECT_EQ(map->GetRefreshCount(), 1);
    EXPECT_EQ(GetTalkResultFlagA(), 0);
    EXPECT_EQ(GetTalkResultFlagC(), 0);
    EXPECT_EQ(GetScreenEffectSwitch(), 0);
}

// Closing without a load leaves the title's request and the mission alone.
TEST_F(LoadGameTest, ClosingThePauseOptionsLoadWithoutAChoiceHandsNothingOn) {
    PutSave(5, 30);
    CMission mission;
    CurrentMissionStandIn = &mission;
    screen = dynamic_cast<CActionLoadGame*>(CreateAction(kLoadGameActionId, nullptr));
    ASSERT_NE(screen, nullptr);
    screen->Begin(0, 0, 0, 0, 0, 1);
    Frame();
    Frame(Cancel());
    Frame();
    screen->Kill();
    EXPECT_TRUE(Gone());
    EXPECT_EQ(CActionTitle::s_loadRequestPending, 0);
    EXPECT_EQ(mission.m_param, 0);
}

TEST_F(LoadGameTest, TheSaveWindowOpensTheSaveScreenWithItsRequest) {
    auto* window = dynamic_cast<CActionMemcardWindow*>(CreateAction(kMemcardWindowActionId, nullptr));
    ASSERT_NE(window, nullptr);
    window->Setup(1);
    EXPECT_TRUE(window->IsPending());
    SetSystemStateBits(0x2, true);  // a pause keeps the window waiting for the screen
    window->PostUpdate();
    auto* opened = dynamic_cast<CActionLoadGame*>(GetActionById(kLoadGameActionId));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetMode(), 1);
    EXPECT_EQ(opened->GetDecoration(), 1);
    EXPECT_EQ(MissionAttributeStandIn >> 31, 1u);
    EXPECT_FALSE(window->IsPending());
    EXPECT_EQ(window->GetRequest(), 1);
    opened->Kill();
    manager.FlushDestroyQueue();
    window->PostUpdate();
    EXPECT_EQ(window->GetRequest(), 0);
    EXPECT_EQ(window->IsClosed(), 1);
}

TEST_F(LoadGameTest, SavingWithTheHudHiddenHoldsOneHideUntilTheWindowCloses) {
    auto* window = dynamic_cast<CActionMemcardWindow*>(CreateAction(kMemcardWindowActionId, nullptr));
    ASSERT_NE(window, nullptr);
    auto* conversation = zelk_test::BareConversation([&] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(conversation, nullptr);
    const int32_t before = manager.m_hudHideCount;
    window->Setup(2);
    window->Setup(2);  // asked again before it closed: still one hide, one conversation pause
    EXPECT_EQ(manager.m_hudHideCount, before + 1);
    EXPECT_EQ(conversation->m_pauseCount, 1);
    SetSystemStateBits(0x2, true);
    window->PostUpdate();
    auto* opened = dynamic_cast<CActionLoadGame*>(GetActionById(kLoadGameActionId));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetDecoration(), 0);
    EXPECT_EQ(MissionAttributeStandIn >> 31, 0u);
    EXPECT_EQ(manager.m_hudHideCount, before + 1);  // hidden while the save screen is up
    opened->Kill();
    manager.FlushDestroyQueue();
    window->PostUpdate();
    EXPECT_EQ(manager.m_hudHideCount, before);
    EXPECT_FALSE(conversation->IsPaused());
    manager.FlushDestroyQueue();
    EXPECT_EQ(GetActionById(kMemcardWindowActionId), nullptr);  // request 2 kills the window
    conversation->Kill();
    manager.FlushDestroyQueue();
}

TEST_F(LoadGameTest, TheSaveWindowResumesNoConversationItDidNotPause) {
    auto* window = dynamic_cast<CActionMemcardWindow*>(CreateAction(kMemcardWindowActionId, nullptr));
    ASSERT_NE(window, nullptr);
    window->Setup(1);  // a load: the conversations go on
    auto* conversation = zelk_test::BareConversation([&] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(conversation, nullptr);
    conversation->SetPaused(1);  // held by someone else
    window->PostUpdate();
    if (auto* opened = GetActionById(kLoadGameActionId)) opened->Kill();
    manager.FlushDestroyQueue();
    window->PostUpdate();
    EXPECT_EQ(conversation->m_pauseCount, 1);
    window->Kill();
    conversation->Kill();
    manager.FlushDestroyQueue();
}

// A save point's window stores where the player is into the live game data before the save screen opens,
// so the slot the screen writes brings the game back there; the attribute bit goes to the running mission.
TEST_F(LoadGameTest, TheSaveWindowStoresTheResumePointThatTheWrittenSlotCarries) {
    CMission mission;
    mission.m_desc.type = 300;
    mission.m_desc.attributes = 0x80000000u;
    CurrentMissionStandIn = &mission;
    CMissionStack::SetStageId(150);
    CMissionStack::SetScenarioId(0x00010002u);
    const float place[4] = {1.5f, 0.0f, -2.0f, 0.0f};
    CMissionStack::SetSavedPlace(place, 0x1234, 150);
    auto* window = dynamic_cast<CActionMemcardWindow*>(CreateAction(kMemcardWindowActionId, nullptr));
    ASSERT_NE(window, nullptr);
    window->Setup(2);
    window->PostUpdate();
    EXPECT_EQ(mission.m_desc.attributes >> 31, 0u);
    EXPECT_EQ(MissionAttributeStandIn, 0xFFFFFFFFu) << "a running mission takes the bit";
    screen = dynamic_cast<CActionLoadGame*>(GetActionById(kLoadGameActionId));
    ASSERT_NE(screen, nullptr);
    Frame();
    ASSERT_EQ(screen->GetCursor(), 0);  // the new-save row
    Frame(Confirm());
    Frame();
    ASSERT_TRUE(Gone());
    // The slot read back on another record: its resume block is the save point's.
    CSaveData other;
    g_pSaveData = &other;
    ASSERT_EQ(other.LoadSlot(0, 0, 1), 0);
    ResumeBlock r;
    ASSERT_TRUE(ReadResumeBlock(other.m_image, CSaveData::kImageSize, other.m_resumeBlockOffset, &r));
    EXPECT_EQ(r.missionType, 300);
    EXPECT_EQ(r.stageId, 150);
    EXPECT_EQ(r.scenarioId, 0x00010002);
    EXPECT_EQ(r.heading, 0x1234);
    EXPECT_FLOAT_EQ(r.position[0], 1.5f);
    EXPECT_FLOAT_EQ(r.position[2], -2.0f);
    g_pSaveData = &save;
    CMissionStack::SetStageId(-1);
    CMissionStack::SetScenarioId(0xFFFFFFFFu);
    if (auto* left = dynamic_cast<CActionMemcardWindow*>(GetActionById(kMemcardWindowActionId))) left->PostUpdate();
    manager.FlushDestroyQueue();
}

}  // namespace
