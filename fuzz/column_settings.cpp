// Column-state settings texts: every typed reading of a stored text must
// give a value or the caller's default without crashing, and every value
// written must read back as written.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "grid/state/column_state_section.h"

namespace {

using Local = CColumnStateSectionDefault::CColumnStateSectionLocal;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Local store("View");
    store.SetSetting("value", text);

    store.GetBoolSetting("value", true);
    const int number = store.GetIntSetting("value", 7);
    store.GetFloatSetting("value", 0.5);
    store.GetLogFontSetting("value");
    store.GetRectSetting("value", {1, 2, 3, 4});
    store.GetColorSetting("value", 0x123456);
    std::vector<int> ints;
    store.GetArraySetting("value", ints, ", ");
    std::vector<std::string> parts;
    store.GetArraySetting("value", parts, ";");
    // Splitting and joining again gives the text back.
    if (!text.empty() && store.ConvertArraySetting(parts, ";") != text) std::abort();

    // Values written read back.
    store.SetIntSetting("int", number);
    if (store.GetIntSetting("int", number + 1) != number) std::abort();
    store.SetArraySetting("ints", ints, ", ");
    std::vector<int> back;
    store.GetArraySetting("ints", back, ", ");
    if (back != ints) std::abort();
    const double value = store.GetFloatSetting("value", 0.5);
    if (std::isfinite(value)) {
        store.SetFloatSetting("float", value, 17);
        const double read = store.GetFloatSetting("float", value + 1);
        if (std::fabs(read - value) > std::fabs(value) * 1e-15 + 1e-17) std::abort();
    }
    return 0;
}
