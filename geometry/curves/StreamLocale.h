#pragma once
// Keeps a stream on the classic locale while a curve text is written or read,
// so that numbers use the decimal point whatever locale the program runs in.

#include <ios>
#include <locale>

namespace curve_detail {

class ClassicLocale {
public:
    explicit ClassicLocale(std::ios_base& s) : stream(s), saved(s.imbue(std::locale::classic())) {}
    ~ClassicLocale() { stream.imbue(saved); }
    ClassicLocale(const ClassicLocale&) = delete;
    ClassicLocale& operator=(const ClassicLocale&) = delete;

private:
    std::ios_base& stream;
    std::locale saved;
};

}  // namespace curve_detail
