/*
 * Holds the targets of the batting wall, answers what a ball or an aiming ray strikes, and paints
 * the textures that the board model shows. A cast tests the world first and the targets second,
 * and leaves its result in a hit list. Update moves targets, flaps, the hit movie and the shine
 * forward; the drawing methods only read that state. Draw2D paints the card and the movie into the
 * textures of the display slots and then stores those in the board's texture entries. Hit records
 * and flaps are kept as plain pointers, so their owners must withdraw them here before destroying
 * them.
 */
#include "src/minigame/18BattingCenter/batting_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/collision/world_queries.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/sprite_list.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "port/letterbox.h"
#include "src/cse/layout.h"
#include "src/minigame/18BattingCenter/batting_film_player.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_resource.h"
#include "src/minigame/18BattingCenter/batting_tables.h"
#include "src/shader_set/shader_set.h"
#include "src/wanderer/random15.h"

namespace {

constexpr uint32_t kFieldClearColour = 1;
// The card is drawn on a 512 unit square and flap rectangles are fractions of it, so a left edge
// of 0.25 falls at 128.
constexpr float kFieldCardSize = 512.0f;
// The pin-up shader draws the picture under the card with a band of light that sweeps out from the last
// cell hit; it reads its three constants from the 2-D pixel registers.
constexpr uint32_t kFieldShineRegister = 208;
constexpr const char* kFieldShineShader = "ps_mgbat_pinup";
constexpr uint32_t kFieldFlapLineColour = 0x00FFFFFFu;
// The board's material groups of the main pass (opaque, under the shadow map) and of the extra pass (the
// additive and translucent glow groups).
constexpr uint32_t kFieldMainPassMaterials = 0x11;
constexpr uint32_t kFieldExtraPassMaterials = 0x100 | 0x1000 | 0x2200 | 0x8800;

// The size of this struct is the vertex stride given to gs_begin_lines, so its fields and their
// order must keep matching what the line drawing reads.
struct FieldLineVertex {
    float x, y, z;
    uint32_t colour;
};

// The fourth component starts at zero because the queries use it for something else: the callers
// put the segment's length or the sphere's radius there afterwards.
ct::vec4 FieldCtVec(const MGBattingVec& v) { return {v.x, v.y, v.z, 0.0f}; }
MGBattingVec FieldVec(const ct::vec4& v) { return {v.x, v.y, v.z, 1.0f}; }

// A vector of zero length comes back unchanged instead of being divided by zero, and AimAssist
// relies on this when the aim is exactly vertical.
MGBattingVec FieldNormalised(const MGBattingVec& v) {
    const float len = Length3(v);
    return len > 0.0f ? v * (1.0f / len) : v;
}

MGBattingVec FieldCross(const MGBattingVec& a, const MGBattingVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// The world's first hit on A -> B (filter 64): true with the point and normal.
bool FieldWorldSegment(const MGBattingVec& from, const MGBattingVec& to, MGBattingVec* point, MGBattingVec* normal) {
    const MGBattingVec d = to - from;
    const float len = Length3(d);
    // Written as a negated comparison so that a NaN length is refused as well. On every false
    // return the outputs are untouched, which lets the callers preset them with the values for a
    // miss.
    if (!(len > 0.0f)) return false;
    ct::segment s{};
    s.start = FieldCtVec(from);
    s.direction = FieldCtVec(d * (1.0f / len));
    s.end = FieldCtVec(to);
    s.end.w = len;
    ct::hit_result hit{};
    if (ct::segment_cast(&hit, s, kBattingCastFilter) == 0) return false;
    *point = FieldVec(hit.point);
    *normal = {hit.normal.x, hit.normal.y, hit.normal.z, 0.0f};
    return true;
}

// The plane is stored so that Dot3(n, x) + w is zero on it and, for a unit normal, the signed
// distance elsewhere. With n = (0, 1, 0) and p = (2, 3, 5), w is -3, and a point at height 10
// gives 7.
MGBattingVec FieldPlane(const MGBattingVec& n, const MGBattingVec& p) { return {n.x, n.y, n.z, -Dot3(n, p)}; }

}  // namespace

// The standing flag is read now, not at the time of the cast, so the count changes once the struck
// targets have been knocked down. Call this before changing them if the swing's own result is
// wanted.
uint32_t MGBattingHitList::CountHitsOfClass(int32_t c) const {
    uint32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].target->standing != 0 && entries[i].target->Class() == c) ++n;
    return n;
}

