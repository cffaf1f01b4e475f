#include "Unit1.h"

#include "codepage.h"
#include "decimalseparator.h"
#include "fonts.h"
#include "grid/stringgrid.h"
#include "guardedapplication.h"
#include "hosterrors.h"
#include "hostfile.h"
#include "itemheightdelegate.h"
#include "memoryroom.h"
#include "pasteroom.h"
#include "pushbutton.h"
#include "taskprogress.h"
#include "windowicon.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

TForm1 *Form1 = nullptr;
RecordSlot FilmFile;
TFilm Film{};
std::int32_t FilmCount = 0;
TextSlot NoteFile;

namespace {

const QString NoteFileName = QStringLiteral("exemple.text");

constexpr int HeaderWidths[FilmColumnCount] = {100, 80, 80, 100, 150};

// Row 0 gets the header texts, then the columns get their widths.
void WriteFilmHeader(StringGrid *grid)
{
    for (int col = 0; col < FilmColumnCount; ++col)
        grid->SetCells(col, 0, FilmHeaderText(col));
    for (int col = 0; col < FilmColumnCount; ++col)
        grid->SetColWidths(col, HeaderWidths[col]);
}

// What the progress window of a long listing says.
TaskProgress::Texts ListingProgressTexts()
{
    return {QStringLiteral("Открытие файла"), QStringLiteral("Отмена"),
            [](qint64 read, qint64 all) {
                const QLocale russian(QLocale::Russian, QLocale::Russia);
                if (all <= 0)
                    return QStringLiteral("Прочитано записей: %1").arg(russian.toString(read));
                return QStringLiteral("Прочитано записей: %1 из %2")
                    .arg(russian.toString(read), russian.toString(all));
            }};
}

// What the progress window of a long write says.
TaskProgress::Texts WritingProgressTexts()
{
    return {QStringLiteral("Запись в файл"), QStringLiteral("Отмена"),
            [](qint64 written, qint64 all) {
                const QLocale russian(QLocale::Russian, QLocale::Russia);
                return QStringLiteral("Записано байт: %1 из %2")
                    .arg(russian.toString(written), russian.toString(all));
            }};
}

// A listing looks at the memory left every so many rows and stops with "Out of memory." while the
// window still has enough to go on with.
constexpr int RowsPerRoomCheck = 65536;

// A listed row keeps its film record, and with it the decimal separator of the time of the
// listing, which its duration's text is made with.
class ListedFilm : public GridRowFormat {
public:
    explicit ListedFilm(QChar separator) : separator_(separator) {}

    std::size_t RecordSize() const override { return sizeof(TFilm); }
    int ColumnCount() const override { return FilmColumnCount; }
    QString Text(const std::byte *record, int col) const override
    {
        TFilm film;
        std::memcpy(&film, record, sizeof film);
        FilmCellBuffer buffer;
        return FilmCellText(film, col, buffer, separator_).toString();
    }

private:
    QChar separator_;
};

// The whole records the film file holds now, so that the total follows a file that grows; 0
// when its size cannot be had.
qint64 FilmFileRecords()
{
    std::int64_t size = 0;
    return host::FileSize(FilmFile.Handle, size) == host::NoError ? size / qint64(sizeof(TFilm))
                                                                  : 0;
}

template <typename Control>
Control *Place(Control *control, QWidget *form, const char *name, QRect geometry)
{
    control->setParent(form);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

// The labels' font is chosen once they all stand: see FitCaptionFonts.
QLabel *MakeLabel(QWidget *form, const char *name, const QString &text, QRect geometry)
{
    return Place(new QLabel(text), form, name, geometry);
}

PushButton *MakeButton(QWidget *form, const char *name, const QString &text, QRect geometry)
{
    return Place(new PushButton(text), form, name, geometry);
}

// The desktop's edit field takes as long a text as memory allows; Qt's default limit of 32767
// characters would cut a longer pasted title or file name without a word. A paste that would not
// leave room to go on is refused instead.
void PrepareEdit(QLineEdit *edit)
{
    edit->setMaxLength(std::numeric_limits<int>::max());
    GuardPastes(edit);
}

QLineEdit *MakeEdit(QWidget *form, const char *name, QRect geometry)
{
    auto *edit = new QLineEdit;
    PrepareEdit(edit);
    return Place(edit, form, name, geometry);
}

// Runs a command of the window inside the guard each time `signal` fires.
template <typename Sender, typename Signal>
void Wire(Sender *sender, Signal signal, TForm1 *form, void (TForm1::*command)(QObject *))
{
    QObject::connect(sender, signal, form,
                     [form, sender, command] { RunGuarded([&] { (form->*command)(sender); }); });
}

}  // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    Form1 = this;
    SetUpWindow();
    CreateControls();
    FitCaptionFonts();
    DescribeForScreenReaders();
    ChainTabOrder();
    ConnectCommands();
    Button1->setFocus();
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::SetUpWindow()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Видеотека"));
    setWindowIcon(WindowIcon(QStringLiteral(":/videoteka.png"), QStringLiteral(":/videoteka.svg")));
    setFont(TahomaFont(11));
    resize(729, 544);
    move(0, 0);
}

