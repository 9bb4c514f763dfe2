// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/conversion_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <array>

namespace quarrow::window {

namespace {

// The rates offered: each one LAME gives exactly, and AAC and Opus take as they are.
constexpr std::array<int, 7> kBitRates = {96, 128, 160, 192, 224, 256, 320};
constexpr std::array<core::AudioFormat, 3> kFormats = {core::AudioFormat::Mp3, core::AudioFormat::Aac,
                                                       core::AudioFormat::Opus};

}  // namespace

ConversionOptions::ConversionOptions(QWidget* parent)
    : QWidget(parent)
    , m_convert(new QCheckBox(this))
    , m_format(new QComboBox(this))
    , m_bitRate(new QComboBox(this))
    , m_above(new QCheckBox(this))
    , m_noConverter(new QLabel(this))
{
    m_convert->setObjectName(QStringLiteral("checkConvert"));
    m_format->setObjectName(QStringLiteral("comboConvertFormat"));
    m_bitRate->setObjectName(QStringLiteral("comboConvertBitRate"));
    m_above->setObjectName(QStringLiteral("checkConvertAbove"));
    // The fields Preferences opens at for these settings (this group stores them itself).
    m_convert->setProperty("fieldOfSetting", QStringLiteral("ConvertFormat"));
    m_above->setProperty("fieldOfSetting", QStringLiteral("ConvertAboveBitRate"));
    m_noConverter->setObjectName(QStringLiteral("labelNoConverter"));
    m_noConverter->setWordWrap(true);
    m_noConverter->setTextFormat(Qt::PlainText);
    m_noConverter->hide();
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_convert, 0, 0);
    layout->addWidget(m_format, 0, 1);
    layout->addWidget(m_bitRate, 0, 2);
    layout->setColumnStretch(3, 1);
    layout->addWidget(m_above, 1, 0, 1, 4);
    layout->addWidget(m_noConverter, 2, 0, 1, 4);
    for (const core::AudioFormat format : kFormats) {
        m_format->addItem(QString(), static_cast<int>(format));
    }
    for (const int rate : kBitRates) {
        m_bitRate->addItem(QString(), rate);
    }
    m_bitRate->setCurrentIndex(m_bitRate->findData(core::defaultBitRate(core::AudioFormat::Mp3)));
    retranslate(true);
    updateEnabled();

    connect(m_convert, &QCheckBox::toggled, this, [this] {
        updateEnabled();
        Q_EMIT changed();
    });
    connect(m_above, &QCheckBox::toggled, this, &ConversionOptions::changed);
    connect(m_format, &QComboBox::activated, this, [this] { Q_EMIT changed(); });
    connect(m_bitRate, &QComboBox::activated, this, [this] { Q_EMIT changed(); });
}

void ConversionOptions::retranslate(bool converterInstalled)
{
    m_converterInstalled = converterInstalled;
    //% "Con&vert lossless files to"
    m_convert->setText(qtTrId("view.convert.enable"));
    //% "MP3"
    m_format->setItemText(0, qtTrId("view.convert.format.mp3"));
    //% "AAC (.m4a)"
    m_format->setItemText(1, qtTrId("view.convert.format.aac"));
    //% "Opus"
    m_format->setItemText(2, qtTrId("view.convert.format.opus"));
    for (int i = 0; i < m_bitRate->count(); ++i) {
        //% "%1 kbit/s"
        m_bitRate->setItemText(i, qtTrId("view.convert.bit_rate").arg(m_bitRate->itemData(i).toInt()));
    }
    //% "Also convert MP3 and AAC files a&bove this bit rate"
    m_above->setText(qtTrId("view.convert.above"));
    //% "While synchronizing, FLAC, Apple Lossless, WAV and AIFF files, and formats few players know, "
    //% "are converted with ffmpeg into copies that keep their tags and cover art. "
    //% "Other files are copied as they are."
    const QString help = qtTrId("view.convert.help");
    //% "ffmpeg is not installed, so no file can be converted."
    m_noConverter->setText(qtTrId("view.convert.no_ffmpeg"));
    m_noConverter->setVisible(!converterInstalled);
    m_convert->setToolTip(help);
    m_format->setToolTip(help);
    m_bitRate->setToolTip(help);
    //% "MP3 and AAC files (and Opus files, when converting to Opus) above the chosen bit rate "
    //% "are converted too; without this they are copied as they are."
    m_above->setToolTip(qtTrId("view.convert.above.help"));
    updateEnabled();
}

void ConversionOptions::load(const core::Settings& settings)
{
    const core::ConversionSettings conversion = core::conversionSettings(settings);
    const QSignalBlocker blockConvert(m_convert);
    const QSignalBlocker blockAbove(m_above);
    m_convert->setChecked(conversion.target.has_value());
    if (conversion.target) {
        m_format->setCurrentIndex(m_format->findData(static_cast<int>(conversion.target->format)));
        int index = m_bitRate->findData(conversion.target->bitRate);
        if (index < 0) {
            // A rate set by hand in the settings file that the list lacks is shown as it is.
            m_bitRate->addItem(QString(), conversion.target->bitRate);
            index = m_bitRate->count() - 1;
            //% "%1 kbit/s"
            m_bitRate->setItemText(index, qtTrId("view.convert.bit_rate").arg(conversion.target->bitRate));
        }
        m_bitRate->setCurrentIndex(index);
    }
    m_above->setChecked(conversion.sources == core::ConvertSources::AboveBitRate);
    updateEnabled();
}

core::ConversionSettings ConversionOptions::conversion() const
{
    core::ConversionSettings conversion;
    if (m_convert->isChecked()) {
        conversion.target = core::ConversionTarget{static_cast<core::AudioFormat>(m_format->currentData().toInt()),
                                                   m_bitRate->currentData().toInt()};
    }
    conversion.sources = m_above->isChecked() ? core::ConvertSources::AboveBitRate : core::ConvertSources::Lossless;
    return conversion;
}

void ConversionOptions::store(core::Settings& settings) const
{
    const core::ConversionSettings chosen = conversion();
    if (chosen.target) {
        settings.setString(core::kSettingConvertFormat, core::conversionTargetText(*chosen.target));
    } else {
        settings.remove(core::kSettingConvertFormat);
    }
    settings.setBool(core::kSettingConvertAboveBitRate, chosen.sources == core::ConvertSources::AboveBitRate);
}

void ConversionOptions::updateEnabled()
{
    const bool on = m_convert->isChecked();
    m_convert->setEnabled(on || m_converterInstalled);
    m_format->setEnabled(on);
    m_bitRate->setEnabled(on);
    m_above->setEnabled(on);
}

}  // namespace quarrow::window
