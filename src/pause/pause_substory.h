// The side-story page of the pause menu: one tab per protagonist listing the side stories he has started,
// with a cleared sign per story, the description of the chosen one and the cleared/listed counts of all
// protagonists and of the tab.
#pragma once

#include <cstdint>

#include "src/pause/pause_base.h"
#include "src/pause/pause_page_input.h"

class CCSEObjAll;
class CSEObj;
class CFileSubstory;
class CSIXAXISListener;

class CPauseSubstory final : public CPauseBase {
public:
    static constexpr int32_t kTabs = 4;
    static constexpr int32_t kRows = 7;
    // The side-story group each tab shows, and the named flag that enables the tab.
    static constexpr int32_t kTabGroup[kTabs] = {1, 2, 3, 0};
    static constexpr int32_t kTabFlag[kTabs] = {20, 28, 36, 44};

    CPauseSubstory();
    ~CPauseSubstory() override;
    int32_t IsFinished() override { return 1; }
    void Open() override;
    void Close() override;
    void Update() override;
    // One frame of the page with this input (Update reads it from the page's listener).
    void Step(const PauseInput& in);
    void Draw() override;
    int32_t GetResult() override { return m_closing; }
    int32_t GetState() override { return 1; }
    int32_t GetClosing() const { return m_closing; }
    void SetClosing(int32_t value) { m_closing = value; }

    // The table the page lists (the boot load's unless one is given).
    void UseTable(CFileSubstory* table) { m_table = table; }
    // Reads the tab-enable flags: the tabs whose flag holds, or all four when none does.
    void ReadTabFlags();
    // One frame of list and tab input (no layout needed).
    void HandleInput(const PauseInput& in);
    int32_t ListCount() const;
    // The group of a tab is complete: its cleared count reaches the group's scenario total (one short of
    // it for group 0).
    bool IsTabComplete(int32_t tab) const;
    bool IsAllComplete() const;
    // "%d/%d" of the cleared and listed counts of the tab's group, and of all groups.
    void FormatTabCount(char* out, uint32_t size) const;
    void FormatAllCount(char* out, uint32_t size) const;

    int32_t m_tab = 0;
    int32_t m_cursor = 0;
    int32_t m_top = 0;
    int32_t m_closing = 0;
    int32_t m_finished = 0;
    int32_t m_changed = 0;
    int32_t m_frames = 0;
    int32_t m_tabEnabled[kTabs] = {1, 1, 1, 1};

    CCSEObjAll* Layout() const { return m_layout; }
    CSEObj* Row(int32_t i) const { return i >= 0 && i < kRows ? m_rows[i] : nullptr; }
    CSEObj* Badge(int32_t i) const { return i >= 0 && i < 2 ? m_badges[i] : nullptr; }

private:
    CFileSubstory* Table() const;
    int32_t EnabledTabs() const;
    void StepTab(int32_t step);
    void SetupLayout();
    // Tab frames, cursor, arrows, rows and badges for this frame.
    void RefreshLayout();
    void StartClosing();
    CSEObj* Obj(int32_t n) const;

    CSIXAXISListener* m_listener = nullptr;
    CCSEObjAll* m_layout = nullptr;
    bool m_layoutReady = false;
    CFileSubstory* m_table = nullptr;
    CSEObj* m_rows[kRows] = {};
    CSEObj* m_badges[2] = {};
};
