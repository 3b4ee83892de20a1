// The result board at the end of a round: the header, one score column per contestant with the name and the
// final score, the round plate with both contestants' round wins, and up to three statistic rows that
// compare the contestants and highlight the better side.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"

namespace mng_quelbo {

// The banner a round ends with, shown at the bottom of the board by the question-result screen.
enum EQuelboBanner : int32_t { kBannerNone = -1, kBannerDraw = 0, kBannerLost = 1, kBannerWon = 2 };

// A statistic row's value that is missing.
constexpr int32_t kResultNoValue = 0x7FFFFFFF;
constexpr int32_t kResultStatistics = 13;

class CResult2D : public CQuelbo2DBase {
public:
    static constexpr const char* kProject = "q2_result";

    // A column's five digit copies: sign, hundreds, tens, ones, unit.
    struct ResultScoreDigits {
        ResultScoreDigits(int32_t slot);
        ~ResultScoreDigits();
        ResultScoreDigits(const ResultScoreDigits&) = delete;
        ResultScoreDigits& operator=(const ResultScoreDigits&) = delete;
        CSEObj* Parts[5] = {};
        uint8_t Digits = 0;
        uint8_t Negative = 0;
    };
    struct ResultColumn {
        ResultColumn(CCSEObjAll* layout, int32_t contestant);
        ~ResultColumn();
        ResultColumn(const ResultColumn&) = delete;
        ResultColumn& operator=(const ResultColumn&) = delete;
        void SetScore(int32_t value, bool ahead);
        void Show(bool intro);
        void Hide();
        void Place();
        // Whether part p (0 sign ... 4 unit) is shown with the current score.
        bool PartUsed(int32_t p) const;
        int32_t Contestant;
        CSEObj* Object;  // the layout's own
        ResultScoreDigits* Digits;
        uint8_t Shown = 0;
    };

    class CDetailsPlateBase {
    public:
        explicit CDetailsPlateBase(int32_t slot);
        virtual ~CDetailsPlateBase();
        CDetailsPlateBase(const CDetailsPlateBase&) = delete;
        CDetailsPlateBase& operator=(const CDetailsPlateBase&) = delete;
        virtual void ShowParts() {}
        virtual void HideParts() {}
        virtual void PlaceParts() {}
        virtual void DrawExtra() {}
        virtual const char* GetLabel() const { return nullptr; }
        CSEObj* Plate = nullptr;
        uint8_t Shown = 0;
    };
    class CDetailsPlateRound : public CDetailsPlateBase {
    public:
        explicit CDetailsPlateRound(int32_t slot);
        ~CDetailsPlateRound() override;
        void ShowParts() override;
        void HideParts() override;
        void PlaceParts() override;
        const char* GetLabel() const override;
        CSEObj* Counters[2] = {};
    };
    class CDetailsPlate : public CDetailsPlateBase {
    public:
        explicit CDetailsPlate(int32_t slot);
        ~CDetailsPlate() override;
        void ShowParts() override;
        void HideParts() override;
        void PlaceParts() override;
        const char* GetLabel() const override;
        void SetValues(int32_t statistic, int32_t a, int32_t b);
        CSEObj* Highlight = nullptr;
        CSEObj* Values[2] = {};  // the pair in use, not owned
        CSEObj* ShortValues[2] = {};
        CSEObj* LongValues[2] = {};
        int32_t Statistic = 0;
        int32_t Better = 2;  // 0 contestant 0, 1 contestant 1, 2 none
    };

    CResult2D();
    ~CResult2D() override;
    CResult2D(const CResult2D&) = delete;
    CResult2D& operator=(const CResult2D&) = delete;

    bool IsReady() override;
    void Update();
    void Draw();
    void SetHeader(int32_t frame);
    void SetScores(int32_t s0, int32_t s1);
    void SetRoundWins(int32_t w0, int32_t w1, int32_t rounds);
    void SetRow(int32_t row, int32_t statistic, int32_t v0, int32_t v1);
    void Show(bool intro);
    void Hide();
    // The round's banner, at the bottom of the board (the question-result screen's marks).
    void ShowBanner(EQuelboBanner banner);
    void SetHighlight(int32_t on) { MatchHighlight = on; }

    CSEObj* Obj(int32_t i) const;
    CCSEObjAll* Layout = nullptr;
    ResultColumn* Columns[2] = {};
    CDetailsPlateRound* RoundPlate = nullptr;
    CDetailsPlate* Plates[3] = {};
    // What the flow gave the board last: the rows (statistic, value 0, value 1), header (-1 hidden), scores,
    // wins out of rounds, the highlight flag and the banner.
    int32_t Rows[3][3] = {};
    int32_t MatchHeader = -1;
    int32_t MatchScores[2] = {};
    int32_t MatchWins[2] = {};
    int32_t MatchWinsOf = 0;
    int32_t MatchHighlight = 0;
    EQuelboBanner Banner = kBannerNone;
    uint8_t ShownBoard = 0;
};

// The digits a statistic row stamps for a value, ones first: short values up to the highest non-zero digit
// (at most two), long values at least three and a fourth only when the value has one. Returns the count.
int32_t ResultValueDigits(int32_t v, bool longDigits, int32_t out[4]);
// The label of a statistic ("正　答" ...), null outside 0-12.
const char* ResultStatisticLabel(int32_t statistic);

}  // namespace mng_quelbo
