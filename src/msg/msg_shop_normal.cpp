// Shops, restaurants, bars and the reward window: the rows of a goods file, the layout's detail view, the
// eating scene after a food purchase, and the sold and protagonist-2 counters of a purchase.
#include <cstring>

#include "src/action/action_manager.h"
#include "src/action/action_shop.h"
#include "src/cse/sprite.h"
#include "src/item_inventory.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_shop_file.h"
#include "src/msg/msg_shop_inventory.h"
#include "src/msg/msg_shop_windows.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"

namespace {
constexpr char kMagazineFlagName[] = "SHOP_\x8E\x47\x8E\x8F\x8F\x8A\x8E\x9D";  // "SHOP_雑誌所持" in Shift-JIS
constexpr int32_t kDiscountNamedFlag = 1158;
constexpr int32_t kProtagonist2Counter = 29;
constexpr int32_t kProtagonist2Trophy = 42;
// The trophy comes when the counter passes from below this value to it or beyond.
constexpr int32_t kProtagonist2TrophyAt = 5;
constexpr int32_t kRewardFlagNamed = 1076;
constexpr uint16_t kRewardSkippedItem = 372;
// Indexed by reward codes 0 to 24. CheckReward counts such a reward as taken when the item is
// already held.
constexpr uint16_t kRewardItems[25] = {739, 881, 920, 860, 919, 969, 921, 887, 837, 870, 880, 912, 753,
                                       705, 838, 853, 859, 874, 907, 697, 963, 858, 893, 923, 882};
constexpr int32_t kBarShopKind = 12;

// Either flag is enough. While neither is set, the reward list hides certain records from some
// protagonists.
bool IsStorageSharedNow() {
    return CScenarioState::TestNamedFlag(2, 1) != 0 || CScenarioState::TestNamedFlag(4, 1) != 0;
}
}  // namespace

CMsgShop::~CMsgShop() {
    // The scene can still exist if the window goes away before StateFinish has ended it. The
    // operations are optional pointers, so each is tested before use.
    if (eatingScene != nullptr && g_ShopEatingSceneOps.destroy != nullptr) g_ShopEatingSceneOps.destroy(eatingScene);
    eatingScene = nullptr;
    if (CActionShop* layout = Layout()) layout->DestroyNow();
}

void CMsgShop::ReadGoodsFile() {
    auto* file = dynamic_cast<CFileMsgShopBase*>(dataFile);
    fileData = file != nullptr ? file->Image() : nullptr;
    fileSize = file != nullptr ? file->size : 0;
    // A kind of -1 marks a missing file and cannot equal the bar's kind.
    fileKind = fileData != nullptr ? int32_t(shop_file::U32(fileData, shop_file::kKindAt)) : -1;
}

const char* CMsgShop::HeaderText(uint32_t at) const {
    if (at >= shop_file::kLeaveNameAt && at <= shop_file::kNothingOnSaleAt) {
        const uint32_t slot = (at - shop_file::kLeaveNameAt) / 4;
        // The flag decides, not the pointer, so a null replacement also hides the file's text.
        if (m_headerReplaced[slot]) return m_headerTexts[slot];
    }
    return fileData != nullptr ? shop_file::Text(fileData, at) : nullptr;
}

void CMsgShop::ShowHeaderText(uint32_t at) {
    message = HeaderText(at);
    messageColour = int32_t(GetUiColor(6));
}

void CMsgShop::SetHeaderText(int32_t index, const char* text) {
    // The replacement is kept beside the image: a self-relative offset in the file cannot reach it.
    if (fileData == nullptr || index < 0 || index >= shop_file::kHeaderTextSlots) return;
    // Only the pointer is stored; the text has to stay valid as long as the window can show it.
    m_headerTexts[index] = text;
    m_headerReplaced[index] = true;
}

// Chooses the layout from the flags, so the rows must be built first: for buying shops
// BuildGoodsRows adds the hand goods flag that is tested here. Food comes first, then shops
// without money or hand goods, then the general mode.
void CMsgShop::OpenLayout() {
    CreateAction(kShopLayoutActionId, GetActionById(0));
    if (CActionShop* layout = Layout()) {
        if ((shopFlags & eSHOP_FLAG_FOOD) != 0)
            layout->SetMode(2, currencyCounter == 6 ? 6 : 0);
        else if ((shopFlags & eSHOP_FLAG_NO_MONEY) != 0 && (shopFlags & eSHOP_FLAG_HAND_GOODS) == 0)
            layout->SetMode(7, currencyCounter);
        else
            layout->SetMode(0, currencyCounter);
    }
    ResetFoodGauges(0);
}

