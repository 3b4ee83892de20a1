// The talk database's kept tables of a list: the entries a filter passes, front to back, as the list holds them
// now, through moves into, out of and within the list, and undisturbed by the moves of a walk over them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "src/msg/file_ccc.h"
#include "src/msg/wanderer_talk_db.h"

namespace {
namespace talk_db_table_test {

bool EvenId(const WandererTalkEntry* e) { return e->Id() % 2 == 0; }
bool AnyId(const WandererTalkEntry*) { return true; }

std::vector<WandererTalkEntry*> SnapshotPassing(const WandererTalkDb& db, uint32_t list, WandererTalkDb::EntryFilter keep) {
    std::vector<WandererTalkEntry*> out;
    for (WandererTalkEntry* e : db.Snapshot(list))
        if (keep(e)) out.push_back(e);
    return out;
}

struct Db {
    static constexpr uint32_t kCount = 6;
    WandererTalkDb db{kCount};
    SCCCDisposeRecord records[kCount] = {};
    Db() {
        for (uint32_t i = 0; i < kCount; ++i) {
            records[i].id = 0x100 + i;
            db.entries[i].record = &records[i];
        }
    }
    WandererTalkEntry* At(uint32_t i) { return &db.entries[i]; }
};

TEST(TalkDbTables, ATableFollowsEveryMoveIntoOutOfAndWithinItsList) {
    Db d;
    ASSERT_EQ(d.db.entryCount, Db::kCount);
    struct Step {
        uint32_t entry, list;
    } const steps[] = {
        {0, 12}, {1, 12}, {2, 12}, {4, 12},  // into the list (1 is filtered out)
        {0, 12},                             // within: the first goes to the end
        {2, 13},                             // out to the other list of the link
        {4, 3},                              // a move on another link leaves the list alone
        {5, 12}, {2, 12},                    // back in, behind the others
        {0, 14}, {1, 14},                    // out
    };
    for (const Step& s : steps) {
        d.db.Move(d.At(s.entry), s.list);
        for (uint32_t list : {12u, 13u, 14u}) {
            EXPECT_EQ(d.db.Filtered(list, &EvenId), SnapshotPassing(d.db, list, &EvenId))
                << "after entry " << s.entry << " to " << s.list << ", list " << list;
        }
    }
    // Another filter over the same list has its table made for it.
    EXPECT_EQ(d.db.Filtered(14, &AnyId), d.db.Snapshot(14));
    EXPECT_EQ(d.db.Filtered(14, &EvenId), SnapshotPassing(d.db, 14, &EvenId));
    EXPECT_TRUE(d.db.Filtered(uint32_t(kTalkDbLists), &AnyId).empty());
}

TEST(TalkDbTables, AWalkOverATableSeesTheListAsItStoodWhenTheWalkBegan) {
    Db d;
    for (uint32_t i : {0u, 2u, 4u}) d.db.Move(d.At(i), 12);
    const std::vector<WandererTalkEntry*> before = d.db.Filtered(12, &EvenId);
    std::vector<WandererTalkEntry*> walked;
    for (WandererTalkEntry* e : d.db.Filtered(12, &EvenId)) {
        walked.push_back(e);
        d.db.Move(e, 13);  // each visited entry leaves the list
        if (e == d.At(0)) d.db.Move(d.At(4), 15);  // and one not yet visited leaves it ahead of the walk
    }
    EXPECT_EQ(walked, before);
    EXPECT_TRUE(d.db.Filtered(12, &EvenId).empty());
    EXPECT_EQ(d.db.Filtered(13, &EvenId), SnapshotPassing(d.db, 13, &EvenId));
    EXPECT_EQ(d.db.Filtered(13, &EvenId).size(), 3u);
}

}  // namespace talk_db_table_test
}  // namespace
