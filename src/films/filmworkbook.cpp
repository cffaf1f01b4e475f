/*
 * Writes a film list to an .xlsx file through libxlsxwriter, row by row. The constructor opens the
 * workbook under a temporary name and writes the header row, AddFilm writes the next row and keeps
 * the widest text of each column, and Finish sets the widths, closes the workbook, syncs it and
 * renames it to the path asked for. Finish must come last and once, since it gives up workbook_; a
 * workbook_ still set tells the destructor to discard the partial file.
 */
#include "filmworkbook.h"

#include "filmserror.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <xlsxwriter.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr int MostWidth = 60;

// A text cell's bytes: UTF-8 that a C string carries, a zero character as U+FFFD.
QByteArray CellBytes(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('\0', "\xEF\xBF\xBD");
    return bytes;
}

// The number format that shows a value with the digits of its text as list writes it: "1.5" as
// 0.0, "1E-5" as 0E+0, "1.23456789012346E17" as 0.00000000000000E+0.
QByteArray FormatFor(const QString &shown)
{
    qsizetype exponent = shown.indexOf(u'E');
    const QString mantissa = exponent < 0 ? shown : shown.left(exponent);
    qsizetype separator = -1;
    // Whatever is neither a digit nor a minus counts as the separator, so a decimal comma works
    // too: "12,25" has it at 2, leaving 5 - 2 - 1 = 2 decimals and the format 0.00. The format
    // code itself takes a point in every locale.
    for (qsizetype i = 0; i < mantissa.size(); ++i)
        if (!mantissa[i].isDigit() && mantissa[i] != u'-')
            separator = i;
    const qsizetype decimals = separator < 0 ? 0 : mantissa.size() - separator - 1;
    QByteArray format = "0";
    if (decimals > 0)
        format += "." + QByteArray(decimals, '0');
    if (exponent >= 0)
        format += "E+0";
    return format;
}

}  // namespace

FilmWorkbook::FilmWorkbook(const QString &path, const std::array<QString, 5> &headers) : path_(path)
{
    // Kept in the folder of the path so that the later rename stays within one file system. The
    // random number is padded to eight hex digits, 42 giving ".partial-0000002a".
    partial_ = QStringLiteral("%1.partial-%2")
                   .arg(path)
                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    const QByteArray partial = QFile::encodeName(partial_);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // Looked at first: the library would say why it cannot on the standard error itself.
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        throw FilmsError(QStringLiteral("%1: cannot make a workbook there: %2.")
                             .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one is begun, so cells have to be written in row
    // order and cannot be revisited.
    options.constant_memory = LXW_TRUE;  // rows go to the disk as they come
    options.tmpdir = const_cast<char *>(folder.constData());
    options.use_zip64 = LXW_TRUE;
    workbook_ = workbook_new_opt(partial.constData(), &options);
    if (!workbook_)
        throw FilmsError(QStringLiteral("%1: cannot make a workbook there.").arg(path));
    sheet_ = workbook_add_worksheet(workbook_, nullptr);
    bold_ = workbook_add_format(workbook_);
    format_set_bold(bold_);
    for (std::size_t column = 0; column < headers.size(); ++column) {
        Check(worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(column),
                                     CellBytes(headers[column]).constData(), bold_));
        widths_[column] = static_cast<int>(headers[column].size());
    }
    worksheet_freeze_panes(sheet_, 1, 0);
}

FilmWorkbook::~FilmWorkbook()
{
    if (workbook_) {
        // Not finished: what was written so far goes.
        workbook_close(workbook_);
        QFile::remove(partial_);
    }
}

void FilmWorkbook::Check(int error) const
{
    if (error != LXW_NO_ERROR)
        throw FilmsError(QStringLiteral("%1: %2.").arg(
            path_, QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(error)))));
}

lxw_format *FilmWorkbook::NumberFormat(const QString &shown)
{
    const QByteArray code = FormatFor(shown);
    const QString key = QString::fromLatin1(code);
    // Durations with as many decimals share a format, 1.5 and 2.5 both using 0.0, so the workbook
    // gains one per distinct code and not one per film. The workbook owns the formats.
    for (const auto &[known, format] : formats_)
        if (known == key)
            return format;
    lxw_format *format = workbook_add_format(workbook_);
    format_set_num_format(format, code.constData());
    formats_.emplace_back(key, format);
    return format;
}

void FilmWorkbook::AddFilm(const std::array<QString, 5> &texts, double year, double duration)
{
    // Row 0 is the header and row_ starts at 1, so row_ equals MostRows for the last film that
    // fits and exceeds it for the one after.
    if (row_ > MostRows)
        throw FilmsError(QStringLiteral("%1: a sheet holds at most %2 films; nothing was written.")
                             .arg(path_)
                             .arg(MostRows));
    for (std::size_t column = 0; column < 3; ++column)
        Check(worksheet_write_string(sheet_, row_, static_cast<lxw_col_t>(column),
                                     CellBytes(texts[column]).constData(), nullptr));
    Check(worksheet_write_number(sheet_, row_, 3, year, nullptr));
    // A numeric cell cannot hold infinity or NaN, so such a duration goes in as text.
    if (std::isfinite(duration))
        Check(worksheet_write_number(sheet_, row_, 4, duration, NumberFormat(texts[4])));
    else
        Check(worksheet_write_string(sheet_, row_, 4, texts[4].toUtf8().constData(), nullptr));
    for (std::size_t column = 0; column < texts.size(); ++column)
        widths_[column] =
            std::max(widths_[column],
                     static_cast<int>(std::min<qsizetype>(texts[column].size(), MostWidth)));
    ++row_;
}

void FilmWorkbook::Finish()
{
    for (std::size_t column = 0; column < widths_.size(); ++column)
        worksheet_set_column(sheet_, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                             widths_[column] + 2, nullptr);
    // workbook_close frees the workbook even when it fails, so the member is cleared first;
    // otherwise the destructor would close it a second time.
    lxw_workbook *workbook = std::exchange(workbook_, nullptr);
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(partial_);
        throw FilmsError(
            QStringLiteral("%1: %2.").arg(path_, QString::fromUtf8(lxw_strerror(closed))));
    }
    // On the disk before it takes the name.
    const QByteArray partial = QFile::encodeName(partial_);
    const int fd = ::open(partial.constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd != -1 && ::fdatasync(fd) == 0;
    if (fd != -1)
        ::close(fd);
    // The rename replaces an existing file at the path in one step, and is tried only after the
    // sync succeeded, so a failed sync leaves the old file in place.
    if (!synced || ::rename(partial.constData(), QFile::encodeName(path_).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(partial_);
        throw FilmsError(
            QStringLiteral("%1: cannot give the workbook its name: %2.").arg(path_, why));
    }
}
