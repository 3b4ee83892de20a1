/*
 * Lays out a bowling lane, its gutters and its pit as quads, picks the ones that matter for a
 * sphere's position, and turns touches into sounds. Build has to come first: PrepareShapes and
 * UpdateRollingSound return early while shapes[0] is null. PrepareShapes rewrites the enabled
 * flags from the sphere's centre, UpdateRollingSound reads the touched flags, and ResetRolling
 * clears those for another roll. The literal shape numbers throughout refer to the order set up in
 * Build.
 */
#include "src/minigame/07Bowling/bowling_stage.h"

#include "src/minigame/07Bowling/bowling_sound.h"

namespace mng_bowling {

namespace {

constexpr float kGutterStartX = -0.046876f;
constexpr float kGutterFloorY = -0.11f;
constexpr float kGutterInnerZ = 0.5902004f;
constexpr float kGutterFloorWidth = 0.15228f;
constexpr float kGutterLipExtra = 0.26f;
constexpr float kPitBaseX = 17.8395786f;
constexpr float kPitBaseZ = 0.7930107f;
constexpr float kPitLength = 2.5f;
constexpr float kPitTopRise = 0.8f;
constexpr float kPitFloorDrop = -0.582f;
constexpr float kEdgeLineHeight = 0.1f;
constexpr float kEdgeLineHalfSpan = 1.533f;
constexpr float kPitSideRestitution = 0.01f;

constexpr int32_t kSoundRolling = 4;
constexpr int32_t kSoundRollingAfter = 5;
constexpr int32_t kSoundGutter = 9;

}  // namespace

CBowlingStage::CBowlingStage() : CObject(kBowlingMaterialFixed) {
    // Gives the records their kinds and zero corners; real positions arrive with Build, once the
    // lane origin is known.
    for (CCollision::CSegment& e : edgeLines) CCollision::InitTwoZeroVectors(e, kShapeSegment);
    for (CStageShape& s : pitShapes) CCollision::InitQuadEmpty(s.quad);
    for (CStageShape& s : deckShapes) CCollision::InitQuadEmpty(s.quad);
    for (CStageShape& s : rightGutterShapes) CCollision::InitQuadEmpty(s.quad);
    for (CStageShape& s : leftGutterShapes) CCollision::InitQuadEmpty(s.quad);
}

void CBowlingStage::Build(Float4 laneOrigin) {
    origin = laneOrigin;
    const Float4 L = laneOrigin;
    // Converts lane coordinates to world positions: x runs along the lane towards the pit, y is
    // up, and positive z is the side treated as right.
    auto at = [&L](float x, float y, float z) { return Float4{L.x + x, L.y + y, L.z + z, 0.0f}; };
    const float h = kLaneHalfWidth, deck = kDeckLine, pit = kPitLine;
    const float gx = kGutterStartX, gy = kGutterFloorY, gz = kGutterInnerZ, gzo = kGutterInnerZ + kGutterFloorWidth;
    const float lip = kLaneHalfWidth + kGutterLipExtra;
    const float pb = kPitBaseX, pe = kPitBaseX + kPitLength, pz = kPitBaseZ;
    // Both heights are measured from the gutter floor: relative to the lane surface, top is -0.11
    // + 0.8 = 0.69 and floor is -0.11 - 0.582 = -0.692.
    const float top = kGutterFloorY + kPitTopRise, floor = kGutterFloorY + kPitFloorDrop;

    // Fixes the shape indices: 0-3 right gutter, 4-7 left gutter, 8 and 9 the lane's two surfaces,
    // 10 and 11 the pit's side walls, 12 its top, 13 its back, 14 its floor. The rows of corners
    // below have to keep the same order.
    CStageShape* order[kStageShapes] = {
        &rightGutterShapes[0], &rightGutterShapes[1], &rightGutterShapes[2], &rightGutterShapes[3],
        &leftGutterShapes[0],  &leftGutterShapes[1],  &leftGutterShapes[2],  &leftGutterShapes[3],
        &deckShapes[0],        &deckShapes[1],        &pitShapes[0],         &pitShapes[1],
        &pitShapes[2],         &pitShapes[3],         &pitShapes[4],
    };
    struct Corners {
        Float4 p[4];
        int32_t planeOnly;
    };
    // Corner order sets the direction of the normals: the pit floor faces up, its top down and its
    // walls inwards. The left gutter rows run through x the opposite way from the right ones, so
    // that they still face up although mirrored in z.
    const Corners corners[kStageShapes] = {
        {{at(deck, 0, h), at(deck + gx, gy, gz), at(pit + gx, gy, gz), at(pit, 0, h)}, 0},
        {{at(0, 0, h), at(gx, gy, gz), at(deck + gx, gy, gz), at(deck, 0, h)}, 0},
        {{at(gx, gy, gz), at(gx, gy, gzo), at(pit + gx, gy, gzo), at(pit + gx, gy, gz)}, 1},
        {{at(gx, gy, gzo), at(0, 0, lip), at(pit, 0, lip), at(pit + gx, gy, gzo)}, 1},
        {{at(pit, 0, -h), at(pit + gx, gy, -gz), at(deck + gx, gy, -gz), at(deck, 0, -h)}, 0},
        {{at(deck, 0, -h), at(deck + gx, gy, -gz), at(gx, gy, -gz), at(0, 0, -h)}, 0},
        {{at(pit + gx, gy, -gz), at(pit + gx, gy, -gzo), at(gx, gy, -gzo), at(gx, gy, -gz)}, 1},
        {{at(pit + gx, gy, -gzo), at(pit, 0, -lip), at(0, 0, -lip), at(gx, gy, -gzo)}, 1},
        {{at(deck, 0, -h), at(deck, 0, h), at(pit, 0, h), at(pit, 0, -h)}, 0},
        {{at(0, 0, -h), at(0, 0, h), at(deck, 0, h), at(deck, 0, -h)}, 0},
        {{at(pe, top, pz), at(pe, floor, pz), at(pb, floor, pz), at(pb, top, pz)}, 1},
        {{at(pb, top, -pz), at(pb, floor, -pz), at(pe, floor, -pz), at(pe, top, -pz)}, 1},
        {{at(pb, top, -pz), at(pe, top, -pz), at(pe, top, pz), at(pb, top, pz)}, 1},
        {{at(pe, top, -pz), at(pe, floor, -pz), at(pe, floor, pz), at(pe, top, pz)}, 1},
        {{at(pe, floor, -pz), at(pb, floor, -pz), at(pb, floor, pz), at(pe, floor, pz)}, 1},
    };
    for (int32_t i = 0; i < kStageShapes; ++i) {
        CStageShape& s = *order[i];
        CCollision::InitQuadFull(s.quad, corners[i].p[0], corners[i].p[1], corners[i].p[2], corners[i].p[3]);
        s.planeOnly = corners[i].planeOnly;
        // The other shapes copy the stage's restitution as it is now, so a later change to that
        // member reaches them only through another Build.
        s.restitution = (i == kStageShapePitBack || i == kStageShapePitFloor) ? kPitSideRestitution : restitution;
        // These point into this object's own arrays, so they hold only while the object exists at
        // this address.
        shapes[i] = &s;
    }
    // The edge lines double as the region borders in PrepareShapes: 0 and 1 bound the sides, 2 is
    // the deck line and 3 the pit line.
    const float y = kEdgeLineHeight;
    CCollision::InitTwoVectors(edgeLines[0], kShapeSegment, at(0, y, h), at(pit, y, h));
    CCollision::InitTwoVectors(edgeLines[1], kShapeSegment, at(0, y, -h), at(pit, y, -h));
    CCollision::InitTwoVectors(edgeLines[2], kShapeSegment, at(deck, y, -kEdgeLineHalfSpan),
                               at(deck, y, kEdgeLineHalfSpan));
    // Lies 0.1 beyond the end of the deck quad, so a centre just past that end still counts as
    // deck and keeps the quad enabled.
    CCollision::InitTwoVectors(edgeLines[3], kShapeSegment, at(pit + 0.1f, y, -kEdgeLineHalfSpan),
                               at(pit + 0.1f, y, kEdgeLineHalfSpan));
}

uint32_t CBowlingStage::PrepareShapes(const CCollision::CSphere& sphere) {
    const Float4 c = sphere.position;
    regionFlags = 0;
    // Flags left from the previous position would otherwise keep far shapes switched on.
    for (CStageShape* s : shapes)
        if (s != nullptr) s->enabled = 0;
    if (shapes[0] == nullptr) return 0;  // not built
    if (c.x < edgeLines[2].a.x) {
        regionFlags |= kStageRegionLane;
    } else if (c.x < edgeLines[3].a.x) {
        regionFlags |= kStageRegionDeck;
    } else {
        regionFlags |= kStageRegionPit;
    }
    // A centre exactly on a side line already counts as off the lane. Between the lines neither
    // side flag is set, and the gutters and pit side walls stay disabled.
    if (c.z >= edgeLines[0].a.z) {
        regionFlags |= kStageRegionRight;
    } else if (c.z <= edgeLines[1].a.z) {
        regionFlags |= kStageRegionLeft;
    }
    auto enable = [this](int32_t i) { shapes[i]->enabled = 1; };
    if (regionFlags & kStageRegionLane) {
        enable(kStageShapeLaneBed);
    } else {
        // The pit's floor and top take part from the deck onwards, before the centre crosses into
        // the pit region.
        enable(kStageShapePitFloor);
        enable(12);
        enable((regionFlags & kStageRegionDeck) ? kStageShapeDeck : kStageShapePitBack);
    }
    // The right side uses shapes 0-3 and wall 10, the left side 4-7 and wall 11.
    for (int32_t side = 0; side < 2; ++side) {
        if (!(regionFlags & (side == 0 ? kStageRegionRight : kStageRegionLeft))) continue;
        // On the left, base is 4 and wall is 11: a centre beside the deck enables 4, 6, 7 and 11,
        // and one beside the lane 5, 6 and 7.
        const int32_t base = side * 4, wall = 10 + side;
        if (regionFlags & kStageRegionPit) {
            enable(wall);
            continue;
        }
        if (regionFlags & kStageRegionLane) {
            enable(base + 1);
        } else {
            enable(base + 0);
            enable(wall);
        }
        enable(base + 2);
        enable(base + 3);
    }
    return regionFlags;
}

// Counts the flat floors (2, 6) and outer slopes (3, 7); the inner slopes beside the lane, 0, 1, 4
// and 5, are left out.
bool CBowlingStage::IsGutterShape(int32_t index) { return index == 2 || index == 3 || index == 6 || index == 7; }

void CBowlingStage::ResetRolling() {
    soundFlags = 0;
    for (CStageShape* s : shapes)
        if (s != nullptr) s->touched = 0;
}

// Bits in soundFlags let each event act once until ResetRolling: 1 rolling started, 2 gutter
// reached, 4 follow-up started, 8 pit reached. They are set even without a sound manager, so the
// state advances the same way.
void CBowlingStage::UpdateRollingSound() {
    if (shapes[0] == nullptr) return;
    CBowlingSoundManager* snd = CBowlingSoundManager::Get();
    auto touched = [this](int32_t i) { return shapes[i]->touched != 0; };
    if (touched(kStageShapeDeck) || touched(kStageShapeLaneBed)) {
        // The follow-up waits for a later call in which the first rolling effect is no longer
        // playing.
        if (!(soundFlags & 1u)) {
            soundFlags |= 1u;
            if (snd != nullptr) snd->PlaySe(kSoundRolling);
        } else if (!(soundFlags & 4u) && (snd == nullptr || !snd->IsSePlaying(kSoundRolling))) {
            soundFlags |= 4u;
            if (snd != nullptr) snd->PlaySe(kSoundRollingAfter);
        }
    }
    if ((touched(2) || touched(3) || touched(6) || touched(7)) && !(soundFlags & 2u)) {
        soundFlags |= 2u;
        if (snd != nullptr) snd->PlaySe(kSoundGutter);
    }
    bool pit = false;
    for (int32_t i = 10; i < kStageShapes; ++i) pit = pit || touched(i);
    // Comes last so that a follow-up started earlier in this same call is stopped too. It does not
    // come back, because bit 4 stays set until ResetRolling.
    if (pit && !(soundFlags & 8u)) {
        soundFlags |= 8u;
        if (snd != nullptr) snd->StopSe(kSoundRollingAfter);
    }
}

}  // namespace mng_bowling
