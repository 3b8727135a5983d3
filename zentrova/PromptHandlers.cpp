/*
 * Connects the libraries' prompt hooks to the program's Qt dialogs: the general prompt handler, a
 * dialog for each coordinate-rewrite question, and QtWaitPrompt for waits.
 */
#include "zentrova/PromptHandlers.h"

#include "platform/core/Prompt.h"
#include "platform/ui/MessageBox.h"
#include "veltrane/database/CrdRewriteAsker.h"
#include "zentrova/CrdRewriteDlg.h"
#include "zentrova/WaitPrompt.h"

#include <QApplication>

void InstallPromptHandlers() {
    InstallPromptHandler();
    SetCrdRewriteHandler([](const CrdRewriteQuestion &q) {
        CrdRewriteDlg dialog(q.name, q.read, q.stored, q.kind, q.storedITRFKind,
                             QApplication::activeWindow());
        // The dialog's modal result is cast directly to the rewrite answer.
        return static_cast<CrdRewriteAnswer>(dialog.DoModal());
    });
    SetWaitHandler(QtWaitPrompt);
}
