#include "cli/run/question.h"

#include <algorithm>
#include <ostream>

#include "cli/output/terminal_text.h"
#include "discovery/main_texts.h"
#include "params/transfer/param_transfer.h"

namespace cli {

namespace {

// The question the window asks before the command writes.
std::string QuestionOf(const Options& o) {
    const Language l = o.language;
    using Request = params::ParamTransfer::Request;
    switch (o.command) {
        case Command::kSetAddress:
            return main_texts::ApplyConfirmText(l);
        case Command::kResetNetwork:
            return main_texts::RestoreConfirmText(l);
        case Command::kParamsImport:
            return params::ParamTransfer::ConfirmQuestion(o.save ? Request::UploadAndSave : Request::Upload, l).text;
        case Command::kReboot:
            return params::ParamTransfer::ConfirmQuestion(Request::Reboot, l).text;
        case Command::kFactoryReset:
            return params::ParamTransfer::ConfirmQuestion(Request::FactoryReset, l).text;
        case Command::kFirmwareUpload: {
            std::string question =
                Pick(l, "Do you want to upload the firmware file to the device?", "是否将固件文件上传到设备？");
            // A rollout reboots each device after its upload: the page's question too.
            if (o.Reboots()) question += "\n" + params::ParamTransfer::ConfirmQuestion(Request::Reboot, l).text;
            return question;
        }
        default:
            return {};
    }
}

bool IsYes(std::string answer) {
    while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' ')) answer.pop_back();
    std::transform(answer.begin(), answer.end(), answer.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return answer == "y" || answer == "yes" || answer == "是";
}

}  // namespace

bool AsksFirst(const Options& o) { return o.Writes() && !o.yes; }

bool CanAsk(const Options& o, const Environment& env) {
    // A list read from standard input leaves nothing to answer on.
    return env.in_is_terminal && env.read_answer && o.devices_from != "-";
}

bool AskBeforeWriting(const Options& o, const Environment& env, const std::vector<Target>& targets) {
    *env.err << QuestionOf(o) << "\n";
    for (const Target& t : targets) {
        if (t.failure.empty()) *env.err << "  " << TerminalText(t.label) << "\n";
    }
    *env.err << "[y/N] " << std::flush;
    const auto answer = env.read_answer();
    return answer && IsYes(*answer);
}

}  // namespace cli
