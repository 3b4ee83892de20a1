/*
 * Simulates the fishing line as a chain of nodes from the lure at node 0 to the rod tip at
 * tipIndex, with link i joining nodes i and i + 1. lineState is 0 while the lure is in the hand, 1
 * in flight and 2 once it has landed. Integrate moves the nodes, UpdateCast launches the lure and
 * pays out links at the tip, and Relax or RelaxReeling brings the links back to length. With a
 * fish hooked, CheckStraight latches the line as taut; from then on tautLength, changed by
 * UpdateReel, rules the distance between lure and tip. Draw sends the nodes out as one line strip.
 */
#include "src/minigame/27Fishing/fishing_line.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/gs/draw_packets.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/transform_state.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/render_context.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/render_target/render_target.h"
#include "src/stage/stage_shader_use.h"
#include "src/minigame/27Fishing/fishing_fish_ctrl.h"
#include "src/minigame/27Fishing/fishing_manager.h"
#include "src/minigame/27Fishing/fishing_rod.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {

// Where the lure is held before the cast, one point per kind of stage.
constexpr float kLineHandFishingStage[4] = {-4.415f, 1.116f, -11.0f, 0.0f};
constexpr float kLineHandPier[4] = {-17.239f, 0.355f, 50.487f, 0.0f};

void LineSub(float out[4], const float a[4], const float b[4]) {
    for (int i = 0; i < 4; ++i) out[i] = a[i] - b[i];
}

float LineDot3(const float a[4], const float b[4]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void LineCopy(float out[4], const float a[4]) { std::memcpy(out, a, sizeof(float) * 4); }

}  // namespace

float FishingLaunchSpeed(int32_t power) {
    const float p = float(power);
    if (power < 0 || power > 150) return 0.0f;
    if (power < 30) return 10.5f + 0.36f * p;
    if (power < 60) return 21.3f + 0.25f * (p - 30.0f);
    if (power < 90) return 28.8f + 0.2066667f * (p - 60.0f);
    if (power < 120) return 35.0f + 0.1766667f * (p - 90.0f);
    return 40.3f + 0.15f * (p - 120.0f);
}

// Either array may be null after a failed allocation, which is why the other methods test them.
// The links are wired for the whole array, so the line can grow later just by raising its counts.
CFishingLine::CFishingLine(IStagePartMesh* lineMesh) : mesh(lineMesh) {
    links = new (std::nothrow) CFishingRopeLink[kFishingLineLinkLimit];
    nodes = new (std::nothrow) CFishingRopeNode[kFishingLineLinkLimit + 1];
    if (nodes != nullptr) {
        for (int32_t i = 0; i <= kFishingLineLinkLimit; ++i) nodes[i].floorY = kFishingWaterY;
        endNode = &nodes[0];
    }
    if (links != nullptr && nodes != nullptr) {
        for (int32_t i = 0; i < kFishingLineLinkLimit; ++i) {
            links[i].nodeA = &nodes[i + 1];
            links[i].nodeB = &nodes[i];
        }
    }
}

CFishingLine::~CFishingLine() {
    StopReelCue();
    delete[] links;
    delete[] nodes;
}

bool CFishingLine::Hooked() const { return fish != nullptr && fish->hooked != 0; }

float CFishingLine::LureDistance() const { return endNode != nullptr ? FishingLureDistance(endNode->position) : 0.0f; }

// The handle keeps its value after the stop; reelSound is what tells UpdateReel which sound state
// it is in.
void CFishingLine::StopReelCue() {
    if (reelHandle != 0xFFFFFFFFu) snd_cue::Stop(reelHandle, 1);
}

// Without a rod the last known tip position is used. The caller must have checked nodes.
void CFishingLine::PinTip() {
    if (rod != nullptr) LineCopy(tipPos, rod->tipPoint);
    LineCopy(nodes[tipIndex].position, tipPos);
}

