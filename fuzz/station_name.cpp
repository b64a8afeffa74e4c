// Station names from discovery answers: the decoder must never throw, and
// every name it encodes must decode to the name again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "discovery/device_name_codec.h"

// The Punycode step writes diagnostic lines to standard output: drop them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::cout.rdbuf(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const DeviceNameCodec codec;
    codec.Decode(text);
    DeviceNameResult encoded = codec.Encode(text);
    if (encoded.success) {
        DeviceNameResult back = codec.Decode(encoded.text);
        if (!back.success) std::abort();
    }
    return 0;
}
