/*
 * Sets up and copies the movie window's rows and puts a human's links in the state of belonging to
 * no list. Rows and their list hold pointers into their own inline arrays, so construction and
 * copying aim them at the new object's storage; a copied pointer would refer to another row.
 */
#include "src/list_link.h"

#include <cstring>

#include "src/mission/scenario_manager.h"

// ---- CMovieWindowList

CMovieWindowList::Row::Row() : entries_ptr(entries), entry_count(0) {}

CMovieWindowList::Row::~Row() = default;

CMovieWindowList::Row::Row(const Row& other)
    : record_index(other.record_index), row_number(other.row_number), entries_ptr(entries),
      entry_count(other.entry_count) {
    std::memcpy(entries, other.entries, sizeof(entries));
}

CMovieWindowList::Row& CMovieWindowList::Row::operator=(const Row& other) {
    // Guards memcpy, which must not be given overlapping memory.
    if (this != &other) {
        record_index = other.record_index;
        row_number = other.row_number;
        entry_count = other.entry_count;
        std::memcpy(entries, other.entries, sizeof(entries));
    }
    entries_ptr = entries;
    return *this;
}

CMovieWindowList::CMovieWindowList() : rows_ptr(rows), row_count(0), scenario_data(nullptr) {
    // Without a scenario manager the pointer stays null.
    if (g_pScenarioManager != nullptr) scenario_data = g_pScenarioManager->GetLoadedFile(0);
}

CMovieWindowList::~CMovieWindowList() = default;

// ---- HumanListLink

HumanListLink::HumanListLink() : next(nullptr), prev(nullptr), owner(nullptr), bits(0x00FFFFFFu) {}

HumanListLink::~HumanListLink() = default;

HumanListLinks::HumanListLinks(Human* owner_human) {
    for (HumanListLink& link : links) {
        link.next = nullptr;
        link.prev = nullptr;
        if (owner_human != nullptr) link.owner = owner_human;
        // Stores -1 as FFFFFF in the low 24 bits and leaves the tag alone; list_number extends the
        // sign back to -1.
        link.set_list_number(HumanListLink::kNoList);
    }
}

HumanListLinks::~HumanListLinks() = default;
