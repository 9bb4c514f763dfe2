// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/preferences_dialog.h"

#include "core/convert/folder_converter.h"
#include "core/settings/setting_parsers.h"
#include "ui_preferences_dialog.h"
#include "window/conversion_options.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <map>

namespace quarrow::window {

namespace {

// These properties, set on the widgets in the form, drive the dialog: code finds controls by them,
// not by member name. The strings must match the form's spelling exactly. A widget without a
// property yields an empty string, which the loops below take as "nothing to do here".
const char* const kSettingKey = "settingKey";
const char* const kTextKey = "textKey";
const char* const kToolTipKey = "toolTipKey";
const char* const kPlaceholderKey = "placeholderKey";
const char* const kProblemKey = "problemKey";

// The setting a control stands for: its own (settingKey), or, in a group of controls that stores
// its settings itself, the one it shows (fieldOfSetting).
const char* const kFieldOfSetting = "fieldOfSetting";

QString settingKeyOf(const QObject* object)
{
    return object->property(kSettingKey).toString();
}

// Searches the whole widget tree and returns the first match, or null when there is none. The key
// must not be empty: a widget without the properties reads as empty and would match.
QWidget* fieldFor(const QWidget& dialog, std::string_view key)
{
    // A string_view need not end in a null character, so its length is passed along.
    const QString wanted = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (settingKeyOf(widget) == wanted || widget->property(kFieldOfSetting).toString() == wanted) {
            return widget;
        }
    }
    return nullptr;
}

}  // namespace

PreferencesDialog::PreferencesDialog(core::Settings& settings, const core::Texts& texts, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_texts(texts), m_ui(std::make_unique<Ui::PreferencesDialog>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("preferencesDialog"));
    m_ui->labelProblem->hide();
    m_ui->labelProblem->setForegroundRole(QPalette::BrightText);
    // The palette is changed in a copy, so the red reaches the label only once the copy is set
    // back.
    QPalette problemColours = m_ui->labelProblem->palette();
    problemColours.setColor(QPalette::WindowText, QColor(0xb0, 0x1c, 0x1c));
    m_ui->labelProblem->setPalette(problemColours);
    m_ui->labelProblem->setForegroundRole(QPalette::WindowText);

    QList<QWidget*> widgets = findChildren<QWidget*>();
    // findChildren() leaves out the dialog itself; added here, it gets its window title in the
    // same loop.
    widgets.prepend(this);
    for (QWidget* widget : widgets) {
        const QString textKey = widget->property(kTextKey).toString();
        if (!textKey.isEmpty()) {
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                label->setText(text(textKey));
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                button->setText(text(textKey));
            } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
                group->setTitle(text(textKey));
            } else if (widget == this) {
                setWindowTitle(text(textKey));
            }
        }
        const QString toolTipKey = widget->property(kToolTipKey).toString();
        if (!toolTipKey.isEmpty()) {
            widget->setToolTip(text(toolTipKey));
        }
        const QString placeholderKey = widget->property(kPlaceholderKey).toString();
        if (auto* field = qobject_cast<QLineEdit*>(widget); field != nullptr && !placeholderKey.isEmpty()) {
            field->setPlaceholderText(text(placeholderKey));
        }
        // A field's accessible name is its label's text without the mnemonic.
        if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->buddy() != nullptr) {
            // This must follow the setText() above, so that the name comes from the translated
            // text. remove() works in place, hence the copy: "&Folder" gives "Folder" while the
            // label keeps its mnemonic.
            label->buddy()->setAccessibleName(QString(label->text()).remove(QLatin1Char('&')));
        }
    }
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &PreferencesDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &PreferencesDialog::reject);
    // The form's button box must hold both Ok and Cancel, as button() returns null for one it
    // lacks.
    m_ui->buttonBox->button(QDialogButtonBox::Ok)->setText(text(QStringLiteral("ok")));
    m_ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(text(QStringLiteral("cancel")));
    m_ui->conversionOptions->retranslate(core::isConverterInstalled());
    load();
}

// Defined here because deleting the form through unique_ptr needs its complete type, which the
// header only declares.
PreferencesDialog::~PreferencesDialog() = default;

QString PreferencesDialog::text(const QString& key) const
{
    return QString::fromStdString(m_texts.text(key.toStdString()));
}

