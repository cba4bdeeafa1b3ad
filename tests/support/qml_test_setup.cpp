#include "qml_test_setup.h"

#include "theme/app_style.h"

#include <QQmlEngine>

extern void qml_register_types_Lumtra();

void setUpQml(QQmlEngine &engine)
{
    static const bool registered = [] {
        qml_register_types_Lumtra();
        installAppStyle();
        return true;
    }();
    Q_UNUSED(registered);
    engine.addImportPath(QStringLiteral("qrc:/"));
}

QmlWarnings::QmlWarnings(QQmlEngine &engine)
{
    connect(&engine, &QQmlEngine::warnings, this,
            [this](const QList<QQmlError> &errors) { warnings.append(errors); });
}

QString QmlWarnings::text() const
{
    QStringList lines;
    for (const QQmlError &error : warnings)
        lines.append(error.toString());
    return lines.join(QLatin1Char('\n'));
}
