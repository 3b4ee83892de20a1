// The map screens' manager (action id 168): it counts the refreshes it is asked for (the end of a save),
// keeps which icon groups are hidden, and holds what the pause map page sets and reads. It draws nothing
// itself: the page draws the map.
#pragma once

#include <cstdint>
#include <vector>

#include "src/action/action_base.h"

constexpr int32_t kActionMapManagerId = 168;

class CActionMapManager final : public CActionBase {
public:
    using CActionBase::CActionBase;

    void Refresh(int32_t /*full*/) { ++m_refreshes; }
    int32_t GetRefreshCount() const { return m_refreshes; }
    // Hides (or shows again) the six icon groups the club minigames keep off the map: 35, 36, 0, 79, 84, 86.
    void HideIconGroups() { SetClubGroupsHidden(true); }
    void ShowIconGroups() { SetClubGroupsHidden(false); }
    bool IsIconGroupHidden(int32_t group) const {
        return group >= 0 && group < kIconGroups && (m_hiddenGroups[group / 32] >> (group % 32) & 1u) != 0;
    }
    static constexpr int32_t kIconGroups = 128;

    // ---- the pause map page's calls: the maps of the district are a count and a current index (one map
    // unless its owner sets more); the map-selection cursor is ready at once and points where it was set.
    void SetTarget(void* target, int32_t value) {
        m_target = target;
        m_targetValue = value;
    }
    void Open() { ++m_opens; }
    int32_t GetMapCount() const { return m_mapCount; }
    int32_t GetCurrentMap() const { return m_currentMap; }
    void SelectMap(int32_t map) {
        if (map >= 0 && map < m_mapCount) m_currentMap = map;
    }
    void SetPauseView(int32_t value) { m_pauseView = value; }
    void Reset() { m_pauseView = 0; }
    // The map view's rotation for a stage (radians; 0 for a stage without one), which turns the pad's scroll
    // directions onto the map.
    float GetViewRotation(int32_t stage) const {
        for (const StageRotation& r : m_viewRotations)
            if (r.stage == stage) return r.radians;
        return 0.0f;
    }
    void SetViewRotation(int32_t stage, float radians) {
        for (StageRotation& r : m_viewRotations)
            if (r.stage == stage) {
                r.radians = radians;
                return;
            }
        m_viewRotations.push_back(StageRotation{stage, radians});
    }
    struct StageRotation {
        int32_t stage;
        float radians;
    };
    std::vector<StageRotation> m_viewRotations;
    // The name of the first place of a kind under the cursor, null when none.
    const char* GetPlaceName(int32_t kind) const {
        for (const auto& p : m_places)
            if (p.kind == kind && p.name != nullptr) return p.name;
        return nullptr;
    }
    struct Place {
        int32_t kind;
        const char* name;
    };
    static constexpr int32_t kPlaceSlots = 8;
    Place m_places[kPlaceSlots] = {};
    void* m_target = nullptr;
    int32_t m_targetValue = 0;
    int32_t m_opens = 0;
    int32_t m_mapCount = 1;
    int32_t m_currentMap = 0;
    int32_t m_pauseView = 0;
    int32_t m_modeFlag = 0;
    int32_t m_selecting = 0;
    // The map-selection cursor: it draws into the layout the page lends it (null takes it back) and reads the
    // pad itself each frame; what it draws is not described, so it keeps how often it was drawn.
    void SetCursorLayout(void* layout) { m_cursorLayout = layout; }
    void UpdateCursor(uint32_t pressed, uint32_t held) {
        ++m_cursorUpdates;
        m_cursorPressed = pressed;
        m_cursorHeld = held;
    }
    void DrawCursor() {
        if (m_cursorLayout != nullptr) ++m_cursorDraws;
    }
    int32_t m_cursorMap = 0;
    int32_t m_cursorOpen = 0;
    int32_t m_cursorReady = 1;
    void* m_cursorLayout = nullptr;
    int32_t m_cursorUpdates = 0, m_cursorDraws = 0;
    uint32_t m_cursorPressed = 0, m_cursorHeld = 0;

private:
    void SetClubGroupsHidden(bool hidden) {
        for (int32_t group : {35, 36, 0, 79, 84, 86}) {
            const uint32_t bit = 1u << (group % 32);
            if (hidden) m_hiddenGroups[group / 32] |= bit;
            else m_hiddenGroups[group / 32] &= ~bit;
        }
    }
    int32_t m_refreshes = 0;
    uint32_t m_hiddenGroups[kIconGroups / 32] = {};
};

// Runs the 22 minigame completion tests, records each complete row and grants the completion unlock once
// all are complete (src/pause/complete_minigame_rows); g_completedCategoryCounts counts the runs.
inline int32_t g_completedCategoryCounts = 0;
void CountCompletedCategories();
