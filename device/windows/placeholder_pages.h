#pragma once

// Small pages that stand in for the parameter, recording, firmware and
// process-data pages until those are built: each shows its name, keeps its
// request flags and serves a request by claiming it and doing nothing.

#include "device/frame/page_hooks.h"

#include <QWidget>
#include <array>
#include <atomic>

namespace device {

class PlaceholderParamPage : public QWidget, public ParamPageHooks {
public:
    PlaceholderParamPage();
    QWidget* PageWidget() override { return this; }
    void SetConnectionInfo(const ConnectionInfo* info) override { info_ = info; }
    void ApplyPageTexts(int table_type) override { table_type_ = table_type; }
    bool TableFilled() const override { return filled_.load(); }
    void FillTable(modbus_base& link, std::stop_token stop) override;
    void ReadCurrentValues(modbus_base&, std::stop_token) override {}
    void EnableButtons(std::stop_token stop) override;
    void DisableButtons(std::stop_token stop) override;
    bool IsRequested(Request request) const override;
    void Raise(Request request) override;
    void Serve(Request request, modbus_base& link, std::stop_token stop) override;

private:
    const ConnectionInfo* info_ = nullptr;
    int table_type_ = 0;
    std::atomic<bool> filled_{false};
    std::array<std::atomic<int>, 6> requests_{};
};

class PlaceholderRecordingPage : public QWidget, public RecordingPageHooks {
public:
    PlaceholderRecordingPage();
    QWidget* PageWidget() override { return this; }
    void SetConnectionInfo(const ConnectionInfo*) override {}
    void ApplyPageTexts(int) override {}
    int RecordingState() const override { return 0; }
    void FillTraceList(std::stop_token) override {}
    void OnDeviceConnected(std::stop_token) override {}
    void OnDeviceDisconnected(std::stop_token) override {}
    void OnCommCycle(modbus_base&, int) override {}
    void ProcessChartRequest() override {}
    void UpdateCursorReadout() override {}
    void OnCancel() override {}
};

class PlaceholderFirmwarePage : public QWidget, public FirmwarePageHooks {
public:
    PlaceholderFirmwarePage();
    QWidget* PageWidget() override { return this; }
    void SetConnectionInfo(const ConnectionInfo*) override {}
    void SetAdapterTable(const hostnet::AdapterTable*) override {}
    void ApplyPageTexts() override {}
    void EnableAdminMode() override { admin_mode_ = true; }
    void Serve(Transfer transfer, std::stop_token stop) override;
    void OnCancel() override {}
    void Request(Transfer transfer) { requests_[static_cast<size_t>(transfer)].store(1); }
    bool AdminMode() const { return admin_mode_; }

private:
    std::array<std::atomic<int>, 2> requests_{};
    bool admin_mode_ = false;
};

class PlaceholderProcessDataPage : public QWidget, public ProcessDataPageHooks {
public:
    PlaceholderProcessDataPage();
    QWidget* PageWidget() override { return this; }
    void ApplyPageTexts() override {}
    void CopyRegisters(modbus_base&) override {}
    void OnCancel() override {}
};

}  // namespace device
