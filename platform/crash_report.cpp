#include "platform/crash_report.h"

#include "platform/paths.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kBacktraceFrames = 64;
constexpr std::size_t kMinAltStackSize = std::size_t{64} * 1024;

// Everything the handler reads is prepared here at install time: the handler
// itself never allocates, formats with stdio or computes a path.
char g_report_path[4096];
char g_fallback_path[4096];
char g_program_path[4096];
std::atomic<CrashFilter> g_filter{nullptr};
std::atomic<long> g_crashing_thread{0};

// Why std::terminate was called; set once, by the first thread that calls it.
char g_reason[1024];
std::atomic<long> g_reason_thread{0};
std::atomic<bool> g_reason_ready{false};

thread_local bool t_has_crash_stack = false;
// The alternate stack of the thread that installed the handler; never freed.
CrashStackGuard* g_installer_stack = nullptr;

static_assert(std::atomic<long>::is_always_lock_free, "the handler needs lock-free atomics");
static_assert(std::atomic<CrashFilter>::is_always_lock_free, "the handler needs lock-free atomics");

bool CopyText(char* dst, std::size_t capacity, const std::string& text) {
    if (text.size() >= capacity) return false;
    std::memcpy(dst, text.c_str(), text.size() + 1);
    return true;
}

// ---------------------------------------------------------------------------
// Async-signal-safe output: a small buffer in front of write(2), numbers
// formatted by hand.

class ReportWriter {
public:
    explicit ReportWriter(int fd) : fd_(fd) {}
    ~ReportWriter() { Flush(); }

    ReportWriter& Text(const char* s) {
        while (*s) Char(*s++);
        return *this;
    }
    ReportWriter& Char(char c) {
        if (used_ == sizeof buffer_) Flush();
        buffer_[used_++] = c;
        return *this;
    }
    ReportWriter& Dec(long long value) {
        unsigned long long magnitude =
            value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        if (value < 0) Char('-');
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (n > 0) Char(digits[--n]);
        return *this;
    }
    ReportWriter& Dec2(int value) {  // two digits, leading zero
        Char(static_cast<char>('0' + value / 10 % 10));
        return Char(static_cast<char>('0' + value % 10));
    }
    ReportWriter& Hex(std::uintptr_t value) {
        static const char kDigits[] = "0123456789abcdef";
        char digits[2 * sizeof value];
        int n = 0;
        do {
            digits[n++] = kDigits[value & 0xf];
            value >>= 4;
        } while (value != 0);
        Text("0x");
        while (n > 0) Char(digits[--n]);
        return *this;
    }
    void Flush() {
        WriteAll(fd_, buffer_, used_);
        used_ = 0;
    }

    static void WriteAll(int fd, const char* data, std::size_t size) {
        while (size > 0) {
            ssize_t n = write(fd, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    }

private:
    int fd_;
    char buffer_[512];
    std::size_t used_ = 0;
};

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "unknown signal";
    }
}

struct CodeText {
    int sig;  // 0: any signal
    int code;
    const char* text;
};

constexpr CodeText kCodeTexts[] = {
    {0, SI_USER, "SI_USER, sent with kill"},
    {0, SI_TKILL, "SI_TKILL, sent with tgkill, raise or abort"},
    {0, SI_QUEUE, "SI_QUEUE, sent with sigqueue"},
    {SIGSEGV, SEGV_MAPERR, "SEGV_MAPERR, address not mapped"},
    {SIGSEGV, SEGV_ACCERR, "SEGV_ACCERR, access not permitted"},
    {SIGBUS, BUS_ADRALN, "BUS_ADRALN, misaligned address"},
    {SIGBUS, BUS_ADRERR, "BUS_ADRERR, no such physical address"},
    {SIGBUS, BUS_OBJERR, "BUS_OBJERR, object-specific error"},
    {SIGFPE, FPE_INTDIV, "FPE_INTDIV, integer division by zero"},
    {SIGFPE, FPE_INTOVF, "FPE_INTOVF, integer overflow"},
    {SIGFPE, FPE_FLTDIV, "FPE_FLTDIV, floating-point division by zero"},
    {SIGFPE, FPE_FLTOVF, "FPE_FLTOVF, floating-point overflow"},
    {SIGFPE, FPE_FLTUND, "FPE_FLTUND, floating-point underflow"},
    {SIGFPE, FPE_FLTRES, "FPE_FLTRES, floating-point inexact result"},
    {SIGFPE, FPE_FLTINV, "FPE_FLTINV, invalid floating-point operation"},
    {SIGFPE, FPE_FLTSUB, "FPE_FLTSUB, subscript out of range"},
    {SIGILL, ILL_ILLOPC, "ILL_ILLOPC, illegal opcode"},
    {SIGILL, ILL_ILLOPN, "ILL_ILLOPN, illegal operand"},
    {SIGILL, ILL_ILLADR, "ILL_ILLADR, illegal addressing mode"},
    {SIGILL, ILL_ILLTRP, "ILL_ILLTRP, illegal trap"},
    {SIGILL, ILL_PRVOPC, "ILL_PRVOPC, privileged opcode"},
    {SIGILL, ILL_PRVREG, "ILL_PRVREG, privileged register"},
    {SIGILL, ILL_COPROC, "ILL_COPROC, coprocessor error"},
    {SIGILL, ILL_BADSTK, "ILL_BADSTK, internal stack error"},
};

