// The conversation action's share of the shop windows: opening one window by kind, its frame, its parked
// data files and the purchase record the talk scripts test.
#include <cstring>

#include "src/file/file_base.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_eat.h"
#include "src/msg/msg_shop.h"
#include "src/msg/msg_shop_arms.h"
#include "src/msg/msg_shop_windows.h"
#include "src/save_data/save_data.h"

namespace {
using ShopMaker = CMsgShopBase* (*)(int32_t shopNumber);
// Gives each window constructor the same plain function type, because a constructor's address
// cannot be put in a table.
template <class T>
CMsgShopBase* MakeShop(int32_t shopNumber) {
    return new T(shopNumber);
}
// The kind is fixed as a template argument, so the function still fits the one-argument ShopMaker
// type.
template <int32_t Kind>
CMsgShopBase* MakeArmsShop(int32_t argument) {
    return CreateArmsShopWindow(Kind, argument);
}
// Window kinds 0-11; the blacksmith and arms windows (7-9) are made by their own code.
constexpr ShopMaker kShopMakers[12] = {
    &MakeShop<CMsgShopNormal>, &MakeShop<CMsgShopRestaurant>, &MakeShop<CMsgShopBar>, &MakeShop<CMsgSale>,
    &MakeShop<CMsgPresent>,    &MakeShop<CMsgThrow>,          &MakeShop<CMsgSend>,    &MakeArmsShop<7>,
    &MakeArmsShop<8>,          &MakeArmsShop<9>,              &MakeShop<CMsgJudgeGarbage>, &MakeShop<CMsgReward>,
};
constexpr int32_t kShopResultCapacity = 64;
}  // namespace

// Only one window exists at a time: a request made while one is open returns that window, whatever
// kind was asked for. A kind outside 0 to 11 changes nothing and gives null.
CMsgShopBase* CCCC::OpenShop(int32_t kind, int32_t shopNumber_) {
    if (shopWindow != nullptr) return shopWindow;
    if (kind < 0 || kind >= 12) return nullptr;
    // The last request is kept for inspection even when its kind has no window.
    shopKind = kind;
    shopNumber = shopNumber_;
    if (kShopMakers[kind] == nullptr) return nullptr;
    shopWindow = kShopMakers[kind](shopNumber_);
    return shopWindow;
}

void CCCC::CloseShop() {
    CMsgShopBase* window = shopWindow;
    // Cleared before the delete, so code that runs during destruction already sees no open window.
    shopWindow = nullptr;
    delete window;
}

// Takes ownership of the file. Null empties the slots. With A and B parked, a third file C deletes
// both and goes into the first slot.
void CCCC::KeepShopFile(CFileBase* file) {
    if (file == nullptr || (shopFiles[0] != nullptr && shopFiles[1] != nullptr)) {
        for (CFileBase*& f : shopFiles) {
            delete f;
            f = nullptr;
        }
        if (file == nullptr) return;
    }
    for (CFileBase*& f : shopFiles)
        if (f == nullptr) {
            f = file;
            return;
        }
}

// Repeated items are stored again, and entries past the 64th are dropped silently.
void CCCC::AddShopResult(uint16_t item) {
    if (m_shopItemCount < 0) m_shopItemCount = 0;
    if (m_shopItemCount < kShopResultCapacity) m_shopItems[m_shopItemCount++] = item;
}

// -1 and -2 ask about the shop state, not an item, and are answered before the list is searched.
// Other values are compared as 16-bit item numbers.
bool CCCC::ShopResultHas(int16_t value) const {
    if (value == -1) return m_shopState == 2;
    if (value == -2) return m_shopState == 3;
    for (int32_t i = 0; i < m_shopItemCount && i < kShopResultCapacity; ++i)
        if (m_shopItems[i] == uint16_t(value)) return true;
    return false;
}

void CCCC::ResetShopResult() {
    m_shopState = 0;
    m_shopItemCount = 0;
    std::memset(m_shopItems, 0, sizeof m_shopItems);
    lastTotal = 0;
}

// Adds the negated total: 300 takes 300 off. lastTotal is left as it is, so each call charges
// again until it is changed or reset.
void CCCC::PayShopMoney() {
    if (g_pSaveData != nullptr) g_pSaveData->AddCounter(0, -lastTotal, 0x10000000u, 0, 4);
}

void CCCC::UpdateShopWindow() {
    if (eatProduction != nullptr) {
        eatProduction->Update();
        if (eatProduction->phase == 2) {
            delete eatProduction;
            eatProduction = nullptr;
            eatProductionOpen = 0;
        }
    }
    if (shopWindow == nullptr) return;
    shopWindow->frameStep = 1.0f;
    shopWindow->Update();
    // Update may itself have closed the window, so the pointer is tested again. Deleting here,
    // after Update has returned, means a window need not destroy itself while its own code is
    // running.
    if (shopWindow != nullptr && shopWindow->readyToClose != 0) CloseShop();
}

void CCCC::DrawShopWindow() {
    if (eatProduction != nullptr && eatProduction->scene != nullptr) eatProduction->scene->Draw();
    if (shopWindow != nullptr) shopWindow->Draw();
}
