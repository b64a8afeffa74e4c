#include "device/link/modbus_base.h"

#include "platform/descriptor_range.h"
#include "platform/socket_control.h"
#include "platform/udp_socket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <modbus/modbus.h>
#include <stdexcept>

namespace {

// Whether entries [entry, entry + count) lie inside an image of `size`.
bool Fits(int entry, int count, std::size_t size) {
    return entry >= 0 && count >= 0 && static_cast<std::size_t>(entry) + static_cast<std::size_t>(count) <= size;
}

template <class Image>
void CheckRange(const Image& image, int entry, std::size_t count) {
    if (entry < 0 || static_cast<std::size_t>(entry) + count > image.size())
        throw std::out_of_range("image entry out of range");
}

// The part of a connection's wait of `waited` that the network took: up to
// the kernel's receipt of the device's answer. What came after it is the
// time the woken thread waited for a core. The kernel counts in clock
// ticks; a figure that does not fit the wait leaves all of it to the
// network. `since_answer` is read before the wait's end is taken, so that a
// thread kept away in between makes the network's part longer, never
// shorter.
std::chrono::microseconds NetworkPart(std::chrono::microseconds waited, int since_answer_ms) {
    if (since_answer_ms < 0) return waited;
    const std::chrono::microseconds since_answer = std::chrono::milliseconds(since_answer_ms);
    if (since_answer > waited + std::chrono::milliseconds(10)) return waited;
    return std::max(waited - since_answer, std::chrono::microseconds(0));
}

// A failed call that never reached the library.
int Refuse() {
    errno = EINVAL;
    return -1;
}

}  // namespace

modbus_base::modbus_base() = default;

modbus_base::~modbus_base() { Disconnect(); }

int modbus_base::Connect(int port) {
    // A context left from an earlier connection is released first.
    Disconnect();

    // The library takes a C string; the copy is bounded by the buffer.
    char buffer[256] = {};
    const std::string ip = IpText();
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the buffer is zero-filled and its last byte stays 0
    std::memcpy(buffer, ip.data(), std::min(ip.size(), sizeof buffer - 1));

    if (aborted_.load()) {
        last_error_ = ECANCELED;
        SetStatusText(kStatusConnectError);
        errno = last_error_;
        return -1;
    }
    ctx_ = modbus_new_tcp(buffer, port);
    if (ctx_ == nullptr) {
        last_error_ = errno != 0 ? errno : EINVAL;
        SetStatusText(kStatusNoContext);
        errno = last_error_;
        return -1;
    }
    if (response_timeout_override_.count() > 0) {
        const auto ms = static_cast<std::uint32_t>(response_timeout_override_.count());
        modbus_set_response_timeout(ctx_, ms / 1000, ms % 1000 * 1000);
    }
    modbus_get_response_timeout(ctx_, &response_timeout_.sec, &response_timeout_.usec);
    modbus_get_byte_timeout(ctx_, &byte_timeout_.sec, &byte_timeout_.usec);
    connect_address_ = platform::ClassicIpv4(buffer);
    connect_port_ = port;
    if (ConnectSocket(connect_address_, connect_port_) != 0) {
        modbus_free(ctx_);
        ctx_ = nullptr;
        SetStatusText(kStatusConnectError);
        errno = last_error_;
        return -1;
    }
    SetStatusText(kStatusConnected);
    return 1;
}