uint32_t MGBattingHitList::CountStandingHits() const {
    uint32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].target->standing != 0) ++n;
    return n;
}

uint32_t MGBattingHitList::CountBonusHits() const {
    uint32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].target->standing != 0 && entries[i].target->number == -2) ++n;
    return n;
}

// Unlike the counts, this ignores the standing flag, so it still finds a bonus target (number -2)
// that has already fallen. The first in list order, which is the nearest, wins.
MGBattingTarget* MGBattingHitList::FindBonusHit() const {
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].target->number == -2) return entries[i].target;
    return nullptr;
}

bool MGBattingHitList::Append(MGBattingTarget* target, const MGBattingVec& point) {
    if (count >= 4) return false;
    entries[count++] = {target, point};
    return true;
}

MGBattingField::MGBattingField() { g_Batting.field = this; }

// The global pointer is cleared only while it still names this field, so destroying an old field
// after a new one has registered does not disconnect the new one.
MGBattingField::~MGBattingField() {
    Clear();
    flaps.clear();
    if (g_Batting.field == this) g_Batting.field = nullptr;
}

void MGBattingField::Clear() {
    ReleaseFilmClip(hitMovie);
    hitMovie = nullptr;
    targets.clear();
    pendingRecords.clear();
    for (auto& list : slotRecords) list.clear();
    flaps.clear();
    if (overlayTexture != -1) vqd::gs_release_texture(overlayTexture);
    overlayTexture = -1;
    boardModel = nullptr;
    boardTextures = nullptr;
}

// The field owns the target from here on. The returned pointer survives growth of the list,
// because the list holds pointers and not the targets themselves; it ends when Update removes the
// target or Clear empties the list.
MGBattingTarget* MGBattingField::Adopt(std::unique_ptr<MGBattingTarget> target) {
    targets.push_back(std::move(target));
    return targets.back().get();
}

void MGBattingField::KnockDownBonus() {
    for (auto& t : targets)
        if (t->number == -2) t->standing = 0;
}

void MGBattingField::ReviveClass(int32_t c) {
    for (auto& t : targets)
        if (t->Class() == c) t->Revive();
}

uint32_t MGBattingField::CountStanding(int32_t c) const {
    uint32_t n = 0;
    for (const auto& t : targets)
        if (t->Class() == c && t->standing != 0) ++n;
    return n;
}

uint32_t MGBattingField::CountDownBonus() const {
    uint32_t n = 0;
    for (const auto& t : targets)
        if (t->number == -2 && t->standing == 0) ++n;
    return n;
}

void MGBattingField::RaiseRandomBonus(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        // Counted afresh in each round, because the target revived in the round before should no
        // longer be among those down. With 5 down and a random value of 12 the pick is 2, which
        // skips two fallen bonus targets and revives the third. Running out of fallen ones ends
        // the loop early.
        const uint32_t down = CountDownBonus();
        if (down == 0) return;
        uint32_t pick = static_cast<uint32_t>(Random15()) % down;
        for (auto& t : targets) {
            if (t->number != -2 || t->standing != 0) continue;
            if (pick-- == 0) {
                t->Revive();
                break;
            }
        }
    }
}

void MGBattingField::ResetDisplays() {
    for (auto& t : targets) t->ResetDisplay();
    shineActive = 0;
    shineTime = -1.0f;
}

MGBattingTarget* MGBattingField::FindByNumber(int32_t n) const {
    for (const auto& t : targets)
        if (t->number == n) return t.get();
    return nullptr;
}

MGBattingTarget* MGBattingField::FindStandingBonus() const {
    for (const auto& t : targets)
        if (t->number == -2 && t->standing != 0) return t.get();
    return nullptr;
}

