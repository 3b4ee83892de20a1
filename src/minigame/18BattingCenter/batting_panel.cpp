/*
 * Keeps the numbers and timers behind the batting game's on-screen panels and writes them into
 * layout objects. Show and Set calls store a target, and Update, run once a frame, moves the shown
 * value toward it and redraws the digits on a change. Points travel in two directions: the running
 * total goes to the balls-left panel, while the points just won go to the points panel, by way of
 * the multiplier popup when there is one. A missing layout object skips the drawing, but the
 * counting and timing go on. The show functions bind the layouts again before they use them.
 */
#include "src/minigame/18BattingCenter/batting_panel.h"

#include <algorithm>
#include <cstdlib>

#include "port/letterbox.h"
#include "src/camera/camera_base.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/minigame/18BattingCenter/batting_camera.h"
#include "src/minigame/18BattingCenter/batting_game.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_resource.h"
#include "src/minigame/18BattingCenter/batting_sound.h"
#include "src/wanderer/random15.h"

namespace {

// The balls-left panel's nodes: the count's two digits, the score's four, the 20 pips, and four more.
constexpr uint16_t kBackLBindings[30][2] = {
    {27, 1}, {26, 1}, {32, 1}, {31, 1}, {30, 1}, {29, 1}, {5, 1},  {6, 1},  {7, 1},  {8, 1},
    {9, 1},  {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1},
    {19, 1}, {20, 1}, {21, 1}, {22, 1}, {23, 1}, {24, 1}, {19, 3}, {18, 3}, {17, 3}, {16, 3},
};
// Highest digit first, the reverse of the digit lists given to BattingShowDigits, which start with
// the ones.
constexpr uint32_t kPointInfoPositions[4] = {1, 2, 3, 4};
constexpr int32_t kPopupObject = 8;
constexpr uint32_t kPopupMultiplierNode = 3;
constexpr float kPopupTime = 30.0f;
constexpr int32_t kPitchObject = 2;
// Indexed by pitch kind; SetPitchKind leaves exactly one of them visible.
constexpr uint32_t kPitchKindNodes[3] = {BattingNode(13, 2), BattingNode(12, 2), BattingNode(11, 2)};
constexpr uint32_t kPitchSpeedNodes[3] = {7, 6, 5};
constexpr float kPitchDisplayTime = 180.0f;
constexpr int32_t kResultObject = 3, kRecordObject = 4;
constexpr uint32_t kResultKindNodes[4] = {BattingNode(4, 3), BattingNode(5, 3), BattingNode(6, 3), BattingNode(7, 3)};
constexpr uint32_t kResultRankNodes[4] = {BattingNode(19, 3), BattingNode(18, 3), BattingNode(17, 3), BattingNode(16, 3)};
constexpr uint32_t kResultDigitNodes[4] = {13, 12, 11, 10};
constexpr int32_t kRankingCounterObject = 0, kRankingAnchorObject = 2;
constexpr uint32_t kRankingAnchorNode = 1024, kRankingFontNode = 11;
// The counter's text size word is 20.12 fixed point (45056 = 11 pixels).
constexpr int32_t kRankingFontSize = 45056 / 4096;
constexpr int32_t kSwingHintSprite = 69;
constexpr int32_t kAimCursorObject = 5;

// The digit is chosen by the node's animation time, so 7 is shown by time 7. The time is set on
// hidden digits too.
void ShowDigit(CSEObj* obj, uint32_t node, int32_t digit, bool hidden) {
    obj->SetNodeTime(node, static_cast<float>(digit));
    obj->SetNodeHidden(node, hidden ? 1 : 0);
}

}  // namespace

