// Shared set-up of the shop-window tests: the message world with an item table, the icon manager, fresh game
// data with money, and frames that also run the shop layout and the icon manager.
#pragma once

#include <string>
#include <vector>

#include "src/action/action_shop.h"
#include "src/file/file_item.h"
#include "src/hud/hud_misc.h"
#include "src/msg/msg_shop.h"
#include "src/msg/msg_shop_windows.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/support/msg_shop_file_writer.h"

namespace msg_test {

class ShopWorld : public MsgWorld {
protected:
    static constexpr uint32_t kItemRows = 1200;
    void SetUp() override {
        MsgWorld::SetUp();
        save.ResetGameData();
        texts.assign(size_t(kItemRows) * CFileItem::kTextColumnsStandIn, std::string());
        pointers.assign(texts.size(), nullptr);
        CFileItem::TextsStandIn = pointers.data();
        CFileItem::TextRowsStandIn = kItemRows;
        savedItems = g_pFileItem;
        items = new CFileItem("", 2, 0);
        g_pFileItem = items;
        icons = dynamic_cast<CActionIconManager*>(CreateAction(kIconManagerActionId, nullptr));
        SetMoney(10000);
    }
    void TearDown() override {
        conversation->CloseShop();
        conversation->KeepShopFile(nullptr);
        g_pFileItem = savedItems;
        delete items;
        CFileItem::TextsStandIn = nullptr;
        CFileItem::TextRowsStandIn = 0;
        g_ShopEatingSceneOps = {};
        MsgWorld::TearDown();
    }

    // Item-table text of an item.
    void SetItemText(uint16_t item, uint32_t column, const std::string& text) {
        const size_t at = size_t(item) * CFileItem::kTextColumnsStandIn + column;
        texts[at] = text;
        pointers[at] = texts[at].empty() ? nullptr : texts[at].c_str();
    }
    void NameItem(uint16_t item, const std::string& name) { SetItemText(item, 1, name); }
    void SetMoney(int32_t amount) { save.SetCounterFor(0, amount, 4); }
    int32_t Money() const { return save.GetCounter(0); }
    InventoryEntry* Bag(uint32_t slot) { return save.GetInventoryEntry(kInventoryBag, slot, 0, 4); }
    InventoryEntry* Storage(uint32_t slot) { return save.GetInventoryEntry(kInventoryStorage, slot, 0, 4); }
    void PutBag(int32_t slot, uint16_t item, int32_t count) { save.AddInventoryItem(0, slot, item, 0xFFFF, 0xFFFF, count, 4); }
    void PutStorage(int32_t slot, uint16_t item, int32_t count) {
        save.AddInventoryItem(2, slot, item, 0xFFFF, 0xFFFF, count, 4);
    }
    // Fills bag slots from `first` with a filler item until `free` slots are left.
    void LeaveBagFree(int32_t free, uint16_t filler = 900) {
        for (int32_t s = 0; s < 20 - free; ++s) PutBag(s, filler, 1);
    }
    void WriteData(const std::string& path, const std::vector<uint8_t>& bytes) {
        dir.write(path, std::string(bytes.begin(), bytes.end()));
    }

    CMsgShopBase* Shop() const { return conversation->shopWindow; }
    CActionShop* Layout() const { return dynamic_cast<CActionShop*>(GetActionById(kShopLayoutActionId)); }
    // One frame of the game as far as the shop windows see it.
    void ShopFrame(uint32_t pressed = 0) {
        if (pressed != 0) {
            pads[0].held = pads[0].pressed = pressed;
        }
        Frame();
        if (CActionShop* l = Layout()) l->Update();
        if (icons != nullptr) icons->Update();
        if (pressed != 0) {
            pads[0].held = pads[0].pressed = 0;
            pads[0].previous = pressed;
        }
    }
    // Frames until the open window is in the state (true), or it has gone (false when `state` was not -1).
    bool RunToState(int32_t state, int32_t limit = 200) {
        for (int32_t i = 0; i < limit; ++i) {
            if (Shop() == nullptr) return state == -1;
            if (Shop()->state == state) return true;
            ShopFrame();
        }
        return false;
    }
    void ConfirmShop() { ShopFrame(1u << ConfirmButtonIndex); }
    void CancelShop() { ShopFrame(1u << CancelButtonIndex); }
    // Moves the cursor of a browsing window onto row `row` with single presses of down.
    void CursorTo(int32_t row) {
        for (int32_t i = 0; i < 100 && Shop()->cursor != row; ++i) ShopFrame(kShopPadDown);
    }

    std::vector<std::string> texts;
    std::vector<const char*> pointers;
    CFileItem* items = nullptr;
    CFileItem* savedItems = nullptr;
    CActionIconManager* icons = nullptr;
};

// A shop file with the nine header texts named after their use.
inline zelk_test::ShopGoodsFileSpec ShopSpec(uint32_t shopKind, std::vector<zelk_test::ShopGoodsSpec> goods,
                                             int kind = 0) {
    zelk_test::ShopGoodsFileSpec s;
    s.kind = kind;
    s.shopKind = shopKind;
    s.goods = std::move(goods);
    s.texts = {"LEAVE", "LEAVE_DESC", "CHECKOUT", "CHECKOUT_DESC", "NOTHING", "NO_MONEY", "BUY %s?", "BAG_FULL",
               "SOLD_OUT"};
    return s;
}

}  // namespace msg_test
