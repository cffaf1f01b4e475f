#pragma once

#include "bytesource.h"

#include <QString>
#include <QStringDecoder>

#include <optional>
#include <string>
#include <vector>

// A source's text given on as UTF-8, whatever encoding it came in: the one named (Windows-1251,
// KOI8-R, UTF-16 and any other that Qt's converters, ICU behind them, know), or the one a
// byte-order mark at the start says (UTF-8's mark is skipped, UTF-16's text decoded). Without a
// name or a mark the bytes pass as they are, UTF-8 to be checked by the reader.
// A decoder that can say, at the end of its input, whether it holds part of a character: Qt's own
// count what they keep as remaining; ICU's keep it to themselves until a stateless call counts it
// as invalid.
class EndingDecoder : public QStringDecoder {
public:
    using QStringDecoder::QStringDecoder;
    // The bytes of a character begun and never ended, 0 for none.
    qsizetype HeldAtEnd();
};

class DecodingSource : public ByteSource {
public:
    // `encoding` empty: UTF-8 unless a byte-order mark says UTF-16. `name` names the source in
    // messages.
    DecodingSource(ByteSource &source, const QString &encoding, QString name);

    // Whether an encoding of that name can be read.
    static bool IsKnownEncoding(const QString &encoding);

    // Raises FilmsError, naming the source and the bytes, where the text is not of its encoding:
    // bytes that are no character, a surrogate without its other half, or a character cut short
    // by the end of the source.
    std::size_t Read(char *buffer, std::size_t room) override;

private:
    void Start();
    void Decode(const char *bytes, std::size_t count);
    // Raises FilmsError where the source ended within a character.
    void End();

    ByteSource &source_;
    QString encoding_;
    QString name_;
    QString used_;  // the encoding read: the one named, or the mark's
    std::optional<EndingDecoder> decoder_;
    // The first half of a surrogate pair that ended the last chunk, to go before the next one.
    QString heldHalf_;
    bool started_ = false;
    std::vector<char> raw_;
    std::string ready_;  // UTF-8 not given out yet
    std::size_t given_ = 0;
    std::uint64_t read_ = 0;  // bytes of the source decoded so far
};

// Why bytes that are not UTF-8 may be so, for a message: "it looks like UTF-16 (--encoding
// UTF-16LE)", "it looks like Windows-1251 (--encoding windows-1251)", or "" when nothing stands
// out.
std::string LikelyEncodingHint(std::string_view bytes);
