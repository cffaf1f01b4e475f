#include "recordfilewrite.h"

#include "filefailure.h"
#include "filmserror.h"
#include "hosterrors.h"
#include "interruption.h"
#include "notices.h"
#include "rollbackjournal.h"

#include <thread>

namespace {

constexpr std::chrono::milliseconds HoldRetry{20};

QString PutBackNotice(const QString &name, const QString &journal)
{
    return QStringLiteral("%1: a write to it was cut short; put it back as it was before that "
                          "write, from %2.")
        .arg(name, journal);
}

QString MessageOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Exception &error) {
        return error.Message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}

std::int32_t CodeOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FilmsError &error) {
        return error.Code;
    } catch (...) {
        return 0;
    }
}

// Takes a journal a gone writer left, with the file held.
void UseJournal(const QString &name, const QString &journal, host::File &file)
{
    if (PutBackFromJournal(journal, name, file) == JournalUse::PutBack)
        Notify(PutBackNotice(name, journal));
}

}  // namespace

RecordFileWrite::RecordFileWrite(const QString &name, std::chrono::milliseconds wait)
    : name_(name), journal_(JournalNameOf(name))
{
    CheckFileCall(name_,
                  host::OpenFile(name_, host::Access::ReadWrite, host::Share::ReadWrite,
                                 host::Disposition::OpenExisting, file_),
                  QStringLiteral("cannot open"));
    try {
        Hold(wait);
        // Held: whoever wrote a journal here has gone without finishing.
        if (JournalExists(journal_))
            UseJournal(name_, journal_, file_);
        CheckFileCall(name_, host::FileSize(file_, size_));
    } catch (...) {
        // A close after a failure: the failure on its way is the one that matters.
        static_cast<void>(host::CloseFile(file_));
        throw;
    }
}

RecordFileWrite::~RecordFileWrite()
{
    // Every change was synced before Change returned, or put back and synced: a failed close
    // loses nothing.
    if (!file_.IsNull())
        static_cast<void>(host::CloseFile(file_));
}

void RecordFileWrite::Hold(std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const std::int32_t code = host::TryHoldForWriting(file_);
        if (code == host::NoError)
            return;
        if (code != host::SharingViolation)
            ThrowFileFailure(name_, code, QStringLiteral("taking it for writing"));
        if (std::chrono::steady_clock::now() >= deadline) {
            throw FilmsError(
                QStringLiteral("%1: is being written by another command; waited %2 s for it, "
                               "nothing was written (--wait sets how long).")
                    .arg(name_)
                    .arg(static_cast<double>(wait.count()) / 1000.0),
                host::SharingViolation);
        }
        StopIfInterrupted();
        std::this_thread::sleep_for(HoldRetry);
    }
}

void RecordFileWrite::Change(std::int64_t from, std::int64_t keepTo,
                             const std::function<void()> &change)
{
    WriteJournal(journal_, file_, size_, from, keepTo);
    try {
        change();
        CheckFileCall(name_, host::SyncFile(file_));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        try {
            PutBackFromJournal(journal_, name_, file_);
        } catch (const FilmsError &putBack) {
            throw FilmsError(
                MessageOf(failure) + QLatin1Char('\n') + putBack.Message()
                    + QStringLiteral("\n%1 keeps what %2 needs to be put back as it was: the next "
                                     "videoteka-films command on %2 does it.")
                          .arg(journal_, name_),
                CodeOf(failure));
        }
        std::rethrow_exception(failure);
    }
    // The change is on the disk: from here on it stands, and only its journal is left to go.
    RemoveJournal(journal_);
    CheckFileCall(name_, host::FileSize(file_, size_));
}

bool PutBackIfCutShort(const QString &name)
{
    const QString journal = JournalNameOf(name);
    if (name == QLatin1String("-") || !JournalExists(journal))
        return false;
    host::File file;
    const std::int32_t opened =
        host::OpenFile(name, host::Access::ReadWrite, host::Share::ReadWrite,
                       host::Disposition::OpenExisting, file);
    if (opened == host::FileNotFound)
        return false;  // the journal of nothing: a later writer of the name takes care of it
    bool putBack = false;
    try {
        CheckFileCall(name, opened, QStringLiteral("opening it to put back a write cut short"));
        const std::int32_t held = host::TryHoldForWriting(file);
        if (held == host::NoError) {
            putBack = PutBackFromJournal(journal, name, file) == JournalUse::PutBack;
            if (putBack)
                Notify(PutBackNotice(name, journal));
        } else if (held != host::SharingViolation) {  // a writer at work is left alone
            ThrowFileFailure(name, held, QStringLiteral("taking it to put back a write cut short"));
        }
    } catch (const FilmsError &error) {
        Notify(error.Message()
               + QStringLiteral("\n%1: a write to it was cut short (%2 keeps what it changed); "
                                "it is read as it is.")
                     .arg(name, journal));
    }
    // Putting back synced the file, and a failure is said already: a failed close loses nothing.
    if (!file.IsNull())
        static_cast<void>(host::CloseFile(file));
    return putBack;
}
