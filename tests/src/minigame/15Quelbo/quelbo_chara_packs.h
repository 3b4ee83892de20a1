// The contestants' packs for the quiz tests: "quelbo_chara.par" with the body, attachment and mask models of
// both kinds (skeletons whose attachment models carry the kind's named nodes), and "quelbo_motion.par".
#pragma once

#include <cstring>
#include <string>
#include <utility>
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

// A drawn model: the skeleton's bones, each carrying one triangle section of its own (section i on node i),
// one material over them, and identity bind matrices so that a node's draw matrix is its world matrix.
inline std::string AttachmentFile(const std::string& name, const std::vector<std::string>& bones) {
    zelk_test::gmd_spec spec = zelk_test::gmd_skeleton(name, bones);
    spec.indices = {0, 1, 2};
    zelk_test::gmd_material material;
    material.first_mesh = 0;
    material.mesh_count = uint32_t(bones.size());
    spec.materials.push_back(material);
    for (uint32_t i = 0; i < bones.size(); ++i) {
        zelk_test::gmd_mesh section;
        section.node = i;
        section.list_count = 3;
        spec.mesh_list.push_back(section);
        spec.bone_matrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    }
    const std::vector<uint8_t> bytes = zelk_test::gmd_build_file(spec);
    return std::string(bytes.begin(), bytes.end());
}

