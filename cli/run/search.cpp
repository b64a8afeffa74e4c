#include "cli/run/search.h"

#include "cli/cli_texts.h"

namespace cli {

bool AnnouncedSearch(const Options& o, const Environment& env, const Adapter& adapter,
                     std::vector<ssdp::DeviceSlot>& found, bool& lost) {
    lost = false;
    const std::string name = AdapterText(adapter.record.friendly_name, adapter.local);
    Say(env, SearchingOnText(name, o.language));
    std::string error;
    ssdp::ExchangeResult outcome;
    const bool searched = SearchDevices(adapter, env, env.interrupt, found, o.language, error, &outcome);
    if (outcome.receive_buffer > 0 && outcome.receive_buffer < outcome.receive_buffer_wanted) {
        Say(env, CappedReceiveBufferText(outcome.receive_buffer / 1024, outcome.receive_buffer_wanted / 1024,
                                         ssdp::MulticastSocket::kAnswerBurst, o.language));
    }
    if (env.interrupt.stop_requested()) {
        Say(env, InterruptedSearchText(o.language));
        return false;
    }
    if (!searched) {
        Say(env, error);
        return false;
    }
    if (outcome.lost > 0) {
        Say(env, LostAnswersText(outcome.lost, outcome.rounds, o.language));
        lost = true;
    }
    if (found.empty()) Say(env, NothingAnsweredOnText(name, o.language));
    return true;
}

}  // namespace cli
