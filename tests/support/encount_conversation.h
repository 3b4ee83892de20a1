// Gives a conversation action the street assignments of the fourth protagonist as the game loads them: the
// assignments' table as its trouble-encounter file, delivered to the action's own loader (whose data hook
// converts and stores it), and the talk points as the records of a stage placement, from which the action's
// conversation database is built.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "src/file/file_base.h"
#include "src/msg/ccc.h"
#include "src/msg/file_ccc.h"
#include "src/msg/wanderer_talk_db.h"
#include "tests/support/ccc_data_writer.h"
#include "tests/support/encount_table_writer.h"

namespace zelk_test {

// The talk points are placement records of kind 3, whose parameter block the database keeps as it is
// (its first three words, big-endian floats, are the point's position). A row's point key k names the
// record 0x03000000 | k.
constexpr uint32_t kEncountTalkPointKind = 0x03000000;

class EncountConversationData {
public:
    // Writes the rows as the trouble-encounter file and hands it to the action's loader as the file
    // manager's completion would; false when the loader refused it or there is no loader.
    bool GiveTable(CCCC* c, const std::vector<EncountRowSpec>& rows) {
        std::vector<TroubleEntrySpec> entries;
        for (const EncountRowSpec& r : rows) {
            TroubleEntrySpec e;
            e.trigger = r.flagGroup;
            e.slot = r.spot;
            e.placementId = kEncountTalkPointKind | r.pointKey;
            e.title = r.title;
            e.second = r.second;
            e.setGroup = r.triggerGroup;
            e.setBit = r.triggerBit;
            e.clearGroup = r.doneGroup;
            e.clearBit = r.doneBit;
            entries.push_back(e);
        }
        if (c == nullptr || c->troubleFile == nullptr) return false;
        std::string& bytes = m_images.emplace_back(write_trouble_encount(entries));
        CFileBase* file = c->troubleFile;
        file->externalBuffer = true;
        file->buffer = bytes.data();
        CFileBase::OnLoadComplete(file, uint32_t(bytes.size()), 1, 0);
        return c->troubleData != nullptr;
    }
    // Builds the action's conversation database from a placement holding one record per talk point.
    bool GivePoints(CCCC* c, const std::map<uint32_t, std::array<float, 3>>& points) {
        std::vector<PlacementRecordSpec> records;
        for (const auto& [key, at] : points) {
            PlacementRecordSpec r;
            r.id = kEncountTalkPointKind | key;
            r.params.assign(16, '\0');
            for (int k = 0; k < 3; ++k) {
                uint32_t bits;
                std::memcpy(&bits, &at[size_t(k)], 4);
                ccc_put_be32(r.params, size_t(4 * k), bits);
            }
            records.push_back(r);
        }
        const std::string image = write_pac_placement(records);
        std::vector<uint8_t>& bytes = m_placements.emplace_back(image.begin(), image.end());
        if (c == nullptr || !ConvertCCCDispose(bytes.data(), bytes.size()) || !c->TakePlacement(bytes.data(), bytes.size()))
            return false;
        for (int32_t step = 1; step <= 4; ++step) TalkDbBuildStep(*c, step);
        c->talkDbReady = 1;
        return c->talkDb != nullptr;
    }

private:
    // Every image handed over stays alive for the action that reads it.
    std::deque<std::string> m_images;
    std::deque<std::vector<uint8_t>> m_placements;
};

}  // namespace zelk_test
