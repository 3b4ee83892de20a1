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
    kGolfCardStandings = 6,
    kGolfCardVersusHole = 7,
    kGolfCardTwoPlayerHole = 8,
    kGolfCardChallengeResult = 9,
    kGolfCardInPlay = 10,
    kGolfCardCompetitionFinal = 11,
    kGolfCardTwoPlayerFinal = 12,
    kGolfCardVersusFinal = 13,
    kGolfCardDoublesFinal = 14,
    kGolfCardResult = 15,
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
    float GetChallengeTotal() const { return m_challengeTotal; }
    // The player's strokes against par over the holes recorded.
    int32_t GetScoreTotal() const;
    int32_t GetHoleEntryA(int32_t hole) const { return hole >= 0 && hole < 10 ? m_holeA[hole] : 0; }
    int32_t GetHoleEntryB(int32_t hole) const { return hole >= 0 && hole < 10 ? m_holeB[hole] : 0; }
    // The player's hole (strokes minus par) in the mode; a hole outside 1-9 is not recorded.
    void RecordHole(int32_t hole, int32_t score, int32_t mode);
    // Both sides of a match hole.
    void RecordMatchHole(int32_t hole, int32_t player, int32_t opponent);
    // Every card screen hidden / restarted at its first frame.
    void HideAll() { ++m_hideAlls; }
    void ResetAll() { ++m_resetAlls; }
    // The card screens' own flow. Minimal for now: a hole card goes back to the round on the decision
    // button, a final card reports the outcome after 30 frames and ends the game on the button after that.
    void Update() override;
    int32_t PlayerRank() const { return m_playerRank; }
    int32_t OpponentRank() const { return m_opponentRank; }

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
    int32_t m_lastHole = 0;
    int32_t m_holeA[10] = {};
    int32_t m_holeB[10] = {};
    uint32_t m_holesRecorded = 0;  // bit per hole
    int32_t m_recordMode = 0;
    float m_challengeTotal = 0;
    int32_t m_playerRank = 0;    // 0: no rank yet
    int32_t m_opponentRank = 0;
    uint32_t m_frames = 0;
    int32_t m_hideAlls = 0;
    int32_t m_resetAlls = 0;
};

}  // namespace mng_golf
