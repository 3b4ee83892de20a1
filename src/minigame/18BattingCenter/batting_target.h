// The things on the back wall that a struck ball can reach: numbered panels whose 2-D marker shows their
// state, cells of the hardest course's card that flip open, bonus boards swinging on a hinge, and the
// billboard at the back of the hall. Each has a standing flag the rules knock down and raise, a hit plane of
// one or two rectangles, a priority for the field's casts and a queue of marker commands that plays its
// feedback in order.
#pragma once

#include <cstdint>
#include <deque>

#include "src/minigame/18BattingCenter/batting_vec.h"

class CCSEObjAll;
class CMesh;

enum MGBattingTargetClass : int32_t { kTargetBonus = 0, kTargetBillboard = 1, kTargetMain = 2 };

// Rows X, Y, Z and the origin.
struct MGBattingMatrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    MGBattingVec Row(int32_t r) const { return {m[r][0], m[r][1], m[r][2], m[r][3]}; }
    void SetRow(int32_t r, const MGBattingVec& v) {
        m[r][0] = v.x;
        m[r][1] = v.y;
        m[r][2] = v.z;
        m[r][3] = v.w;
    }
    // A local point in world space.
    MGBattingVec Apply(const MGBattingVec& p) const;
    // A world point in the frame's space (the frame's rows taken as orthonormal).
    MGBattingVec ToLocal(const MGBattingVec& p) const;
};

// A target's hit-movie feedback: idle, waiting for the movie in the field's pending list, or shown in
// its display slot's list.
struct MGBattingHitMovieRecord {
    int32_t state = 0;  // 0 idle, 1 waiting, 2 shown
    int32_t slot = 9;   // 0-8, 9 none
    float rect[4] = {};
};

// A cell of the hardest course's card.
struct MGBattingFlap {
    int32_t state = 0;  // 0 closed, 1 open
    float ratio = 0.0f;
    float rect[4] = {};  // left, top, right, bottom in 0-1 card units
};

struct MGBattingTargetDesc {
    int32_t number = -1;
    float depth = 0.0f;
    int32_t priority = 2;
    int32_t rectCount = 1;
    int32_t slot = 9;
    MGBattingMatrix matrix;
    float rects[2][4] = {};  // x0, y0, x1, y1
    MGBattingVec pivot{0, 0, 0, 1};
    float movieRect[4] = {};
    int32_t model = -1;
};

constexpr int32_t kTargetCommandWaitMovie = -2;
constexpr int32_t kTargetCommandSetFlag = -3;
constexpr int32_t kTargetCommandClearFlag = -4;

struct MGBattingTargetCommand {
    CCSEObjAll* marker = nullptr;
    int32_t kind = 0;  // an animation >= 0, or one of the kTargetCommand kinds
    int32_t next = -1;
    MGBattingFlap* flap = nullptr;  // the flag set and cleared by -3 and -4
};

class MGBattingTarget {
public:
    explicit MGBattingTarget(int32_t number = -1) : number(number) {}
    virtual ~MGBattingTarget();
    MGBattingTarget(const MGBattingTarget&) = delete;
    MGBattingTarget& operator=(const MGBattingTarget&) = delete;

    int32_t Class() const { return number == -2 ? kTargetBonus : number == -3 ? kTargetBillboard : kTargetMain; }

    virtual bool Init(const MGBattingTargetDesc& desc);
    // False drops the target from the field.
    virtual bool Update(const MGBattingMatrix& placement, float dt);
    virtual void Draw() {}
    virtual void Revive() { standing = 1; }
    virtual void OnHit(const MGBattingVec& position) {
        ++hits;
        lastHit = position;
    }
    virtual void ResetDisplay() { ++displayResets; }

    bool HitSegment(const MGBattingVec& from, const MGBattingVec& to, MGBattingVec* out) const;
    bool HitSphere(const MGBattingVec& from, const MGBattingVec& to, float radius, MGBattingVec* out) const;
    MGBattingVec Centre() const;
    void WorldBounds(MGBattingVec* min, MGBattingVec* max) const;
    MGBattingVec WorldCorner(int32_t rect, int32_t corner) const { return world.Apply(corners[rect][corner]); }

    void PushCommand(const MGBattingTargetCommand& command) { commands.push_back(command); }
    void RunCommands();
    void PlayMarker(CCSEObjAll* marker, int32_t anim) { PlayMarkerThen(marker, anim, -1); }
    void PlayMarkerThen(CCSEObjAll* marker, int32_t anim, int32_t next);

