// The particle manager's tables: live-instance slots, area archive lists, owners and groups, and body
// unloads that must not leave instances drawing freed bodies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/action/action_base.h"
#include "src/file/file_archive_kinds.h"
#include "src/ptc/ptc_manager.h"
#include "tests/support/pib_writer.h"
#include "tests/support/ptc_test_bodies.h"

namespace {

struct PtcManagerTest : ::testing::Test {
    CActionPtcMan* man = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
    ~PtcManagerTest() override { delete man; }

    // Adds a loaded body with `id` to the table, tagged with `group`.
    void AddBody(int32_t id, uint8_t group) {
        zelk_test::PibBody body;
        body.id = id;
        body.emitters.emplace_back();
        const std::string bytes = zelk_test::write_pib(body);
        man->AddSource(bytes.data(), uint32_t(bytes.size()), group);
        ASSERT_NE(man->FindBody(id), nullptr) << id;
    }
};

TEST_F(PtcManagerTest, SpawnWithEveryLiveSlotTakenReturnsNullAndChangesNothing) {
    zelk_test::add_ptc_bodies(*man, {7});
    for (size_t i = 0; i < CActionPtcMan::kInstanceSlots; ++i) ASSERT_NE(man->Play(7), nullptr) << i;
    EXPECT_EQ(man->LiveCount(), 384u);
    EXPECT_EQ(man->Play(7), nullptr);
    EXPECT_EQ(man->LiveCount(), 384u);
    man->KillAll();
    EXPECT_NE(man->Play(7), nullptr);
}

TEST_F(PtcManagerTest, AreaListLoadsEachCodeOnceIntoConsecutiveSlots) {
    struct Case {
        const char* list;
        int32_t returned;
        std::vector<std::string> slots;  // codes of slots 3 on
    };
    const Case cases[] = {
        {"abc,abc,def", 11, {"abc", "def"}},
        {"abc;def", 3, {"abc"}},
        {"ab", 0, {}},         // a code shorter than three characters ends the list
        {"abc,de", 4, {"abc"}},
        {"", 0, {}},
        {"a00,a01,a02,a03,a04,a05,a06,a07,a08,a09,a10", 40,
         {"a00", "a01", "a02", "a03", "a04", "a05", "a06", "a07", "a08", "a09"}},
    };
    for (const Case& c : cases) {
        man->DropAllArchives();
        EXPECT_EQ(man->LoadAreaArchives(c.list), c.returned) << c.list;
        for (int32_t slot = 0; slot < CActionPtcMan::kArchiveSlots; ++slot) {
            const size_t k = size_t(slot - CActionPtcMan::kAreaArchiveFirst);
            if (slot >= CActionPtcMan::kAreaArchiveFirst && k < c.slots.size()) {
                ASSERT_NE(man->m_archives[slot], nullptr) << c.list << " slot " << slot;
                const std::string want = "data/effect/ptc_arc/" + c.slots[k] + ".par";
                EXPECT_NE(std::string(man->m_archives[slot]->path).find(want), std::string::npos)
                    << c.list << " slot " << slot << ": " << man->m_archives[slot]->path;
                EXPECT_EQ(man->m_archives[slot]->ownerKind, slot);
            } else {
                EXPECT_EQ(man->m_archives[slot], nullptr) << c.list << " slot " << slot;
            }
        }
    }
    EXPECT_EQ(man->LoadAreaArchives(nullptr), 0);
}

TEST_F(PtcManagerTest, OwnerTableGivesGroupsOneToSixteenThen255) {
    int owners[17];
    zelk_test::add_ptc_bodies(*man, {1});
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(man->RegisterOwner(&owners[i]), i + 1);
    EXPECT_EQ(man->RegisterOwner(&owners[3]), 4);  // already present
    EXPECT_EQ(man->RegisterOwner(&owners[16]), 255);
    EXPECT_EQ(man->FindOwner(&owners[16]), 255);

    CPtcInstance* mine = man->Play(1);
    CPtcInstance* other = man->Play(1);
    mine->m_group = 5;
    other->m_group = 6;
    man->ReleaseOwner(&owners[4]);
    EXPECT_EQ(man->LiveCount(), 1u);
    EXPECT_EQ(zelk_test::live_ptc(*man, 0), other);
    EXPECT_EQ(man->FindOwner(&owners[4]), 255);
    EXPECT_EQ(man->RegisterOwner(&owners[16]), 5);  // the freed entry is reused

    man->KillAll();
    EXPECT_EQ(man->FindOwner(&owners[0]), 255);
    EXPECT_EQ(man->RegisterOwner(&owners[16]), 1);
}

TEST_F(PtcManagerTest, KillUngroupedKeepsOnlyPlacedSetGroups) {
    const uint8_t groups[] = {0, 1, 16, 17, 18, 19, 21, 255};
    for (uint8_t g : groups) zelk_test::add_ptc_bodies(*man, {g});
    for (uint8_t g : groups) man->Play(g)->m_group = g;
    man->KillUngrouped();
    ASSERT_EQ(man->LiveCount(), 2u);
    EXPECT_EQ(zelk_test::live_ptc(*man, 0)->m_group, 1);
    EXPECT_EQ(zelk_test::live_ptc(*man, 1)->m_group, 16);
    man->KillGroup(16);
    ASSERT_EQ(man->LiveCount(), 1u);
    EXPECT_EQ(zelk_test::live_ptc(*man, 0)->m_group, 1);
}

TEST_F(PtcManagerTest, HiddenGroupsLeaveGroupsFromThirtyAlone) {
    zelk_test::add_ptc_bodies(*man, {1});
    CPtcInstance* p = man->Play(1);
    struct Case {
        uint8_t group;
        bool hideable;
    };
    for (const Case c : {Case{0, true}, Case{5, true}, Case{29, true}, Case{30, false}, Case{255, false}}) {
        p->m_group = c.group;
        man->SetGroupHidden(0, c.group);
        EXPECT_EQ(man->IsGroupShown(p), !c.hideable) << int(c.group);
        man->SetGroupHidden(1, c.group);
        EXPECT_TRUE(man->IsGroupShown(p)) << int(c.group);
    }
    int owner = 0;
    p->m_group = man->RegisterOwner(&owner);
    man->SetAllOwnersHidden(0);
    EXPECT_FALSE(man->IsGroupShown(p));
    man->SetOwnerHidden(1, &owner);
    EXPECT_TRUE(man->IsGroupShown(p));
}

TEST_F(PtcManagerTest, UnloadingBodiesKillsTheInstancesThatUseThemFirst) {
    AddBody(100, 0);  // common
    AddBody(200, 1);  // stage data
    AddBody(300, 4);  // area archive
    CPtcInstance* common = man->Play(100);
    CPtcInstance* stage = man->Play(200);
    CPtcInstance* area = man->Play(300);
    ASSERT_EQ(area->GetBodyCount(), 1);
    EXPECT_EQ(man->FindBody(300)->referenceCount, 1);

    man->UnloadBodiesExceptCommonAndStage();
    EXPECT_EQ(man->FindBody(300), nullptr);
    EXPECT_EQ(man->CountInstancesById(300), 0);
    EXPECT_EQ(man->LiveCount(), 2u);

    man->UnloadBodiesExceptCommon();
    EXPECT_EQ(man->FindBody(200), nullptr);
    ASSERT_EQ(man->LiveCount(), 1u);
    EXPECT_EQ(zelk_test::live_ptc(*man, 0), common);
    (void)stage;

    CPtcBody* body = man->FindBody(100);
    man->RemoveBody(body);
    EXPECT_EQ(man->LiveCount(), 0u);
    EXPECT_EQ(man->FindBody(100), nullptr);
}

TEST_F(PtcManagerTest, FrozenFlagAndLookupsById) {
    zelk_test::add_ptc_bodies(*man, {8, 9});
    CPtcInstance* a = man->Play(9);
    CPtcInstance* b = man->Play(8);
    CPtcInstance* c = man->Play(9);
    a->m_group = 3;
    man->SetGroupFrozen(1, 3);
    EXPECT_NE(a->m_insFlags & kPtcInsFrozen, 0u);
    EXPECT_EQ(b->m_insFlags & kPtcInsFrozen, 0u);
    man->SetAllFrozen(0);
    EXPECT_EQ(a->m_insFlags & kPtcInsFrozen, 0u);
    EXPECT_EQ(man->FindInstanceById(9, 0), a);
    EXPECT_EQ(man->FindInstanceById(9, 1), c);
    EXPECT_EQ(man->FindInstanceById(9, 2), nullptr);
    EXPECT_EQ(man->CountInstancesById(9), 2);
}

}  // namespace
