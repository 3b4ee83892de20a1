#include "tests/support/boot_data_save_and_load.h"

#include <cstdio>

#include "tests/support/boot_data_street_placement.h"
#include "tests/support/csb_writer.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/msg_script_writer.h"
#include "tests/support/option_layout_rows.h"
#include "tests/support/title_layouts.h"

namespace zelk_test {

void save_and_load_layout_members(std::vector<ParMember>& members) {
    // Objects 0 (the information line), 3 (the rows and the scroll-bar ends), 5 (the frame texts) and 12
    // (the arrows) carry the nodes the slot screen reads; the others only play and hide.
    constexpr int kSlotScreenObjects = 16;
    members.push_back(ParMember{"pjs_dlc_extra.csb", write_csb(TitleLayoutProject(kSlotScreenObjects, 10)), 0, -1});
    members.push_back(ParMember{"pjs_option.csb", write_csb(OptionLayoutSpec()), 0, -1});
}

void save_and_load_scenario_entries(uint32_t group, std::vector<ScenarioEntrySpec>& entries) {
    constexpr int32_t kNoticeSheetMission = 102;
    constexpr int32_t kTitleEntry = 1;
    ScenarioEntrySpec notice;
    notice.name = std::string("notice");
    notice.missionType = kNoticeSheetMission;
    notice.next = int32_t(group << 16 | kTitleEntry);
    entries.push_back(notice);
}

void save_and_load_placement_records(std::vector<PlacementRecordSpec>& records,
                               std::vector<std::pair<uint32_t, PlacedPasserbySpec>>& standing,
                               std::vector<std::pair<std::string, std::string>>& files) {
    MsgEventSpec save;
    save.kind = 3;  // a talk event
    save.code = kSaveTalkEvent;
    PlacementRecordSpec point;
    point.id = kSavePointRecord;
    point.hasImage = true;
    // The talk data's copy of the talk holds what takes effect as the talk opens (nothing here); the save
    // event is in the message script's copy, run when its line shows.
    point.image = one_talk_image({{"Record your progress?", -1, {}, false}});
    point.image.messages[0].timeMask = 15;
    point.image.messages[0].modeMask = 31;
    point.image.messages[0].weatherMask = 7;
    // A button talk (the area on the player, a circle of the reach about him).
    point.image.messages[0].talks[0].number10 = uint8_t(kSavePointReach * 4.0f);
    records.push_back(point);
    // The talk plays from the speaker's own message script, in every language's folder.
    char name[32];
    std::snprintf(name, sizeof name, "/msg/uid%08x.msg", kSavePointRecord);
    MsgImageSpec script = point.image;
    script.messages[0].talks[0].steps[0].events = {save};
    for (const char* suffix : {"_ja", "_zh", "_ko", "_en"})
        files.emplace_back(std::string("data/wdr") + suffix + name, write_msg_image(script));
    PlacedPasserbySpec person;
    for (int k = 0; k < 3; ++k) person.position[k] = kSavePointAt[k];
    person.command = "Idle";
    person.model = kStreetWalkerModel;
    standing.emplace_back(kSavePointRecord, person);
}

std::string save_and_load_picture_pack() { return write_par({ParMember{"2d_cf_calibration.dds", small_dds(7), 0, -1}}); }

}  // namespace zelk_test
