/*
 * Decides which placed people of an area are wanted and which of their talks are open, with one
 * WandererTalkEntry per placement record. An entry hangs on one list from each of three ranges
 * (0-7, 8-15, 16 and up), and moving it between lists is how its state changes. The constructor
 * parks every entry in list 4, and TalkDbBuildStep must then run its steps 1 to 4 in order. After
 * that ReevaluateTalkDb does the work: a talk pass on every call, plus a condition pass when
 * talkDbDirty is set. ChooseEntryTalks and the attribute tests fill an entry's talk slots, and
 * DespawnSweep returns entries whose person is gone to list 4.
 */
#include "src/msg/wanderer_talk_db.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/action/action_dispose_manager.h"
#include "src/action/action_encount_mission.h"
#include "src/action/action_random_encount.h"
#include "src/action/action_crowd_manager.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/item_inventory.h"
#include "src/menu/storage_share.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/scenario_manager/scenario_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_stack.h"
#include "src/msg/ccc.h"
#include "src/msg/file_ccc.h"
#include "src/msg/msg_play_script.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_trigger.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/random15.h"

namespace {
namespace talk_db {

// Built from single bytes, so neither the alignment of a file offset nor the host's byte order
// matters: 00 00 01 02 gives 258.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
// Counterpart of Be32. RefreshWandererPoses needs it because the placement block it edits has to
// stay big-endian for the next Be32 read.
void PutBe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
// The placement flag word of a person's parameter block, and its ground-collision flag.
constexpr size_t kPoseFlagWordAt = 32;
constexpr uint32_t kPoseGroundFlag = 0x40000000u;

// Attribute payloads are read in the host's byte order, unlike the placement blocks. The copy
// through memcpy allows any offset, whatever its alignment.
int32_t AttrS32(const SMsgTalkAttr& a, int32_t at) {
    int32_t v;
    std::memcpy(&v, a.payload + at, 4);
    return v;
}
// Zero-extended, so the result lies in 0 to 65535 and can serve as an index or be compared with
// signed values without turning negative.
int32_t AttrU16(const SMsgTalkAttr& a, int32_t at) {
    uint16_t v;
    std::memcpy(&v, a.payload + at, 2);
    return v;
}

// The operands are 64 bits wide so that callers can pass products, such as health times 100,
// without overflow. An unknown relation code fails the test.
bool Relation(int64_t value, int32_t r, int64_t target) {
    switch (r) {
    case 0: return value > target;
    case 1: return value >= target;
    case 2: return value == target;
    case 3: return value <= target;
    case 4: return value < target;
    default: return false;
    }
}

// The stage environment's time of day and weather; -1 without a stage.
void Environment(int32_t* time, int32_t* weather) {
    *time = -1;
    *weather = -1;
    // The cast also yields null when action 7 is of another type, so that case leaves both values
    // at -1 too.
    if (auto* stage = dynamic_cast<CActionStage*>(GetActionById(7))) {
        *time = stage->timeOfDay;
        *weather = stage->weather;
    }
}

// The parameter block of a placement record, read in the file's order (the blocks of the kinds this
// database reads stay big-endian); null when the block holds fewer than `need` bytes.
const uint8_t* Params(const CCCC& c, const SCCCDisposeRecord* record, size_t need) {
    // Each caller passes the end of the last field it reads as `need`, for example 20 for a word
    // at 16. This check is what keeps those reads inside the placement data.
    if (DisposeParamBytes(c.placementData, c.placementSize, record) < need) return nullptr;
    return record->Params();
}

// The masks of an entry from its talk image (step 1).
void TakeMasks(WandererTalkEntry& e, const SMsgHeader* image, uint32_t kind) {
    // Packs two bytes. In masks the low four bits are times of day and the bits from 4 up are
    // weathers. In modeAndKind bits 0-4 are modes and bits 5-6 the talk kind. Bit 7 is kept,
    // because DisableEncounterTalk owns it.
    if (image != nullptr) {
        if (const SMsgEntry* first = image->Message(0)) {
            e.masks = first->timeWeather;
            // The shift binds tighter than the OR, so the two kind bits land at 5 and 6: kindBits
            // 0x10 gives 2, stored as 0x40.
            e.modeAndKind = uint8_t((e.modeAndKind & 0x80) | (first->modeBits & 0x1F) | ((first->kindBits >> 3) & 3) << 5);
        } else {
            // An image without a first message falls back to the masks in its header and counts as
            // talk kind 2, which ReturnByKind treats as wanted without choosing a talk.
            e.masks = image->timeWeather;
            e.modeAndKind = uint8_t((e.modeAndKind & 0x80) | (image->modeBits & 0x1F) | 2 << 5);
        }
        return;
    }
    // Without an image the entry fits all four times and all three weathers (0x7F). The mode then
    // depends on the record kind: 3 opens mode bits 1 and 2 together, while 2 or 1 opens a single
    // one.
    e.masks = 15 | 7 << 4;
    const uint8_t mode = kind == 7 || kind == 8 || kind == 9 || kind == 12 ? 3 : kind == 11 ? 2 : 1;
    e.modeAndKind = uint8_t((e.modeAndKind & 0x80) | mode | 2 << 5);
}

// With both masks at zero, IsEntryAvailable finds no common bit whatever the conditions are, so a
// member treated this way is ruled out. The encounter bit 0x80 survives.
void MakeGroupMember(WandererTalkEntry& e) {
    e.masks = 0;
    e.modeAndKind = uint8_t((e.modeAndKind & 0x80) | 2 << 5);
}

void SetAllSlots(WandererTalkEntry* e, uint8_t v) {
    for (uint8_t& s : e->talkSlots) s = v;
}

// Kind 0: chooses; "found" sends it to list 1 (wanted), else it waits in 9.
void ReturnByKind(CCCC& c, WandererTalkEntry* e, bool chooseKind0) {
    WandererTalkDb* db = c.talkDb;
    switch (e->TalkKind()) {
    case 2:
        SetAllSlots(e, kTalkNoSlot);
        db->Move(e, 8);
        db->Move(e, 1);
        break;
    case 1:
        db->Move(e, 10);
        db->Move(e, 0);
        break;
    case 0:
        if (chooseKind0 && ChooseEntryTalks(c, e)) {
            db->Move(e, 8);
            db->Move(e, 1);
        } else {
            db->Move(e, 9);
            db->Move(e, 0);
        }
        break;
    default: break;  // kind 3 stays
    }
}

// Runs on every re-evaluation. The order matters: entries leaving list 4 may land in list 10, and
// the snapshot of 10 is taken afterwards, so they get their first choice in the same pass.
// Snapshots are needed because Move relinks the very list being walked.
void TalkPass(CCCC& c) {
    WandererTalkDb* db = c.talkDb;
    for (WandererTalkEntry* e : db->Snapshot(4)) ReturnByKind(c, e, true);
    for (WandererTalkEntry* e : db->Snapshot(10))
        if (ChooseEntryTalks(c, e)) {
            db->Move(e, 1);
            db->Move(e, 8);
        }
    // Lists 13 and 15 pair with 2 and 3. An entry that loses its last open talk goes to 3 and 15,
    // and comes back to 2 and 13 once a talk is open again.
    for (WandererTalkEntry* e : db->Snapshot(13))
        if (!ChooseEntryTalks(c, e)) {
            db->Move(e, 3);
            db->Move(e, 15);
        }
    for (WandererTalkEntry* e : db->Snapshot(15))
        if (ChooseEntryTalks(c, e)) {
            db->Move(e, 2);
            db->Move(e, 13);
        }
}

// The member table of a group or random-encounter record: count and the big-endian indices.
struct Members {
    const uint8_t* table = nullptr;
    uint32_t count = 0;
    uint8_t chance = 0;
    uint8_t drop = 0;
};
// An encounter point's block has the generic placement layout (three string references at 16-27, the
// count of its parameter words at 32, their offset from the block at 36, up to byte 52): its parameter
// words are its possible leaders. A group's block holds its chance (16), drop share (17), member count (18)
// and the file offset of its member table (20).
constexpr size_t kEncounterPointBlockBytes = 0x34;
Members ReadMembers(const CCCC& c, const SCCCDisposeRecord* record) {
    Members m;
    const bool point = record != nullptr && record->Kind() == 12;
    // The two layouts need different lengths, so the kind has to be known before the block is
    // checked.
    const uint8_t* p = Params(c, record, point ? kEncounterPointBlockBytes : 24);
    if (p == nullptr) return m;
    const auto* base = reinterpret_cast<const uint8_t*>(c.placementData);
    uint32_t count = 0;
    uint64_t at = 0;
    if (point) {
        count = Be16(p + 0x20);
        const int32_t rel = int32_t(Be32(p + 0x24));
        // The offset is signed and counts from the block, not from the start of the data. A block
        // at 400 with offset 52 has its table at 452, and an offset of -40 would put it at 360.
        const int64_t target = int64_t(p - base) + rel;
        if (rel == 0 || target <= 0) return m;
        at = uint64_t(target);
    } else {
        m.chance = p[16];
        m.drop = p[17];
        count = Be16(p + 18);
        at = Be32(p + 20);
    }
    if (count > uint32_t(kTalkDbMaxGroupMembers) || at == 0) return m;  // 256 or more members: not expanded
    // The position is checked before it is subtracted from the size, so the difference cannot
    // wrap, and the product is 64 bits wide. With 1000 bytes of data and a table at 992, two
    // members fit exactly and three are refused.
    if (at % 4 != 0 || at > c.placementSize || uint64_t(count) * 4 > c.placementSize - at) return m;
    m.table = base + at;
    m.count = count;
    return m;
}

// A crowd record's block has the generic placement layout: its place (three floats, the 16-bit heading at
// 12) and the placement-string indices of its model (16) and motion-set (20) names. The crowd manager, when
// there is one, places it; a block cut short or a name missing from the strings places nothing.
void HandPlacementCrowd(const CCCC& c, const SCCCDisposeRecord* record) {
    CActionCrowdManager* crowds = GetCrowdManager();
    const uint8_t* p = Params(c, record, kEncounterPointBlockBytes);
    if (crowds == nullptr || p == nullptr || c.disposeStringData == nullptr) return;
    const char* model = c.disposeStringData->String(Be32(p + 0x10));
    const char* motionSet = c.disposeStringData->String(Be32(p + 0x14));
    if (model == nullptr || motionSet == nullptr) return;
    float at[3];
    for (int k = 0; k < 3; ++k) {
        // The bytes are swapped as an integer first and the bits then copied into the float, since
        // the stored form is not a valid float on a little-endian host.
        const uint32_t bits = Be32(p + 4 * k);
        std::memcpy(&at[k], &bits, 4);
    }
    crowds->RegisterPlacementCrowd(model, motionSet, at, Be16(p + 12));
}

// Closes all modes of a possible encounter leader and marks him with bit 0x80. The old mode mask
// is looked at before it is cleared: the database becomes dirty only if something was really open,
// so repeating the call does not force another condition pass.
void DisableEncounterTalk(CCCC& c, WandererTalkEntry* e) {
    if (e == nullptr) return;
    if (e->ModeMask() != 0) c.talkDbDirty = 1;
    e->SetModeMask(0);
    e->modeAndKind |= 0x80;
}

// Hands the area's encounter points to the random-encounter action: each kind-12 record with its possible
// leaders (the members of its table: their talk ids and where their talks stand).
void HandEncounterPoints(CCCC& c) {
    auto* encounters = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId));
    if (encounters == nullptr) return;
    WandererTalkDb* db = c.talkDb;
    std::vector<EncounterPoint> points;
    // Points beyond the capacity are left out, and so are members beyond kEncounterCandidates. A
    // point whose table is empty or refused is still handed over, with zero candidates.
    for (uint32_t i = 0; i < db->entryCount && points.size() < kEncounterPointCapacity; ++i) {
        const WandererTalkEntry& e = db->entries[i];
        if (e.RecordKind() != 12) continue;
        EncounterPoint point{};
        point.talkEntryId = e.Id();
        const Members m = ReadMembers(c, e.record);
        for (uint32_t k = 0; k < m.count && point.candidateCount < kEncounterCandidates; ++k) {
            const WandererTalkEntry* member = GetTalkEntry(db, Be32(m.table + 4 * k));
            if (member == nullptr || member->record == nullptr) continue;
            point.candidates[point.candidateCount] = int32_t(member->Id());
            // A member without a position block stands at the origin: it can still lead, only the nearest
            // rule measures it from there.
            TalkRecordPosition(c, member->record, point.positions[point.candidateCount]);
            // Advanced only after id and position are both written, so the two arrays stay in step
            // and skipped members leave no gap.
            ++point.candidateCount;
        }
        points.push_back(point);
    }
    encounters->SetupEncounterPoints(uint32_t(points.size()), points.data());
}

