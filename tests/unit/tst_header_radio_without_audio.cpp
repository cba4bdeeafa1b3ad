#include "qml_test_setup.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

// A header with its radio button, in a program whose start-up made no audio handler.
const QByteArray headerView = R"(
import QtQuick
import Lumtra

Item {
    ChatTopHeader {
        width: 400
        title: "Kneipe"
        avatarUrl: null
        chatType: "group"
        showRadio: true
    }
}
)";

} // namespace

class TestHeaderRadioWithoutAudio : public QObject
{
    Q_OBJECT

private slots:
    // No radio to play: the button shows the radio icon, disabled, and the view stays quiet.
    void theRadioButtonIsDisabled()
    {
        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(showQml(view, headerView, {}, {400, 120}));
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QQuickItem *button = findItem(view, QStringLiteral("headerRadio"));
        QVERIFY(button);
        QVERIFY(!button->isEnabled());
        QVERIFY(findItem(view, QStringLiteral("radioIcon"))->isVisible());
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }
};

QTEST_MAIN(TestHeaderRadioWithoutAudio)
#include "tst_header_radio_without_audio.moc"
