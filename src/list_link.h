// Two small game records whose construction sits with the base runtime: the movie window's list of
// scenario groups, and the pair of links by which the wanderer manager keeps a human in its lists.
#pragma once

#include <cstdint>

class CFileBase;
class Human;
struct HumanList;

// Scenario groups that the movie window shows: up to 32 rows of up to 32 entries, all inline.
class CMovieWindowList {
public:
    static constexpr uint32_t kMaxRows = 32;
    static constexpr uint32_t kMaxEntries = 32;

    struct Entry {
        int32_t position;      // place in the filler's count of the row's listed scenarios
        uint32_t scenario_id;  // group << 16 | index within the group
    };

    struct Row {
        uint32_t record_index;  // the scenario data table's group record the row lists
        uint32_t row_number;
        Entry* entries_ptr;     // always this row's own entries
        uint64_t entry_count;
        Entry entries[kMaxEntries];

        Row();
        ~Row();
        // A copied row points at its own entries again.
        Row(const Row& other);
        Row& operator=(const Row& other);
    };

    Row* rows_ptr;  // always this list's own rows
    uint64_t row_count;
    Row rows[kMaxRows];
    // The scenario data table (a CFileScenarioData) as loaded when the list was built, or null. Not owned.
    CFileBase* scenario_data;

    CMovieWindowList();
    ~CMovieWindowList();
    CMovieWindowList(const CMovieWindowList&) = delete;
    CMovieWindowList& operator=(const CMovieWindowList&) = delete;
};

// A human's place in one of the wanderer manager's circular lists.
struct HumanListLink {
    static constexpr int32_t kNoList = -1;

    HumanListLink* next;  // next link, or the list head after the last; null while in no list
    HumanListLink* prev;  // previous link, or the list head before the first; null while in no list
    Human* owner;
    uint32_t bits;        // list number in the low 24 bits (signed, -1 none), tag in the high 8
    HumanList* list = nullptr;  // the list the link is in, so its owner can leave it whoever holds it

    HumanListLink();
    ~HumanListLink();

    int32_t list_number() const { return static_cast<int32_t>(bits << 8) >> 8; }
    void set_list_number(int32_t n) { bits = (bits & 0xFF000000u) | (static_cast<uint32_t>(n) & 0x00FFFFFFu); }
    uint32_t tag() const { return bits >> 24; }
    void set_tag(uint32_t t) { bits = (bits & 0x00FFFFFFu) | (t << 24); }
};

// Link 0 serves the wanderer lists 0 to 6, link 1 the lists 7 and 8.
struct HumanListLinks {
    HumanListLink links[2];

    explicit HumanListLinks(Human* owner);
    ~HumanListLinks();
};
