// The records list (action 82, layout "pjs_result"): eleven play statistics of the current game, counted up
// row by row with sounds. Mode 1 is the game result at the end of the story: after the rows it grants the
// clear bonus with its reward picture, tells the player what the clear added, records the gallery unlocks
// and ends itself. Any other mode is the home menu's records view: cancel closes it, and it stays alive for
// the next opening.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/menu/home_menu_base.h"

class CCSEObjAll;
class CFilePauseItem;
class CSIXAXISListener;

constexpr int32_t kResultActionId = 82;
constexpr char kResultLayout[] = "pjs_result";
constexpr int32_t kResultRows = 11;
constexpr uint32_t kResultNoReward = 0xFF;
constexpr uint32_t kResultDifficultyAddedFlag = 0x10000;

struct ResultRow {
    int32_t cue;     // count-up sound, -1 none
    uint32_t value;  // the final value
    uint32_t shown;  // count-up steps done
    uint32_t steps;  // 0: shown in full at once
    uint32_t phase;  // frames after the count
};

// A reward the game result offers: whether it is offered, how it is granted, and the item whose icon shows it.
struct ResultReward {
    int32_t (*offer)(uint32_t itemId);
    void (*grant)(uint32_t itemId);
    uint32_t itemId;
};
extern const ResultReward ResultRewardTable[2];

class CActionResult final : public CActionHomeMenuBase {
public:
    CActionResult(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionResult() override;

    void PostUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;
    void ReloadCse(int32_t value) override;
    void Setup(int32_t mode) override;
    int32_t IsClosed() override { return m_closed; }
    void Cleanup() override { m_state = 8; }
    int32_t GetResult() override { return 0; }

    void BuildRewardList();
    void ReleaseRewards();
    bool ArePicturesReady() const;
    // The text of a row's value as displayed for v (its count-up share), and the colour it is drawn in.
    void FormatValue(int32_t row, uint32_t v, char* out, size_t size, uint32_t* colour, float alpha) const;

    // ---- readable state
    int32_t GetState() const { return m_state; }
    int32_t GetMode() const { return m_mode; }
    uint8_t GetCurrentRow() const { return m_currentRow; }
    const ResultRow& GetRow(int32_t i) const { return m_rows[i]; }
    CCSEObjAll* GetLayout() const { return m_layout; }
    float GetFade() const { return m_fade; }
    uint8_t GetNextReward() const { return m_nextReward; }
    CFilePauseItem* GetRewardPicture() const { return m_rewardPictures != nullptr ? m_rewardPictures[0] : nullptr; }
    uint32_t GetNoticeTimer() const { return m_noticeTimer; }
    int32_t GetMoodRowEnabled() const { return m_moodRowEnabled; }

private:
    void StepRows(bool confirm, bool cancel, bool next);
    void StepReward(bool confirm);
    void DrawList(float a);

    CCSEObjAll* m_layout = nullptr;
    CSIXAXISListener* m_padListener = nullptr;
    uint8_t m_currentRow = 0;
    float m_fade = 0.0f;
    uint32_t m_rowFrames = 0;
    int32_t m_state = 0;
    int32_t m_mode = 0;
    int32_t m_closed = 1;
    uint32_t m_noticeFrames = 0;
    uint32_t m_noticeTimer = 0;
    uint16_t m_rewardWait = 7200;
    int32_t m_layoutReady = 0;
    int32_t m_moodRowEnabled = 0;
    ResultRow m_rows[kResultRows] = {};
    uint8_t* m_rewardList = nullptr;
    uint8_t m_shownReward = kResultNoReward;
    uint8_t m_nextReward = 0;
    float m_rewardFrames = 0.0f;
    CFilePauseItem** m_rewardPictures = nullptr;
    uint32_t m_countSound = 0xFFFFFFFFu;
};

// The end-of-game result step: opens the game result unless a result screen (or the records view) lives.
void OpenGameResult();
