#include "device/tftp/firmware_transfer.h"

#include <atomic>
#include <cstring>
#include <random>
#include <system_error>

#include "device/tftp/transfer_texts.h"

namespace device::tftp {

namespace {

// The next transfer's first port to try. Each transfer starts one further
// on, from a random place, so that a device still answering an ended
// transfer does not reach the next one on the same port.
std::uint32_t NextClientPortOffset() {
    static std::atomic<std::uint32_t> next{std::random_device{}()};
    return next.fetch_add(1);
}

platform::Ipv4 ToIpv4(const std::array<std::uint8_t, 4>& a) { return platform::MakeIpv4(a[0], a[1], a[2], a[3]); }

// The /24 network of an address in network byte order: its first three bytes.
bool SameNetwork24(platform::Ipv4 a, platform::Ipv4 b) { return std::memcmp(&a, &b, 3) == 0; }

}  // namespace

std::optional<std::string> RemoteFileName(std::string_view bare_name) {
    for (char c : bare_name) {
        const auto u = static_cast<unsigned char>(c);
        if (c != '\t' && (u < 0x20 || u >= 0x7f)) return std::nullopt;
    }
    const auto begin = bare_name.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return std::nullopt;
    const auto end = bare_name.find_first_of(" \t", begin);
    std::string token(bare_name.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    if (!RequestFits(token, kOctetMode)) return std::nullopt;
    return token;
}

bool IsUsableServer(const std::array<std::uint8_t, 4>& a) {
    if (a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0) return false;
    if (a[3] == 255) return false;                 // 255.255.255.255 and the /24 broadcast
    if (a[0] >= 224 && a[0] <= 239) return false;  // multicast
    return true;
}

std::optional<platform::Ipv4> ChooseLocalAddress(const hostnet::AdapterRecord& adapter,
                                                 const std::array<std::uint8_t, 4>& device) {
    const platform::Ipv4 server = ToIpv4(device);
    const int count = std::min<int>(adapter.address_count, hostnet::kMaxAdapterAddresses);
    for (int i = 0; i < count; ++i) {
        if (SameNetwork24(adapter.addresses[i], server)) return adapter.addresses[i];
    }
    return std::nullopt;
}

TransferOutcome RunTransfer(const TransferSetup& setup, TransferReport& report, platform::StopToken stop) {
    TransferOutcome outcome;
    const Language lang = setup.language_index;
    const bool upload = setup.kind == TransferKind::kUpload;
    report.ClearBox();

    std::error_code ec;
    std::filesystem::create_directories(setup.state_dir, ec);
    TransferLog log;
    if (!log.Open(setup.state_dir / kTransferLogName)) {
        report.Console("open log file failed\n");
        report.Box("open log file failed\r\n");
        return outcome;
    }
    report.Box(texts::TimeHeader(lang));
    report.Box(AsctimeStampNow());
    report.Box("\r\n");

    const std::string bare_name = setup.firmware_path.filename().string();
    const std::optional<std::string> remote = upload ? RemoteFileName(bare_name) : std::string(kDeviceLogName);
    const std::filesystem::path local_log = setup.state_dir / kLocalLogName;
    // A set-up failure: its line in the box and in the transfer log.
    auto fail = [&](const std::string& box_text, const std::string& detail) {
        report.Box(box_text);
        if (upload) {
            const std::string name = remote ? *remote : PrintableText(bare_name, 255);
            report.Box(log.Write("ERROR", Format("upload %s, mode: octet, %s", name.c_str(), detail.c_str())));
        } else {
            log.Write("ERROR", Format("download %s as %s, mode: octet, %s", std::string(kDeviceLogName).c_str(),
                                      PrintableText(local_log.string(), 1024).c_str(), detail.c_str()));
            report.Box(texts::LogFailed(lang));
        }
        return outcome;
    };

    const std::string server_text = platform::FormatIpv4(ToIpv4(setup.device_ipv4));
    if (!IsUsableServer(setup.device_ipv4)) {
        const std::string line = texts::InvalidServer(lang) + server_text;
        return fail(line + "\r\n", "Invalid server IP: " + server_text);
    }
    const std::optional<platform::Ipv4> local =
        setup.adapter ? ChooseLocalAddress(*setup.adapter, setup.device_ipv4) : std::nullopt;
    if (!local) {
        return fail(texts::NoLocalAddress(lang) + "\r\n", "No local address in the device's network!");
    }
    report.Box("client IP:" + platform::FormatIpv4(*local) + "\r\n");
    report.Box("server IP:" + server_text + "\r\n");

    platform::UdpSocket socket;
    if (!socket.Open() || !socket.SetNonBlocking()) {
        return fail("Client create socket error!\r\n", "Client create socket error!");
    }
    report.Box("Client socket create OK!\r\n");
    bool bound = false;
    constexpr std::uint32_t kClientPorts = kClientPortLast - kClientPortFirst + 1u;
    const std::uint32_t offset = NextClientPortOffset();
    for (std::uint32_t i = 0; i < kClientPorts && !bound; ++i) {
        bound = socket.Bind(*local, static_cast<std::uint16_t>(kClientPortFirst + (offset + i) % kClientPorts));
    }
    if (!bound && !socket.Bind(*local, 0)) {
        return fail("Client socket bind error!\r\n", "Client socket bind error!");
    }
    report.Box("Client socket bind OK!\r\n");

    Client client(socket, ToIpv4(setup.device_ipv4), setup.server_port, report, log);
    client.SetTimings(setup.timings);
    client.SetLanguage(lang);
    client.SetMaxReadBytes(setup.max_log_bytes);

    if (upload) {
        if (!remote) {
            report.Console("please input: upload + filename\n");
            return fail(texts::InvalidFileName(lang), "Invalid file name!");
        }
        report.Console("****upload****\n");
        report.Box("****upload****\r\n");
        outcome.result = client.SendFile(*remote, setup.firmware_path, stop);
    } else {
        outcome.result = client.ReceiveFile(kDeviceLogName, local_log, stop);
        if (outcome.result == Result::kDone) {
            report.Box(texts::LogCompleted(lang));
            outcome.log_file = local_log;
        } else {
            report.Box(texts::LogFailed(lang));
        }
    }
    // Not one answer came to the request: the likely cause.
    if (outcome.result == Result::kFailed && client.HeardNothing()) report.Box(texts::NoAnswerCause(lang) + "\r\n");
    return outcome;
}

}  // namespace device::tftp