// Created in layout order, which is also the tab order.
void TForm1::CreateControls()
{
    Label1 = MakeLabel(this, "Label1", QStringLiteral("Название фильма"), {40, 198, 129, 19});
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Жанр"), {40, 241, 40, 19});
    Label3 = MakeLabel(this, "Label3", QStringLiteral("Страна"), {40, 281, 52, 19});
    Label4 = MakeLabel(this, "Label4", QStringLiteral("Год выпуска"), {40, 323, 90, 19});
    Label5 = MakeLabel(this, "Label5", QStringLiteral("Продолжительность"), {40, 363, 151, 19});
    Button1 = MakeButton(this, "Button1", QStringLiteral("Записать в файл"), {117, 456, 95, 25});
    Edit1 = MakeEdit(this, "Edit1", {197, 200, 121, 21});
    Button2 = MakeButton(this, "Button2", QStringLiteral("Вывести в таблицу"), {237, 456, 113, 25});
    // No member and no command: a working button whose press does nothing.
    MakeButton(this, "Button3", QStringLiteral("Удалить запись"), {504, 456, 89, 25});
    CreateFilmTable();
    Button4 = MakeButton(this, "Button4", QStringLiteral("Создать файл"), {8, 456, 84, 25});
    Edit2 = MakeEdit(this, "Edit2", {197, 243, 121, 21});
    Edit3 = MakeEdit(this, "Edit3", {197, 283, 121, 21});
    Edit4 = MakeEdit(this, "Edit4", {197, 325, 121, 21});
    Edit5 = MakeEdit(this, "Edit5", {197, 365, 121, 21});
    CreateTitleChoice();
    Button5 = MakeButton(this, "Button5", QStringLiteral("Добавить запись"), {376, 456, 105, 25});
    Button6 = MakeButton(this, "Button6", QStringLiteral("Закрыть"), {504, 496, 169, 25});
    Edit6 = MakeEdit(this, "Edit6", {128, 418, 121, 21});
    Edit6->setText(QStringLiteral("Введи имя файла"));
    Button7 = MakeButton(this, "Button7", QStringLiteral("Открыть файл"), {8, 416, 89, 25});
    Button8 = MakeButton(this, "Button8", QStringLiteral("Удалить файл"), {264, 496, 155, 25});
}

// The table as the stored layout leaves it: no header column, and the designer's widths.
void TForm1::CreateFilmTable()
{
    StringGrid1 = Place(new StringGrid, this, "StringGrid1", {8, 24, 713, 145});
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetColCount(FilmColumnCount);
    StringGrid1->SetRowCount(5);
    constexpr int LoadedWidths[FilmColumnCount] = {156, 104, 113, 104, 228};
    for (int col = 0; col < FilmColumnCount; ++col)
        StringGrid1->SetColWidths(col, LoadedWidths[col]);
}

