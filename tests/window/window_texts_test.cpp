// SPDX-License-Identifier: GPL-3.0-or-later
// The window in English and German at its minimum size: every status line shows whole, each
// step reads differently, the controls' titles fit without overlapping, and every button, the
// switch and each menu have a mnemonic of their own.

#include "window_fixture.h"

#include "core/texts/texts.h"
#include "window/elided_widgets.h"
#include "window/music_folder_line.h"
#include "window/preferences_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using quarrow::window::ElidingLabel;
using quarrow::window::MainController;

namespace {

// The tasks' status lines, in the order a run shows them, and the window's own.
constexpr std::string_view kStatusKeys[] = {
    quarrow::core::text::kStatusCheckITunes,        quarrow::core::text::kStatusCheckFolders,
    quarrow::core::text::kStatusReadSourceLibrary,  quarrow::core::text::kStatusReadTargetLibrary,
    quarrow::core::text::kStatusCollectInformation, quarrow::core::text::kStatusSearchToCopy,
    quarrow::core::text::kStatusCreatePlaylist,     quarrow::core::text::kStatusCreateLibrary,
    quarrow::core::text::kStatusRemoveUnused,       quarrow::core::text::kStatusPrepareCopy,
    quarrow::core::text::kStatusCopyFiles,          quarrow::core::text::kStatusCopyFile,
    quarrow::core::text::kStatusWriteLibrary,       "status.stopping",
};

// The window labelled in one language, at its minimum size.
class LanguageWindow {
public:
    // The translator is installed before the controller is built, so texts looked up while the
    // window is being made already come in the requested language. The steps after that show the
    // window, shrink it and let the layout settle, so a test can measure widgets as soon as the
    // constructor returns.
    explicit LanguageWindow(const QString& language)
    {
        // For "de" this loads ":/i18n/quarrow_de.qm". The result is only stored here; a test that
        // depends on the language asks loaded() before it goes on.
        m_loaded = m_translator.load(QStringLiteral(":/i18n/quarrow_%1.qm").arg(language));
        QCoreApplication::installTranslator(&m_translator);
        m_controller = std::make_unique<MainController>(m_settings, m_texts, m_environment);
        // The check answers false for every name it is given, whatever is running on the machine,
        // and it is set before prepareLaunch() is called.
        m_controller->setApplicationCheck([](std::string_view) { return false; });
        (void)m_controller->prepareLaunch();
        QMainWindow* window = m_controller->window();
        window->show();
        // expandedTo takes the larger value for width and height separately: a minimum of 800x500
        // and a hint of 760x540 would give 800x540. The hint depends on the texts, so the smallest
        // size can differ between the languages.
        window->resize(window->minimumSize().expandedTo(window->minimumSizeHint()));
        QCoreApplication::processEvents();
    }
    // The body runs before any member is destroyed, so the translator leaves the application while
    // the controller and its window still exist.
    ~LanguageWindow() { QCoreApplication::removeTranslator(&m_translator); }
    // The application keeps a pointer to m_translator and the controller is built on the other
    // members, so an object of this class has to stay where it was made.
    LanguageWindow(const LanguageWindow&) = delete;
    LanguageWindow& operator=(const LanguageWindow&) = delete;

    [[nodiscard]] bool loaded() const { return m_loaded; }
    MainController& controller() { return *m_controller; }
    const quarrow::core::Texts& texts() const { return m_texts; }

private:
    QTranslator m_translator;
    bool m_loaded = false;
    // Declared before m_settings and m_environment, whose initialisers ask it for a path, and
    // therefore removed from disk after both are gone. Each window gets fresh settings this way,
    // and no test sees what another has stored.
    QTemporaryDir m_folder;
    quarrow::platform::QtSettings m_settings{m_folder.filePath(QStringLiteral("settings.ini"))};
    quarrow::platform::QtTexts m_texts;
    quarrow::core::Environment m_environment{m_folder.path().toStdString(), m_folder.path().toStdString()};
    // Declared last so that it is destroyed first, while the settings, texts and environment it
    // was given are still alive. It is a pointer because the controller may only be created once
    // the translator is installed.
    std::unique_ptr<MainController> m_controller;
};

// Gives the key after the first single ampersand in lower case, so "&Save" and "&send" count as
// the same key. "A && &B" gives 'b': the doubled ampersand is a literal one and is passed over. A
// title that is empty, has no mnemonic or merely ends in an ampersand gives a null QChar.
QChar mnemonicOf(const QString& title)
{
    for (qsizetype i = 0; i + 1 < title.size(); ++i) {
        if (title[i] == QLatin1Char('&')) {
            if (title[i + 1] != QLatin1Char('&')) {
                return title[i + 1].toLower();
            }
            // Steps over the second half of a literal "&&". Without it "&&Go" would be read again
            // from its second ampersand and wrongly give 'g'.
            ++i;
        }
    }
    return {};
}

}  // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to get its rows. A new test that should run in both languages needs such a partner that
// calls languages().
class WindowTextsTest : public QObject {
    Q_OBJECT
private slots:
    void statusLinesShowWholeAndDiffer_data();
    void statusLinesShowWholeAndDiffer();
    void controlsFitWithoutOverlapping_data();
    void controlsFitWithoutOverlapping();
    void mnemonicsAreThereAndUnique_data();
    void mnemonicsAreThereAndUnique();
    void overlongStatusLinesElide();
    void controlsHaveTooltipsAndNames_data();
    void controlsHaveTooltipsAndNames();
    void preferencesShowEveryTextWholeWithAProblem_data();
    void preferencesShowEveryTextWholeWithAProblem();
    void preferencesMnemonicsAreThereAndUnique_data();
    void preferencesMnemonicsAreThereAndUnique();

private:
    // Kept out of the slots section, so Qt Test does not take it for a test of its own.
    static void languages();
};

