// The score card: the rows of every golfer, the card screens and the records a game leaves.
// Minimal for now: the card keeps its player name, its layouts and which screen the manager chose.
#pragma once

#include <cstdint>

#include "src/minigame/19Golf/golf_base.h"

class CCSEObjAll;
class CSIXAXISListener;

namespace mng_golf {

class CGolfManager;

constexpr int32_t kGolfPlayerNameBytes = 260;

// The card screens the manager can select.
enum : int32_t {
    kGolfCardNone = 0,
    kGolfCardCompetition = 1,
    kGolfCardNearestPin = 2,
    kGolfCardVersus = 3,
    kGolfCardTwoPlayer = 4,
    kGolfCardDoubles = 5,
};

class CGolfScore final : public CGolfBase {
public:
    explicit CGolfScore(CSIXAXISListener* listener) : m_listener(listener) {}
    ~CGolfScore() override = default;

    // Copies at most 259 characters; a longer name is cut.
    void SetPlayerName(const char* name);
    // The screen the card updates and draws (update 0: the screen is only drawn).
    void SelectCard(int32_t card, int32_t updates) {
        m_drawCard = card;
        m_updateCard = updates != 0 ? card : kGolfCardNone;
    }

    // Each distance record keeps the larger of its value and the new distance.
    void UpdateLongestDrive(float d) { m_longestDrive = d > m_longestDrive ? d : m_longestDrive; }
    void UpdateLongestChipIn(float d) { m_longestChipIn = d > m_longestChipIn ? d : m_longestChipIn; }
    void UpdateLongestPutt(float d) { m_longestPutt = d > m_longestPutt ? d : m_longestPutt; }
    void RecordShot(uint32_t index, float distance) {
        if (index < kGolfNearestPinShots) m_shots[index] = distance;
    }
    float GetShotPoints(float) const { return 0.0f; }
    float GetChallengeTotal() const { return 0.0f; }
    int32_t GetScoreTotal() const { return 0; }
    int32_t GetHoleEntryA(int32_t) const { return 0; }
    int32_t GetHoleEntryB(int32_t) const { return 0; }

    static constexpr uint32_t kGolfNearestPinShots = 10;
    CGolfManager* m_manager = nullptr;
    float m_longestDrive = -1.0f;
    float m_longestChipIn = -1.0f;
    float m_longestPutt = -1.0f;
    float m_shots[kGolfNearestPinShots] = {};
    uint32_t m_lastShot = 0;
    CCSEObjAll* m_cardLayout = nullptr;
    CCSEObjAll* m_windowLayout = nullptr;
    CSIXAXISListener* m_listener = nullptr;
    char m_playerName[kGolfPlayerNameBytes] = {};
    int32_t m_drawCard = kGolfCardNone;
    int32_t m_updateCard = kGolfCardNone;
    int32_t m_opponentCharacter = 0;
};

}  // namespace mng_golf
