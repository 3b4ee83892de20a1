// Writes the darts board's light texts: a command "(NN" + NN five-character entries + ")" and a program, its
// commands one after another, each as one parenthesised group (with a line end between them, which the
// reader skips as text outside the groups).
#pragma once

#include <string>
#include <vector>

namespace zelk_test {

// One entry: a segment letter ('A'-'T', or 'U'-'X' for the groups), the light bits (0-63 over rings 0-3,
// the inner and the outer bull) and the red, green and blue steps (0-63 each; 0 is off).
struct DartsEntry {
    char letter = 'A';
    int bits = 0;
    int red = 0, green = 0, blue = 0;
};

std::string write_darts_command(const std::vector<DartsEntry>& entries);
std::string write_darts_program(const std::vector<std::string>& commands);

}  // namespace zelk_test
