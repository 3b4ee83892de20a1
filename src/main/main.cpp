// Entry point of the game. Until the application shell is in place it only names itself.
#include <cstdio>

int main() {
    std::printf("zelk4_x64: game and engine, headless build\n");
    return 0;
}
