// SPDX-License-Identifier: GPL-3.0-or-later
// The Preferences dialog: the location base's check, and that settings are stored only when
// every field is valid.

#include "tiny_library.h"
#include "window_fixture.h"

#include "core/settings/setting_parsers.h"
#include "window/conversion_options.h"
#include "window/preferences_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <tuple>

using quarrow::test::WindowFixture;
using quarrow::window::PreferencesDialog;

namespace {
// Tests Preferences against the fixture's settings, both as a dialog built directly and as one
// opened from the window. A test stores a starting value, lets the dialog load it, changes
// controls found by object name, closes the dialog and reads the settings again. A removed setting
// stands for the default, so the checks tell a missing value from a kept or replaced one. The last
// test goes the other way: it stores a value that can't be used, starts an export, and follows the
// message to the field in Preferences.
constexpr std::string_view kLocationBase = "LocationBase";
}  // namespace

class PreferencesTest : public QObject {
    Q_OBJECT
private slots:
    void locationBaseTakesWhatTheCommandLineTakes_data();
    void locationBaseTakesWhatTheCommandLineTakes();
    void storesOnlyValidFields();
    void opensFromTheEditMenu();
    void conversionShowsTheSettingsAndStoresTheChoiceOnOk();
    void conversionWithoutFfmpegCanOnlyBeTurnedOff();
    void anUnusableSettingStopsTheExportAndOpensPreferencesAtItsField_data();
    void anUnusableSettingStopsTheExportAndOpensPreferencesAtItsField();
};

void PreferencesTest::locationBaseTakesWhatTheCommandLineTakes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    // An empty text in a valid row means that the setting is removed. Invalid rows don't use this
    // column, since the old value has to stay.
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty: the default") << QString() << true << QString();
    QTest::newRow("blank: the default") << QStringLiteral("  ") << true << QString();
    QTest::newRow("windows drive") << QStringLiteral("file://localhost/E:/Music/") << true
                                   << QStringLiteral("file://localhost/E:/Music/");
    // The stored base gets a closing slash, so that a track's relative path can be appended to it.
    QTest::newRow("without the last slash")
        << QStringLiteral("file:///media/stick/Music") << true << QStringLiteral("file:///media/stick/Music/");
    QTest::newRow("spaces are encoded") << QStringLiteral("file:///Volumes/My Stick/") << true
                                        << QStringLiteral("file:///Volumes/My%20Stick/");
    QTest::newRow("a drive path, as --location-base takes it")
        << QStringLiteral(R"(E:\Music)") << true << QStringLiteral("file://localhost/E:/Music/");
    // The share's two leading backslashes become the two slashes after localhost, so the server
    // name stays part of the path.
    QTest::newRow("a share") << QStringLiteral(R"(\\nas\music\Stick)") << true
                             << QStringLiteral("file://localhost//nas/music/Stick/");
    QTest::newRow("an absolute path") << QStringLiteral(" /Volumes/STICK/Music ") << true
                                      << QStringLiteral("file:///Volumes/STICK/Music/");
    QTest::newRow("another scheme") << QStringLiteral("http://example.com/Music/") << false << QString();
    QTest::newRow("a relative path") << QStringLiteral("Music/Stick") << false << QString();
    QTest::newRow("no folder at all") << QStringLiteral("file:") << false << QString();
}

// Preferences reads the field with the setting's one parser, the one --location-base uses.
void PreferencesTest::locationBaseTakesWhatTheCommandLineTakes()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(QString, stored);
    // The parser has no value for an empty text, while the dialog takes it as the default. For "
    // ", valid is true but the trimmed text is empty, so no value is expected here although the
    // dialog accepts the field.
    QCOMPARE(quarrow::core::parseSetting(kLocationBase, typed.trimmed().toStdString()).has_value(),
             valid && !typed.trimmed().isEmpty());
    WindowFixture fixture;
    // An old value lets the three outcomes be told apart: kept when invalid, removed when blank,
    // replaced otherwise.
    fixture.settings.setString(kLocationBase, "file:///old/");
    PreferencesDialog dialog(fixture.settings, fixture.texts);
    // The text goes in untrimmed, so the dialog has to drop the spaces around "
    // /Volumes/STICK/Music " itself.
    dialog.findChild<QLineEdit*>(QStringLiteral("fieldLocationBase"))->setText(typed);
    dialog.accept();
    // A new QDialog's result is already Rejected, so this value shows that accept() refused to
    // close the dialog.
    QCOMPARE(dialog.result(), valid ? int(QDialog::Accepted) : int(QDialog::Rejected));
    const std::optional<std::string> value = fixture.settings.stringValue(kLocationBase);
    if (!valid) {
        QCOMPARE(QString::fromStdString(value.value_or("")), QStringLiteral("file:///old/"));
    } else if (stored.isEmpty()) {
        // The key has to be gone, not stored as an empty text.
        QVERIFY(!value);
    } else {
        QCOMPARE(QString::fromStdString(value.value_or("")), stored);
    }
}

