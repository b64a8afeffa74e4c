#pragma once

// The one Modbus TCP connection of a debug window, with the memory images into
// which its reads land and from which its writes are taken.
//
// Transactions run on the window's communication thread, one at a time. The
// images are guarded by a mutex: the transactions copy into and out of them
// under it, and every other reader or writer goes through the accessors
// below. Abort() is the one call meant for another thread: it ends a blocked
// transaction at once, so that a closing window can join its communication
// thread before it disconnects and deletes the link.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "platform/socket_control.h"

struct _modbus;  // NOLINT(bugprone-reserved-identifier): libmodbus names its context so

// State of a debug window's communication thread, kept in its link.
enum class LinkState : int { Connect = 0, AskUser = 1, Poll = 2, Reconnect = 3, Stop = 4 };

class modbus_base {
public:
    static constexpr int kDefaultPort = 50002;
    static constexpr int kDefaultUnitNumber = 1;

    // Register image: input register n at entry n (0 to 511), entry 512 unused,
    // holding register a at entry 513 + a (0 to 1023).
    static constexpr int kInputRegisterCount = 512;
    static constexpr int kHoldingBase = 513;
    static constexpr int kHoldingRegisterCount = 1024;
    static constexpr int kRegisterImageSize = kHoldingBase + kHoldingRegisterCount;  // 1537
    static constexpr int kDiscreteInputCount = 16;
    static constexpr int kCoilCount = 64;

    static constexpr int InputEntry(int address) { return address; }
    static constexpr int HoldingEntry(int address) { return kHoldingBase + address; }

    // A 32-bit value in two registers, high half in the lower-numbered one.
    static constexpr std::int32_t Compose32(std::uint16_t high, std::uint16_t low) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(high) << 16 | low);
    }
    static constexpr std::uint16_t High16(std::int32_t value) {
        return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) >> 16);
    }
    static constexpr std::uint16_t Low16(std::int32_t value) {
        return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
    }

    // Status texts of Connect.
    static constexpr const char* kStatusNoContext = "句柄创建失败";
    static constexpr const char* kStatusConnectError = "连接错误";
    static constexpr const char* kStatusConnected = "已连接";

    modbus_base();
    // Closes a connection that is still open.
    ~modbus_base();
    modbus_base(const modbus_base&) = delete;
    modbus_base& operator=(const modbus_base&) = delete;

    // Connect and Reconnect each begin an attempt: the connection and the
    // first transaction after it (the probe) share one response time-out of
    // the library, the whole answer included, so that an attempt's waits on
    // the network end within it whatever the network does. Only the
    // network's part of the connection counts against the probe: the time
    // until the kernel received the device's answer, not the woken thread's
    // wait for a core after it. The probe's share counts from its sending:
    // the time the caller takes in between is not the device's. Later
    // transactions have the library's time-outs as they are.
    //
    // Creates the library context for the IP text and the given port and
    // connects. 1 connected ("已连接"); -1 when no context could be made
    // ("句柄创建失败") or the connection failed ("连接错误"), leaving no context.
    int Connect(int port);
    // The library's response time-out of the connections made from now on
    // (a request's whole wait for its answer); zero: the library's own.
    void SetResponseTimeout(std::chrono::milliseconds timeout) { response_timeout_override_ = timeout; }
    // Closes and frees the context; nothing to do without one.
    void Disconnect();
    // Closes the connection and connects again on the same context: 0
    // connected, -1 failed. The context stays in both cases.
    int Reconnect();
    bool HasContext() const { return ctx_ != nullptr; }
    // The errno of the link's last failed connection (Connect, Reconnect)
    // or transaction; 0 when none failed since the last connection was made.
    // Kept for the communication thread, which reads it after a failed call
    // (errno itself may be gone by then).
    int LastError() const { return last_error_; }
    // A person's text for such an error: the system's reason, or the
    // library's for its own errors.
    static std::string ErrorText(int error);

    // From any thread: shuts the connection's socket down so that a call
    // blocked on it returns -1 at once. From then on every call of the link
    // fails at once; only Disconnect and the destructor remain useful.
    void Abort();
    bool Aborted() const { return aborted_.load(); }

    // Transactions into or from a caller's buffer, which must hold `count`
    // values. Results: the library's count, or -1 (also for a short buffer or
    // a link without context) with errno saying why.
    int ReadBits(int address, int count, std::span<std::uint8_t> dest);
    int ReadInputBits(int address, int count, std::span<std::uint8_t> dest);
    int ReadRegisters(int address, int count, std::span<std::uint16_t> dest);
    int ReadInputRegisters(int address, int count, std::span<std::uint16_t> dest);
    int WriteBits(int address, int count, std::span<const std::uint8_t> src);
    int WriteRegisters(int address, int count, std::span<const std::uint16_t> src);
    // Single coil and single register (functions 5 and 6).
    int WriteBit(int address, int state);
    int WriteRegister(int address, std::uint16_t value);

    // Whether `error`, the errno of a failed transaction, says that the
    // device answered with a Modbus exception: it refused the request, and
    // the link itself is fine.
    static bool IsExceptionReply(int error);
    // The exception code of such an error (1 illegal function, 2 illegal
    // address, ...); 0 for any other error.
    static int ExceptionCode(int error);

    // The same transactions on the link's images, starting at image entry
    // `entry`: coils use the coil image, discrete inputs the discrete-input
    // image, registers the register image. -1 without a request when the
    // entries do not fit the image.
    int ReadBits(int address, int count, int entry);
    int ReadInputBits(int address, int count, int entry);
    int ReadRegisters(int address, int count, int entry);
    int ReadInputRegisters(int address, int count, int entry);
    int WriteBits(int address, int count, int entry);
    int WriteRegisters(int address, int count, int entry);

    // Image access from any thread. Entries out of range throw std::out_of_range.
    std::uint16_t Register(int entry) const;
    void SetRegister(int entry, std::uint16_t value);
    std::int32_t Register32(int entry) const;  // high half at `entry`
    void SetRegister32(int entry, std::int32_t value);
    void CopyRegisters(int entry, std::span<std::uint16_t> out) const;
    void StoreRegisters(int entry, std::span<const std::uint16_t> values);
    std::uint8_t Coil(int entry) const;
    void SetCoil(int entry, std::uint8_t state);
    void CopyCoils(int entry, std::span<std::uint8_t> out) const;
    void StoreCoils(int entry, std::span<const std::uint8_t> states);
    std::uint8_t DiscreteInput(int entry) const;
    void CopyDiscreteInputs(int entry, std::span<std::uint8_t> out) const;

    // Texts: the MAC and IP texts from the window's connection record (the IP
    // text is what Connect uses), the device-type text and the status line.
    void SetAddressTexts(const std::string& mac, const std::string& ip);
    std::string MacText() const;
    std::string IpText() const;
    void SetDeviceTypeText(const std::string& text);
    std::string DeviceTypeText() const;
    void SetStatusText(const std::string& text);
    std::string StatusText() const;

    // Bookkeeping owned by the communication thread; the link never changes it.
    int ConnectResult() const { return connect_result_.load(); }
    void SetConnectResult(int result) { connect_result_.store(result); }
    LinkState State() const { return link_state_.load(); }
    void SetState(LinkState state) { link_state_.store(state); }
    int Port() const { return port_.load(); }
    void SetPort(int port) { port_.store(port); }
    // Kept for the window; no unit identifier is given to the library, so
    // requests carry the library's TCP default.
    int UnitNumber() const { return unit_number_; }

