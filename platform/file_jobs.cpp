#include "platform/file_jobs.h"

#include "platform/worker.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>

namespace platform {

namespace {

using Job = std::function<void(StopToken)>;

struct Jobs {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;  // threads started and not yet ended
    // Per lane its jobs in order; the front one is the one running.
    std::map<std::string, std::deque<Job>> lanes;
    StopSource stop;
    bool ended = false;        // EndFileJobs has run
    bool end_at_exit = false;  // the exit's call is registered
};

// How long an exit without EndFileJobs waits for the jobs.
constexpr std::chrono::milliseconds kExitBound{3000};

// Never freed: a thread cut off at the program's end still finds it.
Jobs& State() {
    static Jobs* const jobs = new Jobs;
    return *jobs;
}

// Runs the lane's jobs until it is empty.
void RunLane(const std::string& lane, const StopToken& stop) {
    Jobs& s = State();
    for (;;) {
        Job job;
        {
            std::lock_guard lock(s.mutex);
            // The emptied front stays until the job ended: it marks the lane
            // as served.
            job = std::move(s.lanes[lane].front());
        }
        job(stop);
        job = nullptr;
        std::lock_guard lock(s.mutex);
        auto it = s.lanes.find(lane);
        it->second.pop_front();
        if (it->second.empty()) {
            s.lanes.erase(it);
            return;
        }
    }
}

void EndAtExit() { EndFileJobs(kExitBound); }

}  // namespace

void RunFileJob(std::string lane, std::function<void(StopToken)> job) {
    Jobs& s = State();
    StopToken stop;
    Job own;  // the thread's job, when it serves no lane
    {
        std::lock_guard lock(s.mutex);
        if (lane.empty()) {
            own = std::move(job);
        } else {
            std::deque<Job>& queue = s.lanes[lane];
            queue.push_back(std::move(job));
            // The lane's thread takes it after the jobs before it.
            if (queue.size() > 1) return;
        }
        ++s.running;
        stop = s.stop.get_token();
        // Registered after the statics that a job's hand-over uses were
        // made, so it runs before they go.
        if (!s.end_at_exit) {
            s.end_at_exit = true;
            (void)std::atexit(EndAtExit);
        }
    }
    Worker worker;
    worker.Start([lane = std::move(lane), job = std::move(own), stop](StopToken) mutable {
        if (lane.empty()) {
            job(stop);
            job = nullptr;
        } else {
            RunLane(lane, stop);
        }
        Jobs& state = State();
        std::lock_guard lock(state.mutex);
        --state.running;
        state.idle.notify_all();
    });
    // Nobody joins it: the process owns it, and the state it uses.
    worker.Detach();
}

bool WaitForFileJobs(std::chrono::milliseconds limit) {
    Jobs& s = State();
    std::unique_lock lock(s.mutex);
    return s.idle.wait_for(lock, limit, [&s] { return s.running == 0; });
}

void EndFileJobs(std::chrono::milliseconds limit) {
    Jobs& s = State();
    {
        std::unique_lock lock(s.mutex);
        if (s.ended) return;
        (void)s.idle.wait_for(lock, limit, [&s] { return s.running == 0; });
        s.ended = true;
    }
    s.stop.request_stop();
}

bool RunUnlessEnded(const std::function<void()>& step) {
    Jobs& s = State();
    std::lock_guard lock(s.mutex);
    if (s.ended) return false;
    step();
    return true;
}

}  // namespace platform
