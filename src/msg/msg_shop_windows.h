// The shop windows the conversation action opens by kind: shops, restaurants and bars with their reward
// window, the buyer, the present window, the send and throw windows for an item that does not fit the bag,
// and the junk appraiser.
#pragma once

#include <cstdint>

#include "src/msg/msg_shop.h"

// The eating or drinking scene a food purchase starts and the eaten-dishes question of the menu rows. The
// eating-scene code registers its operations here; without a maker no scene plays and the window closes at
// once, and without the question no dish counts as had before.
struct ShopEatingSceneOps {
    int32_t (*isDishEaten)(uint16_t item);
    void* (*create)(int32_t drink, int32_t halveExperience, int32_t fadeFromBlack);
    void (*update)(void* scene);
    int32_t (*isFinished)(void* scene);
    int32_t (*isShowing)(void* scene);
    void (*draw)(void* scene);
    void (*destroy)(void* scene);
};
inline ShopEatingSceneOps g_ShopEatingSceneOps = {};

// The shared part of the shop, restaurant, bar and reward windows: the goods file's texts, the layout with
// its detail view, the eating scene after a food purchase and the two side effects of a purchase.
class CMsgShop : public CMsgShopBase {
public:
    explicit CMsgShop(int32_t shopNumber) : CMsgShopBase(shopNumber) {}
    ~CMsgShop() override;

    void StateCreateFile() override {}
    int32_t BuildRows() override { return 3; }
    void OpenLayout() override;
    bool IsLayoutReady() override;
    void OnCursorMoved() override;
    void StateFinish() override;
    void DrawListPanel(CActionShop* layout) override;
    bool IsEatingShown() override { return eatingScene != nullptr; }
    bool IsEatingBusy() override;
    void SetHeaderText(int32_t index, const char* text) override;
    void TransferItems() override;
    bool ShowsInventoryIcons() override { return true; }
    bool KeepsGaugeShown() override { return (shopFlags & eSHOP_FLAG_FOOD) != 0; }
    int32_t GetCloseResult() override;
    void ShowNothingSelected() override { ShowHeaderText(32); }
    void ShowNotEnoughMoney() override { ShowHeaderText(36); }
    const char* GetConfirmQuestion(CActionShop*) override { return HeaderText(40); }

    // A header text of the loaded goods file (replacements set by SetHeaderText win); null when absent.
    const char* HeaderText(uint32_t at) const;
    void ShowHeaderText(uint32_t at);

    int32_t eatingStarted = 0;
    void* eatingScene = nullptr;

protected:
    // Builds the rows of a goods file: 0 shop (stock, magazine condition, bag checks), 1 restaurant, 2 bar.
    int32_t BuildGoodsRows(int32_t kind);
    void ReadGoodsFile();
    // Replacement texts of header slots 0-8 (offsets 16-48), kept beside the image.
    const char* m_headerTexts[9] = {};
    bool m_headerReplaced[9] = {};
};

class CMsgShopNormal : public CMsgShop {
public:
    explicit CMsgShopNormal(int32_t shopNumber) : CMsgShop(shopNumber) {}
    void StateCreateFile() override;
    void ReadFile() override { ReadGoodsFile(); }
    int32_t BuildRows() override { return BuildGoodsRows(0); }
    void ShowNoSpace() override { ShowHeaderText(44); }
    const char* GetNoSpaceText() override { return HeaderText(44); }
};

class CMsgShopExtra : public CMsgShopNormal {
public:
    explicit CMsgShopExtra(int32_t shopNumber) : CMsgShopNormal(shopNumber) {}
    void StateCreateFile() override;
};

// The reward window: rewards are free rows whose taking sets a reward flag (or hands an item over).
class CMsgReward final : public CMsgShopExtra {
public:
    explicit CMsgReward(int32_t shopNumber) : CMsgShopExtra(shopNumber) {}
    int32_t BuildRows() override;
    bool IsReward() override { return true; }
    int32_t GetMaxQuantity(ShopRow* row, int32_t countBefore, int32_t* stockLimit, int32_t* alreadyOwned,
                           int32_t* cannotUse) override;
    void TransferItems() override;
    void ShowAlreadyOwned() override { ShowHeaderText(36); }
    const char* GetAlreadyOwnedText() override { return HeaderText(36); }
    // 1 when the reward of the code may be taken.
    int32_t CheckReward(int32_t* alreadyHave, int32_t* noRoom, uint16_t code);
};

class CMsgShopRestaurant final : public CMsgShop {
public:
    explicit CMsgShopRestaurant(int32_t shopNumber) : CMsgShop(shopNumber) {}
    void StateCreateFile() override;
    void ReadFile() override { ReadGoodsFile(); }
    int32_t BuildRows() override { return BuildGoodsRows(1); }
    bool IsRestaurant() override { return true; }
    void ShowCannotUse() override { ShowHeaderText(44); }
    const char* GetCannotUseText() override { return HeaderText(44); }
};

class CMsgShopBar final : public CMsgShop {
public:
    explicit CMsgShopBar(int32_t shopNumber) : CMsgShop(shopNumber) {}
    void StateCreateFile() override;
    void ReadFile() override { ReadGoodsFile(); }
    int32_t BuildRows() override { return BuildGoodsRows(2); }
    bool IsBar() override { return true; }
    void ShowCannotUse() override { ShowHeaderText(44); }
    const char* GetCannotUseText() override { return HeaderText(44); }
};