// Fills check boxes and line edits by their setting key; a keyed widget of another type is passed
// over. The conversion options read their own settings.
void PreferencesDialog::load()
{
    m_ui->conversionOptions->load(m_settings);
    for (QWidget* widget : findChildren<QWidget*>()) {
        const QString key = settingKeyOf(widget);
        if (key.isEmpty()) {
            continue;
        }
        const std::string setting = key.toStdString();
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            box->setChecked(core::settingFlag(m_settings, setting));
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            // An unset setting shows as an empty field, which accept() turns back into "not set".
            field->setText(QString::fromStdString(core::storedSetting(m_settings, setting).value_or(std::string())));
        }
    }
}

void PreferencesDialog::accept()
{
    // Every field is checked before any is stored, so a fault changes no setting at all.
    std::map<QString, QString> strings;
    for (auto* field : findChildren<QLineEdit*>()) {
        const QString key = settingKeyOf(field);
        if (key.isEmpty()) {
            continue;
        }
        // Empty means "not set"; anything else is read by the setting's one parser, which the
        // command line and the runs' check use too.
        const QString typed = field->text().trimmed();
        // No value means the parser refused the text. A field with only blanks trims to "", skips
        // the parser and counts as valid.
        std::optional<QString> value = typed;
        if (!typed.isEmpty()) {
            const std::optional<std::string> parsed = core::parseSetting(key.toStdString(), typed.toStdString());
            // What gets stored is the parser's result, which may differ from what was typed.
            value = parsed ? std::optional(QString::fromStdString(*parsed)) : std::nullopt;
        }
        if (!value) {
            m_ui->labelProblem->setText(text(field->property(kProblemKey).toString()));
            m_ui->labelProblem->show();
            // The label has to be visible first, since a hidden one takes no room in the layout.
            // Returning below without QDialog::accept() keeps the dialog open at the first fault.
            growForContents();
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
            return;
        }
        strings[key] = *value;
    }
    for (const auto& [key, value] : strings) {
        if (value.isEmpty()) {
            m_settings.remove(key.toStdString());
        } else {
            m_settings.setString(key.toStdString(), value.toStdString());
        }
    }
    // A check box has no invalid state, so it needs no check beforehand; its setting is written
    // even when it was unset before.
    for (auto* box : findChildren<QCheckBox*>()) {
        const QString key = settingKeyOf(box);
        if (!key.isEmpty()) {
            m_settings.setBool(key.toStdString(), box->isChecked());
        }
    }
    m_ui->conversionOptions->store(m_settings);
    QDialog::accept();
}

// Builds a throwaway form, so it needs no settings or texts, but it does create widgets and so
// needs a running QApplication.
bool PreferencesDialog::hasFieldFor(std::string_view key)
{
    // The form alone says which settings have a field.
    QDialog form;
    Ui::PreferencesDialog ui;
    ui.setupUi(&form);
    return fieldFor(form, key) != nullptr;
}

// Only remembers the field, so call it before the dialog is shown; for an unknown key the focus
// stays as Qt sets it.
void PreferencesDialog::focusField(std::string_view key)
{
    m_firstFocus = fieldFor(*this, key);
}

void PreferencesDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_firstFocus != nullptr) {
        m_firstFocus->setFocus(Qt::OtherFocusReason);
        if (auto* field = qobject_cast<QLineEdit*>(m_firstFocus)) {
            field->selectAll();
        }
        // Cleared so that a later show event doesn't pull the focus back.
        m_firstFocus = nullptr;
    }
}

void PreferencesDialog::growForContents()
{
    // A line shown after the dialog was laid out takes its room from the wrapped texts above it
    // unless the dialog grows: as high as its contents need at its width, never narrower.
    QLayout* contents = layout();
    if (contents == nullptr) {
        return;
    }
    // Showing the label only marks the layout as outdated; this recalculates it now, so the height
    // below counts the new line.
    contents->activate();
    // Wrapped text gets taller as the width shrinks, so the height is asked for the present width.
    // If 330 is needed at width 400, a dialog 300 high becomes 400 by 330, while one 360 high
    // stays as it is.
    const int needed =
        contents->hasHeightForWidth() ? contents->totalHeightForWidth(width()) : contents->totalSizeHint().height();
    if (needed > height()) {
        resize(width(), needed);
    }
}

}  // namespace quarrow::window
