// SPDX-License-Identifier: GPL-3.0-or-later
// Both programs' --help in the user's language, Qt's own part of it included where the system
// has Qt's translations.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// Runs each program as a child process with --help and checks that its output holds a sentence in
// the language asked for. The data function fills a table, and Qt Test calls the test function
// once for each row. QUARROW_CLI and QUARROW_WINDOW have to expand to string literals, as
// QStringLiteral takes nothing else.
class HelpLanguageTest : public QObject {
    Q_OBJECT
private slots:
    void helpIsInTheUsersLanguage_data();
    void helpIsInTheUsersLanguage();
};

void HelpLanguageTest::helpIsInTheUsersLanguage_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    const QString cli = QStringLiteral(QUARROW_CLI);
    const QString window = QStringLiteral(QUARROW_WINDOW);
    const QStringList help{QStringLiteral("--help")};
    QTest::newRow("cli, English") << cli << help << "en"
                                  << "Exports a part of an iTunes library.";
    QTest::newRow("cli, German") << cli << help << "de"
                                 << "Exportiert einen Teil einer iTunes-Mediathek.";
    QTest::newRow("cli command, German") << cli << QStringList{QStringLiteral("extract"), QStringLiteral("--help")}
                                         << "de"
                                         << "Die exportierte Mediathek hierhin schreiben.";
    QTest::newRow("window, English") << window << help << "en"
                                     << "Read the library <file> in this run instead of the stored one.";
    QTest::newRow("window, German") << window << help << "de"
                                    << "In diesem Lauf die Mediathek <Datei> statt der gespeicherten lesen.";
}

void HelpLanguageTest::helpIsInTheUsersLanguage()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables are set over the inherited environment, so the language of the machine
    // running the test does not decide the outcome. LC_ALL outranks LANG and the other LC_
    // variables.
    environment.insert(QStringLiteral("LANGUAGE"), language);
    environment.insert(QStringLiteral("LC_ALL"),
                       language == QLatin1String("de") ? QStringLiteral("de_DE.UTF-8") : QStringLiteral("C.UTF-8"));
    // The offscreen platform lets a Qt program with windows start where there is no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    // Help text may be wrapped and indented to fit a width. simplified() turns each run of
    // whitespace, line breaks included, into one space, so a sentence broken over two lines still
    // matches.
    QVERIFY2(help.simplified().contains(QString(expected).simplified()), qPrintable(help));
}

QTEST_GUILESS_MAIN(HelpLanguageTest)
#include "help_language_test.moc"
