#pragma once

// The connection status lines and the reconnect question of a debug window:
// bilingual in the encoder and motor-driver windows, Chinese in the two I/O
// windows whatever the language.

#include "platform/language.h"

#include <string>

namespace device {

struct StatusTexts {
    std::string connected;
    std::string connect_failed;
    std::string box_text;
    std::string box_caption;
    std::string stopped;
    // The retry line for attempt n (1 to 5).
    std::string (*retrying)(int attempt, Language language) = nullptr;
    Language language = Language::Chinese;

    std::string Retrying(int attempt) const { return retrying(attempt, language); }

    // The I/O windows' texts.
    static StatusTexts IoWindow();
    // The encoder's and motor driver's texts in the window's language
    // (1 English, any other value Chinese).
    static StatusTexts Bilingual(Language language);
};

}  // namespace device
