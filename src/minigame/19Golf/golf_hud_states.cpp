// The play object's draw states of the shot phases: the HUD at the ball, the HUD while the ball flies, the
// whose-turn banner, the shot result, the hole out and the practice window; and the panels they keep (wind,
// stroke number, putt gauge, nearest-the-pin score and the penalty and exact-impact labels). Every state
// hides the whole HUD and shows again what it needs.
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_camera.h"
#include "src/minigame/19Golf/golf_club.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_player.h"
#include "src/string_tbl/text_tables.h"

namespace mng_golf {
namespace {

constexpr uint16_t kStateHudOrder = 0xE000;
constexpr float kStateScale = 0.9144f;
constexpr uint32_t kStateRunPaused = 0x40;
constexpr uint32_t kStateExactImpactFrames = 10;
constexpr float kStateCursorRate = 0.3f;
constexpr float kStatePinViewAngle = 60.0f;
// 24576 is 0x6000, the window's order below, so the banner text and its window share one value.
// Change the two together.
constexpr float kStateBannerOrder = 24576.0f;
constexpr uint32_t kStateBannerWindowOrder = 0x6000;
constexpr uint32_t kStateSelectedColour = 0xFFFFFFFFu;
constexpr uint32_t kStateOtherColour = 0xFF888888u;

// The texts of the practice window and the turn banner: the string table's text where it holds one, else
// the built-in value. The choices and the banner format are the practice-menu list's (its element 6 is the
// format), the player labels the last two names of the golf name list.
struct StateBoundText {
    // Points at the table's entry and not at the text, so each use reads what the table holds at
    // that moment.
    const char* const* slot;
    const char* builtin;
};
// These values index kStateTexts, so both lists have to keep the same order.
enum : int32_t {
    kStateNextShot,
    kStateFromTheStart,
    kStateRetake,
    kStateQuit,
    kStateTurnFormat,
    kStatePlayerOne,
    kStatePlayerTwo,
};
const StateBoundText kStateTexts[7] = {
    {&GolfPracticeMenuTexts[0], "次のショット"}, {&GolfPracticeMenuTexts[1], "はじめから練習"},
    {&GolfPracticeMenuTexts[2], "打ち直す"},     {&GolfPracticeMenuTexts[3], "練習をやめる"},
    {&GolfPracticeMenuTexts[6], "%sの番です"},   {&GolfPlayerNameTexts[11], "１Ｐ"},
    {&GolfPlayerNameTexts[12], "２Ｐ"},
};

const char* StateText(int32_t n) {
    const char* bound = *kStateTexts[n].slot;
    return BoundOrBuiltIn(bound, kStateTexts[n].builtin);
}

// A format that takes exactly one text argument: one "%s" and no other conversion ("%%" is a percent sign).
bool StateTakesOneText(const char* format) {
    // "100%% %s" passes. "%d" and "%5s" fail because the character after the percent sign is not
    // an s, and so does a lone percent sign at the end, where that character is the terminator.
    int32_t texts = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        if (p[1] != 's') return false;
        ++texts;
        ++p;
    }
    return texts == 1;
}

// The same digit split as the panels use. A wind of 5.3 gives 5.3 for the ones, with the fraction
// kept, and about 3 for the tenths.
float StateHundreds(float x) { return std::trunc(x / 100.0f); }
float StateTens(float x) { return float(int32_t(std::trunc(x / 10.0f)) % 10); }
float StateOnes(float x) { return x - (StateHundreds(x) * 100.0f + StateTens(x) * 10.0f); }
float StateTenths(float x) { return (x - std::trunc(x)) * 10.0f; }

// A heading in degrees, 0 to 360, of the x-z direction.
float StateHeading(GolfVec v) {
    // The arc tangent comes as a 16-bit angle with 65536 to the turn. A result of -16384 is -90
    // degrees and becomes 270.
    float a = float(vqd::math_atan2_angle16(v.z, v.x)) * 360.0f / 65536.0f;
    if (a < 0.0f) a += 360.0f;
    return a;
}

// Clamped before the cast, because converting a float outside the range of uint8_t is undefined.
uint8_t StateSaturate(float v) { return v <= 0.0f ? 0 : (v >= 255.0f ? 255 : uint8_t(v)); }

}  // namespace

