/*
 * Keeps the particle bodies read from archives and the live instances that draw them, and carries
 * an instance from the play request to its end. A request resolves an id to bodies, builds an
 * instance in a free slot of the live table, places it and starts it; Update then advances it by
 * whole clock ticks and destroys it once it is flagged finished. The opaque pass has to run before
 * the other passes, because it fills the shared view and builds the depth-sorted draw list they
 * walk, and the late pass empties that list. Instances point at bodies they share, so the paths
 * that unload a body kill its instances first.
 */
#include "src/ptc/ptc_manager.h"

#include <cmath>
#include <cstdio>

#include "engine/base/heap_category.h"
#include "src/file/file_archive_kinds.h"
#include "src/file/file_base.h"
#include "src/action/action_manager.h"
#include "src/action/shared_helpers.h"
#include "src/hact/hact_manager.h"
#include "src/ptc/ptc_placed_set.h"
#include "src/render_target/render_target.h"
#include "src/util/math_helper.h"
#include "src/wanderer/random15.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/colosseum/arena.h"
#include "src/entity/entity_registry.h"
#include "src/light_manager/light_manager.h"
#include "src/mission/mission_flags.h"
#include "src/ptc/ptc_body_file.h"
#include "src/ptc/ptc_draw_nodes.h"
#include "src/ptc/ptc_fighter_context.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "engine/base/matrix_affine.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/gs_render.h"

