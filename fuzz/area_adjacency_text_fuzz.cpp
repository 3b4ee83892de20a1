// Feeds arbitrary bytes as the area connection editor's adjacency text: as the composed line read back into
// an area record, and as a group box's text that the line is composed from and that ids are removed from and
// added to. A crash, a read or write outside a buffer or a leak is a finding.
#include <cstdint>
#include <string>

#include "src/action/action_manager.h"
#include "src/file/file_stage_area.h"
#include "src/itool_src/dispose/area_connection_editor.h"
#include "src/stage/stage_action.h"

namespace {

namespace ace = AreaConnectionEditor;

struct Editor {
    CActionManager manager;
    CFileStageArea file{nullptr, 2, 0, 0};
    Editor() {
        static constexpr char kAreas[] =
            "AreaNum:1\nArea:3\nposition:0, 0, 0\nposition:0, 0, 10\nposition:10, 0, 10\nposition:10, 0, 0\n"
            "Adjacent:3, -4, 5, -6, -999, -8, \n";
        g_pActionManager = &manager;
        CActionStage* stage = new CActionStage(7, 12, 4, kActionNoParent);
        stage->m_stageId = 0;
        file.ParseText(kAreas, sizeof kAreas - 1);
        stage->stageAreaText = &file;
        ace::Open();
        const float inside[3] = {5.0f, 0.0f, 5.0f};
        stage->UpdateCurrentAreaText(inside);
        ace::Update();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Editor* editor = new Editor();
    (void)editor;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const plat::window::Dialog dialog = ace::GetState().dialog;
    plat::window::set_dlg_item_text(dialog, ace::kLineBox, text.c_str());
    StageAreaTextRecord record{};
    ace::ParseAdjacencyLine(&record);
    for (const int32_t box : ace::kGroupBox) plat::window::set_dlg_item_text(dialog, box, text.c_str());
    ace::ComposeAdjacencyLine();
    const int32_t id = size > 0 ? data[0] : 5;
    ace::ToggleAdjacentArea(id);
    ace::TogglePostponedArea(id);
    ace::ToggleAdjacentArea(4);
    ace::GetState().shownId = -1;
    ace::Update();  // the boxes refill from the record
    return 0;
}