void CGolfPlay::DrawPlay() {
    ++m_hudDraws;
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    const int32_t club = m_currentGolfer->m_club;
    const bool putter = club >= kGolfPutter;
    ball->Draw();
    m_course.Draw();
    // The HUD has to be hidden before the first panel call, since each panel makes its own objects
    // visible again. Whatever is not drawn below stays off for this frame.
    HideHud();

    DrawHoleInfoPanel();
    DrawWindPanel();
    DrawOverheadMap(0);
    // The range goes in without the lie, and the factor of 0 makes the panel apply m_lieFactor.
    DrawClubPanel(club, ClubRange(club), m_powerMode, 0.0f);
    DrawLieSpinPanel(int32_t(m_lie), m_currentGolfer->m_impactOffset, m_lieFactor, int32_t(m_spinKind));
    DrawStrokeNumber(m_currentGolfer->m_stroke);
    DrawCourseMap();

    // While the player looks at the target or the green, or returns from there, the gauge is left
    // out.
    const bool viewing = m_updateHandler == &CGolfPlay::UpdateViewTarget || m_updateHandler == &CGolfPlay::UpdateViewGreen ||
                         m_updateHandler == &CGolfPlay::UpdateReturnToAddress;
    // Chooses the gauge by club. The putter has no impact to show, so it returns early and leaves
    // m_maxPowerFlag alone; for other clubs the flag is cleared after one draw, which makes the
    // full-power animation start once.
    auto gauge = [&](uint32_t impactTaken) {
        if (putter) {
            DrawPuttGauge(m_gauge, m_shotPower);
            return;
        }
        DrawSwingGauge(m_gauge, m_shotPower, m_impact, int32_t(m_maxPowerFlag), int32_t(impactTaken));
        m_maxPowerFlag = 0;
        if (m_hudHoldFrames == 0) DrawImpactBandArc(m_impactBand);
    };
    if (!viewing) gauge(m_impactTaken);
    // With m_viewEntered set the gauge is drawn even in the viewing states. Passing 0 makes the
    // impact needle follow the running gauge unless the ball is in flight.
    if (m_viewEntered != 0) gauge(0);

    if (m_camera != nullptr) {
        const GolfVec toCup = ball->m_holePos - ball->m_pos;
        const float a = StateHeading(toCup);
        // Both headings in 0 to 360 degrees: the camera's own heading is, so its reverse wraps past 360.
        float c = StateHeading(m_camera->m_dir) + 180.0f;
        if (c >= 360.0f) c -= 360.0f;
        // Drawn when the camera's target is nearer to the cup than the camera distance, or when
        // the plain difference of the two headings is under 60. With the cup at 90 and the camera
        // heading at 270, c is 450 - 360 = 90 and the difference is 0.
        if (Length3(m_camera->m_target - ball->m_holePos) < m_camera->m_distance || std::fabs(c - a) < kStatePinViewAngle)
            DrawPinIndicator(Length3(toCup) * kStateScale, ball->m_holePos);
    }

    const bool flying = m_updateHandler == &CGolfPlay::UpdateBallFlight;
    if (flying && !putter) {
        ball->DrawTrail();
        // The counter stands last in the condition, so it advances only on frames where both
        // impact and gauge lie inside the band. Starting from 0, the label appears on the eleventh
        // such frame.
        if (std::fabs(m_impact) < m_impactBand && std::fabs(m_gauge) < m_impactBand &&
            ++m_exactImpactFrames > kStateExactImpactFrames)
            ShowExactImpactLabel();
    }

    // m_clubChanged is 1 when a change is requested and 2 or more while the flash runs. A new
    // request during the flash sets it back to 1, which rewinds the animation and plays it from
    // the start.
    if (m_clubChanged == 1) {
        ResetHudObject4();
        m_clubChanged = 2;
    }
    if (m_clubChanged >= 2) {
        ++m_clubChanged;
        // Played out: put away until the next change, so it shows once per change.
        if (ShowClubChangeFlash()) m_clubChanged = 0;
    }

    // The aiming aids belong to the golfer whose turn it is here and only while the ball is not
    // flying.
    if (!flying && !IsOtherGolferTurn()) {
        if (ball->m_groundKind == GroundGreen) {
            // On the green the contours wait for the hold count: a count of 3 skips three draws,
            // and the fourth shows them.
            if (m_landingHoldFrames != 0)
                --m_landingHoldFrames;
            else
                DrawGreenContours();
        }
        if (m_hudHoldFrames == 0) {
            if (putter)
                ball->DrawGroundGuide(m_powerMode);
            else
                ball->DrawAimLine(0);
            if (m_aimMeshes[0] != nullptr && m_aimMeshes[1] != nullptr && m_camera != nullptr) {
                EntityVec4 eye{};
                m_camera->GetPosition(&eye);
                // Uses the target of the previous draw. m_prevTargetPos is brought up to date only
                // after this, so the indicator trails the target by one draw.
                DrawAimIndicator(m_prevTargetPos, Length3(m_prevTargetPos - GolfVec{eye.x, eye.y, eye.z, 0}));
            }
        }
        m_prevTargetPos = m_targetPos;
    }

    // Moves 30 percent of the remaining way on each draw: from 0 towards 1 it goes 0.3, 0.51,
    // 0.657. With m_aimBlocked above 1 the value can pass 1, and the saturation below then holds
    // the alpha byte at 255.
    m_cursorAlpha += (float(m_aimBlocked) - m_cursorAlpha) * kStateCursorRate;
    if (m_cursorSprite != nullptr) {
        m_cursorSprite->SetColor(uint32_t(StateSaturate(m_cursorAlpha * 255.0f)) << 24 | 0xFFFFFFu);
        m_cursorSprite->Draw();
    }
    const bool blocked = m_aimBlocked == 1 || m_aimBlocked == 5;
    if (blocked)
        ShowHudObject(42);
    else if (CSEObj* label = m_layout != nullptr ? m_layout->GetObj(42) : nullptr)
        label->SetHidden(1);
    // Has to come after the gauge call, because DrawSwingGauge hides node 4 on each draw. The
    // frame is fetched without ShowHudObject so that it does not appear while the putt gauge is in
    // use.
    if (CSEObj* frame = m_layout != nullptr ? m_layout->GetObj(20) : nullptr) frame->SetNodeHidden(4, blocked ? 0 : 1);
}

