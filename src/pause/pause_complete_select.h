// The completion selection page of the pause menu: one row per completion category, in the order the
// completion counts keep them ("food", "locker", "tougijyo", "heat", "arms", "caba", "minigame", "mission",
// "etc"), with each row's name and text from "data/pause/complete_select.bin". While it is open it also holds
// the arena's completion table, "data/pause/complete_tougijyo.bin", grouped by category. Confirm on a row opens
// that category's list page over it and drives it until it closes; cancel closes the selection.
#pragma once

#include <cstdint>

#include "src/pause/pause_complete.h"
#include "src/pause/pause_page_input.h"

class CFileComplete;
class CFileCompleteHeat;
class CSIXAXISListener;

class CPauseCompleteSelect final : public CPauseComplete {
public:
    static constexpr const char* kTablePath = "data/pause/complete_select.bin";
    static constexpr const char* kArenaTablePath = "data/pause/complete_tougijyo.bin";
    static constexpr int32_t kRows = 9;
    static constexpr int32_t kMinigameRow = 6;

    CPauseCompleteSelect();
    ~CPauseCompleteSelect() override;
    CPauseCompleteSelect(const CPauseCompleteSelect&) = delete;
    CPauseCompleteSelect& operator=(const CPauseCompleteSelect&) = delete;

    void Open() override;
    void Close() override;
    void Update() override;
    // One frame with this input; while a list page is open the frame is that page's (input included).
    void Step(const PauseInput& in);
    void Draw() override;

    int32_t Cursor() const { return m_cursor; }
    // The list page open over the selection, or null.
    CPauseBase* OpenList() const { return m_list; }
    const CFileComplete* Table() const { return m_table; }
    const CFileCompleteHeat* ArenaTable() const { return m_arenaTable; }

private:
    // The list page of a selection row; null for a category whose page is not here.
    static CPauseBase* MakeList(int32_t row);
    void CloseList();

    CSIXAXISListener* m_listener = nullptr;
    CFileComplete* m_table = nullptr;
    CFileCompleteHeat* m_arenaTable = nullptr;
    CPauseBase* m_list = nullptr;
    int32_t m_cursor = 0;
};