// The combo box offers four titles to pick from; no command reads it.
void TForm1::CreateTitleChoice()
{
    ComboBox1 = Place(new QComboBox, this, "ComboBox1", {440, 200, 145, 21});
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMaxVisibleItems(8);
    // Rows as high as the layout stores them, whatever the style would make them.
    ComboBox1->setItemDelegate(new ItemHeightDelegate(13, ComboBox1));
    PrepareEdit(ComboBox1->lineEdit());
    ComboBox1->addItems({QStringLiteral("Время ведьм"), QStringLiteral("Любовь-Морьковь 3"),
                         QStringLiteral("Амэрикен бой"), QStringLiteral("Греческая смаковница")});
    ComboBox1->completer()->setCompletionMode(QCompleter::InlineCompletion);
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
}

// The stored widths are those of the captions in Tahoma. A face standing in for it gets the size at
// which every caption still fits: labels their stored width (so none runs under its edit field),
// buttons the room their style leaves.
void TForm1::FitCaptionFonts()
{
    QLabel *const labels[] = {Label1, Label2, Label3, Label4, Label5};
    QList<CaptionRoom> labelRooms;
    for (const QLabel *label : labels)
        labelRooms.append({label->text(), label->width()});
    const QFont labelFont = TahomaFont(16, labelRooms);
    for (QLabel *label : labels) {
        label->setFont(labelFont);
        // Labels size themselves to their captions: a caption a little wider widens its label.
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    }

    QList<CaptionRoom> buttonRooms;
    for (const PushButton *button : findChildren<PushButton *>(Qt::FindDirectChildrenOnly))
        buttonRooms.append({button->text(), button->CaptionRoom()});
    setFont(TahomaFont(11, buttonRooms));
}

// Screen readers name each edit field by its label, the other controls without a caption by what
// they hold; buttons and labels are named by their captions.
void TForm1::DescribeForScreenReaders()
{
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);
    Label3->setBuddy(Edit3);
    Label4->setBuddy(Edit4);
    Label5->setBuddy(Edit5);
    ComboBox1->setAccessibleName(QStringLiteral("Название из списка"));
    Edit6->setAccessibleName(QStringLiteral("Имя файла"));
    StringGrid1->setAccessibleName(QStringLiteral("Таблица фильмов"));
}

