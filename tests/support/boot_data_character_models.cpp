#include "tests/support/boot_data_character_models.h"

#include <cstdint>
#include <cstring>

#include "tests/support/gmd_writer.h"
#include "tests/support/human_model_table_writer.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/par_writer.h"

namespace zelk_test {

const std::vector<std::string> kCharacterModelsBones = {"center_n", "kosi", "mune"};

namespace {
namespace character_models_tree {

// The folders the models' names put them in: a "c_c..." model among the common models, a "c_a..." one among
// the cut-scene models.
std::string ModelFolder(const std::string& model) {
    return model.size() > 2 && model[2] == 'a' ? "data/chara/auth/" : "data/chara/adv/";
}

// The model's one texture bears the model's name.
std::string TextureName(const std::string& model) { return model; }

std::vector<uint8_t> ModelData(const std::string& model) {
    gmd_spec spec = gmd_skeleton(model, kCharacterModelsBones, true);
    spec.textures = {TextureName(model)};
    spec.effects = {kCharacterModelsSkinEffect};
    gmd_material material;
    material.shader = 0;
    material.first_mesh = 0;
    material.mesh_count = 1;
    material.texture_slots = 1;
    material.textures[0] = 0;
    spec.materials = {material};
    gmd_vertex_buffer vertices;
    vertices.format = 3;
    vertices.count = 3;
    const float corners[9] = {-0.3f, 0.9f, 0.0f, 0.3f, 0.9f, 0.0f, 0.0f, 1.7f, 0.0f};
    vertices.data.resize(sizeof corners);
    std::memcpy(vertices.data.data(), corners, sizeof corners);
    spec.vertex_buffers = {vertices};
    spec.indices = {0, 1, 2};
    gmd_mesh section;
    section.material = 0;
    section.vertex_buffer = 0;
    section.vertex_count = 3;
    section.list_count = 3;
    section.node = 1;
    spec.mesh_list = {section};
    // One object on the second bone that lists the section.
    gmd_object object;
    object.node = 1;
    object.bounds[1] = 1.3f;
    object.bounds[3] = 0.5f;
    spec.objects = {object};
    spec.object_mesh_lists = {1, 0, 0, 0, 0, 0, 0, 0};
    spec.bounds[1] = 1.0f;  // the bounding sphere: a metre up, a metre round
    spec.bounds[3] = 1.0f;
    return gmd_build_file(spec);
}

}  // namespace character_models_tree
}  // namespace

void add_character_models_characters(std::vector<std::string>& names, std::vector<HumanInfoRecord>& records,
                           std::vector<ColourListEntry>& colours) {
    const uint16_t index = uint16_t(names.size());
    names.push_back(kCharacterModelsPlayerModel);
    HumanInfoRecord record;
    record.name_index = index;
    record.value2 = 0xFFFF;  // no first part
    record.value4 = 0xFFFF;  // no second part
    records.push_back(record);
    colours.push_back({index, 1, 0});
}

std::string character_models_human_model_table() {
    return write_human_model_table({{"STID_TE_0019", kCharacterModelsPlayerModel, "", kCharacterModelsProtagonist}});
}

std::string character_models_mesh_pack(const std::string& model) {
    using namespace character_models_tree;
    const std::vector<uint8_t> data = ModelData(model);
    return write_par({ParMember{TextureName(model) + ".dds", small_dds(3), 0, -1},
                      ParMember{model + ".gmd", std::string(data.begin(), data.end()), 0, -1}});
}

std::string character_models_common_pack(const std::string& model) {
    using namespace character_models_tree;
    const std::vector<uint8_t> data = ModelData(model);
    // The pack's folders: the textures, and the model's folder under its kind's ("adv/" or "auth/").
    const std::string folder = ModelFolder(model).substr(std::string("data/chara/").size()) + model + "/";
    return write_par({ParMember{"0/dds/" + TextureName(model) + ".dds", small_dds(4), 0, -1},
                      ParMember{folder + model + ".gmd", std::string(data.begin(), data.end()), 0, -1},
                      ParMember{folder + "99_model.thl", write_name_key_list({TextureName(model)}, false), 0, -1}});
}

void add_character_models_files(std::vector<std::pair<std::string, std::string>>& files) {
    using namespace character_models_tree;
    // The protagonist's model is read from its own pack when his draw asks for it.
    files.emplace_back(ModelFolder(kCharacterModelsPlayerModel) + kCharacterModelsPlayerModel + "/mesh.par", character_models_mesh_pack(kCharacterModelsPlayerModel));
    // The enemy's model comes with the city's first common character pack, which every story mission keeps
    // loaded; the second names nobody the run meets.
    files.emplace_back("data/chara_arc/stid_st_hazuro_cmn1.par", character_models_common_pack(kCharacterModelsEnemyModel));
    files.emplace_back("data/chara_arc/stid_st_hazuro_cmn2.par",
                       write_par({ParMember{"about.txt", "the district's second common character pack\n", 0, -1}}));
}

}  // namespace zelk_test
