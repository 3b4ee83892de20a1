/*
 * Plans the computer opponent's strokes and cue-ball placements as a state machine that spreads a
 * large search over many calls. StartShot leads through ShotStart either to a break or to up to
 * three passes, in which SearchFrame steps through combinations of pocket, aim variant, cushion
 * patterns and balls and hands each to one evaluator. Evaluators read the combination from
 * members, work speeds backwards from the pocket to the cue, and pass their finds to one ranked
 * candidate list. Decide picks from that list and rolls for a miss. StartPlacement follows its own
 * path over a grid of cue-ball spots. Both paths clear m_idle at the start and set it once the
 * result is stored.
 */
#include "src/minigame/05Billiard/billiard_cpu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_shot_eval.h"
#include "src/minigame/05Billiard/billiard_table_geometry.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/mission/mt_random.h"
#include "src/wanderer/random15.h"
#include "src/minigame/05Billiard/billiard_view_fit.h"

namespace mng_billiard {

namespace {

constexpr float kCpuY = 0.769f;
// The cosine of 80 degrees. Evaluators divide speeds by cosines that passed this limit, so one
// contact multiplies the needed speed by less than 5.76. The tests are written as !(c > limit),
// which also turns away a NaN.
constexpr float kMinCutCosine = 0.173648f;
// Indexed by breakStyle, with styles above 3 sharing the last entry. Styles 0 and 1 go with the
// straight break and the rest with the angled one, so an angled break is played at 0.85 or 1.0.
constexpr float kBreakPower[4] = {0.45f, 0.65f, 0.85f, 1.0f};
// Points added for the cushions of the cue ball's way and again for those of the object ball's
// way; three or more share the last entry. Potting qualities lie between 0 and 1, so one cushion
// outweighs any difference in cut: a straight shot of quality 0.2 beats a one-cushion shot of 1.0,
// which scores 0.
constexpr float kCushionScore[4] = {0.0f, -1.0f, -2.0f, -3.0f};
// Combinations tried in one SearchFrame call, indexed by pass; passes start at 1, so entry 0 is a
// filler.
constexpr uint32_t kPassBudget[4] = {0, 2048, 4096, 4096};
constexpr uint32_t kPlacementBudget = 2048;
// Parameters of an opponent without a record: a plain player who always plays true.
const CBilliardCpuParameters kFallbackCpu = [] {
    // Value initialisation leaves the remaining switches at zero, so caroms, kisses, combinations
    // and forced misses are off. A success rate of 1 cannot miss, because UniformRandom stays
    // below 1.
    CBilliardCpuParameters p{};
    p.successRate = p.moneyBallSuccessRate = 1.0f;
    p.powerScale = 1.0f;
    p.longShotFactor = 1.0f;
    for (float& f : p.cushionFactors) f = 1.0f;
    return p;
}();

// Drops the height before normalising, so directions lie in the table plane. Two points at the
// same place give the zero vector instead of a division by zero.
BVec4 FlatUnit(BVec4 v) {
    v.y = 0.0f;
    v.w = 0.0f;
    const float l = Length3(v);
    return l <= 1.1920929e-7f ? BVec4{} : v * (1.0f / l);
}

// Allows for the speed lost at the cushions by asking for a quarter more per cushion: two cushions
// give 1.25 * 1.25 = 1.5625.
float CushionFactor(uint32_t cushions) { return std::pow(1.25f, float(cushions)); }

uint32_t PatternLength(const char* p) { return p != nullptr ? uint32_t(std::strlen(p)) : 0; }

bool StrictlyInside(float x, float z) {
    return -kBedHalfLength < x && x < kBedHalfLength && -kBedHalfWidth < z && z < kBedHalfWidth;
}

// The first cushion-pattern image of a pocket the cue ball would roll into from start along direction.
bool CanScratch(float* distance, uint32_t cushionBound, BVec4 start, BVec4 direction, int32_t pocketToSkip) {
    // Patterns are tried in table order and the first hit is returned, not the nearest. The break
    // on length relies on the table listing shorter patterns first. A bound of 0 ends the loop at
    // once, so no scratch is found, and a bound of 1 tests only the straight ways.
    for (uint32_t i = 0; i < GetCushionPathCount(); ++i) {
        const char* pattern = GetCushionPath(i);
        const uint32_t len = PatternLength(pattern);
        if (len >= cushionBound) break;
        for (int32_t k = 0; k < 6; ++k) {
            if (k == pocketToSkip) continue;
            const BVec4 image = MirrorByPath(GetPocketCenter(k), pattern, len);
            // A mirrored pocket counts only when its image lies outside this rectangle; the
            // unmirrored pockets of the empty pattern are exempt.
            if (len > 0 && std::fabs(image.x) <= 1.2308f && std::fabs(image.z) <= 0.638f) continue;
            const float radius = GetPocketRadius(k) + (k == 1 || k == 4 ? 0.058f : 0.029f);
            const BVec4 to = image - start;
            // Ray against circle, which needs direction to be a unit vector: along is the distance
            // to the point nearest the pocket and off2 the squared miss distance there. The entry
            // point lies sqrt(radius^2 - off2) before it. With along 1.0, radius 0.1 and off2
            // 0.0036, that is 1.0 - 0.08 = 0.92.
            const float along = Dot3(to, direction);
            const float off2 = Dot3(to, to) - along * along;
            if (off2 > radius * radius) continue;
            const float d = along - std::sqrt(radius * radius - off2);
            // A circle behind the start, or one that already contains it, gives a distance that is
            // not positive and is passed over.
            if (d > 0.0f) {
                *distance = d;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

const CBilliardCpuParameters& DefaultCpuParameters() { return kFallbackCpu; }

// Both aim errors are simply added to the yaw, so on a missed shot they can reinforce or partly
// cancel each other. Ball numbers outside 0-15, such as the marker for no ball, leave the target
// slots at their defaults.
BilliardPlannedShot ToPlannedShot(const BilliardCpuShot& shot) {
    BilliardPlannedShot planned;
    planned.yaw = GetYaw(shot.direction) + shot.aimError + shot.extraAimError;
    planned.power = shot.power;
    planned.tipX = shot.stroke[0];
    planned.tipY = shot.stroke[1];
    if (shot.first >= 0 && shot.first < 16) planned.targets[0] = uint8_t(shot.first);
    if (shot.second >= 0 && shot.second < 16) planned.targets[1] = uint8_t(shot.second);
    return planned;
}

// The members point to the same six iterators the permutator steps. StartPass can therefore refill
// a list through its member, and SearchFrame reads the current value of each the same way.
CBilliardTaskCpu::CBilliardTaskCpu(CBilliardTaskTable* table) : CBilliardTask(kTaskCpu, 3), m_table(table) {
    m_pockets = new CBallNumberIterator;
    m_variants = new CBallNumberIterator;
    m_cuePatterns = new CMirrorPatternIterator;
    m_objectPatterns = new CMirrorPatternIterator;
    m_firstBalls = new CBallNumberIterator;
    m_secondBalls = new CBallNumberIterator;
    m_permutator.Add(m_pockets);
    m_permutator.Add(m_variants);
    m_permutator.Add(m_cuePatterns);
    m_permutator.Add(m_objectPatterns);
    m_permutator.Add(m_firstBalls);
    m_permutator.Add(m_secondBalls);
}

CBilliardTaskCpu::~CBilliardTaskCpu() { ClearCandidates(); }

// The generator is looked up on each draw: an assigned one first, then the current scene's, then a
// static one shared by all tasks that have neither. Each draw advances a shared sequence, so
// adding or reordering draws changes later decisions.
CMtRandom& CBilliardTaskCpu::Random() {
    if (m_random != nullptr) return *m_random;
    if (CBilliardScene* scene = GetCurrentBilliardScene()) return scene->m_random;
    static CMtRandom own;
    return own;
}

const CBilliardCpuParameters& CBilliardTaskCpu::Params() const { return m_params != nullptr ? *m_params : kFallbackCpu; }

// Without a rules row the search plays by nine-ball choices.
int32_t CBilliardTaskCpu::Kind() const { return m_rules.row != nullptr ? m_rules.row->kind : kGameNineBall; }

float CBilliardTaskCpu::UniformRandom() {
    const double u = double(Random().Next()) * (1.0 / 4294967296.0);
    // The quotient is below 1 as a double, but the largest draws round up to 1.0f as a float. The
    // cap is the largest float below 1, which keeps a success rate of 1 from missing and a range
    // from reaching its upper end.
    return std::min(float(u), 0.99999994f);
}

// The rules are copied, but params is kept as a pointer and read until Decide, so the record has
// to outlive the search; null selects the fallback player. Old handlers are removed before the new
// state is set, which lets a new request replace a running one.
void CBilliardTaskCpu::StartShot(const CBilliardCpuParameters* params, int32_t breakShot, int32_t serve,
                                 const BilliardCpuRules& rules, int32_t consecutiveShots, uint8_t placementTarget) {
    m_params = params;
    m_break = breakShot;
    m_serve = serve;
    m_rules = rules;
    m_consecutiveShots = consecutiveShots;
    m_placementTarget = placementTarget;
    ResetHandlers();
    m_idle = 0;
    SetState(&CBilliardTaskCpu::ShotStart);
}

void CBilliardTaskCpu::ShotStart() {
    m_shot = BilliardCpuShot{};
    if (m_break != 0) {
        switch (Params().breakStyle) {
        case 0: SetStateNow(&CBilliardTaskCpu::BreakStraight); return;
        case 1: SetState(&CBilliardTaskCpu::BreakStraight); return;
        case 2: SetState(&CBilliardTaskCpu::BreakAngled); return;
        default: SetStateNow(&CBilliardTaskCpu::BreakAngled); return;
        }
    }
    // Pockets and aim variants are the same for each pass and are filled once. The candidates are
    // cleared here and not in StartPass, so that the finds of all passes compete in one list.
    m_pockets->Clear();
    for (uint32_t k = 0; k < 6; ++k) m_pockets->Add(k);
    m_variants->Clear();
    for (uint32_t j = 0; j < 3; ++j) m_variants->Add(j);
    ClearCandidates();
    Bind(kBindDraw10, &CBilliardTaskCpu::Empty);
    StartPass(1);
}

void CBilliardTaskCpu::BreakStraight() {
    const BVec4 cue = m_table->GetBall(uint32_t(m_rules.cueBall)).position;
    m_shot = BilliardCpuShot{};
    m_shot.direction = FlatUnit(BVec4{-0.655f, kCpuY, 0.0f, 0.0f} - cue);
    m_shot.power = kBreakPower[std::min<uint32_t>(Params().breakStyle, 3)];
    Unbind(kBindState);
    m_idle = 1;
}

// The aim point is moved off the centre line according to the cue ball's side. From z = -0.568, s
// is 1: nine-ball and rotation aim at z = 0.002, just across the line, while the other games aim
// at z = -0.06, on the cue ball's own side.
void CBilliardTaskCpu::BreakAngled() {
    const BVec4 cue = m_table->GetBall(uint32_t(m_rules.cueBall)).position;
    const float s = cue.z < 0.0f ? 1.0f : -1.0f;
    const float d = Kind() == kGameNineBall || Kind() == kGameRotation ? 0.002f : -0.06f;
    m_shot = BilliardCpuShot{};
    m_shot.direction = FlatUnit(BVec4{0.655f, kCpuY, s * d, 0.0f} - cue);
    m_shot.power = kBreakPower[std::min<uint32_t>(Params().breakStyle, 3)];
    Unbind(kBindState);
    m_idle = 1;
}

// Pass 1 looks for direct shots and combinations, pass 2 for caroms, pass 3 for kisses. A pass
// that does not apply calls the next one directly: with one object ball left, pass 2 falls through
// 3 and 4 into FinishSearch. Four-ball always skips pass 3, and it tries caroms whatever useCaroms
// says.
void CBilliardTaskCpu::StartPass(int32_t pass) {
    m_pass = pass;
    const CBilliardCpuParameters& p = Params();
    const bool severalObjectBalls = m_table->CountObjectBallsOnTable() != 1;
    if (pass == 2 && !(severalObjectBalls && (FourBall() || p.useCaroms != 0))) {
        StartPass(3);
        return;
    }
    if (pass == 3 && (FourBall() || !severalObjectBalls || p.useKisses == 0)) {
        StartPass(4);
        return;
    }
    if (pass > 3) {
        FinishSearch();
        return;
    }
    m_firstBalls->Clear();
    // In eight-ball a nonzero placement target fixes the first ball, so the shot follows the ball
    // chosen when the cue ball was placed. Zero means no such choice.
    if (Kind() == kGameEightBall && m_placementTarget != 0) {
        m_firstBalls->Add(m_placementTarget);
    } else if (FourBall()) {
        // Balls 0 and 1 are the two cue balls of four-ball, so the other one is a legal ball to
        // hit along with 2 and 3.
        m_firstBalls->Add(m_rules.cueBall == 0 ? 1u : 0u);
        m_firstBalls->Add(2);
        m_firstBalls->Add(3);
    } else {
        m_firstBalls->Add(ChooseTargetBall(*m_table, Kind(), false, m_serve != 0, (m_rules.ruleState & 0x04) != 0,
                                           m_rules.group != 0, uint32_t(m_rules.cueBall)));
    }
    m_secondBalls->Clear();
    if (pass == 1) {
        // A single filler entry: EvaluateDirect does not read the second ball, and more entries
        // would only repeat the same shots.
        m_secondBalls->Add(0);
        m_cuePatterns->m_maxCushions = 4;
        m_objectPatterns->m_maxCushions = FourBall() ? 0u : p.objectCushions;
    } else {
        FillSecondBalls();
        m_cuePatterns->m_maxCushions = pass == 2 ? (FourBall() ? 4u : p.caromCueCushions) : 4u;
        // Caroms and kisses treat the ways of the struck balls as straight lines, so only the cue
        // ball's way gets cushions in these passes.
        m_objectPatterns->m_maxCushions = 0;
    }
    // The reset and the count come after the lists and cushion limits are set, because both depend
    // on them. m_createdThisPass restarts here, while m_offered runs on over the whole search.
    m_permutator.Reset();
    m_total = m_permutator.GetCount();
    m_evaluated = 0;
    m_createdThisPass = 0;
    SetStateNow(&CBilliardTaskCpu::SearchFrame);
}

// Tries at most one budget of combinations and returns; the permutator keeps its place for the
// next call. When it runs out, the next pass is started and the rest of this budget is dropped.
void CBilliardTaskCpu::SearchFrame() {
    const uint32_t budget = kPassBudget[std::clamp(m_pass, 0, 3)];
    for (uint32_t n = 0; n < budget; ++n) {
        if (!m_permutator.IsValid()) {
            StartPass(m_pass + 1);
            return;
        }
        m_pocket = int32_t(m_pockets->Get());
        m_variant = int32_t(m_variants->Get());
        m_cuePattern = m_table->GetMirrorPattern(m_cuePatterns->Get());
        m_cueLength = PatternLength(m_cuePattern);
        m_cuePosition = m_table->GetBall(uint32_t(m_rules.cueBall)).position;
        // Mirroring the start across the pattern's cushions turns a banked way into one straight
        // line to the target. Lengths and angles can then be measured on that line, while the path
        // test still receives the real position as well.
        m_cueMirrored = MirrorByPath(m_cuePosition, m_cuePattern, m_cueLength);
        m_firstBall = int32_t(m_firstBalls->Get());
        m_objectPattern = m_table->GetMirrorPattern(m_objectPatterns->Get());
        m_objectLength = PatternLength(m_objectPattern);
        m_firstPosition = m_table->GetBall(uint32_t(m_firstBall)).position;
        m_firstMirrored = MirrorByPath(m_firstPosition, m_objectPattern, m_objectLength);
        // With no second ball the value is -1, which SecondBallAllowed rejects before it could be
        // used as an index.
        m_secondBall = m_secondBalls->GetCount() > 0 ? int32_t(m_secondBalls->Get()) : -1;
        if (m_pass == 1) EvaluateDirect();
        else if (m_pass == 2) EvaluateCarom();
        else EvaluateKiss();
        ++m_evaluated;
        m_permutator.Next();
    }
}

// Finds where the cue ball must stand to send the first ball to the pocket, checks both ways and
// works out the speed. A clear way gives a direct candidate in the pocket games. A way blocked by
// another ball is offered to EvaluateCombination, and if that declines, a low-ranked contact-only
// shot is kept. In four-ball only the contact-only outcome is possible here.
void CBilliardTaskCpu::EvaluateDirect() {
    const CBilliardCpuParameters& p = Params();
    const bool fourBall = FourBall();
    const bool pocketGame = !fourBall;
    if (m_firstBall == m_rules.cueBall || !m_table->IsBallOnTable(uint32_t(m_firstBall))) return;
    const BVec4 aim = GetPocketAimPoint(m_pocket, m_firstMirrored, m_variant, fourBall);
    if (!IsSidePocketOpen(m_pocket, m_firstMirrored, m_variant, fourBall)) return;
    const BVec4 ghostMirrored = GetGhostBall(aim, m_firstMirrored);
    // The ghost ball was found in the object ball's mirrored space. Undoing the mirrors in reverse
    // order gives the real spot where the cue ball touches the first ball.
    const BVec4 contact = MirrorByPathReversed(ghostMirrored, m_objectPattern, m_objectLength);
    const int32_t cueBall = m_rules.cueBall;
    const BilliardPathResult cueWay = TestShotPath(*m_table, contact, m_cuePosition, m_cueMirrored, m_cuePattern,
                                                   m_cueLength, m_firstBall, cueBall, -1, -1, nullptr, true, pocketGame);
    if (cueWay.kind != kPathClear) return;
    const BilliardPathResult objectWay = TestShotPath(*m_table, aim, m_firstPosition, m_firstMirrored, m_objectPattern,
                                                      m_objectLength, -1, m_firstBall, cueBall, -1, &contact, false,
                                                      pocketGame);
    if (objectWay.kind == kPathInvalid || objectWay.kind == kPathNone || objectWay.kind == kPathMeetsPoint) return;
    // The ghost position lies in the object pattern's mirrored space, so the cue origin has to be
    // carried there too before the two are compared. Reflections keep lengths and angles, so the
    // cut and the distance measured there are the real ones.
    const BVec4 cueMirroredTwice = MirrorByPath(m_cueMirrored, m_objectPattern, m_objectLength);
    const uint32_t cushions = m_cueLength + m_objectLength;
    if (objectWay.kind == kPathClear) {
        if (fourBall) return;
        const float cut = CosineBetween(m_firstMirrored - ghostMirrored, ghostMirrored - cueMirroredTwice);
        if (!(cut > kMinCutCosine)) return;
        const float objectRun = Length3(aim - m_firstMirrored);
        const float approach = Length3(ghostMirrored - cueMirroredTwice);
        // Speeds are built from the end: first what the object ball needs to reach the pocket,
        // then what the cue ball must carry at the contact, then what it must start with. A cut
        // cosine of 0.5 passes on half the speed, so it doubles the demand.
        const float objectSpeed = SpeedForDistance(objectRun, 0.0f) * CushionFactor(m_objectLength) * p.powerScale;
        const float atContact = objectSpeed / cut;
        const float cueSpeed = SpeedForDistance(approach, atContact) * CushionFactor(m_cueLength);
        // Only a player with limitPower gives up shots beyond full power; for the others Decide
        // caps the stroke at 1.
        if (p.limitPower != 0 && GetStrokePower(2, cueSpeed) > 1.0f) return;
        // The cue ball must not follow into a pocket after the contact.
        BilliardLeg legs[5];
        // The last leg of the unfolded route is the real direction in which the cue ball arrives.
        // After a cushion it differs from the direction of the mirrored line.
        const int32_t n = BuildBankPath(legs, contact, m_cuePosition, m_cueMirrored, m_cuePattern, m_cueLength);
        if (n > 0) {
            const BVec4 incoming = FlatUnit(legs[n - 1].end - legs[n - 1].start);
            BVec4 tangential;
            // Balls of equal mass exchange the speed along the line of centres, so the cue ball
            // keeps the part across it. In a full hit that part is near zero and the pocket test
            // is skipped.
            SplitAlongNormal(incoming, m_firstPosition - contact, &tangential, nullptr);
            const float after = atContact * Length3(tangential);
            float distance = 0.0f;
            // The order matters: the length test keeps a zero direction out of CanScratch, and
            // CanScratch must fill distance before the speed comparison reads it. The shot is
            // dropped only if the cue ball keeps enough speed to reach that pocket.
            if (Length3(tangential) > 1e-6f &&
                CanScratch(&distance, p.scratchCushions, contact, FlatUnit(tangential), m_pocket) &&
                SpeedForDistance(distance, 0.0f) <= after * CushionFactor(cushions))
                return;
        }
        auto* c = new BilliardCpuCandidate;
        c->kind = kCandidateDirect;
        c->contact = contact;
        c->cueOrigin = m_cueMirrored;
        c->cuePattern = m_cuePattern;
        c->cueCushions = m_cueLength;
        c->objectPattern = m_objectPattern;
        c->objectCushions = m_objectLength;
        c->quality = cut;
        c->pathLength = objectRun + approach;
        c->first = c->potted = m_firstBall;
        c->cue = cueBall;
        c->pocket = m_pocket;
        // Candidates hold a ball speed here, not a stroke strength; Decide converts it with
        // GetStrokePower.
        c->power = cueSpeed;
        c->rules = m_rules.row;
        BilliardLeg objectLegs[5];
        if (BuildBankPath(objectLegs, aim, m_firstPosition, m_firstMirrored, m_objectPattern, m_objectLength) > 0) {
            c->legs[0] = {FlatUnit(objectLegs[0].end - objectLegs[0].start), m_firstPosition, m_firstBall, cueBall};
            c->legCount = 1;
        }
        // The list takes ownership and may delete the candidate at once, so it must not be touched
        // after this call.
        AddCandidate(c);
        return;
    }
    // Blocked by another ball: a combination through it, or a shot that at least meets the first ball.
    if (pocketGame && EvaluateCombination(objectWay.ball)) return;
    const float approach = Length3(ghostMirrored - cueMirroredTwice);
    if (p.limitPower != 0 && GetStrokePower(2, SpeedForDistance(approach, 0.0f) * CushionFactor(cushions)) > 1.0f) return;
    const float meet = CosineBetween(m_firstPosition - contact, contact - m_cueMirrored);
    // A negative cosine would mean that the cue ball reaches the spot from the far side of the
    // first ball.
    if (meet < 0.0f) return;
    auto* c = new BilliardCpuCandidate;
    c->kind = kCandidateContactOnly;
    c->contact = contact;
    c->cueOrigin = m_cueMirrored;
    c->cuePattern = m_cuePattern;
    c->cueCushions = m_cueLength;
    c->objectPattern = m_objectPattern;
    c->objectCushions = m_objectLength;
    // The large offset ranks each contact-only shot below the potting shots. With a cosine of 0.9
    // and one cushion the value is 900 - 100 - 100000000 = -99999200. Floats of this size are 8
    // apart, so smaller differences between two such shots are rounded away.
    c->quality = meet * 1000.0f - 100.0f * float(cushions) - 100000000.0f;
    c->pathLength = 10.0f;
    c->power = 10.0f;
    c->first = c->potted = m_firstBall;
    c->cue = cueBall;
    c->pocket = m_pocket;
    c->rules = m_rules.row;
    AddCandidate(c);
}

// Lists the balls a carom or kiss may use second, limited to those on the table. Nine-ball and
// rotation start at 2, because ball 1 can only come first under lowest-ball order. With fewer than
// two object balls a pocket game gets an empty list.
void CBilliardTaskCpu::FillSecondBalls() {
    m_secondBalls->Clear();
    auto add = [&](uint32_t n) {
        if (m_table->IsBallOnTable(n)) m_secondBalls->Add(n);
    };
    switch (Kind()) {
    case kGameNineBall:
        for (uint32_t n = 2; n <= 9; ++n) add(n);
        break;
    case kGameRotation:
        for (uint32_t n = 2; n <= 15; ++n) add(n);
        break;
    case kGameEightBall: {
        const bool open = (m_rules.ruleState & 0x04) != 0;
        for (uint32_t n = 1; n <= 15; ++n) {
            if (n == 8) continue;
            // On an open table both groups qualify; otherwise a nonzero group means 9-15 and zero
            // means 1-7. The 8 is added only when no ball of the player's choice remains.
            if (open || (m_rules.group != 0 ? n > 8 : n < 8)) add(n);
        }
        if (m_secondBalls->GetCount() == 0) add(8);
        break;
    }
    case kGameFourBall:
        add(m_rules.cueBall == 0 ? 1u : 0u);
        add(2);
        add(3);
        break;
    default:
        break;
    }
    if (!FourBall() && m_table->CountObjectBallsOnTable() < 2) m_secondBalls->Clear();
}

// The negative test comes first because the number is cast to unsigned for the table lookup. With
// rule flag 0x20 the second ball must have the higher number, and the money ball is accepted only
// for a player with moneyBallByOthers set.
bool CBilliardTaskCpu::SecondBallAllowed(int32_t first, int32_t second) const {
    if (second < 0 || second == first || second == m_rules.cueBall) return false;
    if (m_rules.row != nullptr && (m_rules.row->ruleFlags & 0x20) != 0 && second < first) return false;
    if (m_rules.row != nullptr && second == m_rules.row->moneyBall && Params().moneyBallByOthers == 0) return false;
    return m_table->IsBallOnTable(uint32_t(second));
}

// Tells whether the cue ball, after touching struck, would still run into a pocket other than the
// target. It keeps the share of its speed that lies across the line of centres: arriving at 30
// degrees to that line with speed 2.0 leaves 2.0 * 0.5 = 1.0, which is compared with the speed
// needed to reach the pocket.
bool CBilliardTaskCpu::Scratches(BVec4 contact, BVec4 incoming, BVec4 struck, float speedAtContact,
                                 uint32_t cushions) const {
    BVec4 tangential;
    SplitAlongNormal(FlatUnit(incoming), struck - contact, &tangential, nullptr);
    const float keep = Length3(tangential);
    if (keep <= 1e-6f) return false;
    float distance = 0.0f;
    return CanScratch(&distance, Params().scratchCushions, contact, FlatUnit(tangential), m_pocket) &&
           SpeedForDistance(distance, 0.0f) <= speedAtContact * keep * CushionFactor(cushions);
}

// Fills in what the passes share, taking the patterns, pocket and rules from the current
// combination. The caller owns the result until it gives it to AddCandidate, and adds the legs
// itself.
BilliardCpuCandidate* CBilliardTaskCpu::NewCandidate(int32_t kind, BVec4 contact, float quality, float pathLength,
                                                     float power, int32_t first, int32_t second) const {
    auto* c = new BilliardCpuCandidate;
    c->kind = kind;
    c->contact = contact;
    c->cueOrigin = m_cueMirrored;
    c->cuePattern = m_cuePattern;
    c->cueCushions = m_cueLength;
    c->objectPattern = m_objectPattern;
    c->objectCushions = m_objectLength;
    c->quality = quality;
    c->pathLength = pathLength;
    c->power = power;
    c->first = first;
    c->second = second;
    c->potted = second != kNoCpuBall ? second : first;
    c->cue = m_rules.cueBall;
    c->pocket = m_pocket;
    c->rules = m_rules.row;
    return c;
}

// Plays the first ball onto the blocking ball and that one into the pocket. It returns true only
// when a candidate was offered; on false, EvaluateDirect goes on to its contact-only shot. The
// blocker's own run is straight, and the object pattern applies to the first ball's way to it.
bool CBilliardTaskCpu::EvaluateCombination(int32_t blocker) {
    const CBilliardCpuParameters& p = Params();
    if (p.useCombinations == 0 || m_table->CountObjectBallsOnTable() <= 1) return false;
    if (blocker < 0 || blocker >= 16 || blocker == m_rules.cueBall) return false;
    if (m_rules.row != nullptr && blocker == m_rules.row->moneyBall && p.moneyBallByOthers == 0) return false;
    if (Kind() == kGameEightBall) {
        // In eight-ball the blocker is the ball that would drop, so it has to be a legal target
        // for the current group.
        CBallNumberIterator legal;
        MakeTargetBallList(legal, *m_table, kGameEightBall, (m_rules.ruleState & 0x04) != 0, m_rules.group != 0,
                           uint32_t(m_rules.cueBall));
        if (!legal.Contains(uint32_t(blocker))) return false;
    }
    const BVec4 b = m_table->GetBall(uint32_t(blocker)).position;
    if (!IsSidePocketOpen(m_pocket, b, m_variant)) return false;
    const BVec4 aimB = GetPocketAimPoint(m_pocket, b, m_variant);
    const BVec4 ghostB = GetGhostBall(aimB, b);
    const int32_t cueBall = m_rules.cueBall;
    if (TestShotPath(*m_table, aimB, b, b, "", 0, -1, blocker, m_firstBall, cueBall, nullptr, false, true).kind != kPathClear)
        return false;
    // Two ghost balls are chained: ghostB is where the first ball must meet the blocker, and this
    // one is where the cue ball must meet the first ball to send it there.
    const BVec4 ghostPMirrored = GetGhostBall(ghostB, m_firstMirrored);
    const BVec4 contact = MirrorByPathReversed(ghostPMirrored, m_objectPattern, m_objectLength);
    const BVec4 cueOrigin2 = MirrorByPath(m_cueMirrored, m_objectPattern, m_objectLength);
    const float cutP = CosineBetween(m_firstMirrored - ghostPMirrored, ghostPMirrored - cueOrigin2);
    const float cutB = CosineBetween(b - ghostB, ghostB - m_firstMirrored);
    if (!(cutP > kMinCutCosine) || !(cutB > kMinCutCosine)) return false;
    if (TestShotPath(*m_table, contact, m_cuePosition, m_cueMirrored, m_cuePattern, m_cueLength, m_firstBall, cueBall,
                     -1, -1, nullptr, true, true).kind != kPathClear)
        return false;
    if (TestShotPath(*m_table, ghostB, m_firstPosition, m_firstMirrored, m_objectPattern, m_objectLength, blocker,
                     m_firstBall, cueBall, -1, nullptr, false, true).kind != kPathClear)
        return false;
    const float legB = Length3(aimB - b), legP = Length3(ghostB - m_firstMirrored),
                legCue = Length3(ghostPMirrored - cueOrigin2);
    // The same backward calculation with one more ball. If the blocker needs 1.0 and cutB is 0.8,
    // the first ball has to arrive with 1.25, and cutP raises the cue ball's demand once more.
    const float speedB = SpeedForDistance(legB, 0.0f) * p.powerScale;
    const float speedP = SpeedForDistance(legP, speedB / cutB) * CushionFactor(m_objectLength);
    const float cueSpeed = SpeedForDistance(legCue, speedP / cutP) * CushionFactor(m_cueLength);
    if (p.limitPower != 0 && GetStrokePower(2, cueSpeed) > 1.0f) return false;
    BVec4 incoming = contact - m_cueMirrored;
    BilliardLeg legs[5];
    if (const int32_t n = BuildBankPath(legs, contact, m_cuePosition, m_cueMirrored, m_cuePattern, m_cueLength); n > 0)
        incoming = legs[n - 1].end - legs[n - 1].start;
    if (Scratches(contact, incoming, m_firstPosition, speedP / cutP, m_cueLength + m_objectLength)) return false;
    // The product of both cosines makes a chain rank below either of its cuts: 0.9 and 0.8 give
    // 0.72.
    BilliardCpuCandidate* c = NewCandidate(kCandidateCombination, contact, cutP * cutB, legCue + legP + legB, cueSpeed,
                                           m_firstBall, blocker);
    c->legs[0] = {FlatUnit(ghostB - m_firstPosition), m_firstPosition, m_firstBall, cueBall};
    c->legs[1] = {FlatUnit(aimB - b), b, blocker, cueBall};
    c->legCount = 2;
    AddCandidate(c);
    return true;
}

// The cue ball glances off the first ball at H and then strikes the second from F towards the
// pocket. After an equal-mass contact the cue ball leaves at right angles to the line of centres,
// so H is where a line from F touches the circle of one ball diameter, 0.058, around P. There can
// be two such points, one on each side.
void CBilliardTaskCpu::EvaluateCarom() {
    const CBilliardCpuParameters& p = Params();
    const bool fourBall = FourBall();
    const int32_t first = m_firstBall, second = m_secondBall, cueBall = m_rules.cueBall;
    if (first == cueBall || !m_table->IsBallOnTable(uint32_t(first)) || !SecondBallAllowed(first, second)) return;
    const BVec4 P = m_firstPosition;
    const BVec4 Q = m_table->GetBall(uint32_t(second)).position;
    if (!IsSidePocketOpen(m_pocket, Q, m_variant, fourBall)) return;
    const BVec4 aim = GetPocketAimPoint(m_pocket, Q, m_variant, fourBall);
    const BVec4 F = GetGhostBall(aim, Q);
    BVec4 offsets[2];
    const int32_t n = TangentPointsXZ(offsets, F, P, 0.058f);
    const BVec4& C = m_cueMirrored;
    for (int32_t i = 0; i < n; ++i) {
        const BVec4 H{P.x + offsets[i].x, kCpuY, P.z + offsets[i].z, 0.0f};
        // c1 measures how full the first ball is hit, c2 the cut on the second and c3 the speed
        // kept towards F. P - H and F - H are perpendicular, so c1 and c3 trade off, as in 0.6 and
        // 0.8. Their product cannot exceed 0.5, which limits the quality of a carom.
        const float c1 = CosineBetween(P - H, H - C), c2 = CosineBetween(F - H, Q - F), c3 = CosineBetween(F - H, H - C);
        if (!(c1 > kMinCutCosine) || !(c2 > kMinCutCosine) || !(c3 > kMinCutCosine)) continue;
        if (TestShotPath(*m_table, H, m_cuePosition, C, m_cuePattern, m_cueLength, first, cueBall, -1, -1, nullptr, true,
                         !fourBall).kind != kPathClear)
            continue;
        float speedQ = SpeedForDistance(Length3(aim - Q), 0.0f) * p.powerScale;
        if (fourBall) {
            // The spread is held within 1 to 2 and becomes a random increase: 1.5 gives f = 0.5,
            // so the speed is multiplied by 1 to 1.5. This draw comes from Random15 and leaves the
            // sequence behind Random() untouched.
            const float f = std::min(std::max(p.caromPowerSpread, 1.0f), 2.0f) - 1.0f;
            speedQ *= 1.0f + f * float(Random15()) / 32767.0f;
        }
        const float atF = speedQ / c2;
        const float atH = SpeedForDistance(Length3(F - H), atF) / c3;
        const float cueSpeed = SpeedForDistance(Length3(H - C), atH) * CushionFactor(m_cueLength);
        if (p.limitPower != 0 && GetStrokePower(2, cueSpeed) > 1.0f) return;  // the other glance is no softer
        // Only the pocket games check for a scratch and for balls in the way of the later legs; in
        // four-ball the carom is accepted with its first leg clear.
        if (!fourBall) {
            if (Scratches(F, F - H, Q, atF, m_cueLength)) continue;
            if (TestShotPath(*m_table, F, H, H, "", 0, second, cueBall, first, -1, nullptr, false, true).kind != kPathClear)
                continue;
            if (TestShotPath(*m_table, aim, Q, Q, "", 0, -1, second, cueBall, first, nullptr, false, true).kind != kPathClear)
                continue;
        }
        BilliardCpuCandidate* c = NewCandidate(kCandidateCarom, H, c1 * c2 * c3,
                                               Length3(F - H) + Length3(H - C) + Length3(aim - Q), cueSpeed, first, second);
        c->legs[0] = {FlatUnit(P - H), P, first, cueBall};
        c->legs[1] = {FlatUnit(F - H), H, cueBall, cueBall};
        c->legs[2] = {FlatUnit(aim - Q), Q, second, cueBall};
        c->legCount = 3;
        AddCandidate(c);
    }
}

// The cue ball sends the first ball against the second, and the first ball glances off it towards
// the pocket. T is where the first ball touches the second and X where the cue ball must strike
// the first to send it to T. The tangent construction is the one used for caroms, applied here to
// the first ball.
void CBilliardTaskCpu::EvaluateKiss() {
    const CBilliardCpuParameters& p = Params();
    const int32_t first = m_firstBall, second = m_secondBall, cueBall = m_rules.cueBall;
    if (first == cueBall || !m_table->IsBallOnTable(uint32_t(first)) || !SecondBallAllowed(first, second)) return;
    const BVec4 P = m_firstPosition;
    const BVec4 Q = m_table->GetBall(uint32_t(second)).position;
    const BVec4 A = GetPocketAimPoint(m_pocket, Q, m_variant);
    BVec4 offsets[2];
    const int32_t n = TangentPointsXZ(offsets, A, Q, 0.058f);
    const BVec4& C = m_cueMirrored;
    for (int32_t i = 0; i < n; ++i) {
        const BVec4 T{Q.x + offsets[i].x, kCpuY, Q.z + offsets[i].z, 0.0f};
        if (!IsSidePocketOpen(m_pocket, T, m_variant)) return;
        const BVec4 X = GetGhostBall(T, P);
        // c1 is the cut on the first ball, c2 how full it meets the second, and c3 the share of
        // its speed that carries on to the pocket. The speeds below are divided by c3 and c1 only,
        // because c2 belongs to the ball that is pushed aside.
        const float c1 = CosineBetween(P - X, X - C), c2 = CosineBetween(Q - T, T - P), c3 = CosineBetween(T - P, A - T);
        if (!(c1 > kMinCutCosine) || !(c2 > kMinCutCosine) || !(c3 > kMinCutCosine)) continue;
        if (TestShotPath(*m_table, X, m_cuePosition, C, m_cuePattern, m_cueLength, first, cueBall, -1, -1, nullptr, true,
                         true).kind != kPathClear ||
            TestShotPath(*m_table, T, P, P, "", 0, second, first, cueBall, -1, nullptr, true, true).kind != kPathClear ||
            TestShotPath(*m_table, A, T, T, "", 0, -1, first, second, cueBall, nullptr, false, true).kind != kPathClear)
            continue;
        const float afterT = SpeedForDistance(Length3(A - T), 0.0f) * p.powerScale;
        const float speedP = SpeedForDistance(Length3(T - P), afterT / c3);
        const float atX = speedP / c1;
        const float cueSpeed = SpeedForDistance(Length3(X - C), atX) * CushionFactor(m_cueLength);
        if (p.limitPower != 0 && GetStrokePower(2, cueSpeed) > 1.0f) continue;
        BVec4 incoming = X - C;
        BilliardLeg legs[5];
        if (const int32_t k = BuildBankPath(legs, X, m_cuePosition, C, m_cuePattern, m_cueLength); k > 0)
            incoming = legs[k - 1].end - legs[k - 1].start;
        if (Scratches(X, incoming, P, atX, m_cueLength)) continue;
        BilliardCpuCandidate* c = NewCandidate(kCandidateKiss, X, c1 * c2 * c3,
                                               Length3(X - C) + Length3(T - P) + Length3(A - T), cueSpeed, first, second);
        c->legs[0] = {FlatUnit(T - P), P, first, cueBall};
        c->legs[1] = {FlatUnit(Q - T), Q, second, cueBall};
        c->legs[2] = {FlatUnit(A - T), T, first, cueBall};
        c->legCount = 3;
        AddCandidate(c);
    }
}

// The list owns its candidates. m_lastInserted points into it and has to be cleared along with it,
// or it would be left pointing at freed memory.
void CBilliardTaskCpu::ClearCandidates() {
    for (int32_t i = 0; i < m_candidateCount; ++i) delete m_candidates[i];
    for (BilliardCpuCandidate*& c : m_candidates) c = nullptr;
    m_candidateCount = 0;
    m_offered = 0;
    m_lastInserted = nullptr;
}

// Takes ownership and keeps the list sorted from the highest score down. Among equal scores the
// earlier candidate stays ahead, so the search order settles ties.
void CBilliardTaskCpu::AddCandidate(BilliardCpuCandidate* candidate) {
    ++m_offered;
    ++m_createdThisPass;
    // A shot with one cushion on each way and quality 0.9 scores -1 - 1 + 0.9 = -1.1.
    candidate->score = kCushionScore[std::min<uint32_t>(candidate->cueCushions, 3)] +
                       kCushionScore[std::min<uint32_t>(candidate->objectCushions, 3)] + candidate->quality;
    // The bonus can lift a one-cushion shot on the 9 above a thin straight one: 0.9 - 1 + 0.3 =
    // 0.2 beats a cut of 0.18.
    if (Kind() == kGameNineBall && candidate->potted == 9) candidate->score += 0.3f;
    int32_t at = 0;
    while (at < m_candidateCount && !(m_candidates[at]->score < candidate->score)) ++at;
    // The list is full and nothing in it scores lower, so the newcomer is dropped here.
    if (at >= kCandidateCapacity) {
        delete candidate;
        return;
    }
    // Makes room by deleting the lowest-ranked entry, so the shift below stays inside the array.
    if (m_candidateCount == kCandidateCapacity) {
        delete m_candidates[kCandidateCapacity - 1];
        --m_candidateCount;
    }
    for (int32_t i = m_candidateCount; i > at; --i) m_candidates[i] = m_candidates[i - 1];
    m_candidates[at] = candidate;
    ++m_candidateCount;
    m_lastInserted = candidate;
}

void CBilliardTaskCpu::FinishSearch() { SetStateNow(&CBilliardTaskCpu::Decide); }

// Turns the ranked list into a stroke: pick a candidate, reduce the success rate for its
// difficulty, roll for a miss, then convert speed and direction. With no candidate chosen, it
// plays at the lowest-numbered ball on the table other than the cue ball, at full power and
// without aim error.
void CBilliardTaskCpu::Decide() {
    const CBilliardCpuParameters& p = Params();
    const BilliardCpuCandidate* chosen = nullptr;
    if (p.pickStyle == 3) {
        // The random pick is among the potting shots ranked above the first contact-only one; with no
        // contact-only shot in the list, or with it ranked first, none is taken and the fallback is played.
        int32_t contactAt = 0;
        for (int32_t i = 0; i < m_candidateCount; ++i)
            if (m_candidates[i]->kind == kCandidateContactOnly) {
                contactAt = i;
                break;
            }
        if (contactAt > 0) chosen = m_candidates[Random().Next() % uint32_t(contactAt)];
    } else if (m_candidateCount > 0) {
        chosen = m_candidates[0];
    }
    const int32_t moneyBall = m_rules.row != nullptr ? m_rules.row->moneyBall : -1;
    float chance = chosen != nullptr && chosen->potted == moneyBall ? p.moneyBallSuccessRate : p.successRate;
    if (chosen != nullptr) {
        // longShotLength is measured in units of 2.9090166, so a setting of 0.5 makes paths longer
        // than about 1.4545 count as long. A setting of 0 turns the reduction off.
        if (p.longShotLength > 0.0f && chosen->pathLength / 2.9090166f > p.longShotLength) chance *= p.longShotFactor;
        const uint32_t c = chosen->cueCushions + chosen->objectCushions;
        // The first factor is for one cushion, hence c - 1: two cushions in total use entry 1, and
        // four or more share entry 3.
        if (c > 0) chance *= p.cushionFactors[std::min<uint32_t>(c - 1, 3)];
    }
    m_miss = chance < UniformRandom() ? 1 : 0;
    // Ends a run by force: with missAfter 3 the shot misses once m_consecutiveShots is 2 or more.
    // Zero switches this off.
    if (p.missAfter != 0 && int32_t(p.missAfter) - 1 <= m_consecutiveShots) m_miss = 1;
    m_aimError = m_extraAimError = 0.0f;
    if (m_miss != 0) {
        auto band = [&](float lo, float hi) {
            // The size lies between lo and hi and the side is random, so a miss strays by at least
            // lo. Each call takes two draws, the sign first.
            const float sign = (Random().Next() & 1u) == 0 ? -1.0f : 1.0f;
            return sign * (lo + UniformRandom() * (hi - lo));
        };
        m_aimError = band(p.aimErrorMin, p.aimErrorMax);
        m_extraAimError = band(p.extraAimErrorMin, p.extraAimErrorMax);
    }
    m_shot = BilliardCpuShot{};
    if (chosen != nullptr) {
        m_shot.direction = StrokeDirection(chosen->cueOrigin, chosen->contact, chosen->cuePattern, chosen->cueCushions);
        m_shot.aimError = m_aimError;
        m_shot.extraAimError = m_extraAimError;
        m_shot.power = std::min(1.0f, GetStrokePower(2, chosen->power));
        // The predicted legs are handed on only for a shot meant to succeed; on a miss legCount
        // stays zero, since the balls would not follow them.
        if (m_miss == 0) {
            for (int32_t i = 0; i < chosen->legCount; ++i) m_shot.legs[i] = chosen->legs[i];
            m_shot.legCount = chosen->legCount;
        }
        m_shot.pocket = chosen->pocket;
        m_shot.first = chosen->first;
        m_shot.second = chosen->second;
        m_shot.potted = chosen->potted;
    } else {
        const BVec4 cue = m_table->GetBall(uint32_t(m_rules.cueBall)).position;
        for (uint32_t n = 0; n < 16; ++n) {
            if (int32_t(n) == m_rules.cueBall || !m_table->IsBallOnTable(n)) continue;
            m_shot.direction = FlatUnit(m_table->GetBall(n).position - cue);
            m_shot.first = int32_t(n);
            break;
        }
        m_shot.power = 1.0f;
    }
    Unbind(kBindState);
    Unbind(kBindDraw10);
    m_idle = 1;
}

void CBilliardTaskCpu::StartPlacement(const CBilliardCpuParameters* params, int32_t breakShot, int32_t zone,
                                      const BilliardCpuRules& rules) {
    ResetHandlers();
    m_idle = 0;
    m_params = params;
    m_break = breakShot;
    m_placeZone = zone;
    m_rules = rules;
    SetState(&CBilliardTaskCpu::PlacementStart);
}

// For a break the spot follows from breakStyle alone: styles 0 and 1 use the centre line at the
// head string, the others x = -0.684 with z = 0.568 on a random side. Otherwise it prepares the
// legal targets and starts the grid at its first cell.
void CBilliardTaskCpu::PlacementStart() {
    m_placeTarget = 0;
    if (m_break != 0) {
        if (Params().breakStyle <= 1) {
            m_placeX = kHeadString;
            m_placeZ = 0.0f;
        } else {
            m_placeX = -0.655f - 0.029f;
            m_placeZ = (Random().Next() & 1u) == 0 ? 0.568f : -0.568f;
        }
        Unbind(kBindState);
        m_idle = 1;
        return;
    }
    // Set far down so that the first free spot can take the lead even with a poor score;
    // PlaceAfterGrid then treats a negative best as no usable spot.
    m_bestScore = -1.0e12f;
    m_bestTarget = 0;
    m_bestPocket = 0;
    MakeChosenTargetList(m_targetList, *m_table, Kind(), false, false, (m_rules.ruleState & 0x04) != 0,
                         m_rules.group != 0, uint32_t(m_rules.cueBall));
    m_column = m_row = 0;
    SetStateNow(&CBilliardTaskCpu::PlacementGrid);
}

// Scores a limited number of grid spots per call; column and row are members, so the next call
// resumes where this one stopped. The steps are about 0.0066 along the table and 0.0064 across it,
// and spots on the edge of the bed are left out by the strict comparison.
void CBilliardTaskCpu::PlacementGrid() {
    for (uint32_t n = 0; n < kPlacementBudget; ++n) {
        if (m_row >= m_rows) {
            PlaceAfterGrid();
            return;
        }
        const float x = -kBedHalfLength + float(m_column) * 2.5281963f / 383.0f;
        const float z = -kBedHalfWidth + float(m_row) * 1.2260616f / 191.0f;
        const BVec4 at{x, kCpuY, z, 0.0f};
        if (StrictlyInside(x, z) && m_table->IsPlacementFree(at)) {
            uint32_t ball = 0;
            int32_t pocket = 0;
            const float score = ScorePlacement(&ball, &pocket, m_targetList, *m_table, at, true);
            // The strict comparison keeps the earliest of several equally good spots.
            if (score > m_bestScore) {
                m_bestScore = score;
                m_bestPosition = at;
                m_bestTarget = ball;
                m_bestPocket = pocket;
            }
        }
        if (++m_column >= m_columns) {
            m_column = 0;
            ++m_row;
        }
    }
}

// Settles the placement in falling order of preference: the best grid spot, moved into line with
// the shot if possible; a free spot on the centre line; a random free spot in the allowed area;
// and last the fixed spot. A target of 0 means that no ball was chosen.
void CBilliardTaskCpu::PlaceAfterGrid() {
    auto take = [&](float x, float z, uint32_t target) {
        m_placeX = x;
        m_placeZ = z;
        m_placeTarget = target;
    };
    if (m_bestScore >= 0.0f) {
        take(m_bestPosition.x, m_bestPosition.z, m_bestTarget);
        const BVec4 ball = m_table->GetBall(m_bestTarget).position;
        bool refined = false;
        // Looks for a spot on the line from the pocket's aim point through the ball, on the ball's
        // far side, where the shot is straight. Spots are tried from the farthest inwards, and the
        // first that is free with a clear way to the ball wins. If none passes, the grid spot
        // taken above stands.
        for (int32_t v = 0; v < 3 && !refined; ++v) {
            if (!IsSidePocketOpen(m_bestPocket, ball, v, FourBall())) continue;
            const BVec4 aim = GetPocketAimPoint(m_bestPocket, ball, v, FourBall());
            for (int32_t j = 0; j < 16 && !refined; ++j) {
                BVec4 at = ball + (ball - aim) * (0.232f - float(j) / 15.0f * 0.145f);
                at.y = kCpuY;
                if (!StrictlyInside(at.x, at.z) || !m_table->IsPlacementFree(at)) continue;
                const BilliardPathResult way = TestShotPath(*m_table, ball, at, at, "", 0, int32_t(m_bestTarget),
                                                            m_rules.cueBall, -1, -1, nullptr, false, !FourBall());
                if (way.kind != kPathClear) continue;
                take(at.x, at.z, m_bestTarget);
                refined = true;
            }
        }
    } else {
        bool placed = false;
        for (float x : {-0.655f, 0.0f, 0.655f}) {
            if (m_table->IsPlacementFree({x, kCpuY, 0.0f, 0.0f})) {
                take(x, 0.0f, 0);
                placed = true;
                break;
            }
        }
        if (!placed) {
            const BilliardRect r = GetPlacementArea(m_placeZone, false);
            // The limit of 100 tries makes the loop end even on a crowded table.
            for (int32_t i = 0; i < 100 && !placed; ++i) {
                const float x = r.minX + UniformRandom() * std::fabs(r.maxX - r.minX);
                const float z = r.minZ + UniformRandom() * std::fabs(r.maxZ - r.minZ);
                if (m_table->IsPlacementFree({x, kCpuY, z, 0.0f})) {
                    take(x, z, 0);
                    placed = true;
                }
            }
        }
        // Nowhere free at all: the head spot, so the result never keeps an earlier placement.
        if (!placed) take(-0.655f, 0.0f, 0);
    }
    Unbind(kBindState);
    m_idle = 1;
}

// Works backwards from the run after the cushion, 1.957135, with the usual quarter more for the
// bounce. The error e then shortens or lengthens the first run of 2.612135. At skill 2 and u =
// 0.5, e is 0.3275 + 0.5 * 0.3275 = 0.49125, so that run is reckoned as about 2.121 or 3.103.
// Higher skill narrows the error, and skills above 3 count as 3.
float CBilliardTaskCpu::LagPower(const CBilliardCpuParameters* params) {
    static constexpr float kLo[4] = {1.31f, 0.9825f, 0.3275f, 0.0f};
    static constexpr float kHi[4] = {2.62f, 1.965f, 0.655f, 0.3275f};
    const CBilliardCpuParameters& p = params != nullptr ? *params : kFallbackCpu;
    const uint32_t skill = std::min<uint32_t>(p.lagSkill, 3);
    const bool bit = (Random().Next() & 1u) != 0;
    const float u = UniformRandom();
    const float e = kLo[skill] + u * (kHi[skill] - kLo[skill]);
    float v = SpeedForDistance(1.957135f, 0.0f) * 1.25f;
    float distance;
    if (bit) {
        distance = 2.612135f - e;
    } else {
        // v becomes the speed needed at the start of the full run, so the extra distance e is
        // added in front of it.
        v = SpeedForDistance(2.612135f, v);
        distance = e;
    }
    return GetStrokePower(0, SpeedForDistance(distance, v));
}

// Skill 0 answers 0, skill 1 tosses a coin and higher skills answer 1. Only skill 1 draws from the
// random sequence.
int32_t CBilliardTaskCpu::DecideRebreak(const CBilliardCpuParameters* params) {
    const uint8_t skill = params != nullptr ? params->lagSkill : kFallbackCpu.lagSkill;
    if (skill == 0) return 0;
    if (skill == 1) return (Random().Next() & 1u) == 0 ? 1 : 0;
    return 1;
}

}  // namespace mng_billiard
