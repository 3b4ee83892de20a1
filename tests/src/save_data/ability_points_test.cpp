/*
 * Checks that CSaveData::GuaranteeAbilityPoints raises a protagonist's ability points to what his
 * unlearned abilities cost, less what the levels still to come will bring. The fixture writes a
 * four-row ability table in which a flag marks one ability as learned. One test calls the top-up
 * directly on a record; the other writes a slot to a temporary store and loads it, so that the
 * top-up runs within LoadSlot. Both swap the global g_pFileAbility and put it back, since the
 * top-up does nothing without a table.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/store/store.h"
#include "src/file/file_ability.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "tests/src/file/table_fixture.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::bin_conditions;
using zelk_test::bin_term;
using zelk_test::bin_text_grid;
using zelk_test::BinColumn;
using zelk_test::write_bin_table;

class AbilityPoints : public table_test::Tables {
protected:
    // Protagonist 0's abilities: kind 4 twice and kind 2 unlearned, kind 1 learned (flag (0, 5) is set); the
    // other protagonists have none.
    std::unique_ptr<CFileAbility> LoadAbilities() {
        // The last cell is the kind, and the tests count it as the ability's cost in points.
        const std::vector<std::vector<std::string>> rows = {
            {"Hodan", "h", "A", "x", "4"},
            {"Hodan", "h", "B", "x", "4"},
            {"Hodan", "h", "C", "x", "1"},
            {"Hodan", "h", "D", "x", "2"},
        };
        // Flag (0, 6) is left unset, which keeps the three rows that name it unlearned.
        const uint32_t learned = bin_term(0, 5, true), unlearned = bin_term(0, 6, true);
        std::vector<BinColumn> columns = bin_text_grid(rows, 15);
        columns[6] = bin_conditions(std::vector<std::vector<uint32_t>>(rows.size()));
        columns[7] = bin_conditions({{unlearned}, {unlearned}, {learned}, {unlearned}});
        auto table = Load<CFileAbility>(write_bin_table(columns, uint32_t(rows.size()), true), 2u, 1u);
        Flag(0, 5, true);
        return table;
    }
};

TEST_F(AbilityPoints, ALoadTopsUpThePointsTheUnlearnedAbilitiesNeed) {
    auto table = LoadAbilities();
    ASSERT_NE(table->table, nullptr);
    CFileAbility* saved = g_pFileAbility;
    g_pFileAbility = table.get();
    CSaveData save;
    save.ResetGameData();

    struct Case {
        // Level 19 has 57 - 54 = 3 points to come, so 1 point becomes 10 - 3 = 7: raised to the
        // need, not added to. Level 16 has 12 to come and needs none. The 95 stays, because a
        // top-up takes nothing away.
        uint8_t level, points, expect;
    };
    // The unlearned abilities cost 4 + 4 + 2 = 10; the levels still to come bring 57 - 3 x (level - 1).
    for (const Case& c : {Case{20, 0, 10}, Case{19, 1, 7}, Case{17, 0, 1}, Case{16, 0, 0}, Case{1, 0, 0},
                          Case{20, 95, 95}}) {
        CProtagonistRecord* r = save.GetProtagonistRecord(0);
        r->level = c.level;
        r->abilityPoints = c.points;
        save.GuaranteeAbilityPoints();
        EXPECT_EQ(r->abilityPoints, c.expect) << int(c.level) << "/" << int(c.points);
    }
    g_pFileAbility = nullptr;
    save.GuaranteeAbilityPoints();  // no table: nothing
    g_pFileAbility = saved;
}

// Every loaded slot gets the top-up: the record read from the slot, not the one played before, is checked.
TEST_F(AbilityPoints, LoadingASlotTopsUpItsProtagonistsPoints) {
    zelk_test::TempDir dir;
    plat::store::control().reset();
    plat::store::control().set_folder(dir.path());
    plat::store::init();
    auto table = LoadAbilities();
    ASSERT_NE(table->table, nullptr);
    CFileAbility* saved = g_pFileAbility;
    CSaveData* savedData = g_pSaveData;
    struct Case {
        uint8_t level, points, expect;
    };
    for (const Case& c : {Case{20, 0, 10}, Case{18, 2, 4}, Case{16, 0, 0}, Case{1, 0, 0}}) {
        g_pFileAbility = nullptr;  // the record is written as it stands
        CSaveData written;
        written.ResetGameData();
        // All four get the same values, so protagonists 1 to 3 show that a top-up leaves those
        // without abilities alone.
        for (int32_t p = 0; p < 4; ++p) {
            written.GetProtagonistRecord(p)->level = c.level;
            written.GetProtagonistRecord(p)->abilityPoints = c.points;
        }
        ASSERT_EQ(written.WriteSlot(0, 2), 0);
        g_pFileAbility = table.get();
        CSaveData live;
        g_pSaveData = &live;
        live.ResetGameData();
        ASSERT_EQ(live.LoadSlot(0, 0, 2), 0);
        EXPECT_EQ(live.GetProtagonistRecord(0)->level, c.level);
        EXPECT_EQ(live.GetProtagonistRecord(0)->abilityPoints, c.expect) << int(c.level) << "/" << int(c.points);
        for (int32_t p = 1; p < 4; ++p)
            EXPECT_EQ(live.GetProtagonistRecord(p)->abilityPoints, c.points) << "protagonist " << p << " has no abilities";
        // The loaded object dies with this round, so the global must stop pointing at it first.
        g_pSaveData = savedData;
    }
    g_pFileAbility = saved;
    g_pSaveData = savedData;
    plat::store::shutdown();
    plat::store::control().reset();
}

}  // namespace
