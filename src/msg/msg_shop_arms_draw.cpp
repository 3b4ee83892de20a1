// What the blacksmith and the recipe window draw beyond the shop-window base: the category tabs, the list
// rows, the comparison panel of base item and product, the fee line and the recipe document popup.
#include <cstdio>
#include <cstring>

#include "src/action/action_shop.h"
#include "src/cse/font.h"
#include "src/cse/msg_params.h"
#include "src/cse/sprite.h"
#include "src/cse/sprite_window.h"
#include "src/file/file_pause_item.h"
#include "src/item_inventory.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_shop_arms.h"
#include "src/save_data/game_data.h"
#include "src/util/number_text.h"

namespace {
namespace arms_draw {

// This is a palette index passed to GetUiColor, not a colour value; it marks what the player lacks
// or cannot afford.
constexpr uint32_t kGrey = 2;
constexpr int32_t kLineBytes = 512;
constexpr int32_t kValueBytes = 64;

// Category keywords as the catalogues hold them (Shift-JIS) and the db-table column of each label.
struct TabLabel {
    // BlacksmithTabLabel compares this byte for byte with the catalogue's keyword, so the spelling
    // must match the file's encoding exactly.
    const char* keyword;
    uint32_t column;
};
constexpr TabLabel kTabLabels[] = {
    {"\x97\xBC\x8E\xE8\x96\x5F\x95\x90\x8A\xED", 48},  // two-handed staff weapons
    {"\x83\x7C\x81\x5B\x83\x8B", 49},                  // poles
    {"\x93\x81\x81\x45\x83\x68\x83\x58", 50},          // swords and daggers
    {"\x83\x6E\x83\x93\x83\x7D\x81\x5B", 51},          // hammers
    {"\x8C\x9D\x95\x90\x8A\xED", 52},                  // fist weapons
    {"\x83\x67\x83\x93\x83\x74\x83\x40\x81\x5B", 53},  // tonfas
    {"\x83\x6B\x83\x93\x83\x60\x83\x83\x83\x4E", 54},  // nunchaku
    {"\x83\x4A\x83\x8A\x82\x72", 55},                  // sticks
    {"\x8F\x65\x89\xCE\x8A\xED", 56},                  // firearms
    {"\x82\xBB\x82\xCC\x91\xBC", 57},                  // other
    {"\x93\xB7\x96\x68\x8B\xEF", 58},                  // body armour
    {"\x91\x95\x8F\xFC\x95\x69", 59},                  // accessories
};

// Does nothing without a font or a text, so callers can hand over a lookup result unchecked. The
// position is cut to whole pixels (210.7 becomes 210), and the text goes through "%s" so that a
// percent sign in it stays literal. Colour, position and depth remain set in the shared font
// afterwards; alignment and size are whatever the caller left there.
void Print(ShopLayoutPoint at, uint32_t colour, const char* text, float layer) {
    if (g_pFont == nullptr || text == nullptr) return;
    g_pFont->m_x = int32_t(at.x);
    g_pFont->m_y = int32_t(at.y);
    g_pFont->m_colour = colour;
    g_pFont->m_z = layer;
    g_pFont->Printf("%s", text);
}

// A value filled into its template ("${value}"), within the 512-byte line buffer.
void PrintValue(ShopLayoutPoint at, uint32_t colour, int32_t column, const int32_t* value, float layer) {
    // A missing template draws nothing, not even the bare number.
    const char* tmpl = GetDbTable14Text(1, uint32_t(column));
    if (tmpl == nullptr) return;
    // A null value leaves this empty, which suits a template that shows no number, such as column
    // 117 for durability 0xFFFF. Otherwise the number is padded to three places, so 45 becomes "
    // 45" and columns line up.
    char number[kValueBytes] = "";
    if (value != nullptr) std::snprintf(number, sizeof number, "%3d", *value);
    MsgParamList params;
    params.Set("value", number);
    char line[kLineBytes];
    FormatMsgParams(line, sizeof line, tmpl, params);
    Print(at, colour, line, layer);
}

// Both tests are needed: a load can have ended with a result other than 1, and then there is no
// picture to draw.
bool IconReady(const CFilePauseItem* icon) { return icon != nullptr && icon->loaded && icon->result == 1; }

// A loaded icon centred in its rectangle, as large as the rectangle's shorter side.
void DrawIconIn(CFilePauseItem* icon, const ShopLayoutRect& r, int32_t order) {
    // An icon still loading is skipped for this frame and appears once a later draw finds it
    // ready.
    if (!IconReady(icon)) return;
    // A rectangle 100 wide and 60 high gives a side of 60, centred, so the icon stays square and
    // inside.
    const float side = r.width < r.height ? r.width : r.height;
    icon->DrawIcon(r.x + r.width * 0.5f, r.y + r.height * 0.5f, side, order);
}

// Body armour and accessories share the three-line defence layout in the comparison panel.
bool IsArmour(uint16_t item) { return IsBodyArmourItem(item) || IsAccessoryItem(item); }

}  // namespace arms_draw
}  // namespace

