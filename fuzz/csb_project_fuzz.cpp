// Feeds arbitrary bytes to the layout project reader. An accepted project is walked through its record
// (every animation, track, node lookup and rectangle), then loaded the way the game loads it (a file of
// an in-memory pack under "data/2d/cse"), built, played for a few frames with every animation, node time
// and receiver, and drawn into the 2-D batch. The data sits in an allocation of exactly its size: a read
// outside it, a leak or a crash is a finding.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "engine/gs/immediate_draw.h"
#include "engine/system/file_system.h"
#include "engine/system/handle.h"
#include "engine/system/par_archive.h"
#include "engine/system/time.h"
#include "src/cse/csb_format.h"
#include "src/cse/layout.h"
#include "src/file/file_manager.h"
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "engine/system/debug_output.h"
#include "tests/support/csb_writer.cpp"
#include "tests/support/par_writer.cpp"

#include <dirent.h>
#include <fstream>

namespace {

volatile float g_sink = 0.0f;

// The engine file system, a file manager and the 2-D batch for the whole run.
bool StartFiles() {
    vqd::handle_table_init(4096);
    vqd::time_init();
    if (vqd::file_system_start(64, 0) != 0) return false;
    auto* files = new CFileManager(64);
    files->m_loadingMode = 1;
    files->m_stepsPerFrame = kFileManagerNoStepLimit;
    g_pFileManager = files;
    vqd::gs_create_batch_list(vqd::kBatchListRecords);
    std::atexit([] {
        vqd::gs_destroy_batch_list();
        delete g_pFileManager;
        g_pFileManager = nullptr;
        CseCommonRelease();
        vqd::file_system_stop();
        vqd::handle_table_release();
    });
    return true;
}

void WalkRecord(const CseProjectRecord& r) {
    const float frames[] = {-1.0f, 0.0f, 0.5f, 7.0f, 65535.0f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    CsbRect rect;
    for (int32_t o = 0; o < r.objectCount; ++o) {
        const CSEObjectRecord* object = r.GetObject(o);
        for (int32_t a = -1; a <= object->GetAnimCount(); ++a)
            g_sink = g_sink + float(object->GetAnimId(a) + object->GetAnimStart(a) + object->GetAnimEnd(a));
        for (uint32_t t = 0; t < object->trackCount; ++t)
            for (float f : frames) g_sink = g_sink + CseTrackValue(object->tracks[t], object->file, f);
        for (int32_t n = 0; n < object->GetNodeCount(); ++n) {
            g_sink = g_sink + float(object->FindNode(object->topLevel[n], object->nodes[n].number));
            if (r.GetRect(object->nodes[n].sprite, &rect)) g_sink = g_sink + rect.left;
        }
    }
}

void PlayLoaded(const std::string& bytes) {
    std::string pack = zelk_test::write_par({{"f.csb", bytes}});
    const uint32_t mount = vqd::archive_mount("data/2d/cse", pack.data(), pack.size(), 0, vqd::kArchiveOnMemory);
    if (mount == 0) return;
    {
        CCSEObjAll layout("f", 0);
        for (int i = 0; i < 1000 && g_pFileManager->HasPendingRequests(); ++i) g_pFileManager->Update();
        if (layout.Setup(1) == 1) {
            float at[2], size[2], rect[4];
            CSENodeState state;
            for (int32_t o = 0; o < layout.GetObjCount(); ++o) {
                CSEObj* obj = layout.GetObj(o);
                const CSEObjectRecord* record = obj->m_record;
                obj->SetAnim(o % (record->GetAnimCount() + 1), kCseAnimRawIndex | (o % 2 != 0 ? kCseAnimStopAtEnd : 0));
                obj->SetNextAnim(0, kCseAnimRawIndex);
                obj->SetTextureOverride(o);
                for (int32_t n = 0; n < record->GetNodeCount() && n < 64; ++n) {
                    const uint32_t id = CseNodeId(0, record->topLevel[n], record->nodes[n].number);
                    if (n % 3 == 0) obj->SetNodeTime(id, float(n));
                    if (n % 5 == 1) obj->SetNodeHidden(id, 1);
                    obj->AttachNodePosition(id, at, 1);
                    obj->AttachNodeSize(id, size, 0);
                    obj->AttachNodeState(id, &state, 1);
                    g_sink = g_sink + float(obj->GetNodePicture(rect, id));
                }
                obj->m_speed = 7.5f;
            }
            for (int f = 0; f < 3; ++f) CseUpdatePlayStates();
            CSEQueueLayouts(1);
            CSEQueueLayouts(0);
            vqd::gs_reset_batch_list();
        }
    }
    vqd::archive_unmount(mount);
}

// Projects the writer makes, for an empty corpus to start from: every channel keyed, a tree of groups,
// pictures and texts, and a background layout.
std::vector<std::string> Seeds() {
    zelk_test::CsbProjectSpec full = zelk_test::simple_csb(2, 3, 12);
    zelk_test::CsbObjectSpec tree = zelk_test::csb_tree({1, 2, 3}, kCsbNodePicture, 20);
    tree.nodes[2].kind = kCsbNodeText;
    for (uint8_t c = 0; c < kCsbChannelCount; ++c)
        tree.anims[0].tracks.push_back(zelk_test::CsbTrackSpec{uint16_t(1 + c % 3), c, uint8_t(c % 2), {{0.0f, 1.0f}, {20.0f, 3.0f}}});
    full.objects.push_back(tree);
    zelk_test::CsbProjectSpec background = zelk_test::simple_csb(1);
    background.kind = kCsbKindBackground;
    return {zelk_test::write_csb(full), zelk_test::write_csb(background)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    vqd::debug_set_enabled(0);  // refusals are reported; the fuzzer needs no text
    // An empty corpus folder starts from the writer's projects.
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (arg[0] == '-') continue;
        DIR* dir = opendir(arg);
        if (dir == nullptr) continue;
        int entries = 0;
        while (dirent* e = readdir(dir)) entries += e->d_name[0] != '.' ? 1 : 0;
        closedir(dir);
        if (entries > 0) continue;
        const std::vector<std::string> seeds = Seeds();
        for (size_t k = 0; k < seeds.size(); ++k) {
            std::ofstream out(std::string(arg) + "/seed" + std::to_string(k) + ".csb", std::ios::binary);
            out.write(seeds[k].data(), static_cast<std::streamsize>(seeds[k].size()));
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = StartFiles();
    if (!started) return 0;
    std::vector<uint8_t> file(data, data + size);
    char error[128];
    CseProjectRecord* record = CsePrepareProject(file.empty() ? nullptr : file.data(), file.size(), error, sizeof error);
    if (record == nullptr) return 0;
    WalkRecord(*record);
    vqd::heap_free(record);
    PlayLoaded(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