// Works from the ones upward. With kThree, 45 puts 5 in nodes[0] and 4 in nodes[1], and hides
// nodes[2]; 0 still shows a single 0. Negative numbers count as 0, and digits beyond the rule's
// width are dropped, so kTwo shows 123 as 23.
void BattingShowDigits(CSEObj* obj, const uint32_t* nodes, MGBattingDigits rule, int32_t n) {
    if (obj == nullptr) return;
    n = std::max(n, 0);
    const int32_t count = rule == MGBattingDigits::kFour ? 4 : rule == MGBattingDigits::kThree ? 3 : 2;
    int32_t v = n;
    for (int32_t i = 0; i < count; ++i) {
        // Higher digits are hidden while the number is below their place; the plain two-digit display
        // shows both.
        const bool hidden = i > 0 && rule != MGBattingDigits::kTwo && v == 0;
        ShowDigit(obj, nodes[i], v % 10, hidden);
        v /= 10;
    }
}

// The width comes from `maximum`, not from `n`, so the digits do not shift while a number counts
// up. With n = 7 and maximum = 120, three positions are used: the 7 goes in positions[2],
// positions 0 and 1 hide as leading zeros, and positions[3] is hidden as unused.
void BattingShowFitted(CSEObj* obj, const uint32_t* positions, int32_t n, int32_t maximum) {
    if (obj == nullptr) return;
    n = std::max(n, 0);
    const int32_t k = maximum <= 9 ? 1 : maximum < 100 ? 2 : maximum < 1000 ? 3 : 4;
    int32_t v = n;
    for (int32_t p = k - 1; p >= 0; --p) {
        const bool leadingZero = p != k - 1 && v == 0;
        ShowDigit(obj, positions[p], v % 10, leadingZero);
        v /= 10;
    }
    for (int32_t p = k; p < 4; ++p) obj->SetNodeHidden(positions[p], 1);
}

void BattingCountUp(int32_t& shown, int32_t target) {
    if (shown == target) return;
    // An eighth of the gap but at least 1, so the count starts fast, slows down and still arrives.
    // From 0 to 100 it shows 12, 23, 32 and so on; the min and max below stop it from passing the
    // target.
    const int32_t step = std::max(1, std::abs(target - shown) / 8);
    shown = target > shown ? std::min(shown + step, target) : std::max(shown - step, target);
}

void BattingShowPanel(CSEObj* obj) {
    if (obj == nullptr) return;
    // Animation 0 plays first and 1 is queued behind it. BattingHidePanel plays animation 2 and
    // does not set the hidden flag itself.
    obj->SetAnim(0, 0);
    obj->SetNextAnim(1, 0);
    obj->SetHidden(0);
}

void BattingHidePanel(CSEObj* obj) {
    if (obj != nullptr) obj->SetAnim(2, 0);
}

// ---- balls left

MGBattingBackLInfo::MGBattingBackLInfo() : MGBattingBackLInfoBase(kBackLBindings, 30) {}

// A null layout clears the pointer, and the drawing functions then do nothing.
void MGBattingBackLInfo::Bind(CCSEObjAll* layout) { obj = layout != nullptr ? layout->GetObj(kObject) : nullptr; }

void MGBattingBackLInfo::Show() {
    shown = true;
    BattingShowPanel(obj);
}

void MGBattingBackLInfo::Hide() {
    shown = false;
    BattingHidePanel(obj);
}

void MGBattingBackLInfo::DrawCount() {
    if (obj == nullptr) return;
    const uint32_t digits[2] = {BindingNode(0), BindingNode(1)};
    BattingShowDigits(obj, digits, MGBattingDigits::kTwo, count);
    // Bindings 6 and up are the pips. A count above kPips lights them all, and the digits alone
    // tell the rest.
    for (int32_t i = 0; i < kPips; ++i) obj->SetNodeHidden(BindingNode(6 + i), i < std::min(count, kPips) ? 0 : 1);
}

// `shown` has to be tested before Show sets it, or a panel coming up would count from its old
// number.
void MGBattingBackLInfo::SetCount(int32_t n) {
    n = std::max(n, 0);
    // A panel coming up shows its count at once; one already up counts toward the new one.
    if (!shown) {
        count = n;
        DrawCount();
    }
    countTarget = n;
    Show();
}

