// The shop-category list of the map page: entries, the first visible row, the selection and whether it is
// shown. The entries are a count its owner (the pause map page) sets from the shops it lists. The rows are
// drawn into the layout the page lends it; what a row shows is not described, so a draw keeps which rows it
// put up (the first visible row and how many) and nothing more.
#pragma once

#include <algorithm>
#include <cstdint>

class CCSEObjAll;

class CMapCategorySelectShop {
public:
    // The page's layout the rows are drawn into; null takes it back (before the page releases it).
    void SetLayout(CCSEObjAll* into) { layout = into; }
    // One frame of a shown list (its row animations are not described: it counts the frames).
    void Update() { ++updates; }
    // Puts up the visible rows; nothing without a layout or while hidden.
    void Draw() {
        if (layout == nullptr || IsHidden()) return;
        ++draws;
        drawnTop = top;
        drawnRows = std::clamp(entries - top, 0, kRows);
    }
    static constexpr int32_t kRows = 7;
    void Open() { open = 1; }
    void Close() { open = 0; }
    void Show() { hidden = 0; }
    void Hide() { hidden = 1; }
    bool IsHidden() const { return hidden != 0; }
    int32_t GetEntryCount() const { return entries; }
    int32_t GetFirstVisibleRow() const { return top; }
    // One row up or down with wrap, keeping the selection visible.
    void Move(int32_t step) {
        if (entries <= 0) return;
        selected = (selected + step + entries) % entries;
        if (selected < top) top = selected;
        if (selected >= top + kRows) top = selected - kRows + 1;
    }
    void Page(int32_t step) {
        for (int32_t i = 0; i < kRows; ++i) Move(step);
    }
    void SelectRow(int32_t row) {
        if (top + row < entries) selected = top + row;
    }
    int32_t GetSelectedCategory() const { return selected; }
    int32_t GetSelectedEntry() const { return selected; }
    int32_t entries = 0;
    int32_t top = 0;
    int32_t selected = 0;
    int32_t hidden = 0;
    int32_t open = 0;
    CCSEObjAll* layout = nullptr;
    int32_t updates = 0, draws = 0, drawnTop = -1, drawnRows = 0;
};
