// zelk4_gen_data FOLDER: writes the generated boot data tree below FOLDER (FOLDER/data/...), which
// `scripts/run` runs the program on. The tree is made at build time and never committed.
#include <cstdio>
#include <string>

#include "tests/support/boot_data_tree.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string error;
    const auto files = zelk_test::write_boot_data_tree(argv[1], &error);
    if (files.empty()) {
        std::fprintf(stderr, "zelk4_gen_data: %s\n", error.c_str());
        return 1;
    }
    std::printf("zelk4_gen_data: %zu files below %s/data\n", files.size(), argv[1]);
    return 0;
}
