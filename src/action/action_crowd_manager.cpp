/*
 * Fills the arena with spectators that share a pool of forty animated poses instead of being
 * animated one by one. A spectator is bound to a motion's bone buffer by its model, motion set and
 * place, and is kept in a chunk with others of the same buffer and heading octant. PostUpdate
 * takes the excitement level, advances the motions, offers draws for loading, then culls and
 * prepares the visible spectators; Draw sends out only what that pass prepared. The motions and
 * loaders are static, but the manager's destructor frees them.
 */
#include "src/action/action_crowd_manager.h"

#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/matrix_affine.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/render_context.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_ctrl.h"
#include "src/action/action_manager.h"
#include "src/fighter/name_key.h"
#include "src/file/file_crowd.h"
#include "src/human_draw.h"
#include "src/mesh.h"
#include "src/mission/mission_flags.h"
#include "src/scene/culling.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_state.h"

// Slots 0 to 15 are male standing, 16 to 19 male seated, 20 to 35 female standing and 36 to 39
// female seated. BuildMotions fills them in this order and PickMotionBones computes slot numbers
// from it, so the two must change together.
CCrowdMotion* CActionCrowdManager::s_motions[kCrowdMotionCount] = {};
uint32_t CActionCrowdManager::s_motionCount = 0;
CFileCrowdASync* CActionCrowdManager::s_maleLoader = nullptr;
CFileCrowdASync* CActionCrowdManager::s_femaleLoader = nullptr;
// Indexed by sex (0 male, 1 female) and mode. Motions with the same pair share a counter, so those
// that change clips one after another get successive list entries rather than the same one.
uint32_t CActionCrowdManager::s_pickCounters[2][kCrowdModes] = {};

