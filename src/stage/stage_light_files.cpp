/*
 * Builds the names stage light files are known by and passes loaded files to an
 * IStageLightReceiver, by default one that forwards to the running managers. HandOverStageLights
 * walks the lists kind by kind, and HandKind names each file before passing its data on. A file
 * that failed to load is still reported, with null data, and the receiver decides what to do with
 * it. ReleaseStageLights is the counterpart and must run while the buffers still exist, because it
 * identifies each bank by its buffer address.
 */
#include "src/stage/stage_light_files.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "src/file/file_base.h"
#include "src/light_manager/light_manager.h"
#include "src/stage/stage_names.h"
#include "src/stage/stage_sh_grid.h"

namespace stage {

namespace {
namespace stage_light_files {

// Indexed by StageLightFileKind, so the order must match the enum.
constexpr const char* kExtensions[] = {".dlb", ".plb", ".lsc", ".clb"};

class ManagerReceiver final : public IStageLightReceiver {
public:
    void LightFile(StageLightFileKind kind, const void* data, uint32_t size, const char* name) override {
        // Looked up on every call and never cached, so a manager that does not exist yet simply
        // receives nothing.
        CActLightManager* lights = GetLightManager();
        // Absent data is nothing to read.
        if (lights == nullptr || data == nullptr || size == 0) return;
        switch (kind) {
            case kLightDlb: lights->LoadDirLightFile(data, size, name); break;
            case kLightPlb: lights->LoadPointLightBank(data, size, name); break;
            case kLightLsc: lights->LoadScatterFile(data, size, name); break;
            case kLightClb: lights->LoadCapsuleLightFile(data, size, name); break;
        }
    }
    bool HasSHLightManager() override { return GetSHLightManager() != nullptr; }
    void SHLightData(void* data, uint32_t size) override {
        if (CActionSHLightManager* sh = GetSHLightManager(); sh != nullptr && data != nullptr) sh->SetData(data, size);
    }
    void SetStageLightsFlag(int32_t value) override {
        if (CActLightManager* lights = GetLightManager()) lights->stageLightsFlag = value;
    }
    void LightFileReleased(StageLightFileKind kind, const void* data) override {
        CActLightManager* lights = GetLightManager();
        if (lights != nullptr && kind == kLightPlb) lights->ForgetPointLightBank(data);
    }
};

void HandKind(CFileBase* const* list, uint32_t count, StageLightFileKind kind, IStageLightReceiver& to) {
    for (uint32_t i = 0; i < count; ++i) {
        const CFileBase* file = list[i];
        if (file == nullptr) continue;
        char name[vqd::kPathChars];
        // A name that cannot be built does not stop the hand-over: the file goes on with an empty
        // name.
        if (!StageLightFileName(file->LoadPath(), kind, name, sizeof name)) name[0] = '\0';
        const bool ok = file->result == 1 && file->buffer != nullptr;
        to.LightFile(kind, ok ? file->buffer : nullptr, ok ? file->size : 0, name);
    }
}

}  // namespace stage_light_files
}  // namespace

bool StageLightFileName(const char* path, StageLightFileKind kind, char* out, size_t size) {
    if (out == nullptr || size == 0) return false;
    out[0] = '\0';
    // The kind indexes kExtensions below, so values past the last kind are refused here.
    if (path == nullptr || uint32_t(kind) > kLightClb) return false;
    // The lights of an "all" folder serve every time of day: their names carry no folder.
    const char* word = FindTimeWordInPath(path);
    const char* folder = word != nullptr && std::strcmp(word, "all") != 0 ? word : "";
    const char* slash = std::strrchr(path, '/');
    const char* file = slash != nullptr ? slash + 1 : path;
    // Searched in the file name only, so a dot in a folder name cannot cut the stem; only the last
    // extension goes.
    const char* dot = std::strrchr(file, '.');
    const int stem = int(dot != nullptr ? dot - file : std::strlen(file));
    // For example "x/day/lamp.v2.bin" with kLightDlb gives "day/lamp.v2.dlb", and under "/all/"
    // just "lamp.v2.dlb".
    const int n = std::snprintf(out, size, "%s%s%.*s%s", folder, folder[0] != '\0' ? "/" : "", stem, file,
                                stage_light_files::kExtensions[kind]);
    // snprintf returns the untruncated length without the terminator: "day/lamp.dlb" is 12
    // characters and needs a size of at least 13.
    if (n < 0 || size_t(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

IStageLightReceiver& StageLightManagers() {
    static stage_light_files::ManagerReceiver receiver;
    return receiver;
}

void HandOverStageLights(const StageLightFiles& files, IStageLightReceiver& to) {
    using stage_light_files::HandKind;
    // Paired with the pop at the end; an early return between them would leave the stack
    // unbalanced.
    vqd::bool_stack_push(1);
    HandKind(files.dlb, files.dlbCount, kLightDlb, to);
    HandKind(files.plb, files.plbCount, kLightPlb, to);
    HandKind(files.lsc, files.lscCount, kLightLsc, to);
    HandKind(files.clb, files.clbCount, kLightClb, to);
    if (to.HasSHLightManager()) {
        for (uint32_t i = 0; i < files.shlCount; ++i) {
            CFileBase* file = files.shl[i];
            if (file == nullptr) continue;
            const bool ok = file->result == 1 && file->buffer != nullptr;
            to.SHLightData(ok ? file->buffer : nullptr, ok ? file->size : 0);
        }
    }
    // Set even when every list is empty or every file failed.
    to.SetStageLightsFlag(1);
    vqd::bool_stack_pop();
}

void ReleaseStageLights(const StageLightFiles& files, IStageLightReceiver& to) {
    for (uint32_t i = 0; i < files.plbCount; ++i) {
        const CFileBase* file = files.plb[i];
        // The address must be the one handed over, since the receiver is given nothing else to
        // find the bank by.
        if (file != nullptr && file->buffer != nullptr) to.LightFileReleased(kLightPlb, file->buffer);
    }
}

}  // namespace stage
