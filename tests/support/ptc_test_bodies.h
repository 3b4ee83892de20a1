// Loaded particle bodies for tests that play effects, and the live instances in table order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "src/ptc/ptc_body.h"
#include "src/ptc/ptc_body_file.h"
#include "src/ptc/ptc_emitter.h"
#include "src/ptc/ptc_manager.h"
#include "tests/support/pcd_writer.h"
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

// Selection ids that resolve to themselves whatever the context (a hit-class record whose every column
// names the id), with a loaded body under each: for tests of callers that play selection ids.
inline void add_ptc_selection_bodies(CActionPtcMan& man, std::initializer_list<int32_t> ids) {
    PcdTables t;
    for (int32_t id : ids) {
        std::vector<int32_t> record(17, id);
        t.sections[1].push_back(record);
    }
    const std::string pcd = write_pcd(t);
    man.AddPcdData(pcd.data(), uint32_t(pcd.size()));
    for (int32_t id : ids) add_ptc_bodies(man, {id});
}

// A body under the id whose own particle file is still on its way (the manager owns it); set
// `file->loaded` to let it arrive.
inline CPtcBody* add_loading_ptc_body(CActionPtcMan& man, int32_t id) {
    auto* body = new CPtcBody();
    body->id = id;
    body->LoadFile("data/effect/ptc/loading.pib");
    body->file->loaded = false;
    if (!man.PutBody(body)) {
        delete body;
        return nullptr;
    }
    return body;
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