// The delay is counted in Update calls, not in time steps. It holds back the score but not the
// ball count.
void MGBattingBackLInfo::SetScoreTarget(int32_t target, int32_t delayFrames) {
    scoreTarget = std::max(target, 0);
    delay = std::max(delayFrames, 0);
}

void MGBattingBackLInfo::Update() {
    // The ball count moves by one each call and comes before the delay check, so a waiting score
    // cannot stop it.
    if (count != countTarget) {
        count += countTarget > count ? 1 : -1;
        DrawCount();
    }
    if (delay > 0) {
        --delay;
        return;
    }
    if (score == scoreTarget) return;
    BattingCountUp(score, scoreTarget);
    const uint32_t digits[4] = {BindingNode(2), BindingNode(3), BindingNode(4), BindingNode(5)};
    BattingShowDigits(obj, digits, MGBattingDigits::kFour, score);
}

// ---- points total

MGBattingGetPointInfo::MGBattingGetPointInfo() : MGBattingGetPointInfoBase(kPointInfoPositions, 480.0f) {}

void MGBattingGetPointInfo::Bind(CCSEObjAll* layout) { obj = layout != nullptr ? layout->GetObj(kObject) : nullptr; }

// Jumps straight to the number without counting, in the full width of kCap.
void MGBattingGetPointInfo::Set(int32_t n) {
    shown = true;
    value = target = std::clamp(n, 0, kCap);
    BattingShowFitted(obj, m_bindings, value, kCap);
    BattingShowPanel(obj);
}

// A hidden panel starts again from 0, so it shows the points gathered since it came up and not the
// game's total. While it is up, further points raise the target and the count carries on from
// where it is.
void MGBattingGetPointInfo::Add(int32_t n) {
    timer = kHoldTime;
    if (!shown) {
        shown = true;
        value = 0;
        target = std::clamp(n, 0, kCap);
        if (obj != nullptr) obj->SetPosition(m_x, 0.0f);
        BattingShowFitted(obj, m_bindings, value, target);
        BattingShowPanel(obj);
        return;
    }
    target = std::min(target + std::max(n, 0), kCap);
}

// The hold time runs down only once the count has arrived. It is refilled on each counting step,
// so the final number stays for the whole of kHoldTime.
void MGBattingGetPointInfo::Update(float step) {
    if (value == target) {
        if (!shown) return;
        timer -= step;
        if (timer <= 0.0f) {
            shown = false;
            BattingHidePanel(obj);
        }
        return;
    }
    timer = kHoldTime;
    BattingCountUp(value, target);
    BattingShowFitted(obj, m_bindings, value, target);
}

// ---- the panels

MGBattingPanels::MGBattingPanels() = default;
MGBattingPanels::~MGBattingPanels() = default;

CSEObj* MGBattingPanels::MainObj(int32_t n) const { return mainLayout != nullptr ? mainLayout->GetObj(n) : nullptr; }

CSEObj* MGBattingPanels::RankingObj(int32_t n) const {
    return rankingLayout != nullptr ? rankingLayout->GetObj(n) : nullptr;
}

// A layout that exists but is not built counts as missing. Binding again on each show picks it up
// once it is ready, and also renews the pointers held by the two sub-panels.
void MGBattingPanels::Bind() {
    const MGBattingResource* r = g_Batting.resource;
    CCSEObjAll* main = r != nullptr ? r->Layout(34) : nullptr;
    CCSEObjAll* ranking = r != nullptr ? r->Layout(35) : nullptr;
    mainLayout = main != nullptr && main->IsBuilt() ? main : nullptr;
    rankingLayout = ranking != nullptr && ranking->IsBuilt() ? ranking : nullptr;
    backL.Bind(mainLayout);
    getPointInfo.Bind(mainLayout);
}

void MGBattingPanels::ShowThrown(int32_t balls) {
    Bind();
    thrownShown = true;
    ballCount = ballsLeft = balls;
    backL.SetCount(balls);
}

void MGBattingPanels::ShowBallsLeft(int32_t n) {
    ballsLeft = n;
    backL.SetCount(n);
}

