// The bash completion against the command table: bash runs the installed
// script for each place of a command line the table knows, and what it
// offers there must be what the table says the program takes. A command,
// subcommand or option added to the table and not to the script (or the
// reverse) fails here.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "rigset_test_paths.h"
#include "tests/support/temp_dir.h"

namespace cli_test {
namespace {

using Words = std::set<std::string>;

// A place to complete at: the words before the cursor and the word under it.
struct Place {
    std::vector<std::string> words;
};

std::string Joined(const Words& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

std::string Quoted(const std::string& word) {
    std::string text = "'";
    for (const char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// What the script offers at each place, as one sorted line per place.
std::vector<Words> Offers(const std::vector<Place>& places, const std::filesystem::path& folder) {
    std::string script = "source " + Quoted(RIGSET_SOURCE_DIR "/cli/rigset-cli.bash-completion") +
                         " || exit 3\n"
                         "ask() { COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); _rigset_cli;"
                         " echo \"|${COMPREPLY[*]}\"; }\n";
    for (const Place& place : places) {
        script += "ask";
        for (const std::string& w : place.words) script += " " + Quoted(w);
        script += "\n";
    }
    QProcess bash;
    bash.setWorkingDirectory(QString::fromStdString(folder.string()));
    bash.start(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-c"),
                                        QString::fromStdString(script)});
    EXPECT_TRUE(bash.waitForFinished(60000)) << "bash did not end";
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    std::vector<Words> offers;
    std::istringstream lines(bash.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '|') continue;
        Words words;
        std::istringstream in(line.substr(1));
        for (std::string w; in >> w;) words.insert(w);
        offers.push_back(words);
    }
    return offers;
}

Words CommandWords() {
    Words words;
    for (const cli::CommandSpec& entry : cli::CommandTable()) words.insert(std::string(entry.word));
    for (const cli::OptionSpec& option : cli::OptionTable()) {
        if (option.before_command) words.insert(std::string(option.name));
    }
    return words;
}

// The words that follow a command: its subcommands, or on|off.
Words FollowingWords(std::string_view word) {
    Words words;
    for (const cli::CommandSpec& entry : cli::CommandTable()) {
        if (entry.word != word) continue;
        if (!entry.sub.empty()) words.insert(std::string(entry.sub));
        if (entry.argument == cli::Argument::kOnOff) words.insert({"on", "off"});
    }
    return words;
}

Words OptionsOf(const cli::CommandSpec& entry) {
    Words words;
    for (const cli::OptionSpec& option : cli::OptionTable()) {
        if (cli::Takes(entry, option)) words.insert(std::string(option.name));
    }
    return words;
}

std::vector<std::string> CommandWordsOf(const cli::CommandSpec& entry) {
    std::vector<std::string> words = {std::string(entry.word)};
    if (!entry.sub.empty()) words.emplace_back(entry.sub);
    return words;
}

class CompletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A file in the folder bash completes in: offered where a FILE or a
        // device goes, never as an option's value.
        test_support::WriteFile(dir_.path() / "a-file", "x");
    }

    // Asks the script at every place at once (one bash run) and checks each
    // answer.
    void Expect(const std::vector<std::pair<Place, Words>>& cases) {
        std::vector<Place> places;
        for (const auto& c : cases) places.push_back(c.first);
        const std::vector<Words> offers = Offers(places, dir_.path());
        ASSERT_EQ(offers.size(), cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            std::string line;
            for (const std::string& w : cases[i].first.words) line += w + " ";
            EXPECT_EQ(Joined(offers[i]), Joined(cases[i].second)) << "rigset-cli " << line << "<TAB>";
        }
    }

    test_support::TempDir dir_;
};

TEST_F(CompletionTest, TheCommandIsOfferedFirstAndAfterTheOptionsBeforeIt) {
    const Words commands = CommandWords();
    Expect({
        {{{"rigset-cli", ""}}, commands},
        {{{"rigset-cli", "--language", "zh", ""}}, commands},
        {{{"rigset-cli", "--language=zh", ""}}, commands},
        {{{"rigset-cli", "--language", "zh", "f"}}, {"factory-reset", "find", "firmware"}},
        {{{"rigset-cli", "--language", ""}}, {"en", "zh"}},
    });
}

TEST_F(CompletionTest, EachCommandOffersTheSubcommandsAndOptionsOfTheTable) {
    std::vector<std::pair<Place, Words>> cases;
    std::set<std::string_view> words;
    for (const cli::CommandSpec& entry : cli::CommandTable()) {
        if (words.insert(entry.word).second && !FollowingWords(entry.word).empty()) {
            cases.push_back({{{"rigset-cli", std::string(entry.word), ""}}, FollowingWords(entry.word)});
            cases.push_back(
                {{{"rigset-cli", "--language", "zh", std::string(entry.word), ""}}, FollowingWords(entry.word)});
        }
        for (const std::vector<std::string>& before :
             {std::vector<std::string>{"rigset-cli"}, std::vector<std::string>{"rigset-cli", "--language", "zh"}}) {
            Place place{before};
            for (const std::string& w : CommandWordsOf(entry)) place.words.push_back(w);
            place.words.push_back("-");
            cases.push_back({place, OptionsOf(entry)});
        }
    }
    Expect(cases);
}

TEST_F(CompletionTest, AnOptionsValueIsCompletedAsAFileOnlyWhereItIsOne) {
    std::vector<std::pair<Place, Words>> cases;
    for (const cli::CommandSpec& entry : cli::CommandTable()) {
        // Where a FILE or a device goes, the file is offered.
        Place free{{"rigset-cli"}};
        for (const std::string& w : CommandWordsOf(entry)) free.words.push_back(w);
        if (entry.argument == cli::Argument::kOnOff) free.words.push_back("on");
        free.words.push_back("a-f");
        cases.push_back({free, {"a-file"}});
        for (const cli::OptionSpec& option : cli::OptionTable()) {
            if (!option.TakesValue() || !cli::Takes(entry, option) || option.name == "--adapter") continue;
            Place place{{"rigset-cli"}};
            for (const std::string& w : CommandWordsOf(entry)) place.words.push_back(w);
            place.words.push_back(std::string(option.name));
            place.words.push_back("a-f");
            // A list of devices (--devices-from FILE) is a file.
            cases.push_back({place, option.value == "FILE" ? Words{"a-file"} : Words{}});
        }
    }
    Expect(cases);
}

}  // namespace
}  // namespace cli_test
