/*
 * Tests that WindowControlService emits resumed only when its window becomes active again after
 * losing focus, and never on its first activation. Each test shows a real QQuickWindow, waits
 * until it is active, takes the focus away with another window or with minimize(), and then
 * reactivates it, checking the signal count before and after.
 */
#include "services/window_control_service.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// The window control's report that the window is back in front.
class TestWindowResume : public QObject
{
    Q_OBJECT

private slots:
    void firstActivationIsNoReturn();
    void backFromBehindAnotherWindow();
    void backFromMinimised();
};

void TestWindowResume::firstActivationIsNoReturn()
{
    QQuickWindow window;
    WindowControlService control(&window);
    QSignalSpy resumed(&control, &WindowControl::resumed);
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The first activation after show is not a return, so no resumed.
    QCOMPARE(resumed.count(), 0);
}

void TestWindowResume::backFromBehindAnotherWindow()
{
    QQuickWindow window;
    QQuickWindow other;
    WindowControlService control(&window);
    QSignalSpy resumed(&control, &WindowControl::resumed);
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other.show();
    other.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // The other window's activation can reach this window later, so the test waits until it is
    // really inactive before reactivating it.
    QTRY_VERIFY(!window.isActive());
    QCOMPARE(resumed.count(), 0);
    window.requestActivate();
    QTRY_COMPARE(resumed.count(), 1);
}

void TestWindowResume::backFromMinimised()
{
    QQuickWindow window;
    WindowControlService control(&window);
    QSignalSpy resumed(&control, &WindowControl::resumed);
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    control.minimize();
    // minimize() goes through the window system, so the test waits for the minimized state to
    // arrive.
    QTRY_VERIFY(window.windowStates() & Qt::WindowMinimized);
    QCOMPARE(resumed.count(), 0);
    window.showNormal();
    window.requestActivate();
    QTRY_COMPARE(resumed.count(), 1);
}

QTEST_MAIN(TestWindowResume)
#include "tst_window_resume.moc"
