// The built videoteka-films as a terminal tool in a shell: pipes, FIFOs and /dev/stdin read to
// their end, a closed pipe, closed, full and non-blocking standard streams, failures in words with
// what they name escaped, usage errors, and the progress bar on a pseudo-terminal.
#include "childprocess.h"
#include "filmrecord.h"
#include "progressbar.h"
#include "qtprinters.h"
#include "russiancodepage.h"
#include "samplefilms.h"
#include "scratchfolder.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

const auto *const Environment = testing::AddGlobalTestEnvironment(new RussianAnsiCodePage);

// The unnamed namespace keeps this constant local to the file, so another test source may define
// the same name.
const QString Films = QStringLiteral("films.dat");

struct ShellRun {
    // -1 is no status a process can exit with, so it marks a shell that did not start or did not
    // end by itself.
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

class FilmsTerminal : public testing::Test, protected ScratchFolder {
protected:
    // Runs before each test, so a test may overwrite or shorten films.dat without affecting the
    // next one.
    void SetUp() override { WriteBytes(Films, ThreeFilms()); }

    // Three records of 72 bytes, 216 in all. The order must match that of ThreeLines, since tests
    // compare one with the listing of the other.
    static QByteArray ThreeFilms()
    {
        return RecordBytes({Witches().Record, Carrot().Record, Boy().Record});
    }

    // The listing expected from ThreeFilms in the C locale: the fields of each row joined by tabs,
    // with a line feed after every film, the last included.
    static QByteArray ThreeLines()
    {
        QByteArray lines;
        for (const SampleFilm *film : {&Witches(), &Carrot(), &Boy()})
            lines += film->Row.join(u'\t').toUtf8() + '\n';
        return lines;
    }

    // `script` in bash, in the folder, with $FILMS the built program and the C locale.
    ShellRun Shell(const QString &script) const
    {
        QProcess shell;
        shell.setWorkingDirectory(FolderPath());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LC_ALL outranks the other locale variables, so setting it below decides the locale.
        // Clearing the rest leaves nothing of the caller's choice behind.
        for (const char *name : {"LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LANG"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        environment.insert(QStringLiteral("FILMS"), QStringLiteral(VIDEOTEKA_FILMS_PROGRAM));
        // Scripts use $ADD without quotes so that the shell splits it into separate arguments,
        // while "$FILMS" is quoted so that a path with spaces stays whole.
        environment.insert(QStringLiteral("ADD"),
                           QStringLiteral("--title a --genre b --country c --year 1 --duration 2"));
        shell.setProcessEnvironment(environment);
        // A script that does not redirect its input meets the end of file at once. Otherwise the
        // program could wait on a pipe from this process that nobody writes to.
        shell.setStandardInputFile(QProcess::nullDevice());
        // The scripts need bash and not just any sh: they use <(...), $'...' and pipefail.
        shell.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), script});
        shell.waitForFinished(-1);
        // The status is that of the script's last command, or of its pipeline. If bash itself is
        // killed by a signal there is no exit code to report, and -1 stands in for it.
        return {shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1,
                shell.readAllStandardOutput(), shell.readAllStandardError()};
    }
};

TEST_F(FilmsTerminal, PipesFifosAndTheStandardInputListAsTheFileDoes)
{
    // In the last script cat runs in the background because opening a FIFO waits for the other
    // end: in the foreground it would block before the reader had started. <(...) hands the
    // program a path to a pipe.
    const QStringList sources = {
        QStringLiteral("\"$FILMS\" list films.dat"),
        QStringLiteral("\"$FILMS\" list - < films.dat"),
        QStringLiteral("cat films.dat | \"$FILMS\" list -"),
        QStringLiteral("cat films.dat | \"$FILMS\" list /dev/stdin"),
        QStringLiteral("\"$FILMS\" list <(cat films.dat)"),
        QStringLiteral("gzip -c films.dat | gzip -dc | \"$FILMS\" list -"),
        QStringLiteral("mkfifo fifo && { cat films.dat > fifo & } && \"$FILMS\" list fifo"),
    };
    for (const QString &script : sources) {
        SCOPED_TRACE(script.toStdString());
        // mkfifo fails on a name that exists, so a leftover is cleared before each script.
        QFile::remove(Path(QStringLiteral("fifo")));
        const ShellRun run = Shell(script);
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        EXPECT_EQ(run.Out, ThreeLines());
        EXPECT_EQ(run.Err, "");
    }
}

TEST_F(FilmsTerminal, PipesFifosAndTheStandardInputCheckAsTheFileDoes)
{
    // Named is what the report calls the source: "-" is reported as "standard input", while
    // /dev/stdin keeps the name it was given by.
    const struct {
        const char *Script;
        const char *Named;
    } cases[] = {
        {"\"$FILMS\" check films.dat", "films.dat"},
        {"cat films.dat | \"$FILMS\" check -", "standard input"},
        {"cat films.dat | \"$FILMS\" check /dev/stdin", "/dev/stdin"},
        {"mkfifo fifo && { cat films.dat > fifo & } && \"$FILMS\" check fifo", "fifo"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Script);
        QFile::remove(Path(QStringLiteral("fifo")));
        const ShellRun run = Shell(QString::fromUtf8(c.Script));
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        EXPECT_EQ(run.Out, QByteArray(c.Named) + ": 3 records, meets the record format\n");
    }
}

