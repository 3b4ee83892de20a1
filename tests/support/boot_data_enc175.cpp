#include "tests/support/boot_data_enc175.h"

#include <bit>
#include <string>

#include "tests/support/msg_script_writer.h"

namespace zelk_test {

void AddBootEncounterRecords(std::vector<PlacementRecordSpec>& records) {
    PlacementRecordSpec point;
    point.id = kBootEncounterPoint;
    point.group = true;
    point.members = {uint32_t(records.size() + 1)};  // the leader, the record after the point
    PlacementRecordSpec leader;
    leader.id = kBootEncounterLeader;
    leader.hasImage = true;
    leader.image = one_talk_image({{"Hey, you.", -1, {}, false}});
    leader.image.messages[0].timeMask = 15;
    leader.image.messages[0].modeMask = 31;
    leader.image.messages[0].weatherMask = 7;
    // The parameter block starts with where the leader stands (big-endian floats).
    leader.params.assign(16, '\0');
    for (int k = 0; k < 3; ++k) ccc_put_be32(leader.params, size_t(4 * k), std::bit_cast<uint32_t>(kBootEncounterLeaderAt[k]));
    records.push_back(point);
    records.push_back(leader);
}

void AddBootEncounterTable(RandomEncountSpec& table) {
    constexpr uint32_t kFirstStageWorld = 150;
    // Every stage row of the table is open while the game's first flag is set; one group of one ordinary
    // member of kind 0, in every rank.
    for (EncounterStageSpec& row : table.stages) row.density = 4;
    EncounterAreaSpec area;
    area.areaId = kFirstStageWorld;
    area.battle = {30, 30, 30, 2, 30};
    table.areas.push_back(area);
    table.sizes.push_back(EncounterSizeSpec{1, 1, 1, 0, 0});
    EncounterListSpec list;
    EncounterEntrySpec tough;
    tough.group = "Thug";
    tough.list = "thug";
    tough.minRank = 0;
    tough.maxRank = 9;
    list.a = {tough};
    table.lists.push_back(list);
    table.weights.push_back(EncounterWeightSpec{});
}

}  // namespace zelk_test