// Walks a class one target at a time: pass null to start, then the previous result. The search
// goes by list position, so it returns null when the given target is no longer in the list.
MGBattingTarget* MGBattingField::FindNextOfClass(int32_t c, const MGBattingTarget* after) const {
    bool passed = after == nullptr;
    for (const auto& t : targets) {
        if (!passed) {
            passed = t.get() == after;
            continue;
        }
        if (t->Class() == c) return t.get();
    }
    return nullptr;
}

void MGBattingField::CloseFlaps() {
    // Only the wish to close is set here; Update then shrinks the ratio step by step, and DrawCard
    // follows the ratio.
    for (MGBattingFlap* f : flaps) f->state = 0;
}

// Display slot 0 changes from the card to the picture itself, and the flag makes Draw2D leave out
// both the card and the hit movie. The picture index is read only here, so changing it later has
// no effect on the slot until this is called again.
void MGBattingField::ShowPicture() {
    if (overlayTexture == -1 || g_Batting.resource == nullptr) return;
    const int32_t texture = g_Batting.resource->GetPictureTextureId(pictureIndex);
    if (texture == 0) return;
    slotTextures[0] = texture;
    flags |= kBattingFieldNoOverlay;
}

void MGBattingField::HidePicture() {
    // Without a card this stores -1, which StoreBoardTextures skips, so the board's entry then
    // keeps its last texture.
    slotTextures[0] = overlayTexture;
    flags &= ~kBattingFieldNoOverlay;
}

// Maps fractions of the board to the world: u runs from -6.885 to 6.885 along the placement's X
// row and v from -1.7 to 3.6 along its Y row, on a plane 0.38 along Z. The middle, (0.5, 0.5), is
// therefore at X 0 and Y 0.95.
MGBattingVec MGBattingField::BoardPoint(float u, float v) const {
    const MGBattingVec across = placement.Row(0) * (-6.885f + 13.77f * u) + placement.Row(2) * 0.38f + placement.Row(3);
    const MGBattingVec bottom = across + placement.Row(1) * -1.7f, top = across + placement.Row(1) * 3.6f;
    MGBattingVec p = bottom + (top - bottom) * v;
    p.w = 1.0f;
    return p;
}

// Gathers the targets the given test accepts and keeps only those of the highest priority, at most
// four. With priorities 2, 1, 2 at squared distances 9, 1, 4, the list receives the one at 4 and
// then the one at 9, and the nearest is left out. The caller must have emptied the list and filled
// in its points and plane, since these stay as they are when no target is crossed.
template <typename HitFn>
bool MGBattingField::CastTargets(MGBattingHitList& list, const MGBattingVec& from, const MGBattingVec& to, HitFn hit) {
    std::vector<MGBattingTarget*> crossed;
    for (auto& t : targets) {
        MGBattingVec point;
        if (!hit(*t, from, to, &point)) continue;
        t->castPoint = point;
        const MGBattingVec d = point - from;
        t->castDistance = Dot3(d, d);
        crossed.push_back(t.get());
    }
    if (crossed.empty()) return false;
    // Highest priority first, then nearest; equal distances keep the list order.
    std::stable_sort(crossed.begin(), crossed.end(), [](const MGBattingTarget* a, const MGBattingTarget* b) {
        if (a->priority != b->priority) return a->priority > b->priority;
        return a->castDistance < b->castDistance;
    });
    list.finalPoint = crossed[0]->castPoint;
    list.plane = crossed[0]->plane;
    for (MGBattingTarget* t : crossed) {
        if (t->priority != crossed[0]->priority || list.count >= 4) break;
        list.Append(t, t->castPoint);
    }
    return true;
}

