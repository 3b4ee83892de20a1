/*
 * Builds sound test files in two byte orders: sheet tables and preload lists are big-endian, cue
 * sheets and stream files little-endian. Names sit behind the fixed-size data as zero-terminated
 * strings. A sheet table refers to them by offsets from its record list and a cue sheet by offsets
 * into its string block, while a preload list stores no offsets at all.
 */
#include "tests/support/sound_data_writer.h"

#include "platform/sound/cue_sheet_format.h"
#include "platform/sound/stream_file_format.h"

namespace zelk_test {

namespace {
namespace sound_data_writer_impl {

void put_le(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace sound_data_writer_impl
}  // namespace

uint32_t sound_def_records_offset(uint32_t variant) {
    return variant == 1 ? 4096u : variant == 2 ? 4352u : 8212u;
}

uint32_t be_word(const std::string& bytes, size_t offset) {
    // Reads four bytes without a bounds check, so offset + 4 must not pass the end of the string.
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + offset);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void set_be_word(std::string& bytes, size_t offset, uint32_t value) {
    // Writing past the end grows the string with zero bytes instead of failing.
    if (bytes.size() < offset + 4) bytes.resize(offset + 4, '\0');
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (24 - 8 * i));
}

std::string write_sound_def(const std::vector<SoundDefSheet>& sheets, const SoundDefOptions& options) {
    const uint32_t records = sound_def_records_offset(options.variant);
    const uint32_t n = static_cast<uint32_t>(sheets.size());
    // All records are reserved up front so that names can simply be appended. In variant 1 the
    // index words from 20 on stay clear of the records for up to 1,019 sheets.
    std::string b(records + 8 * n, '\0');
    set_be_word(b, 0, 0x534E4444);  // not read by the game
    set_be_word(b, 8, options.variant);
    set_be_word(b, 12, 0x00010000);
    set_be_word(b, 16, n);
    for (uint32_t i = 0; i < n; ++i) set_be_word(b, 20 + 4 * i, i);
    for (uint32_t i = 0; i < n; ++i) {
        set_be_word(b, records + 8 * i, sheets[i].id);
        if (sheets[i].name.empty()) continue;
        // With two sheets the first name's offset is 16, just behind both records. A real name
        // therefore never has offset 0, which is left to mean no name.
        set_be_word(b, records + 8 * i + 4, static_cast<uint32_t>(b.size()) - records);
        b += sheets[i].name;
        b.push_back('\0');
    }
    return b;
}

std::string write_test_cue_sheet(const std::vector<TestCue>& cues) {
    using sound_data_writer_impl::put_le;
    std::string strings;
    std::vector<uint32_t> aisac_offsets;
    std::vector<uint32_t> name_offsets;
    std::vector<uint32_t> first_aisac;
    for (const TestCue& c : cues) {
        // The first string has offset 0, so a cue without a name needs a separate marker value.
        name_offsets.push_back(c.name.empty() ? plat::sound::kCueNoName : static_cast<uint32_t>(strings.size()));
        if (!c.name.empty()) strings += c.name + '\0';
        // Taken before the cue's own controls are added, this is the index of its first one: cues
        // with 2, 0 and 1 controls get 0, 2 and 2.
        first_aisac.push_back(static_cast<uint32_t>(aisac_offsets.size()));
        for (const std::string& a : c.aisac) {
            aisac_offsets.push_back(static_cast<uint32_t>(strings.size()));
            strings += a + '\0';
        }
    }
    // The positions are worked out before anything is written, so the size constants must agree
    // with the eight header words and six words per cue put below.
    const uint32_t cues_at = plat::sound::kCueSheetHeaderSize;
    const uint32_t aisac_at = cues_at + static_cast<uint32_t>(cues.size()) * plat::sound::kCueRecordSize;
    const uint32_t strings_at = aisac_at + 4 * static_cast<uint32_t>(aisac_offsets.size());
    std::string b;
    put_le(b, plat::sound::kCueSheetMagic);
    put_le(b, plat::sound::kCueSheetVersion);
    put_le(b, static_cast<uint32_t>(cues.size()));
    put_le(b, cues_at);
    put_le(b, static_cast<uint32_t>(aisac_offsets.size()));
    put_le(b, aisac_at);
    put_le(b, strings_at);
    put_le(b, static_cast<uint32_t>(strings.size()));
    for (size_t i = 0; i < cues.size(); ++i) {
        put_le(b, cues[i].id);
        put_le(b, name_offsets[i]);
        put_le(b, cues[i].length_ms);
        put_le(b, cues[i].category);
        put_le(b, first_aisac[i]);
        put_le(b, static_cast<uint32_t>(cues[i].aisac.size()));
    }
    for (uint32_t o : aisac_offsets) put_le(b, o);
    return b + strings;
}

std::vector<TestCue> numbered_cues(uint32_t count, uint32_t first, uint32_t length_ms) {
    std::vector<TestCue> out;
    for (uint32_t i = 0; i < count; ++i) out.push_back({first + i, "cue" + std::to_string(first + i), length_ms, 0, {}});
    return out;
}

std::string write_test_stream_file(uint32_t channels, uint32_t sampling_rate, uint32_t samples, uint32_t data_bytes) {
    using sound_data_writer_impl::put_le;
    std::string b;
    put_le(b, plat::sound::kStreamFileMagic);
    put_le(b, plat::sound::kStreamFileVersion);
    put_le(b, channels);
    put_le(b, sampling_rate);
    put_le(b, samples);
    // The amount of silence is independent of the sample count in the header, so a test can choose
    // the two separately.
    b.append(data_bytes, '\0');
    return b;
}

std::string write_preload_list(const std::vector<PreloadListEntry>& entries) {
    std::string b(16, '\0');
    auto put_be = [&b](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    put_be(static_cast<uint32_t>(entries.size()));
    // Fields are grouped by kind, not by entry: with two entries the times start at 20, the kinds
    // at 28 and the names at 36.
    for (const PreloadListEntry& e : entries) put_be(e.time);
    for (const PreloadListEntry& e : entries) put_be(static_cast<uint32_t>(e.kind));
    for (const PreloadListEntry& e : entries) {
        b += e.name;
        // An empty name still adds its terminator, so the nth string belongs to the nth entry.
        b.push_back('\0');
    }
    return b;
}

}  // namespace zelk_test
