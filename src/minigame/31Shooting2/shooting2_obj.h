// The second gallery's game objects and the list they live in: every object is updated once a frame in
// creation order; the objects that draw are also on a second list that an object enters and leaves as its
// pass mask turns nonzero or zero. Seven draw passes; a phase's shape choice for its levels.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting2_cube_form_grid_table.h"
#include "src/minigame/26Shooting/shooting_obj.h"

namespace MGShooting {

class MGShooting2Obj;

struct MGShooting2UpdateContext {
    float dt = 0.0f;
    float drift[4] = {};
};

class MGShooting2Obj {
public:
    using OwnerLink = MGShootingOwnerLink<MGShooting2Obj>;

    MGShooting2Obj();
    MGShooting2Obj(const MGShooting2Obj&) = delete;
    MGShooting2Obj& operator=(const MGShooting2Obj&) = delete;
    // Leaves the drawable list first, then the list of all objects.
    virtual ~MGShooting2Obj();
    // Ends the object; bit 0 of flags also gives its memory back (every object the factories make).
    void Destroy(uint32_t flags);
    // 0: the object is finished and is destroyed now.
    virtual int32_t Update(const MGShooting2UpdateContext& context);
    virtual void Draw(int32_t pass);

    // Draws in pass n from now on; the first pass makes the object drawable.
    void AddPass(int32_t pass);
    // No longer draws in pass n; without any pass left the object leaves the drawable list.
    void RemovePass(int32_t pass);

    // Appends the object to the current list; false (nothing linked) when there is no list.
    static bool Register(MGShooting2Obj* object);
    // Registers a factory's object, or destroys it when there is no list (null then).
    static MGShooting2Obj* RegisterOrDestroy(MGShooting2Obj* object) { return MGShootingRegisterOrDestroy(object); }

    uint32_t m_passMask = 0;
    OwnerLink m_link;
    OwnerLink m_drawLink;
};

class MGShooting2ObjList {
public:
    MGShooting2ObjList();
    ~MGShooting2ObjList();
    MGShooting2ObjList(const MGShooting2ObjList&) = delete;
    MGShooting2ObjList& operator=(const MGShooting2ObjList&) = delete;

    static MGShooting2ObjList* Current();

    void Append(MGShooting2Obj* object);
    void PushDrawable(MGShooting2Obj* object);
    void DestroyAll();
    void Update(float dt, const float* drift = nullptr);
    // The union of the drawable objects' masks (stops early once every pass is in).
    void UpdatePassMask();
    // Passes 0 and 4 directly, 1 and 5 through target 42, 6 directly, then 2 and 3 through the glow.
    void Draw();
    MGShooting2Obj* First() const { return m_head.nextOwner; }
    MGShooting2Obj* FirstDrawable() const { return m_drawHead.nextOwner; }
    bool IsEmpty() const { return m_head.nextOwner == nullptr; }

    uint32_t m_passMask = 0;
    MGShooting2Obj::OwnerLink m_head;
    MGShooting2Obj::OwnerLink m_tail;
    MGShooting2Obj::OwnerLink m_drawHead;

private:
    void DrawPass(int32_t pass);
    void DrawOffscreenPass(int32_t pass, const char* pixelProgram);
    void DrawGlowPasses();
};

// Levels and phases: 100 levels in three phases of 20, 30 and 50 levels.
constexpr int32_t kShooting2Phases = 3;
struct MGShooting2PhaseRow {
    int32_t levels;
    int32_t streamKind;
};
constexpr MGShooting2PhaseRow kShooting2PhaseTable[kShooting2Phases] = {{20, 1}, {30, 2}, {50, 3}};

int32_t MGShooting2PhaseOf(int32_t level);
// The level counted from the start of its phase (a level past 99 keeps counting inside phase 2).
int32_t MGShooting2LevelInPhase(int32_t level);

// The shapes one phase's levels fight: one table entry per level, chosen so that the cube counts grow
// exponentially from 12 to 216 and shapes and classes repeat as little as possible.
struct MGShooting2PhaseInfo {
    static constexpr uint32_t kMaxLevels = 50;

    void Set(uint32_t phase, MGShooting2CubeFormGridTable& table);
    // The entry at a level's position within its phase (`MGShooting2LevelInPhase`), wrapped by the count;
    // null when the record is empty or the stored index is outside the table.
    const MGShooting2CubeFormGridTable::Entry* EntryFor(uint32_t position, const MGShooting2CubeFormGridTable& table) const;

    uint32_t phase = 0;
    uint32_t count = 0;
    uint32_t entries[kMaxLevels] = {};
};

// The cube count level i of a phase of `count` levels aims at: 216 x 18^(i / (count - 1) - 1) truncated
// (the engine's fast power), and exactly 216 for the last.
int32_t MGShooting2PhaseTarget(uint32_t i, uint32_t count);

}  // namespace MGShooting
