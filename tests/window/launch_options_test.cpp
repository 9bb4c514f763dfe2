// SPDX-License-Identifier: GPL-3.0-or-later
// The window's command line, and the settings that name the libraries of one run.

#include "platform/qt_platform.h"
#include "window/launch_options.h"

#include <QCommandLineParser>
#include <QTemporaryDir>
#include <QTest>

using quarrow::window::LaunchOptions;

// Checks the two halves of giving the window its libraries for one run: the command line is parsed
// into LaunchOptions, and OverrideSettings lays such paths over the stored settings. The parsing
// test is driven by a table of argument lists, while the override test walks one pair of settings
// through reading, saving and removing, each step building on the one before.
class LaunchOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void parsesTheWindowsOptions_data();
    void parsesTheWindowsOptions();
    void runOverridesLastUntilTheUserChooses();
};

void LaunchOptionsTest::parsesTheWindowsOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("chooseLibrary");
    QTest::addColumn<QString>("settingsFile");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    // An empty text in a row means that the option was not given, because the test turns a missing
    // value into an empty QString before comparing.
    QTest::newRow("nothing") << QStringList{} << false << ""
                             << ""
                             << "";
    QTest::newRow("choose library") << QStringList{"--choose-library"} << true << ""
                                    << ""
                                    << "";
    // Covers both ways to pass a value, as the next argument and after an equals sign. The spaces
    // in the paths need no quoting, since each list element is one argument.
    QTest::newRow("demo") << QStringList{"--settings", "/tmp/demo.ini", "--source", "/d/Demo Library.xml",
                                         "--target=/d/Exported Library.xml"}
                          << false << "/tmp/demo.ini"
                          << "/d/Demo Library.xml"
                          << "/d/Exported Library.xml";
}

void LaunchOptionsTest::parsesTheWindowsOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, chooseLibrary);
    QFETCH(QString, settingsFile);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QCommandLineParser parser;
    quarrow::window::addLaunchOptions(parser);
    // parse() takes the first element for the program's name, so one is put in front; without it
    // the first option of a row would be skipped.
    QVERIFY(parser.parse(QStringList{QStringLiteral("quarrow")} + arguments));
    const LaunchOptions options = quarrow::window::launchOptionsFrom(parser);
    QCOMPARE(options.chooseLibrary, chooseLibrary);
    QCOMPARE(options.settingsFile.value_or(QString()), settingsFile);
    QCOMPARE(options.sourceLibrary.value_or(QString()), source);
    QCOMPARE(options.targetLibrary.value_or(QString()), target);
}

void LaunchOptionsTest::runOverridesLastUntilTheUserChooses()
{
    QTemporaryDir folder;
    quarrow::platform::QtSettings stored(folder.filePath(QStringLiteral("settings.ini")));
    stored.setString(quarrow::core::kSettingTargetLibrary, "/stored/Exported Library.xml");
    // Declared after the settings it wraps, so it is destroyed before them.
    quarrow::window::OverrideSettings settings(stored);
    // The source has no stored value beneath its override and the target has one, so the checks
    // cover both cases.
    settings.setOverride(quarrow::core::kSettingSourceLibrary, "/run/Demo Library.xml");
    settings.setOverride(quarrow::core::kSettingTargetLibrary, "/run/Exported Library.xml");

    // The run's paths are read, and nothing of them is stored.
    QCOMPARE(settings.stringValue(quarrow::core::kSettingSourceLibrary).value_or(""), "/run/Demo Library.xml");
    QCOMPARE(settings.stringValue(quarrow::core::kSettingTargetLibrary).value_or(""), "/run/Exported Library.xml");
    QVERIFY(!stored.stringValue(quarrow::core::kSettingSourceLibrary));
    QCOMPARE(stored.stringValue(quarrow::core::kSettingTargetLibrary).value_or(""), "/stored/Exported Library.xml");

    // A path the user saves to is stored and read from then on.
    settings.setString(quarrow::core::kSettingTargetLibrary, "/chosen/Mine.xml");
    // Reading the chosen path through both objects shows that the save reached the stored settings
    // and ended the override; a surviving override would still give "/run/Exported Library.xml"
    // here.
    QCOMPARE(settings.stringValue(quarrow::core::kSettingTargetLibrary).value_or(""), "/chosen/Mine.xml");
    QCOMPARE(stored.stringValue(quarrow::core::kSettingTargetLibrary).value_or(""), "/chosen/Mine.xml");

    // Other keys pass straight through.
    settings.setBool(quarrow::core::kSettingSynchronize, true);
    // Comparing with a filled optional tells a stored true from a key that was never written.
    QCOMPARE(stored.boolValue(quarrow::core::kSettingSynchronize), std::optional<bool>(true));
    // The source exists only as an override at this point, so removing the key has to drop the
    // override too, or "/run/Demo Library.xml" would still be read.
    settings.remove(quarrow::core::kSettingSourceLibrary);
    QVERIFY(!settings.stringValue(quarrow::core::kSettingSourceLibrary));
}

QTEST_MAIN(LaunchOptionsTest)
#include "launch_options_test.moc"
