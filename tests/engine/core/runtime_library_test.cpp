// Libraries opened when a service first needs them: what is missing is said by name.

#include "engine/core/runtime_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using engine::detail::RuntimeLibrary;
using testing::HasSubstr;

// Turns a thrown std::runtime_error into its message. A call that throws nothing yields "no
// error", so the comparison fails with readable text; exceptions of other types pass through.
std::string ErrorOf(auto&& call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

TEST(RuntimeLibraryTest, AMissingLibraryOrFunctionIsNamed) {
    EXPECT_THAT(ErrorOf([] { RuntimeLibrary("libquillfen-absent.so.1"); }),
                HasSubstr("libquillfen-absent.so.1 cannot be loaded"));

    const RuntimeLibrary libm("libm.so.6");
    // Find writes the address into this pointer, whose type states the function's signature. A
    // cosine of exactly 1 at zero shows that the pointer can really be called.
    double (*cosine)(double) = nullptr;
    libm.Find("cos", cosine);
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(ErrorOf([&] {
                  void (*absent)() = nullptr;
                  libm.Find("quillfen_absent", absent);
              }),
              "libm.so.6 has no function quillfen_absent");
}

}  // namespace
