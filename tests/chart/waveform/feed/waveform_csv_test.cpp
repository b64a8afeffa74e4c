// The waveform CSV file's bytes.

#include "chart/waveform/feed/waveform_csv.h"
#include "tests/support/temp_dir.h"
#include "rigset_test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Channel c (0 based) with `count` samples: X = i, trace t = +-(scale (i + 1) + t).
void Publish(waveform::ChannelSampleStores& stores, int channel, int count, int scale) {
    auto& s = stores.Spare();
    for (auto& a : s.arrays) a.fill(0);
    for (int i = 0; i < count; ++i) {
        const auto n = static_cast<std::size_t>(i);
        s.arrays[0][n] = i;
        for (int t = 0; t < waveform::kTraceCount; ++t) {
            const double v = scale * (i + 1) + t;
            s.arrays[static_cast<std::size_t>(t) + 1][n] = t % 2 == 1 ? -v : v;
        }
    }
    stores.Publish(channel, count);
}

std::string Csv(const waveform::ChannelSampleStores& stores, int language) {
    std::string bytes;
    EXPECT_TRUE(waveform::WriteWaveformCsv(stores, LanguageFromIndex(language), [&](std::string_view piece) {
        bytes += piece;
        return true;
    }));
    return bytes;
}

const std::string kBom = "\xEF\xBB\xBF";

}  // namespace

TEST(WaveformCsv, SmallRecordingMatchesTheGoldenFile) {
    waveform::ChannelSampleStores stores;
    Publish(stores, 0, 3, 10);
    Publish(stores, 2, 2, 100);
    const std::string golden =
        test_support::ReadFile(std::string(RIGSET_SOURCE_DIR) + "/tests/chart/waveform/golden/small_recording_en.csv");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(Csv(stores, 1), golden);
}

TEST(WaveformCsv, HeaderInBothLanguagesAndNoRecordingGivesTheHeaderOnly) {
    waveform::ChannelSampleStores stores;
    const std::string en =
        "Ch1 X,Ch1 Ramp Position,Ch1 Ramp Velocity,Ch1 Encoder Position,Ch1 Encoder Velocity,Ch1 Position Error,"
        "Ch1 Velocity Error,,Ch2 X,Ch2 Ramp Position,Ch2 Ramp Velocity,Ch2 Encoder Position,Ch2 Encoder Velocity,"
        "Ch2 Position Error,Ch2 Velocity Error,,Ch3 X,Ch3 Ramp Position,Ch3 Ramp Velocity,Ch3 Encoder Position,"
        "Ch3 Encoder Velocity,Ch3 Position Error,Ch3 Velocity Error,,Ch4 X,Ch4 Ramp Position,Ch4 Ramp Velocity,"
        "Ch4 Encoder Position,Ch4 Encoder Velocity,Ch4 Position Error,Ch4 Velocity Error";
    const std::string zh =
        "波形1 X,波形1 斜坡位置,波形1 斜坡速度,波形1 编码器位置,波形1 编码器速度,波形1 位置误差,波形1 速度误差,,"
        "波形2 X,波形2 斜坡位置,波形2 斜坡速度,波形2 编码器位置,波形2 编码器速度,波形2 位置误差,波形2 速度误差,,"
        "波形3 X,波形3 斜坡位置,波形3 斜坡速度,波形3 编码器位置,波形3 编码器速度,波形3 位置误差,波形3 速度误差,,"
        "波形4 X,波形4 斜坡位置,波形4 斜坡速度,波形4 编码器位置,波形4 编码器速度,波形4 位置误差,波形4 速度误差";
    EXPECT_EQ(Csv(stores, 1), kBom + en + "\r\n");
    EXPECT_EQ(Csv(stores, 0), kBom + zh + "\r\n");
    EXPECT_EQ(Csv(stores, 2), kBom + zh + "\r\n");
}

TEST(WaveformCsv, ChannelsOfDifferentLengthsStayUnderTheirHeadings) {
    struct Case {
        int channel_a, count_a, channel_b, count_b;
    };
    for (const Case c : {Case{1, 1000, -1, 0}, Case{0, 2000, 2, 6000}, Case{3, 20000, 0, 1000}}) {
        SCOPED_TRACE(testing::Message() << c.channel_a << "/" << c.count_a << " " << c.channel_b << "/" << c.count_b);
        waveform::ChannelSampleStores stores;
        Publish(stores, c.channel_a, c.count_a, 1);
        if (c.channel_b >= 0) Publish(stores, c.channel_b, c.count_b, 1);
        const std::string csv = Csv(stores, 1);

        int lines = 0;
        std::size_t pos = csv.find("\r\n") + 2;
        while (pos < csv.size()) {
            const std::size_t end = csv.find("\r\n", pos);
            ASSERT_NE(end, std::string::npos);
            const std::string line = csv.substr(pos, end - pos);
            // 31 columns on every line.
            ASSERT_EQ(std::count(line.begin(), line.end(), ','), 30) << line;
            // Column 7c holds channel c's X where it has a sample at this index.
            std::vector<std::string> cells;
            std::size_t from = 0;
            for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1) {
                cells.push_back(line.substr(from, comma - from));
            }
            cells.push_back(line.substr(from));
            for (int ch = 0; ch < 4; ++ch) {
                const bool has = (ch == c.channel_a && lines < c.count_a) || (ch == c.channel_b && lines < c.count_b);
                const std::string& x = cells[static_cast<std::size_t>(ch) * 8];
                ASSERT_EQ(x, has ? std::to_string(lines) : "") << "line " << lines << " channel " << ch;
                if (has) {
                    ASSERT_EQ(cells[static_cast<std::size_t>(ch) * 8 + 2], "-" + std::to_string(lines + 2));
                }
            }
            ++lines;
            pos = end + 2;
        }
        EXPECT_EQ(lines, std::max(c.count_a, c.count_b));
    }
}

TEST(WaveformCsv, ARefusedPieceStopsTheWriting) {
    waveform::ChannelSampleStores stores;
    Publish(stores, 0, 20000, 1);
    int pieces = 0;
    EXPECT_FALSE(waveform::WriteWaveformCsv(stores, Language::English, [&](std::string_view) { return ++pieces < 2; }));
    EXPECT_EQ(pieces, 2);
}
