// Gives the raised club hostesses player-typed names for a test: a fresh game data record for the scope's
// life, with names written into the hostess records' 32-byte name fields (longer names are cut, as the
// name entry would). Header-only: the tests that use it link the save data.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/save_data/save_data.h"

namespace zelk_test {

class CabaikuNameScope {
public:
    CabaikuNameScope() : saved_(g_pSaveData), data_(std::make_unique<CSaveData>()) {
        data_->ResetGameData();
        g_pSaveData = data_.get();
    }
    ~CabaikuNameScope() { g_pSaveData = saved_; }
    CabaikuNameScope(const CabaikuNameScope&) = delete;
    CabaikuNameScope& operator=(const CabaikuNameScope&) = delete;

    // An empty name gives the hostess her built-in name again.
    void Set(int32_t hostess, const std::string& name) {
        uint8_t* field = GetCabaikuGirlRecord(hostess).Bytes() + cabaiku_block::kValuesAt + cabaiku_block::kNameAt;
        std::memset(field, 0, cabaiku_block::kNameBytes);
        std::memcpy(field, name.data(), std::min<size_t>(name.size(), cabaiku_block::kNameBytes));
    }

private:
    CSaveData* saved_;
    std::unique_ptr<CSaveData> data_;
};

}  // namespace zelk_test
