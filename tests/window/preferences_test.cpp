// SPDX-License-Identifier: GPL-3.0-or-later
// The Preferences dialog: the location base's check, and that settings are stored only when
// every field is valid.

#include "window_fixture.h"

#include "window/conversion_options.h"
#include "window/preferences_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <tuple>

using quarrow::test::WindowFixture;
using quarrow::window::PreferencesDialog;
using quarrow::window::validatedLocationBase;

namespace {
constexpr std::string_view kLocationBase = "LocationBase";
}  // namespace

class PreferencesTest : public QObject {
    Q_OBJECT
private slots:
    void locationBaseIsAFileUrlOfAFolder_data();
    void locationBaseIsAFileUrlOfAFolder();
    void storesOnlyValidFields();
    void opensFromTheEditMenu();
    void conversionShowsTheSettingsAndStoresTheChoiceOnOk();
    void conversionWithoutFfmpegCanOnlyBeTurnedOff();
};

void PreferencesTest::locationBaseIsAFileUrlOfAFolder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty: the default") << QString() << true << QString();
    QTest::newRow("blank: the default") << QStringLiteral("  ") << true << QString();
    QTest::newRow("windows drive") << QStringLiteral("file://localhost/E:/Music/") << true
                                   << QStringLiteral("file://localhost/E:/Music/");
    QTest::newRow("without the last slash")
        << QStringLiteral("file:///media/stick/Music") << true << QStringLiteral("file:///media/stick/Music/");
    QTest::newRow("spaces are encoded") << QStringLiteral("file:///Volumes/My Stick/") << true
                                        << QStringLiteral("file:///Volumes/My%20Stick/");
    QTest::newRow("another scheme") << QStringLiteral("http://example.com/Music/") << false << QString();
    QTest::newRow("a bare path") << QStringLiteral("/media/stick/Music/") << false << QString();
    QTest::newRow("a query") << QStringLiteral("file:///Music/?x=1") << false << QString();
    QTest::newRow("no folder at all") << QStringLiteral("file:") << false << QString();
}

void PreferencesTest::locationBaseIsAFileUrlOfAFolder()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(QString, stored);
    const std::optional<QString> value = validatedLocationBase(typed);
    QCOMPARE(value.has_value(), valid);
    if (valid) {
        QCOMPARE(*value, stored);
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
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("labelLocationBase"))->text(),
             QStringLiteral("preferences.location_base"));

    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();
    field->setText(QStringLiteral("ftp://nowhere/"));
    QTest::keyClick(field, Qt::Key_Return);  // the dialog's OK
    QVERIFY(dialog.isVisible());             // still open
    auto* problem = dialog.findChild<QLabel*>(QStringLiteral("labelProblem"));
    QVERIFY(problem->isVisible());
    QCOMPARE(problem->text(), QStringLiteral("preferences.location_base.problem"));
    QCOMPARE(fixture.settings.stringValue(kLocationBase).value_or(""), "file:///old/");

    field->setText(QStringLiteral("file://localhost/E:/Music"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(fixture.settings.stringValue(kLocationBase).value_or(""), "file://localhost/E:/Music/");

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
    QVERIFY(!fixture.controller->isTaskRunning());
}

void PreferencesTest::conversionShowsTheSettingsAndStoresTheChoiceOnOk()
{
    WindowFixture fixture;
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
        QCOMPARE(format->currentIndex(), 2);
        QCOMPARE(bitRate->currentData().toInt(), 128);
        QVERIFY(above->isChecked());
        format->setCurrentIndex(1);
        dialog.reject();
        QCOMPARE(fixture.settings.stringValue(quarrow::core::kSettingConvertFormat).value_or(""), "opus:128");
    }
    {
        PreferencesDialog dialog(fixture.settings, fixture.texts);
        auto [convert, format, bitRate, above] = controls(dialog);
        format->setCurrentIndex(1);
        bitRate->setCurrentIndex(bitRate->findData(256));
        above->click();
        dialog.accept();
        QCOMPARE(fixture.settings.stringValue(quarrow::core::kSettingConvertFormat).value_or(""), "aac:256");
        QCOMPARE(fixture.settings.boolValue(quarrow::core::kSettingConvertAboveBitRate), std::optional<bool>(false));
    }
    {
        PreferencesDialog dialog(fixture.settings, fixture.texts);
        auto [convert, format, bitRate, above] = controls(dialog);
        convert->click();
        QVERIFY(!format->isEnabled() && !bitRate->isEnabled() && !above->isEnabled());
        dialog.accept();
        QVERIFY(!fixture.settings.stringValue(quarrow::core::kSettingConvertFormat));  // off: copies as they are
    }
}

void PreferencesTest::conversionWithoutFfmpegCanOnlyBeTurnedOff()
{
    WindowFixture fixture;
    quarrow::window::ConversionOptions options;
    options.retranslate(false);
    options.load(fixture.settings);
    auto* convert = options.findChild<QCheckBox*>(QStringLiteral("checkConvert"));
    QVERIFY(convert);
    QVERIFY(!convert->isEnabled());
    QVERIFY(!options.findChild<QLabel*>(QStringLiteral("labelNoConverter"))->isHidden());

    // Turned on before ffmpeg went away: it can still be turned off, and then not on again.
    fixture.settings.setString(quarrow::core::kSettingConvertFormat, "mp3:128");
    options.load(fixture.settings);
    QVERIFY(convert->isEnabled());
    convert->click();
    options.store(fixture.settings);
    QVERIFY(!fixture.settings.stringValue(quarrow::core::kSettingConvertFormat));
    QVERIFY(!convert->isEnabled());
}

QTEST_MAIN(PreferencesTest)
#include "preferences_test.moc"
