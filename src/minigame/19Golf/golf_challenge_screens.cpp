// The nearest-pin challenge's shot list and its result: the total counted up, the grade and the prizes.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_item.h"
#include "src/minigame/19Golf/golf_match_screens.h"
#include "src/minigame/19Golf/golf_score.h"
#include "src/minigame/19Golf/golf_score_draw.h"
#include "src/msg/scenario_state.h"
#include "src/string_tbl/text_tables.h"

namespace mng_golf {

namespace {

constexpr float kShotColumnStep = 48.4f;
constexpr float kChallengeTextOrder = 32768.0f;
constexpr uint32_t kChallengeAnchor = 0x12;
constexpr const char* kMissText = "×";
constexpr const char* kDistanceText = "%.1f";
constexpr const char* kHiddenPrizeText = "？？？";
// The challenge's texts in the golf text list of the string table.
constexpr int32_t kMissTextSlot = 6;
constexpr int32_t kHiddenPrizeTextSlot = 7;
constexpr int32_t kDistanceTextSlot = 8;
// StepChallengeResult stops once the frame count reaches this end. The confirm value lies beyond
// it, so jumping there also freezes the count.
constexpr uint32_t kChallengeCountEnd = 1000;
constexpr uint32_t kChallengeConfirmFrames = 1500;

struct PrizeLine {
    uint32_t textNode, stateNode;
    int32_t flag;
};
// The best prize comes first: the flags run from grade 6 down to grade 1 and must match the first
// flag of each pair in ChallengeGradeOf.
constexpr PrizeLine kPrizeLines[6] = {{20, 13, 492}, {21, 14, 491}, {22, 15, 490},
                                      {23, 16, 489}, {24, 17, 488}, {25, 18, 487}};

// A format from the string table takes one value: exactly one conversion, and that one of a float.
bool IsOneFloatFormat(const char* f) {
    // Accepts "%.1f" and "%.1f%%". Refuses null, "%d", a lone trailing percent sign, two
    // conversions, and "%*f", whose star would take a second argument.
    if (f == nullptr) return false;
    int32_t conversions = 0;
    for (const char* p = f; *p != '\0'; ++p) {
        if (*p != '%') continue;
        // A doubled percent sign prints itself and takes no value, so both characters are stepped
        // over.
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++p;
        while (*p != '\0' && std::strchr("0123456789.-+ #", *p) != nullptr) ++p;
        if (*p == '\0' || std::strchr("fFeEgG", *p) == nullptr) return false;
        ++conversions;
    }
    return conversions == 1;
}

// The string table's text, or the built-in one while the table has none.
const char* ChallengeText(int32_t slot, const char* builtin) {
    const char* bound = GolfSlopeFormatTexts[slot];
    return BoundOrBuiltIn(bound, builtin);
}

void ResetChallengeFont() {
    if (g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    g_pFont->m_z = kChallengeTextOrder;
    // Clears the lower three bytes of the colour and keeps the top one.
    g_pFont->m_colour &= 0xFF000000u;
}

// In the font state as it stands, at the node's position only.
void PlainText(CSEObj* o, uint32_t node, const char* text) {
    if (o == nullptr || g_pFont == nullptr) return;
    float x = 0, y = 0;
    ScreenNodePosition(o, node, &x, &y);
    g_pFont->m_x = int32_t(x);
    g_pFont->m_y = int32_t(y);
    g_pFont->m_align = kChallengeAnchor;
    // The text goes through "%s", so a percent sign inside it is printed and not read as a
    // conversion.
    g_pFont->Printf("%s", text);
}

}  // namespace

int32_t ChallengeShotPoints(float d) { return CGolfScore::GetShotPoints(d); }

int32_t ChallengeTotal(const GolfScoreView& v) { return CGolfScore::ChallengeTotalOf(v.lastShot, v.holeScore); }

// Each limit belongs to the higher grade: 299 is grade 1 and 300 is grade 2. The second value is
// the number of frames the result must run past before it can be confirmed.
GolfChallengeGrade ChallengeGradeOf(int32_t t) {
    if (t < 300) return {1, 40, {487, 493}};
    if (t < 400) return {2, 40, {488, 494}};
    if (t < 550) return {3, 60, {489, 495}};
    if (t < 750) return {4, 70, {490, 496}};
    if (t < 1000) return {5, 85, {491, 497}};
    return {6, 100, {492, 498}};
}

// Runs one frame of the count-up. The step grows by one each frame (3, 4, 5 and so on), so a total
// of 300 stands at 297 after frame 22 and is capped at 300 on frame 23. A negative total counts as
// zero.
void StepChallengeResult(GolfScoreView& v) {
    if (v.frameCount >= kChallengeCountEnd) return;
    const uint32_t n = ++v.frameCount;
    const int32_t t = ChallengeTotal(v);
    const uint32_t total = t > 0 ? uint32_t(t) : 0u;
    if (v.displayedPoints < total) {
        v.displayedPoints += n + 2;
        if (v.displayedPoints > total) v.displayedPoints = total;
    } else {
        v.displayedPoints = total;
    }
    // Starts the grade animation on frame 31 at the earliest, and not before the points have
    // finished counting. DrawChallengeResult then moves the state from 1 to 2.
    if (n > 30 && v.gradeAnimState == 0 && v.displayedPoints == total) v.gradeAnimState = 1;
    const GolfChallengeGrade g = ChallengeGradeOf(t);
    // Grade 2 waits 40 frames, so it ends on frame 41. The flags are set once, because the new
    // frame count makes later calls return at the top.
    if (n > g.wait) {
        v.frameCount = kChallengeConfirmFrames;
        for (int32_t flag : g.flags) CScenarioState::SetNamedFlag(flag, 1);
    }
}

void NextShotDigits(int32_t lastShot, int32_t* tens, int32_t* ones) {
    if (lastShot > 50) {
        *tens = 0;
        *ones = 1;
        return;
    }
    // The last shot counts from 0 and the next one is shown from 1, hence the 2: a last shot of 8
    // gives 10, shown as 1 and 0.
    const int32_t s = lastShot + 2;
    *tens = (s / 10) % 10;
    *ones = s - (*tens * 10 + (s / 100) * 100);
}

void FormatShotDistance(char* out, size_t size, float d) {
    // A distance of exactly 10 is still printed as a number; only more than 10 is a miss.
    if (d > 10.0f) {
        std::snprintf(out, size, "%s", ChallengeText(kMissTextSlot, kMissText));
        return;
    }
    // The distance text is data: one that does not take exactly one number falls back to the built-in one.
    const char* distanceText = GolfSlopeFormatTexts[kDistanceTextSlot];
    const char* format = IsOneFloatFormat(distanceText) ? distanceText : kDistanceText;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(out, size, format, double(d));
#pragma GCC diagnostic pop
}

// The request comes back with drawn unset until the layout is built. The sum is worked out afresh
// on each draw from the shots listed.
GolfScreenRequest DrawChallengeCard(const GolfScoreView& v) {
    GolfScreenRequest req;
    if (v.layout == nullptr || !v.layout->IsBuilt()) return req;
    req.drawn = true;
    ResetChallengeFont();
    ShowScreenObject(v.layout, 0);
    CSEObj* list = ShowScreenObject(v.layout, 12);
    int32_t sum = 0;
    if (v.lastShot < 50) {
        char text[64];
        // The last shot is included, and the list ends at ten columns, placed at 0, 48.4, 96.8 and
        // so on.
        for (int32_t i = 0; i <= v.lastShot && i < 10; ++i) {
            const float d = v.shotDistance[i];
            FormatShotDistance(text, sizeof text, d);
            PrintScreenText(list, 16, float(i) * kShotColumnStep, 0, text);
            const int32_t points = ChallengeShotPoints(d);
            std::snprintf(text, sizeof text, "%d", points);
            PrintScreenText(list, 17, float(i) * kShotColumnStep, 0, text);
            sum += points;
        }
    }
    ResetChallengeFont();
    char total[16];
    std::snprintf(total, sizeof total, "%d", sum);
    PrintScreenText(list, 18, 0, 15.0f, total);
    int32_t tens = 0, ones = 0;
    NextShotDigits(v.lastShot, &tens, &ones);
    if (list != nullptr) {
        // The digit itself is the node's time, so each digit node must show digit n at time n.
        list->SetNodeTime(21, float(tens));
        list->SetNodeTime(22, float(ones));
    }
    req.promptEntries = 1u << 2;
    return req;
}

GolfScreenRequest DrawChallengeResult(GolfScoreView& v) {
    GolfScreenRequest req;
    if (v.layout == nullptr || !v.layout->IsBuilt()) return req;
    req.drawn = true;
    // For the first two counted frames only the two objects are shown, with no text and no grade
    // animation.
    if (v.frameCount < 3) {
        ShowScreenObject(v.layout, 5);
        ShowScreenObject(v.layout, 6);
        return req;
    }
    ResetChallengeFont();
    if (g_pFont != nullptr) g_pFont->m_colour = 0xFF000000u;
    // Hides everything first, so that only the prize and grade objects shown next remain visible.
    for (int32_t i = 0; i < v.layout->GetObjCount(); ++i)
        if (CSEObj* o = v.layout->GetObj(i)) o->SetHidden(1);
    CSEObj* prizes = ShowScreenObject(v.layout, 5);
    CSEObj* grade = ShowScreenObject(v.layout, 6);
    for (int32_t line = 0; line < 6; ++line) {
        const PrizeLine& p = kPrizeLines[line];
        // The prize flag decides, not this round's grade, so prizes won earlier are named too. A
        // new prize appears once StepChallengeResult has set its flag.
        const bool won = CScenarioState::TestNamedFlag(p.flag, 1) != 0;
        if (prizes != nullptr) prizes->SetNodeTime(p.stateNode, won ? 0.0f : 1.0f);
        const char* name = ChallengeText(kHiddenPrizeTextSlot, kHiddenPrizeText);
        if (won) {
            // A won prize with no item text gives an empty line, not the hidden-prize text.
            const char* item = g_pFileItem != nullptr ? g_pFileItem->GetText(1, uint32_t(v.prizeItems[line])) : nullptr;
            name = item != nullptr ? item : "";
        }
        PlainText(prizes, p.textNode, name);
    }
    // Runs once per result, as the state leaves 1 here. Without a grade object the state stays 1
    // and the next draw tries again. Animation 0 plays first, then the one numbered by the grade,
    // 1 to 6.
    if (v.gradeAnimState == 1 && grade != nullptr) {
        grade->Restart(0);
        grade->m_flags &= ~kCseRunPaused;
        grade->SetAnim(0, 4);
        grade->SetNextAnim(ChallengeGradeOf(ChallengeTotal(v)).grade, 4);
        v.gradeAnimState = 2;
    }
    for (int32_t i = 0; i <= 6; ++i)
        if (CSEObj* o = v.layout->GetObj(i)) o->m_flags &= ~kCseRunPaused;
    if (g_pFont != nullptr) {
        g_pFont->m_z = kChallengeTextOrder;
        // The points are white, while the prize names above were drawn with the colour bytes at
        // zero. The top byte is kept.
        g_pFont->m_colour = (g_pFont->m_colour & 0xFF000000u) | 0x00FFFFFFu;
        char points[16];
        std::snprintf(points, sizeof points, "%u", v.displayedPoints);
        PlainText(grade, 7, points);
    }
    req.promptEntries = 1u << 6;
    return req;
}

}  // namespace mng_golf
