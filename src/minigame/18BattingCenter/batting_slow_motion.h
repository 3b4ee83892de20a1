// Slow motion of the batting centre: a list of (frames left, scale) requests, the newest applied. Balls,
// players and effects (groups 0-2) take the scale, the cameras (group 3) twice it, at most 1.
#pragma once

#include <cstdint>
#include <vector>

class MGBattingSlowMotion {
public:
    MGBattingSlowMotion() = default;
    ~MGBattingSlowMotion();
    MGBattingSlowMotion(const MGBattingSlowMotion&) = delete;
    MGBattingSlowMotion& operator=(const MGBattingSlowMotion&) = delete;

    // Appends a request and applies it at once.
    void Push(float frames, float scale);
    // Counts every request down by the frame multiplier, drops the spent ones and applies the newest.
    void Update(float frameMultiplier);
    int32_t Count() const { return static_cast<int32_t>(m_requests.size()); }

private:
    void Apply() const;
    struct Request {
        float frames;
        float scale;
    };
    std::vector<Request> m_requests;
};