bool CMsgShop::IsLayoutReady() {
    CActionShop* layout = Layout();
    return layout != nullptr && layout->IsReady();
}

void CMsgShop::OnCursorMoved() {
    if (cursor < 0 || cursor >= rowCount) return;
    int32_t detail = cursor;
    // The special rows have no detail of their own and borrow a neighbour's. With leave at 0,
    // goods at 1 to 4 and checkout at 5, row 0 shows the kind of row 1 and row 5 that of row 4.
    if (rows[cursor].itemId == kShopLeaveItem) detail = cursor + 1;
    else if (rows[cursor].itemId == kShopCheckoutItem) detail = rowCount - 2;
    CActionShop* layout = Layout();
    if (layout == nullptr || !layout->IsReady()) return;
    if (detail >= 0 && detail < rowCount) layout->SetDetailKind(rows[detail].isHandItem);
    if ((shopFlags & eSHOP_FLAG_FOOD) != 0)
        for (int32_t i = 0; i < visibleRows; ++i) {
            const int32_t r = firstVisible + i;
            // Lines past the last row are set to 0, which clears a sign left there from an earlier
            // position.
            layout->SetRowSign(i, r < rowCount ? rows[r].eatenBefore : 0);
        }
}

// Gives 1 only for a food shop without the keep-files flag in which a purchase went through and
// something was counted. StateFinish uses this to decide on the eating scene.
int32_t CMsgShop::GetCloseResult() {
    return (shopFlags & eSHOP_FLAG_FOOD) != 0 && (shopFlags & eSHOP_FLAG_KEEP_FILES) == 0 && transactionDone != 0 &&
                   normalCount + kindListCount != 0
               ? 1
               : 0;
}

void CMsgShop::StateFinish() {
    // This state runs repeatedly while the scene plays; the flag keeps the gauge reset and the
    // scene's creation to the first pass.
    if (eatingStarted == 0) {
        ResetFoodGauges(1);
        if (GetCloseResult() != 0 && g_ShopEatingSceneOps.create != nullptr)
            eatingScene = g_ShopEatingSceneOps.create(fileKind == kBarShopKind ? 1 : 0,
                                                      (shopFlags & eSHOP_FLAG_HALF_EXPERIENCE) != 0 ? 1 : 0, 0);
        eatingStarted = 1;
    }
    if (eatingScene != nullptr) {
        if (g_ShopEatingSceneOps.update != nullptr) g_ShopEatingSceneOps.update(eatingScene);
        // Leaves early until the scene reports its end, so the base class finishes the window only
        // after the scene has been destroyed.
        if (g_ShopEatingSceneOps.isFinished != nullptr && g_ShopEatingSceneOps.isFinished(eatingScene) == 0) return;
        if (g_ShopEatingSceneOps.destroy != nullptr) g_ShopEatingSceneOps.destroy(eatingScene);
        eatingScene = nullptr;
    }
    CMsgShopBase::StateFinish();
}

bool CMsgShop::IsEatingBusy() {
    return eatingScene != nullptr && g_ShopEatingSceneOps.isShowing != nullptr &&
           g_ShopEatingSceneOps.isShowing(eatingScene) != 0;
}

void CMsgShop::DrawListPanel(CActionShop* layout) {
    // The base panel is drawn first so that the scene comes out on top of it.
    CMsgShopBase::DrawListPanel(layout);
    if (eatingScene != nullptr && g_ShopEatingSceneOps.draw != nullptr) g_ShopEatingSceneOps.draw(eatingScene);
}

