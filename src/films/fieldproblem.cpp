/*
 * Builds the FieldProblem values that say why a text cannot become its field. The words go into
 * Why, while the two flags let a caller tell an encoding problem from an unheld character without
 * reading the words; a text that is too long sets neither.
 */
#include "fieldproblem.h"

#include "quotedtext.h"

const char *FieldName(FilmField field)
{
    switch (field) {
    case FilmField::Title:
        return "title";
    case FilmField::Genre:
        return "genre";
    case FilmField::Country:
        return "country";
    case FilmField::Year:
        return "year";
    case FilmField::Duration:
        return "duration";
    }
    return "";
}

FieldProblem NotUtf8Problem(FilmField field)
{
    FieldProblem problem{field, "the text is not valid UTF-8"};
    problem.NotUtf8 = true;
    return problem;
}

FieldProblem NotHeldProblem(FilmField field, char32_t point, int page)
{
    FieldProblem problem{field, CharacterName(point) + " has no byte in code page "
                                    + std::to_string(page)};
    problem.CharacterNotHeld = true;
    return problem;
}

FieldProblem TooLongProblem(FilmField field, std::string_view text, std::size_t bytes,
                            std::size_t capacity, int page)
{
    // Needs bytes above capacity, because the unsigned difference would wrap round otherwise. 33
    // bytes for a capacity of 30 are worded as 3 more than the 30.
    return {field, QuotedText(text) + " takes " + std::to_string(bytes) + " bytes in code page "
                       + std::to_string(page) + ", " + std::to_string(bytes - capacity)
                       + " more than the " + std::to_string(capacity) + " the field holds"};
}
