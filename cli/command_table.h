#pragma once

// The command line of rigset-cli as data: every option once (its names, its
// value, its help line and how it is taken), and one entry per command (its
// words, its argument, the devices it takes, the options it takes beyond
// the common ones and its help line). The parser (command_line.cpp) and the
// help (help.cpp) read these tables and nothing else; a test holds the bash
// completion against them.
//
// A new option is an entry in the option table with the field of Options it
// sets; a new command is an entry in the command table (with its value of
// Command), naming the options it takes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "platform/language.h"

namespace cli {

// Takes an option's value into the options (a flag's value is empty).
using TakeOption = Refusal (*)(Options& options, const std::string& value, Language language);

struct OptionSpec {
    std::string_view name;        // "--jobs"
    std::string_view short_name;  // "-y"; empty: none
    std::string_view value;       // the value's name in the help ("N"); empty: a flag
    std::string_view help_en;
    std::string_view help_zh;
    TakeOption take = nullptr;
    bool common = false;          // every command takes it
    bool before_command = false;  // also taken before the command ("rigset-cli --language zh find")

    bool TakesValue() const { return !value.empty(); }
};

// What a command takes before its devices.
enum class Argument {
    kNone,
    kAddress,       // IP: a new IPv4 address
    kOnOff,         // on|off
    kFile,          // FILE
    kOptionalFile,  // [FILE]: a first argument that names no device
};

// How many devices a command takes (named, or selected by --all --type).
enum class DeviceCount {
    kNone,
    kOne,
    kMany,
};

// The checks of a command once its whole line is read: the files it reads
// or writes.
using CheckCommand = Refusal (*)(const Options& options, Language language);

struct CommandSpec {
    Command command;
    std::string_view word;
    std::string_view sub;  // empty: no subcommand
    Argument argument = Argument::kNone;
    DeviceCount devices = DeviceCount::kMany;
    std::vector<std::string_view> options;   // taken beyond the common ones (long names)
    std::vector<std::string_view> required;  // of those, the ones it cannot do without
    std::string_view help_en;
    std::string_view help_zh;
    CheckCommand check = nullptr;
    // An example the command's help ends with; empty: none.
    std::string_view example_en;
    std::string_view example_zh;
};

const std::vector<OptionSpec>& OptionTable();
const std::vector<CommandSpec>& CommandTable();

// The option of a long or short name; nothing when there is none.
const OptionSpec* FindOption(std::string_view name);
// The entry of a command.
const CommandSpec& SpecOf(Command command);
// Whether the command takes the option (common, or its own).
bool Takes(const CommandSpec& entry, const OptionSpec& option);

}  // namespace cli