namespace {
namespace crowd_manager {

constexpr int32_t kStageActionId = 7;
constexpr uint32_t kNoLoadMissions[] = {16120, 16121};
constexpr float kFadeRate = 0.125f;
// The crowd motions advance at the normal motion speed.
constexpr float kMotionSpeed = 1.0f;
constexpr uint32_t kClipEndEvents = 0xC000;
constexpr const char* kCrowdArchive = "data/chara/crowd_motion.par";

// Clip lists by sex (0 male, 1 female) and seated (mode 0) or standing (modes 1-5).
constexpr int32_t kMaleSeated[] = {18, 17, 19};
// The list lengths are written out again in PickFrom, so adding or removing a clip here means
// changing the count there too.
constexpr int32_t kMaleStanding[] = {20, 21, 22, 23, 24, 25, 26, 27, 28, 31, 34, 35};
constexpr int32_t kFemaleSeated[] = {0, 1, 2};
constexpr int32_t kFemaleStanding[] = {3, 4, 5, 6, 7, 8, 11, 14, 15, 16};

const char* const kSeatedSets[] = {"SetM_nml_cheer_sitchr_kobusi", "SetM_nml_cheer_sitchr_hakusyu",
                                   "SetM_nml_cheer_sitchr_ryote",  "SetF_nml_cheer_sitchr_hakusyu",
                                   "SetF_nml_cheer_sitchr_kobusi", "SetF_nml_cheer_sitchr_voice"};

bool IsSeatedSet(const char* name) {
    uint8_t key[32], other[32];
    // Both names go through MakeNameKey and the full 32-byte keys are compared, so a match follows
    // that function's rules rather than plain string equality.
    MakeNameKey(key, name != nullptr ? name : "");
    for (const char* s : kSeatedSets) {
        MakeNameKey(other, s);
        if (std::memcmp(key, other, sizeof key) == 0) return true;
    }
    return false;
}

CActionStage* StageAction() {
    return g_pActionManager != nullptr ? dynamic_cast<CActionStage*>(g_pActionManager->GetById(kStageActionId)) : nullptr;
}

bool IsArenaStage() {
    const CActionStage* stage = StageAction();
    return stage != nullptr && stage->GetStageId() == kArenaStageKind;
}

// Rotation about the vertical axis by a 16-bit heading, translation the position (row-vector form).
void BuildMatrix(float* m, int32_t heading, const float* p) {
    // A full turn is 65536 units, and the mask wraps larger or negative headings. Heading 0x4000
    // gives a quarter turn: c is about 0 and s about 1, so the local z axis ends up along world x.
    const float a = float(heading & 0xFFFF) * (6.28318530718f / 65536.0f);
    const float c = __builtin_cosf(a), s = __builtin_sinf(a);
    const float rows[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, p[0], p[1], p[2], 1};
    std::memcpy(m, rows, sizeof rows);
}

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Levels of detail by the projected size of a unit at the spectator's depth: too near the eye it stays
// hidden; small on screen the coarser levels.
constexpr float kNearestDepth = 0.05f;
constexpr float kFarSize = 0.04f, kMidSize = 0.07f;
constexpr int32_t kLevelFar = 4, kLevelMid = 3, kLevelNear = 1;

// A point (w 1) through a row-vector matrix.
void Transform(float* out, const float* p, const float* m) {
    float r[4];
    for (int j = 0; j < 4; ++j) r[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + p[3] * m[12 + j];
    std::memcpy(out, r, sizeof r);
}

// The level of a view-space centre: its x and y replaced by 0.5 and projected.
int32_t LevelOf(const float* viewCentre, const float* projection) {
    // With x and y fixed, the projected x depends on depth alone, so a spectator at the screen's
    // edge gets the same level as one in the middle at equal depth.
    const float v[4] = {0.5f, 0.5f, viewCentre[2], 1.0f};
    float p[4];
    Transform(p, v, projection);
    // Guards the divisions below. Level 0 means hidden to UpdateVisibility, which skips the
    // spectator.
    if (p[3] == 0.0f) return 0;
    if (p[2] / p[3] < kNearestDepth) return 0;
    const float x = p[0] / p[3];
    // The larger the projected size, the finer the level: 0.03 gives level 4, 0.05 gives level 3
    // and 0.2 gives level 1.
    return x < kFarSize ? kLevelFar : x < kMidSize ? kLevelMid : kLevelNear;
}

// The motion whose bone buffer a chunk shares (null when none of the forty).
const CCrowdMotion* MotionOfBones(float* const* bones) {
    // The comparison is on the address of the motion's bones field, not on the buffer it points
    // to, so it also works while that buffer is still unallocated.
    for (uint32_t i = 0; i < CActionCrowdManager::s_motionCount; ++i)
        if (CActionCrowdManager::s_motions[i] != nullptr && &CActionCrowdManager::s_motions[i]->bones == bones)
            return CActionCrowdManager::s_motions[i];
    return nullptr;
}

}  // namespace crowd_manager
}  // namespace

// ---- crowd motions

CCrowdMotion::CCrowdMotion(int32_t modeArg, float phaseArg) : mode(modeArg), phase(phaseArg) {}

CCrowdMotion::~CCrowdMotion() { delete[] bones; }

void CCrowdMotion::Reset(int32_t newMode) {
    // A seated motion (mode 0) stays seated whatever mode is asked for. The started flag is left
    // alone, so the next Advance neither allocates the bones again nor applies the phase again.
    if (mode != 0) mode = newMode;
    clip = prevClip = 0;
    clipTime = prevClipTime = 0.0f;
    weight = prevWeight = 0.0f;
}

// Takes the next clip of the list for this sex and posture. Modes 1 to 5 share one standing list;
// the mode only selects which counter walks through it.
void CCrowdMotion::PickFrom(int32_t sex) {
    using namespace crowd_manager;
    const bool seated = mode == 0;
    const int32_t* list = sex == 0 ? (seated ? kMaleSeated : kMaleStanding) : (seated ? kFemaleSeated : kFemaleStanding);
    const uint32_t length = sex == 0 ? (seated ? 3u : 12u) : (seated ? 3u : 10u);
    // Keeps the counter index within the array: a mode out of range uses the counter of mode 1.
    const uint32_t m = mode >= int32_t(kCrowdModes) || mode < 0 ? 1u : uint32_t(mode);
    uint32_t& counter = CActionCrowdManager::s_pickCounters[sex][m];
    // The counter moves before it is read, so the first pick after clearing is entry 1, not entry
    // 0. For seated males it runs 1, 2, 0, giving clips 17, 19, 18.
    counter = (counter + 1) % length;
    clip = list[counter];
    clipTime = 0.0f;
    // This value does not last: Advance recomputes the weight from prevWeight before handing it to
    // the controller.
    weight = 1.0f;
}

::cgs_motion_ctrl* CCrowdMotionMale::GetController() const {
    // All male motions work through this one controller, and the female ones through theirs, so no
    // motion may rely on layer state left over from its own last Advance.
    return CActionCrowdManager::s_maleLoader != nullptr ? CActionCrowdManager::s_maleLoader->controller : nullptr;
}

::cgs_motion_ctrl* CCrowdMotionFemale::GetController() const {
    return CActionCrowdManager::s_femaleLoader != nullptr ? CActionCrowdManager::s_femaleLoader->controller : nullptr;
}

// Advances one shared pose: first-call setup, fade weights, both controller layers, then
// evaluation into the bone buffer. The layer times live in the motion and are copied in and out
// around each step because the controller is shared.
void CCrowdMotion::Advance(float d) {
    ::cgs_motion_ctrl* ctrl = GetController();
    if (!started) {
        // Set before the controller is checked, so a first call without a controller would lose
        // the starting phase for good. PostUpdate avoids that by calling only once both loaders
        // report loaded.
        started = 1;
        CMesh* skeleton = GetSharedMesh(GetBodyKind());
        boneCount = skeleton != nullptr && skeleton->model != nullptr ? skeleton->model->bone_count : 0;
        // Sixteen floats, one 4x4 matrix, per bone, zeroed. If the allocation fails, boneCount
        // drops to 0 so that the count never promises matrices that do not exist.
        if (boneCount != 0) bones = new (std::nothrow) float[size_t(boneCount) * 16]();
        if (bones == nullptr) boneCount = 0;
        if (ctrl != nullptr && ctrl->binding != nullptr) {
            // The clip's length: where a play-once advance from time 0 stops.
            ctrl->set_layer(clip, vqd::kMotionModeNoLoop, 0);
            ctrl->advance_layer(1.0e6f, 0);
            // Spreads the motions along the clip so the crowd does not move in step: a length of
            // 100 with phase 3/16 gives 18.75, cut to a start time of 18.
            clipTime = float(int32_t(ctrl->layers[0].time * phase));
        }
    }
    // The old clip loses an eighth of its weight per unit of d, so a crossfade lasts 8 units:
    // after one unit the weights are 0.875 old and 0.125 new.
    prevWeight -= crowd_manager::kFadeRate * d;
    prevWeight = prevWeight < 0.0f ? 0.0f : (prevWeight > 1.0f ? 1.0f : prevWeight);
    weight = 1.0f - prevWeight;
    // The crossfade needs layers 0 and 1. Returning here leaves the bones as the last evaluation
    // wrote them.
    if (ctrl == nullptr || ctrl->layer_count < 2) return;
    ctrl->set_layer(prevClip, 0, 1);
    ctrl->layers[1].time = prevClipTime;
    ctrl->layers[1].weight = prevWeight;
    ctrl->set_layer(clip, 0, 0);
    ctrl->layers[0].time = clipTime;
    ctrl->layers[0].weight = weight;
    // Only layer 0 moves, which is what holds the outgoing clip on layer 1 still during the fade.
    const uint32_t events = ctrl->advance_layer(d * crowd_manager::kMotionSpeed, 0);
    clipTime = ctrl->layers[0].time;
    if (events & crowd_manager::kClipEndEvents) {
        // The new clip fades in while the old one, held at its last time, fades out.
        prevClip = clip;
        prevClipTime = clipTime;
        prevWeight = 1.0f;
        PickNextClip();
    }
    // Still evaluates the layers as set above: a clip picked just now first shows in the next
    // call. Writing here changes the pose of all spectators bound to this buffer at once.
    if (bones != nullptr) ctrl->evaluate(bones);
}

// ---- spectators and chunks

CCrowd::CCrowd(const char* modelName, float* const* boneBuffer, const float* p, int32_t headingArg)
    : heading(headingArg), bones(boneBuffer) {
    for (int i = 0; i < 3; ++i) position[i] = p[i];
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    char name[31] = {};
    // Copies at most 30 characters into the zeroed 31-byte buffer, so a long name is cut but stays
    // terminated.
    std::strncpy(name, modelName != nullptr ? modelName : "", sizeof name - 1);
    // A failed allocation leaves the draw null, which is why the loading, visibility and drawing
    // loops test it.
    draw = new (std::nothrow) CHumanDraw(name, 0, 0, -1, 0, nullptr, 0);
    vqd::heap_pop_category();
    crowd_manager::BuildMatrix(matrix, heading, position);
}

CCrowd::~CCrowd() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    delete draw;
    vqd::heap_pop_category();
}

