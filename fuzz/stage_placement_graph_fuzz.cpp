// Feeds a stage's wanderer placement file and its placement strings (the input is a 32-bit little-endian
// length, that many bytes of "dispose_string.bin", then "pac_<stage>.bin") through the conversation
// action's conversions and database build, the stage's placement set and the three path managers, which
// build groups, nodes and edges over a few frames; then the set and the graph go again. A read outside
// either file or the set's copy, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/msg/ccc.h"
#include "src/msg/file_ccc.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/stage_placement.h"
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "tests/support/bare_conversation.h"
#include "tests/support/msg_script_writer.cpp"
#include "tests/support/ccc_data_writer.cpp"
#include "tests/support/stage_placement_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

std::string Framed(const zelk_test::StagePlacementFiles& files) {
    const auto n = static_cast<uint32_t>(files.strings.size());
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(n >> (8 * i)));
    return out + files.strings + files.placement;
}

zelk_test::StagePlacementSpec Street(bool sideModel) {
    zelk_test::StagePlacementSpec s;
    zelk_test::PathGroupRecordSpec g;
    g.number = 1;
    g.model = "wdr_street";
    g.densityTimesTen = 25;
    s.groups = {g};
    for (uint32_t i = 0; i < 3; ++i) {
        zelk_test::PathNodeRecordSpec n;
        n.number = 1 + i;
        n.position[0] = -10.0f + 10.0f * float(i);
        n.group = 1;
        n.name = i == 1 ? "corner" : "";
        s.nodes.push_back(n);
    }
    for (uint32_t i = 0; i < 2; ++i) {
        zelk_test::PathEdgeRecordSpec e;
        e.number = 1 + i;
        e.group = 1;
        e.node0 = 1 + i;
        e.node1 = 2 + i;
        e.flags = i == 1 ? 0x00010000u : 0;
        e.model = sideModel && i == 1 ? "wdr_side" : "";
        s.edges.push_back(e);
    }
    s.strings = {"unused"};
    return s;
}

std::vector<std::string> Seeds() {
    return {Framed(zelk_test::write_stage_placement(Street(true))),
            Framed(zelk_test::write_stage_placement(Street(false))),
            Framed(zelk_test::write_stage_placement({}))};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t stringBytes = 0;
    std::memcpy(&stringBytes, data, 4);
    if (stringBytes > size - 4) return 0;
    // Each file sits in an allocation of exactly its size, so that any overrun is seen.
    std::vector<uint8_t> strings(data + 4, data + 4 + stringBytes);
    std::vector<uint8_t> placement(data + 4 + stringBytes, data + size);
    if (strings.empty() || placement.empty()) return 0;

    auto* manager = new CActionManager();
    g_pActionManager = manager;
    new IActEntityManager(kEntityRegistryActionId, 11, 2, kActionNoParent);
    CCCC* cccc = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    cccc->m_placementActive = 1;
    cccc->m_placementSet = nullptr;
    CActionBase* managers[3] = {
        new CActWandererPathGroupManager(kPathGroupManagerActionId, 11, 6, kActionNoParent),
        new CActWandererPathNodeManager(kPathNodeManagerActionId, 11, 6, kActionNoParent),
        new CActWandererPathEdgeManager(kPathEdgeManagerActionId, 11, 6, kActionNoParent)};
    if (ConvertCCCDisposeString(strings.data(), strings.size())) {
        cccc->StoreDisposeStrings(reinterpret_cast<SCCCDisposeString*>(strings.data()));
        if (ConvertCCCDispose(placement.data(), placement.size()) && cccc->TakePlacement(placement.data(), placement.size())) {
            for (int32_t step = 1; step <= 4; ++step) TalkDbBuildStep(*cccc, step);
            cccc->talkDbReady = 1;
            cccc->talksEnabled = 1;
            cccc->talkDbDirty = 1;
            for (int frame = 0; frame < 3; ++frame) {
                ReevaluateTalkDb(*cccc);
                SyncStagePlacement(*cccc);
                for (CActionBase* m : managers) m->Update();
                SyncStagePlacement(*cccc);
            }
        }
    }
    cccc->FreeTalkDb();
    cccc->StoreDisposeStrings(nullptr);
    manager->DestroyAll();
    delete manager;
    g_pActionManager = nullptr;
    return 0;
}
