// Shared set-up of the area connection editor's tests: an action manager with the stage action (id 7) over
// a stage-area text made by the writer, the player placed in one of its areas, the first input device's
// button word, the font, the dialogs and message boxes of the headless platform, and a working folder of
// the test's own (the merge maps live under it).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "platform/os/message_box.h"
#include "platform/os/shell_stub.h"
#include "platform/window/dialog.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/file/file_stage_area.h"
#include "src/itool_src/dispose/area_connection_editor.h"
#include "src/stage/stage_action.h"
#include "tests/support/area_text_writer.h"
#include "tests/support/temp_dir.h"

namespace zelk_test {

class AreaEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::window::dialog_control().reset();
        plat::os::message_box_control().clear();
        plat::os::shell_control().clear();
        AreaConnectionEditor::GetState() = AreaConnectionEditor::State{};
        g_pActionManager = &manager;
        g_pFont = &font;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        stage = new CActionStage(7, 12, 4, kActionNoParent);
        stage->m_stageId = 0;
    }
    void TearDown() override {
        AreaConnectionEditor::Close();
        AreaConnectionEditor::GetState() = AreaConnectionEditor::State{};
        manager.DestroyAll();
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        g_pFont = nullptr;
        g_pActionManager = nullptr;
        std::filesystem::current_path(saved);
        plat::window::dialog_control().reset();
        plat::os::message_box_control().clear();
        plat::os::shell_control().clear();
    }

    // The stage's stage-area text, read from the writer's text.
    void LoadAreas(const std::vector<AreaTextSpec>& areas, const std::vector<SetTextSpec>& sets = {}) {
        const std::string text = StageAreaText(areas, sets);
        file = std::make_unique<CFileStageArea>(nullptr, 2, 0, 0);
        ASSERT_TRUE(file->ParseText(text.data(), text.size()));
        stage->stageAreaText = file.get();
        stage->areaListChanged = 1;
    }
    // The player stands at (x, 0, z): the stage picks its current area record.
    void StandAt(float x, float z) {
        const float pos[3] = {x, 0.0f, z};
        stage->UpdateCurrentAreaText(pos);
    }
    StageAreaTextRecord* Current() { return stage->GetCurrentAreaRecord(); }
    static plat::window::Dialog Dialog() { return plat::window::dialog_control().find(AreaConnectionEditor::kDialogTemplate); }
    static std::string Box(int32_t id) { return plat::window::dialog_control().text(Dialog(), id); }
    static void Type(int32_t id, const std::string& text) { plat::window::dialog_control().type_text(Dialog(), id, text); }
    static void Click(int32_t id) { plat::window::dialog_control().click(Dialog(), id); }
    static std::string Sjis(const char* utf8) { return AreaConnectionEditor::Sjis(utf8); }
    std::string MergeMapFile() const { return dir.read("middle_file/stage/st_hazuro/arcmn/st_hazuro_merge_map.ari"); }
    void WriteMergeMap(const std::string& text) const {
        dir.write("middle_file/stage/st_hazuro/arcmn/st_hazuro_merge_map.ari", text);
    }
    bool HoldingFileExists() const {
        return std::filesystem::exists(dir.file("middle_file/stage/st_hazuro/arcmn/st_hazuro_merge_map.tmpari"));
    }

    CActionManager manager;
    CFont font;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    TempDir dir;
    std::filesystem::path saved;
    CActionStage* stage = nullptr;
    std::unique_ptr<CFileStageArea> file;
};

}  // namespace zelk_test