// The chunk owns its spectators and deletes them with itself; next is read before each delete
// because the node is gone afterwards.
CCrowdChunk::~CCrowdChunk() {
    for (CCrowd* c = first; c != nullptr;) {
        CCrowd* n = c->next;
        delete c;
        c = n;
    }
}

// Hands the spectator over to the chunk. The owner link set here is what lets DropPlacementCrowds
// find the chunk again without a search.
void CCrowdChunk::Append(CCrowd* c) {
    c->owner = this;
    c->prev = last;
    c->next = nullptr;
    if (last != nullptr)
        last->next = c;
    else
        first = c;
    last = c;
    ++count;
}

// ---- the manager

CActionCrowdManager* GetCrowdManager() {
    return g_pActionManager != nullptr
               ? dynamic_cast<CActionCrowdManager*>(g_pActionManager->GetById(kCrowdManagerActionId))
               : nullptr;
}

CActionCrowdManager::CActionCrowdManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // Cleared ahead of the early returns, so a manager that loads nothing also starts with an
    // empty motion count.
    s_motionCount = 0;
    if (const CMission* mission = GetCurrentMission()) {
        for (uint32_t n : crowd_manager::kNoLoadMissions)
            if (mission->m_number == int32_t(n)) return;
        // With a mission running, the crowd archive is loaded only if flag bit 31 or bit 30 is
        // set. Without a mission these tests are skipped and the stage alone decides.
        if (IsMissionFlagBit31() == 0 && IsMissionFlagBit30() == 0) return;
    }
    if (!crowd_manager::IsArenaStage()) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    delete s_maleLoader;
    delete s_femaleLoader;
    s_maleLoader = new (std::nothrow) CFileCrowdASync(GetSharedMesh(kBodyKindMale), crowd_manager::kCrowdArchive);
    s_femaleLoader = new (std::nothrow) CFileCrowdASync(GetSharedMesh(kBodyKindFemale), crowd_manager::kCrowdArchive);
    vqd::heap_pop_category();
    std::memset(s_pickCounters, 0, sizeof s_pickCounters);
    for (CCrowdMotion*& m : s_motions) m = nullptr;
}

