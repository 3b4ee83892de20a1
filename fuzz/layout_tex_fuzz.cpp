// Feeds arbitrary bytes as the texture list of a 2-D layout's texture pack: the first byte picks the pack's
// byte order and whether a second list follows the textures, the rest is the list. The pack (the list, two
// small textures and maybe the second list) is mounted in memory and loaded the way a layout slot loads it,
// bound to a prepared project; then every slot's name and texture is read, and the slot let go as a layout
// unload does. A read outside the list, a leak (a texture reference included) or a crash is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/texture.h"
#include "engine/system/debug_output.h"
#include "engine/system/file_system.h"
#include "engine/system/par_archive.h"
#include "engine/system/time.h"
#include "src/cse/csb_format.h"
#include "src/cse/texture_bank.h"
#include "src/file/file_cse.h"
#include "src/file/file_manager.h"
#include "fuzz/gs_fuzz_init.h"
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "tests/support/csb_writer.cpp"
#include "tests/support/layout_tex_writer.cpp"
#include "tests/support/par_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

constexpr uint32_t kFuzzBank = 7;
volatile uint32_t g_layoutTexSink = 0;

bool StartLayoutTexWorld() {
    if (zelk_fuzz::start_graphics() != 0) return false;
    vqd::time_init();
    if (vqd::file_system_start(64, 0) != 0) return false;
    auto* files = new CFileManager(64);
    files->m_loadingMode = 1;
    files->m_stepsPerFrame = kFileManagerNoStepLimit;
    g_pFileManager = files;
    std::atexit([] {
        delete g_pFileManager;
        g_pFileManager = nullptr;
        vqd::file_system_stop();
    });
    return true;
}

std::vector<std::string> Seeds() {
    const std::string list = zelk_test::layout_texture_list({"a.dds", "b.dds"});
    return {std::string(1, '\0') + list, std::string(1, '\1') + list,
            std::string(1, '\2') + zelk_test::layout_texture_list({"b.dds", "no_texture_line", "a.dds"}, "\n", false)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    vqd::debug_set_enabled(0);
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = StartLayoutTexWorld();
    if (!started || size < 1 || size > (1u << 14)) return 0;
    zelk_test::LayoutTexArchive archive;
    archive.big_endian = (data[0] & 1) != 0;
    archive.list_member = "0/texture_list.txt";  // folders are walked first: the list comes before the textures
    archive.list.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    archive.textures = {"1/a.dds", "1/b.dds"};
    if ((data[0] & 2) != 0) archive.textures.push_back("2/texture_list.txt");
    std::string outer = zelk_test::write_par({{"cse.par", zelk_test::write_layout_tex_archive(archive)}});
    const uint32_t mount = vqd::archive_mount("data/layout_fuzz", outer.data(), outer.size(), 0, vqd::kArchiveOnMemory);
    if (mount == 0) return 0;
    const std::string project = zelk_test::write_csb(zelk_test::simple_csb(1));
    void* record = CsePrepareProject(project.data(), project.size(), nullptr, 0);
    {
        CFileArchiveCSETex pack("data/layout_fuzz/cse.par", 10, 7, kFuzzBank, record);
        for (int i = 0; i < 1000 && g_pFileManager->HasPendingRequests(); ++i) g_pFileManager->Update();
        for (uint32_t i = 0; i < pack.texture_count; ++i) {
            g_layoutTexSink = g_layoutTexSink + uint32_t(std::strlen(pack.texture_names[i])) +
                              uint32_t(pack.texture_handles[i] + 1);
            g_layoutTexSink = g_layoutTexSink + uint32_t(CseBankTexture(kFuzzBank, i) + 1);
        }
        pack.ReleaseProject();
    }
    CseReleaseTextureBank(kFuzzBank);
    vqd::archive_unmount(mount);
    return 0;
}
