/*
 * Qt Test suite that checks the about dialog's form, labels, grid placement, margins, images,
 * rights notice and closing. initTestCase sets the application identity once, and the dialog is
 * expected to show it (the name label reads "Quillmere", the notice mentions "Tolvastra"). init
 * shows a fresh 800x600 main window before each test, and each test opens its dialogs as children
 * of that window through openDialog. No test deletes its dialogs, because cleanup deletes the main
 * window and Qt deletes child widgets with their parent. Data-driven tests pair a _data method
 * that adds rows with a test method that reads them through QFETCH.
 */
#include "aboutdialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

// Each private slot is run by QTest as a test function, with init before and cleanup after each
// one.
class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void identityTexts_data();
    void identityTexts();
    void gridCells_data();
    void gridCells();
    void marginsAndPolicies();
    void logoUnscaled();
    void icon();
    void rightsNotice();
    void sizeHint();
    void twoDialogsAndClose();

private:
    // Returns a shown, non-modal dialog owned by mainWindow; a failed exposure wait only logs a
    // warning, so the test carries on.
    AboutDialog *openDialog();
    // Looks up a descendant of the given type by object name; the callers use the pointer without
    // checking it, so the name must exist in the dialog.
    template <typename T> T *child(QWidget *dialog, const char *name) const
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }

    // Parent for every dialog a test opens; it is rebuilt for each test.
    QWidget *mainWindow = nullptr;
};

void TestAboutDialog::initTestCase()
{
    // The identity that start-up gives the application object.
    QApplication::setApplicationName(QStringLiteral("Quillmere"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));
    QApplication::setOrganizationName(QStringLiteral("Tolvastra"));
    QApplication::setOrganizationDomain(QStringLiteral("tolvastra.example"));
    // The ":/" resource path must be compiled into the test, otherwise the check below fails
    // before any test runs.
    QApplication::setWindowIcon(QIcon(QStringLiteral("://images/main_icon.ico")));
    QVERIFY(!QApplication::windowIcon().isNull());
}

void TestAboutDialog::init()
{
    mainWindow = new QWidget;
    mainWindow->resize(800, 600);
    mainWindow->show();
    // Waiting for exposure lets later geometry checks see a laid-out, visible parent.
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
}

void TestAboutDialog::cleanup()
{
    // Also destroys any dialogs still open, since they are children of this window.
    delete mainWindow;
    mainWindow = nullptr;
    // identityTexts changes the version per row, so each test starts again from the default.
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));
}

AboutDialog *TestAboutDialog::openDialog()
{
    AboutDialog *dialog = new AboutDialog(mainWindow);
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        qWarning("about dialog not exposed");
    return dialog;
}

void TestAboutDialog::form()
{
    AboutDialog *dialog = openDialog();
    QCOMPARE(dialog->objectName(), QStringLiteral("AboutDialog"));
    QCOMPARE(dialog->metaObject()->className(), "AboutDialog");
    // An equal method count means AboutDialog adds no signals, slots or invokables of its own to
    // QDialog's.
    QCOMPARE(dialog->metaObject()->methodCount(), QDialog::staticMetaObject.methodCount());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("About..."));
    QVERIFY(!dialog->windowIcon().isNull());
    // Compared character for character, including the newline and tab.
    QCOMPARE(dialog->styleSheet(), QStringLiteral("QDialog {\n\tbackground-color: #E2E2E2;\n}"));
    QCOMPARE(dialog->locale(), QLocale(QLocale::English, QLocale::UnitedStates));
    // Closing therefore destroys the dialog, which twoDialogsAndClose depends on.
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!dialog->isModal());
    QCOMPARE(child<QPushButton>(dialog, "close_button")->text(), QStringLiteral("Close"));
    // These two labels show pixmaps (see icon and logoUnscaled), so their text is empty.
    QCOMPARE(child<QLabel>(dialog, "icon_label")->text(), QString());
    QCOMPARE(child<QLabel>(dialog, "date_label")->text(), QString());

    // The light grey background is really painted.
    const QImage shot = dialog->grab().toImage();
    // The pixel two columns in at mid-height lies in the left margin, outside any child, so it
    // shows the style sheet's background.
    QCOMPARE(QColor(shot.pixel(2, shot.height() / 2)), QColor(0xE2, 0xE2, 0xE2));
}

void TestAboutDialog::identityTexts_data()
{
    // Each row gives the version set before opening, the label's object name, its expected plain
    // text and the point size every text fragment must carry.
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointSize");

    QTest::newRow("name") << "1.0.0.0" << "name_label" << "Quillmere" << 24;
    QTest::newRow("default version") << "1.0.0.0" << "version_label" << "1.0.0.0" << 18;
    // Shows that the version label follows the application version at open time rather than a
    // fixed text.
    QTest::newRow("version from the executable")
            << "2.5.0.17" << "version_label" << "2.5.0.17" << 18;
}