CActionCrowdManager::~CActionCrowdManager() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    // Chunks and spectators go before the motions, since they hold pointers to the motions' bones
    // fields.
    for (CCrowdChunk* c = firstChunk; c != nullptr;) {
        CCrowdChunk* n = c->next;
        delete c;
        c = n;
    }
    firstChunk = lastChunk = nullptr;
    chunkCount = 0;
    placementCrowdCount = 0;  // those were in the chunks
    for (CCrowdMotion*& m : s_motions) {
        delete m;
        m = nullptr;
    }
    s_motionCount = 0;
    delete s_femaleLoader;
    s_femaleLoader = nullptr;
    delete s_maleLoader;
    s_maleLoader = nullptr;
    vqd::heap_pop_category();
}

// Runs once per manager, from PostUpdate or from the first spectator placed, whichever comes
// first. Building again later would delete motions whose bones fields the chunks still point to.
void CActionCrowdManager::BuildMotions() {
    if (motionsBuilt) return;
    motionsBuilt = 1;
    const int32_t m = level < 0 ? 1 : 2;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    for (CCrowdMotion*& old : s_motions) {
        delete old;
        old = nullptr;
    }
    uint32_t n = 0;
    // The phases step evenly through the clip, 0, 1/16, 2/16 and so on for the standing motions
    // and in quarters for the seated ones.
    for (int32_t k = 0; k < 16; ++k) s_motions[n++] = new CCrowdMotionMale(m, float(k) / 16.0f);
    for (int32_t k = 0; k < 4; ++k) s_motions[n++] = new CCrowdMotionMale(0, float(k) / 4.0f);
    for (int32_t k = 0; k < 16; ++k) s_motions[n++] = new CCrowdMotionFemale(m, float(k) / 16.0f);
    for (int32_t k = 0; k < 4; ++k) s_motions[n++] = new CCrowdMotionFemale(0, float(k) / 4.0f);
    s_motionCount = n;
    vqd::heap_pop_category();
}

