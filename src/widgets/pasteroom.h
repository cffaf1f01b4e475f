#pragma once

class QLineEdit;

// What an edit field takes for each character of its text after a paste, at the most: Qt keeps
// an undo step for every pasted character and lays out the whole text again (about 90 bytes a
// character measured at a million, 55 kept at ten million).
constexpr unsigned PasteBytesPerCharacter = 100;

// Makes `edit` refuse a paste whose text would not leave the process room to go on
// (host/memoryroom.h): the paste keys, the middle button's paste of the selection, the context
// menu's paste and a drop each measure the text first, and one that does not fit shows "Out of
// memory." and leaves the field as it was.
void GuardPastes(QLineEdit *edit);