bool MGBattingField::CastSegment(MGBattingHitList& list, const MGBattingVec& from, const MGBattingVec& to) {
    list.count = 0;
    MGBattingVec end = to, normal;
    // The world is tested first and shortens the segment, so targets behind a solid hit are not
    // reached. On a miss, end is still the full length's end. Afterwards endPoint keeps the
    // world's result, while a target hit moves finalPoint and plane.
    const bool world = FieldWorldSegment(from, to, &end, &normal);
    list.plane = world ? FieldPlane(normal, end) : MGBattingVec{0, 1, 0, 0};
    end.w = 1.0f;
    list.endPoint = list.finalPoint = end;
    const bool targetHit = CastTargets(list, from, end, [](const MGBattingTarget& t, const MGBattingVec& a,
                                                           const MGBattingVec& b, MGBattingVec* p) {
        return t.HitSegment(a, b, p);
    });
    return targetHit || world;
}

bool MGBattingField::CastSphere(MGBattingHitList& list, const MGBattingVec& from, const MGBattingVec& to, float radius) {
    list.count = 0;
    MGBattingVec end = to;
    bool world = false;
    list.plane = {0, 1, 0, 0};
    ct::sphere s{};
    s.centre = FieldCtVec(to);
    s.centre.w = radius;
    ct::hit_result contact{};
    // A sphere already touching the world at its destination takes the contact point as the end.
    // Only without such a contact is the path itself cast, which catches a fast ball that passed
    // right through a thin surface between the two positions.
    if (ct::sphere_overlap(&contact, s, kBattingCastFilter) != 0) {
        world = true;
        end = FieldVec(contact.point);
        list.plane = FieldPlane({contact.normal.x, contact.normal.y, contact.normal.z, 0.0f}, end);
    } else {
        MGBattingVec h, n;
        if (FieldWorldSegment(from, to, &h, &n)) {
            world = true;
            list.plane = FieldPlane(n, h);
            // Where a sphere of the radius moving along the segment first touches the plane.
            const float l = Dot3(n, from) + list.plane.w;
            // l is the start's distance from the plane, and the centre stops one radius short of
            // it. With l = 10 and a radius of 0.5 the end lies at 0.95 of the way to the hit. A
            // start on the plane has no such ratio and uses the hit point.
            end = l != 0.0f ? from + (h - from) * ((l - radius) / l) : h;
        }
    }
    end.w = 1.0f;
    list.endPoint = list.finalPoint = end;
    const bool targetHit = CastTargets(list, from, end, [radius](const MGBattingTarget& t, const MGBattingVec& a,
                                                                 const MGBattingVec& b, MGBattingVec* p) {
        return t.HitSphere(a, b, radius, p);
    });
    return targetHit || world;
}

bool MGBattingField::JudgeSwing(MGBattingHitList& list, const MGBattingVec& origin, const MGBattingVec& direction) {
    // The reach is 64 times the length of the direction, so the direction should be of unit length
    // for a reach of 64.
    return CastSegment(list, origin, origin + direction * 64.0f);
}