// Puts the nodes in a straight row along the stage's distance axis, one segLength apart, at the
// tip's height. tipPos has to be up to date before the call.
void CFishingLine::LayOut() {
    const bool fishingStage = FishingCurrentAxes().fishingStage;
    for (int32_t i = 0; i <= kFishingLineStartLinks; ++i) {
        CFishingRopeNode& n = nodes[i];
        LineCopy(n.position, tipPos);
        if (fishingStage)
            n.position[0] = tipPos[0] + float(16 + i) * segLength;
        else
            n.position[2] = tipPos[2] - float(16 - i) * segLength;
    }
}

void CFishingLine::Bind() {
    if (links == nullptr || nodes == nullptr) return;
    const CFishingManager* m = GetFishingManager();
    // Without a running game the line keeps the rod and fish it was given.
    if (m != nullptr) {
        fish = m->fishCtrl;
        if (m->tackle != nullptr) rod = m->tackle->rod;
    }
    for (int32_t i = 0; i < linkCount && i < kFishingLineLinkLimit; ++i) {
        links[i].nodeA = &nodes[i + 1];
        links[i].nodeB = &nodes[i];
    }
    linkCount = linkCountCopy = kFishingLineStartLinks;
    nodeCount = kFishingLineStartLinks + 1;
    tipIndex = kFishingLineStartLinks;
    if (rod != nullptr) LineCopy(tipPos, rod->tipPoint);
    LayOut();
    endNode = &nodes[endIndex];
    // The lure's node gets its own mass here, apart from the other nodes.
    endNode->mass = 20.0f;
}

// Clears the motion of the starting nodes only; nodes added later get their position and a zero
// velocity in UpdateCast. tautLength and pull are left to CheckStraight, which clears them while
// no fish is hooked.
void CFishingLine::Reset() {
    if (nodes == nullptr) return;
    lastLength = segLength;
    linkCount = linkCountCopy = kFishingLineStartLinks;
    nodeCount = kFishingLineStartLinks + 1;
    tipIndex = kFishingLineStartLinks;
    if (rod != nullptr) LineCopy(tipPos, rod->tipPoint);
    LayOut();
    for (int32_t i = 0; i <= kFishingLineStartLinks; ++i) {
        std::memset(nodes[i].velocity, 0, sizeof nodes[i].velocity);
        std::memset(nodes[i].force, 0, sizeof nodes[i].force);
    }
    lineState = landed = straight = reelSound = 0;
    flightFrames = 0;
}

void CFishingLine::Integrate() {
    if (nodes == nullptr) return;
    const float dt = stepTime * FishingHalfStep();
    const float* hand = FishingCurrentAxes().fishingStage ? kLineHandFishingStage : kLineHandPier;
    for (int32_t i = 0; i < nodeCount; ++i) {
        CFishingRopeNode& n = nodes[i];
        // Until the cast the lure is fixed to the hand, so drag and gravity must not touch it.
        if (i == endIndex && lineState == 0) {
            LineCopy(n.position, hand);
            continue;
        }
        n.ApplyDrag(drag);
        n.Step(dt);
        n.ClampToFloor();
    }
}

