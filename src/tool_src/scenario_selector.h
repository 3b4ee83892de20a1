// A developer menu that jumps straight into any scenario of the story: the scenario groups of the loaded
// scenario data on the left, the highlighted group's scenarios on the right. The pad (or the mouse) walks the
// groups, then the scenarios; choosing one prepares the story state for that point and hands the scenario to
// the scenario manager. A type filter, a protagonist and one of two group sets refine the list, and the last
// choice is remembered for the next time a selector opens.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CScenarioTypeSelect;
class CSIXAXISListener;

// What the selector keeps between menus while the program runs.
struct SelectorMemory {
    int32_t filterIndex = 0;  // 0-3: all, adventure, battle, event
    int32_t groupSetFlag = 0;
    int32_t protagonist = 0, groupScroll = 0, groupCursor = 0, entryScroll = 0, entryCursor = 0;
    int32_t restore = 0;  // a scenario was chosen and the next selector has not yet restored the choice
};
extern SelectorMemory g_SelectorMemory;

class CActionSelectorBase : public CActionBase {
public:
    static constexpr int32_t kClosed = 0, kOpening = 1, kGroups = 2, kEntries = 3;
    static constexpr int32_t kVisibleRows = 20;
    static constexpr uint32_t kListenerRow = 7, kListenerMenuRow = 3;
    static constexpr uint32_t kPassMask = 0x400000;  // the 2-D pass 22
    static constexpr uint32_t kFilterMasks[4] = {0xFA000000u, 0x80000000u, 0x40000000u, 0x20000000u};
    // The selector's own texts (entries 4 and 8 are not used).
    static const char* const kTexts[11];

    CActionSelectorBase(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionSelectorBase() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    // (group, entry) -> scenario id, -1 for none; and the list for a group set.
    virtual int32_t GetItemScenarioId(int32_t group, int32_t entry) = 0;
    virtual CScenarioTypeSelect* CreateList(int32_t groupSetFlag) = 0;

    int32_t GetItemCount(int32_t group) const;
    bool IsItemSelectable(int32_t group, int32_t entry) const;
    static uint32_t GetItemColor(uint32_t id);
    // One cursor step over a list of `count` rows with at most 20 visible; `fresh`: the direction went down this
    // frame (only then does the cursor wrap past an end).
    static void ListCursorUp(int32_t* scroll, int32_t* cursor, int32_t count, bool fresh);
    static void ListCursorDown(int32_t* scroll, int32_t* cursor, int32_t count, bool fresh);

    int32_t state = kOpening;
    CScenarioTypeSelect* list = nullptr;
    CSIXAXISListener* listener = nullptr;
    int32_t protagonist = 0;
    int32_t groupScroll = 0, groupCursor = 0, groupCount = 0;
    int32_t entryScroll = 0, entryCursor = 0, entryCount = 0;
    int32_t groupSetFlag = 0;

private:
    void UpdateGroups();
    void UpdateEntries();
    void ChooseEntry();
    // The mouse over one list (only while the mouse moved, turned or clicked this frame).
    void MouseOnList(int32_t* scroll, int32_t* cursor, int32_t count, int32_t x, int32_t width);
    int32_t CurrentGroup() const { return groupScroll + groupCursor; }
    int32_t CurrentEntry() const { return entryScroll + entryCursor; }
};

// The scenario selector proper: its list from the scenario groups of the group set, its ids from the scenario
// manager's jump to a named scenario.
class CActionScenarioSelector : public CActionSelectorBase {
public:
    using CActionSelectorBase::CActionSelectorBase;
    int32_t GetItemScenarioId(int32_t group, int32_t entry) override;
    CScenarioTypeSelect* CreateList(int32_t groupSetFlag) override;
};

CScenarioTypeSelect* CreateScenarioTypeSelect(int32_t groupSetFlag);
int32_t ResolveScenarioItem(CActionSelectorBase* selector, int32_t group, int32_t entry);