// Bends a direction according to where it passes through the box around the standing targets,
// billboards excepted. The box is measured in axes built around the aim, so the aim line itself is
// at (0, 0). The offset points away from the box's centre, not toward it, and a strength of 0
// returns the plain normalised aim.
MGBattingVec MGBattingField::AimAssist(const MGBattingVec& origin, const MGBattingVec& direction, float strength) {
    const MGBattingVec& d = direction;
    if (targets.empty()) {
        // An empty field scatters the ball, mostly downward.
        const float x1 = static_cast<float>(Random15()), x2 = static_cast<float>(Random15()),
                    x3 = static_cast<float>(Random15());
        const MGBattingVec v = FieldNormalised({x3 / 32767.0f - 0.5f, -0.1f - 0.4f * x2 / 32767.0f, x1 / 32767.0f - 0.5f, 0});
        // The part of the scatter along the aim is removed before the aim is added back, so the
        // scatter only turns the direction sideways. For a unit aim that is at most 45 degrees,
        // since the sideways part is no longer than 1.
        return FieldNormalised(v - d * Dot3(v, d) + d);
    }
    const float len = Length3(d);
    if (!(len > 0.0f)) return d;
    const MGBattingVec back = d * (-1.0f / len);
    const MGBattingVec right = FieldNormalised(FieldCross({0, 1, 0, 0}, back));
    const MGBattingVec up = FieldCross(back, right);
    constexpr float kInf = std::numeric_limits<float>::infinity();
    MGBattingVec m{kInf, kInf, kInf, 0}, M{-kInf, -kInf, -kInf, 0};
    for (const auto& t : targets) {
        if (t->standing == 0 || t->Class() == kTargetBillboard) continue;
        for (int32_t r = 0; r < t->rectCount; ++r)
            for (int32_t k = 0; k < 4; ++k) {
                const MGBattingVec q = t->WorldCorner(r, k) - origin;
                const MGBattingVec l{Dot3(q, right), Dot3(q, up), Dot3(q, back), 0};
                m = {std::fmin(m.x, l.x), std::fmin(m.y, l.y), std::fmin(m.z, l.z), 0};
                M = {std::fmax(M.x, l.x), std::fmax(M.y, l.y), std::fmax(M.z, l.z), 0};
            }
    }
    // Covers a field where no target contributed a corner, with the bounds still infinite, and a
    // box without width, which would divide by zero below. An exactly vertical aim also ends here,
    // because its right axis is zero.
    if (!(m.x < M.x)) return d;
    // ex and ey tell how far off centre the aim passes: 0 at the centre, 1 at the box's edge, more
    // outside, where no offset is applied. For a centre at (2, 1) and half sizes of 4, ex is 0.5
    // and ey 0.25; dividing by the larger gives the offset (-4, -2). A dead centre aim has no
    // direction to follow and goes upward.
    const float cx = (m.x + M.x) * 0.5f, ex = std::fabs(cx / (cx - M.x));
    const float cy = (m.y + M.y) * 0.5f;
    const float ey = ex <= 1.0f && cy != M.y ? std::fabs(cy / (cy - M.y)) : 0.0f;
    float jx = 0.0f, jy = 0.0f;
    if (ex > 1.0f || ey > 1.0f) {
        jx = jy = 0.0f;
    } else if (ex == 0.0f && ey == 0.0f) {
        jy = M.y;
    } else {
        const float e = std::max(ex, ey);
        jx = -cx / e;
        jy = -cy / e;
    }
    // The aim line's point at the box's far side.
    const MGBattingVec toFar = d * (-m.z / len);
    return FieldNormalised(toFar + (right * jx + up * jy) * (1.1f * strength));
}

void MGBattingField::HandOverRecord(MGBattingHitMovieRecord* record) {
    // Withdrawing the record first keeps it in one list at most, even when it is handed over again
    // while it is shown. Its state is 0 when out of use, 1 when waiting and 2 once moved to the
    // slots.
    DropRecord(record);
    record->state = 1;
    pendingRecords.push_back(record);
}

void MGBattingField::DropRecord(MGBattingHitMovieRecord* record) {
    std::erase(pendingRecords, record);
    for (auto& list : slotRecords) std::erase(list, record);
    record->state = 0;
}

void MGBattingField::DropFlap(MGBattingFlap* flap) { std::erase(flaps, flap); }

bool MGBattingField::HitMoviePlaying() const { return IsFilmClipPlaying(hitMovie); }

