// Feeds arbitrary bytes to the search-point manager as one record's payload: a point is made or refused, then
// a searcher picks and releases points over whatever was made.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/mission/mt_random.h"
#include "src/action/action_base.h"
#include "src/msg/search_point.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CMtRandom random;
    g_pMtRandom = &random;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    CSearchPointManager points(213, 11, 2, kActionNoParent);
    for (size_t at = 0; at + 20 <= size || at == 0; at += 20) {
        points.CreateFromPayload(bytes.get() + at, size - at);
        if (size < 20) break;
    }
    const int32_t s = points.AllocSearcher();
    for (int i = 0; i < 12; ++i) points.PickSearchPoint(s);
    points.ReleaseSearcher(s);
    points.DeleteAllEntities();
    return 0;
}
