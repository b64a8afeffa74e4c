#include "platform/dbus/firewalld_client.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <atomic>
#include <chrono>
#include <iostream>

#include "platform/worker.h"

namespace platform {

namespace {

FirewallCallError ErrorOf(const QString& name) {
    // firewalld's own refusal, and the bus's where the policy refuses the
    // call itself.
    if (name.endsWith(QLatin1String(".NotAuthorizedException")) ||
        name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") ||
        name == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired")) {
        return FirewallCallError::kNotAuthorized;
    }
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout")) {
        return FirewallCallError::kNoReply;
    }
    return FirewallCallError::kOther;
}

}  // namespace

std::unique_ptr<FirewalldClient> FirewalldClient::OnSystemBus(int timeout_ms, int authorization_timeout_ms) {
    return std::unique_ptr<FirewalldClient>(
        new FirewalldClient(QDBusConnection::systemBus(), QString(), timeout_ms, authorization_timeout_ms));
}

std::unique_ptr<FirewalldClient> FirewalldClient::OnBus(const QString& address, int timeout_ms,
                                                        int authorization_timeout_ms) {
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("rigset-firewalld-%1").arg(counter.fetch_add(1));
    return std::unique_ptr<FirewalldClient>(
        new FirewalldClient(QDBusConnection::connectToBus(address, name), name, timeout_ms, authorization_timeout_ms));
}

FirewalldClient::FirewalldClient(QDBusConnection connection, QString private_name, int timeout_ms,
                                 int authorization_timeout_ms)
    : connection_(std::move(connection)),
      private_name_(std::move(private_name)),
      timeout_ms_(timeout_ms),
      authorization_timeout_ms_(authorization_timeout_ms) {}

FirewalldClient::~FirewalldClient() {
    if (!private_name_.isEmpty()) {
        connection_ = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(private_name_);
    }
}

bool FirewalldClient::Available() {
    // Asked of the bus itself, with the same time-out as every other call
    // (the bus interface's own helpers wait up to D-Bus's default 25 s).
    auto owned =
        CallService(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus"), "NameHasOwner", {QString::fromLatin1(kService)}, false);
    return owned && !owned->isEmpty() && owned->first().toBool();
}

std::optional<QVariantList> FirewalldClient::Call(const char* interface, const char* method,
                                                  const QVariantList& arguments, bool authorized) {
    return CallService(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(interface),
                       method, arguments, authorized);
}

std::optional<QVariantList> FirewalldClient::CallService(const QString& service, const QString& path,
                                                         const QString& interface, const char* method,
                                                         const QVariantList& arguments, bool authorized) {
    last_error_ = FirewallCallError::kOther;
    if (!connection_.isConnected() || stop_.stop_requested()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QString::fromLatin1(method));
    call.setArguments(arguments);
    // The system's policy may ask the user for a password (a polkit agent's
    // dialog) before firewalld answers.
    call.setInteractiveAuthorizationAllowed(authorized);
    const int timeout_ms = authorized ? authorization_timeout_ms_ : timeout_ms_;
    // The reply arrives on the connection's own thread; this one waits for it
    // in short steps so that a stop ends the wait.
    QDBusPendingCall pending = connection_.asyncCall(call, timeout_ms);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms + 100);
    while (!pending.isFinished()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::cerr << "firewalld " << method << ": no reply" << std::endl;
            last_error_ = FirewallCallError::kNoReply;
            return std::nullopt;
        }
        if (!SleepFor(stop_, std::chrono::milliseconds(5))) return std::nullopt;
    }
    QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage) {
        std::cerr << "firewalld " << method << ": " << reply.errorName().toStdString() << " "
                  << reply.errorMessage().toStdString() << std::endl;
        last_error_ = ErrorOf(reply.errorName());
        return std::nullopt;
    }
    last_error_ = FirewallCallError::kNone;
    return reply.arguments();
}

std::optional<std::string> FirewalldClient::ZoneOfInterface(const std::string& interface_name) {
    if (!interface_name.empty()) {
        auto zone = Call(kZoneInterface, "getZoneOfInterface", {QString::fromStdString(interface_name)});
        if (!zone || zone->isEmpty()) return std::nullopt;
        const QString name = zone->first().toString();
        if (!name.isEmpty()) return name.toStdString();
    }
    auto fallback = Call(kInterface, "getDefaultZone", {});
    if (!fallback || fallback->isEmpty()) return std::nullopt;
    const QString name = fallback->first().toString();
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

std::optional<bool> FirewalldClient::QueryPort(const std::string& zone, const std::string& port,
                                               const std::string& protocol) {
    auto answer =
        Call(kZoneInterface, "queryPort",
             {QString::fromStdString(zone), QString::fromStdString(port), QString::fromStdString(protocol)}, true);
    if (!answer || answer->isEmpty() || answer->first().typeId() != QMetaType::Bool) return std::nullopt;
    return answer->first().toBool();
}

bool FirewalldClient::AddPort(const std::string& zone, const std::string& port, const std::string& protocol) {
    return Call(kZoneInterface, "addPort",
                {QString::fromStdString(zone), QString::fromStdString(port), QString::fromStdString(protocol),
                 QVariant::fromValue(0)},
                true)
        .has_value();
}

std::optional<bool> FirewalldClient::QueryService(const std::string& zone, const std::string& service) {
    auto answer =
        Call(kZoneInterface, "queryService", {QString::fromStdString(zone), QString::fromStdString(service)}, true);
    if (!answer || answer->isEmpty() || answer->first().typeId() != QMetaType::Bool) return std::nullopt;
    return answer->first().toBool();
}

}  // namespace platform
