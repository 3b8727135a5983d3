#include "zentrova/WaitPrompt.h"

#include "pallomir/ui/JGDWaitDlg.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <exception>

namespace {

constexpr int kPollMs = 40;

// The wait on the GUI thread; an exception of done() is handed back in error rather than thrown
// through the event loop.
bool WaitInWindow(const CString &text, const std::function<bool()> &done,
                  std::exception_ptr &error) {
    // The dialog's two message lines: the text's first line, then the rest.
    const int lineEnd = text.Find('\n');
    int going = 1;
    JGDWaitDlg dialog(&going, "処理経過情報", lineEnd < 0 ? text : text.Left(lineEnd),
                      QApplication::activeWindow());
    if (lineEnd >= 0)
        dialog.SetMessageText2(text.Mid(lineEnd + 1));
    // The dialog shows itself; its modality takes effect only when it is shown again.
    dialog.hide();
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();

    bool over = false;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (going != 0) {
            try {
                over = done();
            } catch (...) {
                error = std::current_exception();
            }
            if (!over && !error)
                return;
        }
        loop.quit();
    });
    poll.start(kPollMs);
    loop.exec();
    poll.stop();
    dialog.Dismiss();
    return over;
}

} // namespace

bool QtWaitPrompt(const CString &text, const std::function<bool()> &done) {
    QCoreApplication *app = QCoreApplication::instance();
    if (qobject_cast<QApplication *>(app) == nullptr)
        return false;
    bool over = false;
    std::exception_ptr error;
    if (QThread::currentThread() == app->thread()) {
        over = WaitInWindow(text, done, error);
    } else {
        QMetaObject::invokeMethod(
            app, [&] { over = WaitInWindow(text, done, error); }, Qt::BlockingQueuedConnection);
    }
    if (error)
        std::rethrow_exception(error);
    return over;
}
