#include "cli/run/search.h"

#include "cli/cli_texts.h"
#include "discovery/search_diagnosis.h"

namespace cli {

bool AnnouncedSearch(const Options& o, const Environment& env, const Adapter& adapter,
                     std::vector<ssdp::DeviceSlot>& found, bool& lost) {
    lost = false;
    const std::string name = AdapterText(adapter.record.friendly_name, adapter.local);
    Say(env, SearchingOnText(name, o.language));
    std::string error;
    ssdp::ExchangeResult outcome;
    hostnet::FirewallRuleOutcome firewall = hostnet::FirewallRuleOutcome::kNoFirewall;
    const bool searched = SearchDevices(adapter, env, env.interrupt, found, o.language, error, &outcome, &firewall);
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
    if (found.empty()) {
        Say(env, NothingAnsweredOnText(name, o.language));
        // Why, where it is known: a search that could not have been heard
        // fails.
        const hostnet::SearchVerdict verdict = JudgeUnheard(adapter, env, firewall, o.language);
        if (!verdict.text.empty()) Say(env, verdict.text);
        if (verdict.failed) return false;
    }
    return true;
}

hostnet::SearchVerdict JudgeUnheard(const Adapter& adapter, const Environment& env,
                                    hostnet::FirewallRuleOutcome firewall, Language language) {
    hostnet::SearchFacts facts;
    facts.adapter = adapter.record.friendly_name;
    facts.link = hostnet::ReadLinkCondition(adapter.record.friendly_name);
    facts.firewalld = firewall;
    if (env.firewall_files) facts.files = env.firewall_files();
    return hostnet::JudgeSearch(facts, language);
}

}  // namespace cli