void WindowTextsTest::languages()
{
    // The column name and type must match the QFETCH(QString, language) in the tests. Each row
    // makes the test run once more with a new window.
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("German") << "de";
}

void WindowTextsTest::statusLinesShowWholeAndDiffer_data()
{
    languages();
}

void WindowTextsTest::statusLinesShowWholeAndDiffer()
{
    QFETCH(QString, language);
    LanguageWindow window(language);
    QVERIFY(window.loaded());
    MainController& controller = window.controller();
    auto* status = qobject_cast<ElidingLabel*>(controller.window()->status());
    QVERIFY(status);
    controller.startProgress();
    QCoreApplication::processEvents();
    // Covers the line that is there right after the start, before any of the keys below has been
    // set.
    QVERIFY2(!status->isElided(), qPrintable(status->text()));

    QSet<QString> seen;
    for (const std::string_view key : kStatusKeys) {
        std::string line = window.texts().text(key);
        // A lookup that hands back the key itself counts as a missing text. The key is copied into
        // a std::string for the message because a string_view need not end in a null character.
        QVERIFY2(line != key, std::string(key).c_str());
        // The longest a copy line gets: a library of 300,000 tracks.
        line = quarrow::core::formatText(line, {"300,000", "300,000"});
        controller.updateStatus(line);
        QVERIFY2(!status->isElided(), qPrintable(status->text()));
        seen.insert(QString::fromStdString(line));
    }
    // The set drops duplicates, so two steps that read the same in one language leave it with
    // fewer entries than the fourteen keys. The lines are compared after their numbers are filled
    // in.
    QCOMPARE(seen.size(), qsizetype(std::size(kStatusKeys)));
    controller.stopProgress();
}

void WindowTextsTest::controlsFitWithoutOverlapping_data()
{
    languages();
}

void WindowTextsTest::controlsFitWithoutOverlapping()
{
    QFETCH(QString, language);
    LanguageWindow window(language);
    MainController& controller = window.controller();
    QMainWindow* main = controller.window();
    controller.startProgress();  // the stop button, the bar and the status line take their room
    QCoreApplication::processEvents();

    QList<QWidget*> controls;
    for (QAbstractButton* button : main->findChildren<QAbstractButton*>()) {
        // isVisibleTo leaves out buttons on the tab page that is not shown, which may share their
        // place with visible ones. Names starting with "qt_" belong to parts that Qt creates
        // inside its own widgets.
        if (button->isVisibleTo(main) && button->parentWidget() != nullptr &&
            !button->objectName().startsWith(QLatin1String("qt_"))) {
            controls << button;
            // An eliding button may be narrower than its full title, so the width check is for the
            // other buttons only. It still takes part in the overlap check below.
            const bool elides = qobject_cast<quarrow::window::ElidingButton*>(button) != nullptr;
            if (!elides) {
                QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->objectName()));
            }
        }
    }
    // These three are not buttons, so the search above does not find them.
    controls << controller.window()->progress() << controller.window()->status() << controller.window()->tabType();
    for (qsizetype i = 0; i < controls.size(); ++i) {
        // The controls have different parents, so their positions are mapped to the main window
        // before they can be compared.
        const QRect a(controls[i]->mapTo(main, QPoint()), controls[i]->size());
        QVERIFY2(main->rect().contains(a), qPrintable(controls[i]->objectName()));
        // Starting at i + 1 checks each pair once and never a control against itself.
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            // A button on a tab page lies inside the tab widget by design, so a control and its
            // own ancestor are no overlap.
            if (controls[i]->isAncestorOf(controls[j]) || controls[j]->isAncestorOf(controls[i])) {
                continue;
            }
            const QRect b(controls[j]->mapTo(main, QPoint()), controls[j]->size());
            // Controls that merely touch pass: a 10 pixel wide control at x 0 ends at pixel 9 and
            // does not intersect one that starts at 10.
            QVERIFY2(!a.intersects(b),
                     qPrintable(controls[i]->objectName() + QStringLiteral(" overlaps ") + controls[j]->objectName()));
        }
    }
    controller.stopProgress();
}

