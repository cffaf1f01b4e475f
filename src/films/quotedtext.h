#pragma once

#include <string>
#include <string_view>

// A UTF-8 text as a message names it: quoted, cut after 80 bytes (not inside a character) with
// "...", and with what would act on the terminal or not show escaped (ShownText).
std::string QuotedText(std::string_view text);

// A character as a message names it: the character "ж" (U+0436); one that would not show, or
// would act on the terminal, by its code alone: the character U+0007.
std::string CharacterName(char32_t point);
