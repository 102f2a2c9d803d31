// The scale factor of a run comes as --scale-factor=F on the command line
// (ctest gives one per factor): it becomes QT_SCALE_FACTOR before the
// application is made.
#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>

int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        static const char prefix[] = "--scale-factor=";
        if (std::strncmp(argv[i], prefix, sizeof prefix - 1) == 0)
            qputenv("QT_SCALE_FACTOR", QByteArray(argv[i] + sizeof prefix - 1));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
