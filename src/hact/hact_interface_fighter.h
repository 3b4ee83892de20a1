// The heat-action module every fighter carries under the name "CHActInterfaceFighter". It gives the
// heat-action manager and the search three things about its fighter: a per-frame snapshot of the fighter's
// situation (CHActFighterState), the heat action currently proposed for it with its chosen actors
// (CHActFighterSetup, the pending heat action) and a list that may restrict which heat actions the fighter
// may use (CHActInterface::Limitter). Every live module is linked into the manager's interface list.
#pragma once

#include <cstdint>

#include "src/effect/entity_module.h"

class Fighter;
class CHActRange;
class CActionHActManager;
struct HActActorReq;
struct HActEntry;

constexpr const char* kHActInterfaceFighterName = "CHActInterfaceFighter";

// One actor of a heat action (also the layout the manager keeps for the playing heat action).
struct HActActorSlot {
    const HActActorReq* requirement = nullptr;  // null: the slot is empty
    class Entity* spawnedHuman = nullptr;       // a human the heat action created for the slot
    int32_t fighterSlot = -1;
    CHActRange* range = nullptr;
};

// The situation snapshot of one fighter.
class CHActFighterState {
public:
    static constexpr uint32_t kMaxRanges = 8;

    explicit CHActFighterState(Fighter* fighter);
    virtual ~CHActFighterState();
    CHActFighterState(const CHActFighterState&) = delete;
    CHActFighterState& operator=(const CHActFighterState&) = delete;

    void ResetState();
    void CaptureState();
    Fighter* GetFighter() const;
    class CHActInterfaceFighter* GetInterface() const;
    Fighter* GetTargetFighter() const;
    class CHActInterfaceFighter* GetTargetInterface() const;
    CHActRange* FindRange(int32_t id) const;
    bool HasRange(int32_t id) const { return FindRange(id) != nullptr; }
    bool HasRangeInMask(uint32_t mask) const;
    uint32_t GetRangeCount() const { return rangeCount; }
    CHActRange* GetRange(uint32_t i) const { return i < rangeCount ? ranges[i] : nullptr; }
    // Records a range; refused (false, reported) when 8 are recorded.
    bool AddRange(CHActRange* range);
    bool IsSpecialKind() const;
    // Sets situation bit n (bit 31 - n mod 32 of word n / 32), n 0..63.
    void SetSituationBit(uint32_t n);
    void SetWeaponBit(uint32_t n);

    int32_t fighterSlot = -1;
    int32_t target = -1;
    uint32_t situationBits[2] = {};
    uint32_t weaponBits[2] = {};
    CHActRange* ranges[kMaxRanges] = {};
    uint32_t rangeCount = 0;
};

// The pending heat action of one fighter and its record of the heat action being played.
class CHActFighterSetup {
public:
    CHActFighterSetup();
    virtual ~CHActFighterSetup() = default;
    CHActFighterSetup(const CHActFighterSetup&) = delete;
    CHActFighterSetup& operator=(const CHActFighterSetup&) = delete;

    // Flags word bits.
    static constexpr uint32_t kFlagActor = 1u << 31;
    static constexpr uint32_t kFlagFilmed = 1u << 30;
    static constexpr uint32_t kFlagAddedBySearch = 1u << 29;
    static constexpr uint32_t kFlagFinalHeading = 1u << 28;
    static constexpr uint32_t kFlagFinalPosition = 1u << 27;

    // The table entry of the pending index, null when none (or the table has no such row).
    const HActEntry* GetPendingEntry() const;
    bool IsPendingKind2() const;
    bool IsHActEntryKindAllowed() const;
    HActActorSlot* GetActorSlot(int32_t i) { return i >= 0 && i < 18 ? &slots[i] : nullptr; }
    HActActorSlot* GetActorSlots() { return slots; }
    const HActActorSlot* GetActorSlots() const { return slots; }
    void ResetSetup();
    void ClearActorSlots();
    void SetActorSlots(const HActActorSlot* source, int32_t count);

    float finalMatrix[16] = {};
    float startPosition[4] = {};
    float finalPosition[4] = {};
    int32_t startHeading = 0;
    int32_t finalHeading = 0;
    int32_t stateWord = 0;
    int32_t spareWord = 0;
    uint32_t flags = 0;
    int32_t entry = -1;
    HActActorSlot slots[18] = {};
    int32_t actorCount = 0;
};

// Takes a proposal unless the setup holds an entry of at least its priority (unsigned); force skips the test.
// True when the setup took it.
bool ReplacePending(CHActFighterSetup* setup, int32_t entryIndex, const HActActorSlot* slots, int32_t actorCount,
                    int32_t force);

// The heat-action module base: its link into the manager's interface list.
class CHActInterface : public EntityModule {
public:
    // The list of heat actions (archive numbers) a fighter may use while restricted.
    class Limitter {
    public:
        static constexpr int32_t kInline = 16;
        Limitter() = default;
        virtual ~Limitter() = default;
        Limitter(const Limitter&) = delete;
        Limitter& operator=(const Limitter&) = delete;

        int32_t IsAllowed(int32_t number) const;
        void Remove(int32_t number);
        // Appends a number; refused (false, reported) when the list is full.
        bool Add(int32_t number);
        void Clear() { count = 0; }

        int32_t* items = inlineItems;
        int64_t count = 0;
        int32_t inlineItems[kInline] = {};
        int32_t restricted = 0;
    };

    CHActInterface();
    ~CHActInterface() override;

    virtual void Prepare() {}
    virtual CHActFighterState* GetState() { return nullptr; }
    virtual CHActFighterSetup* GetSetup() { return nullptr; }
    virtual Limitter* GetLimitter() = 0;

    // List link (newest first in the manager's list).
    CHActInterface* prev = nullptr;
    CHActInterface* next = nullptr;
    CHActInterface* linkOwner = this;
    // The manager this module is linked into (null when none existed at construction).
    CActionHActManager* linkedManager = nullptr;
};

class CHActInterfaceFighter final : public CHActInterface {
public:
    explicit CHActInterfaceFighter(Fighter* fighter);
    ~CHActInterfaceFighter() override;

    void Prepare() override;
    CHActFighterState* GetState() override { return state; }
    CHActFighterSetup* GetSetup() override { return setup; }
    Limitter* GetLimitter() override { return &limitter; }

    Fighter* GetFighter() const { return m_fighter; }
    // Whether the fighter holds a pending heat action it may start itself (kinds 0, 1 and 3).
    bool IsEngaged() const { return setup != nullptr && setup->entry >= 0; }
    bool CanStart() const { return setup != nullptr && setup->IsHActEntryKindAllowed(); }
    // Restricts (on) or frees the limitter and empties it.
    void SetEntryList(int32_t on, int32_t /*count*/) {
        limitter.restricted = on != 0 ? 1 : 0;
        limitter.Clear();
    }
    void AddEntry(int32_t number) { limitter.Add(number); }

    CHActFighterState* state = nullptr;
    CHActFighterSetup* setup = nullptr;
    Limitter limitter;

private:
    Fighter* m_fighter;
};

// The fighter's heat-action module, null for a null fighter or one without it.
CHActInterfaceFighter* GetHActInterfaceFighter(Fighter* fighter);
