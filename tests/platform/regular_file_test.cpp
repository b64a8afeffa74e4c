// Files a person names, opened without waiting: only regular files are
// taken, and a replacing write leaves anything else (a pipe, a device, a
// folder) as it is.

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/regular_file.h"
#include "tests/support/fifo.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Code that waits on a pipe is let go after this long.
constexpr auto kRelease = 5s;

std::size_t Entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class RegularFile : public ::testing::Test {
protected:
    void SetUp() override {
        fifo_ = std::make_unique<test_support::Fifo>(dir_.path() / "pipe", kRelease);
        ASSERT_TRUE(fifo_->Made());
        fs::create_symlink(fifo_->path(), dir_.path() / "link-to-pipe");
        fs::create_directory(dir_.path() / "folder");
        test_support::WriteFile(dir_.path() / "file", "contents");
        fs::create_symlink(dir_.path() / "file", dir_.path() / "link-to-file");
    }
    void TearDown() override { fifo_.reset(); }

    test_support::TempDir dir_;
    std::unique_ptr<test_support::Fifo> fifo_;
};

TEST_F(RegularFile, OnlyARegularFileIsOpenedAndNothingWaits) {
    struct Case {
        fs::path path;
        int error;  // 0: opened
    };
    const Case cases[] = {
        {dir_.path() / "file", 0},         {dir_.path() / "link-to-file", 0},
        {dir_.path() / "pipe", EINVAL},    {dir_.path() / "link-to-pipe", EINVAL},
        {dir_.path() / "folder", EISDIR},  {"/dev/null", EINVAL},
        {dir_.path() / "missing", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto start = std::chrono::steady_clock::now();
        const int fd = platform::OpenRegularFileForReading(c.path);
        const int error = fd < 0 ? errno : 0;
        if (fd >= 0) {
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            ::close(fd);
        }
        const auto bytes = platform::ReadRegularFile(c.path, 100);
        EXPECT_LT(std::chrono::steady_clock::now() - start, kRelease);
        // A folder opens for reading but is no regular file.
        EXPECT_EQ(error, c.error == EISDIR ? EINVAL : c.error);
        EXPECT_EQ(bytes.has_value(), c.error == 0);
        if (bytes) {
            EXPECT_EQ(*bytes, "contents");
        }
    }
    EXPECT_EQ(platform::ReadRegularFile(dir_.path() / "file", 4), "cont");
    EXPECT_TRUE(fs::is_fifo(dir_.path() / "pipe"));
}

TEST_F(RegularFile, AReplacingWriteRefusesWhatIsNoRegularFileAndLeavesItAsItIs) {
    for (const fs::path& target :
         {dir_.path() / "pipe", dir_.path() / "link-to-pipe", dir_.path() / "folder", fs::path("/dev/null")}) {
        SCOPED_TRACE(target.string());
        const auto start = std::chrono::steady_clock::now();
        platform::ReplacingFileWriter writer(target);
        EXPECT_FALSE(writer.Open());
        EXPECT_EQ(errno, EINVAL);
        EXPECT_FALSE(writer.Write("x"));
        EXPECT_FALSE(writer.Commit());
        EXPECT_LT(std::chrono::steady_clock::now() - start, kRelease);
    }
    EXPECT_TRUE(fs::is_fifo(dir_.path() / "pipe"));
    EXPECT_TRUE(fs::is_symlink(dir_.path() / "link-to-pipe"));
    EXPECT_TRUE(fs::is_empty(dir_.path() / "folder"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(Entries(dir_.path()), 5u);
}

TEST_F(RegularFile, AReplacingWriteReplacesARegularFileWholeOrNotAtAll) {
    fs::permissions(dir_.path() / "file", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    {
        // Ended without a commit: nothing changes, nothing is left behind.
        platform::ReplacingFileWriter writer(dir_.path() / "link-to-file");
        ASSERT_TRUE(writer.Open());
        ASSERT_TRUE(writer.Write("half"));
    }
    EXPECT_EQ(test_support::ReadFile(dir_.path() / "file"), "contents");
    EXPECT_EQ(Entries(dir_.path()), 5u);

    // Through the link: the file it names is replaced, the link stays, and
    // the file keeps its permission bits.
    platform::ReplacingFileWriter writer(dir_.path() / "link-to-file");
    ASSERT_TRUE(writer.Open());
    ASSERT_TRUE(writer.Write("new "));
    ASSERT_TRUE(writer.Write("contents"));
    EXPECT_EQ(test_support::ReadFile(dir_.path() / "file"), "contents");
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(test_support::ReadFile(dir_.path() / "file"), "new contents");
    EXPECT_TRUE(fs::is_symlink(dir_.path() / "link-to-file"));
    EXPECT_EQ(fs::status(dir_.path() / "file").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(dir_.path()), 5u);
}

TEST_F(RegularFile, AReplacingWriteMakesANewFileWithTheUsualPermissions) {
    const mode_t mask = ::umask(022);
    platform::ReplacingFileWriter writer(dir_.path() / "new");
    const bool opened = writer.Open();
    ::umask(mask);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(writer.Write("fresh"));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(test_support::ReadFile(dir_.path() / "new"), "fresh");
    EXPECT_EQ(fs::status(dir_.path() / "new").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // In a folder that does not exist nothing is made.
    platform::ReplacingFileWriter nowhere(dir_.path() / "missing" / "new");
    EXPECT_FALSE(nowhere.Open());
    EXPECT_EQ(Entries(dir_.path()), 6u);
}

// A file the program keeps, written whole or appended to: a link in its
// place, whatever it names, is replaced by a new file, and what it names
// stays as it was; a pipe, a folder or a device is refused and left as it is.
TEST_F(RegularFile, AKeptFileReplacesALinkInItsPlaceAndRefusesAnythingElse) {
    struct Writer {
        const char* what;
        bool (*write)(const fs::path&, std::string_view);
    } writers[] = {
        {"replacing write",
         [](const fs::path& p, std::string_view bytes) {
             platform::ReplacingFileWriter writer(p, platform::LinkInPlace::kReplace);
             return writer.Open() && writer.Write(bytes) && writer.Commit();
         }},
        {"appending",
         [](const fs::path& p, std::string_view bytes) {
             const int fd = platform::OpenKeptFileForAppending(p);
             if (fd < 0) return false;
             const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
             ::close(fd);
             return written;
         }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        for (const char* name : {"link-to-file", "link-to-pipe"}) {
            SCOPED_TRACE(name);
            const fs::path place = dir_.path() / name;
            const auto start = std::chrono::steady_clock::now();
            EXPECT_TRUE(w.write(place, "own"));
            EXPECT_LT(std::chrono::steady_clock::now() - start, kRelease);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(place)));
            EXPECT_EQ(test_support::ReadFile(place), "own");
            fs::remove(place);
        }
        EXPECT_EQ(test_support::ReadFile(dir_.path() / "file"), "contents");
        EXPECT_TRUE(fs::is_fifo(dir_.path() / "pipe"));
        for (const fs::path& place : {dir_.path() / "pipe", dir_.path() / "folder", fs::path("/dev/null")}) {
            SCOPED_TRACE(place.string());
            const auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(w.write(place, "own"));
            EXPECT_LT(std::chrono::steady_clock::now() - start, kRelease);
        }
        EXPECT_TRUE(fs::is_fifo(dir_.path() / "pipe"));
        EXPECT_TRUE(fs::is_empty(dir_.path() / "folder"));
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
        // Nothing was left beside them.
        EXPECT_EQ(Entries(dir_.path()), 3u);
        fs::create_symlink(dir_.path() / "file", dir_.path() / "link-to-file");
        fs::create_symlink(fifo_->path(), dir_.path() / "link-to-pipe");
    }
}

}  // namespace
