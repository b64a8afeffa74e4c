#include "discovery/punycode.h"

#include <limits>
#include <stdexcept>

namespace {

constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTMin = 1;
constexpr std::uint32_t kTMax = 26;
constexpr std::uint32_t kSkew = 38;
constexpr std::uint32_t kDamp = 700;
constexpr std::uint32_t kInitialBias = 72;
constexpr std::uint32_t kInitialN = 128;
constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

std::uint32_t Threshold(std::uint32_t k, std::uint32_t bias) {
    if (k <= bias) return kTMin;
    if (k >= bias + kTMax) return kTMax;
    return k - bias;
}

}  // namespace

std::uint32_t PunycodeAdapt(std::uint32_t delta, std::uint32_t num_points, bool first_time) {
    delta = first_time ? delta / kDamp : delta / 2;
    delta += delta / num_points;
    std::uint32_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
        delta /= kBase - kTMin;
        k += kBase;
    }
    return k + ((kBase - kTMin + 1) * delta) / (delta + kSkew);
}

int PunycodeDigitValue(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= '0' && c <= '9') return c - '0' + 26;
    return -1;
}

char PunycodeDigitChar(std::uint32_t digit) {
    return digit < 26 ? static_cast<char>('a' + digit) : static_cast<char>('0' + (digit - 26));
}

std::vector<std::uint32_t> PunycodeDecode(const std::string& text) {
    std::vector<std::uint32_t> output;
    std::size_t delimiter = text.rfind('-');
    std::size_t in = 0;
    if (delimiter != std::string::npos) {
        for (std::size_t j = 0; j < delimiter; ++j) {
            auto c = static_cast<unsigned char>(text[j]);
            if (c >= 0x80) throw std::invalid_argument("Invalid basic code point");
            output.push_back(c);
        }
        in = delimiter + 1;
    }
    std::uint32_t n = kInitialN;
    std::uint32_t i = 0;
    std::uint32_t bias = kInitialBias;
    while (in < text.size()) {
        std::uint32_t old_i = i;
        std::uint32_t w = 1;
        for (std::uint32_t k = kBase;; k += kBase) {
            if (in >= text.size()) throw std::invalid_argument("Bad input length");
            int d = PunycodeDigitValue(text[in++]);
            if (d < 0) throw std::invalid_argument("Bad digit");
            auto digit = static_cast<std::uint32_t>(d);
            if (digit > (kMax - i) / w) throw std::overflow_error("Overflow");
            i += digit * w;
            std::uint32_t t = Threshold(k, bias);
            if (digit < t) break;
            if (w > kMax / (kBase - t)) throw std::overflow_error("Overflow");
            w *= kBase - t;
        }
        auto count = static_cast<std::uint32_t>(output.size() + 1);
        bias = PunycodeAdapt(i - old_i, count, old_i == 0);
        if (i / count > kMax - n) throw std::overflow_error("Overflow");
        n += i / count;
        i %= count;
        output.insert(output.begin() + i, n);
        ++i;
    }
    return output;
}

std::string PunycodeEncode(const std::vector<std::uint32_t>& input) {
    std::string output;
    for (std::uint32_t c : input) {
        if (c < 0x80) output += static_cast<char>(c);
    }
    const auto b = static_cast<std::uint32_t>(output.size());
    std::uint32_t h = b;
    if (b > 0) output += '-';
    std::uint32_t n = kInitialN;
    std::uint32_t delta = 0;
    std::uint32_t bias = kInitialBias;
    while (h < input.size()) {
        std::uint32_t m = kMax;
        for (std::uint32_t c : input) {
            if (c >= n && c < m) m = c;
        }
        const std::uint64_t grown = std::uint64_t{delta} + std::uint64_t{m - n} * (h + 1);
        if (grown > 0x7FFFFFFFu) throw std::overflow_error("Punycode overflow");
        delta = static_cast<std::uint32_t>(grown);
        n = m;
        for (std::uint32_t c : input) {
            if (c < n) {
                if (delta == kMax) throw std::overflow_error("Punycode overflow");
                ++delta;
            }
            if (c == n) {
                std::uint32_t q = delta;
                for (std::uint32_t k = kBase;; k += kBase) {
                    std::uint32_t t = Threshold(k, bias);
                    if (q < t) break;
                    output += PunycodeDigitChar(t + (q - t) % (kBase - t));
                    q = (q - t) / (kBase - t);
                }
                output += PunycodeDigitChar(q);
                bias = PunycodeAdapt(delta, h + 1, h == b);
                delta = 0;
                ++h;
            }
        }
        ++delta;
        ++n;
    }
    return output;
}
