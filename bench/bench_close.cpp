// Closing documents as a user does: five rounds of opening the typical
// 10 MB document in the main window and closing it with the sub-window's
// close button, with the resident size before the first open and after
// each open and close, and the longest time the event loop did not answer
// from the close until it was idle. Beside it, in a fresh process, the same
// rounds with document windows alone, whose heap is never handed back: the
// memory a session kept before.
//
// bench_close [--rounds N] [--limit SECONDS]

#include "editwindow.h"
#include "heapsettings.h"
#include "idleloop.h"
#include "mainwindow.h"
#include "procstatus.h"
#include "typicaldocument.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTimerEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int MB = 1024 * 1024;

// Answers the main window's open dialog with a path, as a user types it,
// once the dialog is up.
class OpenDialogAnswer : public QObject
{
public:
    explicit OpenDialogAnswer(const QString &p_Path) : path(p_Path) { startTimer(10); }

protected:
    void timerEvent(QTimerEvent *p_Event) override
    {
        QFileDialog *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (QLineEdit *name = dialog->findChild<QLineEdit *>("fileNameEdit"))
            name->setText(path);
        else
            dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
        killTimer(p_Event->timerId());
        deleteLater();
    }

private:
    QString path;
};

// The longest time between two passes of the event loop, by the clock: how
// long the window did not answer the user.
class FreezeMeter : public QObject
{
public:
    FreezeMeter() : last(0), longest(0)
    {
        clock.start();
        startTimer(2, Qt::PreciseTimer);
    }
    double longestSeconds() const { return std::max(longest, clock.nsecsElapsed() - last) / 1e9; }

protected:
    void timerEvent(QTimerEvent *) override
    {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    }

private:
    QElapsedTimer clock;
    qint64 last;
    qint64 longest;
};

struct Round {
    long openedKb = 0;
    long closedKb = 0;
    double freezeSeconds = -1;
};

// Closes the window and waits for the event loop to be idle. The program's
// loop deletes a closed window as soon as control returns to it;
// processEvents(), called from here, leaves that to it.
void closeAndDelete(QWidget *p_Window, Round *p_Round, double p_Limit)
{
    FreezeMeter meter;
    p_Window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    secondsUntilIdle(p_Limit);
    p_Round->freezeSeconds = meter.longestSeconds();
    p_Round->closedKb = statusKilobytes("VmRSS:");
}

// The program's way: "Open..." and the sub-window's own close button.
std::vector<Round> mainWindowRounds(const QString &p_Path, int p_Rounds, double p_Limit)
{
    std::vector<Round> rounds;
    MainWindow window;
    window.show();
    secondsUntilIdle(p_Limit);
    QMdiArea *area = window.findChild<QMdiArea *>("mdiArea");
    QAction *open = window.findChild<QAction *>("actionOpen");
    for (int i = 0; i < p_Rounds; ++i) {
        Round round;
        new OpenDialogAnswer(p_Path);
        open->trigger();
        secondsUntilIdle(p_Limit);
        round.openedKb = statusKilobytes("VmRSS:");
        closeAndDelete(area->activeSubWindow(), &round, p_Limit);
        rounds.push_back(round);
    }
    return rounds;
}

// Document windows alone: nothing hands the heap back after a close.
std::vector<Round> windowRounds(const QString &p_Path, int p_Rounds, double p_Limit)
{
    std::vector<Round> rounds;
    for (int i = 0; i < p_Rounds; ++i) {
        Round round;
        EditWindow *window = new EditWindow(p_Path, nullptr);
        window->resize(922, 560);
        window->show();
        secondsUntilIdle(p_Limit);
        round.openedKb = statusKilobytes("VmRSS:");
        closeAndDelete(window, &round, p_Limit);
        rounds.push_back(round);
    }
    return rounds;
}

double megabytes(long p_Kb)
{
    return p_Kb / 1024.0;
}

void printRounds(long p_BeforeKb, const std::vector<Round> &p_Rounds)
{
    std::printf("  before the first open: %7.1f MB\n", megabytes(p_BeforeKb));
    for (size_t i = 0; i < p_Rounds.size(); ++i) {
        const Round &r = p_Rounds[i];
        std::printf("  round %zu: open %7.1f MB, closed %7.1f MB (%+7.1f MB on the start), "
                    "freeze %.3f s\n",
                    i + 1, megabytes(r.openedKb), megabytes(r.closedKb),
                    megabytes(r.closedKb - p_BeforeKb), r.freezeSeconds);
    }
}

// Child process: the rounds of document windows alone, one line each.
int aloneChild(const QString &p_Path, int p_Rounds, double p_Limit)
{
    std::printf("%ld\n", statusKilobytes("VmRSS:"));
    for (const Round &r : windowRounds(p_Path, p_Rounds, p_Limit))
        std::printf("%ld %ld %f\n", r.openedKb, r.closedKb, r.freezeSeconds);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The heap as the program runs it; a settings store of its own.
    HeapSettings::restartWithLargePages();
    HeapSettings::apply();
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Quillmere");
    QCoreApplication::setOrganizationName("Tolvastra");
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.size() == 4 && args.at(0) == "--alone-child")
        return aloneChild(args.at(1), args.at(2).toInt(), args.at(3).toDouble());

    int rounds = 5;
    double limit = 120;
    const int roundsAt = args.indexOf(QStringLiteral("--rounds"));
    if (roundsAt >= 0 && roundsAt + 1 < args.size())
        rounds = args.at(roundsAt + 1).toInt();
    const int limitAt = args.indexOf(QStringLiteral("--limit"));
    if (limitAt >= 0 && limitAt + 1 < args.size())
        limit = args.at(limitAt + 1).toDouble();

    QTemporaryDir dir;
    const QString path = dir.filePath("typical-10.xml");
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(typicalDocument(10 * MB));
    }

    const long before = statusKilobytes("VmRSS:");
    const std::vector<Round> program = mainWindowRounds(path, rounds, limit);

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                { "--alone-child", path, QString::number(rounds), QString::number(limit) });
    child.waitForFinished(-1);
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    const long aloneBefore = lines.value(0).toLong();
    std::vector<Round> alone;
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split(' ');
        alone.push_back({ fields.value(0).toLong(), fields.value(1).toLong(), fields.value(2).toDouble() });
    }

    std::printf("resident memory (VmRSS) of the typical 10 MB document opened and closed %d times; "
                "freeze: the longest time the event loop did not answer, from the close until it "
                "was idle\n", rounds);
    std::printf("the program (main window, Open..., the sub-window's close button):\n");
    printRounds(before, program);
    std::printf("document windows alone, the heap never handed back (a fresh process):\n");
    printRounds(aloneBefore, alone);

    double worst = 0, aloneWorst = 0, freeze = 0, aloneFreeze = 0;
    for (const Round &r : program) {
        worst = std::max(worst, megabytes(r.closedKb - before));
        freeze = std::max(freeze, r.freezeSeconds);
    }
    for (const Round &r : alone) {
        aloneWorst = std::max(aloneWorst, megabytes(r.closedKb - aloneBefore));
        aloneFreeze = std::max(aloneFreeze, r.freezeSeconds);
    }
    std::printf("every close within 50 MB of the start: %s (at most %+.1f MB; alone %+.1f MB)\n",
                worst <= 50 ? "yes" : "NO", worst, aloneWorst);
    std::printf("longest freeze: %.3f s (alone %.3f s, %.2f times)\n", freeze, aloneFreeze,
                aloneFreeze > 0 ? freeze / aloneFreeze : 0);
    return 0;
}
