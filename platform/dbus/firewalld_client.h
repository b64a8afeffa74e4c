#pragma once

// firewalld over D-Bus (QtDBus): the zone and port calls of its runtime
// configuration. Every call, the availability check included, blocks the
// calling thread for at most the call time-out, and ends at once when the
// stop token is stopped. Use it from one thread at a time.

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

    // firewalld on the system bus.
    static std::unique_ptr<FirewalldClient> OnSystemBus(int timeout_ms = 2000);
    // firewalld (or a stand-in) on the bus at the given address; tests.
    static std::unique_ptr<FirewalldClient> OnBus(const QString& address, int timeout_ms = 2000);

    ~FirewalldClient() override;

    bool Available() override;
    std::optional<std::string> ZoneOfInterface(const std::string& interface_name) override;
    std::optional<bool> QueryPort(const std::string& zone, const std::string& port,
                                  const std::string& protocol) override;
    bool AddPort(const std::string& zone, const std::string& port, const std::string& protocol) override;
    void SetStopToken(platform::StopToken stop) override { stop_ = std::move(stop); }

private:
    FirewalldClient(QDBusConnection connection, QString private_name, int timeout_ms);
    // The reply of one call to firewalld, nullopt on an error reply or no reply.
    std::optional<QVariantList> Call(const char* interface, const char* method, const QVariantList& arguments);
    // The same for any service of the bus.
    std::optional<QVariantList> CallService(const QString& service, const QString& path, const QString& interface,
                                            const char* method, const QVariantList& arguments);

    QDBusConnection connection_;
    QString private_name_;  // set for a connection of our own, closed at the end
    int timeout_ms_;
    platform::StopToken stop_;
};

}  // namespace platform
