// The blacksmith and arms windows of the talk system, built on the shop-window base: the blacksmith crafts a
// product from a base item and up to three further materials for a fee (two catalogues, up to ten category
// tabs each), the arms recovery repairs (variant 0) or reloads (variant 1) the weapons the protagonist
// carries, and the recipe window lets the player read the recipe documents held.
#pragma once

#include <cstdint>

#include "src/msg/msg_shop.h"
#include "src/msg/msg_shop_arms_file.h"

class CFilePauseItem;
class CMsgBlacksmithProduction;
struct InventoryEntry;
class CSprPopupWindow;

// Shop kinds of the conversation's shop opener.
constexpr int32_t kShopKindBlacksmith = 7;
constexpr int32_t kShopKindArmsRecovery = 8;
constexpr int32_t kShopKindArmsRecipe = 9;
// The shop screen pages of the blacksmith, the arms recovery and the recipe reading.
constexpr int32_t kShopPageBlacksmith = 9;
constexpr int32_t kShopPageArmsRecovery = 2;
constexpr int32_t kShopPageArmsRecipe = 3;

constexpr int32_t kBlacksmithRowLimit = 880;
constexpr int32_t kBlacksmithVisibleTabs = 3;
constexpr int32_t kBlacksmithIcons = 6;  // base item, product, four materials
constexpr uint16_t kRecipeFirst = 955;
constexpr uint16_t kRecipeLast = 983;
constexpr int32_t kRecipeDescriptionBytes = 256;
// Buttons: previous and next tab (or page).
constexpr uint32_t kShopTabPrevMask = 0x44040;
constexpr uint32_t kShopTabNextMask = 0x88080;
// The pad buttons the tab arrows press for the mouse.
constexpr int32_t kShopTabPrevButton = 0x40;
constexpr int32_t kShopTabNextButton = 0x80;
constexpr uint32_t kShopPagePrevMask = 0x44000;
constexpr uint32_t kShopPageNextMask = 0x88000;
// Palette colours of the messages.
constexpr int32_t kShopMessagePlain = 1;
constexpr int32_t kShopMessageRefusal = 6;

// The message module's texts these windows show, by entry, with their built-in defaults; the string table
// replaces them when it is bound.
enum : int32_t {
    kShopTextPower = 10,
    kShopTextDurability = 11,
    kShopTextDefence = 12,
    kShopTextBlades = 13,
    kShopTextBullets = 14,
    kShopTextNothingToMake = 15,
    kShopTextNoRepair = 18,
    kShopTextNoReload = 19,
    kShopTextRecoveryLeave = 20,
    kShopTextRecoveryLeaveDescription = 21,
    kShopTextRecoveryQuestion = 22,
    kShopTextRecoveryMoneyShort = 23,
    kShopTextNoRecipe = 26,
    kShopTextRecipeLeave = 27,
    kShopTextRecipeLeaveDescription = 28,
    kShopTextRecipeRead = 29,
    kShopTextFee = 30,
    kShopTextRepaired = 31,
    kShopTextReloaded = 32,
    kShopTextCount = 33
};
const char* GetMsgShopText(int32_t entry);
// Replaces an entry (null restores the default).
void BindMsgShopText(int32_t entry, const char* text);

// ShopKindTable rows of these windows.
struct ShopKindSetting {
    int32_t currencyCounter;
    uint32_t flags;
};
ShopKindSetting GetArmsShopKindSetting(int32_t kind);

// The arms window the conversation's shop opener makes for a shop kind (7 blacksmith, 8 arms recovery,
// 9 recipe reading) with its one argument, under the "MSG" heap category; null for any other kind.
CMsgShopBase* CreateArmsShopWindow(int32_t kind, int32_t argument);

// The first entry holding the item in inventory lists 0, 2 and 3, in that order, and its list; null when
// none holds it.
InventoryEntry* FindHeldItem(uint16_t item, int32_t* list);
// Zeroes a window's chosen total, counts and the cursor row's count and sets its question back to yes.
void ResetArmsSelection(CMsgShopBase& window);

// The item text shown: the name (column 1), the description (column 10), the second text (column 13, none
// for language index 3).
const char* ShopItemName(uint16_t item);

class CMsgBlacksmith final : public CMsgShopBase {
public:
    explicit CMsgBlacksmith(int32_t variant);
    ~CMsgBlacksmith() override;

