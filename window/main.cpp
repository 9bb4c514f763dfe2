// SPDX-License-Identifier: GPL-3.0-or-later
// quarrow: the window.

#include "platform/qt_platform.h"
#include "window/launch_options.h"
#include "window/main_controller.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QTranslator>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Closing the window ends the application, once a running task has let go of it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Quarrow"));
    QApplication::setOrganizationName(QStringLiteral("Quarrow"));
    QApplication::setApplicationVersion(QStringLiteral(QUARROW_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quarrow.Quarrow"));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("io.github.quarrow.Quarrow"), QIcon(QStringLiteral(":/icons/quarrow.svg"))));

    // The translations come first, so that --help is in the user's language too.
    quarrow::platform::installTranslators(application);
    // Qt's own texts (the buttons of the file dialogs and message boxes, --help's frame), where
    // the system has them.
    auto* qtTexts = new QTranslator(&application);
    if (qtTexts->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qtTexts);
    }

    QCommandLineParser parser;
    quarrow::window::addLaunchOptions(parser);
    parser.process(application);
    const quarrow::window::LaunchOptions options = quarrow::window::launchOptionsFrom(parser);

    std::unique_ptr<quarrow::platform::QtSettings> store =
        options.settingsFile ? std::make_unique<quarrow::platform::QtSettings>(*options.settingsFile)
                             : std::make_unique<quarrow::platform::QtSettings>();
    quarrow::core::OverrideSettings settings(*store);
    settings.overrideLibraries(options.sourceLibrary, options.targetLibrary);
    const quarrow::platform::QtTexts texts;

    quarrow::window::MainController controller(settings, texts, quarrow::platform::userEnvironment());
    controller.setChooseLibraryAtLaunch(options.chooseLibrary);
    QObject::connect(&controller, &quarrow::window::MainController::quitRequested, &application,
                     &QCoreApplication::quit, Qt::QueuedConnection);
    if (!controller.launch()) {
        return 0;  // the user declined to choose a library: nothing was stored
    }
    return QApplication::exec();
}
