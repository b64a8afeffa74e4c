#include "cli/commands/find_command.h"

#include <ostream>

#include "cli/cli.h"
#include "cli/output/output.h"
#include "cli/run/search.h"
#include "discovery/device_name_codec.h"
#include "discovery/main_texts.h"

namespace cli {

namespace {

// The station name as the main window's list shows it: decoded when the
// codec can, otherwise as received.
std::string StationName(const std::string& encoded) {
    static const DeviceNameCodec codec;
    const DeviceNameResult decoded = codec.Decode(encoded);
    return decoded.success && !decoded.text.empty() ? decoded.text : encoded;
}

}  // namespace

int RunFind(const Options& o, const Environment& env, const Adapter& adapter) {
    std::vector<ssdp::DeviceSlot> found;
    bool lost = false;
    if (!AnnouncedSearch(o, env, adapter, found, lost)) return kExitFailed;
    std::vector<std::vector<std::string>> rows;
    for (int c = 1; c < 8 && !o.json; ++c) {
        if (rows.empty()) rows.emplace_back();
        rows.front().push_back(main_texts::DeviceColumn(o.language, c));
    }
    for (const ssdp::DeviceSlot& slot : found) {
        const std::vector<std::string> cells = {std::string(ssdp::FieldText(slot.mac)),
                                                std::string(ssdp::FieldText(slot.ip)),
                                                std::string(ssdp::FieldText(slot.gateway)),
                                                std::string(ssdp::FieldText(slot.mask)),
                                                std::string(ssdp::FieldText(slot.device_type)),
                                                std::string(ssdp::FieldText(slot.firmware_version)),
                                                StationName(std::string(ssdp::FieldText(slot.station_name)))};
        if (o.json) {
            static const char* const keys[] = {"mac", "ip", "gateway", "mask", "type", "firmware", "name"};
            std::vector<std::pair<std::string, std::string>> fields;
            for (std::size_t i = 0; i < cells.size(); ++i) fields.emplace_back(keys[i], cells[i]);
            *env.out << JsonObject(fields) << "\n";
        } else {
            rows.push_back(cells);
        }
    }
    if (!o.json) *env.out << TableText(rows);
    env.out->flush();
    // What was heard is listed; the list is not all that answered.
    return lost ? kExitFailed : kExitOk;
}

}  // namespace cli
