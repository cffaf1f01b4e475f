#pragma once

#include "Unit1.h"
#include "errorbox.h"
#include "grid/stringgrid.h"
#include "pushbutton.h"
#include "scratchfolder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <QByteArray>
#include <QString>

class QProgressDialog;

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// The progress window of a long task, while one shows; null otherwise.
QProgressDialog *ShownProgress();

// What a progress window showed when it was first seen.
struct ProgressSighting {
    qint64 AfterMs = -1;  // since the command's button was pressed
    bool BusyCursor = false;
    QString Title;
    QString Label;
    QString Button;
    QWidget *Owner = nullptr;
};

// Notes what `progress` shows now, `afterMs` after the command's button was pressed.
void SightProgress(const QProgressDialog &progress, qint64 afterMs, ProgressSighting &seen);

// How many progress windows were shown while `work` ran.
int ProgressWindowsShownDuring(const std::function<void()> &work);

// A number as the progress windows write it: with Russian digit grouping.
QString RussianNumber(std::int64_t value);

// A way the user stops long work once its progress window is up.
struct CancelCase {
    const char *Name;
    std::function<void(QProgressDialog &)> Cancel;
};

void PrintTo(const CancelCase &cancel, std::ostream *out);

// "Отмена", Esc and closing the progress window.
const std::vector<CancelCase> &ProgressCancels();

// Names a test of each way after it.
std::string CancelName(const testing::TestParamInfo<CancelCase> &info);

// The real main window, shown in a fresh current folder, with the shared state as at start-up and
// every error box captured instead of shown.
class FormTest : public ::testing::Test, protected ScratchFolder {
protected:
    struct Box {
        QString Caption;
        QString Text;
    };

    void SetUp() override;
    void TearDown() override;

    // Presses a control with the left mouse button, as a user would.
    static void Click(QWidget *control);

    // The texts of the boxes shown so far.
    std::vector<QString> BoxTexts() const;

    std::unique_ptr<TForm1> form;
    std::vector<Box> boxes;

private:
    QString previousFolder_;
    ErrorBoxPresenter previousPresenter_;
};
