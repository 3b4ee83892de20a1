/*
 * Shows the end-of-round board by stamping numbers into copies of layout objects and hanging those
 * copies on the nodes of animated parts. IsReady builds the score columns and the round plate, and
 * setters called earlier record their numbers without building anything. The setters should run
 * before Show, which releases the pictures. While the board is up, Update moves the copies along
 * with their anchors and Draw prints the names and labels. Hide deletes the statistic plates, so
 * SetRow must be called again before the next Show.
 */
#include "src/minigame/15Quelbo/quelbo_result_2d.h"

#include <cstdlib>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_player_base.h"
#include "src/minigame/15Quelbo/quelbo_quiz_result_2d.h"

namespace mng_quelbo {

namespace {

constexpr uint16_t kBoardPriority = 0x9000;
constexpr int32_t kBoardDigitObject = 3, kBoardRailObject = 4, kBoardShortObject = 7, kBoardLongObject = 8;
constexpr int32_t kBoardCounterObject = 9;
constexpr int32_t kBoardValueNoValueAnim = 36;

// formatRow indexes both four-entry format tables and must stay within 0 to 3. longDigits selects
// the wider value picture with up to four digits, and higherBetter sets the direction of the
// comparison in SetValues.
struct BoardStatistic {
    const char* label;
    int32_t formatRow;
    bool longDigits;
    bool higherBetter;
};
// Labels in order: 正　答, 誤　答, 平均早押しタイム, ビンゴ, オーバー, 平均ニアピン率, ＦＩＮＩＳＨ, 正答選択数, 誤答負け,
// 平均選択数, 平均正解数, 総正解数, パーフェクト.
const BoardStatistic kBoardStatistics[kResultStatistics] = {
    {"\xe6\xad\xa3\xe3\x80\x80\xe7\xad\x94", 0, false, true},          {"\xe8\xaa\xa4\xe3\x80\x80\xe7\xad\x94", 0, false, false},
    {"\xe5\xb9\xb3\xe5\x9d\x87\xe6\x97\xa9\xe6\x8a\xbc\xe3\x81\x97\xe3\x82\xbf\xe3\x82\xa4\xe3\x83\xa0", 1, true, false}, {"\xe3\x83\x93\xe3\x83\xb3\xe3\x82\xb4", 0, false, true},
    {"\xe3\x82\xaa\xe3\x83\xbc\xe3\x83\x90\xe3\x83\xbc", 0, false, false},       {"\xe5\xb9\xb3\xe5\x9d\x87\xe3\x83\x8b\xe3\x82\xa2\xe3\x83\x94\xe3\x83\xb3\xe7\x8e\x87", 2, true, false},
    {"\xef\xbc\xa6\xef\xbc\xa9\xef\xbc\xae\xef\xbc\xa9\xef\xbc\xb3\xef\xbc\xa8", 3, false, true},    {"\xe6\xad\xa3\xe7\xad\x94\xe9\x81\xb8\xe6\x8a\x9e\xe6\x95\xb0", 0, false, true},
    {"\xe8\xaa\xa4\xe7\xad\x94\xe8\xb2\xa0\xe3\x81\x91", 3, false, false},       {"\xe5\xb9\xb3\xe5\x9d\x87\xe9\x81\xb8\xe6\x8a\x9e\xe6\x95\xb0", 0, true, true},
    {"\xe5\xb9\xb3\xe5\x9d\x87\xe6\xad\xa3\xe8\xa7\xa3\xe6\x95\xb0", 0, true, true},       {"\xe7\xb7\x8f\xe6\xad\xa3\xe8\xa7\xa3\xe6\x95\xb0", 0, false, true},
    {"\xe3\x83\x91\xe3\x83\xbc\xe3\x83\x95\xe3\x82\xa7\xe3\x82\xaf\xe3\x83\x88", 0, false, true},
};
// Per format row: the unit picture's animation and the frame of the no-value picture.
constexpr int32_t kBoardFormatAnim[4] = {27, 34, 35, 28};
constexpr int32_t kBoardNoValueFrame[4] = {1, 0, 3, 0};
// The column nodes of each part (sign, hundreds, tens, ones, unit) by digit count; 0 unused.
constexpr uint32_t kBoardDigitNodes[3][5] = {{14, 0, 0, 15, 16}, {9, 0, 10, 11, 12}, {3, 4, 5, 6, 7}};
// Statistic rows 0, 1 and 2 hang on these rail nodes; node 1 is taken by the round plate.
constexpr uint32_t kBoardPlateNodes[3] = {2, 3, 4};

// The caller owns the copy and must delete it. Copies share one priority, so order separates them:
// plates get 1, the highlight 2, values and counters 3.
CSEObj* BoardCopy(int32_t slot, int32_t index, int32_t order) {
    auto* o = new CSEObj(slot, index, 0);
    DesignPlace(o, 0.0f, 0.0f);
    o->m_priority = kBoardPriority;
    o->m_order = order;
    return o;
}

bool BoardNodePosition(CSEPlayState* object, uint32_t node, float out[2]) {
    // On a null object the output is left unset, and the false result keeps BoardPlaceAt from
    // using it.
    if (object == nullptr) return false;
    out[0] = out[1] = 0.0f;
    object->AttachNodePosition(node, out, 1);
    object->Evaluate();
    return true;
}

void BoardPlaceAt(CSEPlayState* what, CSEPlayState* anchor, uint32_t node) {
    float p[2];
    if (what != nullptr && BoardNodePosition(anchor, node, p)) what->SetPosition(p[0], p[1]);
}

}  // namespace

int32_t ResultValueDigits(int32_t v, bool longDigits, int32_t out[4]) {
    const int32_t minimum = longDigits ? 3 : 1, maximum = longDigits ? 4 : 2;
    // Widening to 64 bits first gives the lowest int32_t a valid magnitude. The sign is dropped
    // here.
    uint32_t rest = uint32_t(std::llabs(int64_t(v)));
    int32_t n = 0;
    while (n < maximum) {
        out[n++] = int32_t(rest % 10);
        rest /= 10;
        // The test comes after a digit is stored, so 0 still yields one short digit. A long 7
        // gives 7, 0, 0 and a long 1234 gives 4, 3, 2, 1, while a short 123 stops at 3, 2 and
        // loses its hundreds.
        if (n >= minimum && rest == 0) break;
    }
    return n;
}

const char* ResultStatisticLabel(int32_t statistic) {
    return statistic >= 0 && statistic < kResultStatistics ? kBoardStatistics[statistic].label : nullptr;
}

// ---- score columns

CResult2D::ResultScoreDigits::ResultScoreDigits(int32_t slot) {
    // The five parts are copies of the same object; the animation chosen in SetScore makes them a
    // digit, a sign or a unit.
    for (CSEObj*& part : Parts) part = BoardCopy(slot, kBoardDigitObject, 1);
}

CResult2D::ResultScoreDigits::~ResultScoreDigits() {
    for (CSEObj* part : Parts) delete part;
}

CResult2D::ResultColumn::ResultColumn(CCSEObjAll* layout, int32_t contestant)
    : Contestant(contestant), Object(layout->GetObj(1 + contestant)), Digits(new ResultScoreDigits(layout->GetSlot())) {}

CResult2D::ResultColumn::~ResultColumn() { delete Digits; }

// Show and Hide both ask this, so the score must not change between them: going from 123 to 7
// while shown would make Hide pass over the tens and hundreds. The working order is Hide,
// SetScore, Show.
bool CResult2D::ResultColumn::PartUsed(int32_t p) const {
    switch (p) {
        case 0: return Digits->Negative != 0;
        case 1: return Digits->Digits >= 3;
        case 2: return Digits->Digits >= 2;
        default: return true;
    }
}

void CResult2D::ResultColumn::SetScore(int32_t value, bool ahead) {
    // The entries are the animations for digits, sign and unit, in one set for the side ahead and
    // another for the side behind.
    const int32_t set[3] = {ahead ? 14 : 17, ahead ? 13 : 16, ahead ? 15 : 18};
    Digits->Digits = 0;
    Digits->Negative = value < 0 ? 1 : 0;
    // For -45 the ones copy gets 5 and the tens copy 4, then the loop ends with Digits at 2 and
    // Negative at 1. Zero still stamps one digit. There are three digit copies, so 1234 would show
    // as 234.
    uint32_t rest = uint32_t(std::llabs(int64_t(value)));
    // Ones, tens, hundreds: the copies at parts 3, 2, 1.
    for (int32_t part = 3; part >= 1; --part) {
        CSEObj* o = Digits->Parts[part];
        const float digit = float(rest % 10);
        rest /= 10;
        // The copy is let go so that Update can take up the new animation, then held again before
        // the digit is written as the time of nodes 3 and 4. It ends hidden, and Show brings it
        // back.
        ReleaseAndShow(o);
        o->SetAnim(set[0], 0);
        o->Update();
        HoldAndHide(o);
        o->SetNodeTime(3, digit);
        o->SetNodeTime(4, digit);
        ++Digits->Digits;
        if (rest == 0) break;
    }
    Digits->Parts[0]->SetAnim(set[1], 0);
    Digits->Parts[4]->SetAnim(set[2], 0);
}

void CResult2D::ResultColumn::Show(bool intro) {
    // A column already up is left alone, so a repeated call does not restart its intro.
    if (Shown != 0 || Object == nullptr) return;
    Shown = 1;
    ReleaseAndShow(Object);
    if (intro) {
        Object->SetAnim(0, 0);
        Object->SetNextAnim(2, 0x100);
    } else {
        Object->SetAnim(2, 0x100);
    }
    for (int32_t p = 0; p < 5; ++p)
        if (PartUsed(p)) ReleaseAndShow(Digits->Parts[p]);
}

void CResult2D::ResultColumn::Hide() {
    if (Shown == 0) return;
    HoldAndHide(Object);
    for (int32_t p = 0; p < 5; ++p)
        if (PartUsed(p)) HoldAndHide(Digits->Parts[p]);
    Shown = 0;
}

void CResult2D::ResultColumn::Place() {
    // Digits is 0 until the first SetScore, and the row index below would then be -1.
    if (Shown == 0 || Digits->Digits == 0) return;
    // A score of -45 uses row 1: the sign goes to node 9, tens to 10, ones to 11 and the unit to
    // 12. The hundreds entry is 0 and is skipped.
    const int32_t row = Digits->Digits - 1;
    for (int32_t p = 0; p < 5; ++p)
        if (kBoardDigitNodes[row][p] != 0) BoardPlaceAt(Digits->Parts[p], Object, kBoardDigitNodes[row][p]);
}

// ---- plates

CResult2D::CDetailsPlateBase::CDetailsPlateBase(int32_t slot) : Plate(BoardCopy(slot, kBoardRailObject, 1)) {
    Plate->SetAnim(22, 0);
}

CResult2D::CDetailsPlateBase::~CDetailsPlateBase() { delete Plate; }

CResult2D::CDetailsPlateRound::CDetailsPlateRound(int32_t slot) : CDetailsPlateBase(slot) {
    for (CSEObj*& c : Counters) {
        c = BoardCopy(slot, kBoardCounterObject, 3);
        // The counters start held and hidden, so they stay out of sight until ShowParts releases
        // them.
        StampFrame(c, 39, 0.0f);
        HoldAndHide(c);
    }
}

CResult2D::CDetailsPlateRound::~CDetailsPlateRound() {
    for (CSEObj* c : Counters) delete c;
}

void CResult2D::CDetailsPlateRound::ShowParts() {
    for (CSEObj* c : Counters) {
        StampFrame(c, 39, 0.0f);
        ReleaseAndShow(c);
        c->SetAnim(2, 0);
    }
}

void CResult2D::CDetailsPlateRound::HideParts() {
    for (CSEObj* c : Counters) HoldAndHide(c);
}

void CResult2D::CDetailsPlateRound::PlaceParts() {
    BoardPlaceAt(Counters[0], Plate, 0x0105);
    BoardPlaceAt(Counters[1], Plate, 0x0106);
}

// "ＲＯＵＮＤ"
const char* CResult2D::CDetailsPlateRound::GetLabel() const { return "\xef\xbc\xb2\xef\xbc\xaf\xef\xbc\xb5\xef\xbc\xae\xef\xbc\xa4"; }

// Both widths are created at once, and SetValues merely points Values at one pair. Values starts
// on the short pair, so it is not null even before the first SetValues.
CResult2D::CDetailsPlate::CDetailsPlate(int32_t slot) : CDetailsPlateBase(slot) {
    Highlight = BoardCopy(slot, kBoardRailObject, 2);
    for (int32_t i = 0; i < 2; ++i) {
        ShortValues[i] = BoardCopy(slot, kBoardShortObject, 3);
        LongValues[i] = BoardCopy(slot, kBoardLongObject, 3);
    }
    Values[0] = ShortValues[0];
    Values[1] = ShortValues[1];
}

CResult2D::CDetailsPlate::~CDetailsPlate() {
    delete Highlight;
    for (int32_t i = 0; i < 2; ++i) {
        delete ShortValues[i];
        delete LongValues[i];
    }
}

void CResult2D::CDetailsPlate::SetValues(int32_t statistic, int32_t a, int32_t b) {
    Statistic = statistic;
    // An unknown statistic falls back to short digits, format row 0 and higher being better, which
    // keeps the table lookups in range.
    const BoardStatistic* s = statistic >= 0 && statistic < kResultStatistics ? &kBoardStatistics[statistic] : nullptr;
    const bool longDigits = s != nullptr && s->longDigits;
    const int32_t row = s != nullptr ? s->formatRow : 0;
    for (int32_t i = 0; i < 2; ++i) Values[i] = longDigits ? LongValues[i] : ShortValues[i];
    static constexpr int32_t kShortAnims[2] = {25, 26};
    static constexpr int32_t kLongAnims[4] = {30, 31, 32, 33};
    const int32_t v[2] = {a, b};
    for (int32_t i = 0; i < 2; ++i) {
        // A missing value gets a picture in place of digits, and the continue also skips the unit
        // picture, since the sentinel is not a number to be split up.
        if (v[i] == kResultNoValue) {
            StampFrame(Values[i], kBoardValueNoValueAnim, float(kBoardNoValueFrame[row]));
            continue;
        }
        int32_t digits[4];
        const int32_t n = ResultValueDigits(v[i], longDigits, digits);
        // Digits arrive ones first, and so do the animations: a long 205 stamps 5 on 30, 0 on 31
        // and 2 on 32.
        for (int32_t d = 0; d < n; ++d) StampFrame(Values[i], longDigits ? kLongAnims[d] : kShortAnims[d], float(digits[d]));
        StampFrame(Values[i], kBoardFormatAnim[row], 0.0f);
    }
    if (a == b) return;  // the better side stays as it was
    // Equal values have already returned, so >= here acts as a strict comparison. In a row where
    // lower is better, 90 against a missing second value makes Better 0, because kResultNoValue is
    // the largest int32_t and 90 >= it is false.
    const bool higherBetter = s == nullptr || s->higherBetter;
    if (higherBetter) Better = b >= a ? 1 : 0;
    else Better = a < 0 || a >= b ? 1 : 0;
    if (Highlight != nullptr) Highlight->SetAnim(Better == 0 ? 23 : 24, 0);
}

void CResult2D::CDetailsPlate::ShowParts() {
    // Better stays 2 until two values differ, and the highlight then has no side to mark and
    // remains unreleased.
    if (Better == 0 || Better == 1) ReleaseAndShow(Highlight);
    // Just the pair in Values is released, so SetValues must have picked the width before this
    // runs.
    for (CSEObj* v : Values) ReleaseAndShow(v);
}

void CResult2D::CDetailsPlate::HideParts() {
    HoldAndHide(Highlight);
    for (CSEObj* v : Values) HoldAndHide(v);
}

void CResult2D::CDetailsPlate::PlaceParts() {
    BoardPlaceAt(Values[0], Plate, 0x0105);
    BoardPlaceAt(Values[1], Plate, 0x0106);
    if (Better == 0 || Better == 1) BoardPlaceAt(Highlight, Plate, Better == 0 ? 0x0102 : 0x0103);
}

const char* CResult2D::CDetailsPlate::GetLabel() const { return ResultStatisticLabel(Statistic); }

// ---- the board

CResult2D::CResult2D() { Layout = new CCSEObjAll(kProject, 0); }

// The plates, columns and their copies go before the layout whose slot they were made from. If the
// board never became ready, these pointers are null and the deletes do nothing.
CResult2D::~CResult2D() {
    for (CDetailsPlate*& p : Plates) {
        delete p;
        p = nullptr;
    }
    delete RoundPlate;
    for (ResultColumn* c : Columns) delete c;
    delete Layout;
}

CSEObj* CResult2D::Obj(int32_t i) const { return Layout != nullptr ? Layout->GetObj(i) : nullptr; }

bool CResult2D::IsReady() {
    // The early return keeps repeated polling from building the columns and the round plate twice.
    if (Ready != 0) return true;
    if (!PollLayoutReady(Layout)) return false;
    // Objects 0-9 are the board's; a layout without them stays unready rather than be read past its end.
    if (!HasLayoutObjects(Layout, kBoardCounterObject + 1, "the result board")) return false;
    Ready = 1;
    SetLayoutPriority(Layout, kBoardPriority);
    for (int32_t i = 0; i < 2; ++i) Columns[i] = new ResultColumn(Layout, i);
    RoundPlate = new CDetailsPlateRound(Layout->GetSlot());
    return true;
}

void CResult2D::SetHeader(int32_t frame) {
    MatchHeader = frame;
    StampFrame(Obj(0), 3, float(frame));
}

void CResult2D::SetScores(int32_t s0, int32_t s1) {
    MatchScores[0] = s0;
    MatchScores[1] = s1;
    // The two columns are created together in IsReady, so testing the first covers both.
    if (Columns[0] == nullptr) return;
    // On a tie both comparisons hold, so at 30 to 30 both columns use the pictures for the side
    // ahead.
    Columns[0]->SetScore(s0, s0 >= s1);
    Columns[1]->SetScore(s1, s1 >= s0);
}

void CResult2D::SetRoundWins(int32_t w0, int32_t w1, int32_t rounds) {
    MatchWins[0] = w0;
    MatchWins[1] = w1;
    MatchWinsOf = rounds;
    if (RoundPlate == nullptr) return;
    const int32_t wins[2] = {w0, w1};
    for (int32_t i = 0; i < 2; ++i) {
        // Two wins out of three stamp 2 on animation 37 and 3 on animation 38; both counters show
        // the same number of rounds.
        StampFrame(RoundPlate->Counters[i], 37, float(wins[i]));
        StampFrame(RoundPlate->Counters[i], 38, float(rounds));
    }
}

void CResult2D::SetRow(int32_t row, int32_t statistic, int32_t v0, int32_t v1) {
    if (row < 0 || row > 2) return;
    Rows[row][0] = statistic;
    Rows[row][1] = v0;
    Rows[row][2] = v1;
    if (Ready == 0) return;
    // Plates are made on first use because Hide deletes them. A row that was not set stays null,
    // and the loops in Show, Update and Draw skip it.
    if (Plates[row] == nullptr) Plates[row] = new CDetailsPlate(Layout->GetSlot());
    Plates[row]->SetValues(statistic, v0, v1);
}

void CResult2D::Show(bool intro) {
    if (Ready == 0) return;
    ShownBoard = 1;
    if (CSEObj* o = Obj(0)) {
        ReleaseAndShow(o);
        if (intro) {
            o->SetAnim(0, 0);
            o->SetNextAnim(2, 0x200);
        } else {
            o->SetAnim(2, 0x200);
        }
    }
    // Columns and plates that are already up ignore a second Show, while the header and the rail
    // start their animations again.
    for (ResultColumn* c : Columns) c->Show(intro);
    if (CSEObj* o = Obj(kBoardRailObject)) {
        ReleaseAndShow(o);
        if (intro) {
            o->SetAnim(19, 0);
            o->SetNextAnim(21, 0x200);
        } else {
            o->SetAnim(21, 0x200);
        }
    }
    // Viewing the round plate and the statistic plates through their base lets one loop handle
    // both kinds, with ShowParts supplying the difference.
    CDetailsPlateBase* plates[4] = {RoundPlate, Plates[0], Plates[1], Plates[2]};
    for (CDetailsPlateBase* p : plates) {
        if (p == nullptr || p->Shown != 0) continue;
        p->Shown = 1;
        ReleaseAndShow(p->Plate);
        p->ShowParts();
    }
}

void CResult2D::Hide() {
    // These resets come before the ready test, so a Hide during loading still clears the header
    // and banner. Scores, wins and rows keep their last numbers.
    MatchHeader = -1;
    Banner = kBannerNone;
    ShownBoard = 0;
    if (Ready == 0) return;
    HoldAndHide(Obj(0));
    for (ResultColumn* c : Columns) c->Hide();
    CDetailsPlateBase* plates[4] = {RoundPlate, Plates[0], Plates[1], Plates[2]};
    for (CDetailsPlateBase* p : plates) {
        if (p == nullptr || p->Shown == 0) continue;
        HoldAndHide(p->Plate);
        p->HideParts();
        p->Shown = 0;
    }
    // Every run makes its statistic rows anew.
    for (CDetailsPlate*& p : Plates) {
        // This must follow the loop above, which still reads the plates. The null pointers make
        // SetRow build new ones.
        delete p;
        p = nullptr;
    }
}

void CResult2D::ShowBanner(EQuelboBanner banner) {
    // The banner is recorded even when the overlay does not exist. kBannerNone matches no branch
    // below and puts up no mark.
    Banner = banner;
    CQuizResult2D* marks = g_pQuelbo2D != nullptr ? g_pQuelbo2D->QuizResult : nullptr;
    if (marks == nullptr) return;
    if (banner == kBannerDraw) marks->ShowDrawMark(258.0f, 594.0f);
    else if (banner == kBannerLost) marks->ShowMatchLost(258.0f, 594.0f);
    else if (banner == kBannerWon) marks->ShowMatchWon(258.0f, 594.0f);
}

void CResult2D::Update() {
    if (Ready == 0) return;
    for (ResultColumn* c : Columns) c->Place();
    CSEObj* rail = Obj(kBoardRailObject);
    if (RoundPlate != nullptr && RoundPlate->Shown != 0) {
        // The plate goes to its rail node before its parts go to the plate's nodes. In the reverse
        // order the parts would be placed from where the plate stood before this call.
        BoardPlaceAt(RoundPlate->Plate, rail, 1);
        RoundPlate->PlaceParts();
    }
    for (int32_t r = 0; r < 3; ++r) {
        CDetailsPlate* p = Plates[r];
        if (p == nullptr || p->Shown == 0) continue;
        BoardPlaceAt(p->Plate, rail, kBoardPlateNodes[r]);
        p->PlaceParts();
    }
}

namespace {

// The reset comes first so that the settings after it hold for the next Printf. g_pFont is used
// unchecked, so the caller must have tested it, as Draw does.
void BoardFont(CSEPlayState* object, uint32_t node) {
    g_pFont->ResetDrawState();
    g_pFont->m_z = 32768.0f;
    g_pFont->m_colour = 0xFFFFFFFFu;
    FontSetDesignSize(26.0f);
    FontSetNodePosition(object, node, kAlignCentre);
    g_pFont->m_style = kFontStyleShadow;
}

}  // namespace

void CResult2D::Draw() {
    if (Ready == 0 || g_pFont == nullptr) return;
    for (ResultColumn* c : Columns) {
        // Columns is dereferenced without a test because Ready guarantees that both exist.
        if (c->Shown == 0) continue;
        // The name over a column is the contestant's own, from his record.
        const CPlayerBase* player = g_pQuelboApp != nullptr ? g_pQuelboApp->Players[c->Contestant & 1] : nullptr;
        const char* name = player != nullptr ? player->Name : "";
        BoardFont(c->Object, 1);
        // The name is data: it is printed as an argument, never read as a format.
        g_pFont->Printf("%s", name);
    }
    CDetailsPlateBase* plates[4] = {RoundPlate, Plates[0], Plates[1], Plates[2]};
    for (CDetailsPlateBase* p : plates) {
        if (p == nullptr || p->Shown == 0) continue;
        // A statistic outside the table has a null label and prints nothing, but DrawExtra still
        // runs for its plate.
        if (const char* label = p->GetLabel()) {
            BoardFont(p->Plate, 0x0104);
            g_pFont->Printf("%s", label);
        }
        p->DrawExtra();
    }
}

}  // namespace mng_quelbo
