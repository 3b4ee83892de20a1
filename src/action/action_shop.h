// The shop layout action (id 77): the 2-D list screen of the shop windows. The window tells it the list
// state, the row under the cursor and which rows are shown; it answers where each text and icon goes, and
// plays its open, close, confirm and money-roll animations. The arms windows show one of its pages instead of
// a mode: 9 the blacksmith (told its variant first), 2 the arms recovery, 3 the recipe reading. While it is
// ready it shows the button guide: decide, and back, except in send mode, where back is shown only while the
// send window is quiet.
#pragma once

#include <cstdint>

#include "src/cse/cse_reload_base.h"

constexpr int32_t kShopLayoutActionId = 77;

// A point and a rectangle of the layout (x, y in layout units of a 1280 x 720 screen).
struct ShopLayoutPoint {
    float x;
    float y;
};
struct ShopLayoutRect {
    float x;
    float y;
    float width;
    float height;
};

// Where the blacksmith page (9) puts its texts and icons beyond its rows (which the row queries place): the
// three tab labels, the two comparison panels (line 0 the item's name, lines 1-3 a label and its value), the icon rectangles of both
// panels and of the two further-material lines, the fee line and the list box's corners.
struct ShopSmithAnchors {
    ShopLayoutPoint tab[3];
    ShopLayoutPoint leftLabel[4], leftValue[4];
    ShopLayoutPoint rightLabel[4], rightValue[4];
    ShopLayoutRect leftIcon, rightIcon;
    ShopLayoutPoint material[2];
    ShopLayoutRect materialIcon[2];
    ShopLayoutPoint fee, feeValue;
    ShopLayoutPoint listBoxTopLeft, listBoxBottomRight;
};

// What the window last sent with SetListState.
struct ShopListState {
    int32_t cursor;
    int32_t firstVisible;
    int32_t rowCount;
    int32_t specialRow;  // the cursor row is the leave or checkout row
    int32_t count;
    int32_t maxQuantity;
    int32_t listMode;  // 0 idle, 1 browsing, 2 sub-list
    int32_t flag;
};

