#include "modaldriver.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

ModalDriver::ModalDriver()
{
    // Polling the modal stack is the wait: each look asks for a state, and
    // nothing depends on how soon a dialog appears.
    timer.setInterval(10);
    connect(&timer, SIGNAL(timeout()), this, SLOT(poll()));
    timer.start();
}

void ModalDriver::expect(const char *className, Handler handler)
{
    expected.append(Expected{className, handler});
}

bool ModalDriver::allAnswered() const
{
    return expected.isEmpty() && pending.isEmpty();
}

QStringList ModalDriver::unexpected() const
{
    return unexpectedWidgets;
}

void ModalDriver::poll()
{
    // A dialog that has gone may come back as a new one (exec() again).
    for (int i = seen.size() - 1; i >= 0; --i) {
        if (seen.at(i).isNull() || !seen.at(i)->isVisible())
            seen.removeAt(i);
    }

    QWidget *widget = QApplication::activeModalWidget();
    if (!widget || !widget->isVisible() || seen.contains(widget))
        return;
    seen.append(widget);

    if (!expected.isEmpty() && widget->inherits(expected.first().className)) {
        // The handler runs outside this slot: a timer does not fire again
        // while its slot runs, so a dialog that the handler opens in turn
        // (an overwrite question) would never be seen.
        pending.append(Pending{widget, expected.takeFirst().handler});
        QMetaObject::invokeMethod(this, "answer", Qt::QueuedConnection);
        return;
    }

    unexpectedWidgets << QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()),
                                                         widget->windowTitle());
    if (QDialog *dialog = qobject_cast<QDialog *>(widget))
        dialog->reject();
    else
        widget->close();
}

void ModalDriver::answer()
{
    if (pending.isEmpty())
        return;
    const Pending next = pending.takeFirst();
    if (next.widget)
        next.handler(next.widget);
}
