// The table's queries for the rules, the CPU player and the replay, and the racks and placements the match
// sets up between shots.
#include <cmath>

#include "src/minigame/05Billiard/billiard_match_rules.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/mission/mt_random.h"

namespace mng_billiard {
namespace {

// Ball numbers in the order PlaceRack walks the triangle, not row by row. The walk starts at the
// apex, so 1 goes there, and the fifth and ninth places of the walk are the two back corners,
// which get 2 and 3.
constexpr uint8_t kRotationOrder[15] = {1, 7, 11, 9, 2, 4, 5, 6, 3, 10, 13, 8, 12, 14, 15};
// Turns in degrees, each added to the heading before a step. From the starting heading of 180 the
// first 150 gives 330, and the walk runs down one edge, across the back row, up the other edge and
// then inward. The thirteenth ball lands in the centre of the third row.
constexpr int16_t kFifteenAngles[14] = {150, 0, 0, 0, 120, 0, 0, 0, 120, 0, 0, 120, 0, 120};
// The same for the nine-ball diamond: round the outline by way of the far tip, then a last turn of
// 120 onto the centre, so the ninth entry of the order is the middle ball.
constexpr int16_t kNineAngles[8] = {150, 0, 60, 0, 120, 0, 60, 120};
// Must hold each of 2 to 8 once, since RackNineBall places 1 and 9 itself.
constexpr uint8_t kFixedNineBallMiddle[7] = {5, 2, 7, 3, 8, 4, 6};
constexpr float kRackPi = 3.14159265358979f;

// Potting a ball does not end its time in play: it carries both flags until TakePocketedOutOfPlay
// or a new rack clears kInPlay. The pocketed counts below rely on that overlap.
bool InPlayAndDown(const CBilliardBall& b) { return b.Has(CBilliardBall::kInPlay) && b.Has(CBilliardBall::kPocketed); }

// Makes seven swaps of two random places; when both draws name the same place the swap changes
// nothing. It takes exactly 14 numbers from the generator, so the draws that follow start at a
// fixed distance.
void Shuffle7(uint8_t list[7], CMtRandom& random) {
    for (int32_t k = 0; k < 7; ++k) {
        const uint32_t r1 = random.Next(), r2 = random.Next();
        const uint8_t t = list[r1 % 7];
        list[r1 % 7] = list[r2 % 7];
        list[r2 % 7] = t;
    }
}

float Jitter(CMtRandom& random) { return float(double(random.Next()) * (1.0 / 4294967296.0)) * 0.002f - 0.001f; }

}  // namespace


// Pocketed balls are left out, so one still moving in a pocket does not count. The result is 0
// when no ball qualifies.
float CBilliardTaskTable::GetMaxSpeed() const {
    float best = 0.0f;
    for (const CBilliardBall& b : Live.balls)
        if (b.Has(CBilliardBall::kInPlay) && !b.Has(CBilliardBall::kPocketed)) best = std::fmax(best, Length3(b.Velocity));
    return best;
}

bool CBilliardTaskTable::IsInPlay(uint32_t i) const { return GetBall(i).Has(CBilliardBall::kInPlay); }
bool CBilliardTaskTable::IsPocketed(uint32_t i) const { return GetBall(i).Has(CBilliardBall::kPocketed); }
bool CBilliardTaskTable::HasCrossedCentre(uint32_t i) const {
    return IsInPlay(i) && GetBall(i).Has(CBilliardBall::kCrossedCentre);
}
bool CBilliardTaskTable::TouchedCushion(uint32_t i) const { return IsInPlay(i) && GetBall(i).RailContacts != 0; }
bool CBilliardTaskTable::IsBallOffTable(uint32_t i) const { return GetBall(i).IsOffTable(); }

// Tells the balls apart by Number, not by address, so Number must match the slot, as
// ResetBallsForRack sets it. Balls exactly kBallDiameter apart do not overlap.
bool CBilliardTaskTable::OverlapsOtherBall(uint32_t i) const {
    const CBilliardBall& me = GetBall(i);
    for (const CBilliardBall& b : Live.balls)
        if (b.Has(CBilliardBall::kInPlay) && b.Number != me.Number && Length3(b.position - me.position) < kBallDiameter)
            return true;
    return false;
}

// Starts from 16, one above the highest ball number, and turns an untouched 16 into 0 for "none
// left". A ball potted by the current shot still counts until it is taken out of play: with 1 just
// down and 3 on the cloth the answer is 1.
uint32_t CBilliardTaskTable::GetLowestObjectBall() const {
    uint32_t best = 16;
    for (const CBilliardBall& b : Live.balls)
        if (b.Has(CBilliardBall::kInPlay) && !b.Has(CBilliardBall::kCueBall) && b.Number < best) best = b.Number;
    return best == 16 ? 0 : best;
}

// Group 0 is balls 1 to 7 and any other value is 9 to 15; the 8 belongs to neither. Potted balls
// count as long as they keep kInPlay.
uint32_t CBilliardTaskTable::CountGroupInPlay(int32_t group) const {
    uint32_t n = 0;
    for (uint32_t i = group == 0 ? 1 : 9, last = group == 0 ? 7 : 15; i <= last; ++i) n += IsInPlay(i) ? 1 : 0;
    return n;
}

uint32_t CBilliardTaskTable::CountGroupPocketed(int32_t group) const {
    uint32_t n = 0;
    for (uint32_t i = group == 0 ? 1 : 9, last = group == 0 ? 7 : 15; i <= last; ++i) n += InPlayAndDown(GetBall(i)) ? 1 : 0;
    return n;
}

uint32_t CBilliardTaskTable::CountObjectBallsInPlay() const {
    uint32_t n = 0;
    for (uint32_t i = 1; i < 16; ++i) n += IsInPlay(i) ? 1 : 0;
    return n;
}

// Recognises cue balls by their flag, while CountObjectBallsInPlay goes by the numbers 1 to 15.
// After SetUpFourBall, where ball 1 is a cue ball too, this gives 2 and the other gives 3.
uint32_t CBilliardTaskTable::CountObjectBallsOnTable() const {
    uint32_t n = 0;
    for (const CBilliardBall& b : Live.balls)
        n += b.Has(CBilliardBall::kInPlay) && !b.Has(CBilliardBall::kPocketed) && !b.Has(CBilliardBall::kCueBall) &&
                     !b.IsOffTable()
                 ? 1
                 : 0;
    return n;
}

uint32_t CBilliardTaskTable::CountPocketedObjectBalls() const {
    uint32_t n = 0;
    for (uint32_t i = 1; i < 16; ++i) n += InPlayAndDown(GetBall(i)) ? 1 : 0;
    return n;
}

// Unlike CountPocketedObjectBalls this includes slot 0, so a potted cue ball raises it.
uint32_t CBilliardTaskTable::CountPocketedBalls() const {
    uint32_t n = 0;
    for (const CBilliardBall& b : Live.balls) n += InPlayAndDown(b) ? 1 : 0;
    return n;
}

bool CBilliardTaskTable::IsAnyBallOffTable() const {
    for (const CBilliardBall& b : Live.balls)
        if (b.Has(CBilliardBall::kInPlay) && !b.Has(CBilliardBall::kPocketed) && b.IsOffTable()) return true;
    return false;
}

bool CBilliardTaskTable::IsAnyObjectBallPocketed() const {
    for (const CBilliardBall& b : Live.balls)
        if (InPlayAndDown(b) && !b.Has(CBilliardBall::kCueBall)) return true;
    return false;
}

// extra is the radius of whatever stands at the point: kBallRadius tests a whole ball, 0 the bare
// point. An overlap must be deeper than kBilliardEps, so balls that merely touch pass. excluded is
// a ball number, and a value no ball carries leaves nobody out.
bool CBilliardTaskTable::OverlapsAnyBall(BVec4 point, uint32_t excluded, float extra) const {
    for (const CBilliardBall& b : Live.balls) {
        if (!b.Has(CBilliardBall::kInPlay) || b.Number == excluded) continue;
        if ((extra + kBallRadius) - Length3(b.position - point) > kBilliardEps) return true;
    }
    return false;
}

// The voice set comes from Turn and not from an argument, so Turn.PlayerSound must be set for the
// shooter before this call.
void CBilliardTaskTable::SetShotRecord(int32_t ball, float power, float yaw, float yawOffset, float tipX, float tipY,
                                       float earlierTipX, float earlierTipY, float elevation, int32_t kind) {
    Shot.ballIndex = ball;
    Shot.power = power;
    Shot.yaw = yaw;
    Shot.yawOffset = yawOffset;
    Shot.tipX = tipX;
    Shot.tipY = tipY;
    Shot.earlierTipX = earlierTipX;
    Shot.earlierTipY = earlierTipY;
    Shot.elevation = elevation;
    Shot.kind = kind;
    Shot.playerSound = Turn.PlayerSound;
}

void CBilliardTaskTable::SetShotRecordToward(int32_t ball, float power, BVec4 direction, float yawOffset, float tipX,
                                             float tipY, float earlierTipX, float earlierTipY, float elevation,
                                             int32_t kind) {
    SetShotRecord(ball, power, GetYaw(direction), yawOffset, tipX, tipY, earlierTipX, earlierTipY, elevation, kind);
}

// --- racks ---

void CBilliardTaskTable::ResetBallsForRack(uint32_t first, uint32_t last) {
    for (uint32_t i = first; i <= last && i < 16; ++i) {
        Live.balls[i].Reset();
        Live.balls[i].Number = uint8_t(i);
    }
    // Clears all 16 balls, not just the range, so that balls left from a larger rack drop out:
    // after eight-ball, a nine-ball rack resets 0 to 9 and this line removes 10 to 15. Each rack
    // routine must then put its own balls back in play.
    for (CBilliardBall& b : Live.balls) b.Clear(CBilliardBall::kInPlay);
}

// The flag matters to rotation alone. An unknown game type leaves the balls as they are.
void CBilliardTaskTable::RackBalls(int32_t gameType, bool flag) {
    switch (gameType) {
        case 0: RackNineBall(); break;
        case 1: RackRotation(flag); break;
        case 2: RackEightBall(); break;
        case 3: SetUpFourBall(); break;
        default: break;
    }
    RefreshSnapshot();
}

namespace {

// Leaves the position alone; PlaceRack sets it afterwards.
void PutInPlayAsObject(CBilliardBall& b) {
    b.Set(CBilliardBall::kInPlay);
    b.Clear(CBilliardBall::kPocketed);
    b.Clear(CBilliardBall::kCueBall);
}

void PutInPlayAsCue(CBilliardBall& b, BVec4 at) {
    b.Set(CBilliardBall::kInPlay);
    b.Set(CBilliardBall::kCueBall);
    b.Clear(CBilliardBall::kPocketed);
    b.position = at;
}

}  // namespace

void CBilliardTaskTable::RackEightBall() {
    ResetBallsForRack(0, 15);
    PutInPlayAsCue(Live.balls[0], kHeadSpot);
    for (uint32_t i = 1; i < 16; ++i) PutInPlayAsObject(Live.balls[i]);
    uint8_t solids[7] = {1, 2, 3, 4, 5, 6, 7}, stripes[7] = {9, 10, 11, 12, 13, 14, 15};
    // Solids are shuffled before stripes and the jitter comes last, all from one generator.
    // Changing this order changes the rack that a given random state produces.
    Shuffle7(solids, Random());
    Shuffle7(stripes, Random());
    // Listed along the walk of kFifteenAngles. The 8 stands thirteenth, which is the centre of the
    // third row, and the back corners, fifth and ninth, get stripes[1] and solids[4], so they
    // always hold one ball of each group.
    const uint8_t order[15] = {solids[0], stripes[0], solids[1], solids[2], stripes[1], stripes[2], solids[3], stripes[3],
                               solids[4], stripes[4], solids[5], stripes[5], 8,         solids[6], stripes[6]};
    PlaceRack(order, 15, kFifteenAngles, 14);
}

void CBilliardTaskTable::RackNineBall() {
    ResetBallsForRack(0, 9);
    PutInPlayAsCue(Live.balls[0], kHeadSpot);
    for (uint32_t i = 1; i <= 9; ++i) PutInPlayAsObject(Live.balls[i]);
    uint8_t middle[7] = {2, 3, 4, 5, 6, 7, 8};
    const CBilliardScene* scene = GetCurrentBilliardScene();
    // Without a scene the middle balls are shuffled. The fixed order skips those 14 draws, but
    // PlaceRack still adds its jitter.
    if (scene != nullptr && scene->m_matchSettings.fixedNineBallRack != 0)
        for (int32_t k = 0; k < 7; ++k) middle[k] = kFixedNineBallMiddle[k];
    else
        Shuffle7(middle, Random());
    // The zeros are only room for the seven middle balls, filled in below. Ball 1 leads at the
    // foot spot and 9 ends the walk in the centre.
    uint8_t order[9] = {1, 0, 0, 0, 0, 0, 0, 0, 9};
    for (int32_t k = 0; k < 7; ++k) order[1 + k] = middle[k];
    PlaceRack(order, 9, kNineAngles, 8);
}

void CBilliardTaskTable::RackRotation(bool withCueBall) {
    // Without the cue ball, slot 0 is not reset and keeps its position. It still loses kInPlay
    // along with the others, which is why the flags are set again below in both cases.
    ResetBallsForRack(withCueBall ? 0 : 1, 15);
    CBilliardBall& cue = Live.balls[0];
    cue.Set(CBilliardBall::kInPlay);
    cue.Set(CBilliardBall::kCueBall);
    cue.Clear(CBilliardBall::kPocketed);
    if (withCueBall) cue.position = kHeadSpot;
    for (uint32_t i = 1; i < 16; ++i) PutInPlayAsObject(Live.balls[i]);
    PlaceRack(kRotationOrder, 15, kFifteenAngles, 14);
}

// Two cue balls, 0 and 1, stand at opposite ends of the long axis, with object balls 2 and 3
// between them.
void CBilliardTaskTable::SetUpFourBall() {
    ResetBallsForRack(0, 3);
    PutInPlayAsCue(Live.balls[0], {-0.9825f, kRestingY, 0.0f, 0.0f});
    PutInPlayAsCue(Live.balls[1], {0.9825f, kRestingY, 0.0f, 0.0f});
    // Slots 4 to 15 were not reset, so a cue flag could remain there from an earlier setup.
    for (uint32_t i = 2; i < 16; ++i) Live.balls[i].Clear(CBilliardBall::kCueBall);
    Live.balls[2].Set(CBilliardBall::kInPlay);
    Live.balls[2].position = {-0.655f, kRestingY, 0.0f, 0.0f};
    Live.balls[3].Set(CBilliardBall::kInPlay);
    Live.balls[3].position = {0.655f, kRestingY, 0.0f, 0.0f};
    RefreshSnapshot();
}

void CBilliardTaskTable::SetUpCueBallOnly() {
    ResetBallsForRack(0, 0);
    PutInPlayAsCue(Live.balls[0], kHeadSpot);
    RefreshSnapshot();
}

// Both balls are cue balls at the same x, one on each side of the long axis, so the two players
// start level.
void CBilliardTaskTable::SetUpLag() {
    ResetBallsForRack(0, 1);
    PutInPlayAsCue(Live.balls[0], {-0.684f, kRestingY, -0.32025f, 0.0f});
    PutInPlayAsCue(Live.balls[1], {-0.684f, kRestingY, 0.32025f, 0.0f});
    RefreshSnapshot();
}

// Lays the balls as a chain: each one is placed 0.06 from the last along a heading that the angle
// list turns. n balls need n - 1 angles. The jitter is added to the running offset, so it builds
// up along the chain and can bring balls too close, which SeparateOverlaps then corrects.
void CBilliardTaskTable::PlaceRack(const uint8_t* order, int32_t n, const int16_t* angles, int32_t m) {
    float ox = 0.0f, oz = 0.0f;
    float heading = 180.0f;
    CMtRandom& random = Random();
    for (int32_t i = 0; i < n && i < 16; ++i) {
        Live.balls[order[i] & 15].position = {kFootSpot.x + ox, kRestingY, oz, 0.0f};
        // The walk takes n - 1 turns; it stops at the last ball whatever m says.
        if (i == m || i >= n - 1) break;
        // For the first step of both racks 180 + 150 = 330, so x grows by about 0.052 and z by
        // 0.03: one row back and half a ball place to the side.
        heading += float(angles[i]);
        const float rad = heading * kRackPi / 180.0f;
        // Two separate statements fix which draw goes to x and which to z.
        const float j1 = Jitter(random);
        const float j2 = Jitter(random);
        ox = ox + 0.06f * std::cos(rad) + j1;
        oz = oz - 0.06f * std::sin(rad) + j2;
    }
    SeparateOverlaps();
    RefreshSnapshot();
}

// One pass over ordered pairs. Only p moves, by the whole overlap, so when q's turn comes that
// pair is already apart unless another push has moved one of them.
void CBilliardTaskTable::SeparateOverlaps() {
    for (CBilliardBall& p : Live.balls) {
        if (!p.Has(CBilliardBall::kInPlay)) continue;
        for (CBilliardBall& q : Live.balls) {
            if (&p == &q || !q.Has(CBilliardBall::kInPlay)) continue;
            const BVec4 d = p.position - q.position;
            const float l = Length3(d);
            const float gap = l - kBallDiameter;
            if (gap > 0.0f) continue;
            // Balls on the same spot have no direction between them, and 1 / l would blow up, so p
            // goes out along +x.
            const BVec4 n = l < kBilliardEps ? BVec4{1.0f, 0.0f, 0.0f, 0.0f} : d * (1.0f / l);
            // gap is zero or negative here, so subtracting it moves p away from q: a gap of -0.001
            // shifts p by 0.001.
            p.position -= BVec4{n.x, n.y, n.z, 0.0f} * gap;
        }
    }
}

void CBilliardTaskTable::SpotBall(uint32_t i, BVec4 point) {
    CBilliardBall& ball = GetBall(i);
    ball.Number = uint8_t(i & 15);
    ball.Set(CBilliardBall::kInPlay);
    ball.Clear(CBilliardBall::kPocketed);
    // The free place nearest the point, row after row over the cloth (the rules' respot search).
    float positions[16][2];
    bool onCloth[16];
    // Taken after the ball was put in play, so its own entry is marked as on the cloth with its
    // old position. The search is given its number as well.
    for (uint32_t b = 0; b < 16; ++b) {
        const CBilliardBall& other = Live.balls[b];
        positions[b][0] = other.position.x;
        positions[b][1] = other.position.z;
        onCloth[b] = other.Has(CBilliardBall::kInPlay) && !other.Has(CBilliardBall::kPocketed);
    }
    const float from[2] = {point.x, point.z};
    float at[2];
    if (BilliardRespotPlace(i & 15, from, positions, onCloth, at)) {
        ball.position = {at[0], point.y, at[1], 0.0f};
        RefreshSnapshot();
        return;
    }
    // With no free place found, the ball goes on the point itself. All balls are stopped first so
    // that the substeps begin from rest.
    ball.position = {point.x, point.y, point.z, 0.0f};
    StopAllBalls();
    RunSubsteps();
    RefreshSnapshot();
}

// Takes the point as given and looks for no free place; IsPlacementFree answers that question
// beforehand. Every ball on the table is stopped, not just this one.
void CBilliardTaskTable::PlaceBall(uint32_t i, BVec4 point) {
    CBilliardBall& ball = GetBall(i);
    ball.position = point;
    ball.Set(CBilliardBall::kInPlay);
    ball.Clear(CBilliardBall::kPocketed);
    StopAllBalls();
    RunSubsteps();
    RefreshSnapshot();
}

bool CBilliardTaskTable::IsClearOfPockets(BVec4 point) {
    // Measures from the height of a resting ball whatever height the caller passed; point is a
    // copy.
    point.y = kRestingY;
    for (int32_t k = 0; k < 6; ++k)
        if (Length3(point - GetPocketCenter(k)) < GetPocketRadius(k) + 0.02f) return false;
    return true;
}

// Ball 0 is skipped because it is the one being placed and would otherwise block its own spot. On
// a carom table the pocket test is left out.
bool CBilliardTaskTable::IsPlacementFree(BVec4 point) const {
    point.y = kRestingY;
    if (!IsCaromTable() && !IsClearOfPockets(point)) return false;
    for (const CBilliardBall& b : Live.balls)
        if (b.Has(CBilliardBall::kInPlay) && b.Number != 0 && Length3(b.position - point) < kBallDiameter) return false;
    return true;
}

// Clears what the last shot left while keeping positions, numbers and the three flags in kKeep.
// The snapshot is not refreshed here.
void CBilliardTaskTable::ResetBallMotion() {
    constexpr uint8_t kKeep = CBilliardBall::kInPlay | CBilliardBall::kPocketed | CBilliardBall::kCueBall;
    for (CBilliardBall& b : Live.balls) {
        b.Velocity = BVec4{};
        b.StateFlags &= kKeep;
        b.EventFlags = uint8_t(b.EventFlags & ~CBilliardBall::kEventDropSound);
        b.PocketNumber = 0;
        // 16 is outside the ball numbers 0 to 15 and so means that no ball was hit.
        b.FirstBallHit = b.LastBallHit = 16;
        b.Spin = b.English = BVec4{};
        b.SpinMagnitude = b.EnglishMagnitude = 0.0f;
        b.SpinDecaySteps = b.EnglishDecaySteps = 0;
        b.FramesPocketed = b.FramesOffTable = 0;
    }
}

// Clears only the vectors. Spin magnitudes, decay steps and event data stay, unlike in
// ResetBallMotion.
void CBilliardTaskTable::StopAllBalls() {
    for (CBilliardBall& b : Live.balls) b.Velocity = b.Spin = b.English = BVec4{};
}

// A kPocketed flag and the old position both stay; PlaceBall or SpotBall is the way to bring a
// potted ball back to the cloth.
void CBilliardTaskTable::PutBallInPlay(uint32_t i) {
    GetBall(i).Set(CBilliardBall::kInPlay);
    RefreshSnapshot();
}

void CBilliardTaskTable::TakeAllOutOfPlay() {
    for (CBilliardBall& b : Live.balls) b.Clear(CBilliardBall::kInPlay);
    RefreshSnapshot();
}

// Potted balls are left to TakePocketedOutOfPlay, so the two calls handle separate sets.
void CBilliardTaskTable::TakeFallenOutOfPlay() {
    for (CBilliardBall& b : Live.balls)
        if (b.Has(CBilliardBall::kInPlay) && !b.Has(CBilliardBall::kPocketed) && b.IsOffTable())
            b.Clear(CBilliardBall::kInPlay);
    RefreshSnapshot();
}

void CBilliardTaskTable::TakePocketedOutOfPlay() {
    for (CBilliardBall& b : Live.balls)
        if (InPlayAndDown(b)) b.Clear(CBilliardBall::kInPlay);
    RefreshSnapshot();
}

}  // namespace mng_billiard
