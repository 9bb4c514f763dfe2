// SPDX-License-Identifier: GPL-3.0-or-later
// quarrow-screenshot: opens the window as quarrow does, waits until the first load has ended and
// the switch has come to rest, and saves a picture of the window. For the documentation; it is
// not installed.
//   quarrow-screenshot --output FILE [--tab playlist|artist] [--busy] [the options of quarrow]

#include "platform/qt_platform.h"
#include "window/launch_options.h"
#include "window/main_controller.h"
#include "window/music_folder_line.h"
#include "window/plan_line.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMainWindow>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarrow"));
    QApplication::setOrganizationName(QStringLiteral("Quarrow"));
    QApplication::setApplicationVersion(QStringLiteral(QUARROW_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    quarrow::platform::installTranslators(application);
    QCommandLineParser parser;
    quarrow::window::addLaunchOptions(parser);
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("Save the picture as <file>."),
                                    QStringLiteral("file"));
    const QCommandLineOption tab(QStringLiteral("tab"), QStringLiteral("Show the playlist or the artist tab."),
                                 QStringLiteral("tab"), QStringLiteral("playlist"));
    const QCommandLineOption busy(QStringLiteral("busy"),
                                  QStringLiteral("Take the picture while the first load runs."));
    parser.addOption(output);
    parser.addOption(tab);
    parser.addOption(busy);
    parser.process(application);
    if (!parser.isSet(output)) {
        std::fputs("quarrow-screenshot: --output FILE is required\n", stderr);
        return 2;
    }
    const quarrow::window::LaunchOptions options = quarrow::window::launchOptionsFrom(parser);
    if (!options.settingsFile) {
        std::fputs("quarrow-screenshot: give --settings FILE, so that the user's settings stay untouched\n", stderr);
        return 2;
    }

    quarrow::platform::QtSettings store(*options.settingsFile);
    quarrow::core::OverrideSettings settings(store);
    settings.overrideLibraries(options.sourceLibrary, options.targetLibrary);
    const quarrow::platform::QtTexts texts;
    quarrow::window::MainController controller(settings, texts, quarrow::platform::userEnvironment());
    controller.setChooseLibraryAtLaunch(options.chooseLibrary);

    int status = 0;
    const auto takePicture = [&] {
        const QString file = parser.value(output);
        if (!controller.window()->grab().save(file, "PNG")) {
            std::fprintf(stderr, "quarrow-screenshot: could not save %s\n", qPrintable(file));
            status = 1;
        }
        QCoreApplication::quit();
    };
    if (parser.value(tab) == QLatin1String("artist")) {
        QObject::connect(&controller, &quarrow::window::MainController::taskEnded, &application,
                         [&] { controller.window()->tabType()->setCurrentIndex(1); });
    }
    if (parser.isSet(busy)) {
        // Two status lines into the load: the bar is determinate by then.
        QTimer::singleShot(1500, &application, takePicture);
    } else {
        // Once the plan line and the music folder line show what they worked out, past the
        // switch's fade and the last repaint.
        auto* settled = new QTimer(&application);
        settled->setInterval(100);
        QObject::connect(settled, &QTimer::timeout, &application, [&, settled] {
            if (controller.isTaskRunning() || controller.window()->planLine()->isBusy() ||
                controller.window()->planLine()->isShowingWork() ||
                controller.window()->musicFolderLine()->isChecking()) {
                return;
            }
            settled->stop();
            QTimer::singleShot(600, &application, takePicture);
        });
        QObject::connect(&controller, &quarrow::window::MainController::taskEnded, settled,
                         qOverload<>(&QTimer::start));
    }
    if (!controller.launch()) {
        return 1;
    }
    QApplication::exec();
    return status;
}