namespace {

constexpr const char* kCommonArchivePath = "data/effect/ptc_arc/cmn.par";
constexpr const char* kStageArchiveNames[CActionPtcMan::kStageArchiveCount] = {
    "qa", "qb", "qc", "qc", "qd", "qe", "qh", "qj", "ql", "qm", "qn", "qo", "qu", "qt", "qz", "smu"};
// Index 6, the name "qh", is the one stage archive read into the temporary heap category.
constexpr int32_t kStageArchiveTempIndex = 6;
constexpr uint32_t kPtcBodyNeedsLight = kPtcBodyTinted;
constexpr uint32_t kPtcBodyNeedsSides = kPtcBodyUpright;
// Bits of m_flagWord, worked out again at each opaque pass from what the live instances contain.
constexpr uint32_t kFlagWordLight = 0x1;
constexpr uint32_t kFlagWordSides = 0x2;
// Compared with a squared length, so it refuses directions shorter than about 0.000345.
constexpr float kDirectionEpsilon = 1.1920929e-7f;
constexpr int32_t kArenaBattleTableSize = int32_t(sizeof ArenaBattleArchiveBytes);

// Instances with both bits are drawn straight from Update and are therefore left out of the draw
// list; testing for one bit alone would drop ordinary cut-ins from it.
bool BothCutinBits(const CPtcIns* p) {
    return (p->m_insFlags & (kPtcInsCutin | kPtcInsUpdatesInPause)) == (kPtcInsCutin | kPtcInsUpdatesInPause);
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

void Normalise3(float v[3]) {
    const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (n > 0.0f)
        for (int i = 0; i < 3; ++i) v[i] /= n;
}

// The camera of camera 1, or null.
const CCameraBase* ViewCamera() {
    // The cast of a null action is null too, so a missing camera manager ends in the same null as
    // one of another type.
    const auto* cameras = dynamic_cast<const CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    return cameras != nullptr ? cameras->GetCurrentCamera(1) : nullptr;
}

// Tilt and side vectors of a camera matrix: the third row with its x dropped and y negated (made to face
// forward), and its cross product with the X axis.
void SideVectors(const float camera[4][4], float tilt[4], float side[4]) {
    float t[3] = {0.0f, -camera[2][1], camera[2][2]};
    // Row (.., 0.8, -0.6) first gives (0, -0.8, -0.6) and is turned to (0, 0.8, 0.6); the side
    // vector is then (0, 0.6, -0.8). If y and z are both zero, both results stay zero.
    if (camera[2][2] < 0.0f) {
        t[1] = -t[1];
        t[2] = -t[2];
    }
    Normalise3(t);
    tilt[0] = t[0];
    tilt[1] = t[1];
    tilt[2] = t[2];
    tilt[3] = 0.0f;
    // t x (1, 0, 0)
    side[0] = 0.0f;
    side[1] = t[2];
    side[2] = -t[1];
    side[3] = 0.0f;
}

}  // namespace

CActionPtcMan::CActionPtcMan(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : EntityManagementMethod(id, priority, heapCategory, parentId) {
    // Has to come before the load below: LoadArchive deletes whatever the slot holds, so the slot
    // must already be null.
    ClearTables();
    // Particles keep running in the world's modes and also while a popup (mode 3) or the pause (mode 4)
    // holds the world, so effects already playing finish under the menus.
    SetModeMask(kPtcManActionFlags);
    // The common bodies are read before anything can play them: the loader runs synchronously, its members
    // reaching AddBody through this action's slot in the id array.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0);
    LoadArchive(kCommonArchiveSlot, kCommonArchivePath, vqd::eHEAP_CATEGORY_TEMP, false);
    vqd::heap_pop_category();
}

// Instances go before the bodies because they hold pointers to them. The deferred bodies are
// deleted here without waiting for their counts.
CActionPtcMan::~CActionPtcMan() {
    m_selection.Clear();
    DropAllArchives();
    KillAll();
    for (CPtcBody*& body : m_bodies) {
        delete body;
        body = nullptr;
    }
    for (CPtcBody*& body : m_deferred) {
        delete body;
        body = nullptr;
    }
}

// The constructor waited for the common archive to load, so it can be dropped here without a
// loading check; the body table is not touched.
void CActionPtcMan::OnFirstFrame() { DropArchive(kCommonArchiveSlot); }

void CActionPtcMan::ClearTables() {
    for (CPtcBody*& b : m_bodies) b = nullptr;
    for (CPtcBody*& b : m_deferred) b = nullptr;
    for (CPtcInstance*& p : m_liveTable) p = nullptr;
    m_liveCount = 0;
    for (CFileArchivePtc*& a : m_archives) a = nullptr;
    m_view = PtcViewParams{};
    for (CPtcInstance*& p : m_drawList) p = nullptr;
    m_drawCount = 0;
    m_dataDirectory[0] = '\0';
    for (const void*& o : m_owners) o = nullptr;
}

// Replaces what the slot held. An asynchronous load returns with the archive still loading, and
// the release methods ask IsLoaded before they drop it. A bad slot or a null path changes nothing.
void CActionPtcMan::LoadArchive(int32_t slot, const char* path, uint32_t heapCategory, bool asynchronous) {
    if (slot < 0 || slot >= kArchiveSlots || path == nullptr) return;
    DropArchive(slot);
    auto* archive = new CFileArchivePtc(uint8_t(slot), path, heapCategory, nullptr, kFileLoadAlloc);
    if (!asynchronous) archive->WaitLoaded();
    m_archives[slot] = archive;
}

void CActionPtcMan::DropArchive(int32_t slot) {
    if (slot < 0 || slot >= kArchiveSlots) return;
    delete m_archives[slot];
    m_archives[slot] = nullptr;
}

void CActionPtcMan::DropAllArchives() {
    for (int32_t slot = 0; slot < kArchiveSlots; ++slot) DropArchive(slot);
}

// Reads codes of three characters separated by commas and starts one load for each different code.
// Returns the offset just past the last complete code: "abc,abd" gives 7, and "abc,ab" gives 3
// because the second code is cut short.
int32_t CActionPtcMan::LoadAreaArchives(const char* list) {
    if (list == nullptr) return 0;
    char taken[kAreaArchiveCount][4] = {};
    int32_t count = 0;
    int32_t i = 0;
    int32_t separator = 0;  // where the last code read ends
    while (count < kAreaArchiveCount) {
        // Three code characters, then a separator; a shorter code (the text ends inside it) ends the list
        // instead of reading past the text.
        if (list[i] == '\0' || list[i + 1] == '\0' || list[i + 2] == '\0') break;
        const char code[4] = {list[i], list[i + 1], list[i + 2], '\0'};
        bool seen = false;
        // A repeated code is read past but takes no slot, so a list with duplicates can be longer
        // than the number of slots.
        for (int32_t k = 0; k < count; ++k) seen = seen || std::memcmp(taken[k], code, 3) == 0;
        if (!seen) {
            std::memcpy(taken[count], code, 4);
            char path[kPathBufferSize];
            FormatPath260(path, "data/effect/ptc_arc/%s.par", code);
            // The slot follows the count of different codes, so the archives fill the area slots
            // from the first one without gaps.
            LoadArchive(kAreaArchiveFirst + count, path, vqd::eHEAP_CATEGORY_EFFECT, true);
            ++count;
        }
        i += 3;
        separator = i;
        if (list[i] != ',') break;
        ++i;
    }
    return separator;
}

// Meant to be called until it returns 1. At the first archive still loading it returns 0; those
// before it are already dropped, and the next call passes over their empty slots.
int32_t CActionPtcMan::ReleaseAreaArchives() {
    for (int32_t slot = kAreaArchiveFirst; slot < kAreaArchiveFirst + kAreaArchiveCount; ++slot) {
        CFileArchivePtc* archive = m_archives[slot];
        if (archive == nullptr) continue;
        if (!archive->IsLoaded()) return 0;
        DropArchive(slot);
    }
    return 1;
}


// Writes the archive codes of the current battle as the comma-separated text LoadAreaArchives
// reads. The text is empty when no name applies.
void CActionPtcMan::BattleArchiveList(char* out, size_t size) const {
    if (out == nullptr || size == 0) return;
    out[0] = '\0';
    if (IsArenaKind13To28()) {
        std::snprintf(out, size, "smu");
        return;
    }
    size_t used = 0;
    const auto append = [&](int32_t nameIndex) {
        if (nameIndex < 0 || nameIndex >= m_selection.Count(9)) return;
        const char* name = m_selection.ArchiveName(nameIndex);
        if (name == nullptr || name[0] == '\0') return;
        const int n = std::snprintf(out + used, size - used, used == 0 ? "%s" : ",%s", name);
        // snprintf returns the length it wanted, not what fitted. With size 8 and used 3, a wanted
        // 6 would give 9, so used is held at 7 and later names find room for the terminator only.
        if (n > 0) used = used + size_t(n) < size ? used + size_t(n) : size - 1;
    };
    // The counter and the byte three places further must both lie inside the per-battle table.
    const int32_t counter = GetBattleMissionCounter();
    // An index outside the table becomes -1, which append refuses, so a battle counter past the
    // end adds no name.
    const auto tableByte = [](int32_t i) {
        return i >= 0 && i < kArenaBattleTableSize ? int32_t(ArenaBattleArchiveBytes[i]) : -1;
    };
    append(tableByte(counter));
    if (IsArenaKind4Or5()) {
        append(tableByte(counter + 3));
        append(ArenaArchiveModeIndex);
    }
}

int32_t CActionPtcMan::LoadBattleArchives() {
    // Room for the three names the list can hold, each with one more character for its comma or
    // the final terminator.
    char list[3 * (kPcdArchiveNameSize + 1)];
    BattleArchiveList(list, sizeof list);
    return LoadAreaArchives(list);
}

const char* CActionPtcMan::StageArchiveName(int32_t index) {
    return index >= 0 && index < kStageArchiveCount ? kStageArchiveNames[index] : nullptr;
}

void CActionPtcMan::LoadStageArchive(int32_t index) {
    const char* name = StageArchiveName(index);
    // An unknown index returns before the drop, so the stage archive already held stays.
    if (name == nullptr) return;
    DropArchive(kStageArchiveSlot);
    char path[kPathBufferSize];
    // The format puts one more q before the table's name: index 0 gives
    // data/effect/ptc_arc/qqa.par.
    FormatPath260(path, "data/effect/ptc_arc/q%s.par", name);
    const uint32_t category = index == kStageArchiveTempIndex ? vqd::eHEAP_CATEGORY_TEMP : vqd::eHEAP_CATEGORY_EFFECT;
    LoadArchive(kStageArchiveSlot, path, category, true);
}

// Returns 0 only while the archive is still loading. An empty slot counts as released, so a caller
// can repeat the call until it gets 1.
int32_t CActionPtcMan::ReleaseStageArchive() {
    CFileArchivePtc* archive = m_archives[kStageArchiveSlot];
    if (archive == nullptr) return 1;
    if (!archive->IsLoaded()) return 0;
    DropArchive(kStageArchiveSlot);
    return 1;
}

void CActionPtcMan::UnloadStageParticles() {
    // The stage slot number is also the group of the bodies to unload; their instances are killed
    // along the way.
    UnloadBodyGroup(kStageArchiveSlot);
    DropArchive(kStageArchiveSlot);
}

// Parses one body from memory and gives it to the body table, tagged with a group so that it can
// be unloaded with its archive. The body is deleted again if the table is full.
void CActionPtcMan::AddBody(const void* buffer, uint32_t size, uint8_t group) {
    if (buffer == nullptr) return;
    CPtcBody* body = LoadBody(static_cast<const uint8_t*>(buffer), size);
    if (body == nullptr) return;
    body->flags |= kPtcBodyLoaded;
    body->group = group;
    if (!PutBody(body)) delete body;
}

void CActionPtcMan::KillWhere(bool (*doomed)(const CPtcInstance&, int32_t), int32_t group) {
    KillIf([&](const CPtcInstance& p) { return doomed(p, group); });
}

// The single way an instance leaves the live table. Taking the slot by reference lets it empty the
// slot before the delete, so a walk over the table in progress finds null there.
void CActionPtcMan::DestroyEntry(CPtcInstance*& entry) {
    CPtcInstance* p = entry;
    if (p == nullptr) return;
    entry = nullptr;
    --m_liveCount;
    // The entry is blanked, not closed up, so indices and count stay valid for a pass that is
    // walking the list; this is why the passes test each entry for null.
    for (int32_t i = 0; i < m_drawCount; ++i)
        if (m_drawList[i] == p) m_drawList[i] = nullptr;
    // Attachments and the entity manager's active entry are released while the object still
    // exists; the delete has to come after both.
    p->ReleaseAttachments();
    if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(p);
    RaiseEntityLifecycleCounter();
    delete p;
    ++m_released;
}

void CActionPtcMan::Kill(CPtcIns* instance) {
    if (instance == nullptr) return;
    ++m_kills;
    // The pointer is only compared with the live entries, so one that is no longer in the table
    // has no effect beyond the counter.
    for (CPtcInstance*& entry : m_liveTable)
        if (entry != nullptr && entry == instance) DestroyEntry(entry);
}

void CActionPtcMan::KillAll() {
    for (CPtcInstance*& entry : m_liveTable) DestroyEntry(entry);
    m_liveCount = 0;
    // With no instance left, the owner groups have no members, so their numbers become free for
    // new owners.
    for (const void*& owner : m_owners) owner = nullptr;
    ++m_killAllCalls;
}

// Resolves an id, expands it as a set and gathers the loaded bodies of its components. Components
// that are not loaded are passed over, so the result can be smaller than the set, and 0 means
// there is nothing to play. With sideEffects false it serves plain queries such as GetDuration.
int32_t CActionPtcMan::CollectParticleSources(CPtcBody* out[kPtcSetComponents], int32_t id,
                                              const PtcSelectContext* context, bool sideEffects, int32_t* outId,
                                              int32_t* outSet) const {
    const int32_t resolved = ResolveId(id, context, sideEffects);
    // Reports the resolved id only if it differs: 100 resolving to 250 gives 250, while 100
    // staying 100 gives -1.
    if (outId != nullptr) *outId = resolved != id ? resolved : -1;
    if (outSet != nullptr) *outSet = -1;
    if (resolved == -1) return 0;
    int32_t components[kPtcSetComponents];
    const int32_t count = ExpandSet(resolved, components);
    if (outSet != nullptr && !(count == 1 && components[0] == resolved)) *outSet = resolved;
    int32_t n = 0;
    for (int32_t k = 0; k < count && k < kPtcSetComponents; ++k)
        if (CPtcBody* b = FindLoadedBody(components[k])) out[n++] = b;
    return n;
}

// Builds an instance and enters it in the live table, but does not start it, so the callers can
// place it first. Returns null when the table is full, the id resolves to nothing or none of its
// bodies is loaded.
CPtcInstance* CActionPtcMan::Spawn(int32_t id, const PtcSelectContext* context, const void* owner) {
    CPtcInstance** free = nullptr;
    for (CPtcInstance*& entry : m_liveTable)
        if (entry == nullptr) {
            // Only the slot's address is taken here. Nothing is written until the instance exists,
            // so the failures below leave the table as it was.
            free = &entry;
            break;
        }
    if (free == nullptr) return nullptr;
    CPtcBody* bodies[kPtcSetComponents] = {};
    int32_t changed = -1;
    const int32_t n = CollectParticleSources(bodies, id, context, true, &changed, nullptr);
    if (n == 0) return nullptr;
    const int32_t resolved = changed != -1 ? changed : id;
    // The set blocks come through the set id, which names only a set whose first member is another id.
    int32_t components[kPtcSetComponents];
    const int32_t count = ExpandSet(resolved, components);
    // Set 500 made of 501 and 502 gives 500; a plain id 500 that expands to itself gives -1.
    const int32_t setId = count > 0 && components[0] != resolved ? resolved : -1;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    RaiseEntityLifecycleCounter();
    auto* p = new CPtcInstance(uint32_t(id), owner, bodies, n, resolved);
    vqd::heap_pop_category();
    p->SetNameAndRegister("CPtcIns");
    *free = p;
    ++m_liveCount;
    // The id asked for is kept only where resolving changed it; -1 says that the request and the
    // resolved id are the same.
    p->m_requestedId = changed != -1 ? id : -1;
    p->m_setId = setId;
    ApplySetBlocks(p);
    p->RandomizeStartDelays();
    return p;
}

// Sets the playing flag and starts the lights. The play methods call it once the instance has its
// matrix. Null passes through.
CPtcInstance* CActionPtcMan::Start(CPtcInstance* p) {
    if (p == nullptr) return nullptr;
    p->m_insFlags |= kPtcInsPlaying;
    p->StartLights();
    return p;
}

CPtcInstance* CActionPtcMan::PlayFor(uint32_t id, const PtcSelectContext* context, const void* owner) {
    // The request is recorded before the spawn, so ids that could not be played appear in the
    // record too.
    NotePlayed(id);
    CPtcInstance* p = Spawn(int32_t(id), context, owner);
    if (p == nullptr) return nullptr;
    // Places the instance by the matrix current on the stack, so the caller sets the stack up
    // before playing.
    p->TakeStackMatrix();
    return Start(p);
}

CPtcInstance* CActionPtcMan::PlayWithMatrixFor(uint32_t id, const float matrix[16], const PtcSelectContext* context) {
    NotePlayed(id);
    CPtcInstance* p = Spawn(int32_t(id), context);
    if (p == nullptr) return nullptr;
    // A null matrix leaves the instance with the one it was built with.
    if (matrix != nullptr) p->SetMatrix(matrix);
    return Start(p);
}

CPtcInstance* CActionPtcMan::PlayCutin(uint32_t id, int32_t width, int32_t height, float distance, int32_t keepRunning) {
    NotePlayed(id);
    CPtcInstance* p = Spawn(int32_t(id), nullptr);
    if (p == nullptr) return nullptr;
    p->StartCutin(width, height, distance);
    // keepRunning adds the bit that lets Update advance the instance in modes 3 and 4, where
    // others are held.
    p->m_insFlags |= kPtcInsPlaying | kPtcInsNeverCulled | (keepRunning != 0 ? kPtcInsUpdatesInPause : 0u);
    p->m_group = kPtcGroupCutin;
    p->StartLights();
    return p;
}

namespace {
// The body clocks of an instance put at a raw time: local times from the start delays, previous = local.
void StartBodiesAt(CPtcInstance* p, int64_t raw) {
    // The time arrives as 64 bits and is held within 0..INT32_MAX before narrowing, so a large one
    // cannot turn negative.
    p->StartAtRawTime(raw < 0 ? 0 : (raw > INT32_MAX ? INT32_MAX : int32_t(raw)));
}
}  // namespace

// Plays an effect element from a record at time t: the record's placement first, then the clocks,
// then its options as instance flags. The lights start last, once all of these are set.
CPtcInstance* CActionPtcMan::PlayFromEffectRecord(float t, const PtcEffectElement& element,
                                                  const PtcSelectContext* context) {
    NotePlayed(uint32_t(element.effectId));
    CPtcInstance* p = Spawn(element.effectId, context);
    if (p == nullptr) return nullptr;
    p->PlaceFromRecord(element);
    p->m_insFlags |= kPtcInsPlaying | kPtcInsHeld;
    p->m_group = IsHActActive() ? kPtcGroupHeatEffectElement : kPtcGroupEffectElement;
    // Time positions count in hundredths of a second of the element: t x 100 ticks.
    StartBodiesAt(p, PtcTruncate(double(t) * 100.0));
    const uint32_t f = element.flags;
    if (f & kPtcElemOverride) p->SetParameterOverride(element.overridePair[0], element.overridePair[1]);
    // When a record carries both bits of a pair, the forcing one wins; the late pair below works
    // the same way.
    if (f & kPtcElemForceFar)
        p->m_insFlags |= kPtcInsForceFar;
    else if (f & kPtcElemNeverFar)
        p->m_insFlags |= kPtcInsNeverFar;
    if (f & kPtcElemForceLate)
        p->m_insFlags |= kPtcInsForceLate;
    else if (f & kPtcElemNeverLate)
        p->m_insFlags |= kPtcInsNeverLate;
    if (f & kPtcElemNeverCulled) p->m_insFlags |= kPtcInsNeverCulled;
    p->StartLights();
    return p;
}

// True while a body of the set still waits for its file. It expands the id as given, without the
// context-dependent resolving that Spawn does, and looks through the whole table for each
// component.
bool CActionPtcMan::IsSourceLoading(uint32_t id) const {
    int32_t components[kPtcSetComponents];
    const int32_t count = ExpandSet(int32_t(id), components);
    for (int32_t k = 0; k < count && k < kPtcSetComponents; ++k)
        for (const CPtcBody* b : m_bodies)
            if (b != nullptr && b->id == components[k] && b->file != nullptr && !b->file->IsLoaded()) return true;
    return false;
}

CPtcInstance* CActionPtcMan::SpawnAged(float age, const uint8_t* kind, uint32_t kindSize, const Human* human) {
    PtcEffectElement element;
    if (!PtcReadEffectElement(kind, kindSize, &element)) return nullptr;
    const auto* fighter = dynamic_cast<const Fighter*>(human);
    const PtcFighterContext context(fighter);
    // Someone who is not a Fighter is played without a selection context. The owner is set
    // afterwards because this path spawns without one.
    CPtcInstance* p = PlayFromEffectRecord(age, element, fighter != nullptr ? &context : nullptr);
    if (p == nullptr) return nullptr;
    p->m_owner = human;
    p->m_age = age;
    p->m_kindFlags = element.flags;
    return p;
}

void CActionPtcMan::FollowInstance(CPtcIns* instance, const PtcEffectElement& element) {
    if (instance != nullptr) instance->FollowParent(element);
}

CPtcInstance* CActionPtcMan::PlayGroundEffect(uint32_t attribute, int32_t rowFlag) {
    float position[3] = {0.0f, 0.0f, 0.0f};
    m_selectWorldInUse->GetPosition(position);
    const int32_t range = m_selectWorldInUse->QueryRangeCheck(position);
    const int32_t id =
        ResolveAttributeId(rowFlag != 0 ? 1 : 0, int32_t((attribute >> 8) & 0xFF), range != 0 ? 1 : 0, nullptr, true);
    if (id < 0) return nullptr;
    return Play(uint32_t(id));
}

// Plays a hit effect at a position with its Z axis turned along the direction. A null position
// means the origin, and a null or very short direction leaves the effect unturned.
CPtcInstance* CActionPtcMan::PlayDefaultHit(const float position[3], const float direction[3],
                                            const ArmsParameter* object) {
    int32_t id = kPtcDefaultHitId;
    constexpr uint32_t kOwnHitEffect = 0x8000 | 0x100000;
    // Both bits have to be set and the first id must not be -1; otherwise the default id is used.
    if (object != nullptr && (object->flags_a & kOwnHitEffect) == kOwnHitEffect && object->effect_ids[0] != -1)
        id = object->effect_ids[0];
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    if (position != nullptr) {
        m[3][0] = position[0];
        m[3][1] = position[1];
        m[3][2] = position[2];
    }
    if (direction != nullptr) {
        const float d2 = direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2];
        if (d2 > kDirectionEpsilon) {
            const float len = std::sqrt(d2);
            Brix::vec4 q;
            // The rotation that carries the Z axis onto the unit direction. It is normalised again
            // below before it turns the matrix.
            QuatFromTwoVectors(&q, Brix::vec4{0.0f, 0.0f, 1.0f, 0.0f},
                               Brix::vec4{direction[0] / len, direction[1] / len, direction[2] / len, 0.0f});
            float qn[4] = {q.x, q.y, q.z, q.w};
            const float n = std::sqrt(qn[0] * qn[0] + qn[1] * qn[1] + qn[2] * qn[2] + qn[3] * qn[3]);
            if (n > 0.0f)
                for (float& c : qn) c /= n;
            float rotated[4][4];
            vqd::MatrixRotateByQuat(rotated, m, qn);
            std::memcpy(m, rotated, sizeof m);
        }
    }
    // The matrix is put on the stack for Play to take. Where there is no stack or the push fails,
    // it is set on the instance directly, and the pop is skipped so that pushes and pops stay
    // paired.
    const bool pushed = stack != nullptr && stack->top != nullptr && stack->push();
    if (pushed) stack->load(&m[0][0]);
    CPtcInstance* p = Play(uint32_t(id));
    if (p != nullptr && !pushed) p->SetMatrix(&m[0][0]);
    if (pushed) stack->pop();
    return p;
}

int32_t CActionPtcMan::GetDuration(int32_t id) const {
    CPtcBody* bodies[kPtcSetComponents] = {};
    const int32_t n = CollectParticleSources(bodies, id, nullptr, false, nullptr, nullptr);
    int32_t longest = 0;
    // Bodies play side by side, so the longest end time counts, not the sum: 100, 250 and 180 give
    // 250. No loaded body gives 0.
    for (int32_t k = 0; k < n; ++k) longest = bodies[k]->endTime > longest ? bodies[k]->endTime : longest;
    return longest;
}

// Needs each component of the set to be loaded, unlike Spawn, which plays with those it finds.
bool CActionPtcMan::IsLoaded(int32_t id) const {
    const int32_t resolved = ResolveId(id, nullptr, false);
    if (resolved == -1) return false;
    int32_t components[kPtcSetComponents];
    const int32_t count = ExpandSet(resolved, components);
    if (count <= 0) return false;
    for (int32_t k = 0; k < count && k < kPtcSetComponents; ++k)
        if (FindLoadedBody(components[k]) == nullptr) return false;
    return true;
}

// One looping body is enough, since it can outlast the others; bodies not loaded are not
// considered.
bool CActionPtcMan::IsAnyBodyLooping(int32_t id) const {
    CPtcBody* bodies[kPtcSetComponents] = {};
    const int32_t n = CollectParticleSources(bodies, id, nullptr, false, nullptr, nullptr);
    for (int32_t k = 0; k < n; ++k)
        if (bodies[k]->flags & kPtcBodyLoops) return true;
    return false;
}

// ---- recorded entities

CPtcInstance* CActionPtcMan::CreateEntityFromPayload(const uint8_t* payload, size_t size) {
    PtcRecordedEntity e;
    if (!PtcReadRecordedEntity(payload, size, &e)) return nullptr;
    NotePlayed(uint32_t(e.effectId));
    CPtcInstance* p = Spawn(e.effectId, nullptr);
    if (p == nullptr) return nullptr;
    // The stack matrix comes first; the recorded offset, position and angle are then applied to
    // the placed instance.
    p->TakeStackMatrix();
    Start(p);
    p->SetPositionOffset(e.offset[0], e.offset[1], e.offset[2]);
    p->SetPosition(EntityVec4{e.position[0], e.position[1], e.position[2], 1.0f});
    p->SetAngle(e.angle);
    p->m_group = kPtcGroupEntityReplay;
    return p;
}

Entity* CActionPtcMan::CreateEntity(PlacementRecord* record) {
    size_t size = 0;
    const uint8_t* payload = GetRecordPayload(record, &size);
    return CreateEntityFromPayload(payload, size);
}

int32_t CActionPtcMan::DeleteEntity(Entity* entity) {
    // An entity of another type casts to null, which Kill ignores; the result is 1 in that case
    // too.
    Kill(dynamic_cast<CPtcIns*>(entity));
    return 1;
}

int32_t CActionPtcMan::DeleteAllEntities() {
    // Read before the kill, which brings the count to zero.
    const int32_t n = m_liveCount;
    KillAll();
    return n;
}

void CActionPtcMan::UnloadBodiesWhere(bool (*doomed)(const CPtcBody&, int32_t), int32_t group) {
    // A body still counted by live instances would be freed under them: those instances go first.
    KillIf([&](const CPtcInstance& p) {
        for (int32_t k = 0; k < p.GetBodyCount(); ++k)
            if (const CPtcBody* b = p.GetBody(k); b != nullptr && doomed(*b, group)) return true;
        return false;
    });
    for (CPtcBody*& body : m_bodies)
        if (body != nullptr && doomed(*body, group)) {
            delete body;
            body = nullptr;
        }
}

// On success the table owns the body. On false the caller still does, as in AddBody, which then
// deletes it.
bool CActionPtcMan::PutBody(CPtcBody* body) {
    if (body == nullptr) return false;
    for (CPtcBody*& slot : m_bodies)
        if (slot == nullptr) {
            slot = body;
            return true;
        }
    return false;
}

void CActionPtcMan::RemoveBodyAt(int32_t index) {
    if (index < 0 || index >= int32_t(kBodySlots)) return;
    CPtcBody* body = m_bodies[index];
    if (body == nullptr) return;
    RemoveBody(body);
}

void CActionPtcMan::RemoveBody(CPtcBody* body) {
    if (body == nullptr) return;
    bool held = false;
    // A body that is not in the table is left alone and not deleted, since it is not the table's
    // to free.
    for (CPtcBody*& slot : m_bodies)
        if (slot == body) {
            slot = nullptr;
            held = true;
        }
    if (!held) return;
    // Instances that still draw the body are stopped before it goes.
    KillIf([body](const CPtcInstance& p) {
        for (int32_t k = 0; k < p.GetBodyCount(); ++k)
            if (p.GetBody(k) == body) return true;
        return false;
    });
    delete body;
}

// Parks a body that cannot be freed yet. SweepDeferred frees it once it is ready and its reference
// count has fallen to zero.
void CActionPtcMan::DeferBodyDestroy(CPtcBody* body) {
    if (body == nullptr) return;
    for (CPtcBody*& slot : m_deferred)
        if (slot == nullptr) {
            slot = body;
            return;
        }
}

void CActionPtcMan::SweepDeferred() {
    for (CPtcBody*& body : m_deferred)
        if (body != nullptr && body->IsReady() && body->referenceCount <= 0) {
            delete body;
            body = nullptr;
        }
}

// Gives an owner a group number, its slot index plus 1: slot 0 is group 1. An owner already known
// gets its old number back, and a null owner or a full table gives kNoOwnerGroup.
uint8_t CActionPtcMan::RegisterOwner(const void* owner) {
    const uint8_t found = FindOwner(owner);
    if (found != kNoOwnerGroup || owner == nullptr) return found;
    for (int32_t i = 0; i < kOwnerSlots; ++i)
        if (m_owners[i] == nullptr) {
            m_owners[i] = owner;
            return uint8_t(i + 1);
        }
    return kNoOwnerGroup;
}

uint8_t CActionPtcMan::FindOwner(const void* owner) const {
    if (owner == nullptr) return kNoOwnerGroup;
    for (int32_t i = 0; i < kOwnerSlots; ++i)
        if (m_owners[i] == owner) return uint8_t(i + 1);
    return kNoOwnerGroup;
}

void CActionPtcMan::ReleaseOwner(const void* owner) {
    const uint8_t g = FindOwner(owner);
    if (g == kNoOwnerGroup) return;
    // The group is killed before its slot is freed; otherwise the next owner given that number
    // would inherit the instances.
    KillGroup(g);
    m_owners[g - 1] = nullptr;
}

// Plays each record of a placed set as its own instance. The data's address serves as the owner,
// so ReleaseOwner with the same pointer stops the whole set. A set flagged to play nothing still
// counts as success; a record that cannot spawn is passed over.
bool CActionPtcMan::PlayPlacedSet(uint8_t* data, size_t size) {
    uint32_t count = 0, flags = 0;
    if (!PtcPreparePlacedSet(data, size, &count, &flags)) return false;
    if ((flags & kPtcPlacedSetPlaysNothing) != 0) return true;
    for (uint32_t r = 0; r < count; ++r) {
        const PtcPlacedRecord record = PtcPlacedSetRecord(data, r);
        NotePlayed(record.effectId);
        CPtcInstance* p = Spawn(int32_t(record.effectId), nullptr);
        if (p == nullptr) continue;
        p->SetMatrix(record.matrix);
        p->m_group = RegisterOwner(data);
        bool loops = false;
        int32_t longest = 0;
        for (int32_t k = 0; k < p->GetBodyCount(); ++k)
            if (const CPtcBody* b = p->GetBody(k)) {
                loops = loops || (b->flags & kPtcBodyLoops) != 0;
                longest = b->endTime > longest ? b->endTime : longest;
            }
        // Without loaded bodies the end times are not relied on, so only the extra pause is left
        // to spread the start over.
        if (!p->AreBodiesLoaded()) longest = 0;
        if (!loops && record.repeatPause > 0.0f) {
            p->m_insFlags |= kPtcInsRepeat;
            // A pause from the data too long for the tick clock is held at its longest, not wrapped.
            const float extra = 3000.0f * record.repeatPause;
            p->m_extraEndTime = extra < 2147483520.0f ? int32_t(extra) : 2147483520;
        }
        const float r15 = float(Random15());
        // A random start within one whole cycle keeps the set's effects out of step: an end time
        // of 3000 with a pause of 6000 and a draw of 16384 starts at tick 4500.
        const float phase = r15 / 32767.0f * float(int64_t(longest) + p->m_extraEndTime);
        const int32_t raw = phase < 2147483520.0f ? int32_t(phase) : 2147483520;
        p->StartAtRawTime(raw);
        p->m_insFlags |= kPtcInsPlaying;
    }
    const uint8_t group = FindOwner(data);
    if (group != kNoOwnerGroup) SetGroupHidden(0, group);
    return true;
}

// Turns frame time into whole ticks and carries the fraction. A 1/60 s frame at speed 1 is about
// 50 ticks; at 16.5 ticks a frame, 16 and 17 alternate, so nothing is lost over time.
int32_t CActionPtcMan::AdvanceClock(float frameSeconds, float speed) {
    // Under a heat action a slowed manager runs twice as fast, so that the heat action's half speed leaves
    // the effects at full rate.
    if (IsHActActive() && speed != 1.0f) speed *= 2.0f;
    m_tickRemainder += frameSeconds * 3000.0f * speed;
    // A negative remainder yields no ticks and is kept, so later frames make it up before the
    // clock moves again.
    const float whole = m_tickRemainder >= 0.0f ? float(int64_t(m_tickRemainder)) : 0.0f;
    m_frameTicks = int32_t(whole);
    m_tickRemainder -= whole;
    return m_frameTicks;
}

// Runs one frame: frees the parked bodies, handles recorded entities, turns the frame into ticks
// and advances the live instances by them.
void CActionPtcMan::Update() {
    SweepDeferred();
    DispatchRecorded(GetEntityKind());
    const float frameSeconds = g_pActionManager != nullptr ? g_pActionManager->m_frameLength : 1.0f / 60.0f;
    AdvanceClock(frameSeconds, GetTimeFactor());

    const uint32_t mode = g_pActionManager != nullptr ? g_pActionManager->m_gameMode : 0;
    const bool onlyKeepRunning = mode == 3 || mode == 4;
    bool refracts = false;
    for (CPtcInstance*& entry : m_liveTable) {
        CPtcInstance* p = entry;
        if (p == nullptr) continue;
        // Held instances are skipped before the finished test, so during modes 3 and 4 they are
        // not removed either.
        if (onlyKeepRunning && (p->m_insFlags & kPtcInsUpdatesInPause) == 0) continue;
        // Tested before the advance, so an instance flagged during its own advance keeps its slot,
        // and can still be drawn, until the next update.
        if ((p->m_insFlags & kPtcInsFinished) != 0) {
            DestroyEntry(entry);
            continue;
        }
        p->AdvanceTime(m_frameTicks);
        refracts = refracts || p->HasRefractionBody();
        // A cut-in that keeps running draws itself into its texture in every place right away.
        if (BothCutinBits(p)) {
            p->DrawMain(&m_view);
            p->DrawEntity(&m_view);
            p->DrawWaterMaskA(&m_view);
            p->DrawWaterMaskB(&m_view);
            p->DrawGlare(&m_view);
            p->DrawRefraction(&m_view);
            p->DrawLate(&m_view);
        }
    }
    // The copy that refraction reads is asked for only when an instance advanced in this frame has
    // a refraction body.
    if (refracts && g_pRenderTarget != nullptr) g_pRenderTarget->m_refractionCopy = 1;
}

// One node for each pass except the late one, which has no node here.
void CActionPtcMan::CreateDrawNode() {
    m_passNodes[0] = CDrawPtcOpaque::Create(this, nullptr, kPtcPassMaskOpaque, 1);
    m_passNodes[1] = CDrawPtcWaterMaskA::Create(this, nullptr, kPtcPassMaskWaterMaskA, 1);
    m_passNodes[2] = CDrawPtcWaterMaskB::Create(this, nullptr, kPtcPassMaskWaterMaskB, 1);
    m_passNodes[3] = CDrawPtcGlare::Create(this, nullptr, kPtcPassMaskGlare, 1);
    m_passNodes[4] = CDrawPtcRefraction::Create(this, nullptr, kPtcPassMaskRefraction, 1);
}

bool CActionPtcMan::AnyWaterMaskA() const {
    for (const CPtcInstance* p : m_liveTable)
        if (p != nullptr && p->HasWaterMaskA()) return true;
    return false;
}

bool CActionPtcMan::AnyWaterMaskB() const {
    for (const CPtcInstance* p : m_liveTable)
        if (p != nullptr && p->HasWaterMaskB()) return true;
    return false;
}

// Gathers the live instances of shown groups and sorts them by depth. The pairs carry table
// indices, so the live table must not change before they are turned back into pointers.
void CActionPtcMan::BuildDrawList() {
    Brix::keyed_pair pairs[kInstanceSlots];
    int32_t n = 0;
    const auto& c = m_view.camera;
    for (size_t i = 0; i < kInstanceSlots; ++i) {
        const CPtcInstance* p = m_liveTable[i];
        if (p == nullptr || !IsGroupShown(p) || BothCutinBits(p)) continue;
        const float* w = p->GetWorldMatrix();
        // The z of the instance's origin in camera space: its world translation times the third
        // column of the view matrix.
        const float depth = w[12] * c[0][2] + w[13] * c[1][2] + w[14] * c[2][2] + c[3][2];
        pairs[n++] = Brix::keyed_pair{uint32_t(i), depth};
    }
    SortByKey(pairs, n);
    for (int32_t k = 0; k < n; ++k) m_drawList[k] = m_liveTable[pairs[k].id];
    m_drawCount = n;
}

// Fills the camera part of a view. Without a current camera it returns early, and the view keeps
// the values of the last successful fill.
void CActionPtcMan::FillViewCamera(PtcViewParams* view, bool sideVectors) const {
    const CCameraBase* camera = ViewCamera();
    if (camera == nullptr || view == nullptr) return;
    const float* eye = camera->GetEye();
    const float* target = camera->GetTarget();
    for (int i = 0; i < 3; ++i) view->cameraPosition[i] = eye[i];
    view->cameraPosition[3] = 1.0f;
    // Points from the target to the eye, so against the way the camera looks.
    float d[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
    Normalise3(d);
    view->cameraDirection[0] = d[0];
    view->cameraDirection[1] = d[1];
    view->cameraDirection[2] = d[2];
    view->cameraDirection[3] = 0.0f;
    std::memcpy(view->camera, camera->m_view, sizeof view->camera);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) view->cameraTransposed[r][k] = view->camera[k][r];
    float rows[4][4] = {};
    std::memcpy(rows, view->cameraTransposed, sizeof rows);
    // Removing the translation leaves the rotation alone. Transposing a rotation inverts it, so
    // the quaternion describes the turn from camera space back to the world.
    rows[0][3] = rows[1][3] = rows[2][3] = 0.0f;
    rows[3][0] = rows[3][1] = rows[3][2] = 0.0f;
    rows[3][3] = 1.0f;
    const Vec4f q = QuatFromMatrix(rows);
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A zero quaternion is not stored; the view keeps its former one.
    if (n > 0.0f) {
        view->cameraQuat[0] = q.x / n;
        view->cameraQuat[1] = q.y / n;
        view->cameraQuat[2] = q.z / n;
        view->cameraQuat[3] = q.w / n;
    }
    if (sideVectors) SideVectors(view->camera, view->tilt, view->side);
}

namespace {
// Directional light 0 of light set 1 as a colour (lowest byte first), plus the ambient colour when asked.
void FillLightColour(float out[4], const CActLightManager& lights, bool ambient) {
    const uint32_t c = lights.GetDirLightColor(1, 0);
    const uint32_t a = ambient ? lights.GetAmbientColor(1) : 0u;
    // Light and ambient are added as bytes and held at 1: 200 + 100 is 300, which would be 1.18. A
    // colour of 0x00FF8040 alone gives about 0.25, 0.5 and 1.
    for (int i = 0; i < 3; ++i)
        out[i] = Clamp01(float(((c >> (8 * i)) & 0xFF) + ((a >> (8 * i)) & 0xFF)) / 255.0f);
    out[3] = 1.0f;
}
}  // namespace

// Prepares the frame's shared view, builds the draw list and draws the opaque pass. The passes
// after it use both as they are left here.
void CActionPtcMan::DrawOpaquePass() {
    m_flagWord &= ~(kFlagWordLight | kFlagWordSides);
    for (const CPtcInstance* p : m_liveTable) {
        if (p == nullptr) continue;
        if (p->HasTintedBody()) m_flagWord |= kFlagWordLight;
        if (p->HasUprightBody()) m_flagWord |= kFlagWordSides;
    }
    // Comes before the lighting, which turns its vectors with this camera, and before
    // BuildDrawList, which takes its depths from it. The side vectors are computed only when an
    // upright body is alive.
    FillViewCamera(&m_view, (m_flagWord & kFlagWordSides) != 0);
    if (const CActLightManager* lights = GetLightManager()) {
        if (m_flagWord & kFlagWordLight) FillLightColour(m_view.lightColour, *lights, false);
        float dir[4] = {0, 0, 0, 0}, unused[4] = {0, 0, 0, 0};
        lights->GetDirLightDir(1, 0, dir, unused);
        // Into camera space with the camera matrix's rotation.
        float l[3];
        for (int k = 0; k < 3; ++k) l[k] = dir[0] * m_view.camera[0][k] + dir[1] * m_view.camera[1][k] + dir[2] * m_view.camera[2][k];
        float e[3];
        for (int k = 0; k < 3; ++k)
            e[k] = m_view.cameraDirection[0] * m_view.camera[0][k] + m_view.cameraDirection[1] * m_view.camera[1][k] +
                   m_view.cameraDirection[2] * m_view.camera[2][k];
        // Both vectors are in camera space by now. The light's vector is subtracted from the
        // direction to the eye, and the normalised result is the half vector for highlights.
        float h[3] = {e[0] - l[0], e[1] - l[1], e[2] - l[2]};
        Normalise3(h);
        for (int k = 0; k < 3; ++k) {
            m_view.lightDirection[k] = l[k];
            m_view.halfVector[k] = h[k];
        }
        m_view.lightDirection[3] = m_view.halfVector[3] = 0.0f;
    }
    m_view.fade = 1.0f;
    // An override lasts for one frame: the request is used up here, but the view's flag stays set
    // for the later passes and is cleared by the next opaque pass without a request.
    if (m_overrideSet) {
        m_view.globalOverride[0] = m_overridePair[0];
        m_view.globalOverride[1] = m_overridePair[1];
        m_view.flags |= kPtcViewGlobalOverride;
        m_overrideSet = false;
    } else {
        m_view.flags &= ~kPtcViewGlobalOverride;
    }
    BuildDrawList();
    for (int32_t i = 0; i < m_drawCount; ++i)
        if (m_drawList[i] != nullptr) m_drawList[i]->DrawMain(&m_view);
}

void CActionPtcMan::DrawWaterMaskAPass() {
    vqd::gs_set_blend_mode(1);
    // Walks the list in the order the opaque pass built; entries of instances destroyed since then
    // are null.
    for (int32_t i = 0; i < m_drawCount; ++i)
        if (m_drawList[i] != nullptr) m_drawList[i]->DrawWaterMaskA(&m_view);
}

void CActionPtcMan::DrawWaterMaskBPass() {
    vqd::gs_set_blend_mode(1);
    for (int32_t i = 0; i < m_drawCount; ++i)
        if (m_drawList[i] != nullptr) m_drawList[i]->DrawWaterMaskB(&m_view);
}

void CActionPtcMan::DrawGlarePass() {
    vqd::gs_set_blend_mode(1);
    for (int32_t i = 0; i < m_drawCount; ++i)
        if (m_drawList[i] != nullptr) m_drawList[i]->DrawGlare(&m_view);
}

void CActionPtcMan::DrawRefractionPass() {
    vqd::gs_set_blend_mode(1);
    for (int32_t i = 0; i < m_drawCount; ++i)
        if (m_drawList[i] != nullptr) m_drawList[i]->DrawRefraction(&m_view);
}

// Ends the frame's drawing. The list is cleared even when nothing is drawn, so no pass draws
// anything more until BuildDrawList runs again.
void CActionPtcMan::DrawLatePass(int32_t flag) {
    ++(flag != 0 ? m_postPassDraws : m_postPassEmpties);
    vqd::gs_set_blend_mode(1);
    if (flag != 0)
        for (int32_t i = 0; i < m_drawCount; ++i)
            if (m_drawList[i] != nullptr) m_drawList[i]->DrawLate(&m_view);
    ClearDrawList();
}

// Draws one instance at once, outside the list and its passes. It works on a copy of the view, so
// the camera and light values filled in for this instance do not reach the shared one.
void CActionPtcMan::DrawInstanceImmediate(CPtcIns* instance) {
    if (instance == nullptr) return;
    ++m_immediateDraws;
    PtcViewParams view = m_view;
    CActLightManager* lights = GetLightManager();
    if (instance->HasLitBody() && lights != nullptr) {
        lights->BindStageDirLight();
        static constexpr uint32_t kLitBlock[4] = {65544u, 0u, 0xFFFFFFFFu, 0x00FFFFFFu};
        vqd::gs_set_color_block(kLitBlock);
    }
    if (instance->HasUprightBody()) FillViewCamera(&view, true);
    // Ambient light is added here, unlike in the opaque pass, which passes false.
    if (instance->HasTintedBody() && lights != nullptr) FillLightColour(view.lightColour, *lights, true);
    // The request is read but not used up, so the next opaque pass still applies it.
    if (m_overrideSet) {
        view.globalOverride[0] = m_overridePair[0];
        view.globalOverride[1] = m_overridePair[1];
        view.flags |= kPtcViewGlobalOverride;
    }
    // The instance is shown for this draw even if hidden, and its former state is put back
    // afterwards.
    const bool hidden = (instance->m_insFlags & kPtcInsHidden) != 0;
    instance->SetVisible(1);
    // The fades are computed from this view's camera position, before the draw.
    instance->ComputeFades(view.cameraPosition);
    instance->DrawEntity(&view);
    instance->SetVisible(hidden ? 0 : 1);
}

// Runs one of the manager's pass methods, and does nothing while the action manager or the
// particle manager does not exist.
void PtcRunPassLoop(void (CActionPtcMan::*loop)()) {
    if (g_pActionManager == nullptr) return;
    if (CActionPtcMan* manager = GetPtcManager()) (manager->*loop)();
}

void CActionPtcMan::NotePlayed(uint32_t id) {
    // Only the recent requests are kept: the record would otherwise grow for as long as the game runs.
    if (m_played.size() >= kPlayedKept) m_played.erase(m_played.begin(), m_played.begin() + kPlayedKept / 2);
    m_played.push_back(id);
}
