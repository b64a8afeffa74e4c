#pragma once

// The command line of rigset-cli:
//
//   rigset-cli COMMAND [SUBCOMMAND] [OPTIONS] [ARGUMENT] DEVICE...
//
// Everything is checked here, before anything goes to a device: an unknown
// command or option, an option the command does not take, a malformed
// address or MAC, a missing or surplus argument, and the files the command
// reads or writes (input_checks.h). What each command and option is comes
// from the tables in command_table.h, which the help reads too.

#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "platform/language.h"

namespace cli {

struct ParseResult {
    std::optional<Options> options;         // nothing: bad input (exit status 2)
    std::string error;                      // the message for a refusal
    bool global_help = false;               // "rigset-cli --help" or no command at all
    bool word_help = false;                 // "rigset-cli params --help": every subcommand of the word
    Language language = Language::English;  // of the messages, also for a refusal
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);

// The help texts.
std::string GlobalHelp(Language language);
std::string CommandHelp(Command command, Language language);
// Every subcommand of the command's word ("params": show, export, ...).
std::string WordHelp(Command command, Language language);
// "rigset-cli <version>" and a line end.
std::string VersionText();

}  // namespace cli
