// The particle manager (action 35): particle sources made from "pib" data and the "pcd" sections, with the
// folder their textures are looked up in.
// Minimal for now: the manager keeps the data folder it was given and counts what it received; played
// effects are instances that record what they are told, and every id played is kept in order.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "src/ptc/ptc_body.h"
#include "src/ptc/ptc_file.h"
#include "src/ptc/ptc_id.h"
#include "src/ptc/ptc_instance.h"

#include "src/entity/entity_management_method.h"

constexpr int32_t kActionIdPtcMan = 35;

class CFileArchivePtc;

class CActionPtcMan final : public EntityManagementMethod {
public:
    using EntityManagementMethod::EntityManagementMethod;
    static constexpr size_t kBodySlots = 512;
    static constexpr size_t kInstanceSlots = 384;
    // ---- the frame: clocks of the live instances, the draw list shared by the passes
    // Advances every live instance by this frame's ticks (1/3000 s, the fraction carried), destroys the
    // finished ones and asks for the scene copy when one refracts.
    void Update() override;
    // Adds a frame of `frameSeconds` at `speed` to the tick remainder; the whole ticks are this frame's.
    int32_t AdvanceClock(float frameSeconds, float speed);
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
    // The first particle pass: the frame's body needs, the view record's fade and override, the draw list.
    void DrawOpaquePass();
    // The late pass of the post effect: draws only when the flag is non-zero, and always empties the list.
    // Minimal for now (particle pass draws): nothing is drawn yet; the drawing calls are counted.
    void DrawLatePass(int32_t flag) {
        ++(flag != 0 ? m_postPassDraws : m_postPassEmpties);
        ClearDrawList();
    }
    void RunPostPass(int32_t draw) { DrawLatePass(draw); }
    int32_t m_postPassDraws = 0;
    int32_t m_postPassEmpties = 0;
    void SetViewOverride(float first, float second) { SetOverridePair(first, second); }
    // Whether a live instance draws into water mask A (0) or B (1), read before passes 16 and 17.
    bool AnyWaterMaskA() const {
        for (const CPtcInstance* p : m_live)
            if (p->HasWaterMaskA()) return true;
        return false;
    }
    bool AnyWaterMaskB() const {
        for (const CPtcInstance* p : m_live)
            if (p->HasWaterMaskB()) return true;
        return false;
    }
    int32_t UsesWaterMask(int32_t mask) const {
        return mask == 0 ? int32_t(AnyWaterMaskA()) : mask == 1 ? int32_t(AnyWaterMaskB()) : 0;
    }
    void SetDataDirectory(const char* directory) {
        const char* d = directory != nullptr ? directory : "";
        const size_t n = strnlen(d, sizeof m_dataDirectory - 1);
        std::memcpy(m_dataDirectory, d, n);
        m_dataDirectory[n] = '\0';
    }
    // Builds a body from a "pib" member of `size` bytes into the first free slot of the body table, marked
    // loaded and tagged with the owner kind as its group; a duplicate id or bad data adds nothing.
    void AddSource(const void* buffer, uint32_t size, uint8_t ownerKind) {
        if (buffer == nullptr) return;
        ++m_sourcesAdded;
        m_lastOwnerKind = ownerKind;
        CPtcBody* body = LoadBody(static_cast<const uint8_t*>(buffer), size);
        if (body == nullptr) return;
        for (CPtcBody*& slot : m_bodies)
            if (slot == nullptr) {
                body->flags |= kPtcBodyLoaded;
                body->group = ownerKind;
                slot = body;
                return;
            }
        delete body;
    }
    // Reads a "pcd" member's sections.
    void AddPcdData(const void* buffer, uint32_t size) {
        if (buffer == nullptr) return;
        ++m_pcdAdded;
        m_selection.Load(static_cast<const uint8_t*>(buffer), size);
    }

    ~CActionPtcMan() override {
        DropAllArchives();
        for (CPtcInstance* p : m_live) {
            RaiseEntityLifecycleCounter();
            delete p;
        }
        m_live.clear();
        for (CPtcBody*& body : m_bodies) {
            delete body;
            body = nullptr;
        }
        for (CPtcBody*& body : m_deferred) {
            delete body;
            body = nullptr;
        }
    }

    // ---- archives: slot 0 common, 3-12 area archives, 14 stage archive
    static constexpr int32_t kArchiveSlots = 16;
    static constexpr int32_t kAreaArchiveFirst = 3;
    static constexpr int32_t kAreaArchiveCount = 10;
    CFileArchivePtc* m_archives[kArchiveSlots] = {};
    // Loads the area archives a comma-separated list of three-character codes names into slots 3-12 (a
    // repeated code is loaded once, at most ten); the index of the separator after the last code read, 0 for
    // a null or empty list. A code shorter than three characters ends the list.
    int32_t LoadAreaArchives(const char* list);
    // 1 once every area archive has loaded (their loaders are then freed), 0 while one still loads.
    int32_t ReleaseAreaArchives();
    // Replaces the loader of a slot by one for `path`; a slot outside 0-15 or a null path loads nothing.
    void LoadArchive(int32_t slot, const char* path, uint32_t heapCategory, bool asynchronous);
    void DropArchive(int32_t slot);
    void DropAllArchives();

