#pragma once

#include <string>

namespace platform {

// The user's locale name in the form "zh-CN", "en-US"; empty when unknown.
std::string UserDefaultLocaleName();

}  // namespace platform
