#pragma once

// The waveform CSV file: the UTF-8 byte-order mark, one header line in the
// page's language and one line per sample index, every line ending in CR LF.
// Per channel seven columns (X and the six traces in telegram order), an
// empty column between two channels; a channel with fewer samples than the
// longest leaves its columns empty so that the later channels stay under
// their headings. Values are the stored ones, truncated to integers.

#include "chart/waveform/feed/sample_store.h"
#include "platform/language.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace waveform {

// In the page's language (no line end).
std::string WaveformCsvHeader(Language language);

// What an export writes: each channel's samples, copied under the stores'
// lock, so that a recording published meanwhile does not tear a line. Taken
// where the stores live, written anywhere.
struct WaveformSamples {
    struct Channel {
        int count = 0;
        std::vector<std::array<double, kSeriesPerChannel>> rows;
    };
    std::array<Channel, kChannelCount> channels;
};
WaveformSamples CopyWaveformSamples(const ChannelSampleStores& stores);

// Writes the file's bytes through `sink` in pieces. Stops at the first piece
// the sink refuses; false then.
bool WriteWaveformCsv(const WaveformSamples& samples, Language language,
                      const std::function<bool(std::string_view)>& sink);
// The same from a copy of the stores taken first.
bool WriteWaveformCsv(const ChannelSampleStores& stores, Language language,
                      const std::function<bool(std::string_view)>& sink);

}  // namespace waveform
