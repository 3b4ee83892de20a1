// The shop layout action (id 77): the 2-D list screen of the shop windows. The window tells it the list
// state, the row under the cursor and which rows are shown; it answers where each text and icon goes, and
// plays its open, close, confirm and money-roll animations.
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
    using CActionCseReloadBase::CActionCseReloadBase;
    // The layout's open and close animations, in frames.
    static constexpr int32_t kOpenFrames = 10;
    static constexpr int32_t kCloseFrames = 10;
    static constexpr int32_t kRows = 8;  // seven list rows and the total row 7
    static constexpr float kIconSize = 48.0f;

    void Update() override;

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
    }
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

    // ---- placement (row i 0-7; positions move with offset A)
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

private:
    ShopLayoutPoint RowPoint(int32_t i, float column) const;
    int32_t m_openFrames = 0;
    int32_t m_closeFrames = 0;
    bool m_closing = false;
    bool m_confirmShown = false;
    int32_t m_mode = 0;
    int32_t m_variant = 0;
    ShopListState m_list = {};
    uint16_t m_detailItem = 0;
    int32_t m_detailHandItem = 0;
    bool m_rowShown[kRows] = {};
    int32_t m_rowSign[kRows] = {};
    int32_t m_equippedSlot[20] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    ShopLayoutPoint m_offsetA = {0.0f, 0.0f};
    ShopLayoutPoint m_offsetB = {0.0f, 0.0f};
};
