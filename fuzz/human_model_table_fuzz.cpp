// Feeds arbitrary bytes to the human model table ("human_model.bin") through the loader's completion as the
// file manager delivers a file. An accepted table is asked what the game asks at a stage's start: both model
// names and the protagonist, for a few stages named by the input's last bytes and for the first, the last and
// no stage. The data sits in an allocation of exactly its size: a read outside it, a leak or a crash is a
// finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/file/file_human_model.h"
#include "src/mission/scenario_state.h"
#include "src/stage/stage_id_names.h"
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "tests/support/bin_table_writer.cpp"
#include "tests/support/human_model_table_writer.cpp"
#include "fuzz/fuzz_file_delivery.h"
#include "fuzz/fuzz_seeds.h"

namespace {

volatile uint32_t g_humanModelSink;

// Rows naming stages with both models, only the partner's, none, and a row no stage matches; both byte orders.
std::vector<std::string> Seeds() {
    const std::vector<zelk_test::HumanModelRow> rows = {{"STID_ST_HAZURO", "c_cm_hodan", "c_ck_partner", "HODAN"},
                                                        {"STID_ST_AKARENGA", "", "c_ck_other", "sekimon"},
                                                        {"STID_ST_LOMAR_CABA", "", "", ""},
                                                        {"NOT_A_STAGE", "c_cm_x", "", "nobody"}};
    return {zelk_test::write_human_model_table(rows, true), zelk_test::write_human_model_table(rows, false)};
}

void Touch(const char* text) {
    if (text != nullptr) g_humanModelSink = g_humanModelSink + uint32_t(std::strlen(text));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    // The model look-ups answer only while the story state exists, as it does in a running game.
    CScenarioState::s_exists = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    CFileHumanModel loader("data/boot/human_model.bin", 2, 1);
    DeliverLoadedBytes(loader, file);
    std::vector<int32_t> stages = {-1, 0, kStageIdNameCount - 1, kStageIdNameCount};
    for (size_t k = 1; k <= 2 && k <= size; ++k) stages.push_back(int32_t(data[size - k]) % (kStageIdNameCount + 1));
    for (int32_t stage : stages) {
        Touch(loader.GetModelName(CFileHumanModel::kColPlayerModel, stage));
        Touch(loader.GetModelName(CFileHumanModel::kColPartnerModel, stage));
        g_humanModelSink = g_humanModelSink + uint32_t(loader.GetStageProtagonist(stage));
    }
    loader.buffer = nullptr;
    loader.table = nullptr;
    return 0;
}