void MGBattingField::Update(float dt) {
    // A target whose Update returns false is destroyed here. The index stays put then, because the
    // next target has moved into the same place.
    for (size_t i = 0; i < targets.size();) {
        if (targets[i]->Update(placement, dt)) {
            ++i;
            continue;
        }
        targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!pendingRecords.empty() || (flags & kBattingFieldMoviePending) != 0) {
        if (hitMovie == nullptr) hitMovie = AcquireFilmClip(CourseGroup(g_Batting.course) == 1 ? 1 : 3);
        // New hits replace what the slots show, and the movie starts again for them; while the board's
        // movie has been started but does not play yet, they wait, so the slots keep what it will show.
        // Without a movie to wait for (none could be had) they are shown at once.
        if (!pendingRecords.empty() && (!OwnsMovie(hitMovie) || IsFilmClipPlaying(hitMovie))) {
            StopFilmClip(hitMovie);
            for (auto& list : slotRecords) {
                for (MGBattingHitMovieRecord* r : list) r->state = 0;
                list.clear();
            }
            for (MGBattingHitMovieRecord* r : pendingRecords) {
                r->state = 2;
                // The range check protects the slot array; a record with another slot number joins
                // no list and is not drawn by DrawHitMovie.
                if (r->slot >= 0 && r->slot < kBattingDisplaySlots) slotRecords[r->slot].push_back(r);
            }
            pendingRecords.clear();
            if ((flags & kBattingFieldMoviesOn) != 0) flags |= kBattingFieldMoviePending;
        }
        // The pending flag is cleared only when the start succeeds, so a clip that is not ready is
        // tried again on the next update.
        if (hitMovie != nullptr && (flags & kBattingFieldMoviePending) != 0 && StartFilmClip(hitMovie))
            flags &= ~kBattingFieldMoviePending;
    }
    StartPreparedFilm();
    for (MGBattingFlap* f : flaps) {
        // With a dt of 1 a flap opens fully in 6 updates and closes in 9. Reversing the state
        // midway continues from the current ratio, and other states hold it still.
        if (f->state == 1) f->ratio = std::min(1.0f, f->ratio + dt / 6.0f);
        else if (f->state == 0) f->ratio = std::max(0.0f, f->ratio - dt / 9.0f);
    }
    if (shineActive != 0) {
        // The shine advances by a fixed step and not by dt, so going from 0 to its end at 2 takes
        // about 120 updates whatever the frame time.
        shineTime += 1.0f / 60.0f;
        if (shineTime >= 2.0f) {
            shineTime = 2.0f;
            shineActive = 0;
        }
    }
}

// Draws the board's passes together with the targets, whereas DrawMain and DrawExtra draw groups
// of the board alone.
void MGBattingField::Draw() {
    if (boardModel == nullptr) return;
    BattingDrawModel(boardModel, placement, kBattingBoardPasses);
    ScaleMarkersForDisplay();
    for (auto& t : targets) t->Draw();
}

void MGBattingField::DrawMain() {
    if (boardModel == nullptr) return;
    BattingDrawModel(boardModel, placement, kFieldMainPassMaterials);
}

void MGBattingField::DrawExtra() {
    if (boardModel == nullptr) return;
    BattingDrawModel(boardModel, placement, kFieldExtraPassMaterials);
}

// The marker layouts are drawn into their own textures at 1280 x 720 whatever the display: undo the
// display's adaptation of a layout unit.
void MGBattingField::ScaleMarkersForDisplay() {
    if (g_Batting.resource == nullptr) return;
    float unitX = 1.0f, unitY = 1.0f;
    Brix::adjust_xy(&unitX, &unitY);
    // If the display turns a unit of 1 into 0.75, the marker is scaled by about 1.333 so the two
    // cancel. A unit of zero or less leaves the scale at 1.
    const float sx = unitX > 0.0f ? 1.0f / unitX : 1.0f, sy = unitY > 0.0f ? 1.0f / unitY : 1.0f;
    for (CCSEObjAll* marker : g_Batting.resource->markers) {
        if (marker == nullptr) continue;
        for (int32_t n = 0; n < marker->GetObjCount(); ++n)
            if (CSEObj* o = marker->GetObj(n)) o->SetScale(sx, sy);
    }
}

