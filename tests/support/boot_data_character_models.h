// The fighters' character models in the generated data tree: the protagonist's own model (named by the
// first stage's row of the human model table, with his rows in the character tables) in its own mesh pack,
// and the model the story battle's enemy is disposed with in the city's common character pack. Each model
// holds one section, bound to a bone of the shared skeleton, and its texture.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/human_data_writer.h"

namespace zelk_test {

// The protagonist's model: the first protagonist in the outfit the human model table names for the first
// stage (his default clothes, which he would wear without the table's row, are not in the tree).
constexpr const char* kCharacterModelsPlayerModel = "c_cm_hodan_o";
constexpr const char* kCharacterModelsProtagonist = "HODAN";
// The model the story battle's disposition gives its enemy.
constexpr const char* kCharacterModelsEnemyModel = "c_am_man";
// The effect the models' material names (the engine's effect archive must hold it for a model to load).
constexpr const char* kCharacterModelsSkinEffect = "s_o1dt";
// The bones of both models (those of the shared body skeleton, which the draws pose them with).
extern const std::vector<std::string> kCharacterModelsBones;

// Adds the protagonist to the character tables being written: his name (to the info and colour name tables),
// his info record (a whole model with no separate parts) and his colour entry (one colour).
void add_character_models_characters(std::vector<std::string>& names, std::vector<HumanInfoRecord>& records,
                           std::vector<ColourListEntry>& colours);

// The human model table of the boot pack: the first stage's row names the protagonist's model and the
// protagonist.
std::string character_models_human_model_table();

// A character model's mesh pack ("mesh.par"): its texture, then its model (one triangle section on the
// second bone, drawn with a skin material that names the texture).
std::string character_models_mesh_pack(const std::string& model);

// A common character pack ("data/chara_arc/...") that bundles one model: its texture, its model and the
// model's texture list.
std::string character_models_common_pack(const std::string& model);

// Adds the models to a tree being written (paths relative to its root): the protagonist's own mesh pack,
// and the city's two common character packs, the first of which holds the enemy's model.
void add_character_models_files(std::vector<std::pair<std::string, std::string>>& files);

}  // namespace zelk_test
