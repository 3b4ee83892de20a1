// A quiz contestant: its model at the booth, its motions and its score record.
// Minimal for now: the model and motions are not built yet; the contestant keeps what it was told.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/minigame/15Quelbo/quelbo_score.h"

namespace mng_quelbo {

class CPlayerBase {
public:
    explicit CPlayerBase(int32_t index) : Index(index) { ClearScoreRecord(Record); }
    virtual ~CPlayerBase() = default;

    void Update() {}
    void SetName(const char* name) {
        std::strncpy(Name, name != nullptr ? name : "", sizeof Name - 1);
        Name[sizeof Name - 1] = '\0';
    }
    void SetPosition(const float p[3]) { std::memcpy(Position, p, sizeof Position); }
    void SetHeading(int32_t heading) { Heading = heading; }
    void SetLightDirection(const float d[3]) { std::memcpy(Light, d, sizeof Light); }
    void SetFade(float brightness) { Fade = brightness; }
    void SetActive(bool active) { Active = active; }
    void PlayMotion(int32_t motion, int32_t, int32_t, int32_t) { Motion = motion; }
    void PlayStance(int32_t lead) { Stance = lead; }
    void PlayRoundReaction(int32_t band) { Reaction = band; }
    void SetPlacement(const float p[3], int32_t heading) {
        SetPosition(p);
        ModelHeading = heading;
    }
    void ClearMaskShown() { MaskShown = false; }
    int32_t ModelKind() const { return 0; }
    int32_t Score() const { return Record.score; }

    int32_t Index;
    SScoreRecord Record;
    char Name[20] = {};
    float Position[3] = {};
    float Light[3] = {};
    int32_t Heading = 0;
    int32_t ModelHeading = 0;
    float Fade = 1.0f;
    bool Active = false;
    bool MaskShown = false;
    int32_t Motion = -1;
    int32_t Stance = 0;
    int32_t Reaction = -1;
};

}  // namespace mng_quelbo
