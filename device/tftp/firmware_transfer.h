#pragma once

// One complete transfer of the firmware page with its set-up and clean-up:
// the transfer log opened, the local address chosen from the adapter in the
// device's /24 network, a socket bound to it, then the upload of the chosen
// firmware file or the read of the device log "/log/sys.log" into
// "sys.log". Files go to the per-user state folder ($XDG_STATE_HOME/rigset).

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "device/tftp/tftp_client.h"
#include "discovery/adapter_table.h"
#include "platform/language.h"
#include "platform/stop.h"

namespace device::tftp {

inline constexpr std::string_view kDeviceLogName = "/log/sys.log";
inline constexpr std::string_view kLocalLogName = "sys.log";
inline constexpr std::string_view kTransferLogName = "tp.log";

// The ports a transfer is received on, first free first. The device answers
// from a new port of its own, which no connection tracking relates to the
// request: a host firewall lets the answer in by these ports (the package's
// firewalld service, ufw profile and the guide's nftables rule). Where all
// are taken, the system picks one.
inline constexpr std::uint16_t kClientPortFirst = 1902;
inline constexpr std::uint16_t kClientPortLast = 1965;

enum class TransferKind { kUpload, kLog };

struct TransferSetup {
    TransferKind kind = TransferKind::kUpload;
    // The device, network byte order as in the ConnectionInfo.
    std::array<std::uint8_t, 4> device_ipv4{};
    // The adapter at the ConnectionInfo's index (a copy; nothing is written back).
    std::optional<hostnet::AdapterRecord> adapter;
    // The page's LanguageIndex.
    Language language_index = Language::Chinese;
    // Upload: the chosen file.
    std::filesystem::path firmware_path;
    // Where tp.log and sys.log go (created when missing).
    std::filesystem::path state_dir;
    std::uint16_t server_port = kServerPort;
    Timings timings;
    std::uint64_t max_log_bytes = kMaxLogBytes;
};

struct TransferOutcome {
    Result result = Result::kFailed;
    // A finished log read: the file to show.
    std::filesystem::path log_file;
};

// The name under which a file is announced to the device: the first
// blank- or tab-separated token of its bare name. nullopt when the name holds
// anything but printable ASCII, has no token, or the request would not fit
// its 514 bytes.
std::optional<std::string> RemoteFileName(std::string_view bare_name);

// Whether an address may be a transfer's server: not 0.0.0.0, not a
// broadcast (255.255.255.255 or host 255 of its /24 network), not multicast.
bool IsUsableServer(const std::array<std::uint8_t, 4>& address);

// The first address of the adapter, in its stored order, in the device's
// /24 network.
std::optional<platform::Ipv4> ChooseLocalAddress(const hostnet::AdapterRecord& adapter,
                                                 const std::array<std::uint8_t, 4>& device);

TransferOutcome RunTransfer(const TransferSetup& setup, TransferReport& report, platform::StopToken stop);

}  // namespace device::tftp
