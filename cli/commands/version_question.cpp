#include "cli/commands/version_question.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

#include "cli/options.h"
#include "cli/run/exchange_gate.h"
#include "discovery/discovery_exchange.h"

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;

bool SameMac(std::string_view a, std::string_view b) {
    const auto x = ParseReportedMac(std::string(a));
    const auto y = ParseReportedMac(std::string(b));
    return x && y ? *x == *y : a == b;
}

// What the version questions of this process heard, each answer stamped with
// the start of the search it answered, and the devices asking now.
class VersionBoard {
private:
    struct Answer {
        std::string mac;
        std::string version;
        Clock::time_point stamp;
    };
    struct Question {
        std::string mac;
        std::string address;
        Clock::time_point since;
    };

    // The answer of the device with this MAC, in `answers_` or its const view.
    template <typename Self>
    static auto* Find(Self& self, const std::string& mac) {
        auto it = std::find_if(self.answers_.begin(), self.answers_.end(),
                               [&mac](const Answer& a) { return SameMac(a.mac, mac); });
        return it == self.answers_.end() ? nullptr : &*it;
    }

public:
    static VersionBoard& Shared() {
        static VersionBoard board;
        return board;
    }

    // A device asking for answers to searches from `since` on.
    class Asking {
    public:
        Asking(VersionBoard& board, std::string mac, std::string address, Clock::time_point since)
            : board_(board), mac_(std::move(mac)) {
            std::lock_guard lock(board_.mutex_);
            board_.asking_.push_back({mac_, std::move(address), since});
        }
        ~Asking() {
            std::lock_guard lock(board_.mutex_);
            std::erase_if(board_.asking_, [this](const Question& q) { return q.mac == mac_; });
        }
        Asking(const Asking&) = delete;
        Asking& operator=(const Asking&) = delete;

    private:
        VersionBoard& board_;
        std::string mac_;
    };

    std::optional<std::string> Fresh(const std::string& mac, Clock::time_point since) const {
        std::lock_guard lock(mutex_);
        const Answer* answer = Find(*this, mac);
        if (answer == nullptr || answer->stamp < since) return std::nullopt;
        return answer->version;
    }

    // Takes every answer of the table, heard by a search that began at
    // `stamp`.
    void Heard(const ssdp::DeviceTable& table, Clock::time_point stamp) {
        std::lock_guard lock(mutex_);
        for (const ssdp::DeviceSlot& slot : table.UsedSlots()) {
            const std::string mac(ssdp::FieldText(slot.mac));
            Answer* answer = Find(*this, mac);
            if (answer == nullptr) {
                answers_.push_back({mac, {}, stamp});
                answer = &answers_.back();
            } else if (answer->stamp > stamp) {
                continue;
            }
            answer->version = std::string(ssdp::FieldText(slot.firmware_version));
            answer->stamp = stamp;
        }
    }

    // Whether each device that a search from `stamp` can answer has
    // answered it, the answer from `address` not yet in the table counted.
    bool AllAnswered(Clock::time_point stamp, const std::string& address) const {
        std::lock_guard lock(mutex_);
        for (const Question& q : asking_) {
            if (q.since > stamp || q.address == address) continue;
            const Answer* answer = Find(*this, q.mac);
            if (answer == nullptr || answer->stamp < stamp) return false;
        }
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Answer> answers_;
    std::vector<Question> asking_;
};

}  // namespace

std::optional<std::string> AskVersion(const CommandContext& c, const Target& target, std::chrono::milliseconds listen,
                                      Clock::time_point since, platform::StopToken stop) {
    if (!target.slot) return std::nullopt;
    const std::string mac(ssdp::FieldText(target.slot->mac));
    VersionBoard& board = VersionBoard::Shared();
    const VersionBoard::Asking asking(board, mac, platform::FormatIpv4(target.ip), since);
    const ExchangeTurn turn(stop);
    if (!turn.Held()) return std::nullopt;
    // Another device's search may have brought the answer while this one
    // waited for its turn.
    if (auto heard = board.Fresh(mac, since)) return heard;

    const Clock::time_point stamp = Clock::now();
    ssdp::DeviceTable table{ssdp::DeviceTable::NoLimit{}};
    platform::StopSource done;
    const platform::StopCallback forward(stop, [&done] { done.request_stop(); });
    ssdp::ExchangeSettings settings;
    settings.local_address = c.adapter.local;
    settings.arguments.USER_ARGUMENT5 = ssdp::DiscoveryCommand::kSearch;
    settings.duration_ms = static_cast<int>(listen.count());
    settings.stop = done.get_token();
    // The collection ends once every device asking now has its answer: the
    // one at hand goes into the table after this call.
    const auto on_event = [&](const ssdp::ServiceFinder::ServiceUpdateEvent& event) {
        if (event.kind != ssdp::ServiceFinder::ServiceUpdateEvent::kResponse) return;
        board.Heard(table, stamp);
        std::string address;
        ssdp::ReduceLocation(event.description.Location(), address);
        if (board.AllAnswered(stamp, address)) done.request_stop();
    };
    try {
        ssdp::RunDiscoveryExchange(settings, table, on_event);
    } catch (const std::exception&) {
        // What was heard before still counts.
    }
    board.Heard(table, stamp);
    return board.Fresh(mac, since);
}

}  // namespace cli
