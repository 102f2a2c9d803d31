// Every test program takes the C library's locale from the environment, as
// the program does through its QCoreApplication: ctest runs each test once
// under C.UTF-8 and once under de_DE.UTF-8 (decimal comma), and the second
// run only means something when the locale is really in effect. A locale
// that LC_ALL names (as ctest does) but the machine lacks fails the test
// instead of leaving it in the C locale unnoticed.
#include <clocale>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

class ProcessLocale : public ::testing::Environment {
public:
    void SetUp() override {
        if (std::setlocale(LC_ALL, "")) return;
        const char* name = std::getenv("LC_ALL");
        if (name && *name)
            ADD_FAILURE() << "the locale " << name << " is not installed (scripts/install-deps.sh)";
    }
};

[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new ProcessLocale);

}  // namespace
