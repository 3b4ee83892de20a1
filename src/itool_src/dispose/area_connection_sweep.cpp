// The editor's walks over the stage's areas: the VRAM sweep (one figure per area id, written to a CSV file
// on request) and the load-time sweep (each existing area in turn handed to a load-time measurement).
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/os/message_box.h"
#include "platform/os/shell_stub.h"
#include "src/action/action_manager.h"
#include "src/app/startup.h"
#include "src/async_mesh_loader.h"
#include "src/itool_src/dispose/area_connection_editor.h"
#include "src/stage/stage_action.h"

namespace AreaConnectionEditor {
namespace {

constexpr int32_t kSettleFrames = 20;
constexpr int32_t kIdleSettleFrames = 10;
constexpr int32_t kLoadTimeIds = 200;
constexpr uint32_t kOverwritePrompt = 0x2;
constexpr uint32_t kNameChars = 260;  // the file name the save dialog may give

void SetMeshParameter(int32_t value) {
    if (CAsyncMeshLoader* loader = AsyncMeshLoader()) loader->SetParameter(value);
}

// Figures are kept for area numbers 0-199 only.
void SetFigure(const StageAreaTextRecord* area, float value) {
    if (area != nullptr && area->number >= 0 && area->number < kAreaSlots) GetState().vram[area->number] = value;
}

StageAreaTextRecord* FindStageArea(CActionStage* stage, int32_t id) {
    return stage != nullptr && stage->stageAreaText != nullptr ? stage->stageAreaText->FindAreaRecord(id) : nullptr;
}

// Whether the record is one of the list's, compared by address only: the record may be gone.
bool InList(const std::vector<StageAreaTextRecord>& list, const StageAreaTextRecord* record) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(record);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(list.data());
    const uintptr_t bytes = list.size() * sizeof(StageAreaTextRecord);
    return at >= begin && at - begin < bytes && (at - begin) % sizeof(StageAreaTextRecord) == 0;
}

bool InStageAreaText(const CActionStage* stage, const StageAreaTextRecord* record) {
    const CFileStageArea* file = stage != nullptr ? stage->stageAreaText : nullptr;
    if (file == nullptr) return false;
    if (InList(file->DefaultAreas(), record)) return true;
    for (int32_t n = 0; n < file->SpecialSetCount(); ++n)
        if (InList(file->SpecialSet(n)->areas, record)) return true;
    return false;
}

// The sweeps' areas are records of the stage-area text they were found in. A stage change releases that
// text (the stage action lives on), and a new text may take its place: an area no longer among the
// stage's records is dropped before it is read, so the sweep goes on with the stage's present areas.
void DropReleasedAreas(const CActionStage* stage) {
    State& s = GetState();
    if (s.vramArea != nullptr && !InStageAreaText(stage, s.vramArea)) s.vramArea = nullptr;
    if (s.loadTimeArea != nullptr && !InStageAreaText(stage, s.loadTimeArea)) s.loadTimeArea = nullptr;
}

}  // namespace

State& GetState() {
    static State s;
    return s;
}

CActionStage* Stage() { return dynamic_cast<CActionStage*>(GetActionById(7)); }

StageAreaTextRecord* CurrentArea() {
    CActionStage* stage = Stage();
    return stage != nullptr ? stage->GetCurrentAreaRecord() : nullptr;
}

void StartOrStopVramSweep() {
    State& s = GetState();
    if (s.vramIndex == kSweepIdle) {
        SetMeshParameter(kMeshParameterSweep);
        s.vramIndex = 0;
    } else {
        StopVramSweep();
    }
}

void StopVramSweep() {
    State& s = GetState();
    SetMeshParameter(kMeshParameterNormal);
    s.vramArea = nullptr;
    s.vramIndex = kSweepIdle;
}

