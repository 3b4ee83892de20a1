// Feeds placement records of world objects to the weapons manager. The input, copied into an allocation of
// exactly its size, is the record's data: the header (entity id, payload offset at byte 8) and whatever
// follows. The manager creates the object or refuses; a created object's stored state is then applied again
// from the same record. A read outside the record, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/msg/placement_set.h"
#include "src/reactive_object/reactive_object.h"

namespace {

reactive_object* MakeFuzzObject(const uint8_t key[16], const EntityVec4& position, const float*, int32_t, int32_t,
                                int32_t, int32_t) {
    auto* o = new reactive_object();
    std::memcpy(o->params.key, key, 16);
    o->SetPosition(position);
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    uint8_t* exact = size != 0 ? new uint8_t[size] : nullptr;
    if (size != 0) std::memcpy(exact, bytes.data(), size);
    g_ReactiveObjectFactory = &MakeFuzzObject;
    {
        CActArmsDispose arms(kArmsDisposeActionId, 11, 2, kActionNoParent);
        PlacementRecord record;
        record.header = exact;
        record.extent = size;
        if (Entity* e = arms.CreateEntity(&record)) arms.ApplyState(e);
        arms.Update();
    }
    g_ReactiveObjectFactory = nullptr;
    delete[] exact;
    return 0;
}
