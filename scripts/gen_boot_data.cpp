// zelk4_gen_data FOLDER: writes the generated data tree below FOLDER (FOLDER/data/...), which `scripts/run`
// runs the program on: the tree the end-to-end run plays the whole game on (the boot data, the first
// chapter's battle, the first stage's field with its street, passers-by, save point and street encounter).
// The tree is made at build time and never committed.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/boot_data_whole_story.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!zelk_test::write_whole_story_tree(argv[1], &error)) {
        std::fprintf(stderr, "zelk4_gen_data: %s\n", error.c_str());
        return 1;
    }
    size_t files = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(argv[1]) + "/data", ec))
        if (entry.is_regular_file()) ++files;
    std::printf("zelk4_gen_data: %zu files below %s/data\n", files, argv[1]);
    return 0;
}
