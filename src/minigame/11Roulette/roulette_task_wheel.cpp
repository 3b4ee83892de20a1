// The wheel task and the wheel's number tables.
#include "src/minigame/11Roulette/roulette_task_wheel.h"

#include "engine/system/debug_output.h"
#include "src/entity/entity.h"
#include "src/minigame/11Roulette/roulette_entities.h"
#include "src/minigame/11Roulette/roulette_file_locus.h"
#include "src/minigame/11Roulette/roulette_scene.h"
#include "src/minigame/11Roulette/roulette_sound.h"
#include "src/mission/mt_random.h"

namespace mng_roulette {

namespace {
namespace roulette_task_wheel {

constexpr float kWheelQuarterTurn = 1.5707964f;
// The start draw, scaled to 0..1, is multiplied by this width and then lowered by half of it, so a
// draw of 0.5 leaves the direction unchanged.
constexpr float kPathSpread = 0.17453292f;     // 10 degrees: the start direction varies by ±5
constexpr float kPathSpreadHalf = 0.08726646f;
constexpr float kUnitOf32Bits = 2.3283064e-10f;  // 2^-32
constexpr float kDropRadius = 0.20695838f;     // the pocket rim: the ball is falling into the wheel
// Nine pocket widths: 9 × 0.16534698 = 1.4881229.
constexpr float kWheelMeshTurn = 1.4881229f;   // the wheel mesh's own position 0
constexpr float kRimDragShare = 0.0125f;
constexpr float kRingCarryShare = 0.85f;
constexpr int32_t kPartRing = 2;
constexpr int32_t kPartRimFirst = 3;
constexpr int32_t kPartRimLast = 6;
constexpr int32_t kPartDeflector = 7;

bool IsRed(int32_t n) {
    switch (n) {
        case 1: case 3: case 5: case 7: case 9: case 12: case 14: case 16: case 18:
        case 19: case 21: case 23: case 25: case 27: case 30: case 32: case 34: case 36: return true;
        default: return false;
    }
}

// The i-th number of 1 to 36 of the colour, 0 out of range.
int32_t NumberOfColour(uint8_t colour, int32_t i) {
    if (i < 0) return 0;
    // The short-circuit matters: i drops only on numbers of the wanted colour. For red and i = 2,
    // 1 and 3 use up the count and 5 is returned.
    for (int32_t n = 1; n <= 36; ++n)
        if (NumberColour(n) == colour && i-- == 0) return n;
    return 0;
}

// The horizontal direction of the wheel's turn at a position.
RVec TurnTangent(const RVec& p) {
    // A quarter turn ahead of the ball's azimuth gives a unit vector along the rim. At azimuth 0
    // it is (0, 0, -1).
    const float phi = AzimuthOf(p) + roulette_task_wheel::kWheelQuarterTurn;
    return {std::cos(phi), 0.0f, -std::sin(phi), 0.0f};
}

}  // namespace roulette_task_wheel
}  // namespace

using namespace roulette_task_wheel;

uint8_t NumberColour(int32_t number) {
    // 37 is the wheel's 00, so it is green like 0. Numbers outside the wheel are green too, which
    // keeps them out of the red and black counts.
    if (number <= 0 || number >= 37) return kRouletteGreen;
    return IsRed(number) ? kRouletteRed : kRouletteBlack;
}

int32_t BlackNumberCount() {
    int32_t count = 0;
    for (int32_t n = 1; n <= 36; ++n) count += NumberColour(n) == kRouletteBlack ? 1 : 0;
    return count;
}
int32_t BlackNumberAt(int32_t i) { return NumberOfColour(kRouletteBlack, i); }
int32_t RedNumberCount() { return 36 - BlackNumberCount(); }
int32_t RedNumberAt(int32_t i) { return NumberOfColour(kRouletteRed, i); }

// A world or path given here takes precedence over the scene's for the task's whole life. Both are
// kept as plain pointers and are not freed by this class, so they must outlive it.
CRouletteTaskWheel::CRouletteTaskWheel(int32_t simulation, CRouletteCollision* world, const CRouletteFileLocus* path)
    : CRouletteTask<CRouletteTaskWheel>(0, kRouletteTaskPrecedence), simulation(simulation), m_world(world), m_path(path) {
    ResetHandlers();
    ball.radius = Splat(kRouletteBallRadius);
}

// The scene is asked on each call, so a world set after construction is still found. The answer
// can be null, and PhysicsStep checks for that.
CRouletteCollision* CRouletteTaskWheel::World() const {
    if (m_world != nullptr) return m_world;
    CRouletteScene* scene = CRouletteScene::Instance();
    return scene != nullptr ? scene->collision : nullptr;
}

const CRouletteFileLocus* CRouletteTaskWheel::Path() const {
    if (m_path != nullptr) return m_path;
    CRouletteScene* scene = CRouletteScene::Instance();
    return scene != nullptr ? scene->locus : nullptr;
}

void CRouletteTaskWheel::PlayCommonCue(int32_t cue) const {
    CRouletteScene* scene = CRouletteScene::Instance();
    if (scene != nullptr && scene->seCommon != nullptr) scene->seCommon->PlayCue(cue, 1);
}

// Binds the step and also runs it within the same call, so no frame is lost between steps. With no
// pre-spin, a table launch passes through StartSpin, PreSpin and ReleaseBall to the first path
// record at once. Callers return straight after Go, since the next step has already run.
void CRouletteTaskWheel::Go(Handler step) {
    SetState(step);
    (this->*step)();
}

// restPocket is left alone, so GetResultNumber keeps giving the previous result until the new spin
// settles.
void CRouletteTaskWheel::ClearSpinState() {
    wheelSteps = 0;
    deflectorCooldown = 0;
    settled = 0;
    settleCount = 0;
    ball.centre = RVec{};
    ball.velocity = RVec{};
    ball.acceleration = RVec{};
    ball.radius = Splat(kRouletteBallRadius);
}

void CRouletteTaskWheel::Update() {
    // The step runs before the meshes are placed, so they show this frame's ball and wheel, not
    // the last frame's.
    Call(mng_billiard::kBindState);
    if (simulation == 0) {
        CRouletteScene* scene = CRouletteScene::Instance();
        if (scene != nullptr) {
            const EntityVec4 none{0.0f, 0.0f, 0.0f, 1.0f};
            if (scene->ball != nullptr)
                scene->ball->Place(EntityVec4{ball.centre.x, ball.centre.y, ball.centre.z, 0.0f}, none);
            // The wheel mesh's own position 0 lies 1.4881229 rad round from the pockets' position 0.
            const float turn = GetDisplayAngle() - kWheelMeshTurn;
            // A quaternion about the vertical with w last, hence the half angles.
            if (scene->wheel != nullptr)
                scene->wheel->Place(EntityVec4{}, EntityVec4{0.0f, std::sin(turn * 0.5f), 0.0f, std::cos(turn * 0.5f)});
        }
    }
    // Counted down after the step: a cooldown of 15 set during this update is already 14 at its
    // end, and the cue can sound again 15 updates later.
    if (deflectorCooldown > 0) --deflectorCooldown;
}

void CRouletteTaskWheel::StartIdle() {
    ResetHandlers();
    m_idle = 0;
    SetState(&CRouletteTaskWheel::IdleClear);
}

void CRouletteTaskWheel::IdleClear() {
    ClearSpinState();
    SetState(&CRouletteTaskWheel::IdleTurn);
}

// One step a frame, so the free turn takes 1440 frames to go round.
void CRouletteTaskWheel::IdleTurn() { ++wheelSteps; }

void CRouletteTaskWheel::Launch(int32_t spinSeed, int32_t usePath, int32_t spinKind, int32_t force, int32_t reference,
                                int32_t target, int32_t steps, int32_t preSpin) {
    ResetHandlers();
    // This and the fields below must be set before Go: the first steps run inside this call and
    // read them, and without a ball path the spin can even end here and set m_idle back to 1.
    m_idle = 0;
    seed = spinSeed;
    useRecordedPath = usePath;
    kind = spinKind;
    forceResult = force;
    referencePocket = reference;
    targetNumber = target;
    stepsPerFrame = steps;
    preSpinFrames = preSpin;
    dropCuePlayed = 0;
    ClearSpinState();
    Go(&CRouletteTaskWheel::StartSpin);
}

void CRouletteTaskWheel::StartSpin() {
    // The hidden wheel does not wait out the pre-spin. ReleaseBall adds those frames to its
    // wheelSteps instead.
    if (kind == kRouletteSpinSimulation) {
        Go(&CRouletteTaskWheel::ReleaseBall);
        return;
    }
    preSpinCountdown = preSpinFrames;
    Go(&CRouletteTaskWheel::PreSpin);
}

void CRouletteTaskWheel::PreSpin() {
    if (preSpinCountdown > 0) {
        --preSpinCountdown;
        ++wheelSteps;
        return;
    }
    Go(&CRouletteTaskWheel::ReleaseBall);
}

void CRouletteTaskWheel::ReleaseBall() {
    const bool simulated = kind == kRouletteSpinSimulation;
    if (simulated) useRecordedPath = 1;  // the result needs the path: it is where the two spins meet
    if (!simulated) PlayCommonCue(kRouletteCueRoll);
    if (useRecordedPath == 0) {
        // Under physics at once: the ball falls from where it stands.
        wheelSteps = preSpinFrames;
        Go(&CRouletteTaskWheel::Physics);
        return;
    }
    const CRouletteFileLocus* path = Path();
    if (path == nullptr || !path->HasPath()) {
        // The ball has no state to fall from without its path (the scene ends such a visit): the spin ends
        // at once on the pocket that reads the target, and no record is read.
        vqd::debug_print("CRouletteTaskWheel: no ball path; the spin ends at once\n");
        wheelSteps = preSpinFrames;
        // A forced spin rests on the target's own pocket: 17 gives pocket 29, which reads back as
        // 17. An unforced one takes the reference pocket.
        restPocket = forceResult == 1 ? WheelNumberToPocket[PocketMod(targetNumber)] : PocketMod(referencePocket);
        settled = 1;
        m_idle = 1;
        Unbind(mng_billiard::kBindState);
        return;
    }
    CMtRandom local;
    local.Seed(1);
    // Both wheels must be launched with the same seed and take their draws in the same order,
    // start frame first and spread second. Otherwise their paths differ and the hidden result no
    // longer predicts the table's.
    local.Seed(uint32_t(seed));
    // The remainder is 0..119, which gives start frames 781..900.
    pathStartFrame = int32_t(local.Next() % uint32_t(kRoulettePathStarts)) + kRoulettePathFirstStart;
    const RVec start = path->Record(uint32_t(pathStartFrame)).position;
    // Cancels the record's own azimuth so that the ball starts near a quarter turn. For an azimuth
    // of 0.3 and a middle draw the rotation is 1.5708 - 0.3 = 1.2708.
    pathRotation = roulette_task_wheel::kWheelQuarterTurn - AzimuthOf(start) +
                   (float(local.Next()) * kUnitOf32Bits * kPathSpread - kPathSpreadHalf);
    if (simulated) {
        pathFrame = kRoulettePathMeet;
        // The steps the table wheel will have made on reaching frame 2999. With 60 pre-spin frames
        // and start 800 this is 60 - 800 + 2999 = 2259, just as the table counts 60 plus 2199
        // played frames. Equal steps put the wheel at the same angle when the fall begins.
        wheelSteps = preSpinFrames - pathStartFrame + kRoulettePathMeet;
    } else {
        pathFrame = pathStartFrame;
        wheelSteps = preSpinFrames;
    }
    Go(&CRouletteTaskWheel::PlayPath);
}

void CRouletteTaskWheel::PlayPath() {
    const CRouletteFileLocus* path = Path();
    const int64_t records = path != nullptr ? path->RecordCount() : 0;
    // Past the last record the ball falls in the same frame, keeping the centre and velocity of
    // the record played last.
    if (pathFrame < 0 || pathFrame >= records || pathFrame >= kRoulettePathEnd) {
        Go(&CRouletteTaskWheel::Physics);
        return;
    }
    const RouletteLocusRecord record = path->Record(uint32_t(pathFrame));
    ball.centre = TurnY(record.position, pathRotation);
    ball.velocity = TurnY(record.velocity, pathRotation);
    ++pathFrame;
    ++wheelSteps;
}

void CRouletteTaskWheel::Physics() {
    // The table wheel makes one step a frame whatever stepsPerFrame says. The hidden one needs at
    // least 1 there, or it never comes to rest.
    const int32_t steps = kind == kRouletteSpinSimulation ? stepsPerFrame : 1;
    for (int32_t i = 0; i < steps; ++i) {
        PhysicsStep();
        NoteRest();
        if (settled != 0) {
            m_idle = 1;
            // Only the hidden wheel stops here. The table goes on stepping after the rest, so its
            // wheel keeps turning, while NoteRest leaves the pocket as it was found.
            if (kind == kRouletteSpinSimulation) {
                Unbind(mng_billiard::kBindState);
                return;
            }
        }
    }
}

void CRouletteTaskWheel::NoteRest() {
    if (settled != 0) return;
    // Both limits must hold for 60 steps in a row; one step too high or too fast starts the count
    // again. A slow moment high on the wheel therefore does not count.
    if (ball.centre.y <= kRouletteRestHeight && Len3(ball.velocity) < kRouletteRestSpeed) {
        if (++settleCount >= kRouletteSettleSteps) {
            // Measured from the shown angle, so a forced offset is already part of the result.
            restPocket = PocketAt(AzimuthOf(ball.centre) - GetDisplayAngle());
            settled = 1;
        }
    } else {
        settleCount = 0;
    }
}

void CRouletteTaskWheel::PhysicsStep() {
    ++wheelSteps;
    CRouletteCollision* world = World();
    // The ball falls on the unturned wheel: the result offset is only shown.
    if (world != nullptr) world->SetWheelAngle(float(wheelSteps) * kRouletteWheelStep);
    const bool table = kind == kRouletteSpinTable;
    // The distance is from the origin with height included, not just across the wheel.
    if (table && dropCuePlayed == 0 && Len3(ball.centre) < kDropRadius) {
        CRouletteScene* scene = CRouletteScene::Instance();
        if (scene != nullptr && scene->seCommon != nullptr) {
            scene->seCommon->StopCue(kRouletteCueRoll);
            scene->seCommon->StopCue(kRouletteCueRollLoop);
        }
        PlayCommonCue(kRouletteCueDrop);
        dropCuePlayed = 1;
    }
    const RVec gravity{0.0f, kRouletteGravity, 0.0f, 0.0f};
    const float subSteps = float(kRouletteSubSteps);
    // Velocity is per physics step, so each sub-step moves the ball a twentieth of it. At 0.1 a
    // step that is 0.005, half the ball's radius, which makes it harder to pass through a shape
    // between two tests.
    for (int32_t s = 0; s < kRouletteSubSteps; ++s) {
        ball.centre = ball.centre + RVec{ball.velocity.x / subSteps, ball.velocity.y / subSteps,
                                         ball.velocity.z / subSteps, ball.velocity.w / subSteps};
        const CRouletteCollision::CShape* shape = world != nullptr ? world->FindNearestShape(ball.centre) : nullptr;
        CRouletteCollision::CContact contact;
        if (shape != nullptr && shape->Collide(contact, ball) != 0) {
            CRouletteCollision::ResolvePenetration(contact, ball);
            contact.Bounce(ball);
            const int32_t part = shape->partId;
            const float d = Len3(ball.centre);
            const RVec t = TurnTangent(ball.centre);
            if (part >= kPartRimFirst && part <= kPartRimLast) {
                // The turning wheel pushes a ball that runs against it, not one that runs with it.
                const float speed = Len3(ball.velocity);
                const float c = speed > 0.0f ? Dot3(t, ball.velocity * (1.0f / speed)) : 0.0f;
                // c is the cosine between the ball's motion and the wheel's turn. The factor is 0
                // running with the wheel, 0.5 across it or standing still, and 1 straight against
                // it.
                const float r = (1.0f - (c + 1.0f) * 0.5f) * d * kRouletteWheelStep * kRimDragShare;
                ball.velocity = ball.velocity + t * r;
            } else if (part == kPartRing) {
                // Moves the centre and leaves the velocity alone, so a ball riding on the ring can
                // still pass the speed test in NoteRest. It covers 85% of the wheel's own travel
                // at that radius.
                ball.centre = ball.centre + t * (d * kRouletteWheelStep / subSteps * kRingCarryShare);
            }
            if (table && part == kPartDeflector && deflectorCooldown == 0) {
                PlayCommonCue(kRouletteCueDeflector);
                deflectorCooldown = kRouletteDeflectorCooldown;
            }
        }
        ball.velocity = ball.velocity + RVec{ball.acceleration.x / subSteps, ball.acceleration.y / subSteps,
                                             ball.acceleration.z / subSteps, ball.acceleration.w / subSteps};
        // Set after use, so the first sub-step of a spin adds no gravity: ClearSpinState left the
        // acceleration at zero.
        ball.acceleration = gravity;
    }
}

void CRouletteTaskWheel::SkipPath() {
    if (pathFrame >= kRoulettePathSkipTo) return;
    // From frame 800 this adds 1839 steps, so the wheel still reaches frame 2999 at the angle the
    // hidden spin had there.
    wheelSteps += kRoulettePathSkipTo - pathFrame;
    pathFrame = kRoulettePathSkipTo;
}

float CRouletteTaskWheel::GetDisplayAngle() const {
    float angle = float(wheelSteps) * kRouletteWheelStep;
    // Turns the wheel by the pockets between the target and the reference. With reference 10 and
    // target 17 in pocket 29, PocketMod(10 - 29) is 19; a ball at unturned pocket 10 then reads 10
    // - 19 = -9, which is pocket 29.
    if (forceResult == 1)
        angle += kRoulettePocketAngle *
                 float(PocketMod(int64_t(referencePocket) - WheelNumberToPocket[PocketMod(targetNumber)]));
    return angle;
}

int32_t CRouletteTaskWheel::PocketAt(float angleFromWheel) {
    // Converting a NaN or infinity to an integer is undefined, so such an angle gives pocket 0.
    if (!std::isfinite(angleFromWheel)) return 0;
    // Rounding down, not towards zero, keeps negative angles right: -0.1 gives -1 and so pocket
    // 37, where truncation would give 0.
    const float pockets = std::floor(angleFromWheel / kRoulettePocketAngle);
    return PocketMod(int64_t(pockets));
}

}  // namespace mng_roulette
