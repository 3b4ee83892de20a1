// The effect definitions of a heat action (80-byte records of the heat-action table): the checked
// conversion of an array of them to native byte order, and a checked reader that gives one definition's
// words and resolves its self-relative strings against the buffer that holds it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kHActEffectDefSize = 80;
constexpr uint32_t kHActEffectDefWords = 20;
// The fields holding self-relative string offsets: the name, s1, s2 and the quiz's second and third answers.
constexpr uint32_t kHActEffectDefStringFields[5] = {0, 32, 36, 40, 44};

// One definition, read and checked: every string is null (offset 0) or a terminated text inside the buffer.
struct HActEffectDefFields {
    const char* name = nullptr;
    int32_t type = -1;
    uint32_t required = 0;  // +8: at least one of these condition bits must be set
    uint32_t excluded = 0;  // +12: none of these may be set
    uint32_t set1 = 0, clear1 = 0, set2 = 0, clear2 = 0;  // +16 .. +28
    const char* s1 = nullptr;  // +32: layout, heat-action, object or flag name; the quiz question
    const char* s2 = nullptr;  // +36: texture name; the quiz's first answer
    const char* s3 = nullptr;  // +40: the quiz's second answer
    const char* s4 = nullptr;  // +44: the quiz's third answer
    uint32_t params[5] = {};   // +52 .. +68: p1 .. p5 as raw words (i32, f32 or i16 by type)
    int32_t anySuccess = 0;    // +72

    int32_t ParamInt(int n) const { return n >= 1 && n <= 5 ? static_cast<int32_t>(params[n - 1]) : 0; }
    float ParamFloat(int n) const;
    // The low 16 bits of a parameter word, signed.
    int16_t ParamShort(int n) const { return static_cast<int16_t>(ParamInt(n) & 0xFFFF); }
};

// Converts `count` definitions at `arrayPos` of the buffer to native byte order (a no-op for native data)
// after checking that the array and every string it names lie inside the buffer, the strings outside the
// array (a text inside it would change with the conversion). 0, or -1 with the buffer untouched when any
// check fails.
int32_t ConvertEffectDefinitions(uint8_t* data, size_t size, size_t arrayPos, uint32_t count, bool bigEndian);

// Reads the native definition at `defPos`; false when it or one of its strings lies outside the buffer.
bool ReadEffectDefinition(const uint8_t* data, size_t size, size_t defPos, HActEffectDefFields* out);

// The fields of a native definition in memory whose strings were checked when its table loaded.
HActEffectDefFields EffectDefFieldsOf(const void* def);

// The same for a definition inside a loaded table of `size` bytes at `data`, each string checked against the
// table: one that does not lie in it, terminated, reads as none. A definition outside the table reads as
// empty (type -1).
HActEffectDefFields EffectDefFieldsIn(const void* def, const uint8_t* data, size_t size);

// The string of a definition field (+0, +32, +36, +40, +44) of a native definition in memory whose strings
// were checked at load: null for offset 0.
const char* EffectDefString(const uint8_t* def, uint32_t field);

// Copies a definition text into a fixed buffer: at most capacity - 1 bytes, the rest zero-filled.
void CopyEffectDefText(char* out, size_t capacity, const char* text);
