#include "device/windows/window_registry.h"

#include "device/windows/encoder/pelikrun_dialog.h"
#include "device/windows/mixed/talos_miv_one_dialog.h"
#include "device/windows/motor/vor_series_dialog.h"
#include "device/windows/io16/talos_gra_one_dialog.h"

namespace device {

namespace {

template <class Window>
DebugWindowFrame* Make(const ConnectionInfo& info) {
    return new Window(info);
}

}  // namespace

const std::vector<WindowClassEntry>& WindowRegistry() {
    static const std::vector<WindowClassEntry> registry = {
        {WindowFamily::DigitalIo16, "TALOSGRAONE_DIALOG", TALOSGRAONE_DIALOG::kDialogId, &Make<TALOSGRAONE_DIALOG>},
        {WindowFamily::MixedIo, "TALOSMIVONE_DIALOG", TALOSMIVONE_DIALOG::kDialogId, &Make<TALOSMIVONE_DIALOG>},
        {WindowFamily::Encoder, "PELIKRUN_DIALOG", PELIKRUN_DIALOG::kDialogId, &Make<PELIKRUN_DIALOG>},
        // VOR_K, VOR_L and VORZ: the sub-model picks the parameter table.
        {WindowFamily::MotorDriver, "VOR_SERIES_DIALOG", VOR_SERIES_DIALOG::kDialogId, &Make<VOR_SERIES_DIALOG>},
    };
    return registry;
}

const WindowClassEntry* FindWindowClass(WindowFamily family) {
    for (const WindowClassEntry& entry : WindowRegistry()) {
        if (entry.family == family) return &entry;
    }
    return nullptr;
}

}  // namespace device
