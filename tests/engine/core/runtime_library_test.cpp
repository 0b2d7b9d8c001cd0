// Libraries opened when a service first needs them: what is missing is said by name.

#include "engine/core/runtime_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using engine::detail::FindRuntimeFunction;
using engine::detail::OpenRuntimeLibrary;
using testing::HasSubstr;

std::string ErrorOf(auto&& call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

TEST(RuntimeLibraryTest, AMissingLibraryOrFunctionIsNamed) {
    EXPECT_THAT(ErrorOf([] { OpenRuntimeLibrary("libquillfen-absent.so.1"); }),
                HasSubstr("libquillfen-absent.so.1 cannot be loaded"));

    void* libm = OpenRuntimeLibrary("libm.so.6");
    double (*cosine)(double) = nullptr;
    FindRuntimeFunction(libm, "libm.so.6", "cos", cosine);
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(ErrorOf([&] { FindRuntimeFunction(libm, "libm.so.6", "quillfen_absent"); }),
              "libm.so.6 has no function quillfen_absent");
}

}  // namespace
