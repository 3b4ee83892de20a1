// The hunter table of survival tag: the 15 slots the hunters' tag chips report into (hunter, chasing,
// told to drop back), the two flag bits the chips obey, and the hunter team through which two hunters that
// bunch up are told to separate.
#pragma once

#include <cstdint>

class Human;
class TeamHunter;

namespace survival_tag {

constexpr int32_t kHunterSlots = 15;
constexpr uint32_t kHunterFlagBonus = 0x1;   // the player cannot be spotted
constexpr uint32_t kHunterFlagFrozen = 0x2;  // the hunters hold still
// Hunter team command words.
constexpr int32_t kTeamCommandLeave = 1;
constexpr int32_t kTeamCommandDropBack = 2;
constexpr int32_t kTeamActionId = 39;

class CHunterManager {
public:
    struct Slot {
        int32_t chasing = 0;
        int32_t excluded = 0;
        Human* hunter = nullptr;
    };

    CHunterManager() = default;
    CHunterManager(const CHunterManager&) = delete;
    CHunterManager& operator=(const CHunterManager&) = delete;

    // Chip reports, by the chip's slot number (slots outside 0-14 are ignored).
    int32_t SetHunter(int32_t i, Human* hunter);
    void SetChasing(int32_t i, int32_t value);
    void SetExcluded(int32_t i, int32_t value);
    void ClearSlot(int32_t i);

    int32_t CreateTeam();
    int32_t IsAnyChasing() const;
    int32_t CountChasing() const;
    void Update();
    void Separate();
    void ReleaseTeam();

    int32_t hunterMails[4] = {40, 41, 42, 43};
    Slot slots[kHunterSlots];
    TeamHunter* team = nullptr;
    uint32_t flags = 0;

private:
    // Writes the command word and target and runs the team's execute step (its observers are told).
    void Command(int32_t command, int32_t target);
};

}  // namespace survival_tag
