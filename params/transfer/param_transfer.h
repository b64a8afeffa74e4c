#pragma once

// The parameter page's work with the device: building the table from the
// register image, reading the parameter blocks again, and the six requests
// (Upload, Save, Upload & Save, Factory Reset, Read, Reboot) with their
// boxes. Everything here except the click-side calls (Raise, PrepareUpload)
// runs on the owning window's communication thread; what it shows goes
// through a ParamSheet, which the page implements on its widgets.
//
// An upload writes the values that the click checked and copied, never the
// texts of the moment. It writes nothing unless every block of the type was
// read successfully since the connection or the last write (a stale block is
// read first); every block is written, whatever became of the ones before
// it, success means every block wrote its full count, and the values are
// read back. The rows of a block whose write failed keep the user's set
// values, so that the next upload sends them; only their current values are
// read again. A device that refused blocks is named by the parameters it
// refused; a lost link is reported as such. A save is sent after an upload
// only when every write and the read-back succeeded. After a write or a
// command, failed or not, the table is read again, so that it shows what the
// device holds.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/frame/page_hooks.h"
#include "platform/language.h"
#include "platform/box_request.h"
#include "platform/stop.h"

class modbus_base;
class ParamTableModel;

namespace params {

// The model cells of one row as the table shows them (12 columns).
using ShownRow = std::array<std::string, 12>;

// What a read shows in one row: its texts unchanged (read-only rows, rows
// outside the blocks), the device's value in both value cells, or nothing in
// either, marked, when a register of the row could not be read. After an
// upload whose write of the row's block failed, the set value stays and only
// the current value is shown (or emptied and marked).
struct ReadRow {
    enum class Kind { Keep, Value, Unread };
    Kind kind = Kind::Keep;
    std::string text;
    bool keepSetValue = false;
};

// What the transfer needs of the page's widgets. Every call comes from the
// communication thread and returns false (or Cancelled) when the window's
// stop ended the wait.
class ParamSheet {
public:
    virtual ~ParamSheet() = default;
    virtual platform::BoxResult ShowBox(platform::StopToken stop, const platform::BoxRequest& request) = 0;
    // Sets the grid up for a new table (row trait, label column, the columns
    // with these headings and widths) and hides it.
    virtual bool PrepareTable(platform::StopToken stop, const std::vector<std::string>& headings,
                              const std::vector<int>& widths) = 0;
    // Inserts one list row per model row, sizes the columns, shows the grid,
    // marks the changed rows and puts the focus on the last row.
    virtual bool ShowTable(platform::StopToken stop, const std::vector<ShownRow>& rows) = 0;
    // A read: SetValue and CurrentValue of each row as the row says; then
    // the changed and the unread rows are marked and the focus row kept.
    virtual bool ShowReadValues(platform::StopToken stop, const std::vector<ReadRow>& rows) = 0;
    // While a request is served the page takes no edits, imports or exports.
    virtual bool SetServiceRunning(platform::StopToken stop, bool running) = 0;
};

class ParamTransfer {
public:
    using Request = device::ParamPageHooks::Request;
    using Sleeper = std::function<bool(platform::StopToken, std::chrono::milliseconds)>;

    ParamTransfer(ParamTableModel& model, ParamSheet& sheet);

    // Set once when the page's texts are applied (UI thread).
    void SetLanguage(::Language language) { language_.store(language); }
    ::Language Language() const { return language_.load(); }
    int TableType() const { return tableType_.load(); }
    bool TableFilled() const { return tableFilled_.load(); }

    // The 200 ms waits of the command register (tests make them short).
    void SetSleeper(Sleeper sleeper) { sleep_ = std::move(sleeper); }

    // Requests: raised by a click, claimed by the service.
    bool IsRequested(Request request) const;
    void Raise(Request request);
    // Upload and Upload & Save keep the values their click checked; the
    // service writes from that copy.
    void PrepareUpload(Request request, std::vector<std::optional<std::int32_t>> values);

