// The contestants' packs for the quiz tests: "quelbo_chara.par" with the body, attachment and mask models of
// both kinds (skeletons whose attachment models carry the kind's named nodes), and "quelbo_motion.par".
#pragma once

#include <string>
#include <vector>

#include "src/minigame/15Quelbo/quelbo_contestant_set.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/par_writer.h"

namespace quelbo_test {

inline std::string GmdFile(const std::string& name, const std::vector<std::string>& bones) {
    const std::vector<uint8_t> bytes = zelk_test::gmd_build_file(zelk_test::gmd_skeleton(name, bones));
    return std::string(bytes.begin(), bytes.end());
}

// One short motion of ten frames.
inline std::string GmtFile(const std::string& name) {
    zelk_test::gmt_spec spec;
    spec.name = name;
    zelk_test::gmt_motion motion;
    motion.name = name;
    motion.length = 10;
    motion.key_times = {{0, 10}};
    spec.motions.push_back(motion);
    const std::vector<uint8_t> bytes = zelk_test::gmt_build(spec);
    return std::string(bytes.begin(), bytes.end());
}

// Every motion file the contestants load, under the paths the set asks for.
inline std::string MotionPack() {
    std::vector<zelk_test::ParMember> files;
    for (int32_t i = 0; i < mng_quelbo::kContestantMotionFiles; ++i) {
        char path[128];
        mng_quelbo::MotionFilePath(i, path, sizeof path);
        files.push_back({path, GmtFile("m" + std::to_string(i))});
    }
    return zelk_test::write_par(files);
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
    return {{"quelbo_chara.par", zelk_test::write_par(models)}, {"quelbo_motion.par", MotionPack()}};
}

}  // namespace quelbo_test
