// The map page of the pause menu: it drives the map screen (action 70) and the map manager (action 168)
// that draw the district map: an overview and a zoomed view that scrolls, the choice among several maps,
// and a shop-category list whose selection highlights shops on the map. A help line names the place under
// the cursor.
#pragma once

#include <cstdint>

#include "src/map/map_category_select_shop.h"
#include "src/pause/pause_base.h"
#include "src/pause/pause_page_input.h"

class CActionMap;
class CActionMapManager;
class CCSEObjAll;
class CSEObj;
class CSIXAXISListener;

class CPauseMap final : public CPauseBase {
public:
    enum View : int32_t { kZoomed = 0, kOverview = 1, kSelecting = 2 };
    static constexpr uint32_t kLayoutReady = 0x20000000u, kChoiceWaiting = 0x10000000u;
    static constexpr uint32_t kTriangle = 0x8, kZoomOutButtons = 0x4 | 0x40 | 0x80, kZoomInButtons = 0x10 | 0x20;

    CPauseMap();
    ~CPauseMap() override;
    int32_t IsFinished() override { return (m_flags & kLayoutReady) != 0 || m_closing != 0 ? 1 : 0; }
    void Open() override;
    void Close() override;
    void Update() override;
    void Draw() override;
    int32_t GetResult() override { return 0; }
    int32_t GetState() override;

    // One frame of input in the current view; cancel closes the page when the view did not use the input.
    void HandleInput(const PauseInput& in, float stickX = 0.0f, float stickY = 0.0f);
    // The help line for the current situation (null: none); the map's highlight kind that goes with a
    // place name (0, 13 or 252) into highlight when given, -1 for the other lines.
    const char* HelpLine(int32_t* highlight = nullptr) const;
    // Where the map cursor is this frame (object 1's node 1) and how far the zoom animation has run.
    void UpdateFrameState();
    CCSEObjAll* Layout() const { return m_layout; }
    bool CanSelectMap() const;
    // The button guide words of the current view (back always last).
    void GuideWords(int32_t words[4]) const;

    int32_t m_view = kOverview;
    uint32_t m_flags = 0;
    int32_t m_closing = 0;
    int32_t m_shopMode = 0;
    int32_t m_shopTouched = 0;
    int32_t m_shopFocused = 0;
    int32_t m_savedMap = 0;
    CMapCategorySelectShop m_shops;

private:
    bool ShopInput(const PauseInput& in);
    bool ScrollInput(const PauseInput& in, float stickX, float stickY);
    bool OverviewInput(const PauseInput& in);
    bool SelectionInput(const PauseInput& in);
    void ApplyHighlight();
    void StartClosing();
    void SetupLayout();
    void ReleaseLayout();
    void ShowScrollArrows(bool byEdges);
    CSEObj* Obj(int32_t n) const;
    CActionMap* Map() const;
    CActionMapManager* Manager() const;

    CSIXAXISListener* m_listener = nullptr;
    CCSEObjAll* m_layout = nullptr;
};
