// The particle manager (action 35): the single owner of all particle effects. It loads the particle
// archives, keeps every loaded body in a fixed table, turns an effect id into a live instance, advances and
// retires the live instances each frame, sorts them for drawing and runs the pass loops its draw nodes call.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "src/ptc/ptc_body.h"
#include "src/ptc/ptc_draw_nodes.h"
#include "src/ptc/ptc_effect_element.h"
#include "src/ptc/ptc_file.h"
#include "src/ptc/ptc_id.h"
#include "src/ptc/ptc_instance.h"

#include "src/entity/entity_management_method.h"

constexpr int32_t kActionIdPtcMan = 35;
constexpr uint32_t kPtcEntityKind = 6;
// The game modes the manager updates in: 0, 1, 3, 4, 14, 15 and 20.
constexpr uint32_t kPtcManActionFlags = 0x10C01B;
constexpr int32_t kPtcDefaultHitId = 50960001;
// Instance groups the manager gives.
constexpr uint8_t kPtcGroupEffectElement = 17;
constexpr uint8_t kPtcGroupEntityReplay = 18;
constexpr uint8_t kPtcGroupHeatEffectElement = 19;
constexpr uint8_t kPtcGroupCutin = 21;

class CFileArchivePtc;
class CDrawBase;
class Human;
struct ArmsParameter;

class CActionPtcMan final : public EntityManagementMethod {
public:
    static constexpr size_t kBodySlots = 512;
    static constexpr size_t kInstanceSlots = 384;
    static constexpr int32_t kArchiveSlots = 16;
    static constexpr int32_t kCommonArchiveSlot = 0;
    static constexpr int32_t kAreaArchiveFirst = 3;
    static constexpr int32_t kAreaArchiveCount = 10;
    static constexpr int32_t kStageArchiveSlot = 14;
    static constexpr int32_t kStageArchiveCount = 16;
    static constexpr int32_t kOwnerSlots = 16;
    static constexpr uint8_t kNoOwnerGroup = 255;