// The first call launches the lure and later calls pay out line until it lands. In any other state
// the call does nothing.
void CFishingLine::UpdateCast(int32_t power) {
    if (nodes == nullptr) return;
    if (lineState == 0) {
        if (rod != nullptr) LineCopy(tipPos, rod->tipPoint);
        LineCopy(nodes[tipIndex].position, tipPos);
        const float s = FishingLaunchSpeed(power);
        const bool fishingStage = FishingCurrentAxes().fishingStage;
        const float dir[4] = {fishingStage ? -1.0f : 0.0f, 0.5f, fishingStage ? 0.0f : 1.0f, 0.0f};
        float unit[4];
        FishingNormalize(unit, dir);
        // The direction is one part up to two parts outward. At power 30 the speed 21.3 splits
        // into about 19.05 outward and 9.53 up.
        for (int i = 0; i < 4; ++i) endNode->velocity[i] = s * unit[i];
        float top[4] = {};
        if (rod != nullptr) LineCopy(top, rod->setupTip);
        // The line stands as a column over the tip with the lure on top, each node chasing the one above.
        for (int32_t i = 0; i < nodeCount; ++i) {
            CFishingRopeNode& n = nodes[i];
            n.position[0] = top[0];
            n.position[1] = top[1] + float(nodeCount - 1 - i) * segLength;
            n.position[2] = top[2];
        }
        // This must run from the lure down, because each node aims at where the node above will be
        // after one step and so needs that node's finished velocity. Node 0 already has the launch
        // velocity.
        for (int32_t i = 1; i < nodeCount; ++i) {
            const CFishingRopeNode& above = nodes[i - 1];
            for (int c = 0; c < 4; ++c)
                nodes[i].velocity[c] = (above.position[c] + stepTime * above.velocity[c]) - nodes[i].position[c];
        }
        lineState = 1;
        return;
    }
    if (lineState != 1) return;
    ++flightFrames;
    // Caps the line at about 200 units of length; the loop also stops at the end of the link
    // array.
    const int32_t limit = int32_t(200.0f / segLength);
    // Each pass cuts one full segment off the stretched last link and starts a new link at the rod
    // tip, so a fast lure can add several in one call. A last link of 2.3 segments becomes two
    // full ones and a rest of 0.3, kept in lastLength.
    while (linkCount < limit && linkCount < kFishingLineLinkLimit && links[linkCount - 1].GetLength() >= segLength) {
        CFishingRopeNode& tip = nodes[tipIndex];
        const CFishingRopeNode& before = nodes[tipIndex - 1];
        float d[4], u[4];
        LineSub(d, tip.position, before.position);
        FishingNormalize(u, d);
        for (int c = 0; c < 3; ++c) tip.position[c] = before.position[c] + segLength * u[c];
        ++linkCount;
        ++linkCountCopy;
        ++nodeCount;
        tipIndex = nodeCount - 1;
        CFishingRopeNode& fresh = nodes[tipIndex];
        LineCopy(fresh.position, tipPos);
        std::memset(fresh.velocity, 0, sizeof fresh.velocity);
        CFishingRopeNode& prior = nodes[tipIndex - 1];
        LineSub(d, fresh.position, prior.position);
        lastLength = FishingLength3(d);
        // The node that was the tip is now free, and moves on away from the rod instead of hanging
        // still.
        LineSub(prior.velocity, prior.position, fresh.position);
    }
    // The test includes equality, so a lure resting exactly on its floor height counts as landed.
    if (endNode->floorY >= endNode->position[1]) {
        if (fish != nullptr) fish->lureLanded = 1;
        std::memset(endNode->velocity, 0, sizeof endNode->velocity);
        lineState = 2;
        landed = 1;
    }
}

// On a taut line the lure is first put back at exactly tautLength from the tip, keeping its
// direction; the nodes between are then corrected over several passes.
void CFishingLine::Relax() {
    if (nodes == nullptr || links == nullptr) return;
    PinTip();
    if (straight != 0) {
        float d[4], u[4];
        LineSub(d, endNode->position, tipPos);
        FishingNormalize(u, d);
        for (int c = 0; c < 3; ++c) endNode->position[c] = tipPos[c] + tautLength * u[c];
    }
    // The links are solved for 95 percent of their nominal length.
    const float L = 0.95f * segLength, Lt = 0.95f * lastLength;
    // In free flight only the lure's end leads. The last link is then left out of the solving, so
    // it can stretch past segLength, which is what makes UpdateCast pay out line.
    const bool pinnedBothEnds = Hooked() || lineState == 0 || lineState == 2;
    for (int32_t pass = 0; pass < passes; ++pass) {
        links[0].SolveFromB(L);
        if (pinnedBothEnds) {
            links[linkCount - 1].SolveFromA(Lt);
            // The work runs from both ends to the middle: with 11 links m is 5, so links 1 to 4
            // are solved upward and then 9 down to 5.
            const int32_t m = (linkCount - 1) / 2;
            for (int32_t i = 1; i < m; ++i) links[i].SolveBothReverse(L);
            // The test for i >= 1 matters for one or two links, where m is 0 and link 0 would
            // otherwise be solved again.
            for (int32_t i = linkCount - 2; i >= m && i >= 1; --i) links[i].SolveBoth(L);
        } else {
            for (int32_t i = 1; i <= linkCount - 2; ++i) links[i].SolveBothReverse(L);
        }
    }
}

