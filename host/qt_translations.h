#pragma once

class QCoreApplication;

// Qt's own texts (the file dialog's buttons, filters and columns) in German, as the program's
// own texts are. Without the translations installed they stay in English.
void installQtGermanTexts(QCoreApplication &application);
