// The 2-D layout driver of the club-training office ("pjs_kyabaikusei_edit", owned by the office): the
// four-item office menu and the status panel with the hostess's name, rank, sales, style chart, level gauges
// and bars. Opened with a "before" picture, the panel shows the old values, animates to the current ones,
// shows arrows for what changed and plays a sound for the overall change.
#pragma once

#include <cstdint>

class CCSEObj;
class CCSEObjAll;
class CSEObj;

// Layout objects of the office layout.
namespace cabaiku_cse {
constexpr int32_t kStatusPanel = 18;
constexpr int32_t kCursorNodes = 19;
constexpr int32_t kMenuItems[4] = {20, 22, 21, 23};
constexpr int32_t kMenuCursor = 49;
constexpr int32_t kGaugeOriginal = 54;
constexpr int32_t kSmallArrowOriginal = 55;
constexpr int32_t kHiddenOriginal = 56;
constexpr int32_t kLargeArrowOriginal = 70;
constexpr int32_t kMotivationUp = 57;
constexpr int32_t kStressDown = 58;
constexpr int32_t kMotivationDown = 59;
constexpr int32_t kStressUp = 60;
constexpr int32_t kRankUp = 61;
constexpr uint32_t kCursorNodeKeys[4] = {0x130000, 0x130100, 0x130200, 0x130300};
constexpr uint32_t kGreyTint = 0x808080ff;
constexpr uint32_t kPlainTint = 0xffffffff;
constexpr int32_t kCloseAnim = 2;
constexpr int32_t kCursorIdleAnim = 10;
constexpr int32_t kCursorConfirmAnim = 13;
constexpr uint16_t kChartPriority = 0xb000;
constexpr float kChartScale = 74.0f / 10000.0f;
constexpr float kChartMinimum = 500.0f;
}  // namespace cabaiku_cse

class CCabaikuCse {
public:
    explicit CCabaikuCse(CCSEObjAll* layout);
    virtual ~CCabaikuCse();
    CCabaikuCse(const CCabaikuCse&) = delete;
    CCabaikuCse& operator=(const CCabaikuCse&) = delete;

    virtual void Update();
    virtual void Draw();

    void ShowMenu(int32_t choice, uint32_t usedUp);
    void MoveMenuCursor(int32_t choice);
    void ConfirmMenu(int32_t choice);
    void HideMenu();
    // The before block is 60 bytes laid out as bytes 128-187 of a hostess record.
    void OpenStatus(const uint8_t* before, int32_t noComparison);
    void CloseStatus();
    bool IsStatusDone() const;
    bool CanCloseArrival() const;
    bool CanCloseStatus() const;
    bool IsComparisonEnded() const { return m_comparisonEnded != 0; }
    int32_t GetFrameCounter() const { return m_frames; }
    // The extra instances: level gauges and small and large up-arrows of looks, intelligence, conversation.
    CSEObj* GetGauge(int32_t i) const { return i >= 0 && i < 3 ? m_gauges[i] : nullptr; }
    CSEObj* GetSmallArrow(int32_t i) const { return i >= 0 && i < 3 ? m_smallArrows[i] : nullptr; }
    CSEObj* GetLargeArrow(int32_t i) const { return i >= 0 && i < 3 ? m_largeArrows[i] : nullptr; }

private:
    CSEObj* Obj(int32_t n) const;
    bool IsPanelShown() const;
    // Places a layout object (or an extra instance) at a node of the status panel and restarts it.
    void PlaceAt(CSEObj* obj, uint32_t node, bool restart);

    CCSEObjAll* m_layout;
    CSEObj* m_gauges[3] = {};
    CSEObj* m_smallArrows[3] = {};
    CSEObj* m_largeArrows[3] = {};
    int32_t m_opened = 0;
    int32_t m_frames = 0;
    int32_t m_comparisonEnded = 0;
    const uint8_t* m_before = nullptr;
    int32_t m_noComparison = 0;
};
