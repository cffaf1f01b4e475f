#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A film list as a workbook (.xlsx) for LibreOffice Calc and Excel, through libxlsxwriter: one
// sheet, the header row in bold and frozen, each title, genre and country a text cell whatever it
// looks like (never a formula, a date, a number or a boolean), the year and a finite duration as
// numbers shown with the digits list writes, a duration that is not finite as its text, and
// column widths that fit. The workbook is made under a name of its own beside `path` and takes
// `path` only when it is whole: a failure, or a command that does not finish, leaves no
// half-written workbook there. Raises FilmsError when it cannot.
class FilmWorkbook {
public:
    // The most films a sheet holds below its header row.
    static constexpr std::int64_t MostRows = 1'048'575;

    FilmWorkbook(const QString &path, const std::array<QString, 5> &headers);
    ~FilmWorkbook();
    FilmWorkbook(const FilmWorkbook &) = delete;
    FilmWorkbook &operator=(const FilmWorkbook &) = delete;

    // One film: the five texts list writes, and its year and duration as numbers.
    void AddFilm(const std::array<QString, 5> &texts, double year, double duration);
    // Writes the workbook and gives it its name.
    void Finish();

private:
    lxw_format *NumberFormat(const QString &shown);
    void Check(int error) const;

    QString path_;
    QString partial_;
    lxw_workbook *workbook_ = nullptr;
    lxw_worksheet *sheet_ = nullptr;
    lxw_format *bold_ = nullptr;
    std::vector<std::pair<QString, lxw_format *>> formats_;
    std::array<int, 5> widths_{};
    std::uint32_t row_ = 1;
};