    void StateCreateFile() override;
    void StateBrowse() override;
    void StateCloseLayout() override;
    void StateFinish() override;
    void UpdateCommon() override;
    void ReadFile() override;
    int32_t BuildRows() override;
    void OpenLayout() override;
    bool IsLayoutReady() override;
    bool UsesNarrowList() override { return true; }
    bool AreIconsSettled() override;
    void OnCursorMoved() override;
    int32_t BeginConfirm() override;
    void TransferItems() override;
    void ShowNotEnoughMoney() override;
    const char* GetConfirmQuestion(CActionShop* layout) override;
    void DrawListPanel(CActionShop* layout) override;
    void DrawRows(CActionShop* layout, int32_t flag) override;
    void DrawTotal(CActionShop* layout) override;

    // The materials test: every material under test is held in list 0, 2 or 3, and an item listed n > 1 times
    // is held n times over lists 0 and 2; keptOnly tests only the kept materials (item attribute 16).
    static bool HasMaterials(const SArmsShopEntry& entry, bool keptOnly);
    // The entry can be made now: every material held and the fee covered.
    bool CanMake(const SArmsShopEntry& entry) const;
    // Switches tabs from the tab buttons and the mouse; true when the tab changed.
    bool SwitchTab();
    void SelectTab(int32_t tab);
    const SArmsShopHeader* Catalogue() const { return reinterpret_cast<const SArmsShopHeader*>(fileData); }
    int32_t CategoryCount() const;

    struct IconSlot {
        CFilePauseItem* loader = nullptr;
        uint16_t shown = 0;
        uint16_t wanted = 0;
    };

    int32_t variant = 0;
    int32_t presentationStarted = 0;
    CMsgBlacksmithProduction* presentation = nullptr;
    int32_t tab = 0;
    int32_t firstTab = 0;
    ShopRow* tabRows[kArmsShopCategoryLimit] = {};
    int32_t tabRowCounts[kArmsShopCategoryLimit] = {};
    const SArmsShopEntry* selected = nullptr;
    IconSlot icons[kBlacksmithIcons];  // 0 base item, 1 product, 2-5 materials
    // The last cue the blacksmith's own steps played (tabs, confirmation), 0 before any.
    int32_t lastCue = 0;

private:
    void Cue(uint32_t cue) {
        lastCue = int32_t(cue);
        CMsgShopBase::Cue(cue);
    }
    void ResetWantedIcons();
    void CreatePresentation();
    void DrawPanels(CActionShop* layout);
    char m_question[256] = {};
};

// Colours of the comparison panel.
constexpr uint32_t kShopValueHigher = 0xFFE0B830u;
constexpr uint32_t kShopValueLower = 0xFF8080FFu;
constexpr uint32_t kShopValuePlain = 0xFFFFFFFFu;
// The template column (116 plain, 118 higher, 119 lower) and colour of a product value against the base's.
struct ShopValueLook {
    int32_t column;
    uint32_t colour;
};
ShopValueLook CompareShopValue(int32_t product, int32_t base);
// The row text colour: white, or cyan under the cursor in the list state; halved when greyed.
uint32_t BlacksmithRowColour(bool underCursor, bool greyed);
// The label a category keyword shows (db table 14 row 1 column 48-59), "unknown" for other keywords.
const char* BlacksmithTabLabel(const char* keyword);

class CMsgArmsRecovery final : public CMsgShopBase {
public:
    explicit CMsgArmsRecovery(int32_t variant);
    ~CMsgArmsRecovery() override;

    void StateCloseLayout() override;
    void StateFinish() override;
    int32_t BuildRows() override;
    void OpenLayout() override;
    bool IsLayoutReady() override;
    bool IsArmsRecovery() override { return true; }
    void TransferItems() override;
    void ShowNotEnoughMoney() override;
    const char* GetConfirmQuestion(CActionShop* layout) override;
    void StateBrowse() override;

    int32_t variant = 0;
    int32_t presentationStarted = 0;
    CMsgBlacksmithProduction* presentation = nullptr;

private:
    void CreatePresentation();
    char m_question[256] = {};
};

class CMsgArmsRecipe final : public CMsgShopBase {
public:
    explicit CMsgArmsRecipe(int32_t shopNumber);
    ~CMsgArmsRecipe() override;

    void StateCustom7() override;
    void StateBrowse() override;
    int32_t BuildRows() override;
    void OpenLayout() override;
    bool IsLayoutReady() override;
    void OnCursorMoved() override;
    int32_t BeginConfirm() override;
    void DrawListPanel(CActionShop* layout) override;

    int32_t page = 0;
    int32_t pageCount = 0;
    CSprPopupWindow* popup = nullptr;
    int32_t opacity = 0;
    char description[kRecipeDescriptionBytes] = {};

private:
    // The open page of the document in its popup, with the page counter and the arrows to the other pages.
    void DrawDocument();
};
