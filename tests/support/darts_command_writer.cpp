/*
 * Encodes each number of an entry as one character by adding it to a base, '0' for the bits and
 * '@' for the colours.
 */
#include "tests/support/darts_command_writer.h"

#include <cstdio>

namespace zelk_test {

std::string write_darts_command(const std::vector<DartsEntry>& entries) {
    char count[8];
    // The count keeps two digits, so 100 entries give 00.
    std::snprintf(count, sizeof count, "%02u", unsigned(entries.size() % 100));
    std::string s = "(";
    s += count;
    for (const DartsEntry& e : entries) {
        s += e.letter;
        // Bits 10 give ':' and 63 gives 'o'.
        s += char('0' + e.bits);
        s += char('@' + e.red);
        s += char('@' + e.green);
        s += char('@' + e.blue);
    }
    s += ")";
    return s;
}

std::string write_darts_program(const std::vector<std::string>& commands) {
    std::string s;
    for (const std::string& c : commands) s += c + "\r\n";
    return s;
}

}  // namespace zelk_test