// Chooses a pose from the place itself, without a random generator, so the same record gets the
// same motion slot every time.
float* const* CActionCrowdManager::PickMotionBones(const char* modelName, const char* motionSetName, const float* p) {
    BuildMotions();
    const bool seated = crowd_manager::IsSeatedSet(motionSetName);
    float product = p[0] * p[2];
    uint32_t h;
    // The raw bits of x times z serve as a hash. If they end in 0xB, a standing male gets slot 11,
    // a seated male 16 + 3 = 19, a standing female 31 and a seated female 39.
    std::memcpy(&h, &product, sizeof h);
    uint32_t slot;
    if (GetBodyKind(modelName) == kBodyKindFemale)
        slot = seated ? 36 + (h & 3) : 20 + (h & 15);
    else
        slot = seated ? 16 + (h & 3) : (h & 15);
    // Returns the address of the field, not the buffer, because the buffer is only allocated in
    // the motion's first Advance, which may come after the spectators are placed.
    return s_motions[slot] != nullptr ? &s_motions[slot]->bones : nullptr;
}

CCrowd* CActionCrowdManager::PlaceCrowd(const char* modelName, float* const* boneBuffer, const float* at, int32_t a) {
    auto* c = new (std::nothrow) CCrowd(modelName, boneBuffer, at, a);
    if (c == nullptr) return nullptr;
    CCrowdChunk* chunk = nullptr;
    // Joins the first chunk with the same bones field and heading octant; a new chunk is made only
    // when none matches.
    for (CCrowdChunk* k = firstChunk; k != nullptr && chunk == nullptr; k = k->next)
        if (k->bones == boneBuffer && CrowdHeadingOctant(k->heading) == CrowdHeadingOctant(a)) chunk = k;
    if (chunk == nullptr) {
        chunk = new (std::nothrow) CCrowdChunk(boneBuffer, a);
        if (chunk == nullptr) {
            // No chunk has taken ownership yet, so the spectator must be deleted here.
            delete c;
            return nullptr;
        }
        chunk->owner = this;
        chunk->prev = lastChunk;
        if (lastChunk != nullptr)
            lastChunk->next = chunk;
        else
            firstChunk = chunk;
        lastChunk = chunk;
        ++chunkCount;
    }
    chunk->Append(c);
    return c;
}

void CActionCrowdManager::AddSpectators(const char* modelName, const char* motionSetName, const float* p,
                                        int32_t heading, CCrowd** placed) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    float* const* boneBuffer = PickMotionBones(modelName, motionSetName, p);
    for (int32_t side = 0; side < 2; ++side) {
        const float at[3] = {side == 0 ? p[0] : -p[0], p[1], side == 0 ? p[2] : -p[2]};
        // The mirrored spectator is turned by half a turn, wrapped to 16 bits: 0xC000 + 0x8000 =
        // 0x14000 becomes 0x4000. Both sides share one bone buffer and so move alike.
        const int32_t a = int32_t(uint32_t(heading + (side == 0 ? 0 : 0x8000)) & 0xFFFF);
        CCrowd* c = PlaceCrowd(modelName, boneBuffer, at, a);
        if (placed != nullptr) placed[side] = c;
    }
    vqd::heap_pop_category();
}

