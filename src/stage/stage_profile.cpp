#include "src/stage/stage_profile.h"

#include <memory>

#include <cstring>

#include "engine/system/debug_output.h"

namespace stage {

namespace {
namespace stage_profile_parse {

const char* const kKindNames[kProfileKindCount] = {
    "PFNAME", "CONFIG", "MDLNRM", "MDLLOW", "MDLSKY", "MDLGND", "MDLGNR", "MDLFAR", "MDLSDV", "MDLSDM", "MDLWAT",
    "MDLRF1", "MDLRF2", "MDLPRG", "PRGLAY", "MDLANM", "STCOLI", "EFCOLI", "STRAIN", "STRMAP", "LGTDLB", "LGTPLB",
    "LGTCLB", "LGTSHL", "LGTLSC", "CCRFIN", "CCRRAI", "CCRWET", "LAYOUT", "LAYARI", "PTCIOE", "PTCPIB", "PTCDDS",
    "ALWDDS", "SWTREE", "ARINFO", "ISRDAT", "CAMDAT", "STREET", "OCCDAT", "TEXARC", "MEMARC",
};

uint8_t KindOfTag(const char* tag) {
    for (uint8_t i = 0; i < kProfileKindCount; ++i)
        if (std::strcmp(tag, kKindNames[i]) == 0) return i;
    return kProfileUnknownKind;
}

// Reads the S-tag number that follows at p (up to the end of the line). The field holds 0-254 (255 means
// none): a larger number is refused and the line has no scene, rather than another scene's low 8 bits.
uint8_t ReadTagNumber(const char* p, const char* end) {
    uint32_t value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) value = (value * 10 + uint32_t(*p - '0')) & 0xFFFFu;
    return value > 254 ? uint8_t(255) : uint8_t(value);
}

// Parses one entry line [p, end) (no NULs inside) into e; returns the start of the name.
const char* TakePrefixes(const char* p, const char* end, StageProfileEntry& e, uint16_t& loose) {
    for (;;) {
        const size_t left = size_t(end - p);
        if (left >= 3 && p[0] == '(' && p[2] == ')') {
            if (p[1] == 'A') e.variantMask = 1;
            else if (p[1] == 'B') e.variantMask = 2;
            else if (p[1] == 'U') e.variantMask = 4;
            p += 3;
            continue;
        }
        const bool shortTime = left >= 3 && p[0] == '[' && p[2] == ']';
        const bool longTime = left >= 4 && p[0] == '[' && p[2] == '-' && p[3] == ']';
        if (shortTime || longTime) {
            switch (p[1]) {
                case 'A': e.timeMask = 15; break;
                case 'D': e.timeMask = 2; break;
                case 'E': e.timeMask = 4; break;
                case 'N': e.timeMask = 1; break;
                case 'S': e.timeMask = 8; break;
                default: break;
            }
            if (longTime) loose = 1;
            p += longTime ? 4 : 3;
            continue;
        }
        if (left >= 1 && p[0] == '<') {
            size_t skip = 6;
            if (left >= 2 && p[1] == 'S') {
                if (left >= 3 && p[2] == 'O') {
                    e.tagNumber = ReadTagNumber(p + 3, end);
                    e.tagMode = 1;
                    skip = 7;
                } else if (left >= 3 && p[2] == 'X') {
                    e.tagNumber = ReadTagNumber(p + 3, end);
                    e.tagMode = 0;
                    skip = 7;
                } else {
                    e.tagNumber = ReadTagNumber(p + 2, end);
                    e.tagMode = 1;
                }
            }
            // A short tag at the end of the line leaves an empty name rather than reading past it.
            p += skip < left ? skip : left;
            continue;
        }
        return p;
    }
}

}  // namespace stage_profile_parse
}  // namespace

const char* ProfileKindName(uint32_t kind) {
    return kind < kProfileKindCount ? stage_profile_parse::kKindNames[kind] : nullptr;
}

void CFileStageProfile::Parse(const char* data, size_t size) {
    m_entries.clear();
    m_text.clear();
    m_looseFiles = 0;
    m_refusedLines = 0;
    if (data == nullptr || size == 0) {
        m_looseFiles = 1;
        return;
    }
    m_text.assign(data, data + size);
    m_text.push_back('\0');
    char* text = m_text.data();
    uint8_t kind = 0;
    size_t lineStart = 0;
    for (size_t i = 0; i + 1 < size; ++i) {
        if (text[i] != '\r' || text[i + 1] != '\n') continue;
        text[i] = '\0';
        text[i + 1] = '\0';
        char* line = text + lineStart;
        const size_t length = i - lineStart;
        lineStart = i + 2;
        ++i;
        // A NUL inside the line ends it, as it would for any text reader.
        const size_t used = strnlen(line, length);
        if (used == 0) continue;
        if (used > kProfileMaxLine) {
            ++m_refusedLines;
            vqd::debug_printf_utf8("stage profile: line of %u characters refused\n", unsigned(used));
            continue;
        }
        line[used] = '\0';
        if (line[0] == '#') continue;
        if (line[0] == '*') {
            kind = stage_profile_parse::KindOfTag(line + 1);
            continue;
        }
        StageProfileEntry e;
        e.name = stage_profile_parse::TakePrefixes(line, line + used, e, m_looseFiles);
        e.kind = kind;
        if (m_entries.size() >= 0xFFFF) {
            vqd::debug_printf_utf8("stage profile: more than 65535 entries, the rest refused\n");
            break;
        }
        m_entries.push_back(e);
    }
}

void CFileStageProfileFile::OnLoaded(uint32_t bytes, int32_t loadResult, uint32_t) {
    m_parsed = std::make_unique<CFileStageProfile>();
    // A profile that could not be read parses as an empty one: no entries, loose files, so the area asks for
    // no pack.
    const bool read = loadResult == 1 && buffer != nullptr;
    m_parsed->Parse(read ? static_cast<const char*>(buffer) : nullptr, read ? bytes : 0);
}

std::unique_ptr<CFileStageProfile> CFileStageProfileFile::TakeProfile() {
    if (!m_parsed) {
        m_parsed = std::make_unique<CFileStageProfile>();
        m_parsed->Parse(nullptr, 0);
    }
    return std::move(m_parsed);
}

}  // namespace stage
