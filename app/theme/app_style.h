#pragma once

class QQmlEngine;

// Qt Quick Controls in the Material style, dark with the theme's colours, labels as written and
// the theme's font. Call before the first view loads.
void installAppStyle();

// Qt's own dialogs keep each style's look in a "+Material" variant that only an engine with a file
// selector loads; a QQuickView's engine has none and shows them light in the Basic style. Call
// for every engine that shows such dialogs.
void useStyleVariants(QQmlEngine &engine);