// The dirty half of a re-evaluation: it applies time, weather, mode and the disabled bit to every
// entry, then tries the talks of the lists that a talk pass leaves alone. The masks must be
// recomputed first, because IsEntryAvailable compares against them.
void ConditionPass(CCCC& c) {
    WandererTalkDb* db = c.talkDb;
    c.RefreshPopups();
    RecomputeConditionMasks(c);
    for (uint32_t i = 0; i < db->entryCount; ++i) {
        WandererTalkEntry* e = &db->entries[i];
        // Remembered before the moves below, since the branch for encounter members depends on the
        // list the entry came from.
        const uint32_t l0 = e->List(0);
        if (IsEntryAvailable(c, e)) {
            // Kind 0 is not chosen here but parked in list 9. The walk over list 9 below then
            // chooses it in this same pass, so its attributes are not tested twice.
            if (l0 == 5) ReturnByKind(c, e, false);
            continue;
        }
        // List 8 takes the entry off the lists 9 to 15 that are walked for choosing, so a
        // ruled-out entry is not picked up again further down.
        db->Move(e, 8);
        // An encounter member in list 2 or 3 goes to 3 instead of 5. DespawnSweep walks list 3 but
        // not list 5, so he can still return to list 4 once his person is gone.
        if (e->IsEncounterMember()) db->Move(e, l0 == 2 || l0 == 3 ? 3 : 5);
        else db->Move(e, 5);
    }
    for (WandererTalkEntry* e : db->Snapshot(9))
        if (ChooseEntryTalks(c, e)) {
            db->Move(e, 1);
            db->Move(e, 8);
        }
    for (WandererTalkEntry* e : db->Snapshot(1)) {
        // Kind 2 is wanted without any chosen talk, so a failed choice must not take it off list
        // 1.
        if (e->TalkKind() == 2) continue;
        if (!ChooseEntryTalks(c, e)) {
            db->Move(e, 8);
            // List 4 is emptied by the next talk pass, which sorts the entry by kind again.
            db->Move(e, 4);
        }
    }
    // The same exchange as for 13 and 15 in the talk pass, but for entries whose talks are tried
    // again only when conditions changed.
    for (WandererTalkEntry* e : db->Snapshot(12))
        if (!ChooseEntryTalks(c, e)) {
            db->Move(e, 3);
            db->Move(e, 14);
        }
    for (WandererTalkEntry* e : db->Snapshot(14))
        if (ChooseEntryTalks(c, e)) {
            db->Move(e, 2);
            db->Move(e, 12);
        }
    // Walks the encounter points. While a point is neither in list 1 nor in list 2, the modes of
    // its members are closed. They are also ruled out into list 5, unless the point is in list 3,
    // in which case they keep their place.
    for (WandererTalkEntry* group : db->Snapshot(kTalkDbKindLists + 12)) {
        const uint32_t gl0 = group->List(0);
        if (gl0 == 1 || gl0 == 2) continue;
        const Members m = ReadMembers(c, group->record);
        for (uint32_t k = 0; k < m.count; ++k) {
            WandererTalkEntry* member = GetTalkEntry(db, Be32(m.table + 4 * k));
            if (member == nullptr) continue;
            member->SetModeMask(0);
            if (gl0 != 3) {
                db->Move(member, 8);
                db->Move(member, 5);
            }
        }
    }
    // Done once, on the first condition pass. Until nearTalkChecked is set, the distance test
    // (attribute 19) holds for everyone, so the choices made earlier in this pass ignore how near
    // the player stands.
    if (c.nearTalkChecked == 0) {
        c.nearTalkChecked = 1;
        c.nearTalkPending = HasNearTalk(c) ? 1 : 0;
    }
    c.ScanDetectorTargets();
}

}  // namespace talk_db
}  // namespace

