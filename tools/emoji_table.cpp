// Makes the emoji picker's table out of Unicode's emoji-test.txt: the fully-qualified emojis of
// each group, groups in the file's order, without the "Component" group (skin tones and hair
// styles alone). Each group becomes one line: its name, a tab, its emojis in UTF-8 separated by
// blanks. Lines it can't read are left out; a missing input gives an empty table.
//
// Usage: emoji_table <emoji-test.txt> <table>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Group
{
    std::string name;
    std::vector<std::string> emojis;
};

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

void appendUtf8(std::string &out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

std::optional<char32_t> codePointOf(std::string_view hex)
{
    if (hex.empty() || hex.size() > 6)
        return std::nullopt;
    char32_t value = 0;
    for (const char c : hex) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        value = value * 16 + char32_t(digit);
    }
    // Blanks and controls would break the table's lines; surrogates are no characters.
    if (value <= 0x20 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return value;
}

// "1F44D 1F3FB" as UTF-8; none when a code point is not one.
std::optional<std::string> emojiOf(std::string_view codePoints)
{
    std::string emoji;
    while (!codePoints.empty()) {
        const auto end = codePoints.find(' ');
        const std::string_view hex = codePoints.substr(0, end);
        if (!hex.empty()) {
            const std::optional<char32_t> codePoint = codePointOf(hex);
            if (!codePoint)
                return std::nullopt;
            appendUtf8(emoji, *codePoint);
        }
        if (end == std::string_view::npos)
            break;
        codePoints.remove_prefix(end + 1);
    }
    if (emoji.empty())
        return std::nullopt;
    return emoji;
}

std::vector<Group> readGroups(std::istream &in)
{
    constexpr std::string_view groupMark = "# group:";
    std::vector<Group> groups;
    bool skipping = true;
    std::string line;
    while (std::getline(in, line)) {
        const std::string_view text = trimmed(line);
        if (text.starts_with(groupMark)) {
            const std::string_view name = trimmed(text.substr(groupMark.size()));
            skipping = name.empty() || name == "Component";
            if (!skipping)
                groups.push_back({std::string(name), {}});
            continue;
        }
        if (text.empty() || text.front() == '#' || skipping)
            continue;
        // "code points ; status # emoji name"
        const auto semicolon = text.find(';');
        if (semicolon == std::string_view::npos)
            continue;
        const std::string_view status = trimmed(text.substr(semicolon + 1, text.find('#') - semicolon - 1));
        if (status != "fully-qualified")
            continue;
        if (std::optional<std::string> emoji = emojiOf(trimmed(text.substr(0, semicolon))))
            groups.back().emojis.push_back(std::move(*emoji));
    }
    return groups;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: emoji_table <emoji-test.txt> <table>\n";
        return 2;
    }
    std::vector<Group> groups;
    std::ifstream in(argv[1]);
    if (in)
        groups = readGroups(in);
    else
        std::cerr << "emoji_table: " << argv[1] << " can't be read; the table stays empty\n";

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    for (const Group &group : groups) {
        if (group.emojis.empty())
            continue;
        out << group.name << '\t';
        for (std::size_t i = 0; i < group.emojis.size(); ++i)
            out << (i ? " " : "") << group.emojis[i];
        out << '\n';
    }
    out.close();
    if (!out) {
        std::cerr << "emoji_table: " << argv[2] << " can't be written\n";
        return 1;
    }
    return 0;
}