// The windows that take held items: a text of their file by offset, shown in UI colour 6.
class CMsgItemWindow : public CMsgShopBase {
public:
    explicit CMsgItemWindow(int32_t shopNumber) : CMsgShopBase(shopNumber) {}
    ~CMsgItemWindow() override;
    bool IsLayoutReady() override;
    const char* FileText(uint32_t at) const;
    void ShowFileText(uint32_t at);

protected:
    void ReadItemFile();
    // Creates the shop layout under the current parent with the mode and variant.
    void OpenLayoutMode(int32_t mode, int32_t variant);
};

// The buyer: sells held items for money.
class CMsgSale final : public CMsgItemWindow {
public:
    explicit CMsgSale(int32_t argument);
    void StateCreateFile() override;
    void ReadFile() override { ReadItemFile(); }
    int32_t BuildRows() override;
    void OpenLayout() override { OpenLayoutMode(4, 0); }
    void TransferItems() override;
    void ShowNoSpace() override;
    const char* GetNoSpaceText() override;
    void ShowNothingSelected() override;
    const char* GetConfirmQuestion(CActionShop*) override;
    int32_t saleMode = 0;
};

// Send to storage (kind 6) and throw away (kind 5): room for an incoming item when the bag is full.
class CMsgSend final : public CMsgItemWindow {
public:
    explicit CMsgSend(int32_t item);
    void StateCreateFile() override;
    void ReadFile() override { ReadItemFile(); }
    int32_t BuildRows() override;
    void OpenLayout() override { OpenLayoutMode(6, 0); }
    void OnLeave() override;
    void TransferItems() override;
    void OnIntroConfirmed() override;
    void ShowNothingSelected() override;
    const char* GetConfirmQuestion(CActionShop*) override;
    int32_t quiet = 0;
};

class CMsgThrow final : public CMsgItemWindow {
public:
    explicit CMsgThrow(int32_t item);
    void StateCreateFile() override;
    void ReadFile() override { ReadItemFile(); }
    int32_t BuildRows() override;
    void OpenLayout() override { OpenLayoutMode(5, 0); }
    int32_t BeginConfirm() override;
    void OnLeave() override;
    void TransferItems() override;
    void OnIntroConfirmed() override;
    void ShowNothingSelected() override;
    const char* GetConfirmQuestion(CActionShop*) override;
    int32_t quiet = 0;
};

// The present window: one held item of a category for the script (given, used or placed).
class CMsgPresent final : public CMsgItemWindow {
public:
    explicit CMsgPresent(int32_t argument);
    void StateCreateFile() override;
    void ReadFile() override { ReadItemFile(); }
    int32_t BuildRows() override;
    void OpenLayout() override { OpenLayoutMode(directMode != 0 ? 8 : 3, 0); }
    bool IsNoMoneyShop() override { return directMode != 0; }
    bool HasScrollBar() override { return directMode == 0; }
    void TransferItems() override;
    void ShowNoSpace() override { ShowPresentText(kNothingToGive); }
    const char* GetNoSpaceText() override { return PresentText(kNothingToGive); }
    void ShowNothingSelected() override { ShowPresentText(kIntro); }
    const char* GetConfirmQuestion(CActionShop*) override { return PresentText(kQuestion); }
    // A header text of the present file, or the text that replaced it.
    const char* PresentText(uint32_t at) const;
    void ShowPresentText(uint32_t at);
    void SetMenuMode(int32_t on) override {
        if (directMode == 0) CMsgShopBase::SetMenuMode(on);
    }
    void SetHeaderText(int32_t index, const char* text) override;
    static constexpr uint32_t kNothingToGive = 28;
    static constexpr uint32_t kIntro = 32;
    static constexpr uint32_t kQuestion = 36;
    int32_t consumeItem = 0;
    int32_t allowProtected = 0;
    int32_t directMode = 0;
    uint8_t letter = 0;
    const char* m_replaced[7] = {};
    bool m_isReplaced[7] = {};
};

// The junk appraiser: every junk piece held is appraised at once and paid into counter 6.
class CMsgJudgeGarbage final : public CMsgItemWindow {
public:
    explicit CMsgJudgeGarbage(int32_t shopNumber);
    void StateCreateFile() override;
    void StateWaitPayment() override;
    void ReadFile() override { ReadItemFile(); }
    int32_t BuildRows() override;
    void OpenLayout() override { OpenLayoutMode(4, 6); }
    bool IsGarbageJudge() override { return true; }
    void AdjustQuantity() override {}
    void OnConfirmRow(int32_t previousNormalCount) override;
    void OnBeforeTransaction() override;
    void TransferItems() override;
    void ShowNoSpace() override { ShowFileText(16); }
    const char* GetNoSpaceText() override { return FileText(16); }
    const char* GetConfirmQuestion(CActionShop*) override { return FileText(20); }
    void DrawYesNo(CActionShop* layout) override;
    char resultText[256] = {};
};

// The weapon record's full second value (charges) of an item, for the buyer's price of a worn weapon.
extern int32_t (*g_ShopRecordCapacity)(uint16_t item);
// The present window's two fixed uses: their on-loaded callbacks replace three of its texts.
void SetItemUseTexts();
void SetItemPlacementTexts();
// The send window's quiet switch (the coin lockers hand an item over through a quiet send window).
void SetShopWindowQuiet(int32_t quiet);
CMsgShopBase* SetShopWindowQuietAlt(int32_t quiet);
int32_t IsShopWindowQuiet();