    // ---- body table upkeep
    // Bodies of a group, all but the common ones (group 0), all but common and stage data (0, 1), or all.
    // Live instances that use a body to be destroyed are killed first, so that none draws a freed body.
    void UnloadBodiesWhere(bool (*doomed)(const CPtcBody&, int32_t), int32_t group);
    void UnloadAllBodies() {
        UnloadBodiesWhere([](const CPtcBody&, int32_t) { return true; }, 0);
    }
    // Puts a body in the first free entry; false when the table is full.
    bool PutBody(CPtcBody* body);
    void RemoveBodyAt(int32_t index);
    void RemoveBody(CPtcBody* body);
    // Bodies waiting to be destroyed until their own file has finished loading.
    CPtcBody* m_deferred[kBodySlots] = {};
    void DeferBodyDestroy(CPtcBody* body);
    void SweepDeferred();

    // ---- particle data: the body table, the selection tables and the id rules
    CPtcBody* m_bodies[kBodySlots] = {};
    CPtcSelectionTables m_selection;
    // The body, or null; null for a body id no slot holds.
    CPtcBody* FindBody(int32_t id) const {
        for (CPtcBody* b : m_bodies)
            if (b != nullptr && b->id == id) return b;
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
        return m_selection.ResolveId(id, context, sideEffects, m_selectWorld);
    }
    int32_t ExpandSet(int32_t id, int32_t out[kPtcSetComponents]) const { return m_selection.ExpandSet(id, out); }
    int32_t FindSelectionIndex(int32_t section, int32_t id) const { return m_selection.FindSelectionIndex(section, id); }
    int32_t ResolveAttributeId(int32_t record, int32_t column, int32_t alternative, const PtcSelectContext* context,
                               bool sideEffects) const {
        return m_selection.ResolveAttributeId(record, column, alternative, context, sideEffects, m_selectWorld);
    }
    static int32_t ParticleIdFromName(const char* name) { return ::ParticleIdFromName(name); }
    static bool IsTargetTypeOne(int32_t id, const PtcSelectContext* context) {
        return CPtcSelectionTables::IsTargetTypeOne(id, context);
    }
    PtcSelectWorld m_selectWorld;
    // The loaded bodies an id stands for (its resolution, then its set's components that are loaded);
    // their number. setId receives the set id when the id expanded to a set of other ids.
    int32_t CollectBodies(int32_t id, CPtcBody* out[kPtcSetComponents], int32_t* setId) const {
        *setId = -1;
        const int32_t resolved = ResolveId(id, nullptr, true);
        if (resolved == -1) return 0;
        int32_t components[kPtcSetComponents];
        const int32_t count = ExpandSet(resolved, components);
        if (count > 0 && components[0] != resolved) *setId = resolved;
        int32_t n = 0;
        for (int32_t k = 0; k < count; ++k)
            if (CPtcBody* b = FindBody(components[k])) out[n++] = b;
        return n;
    }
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

