#ifndef PROBERUN_H
#define PROBERUN_H

// Runs a copy of the program with the start-up probe linked in and reads
// what it printed.
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

// Returns the probe's "key=value" lines; a run that does not end by itself
// within 30 s is killed, and p_ExitCode is then -1.
inline QMap<QString, QString> runProbe(const QString &p_Program, const QProcessEnvironment &p_Environment,
                                       const QStringList &p_Arguments, int *p_ExitCode = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(p_Environment);
    process.start(p_Program, p_Arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    if (p_ExitCode)
        *p_ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    QMap<QString, QString> values;
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return values;
}

#endif // PROBERUN_H
