/*
 * Keeps two process-wide callbacks, one for prompts and one for waits, each in a function-local
 * static and both guarded by one mutex. The setters swap a handler in and return the old one;
 * callers copy the current handler under the lock and call the copy after releasing it. Without a
 * prompt handler, AfxMessageBox writes the question and the default answer to standard error and
 * returns that answer.
 */
#include "platform/core/Prompt.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace {

// One mutex serves both the prompt and the wait handler.
std::mutex &HandlerMutex() {
    static std::mutex mutex;
    return mutex;
}

PromptHandler &Handler() {
    static PromptHandler handler;
    return handler;
}

const char *AnswerName(int answer) {
    switch (answer) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDABORT:
        return "Abort";
    case IDRETRY:
        return "Retry";
    case IDIGNORE:
        return "Ignore";
    case IDYES:
        return "Yes";
    case IDNO:
        return "No";
    default:
        return "?";
    }
}

// The text on one line: each run of line breaks becomes one space.
std::string OneLine(const std::string &text) {
    std::string out;
    bool inBreak = false;
    for (const char c : text) {
        if (c == '\n' || c == '\r') {
            inBreak = true;
            continue;
        }
        // A space is added only before a later character and never while out is empty, so leading
        // and trailing breaks vanish: "\nA\r\nB\n" becomes "A B".
        if (inBreak && !out.empty()) {
            out += ' ';
        }
        inBreak = false;
        out += c;
    }
    return out;
}

} // namespace

PromptHandler SetPromptHandler(PromptHandler handler) {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    return std::exchange(Handler(), std::move(handler));
}

int PromptDefaultAnswer(UINT type) {
    // The buttons in order, 0 where the set has fewer; MB_OK and unknown sets leave only IDOK.
    int buttons[3] = {IDOK, 0, 0};
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons[1] = IDCANCEL;
        break;
    case MB_ABORTRETRYIGNORE:
        buttons[0] = IDABORT;
        buttons[1] = IDRETRY;
        buttons[2] = IDIGNORE;
        break;
    case MB_YESNOCANCEL:
        buttons[0] = IDYES;
        buttons[1] = IDNO;
        buttons[2] = IDCANCEL;
        break;
    case MB_YESNO:
        buttons[0] = IDYES;
        buttons[1] = IDNO;
        break;
    case MB_RETRYCANCEL:
        buttons[0] = IDRETRY;
        buttons[1] = IDCANCEL;
        break;
    default:
        break;
    }
    // MB_YESNO | MB_DEFBUTTON2 gives index 1, so IDNO; MB_OK | MB_DEFBUTTON3 gives index 2, an
    // empty slot, so IDOK; index 3 also falls back to the first button.
    const UINT index = (type & MB_DEFMASK) >> 8;
    return (index < 3 && buttons[index] != 0) ? buttons[index] : buttons[0];
}

int AfxMessageBox(const CString &text, UINT type, UINT /*helpId*/) {
    PromptHandler handler;
    {
        std::lock_guard<std::mutex> lock(HandlerMutex());
        // The copy stays alive during the call even if SetPromptHandler replaces the installed
        // handler meanwhile.
        handler = Handler();
    }
    // Called outside the lock: the handler may itself prompt or swap handlers.
    if (handler) {
        return handler(text, type);
    }
    const int answer = PromptDefaultAnswer(type);
    const std::string line =
        "[message] " + OneLine(ToUtf8(text)) + " -> " + AnswerName(answer) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return answer;
}

namespace {

WaitHandler &Waiter() {
    static WaitHandler handler;
    return handler;
}

} // namespace

WaitHandler SetWaitHandler(WaitHandler handler) {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    return std::exchange(Waiter(), std::move(handler));
}

bool WaitHandlerInstalled() {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    return static_cast<bool>(Waiter());
}

bool WaitWithHandler(const CString &text, const std::function<bool()> &done) {
    WaitHandler handler;
    {
        std::lock_guard<std::mutex> lock(HandlerMutex());
        handler = Waiter();
    }
    return handler && handler(text, done);
}
