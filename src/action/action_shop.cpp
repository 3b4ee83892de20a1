/*
 * Times the shop screen's opening and closing and turns row numbers into screen positions. Update
 * advances one of two frame counters, and these decide when Draw submits the button guide and when
 * the action ends itself. The placement queries add a fixed anchor to one of two offsets: A moves
 * the list and its scroll bar, B moves the cursor and bag icons, the description, the yes and the
 * no. A page chosen with ShowPage restarts the opening count, and the blacksmith page also
 * switches RowPoint to its own row grid.
 */
#include "src/action/action_shop.h"

#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/msg/msg_shop_windows.h"
#include "src/scene/draw_node.h"

namespace {
// The layout's anchors (1280 x 720 units): the first list row, the row pitch and the columns.
constexpr float kShopRowTop = 136.0f;
constexpr float kShopRowPitch = 46.0f;
constexpr float kShopIconColumn = 200.0f;
constexpr float kShopNameColumn = 240.0f;
constexpr float kShopPriceColumn = 760.0f;
constexpr float kShopCountColumn = 980.0f;
constexpr float kShopOwnedColumn = 1100.0f;
constexpr float kShopCursorIconX = 120.0f;
constexpr float kShopCursorIconY = 560.0f;
constexpr float kShopBagIconX = 120.0f;
constexpr float kShopBagIconY = 620.0f;
constexpr float kShopBagIconPitch = 52.0f;
constexpr float kShopDescriptionX = 200.0f;
constexpr float kShopDescriptionY = 560.0f;
constexpr float kShopYesX = 421.0f;
constexpr float kShopNoX = 600.0f;
constexpr float kShopYesNoY = 600.0f;
// The height repeats the row pitch as a number: 7 x 46 = 322, so the bar runs from y 136 to 458
// beside the seven list rows. A new pitch has to be entered here as well.
constexpr ShopLayoutRect kShopScrollBar = {1160.0f, 136.0f, 16.0f, 7.0f * 46.0f};

// The blacksmith page's narrower list (the rows its pointer picks: x 100 to 546, from y 152, 48 apart).
constexpr float kShopSmithRowTop = 152.0f;
constexpr float kShopSmithRowPitch = 48.0f;
constexpr float kShopSmithColumnShift = 72.0f;
// The blacksmith page: the tab strip of three cells 160 apart from x 96, y 111, the narrow list below it
// with its box at its right, the base item's panel and the product's panel side by side, the fee under them.
constexpr ShopSmithAnchors kShopSmithAnchors = {
    {{106.0f, 117.0f}, {266.0f, 117.0f}, {426.0f, 117.0f}},
    {{620.0f, 170.0f}, {620.0f, 290.0f}, {620.0f, 324.0f}, {620.0f, 358.0f}},
    {{760.0f, 170.0f}, {760.0f, 290.0f}, {760.0f, 324.0f}, {760.0f, 358.0f}},
    {{950.0f, 170.0f}, {950.0f, 290.0f}, {950.0f, 324.0f}, {950.0f, 358.0f}},
    {{1090.0f, 170.0f}, {1090.0f, 290.0f}, {1090.0f, 324.0f}, {1090.0f, 358.0f}},
    {640.0f, 204.0f, 80.0f, 80.0f},
    {970.0f, 204.0f, 80.0f, 80.0f},
    {{1000.0f, 400.0f}, {1000.0f, 440.0f}},
    {{950.0f, 396.0f, 36.0f, 36.0f}, {950.0f, 436.0f, 36.0f, 36.0f}},
    {620.0f, 480.0f},
    {800.0f, 480.0f},
    {560.0f, 152.0f},
    {576.0f, 484.0f},
};

// The screen's 2-D pass (pass 22).
constexpr uint32_t kShopDrawPass = 0x400000;

// The position is cut toward zero to whole units, so 421.9 becomes 421.
void PlaceShopFont(float x, float y) {
    if (g_pFont == nullptr) return;
    g_pFont->m_x = int32_t(x);
    g_pFont->m_y = int32_t(y);
}
}  // namespace

