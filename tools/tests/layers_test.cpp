// The layers docs/architecture.md draws are the build's: its table of what each module uses
// names exactly the links the build has (written at configure time beside the build), and no
// module uses one on its own row or above.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

using Uses = std::map<std::string, std::set<std::string>>;

struct Documented {
    Uses uses;
    std::map<std::string, int> row;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Rows "| `module` | row | `used`, `used` |" of the document's table.
Documented documented(const std::string& text) {
    Documented d;
    static const std::regex row(R"(^\| `([^`]+)` \| (\d+) \|([^|]*)\|\s*$)");
    static const std::regex name("`([^`]+)`");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;
        const std::string module = m[1];
        EXPECT_EQ(d.row.count(module), 0u) << module << " is in the table twice";
        d.row[module] = std::stoi(m[2]);
        std::set<std::string>& used = d.uses[module];
        const std::string list = m[3];
        for (auto it = std::sregex_iterator(list.begin(), list.end(), name);
             it != std::sregex_iterator(); ++it)
            used.insert((*it)[1]);
    }
    return d;
}

// Lines "module used" of what the build links.
Uses built(const std::string& text) {
    Uses uses;
    std::istringstream lines(text);
    for (std::string from, to; lines >> from >> to;) uses[from].insert(to);
    return uses;
}

TEST(Layers, TheDocumentedTableIsWhatTheBuildLinks) {
    const Documented doc = documented(readAll(QX_SOURCE_DIR "/docs/architecture.md"));
    const Uses links = built(readAll(QX_BINARY_DIR "/module-links.txt"));
    ASSERT_FALSE(doc.uses.empty()) << "no table of modules in docs/architecture.md";
    ASSERT_FALSE(links.empty());
    for (const auto& [module, used] : links) {
        SCOPED_TRACE(module);
        ASSERT_EQ(doc.row.count(module), 1u) << "a module the table leaves out";
        EXPECT_EQ(doc.uses.at(module), used);
    }
    for (const auto& [module, used] : doc.uses) {
        SCOPED_TRACE(module);
        if (links.count(module) == 0) {
            EXPECT_TRUE(used.empty()) << "the build links none of these";
        }
        for (const std::string& u : used) {
            ASSERT_EQ(doc.row.count(u), 1u) << u << " has no row";
            EXPECT_LT(doc.row.at(u), doc.row.at(module)) << "uses " << u << " on its row or above";
        }
    }
}

}  // namespace