void CGolfPlay::DrawTurnBanner() {
    // The whole play view is drawn first. The banner is added only once m_landingHoldFrames has
    // reached zero.
    DrawPlay();
    if (m_popupWindow == nullptr || g_pFont == nullptr) return;
    if (m_landingHoldFrames != 0) {
        --m_landingHoldFrames;
        return;
    }
    CFont& font = *g_pFont;
    font.ResetDrawState();
    font.m_colour = 0xFFFFFFFFu;
    font.m_edgeColour = 0xFFFFFFFFu;
    font.SetSize(28);
    font.m_x = 640;
    font.m_y = 537;
    font.m_align = 0x12;
    font.m_z = kStateBannerOrder;
    // The table's format is used only when it takes the one name it is given.
    const char* format = StateText(kStateTurnFormat);
    // A "%d" or a second "%s" in the table's text would make snprintf read an argument that is not
    // passed.
    if (!StateTakesOneText(format)) format = kStateTexts[kStateTurnFormat].builtin;
    const char* who = StateText(m_currentGolfer == m_golfer1 ? kStatePlayerOne : kStatePlayerTwo);
    char banner[256];
    std::snprintf(banner, sizeof banner, format, who);
    font.Printf("%s", banner);
    const float h = float(font.GetTextHeight(format));
    const float w = font.GetTextWidth(format);
    m_popupWindow->SetPosition(640.0f, 537.0f, kStateBannerWindowOrder);
    m_popupWindow->SetSize(w + 80.0f, h + 60.0f);
    m_popupWindow->SetKind(5);
    m_popupWindow->SetAlpha(1.0f);
    m_popupWindow->Draw();
}

