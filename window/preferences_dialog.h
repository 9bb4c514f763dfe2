// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Preferences dialog: the settings that are not chosen in the main window. Its controls come
// from preferences_dialog.ui; each one with a "settingKey" property is read from the settings
// when the dialog opens and written back when it is confirmed with valid values.

#include "core/settings/settings.h"
#include "core/texts/texts.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>

namespace Ui {  // NOLINT(readability-identifier-naming): the namespace uic gives the forms
class PreferencesDialog;
}  // namespace Ui

namespace quarrow::window {

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    /// settings and texts must outlive the dialog.
    PreferencesDialog(core::Settings& settings, const core::Texts& texts, QWidget* parent = nullptr);
    ~PreferencesDialog() override;
    PreferencesDialog(const PreferencesDialog&) = delete;
    PreferencesDialog& operator=(const PreferencesDialog&) = delete;

    /// Checks every field; stores them all and closes when each is valid, else names the fault.
    void accept() override;

    /// Returns whether the dialog has a field for the setting key.
    [[nodiscard]] static bool hasFieldFor(std::string_view key);
    /// Gives the field of the setting key the focus when the dialog shows, its text selected.
    void focusField(std::string_view key);

protected:
    void showEvent(QShowEvent* event) override;

private:
    [[nodiscard]] QString text(const QString& key) const;
    void load();
    void growForContents();

    core::Settings& m_settings;
    const core::Texts& m_texts;
    std::unique_ptr<Ui::PreferencesDialog> m_ui;
    QWidget* m_firstFocus = nullptr;
};

}  // namespace quarrow::window
