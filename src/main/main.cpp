// Entry point of the game: the arguments become one command line and the shell runs the program. A run
// that ends itself after a number of frames ends with its summary line.
#include <string>

#include "src/app/run_summary.h"
#include "src/app/startup.h"

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    const int result = WinMain(nullptr, nullptr, commandLine.c_str(), 1);
    if (RunSummaryWanted()) PrintRunSummary();
    return result;
}