void TForm1::ChainTabOrder()
{
    QWidget *const order[] = {Button1,     Edit1,   Button2,   findChild<PushButton *>("Button3"),
                              StringGrid1, Button4, Edit2,     Edit3,
                              Edit4,       Edit5,   ComboBox1, Button5,
                              Button6,     Edit6,   Button7,   Button8};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TForm1::ConnectCommands()
{
    Wire(Button1, &PushButton::clicked, this, &TForm1::Button1Click);
    Wire(Button2, &PushButton::clicked, this, &TForm1::Button2Click);
    Wire(StringGrid1, &StringGrid::clicked, this, &TForm1::StringGrid1Click);
    Wire(Button4, &PushButton::clicked, this, &TForm1::Button4Click);
    Wire(Button5, &PushButton::clicked, this, &TForm1::Button5Click);
    Wire(Button6, &PushButton::clicked, this, &TForm1::Button6Click);
    Wire(Button8, &PushButton::clicked, this, &TForm1::Button8Click);
    Wire(Button7, &PushButton::clicked, this, &TForm1::Button7Click);
}

void TForm1::Button1Click(QObject *)
{
    const QString title = Edit1->text();
    // Counted only once the progress window shows, so that a short write does not encode twice.
    qint64 titleBytes = -1;
    TaskProgress progress(this, WritingProgressTexts(), [&title, &titleBytes] {
        if (titleBytes < 0)
            titleBytes = AnsiCodePage().Encode(title).size();
        return titleBytes;
    });
    bool stopped = false;
    WriteString(NoteFile, title, [&progress, &stopped] {
        stopped = !progress.Step(TextSlot::BufferSize);
        return !stopped;
    });
    IoCheck();
    // Cancelled: the rest of the title is dropped and the file stays open, as after a failed
    // write, without a box.
    if (stopped)
        return;
    CloseSlot(NoteFile);
    IoCheck();
}

void TForm1::Button2Click(QObject *)
{
    AssignName(NoteFile, NoteFileName);
    OpenRead(NoteFile);
    IoCheck();
    StringGrid1->SetCells(0, 1, Edit1->text());
    StringGrid1->SetCells(1, 1, Edit2->text());
    StringGrid1->SetCells(2, 1, Edit3->text());
    StringGrid1->SetCells(3, 1, Edit4->text());
    StringGrid1->SetCells(4, 1, Edit5->text());
    CloseSlot(NoteFile);
    IoCheck();
}

void TForm1::StringGrid1Click(QObject *)
{
    StringGrid1->SetColCount(FilmColumnCount);
    StringGrid1->SetRowCount(2);
    WriteFilmHeader(StringGrid1);
}

void TForm1::Button4Click(QObject *)
{
    AssignName(NoteFile, NoteFileName);
    CreateWrite(NoteFile);
    IoCheck();
}

void TForm1::Button5Click(QObject *)
{
    // Bind the title field's name, OpenUpdate, RecordCount, SeekRecord past the last whole record.
    PositionAfterLastFilm(FilmFile, Edit1->text());
}

void TForm1::Button6Click(QObject *) { Form1->close(); }

void TForm1::Button8Click(QObject *)
{
    AssignName(NoteFile, NoteFileName);
    EraseFile(NoteFile);
    IoCheck();
}

void TForm1::Button7Click(QObject *)
{
    TaskProgress progress(this, ListingProgressTexts(), FilmFileRecords);
    FilmCellBuffer cellText;
    // Rows keep their records, with the separator read now.
    const int listedFilm = FilmRowFormat(DecimalSeparator());
    const auto writeHeader = [this] { WriteFilmHeader(StringGrid1); };
    int untilRoomCheck = 1;
    const auto showRecord = [this, &cellText, &progress, listedFilm, &untilRoomCheck] {
        if (--untilRoomCheck == 0) {
            untilRoomCheck = RowsPerRoomCheck;
            host::CheckMemoryRoom();
        }
        ++FilmCount;
        StringGrid1->SetRowCount(FilmCount + 1);
        if (FilmTextsCanBeMade(Film)) {
            StringGrid1->SetRowRecord(FilmCount, listedFilm, &Film);
        } else {
            // The cells up to the duration are written, and its text raises.
            for (int col = 0; col < FilmColumnCount; ++col)
                StringGrid1->SetCells(col, FilmCount, FilmCellText(Film, col, cellText));
        }
        return progress.Step();  // false once the user has cancelled or closed the window
    };
    // Bind the title field's name and OpenUpdate, then the header; then AtEnd and ReadRecord,
    // each record followed by its row.
    ListFilmFile(FilmFile, Edit1->text(), Film, writeHeader, showRecord);
}

int TForm1::FilmRowFormat(QChar separator)
{
    for (const auto &[known, format] : filmRowFormats_) {
        if (known == separator)
            return format;
    }
    const int format = StringGrid1->AddRowFormat(std::make_unique<ListedFilm>(separator));
    filmRowFormats_.emplace_back(separator, format);
    return format;
}

void TForm1::changeEvent(QEvent *event)
{
    // The desktop announces a change of the user's settings: numbers use the new separator.
    if (event->type() == QEvent::LocaleChange)
        ReadDecimalSeparator();
    QWidget::changeEvent(event);
}
