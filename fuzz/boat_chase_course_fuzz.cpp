// Feeds arbitrary bytes to the boat chase's two pack members: as a course file (its header's route and
// obstacle counts checked against the member before the route table and the obstacle manager take them) and
// as a parameter file (each of the four entries). The obstacles the records make are placed, stepped and
// hit. A read outside the member, a route longer than the table or an obstacle count beyond the member or
// the manager's slots is a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "src/minigame/32BoatChase/mgbc_block_man.h"
#include "src/minigame/32BoatChase/mgbc_boat_man.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "engine/collision/collision_world.h"
#include "tests/support/boat_chase_block_writer.h"
#include "tests/support/boat_chase_course_writer.h"

namespace {

volatile uint32_t g_boatChaseSink = 0;

std::vector<std::string> Seeds() {
    zelk_test::BoatChaseRoutePointSpec a, b;
    b.position[2] = 50.0f;
    std::vector<zelk_test::BoatChaseBlockSpec> kinds;
    for (int32_t k = 0; k <= 6; ++k) {
        zelk_test::BoatChaseBlockSpec s;
        s.kind = k;
        s.position[0] = 10.0f * float(k);
        s.heading = 0x1000 * k;
        kinds.push_back(s);
    }
    return {zelk_test::WriteBoatChaseCourse({a, b}, 2), zelk_test::WriteBoatChaseCourse({}, 0),
            zelk_test::WriteBoatChaseCourseWithBlocks({a, b}, kinds),
            zelk_test::WriteBoatChaseCourse({a}, 1, 300, 1),
            zelk_test::WriteBoatChaseParams({zelk_test::BoatChaseParamSpec{}, zelk_test::BoatChaseParamSpec{}})};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    // The obstacles register their shapes in the collision world's primitive pool.
    ct::reset_world(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    // Exactly the member's size, as the archive hook reads it.
    std::vector<uint8_t> course(data, data + size);
    static CMgBcBoatMan* boats = new CMgBcBoatMan;
    CMgBcBlockMan blocks;
    uint32_t sum = 0;
    if (BcParseCourse(course.empty() ? nullptr : course.data(), uint32_t(size), boats, &blocks)) {
        const BcRoute& route = boats->GetRoute();
        if (route.count < 0 || route.count > kBcRouteCapacity) __builtin_trap();
        if (uint64_t(kBcCourseHeaderBytes) + uint64_t(route.count) * kBcRoutePointBytes +
                uint64_t(blocks.GetCount()) * kBcBlockRecordBytes > size)
            __builtin_trap();
        if (blocks.GetCount() < 0 || blocks.GetCount() > kBcBlockCapacity) __builtin_trap();
        // The obstacles the records made: a frame of theirs, a hit on every primitive they own.
        blocks.Update();
        blocks.UpdateVisibility();
        for (int32_t i = 0; i < blocks.GetCount(); ++i) {
            const CMgBcBlockBase* block = blocks.GetBlock(i);
            if (block == nullptr) continue;
            BcHitReaction reaction{};
            blocks.HitTest(&reaction, block->GetBoxHandle(), block->m_position, 1.0f);
            sum += uint32_t(reaction.damage) + uint32_t(block->m_kind);
        }
        for (int32_t i = 0; i < route.count; ++i) sum += uint32_t(route.points[i].heading);
    }
    std::vector<uint8_t> params(data, data + size);
    for (int32_t entry = 0; entry < 4; ++entry) {
        BcCourseParams p;
        if (BcReadParamEntry(params.empty() ? nullptr : params.data(), uint32_t(size), entry, &p)) sum += p.words[23];
    }
    g_boatChaseSink = g_boatChaseSink + sum;
    return 0;
}