// Judges the product from the player's side: 50 against 40 gives the higher look, 40 against 50
// the lower, and equal values the plain one. The column selects a template and the colour tints
// it, so both must be passed on together.
ShopValueLook CompareShopValue(int32_t product, int32_t base) {
    if (product > base) return {118, kShopValueHigher};
    if (product < base) return {119, kShopValueLower};
    return {116, kShopValuePlain};
}

uint32_t BlacksmithRowColour(bool underCursor, bool greyed) {
    const uint32_t rg = greyed ? 0x7Fu : 0xFFu;
    // Dropping only red turns white into cyan. Greying halves the channels that remain, so a
    // greyed row under the cursor is 0xFF007F7F and still differs from a greyed row elsewhere,
    // 0xFF7F7F7F.
    const uint32_t r = underCursor ? 0u : rg;
    return 0xFF000000u | r << 16 | rg << 8 | rg;
}

const char* BlacksmithTabLabel(const char* keyword) {
    if (keyword != nullptr)
        for (const arms_draw::TabLabel& t : arms_draw::kTabLabels)
            if (std::strcmp(keyword, t.keyword) == 0) {
                const char* label = GetDbTable14Text(1, t.column);
                // A known keyword whose label is missing from the table yields an empty text, so
                // the result is never null; "unknown" is kept for keywords outside the table and
                // for null.
                return label != nullptr ? label : "";
            }
    return "unknown";
}

void CMsgBlacksmith::DrawListPanel(CActionShop* layout) {
    // Outside states 5 to 9 nothing is drawn. State 8 adds the yes/no choice, drawn last over the
    // rows and the fee.
    if (state < 5 || state > 9) return;
    DrawRows(layout, 0);
    DrawTotal(layout);
    if (state == 8) CMsgShopBase::DrawYesNo(layout);
}

