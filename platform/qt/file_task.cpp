#include "platform/qt/file_task.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<int> g_pending{0};
}  // namespace

namespace file_task_detail {
void Started() { g_pending.fetch_add(1); }
void Ended() { g_pending.fetch_sub(1); }
}  // namespace file_task_detail

int PendingFileTasks() { return g_pending.load(); }

}  // namespace platform
