#pragma once

#include "fileslots.h"
#include "film.h"

#include <QWidget>

#include <cstdint>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class PushButton;
class StringGrid;

// The main window "Видеотека": five labelled edit fields, the film table and the command buttons.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    PushButton *Button1;
    QLineEdit *Edit1;
    PushButton *Button2;
    StringGrid *StringGrid1;
    PushButton *Button4;
    QLineEdit *Edit2;
    QLineEdit *Edit3;
    QLineEdit *Edit4;
    QLineEdit *Edit5;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    QComboBox *ComboBox1;
    PushButton *Button5;
    PushButton *Button6;
    QLineEdit *Edit6;
    PushButton *Button7;
    PushButton *Button8;

    void Button1Click(QObject *sender);      // "Записать в файл"
    void Button2Click(QObject *sender);      // "Вывести в таблицу"
    void StringGrid1Click(QObject *sender);  // reset of the table
    void Button4Click(QObject *sender);      // "Создать файл"
    void Button5Click(QObject *sender);      // "Добавить запись"
    void Button6Click(QObject *sender);      // "Закрыть"
    void Button8Click(QObject *sender);      // "Удалить файл"
    void Button7Click(QObject *sender);      // "Открыть файл"

protected:
    void changeEvent(QEvent *event) override;

private:
    void SetUpWindow();
    void CreateControls();
    void CreateFilmTable();
    void CreateTitleChoice();
    void FitCaptionFonts();
    void DescribeForScreenReaders();
    void ChainTabOrder();
    void ConnectCommands();

    // The grid's row format for film records listed with this decimal separator.
    int FilmRowFormat(QChar separator);

    std::vector<std::pair<QChar, int>> filmRowFormats_;
};

// State the commands share for the whole run.
extern TForm1 *Form1;
extern RecordSlot FilmFile;
extern TFilm Film;
extern std::int32_t FilmCount;
extern TextSlot NoteFile;
