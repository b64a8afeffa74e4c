#include "app/language_file.h"
#include "platform/rights.h"
#include "tests/support/fifo.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

LanguageFileLocation At(const TempDir& dir, std::string locale) {
    return {dir.path() / "bin", dir.path() / "config", [locale] { return locale; }};
}

}  // namespace

TEST(LanguageFile, ReadingDecidesAndRewrites) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: no file
        std::string locale;
        int expected;
        std::string file_after;
    } cases[] = {
        {"bom en crlf",
         std::string("\xEF\xBB\xBF"
                     "en\r\n"),
         "zh-CN", 1,
         "\xEF\xBB\xBF"
         "en\r\n"},
        {"zh between blanks", std::string(" zh \t"), "en-US", 0, " zh \t"},
        {"plain en", std::string("en"), "zh-CN", 1, "en"},
        {"only the first line counts", std::string("en\nzh"), "zh-CN", 1, "en\nzh"},
        {"upper case", std::string("EN"), "en-US", 0, "zh"},
        {"empty file", std::string(""), "en-US", 0, "zh"},
        {"bom alone", std::string("\xEF\xBB\xBF"), "en-US", 0, "zh"},
        {"other text", std::string("english"), "en-US", 0, "zh"},
        {"no file, Chinese locale", std::nullopt, "zh-CN", 0, "zh"},
        {"no file, Taiwan locale", std::nullopt, "zh-TW", 0, "zh"},
        {"no file, English locale", std::nullopt, "en-US", 1, "en"},
        {"no file, German locale", std::nullopt, "de-DE", 1, "en"},
        {"no file, unknown locale", std::nullopt, "", 1, "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directories(dir.path() / "bin");
        const fs::path file = dir.path() / "bin" / "language.cfg";
        if (c.content) WriteFile(file, *c.content);
        EXPECT_EQ(AccessLanguageFile(At(dir, c.locale), false, 0), c.expected);
        EXPECT_EQ(ReadFile(file), c.file_after);
        EXPECT_FALSE(fs::exists(dir.path() / "config"));
    }
}