// Without a fish the correction starts at the rod tip and runs down to link 0, so the reeled line
// draws on the lure. With a fish no solving is needed, since the nodes are simply set out in a
// row.
void CFishingLine::RelaxReeling() {
    if (nodes == nullptr || links == nullptr) return;
    PinTip();
    if (straight != 0) {
        float d[4], u[4];
        LineSub(d, endNode->position, tipPos);
        FishingNormalize(u, d);
        for (int c = 0; c < 3; ++c) endNode->position[c] = tipPos[c] + tautLength * u[c];
    }
    const float L = 0.95f * segLength, Lt = 0.95f * lastLength;
    if (!Hooked()) {
        for (int32_t pass = 0; pass < passes; ++pass) {
            links[linkCount - 1].SolveFromA(Lt);
            for (int32_t i = linkCount - 2; i >= 0; --i) links[i].SolveBoth(L);
        }
        return;
    }
    // The hooked line is rebuilt straight from the lure to the tip; the count stays inside the arrays.
    int32_t n = segLength > 0.0f ? int32_t(std::floor(tautLength / segLength)) : 0;
    if (n < 0) n = 0;
    // Node n + 1 is the tip, so n must stay one below the link limit. At the limit the last link
    // takes up all the remaining length.
    if (n > kFishingLineLinkLimit - 1) n = kFishingLineLinkLimit - 1;
    float d[4], u[4];
    LineSub(d, tipPos, endNode->position);
    FishingNormalize(u, d);
    for (int32_t i = 1; i <= n; ++i) {
        for (int c = 0; c < 3; ++c) nodes[i].position[c] = endNode->position[c] + float(i) * segLength * u[c];
    }
    // With tautLength 10.3 and segLength 0.5, n is 20, which gives 21 links, 22 nodes and a last
    // link of 0.3.
    linkCount = linkCountCopy = tipIndex = n + 1;
    nodeCount = n + 2;
    lastLength = tautLength - float(n) * segLength;
    LineCopy(nodes[n + 1].position, tipPos);
}

// Once set, straight stays set until the fish is off the hook, and the tautLength measured at that
// moment becomes the starting length that UpdateReel changes.
void CFishingLine::CheckStraight() {
    if (nodes == nullptr) return;
    if (!Hooked()) {
        tautLength = 0.0f;
        straight = 0;
        std::memset(pull, 0, sizeof pull);
        return;
    }
    if (straight != 0) return;
    float d[4], u[4];
    LineSub(d, endNode->position, nodes[tipIndex].position);
    FishingNormalize(u, d);
    for (int32_t i = 1; i < linkCount; ++i) {
        float v[4], w[4];
        links[i].GetVector(v);
        FishingNormalize(w, v);
        // A cosine of 0.999 allows each tested link to be about 2.6 degrees off the line from tip
        // to lure. One link beyond that means the line is still slack.
        if (LineDot3(w, u) < 0.999f) return;
    }
    tautLength = FishingLength3(d);
    straight = 1;
}

// The fish moves the lure first, so the pull is worked out from its new place. A slack line passes
// nothing on.
void CFishingLine::ApplyFishPull() {
    if (nodes == nullptr) return;
    PinTip();
    if (!Hooked()) return;
    fish->UpdateHookedFish();
    if (straight == 0) return;
    CFishingRopeNode& tip = nodes[tipIndex];
    if (fish->biteState == kFishingBiteBiting) {
        float d[4], u[4];
        LineSub(d, tip.position, endNode->position);
        FishingNormalize(u, d);
        for (int c = 0; c < 3; ++c) {
            tip.position[c] = endNode->position[c] + tautLength * u[c];
            // The tip node is moved to tautLength from the lure, and its offset from the rod tip
            // adds to the pull on every call. If the lure is 0.2 too far out, the pull grows by
            // 0.2 a call towards the lure until it meets the limit for that axis.
            float v = tip.position[c] - tipPos[c] + pull[c];
            if (v > pullLimit[c]) v = pullLimit[c];
            if (v < -pullLimit[c]) v = -pullLimit[c];
            pull[c] = v;
        }
    } else if (fish->biteState == kFishingBiteStruck) {
        float d[4], u[4];
        LineSub(d, endNode->position, tip.position);
        FishingNormalize(u, d);
        // For a struck fish the pull is a fixed 10 towards the lure, with no build-up and no use
        // of pullLimit.
        for (int c = 0; c < 3; ++c) pull[c] = 10.0f * u[c];
    }
}

