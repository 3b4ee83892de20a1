// The common base of the scenario data files (the caption table, the scenario table): a loader that adds the
// link step for scenario script code. Script code is an array of 32-bit words; a word with the top bit set is
// a control code (its low 31 bits the code number) and the non-negative words after it are its arguments.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

constexpr uint32_t kScenarioControlBit = 0x80000000u;
constexpr uint32_t kScenarioLastTextCode = 60;

class CFileScenarioDataBase : public CFileBase {
public:
    using CFileBase::CFileBase;

    // Which argument (0-based) of a control code with argCount arguments holds a string, or -1 when none does.
    static int32_t FindTextArgument(uint32_t code, uint32_t argCount);

protected:
    // Rewrites, in code already in host order, the file offsets of the strings that control codes carry into
    // distances from their argument words. The words must lie inside the loaded buffer; a string that does not
    // end inside it is dropped (its argument reads as none) and reported; offset 0 stays none. False when the
    // code does not lie in the buffer.
    bool LinkTextCodes(uint32_t* words, uint32_t count);
};
