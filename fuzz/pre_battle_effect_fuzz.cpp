// Feeds arbitrary bytes to the pre-battle camera's effect data: the header check and the one-time swap of the
// big-endian word region, the element table's offset, then the walk that turns each element into an effect
// entry, which are played at a few frames and released. The data sits in an allocation of exactly its size: a
// read or write outside it, a leak or a crash is a finding; the list never holds more than its capacity.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/action/action_manager.h"
#include "src/camera/pre_battle_camera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    uint8_t* buffer = bytes.empty() ? nullptr : bytes.data();
    if (!PreBtlEffectSwap(buffer, bytes.size())) return 0;
    size_t offset = 0;
    if (!PreBtlEffectTable(buffer, bytes.size(), &offset)) return 0;
    if (offset >= bytes.size()) __builtin_trap();
    // The actions an element makes (the introduction and caption actions) live under an action manager, as in
    // the game.
    CActionManager actions;
    g_pActionManager = &actions;
    PreBtlEffectList list;
    list.Fill(buffer + offset, bytes.size() - offset);
    if (list.Count() > kPreBtlEffectCapacity) __builtin_trap();
    for (float frame : {0.0f, 30.0f, 1e9f}) list.Update(frame);
    list.Release();
    list.Clear();
    actions.DestroyAll();
    g_pActionManager = nullptr;
    return 0;
}
