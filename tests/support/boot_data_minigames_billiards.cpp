#include "tests/support/boot_data_minigames_billiards.h"

#include "tests/support/billiard_cpu_writer.h"
#include "tests/support/billiard_layouts.h"
#include "tests/support/billiard_se_table_writer.h"
#include "tests/support/billiard_tutorial_input_writer.h"
#include "tests/support/csb_writer.h"

namespace zelk_test {
namespace {
namespace billiards_tree {

constexpr int kOpponents = 20;
constexpr int kVoiceSets = 20;

// A player who always plays the shot he picks first, at full chance and without aiming error.
BilliardCpuRecordDesc SurePlayer(int n) {
    BilliardCpuRecordDesc r;
    r.nameKey = "BIL_CPU_" + std::to_string(n);
    r.floats[0] = 1.0f;  // success rate
    r.floats[1] = 1.0f;  // on the money ball
    r.floats[6] = 1.0f;  // power scale
    r.floats[9] = 1.0f;  // long-shot factor
    for (float& f : r.cushionFactors) f = 1.0f;
    return r;
}

}  // namespace billiards_tree
}  // namespace

void billiards_files(std::vector<std::pair<std::string, std::string>>& files) {
    using namespace billiards_tree;
    std::vector<BilliardCpuRecordDesc> cpu;
    for (int n = 0; n < kOpponents; ++n) cpu.push_back(SurePlayer(n));
    files.emplace_back("data/minigame/billiard/cpu.bin", write_billiard_cpu(cpu));
    files.emplace_back("data/minigame/billiard/se_table.bin", write_billiard_se_table(std::vector<BilliardVoiceTable>(kVoiceSets)));
    for (const char* name : {"tutorial00.inp", "tutorial01.inp"})
        files.emplace_back(std::string("data/minigame/billiard/") + name, write_billiard_tutorial_input({}));
}

void billiards_layout_members(std::vector<ParMember>& members) {
    for (const auto& [name, spec] : billiard_screen_projects()) members.push_back(ParMember{name + ".csb", write_csb(spec), 0, -1});
}

}  // namespace zelk_test