void CActionShop::Update() {
    if (m_closing) {
        // Testing the counter before raising it makes Kill run once, on the tenth update after
        // Close, even if more updates follow.
        if (m_closeFrames < kCloseFrames && ++m_closeFrames >= kCloseFrames) Kill();
        return;
    }
    if (m_openFrames < kOpenFrames) ++m_openFrames;
}

void CActionShop::ShowPage(int32_t page) {
    if (page != kPageBlacksmith && page != kPageArmsRecovery && page != kPageArmsRecipe) return;
    if (m_page == page) return;
    m_page = page;
    // IsReady turns false until ten more updates have run, which also hides the button guide. A
    // layout that is already closing keeps its count.
    if (!m_closing) m_openFrames = 0;
}

void CActionShop::CreateDrawNode() { new CDrawBase(this, nullptr, kShopDrawPass, 1); }

// The page is tested along with the mode because ShowPage leaves m_mode unchanged: a page opened
// after send mode must still offer the way back.
void CActionShop::GuideWords(int32_t* confirm, int32_t* cancel) const {
    *confirm = kGuideDecide;
    // A send window that is not quiet handles its own way back.
    *cancel = m_page == kNoPage && m_mode == kModeSend && IsShopWindowQuiet() == 0 ? 0 : kGuideBack;
}

void CActionShop::Draw() {
    if (!IsReady()) return;
    int32_t confirm = 0, cancel = 0;
    GuideWords(&confirm, &cancel);
    CSpriteCommand guide;
    guide.SetParam(0, confirm);
    guide.SetParam(1, cancel);
    guide.Submit();
}

void CActionShop::Close() {
    // A repeated call must not restart the count, or the end of the action would be put off.
    if (m_closing) return;
    m_closing = true;
    m_closeFrames = 0;
    m_confirmShown = false;
}

// Row 2 of the name column lies at (240, 136 + 2 x 46 = 228) on the normal list and at (240 - 72 =
// 168, 152 + 2 x 48 = 248) on the blacksmith page, before offset A. The index is not
// range-checked.
ShopLayoutPoint CActionShop::RowPoint(int32_t i, float column) const {
    if (m_page == kPageBlacksmith)
        return {column - kShopSmithColumnShift + m_offsetA.x,
                kShopSmithRowTop + float(i) * kShopSmithRowPitch + m_offsetA.y};
    return {column + m_offsetA.x, kShopRowTop + float(i) * kShopRowPitch + m_offsetA.y};
}

ShopLayoutRect CActionShop::GetScrollBarRect() const {
    ShopLayoutRect r = kShopScrollBar;
    r.x += m_offsetA.x;
    r.y += m_offsetA.y;
    return r;
}
ShopLayoutPoint CActionShop::GetRowIconPos(int32_t i) const { return RowPoint(i, kShopIconColumn); }
ShopLayoutPoint CActionShop::GetNamePos(int32_t i) const { return RowPoint(i, kShopNameColumn); }
ShopLayoutPoint CActionShop::GetPricePos(int32_t i) const { return RowPoint(i, kShopPriceColumn); }
ShopLayoutPoint CActionShop::GetCountPos(int32_t i) const { return RowPoint(i, kShopCountColumn); }
ShopLayoutPoint CActionShop::GetOwnedPos(int32_t i) const { return RowPoint(i, kShopOwnedColumn); }
ShopLayoutPoint CActionShop::GetCursorIconPos() const {
    return {kShopCursorIconX + m_offsetB.x, kShopCursorIconY + m_offsetB.y};
}
ShopLayoutPoint CActionShop::GetBagIconPos(int32_t i) const {
    return {kShopBagIconX + float(i) * kShopBagIconPitch + m_offsetB.x, kShopBagIconY + m_offsetB.y};
}
void CActionShop::PlaceDescription() const {
    PlaceShopFont(kShopDescriptionX + m_offsetB.x, kShopDescriptionY + m_offsetB.y);
}
void CActionShop::PlaceYes() const { PlaceShopFont(kShopYesX + m_offsetB.x, kShopYesNoY + m_offsetB.y); }
void CActionShop::PlaceNo() const { PlaceShopFont(kShopNoX + m_offsetB.x, kShopYesNoY + m_offsetB.y); }
// These anchors are handed out as stored, with neither offset added.
const ShopSmithAnchors& CActionShop::GetSmithAnchors() const { return kShopSmithAnchors; }