void TestAboutDialog::identityTexts()
{
    QFETCH(QString, version);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(int, pointSize);

    QApplication::setApplicationVersion(version);
    AboutDialog *dialog = openDialog();
    QLabel *widget = dialog->findChild<QLabel *>(label);
    QVERIFY(widget);
    QCOMPARE(widget->alignment(), Qt::AlignCenter);

    // The label holds rich text, so it is parsed to read both the plain text and each fragment's
    // font size.
    QTextDocument document;
    document.setHtml(widget->text());
    QCOMPARE(document.toPlainText(), text);
    const QTextBlock block = document.begin();
    int fragments = 0;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it, ++fragments)
        QCOMPARE(it.fragment().charFormat().fontPointSize(), qreal(pointSize));
    // The fragment count makes sure the size check ran at least once.
    QVERIFY(fragments > 0);

    // The label is big enough for its large text.
    QFont font = widget->font();
    font.setPointSize(pointSize);
    QVERIFY(widget->height() >= QFontMetrics(font).height());
    QVERIFY(widget->width() >= QFontMetrics(font).horizontalAdvance(text));
}

void TestAboutDialog::gridCells_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("grid");
    // Each cell is row, column, row span and column span, as QGridLayout::getItemPosition reports
    // them.
    QTest::addColumn<QList<int>>("cell");

    QTest::newRow("name_label") << "name_label" << "gridLayout" << QList<int>{0, 1, 1, 2};
    QTest::newRow("version_label") << "version_label" << "gridLayout" << QList<int>{1, 1, 1, 2};
    // The icon spans rows 0 to 2 in column 0, beside the name, version and date labels in columns
    // 1 and 2.
    QTest::newRow("icon_label") << "icon_label" << "gridLayout" << QList<int>{0, 0, 3, 1};
    QTest::newRow("date_label") << "date_label" << "gridLayout" << QList<int>{2, 1, 1, 2};
    // The strip sits in row 4 and spans all three columns; its own grid holds the notice and the
    // close button.
    QTest::newRow("widget") << "widget" << "gridLayout" << QList<int>{4, 0, 1, 3};
    QTest::newRow("label_2") << "label_2" << "gridLayout_2" << QList<int>{0, 0, 1, 1};
    QTest::newRow("close_button") << "close_button" << "gridLayout_2" << QList<int>{0, 1, 1, 1};
}

void TestAboutDialog::gridCells()
{
    QFETCH(QString, name);
    QFETCH(QString, grid);
    QFETCH(QList<int>, cell);

    AboutDialog *dialog = openDialog();
    QGridLayout *layout = dialog->findChild<QGridLayout *>(grid);
    QVERIFY(layout);
    QWidget *widget = dialog->findChild<QWidget *>(name);
    QVERIFY(widget);
    // Checks that the widget is laid out directly by this grid's widget and not nested deeper.
    QCOMPARE(widget->parentWidget(), layout->parentWidget());
    int r, c, rs, cs;
    layout->getItemPosition(layout->indexOf(widget), &r, &c, &rs, &cs);
    QCOMPARE(QList<int>({r, c, rs, cs}), cell);
    // A default alignment means the item fills its whole cell.
    QCOMPARE(layout->itemAt(layout->indexOf(widget))->alignment(), Qt::Alignment());
}

