#include "decodingsource.h"

#include "filmserror.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t ChunkSize = 64 * 1024;

// Whether every surrogate of the text is one of a pair. Qt's decoders give a lone half as it
// is, and its UTF-8 encoder lets one at the edge of a chunk pass without an error.
bool SurrogatesPaired(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

bool StartsWith(const std::vector<char> &bytes, std::string_view mark)
{
    return bytes.size() >= mark.size() && std::memcmp(bytes.data(), mark.data(), mark.size()) == 0;
}

}  // namespace

qsizetype EndingDecoder::HeldAtEnd()
{
    if (state.remainingChars != 0)
        return state.remainingChars;
    state.flags |= Flag::Stateless;
    static_cast<void>(QString(decode(QByteArrayView())));  // only its count of what was held
    return state.invalidChars;
}

DecodingSource::DecodingSource(ByteSource &source, const QString &encoding, QString name)
    : source_(source), encoding_(encoding), name_(std::move(name))
{
}

bool DecodingSource::IsKnownEncoding(const QString &encoding)
{
    return QStringDecoder(encoding.toLatin1().constData()).isValid();
}

void DecodingSource::Start()
{
    started_ = true;
    // Enough bytes to see a mark, or the whole source when it is shorter.
    raw_.resize(ChunkSize);
    std::size_t held = 0;
    while (held < 3) {
        const std::size_t got = source_.Read(raw_.data() + held, raw_.size() - held);
        if (got == 0)
            break;
        held += got;
    }
    raw_.resize(held);
    std::size_t skip = 0;
    QByteArray named = encoding_.toLatin1();
    if (StartsWith(raw_, "\xEF\xBB\xBF")) {
        skip = 3;
        if (named.isEmpty())
            named = "UTF-8";
    } else if (named.isEmpty() && (StartsWith(raw_, "\xFF\xFE") || StartsWith(raw_, "\xFE\xFF"))) {
        named = raw_[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
        skip = 2;
    }
    used_ = QString::fromLatin1(named);
    // Keeping its state from one chunk to the next: a character may be cut between two.
    if (!named.isEmpty() && named.compare("UTF-8", Qt::CaseInsensitive) != 0)
        decoder_.emplace(named.constData());
    if (decoder_)
        Decode(raw_.data() + skip, raw_.size() - skip);
    else
        ready_.assign(raw_.data() + skip, raw_.size() - skip);
    read_ = raw_.size();
}

void DecodingSource::Decode(const char *bytes, std::size_t count)
{
    QString text = std::exchange(heldHalf_, QString())
                   + QString((*decoder_)(QByteArrayView(bytes, static_cast<qsizetype>(count))));
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        heldHalf_ = text.back();  // its other half may start the next chunk
        text.chop(1);
    }
    if (decoder_->hasError() || !SurrogatesPaired(text))
        throw FilmsError(QStringLiteral("%1: the text is not %2 within its bytes %3 to %4.")
                             .arg(name_, used_)
                             .arg(read_ + 1)
                             .arg(read_ + count));
    const QByteArray utf8 = text.toUtf8();
    ready_.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

void DecodingSource::End()
{
    qsizetype held = decoder_->HeldAtEnd();
    if (held == 0 && !heldHalf_.isEmpty())
        held = 2;  // the first half of a pair: the last two bytes of UTF-16
    if (held == 0)
        return;
    const auto heldBytes = static_cast<std::uint64_t>(held);
    const std::uint64_t from = (read_ > heldBytes ? read_ - heldBytes : 0) + 1;
    throw FilmsError(QStringLiteral("%1: the text is not %2 within its bytes %3 to %4: the source "
                                    "ends within a character.")
                         .arg(name_, used_)
                         .arg(from)
                         .arg(read_));
}

std::size_t DecodingSource::Read(char *buffer, std::size_t room)
{
    if (!started_)
        Start();
    while (given_ == ready_.size()) {
        ready_.clear();
        given_ = 0;
        if (!decoder_)
            return source_.Read(buffer, room);  // UTF-8: as it is, no copy
        raw_.resize(ChunkSize);
        const std::size_t got = source_.Read(raw_.data(), raw_.size());
        if (got == 0) {
            End();
            return 0;
        }
        Decode(raw_.data(), got);
        read_ += got;
    }
    const std::size_t count = std::min(room, ready_.size() - given_);
    std::memcpy(buffer, ready_.data() + given_, count);
    given_ += count;
    return count;
}

std::string LikelyEncodingHint(std::string_view bytes)
{
    std::size_t zerosAtEven = 0;
    std::size_t zerosAtOdd = 0;
    std::size_t upperHalf = 0;  // 0xE0..0xFF: small Cyrillic letters in Windows-1251
    std::size_t lowerHalf = 0;  // 0xC0..0xDF: small Cyrillic letters in KOI8-R
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0)
            ++((i % 2 == 0) ? zerosAtEven : zerosAtOdd);
        else if (byte >= 0xE0)
            ++upperHalf;
        else if (byte >= 0xC0)
            ++lowerHalf;
    }
    if (zerosAtOdd > bytes.size() / 8 && zerosAtOdd > zerosAtEven)
        return "it looks like UTF-16 (--encoding UTF-16LE)";
    if (zerosAtEven > bytes.size() / 8)
        return "it looks like UTF-16 (--encoding UTF-16BE)";
    if (upperHalf + lowerHalf == 0)
        return {};
    return upperHalf >= lowerHalf ? "it looks like Windows-1251 (--encoding windows-1251)"
                                  : "it looks like KOI8-R (--encoding KOI8-R)";
}
