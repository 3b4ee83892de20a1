/*
 * Keeps the sea's parameter blocks and the changes that timelines lay over them. ReadSeaParams
 * turns file bytes into a block without looking at its version; UpgradeSeaParams is a separate
 * step that gives an older block the default values of the words it lacks. The two event players
 * put a data override or a frame play on a program-wide stack in Begin and delete it in End, which
 * their destructors also call. UpdateSeaBoxes writes the wave height into shared boundary boxes,
 * and IsSeaVisible tests those same boxes, so its answer is only as fresh as the last update.
 */
#include "src/effect/effect_sea_params.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "src/effect/effect_event_players_weather.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_screen_bounds.h"
#include "src/stage/stage_id_names.h"

namespace {
namespace sea_params {

constexpr SeaParams MakeDefaults() {
    SeaParams p{};
    p.version = kSeaParamsVersion;
    // The version is word 0, so words[i] holds word i + 1: words[34], the 1.5, is read back as
    // W(35). The values for words added after version 1 are repeated in UpgradeSeaParams and have
    // to stay equal to these.
    const float words[61] = {
        0.8f,    0.2f,    0.2f,                  // 1-3 wave scale, base lift, height margin
        0.0f,    1.0f,    0.0f,    0.0f,         // 4-7 plane
        0.0f,    0.0f,    0.0f,                  // 8-10 tide
        160.0f,  0.0f,    640.0f,  0.16f, 0.0f, -0.334f, 1.0f, 0.1f,  // 11-18 wave 1
        -160.0f, 0.0f,    1280.0f, 0.06f, 0.0f, -0.302f, 1.0f, 0.2f,  // 19-26 wave 2
        -0.018f, -0.018f, 0.3f,    0.3f,                            // 27-30 detail layer 1
        -0.901f, -0.901f, 1.2f,    1.2f,                            // 31-34 detail layer 2
        1.5f,    0.1f,    0.6f,                                     // 35-37 profile exponent, weights
        0.4f,    0.5f,    0.6f,    2.0f,                            // 38-41 transmittance, alpha ramp
        1.0f,    1.0f,    0.4f,    -0.1f,                           // 42-45
        0.85f,   0.1f,    0.8f,    0.2f,                            // 46-49 shading A-D
        0.0f,    0.0f,    0.0f,    0.01f,                           // 50-53 pattern rotation, shading E
        0.23f,   0.0f,    1.0f,                                     // 54-56 pulse, surface scale
        1.0f,    1.0f,    1.0f,    1.0f,    0.2f,                   // 57-61 tint, luminance scale, pulse high
    };
    for (int i = 0; i < 61; ++i) p.w[i] = words[i];
    return p;
}
constexpr SeaParams kDefaults = MakeDefaults();

uint32_t ReadBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Stage ids that have a sea file; -1 is named "invalid".
constexpr int32_t kSeaStages[] = {5, 34, 74, 10, -1};

int32_t g_boxStamp = 0;

// ---- program-wide lists, newest first
otl::link<SeaDataOverride> g_overrides;

}  // namespace sea_params
}  // namespace

const SeaParams& GetDefaultSeaParams() { return sea_params::kDefaults; }

void UpgradeSeaParams(SeaParams* p) {
    if (p == nullptr) return;
    const int32_t v = p->version;
    p->version = kSeaParamsVersion;
    // A block of version 11 has nothing to fill in. One outside the known range keeps all its
    // words and only gets the new version number.
    if (v < 1 || v > 10) return;
    // Each version falls through to the words added after it.
    switch (v) {
        // A block of version 8 enters at case 8 and gets words 54 and 55, then 56, then 49, while
        // every other word stays as it was. The order of the cases therefore matters more than the
        // order of the word numbers.
        case 1: p->Set(44, 0.4f); [[fallthrough]];
        case 2: p->Set(45, -0.1f); [[fallthrough]];
        case 3: p->Set(46, 0.85f), p->Set(47, 0.1f), p->Set(48, 0.8f); [[fallthrough]];
        case 4: p->Set(50, 0.0f), p->Set(51, 0.0f), p->Set(52, 0.0f), p->Set(53, 0.01f); [[fallthrough]];
        case 5:
        case 6: p->Set(57, 1.0f), p->Set(58, 1.0f), p->Set(59, 1.0f), p->Set(60, 1.0f); [[fallthrough]];
        case 7: p->Set(61, 0.2f); [[fallthrough]];
        case 8: p->Set(54, 0.23f), p->Set(55, 0.0f); [[fallthrough]];
        case 9: p->Set(56, 1.0f); [[fallthrough]];
        case 10: p->Set(49, 0.2f); break;
        default: break;
    }
}

