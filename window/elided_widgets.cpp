// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/elided_widgets.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

namespace quarrow::window {

bool ElidingLabel::isElided() const
{
    const QRect area = contentsRect();
    return fontMetrics().horizontalAdvance(text()) > area.width();
}

QSize ElidingLabel::minimumSizeHint() const
{
    // One line high at any width: the text is elided rather than widening the window.
    const QSize hint = QLabel::minimumSizeHint();
    return {0, std::max(hint.height(), fontMetrics().height())};
}

void ElidingLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

bool ElidingLabel::event(QEvent* event)
{
    // The whole text as a tooltip, only when it is not already shown whole.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (isElided()) {
            QToolTip::showText(help->globalPos(), text(), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QLabel::event(event);
}

void ElidingButton::setFullText(const QString& text)
{
    m_fullText = text;
    fit();
    updateGeometry();
}

QSize ElidingButton::minimumSizeHint() const
{
    const QSize hint = QPushButton::minimumSizeHint();
    return {std::min(hint.width(), fontMetrics().horizontalAdvance(QStringLiteral("M…M")) + 16), hint.height()};
}

QSize ElidingButton::sizeHint() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QSize content(fontMetrics().horizontalAdvance(m_fullText), fontMetrics().height());
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

void ElidingButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    fit();
}

void ElidingButton::fit()
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style's margins around a text wide enough that no minimum button width comes in.
    constexpr int kProbe = 400;
    const int margins =
        style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(kProbe, fontMetrics().height()), this).width() -
        kProbe;
    const int room = std::max(0, width() - margins);
    QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideMiddle, room);
    setText(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));  // a path's "&" is no mnemonic
}

}  // namespace quarrow::window
