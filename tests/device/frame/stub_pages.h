#pragma once

// Pages that record every call the window makes on them, for the frame's
// tests. Calls come from the user-interface and the communication thread;
// the log is guarded.

#include "device/frame/page_hooks.h"
#include "device/link/modbus_base.h"

#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace frame_test {

class CallLog {
public:
    void Add(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    std::vector<std::string> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    int Count(const std::string& call) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& c : calls_) n += c == call;
        return n;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

class StubParamPage : public QWidget, public device::ParamPageHooks {
public:
    explicit StubParamPage(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    QWidget* PageWidget() override { return this; }
    void SetConnectionInfo(const ConnectionInfo* info) override { info_ = info; }
    void ApplyPageTexts(int table_type) override { log_->Add("param.ApplyPageTexts " + std::to_string(table_type)); }
    bool TableFilled() const override { return filled_.load(); }
    void FillTable(modbus_base& link, platform::StopToken) override {
        // What the full read left in the image for the parameter area.
        first_value_ = link.Register(modbus_base::HoldingEntry(50));
        filled_ = true;
        log_->Add("param.FillTable");
    }
    void ReadCurrentValues(modbus_base&, platform::StopToken) override { log_->Add("param.ReadCurrentValues"); }
    void EnableButtons(platform::StopToken) override { log_->Add("param.EnableButtons"); }
    void DisableButtons(platform::StopToken) override { log_->Add("param.DisableButtons"); }
    bool IsRequested(Request r) const override { return flags_[static_cast<size_t>(r)].load() != 0; }
    void Raise(Request r) override { flags_[static_cast<size_t>(r)].store(1); }
    void Serve(Request r, modbus_base&, platform::StopToken) override {
        if (flags_[static_cast<size_t>(r)].exchange(0)) log_->Add("param.Serve " + std::to_string(static_cast<int>(r)));
    }
    const ConnectionInfo* Info() const { return info_; }
    std::uint16_t FirstValue() const { return first_value_.load(); }

private:
    std::shared_ptr<CallLog> log_;
    const ConnectionInfo* info_ = nullptr;
    std::atomic<bool> filled_{false};
    std::atomic<std::uint16_t> first_value_{0};
    std::array<std::atomic<int>, 6> flags_{};
};

class StubRecordingPage : public QWidget, public device::RecordingPageHooks {
public:
    explicit StubRecordingPage(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    QWidget* PageWidget() override { return this; }
    void SetConnectionInfo(const ConnectionInfo*) override {}
    void ApplyPageTexts(int table_type) override {
        log_->Add("recording.ApplyPageTexts " + std::to_string(table_type));
    }
    State RecordingState() const override { return state_.load(); }
    void FillTraceList(platform::StopToken) override { log_->Add("recording.FillTraceList"); }
    void OnDeviceConnected(platform::StopToken) override { log_->Add("recording.OnDeviceConnected"); }
    void OnDeviceDisconnected(platform::StopToken) override { log_->Add("recording.OnDeviceDisconnected"); }
    void OnCommCycle(modbus_base& link, int result) override {
        // Header word 2, low half in register 104.
        const std::uint32_t low = link.Register(modbus_base::InputEntry(104));
        const std::uint32_t high = link.Register(modbus_base::InputEntry(105));
        last_index_ = low | high << 16;
        last_result_ = result;
        log_->Add("recording.OnCommCycle");
        if (stop_after_one_) state_ = State::kIdle;
    }
    void ProcessChartRequest() override {
        log_->Add("recording.ProcessChartRequest");
        state_ = State::kIdle;
    }
    void UpdateCursorReadout() override { ++cursor_readouts_; }
    void OnCancel() override { log_->Add("recording.OnCancel"); }

    void SetState(State state, bool stop_after_one = false) {
        stop_after_one_ = stop_after_one;
        state_ = state;
    }
    std::uint32_t LastIndex() const { return last_index_.load(); }
    int LastResult() const { return last_result_.load(); }
    int CursorReadouts() const { return cursor_readouts_.load(); }

private:
    std::shared_ptr<CallLog> log_;
    std::atomic<State> state_{State::kIdle};
    std::atomic<bool> stop_after_one_{false};
    std::atomic<std::uint32_t> last_index_{0};
    std::atomic<int> last_result_{0};
    std::atomic<int> cursor_readouts_{0};
};

class StubFirmwarePage : public QWidget, public device::FirmwarePageHooks {
public:
    explicit StubFirmwarePage(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    QWidget* PageWidget() override { return this; }
    void SetConnectionInfo(const ConnectionInfo*) override {}
    void SetAdapterTable(const hostnet::AdapterTable* adapters) override { adapters_ = adapters; }
    void ApplyPageTexts() override { log_->Add("firmware.ApplyPageTexts"); }
    void EnableAdminMode() override { log_->Add("firmware.EnableAdminMode"); }
    void Serve(Transfer t, platform::StopToken) override {
        if (flags_[static_cast<size_t>(t)].exchange(0))
            log_->Add("firmware.Serve " + std::to_string(static_cast<int>(t)));
    }
    void OnCancel() override { log_->Add("firmware.OnCancel"); }
    void Request(Transfer t) { flags_[static_cast<size_t>(t)].store(1); }
    const hostnet::AdapterTable* Adapters() const { return adapters_; }

private:
    std::shared_ptr<CallLog> log_;
    const hostnet::AdapterTable* adapters_ = nullptr;
    std::array<std::atomic<int>, 2> flags_{};
};

class StubProcessDataPage : public QWidget, public device::ProcessDataPageHooks {
public:
    explicit StubProcessDataPage(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    QWidget* PageWidget() override { return this; }
    void ApplyPageTexts() override { log_->Add("process.ApplyPageTexts"); }
    void CopyRegisters(modbus_base&) override {
        if (log_copies_) log_->Add("process.CopyRegisters");
        ++copies_;
    }
    void OnCancel() override { log_->Add("process.OnCancel"); }
    int Copies() const { return copies_.load(); }
    void LogCopies(bool on) { log_copies_ = on; }

private:
    std::shared_ptr<CallLog> log_;
    std::atomic<int> copies_{0};
    std::atomic<bool> log_copies_{false};
};

}  // namespace frame_test
