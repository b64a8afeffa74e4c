#pragma once

// firewalld over D-Bus (QtDBus): the zone, service and port calls of its
// runtime configuration. Every call blocks the calling thread, so it runs on
// a worker, and ends at once when the stop token is stopped. The
// availability check and the zone questions, which the system's policy
// answers for everyone, wait at most the bus time-out; the questions about
// services and ports and the opening of a port may need an administrator's
// password (the calls allow interactive authorization), so they wait as long
// as a person needs to type one. Use it from one thread at a time.

#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

#include "platform/firewall_zones.h"

class QDBusMessage;

namespace platform {

class FirewalldClient : public FirewallZones {
public:
    static constexpr const char* kService = "org.fedoraproject.FirewallD1";
    static constexpr const char* kPath = "/org/fedoraproject/FirewallD1";
    static constexpr const char* kInterface = "org.fedoraproject.FirewallD1";
    static constexpr const char* kZoneInterface = "org.fedoraproject.FirewallD1.zone";

    static constexpr int kBusTimeoutMs = 2000;
    // A person asked for a password reads the dialog, fetches the
    // administrator and types it.
    static constexpr int kAuthorizationTimeoutMs = 10 * 60 * 1000;

    // firewalld on the system bus.
    static std::unique_ptr<FirewalldClient> OnSystemBus(int timeout_ms = kBusTimeoutMs,
                                                        int authorization_timeout_ms = kAuthorizationTimeoutMs);
    // firewalld (or a stand-in) on the bus at the given address; tests.
    static std::unique_ptr<FirewalldClient> OnBus(const QString& address, int timeout_ms = kBusTimeoutMs,
                                                  int authorization_timeout_ms = kAuthorizationTimeoutMs);

    ~FirewalldClient() override;

    bool Available() override;
    std::optional<std::string> ZoneOfInterface(const std::string& interface_name) override;
    std::optional<bool> QueryPort(const std::string& zone, const std::string& port,
                                  const std::string& protocol) override;
    bool AddPort(const std::string& zone, const std::string& port, const std::string& protocol) override;
    std::optional<bool> QueryService(const std::string& zone, const std::string& service) override;
    FirewallCallError LastError() const override { return last_error_; }
    void SetStopToken(platform::StopToken stop) override { stop_ = std::move(stop); }

private:
    FirewalldClient(QDBusConnection connection, QString private_name, int timeout_ms, int authorization_timeout_ms);
    // The reply of one call to firewalld, nullopt on an error reply or no
    // reply (LastError says which). `authorized`: the call may ask for a
    // password and waits the authorization time.
    std::optional<QVariantList> Call(const char* interface, const char* method, const QVariantList& arguments,
                                     bool authorized = false);
    // The same for any service of the bus.
    std::optional<QVariantList> CallService(const QString& service, const QString& path, const QString& interface,
                                            const char* method, const QVariantList& arguments, bool authorized);

    QDBusConnection connection_;
    QString private_name_;  // set for a connection of our own, closed at the end
    int timeout_ms_;
    int authorization_timeout_ms_;
    FirewallCallError last_error_ = FirewallCallError::kNone;
    platform::StopToken stop_;
};

}  // namespace platform