// When the ends are almost as far apart as the links allow, the nodes between are drawn onto the
// straight line by a damped spring. Both ends are left alone, and with fewer than two links there
// is nothing between them.
void CFishingLine::PullTaut() {
    if (nodes == nullptr || tipIndex < 2) return;
    const CFishingRopeNode& tip = nodes[tipIndex];
    float span[4];
    LineSub(span, tip.position, endNode->position);
    // Squared lengths are compared to save a root. With tipIndex 20 and segLength 0.5 the spring
    // acts once the span exceeds 9.95.
    const float full = float(tipIndex) * segLength * 0.995f;
    if (LineDot3(span, span) <= full * full) return;
    for (int32_t i = 1; i < tipIndex; ++i) {
        CFishingRopeNode& n = nodes[i];
        const float t = float(i) / float(tipIndex);
        for (int c = 0; c < 3; ++c) {
            const float want = endNode->position[c] + span[c] * t;
            n.acceleration[c] += (want - n.position[c]) * pullStiffness - pullDamping * n.velocity[c];
        }
    }
}

void CFishingLine::UpdateReel(CSIXAXISListener* listener, int32_t tackleState) {
    if (nodes == nullptr) return;
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    // The reader's button mask decides which held buttons count; without a reader all of them do.
    const uint32_t enabled = pad != nullptr && pad->reader != nullptr ? uint32_t(pad->reader->buttons) : 0xFFFFFFFFu;
    const uint32_t held = pad != nullptr ? pad->held & enabled : 0u;
    const bool letOut = (held & kFishingLetOutButton) != 0, reel = (held & kFishingReelButton) != 0;
    const float reelIn = fish != nullptr ? fish->reelRow[6] : 0.08f;
    // Pressing both buttons matches neither branch, so it ends the sound like pressing none.
    if (letOut && !reel && linkCount < kFishingLineLinkLimit) {
        if (tackleState == 7) {
            if (reelSound != 1) {
                StopReelCue();
                snd_cue::Play(kFishingLetOutCue, &reelHandle, 0, 18);
                reelSound = 1;
            }
            // In the fight only the length changes here; Relax and RelaxReeling then place the
            // lure or the nodes to match.
            if (straight != 0) tautLength += fish != nullptr ? fish->reelRow[7] : 0.08f;
        }
        return;
    }
    // One link must remain, and reeling stops once the lure has come in past the edge.
    if (reel && !letOut && linkCount > 1 && LureDistance() >= 0.0f) {
        if (tackleState == 7) {
            if (reelSound != 2) {
                StopReelCue();
                reelSound = 2;
            }
            if (straight != 0) tautLength -= reelIn;
        } else if (tackleState == 4) {
            const FishingStageAxes axes = FishingCurrentAxes();
            // Subtracting along outward brings the lure towards the edge on either stage,
            // whichever way the water lies.
            endNode->position[axes.distanceAxis] -= axes.outward * reelIn;
            lastLength -= reelIn;
            // A used-up last link is dropped and the shortfall carried over: 0.05 less 0.08 leaves
            // -0.03, which with a segLength of 0.5 becomes 0.47 on the next link. That link's node
            // is then the new tip.
            if (lastLength < 0.0f) {
                --nodeCount;
                --linkCount;
                --linkCountCopy;
                tipIndex = nodeCount - 1;
                lastLength += segLength;
                LineCopy(nodes[tipIndex].position, tipPos);
            }
        }
        return;
    }
    if (reelSound != 0) {
        StopReelCue();
        reelSound = 0;
    }
}

uint32_t FishingLineLightColour() {
    const CActLightManager* lights = GetLightManager();
    return lights != nullptr ? lights->GetDirLightColor(1, 0) : 0u;
}

