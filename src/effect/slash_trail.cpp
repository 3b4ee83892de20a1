/*
 * Turns weapon swings into ribbon trails that close up and vanish. EffectSlashFile counts the
 * combo and queues a generator that borrows one of the tracker's two bone tracks. On an update the
 * manager ages the live trails, samples the weapon bones, then lets the queued generators build
 * new trails from an arc or a straight thrust; RunPass draws whatever is in the shared trail list.
 * Settings per slash kind come from a table image assembled in memory, and until that table exists
 * filed slashes are dropped. A tracker has to stay alive until the generators pointing into its
 * tracks have run.
 */
#include "src/effect/slash_trail.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/effect_manager.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "src/fighter/name_key.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/mesh.h"
#include "src/mesh_human.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/render_target/render_target.h"
#include "src/scene/scene_pass.h"
#include "src/wanderer/random15.h"

namespace slash_trail {

constexpr float kSlashPi = 3.14159265358979f;
// Longest gap, in action-manager frames, between two slashes of one combo; a gap of exactly 60
// still continues it.
constexpr uint32_t kComboFrames = 60;
// Three string columns and fourteen float columns; kTags, the type words and the values array in
// SlashImage all have to agree with this count.
constexpr uint32_t kSlashColumns = 17;
constexpr uint32_t kSlashRows = 10;
constexpr uint32_t kTextureRegistry = 3;
constexpr int32_t kSlashSceneCopy = 11;
constexpr int32_t kTrailTexture = 0;

// The slash kinds' rows as the program's data holds them.
struct SlashRow {
    const char* cate;
    // The rows below are filled by position, and SlashImage copies these fields in the same order
    // as the float tags in kTags, so a reordering has to be made in all three places.
    float DURA, CDUR, WIDT, ACOF, ALIM, LIFE, LRAT, FADE, TSPD, LMIN, LMAX, CONT;
};
const SlashRow kRowsData[kSlashRows] = {
    {"E", 1.0f, 0.0f, 0.28f, 0.1f, 0.25f, 9, 3.0f, 16, 6, 3.4f, 6, 1},
    {"B", 1.0f, 0.2f, 0.22f, 0.08f, 0.2f, 8, 2.8f, 11, 7, 2.8f, 5, 1},
    {"A", 1.0f, 0.0f, 0.12f, 0.06f, 0.2f, 7, 2.3f, 14, 6, 2, 3, 1},
    {"D", 1.0f, 0.0f, 0.15f, 0.07f, 0.2f, 7, 2.6f, 15, 6, 2, 4, 1},
    {"G", 1.2f, 0.0f, 0.32f, 0.12f, 0.4f, 10, 3.3f, 23, 5, 6, 9, 1},
    {"K", 1.0f, 0.0f, 0.18f, 0.1f, 0.5f, 9, 2.8f, 15, 5, 2, 4, 1},
    {"Q", 1.0f, 0.0f, 0.22f, 0.1f, 0.5f, 9, 3.0f, 20, 5, 4, 8, 1},
    {"H", 1.0f, 0.2f, 0.22f, 0.08f, 0.2f, 8, 2.8f, 11, 7, 2.8f, 5, 1},
    {"I", 1.0f, 0.0f, 0.22f, 0.1f, 0.5f, 9, 3.0f, 20, 5, 4, 8, 1},
    {"U", 1.0f, 0.2f, 0.22f, 0.08f, 0.2f, 8, 2.8f, 11, 7, 2.8f, 5, 1},
};
// The position of a tag is its column number in the image: strings come first, then floats from
// column 3 on. DDUR and DWID have no field in SlashRow and are written as 0.
const char kTags[kSlashColumns][5] = {"CATE", "TEX0", "TEX1", "DURA", "CDUR", "WIDT", "ACOF", "ALIM", "LIFE",
                                 "LRAT", "FADE", "TSPD", "LMIN", "LMAX", "CONT", "DDUR", "DWID"};

// The image: header, tags, types, cells, then the strings "E" .. "U", "trc00", "trc00e".
struct SlashImage {
    // The ten rows end at byte 869: 836 for header, tags, types and cells, 13 for the two texture
    // names and 20 for the one-letter kinds. Another such row takes 68 bytes of cells and 2 of
    // text, so two more fit in 1024 and a third does not; the writers below do no bounds check.
    alignas(4) uint8_t bytes[1024] = {};
    size_t size = 0;
    SlashImage() {
        const uint32_t header = kTagTableHeaderBytes;
        const uint32_t cellsAt = header + 8 * kSlashColumns;
        uint32_t stringsAt = cellsAt + 4 * kSlashColumns * kSlashRows;  // 836
        auto put = [&](uint32_t at, uint32_t v) { std::memcpy(bytes + at, &v, 4); };
        auto putF = [&](uint32_t at, float f) { std::memcpy(bytes + at, &f, 4); };
        // Appends a string with its terminator and returns its offset from the start of the image,
        // which is what a string cell stores.
        auto text = [&](const char* s) {
            const uint32_t at = stringsAt;
            const size_t n = std::strlen(s) + 1;
            std::memcpy(bytes + at, s, n);
            stringsAt += uint32_t(n);
            return at;
        };
        put(0, kSlashColumns);
        put(4, kSlashRows);
        for (uint32_t c = 0; c < kSlashColumns; ++c) {
            put(header + 4 * c, TagWord(kTags[c]));
            put(header + 4 * (kSlashColumns + c), c < 3 ? kTagTableString : kTagTableFloat);
        }
        // Both texture names are stored once, and all rows point at the same two offsets.
        const uint32_t tex0 = text("trc00");
        const uint32_t tex1 = text("trc00e");
        for (uint32_t r = 0; r < kSlashRows; ++r) {
            const SlashRow& row = kRowsData[r];
            const uint32_t at = cellsAt + 4 * kSlashColumns * r;
            put(at, text(row.cate));
            put(at + 4, tex0);
            put(at + 8, tex1);
            const float values[14] = {row.DURA, row.CDUR, row.WIDT, row.ACOF, row.ALIM, row.LIFE, row.LRAT,
                                      row.FADE, row.TSPD, row.LMIN, row.LMAX, row.CONT, 0.0f, 0.0f};
            // The first three cells take 12 bytes, so float k lands in column 3 + k.
            for (uint32_t k = 0; k < 14; ++k) putF(at + 12 + 4 * k, values[k]);
        }
        size = stringsAt;
    }
};

int32_t TextureByName(const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    const vqd::gs_name_key key = vqd::gs_make_name_key(name);
    return vqd::gs_find_resource_by_key(&key, kTextureRegistry);
}

EffectList<EffectSlashTrail>& TrailHead() {
    // A function-local static is constructed on first use, so the list is ready whichever code
    // reaches it first.
    static EffectList<EffectSlashTrail> head;
    return head;
}

// Each delete unlinks the trail in its destructor, which is what moves this loop on to the next
// one.
void DeleteTrails() {
    while (EffectSlashTrail* t = TrailHead().next_owner()) delete t;
}

// p . M for a row-vector matrix.
void SlashTransform(const float (&m)[4][4], const float* p, float* out) {
    for (int c = 0; c < 4; ++c) out[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + p[3] * m[3][c];
}

}  // namespace slash_trail

using namespace slash_trail;

// ---- the table

const uint8_t* EffectSlashTableImage(size_t* size) {
    // Built on the first call and kept for the rest of the program, so the returned pointer stays
    // valid for a view that reads from it. The size argument may be null.
    static const SlashImage image;
    if (size != nullptr) *size = image.size;
    return image.bytes;
}

bool EffectSlashParamTable::Build(const void* image, size_t size) {
    // Everything is set to -1 before the view is made, so a rejected image leaves no row or column
    // numbers from an earlier build.
    for (int32_t& r : kindRows) r = -1;
    cate = -1;
    for (int32_t& c : valueColumns) c = -1;
    for (int32_t& c : shapeColumns) c = -1;
    if (!view.MakeView(image, size)) return false;
    cate = view.FindColumn(TagWord("CATE"));
    // The order of these tags is the index order used by ReadSlashValues and ReadShape. The shape
    // tags follow the fields of EffectSlashShape, not the columns of the image: WIDT comes before
    // CDUR here.
    const char kValueTags[6][5] = {"LIFE", "LRAT", "FADE", "TSPD", "TEX0", "TEX1"};
    const char kShapeTags[8][5] = {"DURA", "WIDT", "CDUR", "ACOF", "ALIM", "LMIN", "LMAX", "CONT"};
    for (int i = 0; i < 6; ++i) valueColumns[i] = view.FindColumn(TagWord(kValueTags[i]));
    for (int i = 0; i < 8; ++i) shapeColumns[i] = view.FindColumn(TagWord(kShapeTags[i]));
    // Kinds are numbered by letter from 1, so kind 5 looks up "E", which is row 0, and kind 1
    // looks up "A", which is row 2. Entry 0 stays at -1.
    for (int32_t n = 1; n <= 26; ++n) {
        const char letter[2] = {char('A' + n - 1), '\0'};
        kindRows[n] = view.FindRow(cate, letter);
    }
    return true;
}

bool EffectSlashParamTable::Create() {
    // An existing table is kept as it is and not built again.
    if (g_pEffectSlashParamTable != nullptr) return true;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* table = new (std::nothrow) EffectSlashParamTable();
    vqd::heap_pop_category();
    if (table == nullptr) return false;
    g_pEffectSlashParamTable = table;
    size_t size = 0;
    const uint8_t* image = EffectSlashTableImage(&size);
    return table->Build(image, size);
}

void EffectSlashParamTable::Destroy() {
    delete g_pEffectSlashParamTable;
    g_pEffectSlashParamTable = nullptr;
}

EffectSlashValues EffectSlashParamTable::ReadSlashValues(int32_t row) const {
    EffectSlashValues v;
    // A negative row means the kind has no settings; the caller then gets the default values of
    // the struct.
    if (row < 0) return v;
    v.LIFE = view.ReadFloat(valueColumns[0], row);
    v.LRAT = view.ReadFloat(valueColumns[1], row);
    v.FADE = view.ReadFloat(valueColumns[2], row);
    v.TSPD = view.ReadFloat(valueColumns[3], row);
    v.tex0 = TextureByName(view.ReadString(valueColumns[4], row));
    v.tex1 = TextureByName(view.ReadString(valueColumns[5], row));
    return v;
}

EffectSlashShape EffectSlashParamTable::ReadShape(int32_t row) const {
    if (row < 0) return kSlashDefaultShape;
    float v[8];
    // The eight floats are passed on by position, so they rely on kShapeTags having the field
    // order of EffectSlashShape.
    for (int i = 0; i < 8; ++i) v[i] = view.ReadFloat(shapeColumns[i], row);
    return EffectSlashShape{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
}

// ---- combos and shapes

uint32_t EffectSlashCountCombo(EffectSlashCombo& combo) {
    // The unsigned difference stays right when the frame counter wraps. A first slash after a long
    // pause gives 0 and follow-ups give 1, 2 and so on: after a slash at frame 100, one at 130
    // raises the count, and one at 200 comes 70 frames later and resets it to 0. The count sticks
    // at its maximum instead of wrapping to 0.
    const uint32_t frame = g_pActionManager != nullptr ? g_pActionManager->m_frameCounter : 0;
    if (frame - combo.lastFrame > kComboFrames) combo.count = 0;
    else if (combo.count != 0xFFFFFFFFu) ++combo.count;
    combo.lastFrame = frame;
    return combo.count;
}

EffectSlashShape EffectSlashFillShape(int32_t kind, uint32_t c) {
    const EffectSlashParamTable* table = g_pEffectSlashParamTable;
    EffectSlashShape s = table != nullptr ? table->ReadShape(table->RowOfKind(kind)) : kSlashDefaultShape;
    // Lengthens the swing as the combo grows. For kind 2 ("B") at combo 5, DURA goes from 1 to 1 +
    // 5 * 0.2 = 2, which halves LMIN to 1.4 and LMAX to 2.5. The factors below, 1.208 and 1.104,
    // then give about 1.69, 3.02 and a DURA of 2.21. Combo 0 leaves the table's shape untouched.
    if (c > 0) {
        const float combo = float(c);
        if (s.CDUR != 0.0f) {
            const float d = s.DURA + combo * s.CDUR;
            // The length limits shrink by the ratio of old to new duration; the test keeps a zero
            // sum out of the division.
            if (d != 0.0f) {
                s.LMIN *= s.DURA / d;
                s.LMAX *= s.DURA / d;
            }
            s.DURA = d;
        }
        // Both factors reach their ceilings at combo 24 (1 + 24/24 = 2 and 1 + 24/48 = 1.5), so
        // there is no jump at 25. The CDUR growth above has no ceiling here; Generate limits the
        // duration it hands to the maker.
        const float length = c >= 25 ? 2.0f : 1.0f + combo / 24.0f;
        const float duration = c >= 25 ? 1.5f : 1.0f + combo / 48.0f;
        s.LMIN *= length;
        s.LMAX *= length;
        s.DURA *= duration;
    }
    return s;
}

// ---- trackers

EffectSlashTracker::~EffectSlashTracker() { managerLink.unlink(); }

namespace slash_trail {

// The model whose node names number the human's bones: the main part mesh, else the shared skeleton.
const vqd::cgs_model* TrackedModel(Human* human) {
    CHumanDraw* draw = human->GetDraw();
    if (draw == nullptr) return nullptr;
    if (CHumanMesh* main = draw->GetMainModel(); main != nullptr && main->model != nullptr) return main->model;
    return draw->m_skeleton != nullptr ? draw->m_skeleton->model : nullptr;
}

// The bone named `name` in the model, or -1.
int32_t FindNamedBone(const vqd::cgs_model* model, const char* name) {
    if (model == nullptr || model->node_names == nullptr || model->node_names->names == nullptr) return -1;
    // The two counts may differ, so the search stops at the smaller one and an index it returns is
    // valid for both.
    const uint32_t bones = model->bone_count < model->node_names->count ? model->bone_count : model->node_names->count;
    uint8_t key[32];
    // Names are compared as whole 32-byte keys, so the plain name is first brought into the same
    // form.
    MakeNameKey(key, name);
    for (uint32_t b = 0; b < bones; ++b)
        if (std::memcmp(&model->node_names->names[b], key, sizeof key) == 0) return int32_t(b);
    return -1;
}

}  // namespace slash_trail

bool EffectSlashTracker::Attach(Human* human) {
    // All checks come before the first field is changed, so a failed attach leaves the tracker as
    // it was. Both weapon bones have to be found, even for a human who swings with one hand.
    if (human == nullptr || human->m_motion == nullptr || g_HumanMotionServices.boneMatrices == nullptr) return false;
    const vqd::cgs_model* model = slash_trail::TrackedModel(human);
    const int32_t foundRight = slash_trail::FindNamedBone(model, kSlashRightWeaponBoneName);
    const int32_t foundLeft = slash_trail::FindNamedBone(model, kSlashLeftWeaponBoneName);
    if (foundRight < 0 || foundLeft < 0) return false;
    EffectSlashMngr* manager = EffectSlashMngr::Ensure();
    if (manager == nullptr) return false;
    owner = human;
    rightBone = foundRight;
    leftBone = foundLeft;
    clock = 0.0f;
    stamp = 0;
    // Old poses carry times from the previous clock, so the tracks are emptied when the clock
    // restarts at 0.
    right = EffectMatrixTrack{};
    left = EffectMatrixTrack{};
    // Unlinking first lets an attached tracker be attached again without sitting in the list
    // twice.
    managerLink.unlink();
    managerLink.insert_after(manager->trackers);
    return true;
}

void EffectSlashTracker::Sample(int32_t updateStamp, float dt) {
    // A second call with the same stamp does nothing, so one update adds at most one pose to each
    // track and moves the clock once.
    if (updateStamp == stamp) return;
    stamp = updateStamp;
    // The clock runs on even when no pose can be read below, so the next pose pushed shows the
    // true gap in time.
    clock += dt;
    if (owner == nullptr || owner->m_motion == nullptr || g_HumanMotionServices.boneMatrices == nullptr) return;
    uint32_t count = 0;
    const float (*bones)[16] = g_HumanMotionServices.boneMatrices(owner->m_motion, &count);
    if (bones == nullptr) return;
    float world[16];
    owner->GetWorldMatrix(world);
    const auto load = [&](int32_t bone, EffectMatrixTrack& track) {
        // A bone outside the current matrices skips this hand alone; the other track still gets
        // its pose.
        if (bone < 0 || uint32_t(bone) >= count) return;
        float m[4][4];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                // Bone matrix times world matrix, in that order because points are row vectors:
                // the bone's pose applies first, then the human's placement.
                float s = 0.0f;
                for (int k = 0; k < 4; ++k) s += bones[bone][r * 4 + k] * world[k * 4 + c];
                m[r][c] = s;
            }
        track.Push(m, clock);
    };
    load(rightBone, right);
    load(leftBone, left);
}

// ---- trails

EffectList<EffectSlashTrail>& EffectSlashTrails() { return TrailHead(); }

// The trail owns its sample array. Unlinking here is what lets IsActive and DeleteTrails delete a
// trail without touching the list themselves.
EffectSlashTrail::~EffectSlashTrail() {
    vqd::heap_free_any_thread(samples);
    link.unlink();
}

bool EffectSlashTrail::Build(const EffectSlashLocasMakerBase& maker, const EffectSlashValues& v, int32_t tex) {
    // Without a texture there is nothing to draw, so no trail is made. A false return at any point
    // leaves the trail out of the list, and the caller has to delete it.
    if (tex == -1 || EffectSlashMngr::Ensure() == nullptr) return false;
    LIFE = v.LIFE;
    LRAT = v.LRAT;
    FADE = v.FADE;
    TSPD = v.TSPD;
    tex0 = v.tex0;
    tex1 = v.tex1;
    const uint32_t n = maker.GetCount();
    // Two samples are the least that form a strip, and they keep the division by n - 1 and the
    // access to n - 2 below valid.
    if (n < 2) return false;
    samples = static_cast<EffectSlashTrailSample*>(vqd::heap_alloc_any_thread(sizeof(EffectSlashTrailSample) * n));
    if (samples == nullptr) return false;
    std::memset(samples, 0, sizeof(EffectSlashTrailSample) * n);
    count = n;
    const float lastParameter = maker.GetSample(n - 1)->parameter;
    for (uint32_t i = 0; i < n; ++i) {
        const EffectSlashSample* m = maker.GetSample(i);
        EffectSlashTrailSample& s = samples[i];
        // Runs from 1 at the first sample to 0 at the last.
        s.u = 1.0f - float(i) / float(n - 1);
        // The last sample gets just LIFE, and one with a smaller parameter lives longer. With LIFE
        // 9 and LRAT 3, a sample whose parameter is 2 below the last one's gets 9 + 3 * 2 = 15.
        // When parameters rise along the samples, the trail dies from its end, which is where
        // Update shortens it.
        s.life = LIFE + LRAT * (lastParameter - m->parameter);
        // Draws the outer edge onto the inner one at both ends. At u = 0 or 1 the taper is 1 and
        // the width is zero; at u = 0.5 it is 0 and the width is full; at u = 0.25 it is about
        // 0.29, leaving 71 percent.
        const float taper = 1.0f - std::sin(kSlashPi * s.u);
        for (int k = 0; k < 4; ++k) {
            s.inner[k] = m->inner[k];
            s.outer[k] = m->outer[k] + (m->inner[k] - m->outer[k]) * taper;
        }
    }
    // A separate pass, because a tangent needs the next sample's outer point after its taper.
    // Update moves the points later but leaves the tangents as they are set here.
    for (uint32_t i = 0; i + 1 < n; ++i)
        for (int k = 0; k < 4; ++k) {
            samples[i].innerTangent[k] = (samples[i].inner[k] - samples[i + 1].inner[k]) * 3.0f;
            samples[i].outerTangent[k] = (samples[i].outer[k] - samples[i + 1].outer[k]) * 3.0f;
        }
    // The last sample has no successor: it keeps the tangents of the one before it.
    std::memcpy(samples[n - 1].innerTangent, samples[n - 2].innerTangent, sizeof samples[0].innerTangent);
    std::memcpy(samples[n - 1].outerTangent, samples[n - 2].outerTangent, sizeof samples[0].outerTangent);
    texture = tex;
    // The factor is 1/60, so a TSPD of 6 gives 0.1 for each unit of dt.
    scrollSpeed = TSPD * 0.016666668f;
    // Starts between 0.5 and 1.5 times scrollSpeed for random values from 0 to 32767, so trails
    // made together do not show the same texture position.
    scroll = (float(Random15()) / 32767.0f + 0.5f) * scrollSpeed;
    // Linked last, so the shared list holds fully built trails.
    link.insert_after(TrailHead());
    return true;
}

// Ages the samples and returns false once none is left, at which point IsActive deletes the trail.
// A positive life counts down, 0 means the sample is drawn one last time, and a negative life
// means it is gone.
bool EffectSlashTrail::Update(float dt) {
    int32_t lastAlive = -1;
    for (uint32_t i = 0; i < count; ++i) {
        EffectSlashTrailSample& s = samples[i];
        if (s.life < 0.0f) continue;
        if (s.life == 0.0f) {
            s.life = -1.0f;
            continue;
        }
        // Closes the ribbon onto its middle line over the last FADE units of life. Moving by dt /
        // life makes the closing even: from life 4 with dt 1, the width goes to 3/4, 1/2, 1/4 and
        // then 0. A FADE above the starting life makes the closing begin on the first update.
        if (s.life < FADE) {
            for (int k = 0; k < 4; ++k) {
                const float m = (s.inner[k] + s.outer[k]) * 0.5f;
                // A step longer than the remaining life would carry the edges past each other, so
                // they are put on the middle at once.
                if (dt > s.life) {
                    s.inner[k] = s.outer[k] = m;
                } else {
                    s.inner[k] += (m - s.inner[k]) * dt / s.life;
                    s.outer[k] += (m - s.outer[k]) * dt / s.life;
                }
            }
        }
        // Stops at exactly 0, the value that the test above turns into -1 on the next update.
        s.life = s.life - dt > 0.0f ? s.life - dt : 0.0f;
        lastAlive = int32_t(i);
    }
    // Cuts off dead samples at the end. One that dies before a living sample stays in the strip,
    // so the strip has no gap.
    count = uint32_t(lastAlive + 1);
    scroll += dt * scrollSpeed;
    return count > 0;
}

void EffectSlashTrail::Draw() const {
    effect_draw::SetShaderPair("fx_slash");
    effect_draw::SetCullMode(2);
    effect_draw::SetDepthMode(1);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetShadingType(7);
    // Clamped across the blade only: along it the texture scrolls, so v and w keep the texture's own modes.
    SceneSetTextureAddressU(texture, 0);
    effect_draw::SetTexture(0, texture);
    SceneSetTextureAddressU(texture, 1);
    // The second stage takes the copy of the scene that the slash shader gets along with the
    // trail's own texture.
    vqd::gs_set_texture_filter(CRenderTarget::GetTextureId(kSlashSceneCopy), 1);
    CRenderTarget::SetTexture(kSlashSceneCopy, 1);
    vqd::gs_set_world_default();
    // Update can leave a single living sample, which makes no triangle but still keeps the trail
    // alive.
    if (count < 2) return;
    struct Vertex {
        float position[3];
        float tangent[3];
        float uv[2];
    };
    static_assert(sizeof(Vertex) == kSlashVertexBytes);
    // Two vertices per sample, inner edge first and outer edge second, so 10 samples give 20
    // vertices and 18 triangles.
    auto* v = static_cast<Vertex*>(vqd::gs_begin_triangle_strip(2 * count, kSlashVertexBytes));
    if (v == nullptr) return;
    for (uint32_t i = 0; i < count; ++i) {
        const EffectSlashTrailSample& s = samples[i];
        // Runs from 0 at the first sample to the full scroll at u = 0. With scroll at 0.3, the
        // middle of the trail gets 0.15. Since u stays fixed, samples that remain after the end is
        // cut keep their place in the texture.
        const float along = (1.0f - s.u) * scroll;
        Vertex& a = v[2 * i];
        Vertex& b = v[2 * i + 1];
        std::memcpy(a.position, s.inner, sizeof a.position);
        std::memcpy(a.tangent, s.innerTangent, sizeof a.tangent);
        a.uv[0] = 0.0f;
        a.uv[1] = along;
        std::memcpy(b.position, s.outer, sizeof b.position);
        std::memcpy(b.tangent, s.outerTangent, sizeof b.tangent);
        b.uv[0] = 1.0f;
        b.uv[1] = along;
    }
    vqd::gs_end_triangle_strip();
}

// ---- generators

void EffectSlashGenerator::Generate() {
    const EffectSlashRequest& r = request;
    if (r.track == nullptr) return;
    const EffectSlashShape shape = EffectSlashFillShape(r.kind, r.combo);
    EffectSlashMakerInput in{};
    in.track = r.track;
    std::memcpy(in.tip, r.tip, sizeof in.tip);
    std::memcpy(in.anchor, r.anchor, sizeof in.anchor);
    in.shape = shape;
    // Limits the time span to 4 for the maker, while in.shape keeps the uncapped DURA.
    in.duration = shape.DURA < 4.0f ? shape.DURA : 4.0f;
    in.width = shape.WIDT;
    EffectSlashArcMakerBuff<kSlashMakerSamples> arc;
    EffectSlashLinearMakerBuff<kSlashMakerSamples> linear;
    const EffectSlashLocasMakerBase* maker = nullptr;
    // A positive score marks the motion as a thrust and takes the straight maker. If the chosen
    // maker fails, the other is not tried and no trail appears.
    if (EffectSlashThrustScore(*r.track, r.tip) > 0.0f) {
        if (linear.Make(in)) maker = &linear;
    } else if (arc.Make(in)) {
        maker = &arc;
    }
    if (maker == nullptr) return;
    const EffectSlashParamTable* table = g_pEffectSlashParamTable;
    const EffectSlashValues values = table != nullptr ? table->ReadSlashValues(table->RowOfKind(r.kind)) : EffectSlashValues{};
    // A nonzero selector takes the TEX0 texture and zero takes TEX1. If that name finds no
    // texture, the effect files are asked for one; if that also gives -1, Build refuses the trail.
    int32_t texture = r.textureSelector != 0 ? values.tex0 : values.tex1;
    if (texture == -1)
        if (const CEffectFileManager* files = GetEffectFileManager())
            texture = files->GetResourceId(r.textureSelector != 0 ? 0 : 2, kTrailTexture);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    // Build copies the samples out of the maker, which lives on this stack frame, and links the
    // trail into the shared list, so no pointer to it is kept here.
    auto* trail = new (std::nothrow) EffectSlashTrail();
    if (trail != nullptr && !trail->Build(*maker, values, texture)) delete trail;
    vqd::heap_pop_category();
}

// ---- the manager

EffectSlashMngr* EffectSlashMngr::Ensure() { return CreateEffectManager<EffectSlashMngr>(0); }

// Trails and waiting generators are deleted, but trackers belong to others and are just unlinked.
EffectSlashMngr::~EffectSlashMngr() {
    m_registration.unlink();
    drawLink.unlink();
    DeleteTrails();
    while (EffectSlashGenerator* g = pending.next_owner()) delete g;
    while (EffectSlashTracker* t = trackers.next_owner()) t->managerLink.unlink();
}

int32_t EffectSlashMngr::Setup() {
    MoveEffectUpdaterToGroup(this, kSlashDrawGroup, &drawLink);
    return 1;
}

// Does the update as well as answering whether there is more to do. The order matters: old trails
// age first, so a new one keeps its full life for its first draw, and trackers are sampled before
// the generators run, so a new trail includes this update's pose.
int32_t EffectSlashMngr::IsActive() {
    const float dt = EffectFrameStep();
    if (!TrailHead().empty()) {
        if (g_pRenderTarget != nullptr) g_pRenderTarget->m_refractionCopy = 1;
        EffectSlashTrail* t = TrailHead().next_owner();
        while (t != nullptr) {
            // Fetched before Update, because a finished trail is deleted and its link goes with
            // it.
            EffectSlashTrail* next = t->link.next_owner();
            if (!t->Update(dt)) delete t;
            t = next;
        }
    }
    const int32_t stamp = updateStamp++;
    for (EffectSlashTracker* t = trackers.next_owner(); t != nullptr; t = t->managerLink.next_owner()) t->Sample(stamp, dt);
    // A generator gets one try and is deleted whether or not it made a trail. The queue is empty
    // afterwards, so the return value need not look at it.
    while (EffectSlashGenerator* g = pending.next_owner()) {
        g->Generate();
        delete g;
    }
    return !trackers.empty() || !TrailHead().empty() ? 1 : 0;
}

void EffectSlashMngr::RunPass(int32_t) {
    for (const EffectSlashTrail* t = TrailHead().next_owner(); t != nullptr; t = t->link.next_owner()) t->Draw();
}

// The manager keeps ownership: the returned pointer is good until the next IsActive, which deletes
// the generator. The request is copied, but its track pointer is borrowed and has to stay valid
// until then. Null means that the manager or the memory was not available.
EffectSlashGenerator* EffectSlashMngr::AddGenerator(const EffectSlashRequest& request) {
    EffectSlashMngr* manager = Ensure();
    if (manager == nullptr) return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* g = new (std::nothrow) EffectSlashGenerator();
    vqd::heap_pop_category();
    if (g == nullptr) return nullptr;
    g->request = request;
    g->pendingLink.insert_after(manager->pending);
    return g;
}

// ---- filing

bool EffectSlashFile(EffectSlashTracker& tracker, EffectSlashCombo& combo, int32_t kind, int32_t hand,
                     const float tip[4], int32_t textureSelector, const float anchor[4],
                     EffectList<EffectSlashGenerator>* moduleList) {
    const EffectSlashParamTable* table = g_pEffectSlashParamTable;
    // A missing table or a kind without a row counts as success with nothing to draw, and the
    // combo is not advanced. False is returned just when the generator could not be made.
    if (table == nullptr || !table->HasKind(kind)) return true;
    EffectSlashRequest r;
    r.kind = kind;
    r.combo = EffectSlashCountCombo(combo);
    r.textureSelector = textureSelector;
    // Hand 0 is the left hand: its weapon follows the left weapon bone.
    r.track = hand == 0 ? &tracker.left : &tracker.right;
    if (tip != nullptr) std::memcpy(r.tip, tip, sizeof r.tip);
    if (anchor != nullptr) std::memcpy(r.anchor, anchor, sizeof r.anchor);
    EffectSlashGenerator* g = EffectSlashMngr::AddGenerator(r);
    if (g == nullptr) return false;
    // Lets the caller's module keep its own list of generators that are still waiting, beside the
    // manager's queue.
    if (moduleList != nullptr) g->moduleLink.insert_after(*moduleList);
    return true;
}

void EffectSlashWeaponTip(int32_t weaponKind, int32_t hand, float out[4]) {
    // The result for a weapon without points is the origin with w = 1.
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    const uint32_t n = GetReactiveObjectPointCount(weaponKind);
    if (n == 0) return;
    float point[4];
    // The last point in the weapon's list is taken as the tip. Its w is set to 1 so that the
    // matrix's translation applies to it.
    GetReactiveObjectPoint(weaponKind, n - 1, point);
    point[3] = 1.0f;
    SlashTransform(GetReactiveObjectMatrix(weaponKind, hand, 0), point, out);
}
