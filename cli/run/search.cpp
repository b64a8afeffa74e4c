#include "cli/run/search.h"

#include "cli/cli_texts.h"

namespace cli {

bool AnnouncedSearch(const Options& o, const Environment& env, const Adapter& adapter,
                     std::vector<ssdp::DeviceSlot>& found) {
    const std::string name = AdapterText(adapter.record.friendly_name, adapter.local);
    Say(env, SearchingOnText(name, o.language));
    std::string error;
    const bool searched = SearchDevices(adapter, env, env.interrupt, found, o.language, error);
    if (env.interrupt.stop_requested()) {
        Say(env, InterruptedSearchText(o.language));
        return false;
    }
    if (!searched) {
        Say(env, error);
        return false;
    }
    if (found.empty()) Say(env, NothingAnsweredOnText(name, o.language));
    return true;
}

}  // namespace cli
