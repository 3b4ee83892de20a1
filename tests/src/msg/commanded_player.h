// A player fighter whose controller records the commands it is handed (the first word of each command's
// parameters), for the tests of the talk side that hand the player's controller its events.
#pragma once

#include <cstdint>
#include <vector>

#include "src/fighter/fighter.h"

class CommandedPlayer final : public Fighter {
public:
    int32_t TranslatorCommand(int32_t index, const void* parameters) override {
        commands.push_back({index, parameters != nullptr ? *static_cast<const int32_t*>(parameters) : -1});
        return 1;
    }
    struct Command {
        int32_t index, value;
    };
    std::vector<Command> commands;
};
