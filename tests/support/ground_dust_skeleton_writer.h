// A character model for the ground-dust tests: a bone count and the node-name table of its bones, the
// twelve tracked bones named either at their standard-skeleton places or, in tracked order, at places 0-11
// (one of them may be left out). The model holds no geometry.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vqd {
struct cgs_model;
struct cgs_name_table;
struct gs_name_key;
}  // namespace vqd

namespace zelk_test {

class ground_dust_skeleton {
public:
    ground_dust_skeleton(uint32_t bone_count, bool standard_order, int32_t missing = -1);
    ~ground_dust_skeleton();
    ground_dust_skeleton(const ground_dust_skeleton&) = delete;
    ground_dust_skeleton& operator=(const ground_dust_skeleton&) = delete;

    const vqd::cgs_model* model() const { return model_.get(); }
    uint32_t bones;
    uint32_t index[12] = {};  // where each tracked bone was named

private:
    std::unique_ptr<vqd::cgs_model> model_;
    std::unique_ptr<vqd::cgs_name_table> table_;
    std::vector<uint8_t> names_;
};

}  // namespace zelk_test
