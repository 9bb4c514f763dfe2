// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>

namespace quarrow::platform {

// Backs the core's settings, texts and folders with Qt, converting between UTF-8 strings and
// QString where the two meet. The public settings calls take the mutex and then work through
// valueLocked or setValueLocked, which expect it to be held. With read-only access, writes go to
// an in-memory overlay that reads consult before the file. QtTexts looks its keys up in the
// installed translators, so installTranslators has to run before its texts come out translated.
QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toStdString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // The explicit size keeps text that holds a NUL character whole; the pointer alone would end
    // the string there.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QtSettings::QtSettings(SettingsAccess access)
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quarrow"),
                                             QStringLiteral("Quarrow")))
    , m_access(access)
{}

QtSettings::QtSettings(const QString& filePath, SettingsAccess access)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)), m_access(access)
{}

// Defined here because unique_ptr needs the complete QSettings type to delete it, and the header
// only declares that class.
QtSettings::~QtSettings() = default;

QString QtSettings::fileName() const
{
    const std::lock_guard lock(m_mutex);
    return m_settings->fileName();
}

// The caller must hold m_mutex, which is not recursive, so locking it again here would be an
// error.
std::optional<QVariant> QtSettings::valueLocked(std::string_view key) const
{
    // An entry wins even when it holds nullopt: a key removed from a read-only store then reads as
    // absent although the file still has it.
    if (auto found = m_overlay.find(key); found != m_overlay.end()) {
        return found->second;
    }
    // Another process (the window, or a second window) may have written since we last looked.
    m_settings->sync();
    const QString name = toQString(key);
    if (!m_settings->contains(name)) {
        return std::nullopt;
    }
    return m_settings->value(name);
}

// Stores value, or removes the key when value is nullopt. The caller must hold m_mutex.
void QtSettings::setValueLocked(std::string_view key, std::optional<QVariant> value)
{
    if (m_access == SettingsAccess::ReadOnly) {
        // A removal is recorded as nullopt rather than by erasing the entry, which would let the
        // file's value show through again.
        m_overlay.insert_or_assign(std::string(key), std::move(value));
        return;
    }
    const QString name = toQString(key);
    if (value) {
        m_settings->setValue(name, *value);
    } else {
        m_settings->remove(name);
    }
    // Written through at once, so a crash or a second process never sees a stale choice.
    m_settings->sync();
}

std::optional<std::string> QtSettings::stringValue(std::string_view key) const
{
    const std::lock_guard lock(m_mutex);
    const std::optional<QVariant> value = valueLocked(key);
    if (!value || !value->isValid()) {
        return std::nullopt;
    }
    // An INI file edited by hand may hold "a, b", which QSettings reads as a list.
    if (value->typeId() == QMetaType::QStringList) {
        // The list is joined with one fixed separator, so "a,b" in the file also comes back as "a,
        // b".
        return toStdString(value->toStringList().join(QStringLiteral(", ")));
    }
    if (!value->canConvert<QString>()) {
        return std::nullopt;
    }
    return toStdString(value->toString());
}

std::optional<bool> QtSettings::boolValue(std::string_view key) const
{
    const std::lock_guard lock(m_mutex);
    const std::optional<QVariant> value = valueLocked(key);
    if (!value || !value->isValid()) {
        return std::nullopt;
    }
    // A read-only store's overlay hands back the very bool that setBool wrapped, so no text needs
    // parsing.
    if (value->typeId() == QMetaType::Bool) {
        return value->toBool();
    }
    // INI files keep every value as text.
    const QString text = value->toString().trimmed().toLower();
    // Case and outer blanks no longer matter here, so " TRUE " counts as true. Other words, such
    // as "yes", give nullopt, which lets the caller tell an unreadable value from false.
    if (text == QLatin1String("true") || text == QLatin1String("1")) {
        return true;
    }
    if (text == QLatin1String("false") || text == QLatin1String("0")) {
        return false;
    }
    return std::nullopt;
}

void QtSettings::setString(std::string_view key, const std::string& value)
{
    const std::lock_guard lock(m_mutex);
    setValueLocked(key, QVariant(toQString(value)));
}

void QtSettings::setBool(std::string_view key, bool value)
{
    const std::lock_guard lock(m_mutex);
    setValueLocked(key, QVariant(value));
}

void QtSettings::remove(std::string_view key)
{
    const std::lock_guard lock(m_mutex);
    setValueLocked(key, std::nullopt);
}

std::string QtTexts::text(std::string_view key) const
{
    // qtTrId needs a NUL-terminated string, which a string_view does not promise.
    const std::string id(key);
    return toStdString(qtTrId(id.c_str()));
}

// Takes scaled as the number times ten to the power of decimals: 1234 with 2 decimals is divided
// by ten twice and written as 12.34, with the locale's own decimal sign.
std::string QtTexts::number(std::uint64_t scaled, unsigned decimals) const
{
    const QLocale locale;
    // Whole numbers skip the double, which cannot hold every integer above 2^53 exactly.
    if (decimals == 0) {
        return toStdString(locale.toString(static_cast<qulonglong>(scaled)));
    }
    double value = static_cast<double>(scaled);
    for (unsigned i = 0; i < decimals; ++i) {
        value /= 10;
    }
    return toStdString(locale.toString(value, 'f', static_cast<int>(decimals)));
}

core::Environment userEnvironment()
{
    core::Environment environment;
    environment.homeFolder = toStdString(QDir::homePath());
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (music.isEmpty()) {
        music = QDir::homePath() + QStringLiteral("/Music");
    }
    environment.musicFolder = toStdString(music);
    return environment;
}

bool installTranslators(QCoreApplication& application)
{
    // Installed first, so it is searched last: English answers whatever the translation lacks.
    auto* english = new QTranslator(&application);
    const bool haveEnglish = english->load(QStringLiteral(":/i18n/quarrow_en.qm"));
    if (haveEnglish) {
        // The application is the translator's parent and deletes it, so an installed table lasts
        // as long as the application does.
        QCoreApplication::installTranslator(english);
    } else {
        delete english;
    }

    auto* local = new QTranslator(&application);
    // On an English system this search can end at the same file that was loaded above; the path
    // check then drops the second copy.
    if (local->load(QLocale(), QStringLiteral("quarrow"), QStringLiteral("_"), QStringLiteral(":/i18n")) &&
        local->filePath() != QStringLiteral(":/i18n/quarrow_en.qm")) {
        QCoreApplication::installTranslator(local);
    } else {
        delete local;
    }
    // Depends on the English table alone: a local translation may be installed even when this is
    // false.
    return haveEnglish;
}

}  // namespace quarrow::platform
