// A story state prepared from a written "scenario_state.bin", for test worlds that boot without a data tree
// (their first-load finds no story file, so its state is never ready and nothing may start on it). The file
// has 64 groups of 32 flags, addressed (group, bit) as callers name them, a 65th group of 4,096 flags
// on which named flag n is flag n, and after them the groups of the flags the code finds by name: every
// flag and named flag a test sets is a real flag of the game data record. Install replaces whatever state exists; the state goes away with the scope unless the world
// took it down first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/text_encoding.h"
#include "src/msg/scenario_state.h"
#include "tests/support/scenario_state_writer.h"

namespace zelk_test {

inline std::string ToSjis(const char* utf8) {
    char sjis[128];
    vqd::utf8_to_sjis(sjis, int(sizeof sjis), utf8);
    return sjis;
}

inline ScenarioStateDesc plain_story_state() {
    ScenarioStateDesc d;
    for (int g = 0; g < 64; ++g) {
        ScenarioStateDesc::Group group;
        group.name = "G" + std::to_string(g);
        for (int b = 0; b < 32; ++b) group.flags.push_back(group.name + "_F" + std::to_string(b));
        d.groups.push_back(group);
    }
    ScenarioStateDesc::Group named;
    named.name = "NAMED";
    for (int n = 0; n < 4096; ++n) named.flags.push_back("N" + std::to_string(n));
    d.groups.push_back(named);
    for (int n = 0; n < 4096; ++n) d.namedFlags.push_back({64, uint16_t(n)});
    // The flags the game's code looks up by name, after the numbered groups (their names spelled as the
    // game's data spells them, Shift-JIS): the extras' interrupted and ended marks, and the survival run's
    // boss fight (a group of its own, whose flag 0 stands for the fight).
    ScenarioStateDesc::Group extra;
    extra.name = ToSjis("\xE3\x82\xA8\xE3\x82\xAF\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xA9");
    extra.flags = {ToSjis("\xE3\x82\xA8\xE3\x82\xAF\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xA9_\xE4\xB8\xAD\xE6\x96\xAD"),
                   ToSjis("\xE3\x82\xA8\xE3\x82\xAF\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xA9_\xE7\xB5\x82\xE4\xBA\x86")};
    d.groups.push_back(extra);
    ScenarioStateDesc::Group boss;
    boss.name = "SURVIVAL_BOSS";
    boss.flags = {"SURVIVAL_BOSS_FIGHT"};
    d.groups.push_back(boss);
    return d;
}

class WrittenStoryState {
public:
    WrittenStoryState() = default;
    ~WrittenStoryState() {
        if (CScenarioState* s = CScenarioState::Get(); s != nullptr && s->data == m_image.data()) CScenarioState::Destroy();
    }
    WrittenStoryState(const WrittenStoryState&) = delete;
    WrittenStoryState& operator=(const WrittenStoryState&) = delete;

    // Prepares a state from a fresh copy of the file (the game data record must exist: a new game's reset writes it);
    // true when it is ready.
    bool Install() { return Install(plain_story_state()); }
    // The same from another description (a story whose data lacks or adds some flags).
    bool Install(const ScenarioStateDesc& desc) {
        if (CScenarioState* s = CScenarioState::Get(); s != nullptr && s->data == m_image.data()) CScenarioState::Destroy();
        m_image = write_scenario_state(desc);  // preparing converts the image in place
        return CScenarioState::CreateFromImage(m_image.data(), uint32_t(m_image.size())) != nullptr &&
               CScenarioState::IsReady();
    }

private:
    std::vector<uint8_t> m_image;
};

}  // namespace zelk_test
