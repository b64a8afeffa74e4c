#include "tests/fakes/firewalld/real_firewalld.h"

#include "tests/fakes/firewalld/bus_config.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

#include "rigset_test_paths.h"

namespace test_bus {

namespace {

// firewalld loads its Python modules and sets up its rules first.
constexpr int kRealStartMs = 60000;

void SetRealError(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
}

}  // namespace

RealFirewalld::~RealFirewalld() {
    firewalld_.Stop();
    polkit_.Stop();
    bus_.Stop();
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

bool RealFirewalld::Start(std::string* error, int network_namespace_fd) {
    // Under /tmp, whose folders every user may pass, whatever TMPDIR says:
    // the member's program reaches the bus's socket by its path.
    char pattern[] = "/tmp/rigset-firewalld-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        SetRealError(error, "no temporary folder under /tmp");
        return false;
    }
    dir_ = pattern;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(dir_,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    ec);
    const std::string socket = dir_ + "/bus";
    {
        std::ofstream config(dir_ + "/bus.conf");
        config << OpenBusConfig(socket);
        if (!config) {
            SetRealError(error, "cannot write the bus's configuration");
            return false;
        }
    }
    if (!bus_.Start({"dbus-daemon", "--nofork", "--print-address", "--config-file=" + dir_ + "/bus.conf"},
                    /*capture_output=*/true, error)) {
        return false;
    }
    std::string line;
    if (!bus_.ReadLine(&line, std::chrono::milliseconds(10000))) {
        SetRealError(error, "dbus-daemon gave no address");
        return false;
    }
    address_ = QStringLiteral("unix:path=") + QString::fromStdString(socket);
    const std::string bus_variable = "DBUS_SYSTEM_BUS_ADDRESS=" + address_.toStdString();

    if (!polkit_.Start({"env", bus_variable, "/usr/lib/polkit-1/polkitd", "--no-debug"}, false, error)) return false;
    if (!WaitForName("org.freedesktop.PolicyKit1", polkit_, error)) return false;

    // firewalld's configuration and log are copies of its own; its rules
    // live in its network namespace.
    fs::copy("/etc/firewalld", dir_ + "/etc-firewalld", fs::copy_options::recursive, ec);
    if (ec) {
        SetRealError(error, "cannot copy /etc/firewalld (package firewalld): " + ec.message());
        return false;
    }
    fs::create_directories(dir_ + "/etc-firewalld/services", ec);
    fs::copy_file(RIGSET_SOURCE_DIR "/packaging/firewall/rigset.xml", dir_ + "/etc-firewalld/services/rigset.xml", ec);
    if (ec) {
        SetRealError(error, "cannot copy rigset's firewalld service: " + ec.message());
        return false;
    }
    fs::create_directories(dir_ + "/log", ec);
    const std::string script = "mount --bind '" + dir_ + "/etc-firewalld' /etc/firewalld && mount --bind '" + dir_ +
                               "/log' /var/log && exec firewalld --nofork --nopid";
    std::vector<std::string> words = {"env", bus_variable};
    if (network_namespace_fd >= 0) {
        words.insert(
            words.end(),
            {"nsenter", "--net=/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(network_namespace_fd),
             "unshare", "--mount"});
    } else {
        words.insert(words.end(), {"unshare", "--net", "--mount"});
    }
    words.insert(words.end(), {"--propagation", "private", "--", "sh", "-c", script});
    if (!firewalld_.Start(words, false, error)) return false;
    if (!WaitForName("org.fedoraproject.FirewallD1", firewalld_, error)) return false;
    // It takes its name before its rules are in place: it says "running"
    // once they are.
    QDeadlineTimer deadline(kRealStartMs);
    while (!FirewallCmd({"--state"})) {
        if (deadline.hasExpired() || !firewalld_.Running()) {
            SetRealError(error, "firewalld did not reach its running state");
            return false;
        }
        QThread::msleep(100);
    }
    return true;
}

bool RealFirewalld::FirewallCmd(const std::vector<std::string>& words) const {
    std::vector<std::string> all = {"env", "DBUS_SYSTEM_BUS_ADDRESS=" + address_.toStdString(), "firewall-cmd"};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : all) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RealFirewalld::WaitForName(const char* name, ChildProcess& owner, std::string* error) {
    static int counter = 0;
    const QString connection = QStringLiteral("real-firewalld-%1").arg(++counter);
    bool owned = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address_, connection);
        QDeadlineTimer deadline(kRealStartMs);
        while (bus.isConnected() && !deadline.hasExpired() && owner.Running()) {
            if (bus.interface()->isServiceRegistered(QString::fromLatin1(name)).value()) {
                owned = true;
                break;
            }
            QThread::msleep(50);
        }
    }
    QDBusConnection::disconnectFromBus(connection);
    if (!owned) SetRealError(error, std::string(name) + " did not appear on the private system bus");
    return owned;
}

}  // namespace test_bus
