#ifndef SHELLWIDGETS_LOOKS_H
#define SHELLWIDGETS_LOOKS_H

#include <QMetaMethod>
#include <QMetaObject>
#include <QString>
#include <QStringList>

// The three style sheets a strip entry can carry.
static const QString initialSheet = QStringLiteral("* {\n\tfont: 12px;\n}");
static const QString selectedSheet = QStringLiteral(
        "QWidget {background-color: transparent} QLabel {font-size: 12px} "
        "#background_widget {background-color: #3399FF }");
static const QString unselectedSheet = QStringLiteral(
        "QWidget {background-color: transparent} QLabel {font-size: 12px} "
        "#background_widget {background-color: transparent }");

// Signatures of the class's own signals and slots, in meta-object order.
inline QStringList ownMethods(const QMetaObject *mo, int *signalCount)
{
    QStringList signatures;
    *signalCount = 0;
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        signatures << QString::fromLatin1(mo->method(i).methodSignature());
        if (mo->method(i).methodType() == QMetaMethod::Signal)
            ++*signalCount;
    }
    return signatures;
}

#endif // SHELLWIDGETS_LOOKS_H
