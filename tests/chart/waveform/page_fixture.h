#pragma once

// The recording page on its own, with the test as its window: the test
// calls the page's hooks as the window would (the connection hooks, the
// telegram feed, timer 2's chart requests) and answers its boxes.

#include "chart/waveform/tab_sub_dialog_chart_static.h"
#include "device/link/modbus_base.h"
#include "discovery/connection_info.h"
#include "platform/qt/message_box.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace waveform_test {

// Processes events until `done` holds or `timeout` passes.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30));

// The boxes a test saw, answered from a list (then OK).
class BoxLog {
public:
    std::vector<platform::BoxRequest> Boxes() const;
    void Answer(platform::BoxResult result);
    platform::BoxResult Take(const platform::BoxRequest& request);

private:
    mutable std::mutex mutex_;
    std::vector<platform::BoxRequest> boxes_;
    std::vector<platform::BoxResult> answers_;
};

class RecordingPageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds, shows and connects a page of this table type and language.
    void MakePage(int table_type, int language = 1);
    // One telegram through the feed, as the window's cycle hands it over.
    void FeedTelegram(std::uint32_t index, int result = 306);
    // Runs a chart request when one waits, as the window's timer 2 does.
    void Timer2();
    // Waits for the worker's idle state with every request carried out.
    bool Settle();
    // Records `channel` for `seconds` from running index `first`; true when
    // the channel then holds the recording and its chart request is done.
    bool Record(int channel, int seconds, std::uint32_t first = 1000);
    // The same with the running indices the device sends; the recording
    // must complete with the last of them.
    bool RecordSequence(int channel, int seconds, const std::vector<std::uint32_t>& indices);
    // Selects a duration entry as the user does.
    void ChooseDuration(int seconds);
    // Y values of a series.
    std::vector<double> SeriesY(int channel, int trace) const;
    std::vector<double> SeriesX(int channel, int trace) const;

    ConnectionInfo info_;
    modbus_base link_;
    std::unique_ptr<TAB_SUB_DIALOG_CHART_STATIC> page_;
    std::shared_ptr<BoxLog> boxes_ = std::make_shared<BoxLog>();
    std::unique_ptr<platform::ScopedMessageBoxScript> script_;
};

}  // namespace waveform_test
