// The shop window base: every talk-side window where the player picks items from a list (buying, selling,
// handing over, throwing away, storing, judging, mending, making, rewards) derives from CMsgShopBase. The
// base loads the window's data file, shows an opening message, opens the shop layout, runs the cursor and the
// counts with a refusal message for each limit, asks a yes/no question, performs the transaction and reports
// it to the conversation action, which holds at most one shop window and deletes it once it reaches state 13.
#pragma once

#include <cstddef>
#include <cstdint>

class CFileBase;
class CFilePauseItem;
class CActionShop;
class CCCC;
class CSIXAXISListener;
struct InventoryEntry;

// Shop flags (CMsgShopBase::shopFlags).
enum : uint32_t {
    eSHOP_FLAG_LEAVE_ROW = 0x1,
    eSHOP_FLAG_CHECKOUT_ROW = 0x2,
    eSHOP_FLAG_QUANTITY = 0x4,
    eSHOP_FLAG_BUY = 0x8,
    eSHOP_FLAG_SELL = 0x10,
    eSHOP_FLAG_ORDER = 0x20,
    eSHOP_FLAG_DEFER_PAYMENT = 0x40,
    eSHOP_FLAG_ONE_KIND = 0x100,
    eSHOP_FLAG_KEEP_FILES = 0x200,
    eSHOP_FLAG_PRICED = 0x400,
    eSHOP_FLAG_OTHER_GOODS = 0x800,
    eSHOP_FLAG_HAND_GOODS = 0x1000,
    eSHOP_FLAG_FOOD = 0x2000,
    eSHOP_FLAG_NO_CANCEL = 0x8000,
    eSHOP_FLAG_NO_MONEY = 0x10000,
    eSHOP_FLAG_HALF_EXPERIENCE = 0x20000,
    eSHOP_FLAG_SINGLE = 0x40000,
    eSHOP_FLAG_CARRY_TOTAL = 0x80000,
    eSHOP_FLAG_NO_EAT_CHECK = 0x100000,
    eSHOP_FLAG_FREE = 0x200000,
    eSHOP_FLAG_NUMBER_COLUMN = 0x400000,
};

// The leave row (first) and the checkout row (last); 1179 is "no item".
constexpr uint16_t kShopLeaveItem = 1180;
constexpr uint16_t kShopCheckoutItem = 1181;
constexpr uint16_t kShopNoItem = 1179;

// Sound cues of the shop windows (played with the UI voice parameter).
constexpr uint32_t kShopCueMove = 0x10001;
constexpr uint32_t kShopCueCount = 0x10002;
constexpr uint32_t kShopCueMessageClosed = 0x10020;
constexpr uint32_t kShopCueRefuse = 0x30006;
constexpr uint32_t kShopCueAccept = 0x30007;
constexpr uint32_t kShopCuePurchase = 0x30008;
constexpr int32_t kShopCueVoice = 18;

// Pad direction groups (directional pad and left stick).
constexpr uint32_t kShopPadUp = 0x11000;
constexpr uint32_t kShopPadDown = 0x22000;
constexpr uint32_t kShopPadLeft = 0x44000;
constexpr uint32_t kShopPadRight = 0x88000;

constexpr int32_t kShopVisibleRows = 7;
constexpr int32_t kShopMaxQuantity = 99;
constexpr int32_t kShopBagIcons = 20;
constexpr int32_t kShopEquipIcons = 6;
constexpr int32_t kShopRowIcons = 10;
constexpr int32_t kShopDrawOrder = 0x5000;
constexpr uint32_t kShopNarrowMouseShop = 0x540001;

// The shop-kind table: a shop data file's first word picks the currency counter and the shop flags.
struct ShopKindRow {
    int32_t counter;
    uint32_t flags;
};
constexpr int32_t kShopKindCount = 35;
extern const ShopKindRow ShopKindTable[kShopKindCount];

// Row kinds: where a held item is taken from (0 bag, 2 storage), goods on sale, the leave and checkout rows.
enum : int32_t { kShopRowBag = 0, kShopRowStorage = 2, kShopRowGoods = 4, kShopRowSpecial = 5 };

// One list row; all fields zero unless set by the window's BuildRows.
struct ShopRow {
    uint16_t itemId;
    int16_t count;
    int16_t owned;
    int16_t stockLeft;  // 0 = unlimited
    uint16_t soldCounter;
    uint16_t unitAmount;
    int32_t price;
    int32_t isHandItem;
    int32_t toKindList;
    int32_t greyed;
    int32_t discounted;
    int32_t highlighted;
    int32_t eatenBefore;
    int32_t rowKind;
    const char* name;
    const char* description;
    const char* unitText;
    const void* record;
    uint16_t order;  // 1-based order of first choice; 0 = not chosen
    // The inventory slot a held item's row stands for (its index in the row kind's list), or null / -1.
    InventoryEntry* slotRef;
    int32_t slotIndex;
};