// Updates the sold counters and protagonist 2's count from the chosen quantities, then lets the
// base class do the actual transfer.
void CMsgShop::TransferItems() {
    int32_t sum = 0;
    const bool protagonist2 = GetCurrentProtagonist() == 2;
    for (int32_t i = 0; i < rowCount; ++i) {
        const ShopRow& row = rows[i];
        if (IsSpecialRow(row) || row.count == 0) continue;
        // A row has a sold counter only if its record limits the stock. BuildGoodsRows subtracts
        // this counter from the stock on the next visit.
        if (row.stockLeft != 0 && row.soldCounter != 0) CScenarioState::AddCounter(row.soldCounter, row.count);
        if (protagonist2 && shop_items::ColumnContains(shop_items::kCategoryColumn, row.itemId, "X")) sum += row.count;
    }
    if (sum != 0) {
        // The old value must be read before the sum is added. Going from 3 to 5 unlocks the
        // trophy, while going from 5 to 6 does not ask for it again.
        const int32_t c = CScenarioState::GetNamedCounter(kProtagonist2Counter);
        CScenarioState::AddNamedCounter(kProtagonist2Counter, sum);
        if (c < kProtagonist2TrophyAt && c + sum >= kProtagonist2TrophyAt) UnlockTrophy(kProtagonist2Trophy);
    }
    CMsgShopBase::TransferItems();
}

// Kind 0 is a shop, 1 a restaurant and other values a bar; they differ in record size and in a few
// fields. Returns 13 without data or rows, 12 when a message replaces the list, and 3 when the
// rows are ready.
int32_t CMsgShop::BuildGoodsRows(int32_t kind) {
    using namespace shop_file;
    if (fileData == nullptr) return 13;
    // The modulo keeps the file's kind inside the table.
    const ShopKindRow& k = ShopKindTable[U32(fileData, kKindAt) % kShopKindCount];
    shopFlags = k.flags;
    currencyCounter = k.counter;
    salesCounter = U16(fileData, kSalesCounterAt);
    const uint32_t count = U16(fileData, kGoodsCountAt);
    const uint32_t recordBytes = kind == 0 ? kShopRecordBytes : kind == 1 ? kRestaurantRecordBytes : kBarRecordBytes;
    if (kind == 0 && (shopFlags & eSHOP_FLAG_BUY) != 0) {
        bool anyKindList = false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint16_t item = U16(GoodsRecord(fileData, recordBytes, i), kRecItemAt);
            shopFlags |= shop_items::IsHandItem(item) ? eSHOP_FLAG_HAND_GOODS : eSHOP_FLAG_OTHER_GOODS;
            if (shop_items::IsKindListItem(item)) anyKindList = true;
        }
        // A full bag ends the visit early only if no goods go to the kind list, since those need
        // no bag slot.
        if (!anyKindList && shop_items::CountEmptySlots(kInventoryBag) == 0) {
            ShowHeaderText(kBagFullAt);
            SetProtagonistName();
            return 12;
        }
    }
    if (AllocateRows(int32_t(count) + 2) == nullptr) return 13;
    int32_t n = 0;
    if ((shopFlags & eSHOP_FLAG_LEAVE_ROW) != 0) {
        ShopRow& r = rows[n++];
        r.itemId = kShopLeaveItem;
        r.name = HeaderText(kLeaveNameAt);
        r.description = HeaderText(kLeaveDescriptionAt);
        r.rowKind = kShopRowSpecial;
        r.slotIndex = -1;
    }
    int32_t magazineGroup = -1, magazineBit = -1;
    if (kind == 0 && !CScenarioState::FindFlagByName(kMagazineFlagName, &magazineGroup, &magazineBit))
        magazineGroup = magazineBit = -1;
    int32_t goods = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* rec = GoodsRecord(fileData, recordBytes, i);
        const uint16_t group = U16(rec, kRecFlagGroupAt), bit = U16(rec, kRecFlagBitAt);
        // Group 0xFFFF means the goods have no condition; otherwise the flag must be set for them
        // to appear.
        if (group != 0xFFFF && CScenarioState::TestFlag(group, bit, 1) == 0) continue;
        // n moves on only at the end of the loop body. A record dropped as sold out leaves this
        // row to the next one, and the memset clears what was there.
        ShopRow& r = rows[n];
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        r.slotIndex = -1;
        if (kind == 0) {
            const uint16_t stock = U16(rec, kRecStockAt);
            if (stock != 0) {
                const uint16_t soldCounter = U16(rec, kRecSoldCounterAt);
                const int32_t sold = CScenarioState::GetCounter(soldCounter);
                // A stock of 10 with 7 sold leaves 3. At 10 sold the goods vanish from the list,
                // and a stock of 0 means no limit.
                if (sold >= stock) continue;
                r.stockLeft = int16_t(stock - sold > 0x7FFF ? 0x7FFF : stock - sold);
                r.soldCounter = soldCounter;
            }
            if (group != 0xFFFF && group == magazineGroup && bit == magazineBit) r.highlighted = 1;
        } else {
            r.highlighted = rec[kRecHighlightAt];
            r.eatenBefore = g_ShopEatingSceneOps.isDishEaten != nullptr && g_ShopEatingSceneOps.isDishEaten(U16(rec, kRecItemAt)) != 0 ? 1 : 0;
        }
        r.itemId = U16(rec, kRecItemAt);
        r.unitAmount = U16(rec, kRecUnitAmountAt);
        r.price = int32_t(U32(rec, kRecPriceAt));
        r.isHandItem = shop_items::IsHandItem(r.itemId) ? 1 : 0;
        r.toKindList = shop_items::IsKindListItem(r.itemId) ? 1 : 0;
        const uint16_t discountItem = U16(rec, kRecDiscountItemAt);
        // The lower price needs three things: a discount item in the record, the named flag set,
        // and that item in the bag.
        if (kind == 0 && discountItem != 0 && CScenarioState::TestNamedFlag(kDiscountNamedFlag, 1) != 0 &&
            shop_items::HasItem(kInventoryBag, discountItem)) {
            r.price = int32_t(U32(rec, kRecDiscountPriceAt));
            r.discounted = 1;
        }
        r.rowKind = kShopRowGoods;
        r.name = shop_items::ItemName(r.itemId);
        r.description = Text(rec, kRecDescriptionAt);
        r.unitText = shop_items::UnitText(r.itemId);
        // The row points into the file's image, so the file must stay loaded while the rows are in
        // use.
        r.record = rec;
        ++n;
        ++goods;
    }
    if ((shopFlags & eSHOP_FLAG_CHECKOUT_ROW) != 0) {
        ShopRow& r = rows[n++];
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        r.itemId = kShopCheckoutItem;
        r.name = HeaderText(kCheckoutNameAt);
        r.description = HeaderText(kCheckoutDescriptionAt);
        r.rowKind = kShopRowSpecial;
        r.slotIndex = -1;
    }
    rowCount = n;
    // Applies to shops only; a restaurant or bar without dishes still opens its list.
    if (kind == 0 && goods == 0) {
        FreeRows();
        ShowHeaderText(kNothingOnSaleAt);
        SetProtagonistName();
        return 12;
    }
    return 3;
}

