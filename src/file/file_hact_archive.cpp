/*
 * Lets the base class load and mount a heat-action archive, then probes the mounted tree for three
 * optional members and keeps each answer in a flag.
 */
#include "src/file/file_hact_archive.h"

#include <cstdio>

#include "engine/system/file_request.h"

namespace {
namespace file_hact_archive {

bool MemberExists(const char* mount, const char* member) {
    char path[vqd::kPathChars];
    const int n = std::snprintf(path, sizeof path, "%s/%s", mount, member);
    // A path that snprintf had to cut counts as absent, so a shortened name is not looked up.
    return n > 0 && size_t(n) < sizeof path && vqd::file_exists(path);
}

}  // namespace file_hact_archive
}  // namespace

CFileHActTevArchive::CFileHActTevArchive(const char* path, uint32_t category)
    : CFileArchiveBase(path, category, nullptr, kFileLoadAlloc) {}

void CFileHActTevArchive::OnLoaded(uint32_t size, int32_t result, uint32_t handle) {
    CFileArchiveBase::OnLoaded(size, result, handle);
    // Without a mount there is no tree to probe, and the flags stay as they were.
    if (mountHandle == 0) return;
    hasParticles = file_hact_archive::MemberExists(mountPath, "ptc.par");
    hasCutData = file_hact_archive::MemberExists(mountPath, "cutdata.bin");
    hasPreloadList = file_hact_archive::MemberExists(mountPath, "preload_list_bgm.bin");
}