void TestAboutDialog::marginsAndPolicies()
{
    AboutDialog *dialog = openDialog();
    QCOMPARE(dialog->layout()->objectName(), QStringLiteral("gridLayout"));
    QWidget *strip = child<QWidget>(dialog, "widget");
    QCOMPARE(strip->layout()->objectName(), QStringLiteral("gridLayout_2"));

    QStyle *style = dialog->style();
    const QMargins outer = dialog->layout()->contentsMargins();
    QCOMPARE(outer.left(), style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, dialog));
    QCOMPARE(outer.top(), style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, dialog));
    QCOMPARE(outer.right(), style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, dialog));
    // Unlike the other three sides, which follow the style, the outer grid has no bottom margin.
    QCOMPARE(outer.bottom(), 0);
    const QMargins inner = strip->layout()->contentsMargins();
    QCOMPARE(inner.left(), 0);
    QCOMPARE(inner.right(), 0);
    QCOMPARE(inner.top(), style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, strip));
    QCOMPARE(inner.bottom(), style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, strip));

    // date_label holds the logo pixmap, hence the variable's name.
    const QSizePolicy logoPolicy = child<QLabel>(dialog, "date_label")->sizePolicy();
    QCOMPARE(logoPolicy.horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(logoPolicy.verticalPolicy(), QSizePolicy::Expanding);
    const QSizePolicy noticePolicy = child<QLabel>(dialog, "label_2")->sizePolicy();
    QCOMPARE(noticePolicy.horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(noticePolicy.verticalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(noticePolicy.horizontalStretch(), 0);
    QVERIFY(!noticePolicy.hasHeightForWidth());

    // The notice stretches; the button keeps to the right-hand end.
    QPushButton *button = child<QPushButton>(dialog, "close_button");
    // QRect::right() is inclusive, so width - 1 is the strip's last pixel column.
    QCOMPARE(button->geometry().right(), strip->width() - 1);
}

void TestAboutDialog::logoUnscaled()
{
    AboutDialog *dialog = openDialog();
    QLabel *logo = child<QLabel>(dialog, "date_label");
    // The by-value overload returns the label's pixmap or a null pixmap when it has none.
    const QPixmap pixmap = logo->pixmap(Qt::ReturnByValue);
    QCOMPARE(pixmap.size(), QSize(322, 40));
    QVERIFY(!logo->hasScaledContents());
    QCOMPARE(logo->alignment(), Qt::AlignCenter);
    QVERIFY(logo->openExternalLinks());
    // With scaling off, the label must be at least the pixmap's 322x40 so the logo is not clipped.
    QVERIFY(logo->width() >= 322);
    QVERIFY(logo->height() >= 40);
}

void TestAboutDialog::icon()
{
    AboutDialog *dialog = openDialog();
    QLabel *icon = child<QLabel>(dialog, "icon_label");
    QCOMPARE(icon->pixmap(Qt::ReturnByValue).size(), QSize(128, 128));
    QCOMPARE(icon->minimumSize(), QSize(128, 128));
    QCOMPARE(icon->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    // In the left column, beside the name, version and logo.
    QLabel *name = child<QLabel>(dialog, "name_label");
    QLabel *logo = child<QLabel>(dialog, "date_label");
    // Together these place the icon to the left and show that its three-row span reaches down to
    // the logo.
    QVERIFY(icon->geometry().right() < name->geometry().left());
    QVERIFY(icon->geometry().top() <= name->geometry().top());
    QVERIFY(icon->geometry().bottom() >= logo->geometry().bottom());
}

void TestAboutDialog::rightsNotice()
{
    AboutDialog *dialog = openDialog();
    QLabel *notice = child<QLabel>(dialog, "label_2");
    QVERIFY(notice->openExternalLinks());
    QVERIFY(!notice->wordWrap());
    // Qt::mightBeRichText is only a quick guess at markup; the parse below does the real check.
    QVERIFY(Qt::mightBeRichText(notice->text()));

    QTextDocument document;
    document.setHtml(notice->text());
    // Word wrap is off and the text forms a single block, so the notice is one line.
    QCOMPARE(document.blockCount(), 1);
    const QString shown = document.toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("Tolvastra")), qPrintable(shown));

    QStringList links;
    // Only anchor fragments are checked; each must show the domain, underlined, in pure blue.
    for (QTextBlock::iterator it = document.begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (!format.isAnchor())
            continue;
        links << format.anchorHref();
        QCOMPARE(it.fragment().text(), QStringLiteral("tolvastra.example"));
        QVERIFY(format.fontUnderline());
        QCOMPARE(format.foreground().color(), QColor(0x00, 0x00, 0xff));
    }
    // Exactly one link, so no other fragment is an anchor.
    QCOMPARE(links, QStringList{"https://tolvastra.example"});
}

void TestAboutDialog::sizeHint()
{
    AboutDialog *dialog = openDialog();
    QCOMPARE(dialog->size(), dialog->sizeHint());
    // The dialog opens at its size hint, which must differ from 474x219.
    QVERIFY(dialog->size() != QSize(474, 219));
}

void TestAboutDialog::twoDialogsAndClose()
{
    // QPointer clears itself when the dialog is destroyed, which is how the tests detect
    // delete-on-close.
    QPointer<AboutDialog> first = openDialog();
    QPointer<AboutDialog> second = openDialog();
    QVERIFY(first != second);
    QVERIFY(first->isVisible());
    QVERIFY(second->isVisible());
    QCOMPARE(first->parentWidget(), mainWindow);

    QTest::mouseClick(child<QPushButton>(first, "close_button"), Qt::LeftButton);
    // QTRY_VERIFY keeps running the event loop because delete-on-close deletes the dialog later
    // rather than at once.
    QTRY_VERIFY(first.isNull());
    QVERIFY(second);
    QVERIFY(second->isVisible());
    QVERIFY(mainWindow->isVisible());

    // Escape closes the other one the same way.
    QTest::keyClick(second, Qt::Key_Escape);
    QTRY_VERIFY(second.isNull());

    // A new dialog still opens after both earlier ones were destroyed.
    QPointer<AboutDialog> fresh = openDialog();
    QVERIFY(fresh->isVisible());
}

QTEST_MAIN(TestAboutDialog)
#include "test_aboutdialog.moc"
