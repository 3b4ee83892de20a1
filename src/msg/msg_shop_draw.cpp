// The shop windows' default drawing: the message and description lines, the list rows with their prices,
// counts and owned numbers, the total, the yes/no question, the scroll bar and the item icons.
#include <cstdio>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/action/action_shop.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/file/file_item.h"
#include "src/file/file_pause_item.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_shop.h"
#include "src/msg/msg_shop_inventory.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/text_tables.h"
#include "src/action/action_message.h"
#include "src/util/number_text.h"

namespace {
constexpr const char* kShopFreeText = "無料";
constexpr const char* kShopTotalText = "合計金額";
constexpr const char* kShopOwnedText = "所持数";
constexpr const char* kShopYesText = "はい";
constexpr const char* kShopNoText = "いいえ";
constexpr const char* kShopOrderedSign = "注";
constexpr const char* kShopNotOrderedSign = "－";
constexpr uint32_t kShopYesNoPlain = 0xFFFFFFFFu;
constexpr uint32_t kShopYesNoSelected = 0xFF00FFFFu;
constexpr uint32_t kShopGreyTotal = 0xFF808080u;
constexpr int32_t kShopTextSize = 28;
constexpr int32_t kShopMessageWrap = 1080;
constexpr int32_t kShopDescriptionWrap = 1050;
constexpr int32_t kShopTotalRow = 7;
constexpr float kShopIconScale = 1.2f;
constexpr float kShopNumberColumnShift = 760.0f;
constexpr const char* kLeaveIcon = "data/pause/item/2d_cf_icon_shop_yameru.dds";
constexpr const char* kLeaveIconKb = "data/pause/item/2d_cf_icon_shop_yameru_kb.dds";
constexpr const char* kCheckoutIcon = "data/pause/item/2d_cf_icon_shop_kaikei.dds";
constexpr const char* kCheckoutIconKb = "data/pause/item/2d_cf_icon_shop_kaikei_kb.dds";

uint32_t ShopRgb(int32_t r, int32_t g, int32_t b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
uint32_t Halved(uint32_t c) { return 0xFF000000u | ((c >> 1) & 0x7F7F7Fu); }
void FontAt(ShopLayoutPoint p) {
    g_pFont->m_x = int32_t(p.x);
    g_pFont->m_y = int32_t(p.y);
}
// Prints a text, word-wrapped to `width` first in language 3.
void PrintWrapped(const char* text, int32_t width) {
    if (GetLanguageIndex() == 3) {
        char wrapped[CFont::kWrapCapacity];
        g_pFont->WordWrap(wrapped, text, width, "\n", sizeof wrapped);
        g_pFont->Printf("%s", wrapped);
    } else {
        g_pFont->Printf("%s", text);
    }
}
void PrintMoney(int32_t amount, int32_t counter) {
    char text[64];
    FormatLargeNumber(text, sizeof text, amount, counter, false);
    g_pFont->Printf("%s", text);
}
}  // namespace

void CMsgShopBase::Draw() {
    if (g_pFont == nullptr) return;
    g_pFont->m_colour = GetUiColor(1);
    g_pFont->SetSize(kShopTextSize);
    DrawMessage();
    if (CActionShop* layout = Layout(); layout != nullptr && layout->IsReady()) {
        DrawDescription(layout);
        g_pFont->SetSize(kShopTextSize);
        g_pFont->m_colour = GetUiColor(1);
        DrawListPanel(layout);
    }
    g_pFont->ResetDrawState();
}

void CMsgShopBase::DrawMessage() {
    if ((state != 2 && state != 12) || message == nullptr || g_pFont == nullptr) return;
    CActionMessage* window = dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId));
    const uint32_t colour = messageColour == -1 ? 0xFFFFFFFFu : uint32_t(messageColour);
    if (window != nullptr) window->SetupTextFont(colour);
    g_pFont->m_colour = colour;
    g_pFont->m_z = float(drawOrder);
    PrintWrapped(message, kShopMessageWrap);
    if (secondMessage != nullptr) {
        if (window != nullptr) window->SetupSubTextFont(colour);
        g_pFont->m_colour = colour;
        g_pFont->m_z = float(drawOrder);
        g_pFont->Printf("%s", secondMessage);
    }
}

void CMsgShopBase::DrawDescription(CActionShop* layout) {
    if (state == 2 || state == 12 || message == nullptr || layout == nullptr || g_pFont == nullptr) return;
    layout->PlaceDescription();
    g_pFont->m_colour = messageColour == -1 ? 0xFFFFFFFFu : uint32_t(messageColour);
    g_pFont->m_z = float(drawOrder);
    PrintWrapped(message, kShopDescriptionWrap);
}

