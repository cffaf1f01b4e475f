/*
 * Checks the text for an I/O result code and the exception made from a code; the second test takes
 * its expected texts from InOutErrorMessage, whose answers the first test fixes.
 */
#include "failure.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

TEST(InOutErrorMessageTest, MessageTable)
{
    // Seven codes have a text of their own; the others here, the negative and the largest one
    // included, show their number.
    const struct {
        std::int32_t Code;
        const char *Message;
    } cases[] = {
        {2, "File not found"},
        {3, "Path not found"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {1, "I/O error 1"},
        {6, "I/O error 6"},
        {32, "I/O error 32"},
        {102, "I/O error 102"},
        {103, "I/O error 103"},
        {105, "I/O error 105"},
        {112, "I/O error 112"},
        {-5, "I/O error -5"},
        {2147483647, "I/O error 2147483647"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(InOutErrorMessage(c.Code), QString::fromLatin1(c.Message));
    }
}

TEST(MakeInOutErrorTest, CarriesTheCodeAndItsMessage)
{
    for (const std::int32_t code : {2, 3, 32, 103}) {
        SCOPED_TRACE(code);
        try {
            throw MakeInOutError(code);
        } catch (const Exception &caught) {
            // Caught as the base class, so the cast shows that the thrown object is still an
            // EInOutError and was not cut down to an Exception.
            const auto *error = dynamic_cast<const EInOutError *>(&caught);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->ErrorCode, code);
            EXPECT_EQ(error->Message(), InOutErrorMessage(code));
            EXPECT_STREQ(error->what(), InOutErrorMessage(code).toUtf8().constData());
        }
    }
}

}  // namespace