class CMsgShopBase {
public:
    explicit CMsgShopBase(int32_t shopNumber);
    virtual ~CMsgShopBase();
    CMsgShopBase(const CMsgShopBase&) = delete;
    CMsgShopBase& operator=(const CMsgShopBase&) = delete;
    // Windows live in the "MSG" heap category.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    // ---- the state handlers of states 0-13, in order
    virtual void StateCreateFile();
    virtual void StateWaitFile();
    virtual void StateIntroMessage();
    virtual void StateWaitLayout();
    virtual void StateStartList();
    virtual void StateBrowse();
    virtual void StateCustom6() {}
    virtual void StateCustom7() {}
    virtual void StateConfirm();
    virtual void StateWaitPayment();
    virtual void StateCloseLayout();
    virtual void StateFinish();
    virtual void StateFinalMessage();
    virtual void StateClose();
    // ---- the window's data and layout
    virtual void UpdateCommon() {}
    virtual void ReadFile() {}
    // Builds rows, flags, counters and texts; returns the state to enter after loading.
    virtual int32_t BuildRows() { return 4; }
    virtual void OpenLayout() {}
    virtual bool IsLayoutReady() { return true; }
    virtual bool ShowsInventoryIcons() { return false; }
    virtual bool UsesNarrowList() { return false; }
    virtual bool IsNoMoneyShop() { return (shopFlags & eSHOP_FLAG_NO_MONEY) != 0; }
    virtual bool KeepsGaugeShown() { return false; }
    virtual bool HasScrollBar() { return true; }
    virtual bool AreIconsSettled();
    virtual int32_t GetCloseResult() { return 0; }
    virtual bool IsRestaurant() { return false; }
    virtual bool IsBar() { return false; }
    virtual bool IsGarbageJudge() { return false; }
    virtual bool IsReward() { return false; }
    virtual bool IsArmsRecovery() { return false; }
    // ---- the list
    virtual void AdjustQuantity();
    virtual void OnCursorMoved() {}
    virtual void OnConfirmRow(int32_t previousNormalCount);
    virtual void OnCancel();
    virtual int32_t GetMaxQuantity(ShopRow* row, int32_t countBefore, int32_t* stockLimit, int32_t* alreadyOwned,
                                   int32_t* cannotUse);
    virtual int32_t BeginConfirm();
    virtual void OnLeave() {}
    virtual void OnConfirmDeclined() {}
    virtual void OnBeforeTransaction() {}
    virtual void TransferItems();
    virtual void OnIntroConfirmed() {}
    // ---- refusal and question texts
    virtual void ShowNotEnoughMoney();
    virtual void ShowNoSpace();
    virtual const char* GetNoSpaceText() { return nullptr; }
    virtual void ShowCannotUse();
    virtual const char* GetCannotUseText() { return nullptr; }
    virtual void ShowAlreadyOwned();
    virtual const char* GetAlreadyOwnedText();
    virtual void ShowNothingSelected();
    virtual const char* GetConfirmQuestion(CActionShop* /*layout*/) { return nullptr; }
    virtual const char* GetDeclinedText() { return nullptr; }
    // ---- drawing (the shop layout places every text)
    virtual void DrawMessage();
    virtual void DrawDescription(CActionShop* layout);
    virtual void DrawListPanel(CActionShop* layout);
    virtual void DrawRows(CActionShop* layout, int32_t flag);
    virtual void DrawYesNo(CActionShop* layout);
    virtual void DrawTotal(CActionShop* layout);
    virtual void DrawCount(CActionShop* layout);
    virtual void SetMenuMode(int32_t on);
    // ---- each frame (the conversation action calls both)
    virtual void Update();
    virtual void Draw();
    virtual bool IsEatingShown() { return false; }
    virtual bool IsEatingBusy() { return false; }
    // Points text slot `index` of the loaded file's header at `text`; the base has no file header.
    virtual void SetHeaderText(int32_t /*index*/, const char* /*text*/) {}