bool ReadSeaParams(SeaParams* out, const void* data, size_t size) {
    if (out == nullptr || data == nullptr || size < kSeaParamsBytes) return false;
    const auto* b = static_cast<const uint8_t*>(data);
    uint32_t words[kSeaParamsWords];
    // Putting each word together from its bytes gives the same result on a host of either byte
    // order. The words are then copied as bits, which keeps the floats exact and the version
    // signed.
    for (uint32_t i = 0; i < kSeaParamsWords; ++i) words[i] = sea_params::ReadBe32(b + 4 * i);
    std::memcpy(out, words, kSeaParamsBytes);
    return true;
}

void BuildSeaPath(char (&out)[kSeaPathChars], int32_t stageId, int32_t timeOfDay) {
    // The path is emptied first, so every early return below leaves an empty string.
    out[0] = 0;
    bool found = false;
    for (int32_t id : sea_params::kSeaStages) found = found || id == stageId;
    if (!found) return;
    char name[kSeaPathChars];
    // The id -1 has a name of its own and must be dealt with before the id is used as an index
    // into the name table.
    if (stageId == -1) {
        std::snprintf(name, sizeof name, "invalid");
    } else {
        if (stageId < 0 || stageId >= kStageIdNameCount) return;
        std::snprintf(name, sizeof name, "%s%d", StageIdNameTable[stageId], timeOfDay);
    }
    for (char* c = name; *c != 0; ++c) *c = char(std::tolower(static_cast<unsigned char>(*c)));
    // The stage names are short; a name that would not fit is cut rather than overrun the path.
    std::snprintf(out, kSeaPathChars, "%s%.*s", kSeaDataFolder, int(kSeaPathChars - 1 - std::char_traits<char>::length(kSeaDataFolder)), name);
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// returned pointer. Stage 10 has a sea file but no entry here, and IsSeaVisible treats the null as
// always visible.
const SeaBoxTableEntry* FindSeaBoxTableEntry(int32_t stageId) {
    // The seaside stage's areas decide with and without a frame play; the other stages' only without one.
    static const SeaBoxTableEntry kTable[3] = {
        {5, {FindSeaBoundaryAreas(5), FindSeaBoundaryAreas(5)}},
        {34, {FindSeaBoundaryAreas(34), nullptr}},
        {74, {FindSeaBoundaryAreas(74), nullptr}},
    };
    for (const SeaBoxTableEntry& e : kTable)
        if (e.stageId == stageId) return &e;
    return nullptr;
}

void UpdateSeaBoxes(const SeaBoxTableEntry* entry, const SeaParams& block, float crest) {
    if (entry == nullptr) return;
    const int32_t stamp = ++sea_params::g_boxStamp;
    const float d = block.W(7);
    for (const SeaAreaList* list : entry->lists) {
        if (list == nullptr) continue;
        for (int32_t i = 0; i < list->count; ++i) {
            SeaBoxGroup* g = list->areas[i].set;
            // Both lists of an entry may lead to the same group. The stamp is new for each call,
            // so a group already resized in this call is skipped.
            if (g == nullptr || g->appliedLevelKey == stamp) continue;
            g->appliedLevelKey = stamp;
            for (int32_t k = 0; k < g->count; ++k) {
                float* centre = g->segments[k].start;
                float* extent = g->segments[k].direction;
                // With the normal straight up the rest surface lies at y = -d. For d = 0 and crest
                // 1.2, a box with centre 2 and half height 1 has its bottom at 1, which drops to
                // 0; its top becomes 1.2, so centre and half height are both 0.6. The result is
                // written back into the box, so a bottom once lowered does not rise again with a
                // later call.
                const float bottom = std::fmin(centre[1] - extent[1], -d);
                const float top = crest - d;
                extent[1] = (top - bottom) * 0.5f;
                centre[1] = (top + bottom) * 0.5f;
                // The bounding radius depends on the half height and has to follow it.
                centre[3] = std::sqrt(extent[0] * extent[0] + extent[1] * extent[1] + extent[2] * extent[2]);
            }
        }
    }
}

bool IsSeaVisible(const SeaBoxTableEntry* entry, int32_t areaId, bool framePlay, const float (*view)[4]) {
    if (entry == nullptr) return true;
    const SeaAreaList* list = entry->lists[framePlay ? 1 : 0];
    if (list == nullptr) return true;
    for (int32_t i = 0; i < list->count; ++i) {
        const SeaBoundaryArea& a = list->areas[i];
        // The first area with the id decides. An area without a box group hides the sea, while an
        // area that the list does not name falls through to visible.
        if (a.areaKey != areaId) continue;
        if (a.set == nullptr) return false;
        if (view == nullptr) return true;
        static const float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        EffectMatrix v;
        std::memcpy(v, view, sizeof v);
        for (int32_t k = 0; k < a.set->count; ++k) {
            const SeaBox& b = a.set->segments[k];
            if (IsBoxVisibleInView(nullptr, b.start, b.direction, kIdentity, v) != 0) return true;
        }
        return false;
    }
    return true;
}

const SeaDataOverride* CurrentSeaDataOverride() { return sea_params::g_overrides.next_owner(); }
void PushSeaDataOverride(SeaDataOverride* node) {
    // Inserting straight after the list head makes the newest node the one CurrentSeaDataOverride
    // returns; when it goes, the one before it is in force again.
    if (node != nullptr) node->link.insert_after(sea_params::g_overrides);
}

const EffectSeaFrameBase* CurrentSeaFramePlay() { return EffectSeaFrameBase::Current(); }
bool IsSeaFramePlayActive() { return CurrentSeaFramePlay() != nullptr; }

float GetSeaTopAlpha() {
    const void* alpha = EffectOverrideFront(g_EffectSeaTopOverrides);
    return alpha != nullptr ? *static_cast<const float*>(alpha) : 1.0f;
}
void LinkSeaTopAlpha(EffectOverrideNode* node) {
    if (node != nullptr) node->LinkFront(&g_EffectSeaTopOverrides);
}
void UnlinkSeaTopAlpha(EffectOverrideNode* node) {
    if (node != nullptr) node->Unlink();
}

// ---- players

EffectSeaDataOverriderEventPlayer::~EffectSeaDataOverriderEventPlayer() { End(); }

bool EffectSeaDataOverriderEventPlayer::Begin(const EffectEventParams& params) {
    // A repeated Begin keeps the running override and does not push a second node, which End could
    // not delete.
    if (override_ != nullptr) return true;
    const EffectCmnData* e = params.element;
    // The block follows the element's 32-bit type id; a short block cannot override.
    if (e == nullptr || e->kind == nullptr || e->kindSize < 4 + kSeaParamsBytes) return false;
    SeaParams block;
    // The block is already in the machine's byte order, so it is copied as it is and not sent
    // through ReadSeaParams.
    std::memcpy(&block, e->kind + 4, kSeaParamsBytes);
    if (block.version == 0) return false;
    auto* node = new (std::nothrow) SeaDataOverride;
    if (node == nullptr) return false;
    node->params = block;
    UpgradeSeaParams(&node->params);
    PushSeaDataOverride(node);
    override_ = node;
    return true;
}

void EffectSeaDataOverriderEventPlayer::End() {
    delete override_;  // its link leaves the list with it
    override_ = nullptr;
}

EffectSeaFramePlayEventPlayer::~EffectSeaFramePlayEventPlayer() { End(); }

bool EffectSeaFramePlayEventPlayer::Begin(const EffectEventParams&) {
    if (play == nullptr) {
        play = new (std::nothrow) EffectSeaFramePlay;
        if (play != nullptr) play->Push();
    }
    return play != nullptr;
}

void EffectSeaFramePlayEventPlayer::End() {
    delete play;  // its destructor takes it off the frame stack
    play = nullptr;
}

void EffectSeaFramePlayEventPlayer::Update(const EffectEventParams& params) {
    if (play == nullptr) return;
    const EffectCmnData* e = params.element;
    // An element too short to hold both values leaves offset and rate at 0, which holds the clock
    // at frame 0. With start 30, rate 2 and offset 100, time 45 gives frame 130.
    float offset = 0.0f, rate = 0.0f, start = 0.0f;
    if (e != nullptr) {
        start = e->start;
        if (e->kind != nullptr && e->kindSize >= 12) {
            std::memcpy(&offset, e->kind + 4, 4);
            std::memcpy(&rate, e->kind + 8, 4);
        }
    }
    play->frame = (params.time - start) * rate + offset;
}