void CGolfPlay::DrawFlight() {
    ++m_hudDraws;
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    const int32_t club = m_currentGolfer->m_club;
    ball->Draw();
    // The trail is left out for putts, once the ball is lost or in water, and while m_subFrames is
    // not zero.
    if (club != kGolfPutter && ball->m_lost == 0 && ball->m_inWater == 0 && m_subFrames == 0) ball->DrawTrail();
    m_course.Draw();
    HideHud();
    DrawWindPanel();
    DrawOverheadMap(0);
    DrawClubPanel(club, m_powerMode * GolfClubCarry(club, m_clubLevel), m_powerMode, 0.0f);
    // The last argument of 0 lights none of the spin marks, unlike DrawPlay, which passes the
    // chosen spin.
    DrawLieSpinPanel(int32_t(m_lie), m_currentGolfer->m_impactOffset, m_lieFactor, 0);
    // Measured from the address position to where the ball is now, so the number changes as the
    // ball travels.
    DrawShotDistancePanel(Length3(ball->m_pos - m_addressPos) * kStateScale, club);
    DrawStrokeNumber(m_currentGolfer->m_stroke);
    DrawCourseMap();
    if (m_mode == kGolfModeNearestPin) DrawPinRings();
    // The running update handler decides which penalty label is shown, so no separate flag has to
    // be kept in step with it.
    if (m_updateHandler == &CGolfPlay::UpdateOutOfBounds)
        ShowOutOfBoundsLabel();
    else if (m_updateHandler == &CGolfPlay::UpdateWaterDrop)
        ShowWaterLabel();
}

void CGolfPlay::DrawShotResult() {
    ++m_hudDraws;
    if (m_currentGolfer == nullptr) return;
    CGolfBall* ball = m_currentGolfer->m_ball;
    const int32_t club = m_currentGolfer->m_club;
    ball->Draw();
    m_course.Draw();
    HideHud();
    // In nearest-the-pin mode the result is only the rings and the score. The early return leaves
    // the club, lie, distance and map panels hidden.
    if (m_mode == kGolfModeNearestPin) {
        DrawPinRings();
        DrawNearestPinPanel();
        return;
    }
    DrawClubPanel(club, ClubRange(club), m_powerMode, 0.0f);
    DrawLieSpinPanel(int32_t(m_lie), m_currentGolfer->m_impactOffset, m_lieFactor, 0);
    DrawShotDistancePanel(Length3(ball->m_pos - m_addressPos) * kStateScale, club);
    DrawStrokeNumber(m_currentGolfer->m_stroke);
    DrawCourseMap();
    DrawGroundPanel(ball->m_groundKind);
}

