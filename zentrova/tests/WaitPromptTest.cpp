// The wait window shown while the libraries wait for another process.
#include "pallomir/ui/JGDWaitDlg.h"
#include "platform/core/Prompt.h"
#include "platform/ui/QtText.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitDlgProbe.h"
#include "tests/support/WaitForEvent.h"
#include "tests/support/WhenShown.h"
#include "veltrane/database/CrdRewriteAsker.h"
#include "zentrova/PromptHandlers.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

// The program's handlers while it lives; those before are put back afterwards.
class ProgramHandlers {
  public:
    // The value each Set call returns is kept, the handler is cleared with an empty one, and the
    // kept values are passed back in the destructor; InstallPromptHandlers then puts the program's
    // own handlers in place for the test's lifetime.
    ProgramHandlers()
        : m_prompt(SetPromptHandler({})), m_crdRewrite(SetCrdRewriteHandler({})),
          m_wait(SetWaitHandler({})) {
        InstallPromptHandlers();
    }
    ~ProgramHandlers() {
        SetPromptHandler(m_prompt);
        SetCrdRewriteHandler(m_crdRewrite);
        SetWaitHandler(m_wait);
    }

  private:
    PromptHandler m_prompt;
    CrdRewriteHandler m_crdRewrite;
    WaitHandler m_wait;
};

// Wait windows that still exist, shown or not.
int WaitWindows() {
    // Hidden dialogs count too, so a result of zero after a case means the wait window was
    // destroyed, not merely hidden.
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += qobject_cast<JGDWaitDlg *>(widget) != nullptr ? 1 : 0;
    return count;
}

// The main window, and another window of the program with a button that counts its clicks
// through the window system, as a user's would come.
struct ProgramWindows {
    QMainWindow main;
    QWidget other;
    // Declared after `other`, so its parent exists when the initializer runs; `other` owns and
    // deletes it.
    QPushButton *otherButton = new QPushButton(QStringLiteral("other"), &other);
    int otherClicks = 0;

    ProgramWindows() {
        QObject::connect(otherButton, &QPushButton::clicked, [this] { ++otherClicks; });
        otherButton->setGeometry(0, 0, 80, 30);
        other.resize(120, 60);
        other.show();
        main.resize(300, 200);
        main.show();
        main.activateWindow();
        // Blocks until the main window is active and the other window is exposed, so later
        // synthetic clicks reach a mapped window.
        testsupport::WaitUntil(
            [this] { return main.isActiveWindow() && other.windowHandle()->isExposed(); });
    }
    void ClickOther() {
        // The click goes to the window handle at the button's centre, so it takes the
        // window-system path where modal blocking applies rather than being delivered straight to
        // the widget.
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {},
                          otherButton->geometry().center());
    }
};

