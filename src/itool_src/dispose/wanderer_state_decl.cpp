/*
 * Loads a whole file into memory and turns its lines into state records with typed parameters,
 * defaults and a comment. The loader cuts the text into lines and hands them to the line parser,
 * which fills the next record of the global table. The parser walks the line with one index and a
 * mode, and passes the index to a second state machine for the bracketed parameter list, which
 * returns where it stopped. Records are appended, so a second load adds to the first.
 */
#include "src/itool_src/dispose/wanderer_state_decl.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/number_parse.h"
#include "platform/os/message_box.h"
#include "port/utf8_file.h"
#include "src/app/startup.h"

WandererStateDeclTable WandererStateTable = {};

uint8_t* File::Load(const char* path, uint32_t* size) {
    if (size != nullptr) *size = 0;
    FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) {
        // errno is saved before the print, since later library calls may change it.
        const int error = errno;
        std::fprintf(stderr, "File::Load(0x%08x) : %s : error %s\n", unsigned(error), path != nullptr ? path : "",
                     std::strerror(error));
        std::fflush(stderr);
        return nullptr;
    }
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    // The size is the low 32 bits of the file's; anything that does not fit or cannot be told is no file.
    if (length <= 0 || uint64_t(length) > 0xFFFFFFFFull - 32 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }
    const uint32_t bytes = uint32_t(length);
    // The size is rounded up to 16 and 16 more are added: 20 bytes take 48, leaving 28 zero bytes,
    // and 16 take 32. The length limit above keeps this sum within 32 bits.
    const size_t block = (size_t(bytes) + 15) / 16 * 16 + 16;
    auto* data = static_cast<uint8_t*>(vqd::heap_alloc_any_thread(block));
    if (data == nullptr) {
        std::fclose(file);
        return nullptr;
    }
    const size_t got = std::fread(data, 1, bytes, file);
    std::fclose(file);
    // A read that fails or stops short gives no buffer: a caller must never take a part for the whole.
    if (got != bytes) {
        vqd::heap_free_any_thread(data);
        return nullptr;
    }
    std::memset(data + bytes, 0, block - bytes);
    if (size != nullptr) *size = bytes;
    return data;
}

