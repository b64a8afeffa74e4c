#include "helper/net_helper_checks.h"

#include <cerrno>
#include <variant>
#include <vector>

#include "helper/net_helper_config.h"
#include "platform/route_lookup.h"

namespace nethelper {

namespace {

AdapterVerdict VerdictRefused(const Refusal& refusal, std::string note = {}) {
    AdapterVerdict verdict;
    verdict.result.refusal = refusal;
    verdict.result.note = std::move(note);
    return verdict;
}

AdapterVerdict VerdictFailed(int error) {
    AdapterVerdict verdict;
    verdict.result.error = error;
    return verdict;
}

// The adapter checks on the interfaces as they are now; `links` gets them.
AdapterVerdict CheckAdapterNow(const Request& request, std::vector<platform::Ipv4Link>& links) {
    if (platform::ListIpv4Links(links) != 0) return VerdictFailed(EIO);
    const auto adapter = CheckAdapter(request, links);
    if (const auto* refused = std::get_if<Refusal>(&adapter)) return VerdictRefused(*refused);
    AdapterVerdict verdict;
    verdict.link = std::get<platform::Ipv4Link>(adapter);
    return verdict;
}

}  // namespace

AdapterVerdict CheckProbeRequest(const Request& request) {
    std::vector<platform::Ipv4Link> links;
    return CheckAdapterNow(request, links);
}

namespace {

// The add request's checks; `own`: an address just added, not counted.
AdapterVerdict CheckAdd(const Request& request, const char* config, const OwnAddress* own) {
    std::vector<platform::Ipv4Link> links;
    AdapterVerdict verdict = CheckAdapterNow(request, links);
    if (!verdict.result.Passed()) return verdict;
    platform::Ipv4Routing routing;
    if (const int error = platform::ReadIpv4Routing(routing); error != 0) return VerdictFailed(error);
    if (auto refused = CheckAddressFree(request.address, links, routing, own)) return VerdictRefused(*refused);
    const AdministratorNetworks allowed = ReadAdministratorNetworks(config);
    verdict.result.note = allowed.note;
    if (auto refused = CheckPrivateOrAllowed(request.address, allowed.networks))
        return VerdictRefused(*refused, allowed.note);
    return verdict;
}

}  // namespace

AdapterVerdict CheckAddRequest(const Request& request, const char* config) {
    return CheckAdd(request, config, nullptr);
}

AdapterVerdict CheckAddAgain(const Request& request, const platform::Ipv4Link& before, const char* config) {
    AdapterVerdict verdict = CheckAddRequest(request, config);
    if (!verdict.result.Passed()) return verdict;
    if (auto refused = CheckAdapterUnchanged(before, verdict.link))
        return VerdictRefused(*refused, verdict.result.note);
    return verdict;
}

AdapterVerdict CheckAdded(const Request& request, const platform::Ipv4Link& before, const char* config) {
    const OwnAddress own{before.index, request.address};
    AdapterVerdict verdict = CheckAdd(request, config, &own);
    if (!verdict.result.Passed()) return verdict;
    if (auto refused = CheckAdapterUnchanged(before, verdict.link))
        return VerdictRefused(*refused, verdict.result.note);
    return verdict;
}

}  // namespace nethelper
