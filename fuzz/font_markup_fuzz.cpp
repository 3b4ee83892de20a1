// Feeds arbitrary bytes as a printed text: the markup reader takes it apart in both encodings, then the font
// (with its built-in face) draws, measures and word-wraps it into buffers of several sizes, and the message
// parameters fill its placeholders. The text sits in an allocation of exactly its size plus the terminator:
// a read outside it, a wrap that writes past its buffer, a leak or a crash is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/gs/immediate_draw.h"
#include "engine/system/debug_output.h"
#include "src/cse/font.h"
#include "src/cse/font_markup.h"
#include "src/cse/msg_params.h"

namespace {

volatile uint32_t g_sink = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vqd::debug_set_enabled(0);
    vqd::gs_create_batch_list(vqd::kBatchListRecords);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CFont* font = [] {
        auto* f = new CFont();
        f->UpdatePages();
        std::atexit([] { vqd::gs_destroy_batch_list(); });
        return f;
    }();
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    for (const bool sjis : {false, true}) {
        FontToken t;
        for (const char* p = text.data(); size_t n = FontReadToken(p, sjis, &t); p += n) g_sink = g_sink + t.kind + t.code;
    }
    font->ResetDrawState();
    font->m_align = size % 64;
    font->m_style = 3;
    font->m_proportional = size % 2;
    font->DrawText(text.data());
    g_sink = g_sink + static_cast<uint32_t>(font->GetTextWidth(text.data()));
    g_sink = g_sink + (font->HasMissingGlyph(text.data()) ? 1u : 0u);
    for (const int32_t capacity : {1, 7, 64, 512}) {
        std::vector<char> out(static_cast<size_t>(capacity));
        const int32_t n = font->WordWrap(out.data(), text.data(), 30 + 97 * capacity % 1700, capacity % 2 ? "\r\n" : "\n", capacity);
        if (n < 0 || n >= capacity || std::strlen(out.data()) != static_cast<size_t>(n)) std::abort();
    }
    MsgParamList list;
    list.Set("value", text.data());
    list.Set("v", "1");
    vqd::packed_string formatted = FormatMsgParams(text.data(), list);
    g_sink = g_sink + formatted.length();
    formatted.release_b();
    vqd::gs_reset_batch_list();
    return 0;
}
