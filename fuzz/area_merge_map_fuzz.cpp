// Feeds arbitrary bytes as a stage's old merge map to the area connection editor's two saves: the merge-map
// save (which reads the old blocks and carries the special-set section over through the holding file) and
// the special-set save (which copies the file around the set it replaces and recounts the sets). Runs in a
// temporary working folder of its own. A crash, a read outside a buffer or a leak is a finding.
#include <cstdint>
#include <vector>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "src/action/action_manager.h"
#include "src/file/file_stage_area.h"
#include "src/itool_src/dispose/area_connection_editor.h"
#include "src/stage/stage_action.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/area_text_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

constexpr char kMergeMap[] = "middle_file/stage/st_hazuro/arcmn/st_hazuro_merge_map.ari";
constexpr char kAreas[] =
    "AreaNum:2\nArea:3\nposition:0, 0, 0\nposition:0, 0, 10\nposition:10, 0, 10\nposition:10, 0, 0\n"
    "Adjacent:3, -4, -999, -9, \nArea:4\nposition:10, 0, 0\nposition:10, 0, 10\nposition:20, 0, 10\n"
    "position:20, 0, 0\nAdjacent:4, -3, \n[EX_AREA_DATA]\n[EXNUM:1]\n[EX:night]\nExAdj3:3, -4, \n";

struct Editor {
    CActionManager manager;
    CFileStageArea file{nullptr, 2, 0, 0};
    CActionStage* stage = nullptr;
    Editor() {
        const std::filesystem::path p = std::filesystem::temp_directory_path() / "area_merge_map_fuzz";
        std::filesystem::create_directories(p / "middle_file/stage/st_hazuro/arcmn");
        std::filesystem::current_path(p);
        g_pActionManager = &manager;
        stage = new CActionStage(7, 12, 4, kActionNoParent);
        stage->m_stageId = 0;
        file.ParseText(kAreas, sizeof kAreas - 1);
        stage->stageAreaText = &file;
        AreaConnectionEditor::Open();
        const float inside[3] = {5.0f, 0.0f, 5.0f};
        stage->UpdateCurrentAreaText(inside);
        AreaConnectionEditor::Update();
        // An edit, so that the merge-map save has an area of its own to merge.
        if (StageAreaTextRecord* r = stage->GetCurrentAreaRecord()) r->corners[0][0] = 1.5f;
        plat::window::send_item_message(plat::window::get_dlg_item(AreaConnectionEditor::GetState().dialog,
                                                                   AreaConnectionEditor::kSetList),
                                        plat::window::kCbSetCurSel, 1, 0);
    }
};

void WriteFile(const uint8_t* data, size_t size) {
    if (FILE* f = std::fopen(kMergeMap, "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

}  // namespace

namespace {
std::vector<std::string> Seeds() {
    using namespace zelk_test;
    MergeMapSpec map;
    MergeBlockSpec three{3, true, {3, {{4}, {}, {9}}}, {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, {}};
    MergeBlockSpec four{4, true, {4, {{3}}}, {{10, 0, 0}, {10, 0, 10}, {20, 0, 10}, {20, 0, 0}}, {"Comment line"}};
    MergeBlockSpec bare{7, false, {}, {}, {}};
    map.blocks = {three, four, bare};
    map.hasSection = true;
    map.sets = {{"night", {{3, {{4}}}}}, {"rain", {{4, {{3}, {7}}}}}};
    MergeMapSpec crlf = map;
    crlf.crlf = true;
    crlf.setCount = 5;
    return {MergeMapText(map), MergeMapText(crlf), MergeMapText({})};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Editor* editor = new Editor();
    (void)editor;
    WriteFile(data, size);
    AreaConnectionEditor::SaveMergeMap();
    WriteFile(data, size);
    AreaConnectionEditor::SaveSpecialSet();
    return 0;
}
