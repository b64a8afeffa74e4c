// A stand-in for firewalld on a private D-Bus: it owns firewalld's name and
// answers the zone and port calls of its runtime configuration from a state
// given on the command line, and logs every call (org.rigset.FakeFirewall
// .calls). See private_bus.h for the options.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <cstdio>

namespace {

constexpr const char* kMain = "org.fedoraproject.FirewallD1";
constexpr const char* kZone = "org.fedoraproject.FirewallD1.zone";
constexpr const char* kTest = "org.rigset.FakeFirewall";

class FakeFirewalld : public QDBusVirtualObject {
public:
    QString default_zone = QStringLiteral("public");
    QMap<QString, QString> zone_of_interface;
    QMap<QString, QSet<QString>> ports;  // zone -> "port/proto"
    QStringList calls;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        if (m.type() != QDBusMessage::MethodCallMessage) return false;
        const QString iface = m.interface();
        const QString member = m.member();
        const QVariantList args = m.arguments();
        QStringList texts;
        for (const QVariant& a : args) texts << a.toString();
        if (iface != QLatin1String(kTest))
            calls << member + QLatin1Char('(') + texts.join(QLatin1Char(',')) + QLatin1Char(')');

        auto reply = [&](const QVariantList& values) { bus.send(m.createReply(values)); };
        auto fail = [&](const QString& code) {
            bus.send(m.createErrorReply(QStringLiteral("org.fedoraproject.FirewallD1.Exception"), code));
        };
        auto arg = [&](int i) { return i < args.size() ? args[i].toString() : QString(); };

        if (iface == QLatin1String(kTest) && member == QLatin1String("calls")) {
            reply({calls});
        } else if (iface == QLatin1String(kMain) && member == QLatin1String("getDefaultZone")) {
            reply({default_zone});
        } else if (iface == QLatin1String(kZone) && member == QLatin1String("getZoneOfInterface")) {
            reply({zone_of_interface.value(arg(0))});
        } else if (iface == QLatin1String(kZone) && !ports.contains(arg(0)) &&
                   (member == QLatin1String("queryPort") || member == QLatin1String("addPort"))) {
            fail(QStringLiteral("INVALID_ZONE: ") + arg(0));
        } else if (iface == QLatin1String(kZone) && member == QLatin1String("queryPort")) {
            reply({ports[arg(0)].contains(arg(1) + QLatin1Char('/') + arg(2))});
        } else if (iface == QLatin1String(kZone) && member == QLatin1String("addPort")) {
            const QString port = arg(1) + QLatin1Char('/') + arg(2);
            if (ports[arg(0)].contains(port)) {
                fail(QStringLiteral("ALREADY_ENABLED: ") + port);
            } else {
                ports[arg(0)].insert(port);
                reply({arg(0)});
            }
        } else {
            bus.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member));
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    FakeFirewalld fake;
    QString address;
    const QStringList a = app.arguments();
    for (int i = 1; i + 1 < a.size(); i += 2) {
        const QString& option = a[i];
        const QString& value = a[i + 1];
        const QString key = value.section(QLatin1Char('='), 0, 0);
        const QString rest = value.section(QLatin1Char('='), 1);
        if (option == QLatin1String("--address")) {
            address = value;
        } else if (option == QLatin1String("--default-zone")) {
            fake.default_zone = value;
        } else if (option == QLatin1String("--interface")) {
            fake.zone_of_interface[key] = rest;
            fake.ports[rest];
        } else if (option == QLatin1String("--port")) {
            fake.ports[key].insert(rest);
        } else {
            std::fprintf(stderr, "fake_firewalld: unknown option %s\n", qPrintable(option));
            return 2;
        }
    }
    fake.ports[fake.default_zone];
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-firewalld"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "fake_firewalld: cannot connect to %s\n", qPrintable(address));
        return 1;
    }
    if (!bus.registerVirtualObject(QStringLiteral("/org/fedoraproject/FirewallD1"), &fake) ||
        !bus.registerService(QString::fromLatin1(kMain))) {
        std::fprintf(stderr, "fake_firewalld: cannot register\n");
        return 1;
    }
    return app.exec();
}
