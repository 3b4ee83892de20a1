// The second gallery's ranking screen: the 32 places of the record and the run's own row, first a one-row
// window near the top of the screen, then, on a press, the whole ranking scrolled with the pad.
#pragma once

#include <cstdint>

#include "src/minigame/31Shooting2/shooting2_obj.h"
#include "src/minigame/31Shooting2/shooting2_save_record.h"

class CSIXAXISListener;

namespace MGShooting {

struct MGShooting2RankSnapshot {
    int32_t place = -1;  // 0-31, or 32 when the run is not ranked
    MGShooting2RankEntry entries[33];
};

struct MGShooting2RankingRow {
    float pos[4];
    MGShooting2RankEntry entry;
    int32_t digitCount = 0;
    uint8_t digits[MGShooting2Score::kMaxDigits] = {};
};

class MGShooting2Ranking final : public MGShooting2Obj {
public:
    static constexpr int32_t kDrawLayer = 3;

    MGShooting2Ranking();
    ~MGShooting2Ranking() override;
    static bool Show(const MGShooting2RankSnapshot& snapshot);
    static void Close();
    static bool IsDone();
    static MGShooting2Ranking* Instance();
    // The pad the screen reads (the game's listener); null reads no buttons.
    static inline CSIXAXISListener* s_pad = nullptr;
    // The window's top edge on a screen of that height at scale s: near the top while it holds one row,
    // moving to the centre as it grows.
    static float WindowTop(float height, float screenHeight, float s);

    void SetUp(const MGShooting2RankSnapshot& snapshot);
    int32_t Update(const MGShooting2UpdateContext& context) override;
    void Draw(int32_t pass) override;

    int32_t m_state = 1;
    int32_t m_wait = 0;
    int32_t m_closing = 0;
    MGShooting2RankingRow m_rows[33];
    int32_t m_place = 0;
    float m_scroll = 0.0f;
    float m_scrollTarget = 0.0f;
    float m_height = 0.0f;
    float m_heightTarget = 0.0f;
    float m_levelWidth = 0.0f;
    float m_scoreWidth = 0.0f;
};

// Whether a button (by bit index) was pressed this frame on the listener; false without one.
bool Shooting2ButtonPressed(CSIXAXISListener* pad, int32_t index);
bool Shooting2ConfirmPressed(CSIXAXISListener* pad);
bool Shooting2ConfirmOrCancelPressed(CSIXAXISListener* pad);

}  // namespace MGShooting