// Something that is no regular file in the file's place (beside the program,
// or the user's own copy) counts as no file: the locale decides, nothing
// waits on it, and it is left as it is, also by a change of the language. A
// pipe lets a waiting opener go after 5 s, so that such a wait fails the
// test instead of hanging it.
TEST(LanguageFile, NoRegularFileInItsPlaceCountsAsNoFileAndIsLeftAsItIs) {
    using namespace std::chrono_literals;
    constexpr auto kRelease = 5s;
    struct Case {
        const char* name;
        const char* folder;  // where it stands: "bin" or "config"
        bool pipe;           // else a folder
        const char* locale;
        int expected;
    } cases[] = {
        {"pipe beside the program, English locale", "bin", true, "en-US", 1},
        {"pipe beside the program, Chinese locale", "bin", true, "zh-CN", 0},
        {"folder beside the program", "bin", false, "en-US", 1},
        {"pipe as the user's copy", "config", true, "en-US", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directories(dir.path() / "bin");
        fs::create_directories(dir.path() / "config");
        const fs::path file = dir.path() / c.folder / "language.cfg";
        std::unique_ptr<test_support::Fifo> pipe;
        if (c.pipe) {
            pipe = std::make_unique<test_support::Fifo>(file, kRelease);
            ASSERT_TRUE(pipe->Made());
        } else {
            fs::create_directory(file);
        }
        // The user's copy is used while the program's folder cannot be
        // written: here, one that does not exist.
        LanguageFileLocation where = At(dir, c.locale);
        if (std::string(c.folder) == "config") where.program_dir = dir.path() / "missing";

        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(AccessLanguageFile(where, false, 0), c.expected);
        EXPECT_EQ(AccessLanguageFile(where, true, 1 - c.expected), 1 - c.expected);
        EXPECT_LT(std::chrono::steady_clock::now() - started, kRelease);
        if (c.pipe) {
            EXPECT_TRUE(fs::is_fifo(file));
        } else {
            EXPECT_TRUE(fs::is_directory(file));
            EXPECT_TRUE(fs::is_empty(file));
        }
        // Nothing was left beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
    }
}

// A link in the file's place (beside the program or as the user's copy), to
// a file or to nothing, is replaced by a file of the program's own when the
// file is written; the file it names stays as it was, or is not made.
TEST(LanguageFile, ALinkInItsPlaceIsReplacedAndWhatItNamesStaysAsItWas) {
    struct Case {
        const char* name;
        const char* folder;  // where the link stands: "bin" or "config"
        const char* target;  // what the link names holds; nullptr: it does not exist
        bool write;          // a change of the language, else a read
        int expected;
    } cases[] = {
        {"beside the program, to a file, language changed", "bin", "en", true, 0},
        {"beside the program, to nothing, language changed", "bin", nullptr, true, 0},
        {"as the user's copy, to a file, language changed", "config", "en", true, 0},
        // Read through the link: other text makes the file "zh".
        {"beside the program, to a file of other text, read", "bin", "root:x:0:0\n", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directories(dir.path() / "bin");
        fs::create_directories(dir.path() / "config");
        const fs::path file = dir.path() / c.folder / "language.cfg";
        const fs::path target = dir.path() / "target";
        if (c.target) WriteFile(target, c.target);
        fs::create_symlink(target, file);
        LanguageFileLocation where = At(dir, "en-US");
        if (std::string(c.folder) == "config") where.program_dir = dir.path() / "missing";

        EXPECT_EQ(AccessLanguageFile(where, c.write, 0), c.expected);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_EQ(ReadFile(file), "zh");
        EXPECT_EQ(fs::exists(target), c.target != nullptr);
        if (c.target) {
            EXPECT_EQ(ReadFile(target), c.target);
        }
    }
}

TEST(LanguageFile, WritingReplacesTheContentWithoutLineEnd) {
    TempDir dir;
    fs::create_directories(dir.path() / "bin");
    const fs::path file = dir.path() / "bin" / "language.cfg";
    WriteFile(file, "zh and a lot more text\r\n");
    EXPECT_EQ(AccessLanguageFile(At(dir, "zh-CN"), true, 1), 1);
    EXPECT_EQ(ReadFile(file), "en");
    EXPECT_EQ(AccessLanguageFile(At(dir, "zh-CN"), true, 0), 0);
    EXPECT_EQ(ReadFile(file), "zh");
    EXPECT_EQ(AccessLanguageFile(At(dir, "zh-CN"), true, 7), 7);
    EXPECT_EQ(ReadFile(file), "en");
}

// Root writes anywhere; the child drops the right to override file
// permissions so that the program folder really cannot be written.
TEST(LanguageFileDeathTest, ProgramFolderThatCannotBeWrittenUsesTheUserFolder) {
    TempDir dir;
    fs::create_directories(dir.path() / "bin");
    WriteFile(dir.path() / "bin" / "language.cfg", "en");  // shipped beside the program
    fs::permissions(dir.path() / "bin", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EXIT(
        {
            if (!platform::DropFileAccessOverride()) std::exit(10);
            const auto where = At(dir, "zh-CN");
            // The shipped file is read while the user has none of their own.
            if (AccessLanguageFile(where, false, 0) != 1) std::exit(11);
            // A change goes to the user's folder and wins from then on.
            AccessLanguageFile(where, true, 0);
            if (ReadFile(dir.path() / "config" / "language.cfg") != "zh") std::exit(12);
            if (ReadFile(dir.path() / "bin" / "language.cfg") != "en") std::exit(13);
            if (AccessLanguageFile(where, false, 1) != 0) std::exit(14);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(LanguageFileDeathTest, NoFileAnywhereAndNoWritableFolderStillDecides) {
    TempDir dir;
    fs::create_directories(dir.path() / "bin");
    fs::permissions(dir.path() / "bin", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EXIT(
        {
            if (!platform::DropFileAccessOverride()) std::exit(10);
            // Neither folder can be created or written: the locale decides.
            if (AccessLanguageFile(At(dir, "de-DE"), false, 0) != 1) std::exit(11);
            if (AccessLanguageFile(At(dir, "zh-CN"), false, 1) != 0) std::exit(12);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