void CGolfPlay::DrawHoleOut() {
    ++m_hudDraws;
    if (m_currentGolfer == nullptr) return;
    const int32_t club = m_currentGolfer->m_club;
    m_currentGolfer->m_ball->Draw();
    m_course.Draw();
    HideHud();
    DrawClubPanel(club, ClubRange(club), m_powerMode, 0.0f);
    DrawLieSpinPanel(int32_t(m_lie), m_currentGolfer->m_impactOffset, m_lieFactor, 0);
    DrawStrokeNumber(m_currentGolfer->m_stroke);
    // Giving up shares this draw state, so the handler is checked before a score is worked out
    // from the strokes.
    if (m_updateHandler == &CGolfPlay::UpdateGiveUp) {
        DrawGiveUpPanel();
        return;
    }
    const int32_t hole = CurrentHole();
    const int32_t par = kHolePar[hole >= 0 && hole < 10 ? hole : 0];
    // The panel takes the score against par and the stroke count: 3 strokes on a par 4 pass -1 and
    // 3. The count is needed as well to tell a hole in one.
    DrawHoleResultPanel(m_currentGolfer->m_stroke - par, m_currentGolfer->m_stroke);
}

void CGolfPlay::DrawSelect() {
    ++m_hudDraws;
    // This state also draws without a current golfer, and the HUD is hidden only if the layout has
    // been built.
    if (m_layout != nullptr && m_layout->IsBuilt()) HideHud();
    if (m_selectWindow == nullptr) return;
    const bool holed = m_currentGolfer != nullptr && m_currentGolfer->m_ball->m_holeState == 1;
    m_selectWindow->SetPosition(640.0f, 325.0f);
    m_selectWindow->SetSize(550.0f, 156.0f);
    // Once the ball is holed there is no next shot, so the first choice offers to start again. The
    // other two choices stay the same.
    m_selectWindow->SetItem(0, 0.0f, -40.0f, 4, StateText(holed ? kStateFromTheStart : kStateNextShot), -1);
    m_selectWindow->SetItem(1, 0.0f, 0.0f, 4, StateText(kStateRetake), -1);
    m_selectWindow->SetItem(2, 0.0f, 40.0f, 4, StateText(kStateQuit), -1);
    m_selectWindow->m_selectedColour = kStateSelectedColour;
    m_selectWindow->m_otherColour = kStateOtherColour;
    m_selectWindow->DrawBlink(0);
}

void CGolfPlay::DrawWindPanel() {
    CSEObj* o = ShowHudObject(2);
    if (o == nullptr) return;
    const float v = Length3(m_wind);
    o->SetNodeTime(9, StateOnes(v));
    o->SetNodeTime(8, StateTenths(v));
    // Node 11 stays in the layout: it gives the wind arrow its place on the screen.
    for (uint32_t node : {11u, 12u, 13u}) o->SetNodeHidden(node, 1);
}

void CGolfPlay::DrawStrokeNumber(int32_t n) {
    CSEObj* o = ShowHudObject(9);
    if (o == nullptr) return;
    o->m_priority = kStateHudOrder;
    // A single digit has its own node 7, and two digits use 6 and 5: stroke 7 sets node 7, stroke
    // 12 sets 6 to 1 and 5 to 2. The unused nodes are hidden each time.
    const bool two = n >= 10;
    o->SetNodeHidden(6, two ? 0 : 1);
    o->SetNodeHidden(5, two ? 0 : 1);
    o->SetNodeHidden(7, two ? 1 : 0);
    if (two) {
        o->SetNodeTime(6, float((n / 10) % 10));
        o->SetNodeTime(5, float(n % 10));
    } else {
        o->SetNodeTime(7, float(n));
    }
}

