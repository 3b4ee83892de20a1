// Feeds "hact_csv.bin" to the heat-action table's reader as the game reads it: the loader's in-place
// conversion and name resolution, then every entry, run, record and text through the checked view, and the
// lookups by name and index. A read or write outside the file, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "src/file/file_hact.h"
#include "src/hact/hact_table.h"
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "tests/support/hact_csv_writer.cpp"
#include "tests/support/hact_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
namespace hact_table_fuzz {

volatile uint32_t g_sink;

// Tables from both table writers: entries with actor requirements and their conditions, effect definitions and
// situation conditions, and the one-area form with its condition, flag and actor-sub tables.
std::vector<std::string> Seeds() {
    using namespace zelk_test;
    HActCsvSpec spec;
    HActCsvEntry kick;
    kick.name = "h_kick";
    kick.flags = 1;
    HActCsvActor actor;
    actor.actorName = "player";
    actor.modelName = "model";
    actor.AnyKind();
    HActCsvActorCond cond;
    cond.type = 3;
    cond.names[0] = "GROUP_A";
    actor.conds = {cond, cond};
    kick.actors = {actor, actor};
    HActCsvEffect fx;
    fx.name = "effect";
    fx.names[0] = "bone";
    kick.effects = {fx};
    HActCsvSituation situation;
    situation.names[1] = "NAME";
    kick.situations = {situation};
    HActCsvEntry bare;
    bare.name = "h_throw";
    bare.actorsRef = false;
    bare.situationsRef = false;
    spec.entries = {kick, bare};

    HactCsvSpec older;
    HactEntrySpec a;
    a.name = "h_kick";
    a.conditions = {{14, "GROUP_A"}, {50, "COUNTER_B"}, {3, ""}};
    a.flags.resize(1);
    a.flags[0].names[0] = "GROUP_A";
    a.actors.resize(1);
    a.actors[0].subs = {{18, "set_walk"}, {17, ""}};
    HactEntrySpec b;
    b.name = "h_throw";
    older.entries = {a, b};
    return {write_hact_table(spec), write_hact_table(HActCsvSpec{}), write_hact_csv(older)};
}

void Touch(const char* text) {
    if (text != nullptr) g_sink = g_sink + uint32_t(std::strlen(text));
}

void Walk(const HActTableView& v) {
    const uint32_t n = v.GetEntryCount();
    for (uint32_t i = 0; i < n; ++i) {
        const HActEntry* e = v.GetEntry(i);
        Touch(v.Text(&e->name));
        g_sink = g_sink + e->priority + uint32_t(e->kind) + uint32_t(v.IndexOf(e));
        uint32_t count = 0;
        const HActActorReq* reqs = v.GetActorReqs(e, &count);
        for (uint32_t a = 0; reqs != nullptr && a < count; ++a) {
            Touch(v.Text(&reqs[a].actorName));
            Touch(v.Text(&reqs[a].modelName));
            uint32_t conds = 0;
            const HActActorCond* c = v.GetActorConds(&reqs[a], &conds);
            for (uint32_t k = 0; c != nullptr && k < conds; ++k) {
                for (const int32_t& name : c[k].names) Touch(v.Text(&name));
                g_sink = g_sink + c[k].params[7];
            }
        }
        const HActEffectDef* fx = v.GetEffectDefs(e, &count);
        for (uint32_t f = 0; fx != nullptr && f < count; ++f) {
            Touch(v.Text(&fx[f].name));
            for (const int32_t& name : fx[f].names) Touch(v.Text(&name));
            g_sink = g_sink + fx[f].params1[6];
        }
        const HActSituationCond* sc = v.GetSituationConds(e, &count);
        for (uint32_t s = 0; sc != nullptr && s < count; ++s) {
            for (const int32_t& name : sc[s].names) Touch(v.Text(&name));
            g_sink = g_sink + sc[s].words[11];
        }
    }
}

}  // namespace hact_table_fuzz
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, hact_table_fuzz::Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const uint32_t bytes = uint32_t(size);
    auto* file = static_cast<uint8_t*>(vqd::heap_alloc_tagged(bytes != 0 ? bytes : 1, "fuzz", __LINE__));
    if (file == nullptr) return 0;
    if (bytes != 0) std::memcpy(file, data, bytes);
    // The view also faces tables the loader never saw (a damaged buffer after conversion).
    hact_table_fuzz::Walk(HActTableView(file, bytes));
    if (HactCsvPrepare(file, bytes)) {
        HactCsvResolveNames(file, bytes);
        hact_table_fuzz::Walk(HActTableView(file, bytes));
    }
    vqd::heap_free(file);
    return 0;
}
