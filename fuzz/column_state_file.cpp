// The column-state file's text: any bytes parse without crashing, and what
// the writer makes of the result reads back as the same sections.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "grid/state/column_state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const grid::state::ColumnStateFileSections parsed = grid::state::ParseColumnStateFile(text);
    const std::string written = grid::state::FormatColumnStateFile(parsed);
    if (grid::state::ParseColumnStateFile(written) != parsed) std::abort();

    // A value or a name made of the same bytes reads back too.
    grid::state::ColumnStateFileSections one;
    grid::state::SetColumnStateValue(one, text, text, text);
    const grid::state::ColumnStateFileSections back =
        grid::state::ParseColumnStateFile(grid::state::FormatColumnStateFile(one));
    const std::string* value = grid::state::FindColumnStateValue(back, text, text);
    if (value == nullptr || *value != text) std::abort();
    return 0;
}
