// The aiming guide: the cue ball's path marched in small steps along the aim, reflected at the cushions,
// ending where it first meets a ball (on the four-ball table it may follow the deflected path on), with the
// first and second ball it predicts and a running light along its dots.
#include <cmath>

#include "src/minigame/05Billiard/billiard_debug_draw.h"
#include "src/minigame/05Billiard/billiard_model.h"
#include "src/minigame/05Billiard/billiard_players.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_table_geometry.h"
#include "src/minigame/05Billiard/billiard_task_table.h"

namespace mng_billiard {
namespace {

// Added to AimYaw in PredictGuide, because the cue ball travels half a turn away from the aim yaw.
constexpr float kGuidePi = 3.14159265358979f;
constexpr float kGuideStep = 0.058f;  // one ball diameter
// One small step is 0.058 / 24, about 0.0024, so the march sees an overlap soon after it begins,
// and a dot falls on each 24th step.
constexpr int32_t kGuideSubsteps = 24;
// Past these limits PredictGuide stops marching, which also ends a path that meets no cushion
// face.
constexpr float kGuideHalfLength = 1.3060675f, kGuideHalfWidth = 0.655f;
constexpr float kGuideSecondReach = 4.5090165f;
// Added only when drawing; the stored points stay in table coordinates.
const BVec4 kGuideTableOffset{0.769f, 0.01f, -6.675f, 0.0f};

// Only the straight cushion faces reflect the guide; an angled jaw ends it.
bool IsAxisAlignedNormal(BVec4 n) {
    const auto within = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
    // A face tilted up or down fails here whatever its heading. A jaw at 45 degrees has x and z
    // near 0.7, so it fails both tests below.
    const bool flatY = std::fabs(n.y) < 0.1f;
    if (flatY && std::fabs(n.x) < 0.1f && within(std::fabs(n.z), 0.9f, 1.1f)) return true;
    if (flatY && std::fabs(n.z) < 0.1f && (within(std::fabs(n.x), 0.9f, 1.1f) || within(n.x, -0.1f, 1.1f)))
        return true;
    return false;
}

// The nearest point is found by projecting p on the segment and clamping to its ends. With a = 0,
// b = 2 and p = 3 on one axis, t is 6 / 4 = 1.5, clamped to 1, and the distance is 1. A segment of
// no length measures to a.
float DistanceToSegment(BVec4 p, BVec4 a, BVec4 b) {
    const BVec4 ab = b - a;
    const float l2 = Dot3(ab, ab);
    float t = l2 > 0.0f ? Dot3(p - a, ab) / l2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return Length3(p - (a + ab * t));
}

}  // namespace

// How many dots the guide goes on for after the first ball; 0 ends it at the contact.
int32_t CBilliardTaskTable::GuideFollowCount() const {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr) return 0;
    const BilliardMatchSettings& s = scene->m_matchSettings;
    const int32_t p = Turn.PlayerIndex;
    // The range test on p has to come before isCpu and fourBallAid are indexed with it.
    if (s.ruleSet != 3 || (p != 0 && p != 1) || s.isCpu[p] != 0 || s.fourBallAid[p] == 0) return 0;
    if (IsVersusMode()) return 2;
    const int32_t other = s.character[1 - p];
    if (other == 11) return 0;
    if (other == 12) return 2;
    if (other == 13) return 4;
    // Characters 11, 12 and 13 were handled above, so 14 gives 8, while 0 or 16 gives 0.
    return other >= 1 && other <= 15 ? 8 : 0;
}

