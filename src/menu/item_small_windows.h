// The smaller item windows: the darts card window (215), the icon move (199), the item expansion (201) and
// the equipment preview (239).
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/cse/cse_reload_base.h"
#include "src/menu/item_window_layout.h"

class CSIXAXISListener;

constexpr int32_t kItemIconMoveActionId = 199;
constexpr int32_t kItemExpansionActionId = 201;
constexpr int32_t kItemDartsWindowActionId = 215;
constexpr int32_t kEquipCheckActionId = 239;

// The darts card window on layout "pjs_mg_darts_card": mode 1 shows the card until a confirm or cancel (or
// Close), then the window destroys itself, which darts waits for. The card is object 0 of its layout; its
// animation 2 is the closing one.
class CActionItemDartsWindow final : public CActionBase {
public:
    static constexpr int32_t kClosingFrames = 20;
    static constexpr const char* kLayoutName = "pjs_mg_darts_card";
    static constexpr int32_t kCardObject = 0;
    static constexpr int32_t kLeaveAnim = 2;
    CActionItemDartsWindow(int32_t id, int32_t priority, int32_t heap, int32_t parent);
    ~CActionItemDartsWindow() override;
    void Update() override;
    void SetMode(int32_t mode);
    void Close();
    CSIXAXISListener* m_listener = nullptr;
    const char* m_layoutName = nullptr;
    int32_t m_mode = 0;
    int32_t m_closeFrames = 0;
    bool m_closing = false;
    CItemWindowLayout m_layout;
};

// An item icon moving across the screen; the page polls IsDone.
class CActionItemIconMove final : public CActionBase {
public:
    enum Kind : int32_t { kNone = 0, kCross = 1, kToSlot = 2, kPathToSlot = 3, kIntoBag = 4 };
    static constexpr int32_t kMoveFrames = 15;
    struct Point {
        float x, y;
    };
    using CActionBase::CActionBase;
    void Update() override;
    // Two cached icons crossing between two points.
    void StartCross(int32_t icon, Point from, Point to, int32_t priority, Point size);
    void StartToSlot(int32_t icon, Point from, Point to, int32_t priority, Point size);
    void StartPathToSlot(const char* path, Point from, Point to, int32_t priority, Point size);
    void StartIntoBag(int32_t icon, Point from, Point to, int32_t priority, Point size);
    bool IsDone() const { return m_done; }
    // Where the (first) icon is this frame; the second icon of a cross is at the mirrored point.
    Point Position() const;

    int32_t m_kind = kNone;
    int32_t m_icon = -1;
    char m_path[128] = {};
    Point m_from{}, m_to{}, m_size{};
    int32_t m_priority = 0;
    int32_t m_frame = 0;
    bool m_done = true;

private:
    void Start(int32_t kind, int32_t icon, Point from, Point to, int32_t priority, Point size);
};

// The item expansion panel; Close plays the cancel cue and starts its closing.
class CActionItemExpansion final : public CActionBase {
public:
    static constexpr int32_t kClosingFrames = 20;
    using CActionBase::CActionBase;
    void Update() override;
    void Close();
    bool m_closing = false;
    int32_t m_closeFrames = 0;
};

// The equipment preview of the bag window: the item it shows.
class CActionEquipCheck final : public CActionCseReloadBase {
public:
    using CActionCseReloadBase::CActionCseReloadBase;
    void ShowItem(uint16_t item) { m_item = item; }
    uint16_t m_item = 0;
};
