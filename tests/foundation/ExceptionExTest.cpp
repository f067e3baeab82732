/*
 * Checks that MAKE_EXCEPTION_EX records where it was raised: the module name without path or
 * extension, a positive line and the enclosing function, along with the message, level, dump,
 * error code and a zero flag. It also checks that an ExceptionEx built from a std exception takes
 * that exception's text as its message and keeps the other arguments. Finally it checks that a
 * copy holds its fields after the source is deleted.
 */
#include "foundation/ExceptionEx.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct Raiser {
    Raiser() { throw MAKE_EXCEPTION_EX("in constructor", 4, QString(), -1); }
};

TEST(ExceptionEx, RaiseSiteNamesModuleLineAndFunction)
{
    try {
        throw MAKE_EXCEPTION_EX("String not encoded! String too long", 2, "dump", 5);
    } catch (const ExceptionEx& e) {
        EXPECT_EQ(e.SourceFile, QStringLiteral("ExceptionExTest"));
        EXPECT_GT(e.Line, 0);
        EXPECT_EQ(e.FunctionName, QStringLiteral("TestBody"));
        EXPECT_EQ(e.Message, QStringLiteral("String not encoded! String too long"));
        EXPECT_EQ(e.Level, 2);
        EXPECT_EQ(e.Dump, QStringLiteral("dump"));
        EXPECT_EQ(e.ErrorCode, 5);
        EXPECT_EQ(e.Flag, 0);
    }
    try {
        Raiser r;
    } catch (const ExceptionEx& e) {
        // Inside a constructor the function name recorded is the class name.
        EXPECT_EQ(e.FunctionName, QStringLiteral("Raiser")) << "a constructor gives its class name";
    }
}

TEST(ExceptionEx, ConvertedKeepsOnlyTheMessageAndCopiesStandAlone)
{
    const std::runtime_error caught("disk on fire");
    // Allocated and deleted before the checks, so the copy is read only after its source is gone.
    auto* original = new ExceptionEx("Site", 12, "Open", caught, 64, "path", -1);
    const ExceptionEx copy = *original;
    delete original;
    EXPECT_EQ(copy.Message, QStringLiteral("disk on fire"));
    EXPECT_EQ(copy.SourceFile, QStringLiteral("Site"));
    EXPECT_EQ(copy.Line, 12);
    EXPECT_EQ(copy.FunctionName, QStringLiteral("Open"));
    EXPECT_EQ(copy.Level, 64);
    EXPECT_EQ(copy.Dump, QStringLiteral("path"));
    EXPECT_EQ(copy.ErrorCode, -1);
}

} // namespace