void WindowTextsTest::mnemonicsAreThereAndUnique_data()
{
    languages();
}

void WindowTextsTest::mnemonicsAreThereAndUnique()
{
    QFETCH(QString, language);
    LanguageWindow window(language);
    MainController& controller = window.controller();
    QMainWindow* main = controller.window();
    controller.startProgress();
    QCoreApplication::processEvents();

    // What Alt reaches on each tab: the menus, the buttons of the tab shown, the music folder's
    // button, the switch, the playlist-files box and the readable-names box. The other tab's
    // buttons are hidden, and so out of Alt's reach.
    controller.window()->buttonChooseFolder()->show();
    // These are shown by hand so that the count at the end of the loop does not depend on the
    // state the controller has left them in.
    controller.window()->buttonStop()->show();
    controller.window()->musicFolderLine()->show();
    for (const int tab : {0, 1}) {
        controller.window()->tabType()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        // A new map for each tab, since buttons on different tabs may share a key: they are never
        // within reach at the same time.
        QMap<QChar, QString> owners;
        // A failed check returns from the lambda only. The test is then marked as failed, but the
        // loops go on and can report further titles. The key of a failed title is not recorded, so
        // the count below falls short as well.
        const auto claim = [&owners](const QString& owner, const QString& title) {
            const QChar key = mnemonicOf(title);
            QVERIFY2(!key.isNull(), qPrintable(owner + QStringLiteral(": ") + title));
            QVERIFY2(!owners.contains(key), qPrintable(owner + QStringLiteral(" and ") + owners.value(key)));
            owners.insert(key, owner);
        };
        for (QAction* menu : main->menuBar()->actions()) {
            claim(menu->objectName(), menu->text());
        }
        for (QAbstractButton* button : main->findChildren<QAbstractButton*>()) {
            // buttonExportFolder is neither asked for a mnemonic nor counted in the total below.
            if (!button->isVisibleTo(main) || button->objectName().startsWith(QLatin1String("qt_")) ||
                button == controller.window()->buttonExportFolder()) {
                continue;
            }
            claim(button->objectName(), button->text());
        }
        // Proves that the tab switch took effect. Otherwise the same page could be checked twice
        // and the other one not at all.
        QVERIFY2(owners.values().contains(tab == 0 ? QStringLiteral("buttonPlaylistAll")
                                                   : QStringLiteral("buttonArtistAll")),
                 qPrintable(QStringList(owners.values()).join(QLatin1Char(' '))));
        // The menus and the visible buttons together, the same number on both tabs. Adding or
        // removing a menu or a button means changing this number.
        QCOMPARE(owners.size(), 13);
    }
    controller.stopProgress();
}

void WindowTextsTest::overlongStatusLinesElide()
{
    LanguageWindow window(QStringLiteral("en"));
    MainController& controller = window.controller();
    auto* status = qobject_cast<ElidingLabel*>(controller.window()->status());
    controller.startProgress();
    const std::string line(400, 'x');
    controller.updateStatus(line);
    QCoreApplication::processEvents();
    QVERIFY(status->isElided());
    // updateStatus adds three dots to the line it is given, so 403 characters are expected. text()
    // returns the full line even while a shortened one is painted.
    QCOMPARE(status->text(), QString::fromStdString(line) + QStringLiteral("..."));  // kept whole
    QVERIFY(status->width() <= controller.window()->width());                        // the window did not grow
    controller.stopProgress();
}

void WindowTextsTest::controlsHaveTooltipsAndNames_data()
{
    languages();
}

