// The street-name caption (action 71): entering a street's range (range slot 6) shows the stage's name of
// that street for the player; leaving it starts hiding the name.
#pragma once

#include <cstdint>

#include "src/hud/hud_layouts.h"
#include <string>

#include "src/cse/cse_reload_base.h"

class CCSEObjAll;
namespace stage {
struct SStageRangeItem;
}

constexpr int32_t kStreetNameActionId = 71;
constexpr int32_t kStreetWatcherPlayer = 0;
// Range 84 of stage 0 shows no name while the mission's attribute bit 30 is set.
constexpr uint32_t kStreetQuietRange = 84;

class CActionStreetName final : public CActionCseReloadBase {
public:
    enum State : int32_t { kHidden = 0, kShowing = 1, kHiding = 2 };
    CActionStreetName(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionStreetName() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override { AddHudDrawNode(this); }

    // The range operations of the stage's range check (for the player watcher, kind 0, only).
    static void OnEnterStreetRange(const stage::SStageRangeItem* item, int32_t kind);
    static void OnLeaveStreetRange(const stage::SStageRangeItem* item, int32_t kind);
    // Shows a name (the stage's name of a street, found by the caller).
    void ShowName(const char* name);
    void StartHiding();
    // Clears the state and hides the layout.
    void Reset();
    State GetState() const { return m_state; }
    const std::string& GetName() const { return m_name; }

    static CActionStreetName* Live() { return s_live; }

private:
    CCSEObjAll* m_layout = nullptr;
    State m_state = kHidden;
    std::string m_name;
    static inline CActionStreetName* s_live = nullptr;
};
