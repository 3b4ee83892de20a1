/*
 * Checks list structures that point into themselves or pack two values into one word. A movie
 * window list and its rows reach their inline arrays through pointers that must follow each copy,
 * and the list picks up the scenario table once, at construction. A human's links start with an
 * owner but no neighbours and no list.
 */
#include "src/list_link.h"

#include <gtest/gtest.h>

#include <memory>

#include "src/mission/scenario_manager.h"

namespace {

TEST(MovieWindowList, StartsEmptyWithEveryPointerAtItsOwnInlineStorage) {
    auto list = std::make_unique<CMovieWindowList>();
    EXPECT_EQ(list->row_count, 0u);
    EXPECT_EQ(list->rows_ptr, &list->rows[0]);
    for (const CMovieWindowList::Row& row : list->rows) {
        EXPECT_EQ(row.entries_ptr, &row.entries[0]);
        EXPECT_EQ(row.entry_count, 0u);
    }
}

TEST(MovieWindowList, TakesTheScenarioTableOnceWhenItIsLoaded) {
    EXPECT_EQ(CMovieWindowList().scenario_data, nullptr);  // no scenario manager yet
    CScenarioManager manager;
    g_pScenarioManager = &manager;
    EXPECT_EQ(CMovieWindowList().scenario_data, nullptr);  // file 0 not loaded
    // Made-up addresses are enough, because these pointers are compared and never followed.
    auto* table = reinterpret_cast<CFileBase*>(0x1000);
    manager.ready_files[1] = reinterpret_cast<CFileBase*>(0x2000);  // another file: not the table
    EXPECT_EQ(CMovieWindowList().scenario_data, nullptr);
    manager.ready_files[0] = table;
    CMovieWindowList list;
    EXPECT_EQ(list.scenario_data, table);
    manager.ready_files[0] = nullptr;  // taken once: nothing refreshes it
    EXPECT_EQ(list.scenario_data, table);
    // The manager is a local, so the global must be cleared before it goes out of scope or later
    // tests would find a dangling pointer.
    g_pScenarioManager = nullptr;
}

TEST(MovieWindowList, ARowCopiedIntoTheListPointsAtItsOwnEntries) {
    CMovieWindowList::Row built;
    built.record_index = 4;
    built.row_number = 25;
    built.entries[0] = {0, 0x00030001};
    built.entry_count = 1;
    auto list = std::make_unique<CMovieWindowList>();
    // A plain member-wise copy would leave entries_ptr aimed at built.entries; assignment has to
    // aim it at the destination's own array, as the copy constructor does below.
    list->rows[0] = built;
    list->row_count = 1;
    EXPECT_EQ(list->rows[0].entries_ptr, &list->rows[0].entries[0]);
    EXPECT_EQ(list->rows[0].entries_ptr[0].scenario_id, 0x00030001u);
    EXPECT_EQ(list->rows[0].row_number, 25u);
    CMovieWindowList::Row copy(list->rows[0]);
    EXPECT_EQ(copy.entries_ptr, &copy.entries[0]);
    EXPECT_EQ(copy.entry_count, 1u);
}

TEST(HumanListLinks, ANewPairIsOwnedUnlinkedAndInNoList) {
    auto* human = reinterpret_cast<Human*>(0x1000);
    HumanListLinks pair(human);
    for (const HumanListLink& link : pair.links) {
        EXPECT_EQ(link.owner, human);
        EXPECT_EQ(link.next, nullptr);
        EXPECT_EQ(link.prev, nullptr);
        EXPECT_EQ(link.list_number(), -1);
        EXPECT_EQ(link.tag(), 0u);
    }
    HumanListLinks ownerless(nullptr);
    EXPECT_EQ(ownerless.links[1].owner, nullptr);
}

TEST(HumanListLinks, ListNumberAndTagShareOneWordWithoutTouchingEachOther) {
    HumanListLink link;
    EXPECT_EQ(link.bits, 0x00FFFFFFu);
    link.set_tag(1);
    link.set_list_number(8);
    // The tag sits in the top 8 bits and the list number in the low 24 as a signed value, so tag 1
    // with list 8 is 0x01000008, and list -1 sets all 24 low bits.
    EXPECT_EQ(link.tag(), 1u);
    EXPECT_EQ(link.list_number(), 8);
    link.set_list_number(-1);
    EXPECT_EQ(link.tag(), 1u);
    EXPECT_EQ(link.list_number(), -1);
    link.bits = 0x01FFFFFEu;  // not all 24 bits set
    EXPECT_EQ(link.list_number(), -2);
    EXPECT_NE(link.list_number(), HumanListLink::kNoList);
}

}  // namespace