void PreferencesTest::storesOnlyValidFields()
{
    WindowFixture fixture;
    fixture.settings.setString(kLocationBase, "file:///old/");
    PreferencesDialog dialog(fixture.settings, fixture.texts);
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fieldLocationBase"));
    QVERIFY(field);
    QCOMPARE(field->text(), QStringLiteral("file:///old/"));
    // With no override set, the fixture's texts give back the key, so labels can be compared
    // without any translation.
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("labelLocationBase"))->text(),
             QStringLiteral("preferences.location_base"));

    dialog.show();
    // setFocus() gives a widget the keyboard only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();
    field->setText(QStringLiteral("ftp://nowhere/"));
    QTest::keyClick(field, Qt::Key_Return);  // the dialog's OK
    QVERIFY(dialog.isVisible());             // still open
    auto* problem = dialog.findChild<QLabel*>(QStringLiteral("labelProblem"));
    QVERIFY(problem->isVisible());
    QCOMPARE(problem->text(), QStringLiteral("preferences.location_base.problem"));
    QCOMPARE(fixture.settings.stringValue(kLocationBase).value_or(""), "file:///old/");

    // The same open dialog takes the corrected text, so one failed attempt must not block the
    // next. The missing last slash is added on storing.
    field->setText(QStringLiteral("file://localhost/E:/Music"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(fixture.settings.stringValue(kLocationBase).value_or(""), "file://localhost/E:/Music/");

    // A new dialog loads the base stored above, so clearing the field is a real change from a set
    // value to none.
    PreferencesDialog again(fixture.settings, fixture.texts);
    again.findChild<QLineEdit*>(QStringLiteral("fieldLocationBase"))->clear();
    again.accept();
    QVERIFY(!fixture.settings.stringValue(kLocationBase));  // empty: the default again
}

void PreferencesTest::opensFromTheEditMenu()
{
    WindowFixture fixture;
    fixture.showLabelled();
    // Return in the dialog is the dialog's own, not the window's Export.
    fixture.answer([](QDialog& dialog) {
        // The lambda is queued because exec() blocks; the Return key then reaches a dialog that is
        // already running and closes it.
        QMetaObject::invokeMethod(
            &dialog,
            [&dialog] {
                auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fieldLocationBase"));
                field->setText(QStringLiteral("file:///media/stick/"));
                QTest::keyClick(field, Qt::Key_Return);
            },
            Qt::QueuedConnection);
        return dialog.exec();
    });
    fixture.controller->window()->action("actionPreferences")->trigger();
    QCOMPARE(fixture.dialogNames(), QStringList{QStringLiteral("preferencesDialog")});
    QCOMPARE(fixture.settings.stringValue(kLocationBase).value_or(""), "file:///media/stick/");
    // Had Return also reached the window, its Export would have started a task.
    QVERIFY(!fixture.controller->isTaskRunning());
}

void PreferencesTest::conversionShowsTheSettingsAndStoresTheChoiceOnOk()
{
    WindowFixture fixture;
    // The setting joins the format and the bit rate with a colon; the dialog splits them over two
    // boxes.
    fixture.settings.setString(quarrow::core::kSettingConvertFormat, "opus:128");
    fixture.settings.setBool(quarrow::core::kSettingConvertAboveBitRate, true);
    const auto controls = [](QDialog& dialog) {
        return std::tuple(dialog.findChild<QCheckBox*>(QStringLiteral("checkConvert")),
                          dialog.findChild<QComboBox*>(QStringLiteral("comboConvertFormat")),
                          dialog.findChild<QComboBox*>(QStringLiteral("comboConvertBitRate")),
                          dialog.findChild<QCheckBox*>(QStringLiteral("checkConvertAbove")));
    };
    {
        PreferencesDialog dialog(fixture.settings, fixture.texts);
        auto [convert, format, bitRate, above] = controls(dialog);
        QVERIFY(convert && format && bitRate && above);
        QVERIFY(convert->isChecked());
        // The index is the format's place in the list: 2 is opus here, and 1 is aac, as the stored
        // "aac:256" below shows.
        QCOMPARE(format->currentIndex(), 2);
        QCOMPARE(bitRate->currentData().toInt(), 128);
        QVERIFY(above->isChecked());
        format->setCurrentIndex(1);
        // Cancel drops the new format, so the setting still holds what it held before the dialog
        // opened.
        dialog.reject();
        QCOMPARE(fixture.settings.stringValue(quarrow::core::kSettingConvertFormat).value_or(""), "opus:128");
    }
    {
        // Each block builds its own dialog, so that the controls start from the settings and not
        // from the last block's changes.
        PreferencesDialog dialog(fixture.settings, fixture.texts);
        auto [convert, format, bitRate, above] = controls(dialog);
        format->setCurrentIndex(1);
        // Looked up by its data and not by its place, after the format is chosen, so the test
        // doesn't rely on the order of the bit rates.
        bitRate->setCurrentIndex(bitRate->findData(256));
        // The box starts ticked from the stored true, so one click clears it and false is stored.
        above->click();
        dialog.accept();
        QCOMPARE(fixture.settings.stringValue(quarrow::core::kSettingConvertFormat).value_or(""), "aac:256");
        // An explicit false is expected: a missing setting would be an empty optional and fail.
        QCOMPARE(fixture.settings.boolValue(quarrow::core::kSettingConvertAboveBitRate), std::optional<bool>(false));
    }
    {
        PreferencesDialog dialog(fixture.settings, fixture.texts);
        auto [convert, format, bitRate, above] = controls(dialog);
        convert->click();
        // The three other controls only matter while conversion is on, so they go grey with it.
        QVERIFY(!format->isEnabled() && !bitRate->isEnabled() && !above->isEnabled());
        dialog.accept();
        QVERIFY(!fixture.settings.stringValue(quarrow::core::kSettingConvertFormat));  // off: copies as they are
    }
}

void PreferencesTest::conversionWithoutFfmpegCanOnlyBeTurnedOff()
{
    WindowFixture fixture;
    quarrow::window::ConversionOptions options;
    // False stands for no converter: the box below is disabled and the label that says so is
    // shown.
    options.retranslate(false);
    options.load(fixture.settings);
    auto* convert = options.findChild<QCheckBox*>(QStringLiteral("checkConvert"));
    QVERIFY(convert);
    QVERIFY(!convert->isEnabled());
    // The options are never shown on screen, where isVisible() would be false for every child;
    // isHidden() tells only whether the label itself was hidden.
    QVERIFY(!options.findChild<QLabel*>(QStringLiteral("labelNoConverter"))->isHidden());

    // Turned on before ffmpeg went away: it can still be turned off, and then not on again.
    fixture.settings.setString(quarrow::core::kSettingConvertFormat, "mp3:128");
    // Loading again picks up the stored "mp3:128". A ticked box stays enabled even without a
    // converter, as the user could not turn it off otherwise.
    options.load(fixture.settings);
    QVERIFY(convert->isEnabled());
    convert->click();
    options.store(fixture.settings);
    QVERIFY(!fixture.settings.stringValue(quarrow::core::kSettingConvertFormat));
    // Now that it is off, there is nothing left to turn off, and the box locks again.
    QVERIFY(!convert->isEnabled());
}

QTEST_MAIN(PreferencesTest)
void PreferencesTest::anUnusableSettingStopsTheExportAndOpensPreferencesAtItsField_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");  // where Preferences opens; empty: the message has no button for it
    QTest::newRow("conversion") << QStringLiteral("ConvertFormat") << QStringLiteral("aac:384")
                                << QStringLiteral("checkConvert");
    QTest::newRow("location base") << QStringLiteral("LocationBase") << QStringLiteral("Music")
                                   << QStringLiteral("fieldLocationBase");
    QTest::newRow("a rule line") << QStringLiteral("LocationRules") << QStringLiteral("no tabs") << QString();
}