// Marches a local copy of the cue ball, so Live is not changed, and returns the index of the first
// ball met or -1 for none.
int32_t CBilliardTaskTable::PredictGuide() {
    BilliardGuide& g = Guide;
    // 255 stands for no ball. The direction and contact are not cleared, so they mean something
    // only while firstBall is not 255.
    g.GuideResult.firstBall = g.GuideResult.secondBall = 255;
    g.count = 0;
    g.ContactPointIndex = -1;
    const CBilliardModel* model = Model();
    const int32_t shooter = CueIndex & 15;
    BVec4 step = Dir(AimYaw + kGuidePi) * kGuideStep;
    // Above 0 it counts the dots still to place on the deflected path, and 0 means the path is
    // finished.
    int32_t follow = -1;  // -1: no ball hit yet
    const int32_t followAfterContact = GuideFollowCount();
    CBilliardBall ball;
    ball.position = Live.balls[shooter].position;
    ball.radius = BVec4::Splat(kBallRadius);
    int32_t cushions = 0;
    // Both count small steps. A contact at step 53 after a dot at step 48 leaves lastStretch at 5,
    // which the merge after the loop reads.
    int32_t sinceLastPoint = 0, lastStretch = 0;
    const auto addPoint = [&](BVec4 p) {
        if (g.count < BilliardGuide::kMaxPoints) g.points[g.count++] = p;
        lastStretch = sinceLastPoint;
        sinceLastPoint = 0;
    };
    // The loop has no condition of its own: a ball, a cushion, the table limits or a full point
    // buffer ends it. Starting at 1 keeps a dot off the cue ball's own position.
    for (int32_t n = 1;; ++n) {
        const BVec4 before = ball.position;
        ball.position = ball.position + step * (1.0f / kGuideSubsteps);
        ++sinceLastPoint;
        // Balls are tested only until the first hit; the deflected path is marched without looking
        // for more.
        if (follow < 0) {
            // The first overlapping ball in slot order is taken, not the nearest.
            for (int32_t i = 0; i < 16; ++i) {
                const CBilliardBall& b = Live.balls[i];
                if (i == shooter || !b.Has(CBilliardBall::kInPlay)) continue;
                if (kBallRadius + b.radius.x - Length3(b.position - ball.position) <= kBilliardEps) continue;
                const BVec4 d = GetDeflection(before, b.position, step);
                g.GuideResult.firstBall = uint8_t(i);
                g.GuideResult.direction = d;
                g.GuideResult.contact = ball.position;
                // The second ball: the nearest one close to the deflected path.
                for (float width : {0.058f, 0.232f}) {
                    // The first pass accepts balls within one diameter of the path, the second
                    // within four, and the second runs only if the first found none.
                    float best = 1e30f;
                    for (int32_t j = 0; j < 16; ++j) {
                        const CBilliardBall& c = Live.balls[j];
                        if (j == i || j == shooter || !c.Has(CBilliardBall::kInPlay) || c.Has(CBilliardBall::kPocketed))
                            continue;
                        if (DistanceToSegment(c.position, ball.position, ball.position + d * kGuideSecondReach) > width)
                            continue;
                        // Nearness is measured from the contact position, not from the deflected
                        // path.
                        const float dist = Length3(c.position - ball.position);
                        if (dist < best) {
                            best = dist;
                            g.GuideResult.secondBall = uint8_t(j);
                        }
                    }
                    if (g.GuideResult.secondBall != 255) break;
                }
                // This is the sine of the angle between the line of centres and the travel. Below
                // 0.05, about 3 degrees, the hit is nearly full and the guide ends there; a 30
                // degree cut gives 0.5 and may go on.
                const float cut = Length3(Cross3(Unit(b.position - before), Unit(step)));
                if (cut < 0.05f || followAfterContact == 0) {
                    addPoint(ball.position);
                    follow = 0;
                } else {
                    addPoint(ball.position);
                    g.ContactPointIndex = g.count - 1;
                    step = d * kGuideStep;
                    follow = followAfterContact;
                }
                break;
            }
            if (follow == 0) break;
        }
        bool ended = false;
        if (model != nullptr) {
            // The contact response works on Velocity, so the step is lent to it here and read back
            // after the bounce.
            ball.Velocity = step;
            for (const CBilliardCollision::CShape* shape : model->faces) {
                CBilliardCollision::CPlane contact;
                contact.restitution = 1.0f;
                if (!shape->Collide(&contact, ball)) continue;
                if (!IsAxisAlignedNormal(contact.normal)) {
                    ended = true;
                    break;
                }
                ResolvePenetration(contact, ball);
                ApplyContactResponse(contact, ball);
                const float l = Length3(ball.Velocity);
                // Scaled back to one full step so that dots stay evenly spaced whatever speed the
                // bounce left.
                if (l > kBilliardEps) step = ball.Velocity * (kGuideStep / l);
                ++cushions;
                // In mode 0 the first cushion ends the guide; in other modes the first reflects it
                // and the second ends it.
                if (cushions >= (Turn.Mode == 0 ? 1 : 2)) ended = true;
                break;
            }
        }
        if (ended) {
            addPoint(ball.position);
            break;
        }
        if (std::fabs(ball.position.x) > kGuideHalfLength || std::fabs(ball.position.z) > kGuideHalfWidth) break;
        // Steps are counted from the start, not from the contact: after a hit at step 30 the next
        // dot comes at step 48, only 18 small steps on.
        if (n % kGuideSubsteps == 0) {
            addPoint(ball.position);
            if (follow > 0 && --follow == 0) break;
        }
        if (g.count >= BilliardGuide::kMaxPoints) break;
    }
    // A last stretch shorter than ten steps would put two dots on top of each other: the end replaces the
    // dot before it.
    if (lastStretch < 10 && g.count >= 2) {
        g.points[g.count - 2] = g.points[g.count - 1];
        --g.count;
    }
    return g.GuideResult.firstBall == 255 ? -1 : g.GuideResult.firstBall;
}

