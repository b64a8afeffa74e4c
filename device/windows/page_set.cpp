#include "device/windows/page_set.h"

#include "chart/waveform/tab_sub_dialog_chart_static.h"
#include "device/pages/administrator_page.h"
#include "device/pages/tab_sub_dialog_pelik_message.h"
#include "device/pages/tab_sub_dialog_tftpclient.h"
#include "device/pages/tab_sub_dialog_vor_message.h"
#include "params/page/tab_sub_dialog_param.h"

namespace device {

std::unique_ptr<ParamPageHooks> MakeParamPage() { return std::make_unique<TAB_SUB_DIALOG_PARAM>(); }

std::unique_ptr<RecordingPageHooks> MakeRecordingPage() { return std::make_unique<TAB_SUB_DIALOG_CHART_STATIC>(); }

std::unique_ptr<FirmwarePageHooks> MakeFirmwarePage() { return std::make_unique<TAB_SUB_DIALOG_TFTPCLIENT>(); }

std::unique_ptr<ProcessDataPageHooks> MakeEncoderProcessDataPage() {
    return std::make_unique<TAB_SUB_DIALOG_PELIK_MESSAGE>();
}

std::unique_ptr<ProcessDataPageHooks> MakeMotorProcessDataPage() {
    return std::make_unique<TAB_SUB_DIALOG_VOR_MESSAGE>();
}

std::unique_ptr<AdministratorPageHooks> MakeAdministratorPage() {
    return std::make_unique<TAB_SUB_DIALOG_ADMINISTRATOR>();
}

}  // namespace device