namespace {
void ShopPathWindow(CMsgShopBase* w, CFileBase* file) {
    w->dataFile = file;
    w->SetState(1);
}
}  // namespace

// The last argument is all that separates the normal shop from the extra one.
void CMsgShopNormal::StateCreateFile() { ShopPathWindow(this, new CFileMsgShopNormal(shopNumber, false)); }
void CMsgShopExtra::StateCreateFile() { ShopPathWindow(this, new CFileMsgShopNormal(shopNumber, true)); }
void CMsgShopRestaurant::StateCreateFile() { ShopPathWindow(this, new CFileMsgShopRestaurant(shopNumber)); }
void CMsgShopBar::StateCreateFile() { ShopPathWindow(this, new CFileMsgShopBar(shopNumber)); }

// ---- rewards

int32_t CMsgReward::CheckReward(int32_t* alreadyHave, int32_t* noRoom, uint16_t code) {
    // Decides whether a reward can be taken, giving 1 if so. Codes 0 to 24 check for the held
    // item, 25 to 40 a flag and bag space, and higher codes pass without a test.
    int32_t have = 0, room = 0;
    const ScenarioFlagRef ref = CScenarioState::GetNamedFlag(kRewardFlagNamed);
    if (code <= 24) {
        have = CountItemHeld(kRewardItems[code]) != 0 ? 1 : 0;
    } else if (code <= 40) {
        // The flag bit is the code less 25, so codes 25 to 40 use bits 0 to 15 of the group.
        have = ref.group >= 0 && CScenarioState::TestFlag(ref.group, code - 25, 1) != 0 ? 1 : 0;
        // Codes up to 32 need 5 empty bag slots and the rest need 3. Code 30 with 4 empty slots is
        // refused for lack of room.
        room = shop_items::CountEmptySlots(kInventoryBag) < (code <= 32 ? 5 : 3) ? 1 : 0;
    }
    if (alreadyHave != nullptr) *alreadyHave = have;
    if (noRoom != nullptr) *noRoom = room;
    return have == 0 && room == 0 ? 1 : 0;
}