class CActionShop final : public CActionCseReloadBase {
public:
    // The layout animates while its window holds the game in menu mode.
    CActionShop(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
        : CActionCseReloadBase(id, priority, heapCategory, parentId) {
        m_modeMask |= 1u << kActionMenuGameMode;
    }
    // The layout's open and close animations, in frames.
    static constexpr int32_t kOpenFrames = 10;
    static constexpr int32_t kCloseFrames = 10;
    static constexpr int32_t kRows = 8;  // seven list rows and the total row 7
    static constexpr float kIconSize = 48.0f;
    // Pages the arms windows show.
    static constexpr int32_t kPageBlacksmith = 9;
    static constexpr int32_t kPageArmsRecovery = 2;
    static constexpr int32_t kPageArmsRecipe = 3;
    static constexpr int32_t kNoPage = -1;
    static constexpr int32_t kModeSend = 6;
    // The guide texts of the confirm and cancel buttons ("決定", "戻る").
    static constexpr int32_t kGuideDecide = 22;
    static constexpr int32_t kGuideBack = 15;

    void Update() override;
    void CreateDrawNode() override;
    // Submits the frame's button guide while the screen is ready.
    void Draw() override;
    // The guide's confirm and cancel words for the current mode (0: not shown).
    void GuideWords(int32_t* confirm, int32_t* cancel) const;

    // ---- animations
    // Starts the closing animation; the action ends itself once it has run.
    void Close();
    bool IsClosing() const { return m_closing; }
    bool IsAnimationDone() const { return m_closing ? m_closeFrames >= kCloseFrames : m_openFrames >= kOpenFrames; }
    bool IsReady() const { return !m_closing && m_openFrames >= kOpenFrames; }
    void ShowConfirm() { m_confirmShown = true; }
    void HideConfirm() { m_confirmShown = false; }
    bool IsConfirmShown() const { return m_confirmShown; }

    // ---- what the window tells the layout
    void SetMode(int32_t mode, int32_t variant) {
        m_mode = mode;
        m_variant = variant;
        m_page = kNoPage;
    }
    int32_t GetMode() const { return m_mode; }
    int32_t GetVariant() const { return m_variant; }
    // The variant of the page shown next (the blacksmith's catalogue).
    void SetVariant(int32_t variant) { m_variant = variant; }
    // Shows page 9, 2 or 3 of the arms windows; it opens again, and reports ready once it has.
    void ShowPage(int32_t page);
    int32_t GetPage() const { return m_page; }
    void SetListState(int32_t cursor, int32_t firstVisible, int32_t rowCount, int32_t specialRow, int32_t count,
                      int32_t maxQuantity, int32_t listMode, int32_t flag) {
        m_list = ShopListState{cursor, firstVisible, rowCount, specialRow, count, maxQuantity, listMode, flag};
    }
    const ShopListState& GetListState() const { return m_list; }
    void SetDetailItem(uint16_t item) { m_detailItem = item; }
    uint16_t GetDetailItem() const { return m_detailItem; }
    void SetDetailKind(int32_t handItem) { m_detailHandItem = handItem; }
    int32_t GetDetailKind() const { return m_detailHandItem; }
    void SetRowShown(int32_t i, bool shown) {
        if (i >= 0 && i < kRows) m_rowShown[i] = shown;
    }
    bool IsRowShown(int32_t i) const { return i >= 0 && i < kRows && m_rowShown[i]; }
    void SetRowSign(int32_t i, int32_t sign) {
        if (i >= 0 && i < kRows) m_rowSign[i] = sign;
    }
    int32_t GetRowSign(int32_t i) const { return i >= 0 && i < kRows ? m_rowSign[i] : 0; }
    // Bag icon i is shown as equipped in slot j (0-5); -1 none.
    void SetEquippedSlot(int32_t bagIcon, int32_t slot) {
        if (bagIcon >= 0 && bagIcon < 20) m_equippedSlot[bagIcon] = slot;
    }
    int32_t GetEquippedSlot(int32_t bagIcon) const { return bagIcon >= 0 && bagIcon < 20 ? m_equippedSlot[bagIcon] : -1; }
    void SetOffsetA(float x, float y) { m_offsetA = {x, y}; }
    void SetOffsetB(float x, float y) { m_offsetB = {x, y}; }
    ShopLayoutPoint GetOffsetA() const { return m_offsetA; }
    ShopLayoutPoint GetOffsetB() const { return m_offsetB; }
    // The switches the windows set: counts chosen with left and right, the special list, the money roll.
    int32_t quantitySwitch = 0;
    int32_t specialListSwitch = 0;
    int32_t rollSwitch = 0;

    // ---- placement (row i 0-7; positions move with offset A; the blacksmith page's list sits lower and
    // further left, under its tab strip)
    ShopLayoutRect GetScrollBarRect() const;
    ShopLayoutPoint GetRowIconPos(int32_t i) const;
    ShopLayoutPoint GetCursorIconPos() const;
    ShopLayoutPoint GetBagIconPos(int32_t i) const;
    ShopLayoutPoint GetNamePos(int32_t i) const;
    ShopLayoutPoint GetPricePos(int32_t i) const;
    ShopLayoutPoint GetCountPos(int32_t i) const;
    ShopLayoutPoint GetOwnedPos(int32_t i) const;
    float GetIconSize() const { return kIconSize; }
    // Places the font at the description line (also the yes/no question), the yes and the no.
    void PlaceDescription() const;
    void PlaceYes() const;
    void PlaceNo() const;

    // ---- the blacksmith page
    const ShopSmithAnchors& GetSmithAnchors() const;
    // The tabs: the current one is highlighted among the three shown from `first`; the previous arrow is
    // hidden on the first tab and the next arrow on the last.
    void SetSmithTabs(int32_t tab, int32_t first, int32_t count) {
        m_smithTab = tab;
        m_smithFirstTab = first;
        m_smithTabCount = count;
    }
    int32_t GetSmithTab() const { return m_smithTab; }
    int32_t GetSmithFirstTab() const { return m_smithFirstTab; }
    int32_t GetSmithTabCount() const { return m_smithTabCount; }
    bool IsSmithPrevArrowShown() const { return m_smithTab > 0; }
    bool IsSmithNextArrowShown() const { return m_smithTab < m_smithTabCount - 1; }
    void ShowSmithTabStrip(bool shown) { m_smithTabStrip = shown; }
    bool IsSmithTabStripShown() const { return m_smithTabStrip; }
    // The item detail panel and the panels of the list state.
    void ShowSmithDetailPanel(bool shown) { m_smithDetailPanel = shown; }
    bool IsSmithDetailPanelShown() const { return m_smithDetailPanel; }
    void ShowSmithListPanels(bool shown) { m_smithListPanels = shown; }
    bool IsSmithListPanelsShown() const { return m_smithListPanels; }

private:
    ShopLayoutPoint RowPoint(int32_t i, float column) const;
    int32_t m_openFrames = 0;
    int32_t m_closeFrames = 0;
    bool m_closing = false;
    bool m_confirmShown = false;
    int32_t m_mode = 0;
    int32_t m_variant = 0;
    int32_t m_page = kNoPage;
    ShopListState m_list = {};
    uint16_t m_detailItem = 0;
    int32_t m_detailHandItem = 0;
    bool m_rowShown[kRows] = {};
    int32_t m_rowSign[kRows] = {};
    int32_t m_equippedSlot[20] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    ShopLayoutPoint m_offsetA = {0.0f, 0.0f};
    ShopLayoutPoint m_offsetB = {0.0f, 0.0f};
    int32_t m_smithTab = 0;
    int32_t m_smithFirstTab = 0;
    int32_t m_smithTabCount = 0;
    bool m_smithTabStrip = false;
    bool m_smithDetailPanel = false;
    bool m_smithListPanels = false;
};