// A skeleton of the attachment's bones whose root stands 0.9 up (each other bone i rests at (i, 0, 0)).
inline std::string BodyFile(const std::string& name, const std::vector<std::string>& bones) {
    zelk_test::gmd_spec spec = zelk_test::gmd_skeleton(name, bones);
    spec.nodes[0].custom_rest = true;
    const float rest[3][4] = {{0.0f, 0.9f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}};
    std::memcpy(spec.nodes[0].rest, rest, sizeof rest);
    const std::vector<uint8_t> bytes = zelk_test::gmd_build_file(spec);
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

// A motion whose "zpm00_aa" bone stands at the given (x, y) on each frame 0, 1, 2 ...
inline std::string FaceChannelGmtFile(const std::string& name, const std::vector<std::pair<float, float>>& xy) {
    zelk_test::gmt_spec spec;
    spec.name = name;
    zelk_test::gmt_motion motion;
    motion.name = name;
    motion.length = uint32_t(xy.size() - 1);
    std::vector<uint16_t> frames;
    std::vector<uint8_t> keys;
    for (size_t f = 0; f < xy.size(); ++f) {
        frames.push_back(uint16_t(f));
        const std::vector<uint8_t> key = zelk_test::gmt_floats({xy[f].first, xy[f].second, 0.0f});
        keys.insert(keys.end(), key.begin(), key.end());
    }
    motion.key_times = {frames};
    zelk_test::gmt_node node;
    node.name = "zpm00_aa";
    zelk_test::gmt_track track;
    track.channel = 1;  // position
    track.kind = 6;
    track.keys = keys;
    node.tracks.push_back(track);
    motion.nodes.push_back(node);
    spec.motions.push_back(motion);
    const std::vector<uint8_t> bytes = zelk_test::gmt_build(spec);
    return std::string(bytes.begin(), bytes.end());
}

// Every motion file the contestants load, under the paths the set asks for; the file `faceFile`, when
// given, moves the face channel through `face`.
inline std::string MotionPack(int32_t faceFile = -1, const std::vector<std::pair<float, float>>& face = {}) {
    std::vector<zelk_test::ParMember> files;
    for (int32_t i = 0; i < mng_quelbo::kContestantMotionFiles; ++i) {
        char path[128];
        mng_quelbo::MotionFilePath(i, path, sizeof path);
        const std::string name = "m" + std::to_string(i);
        files.push_back({path, i == faceFile ? FaceChannelGmtFile(name, face) : GmtFile(name)});
    }
    return zelk_test::write_par(files);
}

// The male packs with a face set: the skeleton has the face channel's "zpm00_aa" bone, the attachment
// the faces `faces` (row letter and column, "a01") after its named nodes, and motion file `faceFile`
// moves the channel through `face`. The female models are those of the plain packs.
// The nose set, when `noses` are given, follows the faces as "zpm00_<noseName>_<letter and column>__nnfzp__".
inline std::vector<zelk_test::ParMember> FacePackMembers(const std::vector<std::string>& faces, int32_t faceFile,
                                                         const std::vector<std::pair<float, float>>& face,
                                                         const std::vector<std::string>& noses = {},
                                                         const std::string& noseName = "hn_nose") {
    std::vector<std::string> male = {"center", "zpm00_kami_a__nnfzp__", "zpm00_ude__nnfzp__", "zpm00_body__nnfzp__",
                                     "zpm00_koshi__nnfzp__"};
    const std::vector<std::string> female = {"center", "zpw00_kami_f__nnfzp__", "zpw00_ude__nnfzp__",
                                             "zpw00_body__nnfzp__", "zpw00_ashi__nnfzp__", "zpw00_koshi__nnfzp__"};
    for (const std::string& f : faces) male.push_back("zpm00_at_a_" + f);
    for (const std::string& n : noses) male.push_back("zpm00_" + noseName + "_" + n + "__nnfzp__");
    std::vector<std::string> body = male;
    body.push_back("zpm00_aa");
    std::vector<zelk_test::ParMember> models;
    models.push_back({"m00/chara_m00_bone.gmd", BodyFile("m00/chara_m00_bone", body)});
    models.push_back({"m00/chara_m00_mask.gmd", GmdFile("m00/chara_m00_mask", {"center"})});
    models.push_back({"w00/chara_w00_bone.gmd", BodyFile("w00/chara_w00_bone", female)});
    models.push_back({"w00/chara_w00_mask.gmd", GmdFile("w00/chara_w00_mask", {"center"})});
    for (const char* name : {"m00/chara_m00_at", "m00/chara_m00_at_r"})
        models.push_back({std::string(name) + ".gmd", AttachmentFile(name, male)});
    for (const char* name : {"w00/chara_w00_at", "w00/chara_w00_at_r"})
        models.push_back({std::string(name) + ".gmd", AttachmentFile(name, female)});
    return {{"quelbo_chara.par", zelk_test::write_par(models)}, {"quelbo_motion.par", MotionPack(faceFile, face)}};
}

// The packs' members for a mount of "data/minigame/quelbo".
inline std::vector<zelk_test::ParMember> ContestantPackMembers() {
    const std::vector<std::string> male = {"center", "zpm00_kami_a__nnfzp__", "zpm00_ude__nnfzp__",
                                           "zpm00_body__nnfzp__", "zpm00_koshi__nnfzp__"};
    const std::vector<std::string> female = {"center", "zpw00_kami_f__nnfzp__", "zpw00_ude__nnfzp__",
                                             "zpw00_body__nnfzp__", "zpw00_ashi__nnfzp__", "zpw00_koshi__nnfzp__"};
    std::vector<zelk_test::ParMember> models;
    models.push_back({"m00/chara_m00_bone.gmd", BodyFile("m00/chara_m00_bone", male)});
    models.push_back({"m00/chara_m00_mask.gmd", GmdFile("m00/chara_m00_mask", {"center"})});
    models.push_back({"w00/chara_w00_bone.gmd", BodyFile("w00/chara_w00_bone", female)});
    models.push_back({"w00/chara_w00_mask.gmd", GmdFile("w00/chara_w00_mask", {"center"})});
    for (const char* name : {"m00/chara_m00_at", "m00/chara_m00_at_r"})
        models.push_back({std::string(name) + ".gmd", AttachmentFile(name, male)});
    for (const char* name : {"w00/chara_w00_at", "w00/chara_w00_at_r"})
        models.push_back({std::string(name) + ".gmd", AttachmentFile(name, female)});
    return {{"quelbo_chara.par", zelk_test::write_par(models)}, {"quelbo_motion.par", MotionPack()}};
}

}  // namespace quelbo_test
