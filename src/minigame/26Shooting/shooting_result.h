// The result screen: the 32 places of the ranking and the run's own row, scrolled with the pad.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_obj.h"
#include "src/minigame/26Shooting/shooting_save_record.h"

class CSIXAXISListener;

namespace MGShooting {

struct MGShootingRankSnapshot {
    int32_t place = -1;
    MGShootingRankEntry entries[33];
};

struct MGShootingResultRow {
    float pos[4] = {};
    MGShootingRankEntry entry;
    int32_t digitCount = 0;
    uint8_t digits[MGShootingScore::kMaxDigits] = {};
};

// Place i as its ordinal format: 0 "st", 1 "nd", 2 "rd", 3 "th", by the place's last digit from 20 on.
int32_t ShootingOrdinalKind(int32_t place);

class MGShootingResult final : public MGShootingObj {
public:
    ~MGShootingResult() override;
    static bool Show(const MGShootingRankSnapshot& snapshot);
    static void Close();
    static bool IsDone();
    static MGShootingResult* Instance();
    // The pad the screen reads (the game's listener); null reads no buttons.
    static inline CSIXAXISListener* s_pad = nullptr;

    void SetUp(const MGShootingRankSnapshot& snapshot);
    int32_t Update(const MGShootingUpdateContext& context) override;
    // The framed window with its title, the rows' backgrounds and their texts, clipped to the window.
    void Draw(int32_t pass) override;

    int32_t m_state = 1;
    int32_t m_wait = 0;
    int32_t m_closing = 0;
    MGShootingResultRow m_rows[33];
    int32_t m_place = 0;
    float m_scroll = 0.0f;
    float m_scrollTarget = 0.0f;
    float m_height = 0.0f;
    float m_heightTarget = 0.0f;
    float m_levelWidth = 0.0f;
    float m_scoreWidth = 0.0f;
};

}  // namespace MGShooting