int modbus_base::ConnectSocket(std::uint32_t address, int port) {
    attempt_open_ = false;
    const std::chrono::microseconds budget(
        static_cast<std::int64_t>(std::min<std::uint32_t>(response_timeout_.sec, 3600)) * 1000000 +
        response_timeout_.usec);
    // The link opens the socket itself and publishes it before connecting, so
    // that Abort can end a connect that waits for a silent device.
    const int fd = platform::OpenTcpSocket();
    if (fd < 0) {
        last_error_ = errno;
        return -1;
    }
    // The library waits on its socket with select(), which cannot take this
    // number: no connection rather than a wait out of its bounds.
    if (!platform::InSelectRange(fd)) {
        platform::CloseSocket(fd);
        last_error_ = errno = EMFILE;
        return -1;
    }
    {
        std::lock_guard lock(socket_mutex_);
        socket_ = fd;
        if (aborted_.load()) platform::ShutdownSocket(fd);
    }
    const int timeout_ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(budget).count());
    const auto start = std::chrono::steady_clock::now();
    const int error =
        aborted_.load() ? ECANCELED : platform::ConnectTcp(fd, address, port, timeout_ms, abort_event_.Fd());
    if (error != 0 || aborted_.load()) {
        WithdrawSocket();
        platform::CloseSocket(fd);
        last_error_ = errno = error != 0 ? error : ECANCELED;
        return -1;
    }
    // The probe gets what the network's part of the connection left of the
    // time-out, counted from when it is sent: a thread that waits for a core
    // after the device answered, or before the probe, costs the device
    // nothing.
    const int since_answer_ms = platform::MillisecondsSinceAckReceived(fd);
    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    attempt_left_ = budget - NetworkPart(waited, since_answer_ms);
    // From here the library owns the socket and closes it.
    modbus_set_socket(ctx_, fd);
    attempt_open_ = true;
    last_error_ = 0;
    return 0;
}

template <class Call>
int modbus_base::Transaction(Call call) {
    if (!attempt_open_) {
        const int rc = call();
        if (rc == -1) last_error_ = errno;
        return rc;
    }
    attempt_open_ = false;
    const auto left = attempt_left_;
    if (left < std::chrono::milliseconds(1)) {
        last_error_ = errno = ETIMEDOUT;
        return -1;
    }
    // No time-out between bytes: the whole answer must come within what is
    // left of the attempt.
    modbus_set_response_timeout(ctx_, static_cast<std::uint32_t>(left.count() / 1000000),
                                static_cast<std::uint32_t>(left.count() % 1000000));
    modbus_set_byte_timeout(ctx_, 0, 0);
    const int rc = call();
    const int error = errno;
    modbus_set_response_timeout(ctx_, response_timeout_.sec, response_timeout_.usec);
    modbus_set_byte_timeout(ctx_, byte_timeout_.sec, byte_timeout_.usec);
    if (rc == -1) last_error_ = error;
    errno = error;
    return rc;
}

void modbus_base::Disconnect() {
    attempt_open_ = false;
    if (ctx_ == nullptr) return;
    WithdrawSocket();
    modbus_close(ctx_);
    modbus_free(ctx_);
    ctx_ = nullptr;
}

int modbus_base::Reconnect() {
    if (ctx_ == nullptr || aborted_.load()) {
        last_error_ = ctx_ == nullptr ? EINVAL : ECANCELED;
        errno = last_error_;
        return -1;
    }
    WithdrawSocket();
    modbus_close(ctx_);
    return ConnectSocket(connect_address_, connect_port_);
}

void modbus_base::WithdrawSocket() {
    std::lock_guard lock(socket_mutex_);
    socket_ = -1;
}

void modbus_base::Abort() {
    std::lock_guard lock(socket_mutex_);
    aborted_.store(true);
    abort_event_.Signal();
    if (socket_ >= 0) platform::ShutdownSocket(socket_);
}

// --- transactions on caller buffers ---

int modbus_base::ReadBits(int address, int count, std::span<std::uint8_t> dest) {
    if (ctx_ == nullptr || !Fits(0, count, dest.size())) return Refuse();
    return Transaction([&] { return modbus_read_bits(ctx_, address, count, dest.data()); });
}

int modbus_base::ReadInputBits(int address, int count, std::span<std::uint8_t> dest) {
    if (ctx_ == nullptr || !Fits(0, count, dest.size())) return Refuse();
    return Transaction([&] { return modbus_read_input_bits(ctx_, address, count, dest.data()); });
}

int modbus_base::ReadRegisters(int address, int count, std::span<std::uint16_t> dest) {
    if (ctx_ == nullptr || !Fits(0, count, dest.size())) return Refuse();
    return Transaction([&] { return modbus_read_registers(ctx_, address, count, dest.data()); });
}

