// Feeds arbitrary bytes to the boat chase's two pack members: as a course file (its header's route and
// obstacle counts checked against the member before the route table and the obstacle manager take them) and
// as a parameter file (each of the four entries). A read outside the member, a route longer than the table
// or an obstacle count beyond the member is a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "src/minigame/32BoatChase/mgbc_block_man.h"
#include "src/minigame/32BoatChase/mgbc_boat_man.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "tests/support/boat_chase_course_writer.h"

namespace {

volatile uint32_t g_boatChaseSink = 0;

std::vector<std::string> Seeds() {
    zelk_test::BoatChaseRoutePointSpec a, b;
    b.position[2] = 50.0f;
    return {zelk_test::WriteBoatChaseCourse({a, b}, 2), zelk_test::WriteBoatChaseCourse({}, 0),
            zelk_test::WriteBoatChaseCourse({a}, 1, 300, 1),
            zelk_test::WriteBoatChaseParams({zelk_test::BoatChaseParamSpec{}, zelk_test::BoatChaseParamSpec{}})};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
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
                uint64_t(blocks.loadedCount) * kBcBlockRecordBytes > size)
            __builtin_trap();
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