int32_t CMsgReward::BuildRows() {
    using namespace shop_file;
    if (fileData == nullptr) return 13;
    const ShopKindRow& k = ShopKindTable[U32(fileData, kKindAt) % kShopKindCount];
    shopFlags = k.flags | eSHOP_FLAG_OTHER_GOODS;
    currencyCounter = k.counter;
    salesCounter = U16(fileData, kSalesCounterAt);
    const uint32_t count = U16(fileData, kGoodsCountAt);
    if (AllocateRows(int32_t(count) + 2) == nullptr) return 13;
    int32_t n = 0;
    if ((shopFlags & eSHOP_FLAG_LEAVE_ROW) != 0) {
        ShopRow& r = rows[n++];
        r.itemId = kShopLeaveItem;
        r.name = HeaderText(kLeaveNameAt);
        r.description = HeaderText(kLeaveDescriptionAt);
        r.rowKind = kShopRowSpecial;
        r.slotIndex = -1;
    }
    const bool shared = IsStorageSharedNow();
    const int32_t protagonist = GetCurrentProtagonist();
    for (uint32_t j = 0; j < count; ++j) {
        const uint8_t* rec = GoodsRecord(fileData, kShopRecordBytes, j);
        const uint16_t group = U16(rec, kRecFlagGroupAt), bit = U16(rec, kRecFlagBitAt);
        const uint16_t item = U16(rec, kRecItemAt);
        if (group != 0xFFFF && CScenarioState::TestFlag(group, bit, 1) == 0) continue;
        if (item == kRewardSkippedItem) continue;
        // These are positions in the file, not row numbers, so reordering the records would move
        // the restriction. Record 5 is for protagonist 0 and record 20 for protagonist 2 unless
        // storage is shared.
        if (!shared && ((j == 5 && protagonist != 0) || (j == 20 && protagonist != 2))) continue;
        ShopRow& r = rows[n++];
        r.itemId = item;
        r.rowKind = kShopRowGoods;
        r.name = shop_items::ItemName(item);
        r.description = shop_items::Description(item);
        r.unitText = shop_items::UnitText(item);
        // The record's flag bit field also serves as the reward code.
        r.greyed = CheckReward(nullptr, nullptr, bit) == 0 ? 1 : 0;
        r.record = rec;
        r.slotIndex = -1;
    }
    if ((shopFlags & eSHOP_FLAG_CHECKOUT_ROW) != 0) {
        ShopRow& r = rows[n++];
        r.itemId = kShopCheckoutItem;
        r.name = HeaderText(kCheckoutNameAt);
        r.description = HeaderText(kCheckoutDescriptionAt);
        r.rowKind = kShopRowSpecial;
        r.slotIndex = -1;
    }
    rowCount = n;
    return 3;
}

int32_t CMsgReward::GetMaxQuantity(ShopRow* row, int32_t, int32_t* stockLimit, int32_t* alreadyOwned,
                                   int32_t* cannotUse) {
    // The outputs get their values before the early return, so a caller can read them for leave
    // and checkout rows too. The result is 1 or 0, as a reward is taken once.
    if (stockLimit != nullptr) *stockLimit = kShopMaxQuantity;
    if (alreadyOwned != nullptr) *alreadyOwned = 0;
    if (cannotUse != nullptr) *cannotUse = 0;
    if (row == nullptr || row->record == nullptr) return 0;
    const uint16_t code = shop_file::U16(static_cast<const uint8_t*>(row->record), shop_file::kRecFlagBitAt);
    return CheckReward(alreadyOwned, nullptr, code);
}

void CMsgReward::TransferItems() {
    const ScenarioFlagRef ref = CScenarioState::GetNamedFlag(kRewardFlagNamed);
    for (int32_t i = 0; i < rowCount; ++i) {
        const ShopRow& row = rows[i];
        if (IsSpecialRow(row) || row.count == 0 || row.record == nullptr) continue;
        const uint16_t code = shop_file::U16(static_cast<const uint8_t*>(row.record), shop_file::kRecFlagBitAt);
        // Setting the flag is what makes CheckReward refuse this code next time. Codes 0 to 24
        // need none, because there the held item itself is checked.
        if (code >= 25 && code <= 40 && ref.group >= 0) CScenarioState::SetFlag(ref.group, code - 25, 1);
    }
}
