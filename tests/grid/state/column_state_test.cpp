#include "grid/state/column_state_section.h"
#include "grid/state/column_state_file.h"
#include "grid/state/column_state_settings.h"
#include "tests/support/fifo.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <chrono>
#include <clocale>
#include <map>
#include <unistd.h>
#include <limits>

using namespace grid::state;

namespace {

// The in-memory store of the defaults, used as a plain store.
using Local = CColumnStateSectionDefault::CColumnStateSectionLocal;

// A profile store in memory: sections of name/value pairs.
class MemoryProfiles : public CColumnStateSectionProfiles {
public:
    explicit MemoryProfiles(const std::string& view) : CColumnStateSectionProfiles(view) {}
    std::string ReadSetting(const std::string& section, const std::string& name, const std::string& def) override {
        const auto s = sections.find(section);
        if (s == sections.end()) return def;
        const auto v = s->second.find(name);
        return v == s->second.end() ? def : v->second;
    }
    void WriteSetting(const std::string& section, const std::string& name, const std::string& value) override {
        sections[section][name] = value;
    }
    void RemoveSection(const std::string& section) override { sections.erase(section); }
    std::map<std::string, std::map<std::string, std::string>> sections;
};

}  // namespace

TEST(ColumnStateStore, TypedSettingsReadBackAndBadTextsGiveTheDefault) {
    Local store("View");
    // Round trips.
    store.SetBoolSetting("b", true);
    EXPECT_TRUE(store.GetBoolSetting("b", false));
    store.SetIntSetting("i", -2147483647 - 1);
    EXPECT_EQ(store.GetIntSetting("i", 5), std::numeric_limits<int>::min());
    store.SetFloatSetting("f", 1.5, 2);
    EXPECT_EQ(store.GetSetting("f", ""), "1.50");
    EXPECT_DOUBLE_EQ(store.GetFloatSetting("f", 0), 1.5);
    store.SetFloatSetting("many", 0.1, 99);  // decimals clamped to 17
    EXPECT_EQ(store.GetSetting("many", ""), "0.10000000000000001");
    store.SetFloatSetting("none", 2.5, -4);  // and to 0
    EXPECT_EQ(store.GetSetting("none", ""), "2");
    store.SetArraySetting("ia", std::vector<int>{3, -1, 7}, ";");
    std::vector<int> ints;
    store.GetArraySetting("ia", ints, ";");
    EXPECT_EQ(ints, (std::vector<int>{3, -1, 7}));
    store.SetArraySetting("sa", std::vector<std::string>{"a", "", "c"}, "|");
    std::vector<std::string> texts;
    store.GetArraySetting("sa", texts, "|");
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "", "c"}));
    LogFont font{"Noto Sans", -12, 0, 0, 0, 700, 1, 0, 0, 134, 3, 0, 5, 34};
    store.SetLogFontSetting("font", font);
    font.clipPrecision = 0;  // not stored
    EXPECT_EQ(store.GetLogFontSetting("font"), font);
    store.SetRectSetting("r", SettingRect{1, -2, 300, 400});
    EXPECT_EQ(store.GetRectSetting("r", {}), (SettingRect{1, -2, 300, 400}));
    store.SetColorSetting("c", 0x00332211);
    EXPECT_EQ(store.GetSetting("c", ""), "17, 34, 51");
    EXPECT_EQ(store.GetColorSetting("c", 0), 0x00332211u);

    // Bad texts.
    struct Case {
        const char* text;
        int intValue;       // GetIntSetting with default 42
        double floatValue;  // GetFloatSetting with default 9.0
    };
    const Case cases[] = {
        {"17", 17, 17.0},
        {" -5 ", -5, -5.0},
        {"+8", 8, 8.0},
        {"", 42, 9.0},
        {"abc", 42, 9.0},
        {"12abc", 42, 9.0},
        {"99999999999", 42, 99999999999.0},
        {"1,50", 42, 9.0},
        {"1.50", 42, 1.5},
        {"--3", 42, 9.0},
        {"+-3", 42, 9.0},
    };
    for (const Case& c : cases) {
        store.SetSetting("x", c.text);
        EXPECT_EQ(store.GetIntSetting("x", 42), c.intValue) << c.text;
        EXPECT_DOUBLE_EQ(store.GetFloatSetting("x", 9.0), c.floatValue) << c.text;
    }
    store.SetSetting("b", "true");  // lower case
    EXPECT_FALSE(store.GetBoolSetting("b", false));
    EXPECT_TRUE(store.GetBoolSetting("b", true));
    store.SetSetting("c", "10, 20");
    EXPECT_EQ(store.GetColorSetting("c", 0x123456), 0x123456u);
    store.SetSetting("r", "1, 2, x, 4");
    EXPECT_EQ(store.GetRectSetting("r", SettingRect{9, 9, 9, 9}), (SettingRect{9, 9, 9, 9}));
    store.SetSetting("font", "Sans, 1, 2");
    EXPECT_EQ(store.GetLogFontSetting("font"), LogFont{});
    store.SetSetting("ia", "1;x;3");
    ints.clear();
    store.GetArraySetting("ia", ints, ";");
    EXPECT_EQ(ints, (std::vector<int>{1, 3}));
}

