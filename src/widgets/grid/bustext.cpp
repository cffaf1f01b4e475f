/*
 * Steps through the UTF-16 units once, skipping whole surrogate pairs and overwriting a null or
 * lone surrogate in place, so the length stays the same.
 */
#include "bustext.h"

QString BusText(QString text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar character = text.at(i);
        if (character.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            ++i;  // a whole pair
            continue;
        }
        if (character.isNull() || character.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}