void CMsgShopBase::DrawListPanel(CActionShop* layout) {
    if (state < 5 || state > 9) return;
    DrawRows(layout, 0);
    DrawTotal(layout);
    DrawCount(layout);
    if (state == 8) DrawYesNo(layout);
}

void CMsgShopBase::SendListState(CActionShop* layout, int32_t flag) {
    if (layout == nullptr) return;
    ShopRow* row = CursorRow();
    if (row == nullptr) {
        layout->SetListState(0, 0, 0, 0, 0, 0, 0, flag);
        layout->SetDetailItem(0);
        return;
    }
    int32_t stock = kShopMaxQuantity, owned = 0, unusable = 0;
    const int32_t max = GetMaxQuantity(row, row->count, &stock, &owned, &unusable);
    const int32_t mode = state == 7 ? 2 : state >= 4 && state <= 10 ? 1 : 0;
    layout->SetListState(cursor, firstVisible, rowCount, IsSpecialRow(*row) ? 1 : 0, row->count, max, mode, flag);
    layout->SetDetailItem(row->itemId);
}

void CMsgShopBase::DrawRows(CActionShop* layout, int32_t flag) {
    if (layout == nullptr || g_pFont == nullptr) return;
    SendListState(layout, flag);
    g_pFont->ResetDrawState();
    g_pFont->m_z = float(drawOrder);
    const bool noMoney = IsNoMoneyShop();
    const uint32_t base = noMoney ? ShopRgb(4, 38, 76) : 0xFFFFFFFFu;
    const int32_t baseR = int32_t(base >> 16 & 0xFF), baseG = int32_t(base >> 8 & 0xFF);
    const int32_t money = Money();
    for (int32_t i = 0; i < visibleRows; ++i) {
        const int32_t index = firstVisible + i;
        if (rows == nullptr || index < 0 || index >= rowCount) {
            layout->SetRowShown(i, false);
            continue;
        }
        ShopRow& row = rows[index];
        const bool special = IsSpecialRow(row);
        uint32_t nameColour = base, priceColour = base;
        if (special) {
        } else if (row.rowKind == kShopRowStorage) {
            nameColour = priceColour = ShopRgb(baseR, 192, 192);
        } else if (row.rowKind == kShopRowGoods) {
            if (row.highlighted != 0) nameColour = priceColour = ShopRgb(baseR, 128, 192);
            if (row.discounted != 0) priceColour = ShopRgb(128, 255, 255);
        } else if (row.rowKind == kShopRowSpecial) {
            nameColour = ShopRgb(192, baseG, 192);
            priceColour = ShopRgb(baseR, 192, 192);
        }
        bool dimmed = row.greyed != 0;
        if (!dimmed && row.rowKind == kShopRowGoods) {
            if ((shopFlags & 0x200410u) == eSHOP_FLAG_PRICED && money - totalPrice < row.price) dimmed = true;
            if ((shopFlags & 0x42014u) == eSHOP_FLAG_QUANTITY) {
                int32_t stock = 0, owned = 0, unusable = 0;
                if (GetMaxQuantity(&row, row.count, &stock, &owned, &unusable) < row.count + 1) dimmed = true;
            }
        }
        if (dimmed) {
            nameColour = noMoney ? ShopRgb(100, 134, 172) : Halved(nameColour);
            priceColour = noMoney ? ShopRgb(100, 134, 172) : Halved(priceColour);
        }
        if (row.name != nullptr) {
            FontAt(layout->GetNamePos(i));
            g_pFont->m_colour = nameColour;
            g_pFont->Printf("%s", row.name);
        }
        if (!special) {
            g_pFont->m_colour = priceColour;
            if ((shopFlags & eSHOP_FLAG_PRICED) != 0) {
                FontAt(layout->GetPricePos(i));
                if (row.price < 1)
                    g_pFont->Printf("%s", BoundOrBuiltIn(FreeText, kShopFreeText));
                else
                    PrintMoney(row.price, currencyCounter);
            }
            if ((shopFlags & (eSHOP_FLAG_QUANTITY | eSHOP_FLAG_NUMBER_COLUMN)) != 0) {
                g_pFont->SetProportional(0);
                if ((shopFlags & eSHOP_FLAG_NUMBER_COLUMN) != 0) {
                    if (row.rowKind == kShopRowStorage) {
                        ShopLayoutPoint p = layout->GetNamePos(i);
                        p.x += kShopNumberColumnShift;
                        FontAt(p);
                        if (row.unitText != nullptr)
                            g_pFont->Printf("%2d %s", row.owned, row.unitText);
                        else
                            g_pFont->Printf("%2d", row.owned);
                    }
                } else {
                    FontAt(layout->GetCountPos(i));
                    if ((shopFlags & eSHOP_FLAG_ORDER) != 0)
                        g_pFont->Printf("%s", row.count > 0 ? kShopOrderedSign : kShopNotOrderedSign);
                    else if ((shopFlags & eSHOP_FLAG_SELL) != 0 && row.unitText != nullptr)
                        g_pFont->Printf("%2d/%2d %s", row.count, row.owned, row.unitText);
                    else if ((shopFlags & eSHOP_FLAG_SELL) != 0)
                        g_pFont->Printf("%2d/%2d", row.count, row.owned);
                    else if (row.unitText != nullptr)
                        g_pFont->Printf("%2d %s", row.count, row.unitText);
                    else
                        g_pFont->Printf("%2d", row.count);
                }
                g_pFont->SetProportional(1);
            }
            if ((shopFlags & (eSHOP_FLAG_OTHER_GOODS | eSHOP_FLAG_HAND_GOODS)) != 0) {
                FontAt(layout->GetOwnedPos(i));
                g_pFont->Printf("%3d", CountOwned(row));
            }
        }
        g_pFont->m_colour = GetUiColor(1);
        layout->SetRowShown(i, !special);
    }
    DrawIcons(layout, 1);
    if (HasScrollBar()) {
        const ShopLayoutRect r = layout->GetScrollBarRect();
        DrawSpriteBox(r.x, r.y, r.x + r.width, r.y + r.height, uint32_t(drawOrder + 1), firstVisible, visibleRows,
                      rowCount, 1.0f);
    }
    if ((shopFlags & (eSHOP_FLAG_OTHER_GOODS | eSHOP_FLAG_HAND_GOODS)) != 0) {
        FontAt(layout->GetOwnedPos(kShopTotalRow));
        g_pFont->Printf("%s", BoundOrBuiltIn(HeldCountLabelText, kShopOwnedText));
    }
}