// Draws the whole list side in one pass: tabs, visible rows, the comparison panel for the cursor's
// row, the icons and the scroll box. The second parameter is ignored.
void CMsgBlacksmith::DrawRows(CActionShop* layout, int32_t) {
    if (layout == nullptr || g_pFont == nullptr) return;
    SendListState(layout, 0);
    const float layer = float(drawOrder);
    // Clears what earlier text left in the shared font; the prints below rely on its default
    // alignment and size.
    g_pFont->ResetDrawState();
    g_pFont->m_z = layer;
    const ShopSmithAnchors& a = layout->GetSmithAnchors();
    const SArmsShopHeader* file = Catalogue();
    const int32_t categories = CategoryCount();
    layout->SetSmithTabs(tab, firstTab, categories);
    // Stops at the last category, so with five categories and firstTab 3 only tabs 3 and 4 are
    // drawn, and an empty catalogue is never indexed.
    for (int32_t k = 0; k < kBlacksmithVisibleTabs && firstTab + k < categories; ++k) {
        const SArmsShopCategory* cat = file->Category(firstTab + k);
        arms_draw::Print(a.tab[k], 0xFFFFFFFFu, BlacksmithTabLabel(cat->Keyword()), layer);
    }
    layout->ShowSmithTabStrip(true);
    for (int32_t p = 0; p < visibleRows && p < kShopVisibleRows; ++p) {
        const int32_t index = firstVisible + p;
        // Slots past the end of the list must be hidden explicitly, or the layout would go on
        // showing a row from a longer tab.
        if (rows == nullptr || index < 0 || index >= rowCount) {
            layout->SetRowShown(p, false);
            continue;
        }
        const ShopRow& row = rows[index];
        // The cyan highlight belongs to browsing only; in the later states the cursor's row keeps
        // its ordinary colour.
        const bool atCursor = index == cursor && state == 5;
        if (row.name != nullptr)
            arms_draw::Print(layout->GetNamePos(p), BlacksmithRowColour(atCursor, row.greyed != 0), row.name, layer);
        layout->SetRowShown(p, !IsSpecialRow(row));
        if (row.itemId == kShopLeaveItem) continue;
        // DrawPanels reads the selected entry without checking it, so this test is its guard. The
        // leave row was already skipped above, and the checkout row has no recipe to compare.
        if (index == cursor && row.itemId != kShopCheckoutItem && selected != nullptr) DrawPanels(layout);
    }
    if (rowCount == 0) {
        // The message needs its own alignment, which goes back to 0 so that later text is not
        // shifted.
        g_pFont->m_align = kFontAlignLeft | kFontAlignTop;
        arms_draw::Print({210.0f, 300.0f}, GetUiColor(1), GetMsgShopText(kShopTextNothingToMake), layer);
        g_pFont->m_align = 0;
    }
    DrawIcons(layout, 0);
    DrawSpriteBox(a.listBoxTopLeft.x, a.listBoxTopLeft.y, a.listBoxBottomRight.x, a.listBoxBottomRight.y,
                  uint32_t(drawOrder), firstVisible, kShopVisibleRows, rowCount, 1.0f);
    // Set on each draw, so the detail panel disappears as soon as the state leaves 5 or no entry
    // is selected.
    layout->ShowSmithDetailPanel(selected != nullptr && state == 5);
    layout->ShowSmithListPanels(state == 5);
}

