// What the booth makes of prize bodies: which are still in play, which have fallen into the chute and whose
// they are, and what a win hands out (items, the per-kind records, the story's target prize).
#include "tests/src/minigame/14Klimbo/crane_visit_fixture.h"

#include <memory>

#include "src/item_inventory.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"
#include "tests/support/item_table_texts.h"
#include "src/snd_sys_cue/voice.h"
#include "tests/support/sound_core_fixture.h"

namespace crane_test {
namespace {

using namespace mg_ufo;

constexpr uint32_t kCountsAt = 69608;

class CranePrize : public CraneVisit {
protected:
    void SetUp() override {
        CraneVisit::SetUp();
        // Live item table and save data for the awards; the booth's money is not needed here.
        items = std::make_unique<zelk_test::ItemTableTexts>();
        for (uint32_t id : {300u, 304u, 309u, 523u, 524u, 529u, 527u}) items->Item(id, "prize");
        ASSERT_TRUE(LoadBooth());
    }
    void TearDown() override {
        items.reset();
        CraneVisit::TearDown();
    }
    int32_t Held(uint16_t item) const { return CountItemInList(0, item); }
    int32_t Record(int32_t kind) const { return g_pSaveData->ReadS32(kCountsAt + 4u * uint32_t(kind)); }

    std::unique_ptr<zelk_test::ItemTableTexts> items;
};

TEST_P(CranePrize, LivePrizesAreCountedFromTheBodiesFlags) {
    struct Case {
        uint32_t flags;
        float y;
        int32_t left0, left1;
    };
    const Case cases[] = {
        {0x400080, 1.0f, 1, 0},          // machine 0's prize
        {0x800080, 1.0f, 0, 1},          // machine 1's
        {0x400480, 1.0f, 0, 0},          // counted already
        {0x400000, 1.0f, 0, 0},          // not one the game spawned
        {0x500081, 1.0f, 0, 0},          // a fixed machine part
        {0x400081, 1.0f, 1, 0},          // fixed but not a part: still counted
        {0x500080, 1.0f, 1, 0},          // a loose part counts
        {0x400080, 0.2f, 1, 0},          // in the chute but not yet dealt with
    };
    for (const Case& c : cases) {
        org->RemoveAllPrizes();
        auto* b = static_cast<bux::node*>(org->blueprints.instantiate(2));
        b->flags |= c.flags | bux::kFrozen;
        b->position = bux::vec4{0.0f, c.y, 0.0f, 0.0f};
        org->scene.add_node(b);
        EXPECT_EQ(org->CountPrizes0(), c.left0) << std::hex << c.flags;
        EXPECT_EQ(org->CountPrizes1(), c.left1) << std::hex << c.flags;
        org->RemoveBody(b);
    }
}

TEST_P(CranePrize, OnlyTheFirstFallenPrizeSaysWhoseWinItIs) {
    Stock(1, 2);
    Stock(0, 2);
    EXPECT_FALSE(org->HasFallenPrize());
    bux::node* other = DropPrize(1);
    bux::node* mine = DropPrize(0);
    auto at = [this](const bux::node* n) {
        for (uint32_t i = 0; i < org->scene.node_count(); ++i)
            if (org->scene.node_at(i) == n) return i;
        return ~0u;
    };
    ASSERT_LT(at(other), at(mine));
    org->machine = 0;
    EXPECT_TRUE(org->HasFallenPrize());
    EXPECT_FALSE(org->FallenPrizeOfMachine());  // machine 1's prize is first in the scene
    org->machine = 1;
    EXPECT_TRUE(org->FallenPrizeOfMachine());
    other->flags |= bux::kFixed;  // a fixed body never falls
    org->machine = 0;
    EXPECT_TRUE(org->FallenPrizeOfMachine());
}

TEST_P(CranePrize, AWinHandsOutOneItemPerFallenPrizeAndRecordsItsKind) {
    Stock(0, 4);
    org->machine = 0;
    DropPrize(0, 4);
    DropPrize(0, 27);  // the story's prize pays as the first kind
    DropPrize(0, 6);
    org->AwardFallenPrizes();
    EXPECT_EQ(Held(304), 1);
    EXPECT_EQ(Held(300), 1);
    EXPECT_EQ(Held(524), 1);
    EXPECT_EQ(org->wonByKind.data[4], 1);
    EXPECT_EQ(org->wonByKind.data[0], 1);
    EXPECT_EQ(org->wonByKind.data[27], 0);
    EXPECT_EQ(Record(0), 1);
    EXPECT_EQ(Record(4), 1);
    EXPECT_EQ(Record(6), 1);
    EXPECT_EQ(org->prizesLeft[0], 1);
    EXPECT_FALSE(org->HasFallenPrize());
    EXPECT_FLOAT_EQ(org->winNoticeTimer, 6.0f);
    EXPECT_NE(org->flags & kUfoWinNotice, 0u);
    org->AwardFallenPrizes();  // nothing left to hand out
    EXPECT_EQ(Held(304), 1);
}

TEST_P(CranePrize, TheStorysTargetPrizeIsGivenOnlyAfterTheFirst) {
    struct Case {
        int32_t mode;
        int32_t kind;
        uint16_t item;
        bool target;
    };
    const Case cases[] = {{1, 5, 529, true}, {2, 9, 527, true}, {2, 5, 529, false}, {1, 9, 527, false}, {0, 5, 529, false}};
    for (const Case& c : cases) {
        org->RemoveAllPrizes();
        org->targetMode = c.mode;
        org->targetWon = 0;
        const int32_t before = Held(c.item);
        DropPrize(0, c.kind);
        org->AwardFallenPrizes();
        EXPECT_EQ(org->targetWon, c.target ? 1 : 0) << c.mode << " " << c.kind;
        EXPECT_EQ(Held(c.item) - before, c.target ? 0 : 1) << c.mode << " " << c.kind;
        DropPrize(0, c.kind);
        org->AwardFallenPrizes();
        EXPECT_EQ(Held(c.item) - before, c.target ? 1 : 2) << "a second one is an item";
    }
}

TEST_P(CranePrize, ThePerKindRecordStopsAtAMillion) {
    g_pSaveData->WriteS32(kCountsAt + 4u * 22u, 999999);
    DropPrize(0, 22);
    DropPrize(0, 22);
    org->AwardFallenPrizes();
    EXPECT_EQ(Record(22), 1000000);
    EXPECT_EQ(org->wonByKind.data[22], 2);
}

TEST_P(CranePrize, PrizesThatFallWhileNobodyPlaysAreCountedButGiveNothing) {
    Stock(0, 3);
    bux::node* b = DropPrize(0, 6);
    org->DiscardFallenPrizes();
    EXPECT_NE(b->flags & 0x400u, 0u);
    EXPECT_NE(b->flags & 0x40000u, 0u);  // it fades out
    EXPECT_EQ(Held(524), 0);
    EXPECT_EQ(Record(6), 0);
    EXPECT_EQ(org->prizesLeft[0], 2);
    EXPECT_FALSE(org->HasFallenPrize());
}

// The booth with a started sound core: the common sheet (sheet 1, which holds the item-get cue) is loaded
// from the game's data, so a get sound reaches a voice that can be read back.
class CranePrizeSound : public CranePrize {
protected:
    void SetUp() override {
        plat::sound::control().reset();
        CranePrize::SetUp();
        sheetPack = zelk_test::write_par(
            {{"common.acb", zelk_test::write_test_cue_sheet(zelk_test::numbered_cues(16, 0, 0))}});
        sheetMount = vqd::archive_mount("data/snda2", sheetPack.data(), sheetPack.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(sheetMount, 0u);
        ASSERT_GE(StartUpSoundCore(), 0);
        snd_cue::CreateVoicePools();
        snd_cue::Core().volumes.se = 1.0f;
        g_MasterVolumeFactor = 1.0f;
        const std::string bytes = zelk_test::write_sound_def({{1, "common"}});
        table.assign((bytes.size() + 3) / 4, 0);
        std::memcpy(table.data(), bytes.data(), bytes.size());
        ASSERT_EQ(snd_cue::InstallSheetTable(table.data(), uint32_t(bytes.size())), 1);
        ASSERT_NE(snd_cue::ReserveSheetSlot(snd_cue::kSheetGroupComon, 5, 0), nullptr);
        ASSERT_EQ(snd_cue::LoadSheet(1, nullptr, 0, 0), 1);
        for (int i = 0; i < 600 && snd_cue::FindValidSlot(1) == nullptr; ++i) {
            files->Update();
            snd_cue::Update();
        }
        ASSERT_NE(snd_cue::FindValidSlot(1), nullptr);
    }
    void TearDown() override {
        snd_cue::StopEverything();
        ShutdownSoundMemory();
        snd_cue::ClearSheetTable();
        snd_cue::Core().volumes.se = 0.0f;
        snd_cue::Core().initialised = 0;
        plat::sound::control().reset();
        if (sheetMount != 0) vqd::archive_unmount(sheetMount);
        CranePrize::TearDown();
    }
    static int32_t Playing(uint32_t cue) {
        int32_t n = 0;
        for (const snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next)
            n += v->m_cueId == cue ? 1 : 0;
        return n;
    }
    std::string sheetPack;
    uint32_t sheetMount = 0;
    std::vector<uint32_t> table;
};

TEST_P(CranePrizeSound, TwoPrizesWonAtOnceGiveTwoItemsAndOneGetSound) {
    Stock(0, 3);
    org->machine = 0;
    DropPrize(0, 4);
    DropPrize(0, 6);
    ASSERT_EQ(Playing(kItemCueObtained), 0);
    org->AwardFallenPrizes();
    EXPECT_EQ(Held(304), 1);
    EXPECT_EQ(Held(524), 1);
    EXPECT_EQ(Playing(kItemCueObtained), 1);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CranePrizeSound, ::testing::Values(60),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "fps" + std::to_string(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(FrameRates, CranePrize, ::testing::Values(60, 30),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "fps" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace crane_test