TEST(ColumnStateStore, FloatsIgnoreTheUserLocale) {
    // The test changes the process locale and sets it back; nothing else runs meanwhile.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);  // NOLINT(concurrency-mt-unsafe): one thread
    // A locale with a decimal comma, where the machine has one.
    const bool german =
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;  // NOLINT(concurrency-mt-unsafe): one thread
    Local store("View");
    store.SetFloatSetting("f", 1.25, 2);
    EXPECT_EQ(store.GetSetting("f", ""), "1.25");
    EXPECT_DOUBLE_EQ(store.GetFloatSetting("f", 0), 1.25);
    (void)std::setlocale(LC_NUMERIC, before.c_str());  // NOLINT(concurrency-mt-unsafe): one thread
    if (!german) GTEST_SKIP() << "no de_DE locale here; the C-locale texts were checked";
}

TEST(ColumnStateStore, SplittingFollowsTheDelimiters) {
    Local store("View");
    std::vector<std::string> parts;
    store.SplitArraySetting("", parts, ", ");
    EXPECT_TRUE(parts.empty());
    store.SplitArraySetting("a, b, ", parts, ", ");
    EXPECT_EQ(parts, (std::vector<std::string>{"a", "b", ""}));
}

TEST(ColumnStateStore, LocalStoreReplacesAValueInPlaceAndDefaultsResetTheSection) {
    CColumnStateSectionDefault::CColumnStateSectionLocal local("V");
    local.SetSetting("a", "1");
    local.SetSetting("b", "2");
    local.SetSetting("a", "3");
    EXPECT_EQ(local.GetSetting("a", ""), "3");
    ASSERT_EQ(local.GetSettings().size(), 2u);
    EXPECT_EQ(local.GetSettings()[0].first, "a");

    MemoryProfiles store("V");
    store.GetDefaultConfig().SetIntSetting("ColumnCount", 2);
    store.GetDefaultConfig().SetIntSetting("ColumnData_0", 1);
    EXPECT_TRUE(store.HasDefaultConfig());
    EXPECT_EQ(store.GetIntSetting("ColumnCount", 0), 2);  // the registered default
    store.SetIntSetting("ColumnCount", 5);
    store.SetIntSetting("Other", 1);
    EXPECT_EQ(store.GetIntSetting("ColumnCount", 0), 5);  // the stored value wins
    store.ResetConfigDefault();
    EXPECT_EQ(store.sections["V"], (std::map<std::string, std::string>{{"ColumnCount", "2"}, {"ColumnData_0", "1"}}));
}