private:
    // Opens a socket, connects it within the library's response time-out and
    // hands it to the context: 0, or -1 with errno (kept as the last error).
    // A connection opens the attempt that its probe closes.
    int ConnectSocket(std::uint32_t address, int port);
    // Runs one library call on the context; the probe of an attempt gets
    // what the connection left of the attempt's time-out (-1 with ETIMEDOUT
    // when nothing is), and the library's time-outs are restored after it.
    template <class Call>
    int Transaction(Call call);
    // Socket bookkeeping for Abort: the socket is published from its opening
    // (so that Abort ends a pending connect too), and withdrawn before it is
    // closed.
    void WithdrawSocket();

    _modbus* ctx_ = nullptr;  // NOLINT(bugprone-reserved-identifier): libmodbus names its context so
    // The library's time-outs of the context, and the attempt under way.
    struct TimeOut {
        std::uint32_t sec = 0;
        std::uint32_t usec = 0;
    };
    TimeOut response_timeout_;
    std::chrono::milliseconds response_timeout_override_{0};
    TimeOut byte_timeout_;
    bool attempt_open_ = false;
    std::chrono::microseconds attempt_left_{};  // of the time-out, for the probe
    std::uint32_t connect_address_ = 0;         // of the context's connection
    int connect_port_ = 0;
    int last_error_ = 0;
    std::atomic<int> connect_result_{0};
    std::atomic<LinkState> link_state_{LinkState::Connect};
    std::atomic<int> port_{kDefaultPort};
    const int unit_number_ = kDefaultUnitNumber;

    mutable std::mutex text_mutex_;
    std::string mac_text_;
    std::string ip_text_;
    std::string status_text_;
    std::string device_type_text_;

    mutable std::mutex image_mutex_;
    std::array<std::uint8_t, kDiscreteInputCount> discrete_inputs_{};
    std::array<std::uint8_t, kCoilCount> coils_{};
    std::array<std::uint16_t, kRegisterImageSize> registers_{};

    std::mutex socket_mutex_;
    int socket_ = -1;
    std::atomic<bool> aborted_{false};
    platform::WakeEvent abort_event_;  // readable once aborted
};
