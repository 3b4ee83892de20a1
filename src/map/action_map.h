// The map screen (action 70) as the pause map page drives it: its view mode, the view centre and zoom, the
// scroll, the highlighted place kind and the shop highlight. The pause map page draws what the player sees
// and reads back what it set here; the screen keeps what it is told (the map drawing itself, its map files
// and icons, is not described, so none is invented), and its scroll limits are fields its owner sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/action/action_base.h"

constexpr int32_t kActionMapId = 70;

class CActionMap final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // 0 keep, 1 centre on a point, 2 centre, 3 centre on the current target.
    void SetViewMode(int32_t mode) { viewMode = mode; }
    void SetViewCentre(float x, float z) {
        centreX = x;
        centreZ = z;
    }
    // Whether the view can scroll further left, right, up or down (0-3).
    bool CanScroll(int32_t edge) const { return edge >= 0 && edge < 4 && scrollLimits[edge] == 0; }
    // Accelerated scroll along x and z by values in -1..1.
    void Scroll(float x, float z) {
        scrollX += x;
        scrollZ += z;
    }
    void ResetView() {
        viewMode = 2;
        zoomFraction = 0.0f;
    }
    void FocusPlace(int32_t category, int32_t entry) {
        focusCategory = category;
        focusEntry = entry;
    }
    // -1 none, 0, 13 or 252.
    void SetHighlightKind(int32_t kind) { highlightKind = kind; }
    void SetShopHighlight(int32_t category, int32_t kind, int32_t entry) {
        shopCategory = category;
        shopKind = kind;
        shopEntry = entry;
    }
    void ClearShopHighlight() { SetShopHighlight(-1, -1, -1); }
    // A marker the map still has to place for the player; a talk that opens out of a heat action's wind-down
    // drops it.
    int32_t pendingMarker = 0;
    void SetCursor(float x, float y, float zoom) {
        cursorX = x;
        cursorY = y;
        zoomFraction = zoom;
    }

    // ---- the map information of the stages: a stage's map information is a reference count and its icons
    // a count of the times they were added. No map file is read: its name and layout are not known here.
    struct StageInfo {
        int32_t stage;
        int32_t refs;
    };
    // References the stage's map information (loaded on its first reference) and makes it current.
    void EnterStage(int32_t stage) {
        if (stage < 0) return;
        if (StageInfo* info = FindStage(stage))
            ++info->refs;
        else
            stages.push_back(StageInfo{stage, 1});
        currentStage = stage;
    }
    // Releases one reference of the stage's map information; the last one unloads it.
    void LeaveStage(int32_t stage) {
        for (size_t i = 0; i < stages.size(); ++i) {
            if (stages[i].stage != stage) continue;
            if (--stages[i].refs <= 0) stages.erase(stages.begin() + ptrdiff_t(i));
            if (currentStage == stage && FindStage(stage) == nullptr) currentStage = -1;
            return;
        }
    }
    // Adds the icons of the loaded map information again.
    void RefreshIcons() {
        if (!stages.empty()) ++iconRefreshes;
    }
    // The story flags changed: loaded map information shows its places again (nothing while none is loaded).
    void RefreshMapData() {
        if (!stages.empty()) ++dataRefreshes;
    }
    int32_t StageRefs(int32_t stage) const {
        for (const StageInfo& info : stages)
            if (info.stage == stage) return info.refs;
        return 0;
    }
    StageInfo* FindStage(int32_t stage) {
        for (StageInfo& info : stages)
            if (info.stage == stage) return &info;
        return nullptr;
    }
    std::vector<StageInfo> stages;
    int32_t currentStage = -1;
    int32_t iconRefreshes = 0;
    int32_t dataRefreshes = 0;

    int32_t viewMode = 0;
    float centreX = 0.0f, centreZ = 0.0f;
    int32_t scrollLimits[4] = {};
    float scrollX = 0.0f, scrollZ = 0.0f;
    int32_t focusCategory = -1, focusEntry = -1;
    int32_t highlightKind = -1;
    int32_t shopCategory = -1, shopKind = -1, shopEntry = -1;
    float cursorX = 0.0f, cursorY = 0.0f, zoomFraction = 0.0f;
};