// Where the data ends inside a record, list and check say it alike, after what came whole.
TEST_F(FilmsTerminal, APartialLastRecordOfAPipeIsSaidAsCheckSaysIt)
{
    // 100 bytes are one whole record of 72 and 28 bytes of the next. The pipe's reader cannot know
    // this beforehand, so it lists the first film and then fails.
    const ShellRun listed = Shell(QStringLiteral("head -c 100 films.dat | \"$FILMS\" list -"));
    EXPECT_EQ(listed.ExitCode, 1);
    EXPECT_EQ(listed.Out, ThreeLines().left(ThreeLines().indexOf('\n') + 1));
    EXPECT_EQ(listed.Err, "videoteka-films: standard input: after record 1: a partial last "
                          "record of 28 bytes.\n");
    // check reports the break on the standard output, as its result, where list reports it on the
    // standard error as a failure. Both end with status 1.
    const ShellRun checked = Shell(QStringLiteral("head -c 100 films.dat | \"$FILMS\" check -"));
    EXPECT_EQ(checked.ExitCode, 1);
    EXPECT_EQ(checked.Out, "after record 1: a partial last record of 28 bytes\nstandard input: 1 "
                           "record, 1 break of the record format\n");
    // A regular file keeps the window's rule: the records its size holds whole.
    WriteBytes(Films, ThreeFilms().left(100));
    const ShellRun file = Shell(QStringLiteral("\"$FILMS\" list films.dat"));
    // The same 100 bytes in a regular file count as 100 / 72 = 1 whole record. The 28 bytes left
    // over are no error here, so the status is 0.
    EXPECT_EQ(file.ExitCode, 0) << file.Err.toStdString();
    EXPECT_EQ(file.Out, listed.Out);
}

TEST_F(FilmsTerminal, AClosedPipeEndsTheListingQuietlyWithSigpipesStatus)
{
    // More than a pipe holds, so that the reader is gone before the output is all written.
    QByteArray many;
    // 2000 times 216 bytes make 432,000 bytes of records, while a Linux pipe holds 65,536 by
    // default.
    for (int i = 0; i < 2000; ++i)
        many += ThreeFilms();
    WriteBytes(QStringLiteral("big.dat"), many);
    // Without pipefail the status would be that of head, which succeeds. With it the rightmost
    // failing command counts, so in the third script the program's status wins over that of cat,
    // which may also lose its reader.
    for (const char *script :
         {"set -o pipefail; \"$FILMS\" list big.dat | head -1 >/dev/null",
          "set -o pipefail; \"$FILMS\" list - <big.dat | head -c 10 >/dev/null",
          "set -o pipefail; cat big.dat | \"$FILMS\" list - | head -1 >/dev/null"}) {
        SCOPED_TRACE(script);
        const ShellRun run = Shell(QString::fromUtf8(script));
        // On Linux this is 128 + 13 = 141, the status a shell gives for a command ended by
        // SIGPIPE.
        EXPECT_EQ(run.ExitCode, 128 + SIGPIPE);
        EXPECT_EQ(run.Err, "");
    }
}

TEST_F(FilmsTerminal, ClosedAndFullStandardStreamsFailTheCommandsThatNeedThem)
{
    // In these scripts >&- closes a stream, and each write to /dev/full fails as on a full disk.
    // The rows share one folder and run in order, so new.dat ends up with what all of them wrote:
    // nothing from the imports and one record from each of the two adds.
    const struct {
        const char *Script;
        int ExitCode;
        const char *Err;  // the whole standard error
    } cases[] = {
        {"\"$FILMS\" list films.dat >&-", 1, "videoteka-films: standard output is closed.\n"},
        {"\"$FILMS\" check films.dat >&-", 1, "videoteka-films: standard output is closed.\n"},
        {"\"$FILMS\" --help >&-", 1, "videoteka-films: standard output is closed.\n"},
        {"\"$FILMS\" --version >&-", 1, "videoteka-films: standard output is closed.\n"},
        {"\"$FILMS\" list - <&-", 1, "videoteka-films: standard input is closed.\n"},
        {"\"$FILMS\" import new.dat <&-", 1, "videoteka-films: standard input is closed.\n"},
        {"\"$FILMS\" import new.dat - <&-", 1, "videoteka-films: standard input is closed.\n"},
        {"\"$FILMS\" --help >/dev/full", 1,
         "videoteka-films: standard output: cannot write: the disk is full (I/O error 112.)\n"},
        {"\"$FILMS\" -V >/dev/full", 1,
         "videoteka-films: standard output: cannot write: the disk is full (I/O error 112.)\n"},
        {"\"$FILMS\" list films.dat >/dev/full", 1,
         "videoteka-films: standard output: cannot write: the disk is full (I/O error 112.)\n"},
        {"\"$FILMS\" check films.dat >/dev/full", 1,
         "videoteka-films: standard output: cannot write: the disk is full (I/O error 112.)\n"},
        // A failure that cannot be told still fails; a success needs no standard error.
        {"\"$FILMS\" list missing.dat 2>&-", 1, ""},
        {"\"$FILMS\" list missing.dat 2>/dev/full", 1, ""},
        {"\"$FILMS\" list films.dat 2>&- >/dev/null", 0, ""},
        // The commands that write need neither standard output nor input.
        {"\"$FILMS\" add new.dat $ADD <&- >&-", 0, ""},
        {"\"$FILMS\" add new.dat $ADD <&- >&- 2>&-", 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Script);
        const ShellRun run = Shell(QString::fromUtf8(c.Script));
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        // An empty Err in the rows that redirect the standard error elsewhere means only that
        // nothing reached this pipe; their exit status carries the result.
        EXPECT_EQ(run.Err, c.Err);
    }
    // The records went into the file, not into a descriptor that took a closed one's number.
    EXPECT_EQ(ReadBytes(QStringLiteral("new.dat")).size(), 2 * 72);
    // The system gives a newly opened file the lowest free number, so with input and errors closed
    // films.dat could itself be given 0 or 2. The listing has to come out whole all the same.
    const ShellRun listed = Shell(QStringLiteral("\"$FILMS\" list films.dat <&- 2>&-"));
    EXPECT_EQ(listed.Out, ThreeLines());
}