    // Spawns and starts effect `id` (owned by `owner` when given); null when no slot is free.
    CPtcInstance* Play(uint32_t id, const void* owner = nullptr) {
        m_played.push_back(id);
        if (m_live.size() >= kInstanceSlots) return nullptr;
        m_live.reserve(kInstanceSlots);
        CPtcBody* bodies[kPtcSetComponents] = {};
        int32_t setId = -1;
        const int32_t n = CollectBodies(static_cast<int32_t>(id), bodies, &setId);
        RaiseEntityLifecycleCounter();
        auto* p = new CPtcInstance(id, owner, bodies, n);
        m_live.push_back(p);
        p->m_setId = setId;
        ApplySetBlocks(p);
        p->RandomizeStartDelays();
        p->m_insFlags |= kPtcInsPlaying;
        p->StartLights();
        return p;
    }
    // Spawns and starts effect `id` with a start parameter (ground dust passes 19 while a heat action plays,
    // else 0). Minimal for now (particles): the parameter is kept on the instance.
    CPtcInstance* PlayWithParam(uint32_t id, int32_t startParam) {
        CPtcInstance* p = Play(id);
        if (p != nullptr) p->m_startParam = startParam;
        return p;
    }
    // Plays an effect that follows a matrix (column-major, translation in 12-14); null when no slot is free.
    CPtcInstance* PlayAttached(uint32_t id, const float matrix[16]) {
        CPtcInstance* p = Play(id);
        if (p != nullptr) p->SetMatrix(matrix);
        return p;
    }
    // The length of effect `id` in the effect's own time units (3000 to a second). Minimal for now (waits on
    // the particle subsystem): one length for every effect, settable.
    float GetEffectLength(uint32_t /*id*/) const { return m_effectLength; }
    float m_effectLength = 0.0f;
    // Draws one instance at once with the current light and camera state. Minimal for now (particles): the
    // draws are counted.
    void DrawInstanceNow(const CPtcInstance* instance) {
        if (instance != nullptr) ++m_immediateDraws;
    }
    int32_t m_immediateDraws = 0;
    // Stops an instance (it is released at once here).
    void Stop(CPtcInstance* instance) { DeleteInstance(instance); }
    // Releases an instance the manager made (its weak references then read null).
    void DeleteInstance(CPtcInstance* instance) {
        for (size_t i = 0; i < m_live.size(); ++i) {
            if (m_live[i] != instance) continue;
            m_live.erase(m_live.begin() + static_cast<std::ptrdiff_t>(i));
            RaiseEntityLifecycleCounter();
            delete instance;
            ++m_released;
            return;
        }
    }
    // Destroys every live particle instance and empties the owner table.
    void KillAll() {
        for (CPtcInstance* p : m_live) {
            RaiseEntityLifecycleCounter();
            delete p;
        }
        m_released += int32_t(m_live.size());
        m_live.clear();
        for (const void*& owner : m_owners) owner = nullptr;
        ++m_killAllCalls;
    }
    // Destroys every live instance `doomed` picks (given the group argument).
    void KillWhere(bool (*doomed)(const CPtcInstance&, int32_t), int32_t group);
    template <class Doomed>
    void KillIf(Doomed doomed) {
        for (size_t i = 0; i < m_live.size();) {
            CPtcInstance* p = m_live[i];
            if (!doomed(static_cast<const CPtcInstance&>(*p))) {
                ++i;
                continue;
            }
            m_live.erase(m_live.begin() + static_cast<std::ptrdiff_t>(i));
            RaiseEntityLifecycleCounter();
            delete p;
            ++m_released;
        }
    }
    // Destroys every loaded body of a group (instances that use one are killed first).
    void UnloadSourceGroup(int32_t group) {
        m_unloadedGroup = group;
        ++m_groupUnloads;
        UnloadBodiesWhere([](const CPtcBody& b, int32_t g) { return b.group == g; }, group);
    }
    // Destroys the live instances of a particle group.
    void KillGroup(int32_t group) {
        m_killedGroup = group;
        ++m_groupKills;
        KillWhere([](const CPtcInstance& p, int32_t g) { return p.m_group == g; }, group);
    }
    int32_t m_killedGroup = -1;
    int32_t m_groupKills = 0;
    // The mission system's unloads between game phases.
    void UnloadBodyGroup(int32_t group) { UnloadSourceGroup(group); }
    void UnloadBodiesExceptCommon() {
        ++m_exceptCommonUnloads;
        UnloadBodiesWhere([](const CPtcBody& b, int32_t) { return b.group != 0; }, 0);
    }
    void UnloadBodiesExceptCommonAndStage() {
        ++m_exceptCommonAndStageUnloads;
        UnloadBodiesWhere([](const CPtcBody& b, int32_t) { return b.group > 1; }, 0);
    }
    // Destroys every live instance whose group is not 1-16 (the placed sets stay).
    void KillUngrouped() {
        ++m_ungroupedKills;
        KillWhere([](const CPtcInstance& p, int32_t) { return p.m_group < 1 || p.m_group > 16; }, 0);
    }