TEST(WaitPromptTest, PollsUntilDoneOrTheUserCancels) {
    enum class From { Window, Dialog, Worker };
    enum class User { Waits, Cancel, Escape, Close };
    enum class Outcome { Done, Cancelled, Thrown };
    struct Case {
        const char *name;
        From from;
        User user;
        bool fails; // done() throws once the user acted
        Outcome outcome;
    };
    // In the Dialog cases the wait starts inside an outer message box's exec(); in the Worker
    // cases it is asked from a separate std::thread.
    const Case cases[] = {
        {"done", From::Window, User::Waits, false, Outcome::Done},
        {"Cancel", From::Window, User::Cancel, false, Outcome::Cancelled},
        {"Escape", From::Window, User::Escape, false, Outcome::Cancelled},
        {"closed", From::Window, User::Close, false, Outcome::Cancelled},
        {"done inside a modal dialog", From::Dialog, User::Waits, false, Outcome::Done},
        {"Cancel inside a modal dialog", From::Dialog, User::Cancel, false, Outcome::Cancelled},
        {"done, asked off the GUI thread", From::Worker, User::Waits, false, Outcome::Done},
        {"done() fails", From::Window, User::Waits, true, Outcome::Thrown},
        {"done() fails off the GUI thread", From::Worker, User::Waits, true, Outcome::Thrown},
    };
    const CString text("別のプログラムが保存しています。\n終わるまでお待ちください。");
    const ProgramHandlers handlers;

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramWindows windows;
        int polls = 0;
        int pollsAtAnswer = -1;
        bool over = false;
        bool offGuiThread = false;
        // Poll callback: notes any call off the GUI thread and counts calls, and once `over` is
        // set it returns true, or throws when the case fails.
        const std::function<bool()> done = [&] {
            offGuiThread |= QThread::currentThread() != qApp->thread();
            ++polls;
            if (over && c.fails)
                throw std::runtime_error("folder gone");
            return over;
        };
        const auto wait = [&] {
            try {
                // A runtime_error from done that propagates out of WaitWithHandler becomes
                // Outcome::Thrown.
                return WaitWithHandler(text, done) ? Outcome::Done : Outcome::Cancelled;
            } catch (const std::runtime_error &) {
                return Outcome::Thrown;
            }
        };

        bool answered = false;
        const auto reply = testsupport::WhenShown<JGDWaitDlg>([&](JGDWaitDlg *shown) {
            // std::exchange returns the old flag, so the user acts only on the first showing in a
            // case.
            if (std::exchange(answered, true))
                return;
            // The dialog must already be polling before the user acts; the final check needs at
            // least two polls here.
            testsupport::WaitUntil([&] { return polls >= 2; });
            SaveScreenshot(shown, "wait-prompt.png");
            EXPECT_EQ(shown->windowTitle(), ToQString("処理経過情報"));
            EXPECT_EQ(TextOf(shown, JGDWaitDlg::IDC_MESSAGE),
                      ToQString("別のプログラムが保存しています。"));
            EXPECT_EQ(TextOf(shown, JGDWaitDlg::IDC_MESSAGE2),
                      ToQString("終わるまでお待ちください。"));
            EXPECT_EQ(QApplication::activeModalWidget(), shown);
            windows.ClickOther();
            // While the wait window is modal the click on the other window is expected to be
            // swallowed.
            EXPECT_EQ(windows.otherClicks, 0);
            pollsAtAnswer = polls;
            switch (c.user) {
            case User::Waits:
                // The next poll returns true, or throws when c.fails.
                over = true;
                break;
            case User::Cancel:
                QTest::mouseClick(GetDlgItem(shown, JGDWaitDlg::IDC_CANCEL), Qt::LeftButton);
                break;
            case User::Escape:
                QTest::keyClick(shown, Qt::Key_Escape);
                break;
            case User::Close:
                shown->close();
                break;
            }
        });

        std::optional<Outcome> outcome;
        switch (c.from) {
        case From::Window:
            outcome = wait();
            break;
        case From::Dialog: {
            QMessageBox outer(QMessageBox::Information, QStringLiteral("outer"),
                              QStringLiteral("outer"), QMessageBox::Ok, &windows.main);
            const auto outerReply = testsupport::WhenShown<QMessageBox>([&](QMessageBox *box) {
                // Keeps the wait from starting twice if the box is shown again; afterwards the
                // outer box must still be visible, enabled and the active modal, then closes
                // itself so exec() returns.
                if (outcome)
                    return;
                outcome = wait();
                EXPECT_TRUE(box->isVisible());
                EXPECT_TRUE(box->isEnabled());
                EXPECT_EQ(QApplication::activeModalWidget(), box);
                box->done(QMessageBox::Ok);
            });
            outer.exec();
            break;
        }
        case From::Worker: {
            std::atomic<bool> finished = false;
            std::thread worker([&] {
                outcome = wait();
                finished = true;
                // After `finished` is set, an empty call is queued on the application object so
                // the GUI thread receives an event.
                QMetaObject::invokeMethod(
                    qApp, [] {}, Qt::QueuedConnection);
            });
            // The GUI thread keeps processing while the worker waits inside WaitWithHandler.
            testsupport::WaitUntil([&] { return finished.load(); });
            worker.join();
            break;
        }
        }

        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(WaitWindows(), 0);
        EXPECT_TRUE(windows.main.isEnabled());
        // Even in the Worker cases, done must only run on the GUI thread.
        EXPECT_FALSE(offGuiThread);
        // Asked repeatedly before the user acted; once more after "done", never after a cancel.
        EXPECT_GE(pollsAtAnswer, 2);
        // With pollsAtAnswer = 3, "done" and the throwing cases end at 4 (the one call that
        // returns true or throws), while a cancel stays at 3.
        EXPECT_EQ(polls, pollsAtAnswer + (c.outcome == Outcome::Cancelled ? 0 : 1));
        const int pollsAtReturn = polls;
        // Checks that no timer keeps polling once the wait has returned.
        QTest::qWait(200);
        EXPECT_EQ(polls, pollsAtReturn);
        // The other window takes input again.
        windows.ClickOther();
        // With the wait window gone, modal blocking is lifted and the click reaches the button.
        EXPECT_EQ(windows.otherClicks, 1);
    }
}

} // namespace
