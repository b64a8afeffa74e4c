#pragma once

// The step of a run that searches: the adapter it goes out on said first on
// standard error (a search on the wrong adapter is easy to see), then the
// search, and what came of it.

#include <vector>

#include "cli/environment.h"
#include "cli/options.h"
#include "cli/run/targets.h"
#include "discovery/search_diagnosis.h"

namespace cli {

// False with a message said when the search failed or was interrupted.
// A search that lost answers in every round says so and sets `lost`: the
// devices found are not all that answered, and the run fails.
bool AnnouncedSearch(const Options& options, const Environment& env, const Adapter& adapter,
                     std::vector<ssdp::DeviceSlot>& found, bool& lost);

// Why no answer may come in on the adapter, where it is known (the link, the
// firewall and what came of opening it, `firewall`): the search's verdict
// on hearing nothing.
hostnet::SearchVerdict JudgeUnheard(const Adapter& adapter, const Environment& env,
                                    hostnet::FirewallRuleOutcome firewall, Language language);

}  // namespace cli
