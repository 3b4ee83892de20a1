// The match result screen of a round: the header, the scores, the round wins, the three statistics rows and
// the round's banner.
// Minimal for now: its layout is not built yet; it is ready at once and keeps what it was told.
#pragma once

#include <cstdint>

namespace mng_quelbo {

enum EQuelboBanner : int32_t { kBannerNone = -1, kBannerDraw = 0, kBannerLost = 1, kBannerWon = 2 };

class CResult2D {
public:
    virtual ~CResult2D() = default;
    bool IsReady() const { return true; }
    void Update() {}
    void Draw() {}
    void ShowBanner(EQuelboBanner banner) { Banner = banner; }
    void SetMatchRow(int32_t row, int32_t id, int32_t v0, int32_t v1) {
        Rows[row % 3][0] = id;
        Rows[row % 3][1] = v0;
        Rows[row % 3][2] = v1;
    }
    void SetHeader(int32_t header) { MatchHeader = header; }
    void SetScores(int32_t s0, int32_t s1) {
        MatchScores[0] = s0;
        MatchScores[1] = s1;
    }
    void SetRoundWins(int32_t w0, int32_t w1, int32_t of) {
        MatchWins[0] = w0;
        MatchWins[1] = w1;
        MatchWinsOf = of;
    }
    void SetHighlight(int32_t on) { MatchHighlight = on; }
    void HideMatchResult() {
        MatchHeader = -1;
        Banner = kBannerNone;
    }

    EQuelboBanner Banner = kBannerNone;
    int32_t Rows[3][3] = {};
    int32_t MatchHeader = -1;
    int32_t MatchScores[2] = {};
    int32_t MatchWins[2] = {};
    int32_t MatchWinsOf = 0;
    int32_t MatchHighlight = 0;
};

}  // namespace mng_quelbo
