#include <gtest/gtest.h>

#include <stdexcept>

#include <tesmora/Math387.h>
#include "TestSupport.h"
#include "statistics/detail/Guard.h"

namespace Tesmora {
namespace {

using Testing::RaisedMessage;

double Inner(double x) {
    return detail::Guarded("Inner : ", [&]() -> double {
        if (x < 0) ERaise("x < 0");
        return x;
    });
}

double Outer(double x) {
    return detail::Guarded("Outer : ", [&] { return Inner(x) + 1; });
}

TEST(Guard, NestedCallsCarryEveryPrefixInnermostLast) {
    EXPECT_EQ(Outer(1), 2);
    EXPECT_EQ(RaisedMessage([] { Outer(-1); }), "Outer : Inner : x < 0");
}

TEST(Guard, ForeignExceptionsLeaveAsTheLibraryException) {
    EXPECT_EQ(RaisedMessage([] { detail::Guarded("F : ", []() -> int { throw std::out_of_range("idx"); }); }),
              "F : idx");
    EXPECT_EQ(RaisedMessage([] { detail::Guarded("F : ", []() -> int { throw 42; }); }), "F : unknown error");
}

}  // namespace
}  // namespace Tesmora