const char* CodeName(int sig, int code) {
    for (const CodeText& entry : kCodeTexts)
        if ((entry.sig == 0 || entry.sig == sig) && entry.code == code) return entry.text;
    return "other";
}

// "YYYY-MM-DD hh:mm:ss UTC" from the realtime clock, without localtime/gmtime.
void WriteTime(ReportWriter& out) {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
        out.Text("unknown");
        return;
    }
    long long secs = now.tv_sec;
    long long days = secs / 86400;
    long long rest = secs % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date from a day count (proleptic Gregorian calendar).
    long long z = days + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    out.Dec(year).Char('-').Dec2(month).Char('-').Dec2(day).Char(' ');
    out.Dec2(static_cast<int>(rest / 3600)).Char(':').Dec2(static_cast<int>(rest / 60 % 60));
    out.Char(':').Dec2(static_cast<int>(rest % 60)).Text(" UTC");
}

void CopyMemoryMap(int out_fd) {
    int in = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (in < 0) return;
    char chunk[4096];
    for (;;) {
        ssize_t n = read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        ReportWriter::WriteAll(out_fd, chunk, static_cast<std::size_t>(n));
    }
    close(in);
}

// Ends the process with the default action of `sig`. Runs inside the handler,
// where `sig` is blocked: it is raised (and stays pending) and then unblocked.
[[noreturn]] void EndWithDefaultAction(int sig) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    // Inside a crash handler nothing is left to do when these fail; the
    // _exit below still ends the process.
    (void)sigaction(sig, &dfl, nullptr);
    raise(sig);  // NOLINT(concurrency-mt-unsafe,cert-err33-c): async-signal-safe; see above
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    _exit(128 + sig);  // not reached: the default action of every crash signal ends the process
}

void OnCrashSignal(int sig, siginfo_t* info, void*) {
    const long tid = CurrentThreadId();
    long owner = 0;
    if (g_crashing_thread.compare_exchange_strong(owner, tid)) {
        CrashEvent event;
        event.signal = sig;
        event.thread_id = tid;
        if (info) {
            event.code = info->si_code;
            if (info->si_code <= 0) {
                event.sent_by_process = true;
                event.sender_pid = info->si_pid;
            } else if (sig != SIGABRT) {
                event.fault_address = info->si_addr;
            }
        }
        if (g_reason_thread.load() == tid && g_reason_ready.load()) event.reason = g_reason;
        if (CrashFilter filter = g_filter.load()) filter(event);
    } else if (owner != tid) {
        // Another thread is writing its report and ends the process when done.
        for (;;) pause();
    }
    EndWithDefaultAction(sig);
}

std::string DescribeTermination() {
    std::exception_ptr current = std::current_exception();
    if (!current) return "std::terminate called without an active exception";
    std::string type = "unknown type";
    if (const std::type_info* info = abi::__cxa_current_exception_type()) {
        int status = 0;
        char* readable = abi::__cxa_demangle(info->name(), nullptr, nullptr, &status);
        type = (status == 0 && readable) ? readable : info->name();
        std::free(readable);
    }
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return "uncaught exception of type " + type + ": " + e.what();
    } catch (...) {
        return "uncaught exception of type " + type;
    }
}

[[noreturn]] void OnTerminate() {
    long none = 0;
    if (g_reason_thread.compare_exchange_strong(none, CurrentThreadId())) {
        try {
            std::string text = DescribeTermination();
            std::size_t n = std::min(text.size(), sizeof g_reason - 1);
            // One line in the report, whatever the exception's text holds.
            for (std::size_t i = 0; i < n; ++i) {
                const auto c = static_cast<unsigned char>(text[i]);
                g_reason[i] = c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c);
            }
            g_reason[n] = '\0';
        } catch (...) {
            CopyText(g_reason, sizeof g_reason, "std::terminate called");
        }
        g_reason_ready.store(true);
    }
    std::abort();  // SIGABRT: the signal handler writes the report
}

std::size_t AltStackSize() {
    long suggested = sysconf(_SC_SIGSTKSZ);
    std::size_t size =
        std::max<std::size_t>(kMinAltStackSize, suggested > 0 ? 4 * static_cast<std::size_t>(suggested) : 0);
    std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (size + page - 1) / page * page;
}

// A new report file at `path`, or -1. A fresh file replaces an older report
// (and a link planted in its place, whose target is never opened). Anything
// else there (a named pipe, a device, a folder) is left as it is. Only a new
// file is opened: whatever has taken the place meanwhile is never opened, so
// nothing can make the handler wait.
int CreateReportFile(const char* path) {
    if (path[0] == '\0') return -1;
    struct stat st {};
    if (lstat(path, &st) == 0) {
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return -1;
        unlink(path);
    }
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
}

