// rigset-cli's command line without a network: --version, the help made
// from the command table, and the parser taking exactly the options the
// table gives each command.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/command_line.h"
#include "cli/command_table.h"
#include "rigset_test_paths.h"
#include "tests/support/temp_dir.h"

namespace cli_test {
namespace {

struct Answer {
    int status = -1;
    std::string out;
    std::string err;
};

// A run that ends before any adapter or device is looked at.
Answer RunQuiet(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    cli::Environment env;
    env.out = &out;
    env.err = &err;
    Answer answer;
    answer.status = cli::RunCli(args, env);
    answer.out = out.str();
    answer.err = err.str();
    return answer;
}

std::vector<std::string> WordsOf(const cli::CommandSpec& entry) {
    std::vector<std::string> words = {std::string(entry.word)};
    if (!entry.sub.empty()) words.emplace_back(entry.sub);
    return words;
}

const std::regex kVersionLine("rigset-cli [0-9]+(\\.[0-9]+)*\n");

TEST(CliOptionsTest, TheProgramPrintsItsNameAndVersion) {
    const std::vector<QStringList> lines = {
        {"--version"}, {"-V"}, {"--language", "zh", "--version"}, {"find", "--version"}, {"params", "-V"}};
    for (const QStringList& args : lines) {
        QProcess program;
        program.start(QStringLiteral(RIGSET_BINARY_DIR "/cli/rigset-cli"), args);
        ASSERT_TRUE(program.waitForFinished(60000)) << args.join(' ').toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << args.join(' ').toStdString();
        const std::string out = program.readAllStandardOutput().toStdString();
        EXPECT_TRUE(std::regex_match(out, kVersionLine)) << args.join(' ').toStdString() << ": " << out;
        EXPECT_TRUE(program.readAllStandardError().isEmpty());
    }
}

TEST(CliOptionsTest, VersionAndHelpAnswerWithoutLookingAtTheRestOfTheLine) {
    const Answer version = RunQuiet({"reboot", "--version", "not-a-device"});
    EXPECT_EQ(version.status, cli::kExitOk) << version.err;
    EXPECT_TRUE(std::regex_match(version.out, kVersionLine)) << version.out;
    // Options are still read up to there: one the command does not take is
    // refused.
    const Answer refused = RunQuiet({"find", "--save", "--version"});
    EXPECT_EQ(refused.status, cli::kExitBadInput);
    EXPECT_NE(refused.err.find("unknown option \"--save\""), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty());
}

TEST(CliOptionsTest, OptionsBeforeTheCommandAreChecked) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string text;
    };
    const Case cases[] = {
        {{"--language", "zh", "bogus"}, cli::kExitBadInput, "未知命令 \"bogus\""},
        {{"--language", "fr", "find"}, cli::kExitBadInput, "bad value of --language \"fr\""},
        {{"--language"}, cli::kExitBadInput, "missing value of --language"},
        {{"--json", "find"}, cli::kExitBadInput, "unknown option \"--json\""},
        {{"--help=1"}, cli::kExitBadInput, "unknown option \"--help=1\""},
    };
    for (const Case& c : cases) {
        const Answer answer = RunQuiet(c.args);
        EXPECT_EQ(answer.status, c.status) << c.args.front() << answer.err;
        EXPECT_NE(answer.err.find(c.text), std::string::npos) << answer.err;
    }
    const Answer help = RunQuiet({"--language", "zh", "-h"});
    EXPECT_EQ(help.status, cli::kExitOk);
    EXPECT_EQ(help.out, cli::GlobalHelp(Language::Chinese));
}

// The help of each command names exactly the options the parser lets it
// take, and the global help lists every command.
TEST(CliOptionsTest, HelpAndParserReadTheSameTable) {
    const std::string global = cli::GlobalHelp(Language::English);
    for (const cli::CommandSpec& entry : cli::CommandTable()) {
        std::string words;
        for (const std::string& w : WordsOf(entry)) words += " " + w;
        EXPECT_NE(global.find("rigset-cli" + words), std::string::npos) << words;

        std::vector<std::string> ask = WordsOf(entry);
        ask.push_back("--help");
        const Answer help = RunQuiet(ask);
        ASSERT_EQ(help.status, cli::kExitOk) << words << help.err;
        EXPECT_EQ(help.out.rfind("rigset-cli" + words + " ", 0), 0u) << help.out;
        EXPECT_EQ(help.out, cli::CommandHelp(entry.command, Language::English));
        for (const cli::OptionSpec& option : cli::OptionTable()) {
            const bool takes = cli::Takes(entry, option);
            const std::string listed = "  " + std::string(option.name);
            EXPECT_EQ(help.out.find(listed) != std::string::npos, takes) << words << " " << option.name;
            for (const std::string_view name : {option.name, option.short_name}) {
                if (name.empty()) continue;
                std::vector<std::string> args = WordsOf(entry);
                args.emplace_back(name);
                if (option.TakesValue()) args.emplace_back("1");
                args.emplace_back("--help");
                const Answer answer = RunQuiet(args);
                const bool unknown = answer.err.find("unknown option") != std::string::npos;
                EXPECT_EQ(unknown, !takes) << words << " " << name << ": " << answer.err;
            }
        }
    }
}

// The manual page, written by hand, names every command of the table in its
// synopsis and every option among its options.
// The help of a word with subcommands, asked before the subcommand, lists
// every one of them.
TEST(CliOptionsTest, TheHelpOfAWordListsEverySubcommand) {
    for (const std::string word : {"params", "firmware"}) {
        for (const Language language : {Language::English, Language::Chinese}) {
            std::vector<std::string> args = {word, "--help"};
            if (language == Language::Chinese) args.insert(args.begin(), {"--language", "zh"});
            const Answer help = RunQuiet(args);
            ASSERT_EQ(help.status, cli::kExitOk) << word << help.err;
            int subs = 0;
            for (const cli::CommandSpec& entry : cli::CommandTable()) {
                if (entry.word != word) continue;
                ++subs;
                EXPECT_NE(help.out.find("rigset-cli " + word + " " + std::string(entry.sub) + " "), std::string::npos)
                    << help.out;
                EXPECT_NE(help.out.find(std::string(language == Language::English ? entry.help_en : entry.help_zh)),
                          std::string::npos)
                    << help.out;
            }
            EXPECT_GT(subs, 1) << word;
        }
    }
}

TEST(CliOptionsTest, TheManualPageNamesEveryCommandAndOption) {
    const std::string page = test_support::ReadFile(RIGSET_SOURCE_DIR "/cli/rigset-cli.1");
    for (const cli::CommandSpec& entry : cli::CommandTable()) {
        std::string synopsis = ".B rigset-cli";
        for (const std::string& w : WordsOf(entry)) synopsis += " " + w;
        EXPECT_NE(page.find(synopsis), std::string::npos) << synopsis;
    }
    const auto escaped = [](std::string_view name) {
        std::string text;
        for (const char c : name) text += c == '-' ? std::string("\\-") : std::string(1, c);
        return text;
    };
    for (const cli::OptionSpec& option : cli::OptionTable()) {
        EXPECT_NE(page.find(escaped(option.name)), std::string::npos) << option.name;
        if (!option.short_name.empty()) {
            EXPECT_NE(page.find(escaped(option.short_name)), std::string::npos) << option.short_name;
        }
    }
}

}  // namespace
}  // namespace cli_test