// The hit movie's current picture in each display slot that shows hit targets: every record's rectangle
// of the slot's texture, white.
void MGBattingField::DrawHitMovie() {
    float frame[4];
    const int32_t movie = GetFilmClipTexture(hitMovie, frame);
    if (movie == kBattingNoFilmTexture) return;
    for (int32_t s = 0; s < kBattingDisplaySlots; ++s) {
        if (slotTextures[s] < 0 || slotRecords[s].empty()) continue;
        const float w = static_cast<float>(vqd::gs_get_texture_width(slotTextures[s]));
        const float h = static_cast<float>(vqd::gs_get_texture_height(slotTextures[s]));
        vqd::gs_bind_render_target(slotTextures[s], 0);
        for (const MGBattingHitMovieRecord* r : slotRecords[s]) {
            // Record rectangles are left, top, right and bottom as fractions of the slot's
            // texture, so 0.25 to 0.5 on a width of 1280 covers 320 to 640.
            const float l = r->rect[0] * w, t = r->rect[1] * h, rr = r->rect[2] * w, b = r->rect[3] * h;
            const vqd::gs_sprite_corner corners[4] = {{l, t, 0xFFFFFFFFu}, {l, b, 0xFFFFFFFFu}, {rr, b, 0xFFFFFFFFu},
                                                      {rr, t, 0xFFFFFFFFu}};
            vqd::gs_sprite_desc d{};
            d.texture = static_cast<uint32_t>(movie);
            d.width = rr - l;
            d.height = b - t;
            for (int32_t k = 0; k < 4; ++k) d.uv[k] = frame[k];
            vqd::gs_draw_quad_immediate(&d, corners, 0.0f, vqd::kSpriteFourCorners);
        }
    }
}

void MGBattingField::Draw2D() {
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr || c->cursor == nullptr) return;
    // The film's frame copy is a draw: it is recorded in this pass, once a frame.
    CopyFilmFrame();
    if ((flags & kBattingFieldNoOverlay) != 0) {
        StoreBoardTextures();
        return;
    }
    // DrawCard and DrawHitMovie bind their own targets and do not put the old one back, so it is
    // remembered here. The key carries the two bind arguments in its upper and lower 32 bits.
    const uint64_t bound = c->bound_target_key;
    if (overlayTexture != -1) DrawCard();
    if (HitMoviePlaying()) DrawHitMovie();
    // A context that had bound nothing yet gets the display's target, as at the start of a frame.
    if (bound == ~uint64_t{0}) vqd::gs_bind_render_target(0, 0);
    else vqd::gs_bind_render_target(static_cast<int32_t>(bound >> 32), static_cast<int32_t>(static_cast<uint32_t>(bound)));
    StoreBoardTextures();
}

// The board shows each display slot's texture (the markers, the card, a picture) at its slot's entry.
void MGBattingField::StoreBoardTextures() {
    if (boardTextures == nullptr) return;
    // A slot holding -1 has no texture, and the board's own entry is left in place.
    for (int32_t k = 0; k < kBattingDisplaySlots; ++k)
        if (slotTextures[k] != -1) boardTextures->SetRenderTexture(k, slotTextures[k]);
}

// The shine's constants: the last cell hit and the picture's height over its width; the band's reach,
// which grows with the shine time over the picture's diagonal; its falloff and strength.
void MGBattingField::SetShine(vqd::render_context* c, int32_t picture) const {
    const float w = static_cast<float>(vqd::gs_get_texture_width(picture));
    const float h = static_cast<float>(vqd::gs_get_texture_height(picture));
    const float aspect = w > 0.0f ? h / w : 1.0f;
    // The reach is in units of the picture's width: for a square picture at time 2 it is 1.414 * 2
    // * 1.1, about 3.11.
    const float constants[3][4] = {{lastPanelPoint[0], lastPanelPoint[1], 1.0f, aspect},
                                   {std::sqrt(aspect * aspect + 1.0f) * shineTime * 1.1f, -10.0f, 0.0f, 0.0f},
                                   {2.0f, 1.5f, 0.0f, 0.0f}};
    vqd::gs_write_ps_registers(c, kFieldShineRegister, &constants[0][0], 3);
    const int32_t slot = ShaderSetFindSlot(2, kFieldShineShader);
    const int32_t shader = slot >= 0 && g_pShaderSet != nullptr ? g_pShaderSet->PixelShader(static_cast<uint32_t>(slot)) : 0;
    // Without the shader the function stops here with the context's pixel shader unchanged, and
    // the picture is drawn through whatever is current.
    if (shader == 0) return;
    const uint32_t word = static_cast<uint32_t>(shader);
    c->ps_index = static_cast<uint16_t>(word >> 16 != 0 ? word >> 16 : word & 0xFFFFu);
    // The index is written straight into the context, so the dirty bit has to be set with it for
    // the change to be taken up.
    c->dirty |= 1u << vqd::kDirtyPixelShader;
}

