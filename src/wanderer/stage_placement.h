// The stage's placement set: the records of the loaded wanderer placement file as the entity managers read
// them. The conversation database keeps the file's image as stored (its readers take the parameter blocks
// big-endian); the managers read payloads in the machine's order with self-relative texts. So the set works
// on a copy of the image whose payloads are fixed up kind by kind, with the placement strings the payloads
// refer to copied in behind it as the references' table. Each record's two state links mirror links 0 and 1
// of its database entry: what the database moves reaches the set, and what the managers move (a person
// created, deleted) reaches the database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/msg/placement_set.h"

class CCCC;
class WandererTalkDb;
struct SCCCDispose;
struct SCCCDisposeString;

// A machine-order copy of a converted placement image (record table relocated, blocks as stored) and the
// strings; `usable[i]` is false for a record whose block was refused by the fix-up (it places nothing).
struct StagePlacementImage {
    std::vector<uint8_t> bytes;
    std::vector<size_t> recordAt;  // where record i lies in bytes
    std::vector<uint8_t> usable;
};

// Copies the image and fixes up every record's block by its kind. False when the image itself does not fit
// its size (count or table outside); a single bad block only makes its record unusable.
bool CopyStagePlacementImage(const SCCCDispose* image, size_t size, const SCCCDisposeString* strings,
                             StagePlacementImage* out);

class StagePlacement {
public:
    StagePlacement(const CCCC& c, WandererTalkDb* db);
    ~StagePlacement();
    StagePlacement(const StagePlacement&) = delete;
    StagePlacement& operator=(const StagePlacement&) = delete;

    // Brings the set and the database into step: a link the managers moved since the last sync moves the
    // entry's link the same way; otherwise a link the database moved moves the record's link. The records'
    // type and availability bytes follow the entries.
    void Sync(const CCCC& c);

    WandererTalkDb* Database() const { return m_db; }
    PlacementSet& Set() { return m_set; }
    // The record of database entry i, null when the entry places nothing.
    PlacementRecord* Record(uint32_t i) const { return i < m_records.size() ? m_records[i].get() : nullptr; }

private:
    WandererTalkDb* m_db;
    StagePlacementImage m_image;
    std::vector<std::unique_ptr<PlacementRecord>> m_records;
    std::vector<uint32_t> m_synced[2];
    PlacementSet m_set;
};

// The conversation action's per-frame hook: once its database is built, the set is made (for that database)
// and handed to the action, then kept in step. Without a built database nothing happens.
void SyncStagePlacement(CCCC& c);
// The database is going away: the set goes with it and the action holds none.
void DropStagePlacement(CCCC& c);
// The set made for the action's database, or null.
StagePlacement* GetStagePlacement();
