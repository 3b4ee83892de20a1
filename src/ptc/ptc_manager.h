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

class CActionPtcMan final : public EntityManagementMethod {
public:
    using EntityManagementMethod::EntityManagementMethod;
    // The post pass: draws the post-pass particle groups when draw is 1, then empties the frame's post-pass
    // list. Minimal for now: counts the passes that drew and those that only emptied the list.
    void RunPostPass(int32_t draw) { ++(draw == 1 ? m_postPassDraws : m_postPassEmpties); }
    int32_t m_postPassDraws = 0;
    int32_t m_postPassEmpties = 0;
    // Whether a live instance draws into water mask A (0) or B (1), read before passes 16 and 17. Minimal
    // for now: bit n of m_waterMasks answers for mask n.
    int32_t UsesWaterMask(int32_t mask) const { return mask >= 0 && mask < 2 ? int32_t((m_waterMasks >> mask) & 1) : 0; }
    uint32_t m_waterMasks = 0;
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
        for (CPtcInstance* p : m_live) {
            RaiseEntityLifecycleCounter();
            delete p;
        }
        for (CPtcBody*& body : m_bodies) {
            delete body;
            body = nullptr;
        }
    }

    // ---- particle data: the body table, the selection tables and the id rules
    static constexpr size_t kBodySlots = 512;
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
    // Destroys every live particle instance.
    void KillAll() {
        for (CPtcInstance* p : m_live) {
            RaiseEntityLifecycleCounter();
            delete p;
        }
        m_released += int32_t(m_live.size());
        m_live.clear();
        ++m_killAllCalls;
    }
    // Destroys every loaded particle source of a group. Minimal for now: sources are only counted, so the
    // group asked for is kept.
    void UnloadSourceGroup(int32_t group) {
        m_unloadedGroup = group;
        ++m_groupUnloads;
    }
    // Destroys the live instances of a particle group. Minimal for now: instances keep no group, so the group
    // asked for is recorded and counted.
    void KillGroup(int32_t group) {
        m_killedGroup = group;
        ++m_groupKills;
    }
    int32_t m_killedGroup = -1;
    int32_t m_groupKills = 0;
    // The mission system's unloads between game phases. Minimal for now (the particle manager's body table
    // is not built): each is recorded, as the group unload is.
    void UnloadBodyGroup(int32_t group) { UnloadSourceGroup(group); }
    void UnloadBodiesExceptCommon() { ++m_exceptCommonUnloads; }
    void UnloadBodiesExceptCommonAndStage() { ++m_exceptCommonAndStageUnloads; }
    // Destroys every live instance whose group is not 1-16 (the placed sets stay).
    void KillUngrouped() { ++m_ungroupedKills; }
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

    static constexpr size_t kInstanceSlots = 512;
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
