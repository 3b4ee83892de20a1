#include "tests/support/boot_data_save175.h"

#include "tests/support/csb_writer.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/option_layout_spec.h"
#include "tests/support/title_layouts.h"

namespace zelk_test {

void save175_layout_members(std::vector<ParMember>& members) {
    // Objects 0 (the information line), 3 (the rows and the scroll-bar ends), 5 (the frame texts) and 12
    // (the arrows) carry the nodes the slot screen reads; the others only play and hide.
    constexpr int kSlotScreenObjects = 16;
    members.push_back(ParMember{"pjs_dlc_extra.csb", write_csb(TitleLayoutProject(kSlotScreenObjects, 10)), 0, -1});
    members.push_back(ParMember{"pjs_option.csb", write_csb(OptionLayoutSpec()), 0, -1});
}

void save175_scenario_entries(uint32_t group, std::vector<ScenarioEntrySpec>& entries) {
    constexpr int32_t kNoticeSheetMission = 102;
    constexpr int32_t kTitleEntry = 1;
    ScenarioEntrySpec notice;
    notice.name = std::string("notice");
    notice.missionType = kNoticeSheetMission;
    notice.next = int32_t(group << 16 | kTitleEntry);
    entries.push_back(notice);
}

std::string save175_picture_pack() { return write_par({ParMember{"2d_cf_calibration.dds", small_dds(7), 0, -1}}); }

}  // namespace zelk_test