CCrowd* CActionCrowdManager::RegisterPlacementCrowd(const char* modelName, const char* motionSetName, const float* p,
                                                    int32_t heading) {
    // A crowd record stands as the pair every crowd record gives (its place and the mirrored one across the
    // arena's centre), both bound to the placement file; a list without room for the pair places neither.
    if (placementCrowdCount + 2 > kPlacementCrowds) return nullptr;
    CCrowd* pair[2] = {};
    AddSpectators(modelName, motionSetName, p, heading, pair);
    CCrowd* first = nullptr;
    for (CCrowd* c : pair) {
        // Either side may have failed to allocate. Only spectators that exist enter the list, and
        // the first of them is returned.
        if (c == nullptr) continue;
        placementCrowds[placementCrowdCount++] = c;
        if (first == nullptr) first = c;
    }
    return first;
}

// Removes only the spectators registered from the placement file. They may share chunks with
// others, so each is unlinked by itself and a chunk goes only when its count reaches 0.
void CActionCrowdManager::DropPlacementCrowds() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    for (uint32_t i = 0; i < placementCrowdCount; ++i) {
        CCrowd* c = placementCrowds[i];
        placementCrowds[i] = nullptr;
        CCrowdChunk* chunk = c->owner;
        if (chunk != nullptr) {
            // Out of its chunk; a chunk left empty goes too.
            if (c->prev != nullptr) c->prev->next = c->next;
            else chunk->first = c->next;
            if (c->next != nullptr) c->next->prev = c->prev;
            else chunk->last = c->prev;
            --chunk->count;
            if (chunk->count == 0) {
                if (chunk->prev != nullptr) chunk->prev->next = chunk->next;
                else firstChunk = chunk->next;
                if (chunk->next != nullptr) chunk->next->prev = chunk->prev;
                else lastChunk = chunk->prev;
                --chunkCount;
                // The chunk's destructor deletes whatever is still linked, so its list must be
                // empty before the chunk is deleted.
                chunk->first = chunk->last = nullptr;
                delete chunk;
            }
        }
        c->next = c->prev = nullptr;
        c->owner = nullptr;
        delete c;
    }
    placementCrowdCount = 0;
    vqd::heap_pop_category();
}

// Spectators added this way are not entered in placementCrowds, so DropPlacementCrowds leaves them
// in place and they live until the manager is destroyed.
bool CActionCrowdManager::AddCrowdRecord(const uint8_t* payload, size_t size) {
    CActionCrowdManager* m = GetCrowdManager();
    CrowdRecord r;
    if (m == nullptr || !ParseCrowdRecord(payload, size, &r)) return false;
    m->AddSpectators(r.modelName, r.motionSetName, r.position, r.heading);
    return true;
}

void CActionCrowdManager::SetExcitement(int32_t requested) {
    // The request holds for a single PostUpdate, which resets it to -1, so a caller must repeat it
    // each frame to keep the crowd excited.
    if (CActionCrowdManager* m = GetCrowdManager()) m->levelRequest = requested;
}

void CActionCrowdManager::PostUpdate() {
    level = levelRequest;
    levelRequest = -1;
    // Cleared before the early returns, so Draw shows no spectators after an update that stopped
    // short.
    ready = 0;
    if (const CMission* mission = GetCurrentMission(); mission != nullptr && mission->IsHalted()) return;
    BuildMotions();
    if (!IsStageLoaded() || !crowd_manager::IsArenaStage() || IsMissionFlagBit29() != 0) return;
    // Turns the level into a standing mode: 60 gives mode 4, 10 gives mode 2, and no request (-1)
    // gives mode 1. Seated motions keep mode 0.
    const int32_t m = level >= 75 ? 5 : level >= 50 ? 4 : level >= 25 ? 3 : level >= 0 ? 2 : 1;
    for (uint32_t i = 0; i < s_motionCount; ++i)
        if (s_motions[i] != nullptr && s_motions[i]->mode != 0) s_motions[i]->mode = m;
    // Both archives must be loaded before any motion advances; one that is missing holds back the
    // whole crowd.
    if (s_maleLoader == nullptr || s_femaleLoader == nullptr || !s_maleLoader->IsLoaded() || !s_femaleLoader->IsLoaded())
        return;
    const float d = g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f;
    for (uint32_t i = 0; i < s_motionCount; ++i)
        if (s_motions[i] != nullptr) s_motions[i]->Advance(d);
    ready = 1;
    // Spectator draws load one at a time, nearest first (all at distance 0 here).
    CHumanDraw::BeginLoadSelection();
    for (CCrowdChunk* k = firstChunk; k != nullptr; k = k->next)
        for (CCrowd* c = k->first; c != nullptr; c = c->next)
            if (c->draw != nullptr) CHumanDraw::OfferForLoad(c->draw, 0.0f);
    CHumanDraw::LoadSelected();
    UpdateVisibility();
}