void PreferencesTest::anUnusableSettingStopsTheExportAndOpensPreferencesAtItsField()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, field);
    WindowFixture fixture;
    // The library, its audio folder and the export folder are all in place, so the setting under
    // test is the only thing that can stop the export.
    const QString audio = fixture.path("audio");
    QVERIFY(QDir().mkpath(audio));
    const QString source = fixture.path("Source Library.xml");
    QVERIFY(quarrow::test::writeFile(source, quarrow::test::tinyLibrary(audio)));
    const QString exportFolder = fixture.path("Exported Music");
    QVERIFY(QDir().mkpath(exportFolder));
    fixture.settings.setString(quarrow::core::kSettingSourceLibrary, source.toStdString());
    fixture.settings.setString(quarrow::core::kSettingExportFolder, exportFolder.toStdString());
    fixture.settings.setBool(quarrow::core::kSettingSynchronize, true);
    // Written straight to the settings, past the check in Preferences, which would refuse such a
    // value.
    fixture.settings.setString(key.toStdString(), value.toStdString());
    // The generic message gets the key and the value, the location base's own message only the
    // value. With these texts both read alike, such as "ConvertFormat holds aac:384" and
    // "LocationBase holds Music", and one comparison below serves every row.
    fixture.texts.overrides["message.setting_unusable"] = "%1 holds %2";
    fixture.texts.overrides["message.location_base_invalid"] = "LocationBase holds %1";
    QVERIFY(fixture.controller->launch());
    QTRY_VERIFY(!fixture.controller->isTaskRunning());

    QString message;
    QStringList buttons;
    fixture.answer([&](QDialog& dialog) {
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        message = box.text();
        for (QAbstractButton* button : box.buttons()) {
            buttons << button->text();
        }
        // The default button opens Preferences where the message offers that; in the row without a
        // field it just closes the message.
        QMetaObject::invokeMethod(
            &box, [&box] { box.defaultButton()->click(); }, Qt::QueuedConnection);
        return box.exec();
    });
    QString focused;
    // Registered only where Preferences is expected, since an answer left over would fail
    // allAnswersUsed().
    if (!field.isEmpty()) {
        fixture.answer([&](QDialog& dialog) {
            QMetaObject::invokeMethod(
                &dialog,
                [&] {
                    // Read before reject(), while the dialog is open and still has its focus. No
                    // focus at all gives an empty name, which fails for the rows that name a
                    // field.
                    focused = dialog.focusWidget() != nullptr ? dialog.focusWidget()->objectName() : QString();
                    dialog.reject();
                },
                Qt::QueuedConnection);
            return dialog.exec();
        });
    }
    fixture.controller->window()->action("actionExtract")->trigger();
    QVERIFY(fixture.allAnswersUsed());
    QCOMPARE(message, key + QStringLiteral(" holds ") + value);
    // One button closes the message; the second, where there is one, leads to Preferences.
    QCOMPARE(buttons.size(), field.isEmpty() ? 1 : 2);
    QCOMPARE(buttons.contains(QStringLiteral("button.open_preferences")), !field.isEmpty());
    // In the rule line's row both sides are empty, as no second dialog ran to set focused.
    QCOMPARE(focused, field);
    QVERIFY(!fixture.controller->isTaskRunning());
    // Neither audio files nor a library file may be left behind: the setting is checked before
    // anything is written.
    QVERIFY(QDir(exportFolder).isEmpty());
    QVERIFY(!QFile::exists(fixture.path("home/Desktop/Exported Library.xml")));
    // The unusable value stays as it was for the user to correct; it is not replaced by a default.
    QCOMPARE(QString::fromStdString(fixture.settings.stringValue(key.toStdString()).value_or("")), value);
}

#include "preferences_test.moc"
