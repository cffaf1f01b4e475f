/*
 * Converts one byte to one character and back as Latin-1, whatever number the page was made with:
 * byte 0xE0 becomes U+00E0.
 */
#include "platform/codepage.h"

struct CodePage::Converters {};

CodePage::CodePage(int number) : number_(number), converters_(std::make_unique<Converters>()) {}
// Defined here, where Converters is a complete type, as the owning pointer needs to delete it.
CodePage::~CodePage() = default;

QString CodePage::Decode(const char *bytes, std::size_t count) const
{
    return QString::fromLatin1(bytes, static_cast<qsizetype>(count));
}

QByteArray CodePage::Encode(const QString &text) const { return text.toLatin1(); }

int CodePageForLocale(const QString &) { return 1251; }

const CodePage &AnsiCodePage()
{
    static const CodePage page(1251);
    return page;
}