    int32_t number;
    int32_t standing = 0;
    float depth = 0.0f;
    int32_t rectCount = 1;
    MGBattingMatrix world;
    float rects[2][4] = {};
    MGBattingVec plane{0, 0, 1, 0};
    MGBattingVec corners[2][4];
    uint32_t priority = 0xFFFFFFFFu;
    float castDistance = 0.0f;
    MGBattingVec castPoint;
    std::deque<MGBattingTargetCommand> commands;
    int32_t slot = 9;
    float movieRect[4] = {};
    MGBattingHitMovieRecord movie;
    // What the rules have done to the target, for the displays and the tests.
    int32_t hits = 0;
    int32_t displayResets = 0;
    MGBattingVec lastHit;

protected:
    void SetWorld(const MGBattingMatrix& m);
    // The marker's hit feedback: the hit movie, then animation 1 followed by 2, and a shock wave.
    void MarkerHitSequence(CCSEObjAll* marker, const MGBattingVec& position);
};

// The marked panels of the home-run courses and the cells of the bingo card.
class MGBattingTargetMarked : public MGBattingTarget {
public:
    using MGBattingTarget::MGBattingTarget;
    bool Update(const MGBattingMatrix& placement, float dt) override;
    void OnHit(const MGBattingVec& position) override;
    void ResetDisplay() override;
    // The marker layout's number in the resource.
    virtual int32_t MarkerNumber() const = 0;

    CCSEObjAll* marker = nullptr;

protected:
    bool InitMarker(const MGBattingTargetDesc& desc);
};

class MGBattingTargetHomerun01 : public MGBattingTargetMarked {
public:
    using MGBattingTargetMarked::MGBattingTargetMarked;
    bool Init(const MGBattingTargetDesc& desc) override { return InitMarker(desc); }
    int32_t MarkerNumber() const override { return 9 + number; }
};

class MGBattingTargetHomerun02 : public MGBattingTargetMarked {
public:
    using MGBattingTargetMarked::MGBattingTargetMarked;
    bool Init(const MGBattingTargetDesc& desc) override { return InitMarker(desc); }
    int32_t MarkerNumber() const override { return 12 + number; }
};

class MGBattingTargetBingo : public MGBattingTargetMarked {
public:
    using MGBattingTargetMarked::MGBattingTargetMarked;
    bool Init(const MGBattingTargetDesc& desc) override;
    int32_t MarkerNumber() const override { return number; }
};

class MGBattingTargetPannel : public MGBattingTarget {
public:
    using MGBattingTarget::MGBattingTarget;
    ~MGBattingTargetPannel() override;
    bool Init(const MGBattingTargetDesc& desc) override;
    bool Update(const MGBattingMatrix& placement, float dt) override;
    void OnHit(const MGBattingVec& position) override;
    void ResetDisplay() override;

    MGBattingFlap flap;
};

class MGBattingTargetBillboard : public MGBattingTarget {
public:
    using MGBattingTarget::MGBattingTarget;
    bool Update(const MGBattingMatrix& placement, float dt) override;
    void OnHit(const MGBattingVec& position) override;
};

// A board on a hinge: the motor holds it at its raised stop while it stands, gravity drops it when down.
class MGBattingTargetBonus : public MGBattingTarget {
public:
    MGBattingTargetBonus();
    bool Init(const MGBattingTargetDesc& desc) override;
    bool Update(const MGBattingMatrix& placement, float dt) override;
    void Draw() override;
    void Revive() override {
        standing = 1;
        bounceArmed = 1;
    }
    void OnHit(const MGBattingVec& position) override;

    CMesh* model = nullptr;
    float restitution = -0.5f;
    int32_t bounceArmed = 0;
    MGBattingVec pivot{0, 0, 0, 1};
    float direction[2] = {1.0f, 0.0f};
    float velocity[2] = {0.0f, 0.0f};
    MGBattingMatrix swing;

protected:
    // 0 the Easy board (turns about X, stop keeps x >= 0); 1 left and 2 right side boards (turn about Z,
    // stop keeps y >= 0).
    int32_t m_side = 0;
    void TurnFrame(float theta);
};

class MGBattingTargetBonusL : public MGBattingTargetBonus {
public:
    MGBattingTargetBonusL() { m_side = 1; }
};

class MGBattingTargetBonusR : public MGBattingTargetBonus {
public:
    MGBattingTargetBonusR() { m_side = 2; }
};

// The shock-wave ring every hit raises at its point.
void BattingTargetShockWave(const MGBattingVec& position);

// The model passes the board and the bonus boards are submitted to: opaque (0x11), translucent (0x22,
// 0x44) and the extra pass 8.
constexpr uint32_t kBattingBoardPasses = 0x11 | 0x22 | 0x44 | 0x8;
// Submits a model with every node placed at the world matrix; nothing without a loaded model.
void BattingDrawModel(CMesh* mesh, const MGBattingMatrix& world, uint32_t passMask);
