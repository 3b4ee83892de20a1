// The placement set of the current area: records of placed objects kept in lists by state number,
// each record in two lists at once through its links A and B. Owned by the conversation-data action; the
// entity managers move the links between the lists as they create and delete what the records place, and
// read each record's availability byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct PlacementRecord;

constexpr uint32_t kRecordStateNone = 0xFFFFFF;  // in no list

// One of a record's two list links; the state word's low 24 bits are the list number, the top 8 bits
// are kept by every move.
struct PlacementLink {
    PlacementLink* next = nullptr;
    PlacementLink* prev = nullptr;
    PlacementRecord* record = nullptr;
    uint32_t state = kRecordStateNone;
    uint8_t flag = 0;

    uint32_t ListNumber() const { return state & 0xFFFFFF; }
    void SetListNumber(uint32_t list) { state = (state & 0xFF000000u) | (list & 0xFFFFFF); }
};

// A placement record: the header (entity id at byte 0, a payload offset at byte 8 relative to byte 8)
// lies in a data buffer of which `extent` bytes follow the header's start.
struct PlacementRecord {
    const uint8_t* header = nullptr;
    size_t extent = 0;
    uint8_t type = 0;       // bits 5-6 the record type; bit 7: kept only while available
    uint8_t available = 1;  // the availability test's answer
    uint8_t always = 0;     // bit 0: a placed passer-by is created (and pinned) wherever the camera is
    PlacementLink linkA;
    PlacementLink linkB;

    PlacementRecord() {
        linkA.record = this;
        linkB.record = this;
    }
    PlacementRecord(const PlacementRecord&) = delete;
    PlacementRecord& operator=(const PlacementRecord&) = delete;

    // The entity id at the start of the header; 0xFFFFFFFF when the header is too short.
    uint32_t Id() const {
        if (header == nullptr || extent < 4) return 0xFFFFFFFFu;
        uint32_t id;
        std::memcpy(&id, header, 4);
        return id;
    }
};

class PlacementSet {
public:
    static constexpr uint32_t kListCount = 16;

    PlacementSet() = default;
    PlacementSet(const PlacementSet&) = delete;
    PlacementSet& operator=(const PlacementSet&) = delete;

    PlacementLink* First(uint32_t list) const { return list < kListCount ? m_lists[list].first : nullptr; }
    uint64_t Count(uint32_t list) const { return list < kListCount ? m_lists[list].count : 0; }

    // Takes the link out of its list (if any); its list number becomes "none".
    void Unlink(PlacementLink* link) {
        const uint32_t list = link->ListNumber();
        if (list < kListCount) {
            List& l = m_lists[list];
            if (link->prev != nullptr)
                link->prev->next = link->next;
            else
                l.first = link->next;
            if (link->next != nullptr)
                link->next->prev = link->prev;
            else
                l.last = link->prev;
            --l.count;
        }
        link->next = link->prev = nullptr;
        link->SetListNumber(kRecordStateNone);
    }

    // Appends the link at the tail of list (which must be below kListCount) and takes its number.
    void Append(uint32_t list, PlacementLink* link) {
        if (list >= kListCount) return;
        List& l = m_lists[list];
        link->prev = l.last;
        link->next = nullptr;
        if (l.last != nullptr)
            l.last->next = link;
        else
            l.first = link;
        l.last = link;
        ++l.count;
        link->SetListNumber(list);
    }

    bool IsAvailable(const PlacementRecord* record) const { return record->available != 0; }

private:
    struct List {
        PlacementLink* first = nullptr;
        PlacementLink* last = nullptr;
        uint64_t count = 0;
    };
    List m_lists[kListCount];
};