void StepVramSweep() {
    State& s = GetState();
    CActionStage* stage = Stage();
    if (stage == nullptr) return;
    DropReleasedAreas(stage);
    if (s.vramIndex != kSweepIdle) {
        SetFigure(s.vramArea, 0.0f);
    } else {
        StageAreaTextRecord* current = stage->GetCurrentAreaRecord();
        if (current != nullptr && stage->AreAllAreasReady()) {
            if (++s.settleCounter > kIdleSettleFrames) {
                SetFigure(current, 0.0f);
                s.settleCounter = 0;
            }
        } else {
            s.settleCounter = 0;
        }
    }
    if (stage->GetAreaCount() <= static_cast<uint32_t>(s.vramIndex)) {
        StopVramSweep();
        return;
    }
    if (!stage->AreAllAreasReady() && s.vramIndex != 0) return;
    if (++s.settleCounter < kSettleFrames) return;
    s.settleCounter = 0;
    StageAreaTextRecord* found = FindStageArea(stage, s.vramIndex);
    ++s.vramIndex;
    if (found != nullptr) s.vramArea = found;
}

void StartOrStopLoadTimeSweep(bool weaponCheck) {
    State& s = GetState();
    if (s.vramIndex == kSweepIdle) {
        s.loadTimeIndex = 0;
        if (weaponCheck) s.weaponCheck = 1;
    } else {
        if (weaponCheck) s.weaponCheck = 0;
        s.loadTimeIndex = kSweepIdle;
    }
}

void StepLoadTimeSweep() {
    State& s = GetState();
    if (static_cast<uint32_t>(s.loadTimeIndex) >= uint32_t(kLoadTimeIds)) {
        s.loadTimeIndex = kSweepIdle;
        s.weaponCheck = 0;
        return;
    }
    CActionStage* stage = Stage();
    DropReleasedAreas(stage);
    if (s.loadTimeArea != nullptr) return;
    s.loadTimeArea = FindStageArea(stage, s.loadTimeIndex);
    if (s.loadTimeArea == nullptr) ++s.loadTimeIndex;
}

void ClearVramTable() {
    for (float& v : GetState().vram) v = 0.0f;
}

void SaveVramCsv() {
    std::error_code error;
    const std::filesystem::path kept = std::filesystem::current_path(error);
    const auto restore = [&] {
        if (!kept.empty()) std::filesystem::current_path(kept, error);
    };
    plat::os::ShellDialogCall call;
    call.kind = plat::os::ShellDialogCall::kSaveFile;
    call.title = Sjis("名前を付けて保存");
    static constexpr char kFilter[] = "csv(*.csv)\0*.csv\0All files(*.*)\0*.*\0";
    call.filter.assign(kFilter, sizeof kFilter);
    call.default_extension = "csv";
    call.flags = kOverwritePrompt;
    void* owner = GetMainWindowHandle();
    call.owner = owner;
    call.instance = GetAppInstanceHandle();
    call.filter_index = 1;
    call.max_file = kNameChars;
    std::string chosen;
    // A name that does not fit the buffer is no name: the system's dialog then returns none.
    if (!plat::os::shell_dialog(call, &chosen) || chosen.empty() || chosen.size() >= kNameChars) {
        const std::string error_text = Sjis("エラー");
        plat::os::SystemMessageBoxA(owner, error_text.c_str(), error_text.c_str(), plat::os::kMbOk);
        restore();
        return;
    }
    FILE* f = std::fopen(chosen.c_str(), "w");
    if (f == nullptr) {
        plat::os::SystemMessageBoxA(owner, Sjis("エラー").c_str(), Sjis("ファイルを開けません").c_str(), plat::os::kMbOk);
        restore();
        return;
    }
    std::fputs(Sjis("エリア,VRAM,状況\n").c_str(), f);
    const State& s = GetState();
    for (int32_t i = 0; i < kAreaSlots; ++i) {
        const float x = s.vram[i];
        if (x < 1.0f) continue;
        const float shown = x + 0.05f;
        std::fprintf(f, "%3d,%03.1f%s\n", i, double(shown), x >= 100.0f ? ",over" : "");
    }
    std::fclose(f);
    restore();
}

}  // namespace AreaConnectionEditor
