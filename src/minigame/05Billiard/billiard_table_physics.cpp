// The table task's ball simulation: fixed sub-steps of 1/24 frame, ball pairs, table contacts, pockets,
// gravity and roll, the per-shot records the rules read, and the settle test that ends a shot.
#include <cmath>

#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_table_sounds.h"
#include "src/minigame/05Billiard/billiard_task_table.h"

namespace mng_billiard {
namespace {

// RunSubsteps makes six of these, a quarter frame, so StepSimulation(4) moves the balls by one
// full frame.
constexpr float kSubstep = 0.041666668f;
constexpr float kGravityPerSubstep = 0.0001135029f;
// Just above kGravityPerSubstep (0.0001136 against 0.0001135), so a still ball that has only
// received one sub-step of gravity counts as resting. Lowering it below gravity would keep shots
// from ending.
constexpr float kRestSpeed = 0.00011362211f;
constexpr float kSimPi = 3.14159265358979f;
// Indexed by 60 degree sector, counted from yaw 0.
constexpr uint8_t kPocketRegionOfSector[6] = {2, 1, 0, 3, 4, 5};

// Total ball-to-ball contacts of b, its own entry left out.
uint32_t ContactTotal(const CBilliardBall& b) {
    // Summed from the per-opponent counts, so repeated contacts with the same ball each add one.
    uint32_t n = 0;
    for (uint32_t i = 0; i < 16; ++i)
        if (i != b.Number) n += b.ContactCounts[i];
    return n;
}

// The product turns by b first and then by a.
BVec4 QuatMultiply(BVec4 a, BVec4 b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The axis must have unit length, or the result is not a pure rotation.
BVec4 AxisQuat(BVec4 axis, float angle) {
    const float s = std::sin(angle * 0.5f);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

// The pocket-region set of the ball's sector around the table centre.
int32_t PocketRegionOf(BVec4 p) {
    float degrees = 0.0f;
    // Next to the centre the yaw has no meaning, so sector 0 is used.
    if (std::sqrt(p.x * p.x + p.z * p.z) >= kBilliardEps) degrees = GetYaw(p) * 180.0f / kSimPi;
    const int32_t d = int32_t(std::lround(degrees));
    // Adding 360 brings negative yaws into range: -30 becomes 330, sector 5, and 360 wraps to
    // sector 0.
    const int32_t s = ((d + 360) % 360) / 60;
    return kPocketRegionOfSector[s < 0 ? 0 : s > 5 ? 5 : s];
}

}  // namespace

// A pocketed ball is never off the table. Otherwise it is off when too low, outside the wide
// limits, or high up and outside the narrow ones.
bool CBilliardBall::IsOffTable() const {
    if (Has(kPocketed)) return false;
    const BVec4& p = position;
    if (p.y < 0.653f) return true;
    // Written as a negated test so that a position that is not a number also counts as off the
    // table.
    if (!(std::fabs(p.x) <= 1.3792675f && std::fabs(p.z) <= 0.72819996f)) return true;
    return p.y >= 0.794f && !(std::fabs(p.x) <= 1.2930982f && std::fabs(p.z) <= 0.6420308f);
}

// A ball long pocketed or long off the table counts as settled even while moving, so it cannot
// hold up the end of a shot. Both counters go up once per StepSimulation call, so they run faster
// in the quick speed modes.
bool CBilliardBall::IsSettled() const {
    if (!Has(kInPlay) || FramesPocketed > 120 || FramesOffTable > 300) return true;
    return Length3(Velocity) <= kRestSpeed && Length3(English) <= kBilliardEps && Length3(Spin) <= kBilliardEps;
}

// The position, radius and RestPosition are left as they were; the number becomes 0, so a
// different number must be set after this call.
void CBilliardBall::Reset() {
    Velocity = StartPosition = BVec4{};
    Number = 0;
    CornerZone = 255;
    StateFlags = 0;
    // Only the low four event bits are cleared; the high four survive a reset.
    EventFlags = uint8_t(EventFlags & 0xF0);
    PocketNumber = 0;
    Spin = English = BVec4{};
    SpinMagnitude = EnglishMagnitude = 0.0f;
    SpinDecaySteps = EnglishDecaySteps = 0;
    FramesPocketed = FramesOffTable = 0;
    for (uint8_t& c : ContactCounts) c = 0;
    RailContacts = 0;
    // 16 means no ball yet, as real numbers run from 0 to 15; HandlePairContact tests for it.
    FirstBallHit = LastBallHit = 16;
    RailSoundCooldown = 0;
    Orientation = QuatMultiply(AxisQuat({0.0f, 1.0f, 0.0f}, kSimPi / 2.0f), AxisQuat({0.0f, 0.0f, 1.0f}, -kSimPi / 2.0f));
}

bool CBilliardTaskTable::AreAllBallsSettled() const {
    for (const CBilliardBall& b : Live.balls)
        if (!b.IsSettled()) return false;
    return true;
}

void CBilliardTaskTable::OnSimulationFrame() {
    BilliardShotBlock& s = Live.shot;
    // The sound cooldowns count frames of this method, not sub-steps, so they last as many calls
    // in any speed mode.
    if (s.ClickSoundCooldown > 0) --s.ClickSoundCooldown;
    for (CBilliardBall& b : Live.balls)
        if (b.RailSoundCooldown > 0) --b.RailSoundCooldown;

    bool settled = false;
    if (SpeedMode == 0) {
        // Slow motion runs one group of six sub-steps, a quarter frame of motion; normal speed
        // runs four.
        settled = StepSimulation(SlowMotion != 0 ? 1 : 4);
    } else {
        // The fast modes run 8 or 16 frames of motion in one call and stop as soon as the balls
        // settle.
        const int32_t calls = SpeedMode == 1 ? 8 : 16;
        for (int32_t k = 0; k < calls && !settled; ++k) settled = StepSimulation(4);
    }
    ++m_state.frame;
    RefreshSnapshot();
    // A shot ends once the live view has finished with it; a scene without a live view does not hold it.
    if (settled && (LiveTask == nullptr || LiveTask->IsIdle())) {
        SetStateNow(&CBilliardTaskTable::OnShotFinished);
        return;
    }
    const bool carom = IsCaromTable();
    for (CBilliardBall& b : Live.balls) {
        if (b.Has(CBilliardBall::kPocketed)) continue;
        // The last position outside the pocket circles is kept, so a ball that enters one still
        // has a RestPosition on the bed. A carom table skips the pocket test and updates it for
        // each ball not pocketed.
        bool outside = true;
        if (!carom)
            for (int32_t i = 0; i < 6 && outside; ++i) {
                const BVec4 d = b.position - GetPocketCenter(i);
                if (Length3(BVec4{d.x, d.y, d.z, 0.0f}) < GetPocketRadius(i)) outside = false;
            }
        // The height is forced to the resting height, so a ball caught in mid-bounce is still
        // recorded on the bed.
        if (outside) b.RestPosition = BVec4{b.position.x, kRestingY, b.position.z, b.position.w};
    }
    if (!carom) {
        for (CBilliardBall& b : Live.balls)
            if (!b.IsSettled()) b.EventFlags |= CBilliardBall::kEventCameraTracked;
    } else if (s.FirstContactBall < 16) {
        // The test above also keeps 255, no contact yet, from being used as an index.
        CBilliardBall& b = Live.balls[s.FirstContactBall];
        b.EventFlags = uint8_t(b.EventFlags & ~CBilliardBall::kEventCameraTracked);
    }
    ++s.FramesSinceLastPocket;
}

// Advances both cue strokes, then the timers, and only then tests for rest. It returns true,
// without moving the balls, once the shot is over.
bool CBilliardTaskTable::StepSimulation(uint32_t steps) {
    BilliardShotBlock& s = Live.shot;
    s.SubstepGroupCount += int32_t(steps);
    bool strokeRunning = false;
    for (uint32_t k = 0; k < steps; ++k) {
        // False means the stroke is still running, which keeps the shot alive while the balls have
        // not yet been struck.
        if (!UpdateCueStroke(0)) strokeRunning = true;
        if (!UpdateCueStroke(1)) strokeRunning = true;
    }
    for (CBilliardBall& b : Live.balls) {
        // Both counters measure unbroken time: a ball that comes back onto the table starts again
        // from 0.
        b.FramesPocketed = b.Has(CBilliardBall::kPocketed) ? b.FramesPocketed + 1 : 0;
        b.FramesOffTable = b.Has(CBilliardBall::kInPlay) && b.IsOffTable() ? b.FramesOffTable + 1 : 0;
    }
    if (!strokeRunning && AreAllBallsSettled()) {
        // Clears the small speed that gravity leaves on resting balls.
        for (CBilliardBall& b : Live.balls) b.Velocity = b.Spin = b.English = BVec4{};
        // Keeps only bit 0. Bit 0x02, which PlaceCueModels needs to show a cue, is dropped.
        for (BilliardCueStroke& c : s.strokes) c.CueFlags &= 0x01;
        return true;
    }
    for (uint32_t k = 0; k < steps; ++k) RunSubsteps();
    return false;
}

// The order within a sub-step matters: balls move, then meet each other, then the table, then the
// pockets, and gravity comes last so that the next sub-step's table contact can answer it.
void CBilliardTaskTable::RunSubsteps() {
    const CBilliardModel* model = Model();
    BilliardShotBlock& shot = Live.shot;
    for (int32_t sub = 0; sub < 6; ++sub) {
        for (CBilliardBall& b : Live.balls)
            if (b.Has(CBilliardBall::kInPlay)) b.position += b.Velocity * kSubstep;
        for (CBilliardBall& b : Live.balls)
            if (b.Has(CBilliardBall::kInPlay) && !b.Has(CBilliardBall::kPocketed) &&
                !b.Has(CBilliardBall::kCrossedCentre) && b.position.z * b.StartPosition.z < 0.0f)
                b.Set(CBilliardBall::kCrossedCentre);
        // Each contact is resolved at once and changes what later pairs see, so PairOrder affects
        // the outcome; changing it changes the shot.
        for (int32_t i = 0; i < 16; ++i) {
            CBilliardBall& a = Live.balls[PairOrder[i] & 15];
            if (!a.Has(CBilliardBall::kInPlay)) continue;
            for (int32_t j = i + 1; j < 16; ++j) {
                CBilliardBall& b = Live.balls[PairOrder[j] & 15];
                if (!b.Has(CBilliardBall::kInPlay)) continue;
                if (a.radius.x + b.radius.x - Length3(a.position - b.position) > kBilliardEps) HandlePairContact(a, b);
            }
        }
        if (model != nullptr) {
            for (CBilliardBall& b : Live.balls)
                if (b.Has(CBilliardBall::kInPlay)) CollideWithTable(b);
            for (CBilliardBall& b : Live.balls) {
                if (!b.Has(CBilliardBall::kInPlay) || b.Has(CBilliardBall::kPocketed)) continue;
                for (const CBilliardCollision::CShape* d : model->catchSpheres) {
                    // The cast is unchecked, so catchSpheres may hold nothing but CSphere shapes.
                    const auto* sphere = static_cast<const CBilliardCollision::CSphere*>(d);
                    if (Length3(b.position - sphere->position) > sphere->radius.x + b.radius.x) continue;
                    // From the next sub-step CollideWithTable tests this ball against the drop
                    // shapes instead of the bed and cushions.
                    b.Set(CBilliardBall::kPocketed);
                    b.EventFlags |= CBilliardBall::kEventDropSound;
                    b.PocketNumber = uint8_t(sphere->index);
                    shot.FramesSinceLastPocket = 0;
                    // 0 means none pocketed yet, and the cue ball is left out, so the first object
                    // ball of the shot stays recorded.
                    if (b.Number != CueIndex && shot.FirstPocketedBall == 0) shot.FirstPocketedBall = b.Number;
                    break;
                }
            }
        }
        for (CBilliardBall& b : Live.balls) {
            if (!b.Has(CBilliardBall::kInPlay)) continue;
            b.Velocity.y -= kGravityPerSubstep;
            const float speed = Length3(b.Velocity);
            const bool moving = speed > kRestSpeed || Length3(b.English) > kBilliardEps || Length3(b.Spin) > kBilliardEps;
            if (b.FramesPocketed > 120 || b.FramesOffTable > 300 || !moving) continue;
            // The axis lies flat and at right angles to the travel: motion along +x gives an axis
            // along -z, which carries the top of the ball forward.
            const BVec4 axis{b.Velocity.z, 0.0f, -b.Velocity.x, 0.0f};
            const float l = Length3(axis);
            // A ball moving straight up or down has no rolling axis, and dividing by l would fail.
            if (l < kBilliardEps) continue;
            // The distance over the radius, scaled by 0.55: moving 0.029 in a sub-step turns the
            // ball 0.55 radians. This changes only Orientation, not the motion.
            const float angle = speed * kSubstep * 0.55f / 0.029f;
            // The new turn goes on the left, so it is applied about the table's axes and not the
            // ball's own.
            b.Orientation = QuatMultiply(AxisQuat(axis * (1.0f / l), angle), b.Orientation);
        }
    }
}

// The model must exist; RunSubsteps checks it before calling.
void CBilliardTaskTable::CollideWithTable(CBilliardBall& ball) {
    const CBilliardModel& m = *Model();
    const BVec4 p = ball.position;
    // Looks up the nearest shape from the current position each time, because an earlier contact
    // may have pushed the ball.
    auto collideNearest = [&](const auto& list) {
        if (const CBilliardCollision::CShape* s = FindNearestShape(list, ball.position)) CollideBallWithShape(ball, *s);
    };
    if (ball.Has(CBilliardBall::kPocketed)) {
        collideNearest(m.dropShapes);
    } else if (p.y > 0.74f && std::fabs(p.x) <= 1.2018f && std::fabs(p.z) <= 0.609f) {
        // Well inside the cushions and high enough, the bed plane is the one shape that needs
        // testing.
        if (m.bedPlane != nullptr) CollideBallWithShape(ball, *m.bedPlane);
    } else {
        collideNearest(m.bedFaces);
        collideNearest(m.cushions);
        collideNearest(m.PocketRegion(PocketRegionOf(ball.position)));
        if (ball.position.y > 0.769f) collideNearest(m.rails);
    }
    // Tested for pocketed balls as well, after the other shapes.
    if (ball.position.y < 0.058f && m.floorPlane != nullptr) CollideBallWithShape(ball, *m.floorPlane);
}

void CBilliardTaskTable::CollideBallWithShape(CBilliardBall& ball, const CBilliardCollision::CShape& shape) {
    CBilliardCollision::CPlane contact;
    contact.restitution = 1.0f;
    if (!shape.Collide(&contact, ball)) return;
    const uint8_t part = contact.part;
    if (part == kPartCushion) {
        // Counts contacts per sub-step, so one long touch can add more than one.
        ++ball.RailContacts;
        Live.shot.ShotFlags |= kShotCushionContact;
    }
    if (part != kPartBed) ball.Set(CBilliardBall::kTouchedTableShape);
    // After a pocket wall has set kEventLinerContact, the ball skips this block and makes no more
    // cushion sounds while the flag stands.
    if ((part == kPartCushion || part == kPartPocketWall || part == kPartPocketJaw) &&
        (ball.EventFlags & CBilliardBall::kEventLinerContact) == 0) {
        if (ball.RailSoundCooldown == 0) {
            ball.RailSoundCooldown = 3;
            BilliardPlayCushionSound(ball);
        }
        if (part == kPartPocketWall)
            ball.EventFlags |= CBilliardBall::kEventLinerContact;
        else
            ball.EventFlags = uint8_t(ball.EventFlags & ~CBilliardBall::kEventLinerContact);
    }
    // The flag was set when a catch sphere took the ball; clearing it makes the drop sound play
    // once per pocketing.
    if (part == kPartTrough && (ball.EventFlags & CBilliardBall::kEventDropSound) != 0) {
        BilliardPlayPocketDropSound(ball);
        ball.EventFlags = uint8_t(ball.EventFlags & ~CBilliardBall::kEventDropSound);
    }
    // The ball is first moved out of the shape, then its velocity is changed.
    ResolvePenetration(contact, ball);
    ApplyContactResponse(contact, ball);
}

// Writes the records the rules read, then changes the motion, and last applies any matching
// correction.
void CBilliardTaskTable::HandlePairContact(CBilliardBall& a, CBilliardBall& b) {
    BilliardShotBlock& s = Live.shot;
    const bool shooter = a.Number == CueIndex || b.Number == CueIndex;
    // Until the cue ball's first contact of a break, touches between other balls stay silent; then
    // the break sound mutes clicks for 15 frames.
    if ((s.ShotFlags & kShotBreakSoundPending) != 0) {
        if (shooter) {
            BilliardPlayBreakSound(a);
            s.ShotFlags = uint8_t(s.ShotFlags & ~kShotBreakSoundPending);
            s.ClickSoundCooldown = 15;
        }
    } else if (s.ClickSoundCooldown == 0) {
        BilliardPlayBallClickSound(a, b);
    }
    a.ContactCounts[b.Number & 15] = uint8_t(a.ContactCounts[b.Number & 15] + 1);
    b.ContactCounts[a.Number & 15] = uint8_t(b.ContactCounts[a.Number & 15] + 1);
    s.ShotFlags |= kShotBallContact;
    // 255 means nothing hit yet, so only the cue ball's first contact of the shot is kept.
    if (a.Number == CueIndex && s.FirstContactBall == 255) s.FirstContactBall = b.Number;
    if (b.Number == CueIndex && s.FirstContactBall == 255) s.FirstContactBall = a.Number;
    if (a.FirstBallHit == 16) a.FirstBallHit = b.Number;
    if (b.FirstBallHit == 16) b.FirstBallHit = a.Number;
    a.LastBallHit = b.Number;
    b.LastBallHit = a.Number;

    // Ball numbers are used as slot indices here and below, so each ball must sit in the slot of
    // its number.
    const CBilliardBall& shooterBall = Live.balls[CueIndex & 15];
    for (CBilliardBall* d : {&a, &b}) {
        d->Clear(CBilliardBall::kComboCarrier);
        if (d->Has(CBilliardBall::kPocketed) || d->IsOffTable() || d->Number == CueIndex || d->LastBallHit != CueIndex)
            continue;
        // Counts already include the present contact. The cue ball must have touched exactly two
        // balls, each touched only once; hitting the same ball twice fails, because that ball's
        // total is then 2.
        if (ContactTotal(shooterBall) != 2 || shooterBall.FirstBallHit >= 16 || shooterBall.LastBallHit >= 16) continue;
        if (ContactTotal(Live.balls[shooterBall.FirstBallHit]) == 1 && ContactTotal(Live.balls[shooterBall.LastBallHit]) == 1)
            d->Set(CBilliardBall::kCaromDone);
    }
    // A separate loop, because it may set kComboCarrier on the other ball of the pair, which the
    // loop above would clear again.
    for (CBilliardBall* d : {&a, &b}) {
        d->Clear(CBilliardBall::kComboTarget);
        if (d->Has(CBilliardBall::kPocketed) || d->IsOffTable() || d->Number == CueIndex || ContactTotal(*d) != 1 ||
            d->LastBallHit >= 16)
            continue;
        CBilliardBall& e = Live.balls[d->LastBallHit];
        // If cue ball 0 hits 3 and 3 then hits 9, ball 9 has one contact and ball 3 has two, the
        // first with the cue ball: 3 becomes the carrier and 9 the target.
        if (ContactTotal(e) == 2 && e.Number == s.FirstContactBall && e.FirstBallHit == CueIndex) {
            e.Set(CBilliardBall::kComboCarrier);
            d->Set(CBilliardBall::kComboTarget);
        }
    }

    ResolveBallContact(a, b);

    if (CorrectionList == nullptr) return;
    const int32_t count = CorrectionList->count < 0 ? 0
                          : CorrectionList->count > BilliardCorrectionList::kCapacity ? BilliardCorrectionList::kCapacity
                                                                                      : CorrectionList->count;
    for (int32_t k = 0; k < count; ++k) {
        const BilliardPairCorrection& r = CorrectionList->records[k];
        const bool ab = r.ballA == a.Number && r.ballB == b.Number;
        const bool ba = r.ballA == b.Number && r.ballB == a.Number;
        if (!ab && !ba) continue;
        CBilliardBall& P = ab ? a : b;
        CBilliardBall& Q = ab ? b : a;
        // A record applies only if the simulated contact is already within 0.002 of the recorded
        // point and the direction within about 5 degrees, so it nudges a matching shot and leaves
        // a different one alone.
        if (Length3(P.position - r.point) > 0.002f) continue;
        const float turn = GetYaw(r.direction) - GetYaw(P.Velocity);
        if (!(std::fabs(turn) < 0.087222f)) continue;
        const BVec4 move = r.point - P.position;
        P.position += BVec4{move.x, move.y, move.z, 0.0f};
        // Both balls get the same shift and the same turn, which keeps their spacing and speeds.
        Q.position += BVec4{move.x, move.y, move.z, 0.0f};
        P.Velocity = RotateAroundY(P.Velocity, turn);
        Q.Velocity = RotateAroundY(Q.Velocity, turn);
    }
}

}  // namespace mng_billiard