uint32_t WandererTalkEntry::Id() const { return record != nullptr ? record->id : 0; }
// The top byte of the id is the record kind: 0x0C000005 is kind 12. An entry without a record has
// id 0 and therefore reads as kind 0.
uint32_t WandererTalkEntry::RecordKind() const { return Id() >> 24; }

// A slot holds the index of a talk within the image's first message, not a pointer. The result is
// null for a slot out of range, an empty slot or an entry without an image.
SMsgTalk* WandererTalkEntry::SlotTalk(int32_t s) const {
    if (s < 0 || s > 3 || talkSlots[s] == kTalkNoSlot || image == nullptr) return nullptr;
    const SMsgEntry* first = image->Message(0);
    return first != nullptr ? first->Talk(talkSlots[s]) : nullptr;
}

WandererTalkDb::WandererTalkDb(uint32_t count) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
    // With a count of zero or a failed allocation the database stays empty. entryCount is then 0,
    // so the loops and GetTalkEntry find nothing instead of touching a null array.
    entries = count != 0 ? new (std::nothrow) WandererTalkEntry[count] : nullptr;
    vqd::heap_pop_category();
    entryCount = entries != nullptr ? count : 0;
    for (uint32_t i = 0; i < entryCount; ++i) {
        WandererTalkEntry& e = entries[i];
        for (uint32_t l = 0; l < 3; ++l) {
            e.links[l].entry = &e;
            // The tag carries the link number in its top byte and the current list below it. It
            // must name no list before the first Move, because Move detaches first and would
            // otherwise unlink from a list the entry was never on.
            e.links[l].tag = l << 24 | kTalkDbNoList;
        }
        Move(&e, 4);
        Move(&e, 8);
        Move(&e, 16);
    }
}

WandererTalkDb::~WandererTalkDb() { delete[] entries; }

// Unlinks in constant time. When a neighbour is missing, the list's own head or tail is updated in
// its place. A link that is on no list is left as it is.
void WandererTalkDb::Detach(TalkDbLink& link) {
    const uint32_t list = link.List();
    if (list >= uint32_t(kTalkDbLists)) return;
    TalkDbList& l = lists[list];
    (link.prev != nullptr ? link.prev->next : l.head) = link.next;
    (link.next != nullptr ? link.next->prev : l.tail) = link.prev;
    link.prev = link.next = nullptr;
    link.tag = (link.tag & 0xFF000000u) | kTalkDbNoList;
    --l.count;
    // The change counter is what tells Filtered that its stored table for this list is out of
    // date.
    ++changes_[list];
}

