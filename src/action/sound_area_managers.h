// Entity managers that turn placement records of kinds 48, 29 and 26 into sound areas: murmur ranges,
// stream ranges and sound spheres.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/entity/entity_management_method.h"
#include "src/otl/ilist.h"
#include "src/otl/trackable.h"

class CSndRangeBase;
class CSndGayaRange;
class CSndStreamRange;

constexpr int32_t kStageFinance = 32;    // ST_FINANCE
constexpr int32_t kStageFinanceB = 33;   // ST_FINANCE_B
constexpr int32_t kStageMonitor = 67;    // ST_MONITOR
constexpr float kStreamRangeDefaultHalfHeight = 20.0f;

// What the murmur choice hands the sound layer.
struct MurmurValues {
    int32_t setIndex;
    uint32_t secondValue;
    uint32_t flags;
};

// The shared range list: creation from the payload, deletion through the list, the current range.
class CSndRangeManagerBase : public EntityManagementMethod {
public:
    using EntityManagementMethod::EntityManagementMethod;
    int32_t DeleteEntity(Entity* entity) override;
    int32_t DeleteAllEntities() override;
    uint64_t GetRangeCount() const { return m_ranges.count(); }
    CSndRangeBase* GetCurrentRange() const { return m_current; }

protected:
    Entity* Adopt(CSndRangeBase* range, const char* name);
    void Release(CSndRangeBase* range);

    otl::ilist<CSndRangeBase> m_ranges;
    CSndRangeBase* m_current = nullptr;
};

class CActSndGayaRangeManager final : public CSndRangeManagerBase {
public:
    using CSndRangeManagerBase::CSndRangeManagerBase;
    ~CActSndGayaRangeManager() override;
    void Update() override;
    uint32_t GetEntityKind() override { return 48; }
    Entity* CreateEntity(PlacementRecord* record) override;

    // The range for the player now: the containing range with the greatest set index (earlier on ties).
    CSndGayaRange* ChooseRange(const EntityVec4& player);
    int32_t GetCurrentValues(MurmurValues* out);
};

class CActSndstreamRangeManager final : public CSndRangeManagerBase {
public:
    using CSndRangeManagerBase::CSndRangeManagerBase;
    ~CActSndstreamRangeManager() override;
    void Update() override;
    uint32_t GetEntityKind() override { return 29; }
    Entity* CreateEntity(PlacementRecord* record) override;

    // The containing range whose centre is nearest to the player (earlier on ties).
    CSndStreamRange* ChooseRange(const EntityVec4& player);
    void SetEnabled(int32_t first, int32_t second) {
        m_firstEnabled = uint8_t(first != 0);
        m_secondEnabled = uint8_t(second != 0);
    }
    void DisableFirst() { m_firstEnabled = 0; }
    void GetVolumes(int32_t* first, int32_t* second);
    void Refresh();

private:
    void Apply(CSndStreamRange* range, bool force);

    uint8_t m_firstEnabled = 1;
    uint8_t m_secondEnabled = 1;
};

constexpr uint32_t kSoundSphereSlots = 128;
constexpr float kSoundSphereUnmeasured = 3.4e38f;

class CActionSoundSphereManager final : public EntityManagementMethod {
public:
    struct Slot {
        Slot() : link(this) {}
        EntityVec4 position;
        float radiusSquared = 0;
        uint32_t entityId = kEntityNoId;
        uint32_t timeMask = 7;
        uint32_t weatherMask = 3;
        uint32_t cueId = 0;
        float radius = 0;
        // The player's squared distance as last measured; a slot not measured yet counts as far away.
        float distanceSquared = kSoundSphereUnmeasured;
        int32_t handle = -1;
        otl::weak_ref<Entity> entity;
        int32_t state = 0;  // 0 idle, 1 sheet requested, 2 ready, 3 playing
        otl::ilist_node<Slot> link;
    };

    CActionSoundSphereManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionSoundSphereManager() override;
    void Update() override;
    uint32_t GetEntityKind() override { return 26; }
    Entity* CreateEntity(PlacementRecord* record) override;
    int32_t DeleteEntity(Entity* entity) override;
    int32_t DeleteEntityById(uint32_t id) override;
    int32_t DeleteAllEntities() override;

    void SetPaused(int32_t flag);
    void ReleaseAllSounds();
    // The spheres' mode (0 the field's, 1 a chase's), kept and answered by GetMode; the sphere sounds
    // play the same in either mode.
    void SetMode(int32_t mode) { m_mode = mode; }
    int32_t GetMode() const { return m_mode; }

    uint64_t ActiveSlotCount() const { return m_active.count(); }
    uint64_t FreeSlotCount() const { return m_free.count(); }
    Slot* FindSlot(uint32_t entityId);
    Entity* SpecialPartner(int i) const { return m_special[i].get(); }

private:
    void ReleaseSlotSound(Slot* slot, int32_t unload);
    void FreeSlotOf(uint32_t entityId);

    Slot m_slots[kSoundSphereSlots];
    otl::ilist<Slot> m_free;
    otl::ilist<Slot> m_active;
    otl::weak_ref<Entity> m_special[3];
    uint8_t m_paused = 0;
    int32_t m_mode = 0;
    // The player's root as last measured: where the spheres are heard from while no player fighter exists.
    EntityVec4 m_listener;
};

constexpr int32_t kSoundSphereManagerActionId = 167;
// Switches the live sound-sphere manager (action 167) to a mode; nothing without one.
void SetSoundSphereMode(int32_t mode);

// The below-ground rule: a sphere above -1 heard by a player below 0 fades by 1/8 per unit, to 0 at -8.
float SoundSphereDepthVolume(float playerHeight, float sphereHeight);
