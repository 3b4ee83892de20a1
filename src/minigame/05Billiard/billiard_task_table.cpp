// The table task's turn: the chain of handlers from the first aim to the stroke, the start and end of a
// shot, and the rule-book detour.
#include "src/minigame/05Billiard/billiard_task_table.h"

#include <cmath>

#include "src/minigame/05Billiard/billiard_ball_iterator.h"
#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_match_screens.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_table_geometry.h"
#include "src/minigame/05Billiard/billiard_view_fit.h"
#include "src/mission/mt_random.h"

namespace mng_billiard {
namespace {

constexpr float kTurnPi = 3.14159265358979f;

// The generator is built on the first call and then shared by every table that reaches it, so its
// sequence runs on from one table to the next.
CMtRandom& FallbackRandom() {
    static CMtRandom random;
    return random;
}

}  // namespace

// The radius is set in all three ball arrays because RestoreState copies whole balls over Live,
// radius included. PairOrder starts as the plain order 0 to 15 and stays a permutation of it from
// here on.
CBilliardTaskTable::CBilliardTaskTable() : CBilliardTask(kTaskTable, 3) {
    ResetHandlers();
    BreakShot = 2;
    TableFlags = uint8_t(TableFlags & ~0x07);
    for (CBilliardBall& b : Live.balls) b.radius = BVec4::Splat(kBallRadius);
    for (CBilliardBall& b : SavedState.balls) b.radius = BVec4::Splat(kBallRadius);
    for (CBilliardBall& b : BallsBeforeShot) b.radius = BVec4::Splat(kBallRadius);
    for (uint8_t i = 0; i < 16; ++i) {
        Live.balls[i].Number = i;
        PairOrder[i] = i;
    }
}

// An index of 16 or more returns false and leaves both outputs untouched. The caller gets only the
// in-play, pocketed and cue-ball bits; other state bits are masked out. A null flags pointer asks
// for the position alone.
bool CBilliardTaskTable::GetBallView(uint32_t ball, float position[4], uint8_t* flags) const {
    if (ball >= 16) return false;
    const CBilliardBall& b = Live.balls[ball];
    position[0] = b.position.x;
    position[1] = b.position.y;
    position[2] = b.position.z;
    position[3] = b.position.w;
    if (flags != nullptr)
        *flags = uint8_t(b.StateFlags & (CBilliardBall::kInPlay | CBilliardBall::kPocketed | CBilliardBall::kCueBall));
    return true;
}

// The three pointers are borrowed, so what they point to must outlive its use here. Each falls
// back on its own: a table may have its own model and still take its tasks and random numbers from
// the scene.
void CBilliardTaskTable::Attach(const CBilliardModel* model, CBilliardTaskList* tasks, CMtRandom* random) {
    m_model = model;
    m_tasks = tasks;
    m_random = random;
}

// An attached model wins over the scene's. The scene is asked again on every call and nothing is
// cached, so callers must expect null while no scene or table manager exists.
const CBilliardModel* CBilliardTaskTable::Model() const {
    if (m_model != nullptr) return m_model;
    const CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr && scene->m_tableManager != nullptr ? scene->m_tableManager->GetModel() : nullptr;
}

CBilliardTaskList* CBilliardTaskTable::Tasks() const {
    if (m_tasks != nullptr) return m_tasks;
    const CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr ? scene->m_tasks : nullptr;
}

// The sources are tried in order: the attached generator, the running scene's, then the shared
// fallback. A caller therefore gets a usable generator even with no scene.
CMtRandom& CBilliardTaskTable::Random() {
    if (m_random != nullptr) return *m_random;
    if (CBilliardScene* scene = GetCurrentBilliardScene()) return scene->m_random;
    return FallbackRandom();
}

CBilliardTaskBase* CBilliardTaskTable::FindTask(int32_t id) const {
    CBilliardTaskList* tasks = Tasks();
    return tasks != nullptr ? tasks->Find(id) : nullptr;
}

// Without a model the answer is false, so the table is then treated as one with pockets.
bool CBilliardTaskTable::IsCaromTable() const {
    const CBilliardModel* model = Model();
    return model != nullptr && model->tableType == 1;
}

// No camera task counts as not done. The two states that wait on this therefore hold the turn
// until Update has found the camera task.
bool CBilliardTaskTable::CameraTransitionDone() const {
    return CameraTask != nullptr && CameraTask->IsTransitionDone();
}

// The view that frames the cue ball, the balls it may hit first and, as the view is pitched up, the pockets.
void CBilliardTaskTable::MakeFramingCamera(BilliardCameraRecord& out) const {
    constexpr float kFramingFov = 0.7853982f;
    const BVec4 cue = Live.balls[CueIndex & 15].position;
    const BVec4 target = Live.balls[Turn.TargetBall & 15].position;
    BVec4 look = (cue + target) * 0.5f;
    look.w = 0.0f;
    if (Turn.BreakCameraFlag != 0) look.x = 0.0f;
    // ViewPitch blends the elevation in radians: 0 gives 0.2006533, 1 gives 0.4, and 0.5 gives
    // about 0.3003.
    const float pitch = 0.2006533f + (0.4f - 0.2006533f) * ViewPitch;
    const BVec4 axis = Dir(ViewYaw) * std::cos(pitch) + BVec4{0.0f, std::sin(pitch), 0.0f, 0.0f};
    int32_t limits[4];
    GetGuideLimits(limits, IsCaromTable() ? kGameFourBall : kGameNineBall, false);
    const ViewMargins margins{limits[0], limits[1], limits[2], limits[3]};
    // The cue ball, every legal ball, then the six pocket centres (points without a radius).
    BVec4 points[1 + CBallNumberIterator::kCapacity + 6];
    int32_t balls = 0;
    // The fourth component carries the radius, so a ball is fitted by its outline and not just its
    // centre. The pocket points below set it to 0 for the same reason.
    points[balls++] = BVec4{cue.x, cue.y, cue.z, kBallRadius};
    if (Turn.LegalBalls != nullptr)
        for (uint32_t i = 0; i < Turn.LegalBalls->GetCount() && i < CBallNumberIterator::kCapacity; ++i) {
            const BVec4 b = Live.balls[Turn.LegalBalls->m_items[i] & 15].position;
            points[balls++] = BVec4{b.x, b.y, b.z, kBallRadius};
        }
    // The pockets are appended behind the balls, so one array serves both fits: the first `balls`
    // entries for the near distance, all entries for the wide one. Putting a pocket in earlier
    // would change the near fit.
    int32_t all = balls;
    for (int32_t pocket = 0; pocket < 6; ++pocket) {
        BVec4 c = GetPocketCenter(pocket);
        c.w = 0.0f;
        points[all++] = c;
    }
    // Both fits start far out on the line and come in until the first point touches the picture's edge.
    const BVec4 start = look + axis * 10.0f;
    const float near = std::fmin(Length3(FitViewDistance(points, balls, start, look, kFramingFov, margins) - look), 2.5f);
    const float wide = std::fmin(Length3(FitViewDistance(points, all, start, look, kFramingFov, margins) - look), 3.0f);
    // The near distance is kept between 0.5 and 2.5 and the wide one is at most 3, then ViewPitch
    // blends them. With near 1.2, wide 2.0 and ViewPitch 0.5 the eye stands 1.2 + 0.8 * 0.5 = 1.6
    // from the look point; a near fit of 0.3 would count as 0.5.
    const float e = std::fmax(0.5f, near);
    out.lookAt = look;
    out.eye = look + axis * (e + (wide - e) * ViewPitch);
    out.up[0] = 0.0f, out.up[1] = 1.0f, out.up[2] = 0.0f;
    out.fov = kFramingFov;
}

// The order of the tests is the priority: the stroke view beats the top view, which beats the lag
// view. A normal aim with two or more legal balls looks from behind the cue ball along ViewYaw;
// with fewer, or with the break camera flag set, the framing view is used.
void CBilliardTaskTable::MakeAimCamera(BilliardCameraRecord& view) const {
    const BVec4 ball = Live.balls[CueIndex & 15].position;
    if (StrokeFlag) {
        MakeLowCamera(view, ball, AimYaw + kTurnPi);
    } else if (Turn.ViewMode != nullptr && *Turn.ViewMode == 1) {
        MakeTopCamera(view);
    } else if (Turn.Mode == 0) {
        MakeBehindCamera(view, ball, AimYaw + kTurnPi, Turn.SpecialTurn != 0);
    } else if (Turn.LegalBalls != nullptr && Turn.LegalBalls->GetCount() >= 2 && Turn.BreakCameraFlag == 0) {
        MakeBehindCamera(view, ball, ViewYaw + kTurnPi, false);
        // Pitching the view up draws the eye back.
        const BVec4 away = view.eye - view.lookAt;
        const float length = Length3(away);
        // The scaling adds 1.5 * ViewPitch to the eye's distance without turning the view: at
        // length 1.0 and pitch 0.4 the factor is 1.6. The length test prevents a division by zero
        // when eye and look point coincide.
        if (length > 1e-6f) view.eye = view.lookAt + away * ((length + 1.5f * ViewPitch) / length);
    } else {
        MakeFramingCamera(view);
    }
}

// A transition of 15 frames from the view shown now (of one frame with the blend flag, which the aim uses to
// follow the stick); a snap starts it at its end and shows the end at once.
void CBilliardTaskTable::PlaceCamera(bool snap, bool blend) {
    if (CameraTask == nullptr) return;
    BilliardCameraRecord view;
    MakeAimCamera(view);
    BilliardCameraPose to;
    // The loop below reads x, y and z through a pointer to x, so it relies on these components
    // lying next to each other in BVec4.
    const float* eye = &view.eye.x;
    const float* lookAt = &view.lookAt.x;
    for (int i = 0; i < 3; ++i) {
        to.eye[i] = eye[i];
        to.lookAt[i] = lookAt[i];
        to.up[i] = view.up[i];
    }
    to.eye[3] = to.lookAt[3] = to.up[3] = 0.0f;
    // A view that leaves fov at zero keeps the default of the new pose.
    if (view.fov > 0.0f) to.fov = view.fov;
    const uint32_t length = blend ? 1 : 15;
    CameraTask->BlendTo(to, length, 0, 1);
    if (snap) {
        CameraTask->Start(length, length, 0, 1);
        CameraTask->Apply(1.0f);
    }
}

void CBilliardTaskTable::Update() {
    // Each task is looked up again on every frame until it is found, so the table may be updated
    // before the others have been added. Once found, the pointer is kept and not checked again.
    if (CameraTask == nullptr) CameraTask = static_cast<CBilliardTaskCamera*>(FindTask(kTaskCamera));
    if (MatchScreenTask == nullptr) MatchScreenTask = FindTask(kTaskCSEMatch);
    if (BallGuideTask == nullptr) BallGuideTask = FindTask(kTaskBallGuide);
    TasksLooked = true;
    Call(kBindState);
    // The published position and heading are copied after the state handler has run, so readers
    // get this frame's values. Moving the copy above the call would make them lag by a frame.
    const CBilliardBall& cue = Live.balls[CueIndex & 15];
    m_currentBallPosition[0] = cue.position.x;
    m_currentBallPosition[1] = cue.position.y;
    m_currentBallPosition[2] = cue.position.z;
    m_currentBallPosition[3] = cue.position.w;
    m_aimHeading = AimYaw;
    PresentBalls();
}

// Only the two states that take the shooter's input block; the set-up states and the camera waits
// between them do not.
bool CBilliardTaskTable::IsBlocking() {
    return IsInState(&CBilliardTaskTable::AimHandler) || IsInState(&CBilliardTaskTable::StrokeHandler);
}

bool CBilliardTaskTable::IsInStrokePhase() const {
    if (IsInState(&CBilliardTaskTable::StrokeHandler)) return true;
    // A rule book opened during the stroke still counts as the stroke phase, which is why
    // SavedHandler is compared; one opened while aiming does not.
    const bool ruleBook = IsInState(&CBilliardTaskTable::RuleBookOpen) || IsInState(&CBilliardTaskTable::RuleBookWait) ||
                          IsInState(&CBilliardTaskTable::RuleBookResume);
    return ruleBook && SavedHandler == &CBilliardTaskTable::StrokeHandler;
}

// Aiming and the stroke input count as resting too: only the set-up and the simulation of a shot
// do not.
bool CBilliardTaskTable::IsResting() const {
    return !IsInState(&CBilliardTaskTable::OnSimulationFrame) && !IsInState(&CBilliardTaskTable::OnShotSetup);
}

// The copy is valid only while the flag is set. ClearBallsBeforeShot drops the flag and leaves the
// old balls in the array.
void CBilliardTaskTable::SaveBallsBeforeShot() {
    for (int32_t i = 0; i < 16; ++i) BallsBeforeShot[i] = Live.balls[i];
    HasBallsBeforeShot = 1;
}

// StartShot is what looks up LiveTask, so until a shot has started the values are dropped.
void CBilliardTaskTable::ForwardToRecorder(float a, float b, float c) {
    if (LiveTask != nullptr) LiveTask->Forward(a, b, c);
}

// The parameters are copied, but the planned shot, view mode and legal balls inside them are
// pointers that must stay valid for the whole turn. m_idle is 0 from here until FinishTurn, or
// AimDone for an aim-only turn, sets it to 1.
void CBilliardTaskTable::Start(const TableTurnParams& params) {
    ResetHandlers();
    m_idle = 0;
    Turn = params;
    GuideVisible = false;
    if (Turn.Mode != 0) BeginTurnReset();
    SetStateNow(&CBilliardTaskTable::AimSetup);
}

void CBilliardTaskTable::BeginTurnReset() {
    BilliardShotBlock& s = Live.shot;
    // Only the two contact bits are cleared; the break bits are left for OnShotSetup to replace.
    // The value 255 below is what HasFirstContact reads as no contact yet.
    s.ShotFlags = uint8_t(s.ShotFlags & ~(kShotBallContact | kShotCushionContact));
    s.FirstContactBall = 255;
    s.FirstPocketedBall = 0;
    s.SubstepGroupCount = s.StrikeSubstepGroup = 0;
    // Ball 0 loses its pocketed mark outside the loop because the loop skips balls that are not in
    // play. Other fallen balls keep their marks, so the pocketed counts survive from turn to turn.
    Live.balls[0].Clear(CBilliardBall::kPocketed);
    for (CBilliardBall& b : Live.balls) {
        if (!b.Has(CBilliardBall::kInPlay)) continue;
        // StartPosition taken here is what StartShot later gives the break camera, so the cue ball
        // must already stand where it will be struck from.
        b.StartPosition = b.RestPosition = b.position;
        b.Velocity = BVec4{};
        b.Clear(CBilliardBall::kCrossedCentre);
        for (uint8_t& c : b.ContactCounts) c = 0;
        b.EventFlags = uint8_t(b.EventFlags & ~(CBilliardBall::kEventCameraTracked | CBilliardBall::kEventLinerContact));
        b.RailContacts = 0;
        b.RailSoundCooldown = 0;
    }
    s.strokes[0].StrokeState = s.strokes[1].StrokeState = 0;
    // Starting again from 0 to 15 makes the new order depend on the generator alone. Sixteen swaps
    // follow, picked by the low four bits of two draws: values ending in 3 and 5 exchange slots 3
    // and 5, and equal slots change nothing. Swapping keeps every ball in the list exactly once.
    // The 32 draws also advance the shared generator, so changing their number alters everything
    // drawn later.
    for (uint8_t i = 0; i < 16; ++i) PairOrder[i] = i;
    CMtRandom& random = Random();
    for (int32_t k = 0; k < 16; ++k) {
        const uint32_t r1 = random.Next(), r2 = random.Next();
        const uint8_t t = PairOrder[r1 & 15];
        PairOrder[r1 & 15] = PairOrder[r2 & 15];
        PairOrder[r2 & 15] = t;
    }
}

void CBilliardTaskTable::AimSetup() {
    const BVec4 cue = Live.balls[CueIndex & 15].position;
    // A lag has no target, and a target equal to the cue ball would give a zero direction, so both
    // take a fixed yaw. Otherwise AimYaw is the yaw towards the target plus half a turn, which the
    // cameras undo by adding another half. For a break from the head spot the direction is 0.655 +
    // 0.684 = 1.339 along x.
    if (Turn.Mode == 0 || Turn.TargetBall == CueIndex) {
        AimYaw = kTurnPi;
    } else {
        const BVec4 target = Turn.Mode == 1 ? kFootSpot : Live.balls[Turn.TargetBall & 15].position;
        AimYaw = GetYaw(target - cue) + kTurnPi;
    }
    ViewYaw = AimYaw + 0.001f;
    for (float& b : Guide.brightness) b = 0.0f;
    SetStateNow(&CBilliardTaskTable::AimBegin);
}

void CBilliardTaskTable::AimBegin() {
    // An ordinary lag skips the aim altogether, so none of the guide bindings below are made for
    // it.
    if (Turn.Mode == 0 && Turn.SpecialTurn == 0) {
        SetStateNow(&CBilliardTaskTable::StrokeSetup);
        return;
    }
    StrokeFlag = false;
    AutoAimReached = false;
    TipChosen = false;
    ChosenElevation = 0.0f;
    ViewYaw = AimYaw;
    // The first view of the aim is taken at once, unless the turn asks for it to blend in in the cue view.
    const bool topView = Turn.ViewMode != nullptr && *Turn.ViewMode == 1;
    PlaceCamera(Turn.BlendFirstCamera == 0 || topView, false);
    Bind(kBindPreUpdate, &CBilliardTaskTable::UpdateGuide);
    HideCueModels();
    Bind(kBindDraw12, &CBilliardTaskTable::DrawGuide);
    SetStateNow(&CBilliardTaskTable::WaitCameraForAim);
}

// This state runs on each frame of the camera's move, so the match screen already gets the cue
// direction and the guide is marked visible before input is accepted.
void CBilliardTaskTable::WaitCameraForAim() {
    if (auto* screen = static_cast<CTaskCSEMatch*>(MatchScreenTask)) {
        const BVec4 cue = Live.balls[CueIndex & 15].position;
        const float position[4] = {cue.x, cue.y, cue.z, cue.w};
        screen->SetCueDirection(position, AimYaw);
    }
    GuideVisible = true;
    if (!CameraTransitionDone()) return;
    UpdateIndicatorMode();
    Bind(kBindUpdate, &CBilliardTaskTable::Idle);
    if (Turn.PlannedShot != nullptr) m_waitTimer = 30;
    SetState(&CBilliardTaskTable::AimHandler);
}

void CBilliardTaskTable::AimDone() {
    MessageShown[0] = MessageShown[1] = 0;
    ViewYaw = AimYaw;
    if (Turn.SpecialTurn == 0)
        if (auto* guide = static_cast<CTaskBallGuide*>(BallGuideTask)) guide->Hide(Turn.PlayerIndex);
    Unbind(kBindPreUpdate);
    Unbind(kBindUpdate);
    Unbind(kBindDraw12);
    // An aim-only turn ends here with the same two steps as FinishTurn; no stroke is set up.
    if (Turn.AimOnly != 0) {
        Unbind(kBindState);
        m_idle = 1;
        return;
    }
    SetStateNow(&CBilliardTaskTable::StrokeSetup);
}

void CBilliardTaskTable::WaitCameraForStroke() {
    if (!CameraTransitionDone()) return;
    // The lag takes no aim: the ball-guide screen comes up with the stroke.
    if (Turn.Mode == 0 && Turn.SpecialTurn == 0)
        if (auto* guide = static_cast<CTaskBallGuide*>(BallGuideTask)) guide->Show(Turn.PlayerIndex, CueIndex, 120);
    // The cue's shown bit has to be set before PlaceCueModels is called at the end of this method.
    Live.shot.strokes[0].CueFlags = uint8_t(Live.shot.strokes[0].CueFlags | 0x02);
    if (Turn.PlannedShot != nullptr) m_waitTimer = 15;
    SetState(&CBilliardTaskTable::StrokeHandler);
    // The cue is at the ball as soon as the stroke view stands, not a frame later.
    PlaceCueModels();
}

void CBilliardTaskTable::AimReturn() {
    // StrokeFlag must be cleared before the camera is placed, because MakeAimCamera tests it first
    // and would otherwise give the low stroke view again. The two bindings AimDone removed are
    // then restored. Going to WaitCameraForAim and not AimBegin keeps the aim yaw and the chosen
    // tip state.
    StrokeFlag = false;
    CueView = false;
    // Back to the aim at once: the aim waits for the camera.
    PlaceCamera(true, false);
    HideCueModels();
    Bind(kBindDraw12, &CBilliardTaskTable::DrawGuide);
    Bind(kBindPreUpdate, &CBilliardTaskTable::UpdateGuide);
    SetStateNow(&CBilliardTaskTable::WaitCameraForAim);
}

// This ends the input side of the turn only; the balls start to move when StartShot is called. The
// drawing bindings are released here because FinishTurn releases nothing but the state.
void CBilliardTaskTable::Fire() {
    MessageShown[0] = MessageShown[1] = 0;
    HideCueModels();
    Unbind(kBindPreUpdate);
    Unbind(kBindDraw10);
    Unbind(kBindDraw12);
    SetStateNow(&CBilliardTaskTable::FinishTurn);
}

void CBilliardTaskTable::FinishTurn() {
    Unbind(kBindState);
    m_idle = 1;
}

// The balls the shot camera follows: on pocket tables the cue ball and the ball the guide saw first (else the
// aimed-at ball); on the carom table the shooter's ball and the plan's two targets or the guide's two
// predictions, and balls 0, 1 and 2 when the guide has not predicted both.
void CBilliardTaskTable::TrackShotBalls() {
    constexpr uint8_t kTracked = CBilliardBall::kEventCameraTracked;
    const BilliardGuideResult& guess = Guide.GuideResult;
    if (!IsCaromTable()) {
        Live.balls[0].EventFlags |= kTracked;
        // With no predicted ball (255) and target ball 3, balls 0 and 3 are marked. This branch
        // only adds marks and counts on BeginTurnReset having cleared the old ones, while the
        // carom branch clears them itself.
        const uint32_t first = guess.firstBall != 255 ? guess.firstBall : uint32_t(Turn.TargetBall);
        Live.balls[first & 15].EventFlags |= kTracked;
        return;
    }
    for (CBilliardBall& b : Live.balls) b.EventFlags = uint8_t(b.EventFlags & ~kTracked);
    uint32_t tracked[3] = {0, 1, 2};
    const BilliardPlannedShot* plan = Turn.PlannedShot;
    if (plan != nullptr && plan->targets[0] < 16 && plan->targets[1] < 16) {
        tracked[0] = uint32_t(CueIndex);
        tracked[1] = plan->targets[0];
        tracked[2] = plan->targets[1];
    } else if (guess.firstBall != 255 && guess.secondBall != 255) {
        tracked[0] = uint32_t(CueIndex);
        tracked[1] = guess.firstBall;
        tracked[2] = guess.secondBall;
    }
    // The bound matters because CueIndex and the guide's numbers are not checked above; a negative
    // CueIndex turns into a huge unsigned value and is skipped.
    for (uint32_t b : tracked)
        if (b < 16) Live.balls[b].EventFlags |= kTracked;
}

// The correction list, both shot records and the replay camera are kept as pointers, so they must
// live until the shot has finished. A request at a raised speed without a replay camera sends the
// live view no new camera data.
void CBilliardTaskTable::StartShot(const ShotRequest& request) {
    TrackShotBalls();
    LiveTask = static_cast<CBilliardTaskLive*>(FindTask(kTaskLive));
    if (LiveTask != nullptr) {
        if (request.replayCamera != nullptr) {
            LiveTask->SetCameraData(*request.replayCamera);
        } else if (request.speedMode == 0) {
            // Starting from a fresh description keeps the yaw and start point of an earlier break
            // out of a normal shot.
            DefaultCamera = BilliardShotCameraData{};
            if (request.BreakShot != 0) {
                DefaultCamera.startYaw = AimYaw + kTurnPi;
                DefaultCamera.start = Live.balls[CueIndex & 15].StartPosition;
            }
            DefaultCamera.notBreak = request.BreakShot == 0 ? 1 : 0;
            DefaultCamera.angles[0] = 0.33161256f;
            DefaultCamera.angles[1] = IsCaromTable() ? 0.06981317f : 0.17453292f;
            LiveTask->SetCameraData(DefaultCamera);
        }
    }
    ResetHandlers();
    m_idle = 0;
    SpeedMode = request.speedMode;
    BreakShot = request.BreakShot;
    CorrectionList = request.CorrectionList;
    StrokeShots[0] = request.shots[0];
    StrokeShots[1] = request.shots[1];
    // A lag turn skips the turn reset, and each lag ball is struck by a shot of its own: a lag stroke starts
    // over from its set-up, else the second ball's stroke would find the first one's finished and never strike.
    for (int32_t k = 0; k < 2; ++k)
        if (StrokeShots[k] != nullptr && StrokeShots[k]->kind == 0) Live.shot.strokes[k].StrokeState = 0;
    ReplayCamera = request.replayCamera;
    SetStateNow(&CBilliardTaskTable::OnShotSetup);
}

void CBilliardTaskTable::OnShotSetup() {
    BilliardShotBlock& s = Live.shot;
    // The contact bits are kept and exactly one break bit is set. Flags 0x05 become (0x05 & 0x03)
    // | 0x08 = 0x09 for a normal shot, and stay 0x05 when BreakShot is 1.
    s.ShotFlags = uint8_t((s.ShotFlags & (kShotBallContact | kShotCushionContact)) |
                          (BreakShot == 1 ? kShotBreakSoundPending : kShotNotBreak));
    // The set-up switches slow motion off, so SetSlowMotion has an effect on this shot only when
    // called after it.
    SlowMotion = 0;
    s.ClickSoundCooldown = 0;
    s.FramesSinceLastPocket = 0;
    s.strokes[0].ContactDistance = s.strokes[1].ContactDistance = 0.087f;
    Bind(kBindDraw10, &CBilliardTaskTable::PlaceCueModels);
    Bind(kBindUpdate, &CBilliardTaskTable::Idle);
    SetState(&CBilliardTaskTable::OnSimulationFrame);
    // Update calls the bound state, which is the simulation by now, so the first simulated frame
    // is played at once unless bit 0x02 is set. The constructor leaves that bit clear.
    if ((TableFlags & 0x02) == 0) Update();
}

void CBilliardTaskTable::OnShotFinished() {
    Unbind(kBindState);
    Unbind(kBindUpdate);
    m_idle = 1;
}

void CBilliardTaskTable::RuleBookDetour() {
    // There is a single saved slot, so a detour must not start while the rule book is already
    // open: it would store a rule-book state and lose the way back to the aim or stroke.
    SavedHandler = GetBinding(kBindState);
    SetState(&CBilliardTaskTable::RuleBookOpen);
}

void CBilliardTaskTable::RuleBookOpen() {
    auto* rule = static_cast<CBilliardTaskRule*>(FindTask(kTaskRule));
    // Without a rule task the state stays as it is and the lookup is repeated on the next frame.
    if (rule == nullptr) return;
    // The pictures of the game the match plays (without a match, those of the table that stands).
    const auto* match = static_cast<const CBilliardTaskMatch*>(FindTask(kTaskMatch));
    rule->Start(Turn.PlayerIndex, match != nullptr ? match->GetRulePictureSet() : IsCaromTable() ? 1 : 0);
    SetState(&CBilliardTaskTable::RuleBookWait);
}

void CBilliardTaskTable::RuleBookWait() {
    auto* rule = static_cast<CBilliardTaskRule*>(FindTask(kTaskRule));
    // A rule task that no longer exists counts as closed, so the turn cannot get stuck here.
    if (rule != nullptr && !rule->IsIdle()) return;
    SetState(&CBilliardTaskTable::RuleBookResume);
}

// The interrupted handler resumes directly, with no new set-up or camera wait, so whatever it left
// bound and stored must still hold.
void CBilliardTaskTable::RuleBookResume() { SetState(SavedHandler); }

void CBilliardTaskTable::PreviewRack(int32_t ruleSet) {
    m_previewRack = ruleSet;
    RackBalls(ruleSet, true);
}

// Taking a ball off clears only its in-play bit and leaves an earlier pocketed mark; putting it on
// clears that mark, since IsBallOnTable needs both tests to pass. The position is not changed, so
// the caller has to place the ball itself.
void CBilliardTaskTable::SetBallOnTable(uint32_t ball, bool on) {
    if (ball >= 16) return;
    CBilliardBall& b = Live.balls[ball];
    b.Number = uint8_t(ball);
    if (on) {
        b.Set(CBilliardBall::kInPlay);
        b.Clear(CBilliardBall::kPocketed);
        if (ball == 0) b.Set(CBilliardBall::kCueBall);
    } else {
        b.Clear(CBilliardBall::kInPlay);
    }
    RefreshSnapshot();
}

void CBilliardTaskTable::RespotBall(uint32_t n, const float point[3]) {
    // An out-of-range number is ignored here, not wrapped to 0 to 15 as GetBall does.
    if (n >= 16) return;
    SpotBall(n, BVec4{point[0], point[1], point[2], 0.0f});
}

// Every direct change to the in-play or pocketed bits must be followed by this, or a replay copies
// old values. The pocket number is copied for all balls and means something only where `pocketed`
// is true; the frame tag is left alone.
void CBilliardTaskTable::RefreshSnapshot() {
    for (int32_t i = 0; i < 16; ++i) {
        const CBilliardBall& b = Live.balls[i];
        m_state.inPlay[i] = b.Has(CBilliardBall::kInPlay);
        m_state.pocketed[i] = b.Has(CBilliardBall::kPocketed);
        m_state.pocket[i] = b.PocketNumber;
    }
}

}  // namespace mng_billiard