int modbus_base::ReadInputRegisters(int address, int count, std::span<std::uint16_t> dest) {
    if (ctx_ == nullptr || !Fits(0, count, dest.size())) return Refuse();
    return Transaction([&] { return modbus_read_input_registers(ctx_, address, count, dest.data()); });
}

int modbus_base::WriteBits(int address, int count, std::span<const std::uint8_t> src) {
    if (ctx_ == nullptr || !Fits(0, count, src.size())) return Refuse();
    return Transaction([&] { return modbus_write_bits(ctx_, address, count, src.data()); });
}

int modbus_base::WriteRegisters(int address, int count, std::span<const std::uint16_t> src) {
    if (ctx_ == nullptr || !Fits(0, count, src.size())) return Refuse();
    return Transaction([&] { return modbus_write_registers(ctx_, address, count, src.data()); });
}

int modbus_base::WriteBit(int address, int state) {
    if (ctx_ == nullptr) return Refuse();
    return Transaction([&] { return modbus_write_bit(ctx_, address, state); });
}

int modbus_base::WriteRegister(int address, std::uint16_t value) {
    if (ctx_ == nullptr) return Refuse();
    return Transaction([&] { return modbus_write_register(ctx_, address, value); });
}

std::string modbus_base::ErrorText(int error) {
    // The library names its own errors and hands the others to strerror.
    return modbus_strerror(error);
}

int modbus_base::ExceptionCode(int error) { return IsExceptionReply(error) ? error - EMBXILFUN + 1 : 0; }

bool modbus_base::IsExceptionReply(int error) {
    // The exception codes a device sends itself; a gateway's own codes say
    // that the device behind it could not be reached.
    return error >= EMBXILFUN && error <= EMBXMEMPAR;
}

// --- transactions on the images ---
// The library fills a scratch buffer outside the lock (the call may block);
// only the copy into or out of the image holds it.

namespace {

template <class T, std::size_t N, class Read>
int ReadIntoImage(std::mutex& m, std::array<T, N>& image, int entry, int count, Read read) {
    if (!Fits(entry, count, N)) return Refuse();
    std::array<T, N> scratch;
    const int rc = read(std::span<T>(scratch.data(), static_cast<std::size_t>(count)));
    if (rc > 0) {
        std::lock_guard lock(m);
        std::copy_n(scratch.begin(), std::min(rc, count), image.begin() + entry);
    }
    return rc;
}

template <class T, std::size_t N, class Write>
int WriteFromImage(std::mutex& m, const std::array<T, N>& image, int entry, int count, Write write) {
    if (!Fits(entry, count, N)) return Refuse();
    std::array<T, N> scratch;
    {
        std::lock_guard lock(m);
        std::copy_n(image.begin() + entry, count, scratch.begin());
    }
    return write(std::span<const T>(scratch.data(), static_cast<std::size_t>(count)));
}

}  // namespace

int modbus_base::ReadBits(int address, int count, int entry) {
    return ReadIntoImage(image_mutex_, coils_, entry, count,
                         [&](std::span<std::uint8_t> d) { return ReadBits(address, count, d); });
}

int modbus_base::ReadInputBits(int address, int count, int entry) {
    return ReadIntoImage(image_mutex_, discrete_inputs_, entry, count,
                         [&](std::span<std::uint8_t> d) { return ReadInputBits(address, count, d); });
}

int modbus_base::ReadRegisters(int address, int count, int entry) {
    return ReadIntoImage(image_mutex_, registers_, entry, count,
                         [&](std::span<std::uint16_t> d) { return ReadRegisters(address, count, d); });
}

int modbus_base::ReadInputRegisters(int address, int count, int entry) {
    return ReadIntoImage(image_mutex_, registers_, entry, count,
                         [&](std::span<std::uint16_t> d) { return ReadInputRegisters(address, count, d); });
}

int modbus_base::WriteBits(int address, int count, int entry) {
    return WriteFromImage(image_mutex_, coils_, entry, count,
                          [&](std::span<const std::uint8_t> s) { return WriteBits(address, count, s); });
}

