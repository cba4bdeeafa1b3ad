/*
 * Encodes its text into a module grid once, when the text is set, and paints only the dark modules
 * as squares in a square of the item's shorter side. setText and setColor both trigger a repaint,
 * and paint reads only the stored grid.
 */
#include "widgets/qr_code_item.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QDebug>
#include <QPainter>

#include <cmath>
#include <exception>

QrCodeItem::QrCodeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // Antialiasing is off so module edges stay hard.
    setAntialiasing(false);
}

void QrCodeItem::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Cleared before encoding, so empty text or a failed encode leaves nothing to paint.
    m_size = 0;
    m_dark.clear();
    if (!text.isEmpty()) {
        try {
            // Size 0 asks for one pixel per module, margin 0 for no quiet zone.
            const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                                .setEncoding(ZXing::CharacterSet::UTF8)
                                                .setMargin(0)
                                                .encode(text.toStdWString(), 0, 0);
            m_size = matrix.width();
            m_dark.resize(m_size * m_size);
            for (int y = 0; y < m_size; ++y) {
                for (int x = 0; x < m_size; ++x)
                    m_dark[y * m_size + x] = matrix.get(x, y);
            }
        } catch (const std::exception &error) {
            // On a failed encode the item stays blank, and the text is still stored and signalled.
            qWarning().noquote() << "[QrCode] cannot encode the text:" << error.what();
            m_size = 0;
            m_dark.clear();
        }
    }
    emit textChanged();
    update();
}

void QrCodeItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void QrCodeItem::paint(QPainter *painter)
{
    if (m_size == 0)
        return;
    // The code fills a square of the shorter side, starting at the top-left corner.
    const qreal side = std::min(width(), height());
    // Module edges at rounded positions: neighbours share an edge, so no seams and no blur.
    auto edge = [side, this](int index) { return std::round(side * index / m_size); };
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    for (int y = 0; y < m_size; ++y) {
        const qreal top = edge(y);
        const qreal bottom = edge(y + 1);
        for (int x = 0; x < m_size; ++x) {
            if (!m_dark.at(y * m_size + x))
                continue;
            painter->drawRect(QRectF(edge(x), top, edge(x + 1) - edge(x), bottom - top));
        }
    }
}
