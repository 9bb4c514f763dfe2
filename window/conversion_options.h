// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The conversion options of synchronizing: whether lossless files are converted, into which
// format and bit rate, and whether lossy files above that bit rate are converted too.

#include "core/convert/audio_conversion.h"
#include "core/settings/settings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

namespace quarrow::window {

class ConversionOptions : public QWidget {
    Q_OBJECT
public:
    explicit ConversionOptions(QWidget* parent = nullptr);

    /// Shows the conversion settings stores; an absent or unreadable "ConvertFormat" shows conversion off.
    void load(const core::Settings& settings);
    /// Writes what the controls show: "ConvertFormat" (removed when off) and "ConvertAboveBitRate".
    void store(core::Settings& settings) const;
    /// Returns what the controls show.
    [[nodiscard]] core::ConversionSettings conversion() const;
    /// Sets the texts in the user's language; without ffmpeg, says so and offers conversion only
    /// to turn it off.
    void retranslate(bool converterInstalled);

Q_SIGNALS:
    /// The user changed one of the options.
    void changed();

private:
    void updateEnabled();

    QCheckBox* m_convert;
    QComboBox* m_format;
    QComboBox* m_bitRate;
    QCheckBox* m_above;
    QLabel* m_noConverter;
    bool m_converterInstalled = true;
};

}  // namespace quarrow::window
