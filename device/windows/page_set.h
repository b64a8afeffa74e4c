#pragma once

// The pages a debug window hosts, one factory each. Every window takes its
// pages from here, so a page that is built replaces its stand-in in one
// place.

#include "device/frame/page_hooks.h"

#include <memory>

namespace device {

std::unique_ptr<ParamPageHooks> MakeParamPage();
std::unique_ptr<RecordingPageHooks> MakeRecordingPage();
std::unique_ptr<FirmwarePageHooks> MakeFirmwarePage();
std::unique_ptr<ProcessDataPageHooks> MakeEncoderProcessDataPage();
std::unique_ptr<ProcessDataPageHooks> MakeMotorProcessDataPage();
std::unique_ptr<AdministratorPageHooks> MakeAdministratorPage();

}  // namespace device