void MGBattingPanels::HideThrown() {
    thrownShown = false;
    backL.Hide();
}

// Zero or negative points reset the total and both panels. Otherwise the capped total goes to the
// score at once, while the points panel gets just the new points.
void MGBattingPanels::ShowPoints(int32_t points, int32_t multiplier) {
    Bind();
    pointsShown = points;
    pointsMultiplier = multiplier > 1 ? multiplier : 1;
    ++pointsShows;
    if (points <= 0) {
        getPointInfo.Set(scoreTotal = 0);
        backL.SetScoreTarget(0, 0);
        return;
    }
    scoreTotal = std::min(scoreTotal + points, MGBattingGetPointInfo::kCap);
    backL.SetScoreTarget(scoreTotal, 0);
    // With a multiplier the popup keeps the points, and Update passes them on when it closes.
    // Adding them here as well would count them twice.
    if (multiplier > 1) ShowPopup(multiplier, points);
    else getPointInfo.Add(points);
}

void MGBattingPanels::ShowPopup(int32_t multiplier, int32_t points) {
    CSEObj* obj = MainObj(kPopupObject);
    if (popupShown) {
        // Points won while the popup is up are added to it, but its timer is not restarted. The
        // sum is handed over 30 after the first hit, however many follow.
        popupPoints += points;
    } else {
        popupPoints = points;
        popupTimer = kPopupTime;
    }
    popupShown = true;
    if (obj == nullptr) return;
    obj->SetPosition(640.0f, 0.0f);
    // Multiplier 2 is time 0, 11 is time 9, and 12 wraps to 0. The added 10 matters only below 2,
    // where the remainder would be negative.
    obj->SetNodeTime(kPopupMultiplierNode, static_cast<float>(((multiplier - 2) % 10 + 10) % 10));
    BattingShowPanel(obj);
}

// Leaves the panel without a time limit; it stays up until SetPitchDisplayTime or HidePitchInfo is
// called.
void MGBattingPanels::ShowPitchPanel() {
    Bind();
    pitchTimer = 0.0f;
    pitchTimed = false;
    pitchInfoShown = true;
    BattingShowPanel(MainObj(kPitchObject));
}

void MGBattingPanels::SetPitchKind(int32_t kind) {
    pitchKind = kind >= 0 && kind < 3 ? kind : 0;
    if (CSEObj* obj = MainObj(kPitchObject))
        for (int32_t i = 0; i < 3; ++i) obj->SetNodeHidden(kPitchKindNodes[i], i == pitchKind ? 0 : 1);
}

// Drops the fraction and starts the display at 0, from where Update counts it up.
void MGBattingPanels::SetPitchSpeed(float speed) {
    pitchSpeed = 0;
    pitchSpeedTarget = std::max(static_cast<int32_t>(speed), 0);
    BattingShowDigits(MainObj(kPitchObject), kPitchSpeedNodes, MGBattingDigits::kThree, pitchSpeed);
}

void MGBattingPanels::SetPitchDisplayTime(float frames) {
    pitchTimer = frames;
    pitchTimed = true;
}

void MGBattingPanels::ShowPitchInfo(int32_t type) {
    pitchInfoType = type;
    const MGBattingResource* r = g_Batting.resource;
    const MGBattingPitchType* row =
        r != nullptr && type >= 0 && type < r->pitchTypes.count ? &r->pitchTypes.rows[type] : nullptr;
    // Comes before the setters because it binds the layout they draw into and clears the timer.
    // Setting the display time earlier would be undone here.
    ShowPitchPanel();
    SetPitchKind(row != nullptr ? row->displayType : 0);
    // A random point in the row's speed range: with low 140, high 150 and f = 0.5 the panel shows
    // 145. An unknown type gets speed 0 and kind 0.
    const float f = static_cast<float>(Random15()) / 32767.0f;
    SetPitchSpeed(row != nullptr ? row->shownLow + (row->shownHigh - row->shownLow) * f : 0.0f);
    SetPitchDisplayTime(kPitchDisplayTime);
}

