// The entry point of every test program. Before any test runs, the folders the shared
// objects read and write (standard defaults, settings and keys, documents, pictures) are
// pointed at a fresh temporary home, so no way of starting a test (make test, ctest, the
// program by hand) reaches the user's own files. Child processes inherit the same home.

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    qm::test::TempDir home;
    for (const auto& [name, folder] : qm::test::isolatedHomeVariables(home.path()))
        ::setenv(name.c_str(), folder.c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