void CMsgShopBase::DrawYesNo(CActionShop* layout) {
    const char* question = GetConfirmQuestion(layout);
    if (question == nullptr || layout == nullptr || g_pFont == nullptr) return;
    char total[64];
    FormatLargeNumber(total, sizeof total, totalPrice, currencyCounter, false);
    char text[512];
    std::snprintf(text, sizeof text, "%s", question);
    // The question holds one "%s" for the total; it is filled without handing the data's text to a format.
    if (char* at = std::strstr(text, "%s")) {
        char tail[512];
        std::snprintf(tail, sizeof tail, "%s", at + 2);
        std::snprintf(at, sizeof text - size_t(at - text), "%s%s", total, tail);
    }
    layout->PlaceDescription();
    g_pFont->Printf("%s", text);
    layout->PlaceYes();
    g_pFont->m_colour = choice == 1 ? kShopYesNoSelected : kShopYesNoPlain;
    g_pFont->Printf("%s", kShopYesText);
    layout->PlaceNo();
    g_pFont->m_colour = choice == 0 ? kShopYesNoSelected : kShopYesNoPlain;
    g_pFont->Printf("%s", kShopNoText);
    g_pFont->m_colour = 0xFFFFFFFFu;
}

void CMsgShopBase::DrawTotal(CActionShop* layout) {
    if ((shopFlags & eSHOP_FLAG_PRICED) == 0 || (shopFlags & eSHOP_FLAG_NO_MONEY) != 0 || layout == nullptr ||
        g_pFont == nullptr)
        return;
    FontAt(layout->GetNamePos(kShopTotalRow));
    g_pFont->m_colour = 0xFFFFFFFFu;
    g_pFont->Printf("%s", kShopTotalText);
    const bool cannotPay = state < 8 && (shopFlags & (eSHOP_FLAG_SELL | eSHOP_FLAG_FREE)) == 0 && Money() < totalPrice;
    g_pFont->m_colour = cannotPay ? kShopGreyTotal : 0xFFFFFFFFu;
    FontAt(layout->GetPricePos(kShopTotalRow));
    PrintMoney(totalPrice, currencyCounter);
    g_pFont->m_colour = 0xFFFFFFFFu;
}

void CMsgShopBase::DrawCount(CActionShop* layout) {
    if ((shopFlags & eSHOP_FLAG_QUANTITY) == 0 || layout == nullptr || g_pFont == nullptr) return;
    FontAt(layout->GetCountPos(kShopTotalRow));
    g_pFont->Printf("%2d点", normalCount + kindListCount);
}