    // Clears the tables and loads the common archive at once (its bodies are there before the first frame).
    CActionPtcMan(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionPtcMan() override;
    // Frees the common archive's loader; its bodies stay.
    void OnFirstFrame() override;

    // ---- the frame: clocks of the live instances, the draw list shared by the passes
    // Advances every live instance by this frame's ticks (1/3000 s, the fraction carried), destroys the
    // finished ones, draws the self-drawn cut-ins and asks for the scene copy when one refracts.
    void Update() override;
    // Adds a frame of `frameSeconds` at `speed` to the tick remainder; the whole ticks are this frame's.
    int32_t AdvanceClock(float frameSeconds, float speed);
    // The five pass nodes: main 0x400, water mask A 0x10000, B 0x20000, glare 0x2000, refraction 0x80000.
    void CreateDrawNode() override;
    float m_tickRemainder = 0.0f;
    int32_t m_frameTicks = 0;
    // The live instances of this frame whose group is shown and which the update does not draw itself, by
    // ascending view depth; rebuilt by the opaque pass and emptied by the late pass.
    void BuildDrawList();
    void ClearDrawList() { m_drawCount = 0; }
    CPtcInstance* m_drawList[kInstanceSlots] = {};
    int32_t m_drawCount = 0;
    PtcViewParams m_view;
    const PtcViewParams& GetViewParams() const { return m_view; }
    PtcViewParams* GetViewParamsForDraw() { return &m_view; }
    // The first particle pass: the frame's body needs, the camera and light of the view record, its fade and
    // override, the draw list, then the main draw of every listed instance.
    void DrawOpaquePass();
    // The other pass loops: blend mode 1, then the pass draw of every listed instance in list order.
    void DrawWaterMaskAPass();
    void DrawWaterMaskBPass();
    void DrawGlarePass();
    void DrawRefractionPass();
    // The late pass of the post effect: draws only when the flag is non-zero, and always empties the list.
    void DrawLatePass(int32_t flag);
    void RunPostPass(int32_t draw) { DrawLatePass(draw); }
    int32_t m_postPassDraws = 0;
    int32_t m_postPassEmpties = 0;
    void SetViewOverride(float first, float second) { SetOverridePair(first, second); }
    // Draws one instance at once with the current light and camera state (shown for the draw).
    void DrawInstanceImmediate(CPtcIns* instance);
    void DrawInstanceNow(CPtcIns* instance) { DrawInstanceImmediate(instance); }
    int32_t m_immediateDraws = 0;
    // Whether a live instance draws into water mask A (0) or B (1), read before passes 16 and 17.
    bool AnyWaterMaskA() const;
    bool AnyWaterMaskB() const;
    int32_t UsesWaterMask(int32_t mask) const {
        return mask == 0 ? int32_t(AnyWaterMaskA()) : mask == 1 ? int32_t(AnyWaterMaskB()) : 0;
    }
    // The view record's camera part from camera 1 (and the side vectors when asked).
    void FillViewCamera(PtcViewParams* view, bool sideVectors) const;

    // ---- archives: slot 0 common, 3-12 area archives, 14 stage archive
    CFileArchivePtc* m_archives[kArchiveSlots] = {};
    // Loads the area archives a comma-separated list of three-character codes names into slots 3-12 (a
    // repeated code is loaded once, at most ten); the index of the separator after the last code read, 0 for
    // a null or empty list. A code shorter than three characters ends the list.
    int32_t LoadAreaArchives(const char* list);
    // The archive list of the current arena battle, handed to LoadAreaArchives.
    int32_t LoadBattleArchives();
    // The list LoadBattleArchives loads (written to `out`, at most `size` - 1 characters).
    void BattleArchiveList(char* out, size_t size) const;
    // 1 once every area archive has loaded (their loaders are then freed), 0 while one still loads.
    int32_t ReleaseAreaArchives();
    // The stage's archive "data/effect/ptc_arc/q<name>.par" in slot 14; an index outside 0-15 loads nothing.
    void LoadStageArchive(int32_t index);
    // 1 when slot 14 is empty or its loader has finished (it is then freed), 0 while it still loads.
    int32_t ReleaseStageArchive();
    // Destroys the stage archive's bodies (group 14), then its loader.
    void UnloadStageParticles();
    void DropStageSources() { UnloadStageParticles(); }
    static const char* StageArchiveName(int32_t index);
    // Replaces the loader of a slot by one for `path`; a slot outside 0-15 or a null path loads nothing.
    void LoadArchive(int32_t slot, const char* path, uint32_t heapCategory, bool asynchronous);
    void DropArchive(int32_t slot);
    void DropAllArchives();
    void SetTextureFolder(const char* folder) {
        const char* d = folder != nullptr ? folder : "";
        const size_t n = strnlen(d, sizeof m_dataDirectory - 1);
        std::memcpy(m_dataDirectory, d, n);
        m_dataDirectory[n] = '\0';
    }
    const char* GetTextureFolder() const { return m_dataDirectory; }
    void SetDataDirectory(const char* directory) { SetTextureFolder(directory); }

    // ---- body table
    // Builds a body from a "pib" member of `size` bytes into the first free entry of the body table, marked
    // loaded and tagged with the group byte; a duplicate id, bad data or a full table adds nothing.
    void AddBody(const void* buffer, uint32_t size, uint8_t group);
    void AddSource(const void* buffer, uint32_t size, uint8_t ownerKind) {
        if (buffer == nullptr) return;
        ++m_sourcesAdded;
        m_lastOwnerKind = ownerKind;
        AddBody(buffer, size, ownerKind);
    }
    // Reads a "pcd" member's sections.
    void AddPcdData(const void* buffer, uint32_t size) {
        if (buffer == nullptr) return;
        ++m_pcdAdded;
        m_selection.Load(static_cast<const uint8_t*>(buffer), size);
    }
    // Bodies of a group, all but the common ones (group 0), all but common and stage data (0, 1), or all.
    // Live instances that use a body to be destroyed are killed first, so that none draws a freed body.
    void UnloadBodiesWhere(bool (*doomed)(const CPtcBody&, int32_t), int32_t group);
    void UnloadAllBodies() {
        UnloadBodiesWhere([](const CPtcBody&, int32_t) { return true; }, 0);
    }
    void UnloadBodyGroup(int32_t group) { UnloadSourceGroup(group); }
    void UnloadSourceGroup(int32_t group) {
        m_unloadedGroup = group;
        ++m_groupUnloads;
        UnloadBodiesWhere([](const CPtcBody& b, int32_t g) { return b.group == g; }, group);
    }
    void UnloadBodiesExceptCommon() {
        ++m_exceptCommonUnloads;
        UnloadBodiesWhere([](const CPtcBody& b, int32_t) { return b.group != 0; }, 0);
    }
    void UnloadBodiesExceptCommonAndStage() {
        ++m_exceptCommonAndStageUnloads;
        UnloadBodiesWhere([](const CPtcBody& b, int32_t) { return b.group > 1; }, 0);
    }
    // Puts a body in the first free entry; false when the table is full.
    bool PutBody(CPtcBody* body);
    void RemoveBodyAt(int32_t index);
    void RemoveBody(CPtcBody* body);
    // Bodies waiting to be destroyed until their own file has finished loading.
    CPtcBody* m_deferred[kBodySlots] = {};
    void DeferBodyDestroy(CPtcBody* body);
    void SweepDeferred();
    // Zeroes every table without destroying anything.
    void ClearTables();

    // ---- particle data: the body table, the selection tables and the id rules
    CPtcBody* m_bodies[kBodySlots] = {};
    CPtcSelectionTables m_selection;
    // The body, or null; null for a body id no slot holds.
    CPtcBody* FindBody(int32_t id) const {
        for (CPtcBody* b : m_bodies)
            if (b != nullptr && b->id == id) return b;
        return nullptr;
    }
    // The first loaded body with the id, or null.
    CPtcBody* FindLoadedBody(int32_t id) const {
        for (CPtcBody* b : m_bodies)
            if (b != nullptr && b->id == id && (b->flags & kPtcBodyLoaded) != 0) return b;
        return nullptr;
    }
    // A body from "pib" member data (textures from the data folder); null for a duplicate id or bad data.
    CPtcBody* LoadBody(const uint8_t* data, size_t size) {
        return PtcLoadBody(
            data, size, m_dataDirectory,
            [](void* self, int32_t id) { return static_cast<CActionPtcMan*>(self)->FindBody(id) != nullptr; }, this);
    }
    bool LoadSelectionTables(const uint8_t* data, size_t size) { return m_selection.Load(data, size); }
    int32_t ResolveId(int32_t id, const PtcSelectContext* context, bool sideEffects) const {
        return m_selection.ResolveId(id, context, sideEffects, *m_selectWorldInUse);
    }
    int32_t ExpandSet(int32_t id, int32_t out[kPtcSetComponents]) const { return m_selection.ExpandSet(id, out); }
    int32_t FindSelectionIndex(int32_t section, int32_t id) const { return m_selection.FindSelectionIndex(section, id); }
    int32_t ResolveAttributeId(int32_t record, int32_t column, int32_t alternative, const PtcSelectContext* context,
                               bool sideEffects) const {
        return m_selection.ResolveAttributeId(record, column, alternative, context, sideEffects, *m_selectWorldInUse);
    }
    static int32_t ParticleIdFromName(const char* name) { return ::ParticleIdFromName(name); }
    static bool IsTargetTypeOne(int32_t id, const PtcSelectContext* context) {
        return CPtcSelectionTables::IsTargetTypeOne(id, context);
    }
    // The world at the spawn position: the ground under the matrix-stack position, the stage's range checks
    // and its water ripples.
    PtcSelectWorld m_selectWorld;
    // The world the selection asks (the manager's own unless a caller installs another).
    const PtcSelectWorld* m_selectWorldInUse = &m_selectWorld;
    // The loaded sources an id stands for: the id resolved for the context, expanded into its set's members
    // (a plain id is its own member), the first loaded body of each member; their number. outId receives the
    // resolved id, or -1 when it is the id itself; outSet receives the resolved id, or -1 when it expands to
    // nothing but itself.
    int32_t CollectParticleSources(CPtcBody* out[kPtcSetComponents], int32_t id, const PtcSelectContext* context,
                                   bool sideEffects, int32_t* outId, int32_t* outSet) const;
    // Copies the raw times, start delays, body matrices and scales of the instance's set into it; nothing
    // when no set has the instance's set id.
    void ApplySetBlocks(CPtcIns* instance) const {
        const PtcSetRecord* set =
            instance != nullptr && instance->m_setId != -1 ? m_selection.FindSet(instance->m_setId) : nullptr;
        if (set == nullptr) return;
        instance->SetRawTimes(set->rawTimes);
        instance->SetStartDelays(set->startDelays);
        instance->SetBodyMatrices(set->matrices);
        instance->SetBodyScales(set->scales);
    }
    // The largest body end time of the id's bodies (no context, no side effects); 0 when none.
    int32_t GetDuration(int32_t id) const;
    // True when the id resolves to at least one body and every one of them is loaded.
    bool IsLoaded(int32_t id) const;
    // True when some body the id resolves to loops.
    bool IsAnyBodyLooping(int32_t id) const;
    // The length of effect `id` in ticks, as a float.
    float GetEffectLength(uint32_t id) const { return float(GetDuration(int32_t(id))); }

    // ---- spawning and playing: every operation answers the instance or null
    // A stopped instance of the id's loaded bodies in the first free live entry; null when the table is
    // full, the id resolves to nothing or none of its components has a loaded body.
    CPtcInstance* Spawn(int32_t id, const PtcSelectContext* context, const void* owner = nullptr);
    // Spawn without context; the stack matrix; playing; lights. The owner is remembered for its holder.
    CPtcInstance* Play(uint32_t id, const void* owner = nullptr) { return PlayFor(id, nullptr, owner); }
    CPtcInstance* PlayWithParam(uint32_t id, int32_t group) {
        CPtcInstance* p = Play(id);
        if (p != nullptr) {
            p->m_group = uint8_t(group);
            p->m_startParam = group;
        }
        return p;
    }
    CPtcInstance* PlayFor(uint32_t id, const PtcSelectContext* context, const void* owner = nullptr);
    CPtcInstance* PlayForInGroup(uint32_t id, const PtcSelectContext* context, int32_t group) {
        CPtcInstance* p = PlayFor(id, context);
        if (p != nullptr) p->m_group = uint8_t(group);
        return p;
    }
    CPtcInstance* PlayWithMatrix(uint32_t id, const float matrix[16]) { return PlayWithMatrixFor(id, matrix, nullptr); }
    CPtcInstance* PlayWithMatrixInGroup(uint32_t id, const float matrix[16], int32_t group) {
        CPtcInstance* p = PlayWithMatrix(id, matrix);
        if (p != nullptr) p->m_group = uint8_t(group);
        return p;
    }
    CPtcInstance* PlayWithMatrixFor(uint32_t id, const float matrix[16], const PtcSelectContext* context);
    CPtcInstance* PlayWithMatrixForInGroup(uint32_t id, const float matrix[16], const PtcSelectContext* context,
                                           int32_t group) {
        CPtcInstance* p = PlayWithMatrixFor(id, matrix, context);
        if (p != nullptr) p->m_group = uint8_t(group);
        return p;
    }
    // Plays an effect that follows a matrix (translation in 12-14); null when nothing plays.
    CPtcInstance* PlayAttached(uint32_t id, const float matrix[16]) { return PlayWithMatrix(id, matrix); }
    // A cut-in: drawn into its own texture of the given size with a camera at the distance; never culled,
    // group 21, kept running in the pause states when asked.
    CPtcInstance* PlayCutin(uint32_t id, int32_t width, int32_t height, float distance, int32_t keepRunning);
    // An effect-file particle element started at time position t (seconds) for the context.
    CPtcInstance* PlayFromEffectRecord(float t, const PtcEffectElement& element, const PtcSelectContext* context);
    // The element again each frame for an instance attached to a moving parent (its matrix on the stack).
    void FollowInstance(CPtcIns* instance, const PtcEffectElement& element);
    // The ground effect of a surface attribute (record 0 or 1 by the row flag) at the matrix-stack position.
    CPtcInstance* PlayGroundEffect(uint32_t attribute, int32_t rowFlag);
    // The default hit effect at a position, turned to the direction; the object's own hit effect when its
    // parameters enable one.
    CPtcInstance* PlayDefaultHit(const float position[3], const float direction[3], const ArmsParameter* object);
    // The timeline elements' particles as the effect players hand them over: the element's bytes (id at 4,
    // flags at 8) with the emitters advanced by an age, and the bytes again each frame. A selection id
    // resolves for the human when it is a fighter (its answers), else without one; the human owns the
    // instance.
    CPtcInstance* SpawnAged(float age, const uint8_t* kind, uint32_t kindSize, const Human* human);
    // The timeline element's bytes again for a live instance (id at 4, flags at 8): it follows its parent,
    // whose matrix the caller has put on the matrix stack, as the element's placement flags ask.
    void UpdateInstance(CPtcInstance* instance, const uint8_t* kind, uint32_t kindSize) {
        PtcEffectElement element;
        if (instance == nullptr || !PtcReadEffectElement(kind, kindSize, &element)) return;
        instance->m_kindFlags = element.flags;
        ++instance->m_kindUpdates;
        FollowInstance(instance, element);
    }
    // Plays an effect beside another instance (placed where it is).
    CPtcInstance* PlayAttached(uint32_t id, const CPtcInstance* attachTo) {
        CPtcInstance* p = Play(id, nullptr);
        if (p != nullptr && attachTo != nullptr) {
            p->m_attachedTo = attachTo;
            p->SetMatrix(attachTo->GetWorldMatrix());
        }
        return p;
    }

    // ---- killing, groups and queries
    // Releases the instance's attachments, takes it out of the registry's active list and destroys it.
    void Kill(CPtcIns* instance);
    void DeleteInstance(CPtcIns* instance) { Kill(instance); }
    void Stop(CPtcIns* instance) { Kill(instance); }
    // Destroys every live instance and empties the owner table.
    void KillAll();
    void KillGroup(int32_t group) {
        m_killedGroup = group;
        ++m_groupKills;
        KillWhere([](const CPtcInstance& p, int32_t g) { return p.m_group == g; }, group);
    }
    // Destroys every live instance whose group is not 1-16 (the placed sets stay).
    void KillUngrouped() {
        ++m_ungroupedKills;
        KillWhere([](const CPtcInstance& p, int32_t) { return p.m_group < 1 || p.m_group > 16; }, 0);
    }
    void KillWhere(bool (*doomed)(const CPtcInstance&, int32_t), int32_t group);
    template <class Doomed>
    void KillIf(Doomed doomed) {
        for (CPtcInstance*& entry : m_liveTable)
            if (entry != nullptr && doomed(static_cast<const CPtcInstance&>(*entry))) DestroyEntry(entry);
    }
    int32_t m_killedGroup = -1;
    int32_t m_groupKills = 0;

    // ---- owners of placed particle sets: the owner at index i gives its instances group i + 1
    const void* m_owners[kOwnerSlots] = {};
    // The owner's group, adding it in the first free entry when absent; 255 when the table is full.
    uint8_t RegisterOwner(const void* owner);
    // The owner's group; 255 when absent.
    uint8_t FindOwner(const void* owner) const;
    // Kills the owner's group and frees its entry; nothing for an owner not in the table.
    void ReleaseOwner(const void* owner);
    // Plays the looping effects of the stage's placed-set data (converted in place once), each under the
    // data's owner group with a random start phase; the group is then hidden until the stage shows it.
    // Data too short for the records it counts plays nothing (false).
    bool PlayPlacedSet(uint8_t* data, size_t size);

    // ---- hidden and frozen groups (groups 0-29 can be hidden; bit g + 2 of the flag word)
    uint32_t m_flagWord = 0;
    void SetGroupHidden(int32_t show, int32_t group) {
        if (group < 0 || group >= 30) return;
        const uint32_t bit = 1u << (group + 2);
        m_flagWord = show != 0 ? (m_flagWord & ~bit) : (m_flagWord | bit);
    }
    void SetOwnerHidden(int32_t show, const void* owner) {
        const uint8_t g = FindOwner(owner);
        if (g != kNoOwnerGroup) SetGroupHidden(show, g);
    }
    void SetAllOwnersHidden(int32_t show) {
        for (int32_t i = 0; i < kOwnerSlots; ++i)
            if (m_owners[i] != nullptr) SetGroupHidden(show, i + 1);
    }
    bool IsGroupShown(const CPtcIns* instance) const {
        if (instance == nullptr) return false;
        const int32_t g = instance->m_group;
        return g >= 30 || (m_flagWord & (1u << (g + 2))) == 0;
    }
    void SetGroupFrozen(int32_t flag, int32_t group) {
        for (CPtcInstance* p : m_liveTable)
            if (p != nullptr && p->m_group == group)
                p->m_insFlags = flag != 0 ? (p->m_insFlags | kPtcInsFrozen) : (p->m_insFlags & ~kPtcInsFrozen);
    }
    void SetAllFrozen(int32_t flag) {
        for (CPtcInstance* p : m_liveTable)
            if (p != nullptr) p->m_insFlags = flag != 0 ? (p->m_insFlags | kPtcInsFrozen) : (p->m_insFlags & ~kPtcInsFrozen);
    }
    // The n-th live instance (in table order) spawned with the id; null when there are fewer.
    CPtcInstance* FindInstanceById(uint32_t id, int32_t n) const {
        for (CPtcInstance* p : m_liveTable)
            if (p != nullptr && p->m_effectId == id && n-- == 0) return p;
        return nullptr;
    }
    int32_t CountInstancesById(uint32_t id) const { return CountLive(id); }
    int32_t CountLive(uint32_t id) const {
        int32_t n = 0;
        for (const CPtcInstance* p : m_liveTable) n += p != nullptr && p->m_effectId == id ? 1 : 0;
        return n;
    }
    size_t LiveCount() const { return size_t(m_liveCount); }
    // Live entry i (0-383), or null.
    CPtcInstance* LiveAt(size_t i) const { return i < kInstanceSlots ? m_liveTable[i] : nullptr; }

    // ---- entity management: recorded particle entities
    uint32_t GetEntityKind() override { return kPtcEntityKind; }
    Entity* CreateEntity(PlacementRecord* record) override;
    // The same from a record's payload bytes; null when the payload does not hold its fields.
    CPtcInstance* CreateEntityFromPayload(const uint8_t* payload, size_t size);
    int32_t DeleteEntity(Entity* entity) override;
    int32_t DeleteAllEntities() override;

    int32_t m_exceptCommonUnloads = 0;
    int32_t m_exceptCommonAndStageUnloads = 0;
    int32_t m_ungroupedKills = 0;
    // Bits of particle groups that may not spawn (heat actions set and clear some).
    uint32_t m_suppression = 0;
    int32_t m_killAllCalls = 0;
    int32_t m_unloadedGroup = -1;
    int32_t m_groupUnloads = 0;
    // The placed-set data a stage-data block ("PTCIOE") has handed over: registered (at most 16 at once;
    // false when full or absent), removed, and switched on or off with its block. The sets themselves play
    // under their owner groups (PlayPlacedSet, SetOwnerHidden, ReleaseOwner).
    bool RegisterEmitterData(const void* data) {
        if (data == nullptr) return false;
        for (EmitterData& e : m_emitters)
            if (e.data == nullptr) {
                e = EmitterData{data, true};
                return true;
            }
        return false;
    }
    void UnregisterEmitterData(const void* data) {
        for (EmitterData& e : m_emitters)
            if (data != nullptr && e.data == data) e = EmitterData{};
    }
    void SetEmitterDataActive(const void* data, bool on) {
        for (EmitterData& e : m_emitters)
            if (data != nullptr && e.data == data) e.active = on;
    }
    bool HasEmitterData(const void* data) const {
        for (const EmitterData& e : m_emitters)
            if (data != nullptr && e.data == data) return true;
        return false;
    }
    bool IsEmitterDataActive(const void* data) const {
        for (const EmitterData& e : m_emitters)
            if (data != nullptr && e.data == data) return e.active;
        return false;
    }

    CPtcInstance* m_liveTable[kInstanceSlots] = {};
    int32_t m_liveCount = 0;
    // The ids callers asked to play, in order (the most recent 2048 to 4096 of them).
    static constexpr size_t kPlayedKept = 4096;
    std::vector<uint32_t> m_played;
    void NotePlayed(uint32_t id);
    int32_t m_released = 0;

    char m_dataDirectory[260] = {};
    int32_t m_sourcesAdded = 0;
    int32_t m_pcdAdded = 0;
    uint8_t m_lastOwnerKind = 0;
    struct EmitterData {
        const void* data = nullptr;
        bool active = false;
    };
    static constexpr size_t kEmitterDataSlots = 16;
    EmitterData m_emitters[kEmitterDataSlots] = {};

    // The override pair the timelines set, and the flag that tells it is set.
    void SetOverridePair(float first, float second) {
        m_overridePair[0] = first;
        m_overridePair[1] = second;
        m_overrideSet = true;
    }
    float m_overridePair[2] = {};
    bool m_overrideSet = false;
    // Whether a body the particle id stands for (the id itself, or the components of the set it names) is
    // still loading its own particle file.
    bool IsSourceLoading(uint32_t id) const;
    int32_t m_kills = 0;
    // The five pass nodes made by CreateDrawNode (owned by the action's draw list).
    CDrawBase* m_passNodes[5] = {};

private:
    // Destroys a live entry's instance as Kill does and frees the entry.
    void DestroyEntry(CPtcInstance*& entry);
    // Starts a spawned instance: playing and lights.
    CPtcInstance* Start(CPtcInstance* p);
};

using CDrawPtcOpaque = CDrawPtcPass<&CActionPtcMan::DrawOpaquePass, 1>;
using CDrawPtcGlare = CDrawPtcPass<&CActionPtcMan::DrawGlarePass, 7>;
using CDrawPtcWaterMaskA = CDrawPtcPass<&CActionPtcMan::DrawWaterMaskAPass, 0>;
using CDrawPtcWaterMaskB = CDrawPtcPass<&CActionPtcMan::DrawWaterMaskBPass, 0>;
using CDrawPtcRefraction = CDrawPtcPass<&CActionPtcMan::DrawRefractionPass, 0>;

CActionBase* GetActionById(int32_t id);
// The live particle manager (action 35), or null.
inline CActionPtcMan* GetPtcManager() { return dynamic_cast<CActionPtcMan*>(GetActionById(kActionIdPtcMan)); }
