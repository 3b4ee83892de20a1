/*
 * Builds a model that carries only bone counts and names. The model points at the name table and
 * the table at the name buffer, and all three belong to the skeleton object, so what model()
 * returns is valid only while that object lives.
 */
#include "tests/support/ground_dust_skeleton_writer.h"

#include <cstring>

#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "src/fighter/name_key.h"

namespace zelk_test {
namespace {

constexpr const char* kNames[12] = {"asi2_r_n", "asi4_r_n", "asi2_l_n", "asi4_l_n", "kosi_n",   "kubi_n",
                                    "ude1_r_n", "ude2_r_n", "ude3_r_n", "ude1_l_n", "ude2_l_n", "ude3_l_n"};
// Paired by position with kNames.
constexpr uint32_t kStandard[12] = {3, 5, 7, 9, 10, 12, 26, 27, 28, 49, 50, 51};

}  // namespace

ground_dust_skeleton::ground_dust_skeleton(uint32_t bone_count, bool standard_order, int32_t missing)
    : bones(bone_count), model_(new vqd::cgs_model()), table_(new vqd::cgs_name_table()) {
    // Sized once at 32 bytes per bone; resizing it later would leave table_->names dangling.
    names_.assign(size_t(bone_count) * 32, 0);
    // Every other bone gets a name of its own.
    for (uint32_t b = 0; b < bone_count; ++b) {
        char name[16];
        std::memcpy(name, "bone_", 5);
        // Two base-26 letters: bone 27 becomes "bone_bb".
        name[5] = char('a' + b / 26 % 26);
        name[6] = char('a' + b % 26);
        name[7] = 0;
        MakeNameKey(&names_[size_t(b) * 32], name);
    }
    for (int i = 0; i < 12; ++i) {
        index[i] = standard_order ? kStandard[i] : uint32_t(i);
        // A skipped bone keeps its generated name, though index[i] still holds its intended place.
        // With 40 bones in standard order, places 49 to 51 are skipped.
        if (i == missing || index[i] >= bone_count) continue;
        MakeNameKey(&names_[size_t(index[i]) * 32], kNames[i]);
    }
    table_->count = bone_count;
    table_->names = reinterpret_cast<vqd::gs_name_key*>(names_.data());
    model_->node_names = table_.get();
    model_->bone_count = bone_count;
    model_->node_count = bone_count;
}

// Defined here because unique_ptr needs the complete model and table types to delete them.
ground_dust_skeleton::~ground_dust_skeleton() = default;

}  // namespace zelk_test
