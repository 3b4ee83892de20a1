// Model names with a body class for the length of a test: a draw built from such a name (a human's own
// draw, or a draw constructed directly) takes the class through its build step, as the game's draws do.
// Header-only; the names are removed again at the end of the scope.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "src/fighter/model_body_class.h"

namespace zelk_test {

class BodyClassScope {
public:
    BodyClassScope(const char* modelName, int32_t bodyClass) {
        auto& table = ModelBodyClassTable();
        saved = table;
        table.insert(table.begin(), {std::string(modelName), bodyClass});
    }
    ~BodyClassScope() { ModelBodyClassTable() = std::move(saved); }
    BodyClassScope(const BodyClassScope&) = delete;
    BodyClassScope& operator=(const BodyClassScope&) = delete;

private:
    std::vector<std::pair<std::string, int32_t>> saved;
};

}  // namespace zelk_test