// Appends the entry to a list and takes it off the other list of the same range. Moving to 13 uses
// link 1 and leaves the places in 0-7 and from 16 up alone, which is why callers often make two
// moves. A null entry or a list out of range returns false and changes nothing.
bool WandererTalkDb::Move(WandererTalkEntry* entry, uint32_t list) {
    if (entry == nullptr || list >= uint32_t(kTalkDbLists)) return false;
    const int32_t n = list < 8 ? 0 : list < 16 ? 1 : 2;
    TalkDbLink& link = entry->links[n];
    // Must come before the tail is read: an entry moved to the list it already ends would
    // otherwise be linked to itself. Such a move puts the entry at the end again.
    Detach(link);
    TalkDbList& l = lists[list];
    link.prev = l.tail;
    link.next = nullptr;
    (l.tail != nullptr ? l.tail->next : l.head) = &link;
    l.tail = &link;
    ++l.count;
    ++changes_[list];
    link.tag = uint32_t(n) << 24 | list;
    return true;
}

// Copies the pointers in list order, so the caller may move entries while walking the result. An
// entry may have left the list by the time it is reached. The pointers stay valid as long as the
// database lives.
std::vector<WandererTalkEntry*> WandererTalkDb::Snapshot(uint32_t list) const {
    std::vector<WandererTalkEntry*> out;
    if (list >= uint32_t(kTalkDbLists)) return out;
    out.reserve(lists[list].count);
    for (TalkDbLink* l = lists[list].head; l != nullptr; l = l->next) out.push_back(l->entry);
    return out;
}

// Keeps one table per list and rebuilds it when the list changed or another filter is asked for.
// The filter should judge by things that change only together with a Move, since a changed field
// alone does not renew the table. The returned reference shows the new content after a later
// rebuild.
const std::vector<WandererTalkEntry*>& WandererTalkDb::Filtered(uint32_t list, EntryFilter keep) {
    static const std::vector<WandererTalkEntry*> kNone;
    if (list >= uint32_t(kTalkDbLists) || keep == nullptr) return kNone;
    FilteredTable& table = filtered_[list];
    if (table.made && table.keep == keep && table.changes == changes_[list]) return table.entries;
    table.entries.clear();
    for (TalkDbLink* l = lists[list].head; l != nullptr; l = l->next)
        if (keep(l->entry)) table.entries.push_back(l->entry);
    table.made = true;
    table.keep = keep;
    table.changes = changes_[list];
    return table.entries;
}

// Linear search in which the first match wins. Entries without a record are skipped, so looking
// for id 0 does not hit them.
WandererTalkEntry* FindTalkEntryById(WandererTalkDb* db, uint32_t id) {
    if (db == nullptr) return nullptr;
    for (uint32_t i = 0; i < db->entryCount; ++i)
        if (db->entries[i].record != nullptr && db->entries[i].record->id == id) return &db->entries[i];
    return nullptr;
}

// Reads three big-endian floats from the start of the block. The output is zeroed first, so a
// caller that ignores a false result works with the origin, as HandEncounterPoints does.
bool TalkRecordPosition(const CCCC& c, const SCCCDisposeRecord* record, float out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    const uint8_t* p = talk_db::Params(c, record, 12);
    if (p == nullptr) return false;
    for (int k = 0; k < 3; ++k) {
        const uint32_t bits = talk_db::Be32(p + 4 * k);
        std::memcpy(&out[k], &bits, 4);
    }
    return true;
}

// The heading follows the three floats of the position, hence the 14 bytes. It is sign-extended:
// C0 00 reads as -16384. On failure the output is 0.
bool TalkRecordHeading(const CCCC& c, const SCCCDisposeRecord* record, int32_t* out) {
    *out = 0;
    const uint8_t* p = talk_db::Params(c, record, 14);
    if (p == nullptr) return false;
    *out = int16_t(talk_db::Be16(p + 12));
    return true;
}

// Indices come straight from member tables in the data. One past the end gives null, and callers
// skip that member.
WandererTalkEntry* GetTalkEntry(WandererTalkDb* db, uint32_t index) {
    return db != nullptr && index < db->entryCount ? &db->entries[index] : nullptr;
}

bool IsEntryAvailable(const CCCC& c, const WandererTalkEntry* e) {
    if (e == nullptr || e->Disabled()) return false;
    // Time, weather and mode must each share a bit. With masks 0x7F, time 2 (mask 4) and weather 1
    // (mask 2) both match. A condition mask of -1 accepts any non-zero entry mask, while an entry
    // mask of zero fails in every case.
    return (e->masks & c.timeMask & 0xF) != 0 && ((e->masks >> 4) & c.weatherMask) != 0 && (e->modeAndKind & c.modeMask & 0x1F) != 0;
}

bool IsTalkSlotOrdinary(const WandererTalkEntry* entry, int32_t slot) {
    const SMsgTalk* t = entry != nullptr ? entry->SlotTalk(slot) : nullptr;
    return t != nullptr && (t->fields[0] & 15) <= 3;
}

void RecomputeConditionMasks(CCCC& c) {
    int32_t time, weather;
    talk_db::Environment(&time, &weather);
    // A value in range becomes a single bit, so time 2 gives 4. Without a stage, or with a value
    // out of range, the mask is -1 and rules nobody out.
    c.timeMask = time >= 0 && time <= 3 ? 1 << time : -1;
    c.weatherMask = weather >= 0 && weather <= 2 ? 1 << weather : -1;
    // The first flag that is set wins, so bit 31 hides the others. With none set, -1 lets every
    // mode through for entries, while attribute 16 tests for a positive mask and then fails.
    c.modeMask = IsMissionFlagBit31() != 0 ? 1 : IsMissionFlagBit30() != 0 ? 2 : IsMissionFlagBit29() != 0 ? 4 : IsMissionFlagBit27() != 0 ? 8 : -1;
}

int32_t ComputeMissionModeLevel() {
    const int32_t type = CMissionStack::GetMissionType();
    // At level 1 ChooseEntryTalks passes over talks of level 0, so during such missions only talks
    // raised to at least level 1 remain.
    return IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0 || (type >= 304 && type <= 306) ? 1 : 0;
}

