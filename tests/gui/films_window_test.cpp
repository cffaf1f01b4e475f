// A record file made by videoteka-films, listed by the window's "Открыть файл": the table shows
// exactly the lines of the command's `list`, header row included.
#include "formfixture.h"

#include "filmsprogram.h"

#include <QStringList>

namespace {

class FilmsInTheWindow : public FormTest {};

TEST_F(FilmsInTheWindow, ShowsExactlyWhatListWrites)
{
    // Texts that test the decoding and the number format: full-length fields, a zero character
    // from CSV, quiet NaN, infinities, a fraction, the scientific form.
    const QByteArray lines =
        QStringLiteral("Название фильма,жанр,Страна,Год выпуска,Продолжительность\n"
                       "Сталкер,фантастика,СССР,79,163\n"
                       "Ирония судьбы 12345,комедия,СССР,75,184.5\n"
                       "Кин-дза-дза!,\"антиутопия, комедия\",СССР,86,NAN\n"
                       "\"Он сказал \"\"нет\"\"\",,,0,-INF\n"
                       "ёЁ№«»,драма,Франция-Италия,255,1.5E-7\n"
                       "x,y,z,1,123456789012345678\n")
            .toUtf8();
    FilmsRunOptions options;
    options.Folder = FolderPath();
    options.Input = lines;
    const FilmsRun imported = RunFilms({QStringLiteral("import"), QStringLiteral("--csv"),
                                        QStringLiteral("--header"), QStringLiteral("films.dat")},
                                       options);
    ASSERT_EQ(imported.ExitCode, 0) << imported.Err.toStdString();
    options.Input.clear();
    const FilmsRun listed = RunFilms(
        {QStringLiteral("list"), QStringLiteral("--header"), QStringLiteral("films.dat")}, options);
    ASSERT_EQ(listed.ExitCode, 0) << listed.Err.toStdString();

    form->Edit1->setText(QStringLiteral("films.dat"));
    Click(form->Button7);
    ASSERT_TRUE(BoxTexts().empty());
    QString shown;
    for (int row = 0; row < form->StringGrid1->RowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < 5; ++col)
            cells << form->StringGrid1->Cells(col, row);
        shown += cells.join(u'\t') + u'\n';
    }
    EXPECT_EQ(form->StringGrid1->RowCount(), 7);
    EXPECT_EQ(shown, QString::fromUtf8(listed.Out));
}

}  // namespace
