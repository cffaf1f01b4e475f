#pragma once

#include "codepage.h"
#include "decimalseparator.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Puts Windows-1251 in place as the ANSI code page, and "." as the decimal separator, before any
// test of the program runs, whatever the machine's own locale. Register it with
// testing::AddGlobalTestEnvironment.
class RussianAnsiCodePage : public testing::Environment {
public:
    void SetUp() override
    {
        setenv("LC_ALL", "ru_RU.UTF-8", 1);
        ASSERT_EQ(AnsiCodePage().Number(), 1251);
        SetDecimalSeparator(QLatin1Char('.'));
    }
};
