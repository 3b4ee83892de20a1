#include "src/file/file_scenario_data_base.h"

#include <cstring>

#include "engine/system/debug_output.h"

namespace {
namespace scenario_code {

// A control code that carries a string: with `argCount` arguments, argument `stringArg` holds the string's
// file offset in its low 31 bits.
struct TextCode {
    uint32_t code;
    uint32_t argCount;
    uint32_t stringArg;
};
// The player-start codes carry a string as the second of exactly two arguments, the item and flag codes
// as the fourth of exactly four, and the codes naming a stage, scene or file as their single argument.
constexpr TextCode kTextCodes[] = {
    {0, 2, 1},  {42, 2, 1}, {43, 2, 1},                                                         //
    {15, 4, 3}, {16, 4, 3}, {17, 4, 3}, {18, 4, 3}, {19, 4, 3}, {23, 4, 3}, {56, 4, 3}, {57, 4, 3},  //
    {1, 1, 0},  {2, 1, 0},  {3, 1, 0},  {4, 1, 0},  {12, 1, 0}, {13, 1, 0}, {20, 1, 0},             //
    {27, 1, 0}, {29, 1, 0}, {31, 1, 0}, {32, 1, 0}, {33, 1, 0}, {37, 1, 0},
};

const TextCode* FindTextCode(uint32_t code, uint32_t argCount) {
    if (code > kScenarioLastTextCode) return nullptr;
    for (const TextCode& t : kTextCodes)
        if (t.code == code && t.argCount == argCount && t.stringArg < argCount) return &t;
    return nullptr;
}

}  // namespace scenario_code
}  // namespace

int32_t CFileScenarioDataBase::FindTextArgument(uint32_t code, uint32_t argCount) {
    const scenario_code::TextCode* t = scenario_code::FindTextCode(code, argCount);
    return t != nullptr ? int32_t(t->stringArg) : -1;
}

bool CFileScenarioDataBase::LinkTextCodes(uint32_t* words, uint32_t count) {
    using namespace scenario_code;
    if (count == 0) return true;
    const auto* begin = static_cast<const uint8_t*>(buffer);
    const auto* first = reinterpret_cast<const uint8_t*>(words);
    if (buffer == nullptr || words == nullptr || first < begin || first - begin > int64_t{size} ||
        uint64_t{count} * 4 > size - static_cast<uint64_t>(first - begin))
        return false;
    for (uint32_t i = 0; i < count;) {
        if ((words[i] & kScenarioControlBit) == 0) {
            ++i;
            continue;
        }
        const uint32_t code = words[i] & ~kScenarioControlBit;
        uint32_t args = 0;
        while (i + 1 + args < count && (words[i + 1 + args] & kScenarioControlBit) == 0) ++args;
        if (const TextCode* t = FindTextCode(code, args)) {
            uint32_t& arg = words[i + 1 + t->stringArg];
            const uint32_t target = arg & ~kScenarioControlBit;
            if (target == 0) {
                // No string.
            } else if (target < size && std::memchr(begin + target, 0, size - target) != nullptr) {
                const int64_t from = reinterpret_cast<const uint8_t*>(&arg) - begin;
                const int64_t distance = int64_t{target} - from;
                arg = (arg & kScenarioControlBit) | (static_cast<uint32_t>(distance) & ~kScenarioControlBit);
            } else {
                // A string that does not end inside the file is dropped, so that no reader runs past it.
                vqd::debug_print("%s: control code %u names a string at %u that does not end inside the file's %u bytes\n",
                                 path, code, target, size);
                arg &= kScenarioControlBit;
            }
        }
        i += 1 + args;
    }
    return true;
}