void CGolfPlay::DrawPuttGauge(float g, float p) {
    CSEObj* frame = ShowHudObject(36);
    CSEObj* needle = m_hudHoldFrames == 0 ? ShowHudObject(37) : (m_layout != nullptr ? m_layout->GetObj(37) : nullptr);
    if (frame != nullptr) frame->SetPosition(-60.0f, -120.0f);
    if (needle != nullptr) {
        needle->SetPosition(-60.0f, -120.0f);
        // The putt gauge runs backwards from frame 100: empty is 100 and a gauge of 1 is 75.3. A
        // shot power other than 0 replaces the running gauge.
        const float t = (p != 0.0f ? p : g) * 24.7f;
        for (uint32_t node : {1u, 2u}) needle->SetNodeTime(node, 100.0f - t);
    }
    if (IsOtherGolferTurn() || m_currentGolfer == nullptr) return;
    const CGolfBall* ball = m_currentGolfer->m_ball;
    const float r = ClubRange(m_currentGolfer->m_club);
    const float d = Length3(ball->m_holePos - ball->m_pos) * kStateScale;
    // The cup is marked only if the putt can reach it, and the check on r keeps the division from
    // zero. At half the range the mark sits at frame 87.5, at the full range at 75.
    if (!(r >= d) || r <= 0.0f) return;
    if (CSEObj* cup = ShowHudObject(43)) {
        cup->SetPosition(-60.0f, -120.0f);
        for (uint32_t node : {1u, 4u}) cup->SetNodeTime(node, 100.0f - d / r * 25.0f);
    }
}

void CGolfPlay::DrawNearestPinPanel() {
    CSEObj* o = ShowHudObject(39);
    if (o == nullptr || m_currentGolfer == nullptr) return;
    const CGolfBall* ball = m_currentGolfer->m_ball;
    // A holed ball has no distance to show, so node 12 takes the place of the distance digits and
    // of nodes 6 and 7.
    const bool holed = ball->m_holeState == 1;
    o->SetNodeHidden(12, holed ? 0 : 1);
    for (uint32_t node : {6u, 7u}) o->SetNodeHidden(node, holed ? 1 : 0);
    for (uint32_t node : {21u, 22u, 23u, 24u}) o->SetNodeHidden(node, holed ? 1 : 0);
    if (holed) {
        // A holed shot shows a fixed 300, digit by digit, without asking the manager for points.
        o->SetNodeTime(16, 3.0f);
        o->SetNodeTime(15, 0.0f);
        o->SetNodeTime(14, 0.0f);
    } else {
        const float d = Length3(ball->m_holePos - ball->m_pos) * kStateScale;
        const float points = m_manager != nullptr ? m_manager->GetShotPoints(d) : 0.0f;
        o->SetNodeTime(16, StateHundreds(points));
        o->SetNodeTime(15, StateTens(points));
        o->SetNodeTime(14, StateOnes(points));
        o->SetNodeTime(24, StateHundreds(d));
        o->SetNodeTime(23, StateTens(d));
        o->SetNodeTime(22, StateOnes(d));
        o->SetNodeTime(21, StateTenths(d));
    }
    const float t = m_manager != nullptr ? m_manager->GetTotalPoints() : 0.0f;
    // Four digits of the total: 2345 gives thousands 2 and rest 345, then 3, 4 and 345 - (40 +
    // 300) = 5. The thousands are not wrapped at ten. Without a manager the total reads 0.
    const float thousands = std::trunc(t / 1000.0f);
    const float rest = t - thousands * 1000.0f;
    const float tens = float(int32_t(std::trunc(rest / 10.0f)) % 10);
    o->SetNodeTime(20, thousands);
    o->SetNodeTime(19, float(int32_t(std::trunc(t / 100.0f)) % 10));
    o->SetNodeTime(18, tens);
    o->SetNodeTime(17, rest - (tens * 10.0f + std::trunc(rest / 100.0f) * 100.0f));
}

// Object 22 accompanies every message label: hole result, give-up, out of bounds, water and exact
// impact.
void CGolfPlay::ShowOutOfBoundsLabel() {
    ShowHudObject(22);
    ShowHudObject(34);
}

void CGolfPlay::ShowWaterLabel() {
    ShowHudObject(22);
    ShowHudObject(35);
}

void CGolfPlay::ShowExactImpactLabel() {
    ShowHudObject(22);
    // The pause flag is cleared so that the label's animation can run; DrawPlay calls this on each
    // qualifying frame, and nothing here rewinds it.
    if (CSEObj* o = ShowHudObject(23)) o->m_flags &= ~kStateRunPaused;
}

}  // namespace mng_golf