// Compares the selected entry's base item, on the left, with its product, on the right, and lists
// the further materials below. Material 0 is the base item, so the material lines start at index
// 1. The selected entry must not be null.
void CMsgBlacksmith::DrawPanels(CActionShop* layout) {
    const ShopSmithAnchors& a = layout->GetSmithAnchors();
    const float layer = float(drawOrder);
    const uint16_t base = selected->Material(0), product = selected->product;
    const uint32_t white = GetUiColor(1), grey = GetUiColor(arms_draw::kGrey);
    // Left: the base item.
    arms_draw::Print(a.leftLabel[0], FindHeldItem(base, nullptr) != nullptr ? white : grey, ShopItemName(base), layer);
    if (IsWeaponItem(base)) {
        const int32_t power = GetItemName28Value(base), durability = GetItemDurability(base);
        arms_draw::Print(a.leftLabel[1], white, GetMsgShopText(kShopTextPower), layer);
        arms_draw::PrintValue(a.leftValue[1], white, 116, &power, layer);
        arms_draw::Print(a.leftLabel[2], white, GetMsgShopText(kShopTextDurability), layer);
        // Durability 0xFFFF is a marker and not an amount, so it gets its own template without a
        // number.
        if (durability == 0xFFFF) arms_draw::PrintValue(a.leftValue[2], white, 117, nullptr, layer);
        else arms_draw::PrintValue(a.leftValue[2], white, 116, &durability, layer);
    } else if (arms_draw::IsArmour(base)) {
        for (int32_t k = 1; k <= 3; ++k) {
            const int32_t stat = GetItemStat(base, k);
            // The three labels are consecutive text entries: k = 1, 2, 3 gives entries 12, 13 and
            // 14. Reordering the enum would mislabel the values.
            arms_draw::Print(a.leftLabel[k], white, GetMsgShopText(kShopTextDefence + k - 1), layer);
            arms_draw::PrintValue(a.leftValue[k], white, 116, &stat, layer);
        }
    }
    arms_draw::DrawIconIn(icons[0].loader, a.leftIcon, drawOrder);
    // Right: the product against the base item.
    arms_draw::Print(a.rightLabel[0], CanMake(*selected) ? white : grey, ShopItemName(product), layer);
    if (IsWeaponItem(product)) {
        const int32_t p = GetItemName28Value(product), b = GetItemName28Value(base);
        const ShopValueLook power = CompareShopValue(p, b);
        arms_draw::Print(a.rightLabel[1], white, GetMsgShopText(kShopTextPower), layer);
        arms_draw::PrintValue(a.rightValue[1], power.colour, power.column, &p, layer);
        const int32_t d = GetItemDurability(product), e = GetItemDurability(base);
        arms_draw::Print(a.rightLabel[2], white, GetMsgShopText(kShopTextDurability), layer);
        // The marker is tested on the product before comparing. A base holding 0xFFFF still takes
        // part as a number, so a product of 30 against it shows as lower.
        if (d == 0xFFFF) {
            arms_draw::PrintValue(a.rightValue[2], kShopValuePlain, 117, nullptr, layer);
        } else {
            const ShopValueLook look = CompareShopValue(d, e);
            arms_draw::PrintValue(a.rightValue[2], look.colour, look.column, &d, layer);
        }
    } else if (arms_draw::IsArmour(product)) {
        for (int32_t k = 1; k <= 3; ++k) {
            const int32_t p = GetItemStat(product, k);
            const ShopValueLook look = CompareShopValue(p, GetItemStat(base, k));
            arms_draw::Print(a.rightLabel[k], white, GetMsgShopText(kShopTextDefence + k - 1), layer);
            arms_draw::PrintValue(a.rightValue[k], look.colour, look.column, &p, layer);
        }
    }
    arms_draw::DrawIconIn(icons[1].loader, a.rightIcon, drawOrder);
    // Further materials, kept ones left out, at most two lines; each with its icon, grey while it is short.
    int32_t line = 0;
    // The limit of two counts printed lines, not materials looked at; a kept material uses no
    // line.
    for (int32_t i = 1; i < selected->materialCount && line < 2; ++i) {
        const uint16_t m = selected->Material(i);
        if (ItemHasAttr16(m) != 0) continue;
        // Past state 5 the lines are white without an inventory lookup, so a change in the held
        // items while the product is being made cannot grey them.
        bool available = state > 5;
        if (!available) {
            int32_t occurrence = 0;
            // Counts the earlier uses of the same item, the base item included, so that a repeated
            // material needs one more piece each time. With A, B, B and a single B held, the first
            // B has occurrence 0 < 1 and is white, the second 1 < 1 and is grey.
            for (int32_t j = 0; j < i; ++j) occurrence += selected->Material(j) == m ? 1 : 0;
            available = occurrence < CountItemInList(kInventoryBag, m) + CountItemInList(kInventoryStorage, m);
        }
        arms_draw::Print(a.material[line], available ? white : grey, ShopItemName(m), layer);
        if (CFilePauseItem* icon = icons[2 + i].loader; arms_draw::IconReady(icon)) {
            icon->SetColour(available ? white : grey);
            arms_draw::DrawIconIn(icon, a.materialIcon[line], drawOrder);
        }
        ++line;
    }
}