TEST(ColumnStateStore, ProfilesAreAddedSwitchedDeletedAndBadNamesRefused) {
    MemoryProfiles store("Grid");
    EXPECT_EQ(store.GetSectionName(), "Grid");
    store.sections["Grid"]["CurrentProfiles"] = "A, B";
    EXPECT_EQ(store.GetSectionName(), "Grid__A");  // no active profile: the first one
    EXPECT_TRUE(store.SetActiveProfile("B"));
    EXPECT_EQ(store.GetSectionName(), "Grid__B");
    EXPECT_EQ(store.GetActiveProfile(), "B");
    store.SetIntSetting("ColumnCount", 3);
    EXPECT_EQ(store.sections["Grid__B"]["ColumnCount"], "3");
    EXPECT_TRUE(store.SetActiveProfile("C"));
    EXPECT_EQ(store.sections["Grid"]["CurrentProfiles"], "A, B, C");

    for (const char* bad : {"x, y", "a,b", "../etc", "a/b", "a\\b"}) {
        EXPECT_FALSE(store.SetActiveProfile(bad)) << bad;
        EXPECT_FALSE(store.AddProfile(bad)) << bad;
    }
    EXPECT_EQ(store.sections["Grid"]["CurrentProfiles"], "A, B, C");
    EXPECT_EQ(store.GetActiveProfile(), "C");

    store.SetActiveProfile("B");
    store.DeleteProfile("B");
    EXPECT_EQ(store.sections.count("Grid__B"), 0u);
    EXPECT_EQ(store.sections["Grid"]["CurrentProfiles"], "A, C");
    EXPECT_EQ(store.sections["Grid"]["ActiveProfile"], "B");  // left naming it

    // Removing the view's own section keeps the profile list.
    MemoryProfiles plain("P");
    plain.sections["P"] = {{"CurrentProfiles", ""}, {"ColumnCount", "4"}};
    plain.RemoveCurrentConfig();
    EXPECT_EQ(plain.sections["P"].count("ColumnCount"), 0u);
    EXPECT_EQ(plain.sections["P"].count("CurrentProfiles"), 1u);
}

TEST(ColumnStateStore, IniStoreSurvivesAReopenAndReadsListsWhole) {
    test_support::App();
    test_support::TempDir dir;
    const auto file = dir.path() / "columns.ini";
    {
        CColumnStateSectionWinApp store("Params", file);
        store.SetActiveProfile("Wide");
        store.SetIntSetting("ColumnCount", 2);
        store.SetSetting("Order", "3, 1, 2");
        store.SetFloatSetting("Scale", 1.5, 1);
        EXPECT_TRUE(store.IsWriteOk());
    }
    {
        CColumnStateSectionWinApp store("Params", file);
        EXPECT_EQ(store.GetSectionName(), "Params__Wide");
        EXPECT_EQ(store.GetIntSetting("ColumnCount", 0), 2);
        EXPECT_EQ(store.GetSetting("Order", ""), "3, 1, 2");
        EXPECT_DOUBLE_EQ(store.GetFloatSetting("Scale", 0), 1.5);
        std::vector<std::string> profiles;
        store.GetProfiles(profiles);
        EXPECT_EQ(profiles, std::vector<std::string>{"Wide"});
        store.RemoveCurrentConfig();
        EXPECT_EQ(store.GetIntSetting("ColumnCount", 7), 7);
    }
    // A hand-written list without quotes comes back whole.
    test_support::WriteFile(file, "[Hand]\nOrder=4, 5, 6\n");
    CColumnStateSectionWinApp hand("Hand", file);
    EXPECT_EQ(hand.GetSetting("Order", ""), "4, 5, 6");

    // A store whose file cannot be written says so.
    CColumnStateSectionWinApp lost("X", dir.path() / "missing" / "deeper" / "columns.ini");
    std::filesystem::create_directories(dir.path() / "missing");
    std::filesystem::permissions(dir.path() / "missing",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    lost.SetIntSetting("a", 1);
    if (::geteuid() != 0) {
        EXPECT_FALSE(lost.IsWriteOk());
    }
    std::filesystem::permissions(dir.path() / "missing", std::filesystem::perms::owner_all);
}

// Any name and value comes back as written, also after a reopen, and the
// file's own characters in them change nothing else.
TEST(ColumnStateStore, OddNamesAndValuesReadBackAsWritten) {
    test_support::TempDir dir;
    const auto file = dir.path() / "columns.ini";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Empty", ""},
        {"Blanks", "  both ends\t "},
        {"Lines", "one\ntwo\r\nthree"},
        {"Signs=[x];#", "a=b [c] ;d #e"},
        {"Back\\slash", "\\n is no line feed\\"},
        {" Edge name ", "\t"},
        {std::string("Zero\0byte", 9), std::string("a\0b", 3)},
        {"[Looks like a section]", "[x]"},
        {"; comment?", "# comment?"},
    };
    {
        CColumnStateSectionWinApp store("Odd View", file);
        for (const auto& [name, value] : cases) store.SetSetting(name, value);
        EXPECT_TRUE(store.IsWriteOk());
    }
    CColumnStateSectionWinApp store("Odd View", file);
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(store.GetSetting(name, "<none>"), value);
    }
    CColumnStateSectionWinApp other("Odd", file);
    EXPECT_EQ(other.GetSetting("Empty", "<none>"), "<none>");
}