    // ---- owners of placed particle sets: the owner at index i gives its instances group i + 1
    static constexpr int32_t kOwnerSlots = 16;
    static constexpr uint8_t kNoOwnerGroup = 255;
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
        for (CPtcInstance* p : m_live)
            if (p->m_group == group) p->m_insFlags = flag != 0 ? (p->m_insFlags | kPtcInsFrozen) : (p->m_insFlags & ~kPtcInsFrozen);
    }
    void SetAllFrozen(int32_t flag) {
        for (CPtcInstance* p : m_live)
            p->m_insFlags = flag != 0 ? (p->m_insFlags | kPtcInsFrozen) : (p->m_insFlags & ~kPtcInsFrozen);
    }
    // The n-th live instance (in table order) spawned with the id; null when there are fewer.
    CPtcInstance* FindInstanceById(uint32_t id, int32_t n) const {
        for (CPtcInstance* p : m_live)
            if (p->m_effectId == id && n-- == 0) return p;
        return nullptr;
    }
    int32_t CountInstancesById(uint32_t id) const { return CountLive(id); }
    int32_t m_exceptCommonUnloads = 0;
    int32_t m_exceptCommonAndStageUnloads = 0;
    int32_t m_ungroupedKills = 0;
    // Bits of particle groups that may not spawn (heat actions set and clear some).
    uint32_t m_suppression = 0;
    int32_t m_killAllCalls = 0;
    int32_t m_unloadedGroup = -1;
    int32_t m_groupUnloads = 0;
    // The stage's particle archive name (a stage-data block sets the empty name before it registers).
    void SetStageArchiveName(const char* name) {
        const char* n = name != nullptr ? name : "";
        const size_t len = strnlen(n, sizeof m_stageArchiveName - 1);
        std::memcpy(m_stageArchiveName, n, len);
        m_stageArchiveName[len] = '\0';
    }
    // Emitter data of a stage-data block ("PTCIOE"): registered (at most 16 at once; false when full or
    // absent), removed, and switched on or off. Minimal for now: the manager keeps the table only.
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
    // Whether the data is registered, and whether it is on.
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
    size_t LiveCount() const { return m_live.size(); }
    // How many live instances play effect `id`.
    int32_t CountLive(uint32_t id) const {
        int32_t n = 0;
        for (const CPtcInstance* p : m_live) n += p->m_effectId == id ? 1 : 0;
        return n;
    }

    std::vector<CPtcInstance*> m_live;
    std::vector<uint32_t> m_played;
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
    char m_stageArchiveName[64] = {};

    // The override pair the timelines set, and the flag that tells it is set.
    void SetOverridePair(float first, float second) {
        m_overridePair[0] = first;
        m_overridePair[1] = second;
        m_overrideSet = true;
    }
    float m_overridePair[2] = {};
    bool m_overrideSet = false;
    // Whether a source loaded under the particle id is still loading. Minimal for now: sources load at once
    // here, so only the ids a test marks loading answer true.
    bool IsSourceLoading(uint32_t id) const {
        for (uint32_t loading : m_loadingIds)
            if (loading == id) return true;
        return false;
    }
    std::vector<uint32_t> m_loadingIds;
    // The stage particle archive: started by number, its loader freed once loaded (1 when freed or there is
    // none, 0 while it still loads), and its sources of kind 14 dropped with it. Minimal for now: the archive
    // is a state (-1 none) that tests move from loading to loaded.
    void LoadStageArchive(int32_t number) {
        m_stageArchive = number;
        m_stageArchiveLoaded = false;
        ++m_stageArchiveLoads;
    }
    int32_t ReleaseStageArchive() {
        if (m_stageArchive < 0) return 1;
        if (!m_stageArchiveLoaded) return 0;
        m_stageArchive = -1;
        return 1;
    }
    void DropStageSources() {
        m_stageArchive = -1;
        ++m_stageSourceDrops;
    }
    int32_t m_stageArchive = -1;
    bool m_stageArchiveLoaded = false;
    int32_t m_stageArchiveLoads = 0;
    int32_t m_stageSourceDrops = 0;

    // The timeline elements' particles: spawned from kind data (its u32 at 4 the particle id, at 8 the kind
    // flags) with the emitters advanced by an age, given the kind data again each frame, killed, and played
    // attached to another instance. Minimal for now (waits on the particle subsystem): the instances record
    // what they are given.
    CPtcInstance* SpawnAged(float age, const uint8_t* kind, uint32_t kindSize, const void* human) {
        if (kind == nullptr || kindSize < 12) return nullptr;
        uint32_t id = 0, flags = 0;
        std::memcpy(&id, kind + 4, 4);
        std::memcpy(&flags, kind + 8, 4);
        CPtcInstance* p = Play(id, human);
        if (p == nullptr) return nullptr;
        p->m_age = age;
        p->m_kindFlags = flags;
        return p;
    }
    void UpdateInstance(CPtcInstance* instance, const uint8_t* kind, uint32_t kindSize) {
        if (instance == nullptr || kind == nullptr || kindSize < 12) return;
        std::memcpy(&instance->m_kindFlags, kind + 8, 4);
        ++instance->m_kindUpdates;
    }
    void Kill(CPtcInstance* instance) {
        if (instance == nullptr) return;
        ++m_kills;
        DeleteInstance(instance);
    }
    CPtcInstance* PlayAttached(uint32_t id, const CPtcInstance* attachTo) {
        CPtcInstance* p = Play(id, nullptr);
        if (p != nullptr) p->m_attachedTo = attachTo;
        return p;
    }
    int32_t m_kills = 0;
};

CActionBase* GetActionById(int32_t id);
// The live particle manager (action 35), or null.
inline CActionPtcMan* GetPtcManager() { return dynamic_cast<CActionPtcMan*>(GetActionById(kActionIdPtcMan)); }