void CBilliardTaskTable::UpdateGuide() {
    PredictGuide();
    BilliardGuide& g = Guide;
    ++g.lightCounter;
    // The light moves on one dot every two updates.
    int32_t lit = g.lightCounter / 2;
    // The light starts again only when it has passed the last dot, that dot has faded, and more
    // than 60 updates have gone by, so a short guide waits between runs.
    if (g.count > 0 && lit >= g.count && g.brightness[g.count - 1] <= 0.45f && g.lightCounter > 60) {
        g.lightCounter = 0;
        lit = 0;
    }
    for (int32_t i = 0; i < g.count; ++i) {
        float& b = g.brightness[i];
        // From 1.0 a dot falls to the 0.45 floor in six updates.
        b = b <= 0.45f ? 0.45f : std::fmax(0.45f, b - 0.09166667f);
    }
    // Done after the fading, so the newly lit dot is drawn at full brightness.
    if (g.lightCounter % 2 == 0 && lit < g.count) g.brightness[lit] = 1.0f;
}

void CBilliardTaskTable::DrawGuide() {
    const bool topView = Turn.ViewMode != nullptr && *Turn.ViewMode == 1;
    // Auto watch draws the guide regardless; otherwise free look hides it except in the top view.
    if (!GetAutoWatchFlag() && (!GuideVisible || (!topView && FreeLook))) return;
    const BilliardGuide& g = Guide;
    // The ball-sized sphere marks the contact if the path went on past it, else the end of the
    // path.
    const int32_t big = g.ContactPointIndex >= 0 ? g.ContactPointIndex : g.count - 1;
    for (int32_t i = 0; i < g.count; ++i) {
        // The brightness becomes the alpha of a white dot: 0.45 gives 115 and 1.0 gives 255.
        const uint32_t alpha = uint32_t(std::lround(g.brightness[i] * 255.0f)) & 0xff;
        BilliardSetDrawColour((alpha << 24) | 0xffffffu);
        const BVec4 p = g.points[i] + kGuideTableOffset;
        const float at[3] = {p.x, p.y, p.z};
        if (i == big)
            BilliardDrawDebugSphere(at, kBallRadius);
        else
            BilliardDrawDebugSphere(at, 0.00725f);
    }
}

}  // namespace mng_billiard
