#include "tests/support/boot_data_street_encounter.h"

#include <string>

#include "tests/support/boot_data_street_placement.h"
#include "tests/support/msg_script_writer.h"

namespace zelk_test {

void AddEncounterPointRecords(std::vector<PlacementRecordSpec>& records, std::vector<std::pair<uint32_t, PlacedPasserbySpec>>& standing,
                              uint32_t point, uint32_t leader, const float (&at)[3], const char* line) {
    PlacementRecordSpec group;
    group.id = point;
    group.group = true;
    group.members = {uint32_t(records.size() + 1)};  // the leader, the record after the point
    PlacementRecordSpec lead;
    lead.id = leader;
    lead.hasImage = true;
    lead.image = one_talk_image({{line, -1, {}, false}});
    lead.image.messages[0].timeMask = 15;
    lead.image.messages[0].modeMask = 31;
    lead.image.messages[0].weatherMask = 7;
    records.push_back(group);
    records.push_back(lead);
    // His block is a placed person's: it starts with where he stands, which is also where the talk data
    // measures his talk from.
    PlacedPasserbySpec person;
    for (int k = 0; k < 3; ++k) person.position[k] = at[k];
    person.command = "Idle";
    person.model = kStreetWalkerModel;
    standing.emplace_back(leader, person);
}

void AddBootEncounterRecords(std::vector<PlacementRecordSpec>& records,
                             std::vector<std::pair<uint32_t, PlacedPasserbySpec>>& standing) {
    AddEncounterPointRecords(records, standing, kBootEncounterPoint, kBootEncounterLeader, kBootEncounterLeaderAt, "Hey, you.");
}

void AddBootEncounterTable(RandomEncountSpec& table) {
    constexpr uint32_t kFirstStageWorld = 150;
    // Every stage row of the table is open while the game's first flag is set; one group of one ordinary
    // member of encounter kind 0, in every rank, for each of the three group lists.
    for (EncounterStageSpec& row : table.stages) row.density = 4;
    for (uint32_t world : {kFirstStageWorld, kBootEncounterStage}) {
        EncounterAreaSpec area;
        area.areaId = world;
        area.battle = {30, 30, 2, 30, 30};  // file order: far, near, attackers, defense, sway
        table.areas.push_back(area);
    }
    table.sizes.push_back(EncounterSizeSpec{1, 1, 1, 0, 0});
    EncounterListSpec list;
    EncounterEntrySpec tough;
    tough.group = "Thug";
    tough.list = "thug";
    tough.minRank = 0;
    tough.maxRank = 9;
    tough.fighterKind = 1;  // the fighter kind of the story battle's enemy
    list.a = {tough};
    for (int code = 0; code < 3; ++code) table.lists.push_back(list);
    table.weights.push_back(EncounterWeightSpec{});
    // A won fight's money: the same amount in every cell of the money grid, whatever the draw.
    table.grid = true;
    table.grids[0].assign(size_t(table.gridWidth) * table.gridHeight, kBootEncounterRewardMoney);
}

}  // namespace zelk_test
