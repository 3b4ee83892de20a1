// Feeds arbitrary bytes to the effect-file table as its always-loaded archive: once as the archive itself, and
// once as members ("path\n" then bytes up to the next "\x01", packed into an archive by the test writer) so
// that member paths and contents reach the rows. The archive is loaded through the file manager, its members
// are handed to the rows their folders and names give, and every row is then read through the table's getters
// and released. A read outside a member, a leak or a crash is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/system/file_system.h"
#include "engine/system/handle.h"
#include "engine/system/time.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/track_data_table.h"
#include "src/file/file_manager.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "engine/system/debug_output.h"
#include "tests/support/par_writer.cpp"

namespace {

volatile uint32_t g_sink = 0;
char g_home[4096] = {};
const char* g_scratch = nullptr;

// The engine file system, a file manager and a working folder with "data/effect" for the whole run.
bool Start() {
    vqd::handle_table_init(4096);
    vqd::time_init();
    if (vqd::file_system_start(64, 0) != 0) return false;
    auto* files = new CFileManager(64);
    files->m_loadingMode = 1;
    files->m_stepsPerFrame = kFileManagerNoStepLimit;
    g_pFileManager = files;
    // The table reads "data/..." from the working folder: each run goes into the scratch folder and back, so
    // that libFuzzer's own relative paths (the corpus) keep working.
    static char folder[] = "/tmp/effect_archive_fuzz_XXXXXX";
    if (mkdtemp(folder) == nullptr || getcwd(g_home, sizeof g_home) == nullptr) return false;
    g_scratch = folder;
    if (std::system((std::string("mkdir -p ") + folder + "/data/effect").c_str()) != 0) return false;
    std::atexit([] {
        delete g_pFileManager;
        g_pFileManager = nullptr;
        vqd::file_system_stop();
        vqd::handle_table_release();
    });
    return true;
}

// Members from the bytes: a path up to a newline, then its data up to a byte 1.
std::vector<zelk_test::ParMember> Members(const uint8_t* data, size_t size) {
    std::vector<zelk_test::ParMember> members;
    size_t at = 0;
    while (at < size && members.size() < 32) {
        zelk_test::ParMember m;
        while (at < size && data[at] != '\n' && m.path.size() < 200) m.path.push_back(char(data[at++]));
        ++at;
        while (at < size && data[at] != 1) m.data.push_back(char(data[at++]));
        ++at;
        if (!m.path.empty() && m.path.back() != '/' && m.path.front() != '/') members.push_back(m);
    }
    return members;
}

void LoadArchive(const std::string& bytes) {
    FILE* f = std::fopen("data/effect/effect_always.par", "wb");
    if (f == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    CEffectFileManager files;
    EffectFileManagerSlot() = &files;
    files.Request(kEffectFileArchiveRow, kEffectFileAlwaysColumn, true, false);
    for (int i = 0; i < 1000 && g_pFileManager->HasPendingRequests(); ++i) g_pFileManager->Update();
    files.ReleaseLoadedArchives();
    for (int32_t row = 0; row < kEffectFileRows; ++row)
        for (int32_t column = 0; column < EffectFileRowColumns(row); ++column) {
            if (!files.Exists(row, column)) continue;
            g_sink = g_sink + (files.IsLoaded(row, column) ? 1u : 0u) + files.GetDataSize(row, column) +
                     uint32_t(files.GetMepDataSize(row, column)) + uint32_t(files.GetResourceId(row, column));
            if (const auto* bytes = static_cast<const uint8_t*>(files.GetData(row, column)))
                g_sink = g_sink + bytes[0];
            if (TrackDataTable* table = files.GetTrackData(row, column)) g_sink = g_sink + table->nameCount;
        }
    for (int32_t row = 0; row < kEffectFileRows; ++row) files.ReleaseUnkept(row);
    EffectFileManagerSlot() = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    if (!started || size > (1u << 20) || chdir(g_scratch) != 0) return 0;
    LoadArchive(std::string(reinterpret_cast<const char*>(data), size));
    const std::vector<zelk_test::ParMember> members = Members(data, size);
    if (!members.empty()) {
        zelk_test::ParOptions options;
        options.big_endian = size > 0 && (data[0] & 1) != 0;
        LoadArchive(zelk_test::write_par(members, options));
    }
    if (chdir(g_home) != 0) std::abort();
    return 0;
}