int modbus_base::WriteRegisters(int address, int count, int entry) {
    return WriteFromImage(image_mutex_, registers_, entry, count,
                          [&](std::span<const std::uint16_t> s) { return WriteRegisters(address, count, s); });
}

// --- image access ---

namespace {

template <class Image>
auto& At(Image& image, int entry) {
    CheckRange(image, entry, 1);
    return image[static_cast<std::size_t>(entry)];
}

template <class Image, class T>
void CopyOut(const Image& image, int entry, std::span<T> out) {
    CheckRange(image, entry, out.size());
    std::copy_n(image.begin() + entry, out.size(), out.begin());
}

template <class Image, class T>
void CopyIn(Image& image, int entry, std::span<const T> values) {
    CheckRange(image, entry, values.size());
    std::copy(values.begin(), values.end(), image.begin() + entry);
}

}  // namespace

std::uint16_t modbus_base::Register(int entry) const {
    std::lock_guard lock(image_mutex_);
    return At(registers_, entry);
}

void modbus_base::SetRegister(int entry, std::uint16_t value) {
    std::lock_guard lock(image_mutex_);
    At(registers_, entry) = value;
}

std::int32_t modbus_base::Register32(int entry) const {
    std::lock_guard lock(image_mutex_);
    CheckRange(registers_, entry, 2);
    const auto e = static_cast<std::size_t>(entry);
    return Compose32(registers_[e], registers_[e + 1]);
}

void modbus_base::SetRegister32(int entry, std::int32_t value) {
    std::lock_guard lock(image_mutex_);
    CheckRange(registers_, entry, 2);
    const auto e = static_cast<std::size_t>(entry);
    registers_[e] = High16(value);
    registers_[e + 1] = Low16(value);
}

void modbus_base::CopyRegisters(int entry, std::span<std::uint16_t> out) const {
    std::lock_guard lock(image_mutex_);
    CopyOut(registers_, entry, out);
}

void modbus_base::StoreRegisters(int entry, std::span<const std::uint16_t> values) {
    std::lock_guard lock(image_mutex_);
    CopyIn(registers_, entry, values);
}

std::uint8_t modbus_base::Coil(int entry) const {
    std::lock_guard lock(image_mutex_);
    return At(coils_, entry);
}

void modbus_base::SetCoil(int entry, std::uint8_t state) {
    std::lock_guard lock(image_mutex_);
    At(coils_, entry) = state;
}

void modbus_base::CopyCoils(int entry, std::span<std::uint8_t> out) const {
    std::lock_guard lock(image_mutex_);
    CopyOut(coils_, entry, out);
}

void modbus_base::StoreCoils(int entry, std::span<const std::uint8_t> states) {
    std::lock_guard lock(image_mutex_);
    CopyIn(coils_, entry, states);
}

std::uint8_t modbus_base::DiscreteInput(int entry) const {
    std::lock_guard lock(image_mutex_);
    return At(discrete_inputs_, entry);
}

void modbus_base::CopyDiscreteInputs(int entry, std::span<std::uint8_t> out) const {
    std::lock_guard lock(image_mutex_);
    CopyOut(discrete_inputs_, entry, out);
}

// --- texts ---

void modbus_base::SetAddressTexts(const std::string& mac, const std::string& ip) {
    std::lock_guard lock(text_mutex_);
    mac_text_ = mac;
    ip_text_ = ip;
}

std::string modbus_base::MacText() const {
    std::lock_guard lock(text_mutex_);
    return mac_text_;
}

std::string modbus_base::IpText() const {
    std::lock_guard lock(text_mutex_);
    return ip_text_;
}

void modbus_base::SetDeviceTypeText(const std::string& text) {
    std::lock_guard lock(text_mutex_);
    device_type_text_ = text;
}

std::string modbus_base::DeviceTypeText() const {
    std::lock_guard lock(text_mutex_);
    return device_type_text_;
}

void modbus_base::SetStatusText(const std::string& text) {
    std::lock_guard lock(text_mutex_);
    status_text_ = text;
}

std::string modbus_base::StatusText() const {
    std::lock_guard lock(text_mutex_);
    return status_text_;
}
