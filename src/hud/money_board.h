// The money board (action 76): six counter rows, each rolling its shown amount to a new target over 20 steps.
// It can be raised in front of the other 2-D layers, and every roll can be ended at once.
#pragma once

#include <cstdint>

#include "src/hud/hud_layouts.h"

#include "src/cse/cse_reload_base.h"

class CCSEObjAll;

constexpr int32_t kBoardActionId = 76;
constexpr int32_t kBoardCounterCount = 6;
constexpr int32_t kBoardRollSteps = 20;
// Bit 26 of the board's flag word asks it to show the money display.
constexpr uint32_t kBoardShowMoneyBit = 1u << 26;
constexpr uint16_t kBoardFrontObjectPriority = 8192;
constexpr uint16_t kBoardFrontTextPriority = 4096;
constexpr uint16_t kBoardObjectPriority = 0xC000;
constexpr uint16_t kBoardTextPriority = 0x4000;
// The roll sound that runs while a shown row rolls, and the cue that ends it.
constexpr uint32_t kBoardRollCue = 0x10023;
constexpr uint32_t kBoardRollStopCue = 0x10024;
constexpr int32_t kBoardSoundCategory = 18;
constexpr uint32_t kBoardNoSound = 0xFFFFFFFFu;

struct BoardCounter {
    int64_t target = 0;
    int64_t from = 0;    // the shown amount when the roll started
    int64_t shown = 0;
    int32_t step = 0;    // 0..20 while rolling
    bool rolling = false;
    bool visible = false;
};

class CActionBoard final : public CActionCseReloadBase {
public:
    CActionBoard(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionBoard() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override { AddHudDrawNode(this); }

    void Show(int32_t show, int32_t counter);
    // Counter n changed by amount: its row rolls to the new total (shown when the flag asks).
    void Notify(int32_t counter, int64_t amount, int32_t show);
    // Ends every roll at once unless asked softly (0) while a blocking state holds; stops the roll sound,
    // hides the rows and clears the shown bit; plays the roll-stop cue and answers true when a shown amount
    // was still changing.
    bool Finish(int32_t force);
    // Stops every roll and hides at once.
    void HideNow();
    bool IsAnimating() const;
    void SetFront(bool front);
    bool IsFront() const { return m_front; }
    bool IsShown() const { return (m_boardState & kShownBit) != 0; }
    uint32_t& FlagWord() { return m_flagWord; }
    const BoardCounter& Counter(int32_t n) const { return m_counters[n]; }
    bool IsRollSoundPlaying() const { return m_rollSounding; }
    // How many times the roll-stop cue has played.
    int32_t StopCueCount() const { return m_stopCues; }
    // The frame's 2-D priority of the rows' objects and of their texts.
    uint16_t ObjectPriority() const { return m_front ? kBoardFrontObjectPriority : kBoardObjectPriority; }
    uint16_t TextPriority() const { return m_front ? kBoardFrontTextPriority : kBoardTextPriority; }

    static CActionBoard* Live() { return s_live; }

private:
    static constexpr uint32_t kShownBit = 1u << 8;
    void StopRollSound(bool playStopCue);
    uint32_t m_rollSound = kBoardNoSound;
    bool m_rollSounding = false;  // a shown roll runs its sound (the handle stays empty without a sound core)
    int32_t m_stopCues = 0;
    CCSEObjAll* m_layout = nullptr;
    BoardCounter m_counters[kBoardCounterCount];
    uint32_t m_flagWord = 0;
    uint32_t m_boardState = 0;
    bool m_front = false;
    static inline CActionBoard* s_live = nullptr;
};

void ShowMoneyBoard(int32_t show, int32_t counter);
// Nothing without the board.
void NotifyMoneyBoard(int32_t counter, int64_t amount, int32_t show, int32_t argument, int32_t flag);
// One operation, two names: ends every running roll at once (see CActionBoard::Finish).
void FinishMoneyBoard(int32_t force);
inline void FinishMoneyBoardRolls(int32_t force) { FinishMoneyBoard(force); }
bool IsMoneyBoardAnimating();
void HideMoneyBoardNow();
void RaiseMoneyBoard();
void LowerMoneyBoard();