void WindowTextsTest::controlsHaveTooltipsAndNames()
{
    QFETCH(QString, language);
    LanguageWindow window(language);
    MainController& controller = window.controller();
    QMainWindow* main = controller.window();
    QList<QWidget*> controls;
    // Visibility is not asked here, so the controls of both tabs are checked in one pass.
    for (QWidget* widget : main->findChildren<QWidget*>()) {
        if ((qobject_cast<QAbstractButton*>(widget) != nullptr || qobject_cast<QLineEdit*>(widget) != nullptr ||
             qobject_cast<QTableView*>(widget) != nullptr) &&
            // The window's own controls, not the parts Qt's widgets are made of.
            (widget->objectName().startsWith(QLatin1String("button")) ||
             widget->objectName().startsWith(QLatin1String("filter")) ||
             widget->objectName().startsWith(QLatin1String("table")))) {
            controls << widget;
        }
    }
    // The search goes by object name, and a loop over an empty list would pass. The lower bound
    // makes the test fail if renamed controls drop out of it.
    QVERIFY(controls.size() >= 12);
    for (QWidget* control : controls) {
        if (control == controller.window()->buttonExportFolder()) {
            continue;  // its tooltip is the folder's, set once a folder is shown
        }
        QVERIFY2(!control->toolTip().isEmpty(), qPrintable(control->objectName()));
    }
    // The casts give the list a single element type, as the widgets are of different classes.
    for (QWidget* named : {static_cast<QWidget*>(controller.window()->tablePlaylist()),
                           static_cast<QWidget*>(controller.window()->tableArtist()),
                           static_cast<QWidget*>(controller.window()->filterPlaylist()),
                           static_cast<QWidget*>(controller.window()->filterArtist()),
                           static_cast<QWidget*>(controller.window()->progress())}) {
        QVERIFY2(!named->accessibleName().isEmpty(), qPrintable(named->objectName()));
    }
    for (int tab = 0; tab < controller.window()->tabType()->count(); ++tab) {
        QVERIFY(!controller.window()->tabType()->tabToolTip(tab).isEmpty());
    }
}

// Creates the application object that widgets need and then runs the slots. It finds them through
// the class declaration, so tests defined further down run too.
QTEST_MAIN(WindowTextsTest)

void WindowTextsTest::preferencesShowEveryTextWholeWithAProblem_data()
{
    languages();
}

void WindowTextsTest::preferencesShowEveryTextWholeWithAProblem()
{
    // The line that says what is wrong with a field comes in below the fields once OK is pressed;
    // the dialog grows for it instead of cutting off the explanations above it.
    QFETCH(QString, language);
    LanguageWindow window(language);
    QVERIFY(window.loaded());
    QTemporaryDir folder;
    quarrow::platform::QtSettings settings(folder.filePath(QStringLiteral("settings.ini")));
    // Declared after the window and the settings, so it is destroyed before the texts and settings
    // it was built with.
    quarrow::window::PreferencesDialog dialog(settings, window.texts());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fieldLocationBase"));
    QVERIFY(field);
    field->setText(QStringLiteral("not an address"));
    // Return in the field stands for pressing OK. The text is no valid address, so the dialog has
    // to stay open and show the problem line, which the next two checks confirm.
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("labelProblem"))->isVisible());
    const auto firstCutText = [&dialog] {
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            // heightForWidth gives the height the wrapped text needs at the label's present width.
            // A label 32 pixels high whose text needs 48 is cut off.
            if (label->isVisible() && label->wordWrap() && label->height() < label->heightForWidth(label->width())) {
                return label->objectName();
            }
        }
        return QString();
    };
    // The dialog may take its new size only after further events, so the search is repeated until
    // no label is cut or the time runs out. A failure then names the label that is still cut.
    QTRY_COMPARE(firstCutText(), QString());
}

void WindowTextsTest::preferencesMnemonicsAreThereAndUnique_data()
{
    languages();
}

void WindowTextsTest::preferencesMnemonicsAreThereAndUnique()
{
    // Alt reaches every switch and every labelled field of the dialog, each with a key of its own.
    QFETCH(QString, language);
    LanguageWindow window(language);
    QVERIFY(window.loaded());
    QTemporaryDir folder;
    quarrow::platform::QtSettings settings(folder.filePath(QStringLiteral("settings.ini")));
    // The dialog is never shown here, since titles and buddies can be read without a layout.
    quarrow::window::PreferencesDialog dialog(settings, window.texts());
    QMap<QChar, QString> owners;
    const auto claim = [&owners](const QString& owner, const QString& title) {
        const QChar key = mnemonicOf(title);
        QVERIFY2(!key.isNull(), qPrintable(owner + QStringLiteral(": ") + title));
        QVERIFY2(!owners.contains(key), qPrintable(owner + QStringLiteral(" and ") + owners.value(key)));
        owners.insert(key, owner);
    };
    for (const QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
        claim(box->objectName(), box->text());
    }
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        // A mnemonic in a label works only through its buddy, the field that gets the focus.
        // Labels without one are plain text and need no key.
        if (label->buddy() != nullptr) {
            claim(label->objectName(), label->text());
        }
    }
    // Keeps the test from passing when the searches find hardly anything to check.
    QVERIFY(owners.size() >= 4);
}

#include "window_texts_test.moc"
