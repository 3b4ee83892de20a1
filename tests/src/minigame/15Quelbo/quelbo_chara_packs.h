// The contestants' packs for the quiz tests: "quelbo_chara.par" with the body, attachment and mask models of
// both kinds (skeletons whose attachment models carry the kind's named nodes), and "quelbo_motion.par".
#pragma once

#include <string>
#include <vector>

#include "tests/support/gmd_writer.h"
#include "tests/support/par_writer.h"

namespace quelbo_test {

inline std::string GmdFile(const std::string& name, const std::vector<std::string>& bones) {
    const std::vector<uint8_t> bytes = zelk_test::gmd_build_file(zelk_test::gmd_skeleton(name, bones));
    return std::string(bytes.begin(), bytes.end());
}

// The packs' members for a mount of "data/minigame/quelbo".
inline std::vector<zelk_test::ParMember> ContestantPackMembers() {
    const std::vector<std::string> male = {"center", "zpm00_kami_a__nnfzp__", "zpm00_ude__nnfzp__",
                                           "zpm00_body__nnfzp__", "zpm00_koshi__nnfzp__"};
    const std::vector<std::string> female = {"center", "zpw00_kami_f__nnfzp__", "zpw00_ude__nnfzp__",
                                             "zpw00_body__nnfzp__", "zpw00_ashi__nnfzp__", "zpw00_koshi__nnfzp__"};
    std::vector<zelk_test::ParMember> models;
    for (const char* name : {"m00/chara_m00_bone", "m00/chara_m00_mask"})
        models.push_back({std::string(name) + ".gmd", GmdFile(name, {"center"})});
    for (const char* name : {"w00/chara_w00_bone", "w00/chara_w00_mask"})
        models.push_back({std::string(name) + ".gmd", GmdFile(name, {"center"})});
    for (const char* name : {"m00/chara_m00_at", "m00/chara_m00_at_r"})
        models.push_back({std::string(name) + ".gmd", GmdFile(name, male)});
    for (const char* name : {"w00/chara_w00_at", "w00/chara_w00_at_r"})
        models.push_back({std::string(name) + ".gmd", GmdFile(name, female)});
    return {{"quelbo_chara.par", zelk_test::write_par(models)},
            {"quelbo_motion.par", zelk_test::write_par({{"f_qz/qz_wait_01_f.gmt", std::string(16, '\0')}})}};
}

}  // namespace quelbo_test