void TalkDbBuildStep(CCCC& c, int32_t step) {
    WandererTalkDb* db = c.talkDb;
    if (db == nullptr || c.placementData == nullptr) return;
    switch (step) {
    case 1:
        for (uint32_t i = 0; i < db->entryCount; ++i) {
            WandererTalkEntry& e = db->entries[i];
            // The entry number is the record number, and the member tables rely on this, since
            // they name people by that index.
            e.record = c.placementData->Record(i);
            if (e.record == nullptr) continue;
            SMsgHeader* image = e.record->Image();
            if (image != nullptr) ConvertCheckedMsgImage(image);  // checked whole by the placement hook
            e.image = image;
            talk_db::TakeMasks(e, image, e.record->Kind());
            // A random-encounter record's talks all get level 1.
            if (e.record->Kind() == 12 && image != nullptr) SetTalkImageLevel(image, 1);
            if (e.record->Kind() == 15) talk_db::HandPlacementCrowd(c, e.record);
        }
        break;
    case 2: {
        for (uint32_t i = 0; i < db->entryCount; ++i) {
            WandererTalkEntry& e = db->entries[i];
            const uint32_t kind = e.RecordKind();
            // Only kind 7 lends, and its images were set in step 1, so the order of this walk does
            // not matter and no loan depends on another. Borrower and lender then share one image,
            // and any change to it is seen by both.
            if ((kind != 8 && kind != 9) || e.image != nullptr) continue;
            const uint8_t* p = talk_db::Params(c, e.record, 20);
            if (p == nullptr) continue;
            WandererTalkEntry* lender = FindTalkEntryById(db, talk_db::Be32(p + 16));
            if (lender == nullptr || lender->RecordKind() != 7 || lender->image == nullptr) continue;
            e.image = lender->image;
            talk_db::TakeMasks(e, e.image, kind);
        }
        // Groups are expanded after the loans because TakeMasks would otherwise overwrite the zero
        // masks of a group member. The path marks are all cleared again when each expansion
        // returns, so one vector serves the whole loop.
        std::vector<uint8_t> onPath(db->entryCount, 0);
        for (uint32_t i = 0; i < db->entryCount; ++i)
            if (db->entries[i].RecordKind() == 10) ExpandTalkGroup(c, i, onPath);
        break;
    }
    case 3:
        for (uint32_t i = 0; i < db->entryCount; ++i) {
            WandererTalkEntry& e = db->entries[i];
            const uint32_t kind = e.RecordKind();
            // Comes after step 2 so that borrowed images are covered as well.
            if ((kind == 7 || kind == 8 || kind == 9) && e.image != nullptr) SetTalkImageLevel(e.image, 1);
        }
        break;
    case 4: {
        for (uint32_t i = 0; i < db->entryCount; ++i) {
            WandererTalkEntry& e = db->entries[i];
            if (e.RecordKind() != 12) continue;
            // Every talk of the point's possible leaders starts disabled. The point's own entry stays: while
            // it is not wanted the condition pass keeps its members out of the talks.
            const talk_db::Members m = talk_db::ReadMembers(c, e.record);
            for (uint32_t k = 0; k < m.count; ++k) talk_db::DisableEncounterTalk(c, GetTalkEntry(db, talk_db::Be32(m.table + 4 * k)));
        }
        // The encounter action gets its points first, because RefreshWandererPoses asks it for the
        // state of each leader.
        talk_db::HandEncounterPoints(c);
        RefreshWandererPoses(c);
        if (c.areaArgument != 0)
            if (auto* mission = dynamic_cast<CActionEncountMission*>(GetActionById(kEncountMissionActionId))) mission->OnGameRestart();
        RecomputeConditionMasks(c);
        // Needs the masks from the line above. Available entries stay in list 4 for the first talk
        // pass to sort, and the others wait in list 5 until a condition pass finds them available.
        for (WandererTalkEntry* e : db->Snapshot(4)) {
            // Kinds above the last kind list are refused a kind list; they stay in list 16.
            if (e->RecordKind() <= kTalkDbHighestKind) db->Move(e, kTalkDbKindLists + e->RecordKind());
            if (!IsEntryAvailable(c, e)) db->Move(e, 5);
        }
        break;
    }
    default: break;
    }
}

// Picks members of a group and closes their masks through MakeGroupMember. Members that are not
// picked keep their own masks and can still appear. The onPath marks cover the groups now being
// expanded, so a group that contains itself, directly or through others, ends the recursion.
void ExpandTalkGroup(CCCC& c, uint32_t group, std::vector<uint8_t>& onPath) {
    WandererTalkDb* db = c.talkDb;
    WandererTalkEntry* g = GetTalkEntry(db, group);
    if (g == nullptr || group >= onPath.size() || onPath[group] != 0) {
        if (g != nullptr) vqd::debug_print("talk database: group %u refers to itself; not expanded again\n", group);
        return;
    }
    const talk_db::Members m = talk_db::ReadMembers(c, g->record);
    if (m.count == 0) return;
    onPath[group] = 1;
    std::vector<uint32_t> chosen;
    uint32_t x = uint32_t(Random15());
    // The roll lies in 0 to 99: a random value of 1000 gives 333 and then 33. A chance of 30
    // succeeds on rolls 0 to 30. On success part of the group is spared, otherwise the branch
    // below closes every member.
    if (m.chance >= (x / 3) % 100) {
        std::vector<uint32_t> remaining;
        for (uint32_t k = 0; k < m.count; ++k) remaining.push_back(talk_db::Be32(m.table + 4 * k));
        // The number to close, with the spared share rounded down. Five members with a drop share
        // of 50 spare 2 and close 3.
        const uint32_t take = m.count - m.count * m.drop / 100;
        for (uint32_t n = 0; n < take && !remaining.empty(); ++n) {
            x = uint32_t(Random15());
            const uint32_t at = (x / 3) % uint32_t(remaining.size());
            chosen.push_back(remaining[at]);
            // Picked members leave the pool, so no table position is drawn twice.
            remaining.erase(remaining.begin() + at);
        }
    } else {
        for (uint32_t k = 0; k < m.count; ++k) chosen.push_back(talk_db::Be32(m.table + 4 * k));
    }
    for (uint32_t index : chosen) {
        WandererTalkEntry* member = GetTalkEntry(db, index);
        if (member == nullptr) continue;  // past the entry count: refused
        if (member->RecordKind() == 10) {
            // A nested group brings its whole member set.
            const talk_db::Members inner = talk_db::ReadMembers(c, member->record);
            // Tested before marking: clearing the mark of a group that an outer call is still
            // expanding would let it be entered again.
            if (onPath[index] != 0) continue;
            onPath[index] = 1;
            for (uint32_t k = 0; k < inner.count; ++k) {
                const uint32_t sub = talk_db::Be32(inner.table + 4 * k);
                WandererTalkEntry* s = GetTalkEntry(db, sub);
                if (s == nullptr || (sub < onPath.size() && onPath[sub] != 0)) continue;
                // One level down, the whole set is taken without a roll. A group at the next level
                // goes through a full expansion with its own chance.
                if (s->RecordKind() == 10) ExpandTalkGroup(c, sub, onPath);
                else talk_db::MakeGroupMember(*s);
            }
            onPath[index] = 0;
            continue;
        }
        talk_db::MakeGroupMember(*member);
    }
    onPath[group] = 0;
}

