// The kit's line readers (operator>> on streams, readDataLine on files) and
// the C_Str extractors that take the lines of its text formats apart: words,
// file names, integers, decimal numbers, CSV fields.
#include "fuzz/support/Fuzz.h"

#include "geometry/core/C_Str.h"
#include "geometry/core/KexUtils.h"

#include <cstdio>
#include <sstream>

namespace {

// Applies `step` until the text stops shrinking or is used up.
template <class Step>
void drain(C_Str s, Step step) {
    for (int i = 0; i < 256 && s.length() > 0; ++i) {
        const unsigned before = s.length();
        step(s);
        if (s.length() >= before) break;
    }
}

void takeApart(const C_Str& line) {
    Kexbool ok = 0;
    drain(line, [](C_Str& s) {
        s.rmLeadingBlank();
        s.extractWord();
        s.rmLeadingSeparator();
    });
    drain(line, [&](C_Str& s) {
        s.rmLeadingBlank();
        s.extractInt(ok);
        s.rmLeadingBlank();
        s.extractDouble(ok);
        s.rmLeadingBlank();
        s.extractLong(ok);
        s.rmLeadingBlank();
        s.extractUnsigned(ok);
        s.rmLeadingNoneBlank();
    });
    drain(line, [&](C_Str& s) {
        s.extractStringCSV();
        s.extractWordCSV();
        s.extractIntCSV(ok);
        s.extractDoubleCSV(ok);
        s.extractLongCSV(ok);
        s.extractUnsignedCSV(ok);
    });
    drain(line, [](C_Str& s) {
        s.rmLeadingBlank();
        s.extractFilename();
    });

    line.getWord();
    line.getInt(ok);
    line.getLong(ok);
    line.getUnsigned(ok);
    line.getDouble(ok);
    line.countWords();
    C_Str copy(line);
    copy.toUpper();
    copy.toLower();
    copy.rmSeparator();
    C_Str blanks(line);
    blanks.rmBlank();
    C_Str replaced(line);
    replaced.replace(C_Str(","), C_Str("."));
    line.pos(C_Str(";"));
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    // Lines as the kit's writers and its files' producers form them.
    std::ostringstream lines;
    lines << C_Str("MESH 2D ascii") << '\n'
          << C_Str("  MESHTYPE ") + C_Str("TriangleMesh2D") << '\n'
          << C_Str("    ") + toC_Str(3.25) + C_Str("  ") + toC_Str(-1.5e7) + C_Str("  ") + toC_Str(0.0)
          << '\n'
          << C_Str("# comment") << '\n'
          << C_Str("Hütte;12;3,5;-7;4294967295;karten/blatt_12.tif") << '\n'
          << C_Str("C:\\Karten\\Übersicht 1.jpg 17 x") << '\n';
    seeds.add("lines.txt", lines.str());
    seeds.add(
        "numbers.txt",
        (toC_Str(1e300) + C_Str(" ") + toC_Str(-2.5e-300) + C_Str(" 2147483647 -2147483648\n")).c_str());
    seeds.add("csv.txt", "Name;Höhe;Länge\nGipfel;2962,0;11.0;\n;;\n");
}

GLIDORA_FUZZ_TARGET(data, size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream is(text);
    C_Str line;
    for (int i = 0; i < 4096 && is >> line; ++i) takeApart(line);

    if (FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb")) {
        for (int i = 0; i < 4096 && readDataLine(f, line); ++i) takeApart(line);
        std::fclose(f);
    }
}
