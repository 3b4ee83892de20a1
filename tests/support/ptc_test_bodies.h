// Loaded particle bodies for tests that play effects, and the live instances in table order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "src/ptc/ptc_emitter.h"
#include "src/ptc/ptc_manager.h"
#include "tests/support/pib_writer.h"

namespace zelk_test {

// Gives the manager a loaded body for each id (group `group`): by default one looping emitter, so that the
// instances stay until they are stopped or killed; `endTime` ticks long.
inline void add_ptc_bodies(CActionPtcMan& man, std::initializer_list<int32_t> ids, uint8_t group = 0,
                           bool looping = true, int32_t endTime = 0) {
    for (int32_t id : ids) {
        if (man.FindBody(id) != nullptr) continue;
        PibBody body;
        body.id = id;
        body.endTime = endTime;
        PibEmitter e;
        e.flagWord = 1u | (looping ? kPtcEmitLooping << 6 : 0u);
        body.emitters.push_back(e);
        const std::string bytes = write_pib(body);
        man.AddBody(bytes.data(), uint32_t(bytes.size()), group);
    }
}

// The n-th live instance in table order (null when there are fewer), and the last one.
inline CPtcInstance* live_ptc(const CActionPtcMan& man, size_t n) {
    for (size_t i = 0; i < CActionPtcMan::kInstanceSlots; ++i)
        if (CPtcInstance* p = man.LiveAt(i); p != nullptr && n-- == 0) return p;
    return nullptr;
}
inline CPtcInstance* last_live_ptc(const CActionPtcMan& man) {
    for (size_t i = CActionPtcMan::kInstanceSlots; i-- > 0;)
        if (CPtcInstance* p = man.LiveAt(i)) return p;
    return nullptr;
}

}  // namespace zelk_test