// Walks the attributes as a small condition language. Plain tests must all hold. Code 0 brackets a
// negated block (value 0 opens it), and code 1 brackets alternatives (0 opens, 2 closes, other
// values separate). For open, A, separator, B, close: if A holds, the walk jumps past the close;
// if A fails, B is tried; if B fails too, the talk is refused. A talk without attributes passes.
bool TestTalkAttributes(CCCC& c, const WandererTalkEntry* entry, const SMsgTalk* talk) {
    const SMsgTalkAttr* attrs = talk != nullptr ? talk->Attrs() : nullptr;
    const int32_t n = attrs != nullptr ? talk->attrCount : 0;
    bool negOpen = false, altOpen = false;
    for (int32_t i = 0; i < n;) {
        // The loop header does not advance the index, so each branch must step or jump by itself.
        const SMsgTalkAttr& a = attrs[i];
        const int32_t value = talk_db::AttrS32(a, 0);
        if (a.code == 0) {
            if (value == 0) {
                negOpen = true;
                ++i;
                continue;
            }
            return false;  // every test of the negated block held
        }
        if (a.code == 1) {
            if (value == 0) {
                altOpen = true;
                ++i;
                continue;
            }
            if (value == 2) {
                altOpen = false;
                ++i;
                continue;
            }
            // An alternative held: skip to just past the group's end.
            int32_t j = i + 1;
            while (j < n && !(attrs[j].code == 1 && talk_db::AttrS32(attrs[j], 0) == 2)) ++j;
            altOpen = false;
            i = j + 1;
            continue;
        }
        if (TestTalkAttribute(c, entry, talk, a)) {
            ++i;
            continue;
        }
        // One failed test is enough to satisfy a negated block, so the rest of it is skipped and
        // the walk goes on behind its end marker.
        if (negOpen) {
            int32_t j = i + 1;
            while (j < n && !(attrs[j].code == 0 && talk_db::AttrS32(attrs[j], 0) == 1)) ++j;
            if (j >= n) return true;
            negOpen = false;
            i = j + 1;
            continue;
        }
        if (altOpen) {
            int32_t j = i + 1;
            while (j < n && attrs[j].code != 1) ++j;
            // No further marker means that the list ended inside the alternatives, and the talk is
            // then accepted.
            if (j >= n) return true;
            const int32_t v = talk_db::AttrS32(attrs[j], 0);
            // The next marker is the closing one, so no alternative is left to try.
            if (v == 2) return false;
            i = j + 1;
            continue;
        }
        return false;
    }
    return true;
}

