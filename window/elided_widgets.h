// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A label and a flat button that show their whole text when it fits and elide it with "…"
// when it does not; the whole text stays their text() and becomes their tooltip while elided.

#include <QLabel>
#include <QPushButton>

namespace quarrow::window {

class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    /// Returns whether the text is shown shortened now.
    [[nodiscard]] bool isElided() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

class ElidingButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    /// Sets the whole text; the button shows as much of it as fits, eliding in the middle.
    void setFullText(const QString& text);
    [[nodiscard]] QString fullText() const { return m_fullText; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    QString m_fullText;
};

}  // namespace quarrow::window