void MGBattingPanels::HidePitchInfo() {
    pitchInfoShown = false;
    pitchTimed = false;
    BattingHidePanel(MainObj(kPitchObject));
}

// An unknown course returns false before any state is touched. Otherwise the score starts at 0
// with the rank marks hidden; both the rank and the record notice wait until the count arrives.
bool MGBattingPanels::OpenResult(int32_t course, int32_t points, bool newRecord, int32_t rank) {
    if (course < 0 || course > 3) return false;
    Bind();
    resultOpen = true;
    resultPage = 0;
    resultPages = 1;
    resultCourse = course;
    resultPoints = std::clamp(points, 0, MGBattingGetPointInfo::kCap);
    // recordFlag is cleared when the result closes, while resultNewRecord keeps the outcome.
    resultNewRecord = recordFlag = newRecord;
    resultRank = rank;
    resultShown = 0;
    resultArrived = false;
    if (CSEObj* obj = MainObj(kResultObject)) {
        for (int32_t k = 0; k < 4; ++k) obj->SetNodeHidden(kResultKindNodes[k], k == course ? 0 : 1);
        for (uint32_t node : kResultRankNodes) obj->SetNodeHidden(node, 1);
        BattingShowDigits(obj, kResultDigitNodes, MGBattingDigits::kFour, resultShown);
        BattingShowPanel(obj);
    }
    if (g_Batting.sound != nullptr) g_Batting.sound->PlayCue(kBattingCueResult, {});
    // Zero points have nothing to count, so the arrival happens here and not in the next Update.
    if (resultShown == resultPoints) ResultArrived();
    return true;
}

// Runs once per result: both Update and JumpResultToTarget check resultArrived before calling it,
// so the record cue is not repeated.
void MGBattingPanels::ResultArrived() {
    resultArrived = true;
    CSEObj* obj = MainObj(kResultObject);
    if (recordFlag) {
        BattingShowPanel(MainObj(kRecordObject));
        if (g_Batting.sound != nullptr) g_Batting.sound->PlayCue(kBattingCueRecord, {});
    }
    // A rank outside 0 to 3 leaves all the marks hidden.
    if (obj != nullptr && resultRank >= 0 && resultRank < 4) obj->SetNodeHidden(kResultRankNodes[resultRank], 0);
    BattingShowDigits(obj, kResultDigitNodes, MGBattingDigits::kFour, resultShown);
}

void MGBattingPanels::JumpResultToTarget() {
    if (!resultOpen || resultArrived) return;
    resultShown = resultPoints;
    ResultArrived();
}

void MGBattingPanels::CloseResult() {
    resultOpen = false;
    BattingHidePanel(MainObj(kResultObject));
    if (recordFlag) BattingHidePanel(MainObj(kRecordObject));
    recordFlag = false;
}

// OpenResult sets one page, so the first call after it closes the result and returns false.
bool MGBattingPanels::NextResultPage() {
    if (++resultPage < resultPages) return true;
    CloseResult();
    return false;
}

void MGBattingPanels::ShowRanking() {
    Bind();
    if (rankingShown) return;
    // Set before the counter is looked up, so a missing counter is not tried again until
    // HideRanking clears the flag.
    rankingShown = true;
    CSEObj* counter = RankingObj(kRankingCounterObject);
    if (counter == nullptr) return;
    if (CSEObj* anchor = RankingObj(kRankingAnchorObject)) {
        // Starts with the counter's own position, which is what it keeps if evaluating the anchor
        // writes nothing here.
        float at[2] = {counter->m_x, counter->m_y};
        anchor->AttachNodePosition(kRankingAnchorNode, at, 1);
        anchor->Evaluate();
        counter->SetPosition(at[0], at[1]);
    }
    BattingShowPanel(counter);
}

void MGBattingPanels::SetRankingText(int32_t points) { std::snprintf(rankingText, sizeof rankingText, "%d", points); }

