#include "grid/state/column_state_file.h"

#include <algorithm>

namespace grid::state {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The position of the first `wanted` that no backslash escapes, or npos.
std::size_t FindUnescaped(std::string_view text, char wanted, std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == wanted) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char c = text[++i];
        switch (c) {
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 's':
                out.push_back(' ');
                break;
            case '0':
                out.push_back('\0');
                break;
            default:
                out.push_back(c);
                break;
        }
    }
    return out;
}

std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            case '=':
            case '[':
            case ']':
            case ';':
            case '#':
                out.push_back('\\');
                out.push_back(c);
                break;
            case ' ':
                if (i == 0 || i + 1 == text.size()) {
                    out += "\\s";
                } else {
                    out.push_back(c);
                }
                break;
            default:
                out.push_back(c);
                break;
        }
    }
    return out;
}

ColumnStateFileSection* FindSection(ColumnStateFileSections& sections, std::string_view name) {
    const auto found =
        std::find_if(sections.begin(), sections.end(), [&](const ColumnStateFileSection& s) { return s.name == name; });
    return found == sections.end() ? nullptr : &*found;
}

ColumnStateFileSection& SectionOf(ColumnStateFileSections& sections, std::string_view name) {
    if (ColumnStateFileSection* found = FindSection(sections, name)) return *found;
    sections.push_back({std::string(name), {}});
    return sections.back();
}

void SetValue(ColumnStateFileSection& section, std::string name, std::string value) {
    for (auto& [key, old] : section.values) {
        if (key == name) {
            old = std::move(value);
            return;
        }
    }
    section.values.emplace_back(std::move(name), std::move(value));
}

}  // namespace

ColumnStateFileSections ParseColumnStateFile(std::string_view text) {
    ColumnStateFileSections sections;
    std::string current;
    bool current_made = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = Trim(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const std::size_t close = FindUnescaped(line, ']', 1);
            if (close == std::string_view::npos) continue;
            current = Unescape(Trim(line.substr(1, close - 1)));
            SectionOf(sections, current);
            current_made = true;
            continue;
        }
        const std::size_t equals = FindUnescaped(line, '=');
        if (equals == std::string_view::npos) continue;
        if (!current_made) {
            SectionOf(sections, current);
            current_made = true;
        }
        SetValue(SectionOf(sections, current), Unescape(Trim(line.substr(0, equals))),
                 Unescape(Trim(line.substr(equals + 1))));
    }
    return sections;
}

std::string FormatColumnStateFile(const ColumnStateFileSections& sections) {
    std::string out;
    for (const ColumnStateFileSection& section : sections) {
        if (!out.empty()) out.push_back('\n');
        out += '[' + Escape(section.name) + "]\n";
        for (const auto& [name, value] : section.values) out += Escape(name) + '=' + Escape(value) + '\n';
    }
    return out;
}

const std::string* FindColumnStateValue(const ColumnStateFileSections& sections, std::string_view section,
                                        std::string_view name) {
    for (const ColumnStateFileSection& s : sections) {
        if (s.name != section) continue;
        for (const auto& [key, value] : s.values) {
            if (key == name) return &value;
        }
        return nullptr;
    }
    return nullptr;
}

void SetColumnStateValue(ColumnStateFileSections& sections, std::string_view section, std::string_view name,
                         std::string_view value) {
    SetValue(SectionOf(sections, section), std::string(name), std::string(value));
}

void RemoveColumnStateSection(ColumnStateFileSections& sections, std::string_view section) {
    std::erase_if(sections, [&](const ColumnStateFileSection& s) { return s.name == section; });
}

}  // namespace grid::state
