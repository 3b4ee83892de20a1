// Seeds for an empty corpus: a fuzz target's initializer writes its fixture files ("seedN.bin") into every
// corpus folder named on the command line that holds no file yet, so a first run starts from valid inputs.
#pragma once

#include <dirent.h>

#include <fstream>
#include <string>
#include <vector>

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

// A target whose inputs are larger than libFuzzer's default limit (4,096 bytes without a corpus) names its
// own: "-max_len=<bytes>" is added to the command line unless one is given there. Call it from
// LLVMFuzzerInitialize, which may replace the arguments before libFuzzer reads them.
inline void AddDefaultMaxLen(int* argc, char*** argv, size_t bytes) {
    for (int i = 1; i < *argc; ++i)
        if (std::string((*argv)[i]).rfind("-max_len=", 0) == 0) return;
    static std::string flag;
    static std::vector<char*> args;
    flag = "-max_len=" + std::to_string(bytes);
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + (*argc > 0 ? 1 : 0), flag.data());
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
}
