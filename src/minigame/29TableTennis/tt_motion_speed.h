// The playback-speed curves of a player's motion: constant, accelerating up to 1, braking down to 1, and the
// charge curve that reaches frame B at time T linearly and then slows, approaching frame C.
#pragma once

#include <algorithm>

class MGTTennisMotSpd {
public:
    virtual ~MGTTennisMotSpd() = default;
    // Frees the curve; the embedded speed-1 curve is never freed.
    virtual void Release() { delete this; }
    virtual float GetSpeed() const = 0;
    virtual void Advance(float /*step*/) {}
};

class MGTTennisMotSpdConstant : public MGTTennisMotSpd {
public:
    explicit MGTTennisMotSpdConstant(float s) : speed(s) {}
    float GetSpeed() const override { return speed; }
    float speed;
};

class MGTTennisMotSpd1 final : public MGTTennisMotSpdConstant {
public:
    MGTTennisMotSpd1() : MGTTennisMotSpdConstant(1.0f) {}
    void Release() override {}
};

class MGTTennisMotSpdAcc final : public MGTTennisMotSpd {
public:
    MGTTennisMotSpdAcc(float s, float a) : speed(s), acceleration(a) {}
    float GetSpeed() const override { return speed; }
    void Advance(float step) override { speed = std::clamp(speed + step * acceleration, 0.0f, 1.0f); }
    float speed, acceleration;
};

class MGTTennisMotSpdAccBrake final : public MGTTennisMotSpd {
public:
    MGTTennisMotSpdAccBrake(float s, float a) : speed(s), acceleration(a) {}
    float GetSpeed() const override { return speed; }
    void Advance(float step) override { speed = std::max(speed + step * acceleration, 1.0f); }
    float speed, acceleration;
};

class MGTTennisMotSpdCharge final : public MGTTennisMotSpd {
public:
    MGTTennisMotSpdCharge(float t, float b, float c, float step)
        : speed(t > 0.0f && step > 0.0f ? b * step / t : 0.0f), T(t), B(b), C(c), K1((c - 2.0f * b) * t),
          K2(-(c - b) * (c - b) * t) {}
    float GetSpeed() const override { return speed; }
    void Advance(float step) override {
        elapsed += step;
        const float next = PositionAt(elapsed);
        // A zero step leaves the speed as it was rather than dividing by it.
        if (step != 0.0f) speed = (next - position) / step;
        position = next;
    }
    float PositionAt(float e) const {
        if (e < T) return T > 0.0f ? e * B / T : B;
        const float den = e * B + K1;
        return den != 0.0f ? K2 / den + C : C;
    }
    float elapsed = 0.0f, position = 0.0f, speed;
    float T, B, C, K1, K2;
};