// Draws in passes 13 and 18 only, with a different shader, colour and parameters in each. At least
// one link is needed, because the last vertex takes its direction from the one before it.
void CFishingLine::Draw(int32_t pass) {
    if (pass != 13 && pass != 18) return;
    if (nodes == nullptr || linkCount < 1) return;
    // The stage's directional light tints the glow pass and gives the shaders their light; without a light
    // manager the line is black and unlit.
    float lightDir[4] = {};
    if (const CActLightManager* lights = GetLightManager()) {
        float unused[4];
        lights->GetDirLightDir(1, 0, lightDir, unused);
    }
    const uint32_t colour = pass == 13 ? 0xFFFFFFFFu : FishingLineLightColour();
    float eye[4] = {}, view[4] = {};
    const CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera(1) : nullptr;
    if (camera != nullptr) {
        const float* e = camera->GetEye();
        const float* t = camera->GetTarget();
        // This points from the target back to the eye, against the viewing direction. Without a
        // camera eye and view stay zero.
        float d[4] = {e[0] - t[0], e[1] - t[1], e[2] - t[2], 0.0f};
        for (int c = 0; c < 3; ++c) eye[c] = e[c];
        FishingNormalize(view, d);
    }
    vqd::gs_set_blend_mode(1);
    StageSetEffectSlot(StageShaderSlot(pass == 13 ? kFishingLineShader : kFishingGlowLineShader, 0));
    const float paramRow[4] = {pass == 13 ? pass13Param : glowParams[0], pass == 13 ? pass13Param : glowParams[1],
                               pass == 13 ? pass13Param : 0.0f, pass == 13 ? pass13Param : 0.0f};
    if (pass == 18) CRenderTarget::SetTexture(kRenderTargetMain, 0);
    // The width is given in pixels and turned into a fraction of the main target, so the line
    // keeps its thickness at any resolution.
    const float width[4] = {widthPixels / CRenderTarget::GetWidth(kRenderTargetMain),
                            widthPixels / CRenderTarget::GetHeight(kRenderTargetMain), 0.0f, 0.0f};
    // The row order is what the shaders read from the first register on: light, eye, view,
    // parameters, width.
    const float registers[kFishingLineConstantRows][4] = {
        {-lightDir[0], -lightDir[1], -lightDir[2], 0.0f},
        {eye[0], eye[1], eye[2], 1.0f},
        {view[0], view[1], view[2], 0.0f},
        {paramRow[0], paramRow[1], paramRow[2], paramRow[3]},
        {width[0], width[1], width[2], width[3]},
    };
    if (vqd::render_context* c = vqd::gs_current_render_context())
        vqd::gs_write_vs_registers(c, kFishingLineConstantRegister, &registers[0][0], kFishingLineConstantRows);
    const int32_t count = linkCount + 1;
    // Sized for the longest line, and static so that it is not set up on the stack for every draw.
    static FishingLineVertex strip[kFishingLineLinkLimit + 1];
    for (int32_t i = 0; i < count; ++i) {
        const float* p = nodes[i].position;
        float d[4], u[4];
        if (i + 1 < count)
            LineSub(d, nodes[i + 1].position, p);
        else
            LineSub(d, p, nodes[i - 1].position);
        FishingNormalize(u, d);
        FishingLineVertex& v = strip[i];
        std::memcpy(v.position, p, sizeof v.position);
        std::memcpy(v.direction, u, sizeof v.direction);
        // The line fades out over the water beyond x = -21.065. With a positive fadeDistance,
        // alpha is 255 up to the edge, 191 a quarter of the way along and 0 from fadeDistance on.
        float f = (-21.065f - p[0]) / fadeDistance;
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        const uint32_t alpha = uint32_t(255.0f * std::fabs(f - 1.0f));
        v.colour = (colour & 0x00FFFFFFu) | (alpha << 24);
    }
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The node positions are already in world space, so no further transform may apply.
    vqd::gs_set_world_matrix(kIdentity);
    vqd::gs_draw_line_strip_up(strip, uint32_t(count), sizeof(FishingLineVertex));
}
