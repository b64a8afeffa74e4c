#pragma once

// What a debug window and its tab pages know of each other.
//
// A window calls its pages only at fixed points, through the interfaces
// below; a page learns about its window only through what these calls pass
// (the link, a read result, the TableType) and the pointer to the window's
// own ConnectionInfo copy. Each page is built and tested on its own with a
// stand-in window.
//
// Threads:
// - "UI" calls run on the user-interface thread.
// - "comm" calls run on the window's communication thread. They may talk to
//   the device through the link they are given, but touch no widget: every
//   widget step (a box, enabling a control, filling a grid) goes through
//   platform::RunOnUiThread / CallOnUiThread with the `stop` token passed in,
//   so that a closing window cancels it at once. A cancelled box counts as
//   "No".
// - Request flags are atomics: a button sets one on the UI thread, the thread
//   that serves it claims it with an exchange, so no request is served twice.
//
// Ownership: the window owns each page through its hook interface and
// frees it on closing, after its communication thread and the page's own
// worker have been joined. PageWidget() is the widget the window puts on its
// tab control; it lives as long as the page (a page is usually its own
// widget) and is deleted with it.
//
// Register words: parameters keep a 32-bit value high half first (register
// PN high, PN + 1 low); a waveform telegram (input registers 100 to 405) keeps
// each 32-bit word low half first (register 100 + 2k low, 101 + 2k high).

#include "platform/stop.h"

class QWidget;
class modbus_base;
struct ConnectionInfo;
namespace hostnet {
class AdapterTable;
}

namespace device {

// The parameter page (every window).
class ParamPageHooks {
public:
    // The six requests, raised by the page's buttons (Read also by the
    // encoder window when its single-turn origin offset changes).
    enum class Request { Upload, Save, UploadAndSave, FactoryReset, Read, Reboot };

    virtual ~ParamPageHooks() = default;

    virtual QWidget* PageWidget() = 0;
    // UI: the window's ConnectionInfo copy, which outlives the page's use of it.
    virtual void SetConnectionInfo(const ConnectionInfo* info) = 0;
    // UI, once after the page exists: language from the copy, the grid in
    // parameter mode with this TableType.
    virtual void ApplyPageTexts(int table_type) = 0;

    // Any thread: set at the end of a successful FillTable.
    virtual bool TableFilled() const = 0;
    // comm, first successful connection: builds the table from the image
    // that the window's full read has just filled.
    virtual void FillTable(modbus_base& link, platform::StopToken stop) = 0;
    // comm, later connections: re-reads the page's blocks.
    virtual void ReadCurrentValues(modbus_base& link, platform::StopToken stop) = 0;
    // comm: end of every connection attempt / every loss of the link.
    virtual void EnableButtons(platform::StopToken stop) = 0;
    virtual void DisableButtons(platform::StopToken stop) = 0;

    // Any thread.
    virtual bool IsRequested(Request request) const = 0;
    virtual void Raise(Request request) = 0;
    // comm: serves the request when its flag is set (DoUpload, DoSave, ...);
    // does nothing otherwise.
    virtual void Serve(Request request, modbus_base& link, platform::StopToken stop) = 0;
};

// The waveform recording page (encoder and motor-driver windows).
class RecordingPageHooks {
public:
    // The page's recording state. The page's worker, the window's
    // communication thread and its timer hand the page over to each other by
    // it; the window looks at kChartRequest (its timer 2 runs the request) and
    // kRecording (its communication thread reads and feeds telegrams).
    enum class State : int {
        kIdle = 0,          // the worker watches the controls
        kStart = 1,         // a recording is to start
        kChartRequest = 2,  // a chart request waits for the window's timer 2
        kRecording = 3,     // the page waits for telegrams
        kComplete = 4,      // enough telegrams arrived: the worker unpacks them
    };

    virtual ~RecordingPageHooks() = default;

    virtual QWidget* PageWidget() = 0;
    virtual void SetConnectionInfo(const ConnectionInfo* info) = 0;  // UI
    virtual void ApplyPageTexts(int table_type) = 0;                 // UI
    virtual State RecordingState() const = 0;                        // any

    virtual void FillTraceList(platform::StopToken stop) = 0;         // comm, first connection
    virtual void OnDeviceConnected(platform::StopToken stop) = 0;     // comm
    virtual void OnDeviceDisconnected(platform::StopToken stop) = 0;  // comm
    // comm, while RecordingState is kRecording, after the window's three telegram
    // reads into image entries 100 to 405; `result` is the last read's.
    // Touches no widget.
    virtual void OnCommCycle(modbus_base& link, int result) = 0;

    virtual void ProcessChartRequest() = 0;  // UI, timer 2 while RecordingState is kChartRequest
    virtual void UpdateCursorReadout() = 0;  // UI, encoder's timer 1: the page's own cross-hair cursor
    // UI, closing: stops and joins the page's worker. Called before the
    // window frees anything the page could still use.
    virtual void OnCancel() = 0;
};

// The firmware page (every window).
class FirmwarePageHooks {
public:
    enum class Transfer { Upload, Log };

    virtual ~FirmwarePageHooks() = default;

    virtual QWidget* PageWidget() = 0;
    // UI, before the communication thread starts. The adapter table is only
    // read (the local address for the transfers).
    virtual void SetConnectionInfo(const ConnectionInfo* info) = 0;
    virtual void SetAdapterTable(const hostnet::AdapterTable* adapters) = 0;
    virtual void ApplyPageTexts() = 0;   // UI (motor-driver window only)
    virtual void EnableAdminMode() = 0;  // UI (encoder and motor-driver windows)
    // comm (the two I/O windows serve the page's requests in their cycle too):
    // runs the transfer when its request is set and this thread claims it.
    virtual void Serve(Transfer transfer, platform::StopToken stop) = 0;
    // UI, closing: stops and joins the page's worker (a running transfer ends
    // at once).
    virtual void OnCancel() = 0;
};

// A process-data page (encoder and motor-driver windows).
class ProcessDataPageHooks {
public:
    virtual ~ProcessDataPageHooks() = default;

    virtual QWidget* PageWidget() = 0;
    virtual void ApplyPageTexts() = 0;  // UI (motor-driver window only)
    // comm, every poll cycle: copies the registers it shows (one snapshot,
    // under the image's lock).
    virtual void CopyRegisters(modbus_base& link) = 0;
    virtual void OnCancel() = 0;  // UI, closing: stops and joins its worker
};

// The hidden administrator page (every window). The frame keeps it on the
// tab control without a tab until the user reveals it.
class AdministratorPageHooks {
public:
    virtual ~AdministratorPageHooks() = default;

    virtual QWidget* PageWidget() = 0;
    virtual void SetConnectionInfo(const ConnectionInfo* info) = 0;  // UI
    // comm, a lost connection (encoder and motor-driver windows).
    virtual void Reset(platform::StopToken stop) = 0;
    virtual void OnCancel() = 0;  // UI, closing
};

}  // namespace device
