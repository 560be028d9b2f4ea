/*
 * Builds the text of a DXF drawing in one string, as alternating lines of group code and value.
 * manyOfDxf writes the TABLES, BLOCKS and ENTITIES sections in that order for every kind, and the
 * kind decides which of them carry items. Layer and block names are made from an index and made
 * again from it where entities refer to them, so prefixes and ranges must stay the same in both
 * places.
 */
#pragma once

// DXF drawings of many of one thing (blocks, layers, inserts, vertices, texts), for the tests and
// benchmarks that check reading and writing cost the same per item at any count.

#include <cstdint>
#include <string>
#include <string_view>

namespace testsupport {

enum class ManyOf {
    Blocks,    // n blocks of one line, each inserted once
    Layers,    // n layers in the layer table, a line on each
    Inserts,   // n inserts of one block
    Vertices,  // one polyline of n vertices
    MTexts,    // n MTEXT
};

inline std::string_view manyOfName(ManyOf kind) {
    switch (kind) {
        case ManyOf::Blocks:
            return "blocks";
        case ManyOf::Layers:
            return "layers";
        case ManyOf::Inserts:
            return "inserts";
        case ManyOf::Vertices:
            return "vertices";
        case ManyOf::MTexts:
            return "mtexts";
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new kind is not named here.
    return "?";
}

inline std::string manyOfDxf(ManyOf kind, std::int64_t n) {
    std::string out;
    // An estimate that saves reallocations, not a limit: a block with its insert takes more than
    // 48 bytes, and the string then grows.
    out.reserve(static_cast<std::size_t>(n) * 48 + 256);
    auto pair = [&](std::string_view code, std::string_view value) {
        out += code;
        out += '\n';
        out += value;
        out += '\n';
    };
    auto numbered = [&](std::string_view code, std::string_view prefix, std::int64_t i) {
        out += code;
        out += '\n';
        out += prefix;
        out += std::to_string(i);
        out += '\n';
    };
    pair("0", "SECTION");
    pair("2", "TABLES");
    pair("0", "TABLE");
    pair("2", "LAYER");
    if (kind == ManyOf::Layers)
        for (std::int64_t i = 0; i < n; ++i) {
            pair("0", "LAYER");
            numbered("2", "Layer", i);
            pair("70", "0");
            // Keeps the colour within 1 to 255: layer 254 gets 255 and layer 255 starts again at
            // 1.
            numbered("62", "", 1 + i % 255);
            pair("6", "CONTINUOUS");
        }
    pair("0", "ENDTAB");
    pair("0", "ENDSEC");
    pair("0", "SECTION");
    pair("2", "BLOCKS");
    // Inserts need a single block to refer to; the other kinds leave the section empty.
    const std::int64_t blocks = kind == ManyOf::Blocks ? n : kind == ManyOf::Inserts ? 1 : 0;
    for (std::int64_t i = 0; i < blocks; ++i) {
        pair("0", "BLOCK");
        numbered("2", "Block", i);
        pair("70", "0");
        pair("10", "0");
        pair("20", "0");
        pair("0", "LINE");
        pair("8", "0");
        pair("11", "1");
        numbered("21", "", i);
        pair("0", "ENDBLK");
    }
    pair("0", "ENDSEC");
    pair("0", "SECTION");
    pair("2", "ENTITIES");
    switch (kind) {
        case ManyOf::Blocks:
        case ManyOf::Inserts:
            for (std::int64_t i = 0; i < n; ++i) {
                pair("0", "INSERT");
                pair("8", "0");
                // Block i for the i-th insert, or always Block0, the only one defined for Inserts.
                numbered("2", "Block", kind == ManyOf::Blocks ? i : 0);
                numbered("10", "", i);
                pair("20", "0");
            }
            break;
        case ManyOf::Layers:
            for (std::int64_t i = 0; i < n; ++i) {
                pair("0", "LINE");
                numbered("8", "Layer", i);
                numbered("10", "", i);
                pair("11", "1");
            }
            break;
        case ManyOf::Vertices:
            pair("0", "LWPOLYLINE");
            pair("8", "0");
            // The declared vertex count, which must match the pairs written by the loop below.
            numbered("90", "", n);
            for (std::int64_t i = 0; i < n; ++i) {
                numbered("10", "", i);
                // Runs from 0 to 6 and starts again, so vertex 6 is (6, 6) and vertex 7 is (7, 0).
                numbered("20", "", i % 7);
            }
            break;
        case ManyOf::MTexts:
            for (std::int64_t i = 0; i < n; ++i) {
                pair("0", "MTEXT");
                pair("8", "0");
                numbered("10", "", i);
                pair("20", "0");
                pair("40", "2.5");
                // Holds an inline font change and a paragraph break, so a reader has formatting to
                // parse in each text.
                numbered("1", "{\\fArial|b1;Note}\\Pnumber ", i);
            }
            break;
    }
    pair("0", "ENDSEC");
    pair("0", "EOF");
    return out;
}

}  // namespace testsupport
