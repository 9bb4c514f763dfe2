// SPDX-License-Identifier: GPL-3.0-or-later
// The window at a scale factor of 2 on a 1600 × 1000 screen (800 × 500 in the window's units):
// it fits on the screen, the lists take the height that is left, and no band stays empty.

#include "tiny_library.h"
#include "window_fixture.h"

#include "window/music_folder_line.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using quarrow::test::tinyLibrary;
using quarrow::test::WindowFixture;
using quarrow::test::writeFile;
using quarrow::window::MainController;

class WindowScaleTest : public QObject {
    Q_OBJECT
private slots:
    void theListsTakeTheHeightLeft();
};

void WindowScaleTest::theListsTakeTheHeightLeft()
{
    QCOMPARE(QApplication::primaryScreen()->devicePixelRatio(), 2.0);
    QCOMPARE(QApplication::primaryScreen()->geometry().size(), QSize(800, 500));
    WindowFixture fixture;
    MainController& controller = *fixture.controller;
    const QString source = fixture.path("Source Library.xml");
    QVERIFY(writeFile(source, tinyLibrary(fixture.path("audio"))));
    fixture.settings.setString(quarrow::core::kSettingSourceLibrary, source.toStdString());
    const QString folder = fixture.path("Stick/Music");
    QVERIFY(QDir().mkpath(folder));
    fixture.settings.setBool(quarrow::core::kSettingSynchronize, true);
    fixture.settings.setString(quarrow::core::kSettingExportFolder, folder.toStdString());
    QVERIFY(controller.launch());
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isTaskRunning() && controller.window()->buttonExtract()->isEnabled(), 20000);
    QTRY_VERIFY(!controller.window()->labelPlan()->text().isEmpty());
    QTRY_VERIFY(controller.window()->musicFolderLine()->isVisible());
    QCoreApplication::processEvents();

    QMainWindow* window = controller.window();
    QVERIFY(QApplication::primaryScreen()->availableGeometry().contains(window->geometry()));
    // The list shows at least six rows in what is left of 500 units.
    const QTableView* table = controller.window()->tablePlaylist();
    const int rowHeight = table->verticalHeader()->defaultSectionSize();
    QVERIFY2(table->viewport()->height() >= 6 * rowHeight,
             qPrintable(QStringLiteral("%1 rows").arg(double(table->viewport()->height()) / rowHeight)));
    // Between the plan line and the switch's row no band is kept empty: at most a line's height
    // and the layout's spacing.
    const QLabel* plan = controller.window()->labelPlan();
    const int planBottom = plan->mapTo(window, QPoint(0, plan->height())).y();
    const int switchTop = controller.window()->buttonSynchronize()->mapTo(window, QPoint()).y();
    QVERIFY2(switchTop - planBottom <= plan->fontMetrics().height() + 16,
             qPrintable(QStringLiteral("%1 units").arg(switchTop - planBottom)));
    // The switch, its folder and Choose Folder… share one row.
    const auto middle = [window](const QWidget* widget) { return widget->mapTo(window, widget->rect().center()).y(); };
    QCOMPARE(middle(controller.window()->buttonChooseFolder()), middle(controller.window()->buttonSynchronize()));
}

// The scale factor and the screen are the platform's, set before the application starts.
int main(int argc, char* argv[])
{
    QTemporaryDir screens;
    const QString config = screens.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1600, "height": 1000,
                                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0) {
        return 1;
    }
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    WindowScaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_scale_test.moc"