namespace {
namespace wanderer_decl {

constexpr size_t kLineChars = 1023;
constexpr size_t kWordChars = 259;

void Show(const char* message) {
    plat::os::SystemMessageBoxA(reinterpret_cast<void*>(GetMainWindowHandle()), message, nullptr, plat::os::kMbOk);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Copies at most N - 1 characters and always adds the terminator; longer input is cut without
// notice. The source needs no terminator of its own, just length readable bytes.
template <size_t N>
void CopyCut(char (&field)[N], const char* from, size_t length) {
    const size_t n = std::min(length, N - 1);
    std::memcpy(field, from, n);
    field[n] = '\0';
}

constexpr const char* kTypeWords[] = {"u32", "f32", "s32", "UID", "string"};

// The hexadecimal number at the start of the word, saturated to 32 bits.
uint32_t HexValue(const char* word) {
    // strtoull sets errno only on failure, so an old ERANGE has to be cleared first. The word
    // 1FFFFFFFF gives 0xFFFFFFFF, and a word with no hexadecimal digits gives 0.
    errno = 0;
    const unsigned long long v = std::strtoull(word, nullptr, 16);
    if (errno == ERANGE || v > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    return uint32_t(v);
}

// Reads the word by the type already stored in the parameter, so the type has to be set first. A
// string parameter keeps the zero from the clearing of the record.
void StoreDefault(WandererStateParam* param, const char* word) {
    switch (param->type) {
        case kWandererParamU32:
        case kWandererParamS32: param->value.i = vqd::str_to_int(word); break;
        case kWandererParamF32: {
            // The last character is the literal's suffix (1.5f); without one the last digit goes.
            char number[kWordChars + 1];
            const size_t n = std::strlen(word);
            CopyCut(number, word, n > 0 ? n - 1 : 0);
            param->value.f = std::strtof(number, nullptr);
            break;
        }
        case kWandererParamUid: param->value.u = HexValue(word); break;
        default: break;
    }
}

// What the next word of the parameter list is taken for. kNothing marks a closing bracket met
// where no further value is read.
enum class Expect { kType, kName, kValue, kNothing };

// Reads the parameter list from after its "(" to past its ")", or to the line's end when it has none.
size_t ReadParameters(const char* line, size_t p, WandererStateDecl* out) {
    while (IsBlank(line[p]) || line[p] == '(') ++p;
    // For "u32 n = 3, f32 s = 1.5f)" the words are taken as type, name and value; the comma raises
    // index to 1 and starts at type again. The bracket after 1.5f makes it 2, and the position
    // after the bracket is returned.
    uint32_t index = 0;
    Expect expect = Expect::kType;
    bool valueSeen = false;
    for (;;) {
        const size_t start = p;
        while (line[p] != '\0' && !IsBlank(line[p]) && line[p] != ')' && line[p] != ',' && line[p] != '=') ++p;
        char word[kWordChars + 1];
        CopyCut(word, line + start, p - start);
        // At "()" the first word is empty and the bracket ends the list with no parameter; without
        // this the empty word would be reported as a bad type.
        if (line[p] == ')' && (valueSeen || expect == Expect::kType)) expect = Expect::kNothing;
        // Parameters past the fourth are read over; nothing of them is kept.
        WandererStateParam* param = index < WandererStateDecl::kParams ? &out->params[index] : nullptr;
        switch (expect) {
            case Expect::kType: {
                int32_t type = -1;
                for (int32_t t = 0; t < 5; ++t)
                    if (std::strcmp(word, kTypeWords[t]) == 0) type = t;
                // An unknown type leaves the cleared type 0, so its default is read as a u32.
                if (type < 0) Show(kWandererBadTypeMessage);
                else if (param != nullptr) param->type = type;
                while (IsBlank(line[p])) ++p;
                expect = Expect::kName;
                break;
            }
            case Expect::kName:
                if (param != nullptr) CopyCut(param->name, word, std::strlen(word));
                while (line[p] != '\0' && line[p] != '=') ++p;
                if (line[p] == '\0') Show(kWandererNoDefaultMessage);
                while (line[p] == '=' || IsBlank(line[p])) ++p;
                // Cleared so that a bracket right after the coming value still reaches the value
                // case and the value is stored.
                valueSeen = false;
                expect = Expect::kValue;
                break;
            case Expect::kValue:
                valueSeen = true;
                while (line[p] != '\0' && line[p] != ',' && line[p] != ')') ++p;
                if (line[p] == '\0') Show(kWandererNoCommaMessage);
                if (param != nullptr) StoreDefault(param, word);
                if (line[p] == ',') {
                    ++p;
                    expect = Expect::kType;
                    ++index;
                } else if (line[p] == ')') {
                    // A value is counted when a comma or bracket closes it; one cut off by the
                    // line's end is stored but stays outside paramCount.
                    ++index;
                }
                while (IsBlank(line[p])) ++p;
                break;
            case Expect::kNothing: break;
        }
        if (line[p] == ',' && expect != Expect::kValue) Show(kWandererStrayCommaMessage);
        // A list the line ends inside keeps the parameters completed so far.
        if (line[p] == ')' || line[p] == '\0') {
            // index goes on past the fourth parameter, so the count is limited to the places that
            // exist.
            out->paramCount = int32_t(std::min(index, WandererStateDecl::kParams));
            return line[p] == ')' ? p + 1 : p;
        }
    }
}

enum class Mode { kSkip, kComment, kParameters };

// Every "\n" pair of the comment becomes CR LF (the same length).
void ExpandLineBreaks(char* text) {
    // The backslash and the n are replaced in place by two characters, so nothing moves; the extra
    // step passes the new LF.
    for (char* c = text; c[0] != '\0'; ++c)
        if (c[0] == '\\' && c[1] == 'n') {
            c[0] = '\r';
            c[1] = '\n';
            ++c;
        }
}

}  // namespace wanderer_decl
}  // namespace

void ParseWandererStateDecl(const char* text, WandererStateDecl* out) {
    using namespace wanderer_decl;
    std::memset(out, 0, sizeof *out);
    char line[kLineChars + 1];
    CopyCut(line, text, strnlen(text, kLineChars));
    size_t p = 0;
    while (line[p] != '\0' && !IsBlank(line[p]) && line[p] != '(' && line[p] != '/') ++p;
    CopyCut(out->name, line, p);
    Mode mode = Mode::kSkip;
    // For "Walk(u32 n = 3)//Strolls" the name stops at the bracket, the list reader returns at the
    // first slash, both slashes are stepped over, and the rest is copied as the comment.
    for (;;) {
        const char c = line[p];
        if (c == '\0') break;
        if (IsBlank(c)) {
            ++p;
            mode = Mode::kSkip;
        } else if (c == '(') {
            ++p;
            mode = Mode::kParameters;
        } else if (c == '/') {
            mode = Mode::kComment;
        }
        switch (mode) {
            case Mode::kSkip:
                if (line[p] != '\0' && line[p] != '(' && line[p] != '/') ++p;
                break;
            case Mode::kComment:
                if (line[p] == '/') {
                    ++p;
                } else if (line[p] != '\0') {
                    // The comment is taken to the line's end at once, so blanks, brackets and
                    // slashes inside it are not examined again.
                    const size_t length = std::strlen(line + p);
                    CopyCut(out->comment, line + p, length);
                    p += length;
                }
                break;
            case Mode::kParameters:
                p = ReadParameters(line, p, out);
                mode = Mode::kComment;
                break;
        }
    }
    ExpandLineBreaks(out->comment);
}

void LoadWandererStateDecls() {
    char path[260];
    FormatPathBuffer(path, kWandererStatePath);
    uint32_t size = 0;
    uint8_t* data = File::Load(path, &size);
    if (data == nullptr) return;
    const char* text = reinterpret_cast<const char*>(data);
    size_t at = size >= 2 && data[0] == 0xFF && data[1] == 0xFE ? 2 : 0;
    while (at < size) {
        size_t end = at;
        while (end < size && text[end] != '\n') ++end;
        size_t length = end - at;
        // The CR is dropped only for a line ended by LF. A last line without LF is still parsed,
        // and the step past end then finishes the loop.
        if (length > 0 && end < size && text[end - 1] == '\r') --length;
        // The first empty line ends the declarations.
        if (length == 0) break;
        if (WandererStateTable.count >= WandererStateDeclTable::kRecords) break;
        char line[1024];
        const size_t kept = std::min(length, sizeof line - 1);
        std::memcpy(line, text + at, kept);
        line[kept] = '\0';
        ParseWandererStateDecl(line, &WandererStateTable.records[WandererStateTable.count]);
        WandererStateTable.count += 1;
        at = end + 1;
    }
    vqd::heap_free_any_thread(data);
}
