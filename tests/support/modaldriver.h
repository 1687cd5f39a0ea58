#ifndef MODALDRIVER_H
#define MODALDRIVER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// Answers modal dialogs in the order they are expected. A dialog is answered
// once it has become the active modal widget, and only once: a dialog that
// comes to the top again when the one above it closes is not seen as a new
// one. A modal widget that nobody expects is recorded and rejected, so that
// no test ever waits for a person.
class ModalDriver : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(QWidget *)>;

    ModalDriver();

    // The next modal widget must inherit className; handler answers it.
    void expect(const char *className, Handler handler);
    bool allAnswered() const;
    // "class \"title\"" of every modal widget that came unexpected.
    QStringList unexpected() const;

private slots:
    void poll();
    void answer();

private:
    struct Expected
    {
        const char *className;
        Handler handler;
    };
    struct Pending
    {
        QPointer<QWidget> widget;
        Handler handler;
    };

    QTimer timer;
    QList<Expected> expected;
    QList<Pending> pending;
    QList<QPointer<QWidget>> seen;
    QStringList unexpectedWidgets;
};

#endif // MODALDRIVER_H
