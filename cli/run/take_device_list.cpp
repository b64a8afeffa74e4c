#include "cli/run/take_device_list.h"

#include "cli/cli.h"
#include "cli/cli_texts.h"
#include "cli/run/device_list.h"

namespace cli {

std::optional<int> TakeDeviceList(Options& o, const Environment& env) {
    const Language l = o.language;
    const DeviceListResult list = ReadDeviceList(o.devices_from, env.read_input, l);
    if (env.interrupt.stop_requested()) {
        Say(env, Pick(l, "interrupted while the devices were read, nothing sent", "读取设备时中断，未发送任何内容"));
        return kExitFailed;
    }
    if (!list.Ok()) {
        Say(env, list.error);
        return kExitBadInput;
    }
    std::vector<std::string> notes;
    o.devices = MergeDevices(o.devices, list.devices, notes, l);
    for (const std::string& note : notes) Say(env, note);
    if (o.devices.empty() && !o.all) {
        Say(env, MissingArgumentText("DEVICE", l));
        return kExitBadInput;
    }
    const bool one_device =
        o.command == Command::kSetAddress || (o.command == Command::kFirmwareLog && !o.file.empty());
    if (one_device && o.devices.size() != 1) {
        Say(env, Pick(l, "this command takes exactly one device", "此命令只能指定一个设备"));
        return kExitBadInput;
    }
    return std::nullopt;
}

}  // namespace cli