// Answers one attribute, whose code also fixes how its payload is laid out. The bracket codes 0
// and 1 are handled by TestTalkAttributes. A code not listed here holds, so it does not block a
// talk.
bool TestTalkAttribute(CCCC& c, const WandererTalkEntry* entry, const SMsgTalk*, const SMsgTalkAttr& a) {
    using namespace talk_db;
    switch (a.code) {
    case 3: return CScenarioState::TestFlag(AttrU16(a, 0), AttrU16(a, 2), AttrS32(a, 4)) != 0;
    case 4: return CScenarioState::GetCondition(AttrS32(a, 0)) != 0;
    case 7: return Relation(CScenarioState::GetCounter(AttrU16(a, 0)), AttrU16(a, 2), AttrS32(a, 4));
    case 14: {
        int32_t time, weather;
        Environment(&time, &weather);
        // The payload holds one bit per time of day: 0x05 allows times 0 and 2. Without a stage
        // the test fails, whereas the entry masks treat an unknown time as fitting.
        return time >= 0 && time < 4 && (a.payload[0] >> time & 1) != 0;
    }
    case 15: {
        int32_t time, weather;
        Environment(&time, &weather);
        return weather >= 0 && weather < 3 && (a.payload[0] >> weather & 1) != 0;
    }
    case 16: return c.modeMask > 0 && (a.payload[0] & c.modeMask & 15) != 0;
    case 17: {
        const int32_t p = GetCurrentProtagonist();
        return p >= 0 && p < 8 && (a.payload[0] >> p & 1) != 0;
    }
    case 18: return GetCurrentStageId() == AttrU16(a, 0);
    case 5: {
        const int32_t n = AttrU16(a, 0);
        const bool reached = CScenarioState::IsTimerAtLeast(n, uint32_t(AttrU16(a, 2))) != 0;
        if (reached == (a.payload[4] != 0)) return true;
        const uint8_t mode = a.payload[5];
        return mode == 2 || int32_t(mode) == CScenarioState::IsTimerRunning(n);
    }
    case 6: return CScenarioState::IsTimerRunning(AttrU16(a, 0)) == AttrU16(a, 2);
    case 8: return g_pSaveData != nullptr && Relation(g_pSaveData->GetCounter(AttrU16(a, 0)), AttrU16(a, 2), AttrS32(a, 4));
    case 9: {
        const auto item = uint16_t(AttrS32(a, 0));
        const int32_t count = AttrS32(a, 4);
        const int32_t list = ItemHasAttr16(item) != 0 ? kInventoryKindList : kInventoryBag;
        // A count of zero or less turns the question round: the player must have none of the item.
        if (count <= 0) return HasInventoryItem(list, item) == 0;
        return CountItemInList(list, item) >= count;
    }
    case 10: {
        const auto item = uint16_t(AttrS32(a, 0));
        const bool held = HasInventoryItem(kInventoryBag, item) != 0 || HasInventoryItem(kInventoryStorage, item) != 0 ||
                          HasInventoryItem(kInventoryKindList, item) != 0;
        // A payload byte of 1 asks that the item be in none of the three places. Any other value
        // asks that it be in at least one.
        return a.payload[4] == 1 ? !held : held;
    }
    case 11: {
        int32_t free = CountEmptyInventorySlots(kInventoryBag);
        // Empty places in the storage count only while the storage is shared.
        if (IsStorageShared()) free += CountEmptyInventorySlots(kInventoryStorage);
        return free >= a.payload[0];
    }
    case 12: {
        const CProtagonistRecord* r = g_pSaveData != nullptr ? g_pSaveData->GetProtagonistRecord(4) : nullptr;
        if (r == nullptr) return false;
        // Both sides are multiplied out instead of dividing, so nothing is rounded away. With 150
        // of 600 health and 25 percent, both sides are 15000 and "equal" holds.
        return Relation(int64_t(r->health) * 100, a.payload[4], int64_t(r->maxHealth) * AttrS32(a, 0));
    }
    case 13: {
        const CProtagonistRecord* r = g_pSaveData != nullptr ? g_pSaveData->GetProtagonistRecord(4) : nullptr;
        if (r == nullptr) return false;
        float ratio;
        std::memcpy(&ratio, a.payload, 4);
        // Ratios are compared in whole thousandths, so that equality works in spite of float
        // rounding: 0.5 becomes 500 on both sides.
        return Relation(int64_t(std::lround(r->GetMeterRatio() * 1000.0f)), a.payload[4], int64_t(std::lround(ratio * 1000.0f)));
    }
    case 19: {
        Fighter* player = GetPlayerFighter();
        // The distance matters only for a person who is not present yet. Without a player, before
        // the first near-talk check or for someone already there, the test holds.
        if (player == nullptr || entry == nullptr || c.nearTalkChecked == 0 || FindTalkPerson(entry->Id()) != nullptr) return true;
        float at[4];
        if (!TalkRecordPosition(c, entry->record, at)) return true;
        EntityVec4 pp{};
        player->GetPosition(&pp);
        const float dx = pp.x - at[0], dy = pp.y - at[1], dz = pp.z - at[2];
        float limit;
        std::memcpy(&limit, a.payload, 4);
        // The limit is compared with the squared distance, which saves the root. With a limit of
        // 25 and the player 3 and 4 units away on two axes, the sum is 25 and the test fails, as
        // he has to be farther off than 5.
        return dx * dx + dy * dy + dz * dz > limit;
    }
    case 20: {
        if (CScenarioState::TestNamedFlag(9, 1)) return false;
        if (IsMissionFlagBit30() != 0 && (g_pScenarioManager == nullptr || !g_pScenarioManager->IsCurrentParam28(1))) return false;
        const auto* encounters = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId));
        if (encounters == nullptr || entry == nullptr || entry->record == nullptr) return true;
        // The state of the group the person leads (0 when he leads none): a waiting group's leader opens
        // with his challenge, the leader met again after the fight with his closing talk.
        const int32_t state = encounters->GetLeaderState(int32_t(entry->Id()));
        // Value 0 asks for the waiting leader. Any other value is answered by the tests that
        // follow.
        if (AttrS32(a, 0) == 0) return state == 1;
        if (state == 3) return true;
        if (state == 1) return false;
        // The current person is the leader of the group the player is engaged with.
        const EncounterSlot* engaged = encounters->GetEngagedSlot();
        return engaged != nullptr && engaged->talkId == int32_t(entry->Id());
    }
    case 21: {
        // The enemy placement manager answers; without it no placement condition holds.
        auto* dispose = dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId));
        return dispose != nullptr && dispose->TestCondition(a.payload[0], a.payload[1], uint16_t(AttrU16(a, 2)), AttrS32(a, 4));
    }
    case 22: {
        const CProtagonistRecord* r = g_pSaveData != nullptr ? g_pSaveData->GetProtagonistRecord(4) : nullptr;
        return r != nullptr && Relation(r->GetLevel(a.payload[5]), a.payload[4], AttrS32(a, 0));
    }
    case 23: return g_pSaveData == nullptr || (g_pSaveData->FindProtagonistValue(uint32_t(AttrS32(a, 0))) & (1u << 29)) == 0;
    case 24: {
        Entity* e = g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(AttrS32(a, 0))) : nullptr;
        auto* fighter = dynamic_cast<Fighter*>(e);
        if (e == nullptr || (e->GetFlags() & (1u << 30)) == 0) return false;
        const bool same = fighter != nullptr && fighter->GetState() == AttrU16(a, 4);
        // The last payload byte says whether the fighter must be in the given state (non-zero) or
        // must not be (zero). An entity that is not a fighter counts as not being in it.
        return same == (a.payload[6] != 0);
    }
    case 25: {
        float amount;
        std::memcpy(&amount, a.payload, 4);
        return TestPlayerState(c, AttrU16(a, 4), amount);
    }
    case 27: return TestSystemBit(AttrS32(a, 0)) != 0;
    default:
        return true;
    }
}

// Fills up to four talk slots from the image's first message and tells whether any was filled.
// Talks are tried in order and the first fitting one takes its slot, so earlier talks have
// priority. Old choices are cleared first, so a failed call leaves all slots empty.
bool ChooseEntryTalks(CCCC& c, WandererTalkEntry* entry) {
    if (entry == nullptr) return false;
    talk_db::SetAllSlots(entry, kTalkNoSlot);
    entry->flags &= uint8_t(~1u);
    const SMsgEntry* first = entry->image != nullptr ? entry->image->Message(0) : nullptr;
    bool found = false;
    for (int32_t t = 0; first != nullptr && t < first->talkCount; ++t) {
        const SMsgTalk* talk = first->Talk(t);
        if (talk == nullptr) break;
        const int32_t kind = talk->fields[0] & 15;
        const uint8_t flags = talk->fields[2];
        int32_t slot = -1;
        // Bit 0 of the talk's flags decides first: clear means slot 0. Otherwise kinds 1 and 2 go
        // to slot 2, and bit 2 separates slot 3 from slot 1. Kind 0 with flags 5 therefore lands
        // in slot 3. Kind 5 gets no slot.
        if (kind != 5) slot = (flags & 1) == 0 ? 0 : kind == 1 || kind == 2 ? 2 : (flags & 4) != 0 ? 3 : 1;
        // Skips talks for a filled slot before the costlier attribute tests run.
        if (slot >= 0 && entry->talkSlots[slot] != kTalkNoSlot) continue;
        if ((talk->fields[3] & 0x10) != 0) continue;        // skipped
        if ((talk->fields[3] & 3) < c.missionModeLevel) continue;  // below the level
        if (!TestTalkAttributes(c, entry, talk)) continue;
        // A kind 5 talk whose conditions hold ends the search: later talks are not considered,
        // while those already chosen stay.
        if (kind == 5) break;
        entry->talkSlots[slot] = uint8_t(t);
        // Bit 0 of the entry collects this mark over all chosen talks and was cleared at the start
        // of the call.
        if ((talk->fields[2] & 0x80) != 0) entry->flags |= 1;
        found = true;
        if (entry->talkSlots[0] != kTalkNoSlot && entry->talkSlots[1] != kTalkNoSlot && entry->talkSlots[2] != kTalkNoSlot &&
            entry->talkSlots[3] != kTalkNoSlot)
            break;
    }
    return found;
}

