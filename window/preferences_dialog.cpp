// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/preferences_dialog.h"

#include "core/convert/folder_converter.h"
#include "ui_preferences_dialog.h"
#include "window/conversion_options.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include <functional>
#include <map>

namespace quarrow::window {

namespace {

const char* const kSettingKey = "settingKey";
const char* const kTextKey = "textKey";
const char* const kToolTipKey = "toolTipKey";
const char* const kPlaceholderKey = "placeholderKey";

QString settingKeyOf(const QObject* object)
{
    return object->property(kSettingKey).toString();
}

// A field's check: its value to store, or the key of the text that says what is wrong.
struct FieldCheck {
    std::function<std::optional<QString>(const QString&)> validate;
    const char* problemKey;
};

const std::map<QString, FieldCheck>& fieldChecks()
{
    static const std::map<QString, FieldCheck> checks = {
        {QStringLiteral("LocationBase"), {validatedLocationBase, "preferences.location_base.problem"}},
    };
    return checks;
}

}  // namespace

std::optional<QString> validatedLocationBase(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return QString();
    }
    const QUrl url(trimmed, QUrl::TolerantMode);  // a typed space stands for %20
    if (!url.isValid() || url.scheme() != QLatin1String("file") || url.hasQuery() || url.hasFragment() ||
        !url.path().startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    // A folder's address ends in "/"; one typed without it means the same folder.
    QString value = url.toString(QUrl::FullyEncoded);
    if (!value.endsWith(QLatin1Char('/'))) {
        value += QLatin1Char('/');
    }
    return value;
}

PreferencesDialog::PreferencesDialog(core::Settings& settings, const core::Texts& texts, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_texts(texts), m_ui(std::make_unique<Ui::PreferencesDialog>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("preferencesDialog"));
    m_ui->labelProblem->hide();
    m_ui->labelProblem->setForegroundRole(QPalette::BrightText);
    QPalette problemColours = m_ui->labelProblem->palette();
    problemColours.setColor(QPalette::WindowText, QColor(0xb0, 0x1c, 0x1c));
    m_ui->labelProblem->setPalette(problemColours);
    m_ui->labelProblem->setForegroundRole(QPalette::WindowText);

    QList<QWidget*> widgets = findChildren<QWidget*>();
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
            label->buddy()->setAccessibleName(QString(label->text()).remove(QLatin1Char('&')));
        }
    }
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &PreferencesDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &PreferencesDialog::reject);
    m_ui->buttonBox->button(QDialogButtonBox::Ok)->setText(text(QStringLiteral("ok")));
    m_ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(text(QStringLiteral("cancel")));
    m_ui->conversionOptions->retranslate(core::isConverterInstalled());
    load();
}

PreferencesDialog::~PreferencesDialog() = default;

QString PreferencesDialog::text(const QString& key) const
{
    return QString::fromStdString(m_texts.text(key.toStdString()));
}

void PreferencesDialog::load()
{
    m_ui->conversionOptions->load(m_settings);
    for (QWidget* widget : findChildren<QWidget*>()) {
        const QString key = settingKeyOf(widget);
        if (key.isEmpty()) {
            continue;
        }
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            box->setChecked(m_settings.boolValue(key.toStdString()).value_or(box->isChecked()));
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            field->setText(QString::fromStdString(m_settings.stringValue(key.toStdString()).value_or(std::string())));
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
        const auto check = fieldChecks().find(key);
        std::optional<QString> value = field->text().trimmed();
        if (check != fieldChecks().end()) {
            value = check->second.validate(field->text());
        }
        if (!value) {
            m_ui->labelProblem->setText(text(QString::fromLatin1(check->second.problemKey)));
            m_ui->labelProblem->show();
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
    for (auto* box : findChildren<QCheckBox*>()) {
        const QString key = settingKeyOf(box);
        if (!key.isEmpty()) {
            m_settings.setBool(key.toStdString(), box->isChecked());
        }
    }
    m_ui->conversionOptions->store(m_settings);
    QDialog::accept();
}

void PreferencesDialog::growForContents()
{
    // A line shown after the dialog was laid out takes its room from the wrapped texts above it
    // unless the dialog grows: as high as its contents need at its width, never narrower.
    QLayout* contents = layout();
    if (contents == nullptr) {
        return;
    }
    contents->activate();
    const int needed =
        contents->hasHeightForWidth() ? contents->totalHeightForWidth(width()) : contents->totalSizeHint().height();
    if (needed > height()) {
        resize(width(), needed);
    }
}

}  // namespace quarrow::window
