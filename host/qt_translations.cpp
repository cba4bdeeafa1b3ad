/*
 * Installs Qt's own German catalogue from Qt's translations folder; without a matching file it
 * logs and leaves Qt's texts as they are.
 */
#include "qt_translations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void installQtGermanTexts(QCoreApplication &application)
{
    // Owned by the application, so an installed translator lives as long as the application does.
    auto *translator = new QTranslator(&application);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qt"),
                          QStringLiteral("_"), folder)) {
        qDebug().noquote() << "[QtTranslations] no German texts of Qt in" << folder;
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
}
