// The tips page of the pause menu: the tip categories on the left, the unlocked tips of the chosen category
// on the right and a detail window that pages through the category's tips. A tip is read once its detail
// has been shown; unread tips and the categories holding them carry a badge.
#pragma once

#include <cstdint>

#include "src/pause/pause_base.h"
#include "src/pause/pause_layout.h"
#include "src/pause/pause_page_input.h"

class CCSEObjAll;
class CSEObj;
class CFileTips;
class CSIXAXISListener;

// The read flag bytes of the tips-table rows in the game data (0 unread, 1 read); rows at or past the
// stored count have none and read as read.
int32_t GetTipsReadFlagCount();
bool IsTipRead(int32_t row);
void SetTipRead(int32_t row);

class CPauseTips final : public CPauseBase {
public:
    static constexpr int32_t kRows = 8;
    enum Focus : int32_t { kCategories = 0, kTips = 1, kDetail = 2 };

    CPauseTips();
    ~CPauseTips() override;
    int32_t IsFinished() override;
    void Open() override;
    void Close() override;
    void Update() override;
    // One frame of the page with this input (Update reads it from the page's listener).
    void Step(const PauseInput& in);
    void Draw() override;
    int32_t GetResult() override { return m_closing; }
    int32_t GetState() override { return m_closing; }

    // One frame of input in the current focus (also steps the transitions between the focuses).
    void HandleInput(const PauseInput& in);
    // Back always; decide in the two lists.
    void SubmitGuide() const;
    // The loader, for a caller that already holds the table (the page otherwise loads it at Open).
    void UseTips(CFileTips* tips) { m_tips = tips; m_ownsTips = false; }
    const CFileTips* Tips() const { return m_tips; }

    int32_t m_closing = 0;
    int32_t m_category = 0, m_categoryTop = 0;
    int32_t m_tip = 0, m_tipTop = 0;
    int32_t m_focus = kCategories;
    int32_t m_forward = 0, m_backward = 0;
    float m_badgeTime = 0.0f;
    int32_t m_badgeTimeValid = 0;

    CCSEObjAll* Layout() const { return m_layout; }
    CSEObj* RowObject(int32_t set, int32_t i) const { return set >= 0 && set < 4 && i >= 0 && i < kRows ? m_rows[set][i] : nullptr; }

private:
    int32_t TipCount() const;
    int32_t TipRow(int32_t tip) const;
    bool CategoryHasUnread(int32_t category) const;
    void SetupLayout();
    void PlaceRows();
    // The detail window and its page arrows hide once their closing animations have played out.
    void HideClosedDetail();
    // The category cursor (object 1) and, out of the category list, the tip cursor (object 3) on their rows.
    void PlaceCursors();
    void UpdateBadges();
    void StartClosing();
    CSEObj* Obj(int32_t n) const;
    void CategoryInput(const PauseInput& in);
    void TipInput(const PauseInput& in);
    void DetailInput(const PauseInput& in);
    void TurnPage(int32_t step);

    CSIXAXISListener* m_listener = nullptr;
    CCSEObjAll* m_layout = nullptr;
    bool m_layoutReady = false;
    CFileTips* m_tips = nullptr;
    bool m_ownsTips = true;
    CSEObj* m_rows[4][kRows] = {};  // category rows, tip rows, category badges, tip badges
    PauseWrappedText m_detailWrap;  // the shown tip's detail, wrapped in language 3
};