// Runs the program with the standard input and output on pipes of their own, both set
// non-blocking, as a shell that shares them with another program may leave them. Returns the
// output and the exit status; `input` is written as the program reads it.
std::pair<QByteArray, int> RunNonBlocking(const std::vector<const char *> &arguments,
                                          const QByteArray &input, const QString &folder)
{
    // In each pair [0] is the end for reading and [1] the end for writing. The program gets in[0]
    // and out[1]. The non-blocking flag belongs to the open pipe end and not to the number, so it
    // stays in force on the copies that dup2 makes.
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
        return {{}, -1};
    ::fcntl(in[0], F_SETFL, O_NONBLOCK);
    ::fcntl(out[1], F_SETFL, O_NONBLOCK);
    const QByteArray where = QFile::encodeName(folder);
    const pid_t child = ::fork();
    // The child leaves only through execv or _exit. A plain exit would run the test program's exit
    // handlers and flush its buffered output a second time.
    if (child == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        // If the child kept its copy of in[1], the program would itself hold its input open and
        // never see the end of it. The four numbers must lie above 2, as they do while this
        // process has its standard streams open, or the loop would close a stream just set up.
        for (const int fd : {in[0], in[1], out[0], out[1]})
            ::close(fd);
        if (::chdir(where.constData()) != 0)
            ::_exit(126);
        std::vector<char *> argv;
        ::setenv("LC_ALL", "C", 1);
        argv.push_back(const_cast<char *>(VIDEOTEKA_FILMS_PROGRAM));
        for (const char *argument : arguments)
            argv.push_back(const_cast<char *>(argument));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(VIDEOTEKA_FILMS_PROGRAM, argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // The input a byte at a time at first, so that the program meets an empty pipe.
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    // Counts the bytes the pipe has accepted. A short write only moves it forward, and the next
    // write goes on from there.
    qsizetype written = 0;
    QByteArray output;
    bool inputOpen = true;
    for (;;) {
        // poll skips an entry whose descriptor is -1, so once the input is closed only the output
        // is waited on.
        pollfd wanted[2] = {{out[0], POLLIN, 0}, {inputOpen ? in[1] : -1, POLLOUT, 0}};
        // After an interrupted wait both revents are still the zeros set above, so neither branch
        // below acts and the loop waits again.
        if (::poll(wanted, 2, -1) == -1 && errno != EINTR)
            break;
        // POLLERR is reported when the program has closed its input, even though it was not asked
        // for. It has to be handled here, or poll would return at once again and again.
        if (inputOpen && (wanted[1].revents & (POLLOUT | POLLERR)) != 0) {
            const qsizetype step = written < 16 ? 1 : input.size() - written;
            const ssize_t wrote = step > 0 ? ::write(in[1], input.constData() + written,
                                                     static_cast<std::size_t>(step))
                                           : 0;
            if (wrote > 0)
                written += wrote;
            // A full pipe answers EAGAIN, which only means trying again after the next poll; any
            // other error ends the feeding. Closing the pipe is what tells the program that its
            // input is over.
            if (written == input.size() || (wrote == -1 && errno != EAGAIN)) {
                ::close(in[1]);
                inputOpen = false;
            }
        }
        // POLLHUP can come alone once the program has closed its output and the pipe is empty. The
        // read then returns 0, which ends the loop.
        if ((wanted[0].revents & (POLLIN | POLLHUP)) != 0) {
            char buffer[4096];
            const ssize_t got = ::read(out[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            output.append(buffer, got);
        }
    }
    ::close(out[0]);
    // The program may finish without taking all of its input. Closing this end before the wait
    // below also keeps a child that still reads from waiting for more.
    if (inputOpen)
        ::close(in[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A death by signal is returned as a shell reports it, 128 plus the signal's number, so
    // callers compare one number in both cases.
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

TEST_F(FilmsTerminal, NonBlockingStandardStreamsAreWaitedOn)
{
    // Far more than a pipe holds, so that the output meets a full pipe again and again.
    QByteArray many;
    QByteArray lines;
    // 3000 times 216 bytes make 648,000 bytes of records, about ten times what a Linux pipe holds
    // by default.
    for (int i = 0; i < 3000; ++i) {
        many += ThreeFilms();
        lines += ThreeLines();
    }
    WriteBytes(QStringLiteral("big.dat"), many);
    const auto [listed, listStatus] = RunNonBlocking({"list", "big.dat"}, {}, FolderPath());
    EXPECT_EQ(listStatus, 0);
    // On a mismatch only the two sizes are printed, since the texts are thousands of lines long.
    EXPECT_TRUE(listed == lines) << listed.size() << " bytes of " << lines.size();

    // Here both pipes fill up. The program can block on its output while its input waits, so this
    // works only because the helper serves both directions from one poll.
    const auto [piped, pipeStatus] = RunNonBlocking({"list", "-"}, many, FolderPath());
    EXPECT_EQ(pipeStatus, 0);
    EXPECT_TRUE(piped == lines) << piped.size() << " bytes of " << lines.size();

    const auto [imported, importStatus] =
        RunNonBlocking({"import", "new.dat"}, ThreeLines(), FolderPath());
    EXPECT_EQ(importStatus, 0);
    // An empty pipe taken for the end of the input would leave new.dat short or missing, so equal
    // bytes show that the import waited for each piece.
    EXPECT_EQ(ReadBytes(QStringLiteral("new.dat")), ThreeFilms());
}

TEST_F(FilmsTerminal, FailuresSayInWordsWhatFailedOnFileAndSourceAlike)
{
    // 120 + 1 + 120 + 1 + 120 = 362 characters. It is split into three folders because Linux file
    // systems commonly limit a single name to 255 bytes.
    const QString longFolder =
        QString(120, u'd') + u'/' + QString(120, u'e') + u'/' + QString(120, u'f');
    ASSERT_TRUE(QDir(FolderPath()).mkpath(longFolder));
    WriteBytes(longFolder + u'/' + Films, ThreeFilms());
    // The links are made without their targets: dangling.dat points to a name that does not exist
    // and loop.dat to itself. The row for readonly.dat needs an ordinary user, since root may
    // write despite mode 444.
    const ShellRun setUp = Shell(QStringLiteral(
        "ln -s nowhere.dat dangling.dat && ln -s loop.dat loop.dat && mkdir folder && mkfifo "
        "fifo && cp films.dat readonly.dat && chmod 444 readonly.dat"));
    ASSERT_EQ(setUp.ExitCode, 0) << setUp.Err.toStdString();
    // Each message starts with the path as it was typed, whether it was the target or the source.
    // In the last row bash turns \x1b and \r into real control characters, and the message must
    // show them as visible escapes so that they cannot act on the terminal.
    const struct {
        const char *Script;
        const char *Err;
    } cases[] = {
        {"\"$FILMS\" list dangling.dat",
         "dangling.dat: cannot open: it is a symbolic link to a file that is not there (File not "
         "found.)"},
        {"\"$FILMS\" import new.dat dangling.dat",
         "dangling.dat: cannot open: it is a symbolic link to a file that is not there (File not "
         "found.)"},
        {"\"$FILMS\" add dangling.dat $ADD",
         "dangling.dat: cannot make it: it is a symbolic link to a file that is not there (I/O "
         "error 80.)"},
        {"\"$FILMS\" list loop.dat",
         "loop.dat: cannot open: too many levels of symbolic links (I/O error 1921.)"},
        {"\"$FILMS\" check loop.dat",
         "loop.dat: cannot open: too many levels of symbolic links (I/O error 1921.)"},
        {"\"$FILMS\" import new.dat loop.dat",
         "loop.dat: cannot open: too many levels of symbolic links (I/O error 1921.)"},
        {"\"$FILMS\" add loop.dat $ADD",
         "loop.dat: cannot open: too many levels of symbolic links (I/O error 1921.)"},
        {"\"$FILMS\" list folder", "folder: cannot open: it is a folder (File access denied.)"},
        {"\"$FILMS\" add folder $ADD", "folder: cannot open: it is a folder (File access denied.)"},
        {"\"$FILMS\" import new.dat folder",
         "folder: cannot read: it is a folder (File access denied.)"},
        {"\"$FILMS\" add fifo $ADD",
         "fifo: cannot open: it is a FIFO, which cannot hold records (I/O error 132.)"},
        {"\"$FILMS\" remove fifo 1",
         "fifo: cannot open: it is a FIFO, which cannot hold records (I/O error 132.)"},
        {"\"$FILMS\" list nowhere/films.dat",
         "nowhere/films.dat: cannot open: a folder on its path is missing (Path not found.)"},
        {"\"$FILMS\" add nowhere/films.dat $ADD",
         "nowhere/films.dat: cannot open: a folder on its path is missing (Path not found.)"},
        {"\"$FILMS\" import new.dat nowhere/films.tsv",
         "nowhere/films.tsv: cannot open: a folder on its path is missing (Path not found.)"},
        {"\"$FILMS\" import new.dat missing.tsv",
         "missing.tsv: cannot open: no such file (File not found.)"},
        {"\"$FILMS\" add readonly.dat $ADD",
         "readonly.dat: cannot open: permission denied (File access denied.)"},
        {"\"$FILMS\" list $'a\\x1b[2Jb\\rc.dat'",
         "a\\x1b[2Jb\\rc.dat: cannot open: no such file (File not found.)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Script);
        const ShellRun run = Shell(QString::fromUtf8(c.Script));
        EXPECT_EQ(run.ExitCode, 1);
        // The whole standard error is compared, so a second message or a missing full stop fails
        // the row as well.
        EXPECT_EQ(run.Err, "videoteka-films: " + QByteArray(c.Err) + "\n");
    }
    // Every import above failed on its source, so the target must not have been created, not even
    // empty.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("new.dat"))));
    // The add and remove refused on the FIFO must not leave a file of this name beside it.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("fifo-journal"))));
    // A path longer than the window's 259 characters, which the system takes.
    const ShellRun deep = Shell(QStringLiteral("\"$FILMS\" list %1/films.dat").arg(longFolder));
    EXPECT_EQ(deep.ExitCode, 0) << deep.Err.toStdString();
    EXPECT_EQ(deep.Out, ThreeLines());
}

TEST_F(FilmsTerminal, WhatTheInputHoldsIsEscapedInMessages)
{
    // The doubled backslashes leave \t, \r and \x1b for the shell's printf, which turns them into
    // real characters; those in Err are the visible escapes expected in the message. -1e400 lies
    // beyond a double, whose limit is about 1.8e308, and must be refused, not stored as -INF.
    const struct {
        const char *Script;
        const char *Err;
    } cases[] = {
        {"printf 'a\\tb\\tc\\t1\\tx\\x1b[2J\\rY\\n' | \"$FILMS\" import new.dat",
         "videoteka-films: standard input: line 1: duration: \"x\\x1b[2J\\rY\" is not a number "
         "(digits with \".\" for a fraction, or NAN, INF, -INF).\n"},
        // A byte-order mark starting the source is skipped; one inside a text is a character.
        {"printf 'a\\xef\\xbb\\xbf\\tb\\tc\\t1\\t2\\n' | \"$FILMS\" import new.dat",
         "videoteka-films: standard input: line 1: title: the character U+FEFF has no byte in "
         "code page 1251.\n"},
        {"printf 'a,b,c,1,\"1\\n2\"\\n' | \"$FILMS\" import --csv new.dat",
         "videoteka-films: standard input: line 1: duration: \"1\\n2\" is not a number (digits "
         "with \".\" for a fraction, or NAN, INF, -INF).\n"},
        {"printf 'a\\tb\\tc\\t-1\\t2\\n' | \"$FILMS\" import new.dat",
         "videoteka-films: standard input: line 1: year: -1 does not fit the record's one byte "
         "(0 to 255).\n"},
        {"printf 'a\\tb\\tc\\t1\\t-1e400\\n' | \"$FILMS\" import new.dat",
         "videoteka-films: standard input: line 1: duration: \"-1e400\" is smaller than the "
         "smallest duration a record holds.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Script);
        const ShellRun run = Shell(QString::fromUtf8(c.Script));
        EXPECT_EQ(run.ExitCode, 1);
        // One bad line makes the whole import write nothing, and the last message names the target
        // to say so.
        EXPECT_EQ(run.Err, QByteArray(c.Err) + "videoteka-films: new.dat: nothing was written.\n");
    }
    // Eleven bad lines: ten named, and one more counted in the singular.
    const ShellRun many =
        Shell(QStringLiteral("for i in $(seq 11); do echo bad; done | \"$FILMS\" import new.dat"));
    // 11 bad lines less the 10 named leave 1, so the text says "line" and not "lines".
    EXPECT_TRUE(many.Err.contains("videoteka-films: standard input: 1 more bad line.\n"))
        << many.Err.toStdString();
}

TEST_F(FilmsTerminal, UsageErrorsNameTheOptionAndExitWithTwo)
{
    // The arguments are pasted into a bash command, so quotes and $ADD work as at a prompt. '
    // 1251' arrives with its leading space, and the empty row runs the program with no arguments.
    const struct {
        const char *Arguments;
        const char *Says;
    } cases[] = {
        {"list --title x films.dat", "list: --title does not apply to list."},
        {"list --over-tail films.dat", "list: --over-tail does not apply to list."},
        {"list --wait 1 films.dat", "list: --wait does not apply to list."},
        {"check --csv films.dat", "check: --csv does not apply to check."},
        {"check --header films.dat", "check: --header does not apply to check."},
        {"check --numbers films.dat", "check: --numbers does not apply to check."},
        {"check --over-tail films.dat", "check: --over-tail does not apply to check."},
        {"check --code-page 1251 films.dat", "check: --code-page does not apply to check."},
        {"import --numbers new.dat", "import: --numbers does not apply to import."},
        {"import --title x new.dat", "import: --title does not apply to import."},
        {"add --csv new.dat $ADD", "add: --csv does not apply to add."},
        {"add --header new.dat $ADD", "add: --header does not apply to add."},
        {"set --over-tail films.dat 1 --year 2", "set: --over-tail does not apply to set."},
        {"remove --csv films.dat 1", "remove: --csv does not apply to remove."},
        {"remove --code-page 1251 films.dat 1", "remove: --code-page does not apply to remove."},
        {"add new.dat $ADD --title b", "add: --title is given twice."},
        {"list --csv --csv films.dat", "list: --csv is given twice."},
        {"list --csv=yes films.dat", "list: --csv takes no value."},
        {"list films.dat --code-page", "list: --code-page needs a value (N)."},
        {"list --code-page ' 1251' films.dat",
         "list: --code-page: \" 1251\" is not one of 1250 to 1258, 874, 932, 936, 949, 950."},
        {"add - $ADD", "add: FILE \"-\" would be the standard input, which cannot be written; "
                       "name a file."},
        {"import - films.tsv", "import: FILE \"-\" would be the standard input, which cannot be "
                               "written; name a file."},
        {"set - 1 --year 2", "set: FILE \"-\" would be the standard input, which cannot be "
                             "written; name a file."},
        {"remove - 1", "remove: FILE \"-\" would be the standard input, which cannot be written; "
                       "name a file."},
        {"list -platform offscreen films.dat", "list: unknown option \"-platform\"."},
        {"--help-all", "unknown option \"--help-all\"."},
        {"show films.dat", "unknown command \"show\": list, add, import, check, set or remove."},
        {"", "no command: list, add, import, check, set or remove."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Arguments);
        const ShellRun run = Shell(QStringLiteral("\"$FILMS\" ") + QString::fromUtf8(c.Arguments));
        // Status 2 is kept for mistakes in the command line; failures of the work itself end with
        // 1, as in the tests above.
        EXPECT_EQ(run.ExitCode, 2);
        // Only the first line is fixed, so further text may follow it on the standard error.
        EXPECT_TRUE(run.Err.startsWith("videoteka-films: " + QByteArray(c.Says) + "\n"))
            << run.Err.toStdString();
        EXPECT_EQ(run.Out, "");
    }
    // Several rows name new.dat or "-" as the file to write. None may exist afterwards, and
    // films.dat must be unchanged: the arguments are checked before a file is touched.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("new.dat"))));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("-"))));
    EXPECT_EQ(ReadBytes(Films), ThreeFilms());
    // Nothing reaches the output before the file has been opened, not even a header.
    const ShellRun header = Shell(QStringLiteral("\"$FILMS\" list --header missing.dat"));
    // The command line is correct and only the file is missing, so this is status 1 and not 2.
    EXPECT_EQ(header.ExitCode, 1);
    EXPECT_EQ(header.Out, "");
}

TEST_F(FilmsTerminal, HelpIsTheProgramsOwnForEachCommand)
{
    const ShellRun general = Shell(QStringLiteral("\"$FILMS\" --help"));
    EXPECT_EQ(general.ExitCode, 0);
    EXPECT_TRUE(general.Out.startsWith("Usage: videoteka-films COMMAND [OPTIONS] FILE ...\n"));
    EXPECT_FALSE(general.Out.contains('/')) << "a path in the help";
    // These words would appear if the help listed the options that Qt itself adds.
    for (const char *qt : {"Qt", "help-all", "Displays", "platform"})
        EXPECT_FALSE(general.Out.contains(qt)) << qt;
    EXPECT_EQ(Shell(QStringLiteral("\"$FILMS\" -h")).Out, general.Out);
    EXPECT_EQ(Shell(QStringLiteral("\"$FILMS\" help")).Out, general.Out);
    for (const char *command : {"list", "add", "import", "check", "set", "remove"}) {
        SCOPED_TRACE(command);
        const QString name = QString::fromLatin1(command);
        const ShellRun help = Shell(QStringLiteral("\"$FILMS\" help ") + name);
        EXPECT_EQ(help.ExitCode, 0);
        EXPECT_TRUE(help.Out.startsWith("Usage: videoteka-films " + QByteArray(command) + " "));
        // The example must begin with the command being explained, so a text copied from another
        // command fails here.
        EXPECT_TRUE(help.Out.contains("\nExample:\n  videoteka-films " + QByteArray(command)));
        EXPECT_TRUE(help.Out.contains("Exit status:"));
        // "help list" and "list --help" must print the same text, so either form can be checked
        // for the rest.
        EXPECT_EQ(Shell(QStringLiteral("\"$FILMS\" %1 --help").arg(name)).Out, help.Out);
        // The limit is 80 characters for a line, without its line feed, so that the help fits a
        // terminal of the usual width.
        for (const QString &line : QString::fromUtf8(help.Out).split(u'\n'))
            EXPECT_LE(line.size(), 80) << line.toStdString();
        // The general help must list the command on a line of its own, indented by two spaces and
        // followed by a space, so a mention inside a sentence is not enough.
        EXPECT_TRUE(general.Out.contains("\n  " + QByteArray(command) + " "));
    }
    EXPECT_TRUE(Shell(QStringLiteral("\"$FILMS\" help list")).Out.contains("--numbers"));
    EXPECT_FALSE(Shell(QStringLiteral("\"$FILMS\" help check")).Out.contains("--csv"));
    EXPECT_EQ(Shell(QStringLiteral("\"$FILMS\" -V")).Out, "videoteka-films 0.1\n");
    // The version can also be asked for after a command, which then needs no file.
    EXPECT_EQ(Shell(QStringLiteral("\"$FILMS\" list --version")).Out, "videoteka-films 0.1\n");
}

// The text of a manual page's troff words: ".B" and ".I" join their words with spaces, ".RB" and
// the like alternate fonts without them; escapes as they print.
QString TroffText(const QString &line)
{
    const qsizetype space = line.indexOf(u' ');
    // The first word is taken as the macro and left out of the text. A line without a space, such
    // as ".TP", is all macro and gives an empty text.
    const QString macro = space < 0 ? line : line.left(space);
    QString rest = space < 0 ? QString() : line.mid(space + 1);
    rest.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    // Font changes and \& print nothing, so they are removed without leaving a space.
    for (const char *font : {"\\fR", "\\fP", "\\fB", "\\fI", "\\&"})
        rest.remove(QLatin1String(font));
    QStringList words;
    bool quoted = false;
    QString word;
    for (const QChar c : rest) {
        // Quotes are dropped, but a space between them stays in its word: "a b" c gives the two
        // words a b and c.
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u' ' && !quoted) {
            words.append(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The loop stores a word only when it meets a space, so the last one is added here.
    words.append(word);
    // The length with its dot tells the two kinds apart: ".B" has 2 characters and ".RB" has 3. So
    // ".RB [ \-\-csv ]" gives "[--csv]", while ".B films list" gives "films list".
    const bool alternating = macro.size() == 3;  // .RB, .IR, .BR, .RI
    return words.join(alternating ? QString() : QStringLiteral(" "));
}

// Each command's synopsis in a manual page, as the lines of its SYNOPSIS (ОБЗОР) print.
QStringList Synopses(const QString &page, const QString &section)
{
    QFile file(QStringLiteral(VIDEOTEKA_DOCS) + u'/' + page);
    // An empty list can never equal the expected usages, so a page that cannot be opened makes the
    // comparison fail.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // The list starts with one empty entry for the first synopsis, and each ".br" opens the next.
    // A section that is not found therefore gives a single empty string.
    QStringList synopses{QString()};
    bool inside = false;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String(".SH"))) {
            // The heading must match the whole line, so a name of two words is passed with the
            // quotes that it has in the page. The next ".SH" of another name ends the section.
            inside = line == QStringLiteral(".SH ") + section;
            continue;
        }
        if (!inside)
            continue;
        if (line == QLatin1String(".br")) {
            synopses.append(QString());
            continue;
        }
        QString &synopsis = synopses.back();
        // Lines of the source that follow each other print as one text, so they are joined by one
        // space, with none at the start.
        if (!synopsis.isEmpty())
            synopsis += u' ';
        synopsis += TroffText(line);
    }
    return synopses;
}

// The manual pages show each command as its help does, and their exit statuses are the help's.
TEST_F(FilmsTerminal, TheManualPagesAgreeWithTheHelp)
{
    QStringList usages;
    // The order matters: the pages must list their synopses in this order for the lists to be
    // equal.
    for (const char *command : {"list", "add", "import", "check", "set", "remove"}) {
        const QByteArray help =
            Shell(QStringLiteral("\"$FILMS\" help ") + QLatin1String(command)).Out;
        // "Usage: " and its lines, the ones after the first indented under it.
        const QStringList lines = QString::fromUtf8(help).split(u'\n');
        // "Usage: " has 7 characters. Lines after it that start with 7 spaces continue the
        // synopsis, and the first line that does not ends it. Joining them with single spaces
        // gives the same form as Synopses, wherever either side breaks its lines.
        QString usage = lines.front().mid(7);
        for (qsizetype i = 1; i < lines.size() && lines[i].startsWith(QString(7, u' ')); ++i)
            usage += u' ' + lines[i].trimmed();
        usages.append(usage);
    }
    // These two forms belong to no single command, so no command's help prints them; they stand
    // last, as in the pages.
    usages.append(QStringLiteral("videoteka-films help [COMMAND]"));
    usages.append(QStringLiteral("videoteka-films [-h|--help|-V|--version]"));
    EXPECT_EQ(Synopses(QStringLiteral("videoteka-films.1"), QStringLiteral("SYNOPSIS")), usages);
    QStringList russian = Synopses(QStringLiteral("videoteka-films.ru.1"), QStringLiteral("ОБЗОР"));
    // Only the placeholders are translated in the Russian page. With these four words put back,
    // options, brackets and order must equal the English text exactly. A new placeholder needs its
    // own replacement here.
    for (QString &line : russian) {
        line.replace(QStringLiteral("ФАЙЛ"), QStringLiteral("FILE"))
            .replace(QStringLiteral("ИСТОЧНИК"), QStringLiteral("SOURCE"))
            .replace(QStringLiteral("СЕКУНДЫ"), QStringLiteral("SECONDS"))
            .replace(QStringLiteral("КОМАНДА"), QStringLiteral("COMMAND"));
    }
    EXPECT_EQ(russian, usages);

    const QByteArray help = Shell(QStringLiteral("\"$FILMS\" --help")).Out;
    for (const auto &[page, section] : {std::pair{"videoteka-films.1", "\"EXIT STATUS\""},
                                        std::pair{"videoteka-films.ru.1", "\"КОД ВОЗВРАТА\""}}) {
        // Joined into one text, because the statuses are looked for anywhere in the section and
        // not line by line.
        const QString statuses =
            Synopses(QString::fromUtf8(page), QString::fromUtf8(section)).join(u' ');
        // mid(3) cuts off ".B ", since TroffText has removed the macros from the page's text as
        // well: ".B 128 + N" is looked for as "128 + N".
        for (const char *status : {".B 0", ".B 1", ".B 2", ".B 128 + N", ".B 141"})
            EXPECT_TRUE(statuses.contains(QString::fromUtf8(status).mid(3))) << page << status;
    }
    for (const char *status : {"0 done", "1 a failure", "2 a usage error", "128 + N", "141"})
        EXPECT_TRUE(help.contains(status)) << status;
}

// The bar's rule, in a process of its own with its standard streams on pseudo-terminals.
TEST(ProgressBarRule, DrawnOnATerminalThatTheOutputDoesNotShare)
{
    // With both flags false the output goes to /dev/null. The expected result is false only where
    // output and errors share one terminal, since the bar and the output would then be mixed on
    // the same screen.
    const struct {
        const char *Label;
        bool OutputOnTheSameTerminal;
        bool OutputOnAnotherTerminal;
        bool Shown;
    } cases[] = {
        {"output elsewhere", false, false, true},
        {"output on the same terminal", true, false, false},
        {"output on another terminal", false, true, true},
    };
    for (const auto &c : cases) {
        // The lambda replaces the process's own standard streams, so it runs in a child and leaves
        // those of the test program alone. An empty text returned from it means success.
        const std::string report = RunInChild([&]() -> std::string {
            int master = -1;
            int slave = -1;
            int otherMaster = -1;
            int otherSlave = -1;
            if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0
                || ::openpty(&otherMaster, &otherSlave, nullptr, nullptr, nullptr) != 0)
                return "no pseudo-terminal";
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(slave, STDERR_FILENO);
            ::dup2(c.OutputOnTheSameTerminal   ? slave
                   : c.OutputOnAnotherTerminal ? otherSlave
                                               : devNull,
                   STDOUT_FILENO);
            Report found;
            found.Check("shown", ProgressBar::Shown() == c.Shown);
            return found.Text();
        });
        EXPECT_EQ(report, "") << c.Label;
    }
    // Here the standard error is no terminal, and that alone must be enough to keep the bar away.
    const std::string notATerminal = RunInChild([]() -> std::string {
        ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);
        return ProgressBar::Shown() ? "shown on /dev/null" : "";
    });
    EXPECT_EQ(notATerminal, "");
}

// What the terminal showed of a run whose standard error is a pseudo-terminal, its output
// /dev/null, records fed on its standard input until the bar shows; then `signal` is sent.
struct TerminalRun {
    // All that was read from the terminal's master side, with the line ends as the terminal turned
    // them: a line feed arrives as "\r\n".
    QByteArray Shown;
    int Status = -1;
};

TerminalRun InterruptOnATerminal(const std::vector<const char *> &arguments, const QByteArray &unit,
                                 int signal, const QString &folder)
{
    TerminalRun run;
    int master = -1;
    int slave = -1;
    int in[2];
    // On failure the run goes back with Status -1 and nothing shown, which the caller's checks do
    // not accept.
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || ::pipe(in) != 0)
        return run;
    const QByteArray where = QFile::encodeName(folder);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
        ::dup2(slave, STDERR_FILENO);
        ::close(in[1]);
        ::close(master);
        // A folder that cannot be entered ends the child with 126, and a program that cannot be
        // started with 127, as shells do. Neither can be mistaken for 128 plus a signal.
        if (::chdir(where.constData()) != 0)
            ::_exit(126);
        std::vector<char *> argv;
        ::setenv("LC_ALL", "C", 1);
        argv.push_back(const_cast<char *>(VIDEOTEKA_FILMS_PROGRAM));
        for (const char *argument : arguments)
            argv.push_back(const_cast<char *>(argument));
        argv.push_back(nullptr);
        ::execv(VIDEOTEKA_FILMS_PROGRAM, argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(slave);
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    // Whole units up to at least 65,536 bytes: for records of 72 bytes that is 911 of them, 65,592
    // bytes. The unit must not be empty, or the loop would never end.
    QByteArray chunk;
    while (chunk.size() < 65536)
        chunk += unit;
    // Once the signal is sent nothing more is written, but the pipe stays open until the loop is
    // over. The program therefore meets no end of input and has only the signal to end it.
    bool sent = false;
    for (;;) {
        pollfd wanted[2] = {{master, POLLIN, 0}, {sent ? -1 : in[1], POLLOUT, 0}};
        if (::poll(wanted, 2, -1) == -1 && errno != EINTR)
            break;
        if (!sent && (wanted[1].revents & POLLOUT) != 0) [[maybe_unused]]
            const ssize_t wrote = ::write(in[1], chunk.constData(), chunk.size());
        if ((wanted[0].revents & (POLLIN | POLLHUP)) != 0) {
            char buffer[4096];
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0)
                break;  // the program has gone, and the terminal with it
            run.Shown.append(buffer, got);
        }
        // The erase sequence is taken as the sign that the bar has been drawn. The search covers
        // everything shown so far, so a sequence split between two reads is still found. "sent"
        // makes sure the signal goes out only once.
        if (!sent && run.Shown.contains("\x1b[K")) {
            ::kill(child, signal);
            sent = true;
        }
    }
    ::close(in[1]);
    ::close(master);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A program that catches the signal and exits with 128 plus its number gives the same result
    // as one that the signal kills.
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

TEST_F(FilmsTerminal, TheBarIsWipedWhenASignalEndsTheWork)
{
    // list and check are fed binary records, while import is fed a line of text; each unit is one
    // complete film that can be repeated without end.
    const QByteArray record = ThreeFilms().left(72);
    const QByteArray line = ThreeLines().left(ThreeLines().indexOf('\n') + 1);
    // The notice ends in "\r\n" because the terminal adds the carriage return. list and check
    // change no file and have nothing to say, while import tells that its target was left alone.
    const struct {
        const char *Label;
        std::vector<const char *> Arguments;
        QByteArray Unit;
        int Signal;
        const char *Notice;  // what follows the wiped bar
    } cases[] = {
        {"list by Ctrl+C", {"list", "-"}, record, SIGINT, ""},
        {"check by SIGTERM", {"check", "-"}, record, SIGTERM, ""},
        {"import by Ctrl+C",
         {"import", "new.dat"},
         line,
         SIGINT,
         "videoteka-films: interrupted by SIGINT; new.dat is as it was.\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Label);
        const TerminalRun run = InterruptOnATerminal(c.Arguments, c.Unit, c.Signal, FolderPath());
        // On Linux this is 128 + 2 = 130 for SIGINT and 128 + 15 = 143 for SIGTERM.
        EXPECT_EQ(run.Status, 128 + c.Signal);
        // Without a bar there is nothing to wipe, so the test stops here with its own message and
        // leaves out the check of the ending.
        ASSERT_TRUE(run.Shown.contains("\x1b[K")) << "no bar was drawn";
        // The last thing the bar left is the wipe, with only the notice after it.
        EXPECT_TRUE(run.Shown.endsWith(QByteArray("\r\x1b[K") + c.Notice))
            << run.Shown.right(120).toStdString();
    }
    // new.dat did not exist before, so "as it was" means that the interrupted import must not have
    // left one.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("new.dat"))));
}

}  // namespace