// The level is refreshed before the talk pass because ChooseEntryTalks compares with it. The dirty
// mark is cleared after the condition pass, so marks set while that pass runs do not cause a
// second one.
void ReevaluateTalkDb(CCCC& c) {
    if (c.talkDb == nullptr) return;
    if (c.talkDbDirty != 0) c.missionModeLevel = ComputeMissionModeLevel();
    talk_db::TalkPass(c);
    if (c.talkDbDirty != 0) {
        talk_db::ConditionPass(c);
        c.talkDbDirty = 0;
        if (auto* mission = dynamic_cast<CActionEncountMission*>(GetActionById(kEncountMissionActionId))) mission->OnClockTick();
    }
}

namespace {
namespace talk_db {
// A placement whose parameter block names an attribute block (a non-zero offset at 40) keeps its talks
// through a chase; the others are switched, and so is every present person whose placement refers to one of
// them (the id at 16).
bool HasAttributeBlock(const CCCC& c, const WandererTalkEntry* e) {
    // A block too short to hold the offset counts as having none, so such a person is switched
    // like the others.
    const uint8_t* p = Params(c, e->record, 44);
    return p != nullptr && Be32(p + 40) != 0;
}

// True when the entry's disabled bit changed.
bool SetDisabled(WandererTalkEntry* e, bool disable) {
    const uint8_t before = e->flags;
    e->flags = disable ? uint8_t(e->flags | 2) : uint8_t(e->flags & ~2);
    return e->flags != before;
}

// Switches the entries in list 0 first and collects their ids, then the entries in lists 1 and 2
// that refer to one of those ids.
void SetAllDisabled(CCCC& c, bool disable) {
    WandererTalkDb* db = c.talkDb;
    if (db == nullptr) return;
    uint32_t ids[kTalkDbCollectLimit];
    uint32_t collected = 0;
    bool changed = false;
    for (WandererTalkEntry* e : db->Snapshot(0)) {
        if (HasAttributeBlock(c, e)) continue;
        if (collected >= uint32_t(kTalkDbCollectLimit)) break;  // the rest keep their state
        ids[collected++] = e->Id();
        // The call stands on the left of the OR on purpose: the other way round, it would be
        // skipped as soon as one entry had changed.
        changed = SetDisabled(e, disable) || changed;
    }
    for (uint32_t list : {1u, 2u}) {
        for (WandererTalkEntry* e : db->Snapshot(list)) {
            const uint8_t* p = Params(c, e->record, 20);
            if (p == nullptr) continue;
            const uint32_t refers = Be32(p + 16);
            for (uint32_t k = 0; k < collected; ++k)
                if (refers == ids[k]) changed = SetDisabled(e, disable) || changed;
        }
    }
    // Only the condition pass reads the disabled bit: a switched entry marks the database, so that the
    // re-evaluation below rules it out (or brings it back) at once instead of at the next unrelated change.
    if (changed) c.talkDbDirty = 1;
    // Computed here as well, because ReevaluateTalkDb refreshes the level only when the database
    // is dirty, and the mission state may have changed although no entry did.
    c.missionModeLevel = ComputeMissionModeLevel();
    ReevaluateTalkDb(c);
}
}  // namespace talk_db
}  // namespace

void EnableAllWandererTalks(CCCC& c) {
    WandererTalkDb* db = c.talkDb;
    if (db == nullptr) return;
    // Disabling ruled its entries out into list 5 at its own re-evaluation, where the list-0 walk of the
    // switch would no longer find them: every entry that carries the bit gets it back (only disabling sets it).
    bool changed = false;
    for (uint32_t i = 0; i < db->entryCount; ++i)
        if (db->entries[i].Disabled()) changed = talk_db::SetDisabled(&db->entries[i], false) || changed;
    if (changed) c.talkDbDirty = 1;
    c.missionModeLevel = ComputeMissionModeLevel();
    ReevaluateTalkDb(c);
}

void DisableAllWandererTalks(CCCC& c) {
    talk_db::SetAllDisabled(c, true);
    for (int32_t id : {30, 29, 28}) CallChildManagerSlot(id, 36, 0);
}

// The forms without an argument act on the current CCCC and do nothing when there is none.
void EnableAllWandererTalks() {
    if (CCCC* c = GetCCCC()) EnableAllWandererTalks(*c);
}

void DisableAllWandererTalks() {
    if (CCCC* c = GetCCCC()) DisableAllWandererTalks(*c);
}

void RefreshWandererPoses(CCCC& c) {
    const auto* encounters = dynamic_cast<const CActionRandomEncount*>(GetActionById(kRandomEncountActionId));
    WandererTalkDb* db = c.talkDb;
    if (encounters == nullptr || db == nullptr) return;
    for (uint32_t i = 0; i < db->entryCount; ++i) {
        WandererTalkEntry& e = db->entries[i];
        // Only the encounter people whose talks are open now stand for the street.
        if (!e.IsEncounterMember() || e.ModeMask() == 0) continue;
        // The length is checked up to the end of the flag word, because the code below writes into
        // the placement data itself.
        if (talk_db::Params(c, e.record, talk_db::kPoseFlagWordAt + 4) == nullptr) continue;
        uint8_t* word = e.record->Params() + talk_db::kPoseFlagWordAt;
        uint32_t flags = talk_db::Be32(word);
        // A leader whose group waits for the player stands in his talking pose without the ground collision;
        // anyone else stands idle with it. Which block fields take the pose name and its motion is not
        // settled, so only the flag word is written.
        if (encounters->GetLeaderState(int32_t(e.Id())) == kEncounterWaiting)
            flags &= ~talk_db::kPoseGroundFlag;
        else
            flags |= talk_db::kPoseGroundFlag;
        talk_db::PutBe32(word, flags);
    }
}

// Lists 2, 3, 6 and 7 hold entries that should have a person. When none is found, the id is taken
// out of the running talk's participants first, and the entry then returns to list 4, where the
// next talk pass sorts it by kind again.
void DespawnSweep(CCCC& c) {
    WandererTalkDb* db = c.talkDb;
    if (db == nullptr) return;
    for (uint32_t list : {2u, 3u, 6u, 7u}) {
        for (WandererTalkEntry* e : db->Snapshot(list)) {
            if (FindTalkPerson(e->Id()) != nullptr) continue;
            if (c.IsTalkParticipant(int32_t(e->Id()))) c.RemoveTalkParticipant(int32_t(e->Id()));
            db->Move(e, 8);
            db->Move(e, 4);
        }
    }
}
