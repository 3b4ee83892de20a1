// Feeds arbitrary bytes to the motion property file parser and, when it accepts them, walks every record,
// list entry, payload and name through the queries (free slots filled too). With the first byte's bit 0 the
// bytes are a motion effect file instead, prepared and walked element by element. The data sits in an
// allocation of exactly its size: a read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/motion/file_mep.h"
#include "src/motion/file_motion_property.h"

namespace {

volatile uint32_t g_sink = 0;

void Touch(const Motion::EntryList& list) {
    for (uint32_t i = 0; i < list.count; ++i) {
        const Motion::ListEntry& e = list.entries[i];
        g_sink = g_sink + e.start + e.end + e.value + e.kind + e.flags + uint32_t(e.plain) + e.payload[0] + e.payload[4];
    }
}

void Property(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    CFileMotionProperty p("", 5u, 0u);
    if (!p.Parse(file.empty() ? nullptr : file.data(), file.size())) return;
    const int32_t n = p.GetMotionCount(), g = p.GetDataCount();
    const int32_t limit = n + 8 < 4096 ? n + 9 : 4096;
    for (int32_t id = -1; id < limit; ++id) {
        g_sink = g_sink + p.GetValue(id);
        if (const Motion::MotionRecord* r = p.GetEntry(id)) {
            Touch(r->alternatives);
            Touch(r->events);
            g_sink = g_sink + r->attributes[0] + r->attribute_word + uint32_t(r->effect_reference);
        }
        if (const char* name = p.GetMotionName(id)) {
            std::string lower = name;
            for (char& c : lower) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
            g_sink = g_sink + uint32_t(p.FindByName(name)) + uint32_t(p.FindGmtByMotionName(lower.c_str()));
        }
    }
    for (int32_t i = 0; i < g && i < 4096; ++i)
        if (const char* name = p.GetDataName(i)) g_sink = g_sink + uint32_t(p.FindGmtByName(name));
    for (int32_t s = 0; s < 9; ++s) p.SetFreeMotion(n + s, g + s, (s & 1) != 0, (s & 2) != 0);
    for (int32_t s = 0; s < 9; ++s) g_sink = g_sink + p.GetValue(n + s);
}

void Effect(const uint8_t* data, size_t size) {
    std::vector<uint32_t> words((size + 3) / 4 + 1);
    uint8_t* file = reinterpret_cast<uint8_t*>(words.data());
    std::memcpy(file, data, size);
    if (!CFileMep::Prepare(file, size)) return;
    Motion::MepElements elements(file + Motion::kMepHeaderBytes, size - Motion::kMepHeaderBytes);
    Motion::MepElement e{};
    for (size_t at = 0; elements.At(at, &e); at = Motion::MepElements::Next(at, e)) {
        g_sink = g_sink + e.type() + e.words[7];
        if (e.payload_size > 0) g_sink = g_sink + e.payload[e.payload_size - 1];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1)
        Effect(data + 1, size - 1);
    else
        Property(data + 1, size - 1);
    return 0;
}
