// The second gallery's soft cube world. Minimal for now: the calls the game core makes every frame and in
// its draw, which do nothing until the cube world of this gallery is built.
#pragma once

namespace MGShooting {

class MGShooting2CubeWorld {
public:
    MGShooting2CubeWorld() { s_instance = this; }
    ~MGShooting2CubeWorld() {
        if (s_instance == this) s_instance = nullptr;
    }
    MGShooting2CubeWorld(const MGShooting2CubeWorld&) = delete;
    MGShooting2CubeWorld& operator=(const MGShooting2CubeWorld&) = delete;
    static MGShooting2CubeWorld* Instance() { return s_instance; }

    void CreateCubeShadow() {}
    void Step() {}
    void UpdateTangents() {}
    void Draw() {}

private:
    static inline MGShooting2CubeWorld* s_instance = nullptr;
};

}  // namespace MGShooting
