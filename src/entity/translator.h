// translator: the object every chip-driven human owns. It holds the root slot of the human's AI-chip tree
// and turns chip commands (a command number with a parameter block, or a chip command record from data)
// into chips that replace, follow or interrupt what the human does. The base handles nothing.
#pragma once

#include <cstddef>
#include <cstdint>

class AIChip;
class Entity;
class Human;
struct PlacementRecord;

// The parameter block of a command: four words, the data pointer of the idle kinds at +32, a second
// pointer at +40; the move command also uses the words up to +24 and the pointer to two floats at +88.
struct alignas(8) WandererCommandBlock {
    uint32_t w[4];          // +0
    uint32_t w4;            // +16
    uint32_t w5;            // +20
    uint32_t w6;            // +24
    uint32_t pad0;          // +28
    const void* data;       // +32
    const void* data2;      // +40
    uint8_t pad1[40];       // +48
    const float* pair;      // +88
};
static_assert(offsetof(WandererCommandBlock, data) == 32);
static_assert(offsetof(WandererCommandBlock, data2) == 40);
static_assert(offsetof(WandererCommandBlock, pair) == 88);

// Offsets of a chip command record.
constexpr size_t kCommandRecordChipName = 16;
constexpr size_t kCommandRecordData = 24;
constexpr size_t kCommandRecordActionSet = 28;
constexpr size_t kCommandRecordWords = 44;
constexpr size_t kCommandRecordSize = 60;
constexpr const char* kActionSetPrefix = "ADV/";
constexpr size_t kActionSetNameCapacity = 512;

class translator {
public:
    translator() = default;
    virtual ~translator() = default;
    virtual void Release();
    virtual bool Set(int32_t command, const void* parameters);
    virtual bool Push(int32_t command, const void* parameters);
    virtual bool Append(int32_t command, const void* parameters);
    virtual void Step();
    virtual bool IsBusy();

    translator(const translator&) = delete;
    translator& operator=(const translator&) = delete;
};

class WandererTranslator : public translator {
public:
    explicit WandererTranslator(Entity* owner);
    // Releases the tree.
    ~WandererTranslator() override;

    // Releases the sibling queues of the root slot from the last to the first, then the root queue.
    void Release() override;
    // Replaces the tree with the command's chip and records the command number on the human.
    bool Set(int32_t command, const void* parameters) override;
    // Runs the command's chip in front of the root; the old behaviour continues after it, unnotified.
    bool Push(int32_t command, const void* parameters) override;
    // Runs the command's chip after the root queue.
    bool Append(int32_t command, const void* parameters) override;
    void Step() override;
    // False without a root; true for a root of any kind but the idle kinds; an idle root is busy while the
    // human's motion has not reached its end.
    bool IsBusy() override;

    // The command record of a placement record: its payload, found through the self-relative offset in the
    // word at +8 (none when 0). False when there is none or it cannot be read.
    virtual bool SetFromRecordRef(const PlacementRecord* record);
    // A command record with `size` bytes readable from its start (its names must lie inside them).
    virtual bool SetFromRecord(const uint8_t* record, size_t size);
    virtual bool AppendFromRecordRef(const PlacementRecord* record);
    virtual bool AppendFromRecord(const uint8_t* record, size_t size);

    // Reads a command record into a block (cleared first); sets the action set it names on the owner's
    // motion. Answers the command number, -1 for a record that cannot be read.
    int32_t ParseCommandRecord(const uint8_t* record, size_t size, WandererCommandBlock* block);
    // Creates the chip for a command number (the moving commands as a queue before an idle chip); the head.
    AIChip* CreateCommandChip(int32_t command, const WandererCommandBlock* block);

    // The action-set name last formed by a record parse (the "ADV/" name that was looked up).
    const char* LastActionSetName() const { return m_actionSetName; }

    Entity* GetOwner() const { return m_owner; }
    Human* GetHuman() const { return m_human; }
    AIChip*& Root() { return m_root; }

    // How the idle rule reads the owner's motion: the motion-end value, non-negative while the human is still
    // in motion. The default reads the human motion's locomotion blend (its parameter is -1.0 once the walk
    // has come to rest); null reads as at rest.
    static float (*MotionEndValue)(Human* human);
    static float DefaultMotionEndValue(Human* human);

private:
    void MakeOwnerCurrent();

    Entity* m_owner;
    Human* m_human;
    AIChip* m_root = nullptr;
    char m_actionSetName[kActionSetNameCapacity] = {};
};

// The human's wanderer translator, created when it has none (humans that skipped their set-up).
WandererTranslator* EnsureWandererTranslator(Entity* entity);
