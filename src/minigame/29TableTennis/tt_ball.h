// The table-tennis balls: a ball held in the hand, and the ball of the rally that follows its planned path
// and falls back to free flight when the path runs out.
#pragma once

#include <cstdint>
#include <list>

#include "src/minigame/29TableTennis/tt_path.h"
#include "src/minigame/29TableTennis/tt_rules.h"

class MGTTennisBallList;
class CMesh;

// A sphere of radius r moved from a to b against the room (collision mask 64): true on contact, with the
// contact normal and where the sphere stops.
bool TTennisSweepSphere(MGBattingVec a, MGBattingVec b, float r, MGBattingVec* normal, MGBattingVec* stop);
constexpr uint32_t kTTennisRoomMask = 64;
constexpr int32_t kTTennisMaxTrailPoints = 36;

class MGTTennisBall {
public:
    MGTTennisBall();
    virtual ~MGTTennisBall();
    MGTTennisBall(const MGTTennisBall&) = delete;
    MGTTennisBall& operator=(const MGTTennisBall&) = delete;
    virtual void Update(float /*dt*/) {}
    virtual void DrawTrail() {}
    virtual void DrawFlash() {}
    MGBattingVec Position() const { return {matrix[3][0], matrix[3][1], matrix[3][2], 1.0f}; }
    void SetPositionRow(MGBattingVec p);
    // The ball's mesh at its matrix (nothing while the held item's mesh is not in).
    void DrawMesh(uint32_t passMask) const;

    CMesh* mesh = nullptr;
    float matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float previousMatrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

class MGTTennisBallFix final : public MGTTennisBall {
public:
    static MGTTennisBallFix* Create(const float matrix[4][4]);
};

constexpr int32_t kTTennisTrailSamples = 64;

class MGTTennisBallTrajectory : public MGTTennisBall {
public:
    void Update(float dt) override;
    void DrawTrail() override;
    void DrawFlash() override;
    bool SetPath(MGTTennisPath& source);
    float ReplacePath(MGTTennisPath& source);
    float TimeToFloor() const;
    // The trail's points, newest first: at most 36, reaching back at most half a second of path time.
    int32_t CollectTrailPoints(MGBattingVec* out, int32_t capacity) const;

    MGBattingVec velocity{};
    int32_t freeFlight = 1;
    float clock = kTTennisLowest;
    float duration = kTTennisLowest;
    float trailClock = 0.0f;
    float flashStart = kTTennisLowest;
    float flashRate = 0.0f;
    MGTTennisPath path;
    int32_t trailCount = 0;
    float trail[kTTennisTrailSamples][4] = {};

private:
    void FreeFlightStep(float s);
    void PathStep(float previousClock);
};

class MGTTennisBallPlaying final : public MGTTennisBallTrajectory {
public:
    ~MGTTennisBallPlaying() override;
    // The new ball of the rally (the previous one goes); null when it could not be made.
    static MGTTennisBallPlaying* Create(MGTTennisPath& source);
    void Advance(float seconds) { Update(seconds * 30.0f); }
    float strokePower = kTTennisLowest;
};

// Every live ball; destroying the list destroys them.
class MGTTennisBallList {
public:
    MGTTennisBallList();
    ~MGTTennisBallList();
    MGTTennisBallList(const MGTTennisBallList&) = delete;
    MGTTennisBallList& operator=(const MGTTennisBallList&) = delete;
    void Update(float dt);
    void Link(MGTTennisBall* ball) { balls.push_back(ball); }
    void Unlink(MGTTennisBall* ball);
    void DestroyCurrent();
    // What the scene passes draw of the balls: their shadow-caster bounds, the shadow map, the opaque
    // draws and the effects (each ball's trail, then its timing flash).
    void DrawCasterBounds() const;
    void DrawShadow() const;
    void DrawOpaque() const;
    void DrawEffects() const;
    std::list<MGTTennisBall*> balls;

private:
    // The ball the update reaches next; a ball that goes during the walk moves it past itself.
    std::list<MGTTennisBall*>::iterator next_;
    bool updating_ = false;
};

// The current ball's clock; kTTennisLowest without one.
float GetTTennisBallClock();
