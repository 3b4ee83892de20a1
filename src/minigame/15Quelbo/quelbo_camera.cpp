/*
 * Turns each request for a shot into the motion of two look-at moves and a blend between them. A
 * shot method picks authored points, mirrors them for one contestant, sets the view state and
 * starts a move; Update then advances the blend and both moves and hands the result to the camera
 * and the action manager's cross fade. With two views on, move 0 drives the camera and move 1 the
 * cross fade; with one view, ActiveMove says which move is seen. Leaving two views also drops a
 * running blend, so a shot that needs a blend has to set the views first and start the blend
 * afterwards.
 */
#include "src/minigame/15Quelbo/quelbo_camera.h"

#include <cmath>

#include "src/action/action_manager.h"
#include "src/fighter/fighter_math.h"
#include "src/minigame/15Quelbo/quelbo_2d_base.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_player_base.h"

namespace mng_quelbo {

namespace {

// Angles are 16-bit fractions of a turn: 16384 is a quarter turn, and a heading of 3200 is about
// 17.6 degrees.
constexpr float kAngleToRadians = 2.0f * 3.14159265358979f / 65536.0f;
constexpr SCamVec kInitialTarget{0.0f, 1.75f, 5.6f};
constexpr SCamVec kInitialEye{0.0f, 1.75f, 6.6f};
// A shot point stores no eye: EyeOf puts it one unit from the target. With both angles 0 it lies
// at z + 1, so kCentre yields the same framing as kInitialTarget and kInitialEye.
constexpr SShotPoint kBoardFirst{{0.0f, 1.9f, 12.7f}, 0, 0};
constexpr SShotPoint kBoardLater{{0.0f, 1.9f, 8.4f}, 0, 0};
constexpr SShotPoint kCentre{{0.0f, 1.75f, 5.6f}, 0, 0};
constexpr SShotPoint kPullBackFrom{{-1.0f, 1.88f, 3.94f}, 2432, 0};
constexpr SShotPoint kPullBackTo{{-1.12f, 1.58f, 1.65f}, 2432, 0};
constexpr SShotPoint kContestantFrom{{1.57f, 2.28f, 6.74f}, 2560, 0};
constexpr SShotPoint kContestantTo{{-1.2f, 1.62f, 1.3f}, 3584, 0};
constexpr SShotPoint kPreset{{-0.79f, 1.46f, 1.38f}, 3200, 0};
constexpr SShotPoint kSide{{-1.2f, 1.5f, 2.0f}, 0, 0};
constexpr SShotPoint kBothFrom{{-1.65f, 1.4f, 0.9f}, 0, 0};
constexpr SShotPoint kBothTo{{-0.9f, 1.5f, 2.8f}, 0, 0};
constexpr SShotPoint kSideAlt{{-1.4f, 1.5f, 1.4f}, 0, 0};
constexpr SShotPoint kCloseFrom{{-0.85f, 1.5f, 2.0f}, 1280, 0};
constexpr SShotPoint kCloseTo{{-0.5f, 1.5f, 2.6f}, 1280, 0};
constexpr SShotPoint kBothCloseFrom{{-1.0f, 1.45f, 1.6f}, 1024, 0};
constexpr SShotPoint kBothCloseTo{{-0.7f, 1.5f, 2.2f}, 1024, 0};
constexpr SShotPoint kOrbit{{1.5f, 1.35f, 1.0f}, 13184, 0};
constexpr SShotPoint kOrbitAltKind0{{1.1f, 1.35f, 1.0f}, 13184, 0};
constexpr SShotPoint kOrbitAltKind1[3] = {{{1.05f, 1.35f, 1.0f}, 13184, 0},
                                          {{1.1f, 1.35f, 1.0f}, 62336, 0},
                                          {{1.2f, 1.35f, 1.0f}, 62336, 0}};
constexpr SShotPoint kAnswerFrom{{0.8f, 1.5f, 2.9f}, 0, 0};
constexpr SShotPoint kAnswerTo{{-0.8f, 1.5f, 2.9f}, 0, 0};
constexpr SShotPoint kPressEnd{{-1.818f, 1.357f, 0.605f}, 256, 1024};
constexpr SShotPoint kJudgeFrom{{1.7f, 1.3f, 5.6f}, 2560, 1280};
constexpr SShotPoint kJudgeTo{{-0.75f, 1.6f, 1.5f}, 3200, 0};
constexpr SShotPoint kSideQuick{{0.8f, 1.5f, 2.9f}, 0, 0};
constexpr SShotPoint kStage{{0.0f, 1.8f, 5.6f}, 0, 0};
constexpr SShotPoint kFinal{{0.0f, 1.25f, 0.9f}, 0, 0};

// A round-result framing: the contestant's light, a start and an end point and the duration.
struct SRoundResultShot {
    // Holds for contestant 0 like the points; ShotRoundResult negates x for contestant 1.
    float light[3];
    SShotPoint from, to;
    float seconds;
};
// By model kind and reaction band (big lead, lead, level, behind, far behind); authored for contestant 0.
constexpr SRoundResultShot kRoundResultShots[2][5] = {
    {{{-0.6f, -0.3f, -0.74f}, {{-2.0f, 1.5f, 1.2f}, 65280, 60800}, {{-2.1f, 1.4f, 0.8f}, 65280, 1792}, 2.0f},
     {{-0.6f, -0.3f, -0.74f}, {{-2.0f, 1.5f, 1.0f}, 512, 2944}, {{-2.1f, 1.45f, 0.7f}, 1280, 2944}, 1.5f},
     {{0.0f, -0.4f, -0.92f}, {{0.0f, 1.6f, 2.5f}, 0, 0}, {{0.0f, 1.5f, 1.5f}, 0, 0}, 1.0f},
     {{-0.6f, -0.3f, -0.74f}, {{-2.0f, 1.3f, 1.1f}, 64000, 4096}, {{-2.1f, 1.2f, 0.8f}, 64000, 62720}, 1.5f},
     {{-0.6f, -0.3f, -0.74f}, {{-2.0f, 1.2f, 1.2f}, 64000, 62720}, {{-2.05f, 1.1f, 0.9f}, 64000, 4096}, 2.0f}},
    {{{-0.6f, -0.3f, -0.74f}, {{-2.0f, 1.45f, 1.2f}, 65280, 60800}, {{-2.1f, 1.35f, 0.8f}, 65280, 1792}, 2.0f},
     {{-0.6f, -0.3f, -0.74f}, {{-2.0f, 1.45f, 1.0f}, 512, 2944}, {{-2.1f, 1.4f, 0.7f}, 1280, 2944}, 1.5f},
     {{0.0f, -0.4f, -0.92f}, {{0.0f, 1.55f, 2.5f}, 0, 0}, {{0.0f, 1.45f, 1.5f}, 0, 0}, 1.0f},
     {{-0.6f, -0.3f, -0.74f}, {{-2.0f, 1.25f, 1.1f}, 64000, 4096}, {{-2.1f, 1.15f, 0.8f}, 64000, 62720}, 1.5f},
     {{-0.6f, -0.3f, -0.74f}, {{-2.0f, 1.15f, 1.2f}, 64000, 62720}, {{-2.05f, 1.05f, 0.9f}, 64000, 4096}, 2.0f}}};

// Only StepInterpolate asks this, so blends and fades keep running while the moves stand still.
bool MovesFrozen() { return g_pActionManager != nullptr && g_pActionManager->m_gameMode == CQuelboCamera::kFrozenGameMode; }

SCamVec Add(const SCamVec& a, const SCamVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
SCamVec Scaled(const SCamVec& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
SCamVec Minus(const SCamVec& a, const SCamVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

bool QuizTwoPlayer() { return g_pQuelboApp != nullptr && g_pQuelboApp->TwoPlayer != 0; }

// Without a match or a player the contestant's low bit stands in, so callers still get a usable
// kind.
int32_t ModelKindOf(int32_t i) {
    CPlayerBase* p = g_pQuelboApp != nullptr ? g_pQuelboApp->GetPlayer(i) : nullptr;
    return p != nullptr ? p->ModelKind() : (i & 1);
}

}  // namespace

// ---- one move

SCameraMove::SCameraMove() {
    Steps.owner = this;
    Steps.Go(&SCameraMove::StepInitial);
}

// Runs at the first Run unless MoveTo or GlideTo has replaced it. A lone CutTo before that would
// be overwritten here, because CutTo leaves the step machine as it is.
void SCameraMove::StepInitial() {
    Target = EndTarget = kInitialTarget;
    Eye = EndEye = kInitialEye;
    Steps.Stop();
}

void SCameraMove::StepInterpolate() {
    // Leaves before Time advances, so a frozen move later resumes from the same place.
    if (MovesFrozen()) return;
    Time += Rate;
    Target = Add(Target, TargetStep);
    Eye = Add(Eye, EyeStep);
    if (Time >= 1.0f) {
        // The end points are assigned outright, which removes the rounding error gathered by
        // adding the steps frame after frame.
        Target = EndTarget;
        Eye = EndEye;
        Steps.Stop();
    }
}

// Changes the place only. An interpolation under way would carry on with its old steps and end at
// its old goal, so the shots follow a cut with MoveTo or GlideTo.
void SCameraMove::CutTo(const SCamVec& target, const SCamVec& eye) {
    Target = target;
    Eye = eye;
}

// Starts from wherever the move is now, even in the middle of another move. At 60 frames per
// second, 0.25 seconds gives 15 frames and a Rate of 1/15, and each frame adds a fifteenth of the
// distance.
void SCameraMove::MoveTo(const SCamVec& target, const SCamVec& eye, float seconds) {
    StartTarget = Target;
    EndTarget = target;
    EndEye = eye;
    Time = 0.0f;
    const float frames = seconds * QuelboFrameRate();
    // Catches a duration of 0 as well as anything shorter than a frame, and so keeps the division
    // below from a zero.
    if (frames < 1.0f) {
        // A cut: the move ends where it starts.
        Target = target;
        Eye = eye;
        Rate = 1.0f;
        TargetStep = EyeStep = SCamVec{};
        // Stopping also ends an earlier interpolation, which would otherwise pull the view away
        // from the cut.
        Steps.Stop();
        return;
    }
    Rate = 1.0f / frames;
    TargetStep = Scaled(Minus(target, Target), Rate);
    EyeStep = Scaled(Minus(eye, Eye), Rate);
    Steps.Go(&SCameraMove::StepInterpolate);
}

// Same as MoveTo but counted in frames, so its length does not depend on the frame rate. Fewer
// than one frame becomes a cut.
void SCameraMove::GlideTo(const SCamVec& target, const SCamVec& eye, int32_t frames) {
    if (frames < 1) return MoveTo(target, eye, 0.0f);
    StartTarget = Target;
    EndTarget = target;
    EndEye = eye;
    Time = 0.0f;
    Rate = 1.0f / float(frames);
    TargetStep = Scaled(Minus(target, Target), Rate);
    EyeStep = Scaled(Minus(eye, Eye), Rate);
    Steps.Go(&SCameraMove::StepInterpolate);
}

// ---- the camera

CQuelboCamera::CQuelboCamera() {
    SetFov(1.0f);
    BlendSteps.owner = this;
}

// Switches the action manager's cross fade off if this camera still has two views on.
CQuelboCamera::~CQuelboCamera() { SetTwoViews(0); }

// Tilts a unit vector by the pitch, then turns it about the vertical axis by the heading. The
// distance to the target is thus fixed, and a shot comes nearer only by moving its target.
SCamVec CQuelboCamera::EyeOf(const SShotPoint& p) {
    const float pitch = float(p.pitch & 0xFFFF) * kAngleToRadians;
    Vec4f v;
    v.y = std::sin(pitch);
    v.z = std::cos(pitch);
    const Vec4f turned = RotateVectorY16(v, p.heading & 0xFFFF);
    return {p.target.x + turned.x, p.target.y + turned.y, p.target.z + turned.z};
}

// Pitch and height stay as they are. The mask keeps the turned heading in 16 bits: 2432 becomes
// 63104, and 0 stays 0.
SShotPoint CQuelboCamera::Mirrored(SShotPoint p, bool mirror) {
    if (mirror) {
        p.target.x = -p.target.x;
        // Mirroring negates x of the eye as well: the heading turns the other way.
        p.heading = -p.heading & 0xFFFF;
    }
    return p;
}

// Does nothing when one view is already on, so repeated shots do not restart the cross fade.
// ActiveMove is left alone; callers that need move 0 on screen set it themselves.
void CQuelboCamera::Single() {
    if (TwoViews == 0) return;
    TwoViews = 0;
    BlendSteps.Clear();
    if (g_pActionManager != nullptr) g_pActionManager->StartCameraCrossFade(2, 0.0f, 0);
}

void CQuelboCamera::SingleOnFirstMove() {
    Single();
    // An orbit leaves the pressing contestant's move shown; a shot of move 0 takes the view back, or it would
    // be worked out and never seen.
    ActiveMove = 0;
}

// The cross fade is started only on the change from one view to two; later calls just set the
// blend.
void CQuelboCamera::TwoViewsOn(float blend) {
    if (TwoViews == 0) {
        TwoViews = 1;
        if (g_pActionManager != nullptr) g_pActionManager->StartCameraCrossFade(2, 0.0f, 1);
    }
    if (g_pActionManager != nullptr) {
        // Full alpha again, since a dissolve cut short would leave it partly faded.
        g_pActionManager->m_crossFadeAlpha = 255;
        g_pActionManager->m_crossFadeBlend = blend;
    }
}

// Without a start point the move continues from its present framing. Both ends become eye
// positions before the move starts, so the eye travels in a straight line and not around the
// target.
void CQuelboCamera::Shoot(int32_t move, const SShotPoint* from, const SShotPoint& to, float seconds, bool mirror) {
    SCameraMove& m = Moves[move & 1];
    if (from != nullptr) {
        const SShotPoint f = Mirrored(*from, mirror);
        m.CutTo(f.target, EyeOf(f));
    }
    const SShotPoint t = Mirrored(to, mirror);
    m.MoveTo(t.target, EyeOf(t), seconds);
}

// Fades the cross-fade view out over move 0. At 5 per second, FadeLevel takes 0.2 seconds from 1
// to 0, and StepFadeOut then returns to one view.
void CQuelboCamera::Dissolve() {
    TwoViewsOn(0.0f);
    FadeLevel = 1.0f;
    BlendSteps.Go(&CQuelboCamera::StepFadeOut);
}

// Brings the blend to an even half. Speed is a positive rate per second, as StepBlendPreset works
// out the direction; from 0 at speed 2 it takes 0.25 seconds. Speed 0 sets the half at once.
void CQuelboCamera::PresetRamp(float from, float speed) {
    BlendFrom = from;
    BlendSpeed = speed;
    BlendTo = 0.5f;
    if (g_pActionManager != nullptr) g_pActionManager->m_crossFadeBlend = speed == 0.0f ? 0.5f : from;
    if (speed != 0.0f) BlendSteps.Go(&CQuelboCamera::StepBlendPreset);
}

void CQuelboCamera::ShotRoundStart() {
    Single();
    ActiveMove = 0;
    // Lets the next ShotPresetPair choose its move afresh.
    PairLocked = 0;
    for (SCameraMove& m : Moves) {
        m.CutTo(kInitialTarget, kInitialEye);
        // The zero-length move stops a running interpolation and sets the end points too, which
        // the cut alone would not do.
        m.MoveTo(kInitialTarget, kInitialEye, 0.0f);
    }
}

void CQuelboCamera::ShotQuestionPhase() {
    Single();
    ActiveMove = 0;
    PairLocked = 0;
    // Both moves get the board framing, so a later shot without a start point begins there
    // whichever move it uses.
    for (int32_t i = 0; i < 2; ++i) Shoot(i, nullptr, kBoardFirst, 0.0f, false);
}

void CQuelboCamera::ShotQuestion(int32_t notFirst) {
    SingleOnFirstMove();
    Shoot(0, notFirst != 0 ? &kBoardLater : &kBoardFirst, kCentre, 0.25f, false);
}

void CQuelboCamera::ShotPullBack() {
    SingleOnFirstMove();
    Shoot(0, &kPullBackFrom, kPullBackTo, 1.5f, false);
}

void CQuelboCamera::ShotContestant(int32_t i) {
    SingleOnFirstMove();
    Shoot(0, &kContestantFrom, kContestantTo, 0.4f, i == 1);
}

void CQuelboCamera::ShotPreset(int32_t mirror, int32_t) {
    SingleOnFirstMove();
    Shoot(0, nullptr, kPreset, 1.0f / 3.0f, mirror != 0);
}

// When two views are already on, the argument is ignored and the contestant's own move is used.
// Otherwise the blend starts at 0 for contestant 0 or 1 for contestant 1 and ramps to a half, or,
// with one view, move 0 takes the shot.
void CQuelboCamera::ShotPresetTwoViews(int32_t i, int32_t twoViews) {
    int32_t move = i & 1;
    if (TwoViews == 0) {
        if (twoViews != 0) {
            TwoViewsOn(i == 0 ? 0.0f : 1.0f);
            PresetRamp(i == 0 ? 0.0f : 1.0f, 2.0f);
        } else {
            Single();
            ActiveMove = 0;
            move = 0;
        }
    }
    Shoot(move, nullptr, kPreset, 1.0f / 3.0f, i == 1);
}

// The first call after a round start or question phase fixes ActiveMove. With one view, later
// calls for either contestant steer that same move, so the picture glides across instead of
// switching moves.
void CQuelboCamera::ShotPresetPair(int32_t i, int32_t twoViews, float seconds) {
    if (PairLocked == 0) {
        PairLocked = 1;
        ActiveMove = i & 1;
    }
    // Passes the current blend back in, so a ramp under way does not jump.
    if (twoViews != 0) TwoViewsOn(g_pActionManager != nullptr ? g_pActionManager->m_crossFadeBlend : 0.5f);
    const int32_t move = twoViews != 0 ? (i & 1) : ActiveMove;
    const float x = i == 0 ? -1.2f : 1.2f;
    Moves[move].MoveTo({x, 1.35f, 2.0f}, {x, 1.35f, 3.0f}, seconds);
}

void CQuelboCamera::ShotSideTwoViews(int32_t i) {
    TwoViewsOn(0.5f);
    Shoot(i, nullptr, kSide, 0.6666667f, i == 1);
}

void CQuelboCamera::ShotBothTwoViews() {
    TwoViewsOn(0.5f);
    for (int32_t i = 0; i < 2; ++i) Shoot(i, &kBothFrom, kBothTo, 0.6666667f, i == 1);
}

void CQuelboCamera::ShotSideTwoViewsAlt(int32_t i) {
    TwoViewsOn(0.5f);
    Shoot(i, nullptr, kSideAlt, 0.6666667f, i == 1);
}

void CQuelboCamera::ShotCloseUp(int32_t i) {
    // With one view the shot goes to the move on screen, whichever contestant it frames.
    Shoot(TwoViews != 0 ? i : ActiveMove, &kCloseFrom, kCloseTo, 0.1f, i == 1);
}

void CQuelboCamera::ShotCloseUpSingle(int32_t i) {
    Single();
    Shoot(ActiveMove == 0 ? 0 : i, &kCloseFrom, kCloseTo, 0.1f, i == 1);
}

void CQuelboCamera::ShotBothCloseTwoViews() {
    TwoViewsOn(0.5f);
    for (int32_t i = 0; i < 2; ++i) Shoot(i, &kBothCloseFrom, kBothCloseTo, 0.2f, i == 1);
}

// Shows the contestant's own move and leaves ActiveMove there, which is why the shots for move 0
// reset it.
void CQuelboCamera::ShotOrbit(int32_t i, int32_t variant, int32_t alternative) {
    ActiveMove = i & 1;
    if (!QuizTwoPlayer() && i == 1) TwoViewsOn(kBlendHigh);
    SShotPoint point = kOrbit;
    // Only the second set varies by variant: negative values take entry 0, others wrap, so 4 takes
    // entry 1.
    if (alternative != 0) point = ModelKindOf(i) == 0 ? kOrbitAltKind0 : kOrbitAltKind1[variant < 0 ? 0 : variant % 3];
    SShotPoint from = point;
    // The slide runs outwards for both: with kOrbit, x goes from 0.8 to 1.5 for contestant 1 and,
    // mirrored, from -0.8 to -1.5 for contestant 0.
    from.target.x -= 0.7f;
    // Authored at +x: contestant 0 takes the mirrored shot.
    Shoot(i, &from, point, 0.15f, i == 0);
}

// In the two-player game the blend leans to one end for each contestant. In the one-player game an
// orbit of contestant 0 keeps the views as they are.
void CQuelboCamera::ShotOrbitBoth(int32_t i, int32_t variant, int32_t alternative) {
    ShotOrbit(i, variant, alternative);
    if (QuizTwoPlayer())
        TwoViewsOn(i == 1 ? kBlendHigh : kBlendLow);
    else if (i == 1)
        TwoViewsOn(kBlendHigh);
}

void CQuelboCamera::ShotAnswer(int32_t i) {
    SingleOnFirstMove();
    Shoot(0, &kAnswerFrom, kAnswerTo, 0.3333333f, i == 1);
    // Has to come last: SingleOnFirstMove would end the two views and clear the fade.
    Dissolve();
}

// Places the view at the fraction a / span of the way from the centre to kPressEnd, as a cut, so
// the motion comes from repeated calls with a growing a. A b below 6 counts as 5: a = 2 and b = 3
// give 0.4, and x = -0.727 for contestant 0.
void CQuelboCamera::ShotPressTwoViews(int32_t i, int32_t a, int32_t b) {
    TwoViewsOn(0.5f);
    const float span = float(b < 6 ? 5 : b);
    const float k = float(a) / span;
    const SShotPoint from = Mirrored(kCentre, i == 1);
    const SShotPoint to = Mirrored(kPressEnd, i == 1);
    const SCamVec fromEye = EyeOf(from), toEye = EyeOf(to);
    SCameraMove& m = Moves[i & 1];
    m.CutTo(from.target, fromEye);
    m.MoveTo(Add(from.target, Scaled(Minus(to.target, from.target), k)), Add(fromEye, Scaled(Minus(toEye, fromEye), k)),
             0.0f);
}

void CQuelboCamera::ShotJudge(int32_t i) {
    SingleOnFirstMove();
    Shoot(0, &kJudgeFrom, kJudgeTo, 0.3333333f, i == 1);
}

// The framing of ShotPreset, reached slowly over two seconds.
void CQuelboCamera::ShotReveal(int32_t i) {
    SingleOnFirstMove();
    Shoot(0, nullptr, kPreset, 2.0f, i == 1);
}

void CQuelboCamera::ShotSideQuick(int32_t i) {
    SingleOnFirstMove();
    Shoot(0, nullptr, kSideQuick, 0.2f, i == 0);
}

void CQuelboCamera::ShotSideQuickDissolve(int32_t i) {
    ShotSideQuick(i);
    Dissolve();
}

void CQuelboCamera::ShotSideBoth(int32_t i) {
    Single();
    Shoot(i, &kBothFrom, kBothTo, 0.6666667f, i == 1);
}

void CQuelboCamera::ShotSideBothTwoViews() { TwoViewsOn(0.5f); }

void CQuelboCamera::ShotSideViews() { TwoViewsOn(0.5f); }

// Moves the contestant's own view and leaves the number of views and the blend untouched.
void CQuelboCamera::ShotSideGlide(int32_t i) {
    constexpr int32_t kSideGlideFrames = 10;
    const bool mirror = i == 1;
    const SShotPoint from = Mirrored(kBothFrom, mirror), to = Mirrored(kBothTo, mirror);
    SCameraMove& m = Moves[i & 1];
    m.CutTo(from.target, EyeOf(from));
    m.GlideTo(to.target, EyeOf(to), kSideGlideFrames);
}

void CQuelboCamera::ShotStage() {
    SingleOnFirstMove();
    Shoot(0, nullptr, kStage, 0.0f, false);
}

void CQuelboCamera::ShotFinal() {
    SingleOnFirstMove();
    Shoot(0, nullptr, kFinal, 0.6666667f, false);
}

void CQuelboCamera::ShotRoundResult(int32_t focus, int32_t kind, int32_t band) {
    SingleOnFirstMove();
    // Keeps the table index in range: -1 takes the first band and 7 the last.
    const int32_t w = band < 0 ? 0 : (band > 4 ? 4 : band);
    // A level score frames the focused contestant with its own model's draw entry.
    const SRoundResultShot& shot = kRoundResultShots[(w == 2 ? ModelKindOf(focus) : kind) & 1][w];
    const bool mirror = focus == 1;
    for (int32_t k = 0; k < 3; ++k) ResultLight[k] = shot.light[k];
    // The light is mirrored with the shot, so it falls on contestant 1 from the matching side.
    if (mirror) ResultLight[0] = -ResultLight[0];
    if (CPlayerBase* p = g_pQuelboApp != nullptr ? g_pQuelboApp->GetPlayer(focus) : nullptr)
        p->SetLightDirection(ResultLight);
    Shoot(0, &shot.from, shot.to, shot.seconds, mirror);
}

void CQuelboCamera::SetTwoViews(int32_t on) {
    if (on != 0)
        TwoViewsOn(g_pActionManager != nullptr ? g_pActionManager->m_crossFadeBlend : 0.5f);
    else
        Single();
}

// Needs two views. Flag 0 raises the blend to kBlendHigh, any other value lowers it to kBlendLow.
void CQuelboCamera::SwapViews(int32_t flag) {
    if (TwoViews == 0) return;
    BlendSteps.Go(flag == 0 ? &CQuelboCamera::StepBlendRise : &CQuelboCamera::StepBlendFall,
                  int32_t(std::floor(0.5f * QuelboFrameRate())));
}

void CQuelboCamera::StepBlendRise() {
    if (g_pActionManager == nullptr) return BlendSteps.Stop();
    float& b = g_pActionManager->m_crossFadeBlend;
    // A rate of one full blend per half second, 1/30 a frame at 60 frames per second; starting
    // partway, the limit is reached sooner.
    b += 1.0f / (0.5f * QuelboFrameRate());
    if (b >= kBlendHigh) {
        b = kBlendHigh;
        BlendSteps.Stop();
    }
}

void CQuelboCamera::StepBlendFall() {
    if (g_pActionManager == nullptr) return BlendSteps.Stop();
    float& b = g_pActionManager->m_crossFadeBlend;
    b -= 1.0f / (0.5f * QuelboFrameRate());
    if (b <= kBlendLow) {
        b = kBlendLow;
        BlendSteps.Stop();
    }
}

void CQuelboCamera::StepBlendPreset() {
    if (g_pActionManager == nullptr) return BlendSteps.Stop();
    float& b = g_pActionManager->m_crossFadeBlend;
    const float before = b;
    b += BlendSpeed * QuelboFrameTime() * (BlendFrom > BlendTo ? -1.0f : 1.0f);
    // The product is zero or negative once the blend has met or crossed its goal, from either
    // side. Going from 0.48 to 0.513 gives -0.02 times 0.013, so it settles on 0.5.
    if ((before - BlendTo) * (b - BlendTo) <= 0.0f) {
        b = BlendTo;
        BlendSteps.Stop();
    }
}

void CQuelboCamera::StepFadeOut() {
    FadeLevel -= 5.0f * QuelboFrameTime();
    // Twelve single-precision steps of 1/12 leave a trace above 0: that counts as faded.
    if (FadeLevel < 1e-4f) FadeLevel = 0.0f;
    if (g_pActionManager != nullptr) {
        const float level = std::floor(255.0f * FadeLevel);
        // The clamp comes before the cast because converting a float outside the range of uint8_t
        // is undefined.
        g_pActionManager->m_crossFadeAlpha = uint8_t(level < 0.0f ? 0.0f : (level > 255.0f ? 255.0f : level));
    }
    if (FadeLevel > 0.0f) return;
    if (g_pActionManager != nullptr) g_pActionManager->m_crossFadeBlend = 1.0f;
    Single();
    // Alpha returns to full only after the cross fade is off, ready for the next use without
    // bringing the faded view back.
    if (g_pActionManager != nullptr) g_pActionManager->m_crossFadeAlpha = 255;
    // Needed although Single clears the blend: Single returns early when the views are already
    // down to one.
    BlendSteps.Stop();
}

// The steps run before anything is copied, so a shot requested earlier in the frame already shows
// its first advance. Both moves run even when one is hidden, which keeps the other up to date for
// when it is shown.
void CQuelboCamera::Update() {
    BlendSteps.Run();
    Moves[0].Steps.Run();
    Moves[1].Steps.Run();
    auto put = [](float* out, const SCamVec& v) {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
    };
    // With two views ActiveMove has no say. After an orbit of contestant 1 with one view, it is 1
    // and move 1 fills the screen.
    const SCameraMove& main = Moves[TwoViews != 0 ? 0 : (ActiveMove & 1)];
    float target[3], eye[3];
    put(target, main.Target);
    put(eye, main.Eye);
    SetTarget(target);
    SetEye(eye);
    put(m_up, main.Up);
    // Tested after the blend has run, so a dissolve that ended in this frame no longer writes the
    // second view.
    if (TwoViews != 0 && g_pActionManager != nullptr) {
        const SCameraMove& second = Moves[1];
        g_pActionManager->m_crossFadeEye = {second.Eye.x, second.Eye.y, second.Eye.z};
        g_pActionManager->m_crossFadeTarget = {second.Target.x, second.Target.y, second.Target.z};
        g_pActionManager->m_crossFadeUp = {second.Up.x, second.Up.y, second.Up.z};
    }
}

}  // namespace mng_quelbo
