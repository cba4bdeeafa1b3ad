import QtQuick
import Lumtra

// The Google mark: a ring of four coloured sectors with the bar of the "G".
Canvas {
    id: logo

    readonly property var sectors: [
        { color: AppTheme.googleRed, from: -2.36, to: -0.52 },
        { color: AppTheme.googleBlue, from: -0.52, to: 0.70 },
        { color: AppTheme.googleGreen, from: 0.70, to: 2.36 },
        { color: AppTheme.googleYellow, from: 2.36, to: 3.93 }
    ]

    onPaint: {
        const ctx = getContext("2d");
        const r = Math.min(width, height) / 2;
        ctx.reset();
        ctx.lineWidth = r * 0.42;
        for (const sector of logo.sectors) {
            ctx.beginPath();
            ctx.strokeStyle = sector.color;
            ctx.arc(width / 2, height / 2, r * 0.75, sector.from, sector.to, false);
            ctx.stroke();
        }
        ctx.fillStyle = AppTheme.googleBlue;
        ctx.fillRect(width / 2, height / 2 - ctx.lineWidth / 2, r * 0.96, ctx.lineWidth);
    }
}