    // comm: the first successful connection builds the table.
    void FillTable(modbus_base& link, platform::StopToken stop);
    // comm: reads every block of the type into the image and shows the rows
    // whose blocks arrived; the rows of a block that did not arrive are shown
    // unread. True when every block was read.
    bool ReadCurrentValues(modbus_base& link, platform::StopToken stop);
    // comm: the same, and a box tells the user when the table was filled but
    // the read is incomplete.
    void ReadAndReport(modbus_base& link, platform::StopToken stop);
    // comm: the link is lost; the image no longer counts as read.
    void ConnectionLost();
    // comm: serves the request when this thread claims its flag.
    void Serve(Request request, modbus_base& link, platform::StopToken stop);
    // Whether the last request served went through whole: a confirmed
    // upload, save, factory reset or reboot that the device took, a read of
    // every block. False after a refusal, a failure or a "No".
    bool LastServeSucceeded() const { return lastSucceeded_.load(); }
    // The blocks that the last upload wrote with their full count so far
    // (0 before its first write): how far an upload that was cut off got.
    int BlocksWritten() const { return blocksWritten_.load(); }
    // The question a request asks before it writes (none for Read).
    struct Question {
        std::string caption;
        std::string text;
    };
    static Question ConfirmQuestion(Request request, ::Language language);
    // The text of a lost or failed link, as the page's boxes give it.
    static std::string ConnectionErrorText(::Language language);

private:
    platform::BoxResult Show(platform::StopToken stop, const std::string& caption, const std::string& text,
                             platform::BoxButtons buttons);
    bool Confirm(platform::StopToken stop, Request request);
    void Tell(platform::StopToken stop, const char* captionEn, const char* captionZh, const char* textEn,
              const char* textZh);
    std::string Text(const char* english, const char* chinese) const;

    void DoUpload(modbus_base& link, platform::StopToken stop);
    void DoSave(modbus_base& link, platform::StopToken stop);
    void DoUploadAndSave(modbus_base& link, platform::StopToken stop);
    // Upload and Upload & Save: confirmation, the checked values written,
    // the table read back, for Upload & Save the save command, and one
    // result box.
    void Upload(Request request, modbus_base& link, platform::StopToken stop);
    void DoFactoryReset(modbus_base& link, platform::StopToken stop);
    void DoRead(modbus_base& link, platform::StopToken stop);
    void DoReboot(modbus_base& link, platform::StopToken stop);

    // What became of one block's write.
    enum class BlockWrite { Written, Refused, Failed };

    // Reads every block into the image and shows the rows as ReadCurrentValues
    // says; a row with a register in a block marked in `keepSetValues` keeps
    // its set value. True when every block was read.
    bool ReadAndShow(modbus_base& link, platform::StopToken stop, const std::vector<bool>& keepSetValues);
    // Reads the blocks that were not read since the last write; true when
    // every block is read.
    bool RefreshStaleBlocks(modbus_base& link);
    // Stores the checked values (nothing: the row keeps its image words)
    // into the image: 1, or -1 while the table is not filled.
    int StoreSetValues(modbus_base& link, const std::vector<std::optional<std::int32_t>>& values);
    // Writes every block of the type from the image, in order, whatever the
    // earlier blocks' results: per block, whether it wrote its full count,
    // the device refused it with an exception, or it failed otherwise.
    std::vector<BlockWrite> WriteBlocks(modbus_base& link);
    // The failure text of an upload whose only failures are refused blocks:
    // the parameters of the refused blocks, by the numbers the table shows.
    std::string RefusedText(const std::vector<BlockWrite>& writes) const;
    // 0, a pause, then the code, on the command register; true when both
    // writes went through.
    bool SendCommand(modbus_base& link, platform::StopToken stop, std::uint16_t code);
    void MarkAllStale();
    std::optional<std::vector<std::optional<std::int32_t>>> TakeUpload(Request request);

    ParamTableModel& model_;
    ParamSheet& sheet_;
    Sleeper sleep_;
    std::atomic<::Language> language_{::Language::Chinese};
    std::atomic<int> tableType_{0};
    std::atomic<bool> tableFilled_{false};
    std::atomic<bool> lastSucceeded_{false};
    std::atomic<int> blocksWritten_{0};
    std::array<std::atomic<int>, 6> requests_{};

    std::mutex mutex_;  // guards the two fields below
    std::array<std::optional<std::vector<std::optional<std::int32_t>>>, 2> uploads_;
    std::vector<bool> blockRead_;  // per block of the type: read since the last write
};

}  // namespace params
