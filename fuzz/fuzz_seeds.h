// Seeds for an empty corpus: a fuzz target's initializer writes its fixture files ("seedN.bin") into every
// corpus folder named on the command line that holds no file yet, so a first run starts from valid inputs.
#pragma once

#include <dirent.h>

#include <fstream>
#include <string>

// Seeds() is called only when some corpus folder is empty.
template <typename MakeSeeds>
void WriteSeedsIntoEmptyCorpora(int argc, char** argv, MakeSeeds Seeds) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] == '-') continue;
        DIR* dir = opendir(arg);
        if (dir == nullptr) continue;
        int entries = 0;
        while (dirent* e = readdir(dir)) entries += e->d_name[0] != '.' ? 1 : 0;
        closedir(dir);
        if (entries > 0) continue;
        // Each seed is a byte string (std::string or a vector of bytes).
        const auto seeds = Seeds();
        for (size_t k = 0; k < seeds.size(); ++k) {
            std::ofstream out(std::string(arg) + "/seed" + std::to_string(k) + ".bin", std::ios::binary);
            out.write(reinterpret_cast<const char*>(seeds[k].data()), static_cast<std::streamsize>(seeds[k].size()));
        }
    }
}