    // ---- shared by the windows
    void SetState(int32_t next) {
        state = next;
        stateTimer = 0.0f;
    }
    void ExecuteTransaction();
    void ResetTotal();
    void AddToTotal(int32_t price, int32_t units);
    int32_t GetMaxOrder() const;
    void UpdateFoodGauges();
    void ResetFoodGauges(int32_t force);
    void LoadBagIcon(int32_t slot);
    void ReleaseBagIcon(int32_t slot);
    void LoadEquipIcons();
    void SetProtagonistName();
    // Searches inventory kinds 0, 2 and 3 (in that order) for the item; *list gets the kind (5 when none).
    InventoryEntry* FindItemInLists(uint16_t itemId, int32_t* list);
    // Walks a row's item and price into the running total and counts (used after a count change).
    void RebuildTotals();
    // The counts of the cursor row question: clears every row but `keep`, then rebuilds the total.
    void ClearOtherRows(ShopRow* keep);
    // The send of the list state and the row icons (the drawing side).
    void SendListState(CActionShop* layout, int32_t flag);
    void DrawIcons(CActionShop* layout, int32_t withCursor);
    void CollectRowIconIds();
    void RefreshRowIcons();
    // The number of the row's item the protagonist holds, as the owned column shows it.
    int32_t CountOwned(const ShopRow& row);
    ShopRow* CursorRow() { return cursor >= 0 && cursor < rowCount ? &rows[cursor] : nullptr; }
    static bool IsSpecialRow(const ShopRow& row) {
        return row.itemId == kShopLeaveItem || row.itemId == kShopCheckoutItem;
    }
    // A loader of the item's icon (the leave and checkout rows have their own pictures); null when the item
    // has no icon file.
    CFilePauseItem* CreateItemIcon(uint16_t item);
    // Hands a loader to the icon manager (which deletes it once loaded) and clears the pointer.
    static void HandIconBack(CFilePauseItem*& loader);
    // Allocates `count` zeroed rows for BuildRows (the previous rows are freed).
    ShopRow* AllocateRows(int32_t count);
    void FreeRows();

    // ---- fields
    CFileBase* dataFile = nullptr;
    uint8_t* fileData = nullptr;
    uint32_t fileSize = 0;
    int32_t shopNumber = 0;
    uint32_t shopFlags = 0;
    int32_t currencyCounter = 0;
    uint16_t salesCounter = 0xFFFF;
    float frameStep = 1.0f;
    int32_t state = 0;
    float stateTimer = 0.0f;
    int32_t declined = 0;
    int32_t menuModeOn = 0;
    int32_t visibleRows = kShopVisibleRows;
    int32_t cursor = -1;
    int32_t firstVisible = 0;
    float hoverTimer = 0.0f;
    int32_t scrollDirection = 0;
    float holdTimer = 0.0f;
    int32_t choice = 0;
    int32_t transactionDone = 0;
    const char* message = nullptr;
    const char* secondMessage = nullptr;
    int32_t messageColour = -1;
    int32_t totalPrice = 0;
    int32_t normalCount = 0;
    int32_t kindListCount = 0;
    ShopRow* rows = nullptr;
    int32_t rowCount = 0;
    void (*onLoaded)() = nullptr;
    CFilePauseItem* bagIcons[kShopBagIcons] = {};
    CFilePauseItem* equipIcons[kShopEquipIcons] = {};
    CFilePauseItem* rowIcons[kShopRowIcons] = {};
    uint16_t rowIconIds[kShopRowIcons] = {};
    uint16_t rowIconWanted[kShopRowIcons] = {};
    int32_t talkWindowWasOpen = 1;
    int32_t restoreTalkText = 0;
    const char* savedTalkText = nullptr;
    int32_t drawOrder = kShopDrawOrder;
    int32_t gaugeVisible = 1;
    int32_t mouseOverMinus = 0;
    int32_t mouseOverPlus = 0;
    // The first word of the loaded file (the shop kind); 14 selects other mouse columns. -1 without a file.
    int32_t fileKind = -1;
    // Set by state 13 once every icon has settled: the conversation deletes the window after its update.
    int32_t readyToClose = 0;
    // The window's pad listener (owned).
    CSIXAXISListener* listener = nullptr;

protected:
    void Navigate();
    bool ConfirmPressed() const;
    bool CancelPressed() const;
    uint32_t Pressed(uint32_t mask) const;
    uint32_t Repeated(uint32_t mask) const;
    uint32_t Held(uint32_t mask) const;
    static void Cue(uint32_t cue);
    // A refusal: its cue and its text, both skipped while that text is already shown.
    void Refuse(const char* text, void (CMsgShopBase::*show)());
    // Money in the currency counter of the protagonist being played.
    int32_t Money() const;
    // The conversation action and the shop layout (null when absent).
    static CCCC* Conversation();
    static CActionShop* Layout();
};

// Hand two floats to the shop layout action's first or second offset when it exists.
void SetShopOffsetA(float x, float y);
void SetShopOffsetB(float x, float y);

// The weapon record's durability of an item, as the sale window reads it (the item services' by default; a
// world without weapon records installs its own).
extern int32_t (*g_ShopRecordDurability)(uint16_t item);
