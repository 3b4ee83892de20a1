// The wanderer conversation database: one entry per placement record of the stage, carrying the record's
// talks, the conditions under which they may be offered and the entry's place in 71 state lists. Link 0
// (lists 0-7) says whether the person is wanted in the world, link 1 (lists 8-15) the talk state, link 2
// (lists 16-70) sorts the entries by record kind. It is built in four steps, one a frame, and re-evaluated
// whenever something that affects talks changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CCCC;
struct SMsgTalk;
struct SMsgHeader;
struct SCCCDisposeRecord;
struct WandererTalkEntry;

constexpr int32_t kTalkDbLists = 71;
constexpr uint32_t kTalkDbNoList = 0xFFFFFF;
constexpr uint32_t kTalkDbKindLists = 16;     // link 2 of kind k sits in list 16 + k
constexpr uint32_t kTalkDbHighestKind = 54;   // kinds above it have no kind list
constexpr uint8_t kTalkNoSlot = 255;
constexpr int32_t kTalkDbMaxGroupMembers = 255;
constexpr int32_t kTalkDbCollectLimit = 64;

struct TalkDbLink {
    TalkDbLink* prev = nullptr;
    TalkDbLink* next = nullptr;
    uint32_t tag = kTalkDbNoList;  // low 24 bits the list, top byte the link number
    WandererTalkEntry* entry = nullptr;
    uint32_t List() const { return tag & 0xFFFFFF; }
};

struct TalkDbList {
    TalkDbLink* head = nullptr;
    TalkDbLink* tail = nullptr;
    uint32_t count = 0;
};

struct WandererTalkEntry {
    SCCCDisposeRecord* record = nullptr;
    uint8_t masks = 0;        // bits 0-3 time of day, 4-7 weather
    uint8_t modeAndKind = 0;  // bits 0-4 mission mode, 5-6 talk kind, 7 random-encounter member
    uint8_t flags = 0;        // bit 1 disabled, bit 0 a chosen talk has bit 7 of its byte 14
    uint8_t talkSlots[4] = {kTalkNoSlot, kTalkNoSlot, kTalkNoSlot, kTalkNoSlot};
    TalkDbLink links[3];
    // The talk image this entry speaks with (its own, or the one it borrows), null when none.
    SMsgHeader* image = nullptr;

    uint32_t Id() const;
    uint32_t RecordKind() const;
    int32_t TalkKind() const { return modeAndKind >> 5 & 3; }
    void SetTalkKind(int32_t kind) { modeAndKind = uint8_t((modeAndKind & ~0x60) | (kind & 3) << 5); }
    uint8_t ModeMask() const { return modeAndKind & 0x1F; }
    void SetModeMask(uint8_t m) { modeAndKind = uint8_t((modeAndKind & ~0x1F) | (m & 0x1F)); }
    bool IsEncounterMember() const { return (modeAndKind & 0x80) != 0; }
    bool Disabled() const { return (flags & 2) != 0; }
    uint32_t List(int32_t link) const { return links[link].List(); }
    // The talk chosen for slot s, null when none.
    SMsgTalk* SlotTalk(int32_t s) const;
};

class WandererTalkDb {
public:
    explicit WandererTalkDb(uint32_t count);
    ~WandererTalkDb();
    WandererTalkDb(const WandererTalkDb&) = delete;
    WandererTalkDb& operator=(const WandererTalkDb&) = delete;

    // Moves the link that the list's range names (0-7 link 0, 8-15 link 1, 16-70 link 2) to the end of the
    // list; a list outside 0-70 is refused.
    bool Move(WandererTalkEntry* entry, uint32_t list);
    // The entries of a list, front to back, as they are now (moves during a walk do not disturb it).
    std::vector<WandererTalkEntry*> Snapshot(uint32_t list) const;
    uint32_t Count(uint32_t list) const { return list < uint32_t(kTalkDbLists) ? lists[list].count : 0; }
    // The entries of a list that `keep` passes, front to back: a table kept with the list for a walk made
    // every frame, made again only after a move changed the list (or for another filter). `keep` must answer
    // from what stays with an entry while it sits in the list. Moves leave a table as it is until it is asked
    // for again, so a walk over it is not disturbed by the moves it makes, as a snapshot's is not; the walk
    // must not ask for the same list's table while it runs.
    using EntryFilter = bool (*)(const WandererTalkEntry*);
    const std::vector<WandererTalkEntry*>& Filtered(uint32_t list, EntryFilter keep);

    TalkDbList lists[kTalkDbLists];
    WandererTalkEntry* entries = nullptr;
    uint32_t entryCount = 0;

private:
    struct FilteredTable {
        bool made = false;
        uint32_t changes = 0;
        EntryFilter keep = nullptr;
        std::vector<WandererTalkEntry*> entries;
    };
    void Detach(TalkDbLink& link);
    // Counts the moves into, out of and within each list.
    uint32_t changes_[kTalkDbLists] = {};
    FilteredTable filtered_[kTalkDbLists];
};

WandererTalkEntry* FindTalkEntryById(WandererTalkDb* db, uint32_t id);
WandererTalkEntry* GetTalkEntry(WandererTalkDb* db, uint32_t index);
// Where a record's talk stands: the first three words of its parameter block (big-endian floats, as the
// database reads its blocks); false, with the origin, when the record has no such block.
bool TalkRecordPosition(const CCCC& c, const SCCCDisposeRecord* record, float out[4]);
// The heading (16-bit angle at 12 of the parameter block) a placement record gives its person.
bool TalkRecordHeading(const CCCC& c, const SCCCDisposeRecord* record, int32_t* out);
bool IsEntryAvailable(const CCCC& c, const WandererTalkEntry* entry);
bool IsTalkSlotOrdinary(const WandererTalkEntry* entry, int32_t slot);

// The build steps 1-4 (load states 2-5).
void TalkDbBuildStep(CCCC& c, int32_t step);
// Recomputes the time, weather and mission-mode masks.
void RecomputeConditionMasks(CCCC& c);
// The mission-mode level: 1 under escape or pursuit missions and missions of type 304-306.
int32_t ComputeMissionModeLevel();
// The talk pass always; the level refresh and the condition pass while talkDbDirty is set.
void ReevaluateTalkDb(CCCC& c);
// Fills the entry's four talk slots; true when at least one was filled.
bool ChooseEntryTalks(CCCC& c, WandererTalkEntry* entry);
// The talk's attributes in order, with the negated blocks and the groups of alternatives.
bool TestTalkAttributes(CCCC& c, const WandererTalkEntry* entry, const SMsgTalk* talk);
bool TestTalkAttribute(CCCC& c, const WandererTalkEntry* entry, const SMsgTalk* talk, const struct SMsgTalkAttr& a);
void EnableAllWandererTalks(CCCC& c);
void DisableAllWandererTalks(CCCC& c);
// The same on the conversation action; nothing without it (the chase missions call these).
void EnableAllWandererTalks();
void DisableAllWandererTalks();
void RefreshWandererPoses(CCCC& c);
void DespawnSweep(CCCC& c);
// Expands the group record at index `group` into group-member entries; refuses cycles and indices past the
// entry count. `depth` guards the recursion.
void ExpandTalkGroup(CCCC& c, uint32_t group, std::vector<uint8_t>& onPath);
