// The editor's merge-map files: the stage's "..._merge_map.ari" holds, per edited area, its adjacency and
// corners in the lines of the stage-area text, then the named special sets; the ".tmpari" twin holds the
// part of the file that a save carries over while the file is rewritten.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/base/number_parse.h"
#include "engine/base/string_func.h"
#include "platform/os/message_box.h"
#include "port/utf8_file.h"
#include "src/app/startup.h"
#include "src/itool_src/dispose/area_connection_editor.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_names.h"

namespace AreaConnectionEditor {
namespace {

constexpr char kSectionLine[] = "[EX_AREA_DATA]";
constexpr char kSetCountTag[] = "[EXNUM:";
constexpr char kSetTag[] = "[EX:";
constexpr size_t kPathBytes = 260;

struct MergePaths {
    char mergeMap[kPathBytes] = {};
    char holding[kPathBytes] = {};
};

// The base directory, "/", then the formatted text folded to lower case (double-byte characters kept),
// cut to 259 characters. The base directory keeps its case: folders of this file system tell case apart.
bool FormPath(char* out, const char* format, const char* name) {
    char relative[kPathBytes];
    FormatPathBuffer(relative, format, name, name);
    for (size_t i = 0; relative[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(relative[i]);
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            if (relative[i + 1] != '\0') ++i;
        } else if (c >= 'A' && c <= 'Z') {
            relative[i] = static_cast<char>(c - 'A' + 'a');
        }
    }
    std::error_code error;
    const std::string base = std::filesystem::current_path(error).string();
    const std::string whole = base + "/" + relative;
    const size_t n = std::min<size_t>(whole.size(), kPathBytes - 1);
    std::memcpy(out, whole.data(), n);
    out[n] = '\0';
    return true;
}

// The paths of the stage's merge map and holding file, in the stage's own folder (ids that share a folder
// share its merge map); false for a stage id without a folder.
bool FormPaths(const CActionStage* stage, MergePaths* paths) {
    const char* name = stage::StageFolderName(stage->GetStageId());
    if (name == nullptr) return false;
    return FormPath(paths->mergeMap, "middle_file/stage/%s/ARCMN/%s_merge_map.ari", name) &&
           FormPath(paths->holding, "middle_file/stage/%s/ARCMN/%s_merge_map.tmpari", name);
}

bool Confirm(const char* path) {
    const std::string format = Sjis("%s\nにデータを保存します。\n宜しいですか？");
    std::string text(std::strlen(path) + format.size() + 1, '\0');
    text.resize(size_t(std::snprintf(text.data(), text.size(), format.c_str(), path)));
    return plat::os::SystemMessageBoxA(GetMainWindowHandle(), text.c_str(), Sjis("確認").c_str(), plat::os::kMbYesNo) ==
           plat::os::kIdYes;
}

void ShowWriteError() {
    plat::os::SystemMessageBoxA(GetMainWindowHandle(), Sjis("保存先のファイルが開けません。\nデータは保存されませんでした。").c_str(),
                                Sjis("エラー").c_str(), plat::os::kMbOk);
}

// One whole line without its line end (a CR before the LF is dropped); false at the end of the file.
bool ReadLine(FILE* f, std::string* line) {
    line->clear();
    char chunk[256];
    bool any = false;
    while (std::fgets(chunk, sizeof chunk, f) != nullptr) {
        any = true;
        line->append(chunk);
        if (!line->empty() && line->back() == '\n') break;
    }
    if (!any) return false;
    if (!line->empty() && line->back() == '\n') line->pop_back();
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

bool StartsWith(const std::string& line, const char* prefix) { return line.compare(0, std::strlen(prefix), prefix) == 0; }

bool Contains(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

std::string CornerLines(const StageAreaTextRecord& r) {
    std::string out;
    for (const float* c : r.corners) {
        char line[128];
        std::snprintf(line, sizeof line, "position:%f, %f, %f\n", double(c[0]), double(c[1]), double(c[2]));
        out += line;
    }
    return out;
}

// A set name the stage-area loader reads back as written: at most 30 bytes, no ']' and no control bytes.
bool IsStorableSetName(const std::string& name) {
    if (name.size() > kStageAreaSetNameBytes) return false;
    for (const char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == ']') return false;
    }
    return true;
}

}  // namespace

std::string FormatEntries(const StageAreaTextRecord& record) {
    std::string out;
    const uint32_t count = record.entryCount < kStageAreaEntries ? record.entryCount : kStageAreaEntries;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t dashes = 0;
        for (uint32_t g = 1; g <= 9; ++g)
            if (record.groupStarts[g] == k) ++dashes;
        for (uint32_t d = 1; d < dashes; ++d) out += "-999, ";
        char entry[16];
        std::snprintf(entry, sizeof entry, dashes > 0 ? "-%d, " : "%d, ", record.entries[k]);
        out += entry;
    }
    return out;
}

void SaveMergeMap() {
    CActionStage* stage = Stage();
    const State& s = GetState();
    // Without the snapshot table no edit can be told apart, and a rewrite would only reorder the old file.
    if (stage == nullptr || stage->stageAreaText == nullptr || s.snapshots == nullptr) return;
    std::string adjacency[kAreaSlots];
    std::string corners[kAreaSlots];
    for (const StageAreaTextRecord& r : stage->stageAreaText->AreasInUse()) {
        if (r.number < 0 || r.number >= kAreaSlots || s.snapshots[r.number].taken == 0) continue;
        if (IsAdjacencyChanged(&r)) adjacency[r.number] = "Adjacent:" + FormatEntries(r) + "\n";
        if (IsShapeChanged(&r)) corners[r.number] = CornerLines(r);
    }
    MergePaths paths;
    if (!FormPaths(stage, &paths) || !Confirm(paths.mergeMap)) return;

    FILE* holding = nullptr;
    bool stoppedAtSection = false;
    if (FILE* old = std::fopen(paths.mergeMap, "r")) {
        int32_t area = -1;  // lines before the first "Area:" and of numbers outside the table are dropped
        uint32_t cornerLine = 0;
        std::string line;
        while (ReadLine(old, &line)) {
            if (Contains(line, kSectionLine)) {
                stoppedAtSection = true;
                break;
            }
            if (StartsWith(line, "Area:")) {
                const int32_t n = vqd::str_to_int(line.c_str() + 5);
                area = n >= 0 && n < kAreaSlots ? n : -1;
            } else if (area < 0) {
                continue;
            } else if (StartsWith(line, "Adjacent:")) {
                if (adjacency[area].empty()) adjacency[area] = line + "\n";
            } else if (StartsWith(line, "position:")) {
                if (corners[area].empty() || cornerLine != 0) {
                    corners[area] += line + "\n";
                    cornerLine = (cornerLine + 1) % 4;
                }
            }
        }
        // What follows is carried over; without a holding file the rewrite would lose it, so nothing is written.
        holding = std::fopen(paths.holding, "w");
        if (holding == nullptr) {
            std::fclose(old);
            ShowWriteError();
            return;
        }
        while (ReadLine(old, &line)) std::fprintf(holding, "%s\n", line.c_str());
        std::fclose(holding);
        holding = std::fopen(paths.holding, "r");
        std::fclose(old);
    }

    FILE* out = std::fopen(paths.mergeMap, "w");
    if (out == nullptr) {
        ShowWriteError();
        if (holding != nullptr) std::fclose(holding);
        Brix::remove_file_utf8(paths.holding);
        return;
    }
    for (int32_t n = 0; n < kAreaSlots; ++n) {
        if (adjacency[n].empty() && corners[n].empty()) continue;
        std::fprintf(out, "Area:%d\n%s%s\n", n, adjacency[n].c_str(), corners[n].c_str());
    }
    if (holding != nullptr) {
        if (stoppedAtSection) std::fprintf(out, "%s\n", kSectionLine);
        std::string line;
        while (ReadLine(holding, &line)) std::fprintf(out, "%s\n", line.c_str());
        std::fclose(holding);
    }
    std::fclose(out);
    Brix::remove_file_utf8(paths.holding);
}

void SaveSpecialSet() {
    CActionStage* stage = Stage();
    if (stage == nullptr || stage->stageAreaText == nullptr) return;
    const plat::window::DialogItem list = plat::window::get_dlg_item(GetState().dialog, kSetList);
    const intptr_t selected = plat::window::send_item_message(list, plat::window::kCbGetCurSel, 0, 0);
    if (selected <= 0) return;
    const intptr_t length = plat::window::send_item_message(list, plat::window::kCbGetLbTextLen, uintptr_t(selected), 0);
    if (length < 0) return;
    std::string entry(size_t(length) + 1, '\0');
    plat::window::send_item_message(list, plat::window::kCbGetLbText, uintptr_t(selected), reinterpret_cast<intptr_t>(entry.data()));
    entry.resize(std::min<size_t>(std::strlen(entry.c_str()), 255));
    vqd::str_upper(entry.data());
    if (!IsStorableSetName(entry)) {
        ShowWriteError();
        return;
    }
    const std::string header = std::string(kSetTag) + entry + "]";

    MergePaths paths;
    if (!FormPaths(stage, &paths) || !Confirm(paths.mergeMap)) return;
    FILE* old = std::fopen(paths.mergeMap, "r");
    FILE* holding = std::fopen(paths.holding, "w");
    if (old == nullptr || holding == nullptr) {
        if (old != nullptr) std::fclose(old);
        if (holding != nullptr) {
            std::fclose(holding);
            Brix::remove_file_utf8(paths.holding);
        }
        return;
    }
    int32_t countChange = 1;
    bool skipping = false;
    bool hasSection = false;
    std::string line;
    while (ReadLine(old, &line)) {
        const bool isHeader = Contains(line, header.c_str());
        if (isHeader) {
            skipping = countChange != 0;
            --countChange;
        } else if (Contains(line, kSetTag)) {
            skipping = false;
        }
        if (Contains(line, kSectionLine)) hasSection = countChange != 0;
        if (!isHeader && !skipping) std::fprintf(holding, "%s\n", line.c_str());
    }
    std::fclose(old);
    if (!hasSection) std::fprintf(holding, "%s\n%s%d]\n\n", kSectionLine, kSetCountTag, 0);
    std::fprintf(holding, "%s\n", header.c_str());
    for (const StageAreaTextRecord& r : stage->stageAreaText->AreasInUse())
        std::fprintf(holding, "ExAdj%d:%s\n", r.number, FormatEntries(r).c_str());
    std::fprintf(holding, "\n");
    std::fclose(holding);

    // The merge map is truncated only once the holding file is open to refill it.
    holding = std::fopen(paths.holding, "r");
    FILE* out = holding != nullptr ? std::fopen(paths.mergeMap, "w") : nullptr;
    if (out == nullptr) {
        ShowWriteError();
        if (holding != nullptr) std::fclose(holding);
        Brix::remove_file_utf8(paths.holding);
        return;
    }
    while (ReadLine(holding, &line)) {
        if (Contains(line, kSetCountTag) && line.size() >= 7) {
            std::fprintf(out, "%s%d]\n", kSetCountTag, int32_t(vqd::str_to_uint(line.c_str() + 7)) + countChange);
        } else {
            std::fprintf(out, "%s\n", line.c_str());
        }
    }
    std::fclose(holding);
    std::fclose(out);
    Brix::remove_file_utf8(paths.holding);
}

}  // namespace AreaConnectionEditor
