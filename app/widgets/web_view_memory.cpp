#include "widgets/web_view_memory.h"

#include <QDebug>

#include <malloc.h>

namespace {

// The engine ends the page's work on its own threads after the view is gone, and on a busy
// machine it is still freeing a while later: the heap goes back in passes, one per interval, for
// as long as the engine freed a noticeable amount since the pass before.
constexpr std::chrono::milliseconds teardown{2000};
constexpr size_t stillFreeing = 1024 * 1024;
constexpr int maxPasses = 10;

// Bytes the C library holds free for later use, over all its arenas.
size_t heapHeldFree()
{
    return mallinfo2().fordblks;
}

} // namespace

WebViewMemory *WebViewMemory::create(QQmlEngine *, QJSEngine *)
{
    WebViewMemory *memory = &instance();
    QQmlEngine::setObjectOwnership(memory, QQmlEngine::CppOwnership);
    return memory;
}

WebViewMemory::WebViewMemory(QObject *parent) : QObject(parent)
{
    m_release.setSingleShot(true);
    m_release.setInterval(teardown);
    connect(&m_release, &QTimer::timeout, this, &WebViewMemory::releasePass);
}

void WebViewMemory::viewOpened()
{
    // The C library raises this limit each time such a block is freed and then carves later ones
    // from its heap, where a closed page's leftovers split it differently at each visit: after
    // leaving the same page the process held anything within some 10 MiB. Setting the limit
    // keeps it where it starts. Not from the program's start: there the system calls for every
    // big block cost the first window some 20 to 40 ms.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

void WebViewMemory::viewClosed()
{
    m_passes = 0;
    m_heldFreeBefore = 0;
    m_release.start();
}

void WebViewMemory::releasePass()
{
    const bool freedSinceLastPass = m_passes == 0 || heapHeldFree() > m_heldFreeBefore + stillFreeing;
    malloc_trim(0);
    // Trimming hands the top of the heap back and so lowers the figure: the next pass compares
    // with what is held after it, else the engine's freeing meanwhile would hide behind the trim.
    m_heldFreeBefore = heapHeldFree();
    if (freedSinceLastPass && ++m_passes < maxPasses) {
        m_release.start();
        return;
    }
    qDebug() << "[WebViewMemory] freed heap given back";
}