void CMsgBlacksmith::DrawTotal(CActionShop* layout) {
    if ((shopFlags & eSHOP_FLAG_PRICED) == 0 || selected == nullptr || layout == nullptr || g_pFont == nullptr) return;
    const float layer = float(drawOrder);
    // Grey needs a window that charges, too little money and a state before 8. From state 8 on the
    // fee stays white, so money leaving the purse does not grey it.
    const bool short_ = (shopFlags & (eSHOP_FLAG_SELL | eSHOP_FLAG_FREE)) == 0 && Money() < totalPrice &&
                        state < 8;
    const uint32_t colour = GetUiColor(short_ ? arms_draw::kGrey : 1);
    const ShopSmithAnchors& a = layout->GetSmithAnchors();
    arms_draw::Print(a.fee, colour, GetMsgShopText(kShopTextFee), layer);
    char fee[64];
    FormatLargeNumber(fee, sizeof fee, selected->fee, 0, false);
    arms_draw::Print(a.feeValue, colour, fee, layer);
}

void CMsgArmsRecipe::DrawListPanel(CActionShop* layout) {
    // The document comes before the base's panel, and its depths are offset from drawOrder to
    // place it relative to the list.
    DrawDocument();
    CMsgShopBase::DrawListPanel(layout);
}

void CMsgArmsRecipe::DrawDocument() {
    // Pages count from 1; page 0 means that no document is open.
    if (page < 1 || state < 5 || state > 9 || g_pFont == nullptr) return;
    // Opacity runs in tenths and is clamped to 0 to 1: 5 gives 0.5 here and 127 of 255 for the
    // text below, so popup and text fade together.
    const float alpha = opacity / 10.0f < 0.0f ? 0.0f : opacity / 10.0f > 1.0f ? 1.0f : opacity / 10.0f;
    if (popup != nullptr) {
        popup->SetPosition(640.0f, 293.0f, uint32_t(drawOrder - 10));
        popup->SetCornerSize(24.0f);
        popup->SetSize(696.0f, 386.0f);
        popup->SetAlpha(alpha);
        popup->Draw();
    }
    g_pFont->ResetDrawState();
    g_pFont->m_z = float(drawOrder - 20);
    g_pFont->m_alpha = opacity * 255 / 10 > 255 ? 255 : opacity * 255 / 10;
    g_pFont->SetSize(24);
    g_pFont->m_linePitch = 26;
    g_pFont->m_align = kFontAlignLeft | kFontAlignTop;
    const ShopRow* row = CursorRow();
    // Page 1 is item text column 43, page 2 column 44, and so on. A missing row or text leaves the
    // page empty.
    const char* text = row != nullptr ? GetItemText(uint32_t(42 + page), row->itemId) : nullptr;
    int32_t y = 124;
    while (text != nullptr && *text != '\0') {
        // One line at a time, within the 256-byte line buffer.
        const char* end = std::strchr(text, '\n');
        size_t n = end != nullptr ? size_t(end - text) : std::strlen(text);
        char line[256];
        // A line over 255 bytes is cut when printed, but the step to the next line uses its full
        // length, so the cut part is dropped and does not wrap.
        const size_t copied = n < sizeof line - 1 ? n : sizeof line - 1;
        std::memcpy(line, text, copied);
        line[copied] = '\0';
        g_pFont->m_x = 352;
        g_pFont->m_y = y;
        g_pFont->Printf("%s", line);
        // Equal to the line pitch set above; an empty line also moves down by it and so leaves a
        // gap.
        y += 26;
        // Without a further line break this lands on the terminator, which ends the loop.
        text = end != nullptr ? end + 1 : text + n;
    }
    if (pageCount > 1) {
        g_pFont->m_align = kFontAlignRight | kFontAlignTop;
        g_pFont->m_x = 928;
        g_pFont->m_y = 438;
        g_pFont->Printf("%d / %d", page, pageCount);
    }
    g_pFont->SetSize(32);
    g_pFont->m_align = kFontAlignCentreX | kFontAlignCentreY;
    // The arrows appear only where there is a page to turn to, so a document of one page shows
    // neither.
    if (page != 1) {
        g_pFont->m_x = 296;
        g_pFont->m_y = 293;
        g_pFont->Printf("<Sign:26>");
    }
    if (page != pageCount) {
        g_pFont->m_x = 984;
        g_pFont->m_y = 293;
        g_pFont->Printf("<Sign:27>");
    }
}
