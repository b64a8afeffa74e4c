#include "chart/waveform/feed/waveform_csv.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace waveform {

namespace {

constexpr std::array<const char*, kTraceCount> kTraceNamesEn{"Ramp Position",    "Ramp Velocity",  "Encoder Position",
                                                             "Encoder Velocity", "Position Error", "Velocity Error"};
constexpr std::array<const char*, kTraceCount> kTraceNamesZh{"斜坡位置",   "斜坡速度", "编码器位置",
                                                             "编码器速度", "位置误差", "速度误差"};

constexpr std::size_t kPieceSize = std::size_t{64} * 1024;

// A stored value as the file shows it: truncated toward zero. The stores
// hold integers from the device; anything outside the 64-bit range is
// limited to it.
long long Truncated(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 9.2e18;
    return static_cast<long long>(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

using ChannelCopy = WaveformSamples::Channel;

// Channel c's samples, copied under the lock.
ChannelCopy CopyChannel(const ChannelSampleStores& stores, int channel) {
    ChannelCopy copy;
    stores.Read(channel, [&](const ChannelSampleStore& store, int count) {
        copy.count = count;
        copy.rows.resize(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < copy.rows.size(); ++i) {
            for (std::size_t a = 0; a < kSeriesPerChannel; ++a) copy.rows[i][a] = store.arrays[a][i];
        }
    });
    return copy;
}

}  // namespace

std::string WaveformCsvHeader(Language language) {
    std::string header;
    for (int c = 0; c < kChannelCount; ++c) {
        if (c > 0) header += ",,";
        const std::string channel = std::string(Pick(language, "Ch", "波形")) + std::to_string(c + 1);
        header += channel + " X";
        for (int t = 0; t < kTraceCount; ++t) {
            header += ',' + channel + ' ' +
                      (language == Language::English ? kTraceNamesEn : kTraceNamesZh)[static_cast<std::size_t>(t)];
        }
    }
    return header;
}

WaveformSamples CopyWaveformSamples(const ChannelSampleStores& stores) {
    // One consistent copy per channel.
    WaveformSamples samples;
    for (int c = 0; c < kChannelCount; ++c) samples.channels[static_cast<std::size_t>(c)] = CopyChannel(stores, c);
    return samples;
}

bool WriteWaveformCsv(const ChannelSampleStores& stores, Language language,
                      const std::function<bool(std::string_view)>& sink) {
    return WriteWaveformCsv(CopyWaveformSamples(stores), language, sink);
}

bool WriteWaveformCsv(const WaveformSamples& samples, Language language,
                      const std::function<bool(std::string_view)>& sink) {
    const auto& channels = samples.channels;
    int lines = 0;
    for (const ChannelCopy& channel : channels) lines = std::max(lines, channel.count);

    std::string piece = "\xEF\xBB\xBF" + WaveformCsvHeader(language) + "\r\n";
    char number[32];
    for (int i = 0; i < lines; ++i) {
        for (int c = 0; c < kChannelCount; ++c) {
            const ChannelCopy& channel = channels[static_cast<std::size_t>(c)];
            const bool last = c == kChannelCount - 1;
            if (i < channel.count) {
                const auto& row = channel.rows[static_cast<std::size_t>(i)];
                for (std::size_t a = 0; a < kSeriesPerChannel; ++a) {
                    if (a > 0) piece += ',';
                    const int length = std::snprintf(number, sizeof number, "%lld", Truncated(row[a]));
                    piece.append(number, static_cast<std::size_t>(std::max(length, 0)));
                }
                if (!last) piece += ",,";
            } else {
                piece += last ? ",,,,,," : ",,,,,,,,";
            }
        }
        piece += "\r\n";
        if (piece.size() >= kPieceSize) {
            if (!sink(piece)) return false;
            piece.clear();
        }
    }
    return piece.empty() || sink(piece);
}

}  // namespace waveform
