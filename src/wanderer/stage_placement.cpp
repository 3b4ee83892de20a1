/*
 * Turns a stage's placement image into records the program can use and keeps their list membership
 * in step with the talk database. SyncStagePlacement is the way in: it builds the single
 * StagePlacement when the database is new, publishes its set and runs Sync. The constructor works
 * on a private copy, because strings are appended and blocks converted in place. Records and
 * database entries share one index, and records point into the copied bytes, so these must not be
 * resized later.
 */
#include "src/wanderer/stage_placement.h"

#include <cstring>
#include <map>

#include "engine/system/debug_output.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/msg/ccc.h"
#include "src/msg/file_ccc.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/wanderer/placement_byte_order.h"

namespace {

// The longest placement string copied; a string without its end within it is cut there.
constexpr size_t kStagePlacementTextLimit = 4096;

// Copied bytewise because a field may lie at an unaligned address.
int32_t StagePlacementRead32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The place a self-relative field at `field` names inside [0, size), or -1 (0 stays "none": -2).
int64_t StagePlacementTarget(const uint8_t* base, size_t size, size_t field) {
    // The order matters: size - field is computed only once field is known not to exceed size, so
    // it cannot wrap.
    if (field > size || size - field < 4) return -1;
    const int32_t rel = StagePlacementRead32(base + field);
    if (rel == 0) return -2;
    // Offsets count from the field itself: a value of 12 at position 4 names position 16. The sum
    // is 64 bits wide, so a negative offset ends in the range test instead of wrapping.
    const int64_t target = int64_t(field) + rel;
    return target >= 0 && uint64_t(target) < size ? target : -1;
}

std::unique_ptr<StagePlacement>& StagePlacementSlot() {
    static std::unique_ptr<StagePlacement> placement;
    return placement;
}

}  // namespace

// On failure the output is left empty; a single bad record does not fail the image but stays
// unusable.
bool CopyStagePlacementImage(const SCCCDispose* image, size_t size, const SCCCDisposeString* strings,
                             StagePlacementImage* out) {
    *out = StagePlacementImage{};
    if (image == nullptr || size < 8) return false;
    const auto* base = reinterpret_cast<const uint8_t*>(image);
    const uint32_t count = image->recordCount;
    size_t table = 0;
    if (count != 0) {
        const int64_t at = StagePlacementTarget(base, size, 4);
        // The test for 8 rejects both negative results as well as a table inside the header. The
        // product is 64 bits wide and cannot overflow: with 100 bytes and a table at 20, five
        // records fit and six do not.
        if (at < 8 || uint64_t(count) * 16 > size - uint64_t(at)) return false;
        table = size_t(at);
    }
    std::vector<uint8_t>& bytes = out->bytes;
    bytes.assign(base, base + size);
    // The placement strings behind the image, then the table of references to them.
    bytes.resize((bytes.size() + 3) & ~size_t(3), 0);
    const uint32_t stringCount = strings != nullptr ? strings->stringCount : 0;
    // Zero can stand for "no string", since the image in front is at least 8 bytes long and no
    // text can start there.
    std::vector<size_t> textAt(stringCount, 0);
    for (uint32_t n = 0; n < stringCount; ++n) {
        const char* text = strings->String(n);
        if (text == nullptr) continue;
        textAt[n] = bytes.size();
        // The terminator is added separately, so a text cut at the limit still ends properly.
        bytes.insert(bytes.end(), text, text + strnlen(text, kStagePlacementTextLimit));
        bytes.push_back(0);
    }
    bytes.resize((bytes.size() + 3) & ~size_t(3), 0);
    const size_t tableAt = bytes.size();
    bytes.resize(tableAt + 4 * size_t(stringCount), 0);
    for (uint32_t n = 0; n < stringCount; ++n) {
        if (textAt[n] == 0) continue;
        // Relative to the reference's own place: text at 40, table at 60, entry 1 at 64 gives -24.
        const int32_t rel = int32_t(int64_t(textAt[n]) - int64_t(tableAt + 4 * size_t(n)));
        std::memcpy(bytes.data() + tableAt + 4 * size_t(n), &rel, 4);
    }

    // Takes raw pointers into the bytes, so it must come after the last insert or resize.
    const PlacementFixupData data{bytes.data(), bytes.size(), tableAt, stringCount};
    // A block two records share is turned once; the second record takes the first one's outcome (a block
    // that failed stays in file order and must not be read as converted).
    std::map<size_t, bool> fixed;
    out->recordAt.resize(count);
    out->usable.assign(count, 0);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t record = table + 16 * size_t(i);
        out->recordAt[i] = record;
        uint32_t id;
        std::memcpy(&id, bytes.data() + record, 4);
        // Checked against the original size, not the grown one, so a block cannot lie in the
        // appended strings. A result of -2 means the record has no block, and it remains usable.
        const int64_t payload = StagePlacementTarget(bytes.data(), size, record + 8);
        if (payload == -1) {
            vqd::debug_print("placement record %08x: block outside the file; it places nothing\n", id);
            continue;
        }
        if (payload >= 0) {
            auto [at, first] = fixed.try_emplace(size_t(payload), true);
            // The top byte of the id selects the conversion: 0x03000012 uses 3.
            if (first) at->second = FixUpPlacementPayload(id >> 24, data, size_t(payload)) == kPlacementFixupOk;
            if (!at->second) {
                vqd::debug_print("placement record %08x: bad block; it places nothing\n", id);
                continue;
            }
        }
        out->usable[i] = 1;
    }
    return true;
}

