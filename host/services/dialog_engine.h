#pragma once

class QObject;
class QQmlEngine;
class QWindow;

// The engine a dialog joins: the main window's where it has one, else `fallback`, made on first
// use with `owner` as its parent.
QQmlEngine &dialogEngine(QWindow *window, QQmlEngine *&fallback, QObject *owner);