void CActionCrowdManager::UpdateVisibility() {
    using namespace crowd_manager;
    const vqd::render_context* rc = vqd::gs_current_render_context();
    // Without a render context the identity matrix stands in for both view and projection, so the
    // pass still runs.
    const float* view = rc != nullptr ? &rc->transform.view.m[0][0] : kIdentity;
    const float* projection = rc != nullptr ? &rc->transform.projection.m[0][0] : kIdentity;
    for (CCrowdChunk* k = firstChunk; k != nullptr; k = k->next) {
        const CCrowdMotion* motion = MotionOfBones(k->bones);
        const float* pose = k->bones != nullptr ? *k->bones : nullptr;
        // The count is nonzero only when both the buffer and its motion are found; otherwise the
        // spectator is prepared from its placement matrix alone.
        const uint32_t poseCount = pose != nullptr && motion != nullptr ? motion->boneCount : 0;
        for (CCrowd* c = k->first; c != nullptr; c = c->next) {
            if (c->draw == nullptr) continue;
            // Hidden is set first, so each continue below leaves the spectator hidden without
            // further work.
            c->drawLevel = kCrowdHiddenLevel;
            c->draw->m_detailLevel = kCrowdHiddenLevel;
            // The member's place with the shared root bone in it; the draw's sphere centre through both.
            float world[4][4];
            // Matrices are in row-vector form, so the root bone comes first and the placement
            // second. The first 16 floats of the pose are the root bone's matrix.
            if (poseCount != 0)
                vqd::MulMatrixAffine(world, reinterpret_cast<const float (*)[4]>(pose),
                                     reinterpret_cast<const float (*)[4]>(c->matrix));
            else
                std::memcpy(world, c->matrix, sizeof world);
            // The first three values are the sphere's centre in model space and the fourth is its
            // radius for the culling test.
            const float* b = c->draw->m_bounds;
            const float local[4] = {b[0], b[1], b[2], 1.0f};
            float centre[4];
            Transform(centre, local, &world[0][0]);
            // Without a view volume nothing is culled.
            if (g_pCullingFOV != nullptr &&
                g_pCullingFOV->IsSphereVisible(nullptr, centre, b[3], reinterpret_cast<const float (*)[4]>(view)) == 0)
                continue;
            float viewCentre[4];
            Transform(viewCentre, centre, view);
            const int32_t level = LevelOf(viewCentre, projection);
            if (level == 0) continue;
            c->drawLevel = level;
            c->draw->m_detailLevel = level;
            // Runs only for spectators that passed culling and got a level, the same ones Draw
            // picks out by drawLevel.
            c->draw->PrepareDraw(poseCount != 0 ? reinterpret_cast<const float (*)[16]>(pose) : nullptr, poseCount,
                                 c->matrix, 0);
        }
    }
}

void CActionCrowdManager::Draw() {
    drawnLastFrame = 0;
    if (!ready || firstChunk == nullptr) return;
    // The poses were applied when the draws were prepared: each draw goes out under the identity matrix.
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    // The pop at the end is tied to this result, so the stack stays balanced even when there is no
    // stack or the push fails.
    const bool pushed = stack != nullptr && stack->push();
    if (pushed) stack->load_identity();
    for (CCrowdChunk* k = firstChunk; k != nullptr; k = k->next)
        for (CCrowd* c = k->first; c != nullptr; c = c->next) {
            if (c->draw == nullptr || c->drawLevel == kCrowdHiddenLevel) continue;
            c->draw->DrawOpaque(1.0f);
            c->draw->DrawSort(1.0f);
            ++drawnLastFrame;
        }
    if (pushed) stack->pop();
}
