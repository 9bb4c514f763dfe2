// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt Core implementations of the core's settings store, texts and folders,
// shared by the window and the command line.

#include "core/settings/settings.h"
#include "core/texts/texts.h"

#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <mutex>
#include <string>

class QCoreApplication;
class QSettings;

namespace quarrow::platform {

/// Whether a settings store may write to its backing file.
enum class SettingsAccess { ReadWrite, ReadOnly };

/// The settings store over QSettings. One mutex serializes every read and write, so the
/// window's thread and a task thread may use the same store, each call taking effect whole.
/// A read-only store never touches its file: what is written to it is kept in memory for the
/// life of the object only (the command line uses this, since it never changes settings).
class QtSettings final : public core::Settings {
public:
    /// Opens the application's usual store (organization "Quarrow", application "Quarrow").
    explicit QtSettings(SettingsAccess access = SettingsAccess::ReadWrite);
    /// Opens a store of its own in the INI file at filePath (tests, the demo).
    explicit QtSettings(const QString& filePath, SettingsAccess access = SettingsAccess::ReadWrite);
    ~QtSettings() override;
    QtSettings(const QtSettings&) = delete;
    QtSettings& operator=(const QtSettings&) = delete;

    [[nodiscard]] std::optional<std::string> stringValue(std::string_view key) const override;
    [[nodiscard]] std::optional<bool> boolValue(std::string_view key) const override;
    void setString(std::string_view key, const std::string& value) override;
    void setBool(std::string_view key, bool value) override;
    void remove(std::string_view key) override;

    /// Returns the path of the backing file, for messages.
    [[nodiscard]] QString fileName() const;

private:
    [[nodiscard]] std::optional<QVariant> valueLocked(std::string_view key) const;
    void setValueLocked(std::string_view key, std::optional<QVariant> value);

    mutable std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    SettingsAccess m_access;
    // What a read-only store was given; nullopt marks a removed key.
    std::map<std::string, std::optional<QVariant>, std::less<>> m_overlay;
};

/// The localized string table over qtTrId; a key the table lacks gives the key itself.
class QtTexts final : public core::Texts {
public:
    [[nodiscard]] std::string text(std::string_view key) const override;
    /// Writes the number as QLocale() does.
    [[nodiscard]] std::string number(std::uint64_t scaled, unsigned decimals) const override;
};

/// Returns the user's home folder (QDir::homePath()) and Music folder (the XDG music
/// location, ~/Music when the platform names none).
[[nodiscard]] core::Environment userEnvironment();

/// Installs the translation for the system's languages from :/i18n, with English beneath it
/// so that a key missing in a translation still shows English text. Returns false when not
/// even the English table could be loaded.
bool installTranslators(QCoreApplication& application);

/// Converts between the core's UTF-8 strings and QString.
[[nodiscard]] QString toQString(std::string_view text);
[[nodiscard]] std::string toStdString(const QString& text);

}  // namespace quarrow::platform