void CMsgShopBase::DrawIcons(CActionShop* layout, int32_t withCursor) {
    if (layout == nullptr) return;
    const float side = layout->GetIconSize() * kShopIconScale;
    auto ready = [](const CFilePauseItem* l) { return l != nullptr && l->loaded && l->result == 1; };
    for (int32_t i = 0; i < visibleRows && i + 1 < kShopRowIcons; ++i) {
        CFilePauseItem* icon = rowIcons[i + 1];
        const uint16_t id = rowIconIds[i + 1];
        if (!ready(icon) || id == kShopLeaveItem || id == kShopCheckoutItem) continue;
        const ShopLayoutPoint p = layout->GetRowIconPos(i);
        icon->DrawIcon(p.x, p.y, side, drawOrder);
    }
    if (withCursor != 0 && state >= 5 && state <= 9 && cursor >= 0) {
        const int32_t slot = cursor - firstVisible + 1;
        if (slot >= 0 && slot < kShopRowIcons && ready(rowIcons[slot])) {
            float t = hoverTimer / 12.0f;
            t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
            rowIcons[slot]->SetColour(LerpColor(0x00FFFFFFu, 0xFFFFFFFFu, t));
            const ShopLayoutPoint p = layout->GetCursorIconPos();
            rowIcons[slot]->DrawIcon(p.x, p.y, side, drawOrder);
            rowIcons[slot]->SetColour(0xFFFFFFFFu);
        }
    }
    if (ShowsInventoryIcons() && (shopFlags & (eSHOP_FLAG_NO_MONEY | eSHOP_FLAG_FOOD)) == 0 && cursor >= 0) {
        for (int32_t i = 0; i < kShopBagIcons; ++i) {
            if (bagIcons[i] == nullptr) continue;
            const ShopLayoutPoint p = layout->GetBagIconPos(i);
            bagIcons[i]->DrawIcon(p.x, p.y, side, drawOrder);
        }
        if (g_pSaveData != nullptr)
            for (int32_t i = 0; i < kShopBagIcons; ++i) {
                const InventoryEntry* bag = g_pSaveData->GetInventoryEntry(kInventoryBag, uint32_t(i), 0, 4);
                for (int32_t j = 0; j < kShopEquipIcons; ++j)
                    if (bag != nullptr && bag->item != 0 && g_pSaveData->GetProtagonistEquip(j, 4) == bag)
                        layout->SetEquippedSlot(i, j);
            }
    }
}

void CMsgShopBase::CollectRowIconIds() {
    std::memset(rowIconWanted, 0, sizeof rowIconWanted);
    int32_t k = firstVisible == 0 ? 1 : 0;
    for (int32_t r = firstVisible >= 1 ? firstVisible - 1 : 0; r <= firstVisible + 8 && r < rowCount && k < kShopRowIcons;
         ++r)
        rowIconWanted[k++] = rows[r].itemId;
}

CFilePauseItem* CMsgShopBase::CreateItemIcon(uint16_t item) {
    char path[vqd::kPathChars];
    const bool kb = IsNoMoneyShop();
    if (item == kShopLeaveItem)
        std::snprintf(path, sizeof path, "%s", kb ? kLeaveIconKb : kLeaveIcon);
    else if (item == kShopCheckoutItem)
        std::snprintf(path, sizeof path, "%s", kb ? kCheckoutIconKb : kCheckoutIcon);
    else if (CFileItem::FormatIconPath(path, sizeof path, item) == 0)
        return nullptr;
    return new CFilePauseItem(path, 7, 0);
}

void CMsgShopBase::RefreshRowIcons() {
    CFilePauseItem* taken[kShopRowIcons];
    uint16_t takenIds[kShopRowIcons];
    for (int32_t k = 0; k < kShopRowIcons; ++k) {
        taken[k] = rowIcons[k];
        takenIds[k] = rowIconIds[k];
        rowIcons[k] = nullptr;
        rowIconIds[k] = 0;
    }
    for (int32_t k = 0; k < kShopRowIcons; ++k) {
        if (rowIconWanted[k] == 0) continue;
        for (int32_t t = 0; t < kShopRowIcons; ++t)
            if (taken[t] != nullptr && takenIds[t] == rowIconWanted[k]) {
                rowIcons[k] = taken[t];
                rowIconIds[k] = takenIds[t];
                taken[t] = nullptr;
                break;
            }
    }
    for (int32_t t = 0; t < kShopRowIcons; ++t) {
        if (taken[t] == nullptr) continue;
        if (taken[t]->loaded && taken[t]->result == 1) {
            HandIconBack(taken[t]);
            continue;
        }
        // Still loading: parked in the last empty slot so that it is not released mid-load.
        for (int32_t k = kShopRowIcons - 1; k >= 0; --k)
            if (rowIcons[k] == nullptr && rowIconWanted[k] == 0) {
                rowIcons[k] = taken[t];
                rowIconIds[k] = takenIds[t];
                taken[t] = nullptr;
                break;
            }
        if (taken[t] != nullptr) HandIconBack(taken[t]);
    }
    for (int32_t k = 0; k < kShopRowIcons; ++k)
        if (rowIconWanted[k] != 0 && rowIcons[k] == nullptr) {
            rowIcons[k] = CreateItemIcon(rowIconWanted[k]);
            rowIconIds[k] = rowIcons[k] != nullptr ? rowIconWanted[k] : 0;
        }
}