void MGBattingPanels::HideRanking() {
    if (!rankingShown) return;
    rankingShown = false;
    BattingHidePanel(RankingObj(kRankingCounterObject));
}

void MGBattingPanels::UpdateAimCursor(const CCameraBase* camera, float aimX, float aimY) {
    CSEObj* cursor = MainObj(kAimCursorObject);
    if (cursor == nullptr) return;
    // Without the aiming camera in use there is no view to project through, so the cursor is
    // hidden.
    if (camera == nullptr || camera->IsCurrent() == 0) {
        aimShown = 0;
        cursor->SetHidden(1);
        return;
    }
    // The aim lies on the view plane at depth -1; the projection takes rows (x, y, z, 1).
    const float* p = camera->m_projection;
    const float v[4] = {aimX, aimY, -1.0f, 1.0f};
    float clip[4];
    for (int32_t j = 0; j < 4; ++j) clip[j] = v[0] * p[j] + v[1] * p[4 + j] + v[2] * p[8 + j] + v[3] * p[12 + j];
    // A zero w is replaced by 1 to avoid dividing by it.
    const float w = clip[3] != 0.0f ? clip[3] : 1.0f;
    float bx = 0.0f, by = 0.0f;
    Brix::get_letterbox_size(&bx, &by, true);
    // Maps the range -1 to 1 onto a 1280 x 720 layout, widened by the letterbox size, with y
    // turned to point down. With no letterbox, (0.5, 0.5) lands at (960, 180).
    cursor->SetPosition(640.0f + clip[0] / w * (640.0f + bx), 360.0f - clip[1] / w * (360.0f + by));
    cursor->SetHidden(0);
    aimShown = 1;
}

void MGBattingPanels::Update(float step) {
    // While targets are not shown the cursor is left as it was, neither moved nor hidden.
    if (g_Batting.game != nullptr && g_Batting.showTargets) {
        const MGBattingCamTargeting* camera = g_Batting.game->targeting;
        UpdateAimCursor(camera, camera != nullptr ? camera->aimX : 0.0f, camera != nullptr ? camera->aimY : 0.0f);
    }
    backL.Update();
    getPointInfo.Update(step);
    if (popupShown) {
        popupTimer -= step;
        if (popupTimer <= 0.0f) {
            popupShown = false;
            BattingHidePanel(MainObj(kPopupObject));
            // The points panel has already had its update in this call, so it starts counting
            // these points in the next one.
            getPointInfo.Add(popupPoints);
            popupPoints = 0;
        }
    }
    if (pitchInfoShown) {
        if (pitchTimed) {
            pitchTimer -= step;
            if (pitchTimer <= 0.0f) HidePitchInfo();
        }
        if (pitchSpeed != pitchSpeedTarget) {
            BattingCountUp(pitchSpeed, pitchSpeedTarget);
            BattingShowDigits(MainObj(kPitchObject), kPitchSpeedNodes, MGBattingDigits::kThree, pitchSpeed);
        }
    }
    // The last step goes through ResultArrived, which draws the final digits itself.
    if (resultOpen && !resultArrived) {
        BattingCountUp(resultShown, resultPoints);
        if (resultShown == resultPoints) ResultArrived();
        else BattingShowDigits(MainObj(kResultObject), kResultDigitNodes, MGBattingDigits::kFour, resultShown);
    }
}

void MGBattingPanels::Draw() {
    if (swingHint) {
        // Submitted anew on each Draw while the hint is on.
        CSpriteCommand hint;
        hint.SetParam(0, kSwingHintSprite);
        hint.Submit();
    }
    CSEObj* counter = RankingObj(kRankingCounterObject);
    if (!rankingShown || counter == nullptr || g_pFont == nullptr) return;
    counter->SetupFontFromNode(kRankingFontNode, 0);
    // Follows the setup from the node, so this size is the one in force for the print.
    g_pFont->SetSize(kRankingFontSize);
    g_pFont->Printf("%s", rankingText);
}
