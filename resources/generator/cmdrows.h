// The rows of the command table as the build tools read them from its
// source: "{flags, id, Handler, "description", "Name", "label"}," lines.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct CommandRowText {
    unsigned Id;
    std::string Description;  // UTF-8; may be empty
    std::string Name;
};

// The quoted strings of a line, in order.
inline std::vector<std::string> QuotedStrings(const std::string& line)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < line.size(); i++) {
        if (line[i] != '"') continue;
        std::string s;
        for (i++; i < line.size() && line[i] != '"'; i++) {
            if (line[i] == '\\' && i + 1 < line.size()) i++;
            s += line[i];
        }
        out.push_back(s);
    }
    return out;
}

inline std::vector<CommandRowText> ReadCommandRows(const std::string& source)
{
    std::vector<CommandRowText> out;
    std::ifstream file(source, std::ios::binary);
    std::stringstream all;
    all << file.rdbuf();
    std::istringstream in(all.str());
    for (std::string line; std::getline(in, line);) {
        const size_t brace = line.find("{0x");
        if (brace == std::string::npos) continue;
        const size_t comma = line.find(',', brace);
        if (comma == std::string::npos) continue;
        const unsigned id = unsigned(std::strtoul(line.c_str() + comma + 1, nullptr, 10));
        const std::vector<std::string> q = QuotedStrings(line);
        if (!id || q.size() < 2 || q[1].empty()) continue;
        out.push_back({id, q[0], q[1]});
    }
    return out;
}