StagePlacement::StagePlacement(const CCCC& c, WandererTalkDb* db) : m_db(db) {
    const uint32_t count = db != nullptr ? db->entryCount : 0;
    m_records.resize(count);
    m_synced[0].assign(count, kRecordStateNone);
    m_synced[1].assign(count, kRecordStateNone);
    // When the copy fails all records stay null, and Sync passes over them.
    if (!CopyStagePlacementImage(c.placementData, c.placementSize, c.disposeStringData, &m_image)) return;
    for (uint32_t i = 0; i < count && i < m_image.usable.size(); ++i) {
        if (m_image.usable[i] == 0) continue;
        auto record = std::make_unique<PlacementRecord>();
        record->header = m_image.bytes.data() + m_image.recordAt[i];
        // Reaches to the end of the whole copy, because the strings and their references lie
        // behind the records.
        record->extent = m_image.bytes.size() - m_image.recordAt[i];
        m_records[i] = std::move(record);
    }
}

// Both sides may have moved since the last call, and m_synced tells which did. With 2 synced, a
// link in 2 and an entry in 5, the link moves to 5; with the link in 3, the entry moves to 3. The
// link therefore wins when both changed.
void StagePlacement::Sync(const CCCC& c) {
    if (m_db == nullptr) return;
    for (uint32_t i = 0; i < m_records.size() && i < m_db->entryCount; ++i) {
        PlacementRecord* record = m_records[i].get();
        if (record == nullptr) continue;
        WandererTalkEntry& entry = m_db->entries[i];
        PlacementLink* links[2] = {&record->linkA, &record->linkB};
        for (int32_t n = 0; n < 2; ++n) {
            PlacementLink* link = links[n];
            const uint32_t mine = link->ListNumber(), theirs = entry.List(n);
            if (mine != m_synced[n][i]) {
                // A link that is in no list leaves the entry where it is.
                if (mine < PlacementSet::kListCount) m_db->Move(&entry, mine);
            } else if (theirs != mine) {
                if (theirs < PlacementSet::kListCount) {
                    m_set.Unlink(link);
                    m_set.Append(theirs, link);
                } else {
                    m_set.Unlink(link);
                }
            }
            // Read back after the moves, so that this call's own change is not taken for a new one
            // next time.
            m_synced[n][i] = link->ListNumber();
        }
        // Bits 5-6 the entry's talk kind (the managers file a created person's link B by it), bit 7 a
        // random-encounter member, which is kept only while available.
        record->type = uint8_t(entry.modeAndKind & 0xE0);
        record->available = IsEntryAvailable(c, &entry) ? 1 : 0;
    }
}

void SyncStagePlacement(CCCC& c) {
    std::unique_ptr<StagePlacement>& slot = StagePlacementSlot();
    if (c.talkDb == nullptr || c.talkDbReady == 0 || c.placementData == nullptr) return;
    // The new object is built before the old one is destroyed, and the set pointer is then renewed
    // because the old set went with its owner.
    if (slot == nullptr || slot->Database() != c.talkDb) slot = std::make_unique<StagePlacement>(c, c.talkDb);
    c.m_placementSet = &slot->Set();
    slot->Sync(c);
}

StagePlacement::~StagePlacement() {
    // What was made from these records outlives them: it forgets its record rather than keep a dangling one.
    if (g_pEntityManager == nullptr) return;
    for (const auto& record : m_records) {
        if (record == nullptr) continue;
        Entity* entity = g_pEntityManager->FindById(record->Id());
        // The id alone is not enough: an entity found by it may hold a different record, which
        // must be left in place.
        if (entity != nullptr && entity->GetPlacementRecord() == record.get()) entity->SetPlacementRecord(nullptr);
    }
}

void DropStagePlacement(CCCC& c) {
    std::unique_ptr<StagePlacement>& slot = StagePlacementSlot();
    // The set pointer is cleared before the object that owns the set is destroyed. A placement
    // made for another database is kept, unless there is no database at all.
    if (slot != nullptr && c.m_placementSet == &slot->Set()) c.m_placementSet = nullptr;
    if (slot != nullptr && (slot->Database() == c.talkDb || c.talkDb == nullptr)) slot.reset();
}

// Null before the first successful SyncStagePlacement and after a drop; a later sync may replace
// the object, so the pointer should not be kept.
StagePlacement* GetStagePlacement() { return StagePlacementSlot().get(); }