// The file's text: what a person may write by hand, and what the store
// writes, which reads back the same.
TEST(ColumnStateStore, FileTextReadsHandWrittenFilesAndItsOwn) {
    using grid::state::ColumnStateFileSections;
    const ColumnStateFileSections parsed = grid::state::ParseColumnStateFile(
        "loose=1\r\n; comment\n# comment\n[ View ]\r\n Order = 4, 5, 6 \nnot a value\n[broken\n"
        "Width=1\nWidth=2\n[Other]\n[View]\nLast=x\n");
    const ColumnStateFileSections expected = {
        {"", {{"loose", "1"}}},
        {"View", {{"Order", "4, 5, 6"}, {"Width", "2"}, {"Last", "x"}}},
        {"Other", {}},
    };
    EXPECT_EQ(parsed, expected);
    EXPECT_EQ(grid::state::ParseColumnStateFile(grid::state::FormatColumnStateFile(parsed)), parsed);
}

// A named pipe, a folder or a file too large to be column layouts in the
// store's place: reads give the defaults, changes are refused, nothing waits
// on it and it stays as it is. (The pipe lets a waiting opener go after 30 s,
// so that a wait fails the test instead of hanging it; the time is far above
// what a loaded machine takes for the three.)
TEST(ColumnStateStore, NoRegularFileInItsPlaceIsNeitherWaitedOnNorChanged) {
    using namespace std::chrono_literals;
    constexpr auto kRelease = 30s;
    test_support::TempDir dir;
    test_support::Fifo pipe(dir.path() / "pipe.ini", kRelease);
    ASSERT_TRUE(pipe.Made());
    std::filesystem::create_directory(dir.path() / "folder.ini");
    const std::string large = "[View]\nColumnCount=3\n" + std::string(std::size_t{2} << 20, '#');
    test_support::WriteFile(dir.path() / "large.ini", large);
    for (const char* name : {"pipe.ini", "folder.ini", "large.ini"}) {
        SCOPED_TRACE(name);
        const auto path = dir.path() / name;
        const auto started = std::chrono::steady_clock::now();
        CColumnStateSectionWinApp store("View", path);
        EXPECT_EQ(store.GetIntSetting("ColumnCount", 7), 7);
        store.SetIntSetting("ColumnCount", 2);
        EXPECT_FALSE(store.IsWriteOk());
        store.RemoveCurrentConfig();
        EXPECT_LT(std::chrono::steady_clock::now() - started, kRelease);
    }
    EXPECT_TRUE(std::filesystem::is_fifo(pipe.path()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder.ini"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "folder.ini"));
    EXPECT_TRUE(test_support::ReadFile(dir.path() / "large.ini") == large);
    // Nothing was left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 3);
}

// A link in the store's place, to a file or to nothing, is replaced by a file
// of the program's own when a change is written. The file it names stays as
// it was (or is not made), and its content is not carried over: a change
// never reads a file a link names.
TEST(ColumnStateStore, AChangeReplacesALinkInItsPlaceAndLeavesWhatItNames) {
    for (const bool target_exists : {true, false}) {
        SCOPED_TRACE(target_exists ? "link to a file" : "link to nothing");
        test_support::TempDir dir;
        const auto path = dir.path() / "columns.ini";
        const auto target = dir.path() / "target";
        const std::string kept = "[Other]\nSecret=1\n";
        if (target_exists) test_support::WriteFile(target, kept);
        std::filesystem::create_symlink(target, path);
        CColumnStateSectionWinApp store("View", path);
        store.SetIntSetting("ColumnCount", 2);
        EXPECT_TRUE(store.IsWriteOk());
        EXPECT_EQ(std::filesystem::exists(target), target_exists);
        if (target_exists) {
            EXPECT_EQ(test_support::ReadFile(target), kept);
        }
        ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
        const std::string text = test_support::ReadFile(path);
        EXPECT_NE(text.find("ColumnCount=2"), std::string::npos) << text;
        EXPECT_EQ(text.find("Secret"), std::string::npos) << text;
        EXPECT_EQ(store.GetIntSetting("ColumnCount", 7), 2);
    }
}
