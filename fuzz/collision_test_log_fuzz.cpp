// Reads arbitrary bytes as a collision test log through the viewer: any read past a line is a finding, and
// so is a hit record of fn 0 or without hits, or a map with counts but no largest value.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/tool_src/collision_test_viewer.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "fuzz/fuzz_seeds.h"
#include "tests/support/collision_log_writer.h"

namespace {
std::string g_logPath;
CActionManager* g_manager = nullptr;

bool Consistent(const CActionCollisionTestViewer::CMap* map) {
    if (map == nullptr || map->Cells() == nullptr) return true;
    bool counted = false;
    for (uint32_t i = 0; i < map->Width() * map->Height(); ++i) counted |= map->Cells()[i].count != 0;
    return !counted || map->MaxValue() > 0.0f;
}

// Logs of hit records, sampled player records and a mission request, behind a mode byte that adds no tags.
std::vector<std::string> Seeds() {
    zelk_test::collision_log_hit hit;
    hit.ct = 0x12;
    hit.p[0] = 4.0f;
    zelk_test::collision_log_hit far = hit;
    far.ft = 3;
    far.p[2] = -40.0f;
    const std::string log = zelk_test::collision_log_mission_line("m_0001") + zelk_test::collision_log_hit_line(hit) +
                            zelk_test::collision_log_player_line(1.0f, 0.0f, 2.0f, 0x4000) +
                            zelk_test::collision_log_hit_line(far) + zelk_test::collision_log_player_line(-3.0f, 0.5f, 9.0f, 0);
    return {std::string(1, '\0') + log, std::string(1, '\1') + log};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    vqd::debug_set_enabled(0);
    g_manager = new CActionManager();
    g_pActionManager = g_manager;
    g_logPath = "/tmp/collision_test_log_fuzz_" + std::to_string(getpid()) + ".log";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    // The first byte chooses the skip flag and whether each line is given the test tag (and the player
    // tag), so that the bytes reach the record readers rather than stopping at the line tags.
    const uint8_t mode = size != 0 ? data[0] : 0;
    std::string log;
    const std::string prefix = std::string((mode & 2) != 0 ? kCollisionTestTag : "") + ((mode & 4) != 0 ? kPlayerRecordTag : "");
    bool lineStart = true;
    for (size_t i = size != 0 ? 1 : 0; i < size; ++i) {
        if (lineStart) log += prefix;
        log += char(data[i]);
        lineStart = data[i] == '\n';
    }
    std::FILE* file = std::fopen(g_logPath.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(log.data(), 1, log.size(), file);
    std::fclose(file);
    auto* viewer = new CActionCollisionTestViewer(40, 0, 13, kActionNoParent);
    viewer->LoadLog(g_logPath.c_str(), mode & 1);
    for (uint32_t i = 0; i < viewer->HitCount(); ++i) {
        const CollisionHitRecord* hit = viewer->Hit(i);
        if (hit == nullptr || hit->fn == 0 || hit->count == 0) std::abort();
    }
    if (viewer->TrailLength() != 0 && viewer->m_selectedTrailPoint != 0) std::abort();
    if (!Consistent(viewer->HitMap()) || !Consistent(viewer->PlayerMap())) std::abort();
    viewer->DestroyNow();
    return 0;
}