// Makes the folders above the file `path` that are missing, one level after
// the other (mkdir is async-signal-safe); a level that cannot be made is left
// for the file's creation to fail on.
void MakeFoldersOf(const char* path) {
    char folder[sizeof g_fallback_path];
    const std::size_t length = std::strlen(path);
    if (length >= sizeof folder) return;
    std::memcpy(folder, path, length + 1);
    for (std::size_t i = 1; i < length; ++i) {
        if (folder[i] != '/') continue;
        folder[i] = '\0';
        (void)mkdir(folder, 0777);
        folder[i] = '/';
    }
}

}  // namespace

long CurrentThreadId() { return static_cast<long>(gettid()); }

void WriteCrashReport(const CrashEvent& event) {
    int fd = CreateReportFile(g_report_path);
    if (fd < 0 && g_fallback_path[0] != '\0' && std::strcmp(g_fallback_path, g_report_path) != 0) {
        MakeFoldersOf(g_fallback_path);
        fd = CreateReportFile(g_fallback_path);
    }
    if (fd < 0) return;
    {
        ReportWriter out(fd);
        out.Text("rigset crash report\n");
        out.Text("time: ");
        WriteTime(out);
        out.Text("\nprogram: ").Text(g_program_path[0] ? g_program_path : "unknown");
        const long pid = getpid();
        out.Text("\nprocess: ").Dec(pid);
        char name[17] = {};
        if (prctl(PR_GET_NAME, name, 0, 0, 0) != 0) name[0] = '\0';
        out.Text("\nthread: ").Dec(event.thread_id).Text(" \"").Text(name).Text("\"");
        out.Text(event.thread_id == pid ? " (main thread)" : " (not the main thread)");
        out.Text("\nsignal: ").Dec(event.signal).Text(" (").Text(SignalName(event.signal)).Text(")");
        out.Text("\ncode: ").Dec(event.code).Text(" (").Text(CodeName(event.signal, event.code)).Text(")");
        out.Text("\nfault address: ");
        if (event.sent_by_process) {
            out.Text("none (sent by process ").Dec(event.sender_pid).Text(")");
        } else if (event.signal == SIGABRT) {
            out.Text("none");
        } else {
            out.Hex(reinterpret_cast<std::uintptr_t>(event.fault_address));
        }
        if (event.reason) out.Text("\nreason: ").Text(event.reason);
        out.Text("\n\nbacktrace:\n");
        out.Flush();
        void* frames[kBacktraceFrames];
        int depth = backtrace(frames, kBacktraceFrames);
        backtrace_symbols_fd(frames, depth, fd);
        out.Text("\nmemory map:\n");
        out.Flush();
        CopyMemoryMap(fd);
    }
    close(fd);
}

bool InstallCrashHandler(const std::filesystem::path& report_path, const std::filesystem::path& fallback_path,
                         CrashFilter filter) {
    if (report_path.empty() || !CopyText(g_report_path, sizeof g_report_path, report_path.native()) ||
        !CopyText(g_fallback_path, sizeof g_fallback_path, fallback_path.native()))
        return false;
    if (!CopyText(g_program_path, sizeof g_program_path, ProgramPath().native())) g_program_path[0] = '\0';
    g_filter.store(filter);

    // backtrace() loads the unwinder on its first call: do that now, not in
    // the handler.
    void* warm_up[2];
    (void)backtrace(warm_up, 2);

    // The calling thread keeps its alternate stack for the rest of the process.
    if (!t_has_crash_stack) g_installer_stack = new CrashStackGuard();

    struct sigaction action {};
    action.sa_sigaction = &OnCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kCrashSignals) sigaddset(&action.sa_mask, sig);
    bool ok = true;
    for (int sig : kCrashSignals) ok = sigaction(sig, &action, nullptr) == 0 && ok;
    std::set_terminate(&OnTerminate);
    return ok;
}

CrashStackGuard::CrashStackGuard() {
    if (t_has_crash_stack) return;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = AltStackSize();
    void* mapping = mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) return;
    // The lowest page stays inaccessible: an overrun of the handler faults
    // instead of writing over other memory.
    (void)mprotect(mapping, page, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(mapping) + page;
    stack.ss_size = size;
    stack_t previous{};
    if (sigaltstack(&stack, &previous) != 0) {
        munmap(mapping, size + page);
        return;
    }
    mapping_ = mapping;
    mapping_size_ = size + page;
    previous_sp_ = previous.ss_sp;
    previous_size_ = previous.ss_size;
    previous_flags_ = previous.ss_flags;
    t_has_crash_stack = true;
}

CrashStackGuard::~CrashStackGuard() {
    if (!mapping_) return;
    stack_t previous{};
    previous.ss_sp = previous_sp_;
    previous.ss_size = previous_size_;
    previous.ss_flags = previous_flags_ & SS_DISABLE;
    if (sigaltstack(&previous, nullptr) != 0) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        (void)sigaltstack(&off, nullptr);
    }
    munmap(mapping_, mapping_size_);
    t_has_crash_stack = false;
}

}  // namespace platform