// The card: cleared, then the open flaps' picture and the closed flaps' edges.
void MGBattingField::DrawCard() {
    vqd::gs_bind_render_target(overlayTexture, 0);
    vqd::gs_clear(kFieldClearColour, 0xFF000000u);
    const int32_t picture = g_Batting.resource != nullptr ? g_Batting.resource->GetPictureTextureId(pictureIndex) : 0;
    vqd::render_context* c = vqd::gs_current_render_context();
    bool shining = false;
    uint16_t savedPixelShader = 0;
    // Open flaps show the picture under the card through the shine shader.
    for (const MGBattingFlap* f : flaps) {
        if (!(f->ratio > 0.0f) || picture == 0) continue;
        // Set up once, at the first open flap, because the shader and constants are the same for
        // all flaps; the saved index is put back after the loop so that the lines and later draws
        // do not use the shine.
        if (!shining && c != nullptr) {
            shining = true;
            savedPixelShader = c->ps_index;
            SetShine(c, picture);
        }
        const float l = f->rect[0] * kFieldCardSize, r = f->rect[2] * kFieldCardSize;
        float t = f->rect[1] * kFieldCardSize, b = f->rect[3] * kFieldCardSize;
        if (f->ratio < 1.0f) {
            // A flap opens from its middle: edges 100 and 200 at a ratio of 0.5 give 125 to 175.
            // The texture coordinates stay those of the whole cell, so the picture is squeezed
            // rather than cropped.
            const float mid = (t + b) * 0.5f, half = (b - t) * 0.5f * f->ratio;
            t = mid - half;
            b = mid + half;
        }
        const vqd::gs_sprite_corner corners[4] = {{l, t, 0xFFFFFFFFu}, {l, b, 0xFFFFFFFFu}, {r, b, 0xFFFFFFFFu},
                                                  {r, t, 0xFFFFFFFFu}};
        vqd::gs_sprite_desc d{};
        d.texture = static_cast<uint32_t>(picture);
        d.width = r - l;
        d.height = b - t;
        for (int32_t k = 0; k < 4; ++k) d.uv[k] = f->rect[k];
        vqd::gs_draw_quad_immediate(&d, corners, 0.0f, vqd::kSpriteFourCorners);
    }
    if (shining && c->ps_index != savedPixelShader) {
        c->ps_index = savedPixelShader;
        c->dirty |= 1u << vqd::kDirtyPixelShader;
    }
    // Closed flaps: the middle half of each edge of the cell.
    for (const MGBattingFlap* f : flaps) {
        // A flap in motion passes this test as well as the one above, so it shows its squeezed
        // picture and its edges together.
        if (!(f->ratio < 1.0f)) continue;
        auto* v = static_cast<FieldLineVertex*>(vqd::gs_begin_lines(8, sizeof(FieldLineVertex)));
        if (v == nullptr) break;
        const float l = f->rect[0] * kFieldCardSize, r = f->rect[2] * kFieldCardSize;
        const float t = f->rect[1] * kFieldCardSize, b = f->rect[3] * kFieldCardSize;
        // A quarter is cut from both ends, so a cell from 0 to 128 gets a line from 32 to 96. The
        // small offsets below keep the lower and right lines inside the cell.
        const float qx = (r - l) * 0.25f, qy = (b - t) * 0.25f;
        const float edges[4][4] = {{l + qx, t, r - qx, t},
                                   {l + qx, b - 1.0f, r - qx, b - 1.0f},
                                   {l + 1.0f, t + qy, l + 1.0f, b - qy},
                                   {r - 2.0f, t + qy, r - 2.0f, b - qy}};
        for (int32_t e = 0; e < 4; ++e) {
            v[2 * e] = {edges[e][0], edges[e][1], 0.0f, kFieldFlapLineColour};
            v[2 * e + 1] = {edges[e][2], edges[e][3], 0.0f, kFieldFlapLineColour};
        }
        vqd::gs_end_lines();
    }
}
